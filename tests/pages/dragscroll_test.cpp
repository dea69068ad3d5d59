// Drag and kinetic scrolling of scroll areas without scroll bars: a drag moves the content and
// never counts as a tap, a tap still works, widgets that take drags themselves keep them, and a
// flick glides on until a press stops it.
#include "base/clock.h"
#include "base/modulestate.h"
#include "pages/dragscroll.h"
#include "pages/scrollboxfix.h"
#include "pages/zwidgets.h"

#include "support/pointer.h"
#include "support/testutil.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window with a list of tappable rows, 60 high each, in a 300 x 200 scroll area.
struct RowList {
    // Of the list's cells, were there any.
    TScrollGuard guard;
    QWidget window;
    QScrollArea* area = nullptr;
    QList<TzTapTarget*> rows;
    int taps = 0;

    explicit RowList(int count = 20, Qt::Orientations directions = Qt::Vertical)
    {
        area = new QScrollArea(&window);
        area->setGeometry(0, 0, 300, 200);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget;
        content->resize(300, 60 * count);
        for (int i = 0; i < count; ++i) {
            auto* row = new TzTapTarget(content);
            row->setHitTest(true);
            row->setGeometry(0, 60 * i, 300, 60);
            row->onClick = [this] { ++taps; };
            rows << row;
        }
        area->setWidget(content);
        TDragScroll::enable(area, &guard, directions);
        window.resize(300, 200);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    int value() const { return area->verticalScrollBar()->value(); }
    QPoint at(int row) const { return rows[row]->mapTo(&window, rows[row]->rect().center()); }
};

// A quick upward swipe from (150, 150): a step of step px every 10 ms of the clock.
void flickUp(QWidget& window, TManualClockScope& clock, int steps, int step)
{
    QPoint p(150, 150);
    pointer::press(&window, p);
    for (int i = 0; i < steps; ++i) {
        clock.advance(10);
        p -= QPoint(0, step);
        pointer::move(&window, p);
    }
    pointer::release(&window, p);
}

void waitForGuard(const RowList& list)
{
    ASSERT_TRUE(testutil::waitUntil([&] { return !list.guard.scrolledRecently(); }));
}

} // namespace

TEST(DragScroll, SpeedFromTheLastMomentsOfADrag)
{
    using S = std::deque<TDragSample>;
    struct Case {
        const char* what;
        S samples;
        qint64 now;
        QPointF expected;
    };
    const Case cases[] = {
        {"steady 1 px/ms upwards", {{0, {0, 100}}, {50, {0, 50}}, {100, {0, 0}}}, 100, {0, -1000}},
        {"only the last 100 ms count", {{0, {0, 0}}, {400, {0, 0}}, {450, {0, 100}}}, 450, {0, 2000}},
        {"held still before lifting", {{0, {0, 0}}, {50, {0, 100}}}, 300, {0, 0}},
        {"a single sample", {{10, {5, 5}}}, 10, {0, 0}},
        {"capped", {{0, {0, 0}}, {1, {0, 1000}}}, 1, {0, 6000}},
        {"sideways", {{0, {100, 0}}, {50, {0, 0}}}, 50, {-2000, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DragVelocity(c.samples, c.now), c.expected) << c.what;
    EXPECT_DOUBLE_EQ(GlideSpeed(1000, 0), 1000);
    EXPECT_NEAR(GlideSpeed(1000, 325), 1000 / M_E, 1e-9);
    EXPECT_LT(std::abs(GlideSpeed(-1000, 2000)), 3);
}

TEST(DragScroll, DragMovesTheContentAndIsNoTapButATapStillIs)
{
    RowList list;
    waitForGuard(list);
    // Finger down on row 1 and up by 90 px in steps: the content follows once past the start
    // distance, by what the finger travelled from there.
    const QPoint p = list.at(1);
    pointer::press(&list.window, p);
    pointer::move(&list.window, p - QPoint(0, 6));
    EXPECT_EQ(list.value(), 0); // still a possible tap
    pointer::move(&list.window, p - QPoint(0, 30));
    EXPECT_TRUE(list.guard.scrolledRecently());
    pointer::move(&list.window, p - QPoint(0, 60));
    pointer::move(&list.window, p - QPoint(0, 90));
    pointer::release(&list.window, p - QPoint(0, 90));
    EXPECT_EQ(list.value(), 60);
    EXPECT_EQ(list.taps, 0);
    EXPECT_TRUE(list.guard.scrolledRecently());

    // Back down, released over the row it started on: still no tap.
    const QPoint q = list.at(2);
    pointer::press(&list.window, q);
    pointer::move(&list.window, q + QPoint(0, 20));
    pointer::move(&list.window, q + QPoint(0, 60));
    EXPECT_EQ(list.value(), 20);
    pointer::move(&list.window, q);
    pointer::release(&list.window, q);
    EXPECT_EQ(list.value(), 80);
    EXPECT_EQ(list.taps, 0);

    // A plain tap once the guard is over, with a jitter below the start distance. On a busy
    // machine the moves above arrive far apart and the release may still carry a glide: let it end.
    ASSERT_TRUE(testutil::waitUntil([&] { return !TDragScroll::of(list.area)->gliding(); }, 5000));
    waitForGuard(list);
    const int settled = list.value();
    pointer::press(&list.window, list.at(3));
    pointer::move(&list.window, list.at(3) + QPoint(3, -5));
    pointer::release(&list.window, list.at(3) + QPoint(3, -5));
    EXPECT_EQ(list.taps, 1);
    EXPECT_EQ(list.value(), settled);
}

TEST(DragScroll, SidewaysSwipesAndListsThatFitStayWithTheWidget)
{
    RowList list;
    waitForGuard(list);
    // Sideways on a vertical list: no scroll; the row keeps its press and takes the tap.
    pointer::press(&list.window, list.at(1));
    pointer::move(&list.window, list.at(1) + QPoint(40, 5));
    pointer::move(&list.window, list.at(1) + QPoint(80, 5));
    pointer::release(&list.window, list.at(1) + QPoint(80, 5));
    EXPECT_EQ(list.value(), 0);
    EXPECT_EQ(list.taps, 1);

    // Two rows fit the view: nothing to scroll, so a vertical drag is the row's as well.
    RowList fits(2);
    waitForGuard(fits);
    pointer::press(&fits.window, fits.at(0));
    pointer::move(&fits.window, fits.at(0) + QPoint(0, 25));
    pointer::release(&fits.window, fits.at(0) + QPoint(0, 25));
    EXPECT_EQ(fits.value(), 0);
    EXPECT_EQ(fits.taps, 1);
    EXPECT_FALSE(fits.guard.scrolledRecently());
}

TEST(DragScroll, WidgetsThatTakeDragsThemselvesKeepThem)
{
    RowList list;
    auto* knob = new QWidget(list.rows[1]);
    knob->setGeometry(100, 10, 100, 40);
    knob->setProperty(kOwnsDragProperty, true);
    knob->show();
    const QPoint p = knob->mapTo(&list.window, knob->rect().center());
    pointer::press(&list.window, p);
    pointer::move(&list.window, p - QPoint(0, 60));
    pointer::release(&list.window, p - QPoint(0, 60));
    EXPECT_EQ(list.value(), 0);
}

TEST(DragScroll, AnInnerViewWithNothingToScrollLeavesTheDragToTheList)
{
    // A view in a row that is a scroll area itself, as a chart's is: while it has nothing of its
    // own to scroll a drag on it moves the list; once it can scroll, the drag is its own.
    for (bool innerScrolls : {false, true}) {
        SCOPED_TRACE(innerScrolls ? "inner view scrolls" : "inner view fits");
        RowList list;
        auto* inner = new QScrollArea(list.rows[1]);
        inner->setGeometry(20, 5, 260, 50);
        inner->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget;
        content->resize(240, innerScrolls ? 400 : 40);
        inner->setWidget(content);
        inner->show();
        waitForGuard(list);
        const QPoint p = inner->mapTo(&list.window, inner->rect().center());
        pointer::press(&list.window, p);
        pointer::move(&list.window, p - QPoint(0, 30));
        pointer::move(&list.window, p - QPoint(0, 60));
        pointer::release(&list.window, p - QPoint(0, 60));
        EXPECT_EQ(list.value() > 0, !innerScrolls) << list.value();
    }
}

TEST(DragScroll, AFlickGlidesOnAndAPressStopsIt)
{
    RowList list(100);
    TManualClockScope clock;
    flickUp(list.window, clock, 6, 25);
    TDragScroll* drag = TDragScroll::of(list.area);
    ASSERT_TRUE(drag->gliding());
    const int released = list.value();
    clock.advance(200);
    ASSERT_GT(list.value(), released + 50);
    // A tap on a moving list stops it and is no tap.
    pointer::press(&list.window, {150, 100});
    EXPECT_FALSE(drag->gliding());
    pointer::release(&list.window, {150, 100});
    EXPECT_EQ(list.taps, 0);
    const int stopped = list.value();
    clock.advance(100);
    EXPECT_EQ(list.value(), stopped);
    // Left alone, a glide slows down and ends.
    flickUp(list.window, clock, 4, 20);
    ASSERT_TRUE(drag->gliding());
    clock.advance(5000);
    EXPECT_FALSE(drag->gliding());
}

// On a test's clock the finger's speed and the glide follow that clock alone, however busy the
// machine is: moves at one instant make no glide, and a glide moves only as the time does.
TEST(DragScroll, OnAManualClockAGlideFollowsThatClock)
{
    RowList list(100);
    TManualClockScope clock;
    TDragScroll* drag = TDragScroll::of(list.area);
    const auto swipe = [&](int msBetweenMoves) {
        QPoint p(150, 150);
        pointer::press(&list.window, p);
        for (int i = 0; i < 6; ++i) {
            clock.advance(msBetweenMoves);
            pointer::move(&list.window, p -= QPoint(0, 25));
        }
        pointer::release(&list.window, p);
    };

    swipe(0);
    EXPECT_GT(list.value(), 0);
    EXPECT_FALSE(drag->gliding()) << "no time passed: no speed";

    swipe(10);
    ASSERT_TRUE(drag->gliding());
    const int released = list.value();
    // Real time passes (the loop runs its timers) while the test's clock stands.
    ASSERT_FALSE(testutil::waitUntil([&] { return list.value() != released; }, 50));
    EXPECT_EQ(list.value(), released) << "the glide ran on real time";
    clock.advance(100);
    const int after100 = list.value();
    EXPECT_GT(after100, released);
    clock.advance(5000);
    EXPECT_FALSE(drag->gliding());
    EXPECT_GT(list.value(), after100);
}

TEST(DragScroll, HostedBoxesScrollBothWaysByFinger)
{
    TScrollGuard guard;
    QWidget window;
    auto* box = new TScrollBoxFix(&window, &guard);
    box->setShowScrollBars(false);
    box->setGeometry(0, 0, 200, 200);
    box->content()->setMinimumSize(600, 600);
    window.resize(200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(TDragScroll::of(box));
    pointer::press(&window, {150, 150});
    pointer::move(&window, {140, 140});
    pointer::move(&window, {150, 100});
    pointer::move(&window, {100, 80});
    pointer::release(&window, {100, 80});
    // The drag took over at (150, 100); from there the content follows both ways.
    EXPECT_EQ(box->verticalScrollBar()->value(), 20);
    EXPECT_EQ(box->horizontalScrollBar()->value(), 50);
    EXPECT_TRUE(guard.scrolledRecently()) << "the box marks the guard of the cells it holds";
}

TEST(DragScroll, ADragMarksTheGuardOfItsOwnAreaOnly)
{
    RowList dragged;
    RowList other;
    waitForGuard(dragged);
    const QPoint p = dragged.at(1);
    pointer::press(&dragged.window, p);
    pointer::move(&dragged.window, p - QPoint(0, 30));
    pointer::move(&dragged.window, p - QPoint(0, 60));
    pointer::release(&dragged.window, p - QPoint(0, 60));
    EXPECT_GT(dragged.value(), 0);
    EXPECT_TRUE(dragged.guard.scrolledRecently());
    EXPECT_FALSE(other.guard.scrolledRecently());
}

// The photo page on a layout: photo and icon geometry, the pop-up cells and icon actions, the
// idle close, navigation, the full-screen player, status routing and polls.
#include "base/clock.h"
#include "pages/frame.h"
#include "pages/layout.h"
#include "pages/listpage.h"
#include "pages/pagecell.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pages.h"
#include "pages/photopage.h"
#include "pages/photopopup.h"
#include "pages/photoviews.h"
#include "pages/roundedimage.h"

#include "pages/pagestestkit.h"
#include "phototestkit.h"
#include "support/recordingbinding.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace pagestest;

namespace {

// A cell that counts what the photo page makes it do.
class ActingCell : public TzarvoBaseCell, public IzarvoLongClickCell, public IzarvoValueTextCell {
public:
    using TzarvoBaseCell::TzarvoBaseCell;
    // Counters start at zero in each new cell and nothing resets them, so a count of 2 after two
    // taps shows that both reached the same cell.
    int selects = 0, longs = 0, valueTexts = 0, polls = 0;
    QStringList extras;
    // Starts at 0, fully transparent, which differs from both the opaque black and the theme
    // colour the tests expect unless the theme's own colour is 0.
    TAlphaColor lastFg = 0;
    void SelectCell(QObject*) override { ++selects; }
    void longClickAction() override { ++longs; }
    void UpdateValueText() override { ++valueTexts; }
    void RefreshValues() override { ++polls; }
    // Records the string and still hands it to the base cell, so the cell under test behaves as
    // usual while the test can read back what the page gave it.
    void setExtra(const QString& e) override
    {
        extras << e;
        TzarvoBaseCell::setExtra(e);
    }
    void setFGColor(TAlphaColor c) override
    {
        lastFg = c;
        TzarvoBaseCell::setFGColor(c);
    }
};

// Registers ActingCell as the maker for the listed cell classes. A class not listed here keeps
// whatever maker it has, and acting() then returns null for its cell.
struct ActingMakers {
    std::vector<TCellClass> classes {
        kSwitchCell, kDimmerCell, kSendValueCell, kFreeControlCell, kRTCCell, kRTCSmallCell, kSonosCell};
    explicit ActingMakers(TzarvoPageParts& parts)
    {
        for (TCellClass c : classes)
            parts.registerCell(c,
                [](const TzarvoCellKit& kit, QObject* owner, TzarvoPageComponent* pc,
                    bool) -> std::unique_ptr<TzarvoBaseCell> {
                    // The lambda captures nothing, so the registered maker stays valid whatever
                    // happens to this object.
                    return std::make_unique<ActingCell>(kit, owner, pc);
                });
    }
};

// Stands in for the media player: a plain child widget of the parent it is given, which records
// each JSON string. Tests hold it in a QPointer to see when it is deleted.
class FakePlayer : public QWidget, public IzarvoFullScreenPlayer {
public:
    explicit FakePlayer(QWidget* parent)
        : QWidget(parent)
    {
    }
    QStringList json;
    QWidget* playerWidget() override { return this; }
    void processJson(const QString& s) override { json << s; }
};

// Holds the node tree, the recorders and one layout. A test adds nodes with add(), builds the page
// from them with show(), then drives it with tap(), real mouse events, status lines or steps of
// the manual clock.
class PhotoPageTest : public PageKitFixture {
protected:
    // The tree's nodes read through it; the page's own reads go through the kit.
    TRecordingBinding nodes;
    // Declared after nodes, because it stores the address of that binding and must be destroyed
    // before it.
    Tree tree {&nodes};
    TzarvoPageComponent* photo = nullptr;
    TzarvoPageComponent* garden = nullptr;
    ActingMakers makers {pageParts};
    phototest::SourcePictures pictures {pagePictures};
    std::unique_ptr<TzarvoLayout> layout;
    // The pages' time and timers: the idle close, the energy fetches, the player's free.
    TManualClockScope clock {QDateTime(QDate(2024, 5, 6), QTime(12, 0), Qt::LocalTime).toMSecsSinceEpoch()};

    // Page 1 gets kind 1 and comes up as a photo page. Page 2 is left without a kind and serves as
    // the target of navigation icons.
    void SetUp() override
    {
        PageKitFixture::SetUp();
        installPages();
        photo = tree.addPage(1, QStringLiteral("Ground floor"));
        photo->setIexKind(1);
        garden = tree.addPage(2, QStringLiteral("Garden"));
    }
    // The layout and its widgets go first, while the kit set up by the base fixture and the node
    // tree they were built from still exist.
    void TearDown() override
    {
        layout.reset();
        PageKitFixture::TearDown();
    }

    // Puts a node on the photo page. The extra string goes in twice, as the cell's extra and as
    // its raw options, so positions such as posx reach the icon. Tests that need different raw
    // options set them afterwards.
    TzarvoPageComponent* add(const char* type, const QString& group = {}, const QString& extra = {},
        const QString& value = {}, const char* name = "Icon")
    {
        TzarvoPageComponent* c
            = Tree::addCell(photo, QString::fromLatin1(type), QString::fromLatin1(name), group, extra, value);
        c->setRawOptions(extra);
        return c;
    }

    // A layout of one page frame showing the photo page, the page 1000 x 800 below its title bar.
    TzarvoPhotoPage* show(int width = 1000, int height = 800)
    {
        // The new layout is built before the assignment deletes the old one. Any page or icon
        // pointer from an earlier show() is dead after this line, while the nodes live on in the
        // tree.
        layout = std::make_unique<TzarvoLayout>(
            kit(), nullptr, TzarvoFrame::fromData(*pageFrame(10, 1)), tree.root.get());
        // 50 px more than the page height asked for, to make room for the title bar: 850 in all
        // gives a page of 800.
        layout->resize(width, height + 50);
        layout->show();
        // The layout pass is run by hand so that geometry can be checked at once, without waiting
        // for events. A null page is returned as it is, for the test to assert on.
        TzarvoPhotoPage* p = page();
        if (p) {
            p->doLayout(nullptr);
        }
        return p;
    }
    // Page stack of frame 10, the id given to pageFrame() in show(). Null when the frame is not
    // there.
    TzarvoPages* stack() const
    {
        TzarvoFrame* f = layout->frame ? layout->frame->getFrameById(10) : nullptr;
        return f ? f->page : nullptr;
    }
    // Photo page of the topmost entry, or null when that entry has none. After navigation it no
    // longer means the page returned by show().
    TzarvoPhotoPage* page() const
    {
        TzarvoPages* s = stack();
        return s && s->top() ? qobject_cast<TzarvoPhotoPage*>(s->top()->photopage.data()) : nullptr;
    }
    // Null both when there is no popup cell and when the cell is of a class that ActingMakers does
    // not cover.
    static ActingCell* acting(TzarvoPhotoPage* p) { return dynamic_cast<ActingCell*>(p->cell.data()); }
    // Finds the icon by node. Icons are replaced on a rebuild, so look them up again afterwards
    // instead of keeping the pointer.
    static TzarvoPhotoIcon* iconOf(TzarvoPhotoPage* p, TzarvoPageComponent* n)
    {
        for (TzarvoPhotoIcon* i : p->icons)
            if (i->pc == n)
                return i;
        return nullptr;
    }
    // Calls the page's click handler directly and skips the icon's own press, release and timer
    // handling. Tests of that handling send mouse events instead.
    void tap(TzarvoPhotoPage* p, TzarvoPageComponent* n, bool longPress = false)
    {
        p->onIconClick(iconOf(p, n), longPress);
    }
};

} // namespace

TEST_F(PhotoPageTest, NodesOfPhotoPagesGetOne)
{
    add("switch", "1/1/1");
    TzarvoPhotoPage* p = show();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(stack()->top()->listpage, nullptr);
    EXPECT_EQ(p->size(), QSize(1000, 800));
    ASSERT_EQ(p->icons.size(), 1);
}

// Positions are thousandths of the photo frame. The 2:1 photo gets 1000 - 2 * 10 = 980 px of width
// and so 490 of height. posx=500 lies at 10 + 490 = 500, posy=0 at the photo's top, 117.5, and
// posy=1000 at 117.5 + 490 = 607.5.
TEST_F(PhotoPageTest, PhotoFitsBetweenItsMarginsAndIconsSitOnIt)
{
    TzarvoPageComponent* sw = add("switch", "1/1/1", QStringLiteral("posx=500,posy=0"));
    TzarvoPageComponent* text = add("text", {}, QStringLiteral("posx=500,posy=1000,textalign=r"), {}, "Hall");
    TzarvoPhotoPage* p = show();
    p->FGbitmap = QImage(2000, 1000, QImage::Format_RGB32);
    p->FGimage->setBitmap(p->FGbitmap);
    p->doLayout(nullptr);
    EXPECT_EQ(p->photoFrame(), (TPhotoFrame {10, 85, 10, 117.5, 980, 490}));
    // The widget needs whole pixels, so 117.5 becomes 118, while the icon rectangles keep the
    // fraction.
    EXPECT_EQ(p->FGimage->geometry(), QRect(10, 118, 980, 490));
    EXPECT_EQ(iconOf(p, sw)->iconRect(), QRectF(500, 117.5, 980 * 100 / 1500.0, 980 * 100 / 1500.0));
    // A right-aligned text ends at posx.
    const QRectF t = iconOf(p, text)->iconRect();
    // The text is 98 px wide, so it runs from 402 to 500; a left-aligned one would start at 500.
    EXPECT_DOUBLE_EQ(t.right(), 500);
    EXPECT_DOUBLE_EQ(t.top(), 607.5);
    EXPECT_DOUBLE_EQ(t.width(), 980 * 100 / 4000.0 * 4);

    // Without a photo the icons spread over the whole page.
    photo->setRawOptions(QStringLiteral("pageborder=1"));
    // This deletes the first page, so p must not be used below. The icon's posx=500 is now half of
    // 800, which is 400.
    TzarvoPhotoPage* q = show(800, 600);
    EXPECT_EQ(q->photoFrame(), (TPhotoFrame {0, 0, 0, 0, 800, 600}));
    EXPECT_EQ(iconOf(q, sw)->iconRect().topLeft(), QPointF(400, 0));
}

// Qt paints later children over earlier ones, so the index in children() is the stacking order.
// The nodes are added in the reverse of the expected order, so merely keeping the order of adding
// would fail. The popup strip has to end above the switch icon.
TEST_F(PhotoPageTest, IconsStackViewsBelowTextsBelowIcons)
{
    TzarvoPageComponent* sw = add("switch", "1/1/1");
    TzarvoPageComponent* text = add("tempc", "1/1/2");
    TzarvoPageComponent* web = add("camera");
    TzarvoPhotoPage* p = show();
    const QObjectList& kids = p->children();
    const auto at = [&](TzarvoPageComponent* n) { return kids.indexOf(iconOf(p, n)); };
    EXPECT_LT(at(web), at(text));
    EXPECT_LT(at(text), at(sw));
    EXPECT_LT(at(sw), kids.indexOf(p->container));
}

// The second tap must find the popup already open for the same node and reuse its cell. The
// pointer comparison and the count of 2 both fail if the cell is made anew.
TEST_F(PhotoPageTest, SwitchIconTappedTwiceKeepsItsCellAndSwitchesAgain)
{
    TzarvoPageComponent* sw = add("switch", "1/1/1", QStringLiteral("x=1"));
    TzarvoPhotoPage* p = show();
    p->SetfgColor(0xFF123456);
    tap(p, sw);
    ActingCell* c = acting(p);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->selects, 1);
    EXPECT_EQ(c->parentWidget(), p->container);
    EXPECT_TRUE(sw->isInPhotoPage());
    // The strip shows one cell by itself, so its node counts as both ends of a group.
    EXPECT_TRUE(sw->isTopOfGroup() && sw->isBottomOfGroup());
    EXPECT_EQ(c->extras.last(), QStringLiteral("x=1"));
    // A strip 75 px high lies at the bottom of the page: 800 - 75 = 725.
    EXPECT_EQ(p->container->geometry(), QRect(0, 725, 1000, 75));
    EXPECT_FALSE(c->selectanimation);
    tap(p, sw);
    EXPECT_EQ(acting(p), c);
    EXPECT_EQ(c->selects, 2);
}

// A text icon has nothing to operate, yet the page still makes a cell for it, hidden and in a
// strip of height 0.
TEST_F(PhotoPageTest, TextIconMakesAHiddenPlainCellThatTheNextTapFrees)
{
    TzarvoPageComponent* t = add("tempc", "2/1/1");
    TzarvoPageComponent* sw = add("switch", "1/1/1");
    TzarvoPhotoPage* p = show();
    tap(p, t);
    QPointer<TzarvoBaseCell> hidden = p->cell;
    ASSERT_TRUE(hidden);
    EXPECT_EQ(CellClassName(hidden->factoryEntry.cls), "TzarvoBaseCell");
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_EQ(p->container->height(), 0);
    tap(p, sw);
    // No event loop runs between the tap and this check, so the old cell has to be deleted at
    // once; a deleteLater() would leave it alive here.
    EXPECT_FALSE(hidden);
    EXPECT_EQ(acting(p)->selects, 1);
}

// The icon's value, 2, is the id of the page to open. That page has a PIN, so the dialog is asked
// first, and the fake's answer of true lets the navigation go on.
TEST_F(PhotoPageTest, NavigationIconsOpenTheirPage)
{
    TzarvoPageComponent* sub = add("subpage", {}, {}, QStringLiteral("2"));
    garden->setOptions(QStringLiteral("PIN=1234"));
    pageDialogs.answer = true;
    TzarvoPhotoPage* p = show();
    tap(p, sub);
    ASSERT_EQ(stack()->pagesL.size(), 2);
    EXPECT_EQ(stack()->top()->pc, garden);
    EXPECT_EQ(pageDialogs.messages(TFakeDialogs::Kind::PIN), QStringList {"1234"});
}

// One value is an id that no page in the tree has, the other is not a number. Both taps must leave
// the stack at its single page.
TEST_F(PhotoPageTest, NavigationToAMissingPageDoesNothing)
{
    TzarvoPageComponent* sub = add("subpage", {}, {}, QStringLiteral("9"));
    TzarvoPageComponent* bad = add("subpage", {}, {}, QStringLiteral("x"));
    TzarvoPhotoPage* p = show();
    tap(p, sub);
    tap(p, bad);
    EXPECT_EQ(stack()->pagesL.size(), 1);
}

// Each row fixes the design, scale and page colour, taps one icon and checks the strip. A height
// of 0 still comes with a cell, which is there to be selected but takes no room. The player's x of
// 250 is (1000 - 500) / 2.
TEST_F(PhotoPageTest, StripPerCellKind)
{
    struct Case {
        const char* what;
        const char* type;
        QString extra;
        int design;
        float GSF;
        TAlphaColor pageBg;
        int x, w, h; // the strip lies at the bottom of the page
        TAlphaColor fill;
        int selects;
    } cases[] = {
        {"classic switch", "switch", {}, 0, 1, 0, 0, 1000, 75, 0, 1},
        {"design one set-point", "freecontrol", {}, 1, 1, 0, 0, 1000, 130, 0, 0},
        {"blinds switch opens its own window", "switch", QStringLiteral("posID=1/1/9"), 0, 1, 0, 0, 1000, 0,
            0, 1},
        {"design one thermostat selects when made and on the tap", "rtc", {}, 1, 1, 0, 0, 1000, 0, 0, 2},
        {"classic thermostat with fan button on white", "rtc", QStringLiteral("FANbutton=1"), 0, 1.5f, 0, 0,
            1000, 210, 0xFFFFFFFF, 1},
        {"classic thermostat in the page colour", "rtc", {}, 0, 1, 0xFF334455, 0, 1000, 110, 0xFF334455, 1},
        {"design one player", "sonos", {}, 1, 1, 0, 250, 500, 212, 0, 1},
    };
    for (const Case& c : cases) {
        DesignScope d(design, c.design);
        mivo->editAppSettings().GSF = c.GSF;
        // A page of its own for each case.
        tree = Tree();
        // The old nodes went with the old tree, so the photo member has to be pointed at a new
        // page node before add() uses it.
        photo = tree.addPage(1, QStringLiteral("Ground floor"));
        photo->setIexKind(1);
        // The colour is split into decimal channels, as the options expect: 0xFF334455 becomes 51,
        // 68 and 85. Alpha is not passed on, yet the strip's fill is expected to be opaque.
        photo->setOptions(c.pageBg == 0 ? QString()
                                        : QStringLiteral("bgColorR=%1,bgColorG=%2,bgColorB=%3")
                                              .arg((c.pageBg >> 16) & 0xFF)
                                              .arg((c.pageBg >> 8) & 0xFF)
                                              .arg(c.pageBg & 0xFF));
        TzarvoPageComponent* n = add(c.type, "1/1/1", c.extra);
        TzarvoPhotoPage* p = show();
        tap(p, n);
        ActingCell* cell = acting(p);
        ASSERT_NE(cell, nullptr) << c.what;
        // The strip's top is counted up from the page's bottom edge, for example 800 - 210 = 590
        // for the thermostat with the fan button.
        EXPECT_EQ(p->container->geometry(), QRect(c.x, p->height() - c.h, c.w, c.h)) << c.what;
        EXPECT_EQ(p->container->fill(), c.fill) << c.what;
        EXPECT_EQ(cell->selects, c.selects) << c.what;
        // Design one set-point cells redraw their value text once shown.
        EXPECT_EQ(cell->valueTexts, QLatin1String(c.type) == QLatin1String("freecontrol") ? 1 : 0) << c.what;
        if (QLatin1String(c.type) == QLatin1String("sonos")) {
            EXPECT_TRUE(n->hasBottomShadowMargin());
            EXPECT_EQ(cell->width(), 500);
        }
        // The cell draws in the page's text colour.
        EXPECT_EQ(cell->lastFg, c.design == 1 ? theme.textColor() : 0xFF000000) << c.what;
        // The layout must go before the next round replaces the tree, since its pages refer to the
        // nodes in it.
        layout.reset();
    }
}

// At 800 px the strip's x is (800 - 500) / 2 = 150 and its top 600 - 212 = 388. Resizing the
// layout to 1200 x 750 leaves a page 700 high below the title bar, hence 350 and 488. The open
// popup must follow without another tap.
TEST_F(PhotoPageTest, ResizedPageKeepsThePlayerStripCentred)
{
    DesignScope d(design, 1);
    TzarvoPageComponent* n = add("sonos", "1/1/1");
    TzarvoPhotoPage* p = show(800, 600);
    tap(p, n);
    EXPECT_EQ(p->container->geometry(), QRect(150, 388, 500, 212));
    layout->resize(1200, 750);
    EXPECT_EQ(p->container->geometry(), QRect(350, 488, 500, 212));
}

TEST_F(PhotoPageTest, CompactPlayerAndEnergyViewGetNoPopup)
{
    DesignScope d(design, 1);
    TzarvoPageComponent* compact = add("sonos", "1/1/1", QStringLiteral("compactplayer=1"));
    TzarvoPageComponent* flow = add("pwrelement", "0");
    TzarvoPhotoPage* p = show();
    tap(p, compact);
    EXPECT_FALSE(p->cell);
    tap(p, flow);
    EXPECT_FALSE(p->cell);
    // The node is marked as shown on a photo page even though no cell was made for it.
    EXPECT_TRUE(flow->isInPhotoPage());
}

// A long press is followed by the release of the same finger, and that release must not count as a
// tap as well.
TEST_F(PhotoPageTest, LongPressRunsOnlyTheLongAction)
{
    TzarvoPageComponent* sv = add("sendvalue", "1/1/1");
    TzarvoPhotoPage* p = show();
    TzarvoPhotoIcon* icon = iconOf(p, sv);
    const QPoint mid = icon->rect().center();
    QTest::mousePress(icon, Qt::LeftButton, {}, mid);
    // Called by hand between press and release, in place of waiting for the long-press time to run
    // out.
    icon->IconLongClick();
    QTest::mouseRelease(icon, Qt::LeftButton, {}, mid);
    ActingCell* c = acting(p);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->longs, 1);
    EXPECT_EQ(c->selects, 0);
    // A long press on any other kind runs nothing.
    TzarvoPageComponent* sw = add("switch", "1/1/2");
    // The switch was added after the page was shown, so the rebuild is needed to give it an icon.
    // It also deletes the icon used above.
    p->RebuildPage();
    tap(p, sw, true);
    EXPECT_EQ(acting(p)->longs, 0);
    // The cell is made all the same, but a long press must not fall back to the normal select
    // action.
    EXPECT_EQ(acting(p)->selects, 0);
}

// The page looks at the idle time on a tick every 250 ms and closes the popup once more than 10 s
// have passed. The first tick beyond that comes at 10,250 ms, which the steps below close in on
// from both sides.
TEST_F(PhotoPageTest, IdlePopupClosesAfterTenSeconds)
{
    TzarvoPageComponent* sw = add("switch", "1/1/1");
    TzarvoPhotoPage* p = show();
    EXPECT_TRUE(p->ticktimer.isActive());
    EXPECT_EQ(p->ticktimer.interval(), 250);
    tap(p, sw);
    ASSERT_TRUE(p->cell);
    clock.advance(9900);
    EXPECT_TRUE(p->cell);
    clock.advance(100); // the tick at exactly 10 s: not more than 10 s
    EXPECT_TRUE(p->cell);
    clock.advance(249);
    EXPECT_TRUE(p->cell);
    clock.advance(1); // the next tick closes it
    EXPECT_FALSE(p->cell);
    // The closed strip stays in place with no height, at the bottom edge of the page.
    EXPECT_EQ(p->container->geometry(), QRect(0, 800, 1000, 0));

    // Activity restarts the wait.
    tap(p, sw);
    clock.advance(9000);
    p->userActive();
    clock.advance(9000);
    EXPECT_TRUE(p->cell);
    // Idle since userActive() is now 9000 + 1250 = 10,250 ms, the first tick past the limit.
    // Counted from the tap, the popup would already have closed before the check above.
    clock.advance(1250);
    EXPECT_FALSE(p->cell);
}

// The photo widget and the page behind it get mouse events separately, so each is clicked once.
// QTest delivers the click to the widget named, whatever lies on top.
TEST_F(PhotoPageTest, TapOnThePhotoClosesThePopup)
{
    TzarvoPageComponent* sw = add("switch", "1/1/1");
    TzarvoPhotoPage* p = show();
    tap(p, sw);
    ASSERT_TRUE(p->cell);
    QTest::mouseClick(p->FGimage, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(p->cell);
    tap(p, sw);
    QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(p->cell);
}

// A floor plan in a narrow window draws its icons at 20 px; a finger a little beside one still
// means that icon (the nearest of two), a press held there is its long press, and a tap well
// away is the photo's.
TEST_F(PhotoPageTest, SmallIconsTakeAFingerBesideThem)
{
    TzarvoPageComponent* left = add("switch", "1/1/1", {}, {}, "Left");
    left->setRawOptions(QStringLiteral("posx=200,posy=200"));
    TzarvoPageComponent* right = add("sendvalue", "1/1/2", {}, {}, "Right");
    // The icons are 130 thousandths of the width apart, and each is 100 / 1500, about 67
    // thousandths, wide. A gap remains between them for a finger to land in.
    right->setRawOptions(QStringLiteral("posx=330,posy=200"));
    TzarvoPhotoPage* p = show(300, 500);
    TzarvoPhotoIcon* a = iconOf(p, left);
    TzarvoPhotoIcon* b = iconOf(p, right);
    ASSERT_TRUE(a && b);
    const QRectF ra = a->iconRect(), rb = b->iconRect();
    ASSERT_LT(ra.width(), 30); // drawn small
    EXPECT_EQ(ra.size(), rb.size());
    // Acts as a finger would: it finds the widget under the point, or the page itself if there is
    // none, and sends press and release to that same widget in its own coordinates.
    const auto tapAt = [p](QPointF at, bool hold = false) {
        QWidget* under = p->childAt(at.toPoint());
        QWidget* target = under ? under : p;
        const QPoint local = target->mapFrom(p, at.toPoint());
        QTest::mousePress(target, Qt::LeftButton, {}, local);
        // The press may have landed on a widget other than the icon, so the icon meant is found by
        // its running long-press timer.
        if (hold)
            for (TzarvoPhotoIcon* i : p->icons)
                if (i->longPressTimer() && i->longPressTimer()->isActive())
                    i->IconLongClick();
        QTest::mouseRelease(target, Qt::LeftButton, {}, local);
    };
    // Beside the left icon, nearer to it than to the right one.
    tapAt(QPointF(ra.left() - 8, ra.center().y()));
    ASSERT_TRUE(acting(p));
    EXPECT_EQ(acting(p)->pagecomponent, left);
    EXPECT_EQ(acting(p)->selects, 1);
    // Between the two, just right of the middle: the right one.
    tapAt(QPointF((ra.right() + rb.left()) / 2 + 2, rb.bottom() + 6));
    ASSERT_TRUE(acting(p));
    EXPECT_EQ(acting(p)->pagecomponent, right);
    // Held beside the right icon: its long action.
    tapAt(QPointF(rb.right() + 10, rb.center().y()), true);
    EXPECT_EQ(acting(p)->pagecomponent, right);
    EXPECT_EQ(acting(p)->longs, 1);
    // Well away from both: the photo's tap, which closes the strip.
    tapAt(QPointF(ra.center().x(), ra.bottom() + 60));
    EXPECT_FALSE(p->cell);
}

// The icon and the popup cell are deleted during the call, as no event loop runs before the
// checks. A new child widget goes on top of its siblings, so the rebuild also has to restore the
// strip's place above the icons.
TEST_F(PhotoPageTest, RebuildClosesThePopupAndMakesNewIcons)
{
    TzarvoPageComponent* sw = add("switch", "1/1/1");
    TzarvoPhotoPage* p = show();
    tap(p, sw);
    QPointer<TzarvoPhotoIcon> old = p->icons.first();
    p->RebuildPage();
    EXPECT_FALSE(old);
    EXPECT_FALSE(p->cell);
    ASSERT_EQ(p->icons.size(), 1);
    // New icons still lie below the strip.
    EXPECT_LT(p->children().indexOf(p->icons.first()), p->children().indexOf(p->container));
}

// Values may contain spaces, so everything after the type belongs to the value. The G line and the
// S line without a value come after "door open" and must leave the text as it is.
TEST_F(PhotoPageTest, StatusLinesReachIconsWithTheirWholeValue)
{
    TzarvoPageComponent* sw = add("switch", "1/1/1", QStringLiteral("pfgicon0=5-0-0,pfgicon1=6-0-0"));
    TzarvoPageComponent* flex = add("flextext", "1/2/3", QStringLiteral("desc=Gate: "));
    TzarvoPageComponent* hidden = add("switch", "7/7/7");
    hidden->setRawOptions(QStringLiteral("vis=2,viscid=44"));
    hidden->initVisEn();
    // Starts at 1, so the 0 expected below can have come only from the status line for id 44.
    hidden->setValue(QStringLiteral("1"), {}, kVisibleTag);
    TzarvoPhotoPage* p = show();
    pushStatus(QStringLiteral("S 1/1/1 1.001 1\r\nS 1/2/3 16.001 door open\r\nG 1/2/3 16.001 x\r\n"
                              "S 1/2/3 16.001\r\nS 44 1.001 0\r\n"));
    EXPECT_TRUE(iconOf(p, sw)->onoff);
    EXPECT_EQ(iconOf(p, sw)->shownPicture(), phototest::sourcePicture(QStringLiteral("IM006")));
    EXPECT_EQ(iconOf(p, flex)->text(), QStringLiteral("Gate: door open"));
    // The page node saw the line before the icons.
    EXPECT_EQ(hidden->visibilityValue(), 0);
    // Replies of the page's reads arrive with their tag.
    p->processStatusString(QStringLiteral("1/1/1"), QStringLiteral("0"), 1);
    EXPECT_TRUE(iconOf(p, sw)->onoff);
    p->processStatusString(QStringLiteral("1/1/1"), QStringLiteral("0"), 0);
    EXPECT_FALSE(iconOf(p, sw)->onoff);
}

// Each icon names its own reads: the set-point icon asks for two ids and tells them apart by tag,
// and the charger is read through its status id. The energy element is absent from that list,
// because its fetch goes through the node binding.
TEST_F(PhotoPageTest, PollReadsEveryIconWithThePageAsSenderAndPollsThePopup)
{
    TzarvoPageComponent* sw = add("switch", "1/1/1");
    add("tempcontrol", "1/1/2", QStringLiteral("ct=1/1/3"));
    add("ocppcharger", "7");
    TzarvoPageComponent* elem = add("pwrelement", "42");
    TzarvoPhotoPage* p = show();
    tap(p, sw);
    // Drops fetches made while the page was being shown and sets the element's value back to 0, so
    // that the poll below is the one that fetches.
    nodes.energyReads.clear();
    elem->setCurrentFValue(0);
    // Between this call and doMultiRequest() the reads are gathered, so they have to be inspected
    // before the latter is called.
    mivo->initMultiRequest();
    p->RefreshValues(nullptr);
    // The page's own reads; the page node reads its nodes' values itself.
    std::vector<std::pair<QString, int>> got;
    for (const auto& r : mivo->gatheredReads())
        if (r->sender == p)
            got.push_back({r->snid, r->tag});
    mivo->doMultiRequest();
    const std::vector<std::pair<QString, int>> want
        = {{"1/1/1", 0}, {"1/1/2", 0}, {"1/1/3", 1}, {ChargerStatusId(7), 0}};
    EXPECT_EQ(got, want);
    EXPECT_FALSE(nodes.reads.empty());
    EXPECT_EQ(nodes.energyReads, (std::vector<TRecordingBinding::EnergyRead> {{elem, 42}}));
    // Checked before the clock moves on, because a minute without activity closes the popup.
    EXPECT_EQ(acting(p)->polls, 1);
    // The element's time is kept: the next poll within half an hour fetches nothing.
    clock.advance(60'000);
    p->RefreshValues(nullptr);
    EXPECT_EQ(nodes.energyReads.size(), 1u);
}

// Follows a player through its life: the tap makes it as a child of the top frame instead of
// opening a cell, status reaches it decoded, and closing releases it from the page at once but
// deletes it later.
TEST_F(PhotoPageTest, PlayerOpenedFromThePageIsKeptGetsStatusAndCloses)
{
    QPointer<FakePlayer> made;
    TFullScreenPlayerRequest asked;
    pageParts.makeFullScreenPlayer = [&](const TzarvoCellKit&, const TFullScreenPlayerRequest& r,
                                         QWidget* parent) -> IzarvoFullScreenPlayer* {
        // The request is copied so that its endSonosFS callback can be called further down, as the
        // player would.
        asked = r;
        made = new FakePlayer(parent);
        return made.data();
    };
    TzarvoPageComponent* s = add("sonos", "1/1/1", QStringLiteral("udn=RINCON_5"));
    TzarvoPhotoPage* p = show();
    tap(p, s);
    ASSERT_TRUE(made);
    EXPECT_EQ(p->sfvWidget(), made.data());
    EXPECT_EQ(asked.UDN, QStringLiteral("RINCON_5"));
    EXPECT_EQ(asked.photopage, p);
    EXPECT_EQ(made->parentWidget(), layout->getTopFrame());
    EXPECT_FALSE(p->cell);

    // The status line carries the JSON in base64. The player must receive the decoded text.
    const QString v = QString::fromLatin1(QByteArray("{\"play\":1}").toBase64());
    pushStatus(QStringLiteral("S sonos-RINCON_5 16.000 ") + v + QStringLiteral("\r\n"));
    // Pushed status is tried with three tags, and the player's step knows no tag.
    ASSERT_FALSE(made->json.isEmpty());
    for (const QString& j : made->json)
        EXPECT_EQ(j, QStringLiteral("{\"play\":1}"));

    asked.endSonosFS();
    // The page lets go of the player immediately, although the widget itself lives on until the
    // timer below runs out.
    EXPECT_EQ(p->sfv(), nullptr);
    EXPECT_TRUE(layout->FGpanel->isHidden());
    // Freed two seconds later: the tap that closed it may still be handled inside it.
    clock.advance(1999);
    EXPECT_FALSE(made.isNull());
    clock.advance(1);
    EXPECT_TRUE(made.isNull());
}

// Without a makeFullScreenPlayer function the tap must leave no half-open state: no player and no
// visible panel over the layout.
TEST_F(PhotoPageTest, PlayerNeedsTheMediaViews)
{
    TzarvoPageComponent* s = add("sonos", "1/1/1", QStringLiteral("udn=RINCON_5"));
    TzarvoPhotoPage* p = show();
    tap(p, s);
    EXPECT_EQ(p->sfv(), nullptr);
    EXPECT_TRUE(layout->FGpanel->isHidden());
}

// didShow() and willHide() are called by hand. The layout records the page stack, not the photo
// page, as the holder of the full view.
TEST_F(PhotoPageTest, FullViewIsAskedWhenShownAndGivenBackWhenHidden)
{
    photo->setRawOptions(QStringLiteral("pagefullscreen=1"));
    add("switch", "1/1/1");
    TzarvoPhotoPage* p = show();
    p->didShow();
    EXPECT_EQ(layout->currentFSpage, stack());
    p->willHide();
    EXPECT_EQ(layout->currentFSpage, nullptr);
}

// Scaled to the page height, the 200 x 100 picture becomes 800 * 200 / 100 = 1600 px wide, of
// which the page shows the left 1000.
TEST_F(PhotoPageTest, DesignOneShowsNoBackgroundPictureAndAnUnknownModeKeepsTheLastOne)
{
    TzarvoPhotoPage* p = show();
    QImage bg(200, 100, QImage::Format_RGB32);
    p->setBGimage(bg, 3);
    p->doLayout(nullptr);
    // Mode 3 with a picture wider than the page: the page height, cut on the right.
    EXPECT_EQ(p->BGimage->geometry(), QRect(0, 0, 1600, 800));
    p->setBGimage(bg, 4);
    EXPECT_EQ(p->BGimage->mode(), TImageMode::Tile);
    // 0 names no mode, so the tiling set just before stays.
    p->setBGimage(bg, 0);
    EXPECT_EQ(p->BGimage->mode(), TImageMode::Tile);
    EXPECT_EQ(p->BGbitmap.size(), bg.size());
    DesignScope d(design, 1);
    p->setBGimage(bg, 3);
    // The picture is passed in but must be kept in neither place, and the one from before has to
    // go too.
    EXPECT_TRUE(p->BGimage->bitmap().isNull());
    EXPECT_TRUE(p->BGbitmap.isNull());
}

// The request outlives the page that made it. Its sender must be cleared when the page goes, or a
// late reply would be delivered to a deleted object.
TEST_F(PhotoPageTest, FreedPageDetachesItsReads)
{
    add("switch", "1/1/1");
    TzarvoPhotoPage* p = show();
    con->sent.clear();
    p->RefreshValues(nullptr);
    ASSERT_FALSE(con->sent.empty());
    TzarvoRequest* r = con->sent.back().req;
    EXPECT_EQ(r->sender, p);
    layout.reset();
    EXPECT_EQ(r->sender, nullptr);
}

// The poll starts at the page's controller, which puts its own reads and those of the photo page
// into one request. The reply then has to be dealt out again by id and tag.
TEST_F(PhotoPageTest, RepliesOfThePagesReadsReachItsIcons)
{
    TzarvoPageComponent* sw = add("switch", "1/1/1");
    TzarvoPageComponent* rgb = add("rgb", {}, QStringLiteral("RSt=3/1/1,GSt=3/1/2,BSt=3/1/3"));
    TzarvoPhotoPage* p = show();
    con->sent.clear();
    stack()->top()->RefreshValues(nullptr);
    ASSERT_EQ(con->sent.size(), 1u);
    TzarvoRequest* r = con->sent.back().req;
    EXPECT_EQ(r->postcom, QStringLiteral("/iphone/mstatus"));
    answer(r, 200, QStringLiteral("id: 1/1/1\r\nvalue: 1\r\nid: 3/1/2\r\nvalue: 99\r\n"));
    EXPECT_TRUE(iconOf(p, sw)->onoff);
    // The green channel's read carries tag 1, so the colour changes only there.
    EXPECT_EQ(iconOf(p, rgb)->rgbg, 99);
    // Red still has the node's own value: the reply for 3/1/2 must not spill over into another
    // channel.
    EXPECT_EQ(iconOf(p, rgb)->rgbr, rgb->currentIValue());
}

// Here nobody calls the player's close callback. The page has to do the closing when rescale()
// replaces it, and p must not be used after that call.
TEST_F(PhotoPageTest, PlayerClosesWithItsPage)
{
    QPointer<FakePlayer> made;
    pageParts.makeFullScreenPlayer = [&](const TzarvoCellKit&, const TFullScreenPlayerRequest&,
                                         QWidget* parent) -> IzarvoFullScreenPlayer* {
        made = new FakePlayer(parent);
        return made.data();
    };
    TzarvoPageComponent* s = add("sonos", "1/1/1", QStringLiteral("udn=RINCON_5"));
    TzarvoPhotoPage* p = show();
    tap(p, s);
    ASSERT_TRUE(made);
    // A rebuilt controller makes a new page; the old page's player cannot stay behind.
    stack()->top()->rescale();
    EXPECT_TRUE(layout->FGpanel->isHidden());
    // Freed two seconds later: the tap that closed it may still be handled inside it.
    clock.advance(1999);
    EXPECT_FALSE(made.isNull());
    clock.advance(1);
    EXPECT_TRUE(made.isNull());
}

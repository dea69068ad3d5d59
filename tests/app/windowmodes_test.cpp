#include "app/accountswitch.h"
#include "app/menus.h"
#include "app/windowmodes.h"
#include "base/clock.h"
#include "cells/cellclasses.h"
#include "cells/clockcell.h"
#include "model/pagecomponent.h"
#include "pages/layout.h"
#include "pages/pageframework.h"
#include "pages/pageheader.h"
#include "support/program.h"
#include "support/showcase.h"
#include "support/testutil.h"

#include <QAction>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

const QRect kScreen(0, 0, 1920, 1080);

} // namespace

TEST(WindowRules, ParkingAtTheFirstEdgeTouched)
{
    struct Case {
        QRect window;
        ParkEdge edge;
        QPoint parked;
    };
    const Case cases[] = {
        {{500, 0, 886, 800}, ParkEdge::Top, {500, -797}},
        {{0, 100, 886, 800}, ParkEdge::Left, {-883, 100}},
        {{1034, 100, 886, 800}, ParkEdge::Right, {1917, 100}},
        {{300, 280, 886, 800}, ParkEdge::Bottom, {300, 1077}},
        // A corner: the top wins over the left, the left over the bottom.
        {{0, 0, 886, 800}, ParkEdge::Top, {0, -797}},
        {{0, 280, 886, 800}, ParkEdge::Left, {-883, 280}},
        {{1034, 280, 886, 800}, ParkEdge::Right, {1917, 280}},
        // Touching no edge, or one pixel off: stays.
        {{300, 100, 886, 800}, ParkEdge::None, {300, 100}},
        {{1, 1, 886, 800}, ParkEdge::None, {1, 1}},
        {{1033, 279, 886, 800}, ParkEdge::None, {1033, 279}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.window.x()).arg(c.window.y()).toStdString());
        const Parking p = ParkedBounds(c.window, kScreen);
        EXPECT_EQ(p.edge, c.edge);
        EXPECT_EQ(p.bounds.topLeft(), c.parked);
        EXPECT_EQ(p.bounds.size(), c.window.size());
    }
    // A second screen to the right of the first: its own edges count.
    const QRect second(1920, 0, 1280, 1024);
    EXPECT_EQ(ParkedBounds({1920, 50, 400, 300}, second).bounds.topLeft(), QPoint(1920 + 3 - 400, 50));
    EXPECT_EQ(ParkedBounds({2800, 50, 400, 300}, second).bounds.topLeft(), QPoint(3200 - 3, 50));
    EXPECT_EQ(ParkedBounds({0, 50, 400, 300}, second).edge, ParkEdge::None);
}

TEST(WindowRules, SnappingToCloseEdges)
{
    struct Case {
        QPoint at;
        QPoint snapped;
    };
    const Case cases[] = {
        {{30, 100}, {0, 100}},
        {{49, 100}, {0, 100}},
        {{50, 100}, {50, 100}},
        {{-20, 100}, {0, 100}},
        {{1000, 100}, {1034, 100}}, // 1000 + 886 > 1920 - 50
        {{984, 100}, {984, 100}}, // exactly 50 from the right: stays
        {{300, 20}, {300, 0}},
        {{300, 290}, {300, 280}}, // 290 + 800 > 1080 - 50
        {{300, 230}, {300, 230}},
        {{10, 270}, {0, 280}},
        {{200, 200}, {200, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.at.x()).arg(c.at.y()).toStdString());
        EXPECT_EQ(SnappedPosition(QRect(c.at, QSize(886, 800)), kScreen), c.snapped);
    }
    // Wider than the screen less the margin: the right edge rule wins over the left one.
    EXPECT_EQ(SnappedPosition(QRect(10, 100, 1900, 800), kScreen), QPoint(20, 100));
    EXPECT_EQ(SnappedPosition(QRect(1940, 30, 400, 300), QRect(1920, 0, 1280, 1024)), QPoint(1920, 0));
}

TEST(WindowRules, FullScreenButtonsAtTwoThirdsOfThePageScale)
{
    const FullScreenButtons one = FullScreenButtonRects(1920, 1.0);
    EXPECT_EQ(one.close, QRect(1880, 6, 33, 33));
    EXPECT_EQ(one.norm, QRect(1840, 6, 33, 33));
    EXPECT_EQ(one.min, QRect(1800, 6, 33, 33));
    const FullScreenButtons big = FullScreenButtonRects(1920, 1.5);
    EXPECT_EQ(big.close, QRect(1860, 9, 50, 50));
    EXPECT_EQ(big.norm, QRect(1800, 9, 50, 50));
    EXPECT_EQ(big.min, QRect(1740, 9, 50, 50));
}

TEST(WindowRules, ReturnToPageOnTheIdleClock)
{
    TManualClockScope time;
    time.advance(1'000'000);
    const auto sec = [&](int s) { time.advance(qint64(s) * 1000); };

    // A limit of 120 s: due once idle exceeds it, then counted afresh.
    {
        TInactivity idle;
        sec(120);
        EXPECT_FALSE(idle.tick(true, 120));
        sec(1);
        EXPECT_TRUE(idle.tick(true, 120));
        sec(60);
        EXPECT_FALSE(idle.tick(true, 120));
        sec(30);
        idle.UserActive();
        sec(119);
        EXPECT_FALSE(idle.tick(true, 120));
    }
    // A limit below 1: never while in the foreground, 30 s after going to the background.
    {
        TInactivity idle;
        sec(3600);
        EXPECT_FALSE(idle.tick(true, 0));
        sec(5);
        EXPECT_FALSE(idle.tick(false, 0)); // went to the background: the idle time starts now
        sec(30);
        EXPECT_FALSE(idle.tick(false, 0));
        sec(5);
        EXPECT_TRUE(idle.tick(false, 0));
        sec(5);
        EXPECT_FALSE(idle.tick(true, 0)); // back in the foreground
        for (int i = 0; i < 100; ++i) {
            sec(5);
            EXPECT_FALSE(idle.tick(true, -5));
        }
    }
    // Without a controller nothing is due, but the foreground is still followed.
    {
        TInactivity idle;
        sec(1000);
        EXPECT_FALSE(idle.tick(false, std::nullopt));
        EXPECT_FALSE(idle.previousActiveApplication());
        EXPECT_EQ(idle.lastUserActive(), Clock().elapsedMs());
    }
}

namespace {

// The main window with the window modes on a fake screen and a manual clock: the hide timer
// ticks at every 250 ms, the idle check at every 5 s from the start.
class WindowModesTest : public TProgram<> {
protected:
    WindowModesTest()
        : TProgram(FakeLinkProgram())
    {
    }
    std::unique_ptr<TManualClockScope> time;
    TWindowModes* modes = nullptr;
    QAction* fullscreenItem = nullptr;
    bool foreground = false;
    bool softwareRendering = false;
    bool layout = true;
    int returns = 0;
    QList<bool> killed;

    void SetUp() override
    {
        time = std::make_unique<TManualClockScope>();
        TProgram::SetUp();
        TWindowModes::Hooks h;
        h.controller = [this] { return mivo; };
        h.isActiveApplication = [this] { return foreground; };
        h.screenGeometry = [] { return kScreen; };
        h.softwareRendering = [this] { return softwareRendering; };
        h.hasLayout = [this] { return layout; };
        h.returnToPage = [this] { ++returns; };
        h.changeKilledPhase = [this](bool k) { killed << k; };
        modes = form->parts()->modes();
        modes->setHooks(h);
        fullscreenItem = form->parts()->menus()->item(MenuItem::Fullscreen);
        form->resize(886, 800);
        showForm();
    }
    // Placed as by the user, with the window active: it parks at no tick on the way.
    void placeAt(int x, int y)
    {
        const bool wasForeground = foreground;
        foreground = true;
        form->move(x, y);
        testutil::waitUntil([&] { return form->pos() == QPoint(x, y); }, 1000);
        time->advance(200); // the move settles, so does a resize
        foreground = wasForeground;
    }
    int frameHeight() const { return form->frameGeometry().height(); }
    int frameWidth() const { return form->frameGeometry().width(); }
};

} // namespace

TEST_F(WindowModesTest, ParkedAtTheTopAndBroughtBackNoEarlierThanOneSecond)
{
    mivo->editAppSettings().autohide = true;
    placeAt(500, 0);
    const QRect before = form->geometry();
    time->advance(250); // one tick of the hide timer
    ASSERT_TRUE(form->autoHiding);
    EXPECT_EQ(form->pos(), QPoint(500, 3 - frameHeight()));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(modes->covered());
    EXPECT_EQ(QRect(form->saveLeft, form->saveTop, form->saveWidth, form->saveHeight), before);

    // The mouse on the strip: back after 250 ms, but not within a second of parking.
    time->advance(modes->timeautoshow + 500 - Clock().elapsedMs());
    modes->AutoShow();
    EXPECT_TRUE(form->autoHiding);
    modes->FormMouseMove();
    time->advance(250);
    EXPECT_TRUE(form->autoHiding);
    time->advance(250);
    modes->FormMouseMove();
    time->advance(249);
    EXPECT_TRUE(form->autoHiding);
    time->advance(1);
    ASSERT_FALSE(form->autoHiding);
    EXPECT_EQ(form->pos(), QPoint(500, 0));
    EXPECT_EQ(form->geometry(), before);
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(modes->covered());
}

TEST_F(WindowModesTest, ParkingAtEachEdgeAndNotAwayFromThem)
{
    mivo->editAppSettings().autohide = true;
    struct Case {
        QPoint at;
        bool parks;
    };
    const int w = frameWidth();
    const int h = frameHeight();
    const Case cases[] = {
        {{0, 100}, true},
        {{1920 - w, 100}, true},
        {{300, 1080 - h}, true},
        {{300, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.at.x()).arg(c.at.y()).toStdString());
        placeAt(c.at.x(), c.at.y());
        modes->HideTimerTimer();
        EXPECT_EQ(form->autoHiding, c.parks);
        const Parking expected = ParkedBounds(QRect(c.at, QSize(w, h)), kScreen);
        EXPECT_EQ(form->pos(), expected.bounds.topLeft());
        time->advance(1000);
        modes->AutoShow();
        EXPECT_FALSE(form->autoHiding);
        EXPECT_EQ(form->pos(), c.at);
        // The cover of a window that did not park goes at the next tick.
        modes->HideTimerTimer();
        modes->HideTimerTimer();
        if (!c.parks) {
            EXPECT_FALSE(form->autoHiding);
        }
        time->advance(1000);
        modes->AutoShow();
    }
}

TEST_F(WindowModesTest, NoParkingInTheForegroundWithoutAutoHideOrInFullScreen)
{
    placeAt(500, 0);
    modes->HideTimerTimer();
    EXPECT_FALSE(form->autoHiding);
    mivo->editAppSettings().autohide = true;
    foreground = true;
    modes->HideTimerTimer();
    EXPECT_FALSE(form->autoHiding);
    foreground = false;
    fullscreenItem->setChecked(true);
    modes->AutoHide();
    EXPECT_FALSE(form->autoHiding);
    EXPECT_EQ(form->pos(), QPoint(500, 0));
}

TEST_F(WindowModesTest, AutoHideSwitchedOffWhileParkedStaysParkedUntilAnAlert)
{
    mivo->editAppSettings().autohide = true;
    placeAt(500, 0);
    modes->HideTimerTimer();
    ASSERT_TRUE(form->autoHiding);
    mivo->editAppSettings().autohide = false;
    time->advance(5000);
    EXPECT_TRUE(form->autoHiding);
    // An alert brings it back at once (a second has passed).
    modes->AlertReceived();
    EXPECT_FALSE(form->autoHiding);
    EXPECT_EQ(form->pos(), QPoint(500, 0));
}

TEST_F(WindowModesTest, MaximisingTurnsIntoFullScreenWithTheWindowButtons)
{
    mivo->editAppSettings().FSButtons = true;
    placeAt(100, 100);
    const QRect before = form->geometry();
    form->showMaximized();
    ASSERT_TRUE(testutil::waitUntil([&] { return form->isMaximized() && modes->maximizeCheckPending(); }));
    // Full screen follows 50 ms after the window was maximised.
    time->advance(49);
    EXPECT_FALSE(form->fullScreenMode());
    time->advance(1);
    ASSERT_TRUE(form->fullScreenMode());
    EXPECT_TRUE(fullscreenItem->isChecked());
    EXPECT_TRUE(modes->FSCloseButton()->isVisible());
    EXPECT_TRUE(modes->FSNormButton()->isVisible());
    EXPECT_TRUE(modes->FSMinButton()->isVisible());
    testutil::spin(100);
    EXPECT_EQ(modes->FSCloseButton()->geometry(), FullScreenButtonRects(form->width(), 1.0).close);

    // The normal button leaves full screen: the buttons go, the item is unchecked.
    modes->FSNormButton()->click();
    EXPECT_FALSE(form->fullScreenMode());
    EXPECT_EQ(form->geometry(), before);
    EXPECT_FALSE(fullscreenItem->isChecked());
    EXPECT_FALSE(modes->FSCloseButton()->isVisible());
}

TEST_F(WindowModesTest, KioskKeepsTheButtonsTheMenuBarAndTheWindowState)
{
    form->setKioskMode(true);
    mivo->editAppSettings().FSButtons = true;
    modes->FullscreenMenuClick(true);
    EXPECT_TRUE(form->fullScreenMode());
    EXPECT_FALSE(modes->FSCloseButton()->isVisible());
    modes->minimizeAction()->trigger();
    EXPECT_FALSE(form->isMinimized());
    EXPECT_FALSE(modes->FormKeyDown(Qt::Key_F10));
    EXPECT_FALSE(form->menuBar()->isVisible());
    form->menuBar()->show();
    modes->FormFocusChanged();
    EXPECT_FALSE(form->menuBar()->isVisible());
}

TEST_F(WindowModesTest, MenuBarShownByKeysHiddenWhenTheFocusLeavesIt)
{
    QTest::keyClick(form.get(), Qt::Key_F10);
    EXPECT_TRUE(form->menuBar()->isVisible());
    ASSERT_TRUE(testutil::waitUntil([&] { return form->menuBar()->hasFocus(); }, 1000));
    modes->MenuTimerTimer();
    EXPECT_TRUE(form->menuBar()->isVisible());
    form->Memo1()->show();
    form->Memo1()->setFocus();
    ASSERT_TRUE(testutil::waitUntil([&] { return !form->menuBar()->isVisible(); }, 1000));
    // A cell's tap hides it too.
    form->menuBar()->show();
    modes->UserAction();
    EXPECT_FALSE(form->menuBar()->isVisible());
}

TEST_F(WindowModesTest, EscapeClosesTheHostedSubWindow)
{
    QWidget box;
    box.resize(200, 200);
    form->subWindows()->popupWindow(&box);
    ASSERT_EQ(form->subWindows()->windowpopupitem(), &box);
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(form->subWindows()->windowpopupitem(), nullptr);
}

TEST_F(WindowModesTest, EscapeReachesTheDialogBeforeTheSubWindowBeneathIt)
{
    QWidget box;
    box.resize(200, 200);
    form->subWindows()->popupWindow(&box);
    form->dialogs()->popupOK("Warning", "Password too short.");
    // Wherever the focus was left: the menu bar here.
    form->menuBar()->show();
    form->menuBar()->setFocus();
    QTest::keyClick(form->menuBar(), Qt::Key_Escape);
    EXPECT_TRUE(form->dialogs()->queue().empty());
    EXPECT_EQ(form->subWindows()->windowpopupitem(), &box);
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(form->subWindows()->windowpopupitem(), nullptr);
}

TEST_F(WindowModesTest, SnapsAfterAMoveWhenAutosnapIsOn)
{
    placeAt(200, 200);
    form->move(30, 200);
    ASSERT_TRUE(testutil::waitUntil([&] { return form->pos() == QPoint(30, 200); }));
    time->advance(200);
    EXPECT_EQ(form->pos(), QPoint(30, 200));
    EXPECT_EQ(form->saveLeft, form->geometry().x());
    // Snapping waits until the window has been still for 200 ms.
    mivo->editAppSettings().autosnap = true;
    const QPoint moved(1920 - frameWidth() - 20, 20);
    form->move(moved);
    ASSERT_TRUE(testutil::waitUntil([&] { return form->pos() == moved; }));
    time->advance(199);
    EXPECT_EQ(form->pos(), moved);
    time->advance(1);
    ASSERT_TRUE(testutil::waitUntil([&] { return form->pos() == QPoint(1920 - frameWidth(), 0); }));
    EXPECT_EQ(QPoint(form->saveLeft, form->saveTop), form->geometry().topLeft());
}

TEST_F(WindowModesTest, PagesReturnAfterTheAccountsIdleTime)
{
    account().returnToPageTime = 120;
    account().returnToPage = 0;
    foreground = true;
    // Checked at every 5 s tick: idle for exactly 120 s is not yet over the limit.
    modes->UserActive();
    time->advance(120'000);
    EXPECT_EQ(returns, 0);
    time->advance(5'000);
    EXPECT_EQ(returns, 1);
    // Counted afresh from the return.
    time->advance(120'000);
    EXPECT_EQ(returns, 1);
    time->advance(5'000);
    EXPECT_EQ(returns, 2);
    // Never with returnToPage -1; never without a layout.
    account().returnToPage = -1;
    time->advance(200'000);
    account().returnToPage = 0;
    layout = false;
    time->advance(200'000);
    EXPECT_EQ(returns, 2);
    // A key press counts as activity.
    layout = true;
    modes->UserActive();
    time->advance(100'000);
    QTest::keyClick(form.get(), Qt::Key_A);
    time->advance(120'000);
    EXPECT_EQ(returns, 2);
    time->advance(5'000);
    EXPECT_EQ(returns, 3);
}

TEST_F(WindowModesTest, SuspendDisconnectsAndResumeReconnects)
{
    mivo->setActive(true);
    const int reconnectsBefore = con->reconnects;
    const int disconnectsBefore = con->disconnects;
    modes->WMPowerBroadcast(TWindowModes::kSuspend);
    EXPECT_FALSE(mivo->active);
    EXPECT_EQ(con->disconnects, disconnectsBefore + 1);
    EXPECT_TRUE(killed.isEmpty()); // the software rendering switch is off
    modes->WMPowerBroadcast(TWindowModes::kResume);
    EXPECT_TRUE(mivo->active);
    EXPECT_EQ(con->reconnects, reconnectsBefore + 1);
    EXPECT_TRUE(killed.isEmpty());

    softwareRendering = true;
    modes->WMPowerBroadcast(5);
    modes->WMPowerBroadcast(8);
    EXPECT_EQ(killed, QList<bool>({true, false}));
    // Other notices change nothing.
    modes->WMPowerBroadcast(10);
    EXPECT_TRUE(mivo->active);
    const QString memo = form->Memo1()->toPlainText();
    EXPECT_TRUE(memo.contains("PBC: 4 0"));
    EXPECT_TRUE(memo.contains("PBC: 7 0"));
    EXPECT_TRUE(memo.contains("PBC: 10 0"));
}

TEST_F(WindowModesTest, SuspendAndResumeDuringADemoKeepTheDemosPages)
{
    form->parts()->accounts()->GotoAccount(-1);
    ASSERT_EQ(mivo->demo, 1);
    ASSERT_TRUE(mivo->basePage && mivo->basePage->childCount() > 0);
    // With software rendering the pages are freed over a suspend and built again at resume; the
    // caches hold the account's pages, not the demo's.
    auto* l = qobject_cast<TzarvoLayout*>(mivo->layout->layoutObject());
    ASSERT_TRUE(l);
    l->changeKilledPhase(true);
    l->changeKilledPhase(false);
    EXPECT_EQ(mivo->demo, 1);
    EXPECT_TRUE(mivo->basePage && mivo->basePage->childCount() > 0);
    EXPECT_NE(mivo->layout, nullptr);
}

TEST_F(WindowModesTest, FullScreenDuringADemoKeepsTheDemosPages)
{
    form->parts()->accounts()->GotoAccount(-1);
    ASSERT_EQ(mivo->demo, 1);
    ASSERT_TRUE(mivo->basePage && mivo->basePage->childCount() > 0);
    bool rebuilt = false;
    auto host = mivo->onLayoutChanged;
    mivo->onLayoutChanged = [&] {
        rebuilt = true;
        if (host)
            host();
    };
    // The same scale: the pages just follow the window's new size.
    modes->FullscreenMenuClick(true);
    time->advance(1000);
    EXPECT_FALSE(rebuilt);
    modes->FullscreenMenuClick(false);
    // A new scale rebuilds them half a second after the change, still the demo's.
    mivo->editAppSettings().GSF = 1.5;
    modes->FullscreenMenuClick(true);
    time->advance(499);
    EXPECT_FALSE(rebuilt);
    time->advance(1);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(mivo->demo, 1);
    EXPECT_TRUE(mivo->basePage && mivo->basePage->childCount() > 0);
    EXPECT_NE(mivo->layout, nullptr);
    mivo->onLayoutChanged = host;
}

// The same window, its pages built with photo pages and the device cells.
class WindowModesPages : public WindowModesTest {
protected:
    void SetUp() override
    {
        options.pageParts = [](TzarvoPageParts& parts) {
            RegisterPageKinds(parts);
            RegisterDeviceCells(parts);
        };
        WindowModesTest::SetUp();
    }
};

TEST_F(WindowModesPages, DemoRunningTimeGoesOnThroughFullScreenAndTheSettingsWindow)
{
    form->parts()->accounts()->GotoAccount(-1);
    ASSERT_EQ(mivo->demo, 1);
    QPointer<TzarvoClockCell> running;
    ASSERT_TRUE(testutil::waitUntil([&] {
        const auto clocks = form->findChildren<TzarvoClockCell*>();
        running = clocks.isEmpty() ? nullptr : clocks.first();
        return running && running->ticktimer();
    }));
    time->advance(5000);
    const qint64 ran = running->ival;
    EXPECT_GE(ran, 4);
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"full screen", [&] { modes->FullscreenMenuClick(true); }},
        {"back from full screen", [&] { modes->FullscreenMenuClick(false); }},
        {"the settings window closed", [&] { form->parts()->menus()->GeneralSettingsDone(); }},
    };
    for (const auto& [what, step] : steps) {
        step();
        time->advance(1000);
        ASSERT_TRUE(running) << what << ": the pages were built anew";
    }
    EXPECT_GE(running->ival, ran + 3);
}

TEST_F(WindowModesPages, FullScreenWindowButtonsLeaveTheConnectionIconFree)
{
    // One column of pages: its header runs to the window's right edge.
    ASSERT_TRUE(mivo->parseProfileXML(ShowcaseProfileXML()));
    mivo->editAppSettings().FSButtons = true;
    mivo->setConnectionStatus(TConnectionStatus::Connecting);
    const auto iconHeader = [&]() -> TzarvoPageHeader* {
        for (auto* h : form->findChildren<TzarvoPageHeader*>())
            if (h->isVisible() && h->hasStatusImage())
                return h;
        return nullptr;
    };
    for (const double gsf : {1.0, 1.5}) {
        SCOPED_TRACE(gsf);
        mivo->editAppSettings().GSF = gsf;
        modes->FullscreenMenuClick(true);
        ASSERT_TRUE(testutil::waitUntil([&] { return form->isFullScreen(); }));
        time->advance(1000);
        ASSERT_TRUE(modes->FSCloseButton()->isVisible());
        TzarvoPageHeader* h = nullptr;
        ASSERT_TRUE(testutil::waitUntil([&] { return (h = iconHeader()) != nullptr; }));
        const QRect icon(h->statusIcon->mapTo(form.get(), QPoint(0, 0)), h->statusIcon->size());
        for (const QToolButton* b : {modes->FSCloseButton(), modes->FSNormButton(), modes->FSMinButton()})
            EXPECT_FALSE(icon.intersects(b->geometry())) << "icon " << icon.x() << " button " << b->x();
        EXPECT_GT(icon.width(), 0);
        // The title stays clear of the icon.
        EXPECT_LE(h->nameLabel->geometry().right(), h->statusIcon->geometry().left());
        modes->FullscreenMenuClick(false);
        ASSERT_TRUE(testutil::waitUntil([&] { return !form->isFullScreen(); }));
        time->advance(1000);
        // Out of full screen the icon has its corner back.
        ASSERT_TRUE(testutil::waitUntil([&] { return (h = iconHeader()) != nullptr; }));
        EXPECT_EQ(h->statusIcon->geometry().right(), h->width() - 11);
    }
}

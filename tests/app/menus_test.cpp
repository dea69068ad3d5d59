/*
 * Compares the pure menu rules (which entries are enabled, whether an account is complete, what a
 * menu number opens) with tables, then drives the menus of a running main form. The fixture puts
 * in a fake settings window, answers PIN questions from a flag and records hook calls, so a test
 * calls a menu handler or sends keys and then reads the hosted window and the recorded lists.
 * Set-up order matters: the fake has to be registered before the function windows are created.
 * Tests of delayed steps hold a manual clock and advance it to just before and exactly at the
 * deadline.
 */
#include "app/accountswitch.h"
#include "app/functionwindows.h"
#include "app/menus.h"
#include "base/clock.h"
#include "base/languages.h"
#include "model/pagecomponent.h"
#include "pages/scrollboxfix.h"
#include "support/fakedialogs.h"
#include "support/program.h"
#include "support/testmivo.h"
#include "support/testutil.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using E = MenuItem;

MenuEnabling only(std::initializer_list<MenuItem> items)
{
    // The empty braces set every flag to false, so just the listed items end up enabled.
    MenuEnabling e {};
    for (MenuItem m : items)
        e[std::size_t(m)] = true;
    return e;
}

// An empty list gives the table in which everything is enabled, which is what a configured account
// outside a demo is expected to have.
MenuEnabling allBut(std::initializer_list<MenuItem> items)
{
    MenuEnabling e;
    e.fill(true);
    for (MenuItem m : items)
        e[std::size_t(m)] = false;
    return e;
}

// The settings window as far as the menus use it.
class FakeSettingsWindow : public QWidget, public IHostedWindow, public IMenuWindow {
public:
    FakeSettingsWindow()
    {
        ScrollBox = new TScrollBoxFix(this);
        ScrollBox->preferedWidth = 400;
        ScrollBox->preferedHeight = 500;
        ScrollBox->resize(400, 500);
        // The factory hands its window over to the program, so the fixture finds the instance
        // through this pointer.
        last = this;
    }
    ~FakeSettingsWindow() override
    {
        // A newer instance may already have taken the pointer over; only the one it still names
        // may clear it.
        if (last == this)
            last = nullptr;
    }
    TScrollBoxFix* scrollBox() const override { return ScrollBox; }
    void InitDelayed() override { ++initDelayed; }
    void prepareShow() override { ++shows; }
    void formHide() override { ++hides; }
    bool needToReloadLayoutAndSaveSettings() const override { return need; }
    void setNeedToReloadLayoutAndSaveSettings(bool v) override { need = v; }
    int modalResult() const override { return result; }
    int selectedAccount() const override { return selected; }

    TScrollBoxFix* ScrollBox = nullptr;
    // Each call raises its counter, so a test can tell a window that was never prepared from one
    // prepared once.
    int shows = 0, hides = 0, initDelayed = 0;
    // Tests set this before opening to see it cleared, or before the report to force a reload.
    bool need = false;
    // The settings report takes 1 as OK and 2 as cancel, so a test that sets nothing gets cancel.
    int result = 2;
    // The default of -1 matches no account; tests set a list index such as 1, or 7 for one out of
    // range.
    int selected = -1;
    static FakeSettingsWindow* last;
};
FakeSettingsWindow* FakeSettingsWindow::last = nullptr;

// An introduction window with content, as far as the menus use it.
class FakeIntroWindow : public QWidget, public IHostedWindow, public IMenuWindow {
public:
    FakeIntroWindow()
    {
        ScrollBox = new TScrollBoxFix(this);
        ScrollBox->preferedWidth = 300;
        ScrollBox->preferedHeight = 500;
        ScrollBox->resize(300, 500);
    }
    TScrollBoxFix* scrollBox() const override { return ScrollBox; }
    void InitDelayed() override { }
    void prepareShow() override { }
    void formHide() override { }
    bool needToReloadLayoutAndSaveSettings() const override { return false; }
    void setNeedToReloadLayoutAndSaveSettings(bool) override { }
    int modalResult() const override { return 2; }
    int selectedAccount() const override { return -1; }
    TScrollBoxFix* ScrollBox = nullptr;
};

class MenusTest : public TProgram<> {
protected:
    MenusTest()
        : TProgram(FakeLinkProgram())
    {
    }
    TMainMenus* menus = nullptr;
    FakeSettingsWindow* settingsWindow = nullptr;
    // The PIN questions are answered here; every other question no.
    TFakeDialogs fakeDialogs;
    int pinAsked = 0;
    // Refusal is the default; a test that wants a protected window open has to set this first.
    bool pinAnswer = false;
    // One entry per change in order, so {false, true} means hidden once and shown again once, with
    // nothing in between.
    QList<bool> websites;
    // The hook notes the window and returns at once, so no test blocks in a modal loop.
    QList<FunctionWindow> modal;
    // The request is noted and no switch takes place, so the current account and demo stay as they
    // were.
    QList<int> accountsAsked;
    int layouts = 0;

    void SetUp() override
    {
        // The windows are built from the registered factories, so this has to come before
        // hostWindows().
        RegisterFunctionWindow(FunctionWindow::Settings,
            [](const TFunctionWindowServices&) { return std::make_unique<FakeSettingsWindow>(); });
        fakeDialogs.answerWith = [this](const TFakeDialogs::Asked& a) {
            // Other kinds of question are refused without being counted, which keeps pinAsked
            // exact.
            if (a.kind != TFakeDialogs::Kind::PIN)
                return false;
            ++pinAsked;
            return pinAnswer;
        };
        options.windowDialogs = &fakeDialogs;
        TProgram::SetUp();
        hostWindows();
        // Set by the fake's constructor while hostWindows() ran; read any earlier it would still
        // be null.
        settingsWindow = FakeSettingsWindow::last;
        menus = form->parts()->menus();
        TMainMenus::Hooks& h = menus->hooks();
        h.setWebsitesVisible = [this](bool visible) { websites << visible; };
        h.showModal = [this](QWidget* w) {
            // The hook receives a bare widget, so it is looked up among the function windows to
            // get its identifier. A widget that is none of them adds nothing.
            for (FunctionWindow f : kFunctionWindowOrder)
                if (windows->window(f) == w)
                    modal << f;
        };
        // A fixed size lets the clean-screen test expect exact geometry on whatever display runs
        // it.
        h.screenGeometry = [] { return QRect(0, 0, 1280, 720); };
        h.gotoAccount = [this](int i) { accountsAsked << i; };
        // The handler already installed is kept and called after counting, so layouts still take
        // effect while they are counted.
        auto hostLayout = mivo->onLayoutChanged;
        mivo->onLayoutChanged = [this, hostLayout] {
            ++layouts;
            if (hostLayout)
                hostLayout();
        };
        showForm();
    }
    void TearDown() override
    {
        // The program goes first, and then the empty factory removes the fake so that later
        // fixtures do not receive it.
        TProgram::TearDown();
        RegisterFunctionWindow(FunctionWindow::Settings, {});
    }
    QWidget* hosted() const { return form->subWindows()->windowpopupitem(); }
    // The sub-window hosts a window's scroll box, not the window itself, so this is what hosted()
    // is compared with.
    QWidget* box(FunctionWindow w) const { return windows->scrollBox(w); }
    void closeHosted()
    {
        form->subWindows()->ClosePopupWindow();
        // A failed ASSERT returns from this helper only; the calling test carries on with its next
        // line.
        ASSERT_EQ(hosted(), nullptr);
    }
    // Reads the live actions into the same array form that the rule function returns, indexed by
    // item number, so both can be compared in one step.
    MenuEnabling enabled() const
    {
        MenuEnabling e;
        for (int i = 0; i < kMenuItemCount; ++i)
            e[std::size_t(i)] = menus->item(MenuItem(i))->isEnabled();
        return e;
    }
};

} // namespace

TEST(MenuRules, EnablingTable)
{
    // Without an account just these nine entries stay usable, whether or not a demo is running.
    const MenuEnabling unconfigured = only({E::GeneralSettings, E::StyleSettings, E::Fullscreen, E::About,
        E::CleanScreen, E::StartDemo1, E::StartDemo2, E::StartDemo3, E::Quit});
    struct Case {
        const char* name;
        bool configured;
        int demo;
        bool pwrSetup, pwrEnabled;
        MenuEnabling expected;
    };
    // The energy manager entry needs four things at once: a configured account, no demo, the
    // set-up present and the feature switched on. The demo row has both energy flags true and
    // still expects PWR off.
    const Case cases[] = {
        {"no account", false, 0, true, true, unconfigured},
        {"no account, demo", false, 2, true, true, unconfigured},
        {"account", true, 0, true, true, allBut({})},
        {"account without energy manager", true, 0, false, true, allBut({E::PWR})},
        {"energy manager switched off", true, 0, true, false, allBut({E::PWR})},
        {"demo", true, 1, true, true,
            allBut({E::KNXenable, E::KNXdisable, E::ReloadProfile, E::AlertLog, E::Simulation, E::PWR,
                E::SonosAuth})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MenuEnablingFor(c.configured, c.demo, c.pwrSetup, c.pwrEnabled), c.expected);
    }
}

TEST(MenuRules, ConfiguredAccount)
{
    struct Case {
        const char* local;
        const char* remote;
        const char* user;
        const char* password;
        bool configured;
    };
    // Either host is enough, but user name and password are both required: a remote host alone
    // passes, while a local host without a password fails.
    const Case cases[] = {
        {"10.0.0.2", "", "u", "p", true},
        {"", "home.example", "u", "p", true},
        {"", "", "u", "p", false},
        {"10.0.0.2", "", "", "p", false},
        {"10.0.0.2", "", "u", "", false},
    };
    for (const Case& c : cases) {
        TzarvoSettings a;
        a.LocalHost = c.local;
        a.RemoteHost = c.remote;
        a.Username = c.user;
        a.Password = c.password;
        EXPECT_EQ(AccountConfigured(&a), c.configured) << c.local << "|" << c.remote << "|" << c.user;
    }
    EXPECT_FALSE(AccountConfigured(nullptr));
}

TEST(MenuRules, GotoMenuTable)
{
    // Several numbers share a target: 0, 1 and 9 all lead to the settings. Gaps such as 5 and 7,
    // and values far outside such as 1000, have to end in Nothing and not in an error.
    const std::pair<int, MenuTarget> cases[] = {
        {0, MenuTarget::Settings},
        {1, MenuTarget::Settings},
        {9, MenuTarget::Settings},
        {2, MenuTarget::Scenarios},
        {3, MenuTarget::Schedulers},
        {4, MenuTarget::AlertLog},
        {5, MenuTarget::Nothing},
        {6, MenuTarget::Simulation},
        {7, MenuTarget::Nothing},
        {21, MenuTarget::CleanScreen},
        {22, MenuTarget::PWR},
        {-1, MenuTarget::Close},
        {-2, MenuTarget::Nothing},
        {1000, MenuTarget::Nothing},
    };
    for (const auto& [i, target] : cases)
        EXPECT_EQ(GotoMenuTarget(i), target) << i;
}

namespace {

// The menu of the bar that holds an item.
QMenu* menuOf(TMainForm& form, QAction* item)
{
    // Looks at the direct entries of each top-level menu only. An item inside a nested submenu
    // gives null, which the callers check before using the result.
    for (QAction* a : form.menuBar()->actions())
        if (a->menu() && a->menu()->actions().contains(item))
            return a->menu();
    return nullptr;
}

} // namespace

TEST_F(MenusTest, SettingsEntryIsNamedApartFromItsMenuInEveryLanguage)
{
    // Kept so that the language at the start can be loaded again once the loop has gone through
    // the others.
    const QString before = form->languages().currentCode();
    for (const char* code : {"en", "de", "fr", "nl", "it", "es", "sv", "ru"}) {
        ASSERT_TRUE(form->languages().load(QString::fromLatin1(code))) << code;
        // Loading a language does not by itself renew the captions; this writes the texts into the
        // menu items, so it follows each load.
        menus->InitLanguage();
        const QString entry = menus->item(E::GeneralSettings)->text();
        QMenu* settings = menuOf(*form, menus->item(E::GeneralSettings));
        ASSERT_TRUE(settings);
        const QString menu = settings->title();
        EXPECT_FALSE(entry.isEmpty()) << code;
        // Compared in lower case, so two captions that differ only in capitals count as the same
        // name.
        EXPECT_NE(entry.toLower(), menu.toLower()) << code;
        EXPECT_NE(entry, "Open settings") << code; // translated, not the bare key
    }
    form->languages().load(before);
    menus->InitLanguage();
}

TEST_F(MenusTest, MenuBarByKeyboard)
{
    QMenuBar* bar = form->menuBar();
    QTest::keyClick(form.get(), Qt::Key_F10);
    ASSERT_TRUE(bar->isVisible());
    // Focus arrives through the event loop, so the test polls for up to a second instead of
    // checking at once.
    ASSERT_TRUE(testutil::waitUntil([&] { return bar->hasFocus(); }, 1000));
    // F10 highlights the first menu without opening it.
    EXPECT_EQ(bar->activeAction(), menus->zarvoMenu()->menuAction());
    EXPECT_FALSE(menus->zarvoMenu()->isVisible());
    // With no menu open, Right moves just the highlight, here from the first menu to the one
    // holding Fullscreen.
    QTest::keyClick(bar, Qt::Key_Right);
    QMenu* view = menuOf(*form, menus->item(E::Fullscreen));
    ASSERT_TRUE(view);
    EXPECT_EQ(bar->activeAction(), view->menuAction());
    // Down opens it on its first usable item; Down again moves through the items.
    QTest::keyClick(bar, Qt::Key_Down);
    ASSERT_TRUE(testutil::waitUntil([&] { return view->isVisible(); }, 1000));
    EXPECT_EQ(view->activeAction(), menus->item(E::Fullscreen));
    // Right goes on to the next menu, opened.
    QTest::keyClick(view, Qt::Key_Right);
    QMenu* actions = menuOf(*form, menus->item(E::ReloadProfile));
    ASSERT_TRUE(actions);
    ASSERT_TRUE(testutil::waitUntil([&] { return actions->isVisible(); }, 1000));
    EXPECT_FALSE(view->isVisible());
    // Esc closes the menu, a second Esc hides the bar.
    QTest::keyClick(actions, Qt::Key_Escape);
    // The first Esc must leave the bar visible, so the bar is checked between the two key presses.
    ASSERT_TRUE(testutil::waitUntil([&] { return !actions->isVisible(); }, 1000));
    EXPECT_TRUE(bar->isVisible());
    QTest::keyClick(bar, Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(MenusTest, CaptionsAreTranslated)
{
    // This title and Quit are expected literally; the other captions are looked up in the loaded
    // language.
    EXPECT_EQ(menus->zarvoMenu()->title(), "zarvo");
    EXPECT_EQ(menus->item(E::GeneralSettings)->text(), form->languages().text("Open settings"));
    EXPECT_EQ(menus->item(E::StyleSettings)->text(), form->languages().text("DesignStyle"));
    EXPECT_EQ(menus->item(E::CleanScreen)->text(), form->languages().text("ScreenClean"));
    EXPECT_EQ(menus->item(E::PWR)->text(), form->languages().text("PWR"));
    EXPECT_EQ(menus->item(E::Quit)->text(), "Quit");
    EXPECT_EQ(menus->item(E::StartDemo2)->text(), form->languages().text("Start demo 2"));
    EXPECT_EQ(menus->item(E::Quit)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_TRUE(menus->item(E::Fullscreen)->isCheckable());
}

TEST_F(MenusTest, EnablingFollowsTheCurrentAccount)
{
    // Clearing the local host is expected to leave the account incomplete; the remote host set
    // further down completes it again.
    account().LocalHost.clear();
    menus->updateMenu();
    EXPECT_EQ(enabled(), MenuEnablingFor(false, 0, false, false));
    account().RemoteHost = "home.example";
    account().deviceHasPWRSetup = true;
    mivo->demo = 0;
    // No updateMenu() here: giving the form focus has to refresh the entries on its own.
    form->SetFocus();
    EXPECT_EQ(enabled(), allBut({}));
    mivo->demo = 3;
    menus->updateMenu();
    EXPECT_FALSE(menus->item(E::AlertLog)->isEnabled());
    // A demo blocks entries that need the real controller, such as the alert log, but leaves the
    // schedules open.
    EXPECT_TRUE(menus->item(E::Schedulers)->isEnabled());
}

TEST_F(MenusTest, PINGateInFrontOfProtectedWindows)
{
    TManualClockScope time; // the hosted window's delayed set-up
    mivo->editAppSettings().SetupPIN = "1234";
    // A window that does not ask opens without the PIN.
    mivo->editAppSettings().PINreqScene = false;
    menus->ScenariosMenuClick();
    EXPECT_EQ(pinAsked, 0);
    EXPECT_EQ(hosted(), box(FunctionWindow::Scenarios));
    closeHosted();

    mivo->editAppSettings().PINreqScene = true;
    menus->ScenariosMenuClick();
    EXPECT_EQ(pinAsked, 1);
    EXPECT_EQ(hosted(), nullptr);
    pinAnswer = true;
    menus->ScenariosMenuClick();
    EXPECT_EQ(hosted(), box(FunctionWindow::Scenarios));
    closeHosted();

    // The settings window always asks; a refused PIN leaves the configuration menu.
    pinAnswer = false;
    menus->GeneralSettingsMenuClick();
    // One refused and one accepted question for the scenarios plus this refusal make three.
    EXPECT_EQ(pinAsked, 3);
    EXPECT_EQ(hosted(), nullptr);
    EXPECT_FALSE(mivo->configMenuOpen());
    // A refusal comes before the window is prepared, so it has not been told to show.
    EXPECT_EQ(settingsWindow->shows, 0);
    pinAnswer = true;
    // A leftover request from an earlier visit; opening the window has to clear it, or the next
    // report would reload for no reason.
    settingsWindow->need = true;
    menus->GeneralSettingsMenuClick();
    EXPECT_EQ(hosted(), box(FunctionWindow::Settings));
    EXPECT_TRUE(mivo->configMenuOpen());
    EXPECT_EQ(settingsWindow->shows, 1);
    EXPECT_FALSE(settingsWindow->need);
    // Account number and user name are noted at opening, so that a cancelled visit can return to
    // that account.
    EXPECT_EQ(menus->lastACNr, 0);
    EXPECT_EQ(menus->lastUN, "user");
    // The delayed set-up is due after 250 ms: nothing at 249, exactly one call at 250.
    time.advance(249);
    EXPECT_EQ(settingsWindow->initDelayed, 0);
    time.advance(1);
    EXPECT_EQ(settingsWindow->initDelayed, 1);
    closeHosted();

    // The design-style window likewise.
    mivo->editAppSettings().PINreqStyle = true;
    pinAnswer = false;
    menus->StyleSettingsMenuClick();
    EXPECT_EQ(hosted(), nullptr);
    EXPECT_FALSE(mivo->configMenuOpen());

    // Without a PIN set up nothing asks.
    mivo->editAppSettings().SetupPIN.clear();
    // Earlier steps have already raised the counter, so it is compared with its value here and not
    // with zero.
    const int asked = pinAsked;
    menus->GeneralSettingsMenuClick();
    EXPECT_EQ(pinAsked, asked);
    EXPECT_EQ(hosted(), box(FunctionWindow::Settings));
}

TEST_F(MenusTest, WindowsHideAndShowTheWebCells)
{
    TManualClockScope time; // the sub-window closes on a delayed task
    ASSERT_NE(mivo->layout, nullptr);
    menus->AlertLogMenuClick();
    menus->AlertLogDone();
    menus->SimulationMenuClick();
    menus->SimulationDone();
    // The single pair belongs to the alert log. Opening and finishing the simulation adds no
    // entry, because that window leaves the web cells alone.
    EXPECT_EQ(websites, QList<bool>({false, true}));
    time.advance(50);
    ASSERT_EQ(hosted(), nullptr);

    websites.clear();
    menus->AboutActionExecute();
    EXPECT_EQ(modal, QList<FunctionWindow>({FunctionWindow::About}));
    EXPECT_EQ(websites, QList<bool>({false, true}));

    // A refused PIN opens no firmware update.
    mivo->editAppSettings().SetupPIN = "1";
    mivo->editAppSettings().PINreqFirmwareUpdate = true;
    menus->FirmwareUpdateActionExecute();
    // The one entry is the About window from before; the refused update must not add a second.
    EXPECT_EQ(modal.size(), 1);
    pinAnswer = true;
    menus->FirmwareUpdateActionExecute();
    EXPECT_EQ(modal.last(), FunctionWindow::FirmwareUpdate);
}

TEST_F(MenusTest, WebCellsComeBackWhicheverWayTheWindowThatHidThemCloses)
{
    TManualClockScope time;
    ASSERT_NE(mivo->layout, nullptr);
    const std::pair<const char*, void (TMainMenus::*)()> opens[] = {
        {"scenarios", &TMainMenus::ScenariosMenuClick},
        {"schedules", &TMainMenus::SchedulersMenuClick},
        {"alert log", &TMainMenus::AlertLogMenuClick},
    };
    // Each way of closing is tried with each window above, nine combinations in all. The reload
    // also advances the clock and removes the loading form, so nothing of it remains for the next
    // round.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Esc", [&] { QTest::keyClick(form.get(), Qt::Key_Escape); }},
        {"another window in its place", [&] { menus->SimulationMenuClick(); }},
        {"a profile reload",
            [&] {
                menus->LoadProfile();
                time.advance(50);
                form->dialogs()->HideLoadingForm();
            }},
    };
    for (const auto& [window, open] : opens) {
        for (const auto& [way, close] : ways) {
            SCOPED_TRACE(std::string(window) + ", " + way);
            websites.clear();
            (menus->*open)();
            ASSERT_NE(hosted(), nullptr);
            EXPECT_EQ(websites, QList<bool>({false}));
            close();
            EXPECT_EQ(websites, QList<bool>({false, true}));
            // After the second way the simulation window is still hosted, so the sub-window is
            // emptied before the next combination.
            form->subWindows()->releaseAll();
        }
    }
    // A refused PIN opens nothing and hides nothing for longer.
    mivo->editAppSettings().SetupPIN = "1";
    mivo->editAppSettings().PINreqAlert = true;
    websites.clear();
    menus->AlertLogMenuClick();
    EXPECT_EQ(hosted(), nullptr);
    // The cells are hidden before the PIN question and restored after the refusal, hence a full
    // pair although no window opened.
    EXPECT_EQ(websites, QList<bool>({false, true}));
}

TEST_F(MenusTest, GotoMenuOpensByNumber)
{
    const std::pair<int, FunctionWindow> cases[] = {
        {0, FunctionWindow::Settings},
        {9, FunctionWindow::Settings},
        {2, FunctionWindow::Scenarios},
        {3, FunctionWindow::Scheduler},
        {4, FunctionWindow::AlertLog},
        {6, FunctionWindow::Simulation},
        {22, FunctionWindow::PWR},
    };
    for (const auto& [i, w] : cases) {
        SCOPED_TRACE(i);
        // Goes through the callback rather than the menu handlers, so the number table and the
        // opening are checked together.
        mivo->onGotoMenu(i);
        EXPECT_EQ(hosted(), box(w));
        closeHosted();
    }
    mivo->onGotoMenu(5);
    EXPECT_EQ(hosted(), nullptr);

    mivo->onGotoMenu(21);
    // The clean screen is a window of its own and not hosted in the sub-window, so the test looks
    // at the widget directly.
    QWidget* clean = windows->window(FunctionWindow::CleanScreen);
    EXPECT_TRUE(clean->isVisible());
    EXPECT_TRUE(clean->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(clean->geometry(), QRect(0, 0, 1280, 720));
    // The stand-in ends with a tap.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(clean));
    QTest::mouseClick(clean, Qt::LeftButton);
    EXPECT_FALSE(clean->isVisible());

    // In kiosk mode neither the close number nor Quit may end the program; the same number does so
    // once the mode is off.
    form->setKioskMode(true);
    mivo->onGotoMenu(-1);
    menus->item(E::Quit)->trigger();
    EXPECT_TRUE(form->isVisible());
    form->setKioskMode(false);
    mivo->onGotoMenu(-1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->shutdownDone());
}

TEST_F(MenusTest, ReportsCloseTheSubWindowAndTheDesignWindowEndsTheConfigurationMenu)
{
    TManualClockScope time; // the sub-window closes 50 ms after a report
    menus->StyleSettingsMenuClick();
    EXPECT_TRUE(mivo->configMenuOpen());
    // The style window is the one open, yet this report has to end the configuration menu. The
    // flag falls at once, while the window stays for another 50 ms.
    menus->SchedulersDone();
    EXPECT_FALSE(mivo->configMenuOpen());
    EXPECT_EQ(hosted(), box(FunctionWindow::Style));
    time.advance(49);
    EXPECT_EQ(hosted(), box(FunctionWindow::Style));
    time.advance(1);
    ASSERT_EQ(hosted(), nullptr);

    // The schedule editor's report leaves the flag alone.
    menus->SchedulersMenuClick();
    // Raised by hand, since opening the schedules does not set it; otherwise its survival would
    // prove nothing.
    mivo->setConfigMenuOpen(true);
    menus->SchedulersDone();
    EXPECT_TRUE(mivo->configMenuOpen());
    time.advance(50);
    ASSERT_EQ(hosted(), nullptr);
}

TEST_F(MenusTest, SettingsReportReloadsOnlyWhenNeeded)
{
    TManualClockScope time; // the sub-window closes on a delayed task
    // Gives the account switches below an index 1 to go to, next to the account at 0.
    mivo->editAccountList().push_back(LoopbackAccount("second"));
    const auto open = [&] {
        pinAnswer = true;
        menus->GeneralSettingsMenuClick();
        ASSERT_EQ(hosted(), box(FunctionWindow::Settings));
    };
    // Compares with a count taken after opening, so layouts loaded earlier do not matter.
    const auto reloaded = [&](int before) { return layouts > before; };

    // OK without changes: no reload, but a reconnect; the sub-window goes 1250 ms later.
    open();
    int before = layouts;
    int reconnects = con->reconnects;
    settingsWindow->result = 1;
    menus->GeneralSettingsDone();
    EXPECT_FALSE(reloaded(before));
    EXPECT_EQ(con->reconnects, reconnects + 1);
    EXPECT_FALSE(mivo->configMenuOpen());
    EXPECT_EQ(settingsWindow->hides, 1);
    // Together with the next step this fixes the delay at 1250 ms, much longer than the 50 ms
    // after the other reports.
    time.advance(1249);
    EXPECT_EQ(hosted(), box(FunctionWindow::Settings));
    time.advance(1);
    ASSERT_EQ(hosted(), nullptr);

    // Cancel after another account was chosen: back to the one at opening.
    open();
    // The account changes while the window is open; cancel has to go back to number 0, noted at
    // opening.
    mivo->setAccountNr(1);
    settingsWindow->result = 2;
    menus->GeneralSettingsDone();
    EXPECT_EQ(mivo->accountNr(), 0);
    closeHosted();

    // OK with another account: its layout is loaded and the settings written.
    QFile::remove(TMivo::settingsFilePath());
    open();
    before = layouts;
    mivo->setAccountNr(1);
    settingsWindow->selected = 1;
    settingsWindow->result = 1;
    menus->GeneralSettingsDone();
    EXPECT_EQ(mivo->accountNr(), 1);
    EXPECT_TRUE(reloaded(before));
    EXPECT_TRUE(QFile::exists(TMivo::settingsFilePath()));
    closeHosted();

    // A list index outside the accounts changes nothing, even when a reload is due.
    open();
    before = layouts;
    settingsWindow->selected = 7;
    settingsWindow->need = true;
    settingsWindow->result = 1;
    menus->GeneralSettingsDone();
    // Account 1 is still the one from the step before. The reload comes from the need flag alone,
    // not from the selection.
    EXPECT_EQ(mivo->accountNr(), 1);
    EXPECT_TRUE(reloaded(before));
}

TEST_F(MenusTest, SettingsReportEndsARunningDemo)
{
    // Negative numbers stand for demos, so -1 starts demo 1.
    form->parts()->accounts()->GotoAccount(-1);
    ASSERT_EQ(mivo->demo, 1);
    pinAnswer = true;
    menus->GeneralSettingsMenuClick();
    settingsWindow->result = 1;
    menus->GeneralSettingsDone();
    EXPECT_EQ(mivo->demo, 0);
    EXPECT_EQ(mivo->accountNr(), 0);
    // The demo's page must be gone: either there is no base page or it has no children left.
    EXPECT_TRUE(mivo->basePage == nullptr || mivo->basePage->childCount() == 0);
}

TEST_F(MenusTest, ControllerActionsOutsideDemosOnly)
{
    mivo->demo = 1;
    // Taken before the three calls; an equal count afterwards shows that a demo sends nothing to
    // the controller.
    std::size_t sent = con->sent.size();
    menus->KNXdisableMenuClick();
    menus->KNXenableMenuClick();
    menus->ReloadProfileMenuClick();
    EXPECT_EQ(con->sent.size(), sent);
    EXPECT_FALSE(form->dialogs()->isVisible());

    mivo->demo = 0;
    menus->KNXdisableMenuClick();
    // Asserted, not just expected, because the next line reads the last request and needs one to
    // be there.
    ASSERT_EQ(con->sent.size(), sent + 1);
    EXPECT_EQ(con->sent.back().req->postcom, "/iphone/disableremoteaccess");
    EXPECT_EQ(form->dialogs()->bigLabel()->text(), form->languages().text("Disabling"));
    EXPECT_EQ(form->dialogs()->loadingID, form->dialogs()->currentpopup()->id);
    // Each command leaves its popup open, so it is closed before the next one is tried.
    form->dialogs()->defaultClosePopup();

    menus->KNXenableMenuClick();
    EXPECT_EQ(con->sent.back().req->postcom, "/iphone/enableremoteaccess");
    form->dialogs()->defaultClosePopup();

    sent = con->sent.size();
    const int reconnects = con->reconnects;
    menus->ReloadProfileMenuClick();
    // A reload may send several requests, so only growth is required, not an exact number.
    EXPECT_GT(con->sent.size(), sent);
    EXPECT_EQ(con->reconnects, reconnects + 1);
    EXPECT_EQ(form->dialogs()->bigLabel()->text(), form->languages().text("Loading . . ."));
}

TEST_F(MenusTest, AnIntroductionWithoutContentIsNotShownNorMarkedSeen)
{
    mivo->editAppSettings().introdone = 0;
    closeHosted();
    menus->ShowIntro();
    EXPECT_EQ(hosted(), nullptr);
    // The mark stays 0, so the introduction can still appear once it has content.
    EXPECT_EQ(mivo->appSettings().introdone, 0);
}

TEST_F(MenusTest, IntroductionOnceThenTheDesignWindow)
{
    // The sub-window lets go of its boxes before the windows that own them are destroyed.
    form->subWindows()->releaseAll();
    windows.reset();
    RegisterFunctionWindow(FunctionWindow::Intro,
        [](const TFunctionWindowServices&) { return std::make_unique<FakeIntroWindow>(); });
    // Factories are consulted when this object is built, so the set is rebuilt after registering
    // the fake. The registration is removed straight afterwards, because TearDown() clears only
    // the one for the settings.
    windows = std::make_unique<TFunctionWindows>(MainWindowServices(*form));
    RegisterFunctionWindow(FunctionWindow::Intro, {});
    form->setFunctionWindows(windows.get());
    mivo->editAppSettings().introdone = 0;
    closeHosted();
    menus->ShowIntro();
    EXPECT_EQ(hosted(), box(FunctionWindow::Intro));
    EXPECT_EQ(mivo->appSettings().introdone, 1);
    {
        // A second object reads the settings file, which proves that the mark was saved and not
        // merely changed in memory.
        TTestMivo readBack(nullptr);
        readBack.loadSettings(TMivo::settingsFilePath());
        EXPECT_EQ(readBack.appSettings().introdone, 1);
    }
    closeHosted();
    // The mark is now 1, so a second call opens nothing.
    menus->ShowIntro();
    EXPECT_EQ(hosted(), nullptr);
    menus->showDesign();
    EXPECT_EQ(hosted(), box(FunctionWindow::Style));
}

TEST_F(MenusTest, DemoItemsStartOrEndTheirDemo)
{
    mivo->demo = 2;
    // Opening this menu renews the demo captions: the running demo is offered for ending, the
    // others for starting.
    menus->zarvoMenuClick();
    EXPECT_EQ(menus->item(E::StartDemo2)->text(), form->languages().text("End demo 2"));
    EXPECT_EQ(menus->item(E::StartDemo1)->text(), form->languages().text("Start demo 1"));
    menus->item(E::StartDemo2)->trigger();
    menus->item(E::StartDemo1)->trigger();
    menus->item(E::StartDemo3)->trigger();
    // Ending demo 2 asks for account 0, while demos 1 and 3 are asked for as -1 and -3. Demo 2
    // stays current throughout because the hook only records.
    EXPECT_EQ(accountsAsked, QList<int>({0, -1, -3}));
}

// A modal window without a close control of its own (no window manager on a panel) ends with Esc.
TEST_F(MenusTest, EscapeClosesAModalWindowThatIsNoDialog)
{
    QWidget window;
    window.resize(200, 100);
    bool closedByKey = false;
    // Queued before the blocking call below, so the key press arrives inside the modal loop.
    QTimer::singleShot(0, &window, [&] {
        QTest::keyClick(&window, Qt::Key_Escape);
        // Noted inside the loop, because after the fallback close the window would be hidden in
        // either case.
        closedByKey = !window.isVisible();
        if (!closedByKey)
            window.close(); // never leave the loop running
    });
    // Returns only when the window has closed, so the result of the key press is known by the next
    // line.
    ShowModalWindow(*form->subWindows(), &window);
    EXPECT_TRUE(closedByKey);
    EXPECT_EQ(hosted(), nullptr);
}

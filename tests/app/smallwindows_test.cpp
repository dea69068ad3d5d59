/*
 * Opens the program's small windows through the main window's menu handlers and checks what each
 * shows and how it closes. The fixture registers the real windows before the base set-up runs,
 * then replaces two menu hooks so that modal windows return at once and the screen has a fixed
 * size. Hosted windows are checked through the main window's sub-window layer, modal ones through
 * the list the hook fills. Where closing is delayed, tests step a manual clock. The last two tests
 * cover registration and the names of the window slots.
 */
#include "app/functionwindows.h"
#include "app/menus.h"
#include "app/smallwindows.h"
#include "base/clock.h"
#include "base/languages.h"
#include "base/modulestate.h"
#include "pages/scrollboxfix.h"
#include "support/program.h"
#include "support/testutil.h"
#include "windows/aboutform.h"
#include "windows/cleanscreenform.h"
#include "windows/firmwareform.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

namespace {

// The main window with the real small windows in their slots.
class SmallWindowsTest : public TProgram<> {
protected:
    SmallWindowsTest()
        : TProgram(FakeLinkProgram())
    {
    }
    TMainMenus* menus = nullptr;
    // Windows the modal hook was given, in call order; the list owns none of them.
    QList<QWidget*> modal;

    void SetUp() override
    {
        RegisterSmallWindows();
        TProgram::SetUp();
        hostWindows();
        menus = form->parts()->menus();
        // No modal loop runs here, so a menu handler returns to the test, which can inspect the
        // closed window afterwards.
        menus->hooks().showModal = [this](QWidget* w) {
            // What a user sees in the modal window, then it closes.
            w->show();
            modal << w;
            w->close();
        };
        menus->hooks().screenGeometry = [] { return QRect(0, 0, 1280, 720); };
        showForm();
        form->subWindows()->releaseAll();
    }
    void TearDown() override
    {
        // The registration stays in place until the base tear-down is over, and is then undone so
        // that later tests do not inherit it.
        TProgram::TearDown();
        UnregisterSmallWindows();
    }
    QWidget* hosted() const { return form->subWindows()->windowpopupitem(); }
    template <class T> T* window(FunctionWindow w) const { return dynamic_cast<T*>(windows->window(w)); }
};

TEST_F(SmallWindowsTest, EveryMenuEntryOpensItsWindowWithContent)
{
    struct Hosted {
        MenuItem item;
        FunctionWindow window;
    };
    for (const Hosted& h : {Hosted {MenuItem::AlertLog, FunctionWindow::AlertLog},
             Hosted {MenuItem::StyleSettings, FunctionWindow::Style},
             Hosted {MenuItem::PWR, FunctionWindow::PWR}}) {
        // Each round starts from an empty layer, so a hosted box can only come from this entry.
        form->subWindows()->releaseAll();
        switch (h.item) {
        case MenuItem::AlertLog:
            menus->AlertLogMenuClick();
            break;
        case MenuItem::StyleSettings:
            menus->StyleSettingsMenuClick();
            break;
        default:
            menus->PWRmenuClick();
        }
        TScrollBoxFix* box = windows->scrollBox(h.window);
        ASSERT_NE(box, nullptr) << functionWindowName(h.window);
        EXPECT_EQ(hosted(), box) << functionWindowName(h.window);
        EXPECT_FALSE(box->content()->findChildren<QPushButton*>().isEmpty()) << functionWindowName(h.window);
    }

    menus->AboutActionExecute();
    menus->FirmwareUpdateActionExecute();
    // The indexes below rely on the order of the two calls: about first, firmware second.
    ASSERT_EQ(modal.size(), 2);
    auto* about = dynamic_cast<TAboutForm*>(modal[0]);
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->Label1->text().endsWith(QStringLiteral("1.0.0")))
        << about->Label1->text().toStdString();
    auto* firmware = dynamic_cast<TFirmwareUpdateForm*>(modal[1]);
    ASSERT_NE(firmware, nullptr);
    EXPECT_EQ(firmware->Label2->text(), QStringLiteral("Checking for updates..."));

    menus->CleanScreenActionExecute();
    auto* clean = window<TCleanScreenForm>(FunctionWindow::CleanScreen);
    ASSERT_NE(clean, nullptr);
    EXPECT_TRUE(clean->isVisible());
    EXPECT_TRUE(clean->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(clean->geometry(), QRect(0, 0, 1280, 720));
    // This window bypasses the modal hook, which closes what it shows, so the test hides it
    // itself.
    clean->doHide();
}

TEST_F(SmallWindowsTest, TheDesignWindowEndsTheConfigurationStateOnEveryClose)
{
    TManualClockScope time; // the sub-window closes on a delayed task
    auto* style = window<TAppStyleWindow>(FunctionWindow::Style);
    ASSERT_NE(style, nullptr);
    // Esc or a click beside it: the main window closes the sub-window directly.
    menus->StyleSettingsMenuClick();
    EXPECT_TRUE(mivo->configMenuOpen());
    EXPECT_TRUE(mivo->configWindowOpen());
    form->subWindows()->ClosePopupWindow();
    // The clock has not moved since the close, so both flags must fall within the call itself, not
    // in the delayed task.
    EXPECT_FALSE(mivo->configMenuOpen());
    EXPECT_FALSE(mivo->configWindowOpen());

    // Cancel: its own done step closes the sub-window.
    menus->StyleSettingsMenuClick();
    style->CancelButton->click();
    EXPECT_FALSE(mivo->configMenuOpen());
    EXPECT_FALSE(mivo->configWindowOpen());
    time.advance(50);
    ASSERT_EQ(hosted(), nullptr);
}

TEST_F(SmallWindowsTest, AlertLogOkClosesTheSubWindow)
{
    TManualClockScope time; // the sub-window closes on a delayed task
    menus->AlertLogMenuClick();
    auto* log = window<TAppAlertLogWindow>(FunctionWindow::AlertLog);
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(hosted(), log->ScrollBox);
    log->OKButton->click();
    time.advance(50);
    ASSERT_EQ(hosted(), nullptr);
}

TEST_F(SmallWindowsTest, IntroductionOfASetUpProgramEndsInTheDesignWindow)
{
    mivo->editAppSettings().introdone = 0;
    menus->ShowIntro();
    auto* intro = window<TAppIntroWindow>(FunctionWindow::Intro);
    ASSERT_NE(intro, nullptr);
    ASSERT_EQ(hosted(), intro->ScrollBoxFix1);
    // The fourth click leads on to the design window: no further click follows, only a wait.
    for (int i = 0; i < 4; ++i)
        intro->buttonTextClick();
    EXPECT_EQ(intro->buttonText(), QStringLiteral("CHOOSE STYLE"));
    ASSERT_TRUE(testutil::waitUntil([&] { return hosted() == windows->scrollBox(FunctionWindow::Style); }));
}

TEST_F(SmallWindowsTest, UnregisteringEmptiesEverySlotRegisteringFilled)
{
    // Other modules' windows may be registered by tests before: only the change counts.
    const auto realWindows = [](const TFunctionWindows& all) {
        std::set<FunctionWindow> real;
        for (FunctionWindow w : kFunctionWindowOrder)
            if (!dynamic_cast<TEmptyFunctionWindow*>(all.window(w)))
                real.insert(w);
        return real;
    };
    const std::set<FunctionWindow> registered = realWindows(*windows);
    UnregisterSmallWindows();
    std::set<FunctionWindow> emptied;
    {
        // A second set for the same form, built while unregistered; the scope destroys it before
        // registration returns.
        TFunctionWindows without(MainWindowServices(*form));
        const std::set<FunctionWindow> left = realWindows(without);
        // Keeps what is in the first set but not the second: {AlertLog, PWR, X} against {X} gives
        // {AlertLog, PWR}. Both ranges must be sorted, which std::set ensures.
        std::set_difference(registered.begin(), registered.end(), left.begin(), left.end(),
            std::inserter(emptied, emptied.end()));
    }
    // Restored before the check, so tear-down finds the registration that set-up made.
    RegisterSmallWindows();
    EXPECT_EQ(emptied,
        (std::set<FunctionWindow> {FunctionWindow::AlertLog, FunctionWindow::About, FunctionWindow::Style,
            FunctionWindow::Intro, FunctionWindow::CleanScreen, FunctionWindow::FirmwareUpdate,
            FunctionWindow::PWR}));
}

TEST(FunctionWindowList, NamesAreUniqueAndNameTheirStandIns)
{
    std::set<std::string> names;
    for (FunctionWindow w : kFunctionWindowOrder) {
        const std::string name = functionWindowName(w);
        EXPECT_FALSE(name.empty()) << int(w);
        // insert reports false in second when the name is already in the set.
        EXPECT_TRUE(names.insert(name).second) << name << " names two windows";
        // Tests and logs find a window that is not built yet by its name.
        EXPECT_EQ(TEmptyFunctionWindow(w).objectName().toStdString(), name);
    }
}

} // namespace

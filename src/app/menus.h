#pragma once
// The main window's menu bar: the items, which of them are enabled when, the PIN asked before
// protected windows, the opening of the function windows inside a sub-window, and what happens
// when a window reports back.
#include "app/discovery.h"
#include "app/functionwindows.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class TAccountSwitch;
class TDiscovery;
class TMainForm;
class TMainMenus;
class TMivo;
class TPowerMonitor;
class TSubWindowLayer;
class TWindowModes;
class TzarvoSettings;

// What the menus use of a function window beyond its scroll box. A window that does not
// implement it (one not built yet) is only hosted.
class IMenuWindow {
public:
    virtual ~IMenuWindow() = default;
    // Fills the window before it is shown (its FormShow, or Init of the scenario editor).
    virtual void prepareShow() = 0;
    // The settings window's FormHide.
    virtual void formHide() { }
    // A change that needs the layout reloaded and the settings written.
    virtual bool needToReloadLayoutAndSaveSettings() const { return false; }
    virtual void setNeedToReloadLayoutAndSaveSettings(bool) { }
    // 1 OK, 2 Cancel.
    virtual int modalResult() const { return 2; }
    // The account that is current once the settings window closed (its list row after OK); -1 none.
    virtual int selectedAccount() const { return -1; }
    // The menus the window reports to when it is done.
    virtual void bindMenus(TMainMenus*) { }
};

// What a function window holds of the menus it reports to: none while unbound, once the menus
// went, or once the main window has shut down.
class TMenusLink {
public:
    void bind(TMainMenus* menus) { menus_ = menus; }
    TMainMenus* get() const;

private:
    QPointer<TMainMenus> menus_;
};

enum class MenuItem {
    About,
    CleanScreen,
    StartDemo1,
    StartDemo2,
    StartDemo3,
    Quit,
    Fullscreen,
    AlertLog,
    KNXenable,
    KNXdisable,
    DeviceFirmware,
    ReloadProfile,
    GeneralSettings,
    StyleSettings,
    Scenarios,
    Schedulers,
    Simulation,
    PWR,
    SonosAuth,
};
constexpr int kMenuItemCount = int(MenuItem::SonosAuth) + 1;
using MenuEnabling = std::array<bool, kMenuItemCount>;

// The account can reach a controller: a local or remote host, a user name and a password.
bool AccountConfigured(const TzarvoSettings* account);
// Which items updateMenu enables.
MenuEnabling MenuEnablingFor(bool configured, int demo, bool deviceHasPWRSetup, bool mainConfigPWREnabled);

// What GotoMenu opens for a number.
enum class MenuTarget {
    Nothing,
    Settings,
    Scenarios,
    Schedulers,
    AlertLog,
    Simulation,
    CleanScreen,
    PWR,
    Close
};
MenuTarget GotoMenuTarget(int i);

class TMainMenus : public QObject {
    Q_OBJECT
    friend class TMenusLink;

public:
    struct Hooks {
        std::function<TMivo*()> controller; // default: the program's controller object
        // Web cells of the layout hidden (false) or shown again (true).
        std::function<void(bool visible)> setWebsitesVisible;
        // Shows a window modally and returns when it was closed.
        std::function<void(QWidget*)> showModal;
        std::function<QRect()> screenGeometry;
        // The full-screen item was chosen (its new check state), and the window buttons.
        std::function<void(bool)> fullscreenChosen;
        std::function<void()> updateFSButtons;
        // Account switching: GotoAccount and GotoAccountEx1, and Sonos linking.
        std::function<void(int)> gotoAccount;
        std::function<void(int, bool)> gotoAccountEx1;
        std::function<void()> sonosAuth;
    };

    TMainMenus(TMainForm& form, Hooks hooks = {});
    ~TMainMenus() override;

    // The function windows it opens; the menu windows among them report back to these menus.
    void setFunctionWindows(TFunctionWindows* windows);
    // A new page interface was hosted: its web cells hide too while a window covers them.
    void layoutChanged();
    // Tests replace single hooks.
    Hooks& hooks() { return hooks_; }
    QAction* item(MenuItem m) const { return items_[std::size_t(m)]; }
    QMenu* zarvoMenu() const { return zarvoMenu_; }

    void InitLanguage();
    void updateMenu();
    // Opening the first menu: each demo item offers to start or to end its demo.
    void zarvoMenuClick();

    // --- menu handlers ---
    void AboutActionExecute();
    void CleanScreenActionExecute() { ShowCleanScreen(); }
    void QuitMenuClick();
    void AlertLogMenuClick();
    void KNXenableMenuClick();
    void KNXdisableMenuClick();
    void FirmwareUpdateActionExecute();
    void ReloadProfileMenuClick();
    void GeneralSettingsMenuClick();
    void StyleSettingsMenuClick();
    void ScenariosMenuClick();
    void SchedulersMenuClick();
    void SimulationMenuClick();
    void PWRmenuClick();

    void LoadProfile();
    void ShowCleanScreen();
    void GotoMenu(int i);
    void ShowIntro();
    void showDesign();

    // --- reports from the function windows ---
    void ScenariosDone();
    void SchedulersDone();
    // The design-style window closed, by its buttons or by the main window's own means.
    void StyleDone();
    void AlertLogDone();
    void SimulationDone();
    void PWRDone();
    void GeneralSettingsDone();

    // The current account and its user name when the settings window opened.
    int lastACNr = 0;
    QString lastUN;

private:
    TMivo* mivo() const;
    QAction* addItem(QMenu* menu, MenuItem m, const QString& caption, const char* name);
    void hideMenuBar();
    void websites(bool visible);
    // Web cells hidden for a window come back once no window that hides them is open any more,
    // whichever way it closed (its buttons, Esc, a refused PIN, another window in its place).
    void websitesIfUncovered();
    bool hidingWindowOpen() const;
    // True when no PIN is set up, the window does not ask for one, or the right one was typed.
    bool pinAccepted(bool windowAsks);
    IMenuWindow* control(FunctionWindow w) const;
    // The common opening of a hosted window, by its row of the table; false when nothing opened.
    bool openHosted(FunctionWindow w);
    void remoteAccess(bool enable);
    void showModal(FunctionWindow w);
    void closeSubWindowLater(int ms);
    void reportDone(bool showWebsites);
    void demoItemTriggered(int demo);

    TMainForm& form_;
    Hooks hooks_;
    TFunctionWindows* windows_ = nullptr;
    std::array<QAction*, kMenuItemCount> items_ {};
    QMenu* zarvoMenu_ = nullptr;
    QMenu* ViewMenu_ = nullptr;
    QMenu* ActionsMenu_ = nullptr;
    QMenu* SettingsMenu_ = nullptr;
    bool websitesHidden_ = false;
    bool modalOpen_ = false;
    // The demo each demo item ends instead of starting (set when the menu opens).
    std::array<bool, 3> demoItemStops_ {};
};

// Shows a window as a modal one inside the main window, as its sub-windows are shown: returns
// once it was hidden, closed or freed.
void ShowModalWindow(TSubWindowLayer& layer, QWidget* window);

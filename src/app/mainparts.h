#pragma once
// The program's wiring around the main window: the menus, the window modes, device discovery,
// suspend and resume and the account switching, made once the controller object exists, tied to
// each other and to it, and freed before it.
#include "app/discovery.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class TAccountSwitch;
class TDiscovery;
class TFunctionWindows;
class TMainForm;
class TMainMenus;
class TMivo;
class TsettingsForm;
class TPowerMonitor;
class TWindowModes;

// What of the system the main window's parts reach. Off unless given, so a window made in a
// test never broadcasts on the network nor takes an inhibitor from the login manager.
struct TMainPartsOptions {
    std::optional<DiscoveryOptions> discovery;
    // Empty text: the system bus.
    std::optional<QString> powerBusAddress;
};

// The parts of the main window beyond its life cycle, made once the controller exists and freed
// before it. The main window calls the four notices at the points their names give.
class TMainParts {
public:
    TMainParts(TMainForm& form, const TMainPartsOptions& options);
    ~TMainParts();

    void setFunctionWindows(TFunctionWindows* windows);
    // The first show: the hide timer, the discovery broadcast, the menus.
    void firstShow();
    // Every show: the introduction on the first run.
    void shown();
    // A new layout was hosted.
    void layoutChanged();
    // The window took the focus (SetFocus).
    void focused();

    TMainMenus* menus() const { return menus_.get(); }
    TWindowModes* modes() const { return modes_.get(); }
    TAccountSwitch* accounts() const { return accounts_.get(); }
    TDiscovery* discovery() const { return discovery_.get(); }
    TPowerMonitor* power() const { return power_.get(); }

    TMainParts(const TMainParts&) = delete;
    TMainParts& operator=(const TMainParts&) = delete;

private:
    // The settings window's reports go to the menus, its loading notes to the dialog layer, and
    // its question for a found controller to the discovery.
    void bindSettingsWindow(TsettingsForm* settings);

    TMainForm& form_;
    TMivo& controller_;
    QPointer<TsettingsForm> settings_;
    std::unique_ptr<TWindowModes> modes_;
    std::unique_ptr<TAccountSwitch> accounts_;
    std::unique_ptr<TMainMenus> menus_;
    std::unique_ptr<TDiscovery> discovery_;
    std::unique_ptr<TPowerMonitor> power_;
};

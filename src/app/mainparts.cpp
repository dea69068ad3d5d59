/*
 * Builds the window modes, the account switching and the menus around one controller and ties them
 * together through hooks. They are made in that order because the hooks of a later part capture
 * raw pointers to earlier ones, and what the accounts need of the menus is filled in afterwards.
 * The controller's requests then reach the parts through four callbacks and two signals. Discovery
 * and power monitoring exist just when the options carry a value for them. On the way out the
 * callbacks held by the controller and the settings window are cut first, then the parts go in
 * reverse order of making.
 */
#include "app/mainparts.h"

#include "app/accountswitch.h"
#include "app/mainform.h"
#include "app/menus.h"
#include "app/powermonitor.h"
#include "app/windowmodes.h"
#include "controller/mivo.h"
#include "pages/layout.h"
#include "windows/settingsform.h"

#include <QAction>

namespace {

// Asked for at each call instead of being kept, so a replaced layout is picked up. Null without a
// layout, or when its object is of another class; the callers then do nothing.
TzarvoLayout* currentLayout(const TMivo& m)
{
    return m.layout ? qobject_cast<TzarvoLayout*>(m.layout->layoutObject()) : nullptr;
}

} // namespace

TMainParts::TMainParts(TMainForm& form, const TMainPartsOptions& options)
    : form_(form)
    , controller_(*form.controller())
{
    TMivo& m = controller_;
    TWindowModes::Hooks wh;
    wh.returnToPage = [&m] {
        if (TzarvoLayout* l = currentLayout(m))
            l->returnToPage();
    };
    wh.changeKilledPhase = [&m](bool killed) {
        if (TzarvoLayout* l = currentLayout(m))
            l->changeKilledPhase(killed);
    };
    modes_ = std::make_unique<TWindowModes>(form, wh);
    TWindowModes* modes = modes_.get();

    accounts_ = std::make_unique<TAccountSwitch>(
        m, form.dialogs(), form.desktopService(), form.languages(), form.images(), form.design());
    TAccountSwitch* accounts = accounts_.get();

    TMainMenus::Hooks mh;
    mh.setWebsitesVisible = [&m](bool visible) {
        TzarvoLayout* l = currentLayout(m);
        if (!l)
            return;
        if (visible)
            l->ShowWebsites();
        else
            l->HideWebsites();
    };
    mh.fullscreenChosen = [modes](bool checked) { modes->FullscreenMenuClick(checked); };
    mh.updateFSButtons = [modes] { modes->UpdateFSButtons(); };
    mh.gotoAccount = [accounts](int i) { accounts->GotoAccount(i); };
    mh.gotoAccountEx1 = [accounts](int i, bool donotdisplay) { accounts->GotoAccountEx1(i, donotdisplay); };
    mh.sonosAuth = [accounts] { accounts->SonosAuthMenuClick(); };
    menus_ = std::make_unique<TMainMenus>(form, mh);
    TMainMenus* menus = menus_.get();
    // The modes were made before the menus, so the item they work with can be handed over no
    // earlier than here.
    modes->setFullscreenMenuItem(menus->item(MenuItem::Fullscreen));

    accounts->onMenusChanged = [menus] { menus->zarvoMenuClick(); };
    accounts->onAlertLogEnabled = [menus](bool on) { menus->item(MenuItem::AlertLog)->setEnabled(on); };
    accounts->onUpdateMenu = [menus] { menus->updateMenu(); };
    accounts->onSetFocus = [&form] { form.SetFocus(); };

    m.onGotoMenu = [menus](int i) { menus->GotoMenu(i); };
    m.onGotoAccount = [accounts](int i) { accounts->GotoAccount(i); };
    m.onAlert = [modes] { modes->AlertReceived(); };
    m.onUserAction = [modes] { modes->UserAction(); };
    // The accounts object is the context of both connections, so they end with it and the
    // destructor has no need to disconnect them.
    QObject::connect(&m.accountResults(), &TzarvoAccountResults::sonosTokenReceived, accounts,
        [accounts](const QString& token) { accounts->SonosAuthTokenSucces(token); });
    QObject::connect(&m.accountResults(), &TzarvoAccountResults::sonosTokenFailed, accounts,
        [accounts](int code) { accounts->SonosAuthTokenFailed(code); });

    if (options.discovery)
        discovery_ = std::make_unique<TDiscovery>(nullptr, *options.discovery);
    // Tests whether an address was given, not whether it holds text: an empty string still makes
    // the monitor.
    if (options.powerBusAddress) {
        power_ = std::make_unique<TPowerMonitor>(nullptr, *options.powerBusAddress);
        power_->onSuspend = [modes] { modes->WMPowerBroadcast(TWindowModes::kSuspend); };
        power_->onResume = [modes] { modes->WMPowerBroadcast(TWindowModes::kResume); };
    }
}

TMainParts::~TMainParts()
{
    bindSettingsWindow(nullptr);
    controller_.onGotoMenu = nullptr;
    controller_.onGotoAccount = nullptr;
    controller_.onAlert = nullptr;
    controller_.onUserAction = nullptr;
    // The power callbacks and the menu hooks point into the modes and accounts, so their holders
    // go first.
    power_.reset();
    discovery_.reset();
    menus_.reset();
    accounts_.reset();
    modes_.reset();
}

void TMainParts::setFunctionWindows(TFunctionWindows* windows)
{
    menus_->setFunctionWindows(windows);
    // A settings window of another class casts to null, which unbinds the window bound before.
    bindSettingsWindow(
        windows ? dynamic_cast<TsettingsForm*>(windows->window(FunctionWindow::Settings)) : nullptr);
}

void TMainParts::bindSettingsWindow(TsettingsForm* settings)
{
    // A window destroyed meanwhile reads as null here; one that still lives loses its hooks before
    // the next is bound.
    if (settings_)
        settings_->hooks = {};
    settings_ = settings;
    if (!settings)
        return;
    // The window may outlive the main window's parts (the windows go after it in tests).
    QPointer<TMainForm> form(&form_);
    QPointer<TMainMenus> menus(menus_.get());
    QPointer<TDiscovery> discovery(discovery_.get());
    // GeneralSettingsDone comes first because it settles which account is current; LoadProfile
    // then reloads that one.
    settings->hooks.done = [form, menus](int result) {
        if (!form || form->shutdownDone() || !menus)
            return;
        menus->GeneralSettingsDone();
        if (result == SettingsLoadProfile)
            menus->LoadProfile();
    };
    settings->hooks.showLoadingWithText = [form](const QString& text) {
        if (form)
            form->dialogs()->ShowLoadingWithText(text);
    };
    settings->hooks.hideLoading = [form] {
        if (form)
            form->dialogs()->HideLoadingForm();
    };
    // With discovery off the pointer is null, so the answer is the same as for nothing found yet.
    settings->hooks.discovered = [discovery]() -> std::optional<TDiscoveredController> {
        if (!discovery || !discovery->found())
            return std::nullopt;
        const TFoundDevice& d = *discovery->found();
        return TDiscoveredController {d.host, d.name, d.port};
    };
}

void TMainParts::firstShow()
{
    modes_->startTimers();
    if (discovery_)
        discovery_->discoveryBroadcast();
    menus_->updateMenu();
}

void TMainParts::shown()
{
    modes_->UserActive();
    menus_->ShowIntro();
}

// Hosting a layout counts as user activity; the menus then renew their enabling and hide the web
// cells of the new pages again if a window still covers them.
void TMainParts::layoutChanged()
{
    modes_->UserActive();
    menus_->layoutChanged();
}

void TMainParts::focused()
{
    menus_->updateMenu();
}

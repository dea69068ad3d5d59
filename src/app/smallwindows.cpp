#include "app/smallwindows.h"

#include "app/mainform.h"
#include "windows/aboutform.h"
#include "windows/cleanscreenform.h"
#include "windows/firmwareform.h"

namespace {

TMainMenus* mainMenus()
{
    TMainForm* form = MainForm;
    if (!form || form->shutdownDone() || !form->parts())
        return nullptr;
    return form->parts()->menus();
}

constexpr FunctionWindow kSmallWindows[]
    = {FunctionWindow::AlertLog, FunctionWindow::About, FunctionWindow::Style, FunctionWindow::Intro,
        FunctionWindow::CleanScreen, FunctionWindow::FirmwareUpdate, FunctionWindow::PWR};

} // namespace

TAppAlertLogWindow::TAppAlertLogWindow(const TFunctionWindowServices& s)
    : TAlertLogForm(s.values, s.data, s.session, s.accounts)
{
    hooks.done = [] {
        if (TMainMenus* menus = mainMenus())
            menus->AlertLogDone();
    };
}

TAppIntroWindow::TAppIntroWindow(const TFunctionWindowServices& s)
    : TIntroForm(s.session, s.dialogs)
{
    hooks.showDesign = [] {
        if (TMainMenus* menus = mainMenus())
            menus->showDesign();
    };
}

TAppStyleWindow::TAppStyleWindow(const TFunctionWindowServices& s)
    : TStyleForm(s.session, s.accounts)
{
    hooks.done = [] {
        if (TMainMenus* menus = mainMenus())
            menus->StyleDone();
    };
}

TAppPWRWindow::TAppPWRWindow(const TFunctionWindowServices& s)
    : TPWRForm(s.cells)
{
    hooks.done = [] {
        if (TMainMenus* menus = mainMenus())
            menus->PWRDone();
    };
}

void RegisterSmallWindows()
{
    using S = const TFunctionWindowServices&;
    RegisterFunctionWindow(FunctionWindow::PWR, [](S s) { return std::make_unique<TAppPWRWindow>(s); });
    RegisterFunctionWindow(
        FunctionWindow::AlertLog, [](S s) { return std::make_unique<TAppAlertLogWindow>(s); });
    RegisterFunctionWindow(FunctionWindow::About, [](S) { return std::make_unique<TAboutForm>(); });
    RegisterFunctionWindow(FunctionWindow::Style, [](S s) { return std::make_unique<TAppStyleWindow>(s); });
    RegisterFunctionWindow(FunctionWindow::Intro, [](S s) { return std::make_unique<TAppIntroWindow>(s); });
    RegisterFunctionWindow(
        FunctionWindow::CleanScreen, [](S) { return std::make_unique<TCleanScreenForm>(); });
    RegisterFunctionWindow(FunctionWindow::FirmwareUpdate, [](S s) {
        return std::make_unique<TFirmwareUpdateForm>(s.values, s.session, s.accounts, s.firmware);
    });
}

void UnregisterSmallWindows()
{
    for (FunctionWindow w : kSmallWindows)
        RegisterFunctionWindow(w, {});
}

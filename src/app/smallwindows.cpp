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

TAppAlertLogWindow::TAppAlertLogWindow()
{
    hooks.done = [] {
        if (TMainMenus* menus = mainMenus())
            menus->AlertLogDone();
    };
}

TAppIntroWindow::TAppIntroWindow()
{
    hooks.showDesign = [] {
        if (TMainMenus* menus = mainMenus())
            menus->showDesign();
    };
}

TAppStyleWindow::TAppStyleWindow()
{
    hooks.done = [] {
        if (TMainMenus* menus = mainMenus())
            menus->StyleDone();
    };
}

TAppPWRWindow::TAppPWRWindow()
{
    hooks.done = [] {
        if (TMainMenus* menus = mainMenus())
            menus->PWRDone();
    };
}

void RegisterSmallWindows()
{
    RegisterFunctionWindow(FunctionWindow::PWR, [] { return std::make_unique<TAppPWRWindow>(); });
    RegisterFunctionWindow(FunctionWindow::AlertLog, [] { return std::make_unique<TAppAlertLogWindow>(); });
    RegisterFunctionWindow(FunctionWindow::About, [] { return std::make_unique<TAboutForm>(); });
    RegisterFunctionWindow(FunctionWindow::Style, [] { return std::make_unique<TAppStyleWindow>(); });
    RegisterFunctionWindow(FunctionWindow::Intro, [] { return std::make_unique<TAppIntroWindow>(); });
    RegisterFunctionWindow(FunctionWindow::CleanScreen, [] { return std::make_unique<TCleanScreenForm>(); });
    RegisterFunctionWindow(
        FunctionWindow::FirmwareUpdate, [] { return std::make_unique<TFirmwareUpdateForm>(); });
}

void UnregisterSmallWindows()
{
    for (FunctionWindow w : kSmallWindows)
        RegisterFunctionWindow(w, {});
}

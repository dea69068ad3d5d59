#include "app/settingswindow.h"

#include "app/discovery.h"
#include "app/mainform.h"

TAppSettingsWindow::TAppSettingsWindow()
{
    hooks.done = [](int result) {
        TMainForm* form = MainForm;
        if (!form || form->shutdownDone() || !form->parts())
            return;
        TMainMenus* menus = form->parts()->menus();
        menus->GeneralSettingsDone();
        if (result == SettingsLoadProfile)
            menus->LoadProfile();
    };
    hooks.showLoadingWithText = [](const QString& text) {
        if (MainForm)
            MainForm->dialogs()->ShowLoadingWithText(text);
    };
    hooks.hideLoading = [] {
        if (MainForm)
            MainForm->dialogs()->HideLoadingForm();
    };
    hooks.discovered = []() -> std::optional<TDiscoveredController> {
        TMainForm* form = MainForm;
        const TDiscovery* discovery = form && form->parts() ? form->parts()->discovery() : nullptr;
        if (!discovery || !discovery->found())
            return std::nullopt;
        const TFoundDevice& d = *discovery->found();
        return TDiscoveredController {d.host, d.name, d.port};
    };
}

void RegisterSettingsWindow()
{
    RegisterFunctionWindow(FunctionWindow::Settings, [] { return std::make_unique<TAppSettingsWindow>(); });
}

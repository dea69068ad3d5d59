#include "app/settingswindow.h"

void RegisterSettingsWindow()
{
    RegisterFunctionWindow(FunctionWindow::Settings, [] { return std::make_unique<TAppSettingsWindow>(); });
}

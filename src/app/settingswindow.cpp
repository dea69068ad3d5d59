/*
 * Registers a maker that builds a settings window from the services.
 */
#include "app/settingswindow.h"

void RegisterSettingsWindow()
{
    RegisterFunctionWindow(FunctionWindow::Settings,
        [](const TFunctionWindowServices& s) { return std::make_unique<TAppSettingsWindow>(s); });
}

#include "app/scenewindows.h"

#include "app/mainform.h"

namespace {

TMainMenus* mainMenus()
{
    TMainForm* form = MainForm;
    if (!form || form->shutdownDone() || !form->parts())
        return nullptr;
    return form->parts()->menus();
}

} // namespace

TAppScenariosWindow::TAppScenariosWindow()
{
    hooks.done = [] {
        if (TMainMenus* menus = mainMenus())
            menus->ScenariosDone();
    };
}

TAppSimulationWindow::TAppSimulationWindow()
{
    hooks.done = [this](bool ok) {
        result_ = ok ? 1 : 2;
        if (TMainMenus* menus = mainMenus())
            menus->SimulationDone();
    };
}

TAppSchedulerWindow::TAppSchedulerWindow()
{
    hooks.done = [this](bool ok) {
        result_ = ok ? 1 : 2;
        if (TMainMenus* menus = mainMenus())
            menus->SchedulersDone();
    };
}

void RegisterSceneWindows()
{
    RegisterFunctionWindow(FunctionWindow::Scenarios, [] { return std::make_unique<TAppScenariosWindow>(); });
    RegisterFunctionWindow(FunctionWindow::Scheduler, [] { return std::make_unique<TAppSchedulerWindow>(); });
    RegisterFunctionWindow(
        FunctionWindow::Simulation, [] { return std::make_unique<TAppSimulationWindow>(); });
}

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

TAppScenariosWindow::TAppScenariosWindow(const TFunctionWindowServices& s)
    : TScenariosForm(s.values, s.data, s.session, s.dialogs, s.cells)
{
    hooks.done = [] {
        if (TMainMenus* menus = mainMenus())
            menus->ScenariosDone();
    };
}

TAppSimulationWindow::TAppSimulationWindow(const TFunctionWindowServices& s)
    : TSimulationForm(s.values, s.data, s.dialogs, s.cells)
{
    hooks.done = [this](bool ok) {
        result_ = ok ? 1 : 2;
        if (TMainMenus* menus = mainMenus())
            menus->SimulationDone();
    };
}

TAppSchedulerWindow::TAppSchedulerWindow(const TFunctionWindowServices& s)
    : TSchedulerForm(s.values, s.data, s.dialogs, s.cells)
{
    hooks.done = [this](bool ok) {
        result_ = ok ? 1 : 2;
        if (TMainMenus* menus = mainMenus())
            menus->SchedulersDone();
    };
}

void RegisterSceneWindows()
{
    using S = const TFunctionWindowServices&;
    RegisterFunctionWindow(
        FunctionWindow::Scenarios, [](S s) { return std::make_unique<TAppScenariosWindow>(s); });
    RegisterFunctionWindow(
        FunctionWindow::Scheduler, [](S s) { return std::make_unique<TAppSchedulerWindow>(s); });
    RegisterFunctionWindow(
        FunctionWindow::Simulation, [](S s) { return std::make_unique<TAppSimulationWindow>(s); });
}

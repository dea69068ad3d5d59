/*
 * Routes the end reports of three editor windows to the main menus and registers a maker for each
 * window. The hooks are set in the constructors but read menus_ only when they fire, so binding
 * can follow construction; a report that finds no menus goes nowhere.
 */
#include "app/scenewindows.h"

TAppScenariosWindow::TAppScenariosWindow(const TFunctionWindowServices& s)
    : TScenariosForm(s.values, s.data, s.session, s.dialogs, s.cells)
{
    hooks.done = [this] {
        if (TMainMenus* menus = menus_.get())
            menus->ScenariosDone();
    };
}

TAppSimulationWindow::TAppSimulationWindow(const TFunctionWindowServices& s)
    : TSimulationForm(s.values, s.data, s.dialogs, s.cells)
{
    hooks.done = [this](bool ok) {
        // Stored before the menus are told, so they can read modalResult during the call: 1 for
        // ok, otherwise 2.
        result_ = ok ? 1 : 2;
        if (TMainMenus* menus = menus_.get())
            menus->SimulationDone();
    };
}

TAppSchedulerWindow::TAppSchedulerWindow(const TFunctionWindowServices& s)
    : TSchedulerForm(s.values, s.data, s.dialogs, s.cells)
{
    hooks.done = [this](bool ok) {
        result_ = ok ? 1 : 2;
        if (TMainMenus* menus = menus_.get())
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

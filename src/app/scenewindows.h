#pragma once
// The scenario editor, the schedule editor and presence simulation as the main window hosts them: the windows
// of src/windows with what the menus and the sub-window layer ask of a function window, and their reports
// routed to the main window.
#include "app/functionwindows.h"
#include "app/menus.h"
#include "windows/scenariosform.h"
#include "windows/schedulerform.h"
#include "windows/simulationform.h"

class TAppScenariosWindow : public TScenariosForm, public IHostedWindow, public IMenuWindow {
    Q_OBJECT
public:
    explicit TAppScenariosWindow(const TFunctionWindowServices& s);
    TScrollBoxFix* scrollBox() const override { return ScrollBox; }
    void InitDelayed() override { TScenariosForm::InitDelayed(); }
    bool closeInnerPanel() override { return TScenariosForm::closeInnerPanel(); }
    bool escapePressed() override { return TScenariosForm::escapePressed(); }
    void prepareShow() override { Init(); }
    void bindMenus(TMainMenus* menus) override { menus_.bind(menus); }

private:
    TMenusLink menus_;
};

class TAppSimulationWindow : public TSimulationForm, public IHostedWindow, public IMenuWindow {
    Q_OBJECT
public:
    explicit TAppSimulationWindow(const TFunctionWindowServices& s);
    TScrollBoxFix* scrollBox() const override { return ScrollBox; }
    void InitDelayed() override { TSimulationForm::InitDelayed(); }
    void prepareShow() override { FormShow(); }
    int modalResult() const override { return result_; }
    void bindMenus(TMainMenus* menus) override { menus_.bind(menus); }

private:
    TMenusLink menus_;
    int result_ = 2;
};

class TAppSchedulerWindow : public TSchedulerForm, public IHostedWindow, public IMenuWindow {
    Q_OBJECT
public:
    explicit TAppSchedulerWindow(const TFunctionWindowServices& s);
    TScrollBoxFix* scrollBox() const override { return ScrollBox; }
    void InitDelayed() override { TSchedulerForm::InitDelayed(); }
    bool closeInnerPanel() override { return TSchedulerForm::closeInnerPanel(); }
    bool escapePressed() override { return TSchedulerForm::escapePressed(); }
    void prepareShow() override { FormShow(); }
    int modalResult() const override { return result_; }
    void bindMenus(TMainMenus* menus) override { menus_.bind(menus); }

private:
    TMenusLink menus_;
    int result_ = 2;
};

// Makes the function windows' scenario, schedule and simulation slots build these windows.
void RegisterSceneWindows();

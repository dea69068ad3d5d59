#pragma once
// The alert log, introduction, design style, screen-cleaning lock, firmware update, energy
// manager and about windows as the main window uses them: the windows of src/windows with what
// the menus and the sub-window layer ask of a function window, and their reports routed to the
// main window.
#include "app/functionwindows.h"
#include "app/menus.h"
#include "windows/alertlogform.h"
#include "windows/introform.h"
#include "windows/pwrform.h"
#include "windows/styleform.h"

class TAppAlertLogWindow : public TAlertLogForm, public IHostedWindow, public IMenuWindow {
    Q_OBJECT
public:
    explicit TAppAlertLogWindow(const TFunctionWindowServices& s);
    TScrollBoxFix* scrollBox() const override { return ScrollBox; }
    void InitDelayed() override { TAlertLogForm::InitDelayed(); }
    void prepareShow() override { FormShow(); }
    int modalResult() const override { return TAlertLogForm::modalResult; }
    bool escapePressed() override { return TAlertLogForm::escapePressed(); }
    void bindMenus(TMainMenus* menus) override { menus_.bind(menus); }

private:
    TMenusLink menus_;
};

class TAppIntroWindow : public TIntroForm, public IHostedWindow, public IMenuWindow {
    Q_OBJECT
public:
    explicit TAppIntroWindow(const TFunctionWindowServices& s);
    TScrollBoxFix* scrollBox() const override { return ScrollBoxFix1; }
    void InitDelayed() override { TIntroForm::InitDelayed(); }
    void prepareShow() override { FormShow(); }
    void bindMenus(TMainMenus* menus) override { menus_.bind(menus); }

private:
    TMenusLink menus_;
};

class TAppStyleWindow : public TStyleForm, public IHostedWindow, public IMenuWindow {
    Q_OBJECT
public:
    explicit TAppStyleWindow(const TFunctionWindowServices& s);
    TScrollBoxFix* scrollBox() const override { return ScrollBox; }
    void InitDelayed() override { TStyleForm::InitDelayed(); }
    void prepareShow() override { FormShow(); }
    bool needToReloadLayoutAndSaveSettings() const override { return NeedToReloadLayoutAndSaveSettings; }
    void setNeedToReloadLayoutAndSaveSettings(bool v) override { NeedToReloadLayoutAndSaveSettings = v; }
    void bindMenus(TMainMenus* menus) override { menus_.bind(menus); }

private:
    TMenusLink menus_;
};

class TAppPWRWindow : public TPWRForm, public IHostedWindow, public IMenuWindow {
    Q_OBJECT
public:
    explicit TAppPWRWindow(const TFunctionWindowServices& s);
    TScrollBoxFix* scrollBox() const override { return ScrollBox; }
    void InitDelayed() override { TPWRForm::InitDelayed(); }
    void prepareShow() override { FormShow(); }
    void bindMenus(TMainMenus* menus) override { menus_.bind(menus); }

private:
    TMenusLink menus_;
};

// The windows above in their slots; Unregister empties the slots again (tests).
void RegisterSmallWindows();
void UnregisterSmallWindows();

#pragma once
// The settings window as the main window hosts it: the window of src/windows with what the
// menus and the sub-window layer ask of a function window. The main window's parts route its
// reports (TMainParts::setFunctionWindows).
#include "app/functionwindows.h"
#include "app/menus.h"
#include "windows/settingsform.h"

class TAppSettingsWindow : public TsettingsForm, public IHostedWindow, public IMenuWindow {
    Q_OBJECT
public:
    explicit TAppSettingsWindow(const TFunctionWindowServices& s)
        : TsettingsForm(s.values, s.session, s.accounts, s.dialogs, s.cells.words, s.cells.theme)
    {
    }

    TScrollBoxFix* scrollBox() const override { return ScrollBox; }
    void InitDelayed() override { TsettingsForm::InitDelayed(); }
    bool closeInnerPanel() override { return TsettingsForm::closeInnerPanel(); }
    bool escapePressed() override { return TsettingsForm::escapePressed(); }
    void prepareShow() override { FormShow(); }
    void formHide() override { FormHide(); }
    bool needToReloadLayoutAndSaveSettings() const override { return NeedToReloadLayoutAndSaveSettings; }
    void setNeedToReloadLayoutAndSaveSettings(bool v) override { NeedToReloadLayoutAndSaveSettings = v; }
    int modalResult() const override { return TsettingsForm::modalResult; }
    int selectedAccount() const override { return TsettingsForm::selectedAccount(); }
};

// Makes the function windows' settings slot build this window.
void RegisterSettingsWindow();

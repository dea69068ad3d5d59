#pragma once
// The settings window: the accounts (list, editor, account check with the relay diagnosis,
// profiles) and the application options (language, page scale, window options, device name,
// graphics fix, PIN). Its content lives on one scroll box that the main window hosts in a
// sub-window; it reaches the controller only through the front door, on copies of the
// accounts, and the main window through the hooks it is given.
#include "base/clock.h"
#include "controller/frontdoor.h"
#include "windows/resultlinks.h"
#include "windows/settingsrules.h"
#include "windows/windowservices.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSlider;
class TPINSetupPanel;
class TScrollBoxFix;
class TzarvoLanguages;

// The controller that device discovery found this run.
struct TDiscoveredController {
    QString host;
    QString name;
    int port = kStandardControllerPort;
};

// Window results, as the main window reads them.
enum SettingsModalResult : int {
    SettingsOK = 1,
    SettingsCancel = 2,
    SettingsLoadProfile = 6,
};

// The check panel: what it shows while an account is checked.
class TCheckPanel : public QFrame {
    Q_OBJECT
public:
    TCheckPanel(const TzarvoLanguages& words, QWidget* parent);
    void translate();
    void setBusy(bool busy);
    // The rows of the paths that are checked; the others are left out.
    void showPaths(bool local, bool remote);
    QLabel* title = nullptr;
    QLabel* checking = nullptr;
    QProgressBar* activity = nullptr;
    QLabel* credentialsResult = nullptr;
    QLabel* localLabel = nullptr;
    QLabel* localResult = nullptr;
    QLabel* remoteLabel = nullptr;
    QLabel* remoteResult = nullptr;
    QPushButton* Button2 = nullptr;

private:
    const TzarvoLanguages& words_;
};

class TsettingsForm : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // The window closed with a result (SettingsModalResult): the main window's report.
        std::function<void(int result)> done;
        std::function<void(const QString& text)> showLoadingWithText;
        std::function<void()> hideLoading;
        std::function<std::optional<TDiscoveredController>()> discovered;
    };

    TsettingsForm(IzarvoDeviceValues& values, IzarvoSession& session, IzarvoAccounts& accounts,
        IzarvoDialogs& dialogs, const TzarvoLanguages& words, const TzarvoTheme& theme,
        QWidget* parent = nullptr);
    ~TsettingsForm() override;

    Hooks hooks;
    TScrollBoxFix* ScrollBox = nullptr;
    // Set when accounts were added, removed or moved: the main window reloads and saves.
    bool NeedToReloadLayoutAndSaveSettings = false;
    // The page scale changed: the pages are rescaled once the slider rests.
    bool recreatelayout = false;
    int modalResult = SettingsCancel;

    // --- opening and closing ---
    void FormShow();
    // Clears configWindowOpen; every way the window closes runs it.
    void FormHide();
    void InitDelayed();
    void Init();
    bool isOpen() const { return open_; }
    // The account that is current once the window has closed: the selected row after OK or
    // a profile load, otherwise the running account.
    int selectedAccount() const;
    // Esc while the PIN set-up is open closes only that.
    bool closeInnerPanel();
    // Esc: an open PIN set-up or check result closes first; unapplied account edits are asked
    // about, and a "no" keeps the window open (true: handled here).
    bool escapePressed();

    // --- accounts ---
    void settingsLVChange(int row);
    // Shows account row in the editor (settingsLVChange without its question).
    void loadAccount(int row);
    void ApplyButtonClick();
    void PlusButtonClick();
    void MinButtonClick();
    void UpButtonClick();
    void DownButtonClick();
    void CheckResult(int status, int tag, const QString& why = {});
    void ChecksDone();
    void Button2Click();
    void DoneZCSinfo();
    void RefreshProfilesButtonClick();
    void ProfilesLoaded(const QString& text);
    void LoadButtonClick();

    // --- application options and closing ---
    void LangCBChange(int index);
    void SnapCBChange();
    void ScalingTBChange(int position);
    void AccountNameEditChange();
    void PINButtonClick();
    void OKClick();
    void CancelButtonClick();
    void initLanguage();

    // --- state the Parts name ---
    int prevIndex = 0;
    bool changed = false;
    bool profilechanged = false;
    bool doprofilesload = false;
    bool checktwiceL = false;
    bool checktwiceR = false;
    int result1 = CheckPending;
    int result2 = CheckPending;
    QString IPs1, IPs2;
    TZCSRect myZCSinfo;
    bool donotchange = false;
    bool lvupdating = false;
    bool creating = false;
    bool initlang = false;
    TzTimer* checktimer = nullptr;
    TzTimer* scalechangetimer = nullptr;
    // A PIN confirmed in the set-up panel, stored by the window's OK (or a profile load).
    std::optional<TzarvoPINChoice> stagedPIN;

    // --- controls ---
    QListWidget* settingsLV = nullptr;
    QLineEdit *AccountNameEdit = nullptr, *UsernameEdit = nullptr, *PasswordEdit = nullptr, *IPEdit = nullptr,
              *IPExternEdit = nullptr, *SharedKeyEdit = nullptr, *DeviceNameEdit = nullptr;
    QCheckBox* ZCSCB = nullptr;
    QPushButton *ApplyButton = nullptr, *PlusButton = nullptr, *MinButton = nullptr, *UpButton = nullptr,
                *DownButton = nullptr, *RefreshProfilesButton = nullptr, *LoadButton = nullptr,
                *PINButton = nullptr, *OKButton = nullptr, *CancelButton = nullptr;
    QListWidget* ProfilesLV = nullptr;
    TCheckPanel* PopupPanel = nullptr;
    QComboBox* LangCB = nullptr;
    QSlider* ScalingTB = nullptr;
    QCheckBox *SnapCB = nullptr, *AutoHideCB = nullptr, *FSButtonsCB = nullptr, *GraphicsFixCB = nullptr;
    TPINSetupPanel* pinPanel = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    const TzarvoTheme& theme_;
    IzarvoDeviceValues& values_;
    IzarvoSession& session_;
    IzarvoAccounts& accounts_;
    IzarvoDialogs& dialogs_;
    const TzarvoLanguages& words_;
    TResultLinks results_ {this};
    void buildControls();
    void restyle();
    void fillAccountList();
    void fillProfiles(const TzarvoAccountRecord& r);
    void updateChanged();
    bool confirmDiscard();
    void selectRow(int row);
    void startCheck(int tag);
    void askValidationCode(int tag);
    void finishCheck(int tag, int status, const QString& why);
    void refreshProfiles();
    void enableZCSAndRecheck();
    void storeWindowOptions();
    void swapWithNeighbour(int delta);
    TzarvoAccountRecord newAccountRecord() const;
    // The close of every kind: once per opening.
    void finish(int result);
    void boxLeftTheWindow();
    void placeCheckPanel();

    bool open_ = false;
    int openings_ = 0;
    // Why each path failed, and whether the diagnosis after the check ran.
    CheckFailure failure1_ = CheckFailure::Other;
    CheckFailure failure2_ = CheckFailure::Other;
    bool diagnosed_ = false;
    int openedAccount_ = 0;
};

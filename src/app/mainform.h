#pragma once
// The main window: creates the controller and the caches, hosts the page interface, the
// in-window dialogs and the sub-windows, and runs the once-only shut-down.
#include "app/commandline.h"
#include "app/dialoglayer.h"
#include "app/subwindowlayer.h"
#include "base/types.h"

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>

class QPlainTextEdit;
class QTimer;
class TFunctionWindows;

// Process-wide state of the main window.
extern bool kioskMode;
extern bool fullScreenMode;
extern bool appClosing;

class TMainForm;
// The one main window while it exists.
extern TMainForm* MainForm;

struct MainFormOptions {
    // The command line without the program name.
    QStringList arguments;
    // The screen size the position options centre on; empty: the primary screen's.
    QSize screenSize;
    // How the event loop is left after a shut-down by signal or session end; empty: the
    // application exits with 0.
    std::function<void()> quit;
};

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(const MainFormOptions& options = {});
    ~TMainForm() override;

    // The function windows made after this one; the main window hosts their scroll boxes.
    void setFunctionWindows(TFunctionWindows* windows);

    // --- life cycle ---
    void FormActivate();
    void LayoutChanged();
    // Puts a page interface into the main panel, below the dialog and sub-window layers.
    void hostLayout(QWidget* layoutWidget);
    void Log(const QString& s);
    void SetFocus();
    // The shut-down sequence; runs once, whoever asks first.
    void shutdown();
    bool shutdownDone() const { return shutdownDone_; }
    // Shut down and leave the event loop, also in kiosk mode (signals, session end).
    void shutdownAndQuit();
    bool registerPowerNotification(bool doRegister);
    void setToFullScreen(bool fs);

    // --- dialogs (the dialog layer) ---
    int showPopupEx(const QString& bigl, const QString& l1, const QString& l2, const QString& b1,
        const QString& b2, TNProc b1p, TNProc b2p, bool ontop, const QString& pin);
    int showPopup(const QString& bigl, const QString& l1, const QString& l2, const QString& b1,
        const QString& b2, TNProc b1p, TNProc b2p, bool ontop);
    void closePopup(int nr);
    void defaultClosePopup();
    void popupOK(const QString& title, const QString& mess);
    bool popupOC(const QString& title, const QString& mess);
    bool popupOC2(const QString& title, const QString& mess, const QString& but1, const QString& but2);
    bool popupYN(const QString& title, const QString& mess);
    bool popupPIN(const QString& title, const QString& pin);
    bool popupMVC(const QString& title, const QString& mess, int code);
    void ShowLoadingWithText(const QString& mess);
    void ShowLoadingForm();
    void HideLoadingForm();

    // --- sub-windows ---
    void popupWindow2(QWidget* item, bool usePanelBackground, bool backgroundCanclose, bool closeOthers);
    void popupWindow(QWidget* item);
    void closepopupWindow2(QWidget* item);
    void ClosePopupWindow();

    // --- state read by other parts and tests ---
    bool firsttimestart = false;
    StartWindowState ws = StartWindowState::Normal;
    bool setToWS = false;
    int wwl = 0, WWt = 0, WWw = 0, WWh = 0;
    bool setToWW = false;
    bool settingSize = false;
    bool openFullscreen = false;
    QString kioskPIN;
    int saveLeft = 0, saveTop = 0, saveWidth = 0, saveHeight = 0;
    bool autoHiding = false;

    TDialogLayer* dialogs() const { return popupbgpanel_; }
    TSubWindowLayer* subWindows() const { return windowpopupbgpanel_; }
    QWidget* MainPanel() const { return mainPanel_; }
    QPlainTextEdit* Memo1() const { return memo1_; }
    QWidget* hostedLayout() const { return hostedLayout_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormShow();
    void bindHooks();
    void layoutMainPanel();
    void StartFullScreenTimerTimer();
    QRect normalBounds() const;

    TDialogLayer* popupbgpanel_ = nullptr;
    TSubWindowLayer* windowpopupbgpanel_ = nullptr;
    QWidget* mainPanel_ = nullptr;
    QPlainTextEdit* memo1_ = nullptr;
    QPointer<QWidget> hostedLayout_;
    bool firstPaintLogged_ = false;
    std::function<void()> quit_;
    TFunctionWindows* functionWindows_ = nullptr;
    bool shutdownDone_ = false;
    bool shuttingDown_ = false;
    bool closeForced_ = false;
    bool powerRegistered_ = false;
};

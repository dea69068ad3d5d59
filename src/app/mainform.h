#pragma once
// The main window: creates the controller and the caches, hosts the page interface, the
// in-window dialogs and the sub-windows, and runs the once-only shut-down.
#include "app/commandline.h"
#include "app/dialoglayer.h"
#include "app/maindialogs.h"
#include "app/mainparts.h"
#include "app/menus.h"
#include "app/pageui.h"
#include "app/subwindowlayer.h"
#include "base/types.h"
#include "link/linkconfig.h"
#include "pages/design.h"

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QPlainTextEdit;
class TFunctionWindows;
class TLocalImages;
class TMivo;
class TzarvoLanguages;

struct MainFormOptions {
    // The command line without the program name.
    QStringList arguments;
    // The screen size the position options centre on; empty: the primary screen's.
    QSize screenSize;
    // How the event loop is left after a shut-down by signal or session end; empty: the
    // application exits with 0.
    std::function<void()> quit;
    // Makes the controller object, showing its warnings in this window's dialogs in the window's
    // languages and setting the window's theme; empty: the real one (the link's connector, HTTPS calls).
    std::function<std::unique_ptr<TMivo>(
        QObject* owner, const TzarvoDialogServices& ui, TzarvoLanguages& words, TzarvoTheme& theme)>
        makeController;
    // What the real controller object's link goes by (the program: its environment's).
    TLinkConfig linkConfig;
    // The dialogs and the desktop's services (sound, wake, raise, links) the program's objects are
    // handed; none: the window's own. Tests hand doubles.
    IzarvoDialogs* dialogs = nullptr;
    IzarvoDesktop* desktop = nullptr;
    // Discovery and suspend notices; off unless given (the program turns them on).
    TMainPartsOptions parts;
    // The page kinds, cells and media views the pages are built with (ProgramPageParts in the
    // program); empty: every configuration gets an empty page interface.
    TPagePartsFiller pageParts;
};

class TMainForm : public QMainWindow, public IzarvoPageHost {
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
    // Shut down and leave the event loop, also in kiosk mode (signals).
    void shutdownAndQuit();
    // The desktop session asks for our data (at log-out, or a mere checkpoint): save it and go on;
    // a session that ends quits the event loop, which runs the shut-down.
    void commitSessionData();
    bool registerPowerNotification(bool doRegister);
    void setToFullScreen(bool fs);
    // Kiosk mode (the command line's --kiosk): full screen that cannot be closed or minimised.
    bool kioskMode() const { return kioskMode_; }
    void setKioskMode(bool on) { kioskMode_ = on; }
    bool fullScreenMode() const { return fullScreenMode_; }
    // The shut-down has begun.
    bool appClosing() const { return shuttingDown_; }
    // A window the user opened over this one is shown (a full-screen view, the about box, the
    // firmware update, the screen-cleaning lock): nothing in the background raises this one.
    bool userWindowInFront() const;
    // Esc anywhere in the window: the shown dialog first, then the hosted sub-window.
    void escapePressed();
    // A tap on a page title: shows or hides the menu bar (never in kiosk mode).
    void HeaderClick();
    // The pages' header title and connection icon.
    void headerClicked() override { HeaderClick(); }
    void statusIconClicked() override { StatusIconClicked(); }
    bool windowShown() const override { return mainWindowShown; }
    void endFullScreen() override;
    // A tap on the connection status icon: in kiosk mode leaves full screen (after the kiosk
    // PIN when there is one), otherwise as a tap on the title.
    void StatusIconClicked();

    // The dialogs (showPopupEx, popupYN, ShowLoadingForm, ...) and the sub-windows
    // (popupWindow2, ClosePopupWindow, ...) are those of the two layers.
    TDialogLayer* dialogs() const { return popupbgpanel_; }
    TSubWindowLayer* subWindows() const { return windowpopupbgpanel_; }
    // The same dialogs and the desktop's services, as the program's objects are handed them.
    IzarvoDialogs& dialogService() const { return *dialogs_; }
    IzarvoDesktop& desktopService() const { return *desktop_; }

    // --- state read by other parts and tests ---
    bool firsttimestart = false;
    // Set on the first show; tests turn it off to open pages at once.
    bool mainWindowShown = false;
    StartWindowState ws = StartWindowState::Normal;
    bool setToWS = false;
    int wwl = 0, WWt = 0, WWw = 0, WWh = 0;
    bool setToWW = false;
    bool settingSize = false;
    bool openFullscreen = false;
    QString kioskPIN;
    int saveLeft = 0, saveTop = 0, saveWidth = 0, saveHeight = 0;
    bool autoHiding = false;

    QWidget* MainPanel() const { return mainPanel_; }
    QPlainTextEdit* Memo1() const { return memo1_; }
    QWidget* hostedLayout() const { return hostedLayout_; }
    TLocalImages* images() const { return images_.get(); }
    // The program's languages: chosen at start, changed by the settings; handed to whatever shows
    // texts when it is made.
    TzarvoLanguages& languages() const { return *words_; }
    // The controller object this window made; none only while the window goes.
    TMivo* controller() const { return mivo_.get(); }
    // The program's look, which the controller, the pages and the windows are handed.
    TzarvoDesign& design() { return design_; }
    // The pages' parts and the kit they are built with.
    const TPageUI& pageUI() const { return *pageUI_; }
    // The pop-ups the cells of its pages open.
    TCellPopups& cellPopups() const { return pageUI_->popups(); }
    // The window its camera frames and charts go full screen in.
    TCameraFullScreenForm& fullScreen() const { return pageUI_->fullScreen(); }
    // Menus, window modes, discovery, suspend and resume, account switching.
    TMainParts* parts() const { return parts_.get(); }

protected:
    void showEvent(QShowEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    // Esc closes the hosted sub-window.
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormShow();
    void layoutMainPanel();
    void StartFullScreenTimerTimer();
    void createController(const MainFormOptions& options);
    // The normal bounds follow the window while it is neither maximised nor full screen.
    void rememberNormalBounds();
    void rememberBounds();
    // The window with the given frame inside its screen's available area, centred there.
    void fitToScreen(const QMargins& frame);
    // A window whose real frame runs off the available area is brought inside it.
    void keepFrameOnScreen();

    // Made first, gone last: every part below reads it.
    std::unique_ptr<TzarvoLanguages> words_;
    TDialogLayer* popupbgpanel_ = nullptr;
    TSubWindowLayer* windowpopupbgpanel_ = nullptr;
    std::unique_ptr<TMainDialogs> mainDialogs_;
    IzarvoDialogs* dialogs_ = nullptr;
    IzarvoDesktop* desktop_ = nullptr;
    QWidget* mainPanel_ = nullptr;
    QPlainTextEdit* memo1_ = nullptr;
    QPointer<QWidget> hostedLayout_;
    bool firstPaintLogged_ = false;
    // The bounds the window was given for want of saved ones, until it is shown.
    std::optional<QRect> defaultBounds_;
    std::function<void()> quit_;
    // The program's one theme; it outlives everything that is handed it.
    TzarvoTheme theme_;
    TzarvoDesign design_ {theme_};
    // Outlive the controller, whose page interface they build.
    std::unique_ptr<TzarvoPageParts> pageParts_;
    std::unique_ptr<TPageUI> pageUI_;
    std::unique_ptr<TMivo> mivo_;
    std::unique_ptr<TLocalImages> images_;
    std::unique_ptr<TMainParts> parts_;
    TFunctionWindows* functionWindows_ = nullptr;
    bool kioskMode_ = false;
    bool fullScreenMode_ = false;
    bool shutdownDone_ = false;
    bool shuttingDown_ = false;
    bool closeForced_ = false;
    bool powerRegistered_ = false;
};

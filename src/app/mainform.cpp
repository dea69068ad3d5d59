#include "app/mainform.h"

#include "app/functionwindows.h"
#include "base/dialoghooks.h"
#include "base/languages.h"
#include "base/log.h"
#include "base/modulestate.h"
#include "base/valuestore.h"
#include "pages/design.h"
#include "pages/scrollboxfix.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

bool kioskMode = false;
bool fullScreenMode = false;
bool appClosing = false;
TMainForm* MainForm = nullptr;

namespace {

constexpr int kDesignWidth = 886;
constexpr int kStartHeight = 800;
constexpr int kMemoHeight = 136;
// The debug memo keeps the latest lines only: a wall panel runs for months.
constexpr int kMemoLines = 2000;

Qt::WindowStates toQt(StartWindowState s)
{
    switch (s) {
    case StartWindowState::Minimized:
        return Qt::WindowMinimized;
    case StartWindowState::Maximized:
        return Qt::WindowMaximized;
    case StartWindowState::Normal:
        break;
    }
    return Qt::WindowNoState;
}

StartWindowState fromQt(Qt::WindowStates s)
{
    if (s & Qt::WindowMinimized)
        return StartWindowState::Minimized;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return StartWindowState::Maximized;
    return StartWindowState::Normal;
}

} // namespace

TMainForm::TMainForm(const MainFormOptions& options)
{
    quit_ = options.quit;
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("zarvo"));

    // The client area: the main panel above the hidden debug memo.
    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    mainPanel_ = new QWidget(client);
    mainPanel_->setObjectName(QStringLiteral("MainPanel"));
    mainPanel_->installEventFilter(this);
    memo1_ = new QPlainTextEdit(client);
    memo1_->setObjectName(QStringLiteral("Memo1"));
    memo1_->setReadOnly(true);
    memo1_->setMaximumBlockCount(kMemoLines);
    memo1_->setFixedHeight(kMemoHeight);
    memo1_->hide();
    column->addWidget(mainPanel_, 1);
    column->addWidget(memo1_);
    setCentralWidget(client);

    // 1. No code entry open, no sub-window stacked: both layers start empty.
    windowpopupbgpanel_ = new TSubWindowLayer(mainPanel_);
    popupbgpanel_ = new TDialogLayer(mainPanel_);
    windowpopupbgpanel_->dialogLayer = popupbgpanel_;
    popupbgpanel_->windowSize = [this] { return size(); };

    // 2. Suspend and resume notifications, when the system offers them.
    registerPowerNotification(true);
    // 3. The offered languages.
    InitLanguageList();
    // 4.
    appClosing = false;
    fullScreenMode = false;
    setToWS = false;
    resize(kDesignWidth, kStartHeight);
    autoHiding = false;
    // 5. The main window for the lower layers.
    MainForm = this;
    MainWindowObject = this;
    {
        QPointer<TMainForm> self(this);
        onStatusIconClick = [self] {
            if (self)
                self->StatusIconClicked();
        };
        onHeaderClick = [self] {
            if (self)
                self->HeaderClick();
        };
    }
    // 6. The base layer: data folder, image folder, value store, version; the theme's fonts.
    InitZarvoBase();
    applyDesign();
    // 7.
    OpenLogFile(DataFolder + QStringLiteral("log.txt"));
    // 8.
    settingSize = false;
    bindHooks();
    // 9. The system language, "en" without a table for it.
    InitUILanguage();
    // 10. The menu bar stays hidden until asked for.
    menuBar()->hide();

    // 15.
    ws = fromQt(windowState());
    // 19.
    openFullscreen = false;

    // 24.
    kioskMode = false;
    kioskPIN.clear();
    wwl = x();
    WWt = y();
    WWw = width();
    WWh = height();
    // 25. The command line.
    CommandLineResult start;
    start.ws = ws;
    start.bounds = QRect(wwl, WWt, WWw, WWh);
    const QSize screen = !options.screenSize.isEmpty() ? options.screenSize
        : QGuiApplication::primaryScreen()             ? QGuiApplication::primaryScreen()->size()
                                                       : QSize(WWw, WWh);
    const CommandLineResult cl = ReadCommandLine(options.arguments, screen, size(), start);
    ws = cl.ws;
    wwl = cl.bounds.x();
    WWt = cl.bounds.y();
    WWw = cl.bounds.width();
    WWh = cl.bounds.height();
    if (cl.kioskMode) {
        kioskMode = true;
        kioskPIN = cl.kioskPIN;
    }
    if (cl.openFullscreen)
        openFullscreen = true;
    // 26.
    setToWS = ws != fromQt(windowState());
    setToWW = true;
    // 29.
    firsttimestart = true;
    layoutMainPanel();
}

TMainForm::~TMainForm()
{
    shutdown();
    ClearDialogHooks();
    if (MainForm == this)
        MainForm = nullptr;
    if (MainWindowObject == this)
        MainWindowObject = nullptr;
}

void TMainForm::setFunctionWindows(TFunctionWindows* windows)
{
    functionWindows_ = windows;
}

void TMainForm::bindHooks()
{
    QPointer<TMainForm> self(this);
    DefaultClosePopupHook = [self] {
        if (self)
            self->popupbgpanel_->defaultClosePopup();
    };
    PopupOKHook = [self](const QString& title, const QString& message) {
        if (self)
            self->popupbgpanel_->popupOK(title, message);
    };
    PopupYNHook = [self](const QString& title, const QString& message) {
        return self && self->popupbgpanel_->popupYN(title, message);
    };
    PopupOCHook = [self](const QString& title, const QString& message) {
        return self && self->popupbgpanel_->popupOC(title, message);
    };
    PopupOC2Hook
        = [self](const QString& title, const QString& message, const QString& first, const QString& second) {
              return self && self->popupbgpanel_->popupOC2(title, message, first, second);
          };
    PopupPINHook = [self](const QString& title, const QString& pin) {
        return self && self->popupbgpanel_->popupPIN(title, pin);
    };
    PopupMVCHook = [self](const QString& title, const QString& message, int code) {
        return self && self->popupbgpanel_->popupMVC(title, message, code);
    };
    PopupWindowHook = [self](QWidget* box, bool panelBackground, bool backgroundCloses, bool closeOthers) {
        if (self)
            self->windowpopupbgpanel_->popupWindow2(box, panelBackground, backgroundCloses, closeOthers);
    };
    ClosePopupWindowHook = [self](QWidget* box) {
        if (self)
            self->windowpopupbgpanel_->closepopupWindow2(box);
    };
    PlaySoundHook = [self](const QString& path) {
        if (!self)
            return;
        auto* player = self->findChild<QSoundEffect*>(QStringLiteral("soundplayer"));
        if (!player) {
            player = new QSoundEffect(self);
            player->setObjectName(QStringLiteral("soundplayer"));
        }
        player->setSource(QUrl::fromLocalFile(path));
        player->play();
    };
    WakeDisplayHook = [] {
        // Counts as user activity for the desktop's screen saver; no session bus, nothing.
        auto bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        bus.send(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
            QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
            QStringLiteral("SimulateUserActivity")));
    };
    BringAppToFrontHook = [self] {
        if (!self)
            return;
        if (self->isMinimized())
            self->showNormal();
        self->raise();
        self->activateWindow();
    };
}

void TMainForm::layoutMainPanel()
{
    const QRect r(QPoint(0, 0), mainPanel_->size());
    if (hostedLayout_)
        hostedLayout_->setGeometry(r);
    windowpopupbgpanel_->setGeometry(r);
    popupbgpanel_->setGeometry(r);
    windowpopupbgpanel_->relayout();
    popupbgpanel_->relayout();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == mainPanel_ && e->type() == QEvent::Resize)
        layoutMainPanel();
    if (watched == hostedLayout_ && e->type() == QEvent::Paint && !firstPaintLogged_) {
        firstPaintLogged_ = true;
        // Start-up measurements watch the log for this line.
        ::Log(QStringLiteral("Main.firstPagePainted"));
    }
    return QMainWindow::eventFilter(watched, e);
}

void TMainForm::FormActivate()
{
    if (setToWS && ws != fromQt(windowState())) {
        setWindowState(toQt(ws));
        setToWS = false;
    }
    if (setToWW) {
        setToWW = false;
        const QRect target(wwl, WWt, WWw, WWh);
        if (target.topLeft() != pos())
            move(target.topLeft());
        if (target.size() != size())
            resize(target.size());
    }
}

void TMainForm::showEvent(QShowEvent* e)
{
    if (firsttimestart)
        FormActivate();
    QMainWindow::showEvent(e);
    FormShow();
}

void TMainForm::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TMainForm::FormShow()
{
    if (firsttimestart) {
        firsttimestart = false;
        mainWindowShown = true;
    }
    menuBar()->hide();
    if (openFullscreen) {
        openFullscreen = false;
        QTimer::singleShot(250, this, [this] { StartFullScreenTimerTimer(); });
    }
}

void TMainForm::StartFullScreenTimerTimer()
{
    setToFullScreen(true);
}

void TMainForm::setToFullScreen(bool fs)
{
    fullScreenMode = fs;
    settingSize = true;
    if (windowState() == Qt::WindowNoState) {
        saveLeft = x();
        saveTop = y();
        saveWidth = width();
        saveHeight = height();
    }
    if (fs) {
        menuBar()->hide();
        setWindowState(Qt::WindowFullScreen);
    } else {
        setWindowState(Qt::WindowNoState);
        setGeometry(saveLeft, saveTop, saveWidth, saveHeight);
    }
    settingSize = false;
}

void TMainForm::HeaderClick()
{
    if (kioskMode)
        return;
    if (menuBar()->isVisible()) {
        menuBar()->hide();
        SetFocus();
    } else {
        menuBar()->show();
        menuBar()->setFocus();
    }
}

void TMainForm::StatusIconClicked()
{
    if (!kioskMode) {
        HeaderClick();
        return;
    }
    if (!fullScreenMode)
        return;
    QPointer<TMainForm> self(this);
    if (kioskPIN.isEmpty() || AskPIN(kioskPIN)) {
        if (self)
            self->setToFullScreen(false);
    }
}

bool TMainForm::registerPowerNotification(bool doRegister)
{
    if (!doRegister) {
        powerRegistered_ = false;
        return true;
    }
    return powerRegistered_;
}

void TMainForm::LayoutChanged() { }

void TMainForm::hostLayout(QWidget* layoutWidget)
{
    if (!layoutWidget)
        return;
    if (hostedLayout_ && hostedLayout_ != layoutWidget)
        hostedLayout_->removeEventFilter(this);
    hostedLayout_ = layoutWidget;
    layoutWidget->setParent(mainPanel_);
    layoutWidget->setGeometry(QRect(QPoint(0, 0), mainPanel_->size()));
    // The layers stay above every new page interface.
    layoutWidget->lower();
    layoutWidget->show();
    layoutWidget->installEventFilter(this);
    if (popupbgpanel_->isVisible())
        popupbgpanel_->raise();
    popupbgpanel_->closePopup(popupbgpanel_->loadingID);
    SetFocus();
}

void TMainForm::Log(const QString& s)
{
    memo1_->appendPlainText(s);
}

void TMainForm::SetFocus()
{
    if (!isVisible())
        return;
    raise();
    activateWindow();
}

QRect TMainForm::normalBounds() const
{
    return QRect(saveLeft, saveTop, saveWidth, saveHeight);
}

void TMainForm::shutdown()
{
    if (shuttingDown_)
        return;
    shuttingDown_ = true;
    ::Log(QStringLiteral("Main.shutdown"));
    // 1.
    appClosing = true;
    // Questions still waiting answer "no": nothing may wait on what is freed below.
    popupbgpanel_->cancelQuestions();
    // 6. The value store.
    SaveStatusCache();
    // Boxes of other windows go back to them before this window goes away.
    windowpopupbgpanel_->releaseAll();
    // 10.
    CloseLogFile();
    shutdownDone_ = true;
}

void TMainForm::shutdownAndQuit()
{
    shutdown();
    closeForced_ = true;
    if (quit_)
        quit_();
    else
        QCoreApplication::exit(0);
}

void TMainForm::closeEvent(QCloseEvent* e)
{
    // A kiosk cannot be closed from the window system; signals and session end still shut down.
    if (kioskMode && !closeForced_) {
        e->ignore();
        return;
    }
    shutdown();
    e->accept();
}

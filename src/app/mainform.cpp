#include "app/mainform.h"

#include "app/dialoggeometry.h"
#include "app/functionwindows.h"
#include "app/maindialogs.h"
#include "base/clock.h"
#include "base/languages.h"
#include "base/localimages.h"
#include "base/log.h"
#include "base/modulestate.h"
#include "base/valuestore.h"
#include "controller/mivo.h"
#include "link/connectorapi.h"
#include "link/settings.h"
#include "model/pagecomponent.h"
#include "pages/design.h"
#include "pages/layout.h"
#include "pages/scrollboxfix.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSoundEffect>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kDesignWidth = 886;
constexpr int kStartHeight = 800;
constexpr int kFrameKnownMs = 300;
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

// The window state kept in the settings file: 0 normal, 1 minimised, 2 maximised, 9 full screen.
StartWindowState fromSaved(int winState)
{
    switch (winState) {
    case 1:
        return StartWindowState::Minimized;
    case 2:
        return StartWindowState::Maximized;
    default:
        return StartWindowState::Normal;
    }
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
    : words_(std::make_unique<TzarvoLanguages>())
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
    windowpopupbgpanel_ = new TSubWindowLayer(design_.theme(), mainPanel_);
    popupbgpanel_ = new TDialogLayer(*words_, design_.theme(), mainPanel_);
    mainDialogs_ = std::make_unique<TMainDialogs>(
        this, popupbgpanel_, windowpopupbgpanel_, [this] { return userWindowInFront(); });
    dialogs_ = options.dialogs ? options.dialogs : mainDialogs_.get();
    desktop_ = options.desktop ? options.desktop : mainDialogs_.get();
    windowpopupbgpanel_->dialogLayer = popupbgpanel_;
    popupbgpanel_->windowSize = [this] { return size(); };

    // 2. Suspend and resume notifications, when the system offers them.
    registerPowerNotification(true);
    // 3. The offered languages come with the languages object.
    // 4.
    setToWS = false;
    resize(kDesignWidth, kStartHeight);
    autoHiding = false;
    // 6. The base layer: data folder, image folder, value store, version; the theme's fonts.
    InitZarvoBase();
    design_.applyDesign();
    // 7.
    OpenLogFile(DataFolder + QStringLiteral("log.txt"));
    // The value store was read before the log opened.
    if (const QString problem = StatusCacheLoadProblem(); !problem.isEmpty())
        ::Log(problem);
    // 8.
    settingSize = false;
    // 9. The system language, "en" without a table for it.
    words_->chooseAtStart();
    // 10. The menu bar stays hidden until asked for.
    menuBar()->hide();

    // 13, 14. The controller object and the image cache.
    createController(options);
    // 15.
    ws = fromQt(windowState());
    // 16. A settings file that cannot be read leaves the controller's defaults.
    mivo_->loadSettings(TMivo::settingsFilePath());
    // 17.
    if (TzarvoSettings* acc = mivo_->currentAccount())
        design_.setDesign(acc->designType, acc->designColorScheme, acc->autoDarkMode, nullptr);
    // 18.
    menuBar()->hide();
    // 19. The saved bounds; a saved left edge below 0 leaves the window where the platform puts it,
    // and so does a saved window without area, which would open invisible.
    openFullscreen = false;
    const TzarvoAppSettings& saved = mivo_->appSettings();
    if (saved.WinLeft >= 0 && saved.WinWidth > 0 && saved.WinHeight > 0) {
        settingSize = true;
        setGeometry(saved.WinLeft, saved.WinTop, saved.WinWidth, saved.WinHeight);
        settingSize = false;
        if (saved.WinState == 9)
            openFullscreen = true;
        else
            ws = fromSaved(saved.WinState);
    } else {
        // The design size with a title bar is taller than many laptop screens.
        fitToScreen(dialoggeometry::kTypicalWindowFrame);
        defaultBounds_ = geometry();
    }
    rememberBounds();
    // 20.
    mivo_->setActive(true);
    images_->Load();
    images_->tryLoadNextImage();
    // 21.
    mivo_->onLog = [this](const QString& text) { Log(text); };
    // 22. The page interface from the caches (hosted by LayoutChanged).
    mivo_->loadLayout();
    // 23.
    mivo_->Reconnect();

    // 24.
    kioskMode_ = false;
    kioskPIN.clear();
    wwl = geometry().x();
    WWt = geometry().y();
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
        kioskMode_ = true;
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
    parts_ = std::make_unique<TMainParts>(*this, options.parts);
}

TMainForm::~TMainForm()
{
    shutdown();
    parts_.reset();
    // The cells' pop-ups send through the controller object: they go before it.
    if (pageUI_)
        pageUI_->popups().clear();
    mivo_.reset();
    images_.reset();
}

void TMainForm::setFunctionWindows(TFunctionWindows* windows)
{
    functionWindows_ = windows;
    if (parts_)
        parts_->setFunctionWindows(windows);
    windowpopupbgpanel_->closeInner = [this](QWidget* hosted) {
        IHostedWindow* owner = functionWindows_ ? functionWindows_->ownerOfBox(hosted) : nullptr;
        return owner && owner->closeInnerPanel();
    };
    windowpopupbgpanel_->escapeInner = [this](QWidget* hosted) {
        IHostedWindow* owner = functionWindows_ ? functionWindows_->ownerOfBox(hosted) : nullptr;
        return owner && owner->escapePressed();
    };
}

void TMainForm::escapePressed()
{
    if (popupbgpanel_->handleKey(Qt::Key_Escape))
        return;
    windowpopupbgpanel_->escapePressed();
}

void TMainForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        escapePressed();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void TMainForm::createController(const MainFormOptions& options)
{
    pageParts_ = std::make_unique<TzarvoPageParts>();
    if (options.pageParts)
        options.pageParts(*pageParts_);
    const TzarvoDialogServices ui {*dialogs_, *desktop_};
    mivo_ = options.makeController ? options.makeController(this, ui, *words_, design_.theme())
                                   : MakeMivo(this, ui, *words_, options.linkConfig, design_.theme());
    IzarvoStatisticsRegistry* statistics = nullptr;
    if (pageParts_->makeStatistics) {
        std::unique_ptr<IzarvoStatisticsRegistry> registry = pageParts_->makeStatistics(*mivo_);
        statistics = registry.get();
        mivo_->setStatisticsRegistry(std::move(registry));
    }
    mivo_->editAppSettings().Lang = words_->currentCode();
    QPointer<TMainForm> self(this);
    mivo_->onLayoutChanged = [self] {
        if (self)
            self->LayoutChanged();
    };
    const auto hideLoading = [self] {
        if (self)
            self->popupbgpanel_->HideLoadingForm();
    };
    mivo_->onLoadProfileFailed = hideLoading;
    mivo_->onHideLoadingForm = hideLoading;
    mivo_->onShowLoadingForm = [self] {
        if (self)
            self->popupbgpanel_->ShowLoadingForm();
    };
    mivo_->onDesignChanged = [self] {
        if (self)
            self->design_.refreshStyleSheet();
    };
    // A code-entry dialog keeps the warnings that share its flag silent.
    popupbgpanel_->onCodeEntry = [self] {
        if (self && self->mivo_)
            self->mivo_->OtherWarning = true;
    };
    // 14. The pages draw the configuration's images the controller downloads.
    images_ = std::make_unique<TLocalImages>();
    mivo_->bindImageCache(*images_);
    // The pages, built on every configuration the controller takes.
    pageUI_ = std::make_unique<TPageUI>(*mivo_, *dialogs_, *desktop_, *words_, *this, *pageParts_, statistics,
        *images_, bool(options.pageParts), design_.theme());
    mivo_->layoutFactory = [ui = pageUI_.get()](QObject* owner, TzarvoPageComponent* tree,
                               TzarvoFrameData* frames) { return ui->makeLayout(owner, tree, frames); };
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
        // Only what differs is applied: a window the platform placed keeps its place.
        const QRect target(wwl, WWt, WWw, WWh);
        if (target.topLeft() != geometry().topLeft())
            setGeometry(target);
        else if (target.size() != size())
            resize(target.size());
    }
    // The connection leaves its background pace.
    if (mivo_ && mivo_->zarvoConnector)
        mivo_->zarvoConnector->setBackground(false);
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

void TMainForm::endFullScreen()
{
    if (pageUI_)
        pageUI_->fullScreen().exitFullScreen();
}

void TMainForm::FormShow()
{
    if (firsttimestart) {
        if (parts_)
            parts_->firstShow();
        firsttimestart = false;
        mainWindowShown = true;
        // The window manager's frame is known once the window is up.
        TzTimer::singleShot(kFrameKnownMs, this, [this] { keepFrameOnScreen(); });
    }
    menuBar()->hide();
    if (openFullscreen) {
        openFullscreen = false;
        TzTimer::singleShot(250, this, [this] { StartFullScreenTimerTimer(); });
    }
    if (parts_)
        parts_->shown();
}

void TMainForm::fitToScreen(const QMargins& frame)
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    settingSize = true;
    setGeometry(dialoggeometry::fitClientRect(size(), frame, s->availableGeometry()));
    settingSize = false;
}

void TMainForm::keepFrameOnScreen()
{
    // Only the default bounds rest on a guess of the frame; bounds that were saved, asked for or
    // changed since stay as they are, and so do full screen, parked and maximised windows.
    if (!defaultBounds_ || geometry() != *defaultBounds_ || windowState() != Qt::WindowNoState
        || fullScreenMode_ || autoHiding || !isVisible())
        return;
    const QScreen* s = screen();
    if (!s || s->availableGeometry().contains(frameGeometry()))
        return;
    const QRect g = geometry();
    const QRect f = frameGeometry();
    fitToScreen(
        QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()));
    rememberBounds();
}

void TMainForm::StartFullScreenTimerTimer()
{
    setToFullScreen(true);
}

void TMainForm::setToFullScreen(bool fs)
{
    fullScreenMode_ = fs;
    settingSize = true;
    if (windowState() == Qt::WindowNoState)
        rememberBounds();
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
    if (kioskMode_)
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
    if (!kioskMode_) {
        HeaderClick();
        return;
    }
    if (!fullScreenMode_)
        return;
    QPointer<TMainForm> self(this);
    if (kioskPIN.isEmpty() || dialogs_->askPIN(*words_, kioskPIN)) {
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

void TMainForm::LayoutChanged()
{
    if (!mivo_ || !mivo_->layout)
        return;
    hostLayout(qobject_cast<QWidget*>(mivo_->layout->layoutObject()));
    if (images_)
        images_->tryLoadNextImage();
    if (parts_)
        parts_->layoutChanged();
}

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
    if (auto* l = qobject_cast<TzarvoLayout*>(layoutWidget)) {
        QPointer<TMainForm> self(this);
        l->askAbout = [self](QObject* subject, const QString& message) {
            if (!self)
                return false;
            self->popupbgpanel_->setNextQuestionSubject(subject);
            const bool yes = self->dialogs_->confirmQuestion(*self->words_, message);
            if (self)
                self->popupbgpanel_->setNextQuestionSubject(nullptr);
            return yes;
        };
    }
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
    if (parts_)
        parts_->focused();
    if (!isVisible() || userWindowInFront())
        return;
    raise();
    activateWindow();
}

bool TMainForm::userWindowInFront() const
{
    const auto topLevels = QApplication::topLevelWidgets();
    return std::any_of(topLevels.begin(), topLevels.end(), [this](const QWidget* w) {
        const Qt::WindowType type = w->windowType();
        return w != this && w->isVisible() && !w->isMinimized()
            && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool);
    });
}

void TMainForm::rememberBounds()
{
    const QRect g = geometry();
    saveLeft = g.x();
    saveTop = g.y();
    saveWidth = g.width();
    saveHeight = g.height();
}

void TMainForm::rememberNormalBounds()
{
    if (settingSize || fullScreenMode_ || autoHiding || windowState() != Qt::WindowNoState || !isVisible())
        return;
    rememberBounds();
}

void TMainForm::moveEvent(QMoveEvent* e)
{
    QMainWindow::moveEvent(e);
    rememberNormalBounds();
}

void TMainForm::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    rememberNormalBounds();
}

void TMainForm::shutdown()
{
    if (shuttingDown_)
        return;
    shuttingDown_ = true;
    ::Log(QStringLiteral("Main.shutdown"));
    // 1. appClosing() answers true from here on.
    // Questions still waiting answer "no": nothing may wait on what is freed below.
    popupbgpanel_->cancelQuestions();
    // 2. Pages are told they hide.
    if (mivo_ && mivo_->layout) {
        if (auto* l = qobject_cast<TzarvoLayout*>(mivo_->layout->layoutObject()))
            l->appWillClose();
    }
    if (mivo_) {
        // 3.
        mivo_->setActive(false);
        // 4. Connection threads stopped and waited for, sockets closed.
        if (mivo_->zarvoConnector) {
            mivo_->zarvoConnector->Disconnect();
            mivo_->zarvoConnector->CloseCon();
        }
        // 5.
        mivo_->deleteLayout();
    }
    // 6. The value store.
    SaveStatusCache();
    if (mivo_) {
        // 7. Maximised and full-screen windows keep their normal bounds and come back full screen.
        TzarvoAppSettings& bounds = mivo_->editAppSettings();
        if (fullScreenMode_ || isMaximized() || isFullScreen()) {
            bounds.WinLeft = saveLeft;
            bounds.WinTop = saveTop;
            bounds.WinWidth = saveWidth;
            bounds.WinHeight = saveHeight;
            bounds.WinState = 9;
        } else {
            const QRect g = geometry();
            bounds.WinLeft = g.x();
            bounds.WinTop = g.y();
            bounds.WinWidth = g.width();
            bounds.WinHeight = g.height();
            bounds.WinState = isMinimized() ? 1 : 0;
        }
        // 8. Written through a temporary file and a rename.
        mivo_->saveSettings(TMivo::settingsFilePath());
        // 9.
        mivo_->zarvoConnector.reset();
    }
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

void TMainForm::commitSessionData()
{
    if (shuttingDown_)
        return;
    SaveStatusCache();
    if (mivo_)
        mivo_->saveSettings(TMivo::settingsFilePath());
}

void TMainForm::closeEvent(QCloseEvent* e)
{
    // A kiosk cannot be closed from the window system; signals and session end still shut down.
    if (kioskMode_ && !closeForced_) {
        e->ignore();
        return;
    }
    shutdown();
    e->accept();
}

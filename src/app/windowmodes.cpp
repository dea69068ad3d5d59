/*
 * Runs the main window's full-screen, menu bar, auto-hide, snapping, idle and power behaviour from
 * one event filter on the whole application plus a few timers. The filter turns moves, resizes,
 * state changes, activation and keys into handler calls; the timers repeat or delay checks that no
 * single event settles. Parking is a round trip: AutoHide saves the bounds, moves the window off
 * its screen edge and sets autoHiding, and AutoShow undoes this from the saved bounds. While
 * autoHiding is set, the snapping and resize handlers leave position and saved bounds alone.
 * Controller, screen and foreground state are reached through hooks, so setHooks must run before
 * anything else.
 */
#include "app/windowmodes.h"

#include "app/mainform.h"
#include "base/clock.h"
#include "base/delayedtask.h"
#include "base/localimages.h"
#include "controller/mivo.h"
#include "link/connectorapi.h"
#include "link/settings.h"
#include "model/theme.h"
#include "pages/pageheader.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>
#include <QtMath>

#include "base/modulestate.h"

namespace {

// An edge closer than this snaps onto the screen's edge.
constexpr int kSnapDistance = 50;
// Without a valid account the pages return after this many idle seconds.
constexpr int kDefaultReturnSeconds = 60;
// With a return time below 1 s: this long after the application went to the background.
constexpr qint64 kBackgroundReturnSeconds = 30;
// A parked window comes back no earlier than this after parking.
constexpr qint64 kMinParkedMs = 1000;

QToolButton* makeFSButton(QWidget* parent, const QString& picture, const char* name)
{
    // The button starts hidden, and UpdateFSButtons decides when it shows. It takes no focus, so a
    // click leaves the focus in the page. If the picture is missing the button still works, just
    // without an icon.
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    const QImage image = TLocalImages::getResourceImage(picture);
    if (!image.isNull())
        b->setIcon(QIcon(QPixmap::fromImage(image)));
    b->hide();
    return b;
}

} // namespace

// --- rules ---

Parking ParkedBounds(const QRect& window, const QRect& screen)
{
    // The edges are tested in the order top, left, right, bottom, and the first match wins: a
    // window in the top left corner slides up, not sideways. A window that touches no edge keeps
    // its bounds, and AutoHide then does not move it.
    Parking p;
    p.bounds = window;
    const int sl = screen.x();
    const int st = screen.y();
    const int sr = screen.x() + screen.width();
    const int sb = screen.y() + screen.height();
    // The match is exact to the pixel, so a window one pixel away from the edge does not park
    // there. SnappedPosition produces just such exact positions.
    if (window.y() == st) {
        p.edge = ParkEdge::Top;
        // Leaves a strip kParkedVisible pixels high on the screen: the bottom of the window ends
        // up that far below the screen's top.
        p.bounds.moveTop(st + kParkedVisible - window.height());
    } else if (window.x() == sl) {
        p.edge = ParkEdge::Left;
        p.bounds.moveLeft(sl + kParkedVisible - window.width());
    } else if (window.x() == sr - window.width()) {
        p.edge = ParkEdge::Right;
        p.bounds.moveLeft(sr - kParkedVisible);
    } else if (window.y() == sb - window.height()) {
        p.edge = ParkEdge::Bottom;
        p.bounds.moveTop(sb - kParkedVisible);
    }
    return p;
}

// Example on a 1920x1080 screen at the origin: an 800x600 window at (1100, 30) ends at 1900,
// beyond 1870, so left becomes 1120; 30 is below 50, so top becomes 0. The result is (1120, 0).
QPoint SnappedPosition(const QRect& window, const QRect& screen)
{
    // Worked out relative to the screen's corner, so the rules also hold on a second screen whose
    // origin is not 0, 0.
    int left = window.x() - screen.x();
    int top = window.y() - screen.y();
    if (left < kSnapDistance)
        left = 0;
    // Tested after the left edge, so the right edge wins when both are near: a window 1900 wide at
    // 10 on a 1920 screen first gets 0, then 20. A window wider than the screen gets a negative
    // left.
    if (left + window.width() > screen.width() - kSnapDistance)
        left = screen.width() - window.width();
    if (top < kSnapDistance)
        top = 0;
    if (top + window.height() > screen.height() - kSnapDistance)
        top = screen.height() - window.height();
    return {screen.x() + left, screen.y() + top};
}

FullScreenButtons FullScreenButtonRects(int windowWidth, double gsf)
{
    // With gsf 1 and a width of 1920 the side is 33 and the top 6, and the buttons start at 1880,
    // 1840 and 1800, which leaves 7 pixels between them.
    const int side = qRound(50.0 * gsf * 2.0 / 3.0);
    const int top = qRound(6.0 * gsf);
    const auto at
        = [&](double fromRight) { return QRect(qRound(windowWidth - fromRight * gsf), top, side, side); };
    return {at(40), at(80), at(120)};
}

TInactivity::TInactivity()
    : lastuseractive_(Clock().elapsedMs())
{
}

void TInactivity::UserActive()
{
    lastuseractive_ = Clock().elapsedMs();
}

// Needs regular calls, because a switch to the background is noticed only by comparing with the
// previous call. Without a limit nothing is ever due, but the foreground state is still followed.
bool TInactivity::tick(bool foregroundNow, std::optional<int> limitSecs)
{
    const qint64 now = Clock().elapsedMs();
    // Leaving the foreground starts the idle time anew, so the background wait counts from the
    // switch and not from the last input.
    if (previousActiveApplication_ && !foregroundNow)
        lastuseractive_ = now;
    bool due = false;
    if (limitSecs) {
        // Whole seconds, compared with "greater than": with a limit of 60, an idle time of 60.9 s
        // counts as 60 and is not yet due, while 61 s is.
        const qint64 idle = (now - lastuseractive_) / 1000;
        if (*limitSecs < 1)
            due = !previousActiveApplication_ && idle > kBackgroundReturnSeconds;
        else
            due = idle > *limitSecs;
        // Starts the count again, so the next return needs another full idle period instead of
        // coming on the next tick.
        if (due)
            lastuseractive_ = now;
    }
    previousActiveApplication_ = foregroundNow;
    return due;
}

// --- the main window's modes ---

TWindowModes::TWindowModes(TMainForm& form, Hooks hooks)
    : QObject(&form)
    , form_(form)
{
    // Comes first, because the handlers connected below call most hooks without testing whether
    // they are set.
    setHooks(std::move(hooks));
    inactivity_.UserActive();

    // Shown by a tap on a title or by Alt or F10, it must be able to hold the focus that keeps
    // it shown.
    menuBar_ = form_.menuBar();
    menuBar_->setFocusPolicy(Qt::StrongFocus);

    MinimizeWin_ = new QAction(QStringLiteral("Minimize"), &form_);
    MinimizeWin_->setObjectName(QStringLiteral("MinimizeWin"));
    MinimizeWin_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(MinimizeWin_, &QAction::triggered, this, &TWindowModes::MinimizeWinExecute);
    // The shortcut works through the window itself, whether or not a menu shows the action.
    form_.addAction(MinimizeWin_);

    FSCloseButton_ = makeFSButton(&form_, QStringLiteral("BBclose"), "FSCloseButton");
    FSNormButton_ = makeFSButton(&form_, QStringLiteral("BBnorm"), "FSNormButton");
    FSMinButton_ = makeFSButton(&form_, QStringLiteral("BBmin"), "FSMinButton");
    connect(FSCloseButton_, &QToolButton::clicked, this, &TWindowModes::FSCloseButtonClick);
    connect(FSNormButton_, &QToolButton::clicked, this, &TWindowModes::FSNormButtonClick);
    connect(FSMinButton_, &QToolButton::clicked, this, &TWindowModes::FSMinButtonClick);

    // The transparent cover of a parked window: it takes the mouse that brings the window back.
    hideR_ = new QWidget(&form_);
    hideR_->setObjectName(QStringLiteral("hideR"));
    // Without tracking, the cover would get move events only while a mouse button is held down.
    hideR_->setMouseTracking(true);
    hideR_->hide();

    // Only configured here; startTimers starts it.
    HideTimer_.setInterval(250);
    connect(&HideTimer_, &TzTimer::timeout, this, &TWindowModes::HideTimerTimer);
    MaximizeTimer_.setSingleShot(true);
    MaximizeTimer_.setInterval(50);
    connect(&MaximizeTimer_, &TzTimer::timeout, this, &TWindowModes::MaximizeTimerTimer);
    MenuTimer_.setInterval(1000);
    connect(&MenuTimer_, &TzTimer::timeout, this, &TWindowModes::MenuTimerTimer);
    MenuTimer_.start();
    inactiveTimer_.setInterval(5000);
    connect(&inactiveTimer_, &TzTimer::timeout, this, &TWindowModes::inactiveTimerTimer);
    inactiveTimer_.start();
    // Each move restarts this timer, so FormPaint runs once the window has rested for 200 ms and
    // does not pull at it during a drag.
    snapTimer_.setSingleShot(true);
    snapTimer_.setInterval(200);
    connect(&snapTimer_, &TzTimer::timeout, this, &TWindowModes::FormPaint);

    lastFullScreen_ = form_.fullScreenMode();
    lastPaintPos_ = form_.pos();
    // One filter on the application sees the window's own events and those of every widget in it.
    if (qApp) {
        qApp->installEventFilter(this);
        appFilter_ = true;
        if (auto* app = qobject_cast<QApplication*>(qApp))
            connect(app, &QApplication::focusChanged, this, [this] { FormFocusChanged(); });
    }
}

void TWindowModes::setHooks(Hooks hooks)
{
    // Replaces the whole set, then fills the gaps with defaults. changeKilledPhase and
    // returnToPage get no default, so their callers must test them before the call.
    hooks_ = std::move(hooks);
    if (!hooks_.controller)
        hooks_.controller = [this] { return form_.controller(); };
    if (!hooks_.isActiveApplication)
        hooks_.isActiveApplication
            = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    if (!hooks_.screenGeometry)
        hooks_.screenGeometry = [this] {
            QScreen* s = form_.screen() ? form_.screen() : QGuiApplication::primaryScreen();
            return s ? s->geometry() : QRect(0, 0, 1920, 1080);
        };
    if (!hooks_.softwareRendering)
        hooks_.softwareRendering = [] { return QCoreApplication::testAttribute(Qt::AA_UseSoftwareOpenGL); };
    if (!hooks_.hasLayout)
        hooks_.hasLayout = [this] { return mivo() && mivo()->layout; };
}

TWindowModes::~TWindowModes()
{
    if (appFilter_ && qApp)
        qApp->removeEventFilter(this);
}

// May return null, so callers test the result before using it.
TMivo* TWindowModes::mivo() const
{
    return hooks_.controller();
}

bool TWindowModes::inForeground() const
{
    return hooks_.isActiveApplication();
}

bool TWindowModes::normalState() const
{
    return (form_.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) == 0;
}

// Position and size with the window frame, as parking and snapping compare the outer edges with
// the screen. The saved bounds, in contrast, are those of the client area.
QRect TWindowModes::frameRect() const
{
    return QRect(form_.pos(), form_.frameGeometry().size());
}

// A null item is accepted. The check mark is more than display: AutoHide does not park the window
// while it is set.
void TWindowModes::setFullscreenMenuItem(QAction* item)
{
    fullscreenItem_ = item;
    if (item) {
        item->setCheckable(true);
        item->setChecked(form_.fullScreenMode());
    }
}

void TWindowModes::startTimers()
{
    HideTimer_.start();
}

// --- full screen ---

void TWindowModes::UpdateFSButtons()
{
    TMivo* m = mivo();
    const bool show = m && m->appSettings().FSButtons && !form_.kioskMode() && form_.fullScreenMode();
    for (QToolButton* b : {FSCloseButton_, FSNormButton_, FSMinButton_})
        b->setVisible(show);
    if (show)
        placeFSButtons();
    // Needed for the hidden case too, where it clears the room kept for the buttons. After
    // placeFSButtons it finds nothing changed and returns.
    reserveButtonRoom();
    // The pages follow the window's size by themselves; only a new page scale rebuilds them. A
    // rebuild restarts all they show (the demo's running time, camera streams, web pages).
    if (m && !qFuzzyCompare(form_.design().theme().scale(), double(m->appSettings().GSF))) {
        // The controller may be deleted during the 500 ms wait; the guard then turns the delayed
        // call into nothing.
        QPointer<TMivo> guard(m);
        // A demo keeps its pages: they are built again from memory, not from the caches.
        RunDelayed(500, [guard] {
            if (guard)
                guard->rescaleLayout();
        });
    }
}

void TWindowModes::reserveButtonRoom()
{
    // The connection icon and the titles keep clear of the window buttons.
    const QRect room = FSCloseButton_->isVisibleTo(&form_)
        ? FSCloseButton_->geometry().united(FSNormButton_->geometry()).united(FSMinButton_->geometry())
        : QRect();
    // An unchanged room costs no new header layout, which matters as this runs on each resize with
    // visible buttons.
    if (form_.property(kWindowTopRightReserve).toRect() == room)
        return;
    form_.setProperty(kWindowTopRightReserve, room);
    for (TzarvoPageHeader* h : form_.findChildren<TzarvoPageHeader*>())
        h->doLayout(nullptr);
}

void TWindowModes::placeFSButtons()
{
    TMivo* m = mivo();
    const double gsf = m ? double(m->appSettings().GSF) : 1.0;
    const FullScreenButtons r = FullScreenButtonRects(form_.width(), gsf);
    FSCloseButton_->setGeometry(r.close);
    FSNormButton_->setGeometry(r.norm);
    FSMinButton_->setGeometry(r.min);
    for (QToolButton* b : {FSCloseButton_, FSNormButton_, FSMinButton_}) {
        b->setIconSize(b->size());
        // Keeps the buttons above sibling widgets that were created or raised later.
        b->raise();
    }
    reserveButtonRoom();
}

void TWindowModes::FSCloseButtonClick()
{
    form_.close();
}

void TWindowModes::FSNormButtonClick()
{
    form_.setToFullScreen(false);
}

void TWindowModes::FSMinButtonClick()
{
    form_.setToFullScreen(false);
    // Full screen is left at once, but the window is minimized 750 ms later, not within the same
    // step.
    TzTimer::singleShot(750, this, [this] { Tominimize(); });
}

void TWindowModes::Tominimize()
{
    form_.showMinimized();
}

void TWindowModes::MinimizeWinExecute()
{
    // The shortcut stays registered in kiosk mode, so it has to be refused here.
    if (form_.kioskMode())
        return;
    form_.showMinimized();
}

void TWindowModes::FullscreenMenuClick(bool checked)
{
    form_.setToFullScreen(checked);
    // Called directly because the switch may bring no resize event; it places the buttons and
    // starts the maximize check.
    FormResize();
}

void TWindowModes::MaximizeTimerTimer()
{
    MaximizeTimer_.stop();
    // Turns a maximized window into a full-screen one. The state is read when the timer fires, 50
    // ms after the last resize or state change, so a window restored in the meantime is left
    // alone.
    if ((form_.windowState() & Qt::WindowMaximized) && !form_.fullScreenMode())
        form_.setToFullScreen(true);
}

// --- menu bar ---

bool TWindowModes::FormKeyDown(int key)
{
    // F10 is consumed, while Alt is passed on after showing the bar. In kiosk mode neither shows
    // it.
    if (key == Qt::Key_Alt || key == Qt::Key_F10) {
        if (form_.kioskMode())
            return false;
        menuBar_->show();
        menuBar_->setFocus();
        return key == Qt::Key_F10;
    }
    if (key == Qt::Key_Escape) {
        form_.escapePressed();
        return true;
    }
    return false;
}

// The bar counts as used while it or a child has the focus, while a menu is open, or while one of
// its titles is active. An open menu is a window of its own, so the focus test alone would miss
// it.
bool TWindowModes::menuBarInUse() const
{
    QMenuBar* mb = menuBar_;
    if (!mb)
        return false;
    QWidget* f = QApplication::focusWidget();
    if (f && (f == mb || mb->isAncestorOf(f)))
        return true;
    // An open menu of the bar.
    if (qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        return true;
    return mb->activeAction() != nullptr;
}

void TWindowModes::MenuTimerTimer()
{
    // Catches the cases in which use of the bar ends without a focus change.
    if (menuBar_ && menuBar_->isVisible() && !menuBarInUse())
        hideMenuBar();
}

void TWindowModes::FormFocusChanged()
{
    // The window going away hands its focus on: nothing to do then.
    if (form_.appClosing() || !menuBar_ || !menuBar_->isVisible())
        return;
    if (form_.kioskMode() || !menuBarInUse())
        hideMenuBar();
}

void TWindowModes::hideMenuBar()
{
    if (menuBar_)
        menuBar_->hide();
}

void TWindowModes::UserAction()
{
    hideMenuBar();
}

// --- auto-hide ---

bool TWindowModes::covered() const
{
    return hideR_->isVisible();
}

void TWindowModes::showCover()
{
    hideR_->setGeometry(form_.rect());
    hideR_->show();
    hideR_->raise();
}

void TWindowModes::removeCover()
{
    if (hideR_->isVisible())
        hideR_->hide();
}

void TWindowModes::HideTimerTimer()
{
    TMivo* m = mivo();
    if (!m || !m->appSettings().autohide) {
        removeCover();
        return;
    }
    // While parked the cover must stay, since it takes the mouse that brings the window back.
    if (form_.autoHiding)
        return;
    removeCover();
    // Parks a window that lost the foreground without FormDeactivate doing so, for instance when
    // auto-hide was switched on later. A pending maximize check is awaited first.
    if (normalState() && !maximizeCheckPending() && !inForeground())
        AutoHide();
}

void TWindowModes::FormDeactivate()
{
    // Activation may just have moved to another window of this application, such as a dialog; that
    // is no move to the background.
    if (inForeground() || form_.appClosing())
        return;
    TMivo* m = mivo();
    if (m && m->zarvoConnector)
        m->zarvoConnector->setBackground(true);
    if (m && m->appSettings().autohide)
        AutoHide();
}

void TWindowModes::FormActivated()
{
    TMivo* m = mivo();
    if (m && m->zarvoConnector)
        m->zarvoConnector->setBackground(false);
    if (form_.autoHiding)
        scheduleAutoShow();
}

void TWindowModes::saveBounds()
{
    const QRect g = form_.geometry();
    form_.saveLeft = g.x();
    form_.saveTop = g.y();
    form_.saveWidth = g.width();
    form_.saveHeight = g.height();
}

void TWindowModes::AutoHide()
{
    if (form_.autoHiding || (fullscreenItem_ && fullscreenItem_->isChecked())
        || (form_.windowState() & Qt::WindowFullScreen))
        return;
    timeautoshow = Clock().elapsedMs();
    showCover();
    // Must precede the move, as AutoShow restores exactly these bounds.
    saveBounds();
    const Parking p = ParkedBounds(frameRect(), hooks_.screenGeometry());
    if (p.edge == ParkEdge::None)
        return;
    // Keeps the remaining strip above other windows, where the mouse can reach it.
    setStayOnTop(true);
    // Set before the move: otherwise the move event would lead FormPaint to snap the window back
    // and to save the parked position.
    form_.autoHiding = true;
    form_.move(p.bounds.topLeft());
    // Taken again after the move, so the minimum parked time counts from the moment the window is
    // in place.
    timeautoshow = Clock().elapsedMs();
}

void TWindowModes::AutoShow()
{
    // A call that comes too early is dropped, not postponed. A mouse entering 600 ms after parking
    // leads to a call at 850 ms, which does nothing; entering at 800 ms gives 1050 ms and the
    // window returns.
    if (!form_.autoHiding || Clock().elapsedMs() - timeautoshow < kMinParkedMs)
        return;
    removeCover();
    form_.setGeometry(form_.saveLeft, form_.saveTop, form_.saveWidth, form_.saveHeight);
    setStayOnTop(false);
    // Cleared only after the geometry and flags are restored, so a resize on the way does not
    // overwrite the saved bounds.
    form_.autoHiding = false;
    form_.SetFocus();
}

void TWindowModes::scheduleAutoShow()
{
    // Mouse moves may queue several of these calls. The first that succeeds clears autoHiding, and
    // the rest return at once.
    QPointer<TWindowModes> self(this);
    RunDelayed(250, [self] {
        if (self)
            self->AutoShow();
    });
}

void TWindowModes::FormMouseMove()
{
    if (form_.autoHiding)
        scheduleAutoShow();
}

void TWindowModes::AlertReceived()
{
    // Skips the 250 ms delay of a mouse move, but the minimum parked time still applies.
    AutoShow();
}

void TWindowModes::setStayOnTop(bool flag)
{
    // Leaves early when the created window already has the flag, which avoids hiding and showing
    // it for nothing.
    if (form_.testAttribute(Qt::WA_WState_Created)
        && form_.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == flag)
        return;
    // Must be read before the flags change, as they hide the window; a window that was hidden
    // before stays hidden.
    const bool visible = form_.isVisible();
    form_.setWindowFlag(Qt::WindowStaysOnTopHint, flag);
    // Changing the flags hides a window.
    if (visible)
        form_.show();
}

// --- snapping and size ---

void TWindowModes::FormPaint()
{
    // Despite its name this runs from snapTimer_ after a move. Snapping moves the window and so
    // starts the timer again; this test ends that second round.
    if (form_.pos() == lastPaintPos_)
        return;
    if (form_.autoHiding)
        return;
    const bool normal = normalState() && !form_.fullScreenMode();
    QPoint at = form_.pos();
    TMivo* m = mivo();
    if (m && m->appSettings().autosnap && normal) {
        const QPoint p = SnappedPosition(frameRect(), hooks_.screenGeometry());
        if (p != at) {
            form_.move(p);
            at = p;
        }
    }
    if (normal) {
        lastPaintPos_ = at;
        // Adds the frame's offset to get the client position. With a frame 8 pixels wide on the
        // left and 31 high on top, a window at (0, 0) is saved as (8, 31), which setGeometry puts
        // back in the same place.
        const QPoint client = at + (form_.geometry().topLeft() - form_.pos());
        form_.saveLeft = client.x();
        form_.saveTop = client.y();
    }
}

void TWindowModes::FormResize()
{
    inactivity_.UserActive();
    if (hideR_->isVisible())
        hideR_->setGeometry(form_.rect());
    if (FSCloseButton_->isVisible())
        placeFSButtons();
    // While settingSize is set, a resize neither changes the saved bounds nor starts the maximize
    // check.
    if (form_.settingSize)
        return;
    if (normalState() && !form_.fullScreenMode() && !form_.autoHiding && form_.x() > 0)
        saveBounds();
    MaximizeTimer_.start();
}

// --- inactivity ---

void TWindowModes::UserActive()
{
    inactivity_.UserActive();
}

void TWindowModes::inactiveTimerTimer()
{
    TMivo* m = mivo();
    std::optional<int> limit;
    TzarvoSettings* acc = nullptr;
    if (m) {
        acc = m->currentAccount();
        limit = acc ? acc->returnToPageTime : kDefaultReturnSeconds;
    }
    // Called on each firing, even when no return could follow, because tick keeps track of the
    // foreground state between calls.
    if (!inactivity_.tick(inForeground(), limit))
        return;
    // A negative returnToPage switches the return off; 0 is a valid value.
    if (acc && acc->returnToPage >= 0 && hooks_.hasLayout() && hooks_.returnToPage)
        hooks_.returnToPage();
}

// --- suspend and resume ---

void TWindowModes::WMPowerBroadcast(int event)
{
    form_.Log(QStringLiteral("PBC: %1 0").arg(event));
    TMivo* m = mivo();
    // Events 4 and 5 deactivate and disconnect the controller, and 6, 7 and 8 activate and
    // reconnect it. Other numbers are only logged.
    if (event == 4 || event == 5) {
        // Runs before the controller is deactivated, and only when software rendering is on and a
        // layout exists.
        if (hooks_.softwareRendering() && hooks_.hasLayout() && hooks_.changeKilledPhase)
            hooks_.changeKilledPhase(true);
        if (m) {
            m->setActive(false);
            m->Disconnect();
        }
    } else if (event == 6 || event == 7 || event == 8) {
        if (hooks_.softwareRendering() && hooks_.hasLayout() && hooks_.changeKilledPhase)
            hooks_.changeKilledPhase(false);
        if (m) {
            m->setActive(true);
            m->Reconnect();
        }
    }
}

// --- events ---

bool TWindowModes::insideForm(QObject* o) const
{
    auto* w = qobject_cast<QWidget*>(o);
    // Menus and dialogs that are windows of their own do not count as inside; the main window
    // itself does.
    return w && w->window() == &form_;
}

bool TWindowModes::eventFilter(QObject* watched, QEvent* e)
{
    // After the shut-down the window only goes away.
    if (form_.appClosing())
        return false;
    if (watched == &form_) {
        switch (e->type()) {
        case QEvent::Move:
            // Restarts the wait, so a drag with many moves leads to one check at its end.
            snapTimer_.start();
            break;
        case QEvent::Resize:
            FormResize();
            break;
        case QEvent::Show:
            UserActive();
            break;
        case QEvent::WindowStateChange:
            // Maximising may not resize (a window already as large as the screen).
            if (form_.windowState() & Qt::WindowMaximized)
                MaximizeTimer_.start();
            // Minimizing and maximizing send this event too, so the buttons and the menu item are
            // updated only when the full-screen mode really changed.
            if (form_.fullScreenMode() != lastFullScreen_) {
                lastFullScreen_ = form_.fullScreenMode();
                if (fullscreenItem_)
                    fullscreenItem_->setChecked(form_.fullScreenMode());
                removeCover();
                UpdateFSButtons();
            }
            break;
        case QEvent::ActivationChange:
            if (form_.isActiveWindow())
                FormActivated();
            else
                FormDeactivate();
            break;
        case QEvent::Enter:
            FormMouseMove();
            break;
        case QEvent::KeyPress: {
            // The window's own turn: no widget inside took the key.
            auto* k = static_cast<QKeyEvent*>(e);
            UserActive();
            // Dialogs come before FormKeyDown, so Esc closes a shown dialog before it reaches the
            // sub-windows or a page.
            if (form_.dialogs()->handleKey(k->key()))
                return true;
            // Ignoring repeats means that holding Esc down acts once instead of closing one thing
            // after another.
            if (!k->isAutoRepeat() && FormKeyDown(k->key()))
                return true;
            break;
        }
        default:
            break;
        }
        return false;
    }
    if (watched == hideR_ && (e->type() == QEvent::MouseMove || e->type() == QEvent::Enter)) {
        FormMouseMove();
        return false;
    }
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        if (insideForm(watched)) {
            UserActive();
            QWidget* panel = form_.MainPanel();
            auto* w = static_cast<QWidget*>(watched);
            // Only a press in the main panel hides the menu bar. A press on the bar itself must
            // leave it, or its menus could not be used.
            if (panel && (w == panel || panel->isAncestorOf(w)))
                hideMenuBar();
        }
        break;
    case QEvent::KeyPress:
        if (insideForm(watched)) {
            UserActive();
            // A shown dialog takes Esc and Enter, wherever the focus was left (the menu bar, an
            // edit of the window beneath it).
            if (form_.dialogs()->handleKey(static_cast<QKeyEvent*>(e)->key()))
                return true;
        }
        break;
    case QEvent::Wheel:
        // Presses, keys and the wheel count as activity here; plain mouse movement does not
        // restart the idle time.
        if (insideForm(watched))
            UserActive();
        break;
    default:
        break;
    }
    return false;
}

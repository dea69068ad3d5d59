/*
 * Makes the menu bar, decides which items are usable and opens the function windows behind them. A
 * request comes from a menu item or, as a number, through GotoMenu; it then hides the web cells
 * where needed, asks for the PIN and hosts the window in the sub-window layer or runs it modally.
 * When a window is finished, a report method closes its box a little later, gives the focus back
 * and may show the web cells again. Calls that can run the event loop may free these menus, so a
 * QPointer to them is checked afterwards. The settings report does the most: it may change the
 * account and reload the layout.
 */
#include "app/menus.h"

#include "app/accountswitch.h"
#include "app/discovery.h"
#include "app/mainform.h"
#include "app/powermonitor.h"
#include "app/windowmodes.h"
#include "base/delayedtask.h"
#include "base/languages.h"
#include "base/localimages.h"
#include "base/log.h"
#include "base/modulestate.h"
#include "controller/mivo.h"
#include "link/settings.h"
#include "pages/design.h"
#include "pages/layout.h"
#include "pages/scrollboxfix.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>

namespace {

QString ls(const TzarvoLanguages& words, const char* key)
{
    return words.text(QString::fromLatin1(key));
}

struct ItemText {
    MenuItem item;
    const char* key; // translation key; none: the caption stays
};

// The caption keys of the items; the demo items get theirs when the menu opens.
constexpr ItemText kItemKeys[] = {
    {MenuItem::About, "About"},
    {MenuItem::CleanScreen, "ScreenClean"},
    {MenuItem::Quit, nullptr},
    {MenuItem::Fullscreen, "Fullscreen"},
    {MenuItem::AlertLog, "Alerts log"},
    {MenuItem::KNXenable, "Enable remote KNX access"},
    {MenuItem::KNXdisable, "Disable remote KNX access"},
    {MenuItem::DeviceFirmware, "Update device firmware"},
    {MenuItem::ReloadProfile, "Reload profile"},
    {MenuItem::GeneralSettings, "Open settings"},
    {MenuItem::StyleSettings, "DesignStyle"},
    {MenuItem::Scenarios, "Scenarios"},
    {MenuItem::Schedulers, "Scheduler"},
    {MenuItem::Simulation, "Presence simulation"},
    {MenuItem::PWR, "PWR"},
    {MenuItem::SonosAuth, "Link your Sonos account"},
};

// Until the screen-cleaning window is built, its stand-in must not lock the screen: a tap or
// a key anywhere on it ends it.
class StandInCloser : public QObject {
public:
    // Owned by the window and gone with it. The object name is what ShowCleanScreen looks for, so
    // that a second showing does not add another closer.
    explicit StandInCloser(QWidget* window)
        : QObject(window)
        , window_(window)
    {
        setObjectName(QStringLiteral("standInCloser"));
        // Installed on the application, so presses on child widgets of the window are seen too,
        // not just those on the window itself.
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::KeyPress)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == window_ || window_->isAncestorOf(w)))
            window_->hide();
        // The press is passed on even when it has hidden the window.
        return false;
    }

private:
    QWidget* window_;
};

// Ends the modal loop when the window goes.
class ModalWatch : public QObject {
public:
    // Lives on the stack beside the loop it refers to and must not outlast it.
    explicit ModalWatch(QEventLoop& loop)
        : loop_(loop)
    {
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // A window put away with hide() gets no close event, so both kinds are watched; a second
        // quit does no harm.
        if (e->type() == QEvent::Hide || e->type() == QEvent::Close)
            loop_.quit();
        return false;
    }

private:
    QEventLoop& loop_;
};

// Keyboard use of the menu bar once it has the focus (Alt or F10): the first menu is
// highlighted, Left and Right move along the menus, Down, Up, Enter or Space open the
// highlighted one on its first usable item (inside a menu the arrows move through the items and
// on to the neighbouring menus), and Esc hides the bar again.
class MenuBarKeys : public QObject {
public:
    // The bar owns this filter, so it is made with new and not kept. The leave callback is run on
    // Esc and has to hide the bar and move the focus.
    MenuBarKeys(QMenuBar* bar, std::function<void()> leave)
        : QObject(bar)
        , bar_(bar)
        , leave_(std::move(leave))
    {
        bar->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != bar_)
            return false;
        if (e->type() == QEvent::FocusIn) {
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            // A click picks its own entry, and an entry already active is kept; just keyboard or
            // programmatic focus marks the first menu.
            if (reason != Qt::MouseFocusReason && !bar_->activeAction())
                highlight(firstMenu());
            return false;
        }
        // While a menu is open the keys belong to it, so this filter steps aside.
        if (e->type() != QEvent::KeyPress || QApplication::activePopupWidget())
            return false;
        switch (static_cast<QKeyEvent*>(e)->key()) {
        case Qt::Key_Escape:
            leave_();
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (bar_->activeAction())
                return false; // the bar moves along its menus itself
            highlight(firstMenu());
            return true;
        case Qt::Key_Down:
        case Qt::Key_Up:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // Without a highlighted entry the first usable menu opens. If there is none, open()
            // gets null and the key is swallowed without effect.
            open(bar_->activeAction() ? bar_->activeAction() : firstMenu());
            return true;
        default:
            return false;
        }
    }

private:
    // Hidden and disabled menus are passed over. Null when none is left, which highlight and open
    // both accept.
    QAction* firstMenu() const
    {
        for (QAction* a : bar_->actions())
            if (a->isVisible() && a->isEnabled() && a->menu())
                return a;
        return nullptr;
    }
    // The bar highlights what the pointer rests on; without a menu opening, that is the only way
    // it offers to mark an entry.
    void highlight(QAction* a)
    {
        if (!a)
            return;
        const QPointF at = bar_->actionGeometry(a).center();
        // A move with no button pressed marks the entry. It is sent, not posted, so the event on
        // the stack is handled before this method returns.
        QMouseEvent hover(
            QEvent::MouseMove, at, bar_->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar_, &hover);
    }
    void open(QAction* a)
    {
        QMenu* menu = a ? a->menu() : nullptr;
        if (!menu)
            return;
        // Activating the entry on the bar opens its menu, so the item inside it is marked
        // afterwards.
        bar_->setActiveAction(a);
        for (QAction* item : menu->actions())
            if (item->isVisible() && item->isEnabled() && !item->isSeparator()) {
                // During a demo on a configured account, for example, the two KNX items are
                // disabled and a separator follows, so the Actions menu starts on the firmware
                // item.
                menu->setActiveAction(item);
                break;
            }
    }

    QMenuBar* bar_;
    std::function<void()> leave_;
};

// The windows the menus host in a sub-window: whether their opening hides the web cells, the
// controller flag that makes them ask for the setup PIN (none: they always ask), and whether
// they are part of the configuration menu.
struct HostedWindow {
    FunctionWindow window;
    bool hidesWebsites;
    // A pointer to member, not a value: the flag is read from the running controller's settings at
    // each opening, so a changed setting counts from the next one.
    bool TzarvoAppSettings::*pinFlag;
    bool configWindow;
};
const HostedWindow kHostedWindows[] = {
    {FunctionWindow::Scenarios, true, &TzarvoAppSettings::PINreqScene, false},
    {FunctionWindow::Scheduler, true, &TzarvoAppSettings::PINreqScheduler, false},
    {FunctionWindow::AlertLog, true, &TzarvoAppSettings::PINreqAlert, false},
    {FunctionWindow::Simulation, false, &TzarvoAppSettings::PINreqSimu, false},
    {FunctionWindow::PWR, false, &TzarvoAppSettings::PINreqPWR, false},
    {FunctionWindow::Style, true, &TzarvoAppSettings::PINreqStyle, true},
    {FunctionWindow::Settings, true, nullptr, true},
};

// Null for windows outside the table, such as About, which is shown modally; openHosted then
// refuses.
const HostedWindow* hostedWindow(FunctionWindow w)
{
    for (const HostedWindow& h : kHostedWindows)
        if (h.window == w)
            return &h;
    return nullptr;
}

} // namespace

// --- rules ---

bool AccountConfigured(const TzarvoSettings* a)
{
    // One of the two hosts is enough, but user name and password are both needed. A null account
    // counts as not configured.
    return a && (!a->LocalHost.isEmpty() || !a->RemoteHost.isEmpty()) && !a->Username.isEmpty()
        && !a->Password.isEmpty();
}

// Starts with everything on and switches off by rule, so About, Quit and the settings stay usable
// without an account. With a configured account and demo 2, the alert log, both KNX items, the
// profile reload, Simulation, PWR and Sonos are off, while Scenarios, Schedulers and the firmware
// update stay on.
MenuEnabling MenuEnablingFor(bool configured, int demo, bool deviceHasPWRSetup, bool mainConfigPWREnabled)
{
    MenuEnabling e;
    e.fill(true);
    // The item's enum value is its index in the array; updateMenu reads it back the same way.
    const auto set = [&e](MenuItem m, bool on) { e[std::size_t(m)] = on; };
    const bool controllerActions = configured && demo == 0;
    for (MenuItem m :
        {MenuItem::KNXdisable, MenuItem::KNXenable, MenuItem::ReloadProfile, MenuItem::AlertLog})
        set(m, controllerActions);
    // The firmware of no controller cannot be updated.
    set(MenuItem::DeviceFirmware, configured);
    // Tested before the demo, so a demo without a configured account does not open Scenarios or
    // Schedulers.
    if (!configured) {
        for (MenuItem m : {MenuItem::Scenarios, MenuItem::Schedulers, MenuItem::Simulation, MenuItem::PWR,
                 MenuItem::SonosAuth})
            set(m, false);
    } else if (demo != 0) {
        set(MenuItem::Scenarios, true);
        set(MenuItem::Schedulers, true);
        for (MenuItem m : {MenuItem::Simulation, MenuItem::PWR, MenuItem::SonosAuth})
            set(m, false);
    } else {
        set(MenuItem::PWR, deviceHasPWRSetup && mainConfigPWREnabled);
    }
    return e;
}

// Several numbers may share a target: 0, 1 and 9 all lead to the settings. A number without a
// case, such as 5, gives Nothing and is ignored.
MenuTarget GotoMenuTarget(int i)
{
    switch (i) {
    case 0:
    case 1:
    case 9:
        return MenuTarget::Settings;
    case 2:
        return MenuTarget::Scenarios;
    case 3:
        return MenuTarget::Schedulers;
    case 4:
        return MenuTarget::AlertLog;
    case 6:
        return MenuTarget::Simulation;
    case 21:
        return MenuTarget::CleanScreen;
    case 22:
        return MenuTarget::PWR;
    case -1:
        return MenuTarget::Close;
    default:
        return MenuTarget::Nothing;
    }
}

// Blocks the caller in a local event loop until the window is hidden, closed or destroyed.
// Anything may happen in that loop, including the end of the caller's own object, so callers have
// to check themselves afterwards.
void ShowModalWindow(TSubWindowLayer& layer, QWidget* window)
{
    if (!window)
        return;
    QEventLoop loop;
    ModalWatch watch(loop);
    QPointer<QWidget> w(window);
    // A window deleted outright may end without an event the watch can see. The loop is the
    // connection's context, so the connection ends with it.
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Inside the main window, in the frame of the other windows over the dimmed pages; stacked
    // over whatever window is open, which comes back when this one closes.
    layer.popupWindow2(window, true, false, false);
    // A window that is already gone or did not become visible would send nothing to end the loop,
    // and exec would not return.
    if (!w || !w->isVisible())
        return;
    window->installEventFilter(&watch);
    loop.exec();
    if (!w)
        return;
    w->removeEventFilter(&watch);
    // The window closed itself (its OK, Close or Esc): its place is given back.
    layer.closepopupWindow2(w);
}

// --- menus ---

TMainMenus* TMenusLink::get() const
{
    // Null once the menus are freed or the shut-down is done, so a window has to ask again for
    // each report and not keep the result.
    if (!menus_ || menus_->form_.shutdownDone())
        return nullptr;
    return menus_.data();
}

// Null makes the menus forget the windows; the opening methods then return without showing
// anything. Windows that do not implement IMenuWindow are left unbound.
void TMainMenus::setFunctionWindows(TFunctionWindows* windows)
{
    windows_ = windows;
    if (!windows)
        return;
    // Bound for as long as these menus live: the windows may be let go of after they were freed.
    for (FunctionWindow w : kFunctionWindowOrder)
        if (auto* m = dynamic_cast<IMenuWindow*>(windows->window(w)))
            m->bindMenus(this);
}

// Hooks left empty get working defaults, so a test can replace just some of them. The menus, items
// and connections are made next, and the texts come last because they are set on items that must
// already exist.
TMainMenus::TMainMenus(TMainForm& form, Hooks hooks)
    : QObject(&form)
    , form_(form)
    , hooks_(std::move(hooks))
{
    // Asked at each use instead of storing the pointer, so a controller that is gone reads as
    // null.
    if (!hooks_.controller)
        hooks_.controller = [this] { return form_.controller(); };
    if (!hooks_.showModal)
        hooks_.showModal = [this](QWidget* w) { ShowModalWindow(*form_.subWindows(), w); };
    if (!hooks_.screenGeometry)
        hooks_.screenGeometry = [this] {
            // Falls back to the primary screen, and without any screen to a fixed 1920 by 1080
            // area, so there is a usable rectangle in each case.
            QScreen* s = form_.screen() ? form_.screen() : QGuiApplication::primaryScreen();
            return s ? s->geometry() : QRect(0, 0, 1920, 1080);
        };

    QMenuBar* WinMenu = form_.menuBar();
    WinMenu->setObjectName(QStringLiteral("WinMenu"));
    zarvoMenu_ = WinMenu->addMenu(QStringLiteral("zarvo"));
    zarvoMenu_->setObjectName(QStringLiteral("zarvoMenu"));
    // The captions given here are provisional except for Quit: InitLanguage and zarvoMenuClick
    // replace the others before the constructor ends.
    addItem(zarvoMenu_, MenuItem::About, QStringLiteral("&About"), "AboutMenu");
    addItem(zarvoMenu_, MenuItem::CleanScreen, QStringLiteral("Clean Screen"), "CleanScreen");
    zarvoMenu_->addSeparator();
    addItem(zarvoMenu_, MenuItem::StartDemo1, QStringLiteral("Start demo 1"), "MenuStartDemo1");
    addItem(zarvoMenu_, MenuItem::StartDemo2, QStringLiteral("Start demo 2"), "MenuStartDemo2");
    addItem(zarvoMenu_, MenuItem::StartDemo3, QStringLiteral("Start demo 3"), "MenuStartDemo3");
    zarvoMenu_->addSeparator();
    QAction* quit = addItem(zarvoMenu_, MenuItem::Quit, QStringLiteral("Quit"), "QuitMenu");
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    ViewMenu_ = WinMenu->addMenu(QStringLiteral("View"));
    ViewMenu_->setObjectName(QStringLiteral("ViewMenu"));
    QAction* fullscreen
        = addItem(ViewMenu_, MenuItem::Fullscreen, QStringLiteral("Fullscreen"), "FullscreenMenu");
    fullscreen->setCheckable(true);
    addItem(ViewMenu_, MenuItem::AlertLog, QStringLiteral("Alerts log"), "AlertLogMenu");

    ActionsMenu_ = WinMenu->addMenu(QStringLiteral("Actions"));
    ActionsMenu_->setObjectName(QStringLiteral("ActionsMenu"));
    addItem(ActionsMenu_, MenuItem::KNXenable, QStringLiteral("KNX enable"), "KNXenableMenu");
    addItem(ActionsMenu_, MenuItem::KNXdisable, QStringLiteral("KNX disable"), "KNXdisableMenu");
    ActionsMenu_->addSeparator();
    addItem(ActionsMenu_, MenuItem::DeviceFirmware, QStringLiteral("Update device firmware"),
        "DeviceFirmwareMenu");
    addItem(ActionsMenu_, MenuItem::ReloadProfile, QStringLiteral("Reload profile"), "ReloadProfileMenu");

    SettingsMenu_ = WinMenu->addMenu(QStringLiteral("Settings"));
    SettingsMenu_->setObjectName(QStringLiteral("SettingsMenu"));
    addItem(
        SettingsMenu_, MenuItem::GeneralSettings, QStringLiteral("General settings"), "GeneralSettingsMenu");
    addItem(SettingsMenu_, MenuItem::StyleSettings, QStringLiteral("Style settings"), "StyleSettingsMenu");
    addItem(SettingsMenu_, MenuItem::Scenarios, QStringLiteral("Scenario"), "ScenariosMenu");
    addItem(SettingsMenu_, MenuItem::Schedulers, QStringLiteral("Scheduler"), "SchedulersMenu");
    addItem(SettingsMenu_, MenuItem::Simulation, QStringLiteral("SimulationMenu"), "SimulationMenu");
    addItem(SettingsMenu_, MenuItem::PWR, QStringLiteral("PWR"), "PWRmenu");
    addItem(SettingsMenu_, MenuItem::SonosAuth, QStringLiteral("Link sonos"), "SonosAuthMenu");

    // Drops the checked state that triggered carries. The full-screen item needs that state and is
    // therefore connected separately below.
    const auto on = [this](MenuItem m, void (TMainMenus::*handler)()) {
        connect(item(m), &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    on(MenuItem::About, &TMainMenus::AboutActionExecute);
    on(MenuItem::CleanScreen, &TMainMenus::CleanScreenActionExecute);
    on(MenuItem::Quit, &TMainMenus::QuitMenuClick);
    on(MenuItem::AlertLog, &TMainMenus::AlertLogMenuClick);
    on(MenuItem::KNXenable, &TMainMenus::KNXenableMenuClick);
    on(MenuItem::KNXdisable, &TMainMenus::KNXdisableMenuClick);
    on(MenuItem::DeviceFirmware, &TMainMenus::FirmwareUpdateActionExecute);
    on(MenuItem::ReloadProfile, &TMainMenus::ReloadProfileMenuClick);
    on(MenuItem::GeneralSettings, &TMainMenus::GeneralSettingsMenuClick);
    on(MenuItem::StyleSettings, &TMainMenus::StyleSettingsMenuClick);
    on(MenuItem::Scenarios, &TMainMenus::ScenariosMenuClick);
    on(MenuItem::Schedulers, &TMainMenus::SchedulersMenuClick);
    on(MenuItem::Simulation, &TMainMenus::SimulationMenuClick);
    on(MenuItem::PWR, &TMainMenus::PWRmenuClick);
    connect(item(MenuItem::SonosAuth), &QAction::triggered, this, [this] {
        hideMenuBar();
        // Called through a copy, so the function object lasts until its call ends even if the
        // menus are freed during it. The other optional hooks taken into a local work alike.
        if (auto link = hooks_.sonosAuth)
            link();
    });
    connect(fullscreen, &QAction::triggered, this, [this](bool checked) {
        hideMenuBar();
        if (auto chosen = hooks_.fullscreenChosen)
            chosen(checked);
    });
    for (int n = 1; n <= 3; ++n) {
        // Relies on the three demo items following each other in the enum: for n = 3 this is
        // StartDemo1 + 2.
        const auto m = MenuItem(int(MenuItem::StartDemo1) + n - 1);
        connect(item(m), &QAction::triggered, this, [this, n] { demoItemTriggered(n); });
    }
    // The demo captions depend on what is running, so they are renewed at each opening of the
    // menu.
    connect(zarvoMenu_, &QMenu::aboutToShow, this, &TMainMenus::zarvoMenuClick);
    new MenuBarKeys(WinMenu, [this] {
        hideMenuBar();
        form_.SetFocus();
    });
    // The shortcut works while the menu bar is hidden.
    form_.addAction(quit);
    QPointer<TMainMenus> self(this);
    form_.subWindows()->onChanged = [self] {
        if (self)
            self->websitesIfUncovered();
    };

    InitLanguage();
    zarvoMenuClick();
}

TMainMenus::~TMainMenus()
{
    // The sub-window layer must still exist here, so the menus have to go before it.
    form_.subWindows()->onChanged = nullptr;
}

TMivo* TMainMenus::mivo() const
{
    return hooks_.controller();
}

// Files the action under its enum value. updateMenu walks the whole array without a null test, so
// each MenuItem has to be added in the constructor.
QAction* TMainMenus::addItem(QMenu* menu, MenuItem m, const QString& caption, const char* name)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    items_[std::size_t(m)] = a;
    return a;
}

// Can be called again at any time; GeneralSettingsDone does so to bring the captions into a
// language chosen in the settings.
void TMainMenus::InitLanguage()
{
    for (const ItemText& t : kItemKeys) {
        if (t.key)
            item(t.item)->setText(ls(form_.languages(), t.key));
    }
    ViewMenu_->setTitle(ls(form_.languages(), "View"));
    ActionsMenu_->setTitle(ls(form_.languages(), "Actions"));
    SettingsMenu_->setTitle(ls(form_.languages(), "Settings"));
    zarvoMenuClick();
}

void TMainMenus::updateMenu()
{
    // Without a controller this works out as an unconfigured account and no demo, so the items for
    // windows that need neither stay on.
    TMivo* m = mivo();
    const TzarvoSettings* acc = m ? m->currentAccount() : nullptr;
    const MenuEnabling e = MenuEnablingFor(m && AccountConfigured(acc), m ? m->demo : 0,
        acc && acc->deviceHasPWRSetup, acc && acc->mainConfigPWREnabled);
    for (int i = 0; i < kMenuItemCount; ++i)
        items_[std::size_t(i)]->setEnabled(e[std::size_t(i)]);
}

// Keeps beside each caption whether it says End or Start. With demo 2 running, item 2 reads "End
// demo 2" and the other two offer a start.
void TMainMenus::zarvoMenuClick()
{
    TMivo* m = mivo();
    for (int n = 1; n <= 3; ++n) {
        const bool running = m && m->demo == n;
        demoItemStops_[std::size_t(n - 1)] = running;
        const QString key
            = (running ? QStringLiteral("End demo %1") : QStringLiteral("Start demo %1")).arg(n);
        item(MenuItem(int(MenuItem::StartDemo1) + n - 1))->setText(form_.languages().text(key));
    }
}

// Demos travel through gotoAccount as negative numbers: starting demo 2 passes -2. The choice
// follows the caption the user read, not the state at the click, so a demo that ended in between
// is not started again by mistake.
void TMainMenus::demoItemTriggered(int demo)
{
    hideMenuBar();
    TMivo* m = mivo();
    if (!m || !hooks_.gotoAccount)
        return;
    // StopDemoN ends it by going back to the account the demo never changed.
    if (demoItemStops_[std::size_t(demo - 1)])
        hooks_.gotoAccount(m->accountNr());
    else
        hooks_.gotoAccount(-demo);
}

void TMainMenus::hideMenuBar()
{
    form_.menuBar()->hide();
}

// The flag changes just when there is a layout to tell, so it records what the pages were last
// told. layoutChanged relies on it to treat a new layout the same way.
void TMainMenus::websites(bool visible)
{
    TMivo* m = mivo();
    if (!m || !m->layout || !hooks_.setWebsitesVisible)
        return;
    websitesHidden_ = !visible;
    hooks_.setWebsitesVisible(visible);
}

bool TMainMenus::hidingWindowOpen() const
{
    if (!windows_)
        return false;
    // Looks through all boxes in the layer, not just the current one, so a covering window stacked
    // under another still counts.
    const QList<QWidget*> open = form_.subWindows()->boxes();
    return std::any_of(std::begin(kHostedWindows), std::end(kHostedWindows), [&](const HostedWindow& h) {
        return h.hidesWebsites && open.contains(windows_->scrollBox(h.window));
    });
}

// Run by the sub-window layer on each change. The modal flag is needed because windows such as
// About are not in the table and hidingWindowOpen would miss them.
void TMainMenus::websitesIfUncovered()
{
    if (websitesHidden_ && !modalOpen_ && !hidingWindowOpen())
        websites(true);
}

// A layout built while a window covers the pages has not been told to hide its web cells, so the
// order is repeated for it.
void TMainMenus::layoutChanged()
{
    updateMenu();
    if (websitesHidden_)
        websites(false);
}

// True without asking when there is no controller, no PIN is set or the window does not ask for
// one. False means a refusal or that the menus went while the question was open; a caller has to
// check its own pointer before touching members.
bool TMainMenus::pinAccepted(bool windowAsks)
{
    TMivo* m = mivo();
    if (!m || m->appSettings().SetupPIN.isEmpty() || !windowAsks)
        return true;
    QPointer<TMainMenus> self(this);
    const bool ok = form_.dialogService().askPIN(form_.languages(), m->appSettings().SetupPIN);
    return ok && self;
}

// Null as well for a window that does not implement IMenuWindow, so callers treat it like a
// missing one.
IMenuWindow* TMainMenus::control(FunctionWindow w) const
{
    return windows_ ? dynamic_cast<IMenuWindow*>(windows_->window(w)) : nullptr;
}

// Hides the web cells and the bar, raises the configuration flag, asks for the PIN, prepares the
// window and then hosts its box. True means the box was handed to the layer; the later steps run
// on timers.
bool TMainMenus::openHosted(FunctionWindow w)
{
    const HostedWindow* entry = hostedWindow(w);
    if (!entry)
        return false;
    const bool configWindow = entry->configWindow;
    // Done before the PIN question, so the web cells are out of the dialog's way; a refusal has to
    // bring them back.
    if (entry->hidesWebsites)
        websites(false);
    hideMenuBar();
    TMivo* m = mivo();
    // A table entry without a flag asks each time a PIN is set. Without a controller the flag is
    // false, and pinAccepted lets the call through anyway.
    const bool pinFlag = !entry->pinFlag || (m && m->appSettings().*(entry->pinFlag));
    if (configWindow && m)
        m->setConfigMenuOpen(true);
    QPointer<TMainMenus> self(this);
    if (!pinAccepted(pinFlag)) {
        // A refused PIN opens nothing, and must not keep the warnings silent for the run.
        if (self && configWindow && mivo())
            mivo()->setConfigMenuOpen(false);
        if (self)
            websitesIfUncovered();
        return false;
    }
    if (!windows_)
        return false;
    if (IMenuWindow* c = control(w)) {
        // Cleared at each opening, so that GeneralSettingsDone sees just a request made during
        // this showing.
        if (configWindow)
            c->setNeedToReloadLayoutAndSaveSettings(false);
        c->prepareShow();
        // Preparing the window may free these menus, after which no member may be read.
        if (!self)
            return false;
    }
    TScrollBoxFix* box = windows_->scrollBox(w);
    IHostedWindow* hosted = windows_->hosted(w);
    if (!box || !hosted)
        return false;
    form_.subWindows()->popupWindow(box);
    QPointer<QWidget> window(windows_->window(w));
    // The raw hosted pointer is used just when the window behind it still lives after the delay.
    RunDelayed(250, [window, hosted] {
        if (window)
            hosted->InitDelayed();
    });
    // One pixel wider, so the content realigns to the panel.
    box->resize(box->width() + 1, box->height());
    QPointer<TMainForm> form(&form_);
    // Set later than the 250 ms of InitDelayed, so the layout pass works on contents that are
    // already set up.
    RunDelayed(550, [form] {
        if (form)
            form->LayoutChanged();
    });
    return true;
}

void TMainMenus::showModal(FunctionWindow w)
{
    if (!windows_)
        return;
    QPointer<TMainMenus> self(this);
    // Holds the web cells hidden for as long as the modal window is up, whatever changes in the
    // sub-window layer meanwhile.
    modalOpen_ = true;
    hooks_.showModal(windows_->window(w));
    if (!self)
        return;
    modalOpen_ = false;
    form_.SetFocus();
    // The cells stay hidden if a covering window is still hosted underneath, for example Scenarios
    // after About was opened over it.
    websitesIfUncovered();
}

void TMainMenus::AboutActionExecute()
{
    websites(false);
    hideMenuBar();
    showModal(FunctionWindow::About);
}

void TMainMenus::FirmwareUpdateActionExecute()
{
    websites(false);
    hideMenuBar();
    TMivo* m = mivo();
    QPointer<TMainMenus> self(this);
    // Without a controller the argument is false and no PIN is asked. On a refusal the web cells
    // hidden above have to come back here, because showModal is not reached.
    if (!pinAccepted(m && m->appSettings().PINreqFirmwareUpdate)) {
        if (self)
            websitesIfUncovered();
        return;
    }
    showModal(FunctionWindow::FirmwareUpdate);
}

// Sized to the whole screen and shown outside the sub-window layer. It does not block: the method
// returns while the window is up.
void TMainMenus::ShowCleanScreen()
{
    hideMenuBar();
    QWidget* w = windows_ ? windows_->window(FunctionWindow::CleanScreen) : nullptr;
    if (!w)
        return;
    // Changing a window flag hides a widget in Qt, so this has to come before show().
    w->setWindowFlag(Qt::FramelessWindowHint, true);
    w->setGeometry(hooks_.screenGeometry());
    w->setStyleSheet(QStringLiteral("background-color: #000000;"));
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor::fromRgba(0xff000000));
    w->setPalette(p);
    // Just the placeholder window gets a closer, and one at most, however often it is shown.
    if (dynamic_cast<TEmptyFunctionWindow*>(w)
        && !w->findChild<QObject*>(QStringLiteral("standInCloser"), Qt::FindDirectChildrenOnly))
        new StandInCloser(w);
    w->show();
    w->raise();
    w->activateWindow();
}

void TMainMenus::QuitMenuClick()
{
    hideMenuBar();
    // In kiosk mode the request ends here, with the menu bar hidden and the window left open.
    if (form_.kioskMode())
        return;
    form_.close();
}

void TMainMenus::AlertLogMenuClick()
{
    openHosted(FunctionWindow::AlertLog);
}

void TMainMenus::ScenariosMenuClick()
{
    openHosted(FunctionWindow::Scenarios);
}

void TMainMenus::SchedulersMenuClick()
{
    openHosted(FunctionWindow::Scheduler);
}

void TMainMenus::SimulationMenuClick()
{
    openHosted(FunctionWindow::Simulation);
}

void TMainMenus::PWRmenuClick()
{
    openHosted(FunctionWindow::PWR);
}

void TMainMenus::StyleSettingsMenuClick()
{
    openHosted(FunctionWindow::Style);
}

void TMainMenus::GeneralSettingsMenuClick()
{
    if (TMivo* m = mivo()) {
        // Notes the account number and user name at opening; GeneralSettingsDone compares against
        // them to decide whether to reload. Without an account the name is empty, the value it
        // also uses for a missing one.
        lastACNr = m->accountNr();
        const TzarvoSettings* acc = m->currentAccount();
        lastUN = acc ? acc->Username : QString();
    }
    openHosted(FunctionWindow::Settings);
}

void TMainMenus::KNXenableMenuClick()
{
    remoteAccess(true);
}

void TMainMenus::KNXdisableMenuClick()
{
    remoteAccess(false);
}

void TMainMenus::remoteAccess(bool enable)
{
    hideMenuBar();
    TMivo* m = mivo();
    if (!m || m->demo != 0)
        return;
    TDialogLayer* d = form_.dialogs();
    // The id is kept in the dialog layer, where LoadProfile and GeneralSettingsDone find it to
    // close this note before showing theirs.
    d->loadingID = d->showPopupEx(
        ls(form_.languages(), enable ? "Enabling" : "Disabling"), QString(), QString(),
        ls(form_.languages(), "OK"), QString(), [d] { d->defaultClosePopup(); }, nullptr, false, QString());
    QPointer<TMainMenus> self(this);
    // Lets the note be drawn before the request starts. Any event may be handled here, so the
    // menus and the controller are both checked again.
    QCoreApplication::processEvents();
    if (!self || !mivo())
        return;
    if (enable)
        mivo()->enableRemoteAccess();
    else
        mivo()->disableRemoteAccess();
}

void TMainMenus::ReloadProfileMenuClick()
{
    hideMenuBar();
    TMivo* m = mivo();
    // The demo test belongs to the menu item. LoadProfile has none and is also called directly
    // after the settings window reports.
    if (!m || m->demo != 0)
        return;
    LoadProfile();
}

void TMainMenus::LoadProfile()
{
    TMivo* m = mivo();
    if (!m)
        return;
    // Pending delayed work and running HTTP calls are dropped first, before this reload schedules
    // or requests anything of its own.
    CancelAllDelayed();
    m->cancelAllHTTPcalls();
    closeSubWindowLater(50);
    TDialogLayer* d = form_.dialogs();
    // Closes a note left from an earlier step, since its id is about to be overwritten and could
    // not be reached afterwards.
    d->closePopup(d->loadingID);
    d->loadingID = d->showPopupEx(
        ls(form_.languages(), "Loading . . ."), QString(), QString(), ls(form_.languages(), "OK"), QString(),
        [d] { d->HideLoadingForm(); }, nullptr, false, QString());
    QPointer<TMainMenus> self(this);
    QCoreApplication::processEvents();
    if (!self || !mivo())
        return;
    mivo()->reloadConfigProxy(&form_);
    mivo()->Reconnect();
}

// Uses the same handlers as the menu items, so the PIN question and the hiding of the web cells
// apply here too.
void TMainMenus::GotoMenu(int i)
{
    switch (GotoMenuTarget(i)) {
    case MenuTarget::Settings:
        GeneralSettingsMenuClick();
        break;
    case MenuTarget::Scenarios:
        ScenariosMenuClick();
        break;
    case MenuTarget::Schedulers:
        SchedulersMenuClick();
        break;
    case MenuTarget::AlertLog:
        AlertLogMenuClick();
        break;
    case MenuTarget::Simulation:
        SimulationMenuClick();
        break;
    case MenuTarget::CleanScreen:
        ShowCleanScreen();
        break;
    case MenuTarget::PWR:
        PWRmenuClick();
        break;
    case MenuTarget::Close:
        if (!form_.kioskMode())
            form_.close();
        break;
    case MenuTarget::Nothing:
        break;
    }
}

void TMainMenus::ShowIntro()
{
    TMivo* m = mivo();
    if (!m || m->appSettings().introdone >= 1 || !windows_)
        return;
    // An introduction without content would only hide the start page; it is shown once the
    // real window exists, and not marked as seen before.
    IMenuWindow* intro = control(FunctionWindow::Intro);
    if (!intro)
        return;
    QPointer<TMainMenus> self(this);
    intro->prepareShow();
    if (!self)
        return;
    TScrollBoxFix* box = windows_->scrollBox(FunctionWindow::Intro);
    if (!box)
        return;
    form_.subWindows()->popupWindow2(box, false, true, true);
    // Marked and saved as soon as the introduction is shown, not when it is closed, so leaving the
    // program halfway does not bring it up again. The controller is asked for anew because
    // preparing and showing the window came in between.
    if (TMivo* mv = mivo()) {
        mv->editAppSettings().introdone = 1;
        mv->saveSettings(TMivo::settingsFilePath());
    }
}

void TMainMenus::showDesign()
{
    StyleSettingsMenuClick();
}

// --- reports ---

void TMainMenus::closeSubWindowLater(int ms)
{
    QPointer<TSubWindowLayer> layer(form_.subWindows());
    // Only what is hosted now, in this hosting: a window opened meanwhile stays.
    QPointer<QWidget> box(layer->windowpopupitem());
    // Taken now and compared when the timer fires: if the same box was closed and opened again
    // within the delay, its number differs and it stays open.
    const int hosting = layer->hostingOf(box);
    RunDelayedEx(ms, false, [layer, box, hosting] {
        if (layer && box && layer->hostingOf(box) == hosting)
            layer->closepopupWindow2(box);
    });
}

// The box is still hosted for another 50 ms, so the web cells are shown directly;
// websitesIfUncovered would still find them covered. Windows that did not hide them on opening
// pass false.
void TMainMenus::reportDone(bool showWebsites)
{
    closeSubWindowLater(50);
    form_.SetFocus();
    if (showWebsites)
        websites(true);
}

void TMainMenus::ScenariosDone()
{
    reportDone(true);
}

void TMainMenus::SchedulersDone()
{
    // The design-style window reports here too; its closing ends the configuration menu.
    TMivo* m = mivo();
    // The test for a hosted item comes first, because with nothing hosted and no style box two
    // nulls would compare equal.
    if (m && windows_ && form_.subWindows()->windowpopupitem()
        && form_.subWindows()->windowpopupitem() == windows_->scrollBox(FunctionWindow::Style))
        m->setConfigMenuOpen(false);
    reportDone(true);
}

void TMainMenus::StyleDone()
{
    if (TMivo* m = mivo())
        m->setConfigMenuOpen(false);
    // Esc or a click beside it has already given the box back.
    if (windows_ && form_.subWindows()->windowpopupitem() == windows_->scrollBox(FunctionWindow::Style)) {
        // Taken just while the style box is the hosted item: reportDone closes whatever is hosted
        // at that moment, which could otherwise be another window.
        reportDone(true);
        return;
    }
    form_.SetFocus();
    websites(true);
}

void TMainMenus::AlertLogDone()
{
    reportDone(true);
}

void TMainMenus::SimulationDone()
{
    reportDone(false);
}

void TMainMenus::PWRDone()
{
    reportDone(false);
}

// Works in numbered steps: close the window's box later, find the account that becomes current,
// reload if something relevant changed, otherwise put the old account back after a cancel, and
// finally reconnect. Without a controller it stops once the focus is back.
void TMainMenus::GeneralSettingsDone()
{
    IMenuWindow* settings = control(FunctionWindow::Settings);
    // 1.
    if (settings)
        settings->formHide();
    // Only the settings window's own box, and not once it was opened again meanwhile.
    QPointer<TSubWindowLayer> layer(form_.subWindows());
    QPointer<QWidget> box(windows_ ? windows_->scrollBox(FunctionWindow::Settings) : nullptr);
    // Zero stands for a box that is not hosted at this moment; the timer then closes nothing.
    const int hosting = layer->hostingOf(box);
    RunDelayedEx(1250, false, [layer, box, hosting] {
        if (layer && box && hosting != 0 && layer->hostingOf(box) == hosting)
            layer->closepopupWindow2(box);
    });
    // Without a settings window the result is 2, the value that leads to step 4, where the account
    // from the opening is put back.
    const int result = settings ? settings->modalResult() : 2;
    form_.SetFocus();
    TMivo* m = mivo();
    if (!m)
        return;
    m->setConfigMenuOpen(false);
    InitLanguage();
    // 2. The account that becomes current is the window's choice (the running one unless it
    // closed with OK); its number and user name against those at opening.
    const int count = m->accountCount();
    const int chosen = settings ? settings->selectedAccount() : m->accountNr();
    // With three accounts, a choice of -1 or 3 lies outside 0 to 2 and falls back to the running
    // account.
    const int next = chosen >= 0 && chosen < count ? chosen : m->accountNr();
    const TzarvoSettings* nextAccount = m->accountList().account(next);
    const QString un = nextAccount ? nextAccount->Username : QString();
    // Closing with 1 and moving from account 0 to 1 reloads; so does the same number under another
    // user name, or a running demo. Result 2 does not by itself, but the window's own reload
    // request counts whatever the result.
    const bool reload = (result == 1 && (next != lastACNr || m->demo != 0 || un != lastUN))
        || (settings && settings->needToReloadLayoutAndSaveSettings());
    if (reload) {
        // 3.
        if (m->demo != 0 && hooks_.gotoAccountEx1)
            hooks_.gotoAccountEx1(m->accountNr(), true);
        TDialogLayer* d = form_.dialogs();
        d->closePopup(d->loadingID);
        d->loadingID = d->showPopupEx(ls(form_.languages(), "Loading . . ."), QString(), QString(), QString(),
            QString(), nullptr, nullptr, false, QString());
        // A list index outside the accounts changes nothing.
        const int selected = settings ? settings->selectedAccount() : m->accountNr();
        if (selected >= 0 && selected < count)
            m->setAccountNr(selected);
        // The order matters from here: the account number is set before saving, and images and
        // design follow the new current account before loadLayout builds pages with them.
        m->saveSettings(TMivo::settingsFilePath());
        if (TLocalImages* images = form_.images())
            images->Load();
        if (TzarvoSettings* a = m->currentAccount())
            form_.design().setDesign(a->designType, a->designColorScheme, a->autoDarkMode, nullptr);
        m->loadLayout();
    } else if (result == 2 && m->accountNr() != lastACNr && lastACNr >= 0 && lastACNr < count) {
        // 4.
        m->setAccountNr(lastACNr);
    }
    // 5.
    if (auto update = hooks_.updateFSButtons)
        update();
    // Runs on each path that has a controller, also when nothing was changed.
    m->Reconnect();
    // Shown directly because the settings box may stay hosted for the 1250 ms set above and would
    // still count as covering the pages.
    websites(true);
}

/*
 * Keeps the link to the account's device alive and passes what happens on it to the rest of the
 * program. The constructor builds a demo connector and, given a factory, an account connector, and
 * binds their events to handlers here that update the flags connecting and connected, the status
 * icon, the log and the warnings. A repeating timer started by setActive calls Reconnect while
 * neither flag is set. Status data reaches the status bus only while a layout exists, and demo
 * decides which connector is heard. The parts depend on one another, so the destructor frees them
 * in a fixed order.
 */
#include "controller/mivo.h"

#include "base/folders.h"
#include "base/languages.h"
#include "base/log.h"
#include "base/request.h"
#include "controller/democonnector.h"
#include "controller/mivointernal.h"
#include "link/connector.h"
#include "link/connectorapi.h"
#include "link/linkconfig.h"
#include "link/settings.h"
#include "model/alerts.h"
#include "model/framedata.h"
#include "model/pagecomponent.h"
#include "model/theme.h"

#include <QDateTime>

namespace {
// Shared by the repeating reconnect timer and the single-shot timer that ends justActive, so
// changing it moves both.
constexpr int kTimerMs = 2000;
}

std::unique_ptr<TMivo> MakeMivo(QObject* owner, const TzarvoDialogServices& ui, TzarvoLanguages& words,
    const TLinkConfig& config, TzarvoTheme& theme)
{
    // The connector lambda holds its own copy of config, so it may run after the caller's object
    // is gone.
    return std::make_unique<TMivo>(
        owner, ui, words, config, theme,
        [config](QObject*) { return std::make_unique<TzarvoConnector>(config); },
        DefaultWebCallFactory(config));
}

// Replaces and frees any earlier registry; with none set, Reconnect skips the reload of
// statistics.
void TMivo::setStatisticsRegistry(std::unique_ptr<IzarvoStatisticsRegistry> registry)
{
    statistics_ = std::move(registry);
}

TMivo::TMivo(QObject* owner, const TzarvoDialogServices& ui, TzarvoLanguages& words,
    const TLinkConfig& linkConfig, TzarvoTheme& theme, ConnectorFactory connectorFactory,
    WebCallFactory webCallFactory, DemoConnectorFactory demoFactory)
    : QObject(owner)
    , dialogs_(ui.dialogs)
    , desktop_(ui.desktop)
    , words_(words)
    , linkConfig_(linkConfig)
    , theme_(theme)
    , connectorFactory_(std::move(connectorFactory))
    , webCallFactory_(std::move(webCallFactory))
{
    settings_.app.DeviceName = DefaultDeviceName();
    supportForumAddress = linkConfig_.supportForumAddress;
    // Looks the connector up at each call instead of now: it is still null here and is made
    // further down.
    auto accountLink = [this] { return zarvoConnector.get(); };
    if (demoFactory)
        demoConnector_ = demoFactory(accountLink);
    // Covers both an empty factory and one that returned nothing. demoDevice and bindDemoConnector
    // dereference demoConnector_ unchecked and rely on this.
    if (!demoConnector_)
        demoConnector_ = std::make_unique<TDemoConnector>(
            accountLink, [this](const QString& key) { return words_.text(key); });
    bindDemoConnector();

    if (connectorFactory_)
        zarvoConnector = connectorFactory_(this);
    bindConnector();

    reconnecttimer_.setInterval(kTimerMs);
    connect(&reconnecttimer_, &TzTimer::timeout, this, &TMivo::onReconnectTimer);

    getWindowsMessageFromServer();
}

// What can call back goes first (timers, web calls, connector), then the layout before the trees
// it shows, and last the requests that are left.
TMivo::~TMivo()
{
    snapshotWishes_.clear();
    reconnecttimer_.stop();
    activetimer_.reset();
    cancelAllHTTPcalls();
    httpcalls.clear();
    finishedCalls_.clear();
    // The connector goes first: after it no connection thread writes to a request any more.
    zarvoConnector.reset();
    deleteLayout();
    // The trees go while the set of watched senders still exists: their nodes are senders.
    retiredTrees_.clear();
    basePage.reset();
    demoConnector_.reset();
    MultiGetRequests.clear();
    {
        // Each request is taken out under the lock but destroyed outside it, because its
        // destruction reports back to this object through forgetRequest.
        QMutexLocker lock(&allrequestsfreeLock_);
        while (!allrequestsfree_.empty()) {
            auto r = std::move(allrequestsfree_.back());
            allrequestsfree_.pop_back();
            lock.unlock();
            r.reset();
            lock.relock();
        }
    }
    // Copied and cleared under the lock, then freed from the copy, so a request that reports its
    // own destruction cannot disturb the set while it is being walked.
    std::vector<TzarvoRequest*> left;
    {
        QMutexLocker lock(&allrequestsLock_);
        left.assign(allrequests_.begin(), allrequests_.end());
        allrequests_.clear();
    }
    for (TzarvoRequest* r : left)
        std::unique_ptr<TzarvoRequest>(r).reset();
    // Senders that members free after this body (the charts' statistics) must not reach the set
    // of watched senders, which goes before them.
    for (QObject* s : std::as_const(watchedSenders_))
        disconnect(s, &QObject::destroyed, this, nullptr);
    watchedSenders_.clear();
}

// The handlers capture this, so the connector must not outlive the object; the destructor resets
// it explicitly. Without a connector nothing is bound.
void TMivo::bindConnector()
{
    if (!zarvoConnector)
        return;
    auto* c = zarvoConnector.get();
    c->onConnectionSucces = [this](int sc, const QString& s) { ConnectionSucces(sc, s); };
    c->onConnectionFailed = [this](int en, int sc, const QString& s) { ConnectionFailed(en, sc, s); };
    c->onConnectionDisconnected = [this](const QString& s) { ConnectionDisconnect(s); };
    c->onStatusData = [this](const QString& s) { ProcessStatusData(s); };
    c->onRequestSucces = [this](TzarvoRequest* r) { RequestSucces(r); };
    c->onRequestFailed = [this](TzarvoRequest* r) { RequestFailed(r); };
    c->onSSLFail = [this] { getDeviceAppCert(); };
    c->onLog = [this](const QString& s) { log(QStringLiteral("Link: ") + s); };
    // A new app token or an accepted controller fingerprint was stored in the account.
    c->onSettingsChanged = [this] { saveSettings(settingsFilePath()); };
}

int TMivo::TNodeBinding::accountNr() const
{
    return m_.settings_.accounts.current;
}

void TMivo::TNodeBinding::getValueForGroup(const QString& id, QObject* sender, quint64 node, int tag)
{
    m_.getValueForNode(id, sender, node, tag);
}

void TMivo::TNodeBinding::getPWRjson(QObject* sender, quint64 node, qint64 id)
{
    m_.getPWRjsonForNode(sender, node, quint64(id));
}

void TMivo::TNodeBinding::resetVisible()
{
    m_.resetVisiblePageComponents();
}

int TMivo::TNodeBinding::designType() const
{
    return m_.theme_.designType();
}

// The reference stays valid until the destructor resets demoConnector_, whether or not a demo is
// running.
TDemoController* TMivo::demoDevice() const
{
    return &demoConnector_->device();
}

void TMivo::bindDemoConnector()
{
    auto* c = demoConnector_.get();
    c->onStatusData = [this](const QString& s) { ProcessStatusDataDemo(s); };
    c->onRequestSucces = [this](TzarvoRequest* r) { RequestSucces(r); };
    c->onRequestFailed = [this](TzarvoRequest* r) { RequestFailed(r); };
}

void TMivo::log(const QString& text)
{
    Log(text);
}

// State and reason are joined before the comparison, so the same state with a new reason counts as
// a change. "Mivo.ConnectionFailed" with "error 7, status 401" becomes "Mivo.ConnectionFailed:
// error 7, status 401".
void TMivo::logConnection(const QString& state, const QString& reason)
{
    for (const QString& line :
        connectionLog_.take(reason.isEmpty() ? state : state + QStringLiteral(": ") + reason))
        log(line);
}

// The connector's own wording wins; the numbers are used only when it left none.
QString TMivo::connectionReason(int EN, int SC) const
{
    if (zarvoConnector && !zarvoConnector->lastReason.isEmpty())
        return zarvoConnector->lastReason;
    if (EN == 0)
        return QStringLiteral("no address to connect to");
    return QStringLiteral("error %1, status %2").arg(EN).arg(SC);
}

TzarvoSettings* TMivo::currentAccount() const
{
    return settings_.accounts.currentAccount();
}

// Repeating the current state does nothing, so a running reconnect interval is not restarted.
// Going inactive leaves an open connection as it is and only ends the retries.
void TMivo::setActive(bool a)
{
    if (a == active)
        return;
    active = a;
    if (!a) {
        reconnecttimer_.stop();
        return;
    }
    ResetWarnings();
    startActiveTimer();
    reconnecttimer_.start();
}

// Assigning a new timer frees a previous one, so a second activation within the 2 s starts the
// full interval again.
void TMivo::startActiveTimer()
{
    justActive = true;
    activetimer_ = std::make_unique<TzTimer>();
    activetimer_->setSingleShot(true);
    activetimer_->setInterval(kTimerMs);
    connect(activetimer_.get(), &TzTimer::timeout, this, &TMivo::onActiveTimer);
    activetimer_->start();
}

void TMivo::onActiveTimer()
{
    // The timer may not be freed inside its own timeout.
    if (activetimer_) {
        activetimer_->stop();
        activetimer_.release()->deleteLater();
    }
    // Cleared before the refresh, so the layout already sees justActive as false when it reads its
    // values.
    justActive = false;
    if (layout)
        layout->RefreshValues(this);
}

bool TMivo::activeTimerRunning() const
{
    return activetimer_ && activetimer_->isActive();
}

bool TMivo::reconnectTimerActive() const
{
    return reconnecttimer_.isActive();
}

// Lowers the flags that keep a warning from being shown again; setActive calls it so that each
// activation can warn anew.
void TMivo::ResetWarnings()
{
    OtherWarning = OtherWarning2 = OtherWarning3 = OtherWarning4 = OtherWarning5 = OtherWarning6 = false;
    UPSKStatusWarning = UPSKStatusWarning3 = false;
    lastCertLoad = 0;
}

// Runs every 2 s while active. An open settings window holds the retries back, and so does an
// attempt under way, since connecting stays true until success, failure or disconnection is
// reported.
void TMivo::onReconnectTimer()
{
    if (configWindowOpen_)
        return;
    TzarvoSettings* acc = currentAccount();
    if (!acc || (acc->LocalHost.isEmpty() && acc->RemoteHost.isEmpty()))
        return;
    if (!connecting && !connected)
        Reconnect();
}

// Checks more than the timer does: an account with an address but no user name or password gets
// this far, then ends as Idle with the connector disconnected.
void TMivo::Reconnect()
{
    TzarvoSettings* acc = currentAccount();
    if (zarvoConnector)
        zarvoConnector->settings = acc;
    if (statistics_)
        statistics_->resetLoad();
    setConnectionStatus(TConnectionStatus::Connecting);
    if (!acc || (acc->LocalHost.isEmpty() && acc->RemoteHost.isEmpty()) || acc->Username.isEmpty()
        || acc->Password.isEmpty()) {
        logConnection(QStringLiteral("Mivo.Reconnect"),
            QStringLiteral("the account has no address, user name or password"));
        setConnectionStatus(TConnectionStatus::Idle);
        if (zarvoConnector)
            zarvoConnector->Disconnect();
        return;
    }
    // Must be set before the connector starts: should it report failure before its Reconnect
    // returns, a later assignment would overwrite the handler's false and block further retries.
    connecting = true;
    // A retry after a failure is told with the failure's next change.
    if (!connectionLog_.last().startsWith(QLatin1String("Mivo.ConnectionFailed")))
        logConnection(QStringLiteral("Mivo.Reconnect"));
    if (zarvoConnector)
        zarvoConnector->Reconnect();
}

void TMivo::Disconnect()
{
    setConnectionStatus(TConnectionStatus::Idle);
    if (zarvoConnector)
        zarvoConnector->Disconnect();
    logConnection(QStringLiteral("Mivo.Disconnect"));
}

// The interface pointer alone cannot tell that the header was destroyed; the QPointer to its
// object can, and the header then reads as none.
IzarvoStatusIconHeader* TMivo::statusIconHeader() const
{
    return statusHeaderObj_ ? statusHeader_ : nullptr;
}

// The status is stored even without a header, so one set later can be drawn from it. An unchanged
// status is skipped only if the header already has an image.
void TMivo::setConnectionStatus(TConnectionStatus newStatus)
{
    IzarvoStatusIconHeader* header = statusIconHeader();
    if (newStatus == currentStatus && header && header->hasStatusImage())
        return;
    currentStatus = newStatus;
    if (!header)
        return;
    // Zero means the present image stays, as with Idle outside a demo. A running demo outranks the
    // status: Lost gives 411 normally but 419 in a demo.
    int icon = 0;
    if (demo != 0) {
        icon = 419;
    } else if (newStatus == TConnectionStatus::Connecting) {
        icon = 415;
    } else if (newStatus == TConnectionStatus::Lost) {
        icon = 411;
    } else if (newStatus == TConnectionStatus::Connected) {
        if (layout && basePage && basePage->childCount() > 0)
            resetVisEnToAppOpen();
        icon = 419;
    }
    if (icon)
        header->setStatusIcon(icon);
}

// Passing through None makes the second call differ from currentStatus, which gets it past the
// early return.
void TMivo::updateStatusIcon()
{
    const TConnectionStatus previous = currentStatus;
    setConnectionStatus(TConnectionStatus::None);
    setConnectionStatus(previous);
}

// Compares with the live header, so a new header is accepted even if it reuses the address of a
// destroyed one.
void TMivo::setStatusIconHeader(IzarvoStatusIconHeader* newSI)
{
    if (newSI == statusIconHeader())
        return;
    statusHeader_ = newSI;
    statusHeaderObj_ = newSI ? newSI->headerObject() : nullptr;
    if (newSI && currentStatus != TConnectionStatus::None)
        updateStatusIcon();
}

// The flags are set before anything is notified, so callbacks see the finished state. Codes 202 to
// 204 still mean connected but add a warning; another code, such as 200, adds none.
void TMivo::ConnectionSucces(int SC, const QString& s)
{
    connecting = false;
    connected = true;
    logConnection(QStringLiteral("Mivo.ConnectionSucces"));
    setConnectionStatus(TConnectionStatus::Connected);
    if (onLog)
        onLog(s);
    if (SC == 202)
        WarningNR(TWarningNr::ConfigurationChanged, false);
    else if (SC == 203)
        WarningNR(TWarningNr::NoKnx, false);
    else if (SC == 204)
        WarningNR(TWarningNr::NoEnOcean, false);
}

// Clearing both flags is what lets the next timer tick try again. Some error and status pairs have
// no warning and show only in the icon and log.
void TMivo::ConnectionFailed(int EN, int SC, const QString& s)
{
    connecting = false;
    connected = false;
    logConnection(QStringLiteral("Mivo.ConnectionFailed"), connectionReason(EN, SC));
    setConnectionStatus(TConnectionStatus::Lost);
    if (onLog)
        onLog(s);
    if (const auto w = ConnectionFailedWarning(EN, SC))
        WarningNR(*w, false);
}

void TMivo::ConnectionDisconnect(const QString& s)
{
    connecting = false;
    connected = false;
    logConnection(QStringLiteral("Mivo.ConnectionDisconnect"), connectionReason(0, 0));
    setConnectionStatus(TConnectionStatus::Lost);
    if (onLog)
        onLog(s);
}

// Paired with ProcessStatusDataDemo by opposite tests of demo, so the bus never mixes real and
// demo values. Data arriving without a layout is dropped, not queued.
void TMivo::ProcessStatusData(const QString& S)
{
    if (layout && demo == 0)
        statusBus_.deliver(S);
}

void TMivo::ProcessStatusDataDemo(const QString& S)
{
    if (layout && demo != 0)
        statusBus_.deliver(S);
}

void TMivo::UserAction()
{
    if (onUserAction)
        onUserAction();
}

void TMivo::GotoAccount(int i)
{
    if (onGotoAccount)
        onGotoAccount(i);
}

void TMivo::GotoPageNr(int i)
{
    if (layout)
        layout->GotoPageNr(i);
}

void TMivo::resetVisiblePageComponents()
{
    if (layout)
        layout->iconsVisibilityUpdate();
}

void TMivo::resetVisEnToAppOpen()
{
    if (basePage)
        basePage->resetVisEnToAppOpen();
}

// Setting the same layout again must return early, or deleteLayout would free the very object
// being kept. Null passes the test on purpose and frees the current layout.
void TMivo::setLayout(IzarvoLayout* newLayout)
{
    if (newLayout == layout && newLayout)
        return;
    deleteLayout();
    layout = newLayout;
    layoutObj_ = newLayout ? newLayout->layoutObject() : nullptr;
}

void TMivo::deleteLayout()
{
    // The main panel may have freed the layout with itself; the guard tells.
    std::unique_ptr<QObject> obj(layoutObj_.data());
    // Both pointers are cleared before the object is destroyed, so code run by its destructor
    // finds no layout here. The retired trees and frames follow only afterwards, since the layout
    // may still show them.
    layout = nullptr;
    layoutObj_ = nullptr;
    obj.reset();
    retiredTrees_.clear();
    retiredFrames_.clear();
}

// Having no connector counts as local.
bool TMivo::connectionIsLocal() const
{
    return !zarvoConnector || zarvoConnector->local;
}

LinkState TMivo::linkState() const
{
    return zarvoConnector ? zarvoConnector->status : LinkState::Starting;
}

void TMivo::GotoMenu(int i)
{
    if (onGotoMenu)
        onGotoMenu(i);
}

void TMivo::alertShown()
{
    if (onAlert)
        onAlert();
}

// Changes the account in memory only; it reaches the file with the next saveSettings.
void TMivo::setAlertSinceWhen(qint64 utcSeconds)
{
    if (TzarvoSettings* acc = currentAccount())
        acc->AlertSinceWhen = utcSeconds;
}

void TMivo::setAccountSN(const QString& sn, bool save)
{
    TzarvoSettings* acc = currentAccount();
    if (!acc)
        return;
    acc->SN = sn;
    if (save)
        saveSettings(settingsFilePath());
}

// False means there is no current account and nothing was changed; true does not tell whether the
// file was written.
bool TMivo::saveDesign(int type, int scheme, bool autoDark)
{
    TzarvoSettings* acc = currentAccount();
    if (!acc)
        return false;
    acc->designType = type;
    acc->designColorScheme = scheme;
    acc->autoDarkMode = autoDark;
    // A design the user chose outranks the one a configuration prefers.
    acc->preferedDesign = -2;
    saveSettings(settingsFilePath());
    return true;
}

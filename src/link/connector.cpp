/*
 * Races two persistent connections for one account, local against remote, and tells the owner
 * through callbacks how the race, the connection and its requests end. Connect fills localCon and
 * remoteCon and starts them; their threads report to the listener, which moves the winner into
 * activeCon or reports a failure once no side is left. A request travels on activeCon or on a
 * one-shot thread held in singleConnectors until its report drops it. The listener reaches the
 * connector through its parent pointer, so setting that to null cuts off the reports. Reports
 * carry raw thread pointers, which are matched against the slots to tell which role a thread
 * plays.
 */
#include "link/connector.h"

#include "base/request.h"
#include "link/settings.h"

#include <QThread>

#include <algorithm>

// ---- listener ----

void TConListener::init()
{
    // Zero means nothing recorded yet: onConnectFailed fills a field only while it is 0, so a new
    // race must start from here.
    saveEN = 0;
    saveSC = 0;
}

void TConListener::onConnected(TzarvoConThread* t)
{
    TzarvoConnector* c = parent;
    if (!c)
        return;
    // A report counts only if its thread still sits in a race slot and no winner exists. A side
    // that connects just after the other has won falls out here.
    const bool isLocal = c->localCon.get() == t;
    const bool isRemote = c->remoteCon.get() == t;
    if ((!isLocal && !isRemote) || c->activeCon)
        return;
    c->log(QStringLiteral("Connected (%1 side, %2:%3)")
               .arg(isLocal ? QStringLiteral("local") : QStringLiteral("remote"), t->Host)
               .arg(t->Port));
    // Forgetting the old failure texts lets the same failure be logged again if it returns after
    // this success.
    for (TLogOnChange& side : c->sideFail_)
        side = TLogOnChange();
    c->lastReason.clear();
    c->activeCon = isLocal ? c->localCon : c->remoteCon;
    c->local = isLocal;
    c->deviceFirmware = t->firmware;
    c->status = TConnectorStatus::Connected;
    // Taken before the slots are emptied, and held until the method returns, so the loser can
    // still be told to terminate.
    const TzarvoConnector::ThreadPtr other = isLocal ? c->remoteCon : c->localCon;
    if (other)
        other->Terminate();
    // With both slots empty a late failure report from the loser matches neither side and leaves
    // the outcome of the race alone.
    c->localCon.reset();
    c->remoteCon.reset();
    // Called last, so the owner finds activeCon, local and status already settled.
    if (c->onConnectionSucces)
        c->onConnectionSucces(t->StatusCode.load(), QStringLiteral("Connected"));
}

void TConListener::onConnectFailed(TzarvoConThread* t)
{
    TzarvoConnector* c = parent;
    if (!c)
        return;
    // Emptying the slot below may release the connector's last reference, yet t is still used
    // afterwards; this copy keeps it alive until the method returns.
    const TzarvoConnector::ThreadPtr keep = c->holderOf(t);
    const bool isLocal = c->localCon.get() == t;
    const bool isRemote = c->remoteCon.get() == t;
    if (isLocal || isRemote) {
        // A side without a host fails at once without a word of its own.
        if (!t->Host.isEmpty()) {
            const QString why
                = t->failReason.isEmpty() ? QStringLiteral("error %1").arg(t->ErrorNr.load()) : t->failReason;
            c->logOnChange(c->sideFail_[isLocal ? 0 : 1],
                QStringLiteral("Connect failed (%1 side, %2:%3): %4")
                    .arg(isLocal ? QStringLiteral("local") : QStringLiteral("remote"), t->Host)
                    .arg(t->Port)
                    .arg(why));
            c->lastReason = why;
        }
        (isLocal ? c->localCon : c->remoteCon).reset();
        t->Terminate();
        // The first nonzero number is kept, whichever side it came from. If the local side fails
        // with 5 and the remote side then with 7, 5 is reported; had the remote side failed with
        // 111, 111 and the remote status would replace it.
        if (saveEN == 0)
            saveEN = t->ErrorNr.load();
        if (saveSC == 0)
            saveSC = t->StatusCode.load();
        if (isRemote && t->ErrorNr.load() == 111) {
            // The relay's reason decides the warning: its number and its status go together.
            saveEN = 111;
            saveSC = t->StatusCode.load();
        }
        // A filled slot means that side is still in the race. The owner hears of a failure only
        // when the second side has gone too, so one race gives one failure report.
        const bool otherRunning = isLocal ? bool(c->remoteCon) : bool(c->localCon);
        if (!otherRunning && !c->activeCon) {
            if (c->sideFail_[0].last().isEmpty() && c->sideFail_[1].last().isEmpty())
                c->lastReason = QStringLiteral("no address to connect to");
            if (c->onConnectionFailed)
                c->onConnectionFailed(saveEN, saveSC, QStringLiteral("Could not connect."));
        }
    } else {
        // Neither race slot holds this thread, so it is dropped from the one-shot list if it is
        // there, and saveEN and saveSC stay as they are.
        c->dropSingle(t);
        t->Terminate();
    }
    // The parent is read again instead of using c, because a callback above may have called
    // CloseCon, which sets it to null.
    if (parent)
        parent->clearSlots(t);
}

void TConListener::onDisconnected(TzarvoConThread* t)
{
    TzarvoConnector* c = parent;
    if (!c)
        return;
    // Keeps t alive past clearSlots. The lookup also covers prefactivecon, which by itself owns
    // nothing.
    const TzarvoConnector::ThreadPtr keep = c->holderOf(t);
    if (c->activeCon.get() == t) {
        c->lastReason = t->failReason.isEmpty() ? QStringLiteral("the connection ended") : t->failReason;
        c->log(QStringLiteral("Disconnected: ") + c->lastReason);
        if (c->onConnectionDisconnected)
            c->onConnectionDisconnected(QStringLiteral("Disconnected"));
    }
    // Resetting the reference before the callback means a second report from the same thread finds
    // no match here.
    if (parent && parent->prefactivecon.lock().get() == t) {
        parent->prefactivecon.reset();
        if (parent->onConnectionDisconnected)
            parent->onConnectionDisconnected(QStringLiteral("Disconnected"));
    }
    t->Terminate();
    if (parent)
        parent->clearSlots(t);
}

void TConListener::onStatusUpdate(TzarvoConThread*, const QString& s)
{
    TzarvoConnector* c = parent;
    if (!c)
        return;
    // The text is put together only when somebody listens for it.
    if (c->onTrace)
        c->trace(QStringLiteral("status ") + s);
    if (c->onStatusData)
        c->onStatusData(s);
}

void TConListener::onRequestResponse(TzarvoConThread* t, TzarvoRequest* req)
{
    TzarvoConnector* c = parent;
    if (!c)
        return;
    if (c->onTrace)
        c->trace(QStringLiteral("response ") + req->requestResultString);
    if (c->activeCon.get() != t) {
        c->dropSingle(t);
        t->Terminate();
    }
    if (c->onRequestSucces)
        c->onRequestSucces(req);
}

void TConListener::onRequestFailed(TzarvoConThread* t, TzarvoRequest* req)
{
    TzarvoConnector* c = parent;
    if (!c)
        return;
    // The thread's status is copied into the request first, so both the log line and the owner's
    // callback see it.
    req->statusCode = t->StatusCode.load();
    // A request handed back by a stopped connection is no failure of its own and stays out of the
    // log.
    if (req->ErrorNr != kErrRequestHandedBack)
        c->logOnChange(c->requestFail_,
            QStringLiteral("Request %1 failed: %2 (error %3, status %4)")
                .arg(req->postcom,
                    req->errorText.isEmpty() ? QStringLiteral("no reason given") : req->errorText)
                .arg(req->ErrorNr)
                .arg(req->statusCode));
    // dropSingle may remove the last reference the connector holds, while t is still asked for its
    // state below.
    const TzarvoConnector::ThreadPtr keep = c->holderOf(t);
    if (c->activeCon.get() != t) {
        c->dropSingle(t);
        t->Terminate();
    }
    // A reply that completed nothing fails its request on a connection that still stands.
    if (c->activeCon.get() != t || !t->isConnected())
        c->clearSlots(t);
    // Runs after the slots are cleared: a request made from inside this callback then no longer
    // lands on the connection that just broke.
    if (c->onRequestFailed)
        c->onRequestFailed(req);
}

void TConListener::onLog(TzarvoConThread* t, const QString& s)
{
    TzarvoConnector* c = parent;
    if (!c || !c->onTrace)
        return;
    // A one-shot thread, or the loser of a race already decided, is in none of the three slots and
    // keeps this label.
    QString role = QStringLiteral("unknown: ");
    if (c->localCon.get() == t)
        role = QStringLiteral("local: ");
    else if (c->remoteCon.get() == t)
        role = QStringLiteral("remote: ");
    else if (c->activeCon.get() == t)
        role = QStringLiteral("active: ");
    c->trace(role + s);
}

void TConListener::onSSLCertFailed(TzarvoConThread* t, TzarvoRequest* req)
{
    TzarvoConnector* c = parent;
    if (!c)
        return;
    if (c->onSSLFail)
        c->onSSLFail();
    // Without a request only the certificate callback fires. With one, 88 is stored in the thread
    // first, because onRequestFailed copies the thread's status into the request.
    if (req) {
        t->StatusCode.store(88);
        onRequestFailed(t, req);
    }
}

void TConListener::onAccountChanged(TzarvoConThread*, bool save)
{
    TzarvoConnector* c = parent;
    if (c && save && c->onSettingsChanged)
        c->onSettingsChanged();
}

// ---- connector ----

TzarvoConnector::TzarvoConnector(const TLinkConfig& config, QObject* owner, std::shared_ptr<TLinkClock> clock)
    : QObject(owner)
    , Listener(std::make_shared<TConListener>(this))
    , config_(config)
    , clock_(std::move(clock))
{
}

TzarvoConnector::~TzarvoConnector()
{
    // Detached before the threads are stopped, so a report that still arrives finds no connector
    // and is dropped.
    Listener->parent = nullptr;
    for (const ThreadPtr& t : {activeCon, localCon, remoteCon})
        stopThread(t);
    for (const ThreadPtr& t : singleConnectors)
        stopThread(t);
    singleConnectors.clear();
}

void TzarvoConnector::log(const QString& text)
{
    if (onLog)
        onLog(text);
}

void TzarvoConnector::trace(const QString& text)
{
    if (onTrace)
        onTrace(text);
}

void TzarvoConnector::logOnChange(TLogOnChange& kind, const QString& text)
{
    for (const QString& line : kind.take(text))
        log(line);
}

void TzarvoConnector::syncLogWish()
{
    // The listener holds a copy of whether onTrace is bound. Binding or unbinding it later reaches
    // this copy with the next connect or request call.
    Listener->wantsLog.store(bool(onTrace));
}

// Turns the raw pointer of a report into an owning one, so a handler can empty slots and go on
// using the thread. Empty if the connector no longer holds it.
TzarvoConnector::ThreadPtr TzarvoConnector::holderOf(TzarvoConThread* t) const
{
    for (const ThreadPtr& p : {activeCon, localCon, remoteCon, prefactivecon.lock()})
        if (p.get() == t)
            return p;
    for (const ThreadPtr& p : singleConnectors)
        if (p.get() == t)
            return p;
    return {};
}

void TzarvoConnector::dropSingle(TzarvoConThread* t)
{
    singleConnectors.erase(std::remove_if(singleConnectors.begin(), singleConnectors.end(),
                               [t](const ThreadPtr& p) { return p.get() == t; }),
        singleConnectors.end());
}

void TzarvoConnector::clearSlots(TzarvoConThread* t)
{
    // Only slots that still point to t are emptied. If a failure callback has already started a
    // new race, its fresh threads stay in place.
    for (ThreadPtr* slot : {&activeCon, &remoteCon, &localCon})
        if (slot->get() == t)
            slot->reset();
}

void TzarvoConnector::stopThread(const ThreadPtr& t)
{
    if (!t)
        return;
    // Letting go of the listener takes away the thread's way to report, so whatever it still
    // carries must be collected by the caller, as stopAll does.
    t->CloseCon();
    t->Listener.reset();
    t->Terminate();
}

TzarvoConnector::ThreadPtr TzarvoConnector::newThread(bool remoteSide)
{
    // The caller must have checked settings. The thread comes back configured but not started and
    // not stored in a slot.
    ThreadPtr t = TzarvoConThread::Create(config_, clock_);
    t->Username = settings->Username;
    t->Password = settings->Password;
    t->SharedKey = settings->SharedKey;
    t->AppToken = settings->AppToken;
    // An empty certificate leaves the value the thread was created with.
    if (!settings->appcert.isEmpty())
        t->CertStr = settings->appcert;
    t->accountId = settings->accountId();
    t->manMVC = settings->manMVC;
    t->Listener = Listener;
    if (remoteSide) {
        t->Host = settings->RemoteHost;
        t->Port = settings->RemotePort;
        t->useZCS = settings->useZCS;
    } else {
        t->Host = settings->LocalHost;
        t->Port = settings->LocalPort;
        t->useZCS = false;
    }
    return t;
}

void TzarvoConnector::Connect()
{
    if (!settings)
        return;
    syncLogWish();
    Listener->init();
    status = TConnectorStatus::Connecting;
    stopThread(localCon);
    stopThread(remoteCon);
    // Both slots are filled before either side starts. A local side without a host fails at once,
    // and onConnectFailed must then see the remote side as still running or it would report the
    // race as lost.
    localCon = newThread(false);
    remoteCon = newThread(true);
    // Own references, because a failure report during the start may empty the slots.
    const ThreadPtr l = localCon;
    const ThreadPtr r = remoteCon;
    // A side without a host fails at once, with error number 0.
    if (!l->Host.isEmpty())
        l->startPersistant();
    else
        Listener->onConnectFailed(l.get());
    if (!r->Host.isEmpty())
        r->startPersistant();
    else
        Listener->onConnectFailed(r.get());
}

void TzarvoConnector::Disconnect()
{
    const std::vector<ThreadPtr> stopped = stopAll();
    // At most 10 x 100 ms; a quick end is not held up.
    waitEnded(stopped);
}

std::vector<TzarvoConnector::ThreadPtr> TzarvoConnector::stopAll()
{
    status = TConnectorStatus::Disconnected;
    prefactivecon = activeCon;
    std::vector<ThreadPtr> threads = {activeCon, localCon, remoteCon};
    // Cleared first: a request made from a hand-back below must not go to a stopped thread,
    // which would keep it without a word.
    activeCon.reset();
    localCon.reset();
    remoteCon.reset();
    // Collected from all threads first and handed back only after the last one is stopped, so no
    // callback runs while a connection is half taken down.
    std::vector<TzarvoRequest*> unanswered;
    for (const ThreadPtr& t : threads) {
        if (t) {
            std::vector<TzarvoRequest*> carried = t->takeCarried();
            unanswered.insert(unanswered.end(), carried.begin(), carried.end());
        }
        stopThread(t);
    }
    // A stopped thread reports nothing more: what it still carried comes back now, so no
    // request waits for an answer for ever.
    for (TzarvoRequest* r : unanswered) {
        // The callback is called directly, not through the listener, so these requests are neither
        // logged nor given a new status.
        r->ErrorNr = kErrRequestHandedBack;
        if (onRequestFailed)
            onRequestFailed(r);
    }
    // The caller gets the references to wait on; entries for slots that were empty are empty too.
    return threads;
}

void TzarvoConnector::waitEnded(const std::vector<ThreadPtr>& threads)
{
    std::vector<TzarvoConThread*> raw;
    for (const ThreadPtr& t : threads)
        raw.push_back(t.get());
    TzarvoConThread::WaitFinished(raw, 1000);
    // A thread still running frees itself when it ends: it holds its own reference.
}

void TzarvoConnector::Reconnect()
{
    // The stopped connections close while the new race already runs: nothing they do can
    // reach the connector any more, so the race need not wait for them.
    const std::vector<ThreadPtr> stopped = stopAll();
    Connect();
    waitEnded(stopped);
}

void TzarvoConnector::CloseCon()
{
    // Detached first, so closing causes no callbacks to the owner. Unlike Disconnect, this leaves
    // the slots filled and does not wait.
    Listener->parent = nullptr;
    for (const ThreadPtr& t : {activeCon, localCon, remoteCon})
        if (t)
            t->CloseCon();
}

void TzarvoConnector::RequestEx(TzarvoRequest* r, bool persistifconnected, int localremote)
{
    if (!settings || !r)
        return;
    syncLogWish();
    if (persistifconnected && (activeCon || localCon || remoteCon)) {
        // While a race runs no side has won yet: the request is not sent.
        if (activeCon)
            activeCon->addPost(r);
        return;
    }
    // 2 picks remote and 1 local; with 0 the last winner decides, so after a remote win (local
    // false) 0 goes remote. Before the first win local is true and 0 goes local.
    const bool remoteSide = localremote == 2 || (localremote != 1 && !local);
    ThreadPtr t = newThread(remoteSide);
    // Stored before it starts, so that the handlers find it when its report comes, which for a
    // missing host may be at once.
    singleConnectors.push_back(t);
    if (!t->Host.isEmpty())
        t->doPost(r);
    else
        t->failNow(r, 102);
}

void TzarvoConnector::RequestS(TzarvoRequest* r, const QString& host, int port, bool useZCS,
    const QString& un, const QString& pw, const QString& sk, const QString& iCert)
{
    // Host and credentials come from the caller, but settings is still needed for the account id
    // and manMVC.
    if (!settings || !r)
        return;
    syncLogWish();
    ThreadPtr t = TzarvoConThread::Create(config_, clock_);
    t->Host = host;
    t->Port = port;
    t->useZCS = useZCS;
    t->Username = un;
    t->Password = pw;
    t->SharedKey = sk;
    if (!iCert.isEmpty())
        t->CertStr = iCert;
    t->accountId = settings->accountId();
    t->manMVC = settings->manMVC;
    t->Listener = Listener;
    singleConnectors.push_back(t);
    if (!host.isEmpty())
        t->doPost(r);
    else
        t->failNow(r, 102);
}

void TzarvoConnector::setBackground(bool tobg)
{
    // Reaches only the current winner; with no active connection the call does nothing.
    if (activeCon)
        activeCon->inBackground.store(tobg);
}

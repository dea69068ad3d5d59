#include "link/conthread.h"

#include "base/log.h"
#include "base/request.h"
#include "base/uithread.h"
#include "link/connectorapi.h"
#include "link/linkconfig.h"
#include "link/persistentparser.h"
#include "link/settings.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <sys/epoll.h>
#include <unistd.h>

namespace {
std::atomic<int> liveRuns {0};
// A request written from the UI thread fills one TLS record at most: a few microseconds there.
constexpr qsizetype kWriteWhileIdleMaxBytes = 16 * 1024;
std::mutex finishMutex;
std::condition_variable finishSignal;

// Runs come and go with every reconnect and one-shot request, and starting a thread takes many
// times longer than waking one: a thread whose run ended waits a while for the next run.
class RunThreads {
public:
    void start(std::function<void()> job)
    {
        {
            std::lock_guard lock(mutex_);
            if (idle_ > int(jobs_.size())) {
                jobs_.push_back(std::move(job));
                wake_.notify_one();
                return;
            }
        }
        std::thread([this, job = std::move(job)]() mutable { work(std::move(job)); }).detach();
    }

private:
    void work(std::function<void()> job)
    {
        for (;;) {
            job();
            // Nothing of the run may stay alive while the thread waits.
            job = nullptr;
            std::unique_lock lock(mutex_);
            if (idle_ >= kMaxIdle)
                return;
            ++idle_;
            const bool got = wake_.wait_for(lock, kIdleTime, [this] { return !jobs_.empty(); });
            --idle_;
            if (!got)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
    }

    static constexpr int kMaxIdle = 2;
    static constexpr std::chrono::seconds kIdleTime {5};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    int idle_ = 0;
};

RunThreads& runThreads()
{
    // Never freed: a waiting thread may outlive the program's static objects.
    static RunThreads* threads = new RunThreads;
    return *threads;
}
} // namespace

// The UI thread's event loop watches a connection while the reply to a request written there is
// on its way: read there, the reply reaches its caller without waking the connection thread
// first. The loop watches a set of its own, never the socket itself: a socket leaves the set by
// itself when closed, so the loop never watches a descriptor that is gone or taken by another.
class TUiReplyWatch : public QObject {
public:
    explicit TUiReplyWatch(std::function<void()> onReadable)
        : epollFd_(::epoll_create1(EPOLL_CLOEXEC))
    {
        if (epollFd_ < 0)
            return;
        auto* notifier = new QSocketNotifier(qintptr(epollFd_), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [f = std::move(onReadable)] { f(); });
    }
    ~TUiReplyWatch() override
    {
        // The notifier goes before the descriptor it watches.
        qDeleteAll(findChildren<QSocketNotifier*>());
        if (epollFd_ >= 0)
            ::close(epollFd_);
    }
    bool usable() const { return epollFd_ >= 0; }
    // What the loop reported is taken from the set: a socket watched once is left alone from
    // now on, whoever reads it. (The loop only looks at the set, which takes nothing from it.)
    void take()
    {
        epoll_event e {};
        [[maybe_unused]] const int n = ::epoll_wait(epollFd_, &e, 1, 0);
    }
    // Watches fd until it is readable once (or hangs up) and taken; then it is left alone until
    // the next call. One call a time, as the socket stays in the set.
    void watchOnce(int fd)
    {
        if (epollFd_ < 0 || fd < 0)
            return;
        epoll_event e {};
        e.events = EPOLLIN | EPOLLONESHOT;
        e.data.fd = fd;
        if (::epoll_ctl(epollFd_, EPOLL_CTL_MOD, fd, &e) != 0 && errno == ENOENT)
            ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &e);
    }

private:
    int epollFd_;
};

bool ApplyAccountChange(quint64 accountId, const TAccountChange& change)
{
    TzarvoSettings* account = TzarvoSettings::find(accountId);
    if (!account)
        return false;
    switch (change.kind) {
    case TAccountChange::Kind::AppToken:
        account->AppToken = change.text;
        break;
    case TAccountChange::Kind::AppCert:
        account->appcert = change.text;
        break;
    case TAccountChange::Kind::MVC:
        account->MVC = change.number;
        break;
    }
    return true;
}

std::shared_ptr<TzarvoConThread> TzarvoConThread::Create(
    const TLinkConfig& config, std::shared_ptr<TLinkClock> clock)
{
    return std::shared_ptr<TzarvoConThread>(new TzarvoConThread(config, std::move(clock)));
}

TzarvoConThread::~TzarvoConThread()
{
    if (!uiWatch_)
        return;
    // Later also on the UI thread, as this may end inside the watch's own report. Not once the
    // application is going: it may be freeing its queued calls, one of them the last owner of
    // this, and a new one could not be queued; the watch reports nothing any more then.
    if (!QCoreApplication::closingDown())
        uiWatch_->deleteLater();
    else if (IsUiThread())
        delete uiWatch_;
}

int TzarvoConThread::LiveCount()
{
    return liveRuns.load();
}

bool TzarvoConThread::WaitFinished(const std::vector<TzarvoConThread*>& threads, int timeoutMs)
{
    std::unique_lock lock(finishMutex);
    return finishSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return std::all_of(
            threads.begin(), threads.end(), [](TzarvoConThread* t) { return !t || t->finished.load(); });
    });
}

void TzarvoConThread::CloseCon()
{
    stopping.store(true);
    QMutexLocker lock(&conMutex_);
    if (con_)
        con_->CloseCon();
}

void TzarvoConThread::Terminate()
{
    terminated_.store(true);
    QMutexLocker lock(&conMutex_);
    if (!con_)
        return;
    // A connection that does not stand yet is given up at once (the side that lost a race):
    // finishing its handshake would only cost both ends work for a connection nobody uses.
    if (persist && !connected.load())
        con_->CloseCon();
    else
        con_->wake();
}

TzarvoConThread::Outgoing TzarvoConThread::snapshot(TzarvoRequest* r)
{
    Outgoing o;
    o.req = r;
    o.command = r->postcom;
    o.version = r->postver;
    o.subVersion = r->postsubver;
    o.hasBody = r->hasBody();
    o.body = r->postbody;
    return o;
}

void TzarvoConThread::addPost(TzarvoRequest* request)
{
    if (!request || !started_.load())
        return;
    bool ended = false;
    bool first = false;
    {
        QMutexLocker lock(&sendMutex_);
        ended = runEnded_.load();
        if (!ended) {
            first = sendList_.empty();
            sendList_.push_back(snapshot(request));
        }
    }
    if (!ended)
        carried_.push_back(request);
    if (ended) {
        // The connection is already gone: the request fails instead of waiting for ever.
        if (!stopping.load())
            postRequestFailed(request, 102);
        return;
    }
    // Behind other requests it is taken without a wake-up: the loop takes the next one itself.
    if (!first)
        return;
    QMutexLocker lock(&conMutex_);
    if (con_ && !writeWhileIdle(*con_))
        con_->wake();
}

// The loop would only wake, take this one request and write it: written here, the request goes
// out without waiting for the connection thread's turn, and only the reply wakes that thread.
bool TzarvoConThread::writeWhileIdle(TzarvoConnectorSocket& con)
{
    std::unique_lock io(ioMutex_, std::try_to_lock);
    if (!io.owns_lock() || !idleReady_ || stopping.load() || terminated_.load() || !connected.load())
        return false;
    Outgoing out;
    {
        QMutexLocker lock(&sendMutex_);
        if (sendList_.size() != 1)
            return false;
        out = std::move(sendList_.front());
        sendList_.pop_front();
    }
    out.wire = con.RequestBytes(out.command, out.version, out.subVersion, out.hasBody ? &out.body : nullptr);
    idleReady_ = false;
    if (out.wire.size() <= kWriteWhileIdleMaxBytes && con.SendRequestNow(out.wire)) {
        writtenWhileIdle_ = out.req;
        writtenWhileIdleAt_ = con.nowMs();
        readReplyOnUi(con);
        return true;
    }
    // The loop goes on with these bytes, or finds the connection broken.
    QMutexLocker lock(&sendMutex_);
    sendList_.push_front(std::move(out));
    return false;
}

void TzarvoConThread::readReplyOnUi(TzarvoConnectorSocket& con)
{
    if (!uiWatch_) {
        if (!QCoreApplication::instance())
            return;
        uiWatch_ = new TUiReplyWatch([weak = weak_from_this()] {
            if (const std::shared_ptr<TzarvoConThread> self = weak.lock())
                self->readOnUi();
        });
    }
    if (!uiWatch_->usable())
        return;
    con.watchInWaits(false);
    uiWatch_->watchOnce(con.descriptor());
    uiReads_ = true;
}

void TzarvoConThread::socketBackToLoop(TzarvoConnectorSocket& con)
{
    // The UI thread's watch may still fire once; it then finds the socket taken back.
    uiReads_ = false;
    con.watchInWaits(true);
}

void TzarvoConThread::readOnUi()
{
    uiWatch_->take();
    {
        QMutexLocker conLock(&conMutex_);
        // Taken by the loop, which takes the socket back first thing.
        std::unique_lock io(ioMutex_, std::try_to_lock);
        if (!io.owns_lock() || !uiReads_ || !con_)
            return;
        TzarvoConnectorSocket& con = *con_;
        QByteArray got;
        const bool alive = con.readAvailable(got);
        // Part of a TLS record: the rest wakes us again.
        if (alive && got.isEmpty()) {
            uiWatch_->watchOnce(con.descriptor());
            return;
        }
        TPersistentParser trial = parser_;
        trial.requestWritten();
        trial.append(got);
        std::vector<TPersistentParser::Event> events;
        trial.process(events);
        const bool whole = alive && events.size() == 1
            && events[0].kind == TPersistentParser::Event::Kind::Reply && trial.ready() && !trial.inFlight()
            && !trial.blockOpen() && trial.pendingBytes() == 0;
        socketBackToLoop(con);
        if (!whole) {
            // A status block, a reply in pieces, a broken connection: the loop takes the exchange
            // up with what was read here, as if it had read it itself.
            handedBack_.append(got);
            con.wake();
            return;
        }
        // The exchange is over and the loop's state is as before the write: the loop sleeps on,
        // and the next request may go out from here again.
        uiActivityAt_ = con.nowMs();
        idleReady_ = true;
        postLog(got);
        postReply(std::exchange(writtenWhileIdle_, nullptr), events[0].reply);
        repliesReadOnUi_.fetch_add(1);
    }
    drain();
}

void TzarvoConThread::doPost(TzarvoRequest* request)
{
    persist = false;
    singlerequest = request;
    if (request) {
        request->ErrorNr = 0;
        carried_.push_back(request);
    }
    start();
}

std::vector<TzarvoRequest*> TzarvoConThread::takeCarried()
{
    std::vector<TzarvoRequest*> left;
    left.swap(carried_);
    return left;
}

void TzarvoConThread::forget(TzarvoRequest* req)
{
    // Only the pointer is compared: the request may be gone by now.
    carried_.erase(std::remove(carried_.begin(), carried_.end(), req), carried_.end());
}

void TzarvoConThread::startPersistant()
{
    persist = true;
    start();
}

void TzarvoConThread::failNow(TzarvoRequest* request, int errorNr)
{
    ErrorNr.store(errorNr);
    if (request) {
        request->ErrorNr = errorNr;
        request->errorText = QStringLiteral("no address for this side of the account");
    }
    if (Listener && request)
        Listener->onRequestFailed(this, request);
}

void TzarvoConThread::start()
{
    if (started_.exchange(true))
        return;
    logProbe_ = Listener;
    if (singlerequest && !persist) {
        QMutexLocker lock(&sendMutex_);
        sendList_.push_back(snapshot(singlerequest));
    }
    finished.store(false);
    liveRuns.fetch_add(1);
    runThreads().start([self = shared_from_this()] {
        self->run();
        {
            QMutexLocker lock(&self->sendMutex_);
            self->runEnded_.store(true);
        }
        {
            std::lock_guard lock(finishMutex);
            self->finished.store(true);
        }
        finishSignal.notify_all();
        liveRuns.fetch_sub(1);
    });
}

void TzarvoConThread::post(std::function<void(TzarvoConListener&)> fn)
{
    enqueue([this, fn = std::move(fn)] {
        if (Listener)
            fn(*Listener);
    });
}

// Hand-overs wait in one queue and reach the UI thread in the order they arose; one queued call
// takes a run of them, so a busy connection does not wake the UI thread for every reply.
void TzarvoConThread::enqueue(std::function<void()> fn)
{
    bool postDrain = false;
    {
        QMutexLocker lock(&handoverMutex_);
        handovers_.push_back(std::move(fn));
        if (!drainPosted_) {
            if (holdWake_.load(std::memory_order_relaxed)) {
                if (!wakeOwed_)
                    heldSince_ = LinkMonotonicMs();
                wakeOwed_ = true;
            } else {
                drainPosted_ = true;
                postDrain = true;
            }
        }
    }
    if (postDrain)
        PostToUiThread([self = shared_from_this()] { self->drain(); });
}

void TzarvoConThread::releaseHandovers()
{
    if (!wakeOwed_)
        return;
    bool postDrain = false;
    {
        QMutexLocker lock(&handoverMutex_);
        wakeOwed_ = false;
        if (!drainPosted_ && !handovers_.empty()) {
            drainPosted_ = true;
            postDrain = true;
        }
    }
    if (postDrain)
        PostToUiThread([self = shared_from_this()] { self->drain(); });
}

void TzarvoConThread::drain()
{
    // A bounded run, so a flood of replies cannot hold the UI thread.
    for (int n = 0; n < 64; ++n) {
        std::function<void()> fn;
        {
            QMutexLocker lock(&handoverMutex_);
            if (handovers_.empty()) {
                drainPosted_ = false;
                return;
            }
            fn = std::move(handovers_.front());
            handovers_.pop_front();
        }
        fn();
        if (yieldDrain_) {
            yieldDrain_ = false;
            break;
        }
    }
    PostToUiThread([self = shared_from_this()] { self->drain(); });
}

void TzarvoConThread::postReport(Report r)
{
    post([this, r](TzarvoConListener& l) {
        switch (r) {
        case Report::Connected:
            l.onConnected(this);
            break;
        case Report::ConnectFailed:
            l.onConnectFailed(this);
            break;
        case Report::Disconnected:
            l.onDisconnected(this);
            break;
        }
    });
}

bool TzarvoConThread::statusWaiting()
{
    QMutexLocker lock(&statusMutex_);
    return !statusBacklog_.empty();
}

void TzarvoConThread::postStatus(const QString& block)
{
    bool wasEmpty = false;
    TStatusBacklog::Dropped dropped;
    {
        QMutexLocker lock(&statusMutex_);
        wasEmpty = statusBacklog_.empty();
        statusBacklog_.add(block);
        dropped = statusBacklog_.takeDropped();
    }
    if (dropped.any()) {
        // Once a minute at most: a flood would otherwise fill the log as well.
        const qint64 now = LinkMonotonicMs();
        if (lastDropLog_ == 0 || now - lastDropLog_ >= 60000) {
            lastDropLog_ = now;
            Log(QStringLiteral(
                "Pushed status beyond %1 characters waiting: %2 state and %3 other lines dropped")
                    .arg(TStatusBacklog::kDefaultCapChars)
                    .arg(dropped.stateLines)
                    .arg(dropped.otherLines));
        }
    }
    // A hand-over already waiting takes this block too.
    if (!wasEmpty)
        return;
    enqueue([this] { handOverStatus(); });
}

void TzarvoConThread::handOverStatus()
{
    QString taken;
    bool more = false;
    {
        QMutexLocker lock(&statusMutex_);
        taken = statusBacklog_.take(kStatusSliceChars);
        more = !statusBacklog_.empty();
    }
    if (more) {
        // The rest is handed over next, before anything that came after it.
        QMutexLocker lock(&handoverMutex_);
        handovers_.push_front([this] { handOverStatus(); });
    }
    // Taken also when nobody listens any more: the loop waits for an empty backlog.
    if (Listener && !taken.isEmpty()) {
        Listener->onStatusUpdate(this, taken);
        // Routing status is the heavy work: the UI thread has its turn (a tap, a paint) after
        // each slice, also when the next one is already waiting behind it.
        yieldDrain_ = true;
    }
}

void TzarvoConThread::postResponse(TzarvoRequest* req, std::function<void(TzarvoRequest&)> apply)
{
    if (!req)
        return;
    enqueue([this, req, apply = std::move(apply)] {
        forget(req);
        if (!Listener)
            return;
        apply(*req);
        Listener->onRequestResponse(this, req);
    });
}

void TzarvoConThread::postReply(TzarvoRequest* req, const TPersistentReply& reply)
{
    postResponse(req, [reply](TzarvoRequest& r) {
        r.statusCode = reply.statusCode;
        r.contentType = 1;
        r.requestResultString = reply.body;
        r.simuPlayback = reply.simuPlayback;
    });
}

void TzarvoConThread::postRequestFailed(TzarvoRequest* req, int errorNr, const QString& reason)
{
    if (!req)
        return;
    enqueue([this, req, errorNr, why = reason.isEmpty() ? failReason : reason] {
        forget(req);
        if (!Listener)
            return;
        req->ErrorNr = errorNr;
        req->errorText = why;
        Listener->onRequestFailed(this, req);
    });
}

void TzarvoConThread::postLog(const QByteArray& utf8)
{
    if (!logProbe_ || !logProbe_->wantsLog.load())
        return;
    post([this, s = QString::fromUtf8(utf8)](
             TzarvoConListener& l) { l.onLog(this, QStringLiteral("*") + s); });
}

void TzarvoConThread::postAccountChange(const TAccountChange& c)
{
    // Applied even for a thread that reports nothing more: it is about the account, and the
    // account is found by its id, so a removed one is simply skipped.
    enqueue([this, c, id = accountId] {
        if (ApplyAccountChange(id, c) && Listener)
            Listener->onAccountChanged(this, c.save);
    });
}

bool TzarvoConThread::takeNext(Outgoing& out)
{
    QMutexLocker lock(&sendMutex_);
    if (sendList_.empty())
        return false;
    out = std::move(sendList_.front());
    sendList_.pop_front();
    return true;
}

void TzarvoConThread::failDropped(std::deque<Outgoing>& dropped, int errorNr)
{
    for (Outgoing& o : dropped)
        postRequestFailed(o.req, errorNr);
    dropped.clear();
}

void TzarvoConThread::run()
{
    auto con = std::make_unique<TzarvoConnectorSocket>(config_);
    con->setClock(clock_);
    {
        QMutexLocker lock(&conMutex_);
        con_ = con.get();
        // A Terminate that came before the run began found no connection to give up: the
        // persistent connect is given up now, as it would have been then.
        if (persist && terminated_.load())
            con_->CloseCon();
    }
    auto release = [&] {
        QMutexLocker lock(&conMutex_);
        con_ = nullptr;
    };
    connected.store(false);
    // A stop before or during the connect ends the run without a word.
    if (stopping.load()) {
        release();
        return;
    }
    con->Host = Host;
    con->Port = Port;
    con->FxUsername = Username;
    con->FxPassword = Password;
    con->FxSharedKey = SharedKey;
    con->FxAppToken = AppToken;
    if (!CertStr.isEmpty())
        con->CertStr = CertStr;
    con->accountId = accountId;
    con->manMVC = manMVC;
    con->onAccountChange = [this](const TAccountChange& c) { postAccountChange(c); };

    bool certReported = false;
    bool relayStands = false;
    bool connectFailed = false;
    if (useZCS) {
        int ec = -1;
        QString hash;
        TzarvoSettings::RelayTarget relay;
        {
            TzarvoSettings::Pin account = TzarvoSettings::pin(accountId);
            if (account) {
                hash = account->getNewZCSHash(config_, false, ec);
                relay = account->relayTarget();
            }
        }
        if (ec != 0) {
            failReason = QStringLiteral("no relay token (reason %1)").arg(ec);
            ErrorNr.store(111);
            StatusCode.store(ec);
            connectFailed = true;
        } else {
            con->Host = relay.host;
            con->Port = relay.port;
            con->relayDeviceId = relay.devID;
            con->relayClientId = relay.cliID;
            if (con->ConnectZCS(hash, persist)) {
                relayStands = true;
            } else {
                if (stopping.load()) {
                    release();
                    return;
                }
                ErrorNr.store(con->ErrorNr);
                StatusCode.store(con->FStatusCode);
                failReason = con->ErrorText;
                connectFailed = true;
            }
        }
    } else if (persist) {
        if (stopping.load()) {
            release();
            return;
        }
        if (!con->ConnectPersistant()) {
            if (stopping.load()) {
                release();
                return;
            }
            failReason = con->ErrorText;
            if (con->sslfail) {
                certReported = true;
                post([this](TzarvoConListener& l) { l.onSSLCertFailed(this, nullptr); });
            }
            ErrorNr.store(con->ErrorNr);
            StatusCode.store(con->FStatusCode);
            connectFailed = true;
        }
    }

    bool everConnected = false;
    if (!connectFailed) {
        if (persist) {
            everConnected = true;
            if (!runPersistentLoop(*con)) {
                release();
                return;
            }
        } else {
            runOneShot(*con, relayStands);
            everConnected = connected.load();
            certReported = con->sslfail;
        }
    }

    // End of the run.
    if (stopping.load()) {
        release();
        return;
    }
    con->CloseCon();
    if (!persist && ErrorNr.load() != 0 && !certReported)
        postRequestFailed(singlerequest, ErrorNr.load());
    connected.store(false);
    if (persist) {
        // A connection that stood ends as a disconnection, whatever ended it; an attempt that
        // never stood ends its side of the race as a failure, whatever its number.
        if (everConnected) {
            postReport(Report::Disconnected);
        } else {
            if (ErrorNr.load() == 0)
                ErrorNr.store(109);
            postReport(Report::ConnectFailed);
        }
        // What the lost connection carried fails after that, so no request waits for ever.
        failDropped(dropped_, lostWith_ ? lostWith_ : 102);
    }
    release();
}

void TzarvoConThread::runOneShot(TzarvoConnectorSocket& con, bool relayStands)
{
    if (!singlerequest) {
        ErrorNr.store(108);
        StatusCode.store(-1);
        return;
    }
    Outgoing o;
    takeNext(o);
    if (relayStands || con.ConnectSSL()) {
        connected.store(true);
        postReport(Report::Connected);
        if (con.POST(o.command, o.version, o.subVersion, o.hasBody ? &o.body : nullptr)) {
            StatusCode.store(con.FStatusCode);
            const int status = con.FStatusCode;
            if (con.FContentType.contains(QLatin1String("text"))) {
                const QString text = con.readCompleteBufferUTF8();
                if (!con.readBufferOk()) {
                    ErrorNr.store(109);
                    StatusCode.store(-1);
                    failReason = con.ErrorText;
                    return;
                }
                postResponse(o.req, [status, text](TzarvoRequest& r) {
                    r.statusCode = status;
                    r.requestResultString = text;
                });
            } else {
                const QByteArray data = con.readBuffer();
                if (!con.readBufferOk()) {
                    ErrorNr.store(109);
                    StatusCode.store(-1);
                    failReason = con.ErrorText;
                    return;
                }
                postResponse(o.req, [data](TzarvoRequest& r) { r.requestData = data; });
            }
            return;
        }
        ErrorNr.store(con.ErrorNr);
        StatusCode.store(con.FStatusCode);
        failReason = con.ErrorText;
        return;
    }
    failReason = con.ErrorText;
    if (con.sslfail) {
        TzarvoRequest* req = singlerequest;
        // The listener fails the request with status 88; that is its one failure report.
        post([this, req, why = failReason](TzarvoConListener& l) {
            req->ErrorNr = 101;
            req->errorText = why;
            l.onSSLCertFailed(this, req);
        });
    }
    ErrorNr.store(con.ErrorNr);
    StatusCode.store(con.FStatusCode);
}

// Returns false when the run must end silently (stopped).
bool TzarvoConThread::runPersistentLoop(TzarvoConnectorSocket& con)
{
    // The socket is this thread's, but while the loop waits on it a request may be written
    // from the thread that queues it (writeWhileIdle).
    std::unique_lock io(ioMutex_);
    const TLinkConfig& cfg = config_;
    const int firmware = con.firmwareversion;
    const int status = con.FStatusCode;
    StatusCode.store(status);
    connected.store(true);
    post([this, firmware](TzarvoConListener& l) {
        this->firmware = firmware;
        l.onConnected(this);
    });

    // Hand-overs found in one pass reach the UI thread after the next pass has written its
    // request: the controller starts on it before this thread stops to wake the UI thread.
    // While more requests wait their turn, the replies of the burst go together, held at most
    // kHoldMs: one wake-up of the UI thread instead of one per reply.
    constexpr qint64 kHoldMs = 4;
    holdWake_.store(true);
    struct Release {
        TzarvoConThread* t;
        ~Release()
        {
            t->holdWake_.store(false);
            t->releaseHandovers();
        }
    } release {this};

    TPersistentParser& parser = parser_;
    parser = TPersistentParser();
    std::optional<Outgoing> pending;
    TzarvoRequest* inFlight = nullptr;
    qint64 lastActivity = con.nowMs();
    qint64 lastProgress = lastActivity;
    // When the exchange under way (a request, a status block) began; every exchange must end
    // within its time, however its bytes trickle in.
    qint64 exchangeSince = lastActivity;
    int lostWith = 0;
    auto lose = [&](int nr, const QString& why) {
        lostWith = nr;
        failReason = why;
        connected.store(false);
    };
    std::vector<TPersistentParser::Event> events;
    // The next request is taken and framed before any wait, so its write is all that is left
    // to do once the controller is ready.
    auto takePending = [&] {
        if (pending)
            return;
        Outgoing next;
        if (!takeNext(next))
            return;
        if (next.wire.isEmpty())
            next.wire = con.RequestBytes(
                next.command, next.version, next.subVersion, next.hasBody ? &next.body : nullptr);
        pending = std::move(next);
        lastProgress = qMax(lastProgress, con.nowMs());
    };
    auto settleHandovers = [&] {
        if (wakeOwed_ && (!pending || LinkMonotonicMs() - heldSince_ >= kHoldMs))
            releaseHandovers();
    };

    while (!terminated_.load() && connected.load()) {
        if (stopping.load())
            return false;
        bool activity = false;
        bool wrote = false;
        takePending();
        if (pending && parser.ready()) {
            activity = true;
            wrote = true;
            if (!con.SendRequest(pending->wire)) {
                lose(102, con.ErrorText);
                break;
            }
            inFlight = pending->req;
            pending.reset();
            parser.requestWritten();
            lastProgress = con.nowMs();
            takePending();
        }
        settleHandovers();
        QByteArray got = std::exchange(handedBack_, {});
        // Right after a write the answer cannot be there yet: the wait below tells when it is.
        // What the UI thread read and left here goes first, also before a break found now.
        if (!wrote && !con.readAvailable(got) && got.isEmpty()) {
            lose(0, QStringLiteral("the controller closed the connection"));
            break;
        }
        if (!got.isEmpty()) {
            activity = true;
            lastProgress = con.nowMs();
            parser.append(got);
            postLog(got);
            if (parser.pendingBytes() > cfg.maxPendingTextBytes) {
                lose(kErrReplyTooLarge,
                    QString::fromLatin1(kReasonNoEndMarker).arg(cfg.maxPendingTextBytes / (1024 * 1024)));
                break;
            }
        }
        // What a read brought, and after a write what was left behind it for the write's sake.
        if (!got.isEmpty() || (wrote && parser.pendingBytes() > 0)) {
            events.clear();
            // With a request waiting, reading stops where the controller is ready for it: under
            // blocks pushed back to back that moment lies inside a read, never at its end.
            parser.process(events, pending.has_value());
            for (auto& e : events) {
                switch (e.kind) {
                case TPersistentParser::Event::Kind::Status:
                    postStatus(e.status);
                    statusBlocksRead_.fetch_add(1);
                    // Blocks pushed meanwhile do not extend the time of a request in flight.
                    if (!inFlight)
                        exchangeSince = con.nowMs();
                    break;
                case TPersistentParser::Event::Kind::Reply: {
                    postReply(inFlight, e.reply);
                    inFlight = nullptr;
                    exchangeSince = con.nowMs();
                    break;
                }
                case TPersistentParser::Event::Kind::Fatal:
                    ErrorNr.store(109);
                    StatusCode.store(-1);
                    lose(109, QStringLiteral("the controller's reply has an unreadable status line"));
                    break;
                }
            }
            if (!parser.inFlight() && inFlight) {
                // A reply that completes nothing (no status, no empty line, no reply at all) would
                // leave its request waiting for ever: no time-out covers it any more.
                postRequestFailed(
                    inFlight, 109, QStringLiteral("the controller's reply completes no request"));
                inFlight = nullptr;
                exchangeSince = con.nowMs();
            }
        }
        if (stopping.load())
            return false;
        if (!connected.load())
            break;
        const qint64 now = con.nowMs();
        const bool waiting = pending || inFlight || parser.inFlight() || parser.blockOpen();
        if (!waiting)
            exchangeSince = now;
        // A peer that keeps an exchange alive with a byte now and then.
        if (waiting && now - exchangeSince > cfg.exchangeTimeoutMs) {
            lose(103,
                QStringLiteral("a reply or status block did not end within %1 s")
                    .arg(cfg.exchangeTimeoutMs / 1000));
            break;
        }
        if (activity) {
            // Everything that had arrived was read: the wait below returns at once for more,
            // where reading again would mostly find nothing.
            lastActivity = now;
        } else if (parser.ready() && !pending && now - lastActivity > 100 && !statusWaiting()) {
            // No keep-alive while pushed status still waits for the UI thread: a controller
            // that answers each with a flood cannot outrun it.
            if (!con.writeln(QStringLiteral("*"))) {
                lose(102, QStringLiteral("the keep-alive could not be written"));
                break;
            }
            lastActivity = now;
            continue;
        }
        // A dead peer behind a silent network: give up on a request that gets no answer.
        if (waiting && now - lastProgress > cfg.replyTimeoutMs) {
            lose(103, QStringLiteral("no answer within %1 s").arg(cfg.replyTimeoutMs / 1000));
            break;
        }
        takePending();
        if (pending && parser.ready())
            continue;
        settleHandovers();
        const int waitMs = inBackground.load() ? 500 : 100;
        // The hold is a moment of real time, whatever clock the time-outs go by.
        const int holdMs = wakeOwed_
            ? int(qBound<qint64>(0, heldSince_ + kHoldMs - LinkMonotonicMs(), qint64(waitMs)))
            : -1;
        idleReady_ = parser.ready() && !pending && !inFlight && !parser.inFlight() && !parser.blockOpen()
            && parser.pendingBytes() == 0;
        const TLinkSocket::Wait w = con.waitReadable(waitMs, &io, holdMs);
        idleReady_ = false;
        loopWaits_.fetch_add(1);
        if (uiReads_)
            socketBackToLoop(con);
        if (uiActivityAt_) {
            // Exchanges the UI thread completed meanwhile count as traffic, as the loop's own do.
            lastActivity = lastProgress = exchangeSince = qMax(lastActivity, uiActivityAt_);
            uiActivityAt_ = 0;
        }
        if (writtenWhileIdle_) {
            inFlight = std::exchange(writtenWhileIdle_, nullptr);
            parser.requestWritten();
            lastActivity = lastProgress = exchangeSince = writtenWhileIdleAt_;
        }
        if (w == TLinkSocket::Wait::Stopped && stopping.load())
            return false;
        if (w == TLinkSocket::Wait::Error) {
            lose(0, QStringLiteral("the connection broke"));
            break;
        }
    }
    if (stopping.load())
        return false;
    lostWith_ = lostWith;
    if (inFlight) {
        Outgoing o;
        o.req = inFlight;
        dropped_.push_back(o);
    }
    if (pending)
        dropped_.push_back(std::move(*pending));
    QMutexLocker lock(&sendMutex_);
    runEnded_.store(true);
    for (Outgoing& o : sendList_)
        dropped_.push_back(std::move(o));
    sendList_.clear();
    return true;
}

#pragma once
// One connection attempt to the controller on a thread of its own: persistent (a standing
// connection carrying one request at a time and pushed status) or one-shot (one request).
// Every report reaches the listener on the UI thread, in the order it arose.
#include "link/connectorsocket.h"
#include "link/linkconfig.h"
#include "link/persistentparser.h"
#include "link/statusbacklog.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class TzarvoRequest;
class TzarvoConThread;
class TUiReplyWatch;

class TzarvoConListener {
public:
    virtual ~TzarvoConListener() = default;
    virtual void onConnected(TzarvoConThread* conthread) = 0;
    virtual void onConnectFailed(TzarvoConThread* conthread) = 0;
    virtual void onDisconnected(TzarvoConThread* conthread) = 0;
    virtual void onStatusUpdate(TzarvoConThread* conthread, const QString& s) = 0;
    virtual void onRequestResponse(TzarvoConThread* conthread, TzarvoRequest* req) = 0;
    virtual void onRequestFailed(TzarvoConThread* conthread, TzarvoRequest* req) = 0;
    virtual void onLog(TzarvoConThread* conthread, const QString& s) = 0;
    virtual void onSSLCertFailed(TzarvoConThread* conthread, TzarvoRequest* req) = 0;
    // An account field changed by the link was stored; save: write the settings file.
    virtual void onAccountChanged(TzarvoConThread* conthread, bool save) { }

    // Log texts are made and handed over only while someone listens for them.
    std::atomic<bool> wantsLog {false};
};

// Applies a change the socket found to the account with that id (UI thread). False when the
// account is gone.
bool ApplyAccountChange(quint64 accountId, const TAccountChange& change);

class TzarvoConThread : public std::enable_shared_from_this<TzarvoConThread> {
public:
    // config: what the connection goes by; clock: what its time-outs are measured on (none: the
    // system's).
    static std::shared_ptr<TzarvoConThread> Create(
        const TLinkConfig& config, std::shared_ptr<TLinkClock> clock = {});
    ~TzarvoConThread();
    TzarvoConThread(const TzarvoConThread&) = delete;
    TzarvoConThread& operator=(const TzarvoConThread&) = delete;

    // Set on the UI thread before the start.
    bool persist = false;
    QString Host;
    int Port = 2199;
    QString Username;
    QString Password;
    QString SharedKey;
    QString AppToken;
    QString CertStr;
    bool useZCS = false;
    quint64 accountId = 0;
    int manMVC = -1;
    TzarvoRequest* singlerequest = nullptr;
    // UI thread only: every hand-over checks it when it runs; none means dropped.
    std::shared_ptr<TzarvoConListener> Listener;

    std::atomic<bool> connected {false};
    std::atomic<bool> stopping {false};
    std::atomic<bool> inBackground {false};
    // The run is over (also true before the start).
    std::atomic<bool> finished {true};
    std::atomic<int> ErrorNr {0};
    std::atomic<int> StatusCode {0};
    // Why the attempt failed or the connection ended, in words; written by the run before it
    // reports the end, read on the UI thread in that report.
    QString failReason;
    // Firmware number the controller reported when the persistent connection opened; UI thread.
    int firmware = 0;

    // Any thread.
    void CloseCon();
    // Asks a persistent loop to end; it then reports its end like a lost connection. A persistent
    // connect still under way ends at once and is reported as failed.
    void Terminate();
    bool isTerminated() const { return terminated_.load(); }
    bool isConnected() const { return connected.load(); }

    // UI thread.
    void addPost(TzarvoRequest* request);
    void doPost(TzarvoRequest* request);
    void startPersistant();
    // Marks a request failed at once, on the caller's thread (no host).
    void failNow(TzarvoRequest* request, int errorNr);
    // The requests given to this thread that it has not answered or failed yet; it will report
    // nothing about them any more. For a stopped thread, whose reports are dropped.
    std::vector<TzarvoRequest*> takeCarried();

    // Pushed status reaches the listener in slices of at most this many characters (whole
    // lines; a longer line alone), the UI thread free between them: a page routes a slice in
    // a few milliseconds, however many lines wait.
    static constexpr qsizetype kStatusSliceChars = 128 * 1024;

    // Runs that have not ended, process-wide (tests and benchmarks).
    static int LiveCount();
    // Waits until every given thread has finished, at most timeoutMs; true when they have.
    static bool WaitFinished(const std::vector<TzarvoConThread*>& threads, int timeoutMs);

    // Work done by the persistent loop so far, any thread: its waits on the socket, and the
    // status blocks it read. Tests bound what must not happen by these, not by the time.
    quint64 loopWaits() const { return loopWaits_.load(); }
    quint64 statusBlocksRead() const { return statusBlocksRead_.load(); }
    // Replies read and handed over on the UI thread, the connection thread asleep.
    quint64 repliesReadOnUi() const { return repliesReadOnUi_.load(); }

private:
    TzarvoConThread(const TLinkConfig& config, std::shared_ptr<TLinkClock> clock)
        : config_(config)
        , clock_(std::move(clock))
    {
    }

    struct Outgoing {
        TzarvoRequest* req = nullptr;
        QString command;
        int version = 0;
        int subVersion = -1;
        bool hasBody = false;
        QStringList body;
        // The request bytes, once framed; a write begun and not finished keeps them, since it
        // must go on with the very same bytes.
        QByteArray wire;
    };
    enum class Report { Connected, ConnectFailed, Disconnected };

    static Outgoing snapshot(TzarvoRequest* r);
    void start();
    void run();
    bool runPersistentLoop(TzarvoConnectorSocket& con);
    void runOneShot(TzarvoConnectorSocket& con, bool relayStands);
    bool takeNext(Outgoing& out);
    // UI thread: writes the only queued request at once while the loop waits idle and ready,
    // instead of waking the loop for it. False when it is left to the loop.
    bool writeWhileIdle(TzarvoConnectorSocket& con);
    // UI thread, under ioMutex_: the reply to the request just written is read on the UI
    // thread's event loop, the loop's wait leaving the socket alone meanwhile.
    void readReplyOnUi(TzarvoConnectorSocket& con);
    // UI thread: the socket can be read. A reply that arrived whole is handed over at once;
    // anything else goes back to the loop with what was read.
    void readOnUi();
    // Under ioMutex_: the loop's wait looks at the socket again, the UI thread no longer.
    void socketBackToLoop(TzarvoConnectorSocket& con);
    void failDropped(std::deque<Outgoing>& dropped, int errorNr);

    // Hand-overs (queued on the UI thread, in order).
    void enqueue(std::function<void()> fn);
    // The UI thread is woken for what was queued while the loop held the wake-up back.
    void releaseHandovers();
    void drain();
    void post(std::function<void(TzarvoConListener&)> fn);
    void postReport(Report r);
    void postStatus(const QString& block);
    // UI thread: hands a slice of the waiting status to the listener.
    void handOverStatus();
    void postResponse(TzarvoRequest* req, std::function<void(TzarvoRequest&)> apply);
    void postReply(TzarvoRequest* req, const TPersistentReply& reply);
    void postRequestFailed(TzarvoRequest* req, int errorNr, const QString& reason = {});
    void postLog(const QByteArray& utf8);
    void postAccountChange(const TAccountChange& c);

    const TLinkConfig config_;
    const std::shared_ptr<TLinkClock> clock_;
    std::atomic<bool> terminated_ {false};
    std::atomic<bool> runEnded_ {false};
    std::atomic<bool> started_ {false};
    QMutex sendMutex_;
    std::deque<Outgoing> sendList_;
    QMutex conMutex_;
    TzarvoConnectorSocket* con_ = nullptr;
    // Held by the persistent loop while it works the socket; let go while it waits on it.
    std::mutex ioMutex_;
    // Under ioMutex_: the loop waits, the controller ready and nothing under way, so a request
    // may go out from the thread that queues it.
    bool idleReady_ = false;
    // Under ioMutex_: a request written so, for the loop to take up as the one in flight.
    TzarvoRequest* writtenWhileIdle_ = nullptr;
    qint64 writtenWhileIdleAt_ = 0;
    // Under ioMutex_: the persistent loop's reading side.
    TPersistentParser parser_;
    // Under ioMutex_: the UI thread reads the reply to the request it wrote (the loop waits
    // without the socket); bytes it read and left to the loop; when it last completed an
    // exchange (0: not since the loop looked).
    bool uiReads_ = false;
    QByteArray handedBack_;
    qint64 uiActivityAt_ = 0;
    // Made and freed on the UI thread; lives as long as this object.
    TUiReplyWatch* uiWatch_ = nullptr;
    QMutex handoverMutex_;
    std::deque<std::function<void()>> handovers_;
    bool drainPosted_ = false;
    // UI thread: the hand-over just run wants the UI thread to have its turn before the next.
    bool yieldDrain_ = false;
    // Set by the persistent loop while it holds the UI thread's wake-up back.
    std::atomic<bool> holdWake_ {false};
    // A wake-up is owed for what was queued meanwhile, since then. Written under handoverMutex_
    // (also from the UI thread when a run ends), read by the connection thread without it.
    std::atomic<bool> wakeOwed_ {false};
    std::atomic<qint64> heldSince_ {0};
    std::atomic<quint64> loopWaits_ {0};
    std::atomic<quint64> statusBlocksRead_ {0};
    std::atomic<quint64> repliesReadOnUi_ {0};
    QMutex statusMutex_;
    TStatusBacklog statusBacklog_;
    qint64 lastDropLog_ = 0;
    bool statusWaiting();
    std::shared_ptr<TzarvoConListener> logProbe_;
    // Requests a lost persistent connection carried; failed after its end is reported.
    std::deque<Outgoing> dropped_;
    int lostWith_ = 0;
    // UI thread: requests handed to this thread and not yet reported back, in handing order.
    std::vector<TzarvoRequest*> carried_;
    void forget(TzarvoRequest* req);
};

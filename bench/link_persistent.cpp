// The controller link over loopback TLS against an in-process controller: requests per second
// on the standing connection and the time from Reconnect to connected, each beside the same
// work done with bare OpenSSL calls; and memory around 200 connect/drop cycles.
#include "base/request.h"
#include "link/connector.h"
#include "link/connectorsocket.h"
#include "link/linkconfig.h"
#include "link/linkservices.h"
#include "link/persistentparser.h"
#include "link/settings.h"

#include "support/loopbackpeers.h"
#include "support/spread.h"
#include "support/testcontroller.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace linktest;

namespace {

const QByteArray kRequestBody = "version=2";

// The tests' loopback controller, answering each request on the standing connection with a short
// body and no headers beyond the server's, as a controller answers a status request.
struct BenchController : TestController {
    BenchController()
    {
        persistentAnswer
            = [](const CtlRequest& q) { return PersistentReply(200, "ok:" + q.command.toUtf8()); };
    }
};

// The loop the rig's handlers wake; runs until done() holds.
QEventLoop* waiting = nullptr;
void wake()
{
    if (waiting)
        waiting->quit();
}
void runUntil(const std::function<bool()>& done, bool poll = false)
{
    static QEventLoop loop;
    QEventLoop* outer = waiting;
    waiting = &loop;
    // Threads that end without a report are looked at now and then.
    QTimer tick;
    if (poll) {
        QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
        tick.start(5);
    }
    while (!done())
        loop.exec();
    waiting = outer;
}

struct LinkRig {
    BenchController ctl;
    TzarvoSettings account;
    TzarvoConnector connector {TLinkConfig()};
    int answered = 0;
    int connected = 0;
    int disconnected = 0;

    LinkRig()
    {
        account.appcert = ctl.cert()->fingerprintHex();
        account.LocalHost = QStringLiteral("127.0.0.1");
        account.LocalPort = ctl.port();
        account.Username = QStringLiteral("anna");
        account.Password = QStringLiteral("pw");
        account.SharedKey = QStringLiteral("sk");
        connector.settings = &account;
        connector.onRequestSucces = [this](TzarvoRequest*) {
            ++answered;
            wake();
        };
        connector.onConnectionSucces = [this](int, const QString&) {
            ++connected;
            wake();
        };
        connector.onConnectionDisconnected = [this](const QString&) {
            ++disconnected;
            wake();
        };
    }
    void bothSides()
    {
        account.RemoteHost = QStringLiteral("127.0.0.1");
        account.RemotePort = ctl.port();
    }
    bool connect()
    {
        const int before = connected;
        connector.Reconnect();
        runUntil([&] { return connected > before; });
        return connector.activeCon != nullptr;
    }
};

void BM_PersistentStatusRequest(benchmark::State& state)
{
    LinkRig rig;
    if (!rig.connect()) {
        state.SkipWithError("no connection");
        return;
    }
    TzarvoRequest r;
    r.postcom = QStringLiteral("/iphone/status");
    r.postver = 2;
    for (auto _ : state) {
        const int before = rig.answered;
        rig.connector.RequestEx(&r, true, 0);
        runUntil([&] { return rig.answered > before; });
    }
    state.SetItemsProcessed(state.iterations());
    rig.connector.Disconnect();
}
BENCHMARK(BM_PersistentStatusRequest)->UseRealTime();

// Throughput: requests queued on the standing connection go out one after the other as the
// controller becomes ready, while their replies reach the UI thread in parallel.
void BM_PersistentStatusRequestQueued(benchmark::State& state)
{
    LinkRig rig;
    if (!rig.connect()) {
        state.SkipWithError("no connection");
        return;
    }
    const int batch = int(state.range(0));
    std::vector<std::unique_ptr<TzarvoRequest>> requests;
    for (int i = 0; i < batch; ++i) {
        requests.push_back(std::make_unique<TzarvoRequest>());
        requests.back()->postcom = QStringLiteral("/iphone/status");
        requests.back()->postver = 2;
    }
    for (auto _ : state) {
        const int target = rig.answered + batch;
        for (auto& r : requests)
            rig.connector.RequestEx(r.get(), true, 0);
        runUntil([&] { return rig.answered >= target; });
    }
    state.SetItemsProcessed(state.iterations() * batch);
    rig.connector.Disconnect();
}
BENCHMARK(BM_PersistentStatusRequestQueued)->Arg(32)->UseRealTime();

// The same exchange with bare OpenSSL calls on one thread: the floor for the link. Like the link
// it makes its context once, and it writes the very bytes the link writes.
SSL_CTX* bareContext()
{
    static SSL_CTX* ctx = [] {
        SSL_CTX* c = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_min_proto_version(c, TLS1_2_VERSION);
        SSL_CTX_set_max_proto_version(c, TLS1_2_VERSION);
        return c;
    }();
    return ctx;
}

struct BareClient {
    SSL* ssl = nullptr;
    int fd = -1;
    QByteArray buf;

    bool connect(int port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(port));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            return false;
        ssl = SSL_new(bareContext());
        SSL_set_fd(ssl, fd);
        return SSL_connect(ssl) == 1;
    }
    bool send(const QByteArray& b) { return SSL_write(ssl, b.constData(), int(b.size())) == b.size(); }
    bool readUntil(const QByteArray& needle)
    {
        char tmp[16384];
        while (!buf.contains(needle)) {
            const int n = SSL_read(ssl, tmp, sizeof tmp);
            if (n <= 0)
                return false;
            buf.append(tmp, n);
        }
        buf.remove(0, buf.indexOf(needle) + needle.size());
        return true;
    }
    static QByteArray request(const QString& command)
    {
        return ConnectorFraming::BuildRequest(command, 2, -1, nullptr, QStringLiteral("GETNEW"),
            QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("sk"));
    }
    bool start()
    {
        static const QByteArray setPC = request(QStringLiteral("setPC"));
        return send(setPC) && readUntil("NEXTCOMMAND");
    }
    ~BareClient()
    {
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        if (fd >= 0)
            ::close(fd);
    }
};

void BM_BareOpenSSLStatusRequest(benchmark::State& state)
{
    BenchController ctl;
    BareClient c;
    if (!c.connect(ctl.port()) || !c.start()) {
        state.SkipWithError("no connection");
        return;
    }
    const QByteArray req = BareClient::request(QStringLiteral("/iphone/status"));
    for (auto _ : state) {
        if (!c.send(req) || !c.readUntil(kEndMarker + "NEXTCOMMAND")) {
            state.SkipWithError("lost");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareOpenSSLStatusRequest)->UseRealTime();

// Threads that want a processor all the time, beside the measured work: a machine under load.
class BusyThreads {
public:
    explicit BusyThreads(int n)
    {
        for (int i = 0; i < n; ++i)
            threads_.emplace_back([this] {
                unsigned x = 1;
                while (!stop_.load(std::memory_order_relaxed))
                    x = x * 1664525u + 1013904223u;
                sink_.fetch_add(x, std::memory_order_relaxed);
            });
    }
    ~BusyThreads()
    {
        stop_.store(true);
        for (auto& t : threads_)
            t.join();
    }

private:
    std::atomic<bool> stop_ {false};
    std::atomic<unsigned> sink_ {0};
    std::vector<std::thread> threads_;
};

// Times the process gave up a processor to wait: the wake-ups a request costs, on every thread
// of both ends (busy threads never wait).
long waitsSoFar()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw;
}

// Processor time of the whole process (both ends), in seconds.
double processCpu()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One request at a time on the standing connection against the same exchange with bare OpenSSL
// calls on the same controller, in turn which runs first, with Arg busy threads beside them.
// share_of_bare = bare time / link time (1 is the floor); waits_* = waits per request; cpu_*_us =
// processor time per request of both ends (without busy threads only).
void BM_StatusRequestShareOfBare(benchmark::State& state)
{
    LinkRig rig;
    BareClient bare;
    if (!rig.connect() || !bare.connect(rig.ctl.port()) || !bare.start()) {
        state.SkipWithError("no connection");
        return;
    }
    TzarvoRequest r;
    r.postcom = QStringLiteral("/iphone/status");
    r.postver = 2;
    const QByteArray wire = BareClient::request(r.postcom);
    constexpr int kRounds = 40;
    long linkWaits = 0;
    long bareWaits = 0;
    double linkCpu = 0;
    double bareCpu = 0;
    bool lost = false;
    BusyThreads load(int(state.range(0)));
    spread::PairedRatio(
        state,
        [&] {
            const long w0 = waitsSoFar();
            const double c0 = processCpu();
            for (int i = 0; i < kRounds && !lost; ++i)
                lost = !bare.send(wire) || !bare.readUntil(kEndMarker + "NEXTCOMMAND");
            bareCpu += processCpu() - c0;
            bareWaits += waitsSoFar() - w0;
        },
        [&] {
            const long w0 = waitsSoFar();
            const double c0 = processCpu();
            for (int i = 0; i < kRounds; ++i) {
                const int before = rig.answered;
                rig.connector.RequestEx(&r, true, 0);
                runUntil([&] { return rig.answered > before; });
            }
            linkCpu += processCpu() - c0;
            linkWaits += waitsSoFar() - w0;
        },
        {}, spread::Timed::Wall);
    if (lost)
        state.SkipWithError("lost");
    const double requests = double(state.iterations()) * kRounds;
    state.counters["share_of_bare"] = 1.0 / state.counters["ratio_median"];
    state.counters["share_min"] = 1.0 / state.counters["ratio_max"];
    state.counters["share_max"] = 1.0 / state.counters["ratio_min"];
    state.counters["link_us"] = state.counters["step_ms"] * 1e3 / kRounds;
    state.counters["bare_us"] = state.counters["floor_ms"] * 1e3 / kRounds;
    state.counters["waits_link"] = double(linkWaits) / requests;
    state.counters["waits_bare"] = double(bareWaits) / requests;
    if (state.range(0) == 0) {
        state.counters["cpu_link_us"] = linkCpu * 1e6 / requests;
        state.counters["cpu_bare_us"] = bareCpu * 1e6 / requests;
    }
    rig.connector.Disconnect();
}
BENCHMARK(BM_StatusRequestShareOfBare)->Arg(0)->Arg(27)->UseRealTime()->Unit(benchmark::kMillisecond);

// The floor of the link's thread model: the same bare exchange, each request handed to a thread
// of its own that writes it and reads the reply, and the reply handed back; one wake-up each way,
// as between the UI thread and a connection thread. share_of_bare as above.
void BM_BareThroughAThreadShareOfBare(benchmark::State& state)
{
    BenchController ctl;
    BareClient direct;
    BareClient handed;
    if (!direct.connect(ctl.port()) || !direct.start() || !handed.connect(ctl.port()) || !handed.start()) {
        state.SkipWithError("no connection");
        return;
    }
    const QByteArray wire = BareClient::request(QStringLiteral("/iphone/status"));
    std::mutex m;
    std::condition_variable cv;
    int asked = 0;
    int answered = 0;
    bool lost = false;
    bool done = false;
    std::thread worker([&] {
        std::unique_lock lock(m);
        for (;;) {
            cv.wait(lock, [&] { return done || asked > answered; });
            if (done)
                return;
            lock.unlock();
            const bool ok = handed.send(wire) && handed.readUntil(kEndMarker + "NEXTCOMMAND");
            lock.lock();
            lost = lost || !ok;
            ++answered;
            cv.notify_all();
        }
    });
    constexpr int kRounds = 40;
    BusyThreads load(int(state.range(0)));
    spread::PairedRatio(
        state,
        [&] {
            for (int i = 0; i < kRounds && !lost; ++i)
                lost = !direct.send(wire) || !direct.readUntil(kEndMarker + "NEXTCOMMAND");
        },
        [&] {
            std::unique_lock lock(m);
            for (int i = 0; i < kRounds && !lost; ++i) {
                ++asked;
                cv.notify_all();
                cv.wait(lock, [&] { return answered == asked; });
            }
        },
        {}, spread::Timed::Wall);
    {
        std::lock_guard lock(m);
        done = true;
    }
    cv.notify_all();
    worker.join();
    if (lost)
        state.SkipWithError("lost");
    state.counters["share_of_bare"] = 1.0 / state.counters["ratio_median"];
    state.counters["share_min"] = 1.0 / state.counters["ratio_max"];
    state.counters["share_max"] = 1.0 / state.counters["ratio_min"];
}
BENCHMARK(BM_BareThroughAThreadShareOfBare)->Arg(0)->Arg(27)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReconnectToConnected(benchmark::State& state)
{
    LinkRig rig;
    rig.bothSides();
    for (auto _ : state) {
        if (!rig.connect()) {
            state.SkipWithError("no connection");
            return;
        }
    }
    rig.connector.Disconnect();
}
BENCHMARK(BM_ReconnectToConnected)->UseRealTime();

// The same with the local side alone: what the second side of the race costs.
void BM_ReconnectToConnectedOneSide(benchmark::State& state)
{
    LinkRig rig;
    for (auto _ : state) {
        if (!rig.connect()) {
            state.SkipWithError("no connection");
            return;
        }
    }
    rig.connector.Disconnect();
}
BENCHMARK(BM_ReconnectToConnectedOneSide)->UseRealTime();

void BM_BareHandshakeAndPersistentStart(benchmark::State& state)
{
    BenchController ctl;
    for (auto _ : state) {
        BareClient c;
        if (!c.connect(ctl.port()) || !c.start()) {
            state.SkipWithError("no connection");
            return;
        }
    }
}
BENCHMARK(BM_BareHandshakeAndPersistentStart)->UseRealTime();

long rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// 200 connects, alternately dropped by the controller and disconnected by the client.
// A large reply on the standing connection arriving in 16 KB reads: the search for its end
// marker must not start over on every read.
void BM_PersistentLargeReplyInReads(benchmark::State& state)
{
    const qsizetype size = state.range(0) << 20;
    QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n";
    reply += QByteArray(size, 'x');
    reply += TPersistentParser::endMarker();
    for (auto _ : state) {
        TPersistentParser parser;
        parser.requestWritten();
        std::vector<TPersistentParser::Event> events;
        for (qsizetype at = 0; at < reply.size(); at += 16384) {
            parser.append(reply.mid(at, 16384));
            parser.process(events);
        }
        if (events.size() != 1)
            state.SkipWithError("the reply was not recognised");
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
}
BENCHMARK(BM_PersistentLargeReplyInReads)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_ConnectDropCycles(benchmark::State& state)
{
    LinkRig rig;
    rig.connect(); // warm up: contexts, the first thread, the allocator
    rig.connector.Disconnect();
    const long before = rssKb();
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            if (!rig.connect()) {
                state.SkipWithError("no connection");
                return;
            }
            if (i % 2 == 0) {
                const int lost = rig.disconnected;
                rig.ctl.dropAll();
                runUntil([&] { return rig.disconnected > lost; });
            } else {
                rig.connector.Disconnect();
            }
        }
    }
    runUntil([] { return TzarvoConThread::LiveCount() == 0; }, true);
    state.counters["rss_before_kB"] = double(before);
    state.counters["rss_after_kB"] = double(rssKb());
    state.counters["threads_left"] = double(TzarvoConThread::LiveCount());
}
BENCHMARK(BM_ConnectDropCycles)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    InstallLinkServices(TLinkConfig());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

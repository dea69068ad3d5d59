// Many cameras, many web cells and a flood of alert snapshots, against loopback peers that run in
// a child process (so that their threads and sockets are not counted as the program's):
// - a page of 200 camera cells (half MJPEG streams, half single pictures): the time from building
//   the page to its first paint, and after 8 s of running the threads, open descriptors and
//   sockets, the connections the cameras saw and the peak memory;
// - a page of 100 web cells on a local page: the time to the first paint of the page, and after
//   8 s the browser's processes and their memory, the threads and the peak memory, and once a
//   user has scrolled through the whole page;
// - 50 alerts with a snapshot a second for 8 s against a controller that takes 20 s to answer a
//   snapshot: the threads and descriptors at the end and the most seen meanwhile.
// Repetitions give medians with min and max; the snapshot flood runs once a process.
#include "app/processstart.h"
#include "controller/mivo.h"
#include "link/connector.h"
#include "link/settings.h"
#include "media/browserframe.h"
#include "media/camerastreams.h"
#include "media/mediacells.h"
#include "model/alerts.h"
#include "model/pagecomponent.h"
#include "pages/layout.h"
#include "pages/listpage.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pages.h"
#include "support/benchkit.h"
#include "support/benchpage.h"
#include "support/fakecontroller.h"
#include "support/loopbackpeers.h"
#include "support/loopbackweb.h"
#include "support/procstat.h"
#include "support/testcontroller.h"
#include "support/testmivo.h"
#include "support/widgetmain.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kRunMs = 8000;

// --- what the child process serves ---------------------------------------------------------------

struct PeerPorts {
    int stream[2] = {};
    int picture[2] = {};
    int controller = 0;
    char fingerprint[65] = {};
};

// Connections the cameras accepted, counted in memory shared with the child.
std::atomic<int>* cameraConnections = nullptr;

QByteArray smallJpeg(int n)
{
    QImage img(320, 240, QImage::Format_RGB32);
    img.fill(QColor(40 + 50 * n, 90, 160));
    QPainter p(&img);
    for (int i = 0; i < 60; ++i) {
        p.setPen(QColor::fromHsv((i * 37) % 360, 200, 230));
        p.drawLine((i * 97) % 320, (i * 53) % 240, (i * 31) % 320, (i * 71) % 240);
    }
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 80);
    return out;
}

[[noreturn]] void runPeers(int pipeFd)
{
    const QByteArray jpeg = smallJpeg(1);
    std::vector<std::unique_ptr<linktest::Server>> servers;
    auto stream = [&jpeg](linktest::Conn& c) {
        cameraConnections->fetch_add(1);
        linktest::HttpRequest r;
        if (!linktest::ReadHttpRequest(c, r))
            return;
        if (!c.write("HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=f\r\n\r\n"))
            return;
        const QByteArray part = "--f\r\nContent-Type: image/jpeg\r\nContent-Length: "
            + QByteArray::number(jpeg.size()) + "\r\n\r\n" + jpeg + "\r\n";
        while (c.write(part))
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    };
    auto picture = [&jpeg](linktest::Conn& c) {
        cameraConnections->fetch_add(1);
        linktest::HttpRequest r;
        if (!linktest::ReadHttpRequest(c, r))
            return;
        c.write("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: "
            + QByteArray::number(jpeg.size()) + "\r\n\r\n" + jpeg);
    };
    PeerPorts ports;
    for (int i = 0; i < 2; ++i) {
        servers.push_back(std::make_unique<linktest::Server>(stream));
        ports.stream[i] = servers.back()->port();
        servers.push_back(std::make_unique<linktest::Server>(picture));
        ports.picture[i] = servers.back()->port();
    }
    TestController controller;
    controller.answer = [](const QString& path, const QString&) {
        // A snapshot takes its time; everything else is answered at once.
        if (path.contains(QLatin1String("getsnapshot")))
            std::this_thread::sleep_for(std::chrono::seconds(20));
        return QByteArray("ok");
    };
    ports.controller = controller.port();
    const QByteArray fp = controller.fingerprint().toLatin1();
    std::copy_n(fp.constData(), std::min<qsizetype>(64, fp.size()), ports.fingerprint);
    (void)!::write(pipeFd, &ports, sizeof ports);
    ::close(pipeFd);
    // Serves until the parent ends it.
    for (;;)
        ::pause();
}

PeerPorts peers;
pid_t peerPid = 0;

// --- what the program holds ---------------------------------------------------------------------

int countEntries(const QString& dir)
{
    return int(QDir(dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

int threads()
{
    return countEntries(QStringLiteral("/proc/self/task"));
}

int descriptors()
{
    return countEntries(QStringLiteral("/proc/self/fd"));
}

int sockets()
{
    int n = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& e : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        char target[64] = {};
        const QByteArray path = fds.filePath(e).toLocal8Bit();
        if (::readlink(path.constData(), target, sizeof target - 1) > 0)
            n += qstrncmp(target, "socket:", 7) == 0 ? 1 : 0;
    }
    return n;
}

qint64 statusKb(const QString& pid, const char* field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The peak resident memory counts from here.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Processes this one started and theirs (the browser engine's: its renderers come from its
// zygote), with their resident memory in MB.
struct Children {
    int processes = 0;
    double rssMb = 0;
    // Proportional: shared pages split among the processes that share them.
    double pssMb = 0;
};

qint64 pssKb(int pid)
{
    QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

Children children()
{
    const QHash<int, int> parent = ProcessParents();
    const int self = getpid();
    Children c;
    for (auto it = parent.cbegin(); it != parent.cend(); ++it) {
        if (it.key() == peerPid)
            continue;
        int p = it.value();
        for (int depth = 0; depth < 8 && p > 1 && p != self; ++depth)
            p = parent.value(p, 0);
        if (p == self) {
            ++c.processes;
            c.rssMb += double(statusKb(QString::number(it.key()), "VmRSS:")) / 1024.0;
            c.pssMb += double(pssKb(it.key())) / 1024.0;
        }
    }
    return c;
}

void spinFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop for ms, sampling the threads and descriptors every 100 ms.
void runSampling(int ms, int& maxThreads, int& maxFds)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        spinFor(100);
        maxThreads = std::max(maxThreads, threads());
        maxFds = std::max(maxFds, descriptors());
    }
}

void minMax(benchmark::internal::Benchmark* b)
{
    b->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseManualTime()->Unit(
        benchmark::kMillisecond);
    b->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics(
        "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

// --- a page of many cells ------------------------------------------------------------------------

QString hex(const QString& s)
{
    return QString::fromLatin1(s.toUtf8().toHex());
}

// Cells take their options as the configuration gives them.
struct Page : BenchPage {
    void add(const QString& type, const QString& extra, const QString& value = {})
    {
        BenchPage::add(type, {}, extra, value)->Init();
    }
};

// Counts the paints of the shown page.
class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

struct Shown {
    QWidget host;
    TzarvoPages* stack = nullptr;
    FirstPaint paint;
    // Builds the page in a shown window and waits for its first paint; the seconds it took.
    double build(Page& p)
    {
        QElapsedTimer t;
        t.start();
        host.resize(480, 900);
        stack = new TzarvoPages(BenchKit().kit, nullptr, p.node, p.root.get());
        stack->setParent(&host);
        stack->setGeometry(0, 0, 480, 900);
        // The window paints with everything in it in one pass.
        host.installEventFilter(&paint);
        host.show();
        while (!paint.painted && t.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return double(t.nsecsElapsed()) / 1e9;
    }
};

void BM_CameraCells(benchmark::State& state)
{
    const int n = int(state.range(0));
    TFakeController door;
    TzarvoSettings account;
    // The cameras run beside the controller.
    account.LocalHost = QStringLiteral("127.0.0.1");
    door.account = &account;
    Page p;
    for (int i = 0; i < n; ++i) {
        const int port = i % 2 == 0 ? peers.stream[(i / 2) % 2] : peers.picture[(i / 2) % 2];
        p.add(QStringLiteral("camera"),
            QStringLiteral("size=320x240,url=%1")
                .arg(hex(QStringLiteral("http://127.0.0.1:%1/v").arg(port))));
    }
    for (auto _ : state) {
        resetPeak();
        const int connections0 = cameraConnections->load();
        int maxThreads = 0, maxFds = 0;
        double paintS = 0;
        {
            Shown s;
            paintS = s.build(p);
            runSampling(kRunMs, maxThreads, maxFds);
            state.counters["threads"] = threads();
            state.counters["descriptors"] = descriptors();
            state.counters["sockets"] = sockets();
        }
        state.counters["threads_max"] = maxThreads;
        state.counters["descriptors_max"] = maxFds;
        state.counters["connections"] = cameraConnections->load() - connections0;
        state.counters["vmhwm_mb"] = double(statusKb(QStringLiteral("self"), "VmHWM:")) / 1024.0;
        state.counters["first_paint_ms"] = paintS * 1000;
        state.SetIterationTime(paintS);
        spinFor(1500); // the readers of the freed page end
    }
}
BENCHMARK(BM_CameraCells)->Arg(2)->Arg(200)->Arg(10000)->Apply(minMax);

void BM_WebCells(benchmark::State& state)
{
    const int n = int(state.range(0));
    TLoopbackWeb web;
    web.pages[QStringLiteral("/")] = "<html><body style=\"background:#226\"><h1 style=\"color:#fff\">Device"
                                     "</h1><p>Power 1.2 kW</p></body></html>";
    Page p;
    for (int i = 0; i < n; ++i)
        p.add(QStringLiteral("url"), QStringLiteral("url=") + hex(web.url(QStringLiteral("/"))),
            QStringLiteral("600"));
    for (auto _ : state) {
        resetPeak();
        int maxThreads = 0, maxFds = 0;
        double paintS = 0;
        {
            Shown s;
            paintS = s.build(p);
            runSampling(kRunMs, maxThreads, maxFds);
            int views = 0;
            for (TBrowserFrame* f : s.host.findChildren<TBrowserFrame*>())
                views += f->view() ? 1 : 0;
            state.counters["views"] = views;
            const Children c = children();
            state.counters["processes"] = c.processes;
            state.counters["children_rss_mb"] = c.rssMb;
            state.counters["children_pss_mb"] = c.pssMb;
            state.counters["threads"] = threads();
            state.counters["rss_mb"] = double(statusKb(QStringLiteral("self"), "VmRSS:")) / 1024.0;
            // A user scrolls through the whole page, a screen a second.
            if (TzarvoPageController* top = s.stack->top(); top && top->listpage) {
                QScrollBar* bar = top->listpage->verticalScrollBar();
                while (bar->value() < bar->maximum()) {
                    bar->setValue(bar->value() + bar->pageStep());
                    spinFor(1000);
                }
            }
            spinFor(2000);
            int scrolledViews = 0;
            for (TBrowserFrame* f : s.host.findChildren<TBrowserFrame*>())
                scrolledViews += f->view() ? 1 : 0;
            state.counters["scrolled_views"] = scrolledViews;
            const Children scrolled = children();
            state.counters["scrolled_processes"] = scrolled.processes;
            state.counters["scrolled_children_pss_mb"] = scrolled.pssMb;
        }
        state.counters["threads_max"] = maxThreads;
        state.counters["vmhwm_mb"] = double(statusKb(QStringLiteral("self"), "VmHWM:")) / 1024.0;
        state.counters["first_paint_ms"] = paintS * 1000;
        state.SetIterationTime(paintS);
        spinFor(2000); // the views of the freed page go
    }
}
BENCHMARK(BM_WebCells)->Arg(100)->Apply(minMax);

void BM_SnapshotFlood(benchmark::State& state)
{
    const int perSecond = int(state.range(0));
    for (auto _ : state) {
        // The slow answers of the last repetition have ended.
        QElapsedTimer settle;
        settle.start();
        while (TzarvoConThread::LiveCount() > 0 && settle.elapsed() < 60000)
            spinFor(100);
        auto mivo = std::make_unique<TTestMivo>(
            nullptr, [](QObject*) { return std::make_unique<TzarvoConnector>(TLinkConfig()); });
        auto acc = std::make_unique<TzarvoSettings>();
        acc->LocalHost = QStringLiteral("127.0.0.1");
        acc->LocalPort = peers.controller;
        acc->Username = QStringLiteral("user");
        acc->Password = QStringLiteral("secret1");
        acc->appcert = QString::fromLatin1(peers.fingerprint);
        mivo->editAccountList().push_back(std::move(acc));
        mivo->setAccountNr(0);
        mivo->Reconnect();
        TzarvoAlerts defs;
        auto a = std::make_unique<TzarvoAlert>();
        a->ServiceID = 7;
        a->Message = QStringLiteral("Door");
        a->maxEvery = 0;
        defs.alerts.push_back(std::move(a));
        auto layout = std::make_unique<TzarvoLayout>(BenchKit().kit);
        layout->alertsSource = [&defs] { return &defs; };
        layout->resize(1280, 800);
        const int threads0 = threads(), fds0 = descriptors();
        int maxThreads = 0, maxFds = 0, id = 0;
        QTimer alerts;
        QObject::connect(&alerts, &QTimer::timeout, [&] {
            // One pushed block per alert, each with a new snapshot.
            BenchKit().controller.bus.deliver(QStringLiteral("A1 7 0 %1 1 open\r\n").arg(++id));
        });
        alerts.start(1000 / perSecond);
        QElapsedTimer t;
        t.start();
        runSampling(kRunMs, maxThreads, maxFds);
        alerts.stop();
        state.counters["alerts"] = id;
        state.counters["threads_added"] = threads() - threads0;
        state.counters["threads_added_max"] = maxThreads - threads0;
        state.counters["descriptors_added"] = descriptors() - fds0;
        state.counters["descriptors_added_max"] = maxFds - fds0;
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        layout.reset();
        mivo->Disconnect();
        mivo.reset();
        spinFor(500);
    }
}
// One repetition a process: the slow answers of a repetition hold the child's controller busy for
// the next (run the program three times for the spread).
BENCHMARK(BM_SnapshotFlood)->Arg(50)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The peers start before any thread of this process does.
    void* shared = ::mmap(
        nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    cameraConnections = new (shared) std::atomic<int>(0);
    int fds[2] = {};
    if (::pipe(fds) != 0)
        return 1;
    peerPid = ::fork();
    if (peerPid == 0) {
        ::close(fds[0]);
        runPeers(fds[1]);
    }
    ::close(fds[1]);
    if (::read(fds[0], &peers, sizeof peers) != sizeof peers)
        return 1;
    ::close(fds[0]);

    // The browser engine as the program starts it.
    const StartEnvironment env
        = startEnvironment(false, ::geteuid() == 0, qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
            SoftwareWebDrawing(), qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"));
    for (const auto& [name, value] : env.variables)
        qputenv(name.constData(), value);
    if (env.shareGLContexts)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    RegisterPageKinds(BenchKit().parts);
    RegisterMediaCells(BenchKit().parts, TCameraStreams::Create());
    const int rc = RunWidgetBenchmarks(argc, argv);
    ::kill(peerPid, SIGKILL);
    ::waitpid(peerPid, nullptr, 0);
    return rc;
}

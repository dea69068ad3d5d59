// Web cells and the energy-flow picture: the time from showing a web cell to the first painted
// frame of a local page (the first one also starts the browser engine), the program's memory
// with no web cell and with one, and the CPU a page with the energy-flow cell takes while it is
// shown and while it is hidden.
#include "../tests/support/loopbackweb.h"
#include "media/browserframe.h"
#include "media/camerastreams.h"
#include "media/mediacells.h"
#include "media/mediapictures.h"
#include "media/pwroverview.h"
#include "media/webcell.h"
#include "model/pagecomponent.h"
#include "pages/listpage.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pages.h"
#include "support/benchkit.h"
#include "support/benchpage.h"
#include "support/procstat.h"
#include "support/widgetmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <unistd.h>

namespace {

// The page tells when a frame with its content was produced: two animation frames after its
// script ran.
const QByteArray kPage = "<html><head><title>loading</title></head><body style=\"background:#226\">"
                         "<h1 style=\"color:#fff\">Device status</h1><p>Power 1.2 kW</p><script>"
                         "requestAnimationFrame(function(){requestAnimationFrame(function(){"
                         "document.title='painted';});});</script></body></html>";

TLoopbackWeb& web()
{
    static TLoopbackWeb* w = [] {
        auto* server = new TLoopbackWeb(QCoreApplication::instance());
        server->pages["/"] = kPage;
        return server;
    }();
    return *w;
}

using Page = BenchPage;

struct Shown {
    QWidget host;
    TzarvoPages* stack = nullptr;
    explicit Shown(Page& p)
    {
        stack = new TzarvoPages(BenchKit().kit, nullptr, p.node, p.root.get());
        stack->setParent(&host);
        host.resize(480, 900);
        stack->setGeometry(0, 0, 480, 900);
        host.show();
    }
    template <typename Cell> Cell* first() const
    {
        if (TzarvoPageController* top = stack->top(); top && top->listpage)
            for (TzarvoBaseCell* c : top->listpage->cells)
                if (auto* t = qobject_cast<Cell*>(c))
                    return t;
        return nullptr;
    }
};

void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QString urlOption()
{
    return QStringLiteral("url=") + QString::fromLatin1(web().url(QStringLiteral("/")).toUtf8().toHex());
}

// Resident memory in MB of this process and of the processes it started (the browser engine's
// renderer and helpers).
double rssMb(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double childrenRssMb()
{
    double total = 0;
    const int self = getpid();
    const QHash<int, int> parents = ProcessParents();
    for (auto it = parents.cbegin(); it != parents.cend(); ++it)
        if (it.value() == self)
            total += rssMb(it.key());
    return total;
}

void memoryCounters(benchmark::State& state)
{
    state.counters["rss_mb"] = rssMb(getpid());
    state.counters["children_rss_mb"] = childrenRssMb();
    state.counters["engine_started"] = WebEngineStarted() ? 1 : 0;
}

// A shown page of one cell, after it settled: what the program holds without a web cell.
void BM_MemoryNoWebCell(benchmark::State& state)
{
    Page p;
    p.add(QStringLiteral("switch"), QStringLiteral("1/1/1"), {});
    Shown s(p);
    spin(1500);
    for (auto _ : state)
        spin(10);
    memoryCounters(state);
}
BENCHMARK(BM_MemoryNoWebCell)->Iterations(1)->Unit(benchmark::kMillisecond);

// Shows a page with one web cell on the local page and waits for the page's first frame.
double firstPaintSeconds(Page& p, std::unique_ptr<Shown>& keep)
{
    QElapsedTimer t;
    t.start();
    keep = std::make_unique<Shown>(p);
    auto* cell = keep->first<TzarvoWebCell>();
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < 60000) {
        if (cell && cell->webv->view() && cell->webv->view()->title() == QLatin1String("painted"))
            return double(t.nsecsElapsed()) / 1e9;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return -1;
}

// The first web cell of the run: the browser engine starts with it.
void BM_WebCellFirstPaintCold(benchmark::State& state)
{
    Page p;
    p.add(QStringLiteral("url"), {}, urlOption(), QStringLiteral("600"));
    std::unique_ptr<Shown> s;
    for (auto _ : state)
        state.SetIterationTime(firstPaintSeconds(p, s));
}
BENCHMARK(BM_WebCellFirstPaintCold)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// One web cell shown and painted, after it settled.
void BM_MemoryOneWebCell(benchmark::State& state)
{
    Page p;
    p.add(QStringLiteral("url"), {}, urlOption(), QStringLiteral("600"));
    std::unique_ptr<Shown> s;
    firstPaintSeconds(p, s);
    spin(1500);
    for (auto _ : state)
        spin(10);
    memoryCounters(state);
}
BENCHMARK(BM_MemoryOneWebCell)->Iterations(1)->Unit(benchmark::kMillisecond);

// Later web cells: the engine runs already.
void BM_WebCellFirstPaintWarm(benchmark::State& state)
{
    Page p;
    p.add(QStringLiteral("url"), {}, urlOption(), QStringLiteral("600"));
    for (auto _ : state) {
        std::unique_ptr<Shown> s;
        state.SetIterationTime(firstPaintSeconds(p, s));
    }
}
BENCHMARK(BM_WebCellFirstPaintWarm)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double processCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A page with the energy-flow cell, every arrow and the battery animated, left alone for two
// seconds: shown (range 1) or hidden behind (range 0). The share of one core the process used and
// the animation frames drawn meanwhile.
void BM_IdleCpuEnergyFlow(benchmark::State& state)
{
    const bool shown = state.range(0) != 0;
    Page p;
    TzarvoPageComponent* node
        = p.add(QStringLiteral("pwrelement"), QStringLiteral("0"), QStringLiteral("hasprod=1,hasbattery=1"));
    const QJsonObject flow {{"A", 1.2}, {"B", 2.5}, {"C", 0.9}, {"D", 4}, {"E", 10}, {"F", 3.1}};
    node->setCurrentSValue(
        QString::fromLatin1(QJsonDocument(flow).toJson(QJsonDocument::Compact).toBase64()));
    Shown s(p);
    spin(300);
    auto* overview = s.host.findChild<TzarvoPWROverview*>();
    if (!shown)
        s.host.hide();
    spin(300);
    double share = 0;
    quint64 frames = 0;
    for (auto _ : state) {
        const quint64 f0 = overview ? overview->gridArrowPlayer()->framesShown() : 0;
        const double cpu0 = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        share = (processCpuSeconds() - cpu0) / (double(wall.nsecsElapsed()) / 1e9);
        frames = overview ? overview->gridArrowPlayer()->framesShown() - f0 : 0;
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
    }
    state.counters["cpu_percent"] = share * 100;
    state.counters["arrow_frames"] = double(frames);
}
BENCHMARK(BM_IdleCpuEnergyFlow)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    RegisterPageKinds(BenchKit().parts);
    RegisterMediaCells(BenchKit().parts, TCameraStreams::Create());
    // The pictures and GIF files lie in the build's Images folder, one up from the benchmarks.
    TzarvoPictures& pictures = BenchKit().page.pictures;
    pictures.folder = [] { return QCoreApplication::applicationDirPath() + QStringLiteral("/../Images/"); };
    pictures.named = [&pictures](const QString& name) {
        return QImage(
            pictures.imagesFolder() + name + (name.contains(u'.') ? QString() : QStringLiteral(".png")));
    };
    return RunWidgetBenchmarks(argc, argv);
}

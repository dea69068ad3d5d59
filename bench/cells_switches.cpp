// The switch, blinds, dimmer and send-value cells on a list page: building a page of 300 of them
// in their option variants (in a shown window, design one with the application style sheet,
// painted once), routing a pushed block of 1,000 status lines to it, and the idle cost of a page
// of 40 such cells (CPU share and timer events while nothing changes).
#include "cells/cellclasses.h"
#include "model/pagecomponent.h"
#include "pages/basecell.h"
#include "pages/design.h"
#include "pages/listpage.h"
#include "support/benchkit.h"
#include "support/widgetmain.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

constexpr int kLines = 1000;

struct Variant {
    const char* type;
    const char* extra;
};
// What a real page mixes: plain toggles most, then pictures, dimmers, buttons and blinds.
const Variant kVariants[] = {
    {"switch", ""},
    {"switch", "Inv"},
    {"switch", "SW001"},
    {"switch", "SW016 Inv RO"},
    {"switch", "SW026,twobutton=1,stop=1/9/9"},
    {"switch", "SW027,isJalz=1,posID=%1,tiltID=%2"},
    {"dimmer", ""},
    {"dimmer", "onlyoff=1"},
    {"dimmer", "hasColorTemp=1,colorTempID=%1"},
    {"dimmer", "hasColorTemp=1,colorTempID=%1,colortemp=2"},
    {"dimmer", "Extended,Step:005"},
    {"sendvalue", "5.010IM115 left,sceneID=23"},
    {"sendvalue", "1.001IM113 left"},
};

struct Page {
    std::unique_ptr<TzarvoPageComponent> node;
    explicit Page(int cells)
    {
        node = std::make_unique<TzarvoPageComponent>();
        node->setComponentType(QStringLiteral("page"));
        node->setName(QStringLiteral("Bench"));
        node->setNodeValue(QStringLiteral("1"));
        TzarvoPageComponent* section = node->addChild({QStringLiteral("section")});
        constexpr int n = int(std::size(kVariants));
        for (int i = 0; i < cells; ++i) {
            const Variant& v = kVariants[i % n];
            QString extra = QLatin1String(v.extra);
            if (extra.contains(QLatin1String("%2")))
                extra = extra.arg(10000 + 2 * i).arg(10001 + 2 * i);
            else if (extra.contains(QLatin1String("%1")))
                extra = extra.arg(10000 + 2 * i);
            TzarvoPageComponent* c = section->addChild(
                {QLatin1String(v.type), QStringLiteral("Cell %1").arg(i), QStringLiteral("1/1/%1").arg(i),
                    QStringLiteral("1/2/%1").arg(i), QStringLiteral("1"), extra});
            c->initVisEn();
        }
    }
};

struct Fixture {
    Fixture()
    {
        RegisterDeviceCells(BenchKit().parts);
        BenchKit().design.setDesign(1, 1, false, nullptr);
        BenchKit().design.refreshStyleSheet();
    }
};

void setUp()
{
    static Fixture f;
}

// Half of the lines name a cell's status group or object id, the other half nobody's.
QString statusBlock(int cells)
{
    QString s = QStringLiteral("#\r\n");
    for (int i = 0; i < kLines; ++i) {
        const int id = (i * 7) % (cells * 2);
        if (i % 4 == 3)
            s += QStringLiteral("S %1 I %2\r\n").arg(10000 + id).arg(i % 90);
        else if (i % 2 == 0)
            s += QStringLiteral("S 1/1/%1 1.001 %2\r\n").arg(id).arg(i % 2);
        else
            s += QStringLiteral("S 1/1/%1 5.001 %2\r\n").arg(id).arg(i % 100);
    }
    return s;
}

std::unique_ptr<QWidget> shownWindow()
{
    auto w = std::make_unique<QWidget>();
    w->resize(480, 800);
    w->show();
    return w;
}

void BM_BuildSwitchPage(benchmark::State& state)
{
    setUp();
    const int cells = int(state.range(0));
    Page p(cells);
    auto window = shownWindow();
    for (auto _ : state) {
        auto* page = new TzarvoListPage(BenchKit().kit, nullptr, p.node.get());
        page->setParent(window.get());
        page->setGeometry(window->rect());
        page->show();
        page->placeCells();
        window->repaint();
        state.PauseTiming();
        delete page;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["cells"] = cells;
}
BENCHMARK(BM_BuildSwitchPage)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_RouteStatusToSwitchPage(benchmark::State& state)
{
    setUp();
    const int cells = int(state.range(0));
    Page p(cells);
    auto window = shownWindow();
    auto* page = new TzarvoListPage(BenchKit().kit, nullptr, p.node.get());
    page->setParent(window.get());
    page->setGeometry(window->rect());
    page->show();
    QCoreApplication::processEvents();
    const QString block = statusBlock(cells);
    for (auto _ : state)
        BenchKit().controller.bus.deliver(block);
    state.counters["lines"] = kLines;
    state.counters["cells"] = double(page->cells.size());
    delete page;
}
BENCHMARK(BM_RouteStatusToSwitchPage)->Arg(300)->Unit(benchmark::kMillisecond);

// Counts timer events reaching any object while the page idles.
class TimerCounter : public QObject {
public:
    int timers = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Timer)
            ++timers;
        return false;
    }
};

double processCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// One second of a shown page of 40 cells with nothing happening: the CPU share of the process
// and the timer events in that second (none while nothing changes).
void BM_IdleSwitchPage(benchmark::State& state)
{
    setUp();
    Page p(40);
    auto window = shownWindow();
    auto* page = new TzarvoListPage(BenchKit().kit, nullptr, p.node.get());
    page->setParent(window.get());
    page->setGeometry(window->rect());
    page->show();
    // The page settles (its delayed start, the first paint).
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    TimerCounter counter;
    qApp->installEventFilter(&counter);
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double c0 = processCpuMs();
        QElapsedTimer t;
        t.start();
        // The event loop sleeps until something happens; its own end is the one timer event.
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        --counter.timers;
        const double w = double(t.nsecsElapsed()) / 1e6;
        cpu += processCpuMs() - c0;
        wall += w;
        state.SetIterationTime(w / 1e3);
    }
    qApp->removeEventFilter(&counter);
    state.counters["cpu_percent"] = wall > 0 ? 100 * cpu / wall : 0;
    state.counters["timer_events_per_s"] = wall > 0 ? counter.timers * 1000 / wall : 0;
    state.counters["cells"] = double(page->cells.size());
    delete page;
}
BENCHMARK(BM_IdleSwitchPage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}

// A list page of value, set-point, clock and text cells: building and laying out 300 of them,
// routing a pushed block of 1,000 status lines to them, and the CPU a shown page of 40 takes
// while nothing changes.
#include "cells/cellclasses.h"
#include "model/pagecomponent.h"
#include "pages/basecell.h"
#include "pages/listpage.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pages.h"
#include "support/benchkit.h"
#include "support/widgetmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

constexpr int kLines = 1000;

struct Kind {
    const char* type;
    const char* extra;
};
// The kinds of this page, in turn.
const Kind kKinds[] = {
    {"freevalue", "units=*s;kWh,factor=0.001,decimals=3"},
    {"tempc", ""},
    {"freecontrol", "ct=1/7/%1,units=*s;*p;,decimals=0"},
    {"tempcontrol", "st=0.5"},
    {"time", "date=0"},
    {"flextext", "desc=State: "},
};
constexpr int kKindCount = int(std::size(kKinds));

struct Page {
    std::unique_ptr<TzarvoPageComponent> root;
    TzarvoPageComponent* node = nullptr;
    explicit Page(int cells, bool clocks = true)
    {
        root = std::make_unique<TzarvoPageComponent>();
        root->setComponentType(QStringLiteral("page"));
        TzarvoPageComponent* rootSection = root->addChild({QStringLiteral("section")});
        node = rootSection->addChild(
            {QStringLiteral("page"), QStringLiteral("Bench"), {}, {}, QStringLiteral("1")});
        TzarvoPageComponent* section = node->addChild({QStringLiteral("section")});
        for (int i = 0, made = 0; made < cells; ++i) {
            const Kind& k = kKinds[i % kKindCount];
            if (!clocks && QLatin1String(k.type) == QLatin1String("time"))
                continue;
            QString extra = QString::fromLatin1(k.extra);
            extra.replace(QLatin1String("%1"), QString::number(i));
            section->addChild({QString::fromLatin1(k.type), QStringLiteral("Cell %1").arg(i),
                QStringLiteral("1/5/%1").arg(i), QStringLiteral("1/6/%1").arg(i), {}, extra});
            ++made;
        }
        root->InitTree();
        RegisterDeviceCells(BenchKit().parts);
    }
};

// Values for half of the lines' groups: the others belong to no cell. Two rounds give other
// values, so every routed value changes what a cell shows.
QString statusBlock(int cells, int round = 0)
{
    QString s = QStringLiteral("#\r\n");
    for (int i = 0; i < kLines; ++i) {
        const int id = (i * 7) % (cells * 2);
        switch (id % kKindCount) {
        case 4:
            s += QStringLiteral("S 1/5/%1 I %2\r\n").arg(id).arg(1766599509 + i + 7 * round);
            break;
        case 5:
            s += QStringLiteral("S 1/5/%1 T \"on %2\"\r\n").arg(id).arg(i % 10 + 10 * round);
            break;
        default:
            s += QStringLiteral("S 1/5/%1 F %2.5\r\n").arg(id).arg(i % 40 + 50 * round);
            break;
        }
    }
    return s;
}

void BM_BuildAndLayout300(benchmark::State& state)
{
    Page p(300);
    for (auto _ : state) {
        TzarvoListPage page(BenchKit().kit, nullptr, p.node);
        page.resize(480, 800);
        page.placeCells();
        for (TzarvoBaseCell* c : page.cells)
            c->doLayout(nullptr);
        benchmark::DoNotOptimize(page.content()->height());
    }
    state.counters["cells"] = 300;
}
BENCHMARK(BM_BuildAndLayout300)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);

void BM_Route1000LinesTo300(benchmark::State& state)
{
    Page p(300);
    TzarvoListPage page(BenchKit().kit, nullptr, p.node);
    page.resize(480, 800);
    const QString blocks[2] = {statusBlock(300, 0), statusBlock(300, 1)};
    int round = 0;
    for (auto _ : state)
        BenchKit().controller.bus.deliver(blocks[round++ & 1]);
    state.counters["lines"] = kLines;
    state.counters["cells"] = double(page.cells.size());
}
BENCHMARK(BM_Route1000LinesTo300)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);

double processCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A shown page of 40 cells with values, left alone for two seconds of event loop: the share of
// one core the process used. state.range(0): 1 with clock cells (they tick once a second), 0
// without.
void BM_IdleCpuOf40(benchmark::State& state)
{
    RegisterPageKinds(BenchKit().parts);
    Page p(40, state.range(0) != 0);
    QWidget host;
    auto* stack = new TzarvoPages(BenchKit().kit, nullptr, p.node, p.root.get());
    stack->setParent(&host);
    host.resize(480, 900);
    stack->setGeometry(0, 0, 480, 900);
    host.show();
    TzarvoPageController* top = stack->top();
    if (top && top->listpage)
        BenchKit().controller.bus.deliver(statusBlock(40));
    // Settle: the first layout and paints.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    double share = 0;
    for (auto _ : state) {
        const double cpu0 = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        share = (processCpuSeconds() - cpu0) / (double(wall.nsecsElapsed()) / 1e9);
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
    }
    state.counters["cpu_percent"] = share * 100;
}
BENCHMARK(BM_IdleCpuOf40)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}

// Charts:
// - rebuilding a chart after a reply: 5 series of 1,000 points each (the min-max band drawn as
//   lines), the plan alone, the plan handed to the chart, and that followed by a paint;
// - the CPU a shown page of 6 graph cells takes while nothing arrives but the 3-second value
//   polls (6 s windows).
// Medians with min and max over the repetitions.
#include "media/chartcells.h"
#include "media/chartview.h"
#include "media/graphcell.h"
#include "media/statistics.h"
#include "model/pagecomponent.h"
#include "pages/cellfactory.h"
#include "pages/listpage.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pages.h"
#include "support/benchkit.h"
#include "support/fakecontroller.h"
#include "support/widgetmain.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <ctime>

namespace {

// Builds a statistics reply of the given number of points for one id. The mean swings between 15
// and 25, with min and max one below and one above it: point 0 has mean 20, min 19 and max 21.
QString replyOf(int sid, int points)
{
    QString xml
        = QStringLiteral("<statgroup><id>%1</id><vtype>2</vtype><type>10</type><timedif>0</timedif><data>")
              .arg(sid);
    const qint64 t0 = 1700000000;
    for (int i = 0; i < points; ++i) {
        const double m = 20 + 5 * std::sin(i / 30.0);
        xml += QStringLiteral("<dpoint><time>%1</time><mean>%2</mean><min>%3</min><max>%4</max></dpoint>")
                   .arg(t0 + 900LL * i)
                   .arg(m, 0, 'f', 6)
                   .arg(m - 1, 0, 'f', 6)
                   .arg(m + 1, 0, 'f', 6);
    }
    return xml + QStringLiteral("</data></statgroup>");
}

// CPU time used by all threads of the process together, so only the difference between two
// readings is meaningful.
double processCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The benchmark's kit with a registry of its own.
TzarvoCellKit withRegistry(TChartStatisticsController& registry)
{
    // This is a copy, so the shared kit keeps its own registry. The registry passed in must
    // outlive the returned kit, which holds just a pointer to it.
    TzarvoCellKit kit = BenchKit().kit;
    kit.statistics = &registry;
    return kit;
}

// The member order matters: the registry is built on the door, the kit points to the registry and
// the view takes the kit. Destruction runs the other way, so the view goes first.
struct ChartFixture {
    TFakeController door;
    TChartStatisticsController registry {door};
    TzarvoCellKit kit = withRegistry(registry);
    TChartView view {kit, nullptr, 89};
    ChartFixture()
    {
        view.resize(800, 600);
        view.setExtra(QStringLiteral("showMinMax=yes,EID=89,EIW=90"));
        // The reply goes to the registry's first statistic, so the list must not be empty by now.
        // Parsing here keeps it out of the measured time.
        registry.statList().front()->parseXMLString(replyOf(89, 1000));
        view.show();
        QCoreApplication::processEvents();
    }
};

// 0: the plan alone; 1: the plan handed to the chart; 2: and painted.
void BM_ChartRebuild5x1000(benchmark::State& state)
{
    ChartFixture f;
    // With any other number of series the timings would describe a different load, and the factor
    // 5 in the points counter would be wrong.
    if (f.view.plan().series.size() != 5) {
        state.SkipWithError("not five series");
        return;
    }
    const TStatisticsData& data = f.registry.statList().front()->current();
    // Allocated once, so that the paint case does not also time the creation of the picture.
    QImage target(f.view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            TChartInput in;
            in.first = &data;
            in.options = f.view.options;
            in.look = f.view.look();
            in.chartWidth = 760;
            benchmark::DoNotOptimize(BuildChartPlan(in));
        } else {
            f.view.newData();
            if (state.range(0) == 2)
                f.view.render(&target);
        }
    }
    state.counters["points"] = double(5 * data.data.size());
}
BENCHMARK(BM_ChartRebuild5x1000)->Arg(0)->Arg(1)->Arg(2)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_IdleCpuOf6Charts(benchmark::State& state)
{
    RegisterPageKinds(BenchKit().parts);
    RegisterChartCells(BenchKit().parts);
    TFakeController door;
    TChartStatisticsController registry {door};
    TzarvoPageKit kit = BenchKit().kit;
    kit.statistics = &registry;
    auto root = std::make_unique<TzarvoPageComponent>();
    root->setComponentType(QStringLiteral("page"));
    TzarvoPageComponent* rootSection = root->addChild({QStringLiteral("section")});
    TzarvoPageComponent* page = rootSection->addChild(
        {QStringLiteral("page"), QStringLiteral("Charts"), {}, {}, QStringLiteral("1")});
    TzarvoPageComponent* section = page->addChild({QStringLiteral("section")});
    // The ids run from 89 to 94. Even cells draw bars and odd ones the min-max options, three of
    // each.
    for (int i = 0; i < 6; ++i)
        section->addChild(
            {QStringLiteral("graph"), QStringLiteral("Chart %1").arg(i), {}, {}, QString::number(89 + i),
                i % 2 ? QStringLiteral("showMinMax=yes,EID=89,EIW=90") : QStringLiteral("bar=yes")});
    root->InitTree();
    // Declared after the registry, the kit and the tree, so it is destroyed before them and takes
    // the stack, its child, along.
    QWidget host;
    auto* stack = new TzarvoPages(kit, nullptr, page, root.get());
    stack->setParent(&host);
    host.resize(480, 2600);
    stack->setGeometry(0, 0, 480, 2600);
    host.show();
    // Settle: the first layout, the replies and their paints.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Each statistic gets a reply under its own id; 672 points 900 s apart cover seven days.
    for (TChartStatistics* s : registry.statList())
        s->parseXMLString(replyOf(s->sid, 672));
    // A second wait, so that the work the replies cause is done before the CPU time is first read.
    settle.restart();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    double share = 0;
    for (auto _ : state) {
        const double cpu0 = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        // This loop sleeps while no event is due, whereas the settling loops above keep polling
        // and would use CPU time themselves.
        QEventLoop loop;
        // The layout's value poll every 3 s asks each chart whether its statistic is due.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [stack] {
            if (TzarvoPageController* top = stack->top(); top && top->listpage)
                top->listpage->RefreshValues(nullptr);
        });
        poll.start(3000);
        // The second poll falls due together with the end of the window, so one or two polls are
        // counted.
        QTimer::singleShot(6000, &loop, &QEventLoop::quit);
        loop.exec();
        // CPU seconds per second of wall time: 0.03 s used over 6 s gives 0.005, reported as 0.5
        // percent. Several busy threads could take it above 100.
        share = (processCpuSeconds() - cpu0) / (double(wall.nsecsElapsed()) / 1e9);
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
    }
    state.counters["cpu_percent"] = share * 100;
    // Counted from the widgets that exist, so the result shows whether the page really built its
    // six cells.
    state.counters["charts"] = double(host.findChildren<TzarvoGraphCell*>().size());
}
BENCHMARK(BM_IdleCpuOf6Charts)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}

// Pushed status floods on the UI thread: a block of 100,000 alert lines of two alerts without a
// repeat limit, through the layout (every alert handled: message, page jump, sound).
#include "model/alerts.h"
#include "pages/layout.h"
#include "support/benchkit.h"
#include "support/widgetmain.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_AlertFlood(benchmark::State& state)
{
    TzarvoAlerts defs;
    for (int id : {7, 8}) {
        auto a = std::make_unique<TzarvoAlert>();
        a->ServiceID = id;
        a->Message = QStringLiteral("Door [x] at [t]");
        a->maxEvery = 0;
        defs.alerts.push_back(std::move(a));
    }
    TzarvoLayout layout(BenchKit().kit);
    layout.alertsSource = [&defs] { return &defs; };
    layout.resize(1280, 800);
    QString block;
    for (int i = 0; i < 50000; ++i)
        block += QStringLiteral("A 7 0 open%1\r\nA 8 0 shut%1\r\n").arg(i);
    for (auto _ : state)
        BenchKit().controller.bus.deliver(block);
    state.counters["lines"] = 100000;
}
BENCHMARK(BM_AlertFlood)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}

// A statistics reply read by its series, as the controller hands it over (text): 1,000 points (a
// chart's usual day), 200,000 (the bound) and 1,000,000 (five times the bound, about 55 MB, as a
// hostile controller sends it). Per size: the time to read it, the memory it took
// at its peak and what stays resident once the reply is gone (the points kept), above what was
// resident before. Medians with min and max over the repetitions.
#include "base/clock.h"
#include "media/statistics.h"
#include "support/fakecontroller.h"
#include "support/procstatus.h"
#include "support/spread.h"
#include "support/widgetmain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

QString replyOf(int points)
{
    QByteArray b
        = "<statgroup><id>1</id><vid>2</vid><vtype>2</vtype><type>10</type><timedif>0</timedif><data>";
    b.reserve(qsizetype(points) * 56 + 200);
    for (int i = 0; i < points; ++i)
        b += "<dpoint><time>" + QByteArray::number(1700000000 + i) + "</time><mean>"
            + QByteArray::number(i % 97) + "</mean></dpoint>";
    b += "</data></statgroup>";
    return QString::fromUtf8(b);
}

void BM_StatisticsReply(benchmark::State& state)
{
    const int points = int(state.range(0));
    TManualClockScope clock;
    TFakeController door;
    double peakMb = 0;
    double keptMb = 0;
    std::size_t kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
#ifdef __GLIBC__
        ::malloc_trim(0);
#endif
        const long base = statusKb("VmRSS:");
        auto reply = std::make_unique<QString>(replyOf(points));
        auto series = std::make_unique<TChartStatistics>(door, nullptr, 5);
        const long beforeRead = statusKb("VmRSS:");
        resetPeakMemory();
        state.ResumeTiming();
        series->parseXMLString(*reply);
        state.PauseTiming();
        peakMb = double(statusKb("VmHWM:") - beforeRead) / 1024;
        // The reply goes with its request; the series gives back what it no longer needs.
        reply.reset();
        QCoreApplication::processEvents();
        keptMb = double(statusKb("VmRSS:") - base) / 1024;
        kept = series->data().size();
        series.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMb;
    state.counters["kept_MB"] = keptMb;
    state.counters["points_kept"] = double(kept);
}
BENCHMARK(BM_StatisticsReply)
    ->Arg(1000)
    ->Arg(200000)
    ->Arg(1000000)
    ->Repetitions(5)
    ->Apply([](benchmark::internal::Benchmark* b) { spread::WithMinMax(b); })
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunCoreBenchmarks(argc, argv);
}

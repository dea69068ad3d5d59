// Pushed status waiting for the UI thread: one block of a million lines into the backlog, with
// every id once (the cap drops most) and with a thousand ids again and again (merged).
#include "link/statusbacklog.h"

#include <benchmark/benchmark.h>

namespace {

QString block(int ids)
{
    QString s;
    s.reserve(20 * 1000 * 1000);
    for (int i = 0; i < 1000000; ++i)
        s += QStringLiteral("S 1/%1/%2 1.001 %3\r\n").arg(i % 8).arg(i % ids).arg(i % 2);
    return s;
}

void BM_BacklogMillionLines(benchmark::State& state)
{
    const QString text = block(int(state.range(0)));
    qsizetype kept = 0;
    for (auto _ : state) {
        TStatusBacklog b;
        b.add(text);
        kept = b.take().size();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept_chars"] = double(kept);
}
BENCHMARK(BM_BacklogMillionLines)->Arg(1000000)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

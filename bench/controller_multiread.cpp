// One multi read of N status groups: building the request, and dispatching its reply to N cells.
// The dispatch must grow linearly with N (compare N = 500 and N = 5000).
#include "base/clock.h"
#include "base/request.h"
#include "controller/mivo.h"
#include "controller/services.h"
#include "link/connectorapi.h"
#include "link/settings.h"
#include "support/benchcontroller.h"
#include "support/testmivo.h"
#include "support/widgetmain.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct Setup {
    TBenchConnector* con = nullptr;
    std::unique_ptr<TMivo> mivo;
    std::vector<std::unique_ptr<TCountingCell>> cells;
    QStringList groups;
    QString reply;

    explicit Setup(int n)
    {
        mivo = MakeBenchMivo(con);
        for (int i = 0; i < n; ++i) {
            cells.push_back(std::make_unique<TCountingCell>());
            groups << QStringLiteral("%1/%2/%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256);
            reply += QStringLiteral("id: ") + groups.back() + QStringLiteral("\r\nvalue: ")
                + QString::number(i) + QStringLiteral("\r\n");
        }
    }
    TzarvoRequest* build()
    {
        mivo->initMultiRequest();
        for (int i = 0; i < int(cells.size()); ++i)
            mivo->getValueForGroup(groups[i], cells[size_t(i)].get(), i);
        mivo->doMultiRequest();
        return con->lastSent;
    }
};

void BM_BuildMultiRead(benchmark::State& state)
{
    Setup s(int(state.range(0)));
    TManualClockScope clock;
    s.mivo->justActive = true; // no dialogs
    for (auto _ : state) {
        TzarvoRequest* r = s.build();
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        r->statusCode = 200;
        s.mivo->RequestFailed(r); // releases it without a reply
        clock.advance(60'000); // so the next completion frees it
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DispatchMultiRead(benchmark::State& state)
{
    Setup s(int(state.range(0)));
    TManualClockScope clock;
    s.mivo->justActive = true; // no dialogs
    TCountingCell sweeper;
    for (auto _ : state) {
        state.PauseTiming();
        // The previous multi read is freed here, outside the measured dispatch.
        clock.advance(60'000);
        s.mivo->getValueForGroup(QStringLiteral("0/0/0"), &sweeper, 0);
        s.con->lastSent->statusCode = 200;
        s.mivo->RequestSucces(s.con->lastSent);
        TzarvoRequest* r = s.build();
        r->statusCode = 200;
        r->requestResultString = s.reply;
        state.ResumeTiming();
        s.mivo->RequestSucces(r);
    }
    if (s.cells.front()->values == 0)
        state.SkipWithError("no value delivered");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_BuildMultiRead)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DispatchMultiRead)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunCoreBenchmarks(argc, argv);
}

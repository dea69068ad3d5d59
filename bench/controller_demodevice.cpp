// A demo through the controller object: a page's refresh, every cell reading its slot of the demo
// device (a demo page has up to about 70 cells; 700 shows how the cost grows), and a central
// write whose 33 status lines are pushed 100 ms later. Between refreshes a second passes on the
// program's clock, as between two polls, so the requests the controller object keeps after they
// completed are what they are in a running demo.
#include "base/clock.h"
#include "base/request.h"
#include "controller/mivo.h"
#include "controller/services.h"
#include "link/connectorapi.h"
#include "link/settings.h"
#include "support/benchcontroller.h"
#include "support/spread.h"
#include "support/testmivo.h"
#include "support/widgetmain.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class CountingLayout : public QObject, public IzarvoLayout {
public:
    int lines = 0;
    QObject* layoutObject() override { return this; }
    void RefreshValues(QObject*) override { }
    void GotoPageNr(int) override { }
    void iconsVisibilityUpdate() override { }
    void RefreshImages() override { }
    void snapshotsucces(int, const QByteArray&) override { }
    void snapshotfailed(int) override { }
};

struct Demo {
    TBenchConnector* con = nullptr;
    std::unique_ptr<TMivo> mivo;
    CountingLayout* layout = new CountingLayout; // owned by the controller object
    std::vector<std::unique_ptr<TCountingCell>> cells;
    QStringList groups;
    TStatusSubscription pushed;

    explicit Demo(int n)
    {
        mivo = MakeBenchMivo(con);
        mivo->justActive = true; // no dialogs
        mivo->setLayout(layout);
        pushed = mivo->statusBus()->watchBlocks([this](const QString&) { ++layout->lines; });
        mivo->demo = 1;
        for (int i = 0; i < n; ++i) {
            cells.push_back(std::make_unique<TCountingCell>());
            groups << QString::number(1 + i % 100);
        }
    }
    // As the layout's refresh reads a page.
    void refresh()
    {
        mivo->initMultiRequest();
        for (int i = 0; i < int(cells.size()); ++i)
            mivo->getValueForGroup(groups[i], cells[size_t(i)].get(), 0);
        mivo->doMultiRequest();
    }
};

void BM_DemoPageRefresh(benchmark::State& state)
{
    TManualClockScope clock;
    Demo d(int(state.range(0)));
    for (auto _ : state) {
        d.refresh();
        state.PauseTiming();
        clock.advance(1000);
        state.ResumeTiming();
    }
    if (d.cells.front()->values == 0 || d.con->sent != 0)
        state.SkipWithError("the demo device did not answer, or the link was used");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DemoCentralWrite(benchmark::State& state)
{
    TManualClockScope clock;
    Demo d(1);
    int n = 0;
    for (auto _ : state) {
        // "All off" and back on, each pushing its lines 100 ms later.
        d.mivo->setValueForGroup(
            QStringLiteral("4/0/7"), QStringLiteral("1"), QString::number(n++ % 2), nullptr);
        clock.advance(100);
    }
    if (d.layout->lines == 0 || d.con->sent != 0)
        state.SkipWithError("no status pushed, or the link was used");
}

BENCHMARK(BM_DemoPageRefresh)
    ->Arg(70)
    ->Arg(700)
    ->Unit(benchmark::kMicrosecond)
    ->Apply([](benchmark::internal::Benchmark* b) { spread::WithMinMax(b); });
BENCHMARK(BM_DemoCentralWrite)->Unit(benchmark::kMicrosecond)->Apply([](benchmark::internal::Benchmark* b) {
    spread::WithMinMax(b);
});

} // namespace

int main(int argc, char** argv)
{
    return RunCoreBenchmarks(argc, argv);
}

// One multi read of N status groups: building the request, and dispatching its reply to N cells.
// The dispatch must grow linearly with N (compare N = 500 and N = 5000).
#include "base/clock.h"
#include "base/request.h"
#include "controller/mivo.h"
#include "controller/services.h"
#include "link/connectorapi.h"
#include "link/settings.h"
#include "support/testmivo.h"
#include "support/widgetmain.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class NullConnector : public TzarvoConnectorBase {
public:
    TzarvoRequest* lastSent = nullptr;
    void Connect() override { }
    void Disconnect() override { }
    void Reconnect() override { }
    void CloseCon() override { }
    void RequestEx(TzarvoRequest* r, bool, int) override { lastSent = r; }
    void RequestS(TzarvoRequest* r, const QString&, int, bool, const QString&, const QString&, const QString&,
        const QString&) override
    {
        lastSent = r;
    }
    void setBackground(bool) override { }
};

class CountingCell : public QObject, public IzarvoValueReceiver {
public:
    int values = 0;
    void setValue(const QString&, const QString&, const QString&, int) override { ++values; }
};

struct Setup {
    NullConnector* con = nullptr;
    std::unique_ptr<TMivo> mivo;
    std::vector<std::unique_ptr<CountingCell>> cells;
    QStringList groups;
    QString reply;

    explicit Setup(int n)
    {
        mivo = std::make_unique<TTestMivo>(nullptr, [this](QObject*) {
            auto c = std::make_unique<NullConnector>();
            con = c.get();
            return c;
        });
        mivo->settings.push_back(std::make_unique<TzarvoSettings>());
        mivo->settings[0]->MD5 = QStringLiteral("abc");
        for (int i = 0; i < n; ++i) {
            cells.push_back(std::make_unique<CountingCell>());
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
    CountingCell sweeper;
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

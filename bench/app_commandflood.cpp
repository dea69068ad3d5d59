// A user's command while the controller pushes status without pause: the main window with its
// controller object on the real link, against the tests' controller on loopback, which pushes
// blocks of 3,000 status lines back to back (each write ending inside a block, as a controller
// writing line by line does) and answers requests in between. A command is posted to the UI
// thread as a tap would be, at a random moment; its latency is the time until the controller has
// read it. Cases: no flood; the flood with the empty start page; the flood with a configuration of
// 70 cells a page shown, every line (each id new) routed through its pages. Latencies over 15 s
// count as 15 s (the command had not gone out by then). Median, 90th percentile, min and max over
// 30 commands.
#include "cells/cellclasses.h"
#include "link/linkconfig.h"
#include "media/camerastreams.h"
#include "media/mediacells.h"
#include "pages/pageframework.h"
#include "support/benchkit.h"
#include "support/profilegen.h"
#include "support/program.h"
#include "support/testcontroller.h"
#include "support/testutil.h"
#include "support/widgetmain.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCommands = 30;
constexpr int kGiveUpMs = 15000;

void BM_CommandLatencyUnderFlood(benchmark::State& state)
{
    const bool flood = state.range(0) != 0;
    const bool pages = state.range(0) == 2;
    TLinkConfig cfg;
    cfg.webServiceBase = QStringLiteral("https://127.0.0.1:9");

    // Ids never repeat, so the status waiting for the UI thread grows to its cap.
    std::atomic<int> nextId {0};
    TestController ctl;
    if (flood) {
        ctl.unsolicitedBlock = [&nextId] {
            QByteArray b;
            for (int i = 0; i < 3000; ++i) {
                const int id = nextId++;
                b += "S " + QByteArray::number(id / 65536) + "/" + QByteArray::number(id / 256 % 256) + "/"
                    + QByteArray::number(id % 256) + " 1.001 1\r\n";
            }
            return b;
        };
    }
    std::unique_ptr<TMainForm> form = MakeProgramWindow(QSize(1920, 1080), {}, {}, nullptr, nullptr, {}, cfg);
    TMivo* mivo = form->controller();
    UseOnlyAccount(*mivo, AccountOn(ctl));
    if (pages) {
        RegisterPageKinds(BenchKit().parts);
        RegisterDeviceCells(BenchKit().parts);
        RegisterMediaCells(BenchKit().parts, TCameraStreams::Create());
        form->resize(1000, 800);
        form->show();
        mivo->demo = 0;
        mivo->parseProfileXML(QString::fromUtf8(profilegen::Generate(20).xml));
    }
    mivo->Reconnect();
    if (!testutil::waitUntil([&] { return mivo->connected; }, 15000)) {
        state.SkipWithError("no connection");
        return;
    }
    // The flood in full flow.
    testutil::spin(1000);

    std::vector<double> ms;
    const qint64 floodBefore = ctl.unsolicitedBytes.load();
    const Clock::time_point floodSince = Clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kCommands; ++i) {
            testutil::spin(50 + int(QRandomGenerator::global()->bounded(100)));
            const qsizetype before = ctl.requests().size();
            const Clock::time_point tapped = Clock::now();
            QMetaObject::invokeMethod(
                form.get(),
                [mivo, i] { mivo->setValueForGroup(QStringLiteral("1/1/%1").arg(i), "1", "1", nullptr); },
                Qt::QueuedConnection);
            double took = kGiveUpMs;
            if (testutil::waitUntil([&] { return ctl.requests().size() > before; }, kGiveUpMs)) {
                const auto times = ctl.requestTimes();
                took = std::chrono::duration<double, std::milli>(times.at(size_t(before)) - tapped).count();
            }
            ms.push_back(took);
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - floodSince).count();
    state.counters["flood_MB_per_s"] = double(ctl.unsolicitedBytes.load() - floodBefore) / 1e6 / seconds;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
    state.counters["min_ms"] = ms.front();
    state.counters["max_ms"] = ms.back();
    ctl.unsolicitedOn = false;
    mivo->Disconnect();
}
BENCHMARK(BM_CommandLatencyUnderFlood)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The window saves its settings and values: into a throw-away folder, never the user's.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    return RunWidgetBenchmarks(argc, argv);
}

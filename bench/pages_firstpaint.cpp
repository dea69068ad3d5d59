// The first paint of the page interface in process, from the account's caches to a painted
// window, as the program does it at start: the three caches read, the layout made on them (every
// page frame with its page stack and first page, with the real cells), put in a shown window and
// painted once. The generated configuration of a large installation (two page frames showing
// pages 1 and 2, pages of 70 cells) against an account without caches (the start cell page).
// Run with --benchmark_repetitions=N for medians and the min-max spread.
#include "base/valuestore.h"
#include "cells/cellclasses.h"
#include "controller/accountcaches.h"
#include "controller/profileparser.h"
#include "media/camerastreams.h"
#include "media/mediacells.h"
#include "model/alerts.h"
#include "model/framedata.h"
#include "model/pagecomponent.h"
#include "pages/frame.h"
#include "pages/layout.h"
#include "pages/pageframework.h"
#include "support/benchkit.h"
#include "support/profilegen.h"
#include "support/spread.h"
#include "support/widgetmain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kEmptyAccount = 1;
constexpr int kLargeAccount = 2;

struct Fixture {
    QTemporaryDir home;
    bool written = false;
    Fixture()
    {
        qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toUtf8());
        RegisterPageKinds(BenchKit().parts);
        RegisterDeviceCells(BenchKit().parts);
        RegisterMediaCells(BenchKit().parts, TCameraStreams::Create());
        TProfileParseResult parsed = parseProfileXML(profilegen::Generate(800).xml);
        written = parsed.complete() && parsed.alerts
            && WriteAccountCaches(kLargeAccount, *parsed.basePage, *parsed.startFrame, *parsed.alerts);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// What the program holds once the first page is painted.
struct Shown {
    TAccountCaches caches;
    std::unique_ptr<QWidget> window;
};

Shown firstPaint(int account)
{
    Shown s;
    s.caches = ReadAccountCaches(account, nullptr);
    s.window = std::make_unique<QWidget>();
    s.window->resize(1280, 800);
    auto* layout = new TzarvoLayout(
        BenchKit().kit, nullptr, TzarvoFrame::fromData(*s.caches.frames), s.caches.tree.get());
    layout->setParent(s.window.get());
    layout->setGeometry(s.window->rect());
    layout->show();
    s.window->show();
    s.window->repaint();
    return s;
}

void freeShown(Shown& s)
{
    s.window.reset();
    QCoreApplication::processEvents();
    s.caches = TAccountCaches();
}

void BM_FirstPaintFromCaches(benchmark::State& state)
{
    if (!fixture().written) {
        state.SkipWithError("could not write the caches");
        return;
    }
    const int account = int(state.range(0));
    for (auto _ : state) {
        Shown s = firstPaint(account);
        state.PauseTiming();
        freeShown(s);
        state.ResumeTiming();
    }
}

// The large configuration against the empty start in the same iteration (each painted and then
// freed outside the clock).
void BM_FirstPaintLargeVsEmpty(benchmark::State& state)
{
    if (!fixture().written) {
        state.SkipWithError("could not write the caches");
        return;
    }
    Shown s;
    spread::PairedRatio(
        state, [&] { s = firstPaint(kEmptyAccount); }, [&] { s = firstPaint(kLargeAccount); },
        [&] { freeShown(s); }, spread::Timed::Wall);
}

BENCHMARK(BM_FirstPaintFromCaches)
    ->Arg(kEmptyAccount)
    ->Arg(kLargeAccount)
    ->Unit(benchmark::kMillisecond)
    ->Apply([](benchmark::internal::Benchmark* b) { spread::WithMinMax(b); });
BENCHMARK(BM_FirstPaintLargeVsEmpty)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}

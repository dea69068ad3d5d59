// The week calendar of a schedule with 200 switching times (five actions, two of them continuing,
// times spread over the week, some sharing an hour, some at sunset): one repaint of the whole
// view after its items were laid out, and one refill with layout, as the editor does after each
// change. Goal: a repaint under 16 ms.
#include "base/languages.h"
#include "support/widgetmain.h"
#include "windows/calview.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QScrollArea>

namespace {

constexpr int kTimes = 200;
const TAlphaColor kColours[] = {0xFFFC0D1Bu, 0xFF36ADF5u, 0xFFFCCA43u, 0xFF6CDA4Bu, 0xFFFA9339u};

void fill(TCalView& view)
{
    view.removeAllItems();
    for (int i = 0; i < kTimes; ++i) {
        TCalItem& it = view.addItem();
        it.wday = 1 + i % 7;
        it.hour = (i * 5) % 24;
        it.minute = (i * 7) % 60;
        it.sunset = i % 9 == 0;
        it.action = 1 + i % 5;
        it.color = kColours[i % 5];
        it.actionname = QStringLiteral("Action %1").arg(it.action);
        it.continues = i % 5 < 2 ? 0xFF7BC7F5u : 0;
    }
    view.updateLayout();
}

void BM_WeekCalendarRepaintWith200Times(benchmark::State& state)
{
    const TzarvoLanguages words;
    TCalView view(0, words);
    view.resize(513, 225);
    view.show();
    fill(view);
    // The whole canvas, not only the visible part: the worst case of a repaint.
    QImage target(view.canvas()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.canvas()->render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_WeekCalendarRepaintWith200Times)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(false);

void BM_WeekCalendarRefillWith200Times(benchmark::State& state)
{
    const TzarvoLanguages words;
    TCalView view(0, words);
    view.resize(513, 225);
    view.show();
    for (auto _ : state) {
        fill(view);
        benchmark::DoNotOptimize(view.layout().blocks.data());
    }
}
BENCHMARK(BM_WeekCalendarRefillWith200Times)->Unit(benchmark::kMillisecond)->Repetitions(9);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}

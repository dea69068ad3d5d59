// The room-temperature dial and the colour ring as a finger drags on them: one ring repaint of a
// 500 x 500 dial per half-degree step of the set point (two arcs masked again, all drawn), and
// one colour-ring move (the hit test of the point and the redraw with the new rim colour).
#include "cells/colorwheelpopup.h"
#include "cells/rtcpopup.h"
#include "support/widgetmain.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

void DialRingRepaint(benchmark::State& state)
{
    TzRTCDial dial;
    dial.resize(500, 500);
    QImage target(500, 500, QImage::Format_ARGB32_Premultiplied);
    // Build the scaled pictures once, as the first showing does.
    dial.setFraction(0.5, QStringLiteral("rtcdesign01-r4"));
    dial.render(&target);
    int step = 0;
    for (auto _ : state) {
        // A half degree of the dial's ten: one set-point step of the grid per repaint.
        step = (step + 1) % 20;
        dial.setFraction(0.3 + step * 0.025, QStringLiteral("rtcdesign01-r4"));
        dial.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["rebuilds"] = dial.rebuilds;
}
BENCHMARK(DialRingRepaint)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(false);

void ColourRingMove(benchmark::State& state)
{
    TzColorWheel wheel;
    wheel.resize(400, 400);
    wheel.setPicture(MakeHueRing(400));
    QImage target(400, 400, QImage::Format_ARGB32_Premultiplied);
    double a = 0;
    for (auto _ : state) {
        a += 0.05;
        const QPointF at(200 + 170 * std::cos(a), 200 + 170 * std::sin(a));
        if (const auto c = wheel.hit(at))
            wheel.setRim(*c);
        wheel.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(ColourRingMove)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(false);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}

#pragma once
// Figures reported as medians with their min-max spread, and steps timed against their floor in
// the same iteration.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <time.h>

namespace spread {

inline double minOf(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

inline double maxOf(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// Adds the min and the max to the statistics of --benchmark_repetitions=N.
inline benchmark::internal::Benchmark* WithMinMax(benchmark::internal::Benchmark* b)
{
    return b->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf);
}

// What a pair is timed by: the calling thread's processor time, which other work on a busy
// machine does not stretch, or the wall clock, for steps that hand work to threads of their own.
enum class Timed { ThreadCpu, Wall };

inline double secondsBy(Timed timed)
{
    timespec t {};
    clock_gettime(timed == Timed::Wall ? CLOCK_MONOTONIC : CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The median ratio of the pairs with its spread, and the mean time of each side.
inline void ReportRatios(benchmark::State& state, std::vector<double> ratios, double floorSum, double stepSum,
    const char* floorName = "floor_ms", const char* stepName = "step_ms")
{
    if (ratios.empty())
        return;
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_max"] = ratios.back();
    state.counters[floorName] = floorSum * 1e3 / double(ratios.size());
    state.counters[stepName] = stepSum * 1e3 / double(ratios.size());
}

// A step against its floor in the same iteration, in turn which runs first: the ratio of each
// pair, whatever else the machine does meanwhile. Reports the median ratio and its spread.
// untimed runs after each of the two, outside the clock.
inline void PairedRatio(benchmark::State& state, const std::function<void()>& floor,
    const std::function<void()>& step, const std::function<void()>& untimed = {},
    Timed timed = Timed::ThreadCpu)
{
    std::vector<double> ratios;
    double floorSum = 0;
    double stepSum = 0;
    for (auto _ : state) {
        const bool floorFirst = ratios.size() % 2 == 0;
        double tFloor = 0;
        double tStep = 0;
        for (int k = 0; k < 2; ++k) {
            const bool isFloor = (k == 0) == floorFirst;
            const double t0 = secondsBy(timed);
            if (isFloor)
                floor();
            else
                step();
            (isFloor ? tFloor : tStep) = secondsBy(timed) - t0;
            if (untimed)
                untimed();
        }
        ratios.push_back(tStep / tFloor);
        floorSum += tFloor;
        stepSum += tStep;
    }
    ReportRatios(state, ratios, floorSum, stepSum);
}

} // namespace spread

// Start-up of the program itself, measured from outside: the program is started on Qt's
// offscreen platform with a throw-away per-user folder, the benchmark waits for the log line
// written when the first page is painted, reads the peak memory of the process, then ends it
// with SIGTERM (the program's normal shut-down).
#include "controller/accountcaches.h"
#include "controller/profileparser.h"
#include "model/alerts.h"
#include "model/framedata.h"
#include "model/pagecomponent.h"
#include "support/profilegen.h"
#include "support/spread.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// build/bench/bench_app_startup -> build/zarvo
QString programPath()
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(self).dir().absoluteFilePath(QStringLiteral("../zarvo"));
}

// VmHWM of a process in kB; 0 when it cannot be read.
long peakKb(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

struct RunResult {
    double seconds = 0;
    long peakKb = 0;
};

// One start until the first page is painted; nullopt when it did not come within the time-out.
std::optional<RunResult> startOnce(const QString& dataHome)
{
    const QString log = dataHome + QStringLiteral("/zarvo/log.txt");
    QFile::remove(log);
    const QByteArray program = programPath().toLocal8Bit();
    std::vector<QByteArray> env;
    for (char** e = environ; *e; ++e) {
        const QByteArray v(*e);
        if (!v.startsWith("XDG_DATA_HOME=") && !v.startsWith("QT_QPA_PLATFORM=")
            && !v.startsWith("ZARVO_WEBSERVICE_BASE="))
            env.push_back(v);
    }
    env.push_back("XDG_DATA_HOME=" + dataHome.toLocal8Bit());
    env.push_back("QT_QPA_PLATFORM=offscreen");
    // The start-up message request stays on this machine.
    env.push_back("ZARVO_WEBSERVICE_BASE=https://127.0.0.1:9");
    std::vector<char*> envp;
    for (auto& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.constData()), nullptr};

    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, envp.data()) != 0)
        return std::nullopt;
    std::optional<RunResult> result;
    const auto deadline = start + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
        QFile f(log);
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains("Main.firstPagePainted")) {
            result = RunResult {std::chrono::duration<double>(Clock::now() - start).count(), peakKb(pid)};
            break;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return result;
}

void runStartup(benchmark::State& state, const std::function<bool(const QString&)>& prepare)
{
    QTemporaryDir home;
    if (!home.isValid() || !QFileInfo::exists(programPath()) || !prepare(home.path())) {
        state.SkipWithError("cannot prepare the program or its data");
        return;
    }
    long peak = 0;
    for (auto _ : state) {
        const auto r = startOnce(home.path());
        if (!r) {
            state.SkipWithError("no first page painted within 60 s");
            return;
        }
        state.SetIterationTime(r->seconds);
        peak = std::max(peak, r->peakKb);
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
}

// The generated configuration of a large installation (pages of 70 cells, two page frames
// showing pages 1 and 2), parsed and written to the caches of the first account.
bool writeBigConfiguration(const QString& dataHome, int pages)
{
    qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());
    TProfileParseResult parsed = parseProfileXML(profilegen::Generate(pages).xml);
    if (!parsed.complete() || !parsed.alerts)
        return false;
    return WriteAccountCaches(0, *parsed.basePage, *parsed.startFrame, *parsed.alerts);
}

// One start per iteration; --benchmark_repetitions=N gives the median and the min-max spread.
void startRuns(benchmark::internal::Benchmark* b)
{
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
    spread::WithMinMax(b);
}

void BM_StartupEmptyConfiguration(benchmark::State& state)
{
    runStartup(state, [](const QString&) { return true; });
}
BENCHMARK(BM_StartupEmptyConfiguration)->Apply(startRuns);

void BM_StartupCached800Pages(benchmark::State& state)
{
    runStartup(state, [](const QString& home) { return writeBigConfiguration(home, 800); });
}
BENCHMARK(BM_StartupCached800Pages)->Apply(startRuns);

// The two starts in turn, the empty one first in every other pair: the ratio of each pair, so a
// machine that gets busier or quieter during the run moves both alike.
void BM_StartupCached800VsEmpty(benchmark::State& state)
{
    QTemporaryDir emptyHome;
    QTemporaryDir largeHome;
    if (!emptyHome.isValid() || !largeHome.isValid() || !QFileInfo::exists(programPath())
        || !writeBigConfiguration(largeHome.path(), 800)) {
        state.SkipWithError("cannot prepare the program or its data");
        return;
    }
    std::vector<double> ratios;
    double emptySum = 0;
    double largeSum = 0;
    for (auto _ : state) {
        const bool emptyFirst = ratios.size() % 2 == 0;
        const auto a = startOnce(emptyFirst ? emptyHome.path() : largeHome.path());
        const auto b = startOnce(emptyFirst ? largeHome.path() : emptyHome.path());
        if (!a || !b) {
            state.SkipWithError("no first page painted within 60 s");
            return;
        }
        const double empty = emptyFirst ? a->seconds : b->seconds;
        const double large = emptyFirst ? b->seconds : a->seconds;
        state.SetIterationTime(empty + large);
        ratios.push_back(large / empty);
        emptySum += empty;
        largeSum += large;
    }
    spread::ReportRatios(state, ratios, emptySum, largeSum, "empty_ms", "large_ms");
}
BENCHMARK(BM_StartupCached800VsEmpty)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

BENCHMARK_MAIN();

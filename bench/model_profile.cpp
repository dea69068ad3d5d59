// Loading a large configuration, each step beside its floor on the same bytes: the profile parse
// against pugixml's bare parse of the same document, the start-up read of the three caches
// against the bare inflate of the same three files; the heap the loaded tree keeps against the
// XML's size; and how each grows from 100 to 3,000 pages of 70 cells.
// Run with --benchmark_repetitions=N for medians and the min-max spread.
#include "base/typedvalue.h"
#include "base/valuestore.h"
#include "controller/accountcaches.h"
#include "controller/profileparser.h"
#include "model/alerts.h"
#include "model/framedata.h"
#include "model/pagecomponent.h"
#include "support/procstatus.h"
#include "support/profilegen.h"
#include "support/spread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <functional>
#include <map>

#include <malloc.h>

namespace {

constexpr int kAccount = 4;
constexpr TAccountCacheKind kCacheKinds[]
    = {TAccountCacheKind::Components, TAccountCacheKind::Layouts, TAccountCacheKind::Alerts};

const profilegen::Profile& profile(int pages)
{
    static std::map<int, profilegen::Profile> made;
    auto it = made.find(pages);
    if (it == made.end())
        it = made.emplace(pages, profilegen::Generate(pages)).first;
    return it->second;
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

void perPage(benchmark::State& state, int pages)
{
    state.counters["pages"] = pages;
    state.counters["us_per_page"] = benchmark::Counter(
        double(pages) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Peak resident memory while parsing (the document, the tree and every temporary), from the
// kernel's high-water mark, which writing 5 to clear_refs resets. Run first, before other
// benchmarks leave freed memory in the process for the parse to reuse unseen.
void BM_ParsePeakMemory(benchmark::State& state)
{
    const QByteArray& x = profile(int(state.range(0))).xml;
    long peakKb = -1;
    for (auto _ : state) {
        malloc_trim(0);
        const long base = statusKb("VmRSS:");
        const bool canReset = resetPeakMemory();
        TProfileParseResult r = parseProfileXML(x);
        if (canReset)
            peakKb = statusKb("VmHWM:") - base;
        benchmark::DoNotOptimize(r.basePage.get());
    }
    if (peakKb < 0) {
        state.SkipWithError("the peak resident size cannot be reset here");
        return;
    }
    state.counters["peak_MB"] = double(peakKb) * 1024 / 1e6;
    state.counters["peak_per_xml"] = double(peakKb) * 1024 / double(x.size());
}
BENCHMARK(BM_ParsePeakMemory)->Arg(800)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PugixmlLoadBuffer(benchmark::State& state)
{
    const profilegen::Profile& p = profile(int(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document doc;
        const pugi::xml_parse_result r = doc.load_buffer(p.xml.constData(), size_t(p.xml.size()));
        benchmark::DoNotOptimize(r.status);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * p.xml.size());
    state.counters["xml_MB"] = double(p.xml.size()) / 1e6;
    perPage(state, p.pages);
}

void BM_ParseProfile(benchmark::State& state)
{
    const profilegen::Profile& p = profile(int(state.range(0)));
    size_t treeBytes = 0;
    TProfileParseResult r;
    for (auto _ : state) {
        // Freeing the previous tree is not part of the parse.
        state.PauseTiming();
        r = TProfileParseResult();
        const size_t before = heapInUse();
        state.ResumeTiming();
        r = parseProfileXML(p.xml);
        state.PauseTiming();
        treeBytes = heapInUse() - before;
        if (!r.complete())
            state.SkipWithError("the generated profile did not parse");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * p.xml.size());
    state.counters["cells"] = p.cells;
    state.counters["groups"] = p.groups;
    state.counters["heap_MB"] = double(treeBytes) / 1e6;
    state.counters["heap_per_xml"] = double(treeBytes) / double(p.xml.size());
    perPage(state, p.pages);
}

struct Written {
    qint64 fileBytes = 0;
};

// The three caches of the profile, written once per size.
const Written& written(int pages)
{
    static std::map<int, Written> done;
    auto it = done.find(pages);
    if (it != done.end())
        return it->second;
    Written w;
    TProfileParseResult r = parseProfileXML(profile(pages).xml);
    if (r.complete() && WriteAccountCaches(kAccount + pages, *r.basePage, *r.startFrame, *r.alerts))
        for (TAccountCacheKind k : kCacheKinds)
            w.fileBytes += QFile(AccountCacheFile(k, kAccount + pages)).size();
    return done.emplace(pages, w).first->second;
}

void BM_WriteCaches(benchmark::State& state)
{
    const TProfileParseResult r = parseProfileXML(profile(int(state.range(0))).xml);
    for (auto _ : state) {
        if (!WriteAccountCaches(kAccount, *r.basePage, *r.startFrame, *r.alerts))
            state.SkipWithError("could not write the caches");
    }
    qint64 bytes = 0;
    for (TAccountCacheKind k : kCacheKinds)
        bytes += QFile(AccountCacheFile(k, kAccount)).size();
    state.counters["files_KB"] = double(bytes) / 1e3;
}
BENCHMARK(BM_WriteCaches)->Arg(800)->Unit(benchmark::kMillisecond);

// The floor under the cache read: reading and inflating the same three files, nothing decoded.
void BM_InflateCaches(benchmark::State& state)
{
    const int pages = int(state.range(0));
    if (written(pages).fileBytes == 0) {
        state.SkipWithError("could not write the caches");
        return;
    }
    QByteArray values;
    qint64 inflated = 0;
    for (auto _ : state) {
        inflated = 0;
        for (TAccountCacheKind k : kCacheKinds) {
            if (ReadTypedValueFile(AccountCacheFile(k, kAccount + pages), values) != TCacheRead::Ok)
                state.SkipWithError("a cache did not read");
            inflated += values.size();
            benchmark::DoNotOptimize(values.data());
        }
    }
    state.counters["files_KB"] = double(written(pages).fileBytes) / 1e3;
    state.counters["values_MB"] = double(inflated) / 1e6;
    perPage(state, pages);
}

void BM_ReadCaches(benchmark::State& state)
{
    const int pages = int(state.range(0));
    if (written(pages).fileBytes == 0) {
        state.SkipWithError("could not write the caches");
        return;
    }
    size_t treeBytes = 0;
    TAccountCaches c;
    for (auto _ : state) {
        state.PauseTiming();
        c = TAccountCaches();
        const size_t before = heapInUse();
        state.ResumeTiming();
        c = ReadAccountCaches(kAccount + pages, nullptr);
        state.PauseTiming();
        treeBytes = heapInUse() - before;
        if (!c.error.isEmpty() || c.tree->childCount() == 0)
            state.SkipWithError("the caches did not read back");
        state.ResumeTiming();
    }
    state.counters["heap_MB"] = double(treeBytes) / 1e6;
    state.counters["heap_per_xml"] = double(treeBytes) / double(profile(pages).xml.size());
    perPage(state, pages);
}

void BM_ParseVsPugixml(benchmark::State& state)
{
    const profilegen::Profile& p = profile(int(state.range(0)));
    TProfileParseResult r;
    spread::PairedRatio(
        state,
        [&] {
            pugi::xml_document doc;
            benchmark::DoNotOptimize(doc.load_buffer(p.xml.constData(), size_t(p.xml.size())).status);
        },
        [&] {
            r = TProfileParseResult();
            r = parseProfileXML(p.xml);
        });
}

void BM_ReadVsInflate(benchmark::State& state)
{
    const int pages = int(state.range(0));
    if (written(pages).fileBytes == 0) {
        state.SkipWithError("could not write the caches");
        return;
    }
    QByteArray values;
    TAccountCaches c;
    spread::PairedRatio(
        state,
        [&] {
            for (TAccountCacheKind k : kCacheKinds)
                ReadTypedValueFile(AccountCacheFile(k, kAccount + pages), values);
        },
        [&] {
            c = TAccountCaches();
            c = ReadAccountCaches(kAccount + pages, nullptr);
        },
        {},
        // The components cache is inflated on a thread of its own: what counts is the wait.
        spread::Timed::Wall);
}

// The same sizes for a step and its floor, the floor first, so a run lists them side by side.
void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(100)->Arg(800)->Arg(3000)->Unit(benchmark::kMillisecond);
    spread::WithMinMax(b);
}
BENCHMARK(BM_PugixmlLoadBuffer)->Apply(sizes);
BENCHMARK(BM_ParseProfile)->Apply(sizes);
BENCHMARK(BM_InflateCaches)->Apply(sizes);
BENCHMARK(BM_ReadCaches)->Apply(sizes);
// Each iteration also frees the previous result inside the timed step, as a reload does.
BENCHMARK(BM_ParseVsPugixml)->Arg(100)->Arg(800)->Arg(3000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ReadVsInflate)->Arg(100)->Arg(800)->Arg(3000)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    // Freed memory stays with the process, so no benchmark pays page faults for what an earlier
    // iteration gave back: pugixml's bare parse would otherwise look several times slower.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Loading a large configuration: the profile parse against pugixml's bare parse of the same
// bytes, the three cache writes and the start-up read, and the memory of the loaded tree.
#include "base/typedvalue.h"
#include "controller/accountcaches.h"
#include "controller/profileparser.h"
#include "model/alerts.h"
#include "model/framedata.h"
#include "model/pagecomponent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <malloc.h>

namespace {

constexpr int kPages = 800;
constexpr int kCellsPerPage = 70;
constexpr int kAccount = 4;

const char* const kCellTypes[]
    = {"switch", "dimmer", "tempc", "subpage", "rgb", "text", "time", "tempcontrol", "flextext", "camera"};

QByteArray makeProfile()
{
    QByteArray x;
    x.reserve(11 * 1024 * 1024);
    x += "<?xml version=\"1.0\" "
         "encoding=\"UTF-8\"?>\n<profile>\n<md5>0123456789abcdef0123456789abcdef</md5>\n"
         "<startpage>1</startpage><returnpage>1</returnpage><returnpagetime>120</returnpagetime>"
         "<design_pref>1004</design_pref>\n";
    x += "<frame><type>h</type><baseframeid>2</baseframeid><id>1</id><frames>"
         "<frame><type>p</type><pt>x</pt><pv>320</pv><pm>200</pm><id>2</id><page>1</page><align>ml</align></"
         "frame>"
         "<frame><type>p</type><pt>r</pt><id>3</id><target>2</target><page>2</page></frame>"
         "</frames></frame>\n";
    for (int a = 1; a <= 60; ++a)
        x += QStringLiteral(
            "<alert><alertservice>%1</alertservice><alertname>Alert %1</alertname>"
            "<alertmessage>Door %1 is [x] since [t]</alertmessage><alertsound>bell</alertsound>"
            "<alertgotopage>%2</alertgotopage><alertmaxevery>2</alertmaxevery></alert>\n")
                 .arg(a)
                 .arg(a % kPages + 1)
                 .toUtf8();
    for (int i = 1; i <= 300; ++i)
        x += QStringLiteral("<limage><limageID>%1</limageID><limageLocalName>picture%1.png</limageLocalName>"
                            "<limageVersion>1</limageVersion><limageProfile>1</limageProfile>"
                            "<limageType>1</limageType></limage>\n")
                 .arg(i)
                 .toUtf8();
    x += "<components>\n";
    for (int p = 1; p <= kPages; ++p) {
        x += QStringLiteral("<component><page>%1</page><order>1</order><type>page</type><desc>Room %1</desc>"
                            "<statusgroup></statusgroup><sendgroup></sendgroup><value></value>"
                            "<extra>bgColorR=%2,bgColorG=40,bgColorB=60,fgBarColorB=200,indicolor=white,"
                            "bgImageID=%3</extra><rawextra></rawextra><iex>0</iex></component>\n")
                 .arg(p)
                 .arg(p % 256)
                 .arg(p % 300 + 1)
                 .toUtf8();
        for (int c = 1; c <= kCellsPerPage; ++c) {
            const char* type = kCellTypes[(p + c) % 10];
            const bool sub = qstrcmp(type, "subpage") == 0;
            // Empty and default children are left out, as a controller does.
            x += QStringLiteral("<component><page>%1</page><order>%2</order><type>%3</type>"
                                "<desc>Light %1.%2</desc><statusgroup>%4/%5/%6</statusgroup>"
                                "<sendgroup>%4/%5/%7</sendgroup>%8"
                                "<extra>icon=%9,unit=C</extra>%10</component>\n")
                     .arg(p)
                     .arg(c + 1)
                     .arg(QLatin1String(type))
                     .arg(p % 32)
                     .arg(c % 8)
                     .arg(c)
                     .arg(c + 100)
                     .arg(sub ? QStringLiteral("<value>%1</value>").arg((p + c) % kPages + 1) : QString())
                     .arg(c % 998 + 1)
                     .arg(c % 4 == 0 ? QStringLiteral("<rawextra>vis=2,viscid=%1</rawextra>").arg(p * 100 + c)
                                     : QString())
                     .toUtf8();
        }
    }
    x += "</components>\n</profile>\n";
    return x;
}

const QByteArray& profile()
{
    static const QByteArray x = makeProfile();
    return x;
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

long statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

// Peak resident memory while parsing (the document, the tree and every temporary), from the
// kernel's high-water mark, which writing 5 to clear_refs resets. Run first, before other
// benchmarks leave freed memory in the process for the parse to reuse unseen.
void BM_ParsePeakMemory(benchmark::State& state)
{
    const QByteArray& x = profile();
    long peakKb = -1;
    for (auto _ : state) {
        malloc_trim(0);
        const long base = statusKb("VmRSS:");
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        const bool canReset = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
        reset.close();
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
BENCHMARK(BM_ParsePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PugixmlLoadBuffer(benchmark::State& state)
{
    const QByteArray& x = profile();
    for (auto _ : state) {
        pugi::xml_document doc;
        const pugi::xml_parse_result r = doc.load_buffer(x.constData(), size_t(x.size()));
        benchmark::DoNotOptimize(r.status);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * x.size());
    state.counters["xml_MB"] = double(x.size()) / 1e6;
}
BENCHMARK(BM_PugixmlLoadBuffer)->Unit(benchmark::kMillisecond);

void BM_ParseProfile(benchmark::State& state)
{
    const QByteArray& x = profile();
    size_t treeBytes = 0;
    TProfileParseResult r;
    for (auto _ : state) {
        // Freeing the previous tree is not part of the parse.
        state.PauseTiming();
        r = TProfileParseResult();
        const size_t before = heapInUse();
        state.ResumeTiming();
        r = parseProfileXML(x);
        state.PauseTiming();
        treeBytes = heapInUse() - before;
        if (!r.complete())
            state.SkipWithError("the generated profile did not parse");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * x.size());
    state.counters["nodes"] = double(kPages * (kCellsPerPage + 2) + 2);
    state.counters["tree_MB"] = double(treeBytes) / 1e6;
    state.counters["tree_per_xml"] = double(treeBytes) / double(x.size());
}
BENCHMARK(BM_ParseProfile)->Unit(benchmark::kMillisecond);

struct Parsed {
    TProfileParseResult r = parseProfileXML(profile());
};

const Parsed& parsed()
{
    static const Parsed p;
    return p;
}

void BM_WriteCaches(benchmark::State& state)
{
    const Parsed& p = parsed();
    qint64 bytes = 0;
    for (auto _ : state) {
        if (!WriteAccountCaches(kAccount, *p.r.basePage, *p.r.startFrame, *p.r.alerts))
            state.SkipWithError("could not write the caches");
    }
    for (TAccountCacheKind k :
        {TAccountCacheKind::Components, TAccountCacheKind::Layouts, TAccountCacheKind::Alerts})
        bytes += QFile(AccountCacheFile(k, kAccount)).size();
    state.counters["files_KB"] = double(bytes) / 1e3;
}
BENCHMARK(BM_WriteCaches)->Unit(benchmark::kMillisecond);

void BM_ReadCaches(benchmark::State& state)
{
    const Parsed& p = parsed();
    WriteAccountCaches(kAccount, *p.r.basePage, *p.r.startFrame, *p.r.alerts);
    size_t treeBytes = 0;
    TAccountCaches c;
    for (auto _ : state) {
        state.PauseTiming();
        c = TAccountCaches();
        const size_t before = heapInUse();
        state.ResumeTiming();
        c = ReadAccountCaches(kAccount);
        state.PauseTiming();
        treeBytes = heapInUse() - before;
        if (!c.error.isEmpty() || c.tree->childeren.isEmpty())
            state.SkipWithError("the caches did not read back");
        state.ResumeTiming();
    }
    state.counters["tree_MB"] = double(treeBytes) / 1e6;
}
BENCHMARK(BM_ReadCaches)->Unit(benchmark::kMillisecond);

// The floors under the two ratios: inflating the components cache, the first step of every
// read; and making a tree of the same shape (a QObject per node, the texts a load gives it) with
// no XML, no stream and no set-up at all.
void BM_InflateComponentsCache(benchmark::State& state)
{
    const Parsed& p = parsed();
    WriteAccountCaches(kAccount, *p.r.basePage, *p.r.startFrame, *p.r.alerts);
    const QString path = AccountCacheFile(TAccountCacheKind::Components, kAccount);
    QByteArray values;
    for (auto _ : state) {
        if (ReadTypedValueFile(path, values) != TCacheRead::Ok)
            state.SkipWithError("the components cache did not read");
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["values_MB"] = double(values.size()) / 1e6;
}
BENCHMARK(BM_InflateComponentsCache)->Unit(benchmark::kMillisecond);

void BM_BareTree(benchmark::State& state)
{
    QStringList names, groups;
    for (int i = 0; i < kPages * kCellsPerPage; ++i) {
        names << QStringLiteral("Light %1.%2").arg(i / kCellsPerPage + 1).arg(i % kCellsPerPage + 2);
        groups << QStringLiteral("%1/%2/%3").arg(i % 32).arg(i % 8).arg(i % kCellsPerPage);
    }
    const QString type = TzarvoPageComponent::sharedTypeName(QStringLiteral("switch"));
    std::unique_ptr<TzarvoPageComponent> root;
    for (auto _ : state) {
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
        root = std::make_unique<TzarvoPageComponent>();
        auto* rootSection = new TzarvoPageComponent(root.get());
        root->childeren.append(rootSection);
        TzarvoPageComponent* section = nullptr;
        for (int i = 0; i < names.size(); ++i) {
            if (i % kCellsPerPage == 0) {
                auto* page = new TzarvoPageComponent(rootSection);
                rootSection->childeren.append(page);
                section = new TzarvoPageComponent(page);
                page->childeren.append(section);
            }
            auto* n = new TzarvoPageComponent(section);
            n->cType = type;
            // Fresh copies for the texts a decoder makes, shared ones for the repeated.
            n->Name = QString(names[i].constData(), names[i].size());
            n->extra = QString(groups[i].constData(), groups[i].size());
            n->statusgroup = groups[i];
            n->sendgroup = groups[i];
            section->childeren.append(n);
        }
    }
    state.counters["nodes"] = double(kPages * (kCellsPerPage + 2) + 2);
}
BENCHMARK(BM_BareTree)->Unit(benchmark::kMillisecond);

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

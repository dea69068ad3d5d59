// Cell option lookups and the value store: the per-cell and per-status costs of building and
// refreshing a page.
#include "base/text.h"
#include "base/valuestore.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

// A cell option text of 40 items as a configuration carries them, with a quoted item.
QString optionText()
{
    QStringList parts;
    const char* keys[] = {"Color", "BGColor", "SHOW", "unit", "dec", "min", "max", "step", "icon", "icon2",
        "conf", "RSt", "Sgrp", "Fgrp", "eis", "pin", "ask", "inv", "grp", "shape"};
    // Items 20 to 39 repeat the 20 keys with a "b" added, so no key occurs twice: item 10 is
    // "conf=70" and item 30 is "confb=210".
    for (int i = 0; i < 40; ++i)
        parts << QStringLiteral("%1%2=%3")
                     .arg(QString::fromLatin1(keys[i % 20]))
                     .arg(i / 20 ? "b" : "")
                     .arg(i * 7);
    // Replaces "inv=119". The comma inside the quotes makes 40 commas in the joined text for 40
    // items.
    parts[17] = QStringLiteral("\"label=Living room, south\"");
    return parts.join(u',');
}

void BM_GetExtraValue_Middle(benchmark::State& state)
{
    const QString text = optionText();
    const QString key = QStringLiteral("conf");
    for (auto _ : state)
        benchmark::DoNotOptimize(GetExtraValue(text, key));
}
BENCHMARK(BM_GetExtraValue_Middle);

// The key matches none of the 40 items, so no early hit can shorten the search.
void BM_GetExtraValue_Missing(benchmark::State& state)
{
    const QString text = optionText();
    const QString key = QStringLiteral("nothere");
    for (auto _ : state)
        benchmark::DoNotOptimize(GetExtraValue(text, key));
}
BENCHMARK(BM_GetExtraValue_Missing);

void BM_SplitDelimited_40(benchmark::State& state)
{
    const QString text = optionText();
    QStringList list;
    for (auto _ : state) {
        SplitDelimited(u',', text, list);
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_SplitDelimited_40);

// The last number is i itself, which keeps all n names distinct although the other parts repeat; i
// = 33 gives "1.1/1/33.I1".
void fillStore(int n)
{
    for (int i = 0; i < n; ++i)
        SetStatusValue(QStringLiteral("%1.%2/%3/%4.I1").arg(1 + i % 3).arg(i % 32).arg(i % 8).arg(i),
            QString::number(i));
}

void BM_StatusLookup_10000(benchmark::State& state)
{
    fillStore(10000);
    QStringList names;
    for (int i = 0; i < 1024; ++i) {
        // 7919 shares no factor with 10000, so the 1024 names are all different and scattered over
        // the store: i = 1 gives k = 7919, i = 2 gives 5838.
        const int k = (i * 7919) % 10000;
        // Other case than stored: lookups ignore case.
        names << QStringLiteral("%1.%2/%3/%4.i1").arg(1 + k % 3).arg(k % 32).arg(k % 8).arg(k);
    }
    // The mask wraps the index without a division; it works because the list holds 1024 names, a
    // power of two.
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetStatusValue(names[qsizetype(i++ & 1023)]));
    // The store outlives this function, so the values set by fillStore are overwritten with null
    // strings under the same names.
    for (int k = 0; k < 10000; ++k)
        SetStatusValue(
            QStringLiteral("%1.%2/%3/%4.I1").arg(1 + k % 3).arg(k % 32).arg(k % 8).arg(k), QString());
}
BENCHMARK(BM_StatusLookup_10000);

void BM_StatusUpdate_10000(benchmark::State& state)
{
    fillStore(10000);
    const QString name = QStringLiteral("2.31/7/9999.I1");
    // The low bit alternates 1, 0, 1, so each write carries another value than the one before.
    int v = 0;
    for (auto _ : state)
        SetStatusInt(name, ++v & 1);
    // 1 to 3 are the leading numbers fillStore gives its names, from 1 + i % 3.
    PruneStatusCache(1);
    PruneStatusCache(2);
    PruneStatusCache(3);
}
BENCHMARK(BM_StatusUpdate_10000);

} // namespace

BENCHMARK_MAIN();

// Pushed status on a page of 70 cells and on 800 such pages, every one of them built: a block of
// 1,000 "S" lines for the cells of the first page. The time a line takes follows the cells that
// act on it, not the cells built.
#include "model/pagecomponent.h"
#include "pages/basecell.h"
#include "pages/cellfactory.h"
#include "pages/listpage.h"
#include "support/benchkit.h"
#include "support/spread.h"
#include "support/widgetmain.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kCells = 70;
constexpr int kLines = 1000;

// A device cell's status handling: show the value of its own group.
class GroupCell : public TzarvoBaseCell {
public:
    using TzarvoBaseCell::TzarvoBaseCell;
    void processStatusString(const QString& group, const QString& value, const QString& ttype) override
    {
        TzarvoBaseCell::processStatusString(group, value, ttype);
        if (pagecomponent && group == pagecomponent->statusGroup()) {
            rightLabel->setText(value);
            ++taken;
        }
    }
    qint64 taken = 0;

protected:
    void statusIds(TStatusIds& ids) const override
    {
        TzarvoBaseCell::statusIds(ids);
        ids.s << pagecomponent->statusGroup();
    }
};

// Pages of kCells switches each, page p's groups "p/1/0" and on, every page built.
struct Pages {
    std::vector<std::unique_ptr<TzarvoPageComponent>> nodes;
    std::vector<std::unique_ptr<TzarvoListPage>> built;
    explicit Pages(int count)
    {
        BenchKit().parts.registerCell(kSwitchCell,
            [](const TzarvoCellKit& kit, QObject* owner, TzarvoPageComponent* pc, bool)
                -> std::unique_ptr<TzarvoBaseCell> { return std::make_unique<GroupCell>(kit, owner, pc); });
        for (int p = 0; p < count; ++p) {
            auto node = std::make_unique<TzarvoPageComponent>();
            node->setComponentType(QStringLiteral("page"));
            node->setName(QStringLiteral("Page %1").arg(p));
            node->setNodeValue(QString::number(p + 1));
            TzarvoPageComponent* section = node->addChild({QStringLiteral("section")});
            for (int i = 0; i < kCells; ++i)
                section->addChild({QStringLiteral("switch"), QStringLiteral("Light %1").arg(i),
                    QStringLiteral("%1/1/%2").arg(p).arg(i)});
            auto page = std::make_unique<TzarvoListPage>(BenchKit().kit, nullptr, node.get());
            page->resize(480, 800);
            nodes.push_back(std::move(node));
            built.push_back(std::move(page));
        }
    }
};

// Every line for a cell of the first page, the values changing with phase.
QString statusBlock(int phase)
{
    QString s;
    for (int i = 0; i < kLines; ++i)
        s += QStringLiteral("S 0/1/%1 1.001 %2\r\n").arg((i * 7) % kCells).arg((i + phase) % 2);
    return s;
}

void push(Pages&, const QString& block)
{
    BenchKit().controller.bus.deliver(block);
}

void routeLines(benchmark::State& state, int pageCount)
{
    Pages pages(pageCount);
    const QString blocks[2] = {statusBlock(0), statusBlock(1)};
    int n = 0;
    for (auto _ : state)
        push(pages, blocks[n++ % 2]);
    qint64 taken = 0;
    for (TzarvoBaseCell* c : pages.built.front()->cells)
        if (auto* g = dynamic_cast<GroupCell*>(c))
            taken += g->taken;
    if (taken != qint64(n) * kLines)
        state.SkipWithError("lines went missing");
    state.counters["lines"] = kLines;
    state.counters["cells"] = double(pageCount) * kCells;
    state.counters["us_per_line"] = benchmark::Counter(
        double(kLines) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void minMax(benchmark::internal::Benchmark* b)
{
    spread::WithMinMax(b);
}

void BM_StatusTo70Cells(benchmark::State& state)
{
    routeLines(state, 1);
}
BENCHMARK(BM_StatusTo70Cells)->Unit(benchmark::kMillisecond)->Apply(minMax);

void BM_StatusTo800x70Cells(benchmark::State& state)
{
    routeLines(state, 800);
}
BENCHMARK(BM_StatusTo800x70Cells)->Unit(benchmark::kMillisecond)->Apply(minMax);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}

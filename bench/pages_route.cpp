// A list page of 200 cells: routing a pushed block of 1,000 "S"/"G" status lines to the cells of
// their groups, and building and laying out the page.
#include "base/modulestate.h"
#include "model/pagecomponent.h"
#include "pages/basecell.h"
#include "pages/cellfactory.h"
#include "pages/listpage.h"
#include "support/benchkit.h"
#include "support/widgetmain.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kCells = 200;
constexpr int kLines = 1000;

// A device cell's status handling: compare the id with its own group, show the value on a match.
class GroupCell : public TzarvoBaseCell {
public:
    using TzarvoBaseCell::TzarvoBaseCell;
    // A matching group puts the value in the right label; the base class gets every line
    // afterwards, whether it matched or not.
    void processStatusString(const QString& group, const QString& value, const QString& ttype) override
    {
        if (pagecomponent && group == pagecomponent->statusGroup())
            rightLabel->setText(value);
        TzarvoBaseCell::processStatusString(group, value, ttype);
    }
    void processGroupString(const QString& group, const QString& value, const QString&) override
    {
        if (pagecomponent && group == pagecomponent->sendGroup())
            rightLabel->setText(value);
    }
    // Adds to the base class's list the same two groups the handlers above compare with: the
    // status group for S lines, the send group for G lines. Change a comparison and this list
    // together. A component must be set, as it is read here without a test.
    void statusIds(TStatusIds& ids) const override
    {
        TzarvoBaseCell::statusIds(ids);
        ids.s << pagecomponent->statusGroup();
        ids.g << pagecomponent->sendGroup();
    }
};

struct Page {
    std::unique_ptr<TzarvoPageComponent> node;
    // Registers the cell maker too, so a Page has to exist before the first list page is built, or
    // its switches would not become GroupCells. The list page takes a bare pointer into node, so
    // the Page must also outlive it.
    Page()
    {
        node = std::make_unique<TzarvoPageComponent>();
        node->setComponentType(QStringLiteral("page"));
        node->setName(QStringLiteral("Bench"));
        node->setNodeValue(QStringLiteral("1"));
        TzarvoPageComponent* section = node->addChild({QStringLiteral("section")});
        for (int i = 0; i < kCells; ++i)
            section->addChild({QStringLiteral("switch"), QStringLiteral("Light %1").arg(i),
                QStringLiteral("1/1/%1").arg(i), QStringLiteral("1/2/%1").arg(i)});
        BenchKit().parts.registerCell(kSwitchCell,
            [](const TzarvoCellKit& kit, QObject* owner, TzarvoPageComponent* pc, bool)
                -> std::unique_ptr<TzarvoBaseCell> { return std::make_unique<GroupCell>(kit, owner, pc); });
    }
};

QString statusBlock()
{
    QString s = QStringLiteral("#\r\n");
    for (int i = 0; i < kLines; ++i) {
        const int id = (i * 7) % (kCells * 2); // half of the ids belong to no cell
        if (i % 2 == 0)
            s += QStringLiteral("S 1/1/%1 1.001 %2\r\n").arg(id).arg(i % 2);
        else
            s += QStringLiteral("G 1/2/%1 5.001 \"%2 %\"\r\n").arg(id).arg(i % 100);
    }
    return s;
}

void BM_RouteStatusBlock(benchmark::State& state)
{
    Page p;
    TzarvoListPage page(BenchKit().kit, nullptr, p.node.get());
    page.resize(480, 800);
    const QString block = statusBlock();
    for (auto _ : state)
        BenchKit().controller.bus.deliver(block);
    state.counters["lines"] = kLines;
    state.counters["cells"] = double(page.cells.size());
}
BENCHMARK(BM_RouteStatusBlock)->Unit(benchmark::kMillisecond);

void BM_BuildAndLayoutPage(benchmark::State& state)
{
    Page p;
    for (auto _ : state) {
        // Destroyed at the end of each pass with the clock running, so the figure includes the
        // teardown of the page but not of the component tree.
        TzarvoListPage page(BenchKit().kit, nullptr, p.node.get());
        page.resize(480, 800);
        page.placeCells();
        for (TzarvoBaseCell* c : page.cells)
            c->doLayout(nullptr);
        benchmark::DoNotOptimize(page.content()->height());
    }
}
BENCHMARK(BM_BuildAndLayoutPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}

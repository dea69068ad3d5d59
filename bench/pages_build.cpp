// A page stack starting as the program starts it with a large configuration: the root page with
// one navigation cell per page is built, then the first page (another 800 navigation cells with
// downloaded icons) replaces it; the stack lies in a shown window under the design-one look and
// the application style sheet, and is painted once. Also the first paint alone and scrolling.
#include "base/folders.h"
#include "base/localimages.h"
#include "model/pagecomponent.h"
#include "pages/design.h"
#include "pages/listpage.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pages.h"
#include "support/benchkit.h"
#include "support/widgetmain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>

namespace {

// Times building, painting, tearing down and scrolling a large page stack. The three benchmarks
// get their stack from one helper, which draws on a single shared fixture holding the component
// tree, the cached icon, the registered page kinds and the chosen design. The fixture is made once
// and reused, so what differs between the benchmarks is which part of a stack's life runs while
// the clock does.
constexpr int kPages = 800;
constexpr int kIconId = 7;

struct Tree {
    std::unique_ptr<TzarvoPageComponent> root;
    // Points into the tree that root owns, so it is valid only as long as root is.
    TzarvoPageComponent* first = nullptr;

    static TzarvoPageComponent* node(TzarvoPageComponent* under, const QString& type, const QString& name,
        const QString& value, const QString& extra = QString())
    {
        TzarvoPageComponent* c = under->addChild({type, name, {}, {}, value, extra, extra});
        c->initVisEn();
        return c;
    }

    Tree()
    {
        root = std::make_unique<TzarvoPageComponent>();
        root->setComponentType(QStringLiteral("page"));
        root->setName(QStringLiteral("base"));
        root->setNodeValue(QStringLiteral("-1"));
        // Pages hang under a section, not under the root itself; getSection(0) below relies on
        // this one being there.
        root->addChild({QStringLiteral("section")});
        const QString icon = QStringLiteral("IconID=%1").arg(kIconId);
        for (int p = 1; p <= kPages; ++p) {
            TzarvoPageComponent* page = node(root->getSection(0), QStringLiteral("page"),
                QStringLiteral("Room %1").arg(p), QString::number(p), icon);
            page->addChild({QStringLiteral("section")});
            if (p == 1)
                first = page;
        }
        // Starts at 2 because page 1 is the one being filled: 799 cells here, against 800 under
        // the root.
        for (int q = 2; q <= kPages; ++q)
            node(first->getSection(0), QStringLiteral("subpage"), QStringLiteral("Room %1").arg(q),
                QString::number(q), icon);
    }
};

// The image cache holding one downloaded icon picture.
struct Pictures {
    QTemporaryDir home;
    // Declared after home, so it is destroyed first, while the temporary folder still exists.
    std::unique_ptr<TLocalImages> cache;

    Pictures()
    {
        // Set before the cache is constructed, so a data folder looked up from then on is the
        // temporary one.
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        cache = std::make_unique<TLocalImages>();
        auto item = std::make_unique<TImageInfo>();
        item->identifier = kIconId;
        item->itype = 1;
        item->loaded = true;
        QImage pic(128, 128, QImage::Format_ARGB32);
        pic.fill(Qt::transparent);
        // The painter is a temporary that ends with this statement, so the picture is no longer
        // being painted on when it is saved.
        QPainter(&pic).fillRect(16, 16, 96, 96, Qt::black);
        // QImage::save creates no folders, so the folder has to exist first.
        QDir().mkpath(cache->imageFolder(0));
        pic.save(cache->imageFile(*item), "PNG");
        // The move empties item, so the file path has to be taken from it before this.
        cache->info.push_back(std::move(item));
        BenchKit().page.pictures.images = cache.get();
    }
};

struct Fixture {
    Tree tree;
    Pictures pictures;
    Fixture()
    {
        RegisterPageKinds(BenchKit().parts);
        BenchKit().design.setDesign(1, 1, false, nullptr);
    }
};

Fixture& fixture()
{
    // Built on the first call rather than before main, and kept until the program exits, because
    // the kit holds a bare pointer to its image cache.
    static Fixture f;
    return f;
}

// A stack made as a page frame makes it, put in a shown window, with its first page pushed.
std::unique_ptr<QWidget> startStack(TzarvoPages*& stack)
{
    Fixture& f = fixture();
    auto window = std::make_unique<QWidget>();
    window->resize(480, 800);
    window->show();
    stack = new TzarvoPages(BenchKit().kit, nullptr, f.tree.root.get(), f.tree.root.get());
    // The window now owns the stack, so callers free both by resetting the window and must not
    // delete the stack themselves.
    stack->setParent(window.get());
    stack->setGeometry(window->rect());
    // Needed because setParent leaves a widget hidden and the window was shown before it had this
    // child.
    stack->show();
    stack->PushPage(f.tree.first, true);
    return window;
}

void BM_StackStartsAtLargePageAndPaints(benchmark::State& state)
{
    for (auto _ : state) {
        TzarvoPages* stack = nullptr;
        auto window = startStack(stack);
        // Paints at once, inside the timed part, where update() would only queue the paint.
        window->repaint();
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StackStartsAtLargePageAndPaints)->Unit(benchmark::kMillisecond);

void BM_LargePageFreed(benchmark::State& state)
{
    for (auto _ : state) {
        // The reverse of the benchmark above: building and painting are untimed, and only the
        // teardown and the events it leaves are measured.
        state.PauseTiming();
        TzarvoPages* stack = nullptr;
        auto window = startStack(stack);
        window->repaint();
        state.ResumeTiming();
        window.reset();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_LargePageFreed)->Unit(benchmark::kMillisecond);

void BM_LargePageScrolls(benchmark::State& state)
{
    TzarvoPages* stack = nullptr;
    auto window = startStack(stack);
    window->repaint();
    TzarvoListPage* page = stack->top() ? stack->top()->listpage.data() : nullptr;
    if (!page) {
        state.SkipWithError("no list page");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        // Steps through 0, 500, up to 19500, then back to 0 on the 41st iteration; the scroll bar
        // clamps values beyond its range.
        page->verticalScrollBar()->setValue((step++ % 40) * 500);
        window->repaint();
    }
}
BENCHMARK(BM_LargePageScrolls)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}

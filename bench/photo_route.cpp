// A photo page of 150 icons of mixed kinds: routing a pushed block of 1,000 "S" lines to every
// icon (each line tried with three tags), laying the page out, and painting it whole.
#include "base/modulestate.h"
#include "model/framedata.h"
#include "model/pagecomponent.h"
#include "pages/frame.h"
#include "pages/layout.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pages.h"
#include "pages/photopage.h"
#include "pages/roundedimage.h"
#include "support/benchkit.h"
#include "support/widgetmain.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kIcons = 150;
constexpr int kLines = 1000;

// Dealt out in turn by i % 10, so 150 icons give 15 of each kind. A type with no case in options()
// gets a position only.
const char* const kTypes[] = {
    "switch", "dimmer", "tempc", "freevalue", "rgb", "iconrow", "flextext", "time", "humid", "tempcontrol"};

QString options(const QString& type, int i)
{
    // Neither 61 nor 37 shares a divisor with 950, so no two of the 150 icons have the same x or
    // the same y: icon 16 lands at x 26, y 592.
    const QString pos = QStringLiteral("posx=%1,posy=%2").arg((i * 61) % 950).arg((i * 37) % 950);
    if (type == QLatin1String("switch") || type == QLatin1String("dimmer"))
        return pos + QStringLiteral(",pfgicon0=5-0-0,pfgicon1=6-0-0");
    if (type == QLatin1String("freevalue"))
        return pos + QStringLiteral(",units=*s;W,factor=0.1,decimals=1");
    if (type == QLatin1String("rgb"))
        return pos + QStringLiteral(",RSt=3/1/%1,GSt=3/2/%1,BSt=3/3/%1").arg(i);
    // One arg() call fills both %1 markers, so the two entries watch the icon's own group 1/1/i.
    // One carries eq-1 and the other eq-0, the two values statusBlock() sends.
    if (type == QLatin1String("iconrow"))
        return pos
            + QStringLiteral(",nroficons=2,icon0stat=1/1/%1-eq-1-i,icon0icim=12-0-0,icon1stat=1/1/"
                             "%1-eq-0-i,icon1icim=13-0-0")
                  .arg(i);
    if (type == QLatin1String("flextext"))
        return pos + QStringLiteral(",desc=State: ");
    if (type == QLatin1String("tempcontrol"))
        return pos + QStringLiteral(",ct=2/1/%1").arg(i);
    return pos;
}

struct PhotoBench {
    // Declared before layout and so destroyed after it, because the layout is built on a bare
    // pointer to this tree.
    std::unique_ptr<TzarvoPageComponent> root;
    std::unique_ptr<TzarvoLayout> layout;
    // Found through the layout's frame, not owned here; use it only while layout lives.
    TzarvoPhotoPage* page = nullptr;

    PhotoBench()
    {
        // Must come before the layout is made from the same kit, so that the page kinds are there
        // when it builds its pages.
        RegisterPageKinds(BenchKit().parts);
        root = std::make_unique<TzarvoPageComponent>();
        root->setComponentType(QStringLiteral("page"));
        root->setNodeValue(QStringLiteral("-1"));
        TzarvoPageComponent* rootSection = root->addChild({QStringLiteral("section")});
        TzarvoPageComponent* p = rootSection->addChild(
            {QStringLiteral("page"), QStringLiteral("Plan"), {}, {}, QStringLiteral("1"), {}, {}, 1});
        TzarvoPageComponent* section = p->addChild({QStringLiteral("section")});
        for (int i = 0; i < kIcons; ++i) {
            const QString type = QString::fromLatin1(kTypes[i % std::size(kTypes)]);
            const QString extra = options(type, i);
            section->addChild({type, QStringLiteral("Icon %1").arg(i), QStringLiteral("1/1/%1").arg(i), {},
                {}, extra, extra});
        }
        TzarvoFrameData f;
        f.frameType = QStringLiteral("p");
        // The same id is looked up with getFrameById() below, and framePage has to match the value
        // "1" given to the Plan page above.
        f.frameId = 10;
        f.framePage = 1;
        f.frameTarget = -1;
        f.framePt = QStringLiteral("r");
        layout
            = std::make_unique<TzarvoLayout>(BenchKit().kit, nullptr, TzarvoFrame::fromData(f), root.get());
        layout->resize(1280, 850);
        layout->show();
        TzarvoFrame* frame = layout->frame->getFrameById(10);
        page = qobject_cast<TzarvoPhotoPage*>(frame->page->top()->photopage.data());
        // The picture is made in memory and handed to both the page and its image widget before
        // doLayout(), so the layout runs with the plan in place.
        QImage plan(1600, 1000, QImage::Format_RGB32);
        plan.fill(QColor(230, 226, 215));
        page->FGbitmap = plan;
        page->FGimage->setBitmap(plan);
        page->doLayout(nullptr);
    }
};

// Half of the lines name an icon's group, the others groups no icon has; values alternate so
// that every pass changes what the icons show.
QString statusBlock(int phase)
{
    QString s;
    for (int i = 0; i < kLines; ++i) {
        const int id = (i * 7) % (kIcons * 2);
        s += QStringLiteral("S 1/1/%1 5.001 %2\r\n").arg(id).arg((i + phase) % 2 ? 1 : 0);
    }
    return s;
}

void BM_PhotoRouteStatusBlock(benchmark::State& state)
{
    PhotoBench b;
    // Both blocks are built before the loop, which keeps the string work off the clock; passes
    // then take them in turn.
    const QString blocks[2] = {statusBlock(0), statusBlock(1)};
    int n = 0;
    for (auto _ : state)
        BenchKit().controller.bus.deliver(blocks[n++ % 2]);
    state.counters["lines"] = kLines;
    state.counters["icons"] = double(b.page->icons.size());
}
BENCHMARK(BM_PhotoRouteStatusBlock)->Unit(benchmark::kMillisecond);

void BM_PhotoLayoutAndPaint(benchmark::State& state)
{
    PhotoBench b;
    QPixmap target(b.page->size());
    for (auto _ : state) {
        b.page->doLayout(nullptr);
        // Draws the widget into the pixmap within the call, without waiting for a paint event from
        // the event loop.
        b.page->render(&target);
        benchmark::DoNotOptimize(target.cacheKey());
    }
}
BENCHMARK(BM_PhotoLayoutAndPaint)->Unit(benchmark::kMillisecond);

void BM_PhotoRouteAndRepaint(benchmark::State& state)
{
    PhotoBench b;
    const QString blocks[2] = {statusBlock(0), statusBlock(1)};
    QPixmap target(b.page->size());
    int n = 0;
    for (auto _ : state) {
        // Delivered before render(), so the picture is drawn after the values have changed.
        // doLayout() is not called here, unlike in the benchmark above.
        BenchKit().controller.bus.deliver(blocks[n++ % 2]);
        b.page->render(&target);
        benchmark::DoNotOptimize(target.cacheKey());
    }
}
BENCHMARK(BM_PhotoRouteAndRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}

// The music players on the UI thread:
// - the full-screen player's panel slides (0.3 s): the time of every frame, from moving the panel
//   to the view drawn into a window-sized picture, at 60 frames a second of animation time;
//   reported as the median frame and the slowest frame of each run;
// - a status pushed to ten player cells: every cell checks the line, decodes it and shows it.
// Medians with min and max over the repetitions.
#include "../tests/support/fakecontroller.h"
#include "base/modulestate.h"
#include "media/camerastreams.h"
#include "media/mediacells.h"
#include "media/sonoscell.h"
#include "media/sonosfsview.h"
#include "model/pagecomponent.h"
#include "model/theme.h"
#include "support/benchkit.h"
#include "support/widgetmain.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPropertyAnimation>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString kUdn = QStringLiteral("RINCON_B1");

QJsonObject status(bool playing, int volume, bool ext)
{
    QJsonObject meta {{"tx1", "Harbour Lights at Dawn (Extended Version)"}, {"tx2", "The Lantern Quartet"},
        {"tx3", "Night Ferries"}, {"img", ""}, {"curpos", 131000}, {"duration", 384000},
        {"group_name", "Living room + 2"}};
    QJsonObject base {{"status", playing ? "Xxxxx-x" : "-xxxx-x"}, {"muted", false}, {"volume", volume}};
    QJsonObject o {{"meta", meta}, {"base", base}};
    if (!ext)
        return o;
    QJsonArray pl, gr;
    for (int i = 0; i < 20; ++i)
        pl.append(
            QJsonObject {{"icon", i % 2 ? "pl" : "fav"}, {"name", QStringLiteral("Favourite %1").arg(i)},
                {"iid", QStringLiteral("FV:%1").arg(i)}, {"com", "FAV"}});
    for (int i = 0; i < 6; ++i)
        gr.append(QJsonObject {{"device_name", QStringLiteral("Room %1").arg(i)},
            {"device_id", i == 0 ? kUdn : QStringLiteral("RINCON_R%1").arg(i)}, {"inc", i < 3},
            {"device_mute", false}, {"device_volume", 10 * i}});
    o.insert("ext", QJsonObject {{"plinfo", pl}, {"grinfo", gr}});
    return o;
}

QString text(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void addMinMax(benchmark::internal::Benchmark* b)
{
    b->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics(
        "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

// One slide in and out of a panel, frame by frame, as the animation and the screen would draw it.
void BM_FullScreenSlideFrames(benchmark::State& state)
{
    TFakeController door;
    BenchKit().page.theme.setDesign(int(state.range(0)), 1);
    QWidget top;
    top.resize(1280, 800);
    auto* v = new TSonosFSView(BenchKit().kit, &top);
    top.show();
    v->processJson(text(status(true, 30, true)));
    QImage screen(top.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames;
    for (auto _ : state) {
        frames.clear();
        for (int panel = 0; panel < 2; ++panel) {
            for (int open = 1; open >= 0; --open) {
                QPropertyAnimation* a = panel == 0 ? v->favouritesSlide : v->roomsSlide;
                QElapsedTimer t;
                t.start();
                if (panel == 0)
                    open ? v->showFavPLView() : v->hideFavPLView();
                else
                    open ? v->showRoomView() : v->hideRoomView();
                a->pause();
                for (int ms = 0; ms <= a->duration(); ms += 16) {
                    if (ms > 0) {
                        t.start();
                        a->setCurrentTime(ms);
                    }
                    QPainter p(&screen);
                    top.render(&p);
                    p.end();
                    frames.push_back(double(t.nsecsElapsed()) / 1e6);
                }
                a->setCurrentTime(a->duration());
            }
        }
        std::sort(frames.begin(), frames.end());
        state.SetIterationTime(frames[frames.size() / 2] / 1e3);
    }
    state.counters["slowest_frame_ms"] = frames.back();
    state.counters["frames"] = double(frames.size());
    BenchKit().page.theme.setDesign(0, 1);
}
BENCHMARK(BM_FullScreenSlideFrames)
    ->ArgName("design")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Repetitions(5)
    ->UseManualTime()
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond)
    ->Apply(addMinMax);

// One status line pushed to ten player cells of a list page; the statuses alternate, so every
// push changes what the cells show.
void BM_StatusPushToTenCells(benchmark::State& state)
{
    TFakeController door;
    BenchKit().page.theme.setDesign(0, 1);
    RegisterMediaCells(BenchKit().parts, TCameraStreams::Create());
    QWidget page;
    page.resize(480, 1600);
    std::vector<std::unique_ptr<TzarvoPageComponent>> nodes;
    std::vector<TzarvoSonosCell*> cells;
    for (int i = 0; i < 10; ++i) {
        auto n = std::make_unique<TzarvoPageComponent>();
        n->setComponentType(QStringLiteral("sonos"));
        n->setName(QStringLiteral("Room %1").arg(i));
        n->setOptions(QStringLiteral("udn=") + kUdn);
        n->initVisEn();
        auto* c = new TzarvoSonosCell(BenchKit().kit, nullptr, n.get());
        c->setParent(&page);
        c->setGeometry(0, i * 150, 480, c->height());
        // No command yet: statuses are taken in full.
        c->state.lastManualSend.reset();
        cells.push_back(c);
        nodes.push_back(std::move(n));
    }
    page.show();
    const QString values[2] = {QString::fromLatin1(text(status(true, 30, false)).toUtf8().toBase64()),
        QString::fromLatin1(text(status(false, 55, false)).toUtf8().toBase64())};
    const QString id = QStringLiteral("sonosbas-") + kUdn;
    int n = 0;
    for (auto _ : state) {
        const QString& v = values[n++ & 1];
        for (TzarvoSonosCell* c : cells)
            c->processStatusString(id, v, QStringLiteral("T"));
    }
    benchmark::DoNotOptimize(cells.front()->state.volume);
}
BENCHMARK(BM_StatusPushToTenCells)
    ->Repetitions(5)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMicrosecond)
    ->Apply(addMinMax);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}

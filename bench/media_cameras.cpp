// Cameras against loopback sources, each repetition a 3 s window of a shown view:
// - MJPEG 640x480 at 30 pictures a second: pictures painted per second, CPU per painted picture
//   and in all (the camera's own thread excluded);
// - the same path for a small (a few kB) and a large (about 145 kB) picture against
//   QImage::loadFromData of the same bytes: CPU per painted picture over CPU per decode;
// - RTSP: the delay from a picture handed to the server's encoder to its paint in the view;
// - four MJPEG cameras in a quad: CPU in all.
// Medians with min and max over the repetitions.
#include "media/cameraframe.h"
#include "media/camerastreams.h"
#include "media/cameratestkit.h"
#include "media/cameraview.h"
#include "model/theme.h"
#include "pages/design.h"
#include "support/benchkit.h"
#include "support/fakecontroller.h"
#include "support/loopbackpeers.h"
#include "support/rtsp/rtspsource.h"
#include "support/spread.h"
#include "support/widgetmain.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImageWriter>
#include <QPainter>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <sys/resource.h>
#include <thread>

namespace {

constexpr int kWindowMs = 3000;

double processCpuMs()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

QByteArray scenery(int n)
{
    // A picture with detail, so the JPEG is as large as a camera's (about 40 kB).
    QImage img(640, 480, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 640, 480);
    g.setColorAt(0, QColor(30, 60, 90 + n * 30));
    g.setColorAt(1, QColor(200, 180, 120));
    p.fillRect(img.rect(), g);
    for (int i = 0; i < 400; ++i) {
        p.setPen(QColor::fromHsv((i * 37) % 360, 200, 230));
        p.drawLine((i * 97) % 640, (i * 53) % 480, (i * 31) % 640, (i * 71) % 480);
    }
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 85);
    return out;
}

// An MJPEG camera at 30 pictures a second whose own CPU time is counted apart.
class BenchCamera {
public:
    explicit BenchCamera(int n)
        : BenchCamera(scenery(n))
    {
    }
    explicit BenchCamera(QByteArray jpeg)
        : jpeg_(std::move(jpeg))
        , server_([this](linktest::Conn& c) { serve(c); })
    {
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.port()); }
    double cpuMs() const { return cpuUs_.load() / 1000.0; }

private:
    void serve(linktest::Conn& c)
    {
        linktest::HttpRequest r;
        if (!linktest::ReadHttpRequest(c, r))
            return;
        const double start = threadCpuMs();
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=f\r\n\r\n";
        const QByteArray part = "--f\r\nContent-Type: image/jpeg\r\nContent-Length: "
            + QByteArray::number(jpeg_.size()) + "\r\n\r\n" + jpeg_ + "\r\n";
        bool ok = c.write(head);
        auto next = std::chrono::steady_clock::now();
        while (ok) {
            ok = c.write(part);
            cpuUs_.store(qint64((threadCpuMs() - start) * 1000));
            next += std::chrono::milliseconds(33);
            std::this_thread::sleep_until(next);
        }
    }
    QByteArray jpeg_;
    std::atomic<qint64> cpuUs_ {0};
    linktest::Server server_;
};

// A 640x480 JPEG: small is a plain picture of a few kB, large one full of detail (about 145 kB).
QByteArray sizedPicture(bool large)
{
    QImage img(640, 480, QImage::Format_RGB32);
    if (!large) {
        img.fill(QColor(40, 70, 100));
    } else {
        // Noise that JPEG cannot fold away; a fixed generator, so every run sends the same bytes.
        quint32 x = 12345;
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int i = 0; i < img.width(); ++i) {
                x = x * 1664525u + 1013904223u;
                const int n = int(x >> 25) * 3 / 4;
                line[i] = qRgb(100 + n + i / 8, 90 + n + y / 6, 120 + n);
            }
        }
    }
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "JPEG");
    w.setQuality(85);
    w.setOptimizedWrite(true);
    w.write(img);
    return out;
}

// Counts the pictures the watched views paint: a paint of a view, or of whatever it paints its
// picture with (made when the first picture comes), that shows a picture not counted before.
class PaintCounter : public QObject {
public:
    std::function<void()> onPaint;
    int paints = 0;
    void watch(TCameraView* view)
    {
        if (views_.empty())
            qApp->installEventFilter(this);
        views_.push_back({view, 0});
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Paint || !o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        for (auto& [view, shown] : views_) {
            if (view != w && !view->isAncestorOf(w))
                continue;
            const qint64 key = view->picture().cacheKey();
            if (view->picture().isNull() || std::exchange(shown, key) == key)
                break;
            ++paints;
            if (onPaint)
                onPaint();
            break;
        }
        return false;
    }

private:
    std::vector<std::pair<TCameraView*, qint64>> views_;
};

// Runs the event loop, sleeping while there is nothing to do, as the program does.
void spinFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void addMinMax(benchmark::internal::Benchmark* b)
{
    b->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(
        benchmark::kMillisecond);
    b->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics(
        "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

void BM_MJPEG640x480(benchmark::State& state)
{
    TFakeController door;
    cameratest::ControllerHere here(door);
    const auto streams = TCameraStreams::Create();
    BenchCamera cam(0);
    for (auto _ : state) {
        TCameraView view(BenchKit().kit, streams);
        view.resize(640, 480);
        view.setCsize(QStringLiteral("640x480"));
        view.setUrl(cam.url());
        PaintCounter counter;
        counter.watch(&view);
        view.show();
        view.Connect();
        spinFor(1000); // connected and streaming
        const int paints0 = counter.paints;
        const double cpu0 = processCpuMs(), camCpu0 = cam.cpuMs();
        spinFor(kWindowMs);
        const int painted = counter.paints - paints0;
        const double cpu = processCpuMs() - cpu0 - (cam.cpuMs() - camCpu0);
        state.counters["fps"] = painted * 1000.0 / kWindowMs;
        state.counters["cpu_ms_per_frame"] = painted ? cpu / painted : 0;
        state.counters["cpu_pct_of_core"] = cpu * 100.0 / kWindowMs;
        view.Disconnect();
    }
}
BENCHMARK(BM_MJPEG640x480)->Apply(addMinMax);

void BM_RTSPSentToShown(benchmark::State& state)
{
    TFakeController door;
    cameratest::ControllerHere here(door);
    const auto streams = TCameraStreams::Create();
    TRtspTestSource::Options o;
    o.stamped = true;
    o.width = 640;
    o.height = 480;
    TRtspTestSource source(o);
    if (!source.ok()) {
        state.SkipWithError("no RTSP server");
        return;
    }
    for (auto _ : state) {
        TCameraView view(BenchKit().kit, streams);
        view.resize(640, 480);
        view.setCsize(QStringLiteral("640x480"));
        view.setRTSPurl(source.url());
        std::vector<double> delays;
        PaintCounter counter;
        quint32 last = 0xFFFFFFFF;
        counter.onPaint = [&] {
            const auto n = TRtspTestSource::ReadStamp(view.picture());
            if (!n || *n == last)
                return;
            last = *n;
            if (const auto sent = source.sentAt(*n))
                delays.push_back(double(TRtspTestSource::NowMs() - *sent));
        };
        counter.watch(&view);
        view.show();
        view.Connect();
        spinFor(1500);
        delays.clear();
        spinFor(kWindowMs);
        view.Disconnect();
        if (delays.empty()) {
            state.SkipWithError("no pictures");
            return;
        }
        std::sort(delays.begin(), delays.end());
        state.counters["delay_ms_median"] = delays[delays.size() / 2];
        state.counters["delay_ms_min"] = delays.front();
        state.counters["delay_ms_max"] = delays.back();
        state.counters["pictures"] = double(delays.size());
    }
}
BENCHMARK(BM_RTSPSentToShown)->Apply(addMinMax);

void BM_QuadOfFourMJPEG(benchmark::State& state)
{
    TFakeController door;
    cameratest::ControllerHere here(door);
    const auto streams = TCameraStreams::Create();
    std::vector<std::unique_ptr<BenchCamera>> cams;
    for (int i = 0; i < 4; ++i)
        cams.push_back(std::make_unique<BenchCamera>(i));
    auto hex = [](const QString& s) { return QString::fromLatin1(s.toUtf8().toHex()); };
    for (auto _ : state) {
        TCameraFrame frame(BenchKit().kit, streams);
        frame.resize(1280, 960);
        frame.setExtra(
            QStringLiteral("QUAD=1,size=640x480,url=%1,CAM02url=%2,CAM03url=%3,CAM04url=%4")
                .arg(hex(cams[0]->url()), hex(cams[1]->url()), hex(cams[2]->url()), hex(cams[3]->url())));
        PaintCounter counter;
        for (int i = 1; i <= 4; ++i)
            counter.watch(frame.getCamera(i));
        frame.show();
        frame.Connect();
        spinFor(1000);
        auto camCpu = [&] {
            double s = 0;
            for (const auto& c : cams)
                s += c->cpuMs();
            return s;
        };
        const int paints0 = counter.paints;
        const double cpu0 = processCpuMs(), camCpu0 = camCpu();
        spinFor(kWindowMs);
        const double cpu = processCpuMs() - cpu0 - (camCpu() - camCpu0);
        state.counters["cpu_pct_of_core"] = cpu * 100.0 / kWindowMs;
        state.counters["fps_all_four"] = (counter.paints - paints0) * 1000.0 / kWindowMs;
    }
}
BENCHMARK(BM_QuadOfFourMJPEG)->Apply(addMinMax);

// CPU of the process per picture painted by a shown view of the camera, the camera's own thread
// excluded, over windowMs of streaming. rounded: the view in a frame of design one on a page, whose
// corners are rounded; otherwise a window of its own.
double paintedPictureCpuMs(
    const std::shared_ptr<TCameraStreams>& streams, BenchCamera& cam, bool rounded, int windowMs)
{
    QWidget page;
    page.resize(640, 480);
    std::unique_ptr<TCameraFrame> frame;
    std::unique_ptr<TCameraView> alone;
    TCameraView* view = nullptr;
    if (rounded) {
        page.setAutoFillBackground(true);
        frame = std::make_unique<TCameraFrame>(BenchKit().kit, streams, &page);
        frame->setGeometry(page.rect());
        frame->setExtra(
            QStringLiteral("size=640x480,url=") + QString::fromLatin1(cam.url().toUtf8().toHex()));
        view = frame->getCamera(1);
    } else {
        alone = std::make_unique<TCameraView>(BenchKit().kit, streams);
        view = alone.get();
        view->resize(640, 480);
        view->setCsize(QStringLiteral("640x480"));
        view->setUrl(cam.url());
    }
    PaintCounter counter;
    counter.watch(view);
    if (rounded)
        page.show();
    else
        view->show();
    view->Connect();
    spinFor(700); // connected and streaming
    const int pictures0 = counter.paints;
    const double cpu0 = processCpuMs(), camCpu0 = cam.cpuMs();
    spinFor(windowMs);
    const int painted = counter.paints - pictures0;
    const double cpu = processCpuMs() - cpu0 - (cam.cpuMs() - camCpu0);
    view->Disconnect();
    return painted ? cpu / painted : 0;
}

// The floor: QImage::loadFromData of the same bytes, as often as the camera sends them.
double loadFromDataCpuMs(const QByteArray& jpeg, int count, int intervalMs)
{
    double cpu = 0;
    for (int i = 0; i < count; ++i) {
        const double t0 = threadCpuMs();
        QImage img;
        img.loadFromData(jpeg);
        benchmark::DoNotOptimize(img.constBits());
        cpu += threadCpuMs() - t0;
        if (intervalMs > 0)
            spinFor(intervalMs);
    }
    return cpu / count;
}

// Arg 0: the small picture, 1: the large one, 2: the small one in a frame with rounded corners.
// Each iteration pairs a window of the program's path with the floor, in turn which goes first.
void BM_PaintedPictureAgainstDecode(benchmark::State& state)
{
    TFakeController door;
    cameratest::ControllerHere here(door);
    const auto streams = TCameraStreams::Create();
    const QByteArray jpeg = sizedPicture(state.range(0) == 1);
    BenchCamera cam(jpeg);
    const bool rounded = state.range(0) == 2;
    TzarvoDesign& look = BenchKit().design;
    const int design = look.theme().designType();
    const int scheme = look.theme().colorScheme();
    if (rounded)
        look.setDesign(1, 1, false, nullptr);
    const auto restore = qScopeGuard([&] {
        if (rounded)
            look.setDesign(design, scheme, false, nullptr);
    });
    std::vector<double> ratios;
    double floorSum = 0, stepSum = 0;
    for (auto _ : state) {
        double step = 0, floor = 0;
        for (int k = 0; k < 2; ++k) {
            if ((k == 0) == (ratios.size() % 2 == 0))
                floor = loadFromDataCpuMs(jpeg, 60, 33);
            else
                step = paintedPictureCpuMs(streams, cam, rounded, 2000);
        }
        ratios.push_back(floor > 0 ? step / floor : 0);
        floorSum += floor / 1e3;
        stepSum += step / 1e3;
    }
    spread::ReportRatios(state, ratios, floorSum, stepSum, "decode_ms", "painted_ms");
    state.counters["jpeg_kb"] = jpeg.size() / 1024.0;
}
BENCHMARK(BM_PaintedPictureAgainstDecode)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}

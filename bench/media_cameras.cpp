// Cameras against loopback sources, each repetition a 3 s window of a shown view:
// - MJPEG 640x480 at 30 pictures a second: pictures painted per second, CPU per painted picture
//   and in all (the camera's own thread excluded);
// - RTSP: the delay from a picture handed to the server's encoder to its paint in the view;
// - four MJPEG cameras in a quad: CPU in all.
// Medians with min and max over the repetitions.
#include "link/linktestkit.h"
#include "media/cameraframe.h"
#include "media/camerastreams.h"
#include "media/cameratestkit.h"
#include "media/cameraview.h"
#include "support/fakecontroller.h"
#include "support/rtsp/rtspsource.h"
#include "support/widgetmain.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPainter>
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
        : jpeg_(scenery(n))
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

// Counts the paints of a widget that showed a new picture.
class PaintCounter : public QObject {
public:
    std::function<void()> onPaint;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            if (onPaint)
                onPaint();
        }
        return false;
    }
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
        TCameraView view(streams);
        view.resize(640, 480);
        view.setCsize(QStringLiteral("640x480"));
        view.setUrl(cam.url());
        PaintCounter counter;
        view.installEventFilter(&counter);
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
        TCameraView view(streams);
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
        view.installEventFilter(&counter);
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
        TCameraFrame frame(streams);
        frame.resize(1280, 960);
        frame.setExtra(
            QStringLiteral("QUAD=1,size=640x480,url=%1,CAM02url=%2,CAM03url=%3,CAM04url=%4")
                .arg(hex(cams[0]->url()), hex(cams[1]->url()), hex(cams[2]->url()), hex(cams[3]->url())));
        PaintCounter counter;
        for (int i = 1; i <= 4; ++i)
            frame.getCamera(i)->installEventFilter(&counter);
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

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}

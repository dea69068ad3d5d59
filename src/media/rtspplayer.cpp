/*
 * Plays a camera stream or a file through FFmpeg and hands the pictures to the UI thread as
 * QImage. Each play() starts a detached worker that shares a State with the player; the worker
 * opens, decodes and converts, then posts to the UI thread, where takeFrame and ended call onFrame
 * and onFailed. stop() only raises a flag and lets go of the State, so late posts are recognised
 * by comparing their State with state_. A process-wide register counts the workers so that the
 * program's end can wait for them.
 */
#include "media/rtspplayer.h"

#include "base/uithread.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// Every worker that has not ended. The program's end stops them and waits for them (bounded), so
// none is still inside FFmpeg or handing over while the application and the statics go away.
// Never destroyed: a worker that outlives the wait still finds it.
struct Workers {
    // Guards live and count. A worker counts from play() until its last step, also after it was
    // told to stop.
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<std::weak_ptr<TRtspPlayer::State>> live;
    int count = 0;
};

Workers& workers()
{
    static Workers* const w = new Workers;
    return *w;
}

void stopWorkersAtEnd()
{
    TRtspPlayer::StopAllAndWait(2000);
}

void registerEnd()
{
    // Qt runs post routines while the application object is being destroyed, so the workers are
    // stopped before that is finished.
    qAddPostRoutine(&stopWorkersAtEnd);
}

QString avError(int code)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return QString::fromLocal8Bit(buf);
}

// QImage::Format_RGB32 is 0xffRRGGBB in the machine's byte order.
constexpr AVPixelFormat kImageFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;

} // namespace

// Shared by the player, the worker and the posted calls, so it lives until the last of them lets
// go. owner is followed on the UI thread only, where it reads null once the player is gone.
struct TRtspPlayer::State {
    QString url;
    Options options;
    QPointer<TRtspPlayer> owner;
    std::atomic<bool> stop {false};
    std::mutex mutex;
    std::condition_variable cv; // the pace of a file
    // Holds just the newest picture. posted is true while a takeFrame call is on its way; mutex
    // guards both.
    QImage frame;
    bool posted = false;

    // FFmpeg polls this during blocking network calls and gives up on 1, so a stop also gets
    // through while connecting or reading.
    static int interrupt(void* opaque) { return static_cast<State*>(opaque)->stop.load() ? 1 : 0; }

    void requestStop()
    {
        stop.store(true);
        // Taking the lock between the store and the notify closes a gap: a waiter that has just
        // seen stop as false is already asleep by the time the notify comes, so it cannot miss it.
        std::lock_guard lock(mutex);
        cv.notify_all();
    }

    // Waits until a picture's time has come; false when stopped meanwhile.
    bool waitUntil(std::chrono::steady_clock::time_point t)
    {
        std::unique_lock lock(mutex);
        // wait_until returns the predicate, true when stopped, hence the negation. A time already
        // past returns at once, so a late picture is shown without delay.
        return !cv.wait_until(lock, t, [this] { return stop.load(); });
    }

    // Keeps a slow UI thread from piling up pictures: if three arrive before it gets round to
    // them, only the first posts a call, and that call finds the third.
    void deliver(const std::shared_ptr<State>& self, QImage img)
    {
        bool post = false;
        {
            std::lock_guard lock(mutex);
            frame = std::move(img);
            post = !posted;
            posted = true;
        }
        if (post)
            PostToUiThread([self] {
                if (self->owner)
                    self->owner->takeFrame(self);
            });
    }

    // The worker's whole life: open, decode until stopped or broken, close. The text is why it
    // ended ("" when stopped).
    QString run(const std::shared_ptr<State>& self);
};

namespace {

// Frees whatever run has opened so far on each of its early returns. The FFmpeg free functions
// used here accept null, so half-built states are fine.
struct Closer {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* sws = nullptr;
    AVPacket* pkt = nullptr;
    AVFrame* frm = nullptr;
    ~Closer()
    {
        av_frame_free(&frm);
        av_packet_free(&pkt);
        sws_freeContext(sws);
        avcodec_free_context(&codec);
        avformat_close_input(&fmt);
    }
};

} // namespace

QString TRtspPlayer::State::run(const std::shared_ptr<State>& self)
{
    Closer c;
    c.fmt = avformat_alloc_context();
    if (!c.fmt)
        return QStringLiteral("out of memory");
    // Must be set before opening, or a stop could not break off a connection attempt.
    c.fmt->interrupt_callback.callback = &State::interrupt;
    c.fmt->interrupt_callback.opaque = this;
    AVDictionary* opts = nullptr;
    const bool rtsp = url.startsWith(QLatin1String("rtsp://"), Qt::CaseInsensitive);
    if (rtsp) {
        av_dict_set(&opts, "rtsp_transport", options.tcp ? "tcp" : "udp", 0);
        av_dict_set(&opts, "timeout", QByteArray::number(options.ioTimeoutUs).constData(), 0);
        // A camera is live: show each picture as soon as it is whole.
        av_dict_set(&opts, "fflags", "nobuffer", 0);
        av_dict_set(&opts, "flags", "low_delay", 0);
        // At most 100000 microseconds, a tenth of a second; the queue size of 0 below means no
        // waiting for packets that arrive out of order.
        av_dict_set(&opts, "max_delay", "100000", 0);
        av_dict_set(&opts, "reorder_queue_size", "0", 0);
    }
    QString target = url;
    if (rtsp && options.guard.active) {
        QUrl parsed(url);
        QString why;
        // The URL is rebuilt around the address the guard returned, and FFmpeg is given that in
        // place of the original host name. A refusal ends the run with the guard's reason.
        const std::optional<QString> address = ResolveGuardedHost(parsed.host(), options.guard, &why);
        if (!address) {
            av_dict_free(&opts);
            return QStringLiteral("address: ") + why;
        }
        parsed.setHost(*address);
        target = parsed.toString(QUrl::FullyEncoded);
    }
    const QByteArray u = target.toUtf8();
    // On failure FFmpeg frees the context and sets c.fmt to null, so Closer does not free it
    // twice. Options it did not use stay in opts and are freed below.
    int rc = avformat_open_input(&c.fmt, u.constData(), nullptr, &opts);
    av_dict_free(&opts);
    if (rc < 0)
        return stop ? QString() : QStringLiteral("open: ") + avError(rc);
    // Probes at most 32 KiB or half a second, to bring the first picture sooner.
    if (rtsp) {
        c.fmt->probesize = 32 * 1024;
        c.fmt->max_analyze_duration = 500'000;
    }
    rc = avformat_find_stream_info(c.fmt, nullptr);
    if (rc < 0)
        return stop ? QString() : QStringLiteral("stream info: ") + avError(rc);
    const AVCodec* decoder = nullptr;
    const int si = av_find_best_stream(c.fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (si < 0 || !decoder)
        return QStringLiteral("no video");
    AVStream* stream = c.fmt->streams[si];
    c.codec = avcodec_alloc_context3(decoder);
    if (!c.codec || avcodec_parameters_to_context(c.codec, stream->codecpar) < 0)
        return QStringLiteral("decoder");
    c.codec->flags |= AV_CODEC_FLAG_LOW_DELAY;
    // Decoding frames on several threads would hold pictures back, about one for each extra
    // thread.
    c.codec->thread_count = 1;
    if ((rc = avcodec_open2(c.codec, decoder, nullptr)) < 0)
        return QStringLiteral("decoder: ") + avError(rc);
    c.pkt = av_packet_alloc();
    c.frm = av_frame_alloc();
    if (!c.pkt || !c.frm)
        return QStringLiteral("out of memory");

    using Clock = std::chrono::steady_clock;
    const double tb = av_q2d(stream->time_base);
    Clock::time_point start = Clock::now();
    qint64 firstPts = AV_NOPTS_VALUE;
    while (!stop) {
        rc = av_read_frame(c.fmt, c.pkt);
        if (rc == AVERROR_EOF && options.loop && !rtsp) {
            if (av_seek_frame(c.fmt, si, 0, AVSEEK_FLAG_BACKWARD) < 0)
                return QStringLiteral("cannot loop");
            // The decoder still holds pictures from before the jump. The clock and first time
            // stamp start anew too, so the first picture of the next round is due at once.
            avcodec_flush_buffers(c.codec);
            start = Clock::now();
            firstPts = AV_NOPTS_VALUE;
            continue;
        }
        if (rc < 0)
            return stop ? QString() : QStringLiteral("read: ") + avError(rc);
        // Packets of other streams, such as sound, are dropped.
        if (c.pkt->stream_index != si) {
            av_packet_unref(c.pkt);
            continue;
        }
        rc = avcodec_send_packet(c.codec, c.pkt);
        av_packet_unref(c.pkt);
        if (rc < 0 && rc != AVERROR(EAGAIN))
            continue; // a damaged packet: the next key picture mends it
        // One packet can yield no picture or several, so the decoder is emptied before the next
        // read.
        while (!stop && avcodec_receive_frame(c.codec, c.frm) == 0) {
            const int w = c.frm->width, h = c.frm->height;
            if (w <= 0 || h <= 0 || w > 8192 || h > 8192)
                continue;
            // JPEG cameras send the full-range formats FFmpeg calls deprecated: the same
            // layout with the range told to the scaler.
            AVPixelFormat in = AVPixelFormat(c.frm->format);
            const bool fullRange = in == AV_PIX_FMT_YUVJ420P || in == AV_PIX_FMT_YUVJ422P
                || in == AV_PIX_FMT_YUVJ444P || c.frm->color_range == AVCOL_RANGE_JPEG;
            if (in == AV_PIX_FMT_YUVJ420P)
                in = AV_PIX_FMT_YUV420P;
            else if (in == AV_PIX_FMT_YUVJ422P)
                in = AV_PIX_FMT_YUV422P;
            else if (in == AV_PIX_FMT_YUVJ444P)
                in = AV_PIX_FMT_YUV444P;
            // Reuses the scaler while size and format stay the same and builds a new one when the
            // stream changes them.
            c.sws = sws_getCachedContext(
                c.sws, w, h, in, w, h, kImageFormat, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
            if (!c.sws)
                return QStringLiteral("picture format");
            const int* coeffs = sws_getCoefficients(SWS_CS_DEFAULT);
            // Stretches limited-range video to the full range of the image and leaves full-range
            // video as it is. 0 is neutral brightness; 1 << 16 is 1.0 in fixed point, for contrast
            // and saturation.
            sws_setColorspaceDetails(c.sws, coeffs, fullRange ? 1 : 0, coeffs, 1, 0, 1 << 16, 1 << 16);
            QImage img(w, h, QImage::Format_RGB32);
            uint8_t* dst[4] = {img.bits(), nullptr, nullptr, nullptr};
            const int dstStride[4] = {int(img.bytesPerLine()), 0, 0, 0};
            sws_scale(c.sws, c.frm->data, c.frm->linesize, 0, h, dst, dstStride);
            if (!rtsp) {
                // A file plays at the pace of its time stamps.
                const qint64 pts = c.frm->best_effort_timestamp;
                if (pts != AV_NOPTS_VALUE) {
                    if (firstPts == AV_NOPTS_VALUE)
                        firstPts = pts;
                    // With a time base of 1/90000, a picture 3600 ticks after the first is due
                    // 40000 microseconds after start. Pictures without a time stamp are delivered
                    // at once.
                    const auto due = start + std::chrono::microseconds(qint64((pts - firstPts) * tb * 1e6));
                    if (!waitUntil(due))
                        return {};
                }
            }
            deliver(self, std::move(img));
        }
    }
    return {};
}

TRtspPlayer::TRtspPlayer(QObject* owner)
    : QObject(owner)
{
}

// Does not wait for the worker, which may run on for a moment with its own hold on the State.
TRtspPlayer::~TRtspPlayer()
{
    stop();
}

Q_COREAPP_STARTUP_FUNCTION(registerEnd)

int TRtspPlayer::LiveCount()
{
    Workers& w = workers();
    std::lock_guard lock(w.mutex);
    return w.count;
}

bool TRtspPlayer::StopAllAndWait(int timeoutMs)
{
    Workers& w = workers();
    std::unique_lock lock(w.mutex);
    // The list holds weak pointers, so it keeps no ended State or its last picture alive.
    for (const auto& weak : w.live) {
        if (const auto st = weak.lock())
            st->requestStop();
    }
    // The wait releases the mutex, which the workers need to lower count. False means some were
    // still running at the timeout.
    return w.ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&w] { return w.count == 0; });
}

void TRtspPlayer::play(const QString& url, const Options& options)
{
    // Failures are reported through onFailed; FFmpeg's own chatter stays out of the output.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    Q_UNUSED(quiet);
    stop();
    auto st = std::make_shared<State>();
    st->url = url;
    st->options = options;
    st->owner = this;
    // Set before the thread starts, so that its first post already finds a matching state_.
    state_ = st;
    frames_ = 0;
    {
        Workers& w = workers();
        std::lock_guard lock(w.mutex);
        std::erase_if(w.live, [](const std::weak_ptr<State>& weak) { return weak.expired(); });
        w.live.push_back(st);
        // Counted here and not in the thread, so StopAllAndWait cannot overlook a worker that is
        // just starting.
        ++w.count;
    }
    std::thread([st]() mutable {
        {
            const QString why = st->run(st);
            // Read before posting: a stream that was stopped on purpose is not reported as failed.
            const bool stopped = st->stop.load();
            PostToUiThread([st, why, stopped] {
                if (st->owner && !stopped)
                    st->owner->ended(st, why);
            });
            // Nothing of the worker may be left to destroy once it counts as ended.
            st.reset();
        }
        Workers& w = workers();
        std::lock_guard lock(w.mutex);
        --w.count;
        w.ended.notify_all();
    }).detach();
}

// Returns at once, so the UI never waits for the network. Dropping state_ makes posts still under
// way from this run fail the comparison in takeFrame and ended.
void TRtspPlayer::stop()
{
    if (!state_)
        return;
    state_->requestStop();
    state_.reset();
}

void TRtspPlayer::takeFrame(const std::shared_ptr<State>& st)
{
    QImage img;
    {
        std::lock_guard lock(st->mutex);
        // Cleared under the same lock that takes the picture, so the next deliver knows it has to
        // post again.
        st->posted = false;
        img = std::exchange(st->frame, QImage());
    }
    // Drops a picture from an earlier play() or one that comes after stop().
    if (st != state_ || img.isNull())
        return;
    ++frames_;
    if (onFrame)
        onFrame(img);
}

void TRtspPlayer::ended(const std::shared_ptr<State>& st, const QString& why)
{
    if (st != state_)
        return;
    // Reset before the callback, so onFailed may call play() again without its new state being
    // wiped here.
    state_.reset();
    if (onFailed)
        onFailed(why.isEmpty() ? QStringLiteral("the stream ended") : why);
}

/*
 * Runs an RTSP server on a thread and main context of its own, without the help of the test's
 * event loop. The constructor starts that thread and waits until the server has a port or has
 * failed; the thread then serves until the destructor quits its loop and joins it. In stamped mode
 * a timer draws a running number into each picture, notes the time and pushes the picture into the
 * pipeline. A test gets the number back from the player's picture with ReadStamp and looks the
 * time up with sentAt.
 */
#include "support/rtsp/rtspsource.h"

#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>

#include <QByteArray>
#include <QDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace {
// Stripes per picture, one bit each, shared by push and ReadStamp. The stripes hold the low 16
// bits of the number, so picture 65537 reads back as 1.
constexpr int kStampBits = 16;
}

struct TRtspTestSource::Impl {
    Options options;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GstRTSPServer* server = nullptr;
    std::thread thread;
    // Guards ready and port during the start. The port is not written again after that, so ok,
    // port and url read it without the lock.
    std::mutex mutex;
    std::condition_variable started;
    bool ready = false;
    int port = 0;
    std::atomic<int> clients {0};
    GstElement* appsrc = nullptr; // stamped mode, main-loop thread only
    quint32 next = 0;
    GSource* pusher = nullptr;
    mutable std::mutex stampMutex;
    std::map<quint32, qint64> sent;

    static void onClient(GstRTSPServer*, GstRTSPClient* client, gpointer self)
    {
        g_signal_connect(client, "new-session", G_CALLBACK(+[](GstRTSPClient*, GstRTSPSession*, gpointer s) {
            static_cast<Impl*>(s)->clients.fetch_add(1);
        }),
            self);
    }

    static void onConfigure(GstRTSPMediaFactory*, GstRTSPMedia* media, gpointer p)
    {
        auto* self = static_cast<Impl*>(p);
        GstElement* bin = gst_rtsp_media_get_element(media);
        GstElement* src = gst_bin_get_by_name_recurse_up(GST_BIN(bin), "src");
        gst_object_unref(bin);
        if (!src)
            return;
        // The lookup by name returned a reference that is kept in appsrc; the one on the former
        // element is given back here, the last one at the end of run.
        if (self->appsrc)
            gst_object_unref(self->appsrc);
        self->appsrc = src;
        // One timer serves the whole life of the server: a later media only replaces appsrc, and
        // the numbering goes on where it was.
        if (!self->pusher) {
            // Whole milliseconds: 25 fps gives 40, 30 fps gives 33. The max keeps an fps of 0 from
            // dividing by zero.
            self->pusher = g_timeout_source_new(guint(1000 / std::max(1, self->options.fps)));
            g_source_set_callback(self->pusher, &Impl::push, self, nullptr);
            g_source_attach(self->pusher, self->context);
        }
    }

    static gboolean push(gpointer p)
    {
        auto* self = static_cast<Impl*>(p);
        if (!self->appsrc)
            return G_SOURCE_CONTINUE;
        const int w = self->options.width, h = self->options.height;
        const gsize size = gsize(w) * gsize(h) * 4;
        GstBuffer* buf = gst_buffer_new_allocate(nullptr, size, nullptr);
        GstMapInfo map;
        gst_buffer_map(buf, &map, GST_MAP_WRITE);
        const quint32 n = self->next++;
        auto* px = reinterpret_cast<quint32*>(map.data);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Highest bit on the left. At width 320 a stripe is 20 pixels wide, so x = 265
                // lies in stripe 13, which shows bit 2; number 5 makes stripes 13 and 15 white.
                const int bit = x * kStampBits / w;
                px[y * w + x] = (n >> (kStampBits - 1 - bit)) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
            }
        gst_buffer_unmap(buf, &map);
        {
            // Noted before the push, so that a player's thread that already shows the picture
            // finds its entry.
            std::lock_guard lock(self->stampMutex);
            self->sent[n] = NowMs();
        }
        GstFlowReturn ret = GST_FLOW_OK;
        // The push-buffer signal does not take over the caller's reference, so it is dropped
        // afterwards.
        g_signal_emit_by_name(self->appsrc, "push-buffer", buf, &ret);
        gst_buffer_unref(buf);
        return G_SOURCE_CONTINUE;
    }

    void run()
    {
        g_main_context_push_thread_default(context);
        server = gst_rtsp_server_new();
        gst_rtsp_server_set_address(server, "127.0.0.1");
        // Service 0 lets the system pick a free port, which is known only after the attach below.
        gst_rtsp_server_set_service(server, "0");
        GstRTSPMountPoints* mounts = gst_rtsp_server_get_mount_points(server);
        GstRTSPMediaFactory* factory = gst_rtsp_media_factory_new();
        const QByteArray caps = QByteArray("video/x-raw,width=") + QByteArray::number(options.width)
            + ",height=" + QByteArray::number(options.height)
            + ",framerate=" + QByteArray::number(options.fps) + "/1";
        QByteArray launch;
        if (options.stamped) {
            // onConfigure finds the source by the name src, and the server library finds the
            // payloader by pay0. The queue holds one picture and drops the older one, so a slow
            // encoder skips numbers instead of adding delay to the measurement.
            launch = "( appsrc name=src is-live=true format=time do-timestamp=true "
                     "caps=\"video/x-raw,format=BGRx,width="
                + QByteArray::number(options.width) + ",height=" + QByteArray::number(options.height)
                + ",framerate=" + QByteArray::number(options.fps)
                + "/1\" ! queue max-size-buffers=1 leaky=downstream ! videoconvert ! video/x-raw,format=I420 "
                  "! jpegenc "
                  "quality=85 ! rtpjpegpay "
                  "name=pay0 pt=96 )";
            g_signal_connect(factory, "media-configure", G_CALLBACK(&Impl::onConfigure), this);
        } else {
            launch = "( videotestsrc is-live=true pattern=ball ! " + caps
                + " ! videoconvert ! video/x-raw,format=I420 ! jpegenc quality=70 ! rtpjpegpay name=pay0 "
                  "pt=96 )";
        }
        gst_rtsp_media_factory_set_launch(factory, launch.constData());
        // A media of its own per client: a shared one that the last client's teardown is still
        // taking down answers the next client with 503.
        gst_rtsp_media_factory_set_shared(factory, FALSE);
        // The mount points take over the reference to the factory, so only mounts is released
        // here.
        gst_rtsp_mount_points_add_factory(mounts, "/test", factory);
        g_object_unref(mounts);
        g_signal_connect(server, "client-connected", G_CALLBACK(&Impl::onClient), this);
        const guint id = gst_rtsp_server_attach(server, context);
        {
            std::lock_guard lock(mutex);
            // An id of 0 means the attach failed: the port stays 0 and ok() is false, but ready is
            // still set, or the constructor would wait forever.
            port = id ? gst_rtsp_server_get_bound_port(server) : 0;
            ready = true;
        }
        started.notify_all();
        if (id)
            g_main_loop_run(loop);
        // Clients and sessions go before the server, and with them their media and streaming
        // threads: nothing of the server may run on into the end of the test program.
        gst_rtsp_server_client_filter(server, &Impl::remove<GstRTSPServer, GstRTSPClient>, nullptr);
        if (GstRTSPSessionPool* pool = gst_rtsp_server_get_session_pool(server)) {
            gst_rtsp_session_pool_filter(pool, &Impl::remove<GstRTSPSessionPool, GstRTSPSession>, nullptr);
            g_object_unref(pool);
        }
        // Runs what the removals left pending on this context; FALSE makes it stop, not block,
        // once nothing is ready.
        while (g_main_context_iteration(context, FALSE)) { }
        if (pusher) {
            g_source_destroy(pusher);
            g_source_unref(pusher);
        }
        if (appsrc)
            gst_object_unref(appsrc);
        if (id)
            g_source_remove_by_id_in(context, id);
        g_object_unref(server);
        g_main_context_pop_thread_default(context);
    }

    template <class Owner, class Item> static GstRTSPFilterResult remove(Owner*, Item*, gpointer)
    {
        return GST_RTSP_FILTER_REMOVE;
    }

    // Source ids belong to a context, and g_source_remove looks only in the default one, so the
    // source is looked up in the server's own.
    static void g_source_remove_by_id_in(GMainContext* ctx, guint id)
    {
        if (GSource* s = g_main_context_find_source_by_id(ctx, id))
            g_source_destroy(s);
    }
};

TRtspTestSource::TRtspTestSource()
    : TRtspTestSource(Options {})
{
}

TRtspTestSource::TRtspTestSource(const Options& options)
    : d_(std::make_unique<Impl>())
{
    static std::once_flag once;
    // The registry path must be in the environment before gst_init reads it. A path set from
    // outside is kept, and the user id in the name gives each user a file of their own.
    std::call_once(once, [] {
        // Every test program has a fresh cache folder: without a registry kept between them,
        // each would have GStreamer scan all its plugins again, seconds under load.
        if (qEnvironmentVariableIsEmpty("GST_REGISTRY"))
            qputenv("GST_REGISTRY",
                QDir::temp()
                    .filePath(QStringLiteral("zarvo-test-gst-registry-%1.bin").arg(getuid()))
                    .toLocal8Bit());
        gst_init(nullptr, nullptr);
    });
    d_->options = options;
    d_->context = g_main_context_new();
    d_->loop = g_main_loop_new(d_->context, FALSE);
    // The thread uses the options, context and loop set above, and a plain pointer to Impl, which
    // stays valid because the destructor joins before d_ goes.
    d_->thread = std::thread([d = d_.get()] { d->run(); });
    std::unique_lock lock(d_->mutex);
    d_->started.wait(lock, [this] { return d_->ready; });
}

TRtspTestSource::~TRtspTestSource()
{
    // Quit from inside the loop: a quit before the loop has started would be lost.
    GSource* quit = g_idle_source_new();
    g_source_set_callback(
        quit,
        +[](gpointer loop) {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return gboolean(G_SOURCE_REMOVE);
        },
        d_->loop, nullptr);
    g_source_attach(quit, d_->context);
    g_source_unref(quit);
    // The loop and context are released only after the join, as run uses both up to its last line.
    d_->thread.join();
    g_main_loop_unref(d_->loop);
    g_main_context_unref(d_->context);
}

bool TRtspTestSource::ok() const
{
    return d_->port > 0;
}

int TRtspTestSource::port() const
{
    return d_->port;
}

QString TRtspTestSource::url() const
{
    return QStringLiteral("rtsp://127.0.0.1:%1/test").arg(d_->port);
}

int TRtspTestSource::clients() const
{
    return d_->clients.load();
}

std::optional<qint64> TRtspTestSource::sentAt(quint32 n) const
{
    std::lock_guard lock(d_->stampMutex);
    const auto it = d_->sent.find(n);
    if (it == d_->sent.end())
        return std::nullopt;
    return it->second;
}

std::optional<quint32> TRtspTestSource::ReadStamp(const QImage& picture)
{
    // Only a null picture gives no number; one without stripes still yields some value.
    if (picture.isNull())
        return std::nullopt;
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    quint32 n = 0;
    const int y = img.height() / 2;
    for (int bit = 0; bit < kStampBits; ++bit) {
        // Samples the middle of each stripe, away from edges blurred by JPEG: at width 320 the
        // points are 10, 30, up to 310.
        const int x = (2 * bit + 1) * img.width() / (2 * kStampBits);
        n = (n << 1) | (qGray(img.pixel(x, y)) > 128 ? 1u : 0u);
    }
    return n;
}

qint64 TRtspTestSource::NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

#include "base/zlibstream.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

QByteArray ZlibCompress(const QByteArray& data, int level)
{
    z_stream zs {};
    if (deflateInit(&zs, level < 0 || level > 9 ? Z_DEFAULT_COMPRESSION : level) != Z_OK)
        return {};
    QByteArray out;
    out.resize(qsizetype(deflateBound(&zs, uLong(data.size()))) + 16);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const qsizetype produced = qsizetype(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return {};
    out.resize(produced);
    return out;
}

std::optional<QByteArray> ZlibDecompress(const QByteArray& data, qsizetype maxOut)
{
    z_stream zs {};
    if (inflateInit(&zs) != Z_OK)
        return std::nullopt;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    // Inflated straight into the result, which grows as it fills: cache files inflate to about
    // five times their size.
    QByteArray out;
    qsizetype used = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (used == out.size()) {
            const qsizetype grown
                = std::min(std::max<qsizetype>(used * 2, data.size() * 6 + 4096), maxOut + 1);
            if (grown <= used) {
                inflateEnd(&zs);
                return std::nullopt;
            }
            out.resize(grown);
        }
        const uInt room = uInt(std::min<qsizetype>(out.size() - used, 1 << 30));
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        zs.avail_out = room;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            return std::nullopt;
        }
        const qsizetype got = qsizetype(room - zs.avail_out);
        used += got;
        if (used > maxOut) {
            inflateEnd(&zs);
            return std::nullopt;
        }
        // No progress with input left over means the stream is truncated.
        if (rc == Z_OK && zs.avail_out != 0 && zs.avail_in == 0) {
            inflateEnd(&zs);
            return std::nullopt;
        }
    }
    inflateEnd(&zs);
    out.truncate(used);
    return out;
}

// ---- pieces ----

namespace {
// About sixteen pieces to a stream (cache files inflate to about five times their size), so the
// reader starts soon; never below 64 KB, as each call to inflate copies up to 32 KB of what it
// wrote into its window.
qsizetype pieceSizeFor(qsizetype packed)
{
    return std::clamp<qsizetype>(packed * 5 / 16, 64 * 1024, 256 * 1024);
}
// Pieces inflated ahead of the reader; enough to keep it busy, little memory.
constexpr size_t kAhead = 8;
// Smaller streams are inflated at once, without a thread.
constexpr qsizetype kThreadFrom = 64 * 1024;
} // namespace

struct TZlibPieces::State {
    QByteArray packed;
    qsizetype maxOut;
    qsizetype headroom;
    bool threaded;
    std::mutex m;
    std::condition_variable changed;
    std::deque<QByteArray> ready;
    bool done = false;
    bool ok = false;
    bool stop = false;
    // Pieces ready, or -1 once done: read without the lock by a reader about to wait.
    std::atomic<int> news {0};
};

TZlibPieces::TZlibPieces(QByteArray packed, qsizetype maxOut, qsizetype headroom)
    : s_(std::make_unique<State>())
{
    s_->packed = std::move(packed);
    s_->maxOut = maxOut;
    s_->headroom = headroom;
    s_->threaded = s_->packed.size() >= kThreadFrom;
    if (s_->threaded)
        worker_ = std::thread([this] { run(); });
    else
        run();
}

TZlibPieces::~TZlibPieces()
{
    {
        std::lock_guard<std::mutex> lock(s_->m);
        s_->stop = true;
    }
    s_->changed.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void TZlibPieces::run()
{
    State& s = *s_;
    auto finish = [&s](bool ok) {
        {
            std::lock_guard<std::mutex> lock(s.m);
            s.done = true;
            s.news.store(-1, std::memory_order_release);
            s.ok = ok;
        }
        s.changed.notify_all();
    };
    z_stream zs {};
    if (inflateInit(&zs) != Z_OK)
        return finish(false);
    zs.next_in = reinterpret_cast<Bytef*>(s.packed.data());
    zs.avail_in = uInt(s.packed.size());
    qsizetype total = 0;
    bool ok = false;
    const qsizetype pieceSize = pieceSizeFor(s.packed.size());
    for (;;) {
        QByteArray piece(s.headroom + pieceSize, Qt::Uninitialized);
        zs.next_out = reinterpret_cast<Bytef*>(piece.data() + s.headroom);
        zs.avail_out = uInt(pieceSize);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const qsizetype got = pieceSize - qsizetype(zs.avail_out);
        total += got;
        if (total > s.maxOut)
            break;
        // What came out before an error is handed on as well: the reader may be done with the
        // stream before it proves damaged, and whole() tells then.
        if (got > 0) {
            piece.truncate(s.headroom + got);
            std::unique_lock<std::mutex> lock(s.m);
            if (s.threaded)
                s.changed.wait(lock, [&s] { return s.ready.size() < kAhead || s.stop; });
            if (s.stop)
                break;
            s.ready.push_back(std::move(piece));
            s.news.fetch_add(1, std::memory_order_release);
            lock.unlock();
            s.changed.notify_all();
        }
        if (rc == Z_STREAM_END) {
            ok = true;
            break;
        }
        // An error, or room left with no input left over: the stream is truncated.
        if (rc != Z_OK || (zs.avail_out != 0 && zs.avail_in == 0))
            break;
    }
    inflateEnd(&zs);
    finish(ok);
}

bool TZlibPieces::next(QByteArray& piece)
{
    // The next piece is mostly moments away, sooner than a sleeping reader would be woken for
    // it: the reader looks again for a little while before it sleeps.
    if (s_->threaded && s_->news.load(std::memory_order_acquire) == 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        while (s_->news.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    }
    std::unique_lock<std::mutex> lock(s_->m);
    s_->changed.wait(lock, [this] { return !s_->ready.empty() || s_->done; });
    if (s_->ready.empty())
        return false;
    piece = std::move(s_->ready.front());
    s_->ready.pop_front();
    s_->news.fetch_sub(1, std::memory_order_relaxed);
    lock.unlock();
    s_->changed.notify_all();
    return true;
}

void TZlibPieces::drain()
{
    QByteArray piece;
    while (next(piece)) { }
}

bool TZlibPieces::whole() const
{
    std::lock_guard<std::mutex> lock(s_->m);
    return s_->done && s_->ok;
}

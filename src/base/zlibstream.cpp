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

namespace {

// One zlib stream being inflated; zlib's state goes with it.
class TInflater {
public:
    explicit TInflater(const QByteArray& packed)
        : ready_(inflateInit(&zs_) == Z_OK)
    {
        zs_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
        zs_.avail_in = uInt(packed.size());
    }
    ~TInflater()
    {
        if (ready_)
            inflateEnd(&zs_);
    }
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;

    enum class Step { More, End, Damaged };
    // Inflates into the room at out; got tells the bytes written, also before an error.
    Step step(char* out, qsizetype room, qsizetype& got)
    {
        got = 0;
        if (!ready_)
            return Step::Damaged;
        const uInt space = uInt(std::min<qsizetype>(room, 1 << 30));
        zs_.next_out = reinterpret_cast<Bytef*>(out);
        zs_.avail_out = space;
        const int rc = inflate(&zs_, Z_NO_FLUSH);
        got = qsizetype(space - zs_.avail_out);
        if (rc == Z_STREAM_END)
            return Step::End;
        // An error, or room left with no input left over: the stream is damaged or cut short.
        if (rc != Z_OK || (zs_.avail_out != 0 && zs_.avail_in == 0))
            return Step::Damaged;
        return Step::More;
    }

private:
    z_stream zs_ {};
    bool ready_;
};

} // namespace

std::optional<QByteArray> ZlibDecompress(const QByteArray& data, qsizetype maxOut)
{
    TInflater z(data);
    // Inflated straight into the result, which grows as it fills; the first block is a little
    // over what a cache file usually needs.
    QByteArray out;
    qsizetype used = 0;
    for (;;) {
        if (used == out.size()) {
            const qsizetype grown = std::min(
                std::max<qsizetype>(used * 2, data.size() * (kTypicalInflation + 1) + 4096), maxOut + 1);
            if (grown <= used)
                return std::nullopt;
            out.resize(grown);
        }
        qsizetype got = 0;
        const TInflater::Step step = z.step(out.data() + used, out.size() - used, got);
        used += got;
        if (used > maxOut || step == TInflater::Step::Damaged)
            return std::nullopt;
        if (step == TInflater::Step::End)
            break;
    }
    out.truncate(used);
    return out;
}

// ---- pieces ----

namespace {
// About sixteen pieces to a stream, so the reader starts soon; never below 64 KB, as each call to inflate
// copies up to 32 KB of what it wrote into its window.
qsizetype pieceSizeFor(qsizetype packed)
{
    return std::clamp<qsizetype>(packed * kTypicalInflation / 16, 64 * 1024, 256 * 1024);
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
    // Not 0 while a piece is ready or the stream is done: read without the lock by a reader
    // about to wait.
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
    TInflater z(s.packed);
    qsizetype total = 0;
    bool ok = false;
    const qsizetype pieceSize = pieceSizeFor(s.packed.size());
    for (;;) {
        QByteArray piece(s.headroom + pieceSize, Qt::Uninitialized);
        qsizetype got = 0;
        const TInflater::Step step = z.step(piece.data() + s.headroom, pieceSize, got);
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
        if (step != TInflater::Step::More) {
            ok = step == TInflater::Step::End;
            break;
        }
    }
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

#include "media/camerastreams.h"

#include "base/log.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

// Shared with the reader threads, which may outlive the owner by the end of their task.
struct TCameraStreams::Core {
    std::mutex mutex;
    std::condition_variable work;
    std::deque<std::function<void()>> tasks;
    int threads = 0;
    int idle = 0;
    int players = 0;
    bool closing = false;
    // A task had to wait and that was logged: told again only after one found a reader at once.
    bool toldFull = false;
};

namespace {

void readerLoop(const std::shared_ptr<TCameraStreams::Core>& core, int idleMs)
{
    std::unique_lock lock(core->mutex);
    for (;;) {
        if (core->tasks.empty()) {
            ++core->idle;
            const bool woken = core->work.wait_for(lock, std::chrono::milliseconds(idleMs),
                [&] { return core->closing || !core->tasks.empty(); });
            --core->idle;
            if (!woken || (core->closing && core->tasks.empty()))
                break;
        }
        std::function<void()> task = std::move(core->tasks.front());
        core->tasks.pop_front();
        lock.unlock();
        task();
        task = nullptr; // what it holds goes outside the lock
        lock.lock();
    }
    --core->threads;
}

} // namespace

std::shared_ptr<TCameraStreams> TCameraStreams::Create(const Limits& limits)
{
    return std::shared_ptr<TCameraStreams>(new TCameraStreams(limits));
}

TCameraStreams::TCameraStreams(const Limits& limits)
    : limits_(limits)
    , core_(std::make_shared<Core>())
{
    limits_.readers = std::max(1, limits_.readers);
    limits_.players = std::max(1, limits_.players);
}

TCameraStreams::~TCameraStreams()
{
    // Idle readers end now, busy ones after their task (whose owners stop it).
    std::lock_guard lock(core_->mutex);
    core_->closing = true;
    core_->work.notify_all();
}

void TCameraStreams::run(std::function<void()> task)
{
    bool tell = false;
    {
        std::lock_guard lock(core_->mutex);
        core_->tasks.push_back(std::move(task));
        if (core_->idle >= int(core_->tasks.size())) {
            core_->work.notify_one();
            core_->toldFull = false;
        } else if (core_->threads < limits_.readers) {
            ++core_->threads;
            std::thread([core = core_, idleMs = limits_.idleMs] { readerLoop(core, idleMs); }).detach();
            core_->toldFull = false;
        } else {
            tell = !std::exchange(core_->toldFull, true);
        }
    }
    if (tell)
        Log(QStringLiteral("Camera streams: all %1 readers busy, further cameras wait for one")
                .arg(limits_.readers));
}

std::shared_ptr<void> TCameraStreams::takePlayerPlace()
{
    std::lock_guard lock(core_->mutex);
    if (core_->players >= limits_.players)
        return nullptr;
    ++core_->players;
    // Points at the core only to be non-null; the holder frees nothing but the place.
    return std::shared_ptr<void>(core_.get(), [core = core_](void*) {
        std::lock_guard lock(core->mutex);
        --core->players;
    });
}

int TCameraStreams::readerThreads() const
{
    std::lock_guard lock(core_->mutex);
    return core_->threads;
}

int TCameraStreams::waitingTasks() const
{
    std::lock_guard lock(core_->mutex);
    return int(core_->tasks.size());
}

int TCameraStreams::players() const
{
    std::lock_guard lock(core_->mutex);
    return core_->players;
}

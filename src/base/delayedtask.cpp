#include "base/delayedtask.h"

#include "base/clock.h"
#include "base/log.h"
#include "base/uithread.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimerEvent>

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>

// One delayed run. Objects are pooled and live until the process ends.
class TTaskDelayed {
public:
    TNProc proc;
    TNOProc proc2;
    void* data = nullptr;
    // Qt timer id of the pending run on the UI thread; 0 while none (free, running, or
    // scheduled from another thread and not started yet).
    int timer = 0;
    bool pending = false; // waiting for its time (with or without a started timer)
    bool active = false; // in the active list
    bool canbecanceled = false;
    quint64 serial = 0; // schedule number of the current use
    std::chrono::steady_clock::time_point due;
};

namespace {

using SteadyClock = std::chrono::steady_clock;

// Receives the timer events of all tasks on the UI thread.
class TaskTimerHost : public QObject {
public:
    using QObject::QObject;

protected:
    void timerEvent(QTimerEvent* e) override;
};

struct TaskState {
    std::mutex lock;
    std::deque<std::unique_ptr<TTaskDelayed>> all;
    std::deque<TTaskDelayed*> active; // scheduling order
    std::deque<TTaskDelayed*> pool;
    quint64 nextSerial = 1;
    TaskTimerHost* host = nullptr; // UI thread only
};

TaskState& st()
{
    static TaskState s;
    return s;
}

TaskTimerHost* timerHost()
{
    TaskState& s = st();
    if (!s.host) {
        // Owned by the application object, so it lives and dies on the UI thread.
        s.host = new TaskTimerHost(QCoreApplication::instance());
        QObject::connect(s.host, &QObject::destroyed, [] { st().host = nullptr; });
    }
    return s.host;
}

// Under the lock: take the task out of the active list and put it at the end of the pool.
void returnToPoolLocked(TaskState& s, TTaskDelayed* t)
{
    if (!t->active)
        return;
    for (auto it = s.active.begin(); it != s.active.end(); ++it) {
        if (*it == t) {
            s.active.erase(it);
            break;
        }
    }
    t->active = false;
    t->pending = false;
    t->proc = nullptr;
    t->proc2 = nullptr;
    t->data = nullptr;
    s.pool.push_back(t);
}

// UI thread: starts the timer of a task scheduled earlier, unless it was cancelled, run or
// reused in the meantime.
void startTimerFor(TTaskDelayed* t, quint64 serial)
{
    TaskState& s = st();
    TaskTimerHost* host = timerHost();
    std::unique_lock g(s.lock);
    if (t->serial != serial || !t->pending || t->timer)
        return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t->due - SteadyClock::now());
    const int ms = int(std::max<qint64>(0, left.count()));
    g.unlock();
    const int id = host->startTimer(ms, Qt::PreciseTimer);
    g.lock();
    // Only the UI thread changes timers, so the task is still waiting for this one.
    t->timer = id;
}

TaskHandle schedule(int ms, bool cancelable, TNProc proc, TNOProc proc2, void* data)
{
    if (!QCoreApplication::instance())
        return {};
    TaskState& s = st();
    TTaskDelayed* t = nullptr;
    quint64 serial = 0;
    {
        std::lock_guard g(s.lock);
        if (s.pool.empty()) {
            s.all.push_back(std::make_unique<TTaskDelayed>());
            t = s.all.back().get();
        } else {
            t = s.pool.front();
            s.pool.pop_front();
        }
        t->proc = std::move(proc);
        t->proc2 = std::move(proc2);
        t->data = data;
        t->canbecanceled = cancelable;
        t->timer = 0;
        t->pending = true;
        t->active = true;
        t->serial = serial = s.nextSerial++;
        t->due = SteadyClock::now() + std::chrono::milliseconds(std::max(0, ms));
        s.active.push_back(t);
    }
    if (IsUiThread())
        startTimerFor(t, serial);
    else
        PostToUiThread([t, serial] { startTimerFor(t, serial); });
    return TaskHandle {t, serial};
}

// Under the lock, UI thread: stops the task's timer and forgets its work.
void disarmLocked(TTaskDelayed* t)
{
    if (t->timer) {
        if (TaskTimerHost* h = st().host)
            h->killTimer(t->timer);
        t->timer = 0;
    }
    t->pending = false;
    t->proc = nullptr;
    t->proc2 = nullptr;
}

// Run order: due time, then schedule number.
struct RunKey {
    SteadyClock::time_point due;
    quint64 serial;
    bool operator<(const RunKey& o) const { return due < o.due || (due == o.due && serial < o.serial); }
};

RunKey keyOf(const TTaskDelayed* t)
{
    return {t->due, t->serial};
}

void TaskTimerHost::timerEvent(QTimerEvent* e)
{
    TaskState& s = st();
    const int id = e->timerId();
    killTimer(id);
    TTaskDelayed* fired = nullptr;
    {
        std::lock_guard g(s.lock);
        for (TTaskDelayed* t : s.active) {
            if (t->timer == id) {
                fired = t;
                break;
            }
        }
        if (!fired)
            return;
        fired->timer = 0;
    }
    const RunKey limit = keyOf(fired);
    // Separate timers of equal delay may fire in any order, so each firing runs every task
    // that is due no later than the fired one, earliest first: equal delays run in the order
    // they were scheduled.
    while (true) {
        TTaskDelayed* next = nullptr;
        TNProc proc;
        TNOProc proc2;
        void* data = nullptr;
        quint64 serial = 0;
        {
            std::lock_guard g(s.lock);
            for (TTaskDelayed* t : s.active) {
                if (!t->pending || limit < keyOf(t))
                    continue;
                if (!next || keyOf(t) < keyOf(next))
                    next = t;
            }
            if (!next)
                return;
            if (next->timer) {
                killTimer(next->timer);
                next->timer = 0;
            }
            next->pending = false;
            proc = std::move(next->proc);
            proc2 = std::move(next->proc2);
            data = next->data;
            serial = next->serial;
            next->proc = nullptr;
            next->proc2 = nullptr;
        }
        // The task stays in the active list while its work runs; the work may schedule and
        // cancel tasks, including this one.
        try {
            if (proc)
                proc();
            if (proc2)
                proc2(data);
        } catch (const std::exception& ex) {
            Log(QStringLiteral("Delayed task failed: ") + QString::fromLocal8Bit(ex.what()));
        } catch (...) {
            Log(QStringLiteral("Delayed task failed"));
        }
        std::lock_guard g(s.lock);
        if (next->serial == serial)
            returnToPoolLocked(s, next);
    }
}

} // namespace

TaskHandle RunDelayed(int ms, TNProc proc)
{
    return RunDelayedEx(ms, true, std::move(proc));
}

TaskHandle RunDelayedEx(int ms, bool cancelable, TNProc proc)
{
    return schedule(ms, cancelable, std::move(proc), nullptr, nullptr);
}

TaskHandle RunDelayedObjectProc(TNOProc proc, int ms, bool cancelable, void* data)
{
    return schedule(ms, cancelable, nullptr, std::move(proc), data);
}

TaskHandle FreeLaterDelayed(int ms, std::function<void()> freer)
{
    return schedule(ms, false, std::move(freer), nullptr, nullptr);
}

void FreeSonosViewDelayed(QObject* view)
{
    if (!view)
        return;
    // The tap that closes it is still being handled inside it.
    ::Clock().startTimer(2000, [v = QPointer<QObject>(view)] { delete v.data(); });
}

void CancelDelayed(TaskHandle handle)
{
    if (!handle.task)
        return;
    TaskState& s = st();
    std::lock_guard g(s.lock);
    TTaskDelayed* t = handle.task;
    // A stale handle (the task has run and been reused since) must not touch the new use.
    if (t->serial != handle.serial || !t->active)
        return;
    disarmLocked(t);
    returnToPoolLocked(s, t);
}

void CancelAllDelayed()
{
    TaskState& s = st();
    std::lock_guard g(s.lock);
    std::deque<TTaskDelayed*> stay;
    for (TTaskDelayed* t : s.active) {
        if (!t->canbecanceled) {
            stay.push_back(t);
            continue;
        }
        disarmLocked(t);
        t->active = false;
        t->data = nullptr;
        s.pool.push_back(t);
    }
    s.active.swap(stay);
}

int ActiveDelayedCount()
{
    TaskState& s = st();
    std::lock_guard g(s.lock);
    return int(s.active.size());
}

int FreeDelayedCount()
{
    TaskState& s = st();
    std::lock_guard g(s.lock);
    return int(s.pool.size());
}

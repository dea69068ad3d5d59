#include "base/delayedtask.h"

#include "base/clock.h"
#include "base/log.h"
#include "base/uithread.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// One delayed run. Objects are pooled and live until the process ends.
class TTaskDelayed {
public:
    TNProc proc;
    TNOProc proc2;
    void* data = nullptr;
    // The clock the task waits on and its due time there, both fixed on the UI thread (for a
    // task scheduled from another thread, when the UI thread takes it: clock stays null until
    // then and `delay` is counted from that moment).
    TzarvoClock* clock = nullptr;
    quint64 clockId = 0;
    qint64 due = 0;
    int delay = 0;
    // Key of the pending run's timer on `clock`; 0 while none (free, running, or scheduled from
    // another thread and not started yet).
    quint64 timer = 0;
    bool pending = false; // waiting for its time (with or without a started timer)
    bool active = false; // in the active list
    bool canbecanceled = false;
    quint64 serial = 0; // schedule number of the current use
};

namespace {

struct TaskState {
    std::mutex lock;
    std::deque<std::unique_ptr<TTaskDelayed>> all;
    std::deque<TTaskDelayed*> active; // scheduling order
    std::deque<TTaskDelayed*> pool;
    quint64 nextSerial = 1;
};

TaskState& st()
{
    static TaskState s;
    return s;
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
    t->timer = 0;
    t->clock = nullptr;
    s.pool.push_back(t);
}

// Under the lock, UI thread: a test's manual clock took its timers with it when it was freed;
// tasks still waiting on it would never run and would hold their work (and whatever it
// captured) for ever.
void dropTasksOfFreedClocksLocked(TaskState& s)
{
    std::vector<TTaskDelayed*> gone;
    for (TTaskDelayed* t : s.active) {
        if (t->pending && t->clock && !ClockAlive(t->clock, t->clockId))
            gone.push_back(t);
    }
    for (TTaskDelayed* t : gone)
        returnToPoolLocked(s, t);
}

void fired(TTaskDelayed* t, quint64 serial);

// UI thread: starts the timer of a task scheduled earlier, unless it was cancelled, run or
// reused in the meantime.
void startTimerFor(TTaskDelayed* t, quint64 serial)
{
    TaskState& s = st();
    std::unique_lock g(s.lock);
    if (t->serial != serial || !t->pending || t->timer)
        return;
    if (!t->clock) {
        TzarvoClock& now = Clock();
        t->clock = &now;
        t->clockId = now.id();
        t->due = now.elapsedMs() + t->delay;
    }
    TzarvoClock* clock = t->clock;
    if (!ClockAlive(clock, t->clockId)) {
        returnToPoolLocked(s, t);
        return;
    }
    const qint64 ms = std::max<qint64>(0, t->due - clock->elapsedMs());
    g.unlock();
    const quint64 key = clock->startTimer(ms, [t, serial] { fired(t, serial); });
    g.lock();
    // Cancelled (from another thread) while the timer was being made: that timer finds the
    // task gone when it fires, and must not be taken for the timer of a later use.
    if (t->serial != serial || !t->pending) {
        clock->stopTimer(key);
        return;
    }
    t->timer = key;
}

TaskHandle schedule(int ms, bool cancelable, TNProc proc, TNOProc proc2, void* data)
{
    if (!QCoreApplication::instance())
        return {};
    TaskState& s = st();
    TTaskDelayed* t = nullptr;
    quint64 serial = 0;
    const bool onUi = IsUiThread();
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
        t->delay = std::max(0, ms);
        t->clock = nullptr;
        // The clock in force is a UI-thread thing: tests install theirs there.
        if (onUi) {
            TzarvoClock& now = Clock();
            t->clock = &now;
            t->clockId = now.id();
            t->due = now.elapsedMs() + t->delay;
        }
        s.active.push_back(t);
    }
    if (onUi)
        startTimerFor(t, serial);
    else
        PostToUiThread([t, serial] { startTimerFor(t, serial); });
    return TaskHandle {t, serial};
}

// Under the lock, UI thread: stops the task's timer and forgets its work.
void disarmLocked(TTaskDelayed* t)
{
    if (t->timer) {
        // A test's clock may be gone, and its timers with it.
        if (ClockAlive(t->clock, t->clockId))
            t->clock->stopTimer(t->timer);
        t->timer = 0;
    }
    t->pending = false;
    t->proc = nullptr;
    t->proc2 = nullptr;
}

// Run order: due time, then schedule number.
struct RunKey {
    qint64 due;
    quint64 serial;
    bool operator<(const RunKey& o) const { return due < o.due || (due == o.due && serial < o.serial); }
};

RunKey keyOf(const TTaskDelayed* t)
{
    return {t->due, t->serial};
}

void fired(TTaskDelayed* t, quint64 serial)
{
    TaskState& s = st();
    RunKey limit {};
    TzarvoClock* clock = nullptr;
    quint64 clockId = 0;
    {
        std::lock_guard g(s.lock);
        // Cancelled or reused since its timer was set.
        if (t->serial != serial || !t->pending || !t->active)
            return;
        t->timer = 0;
        limit = keyOf(t);
        clock = t->clock;
        clockId = t->clockId;
        dropTasksOfFreedClocksLocked(s);
    }
    // Separate timers of equal delay may fire in any order, so each firing runs every task
    // that is due no later than the fired one, earliest first: equal delays run in the order
    // they were scheduled. Only tasks of the same clock compare: due times on different clocks
    // count from different moments.
    while (true) {
        TTaskDelayed* next = nullptr;
        TNProc proc;
        TNOProc proc2;
        void* data = nullptr;
        quint64 serial = 0;
        {
            std::lock_guard g(s.lock);
            for (TTaskDelayed* t : s.active) {
                if (!t->pending || t->clock != clock || t->clockId != clockId || limit < keyOf(t))
                    continue;
                if (!next || keyOf(t) < keyOf(next))
                    next = t;
            }
            if (!next)
                return;
            if (next->timer) {
                if (ClockAlive(next->clock, next->clockId))
                    next->clock->stopTimer(next->timer);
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
    dropTasksOfFreedClocksLocked(s);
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
    if (IsUiThread())
        dropTasksOfFreedClocksLocked(s);
    return int(s.active.size());
}

int FreeDelayedCount()
{
    TaskState& s = st();
    std::lock_guard g(s.lock);
    return int(s.pool.size());
}

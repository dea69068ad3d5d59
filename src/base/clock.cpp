/*
 * Supplies the current time and one-shot timers from the clock in force: Qt timers on the system
 * clock, or a sorted map that a manual clock walks through as it advances. TzTimer builds on this,
 * getting repetition by starting a new one-shot at each firing. It remembers which clock holds its
 * key, because the installed clock can change or be freed while the timer is set.
 */
#include "base/clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <limits>
#include <set>
#include <unordered_map>

namespace {

// Ids start at 1, so the 0 a TzTimer holds before its first start matches no clock.
std::atomic<quint64> nextClockId {1};

} // namespace

TzarvoClock::TzarvoClock()
    : id_(nextClockId.fetch_add(1))
{
}

namespace {

// Runs timers as Qt timers on the UI thread.
class TSystemClock final : public TzarvoClock {
public:
    TSystemClock() { started_.start(); }
    qint64 elapsedMs() const override { return started_.elapsed(); }
    qint64 wallMs() const override { return QDateTime::currentMSecsSinceEpoch(); }

    quint64 startTimer(qint64 ms, std::function<void()> fire) override
    {
        QObject* app = QCoreApplication::instance();
        if (!app)
            return 0;
        const quint64 key = next_++;
        auto* t = new QTimer(app);
        t->setSingleShot(true);
        t->setTimerType(Qt::PreciseTimer);
        QObject::connect(t, &QTimer::timeout, app, [this, key, t, fire = std::move(fire)] {
            // The key is forgotten before the handler runs, so stopping it from there does
            // nothing. The QTimer is still emitting its signal, hence deleteLater.
            timers_.erase(key);
            t->deleteLater();
            fire();
        });
        timers_[key] = t;
        // A negative delay becomes 0, and one beyond the int range is cut to 2147483647 ms, about
        // 24.8 days.
        t->start(int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
        return key;
    }

    void stopTimer(quint64 key) override
    {
        const auto it = timers_.find(key);
        if (it == timers_.end())
            return;
        // The pointer is null once the application object has deleted its child timers.
        if (it->second) {
            it->second->stop();
            it->second->deleteLater();
        }
        timers_.erase(it);
    }

private:
    QElapsedTimer started_;
    quint64 next_ = 1;
    std::unordered_map<quint64, QPointer<QTimer>> timers_;
};

TzarvoClock* installed = nullptr;

// Manual clocks die with their tests while a widget may still hold one of their timers.
std::set<const TzarvoClock*>& liveClocks()
{
    static std::set<const TzarvoClock*> s;
    return s;
}

TSystemClock& systemClock()
{
    static TSystemClock c;
    return c;
}

} // namespace

TzarvoClock& Clock()
{
    return installed ? *installed : systemClock();
}

void SetClock(TzarvoClock* clock)
{
    installed = clock;
}

bool ClockAlive(const TzarvoClock* clock)
{
    return clock == &systemClock() || liveClocks().count(clock) != 0;
}

bool ClockAlive(const TzarvoClock* clock, quint64 id)
{
    // The order matters: id() reads the object, so the address must first be known to belong to a
    // live clock.
    return clock && ClockAlive(clock) && clock->id() == id;
}

TManualClock::TManualClock(qint64 wallStartMs)
    : wallStart_(wallStartMs)
{
    liveClocks().insert(this);
}

TManualClock::~TManualClock()
{
    liveClocks().erase(this);
}

quint64 TManualClock::startTimer(qint64 ms, std::function<void()> fire)
{
    // The order number breaks ties between equal due times and is also the key handed out. At time
    // 100, a delay of 50 gives a due time of 150.
    const Key k {now_ + std::max<qint64>(0, ms), nextOrder_++};
    timers_.emplace(k, std::move(fire));
    byOrder_.emplace(k.order, k);
    return k.order;
}

void TManualClock::stopTimer(quint64 key)
{
    const auto it = byOrder_.find(key);
    if (it == byOrder_.end())
        return;
    timers_.erase(it->second);
    byOrder_.erase(it);
}

void TManualClock::advance(qint64 ms)
{
    const qint64 end = now_ + std::max<qint64>(0, ms);
    // The first entry is looked up anew in each round because a handler may add or stop timers.
    // With advance(100) from 0, a timer that restarts itself every 30 ms fires at 30, 60 and 90,
    // and the time ends at 100.
    while (!timers_.empty() && timers_.begin()->first.due <= end) {
        auto it = timers_.begin();
        now_ = std::max(now_, it->first.due);
        auto fire = std::move(it->second);
        byOrder_.erase(it->first.order);
        timers_.erase(it);
        fire();
    }
    now_ = end;
}

TManualClockScope::TManualClockScope(qint64 wallStartMs)
    : clock_(wallStartMs)
    , previous_(installed)
{
    SetClock(&clock_);
}

TManualClockScope::~TManualClockScope()
{
    // Timers still set on this clock die with it.
    SetClock(previous_ == &clock_ ? nullptr : previous_);
}

TzTimer::TzTimer(QObject* parent)
    : QObject(parent)
{
}

TzTimer::~TzTimer()
{
    *alive_ = false;
    stop();
}

void TzTimer::start()
{
    // Without this the old key would be overwritten and its timer would still fire beside the new
    // one.
    stop();
    std::weak_ptr<bool> alive = alive_;
    clock_ = &Clock();
    clockId_ = clock_->id();
    // Without an application no system timer runs; the timer then stays inactive.
    key_ = clock_->startTimer(interval_, [this, alive] {
        if (const auto a = alive.lock(); a && *a)
            fire();
    });
}

void TzTimer::start(int ms)
{
    interval_ = ms;
    start();
}

void TzTimer::stop()
{
    if (key_ == 0)
        return;
    // The timer is stopped on the clock it was started on, which need not be the one in force now.
    // A freed clock took its timers along, so the key is just dropped.
    if (ClockAlive(clock_, clockId_))
        clock_->stopTimer(key_);
    key_ = 0;
}

void TzTimer::fire()
{
    // This key has already fired; clearing it keeps start() from trying to stop it and lets a
    // single-shot timer read as inactive in its handler.
    key_ = 0;
    // Restarted first, so that the handler may stop or restart it.
    if (!singleShot_)
        start();
    emit timeout();
}

void TzTimer::singleShot(int ms, QObject* context, std::function<void()> f)
{
    QPointer<QObject> guard(context);
    // A context that was never given and one that has been freed both leave the guard null; this
    // flag tells them apart.
    const bool guarded = context != nullptr;
    Clock().startTimer(ms, [guard, guarded, f = std::move(f)] {
        if (guarded && !guard)
            return;
        f();
    });
}

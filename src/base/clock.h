#pragma once
// Time as the program's timer rules see it. The program runs on the system clocks; a test
// installs a TManualClock and advances it, and every timer made through Clock() fires, in due
// order, as the time passes: no test has to sleep through a rule of ours.
#include <QObject>

#include <functional>
#include <map>
#include <memory>

class TzarvoClock {
public:
    TzarvoClock();
    virtual ~TzarvoClock() = default;
    // Never shared with another clock, not even one made later at the same address.
    quint64 id() const { return id_; }
    // Monotonic milliseconds: intervals, time-outs, echo guards. Never goes back.
    virtual qint64 elapsedMs() const = 0;
    // Milliseconds since 1970 UTC: what is shown, stored or sent.
    virtual qint64 wallMs() const = 0;
    // Calls fire once, after ms, on the UI thread; the key cancels it (0: never started).
    virtual quint64 startTimer(qint64 ms, std::function<void()> fire) = 0;
    virtual void stopTimer(quint64 key) = 0;

private:
    quint64 id_;
};

// The clock in force: the installed one, else the system clock.
TzarvoClock& Clock();
// Tests install their clock and put back nullptr (the system clock) when done.
void SetClock(TzarvoClock* clock);
// False once a manual clock is freed. A freed clock's address may be taken by the next one,
// so who keeps a timer key checks the clock's id too.
bool ClockAlive(const TzarvoClock* clock);
bool ClockAlive(const TzarvoClock* clock, quint64 id);

// A clock that moves only when told. Timers due at the same time fire in the order they were
// started; a timer started by a firing one fires in the same advance when it falls due.
class TManualClock final : public TzarvoClock {
public:
    explicit TManualClock(qint64 wallStartMs = 1'766'599'509'000);
    ~TManualClock() override;
    qint64 elapsedMs() const override { return now_; }
    qint64 wallMs() const override { return wallStart_ + now_; }
    quint64 startTimer(qint64 ms, std::function<void()> fire) override;
    void stopTimer(quint64 key) override;

    // Moves the time by ms, firing every timer that falls due on the way.
    void advance(qint64 ms);
    // Sets the wall clock (a user or the network set the system time); elapsed time stays.
    void setWallMs(qint64 wallMs) { wallStart_ = wallMs - now_; }
    int pendingTimers() const { return int(timers_.size()); }

private:
    struct Key {
        qint64 due;
        quint64 order;
        bool operator<(const Key& o) const { return due != o.due ? due < o.due : order < o.order; }
    };
    qint64 now_ = 0;
    qint64 wallStart_;
    quint64 nextOrder_ = 1;
    std::map<Key, std::function<void()>> timers_;
    std::map<quint64, Key> byOrder_;
};

// Installs a manual clock for the life of this object (a test's scope).
class TManualClockScope {
public:
    explicit TManualClockScope(qint64 wallStartMs = 1'766'599'509'000);
    ~TManualClockScope();
    TManualClock& clock() { return clock_; }
    void advance(qint64 ms) { clock_.advance(ms); }

private:
    TManualClock clock_;
    TzarvoClock* previous_;
};

// A timer on Clock(), used as a QTimer is: single-shot or repeating, stopped when freed.
class TzTimer : public QObject {
    Q_OBJECT
public:
    explicit TzTimer(QObject* parent = nullptr);
    ~TzTimer() override;

    void setInterval(int ms) { interval_ = ms; }
    int interval() const { return interval_; }
    void setSingleShot(bool s) { singleShot_ = s; }
    bool isSingleShot() const { return singleShot_; }
    bool isActive() const { return key_ != 0; }
    // (Re)starts the timer; a running one starts over.
    void start();
    void start(int ms);
    void stop();

    // Calls f once after ms unless context is freed first.
    static void singleShot(int ms, QObject* context, std::function<void()> f);

signals:
    void timeout();

private:
    void fire();
    int interval_ = 0;
    bool singleShot_ = false;
    quint64 key_ = 0;
    TzarvoClock* clock_ = nullptr;
    quint64 clockId_ = 0;
    // Cleared when the timer goes, for a clock that fires after all.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

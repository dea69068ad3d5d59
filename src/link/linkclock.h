#pragma once
// Time as the link's waits see it. The program runs on the system's monotonic clock, and a wait
// sleeps on the socket until its time is up. A test hands the link a TLinkManualClock and moves
// it: every time-out of a connection (connect, handshake, reply, exchange, keep-alive, the relay's
// pause) falls due when the test says, and no test sleeps through one.
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class TLinkClock {
public:
    virtual ~TLinkClock() = default;
    // Monotonic milliseconds; any thread.
    virtual qint64 nowMs() const = 0;
    // How long a wait with leftMs to go may sleep on its descriptors: leftMs on a clock that
    // moves by itself, -1 (until woken) on one that is moved.
    virtual int sleepMs(qint64 leftMs) const = 0;
    // A waiter's wake-up descriptor (an eventfd) is written whenever the clock moves, until it
    // is no longer watched; any thread.
    virtual void watch(int wakeFd) = 0;
    virtual void unwatch(int wakeFd) = 0;
};

// A clock that moves only when told; any thread may read or move it.
class TLinkManualClock final : public TLinkClock {
public:
    qint64 nowMs() const override { return now_.load(); }
    int sleepMs(qint64) const override { return -1; }
    void watch(int wakeFd) override;
    void unwatch(int wakeFd) override;
    // Moves the time by ms and wakes every waiter to look at it.
    void advance(qint64 ms);

private:
    // Far from 0, which the link's deadlines take for "none".
    std::atomic<qint64> now_ {1'000'000};
    std::mutex mutex_;
    std::vector<int> watched_;
};

// The system's monotonic clock in milliseconds.
qint64 LinkMonotonicMs();

#pragma once
// Moving the link's manual clock from a test: in steps, with the UI thread's events run in
// between, until what the test waits for has happened.
#include "link/linkclock.h"
#include "support/loopbackpeers.h"

#include <QCoreApplication>
#include <QThread>

#include <functional>

namespace linktest {

// Moves the clock by stepMs at a time until done holds (true); false when limitMs of clock time
// passed first.
inline bool AdvanceUntil(
    TLinkManualClock& clock, const std::function<bool()>& done, qint64 stepMs = 50, qint64 limitMs = 120000)
{
    for (qint64 moved = 0; !done(); moved += stepMs) {
        if (moved >= limitMs)
            return false;
        clock.advance(stepMs);
        // Room for the woken threads to look at the time, and for what they hand over.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// A turn of the peer every everyMs of the clock until done holds (true) or limitMs passed
// (false); then the peer's serving ends.
inline bool TrickleUntil(TLinkManualClock& clock, PacedPeer& peer, const std::function<bool()>& done,
    qint64 everyMs = 100, qint64 limitMs = 30000)
{
    const bool ended = AdvanceUntil(
        clock,
        [&] {
            if (done())
                return true;
            peer.step();
            return false;
        },
        everyMs, limitMs);
    peer.end();
    return ended;
}

} // namespace linktest

/*
 * Stamps a scroll with the clock's id and time, which the later check compares with the clock then
 * in force.
 */
#include "base/scrollguard.h"

#include "base/clock.h"

void TScrollGuard::mark()
{
    const TzarvoClock& clock = Clock();
    clockId_ = clock.id();
    at_ = clock.elapsedMs();
}

bool TScrollGuard::scrolledRecently() const
{
    const TzarvoClock& clock = Clock();
    if (clockId_ != clock.id())
        return false;
    const qint64 since = clock.elapsedMs() - at_;
    return since >= 0 && since < kQuietMs;
}

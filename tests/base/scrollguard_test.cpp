/*
 * Checks that a guard counts as scrolled for 400 ms after mark() and not before or later, with
 * manual clocks standing in for real waiting. A mark belongs to the clock it was made on, so a
 * clock scope must exist before mark() is called.
 */
#include "base/scrollguard.h"

#include "base/clock.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(ScrollGuard, UnmarkedGuardLetsEveryTapThrough)
{
    TManualClockScope clock;
    const TScrollGuard guard;
    EXPECT_FALSE(guard.scrolledRecently());
    clock.advance(1);
    EXPECT_FALSE(guard.scrolledRecently());
}

TEST(ScrollGuard, LastsFourHundredMillisecondsOnTheClockItWasMarkedOn)
{
    TScrollGuard guard;
    std::optional<TManualClockScope> first(std::in_place);
    first->advance(1000);
    guard.mark();
    EXPECT_TRUE(guard.scrolledRecently());
    first->advance(399);
    EXPECT_TRUE(guard.scrolledRecently());
    first->advance(1);
    EXPECT_FALSE(guard.scrolledRecently());
    first->advance(1000); // a later mark starts over
    guard.mark();
    ASSERT_TRUE(guard.scrolledRecently());

    // The clocks after it, made at any time, never see that mark: neither a test's nor the
    // system clock.
    first.reset();
    // The second mark came after 2400 ms of advances, so by the numbers alone 2500 and 2799 would
    // still fall inside its 400 ms.
    for (const qint64 at : {2400, 2500, 2799}) {
        TManualClockScope later;
        later.advance(at);
        EXPECT_FALSE(guard.scrolledRecently()) << at;
    }
    EXPECT_FALSE(guard.scrolledRecently()) << "system clock";
}

TEST(ScrollGuard, GuardsAreIndependent)
{
    TManualClockScope clock;
    TScrollGuard scrolled;
    const TScrollGuard other;
    scrolled.mark();
    EXPECT_TRUE(scrolled.scrolledRecently());
    EXPECT_FALSE(other.scrolledRecently());
}

} // namespace

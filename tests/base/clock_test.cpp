#include "base/clock.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

TEST(ManualClock, TimersFireInDueOrderAndStartedOrderForTies)
{
    TManualClockScope scope;
    std::vector<int> fired;
    Clock().startTimer(300, [&] { fired.push_back(3); });
    Clock().startTimer(100, [&] { fired.push_back(1); });
    Clock().startTimer(300, [&] { fired.push_back(4); });
    // A timer started by a firing one falls due within the same advance.
    Clock().startTimer(200, [&] { Clock().startTimer(50, [&] { fired.push_back(2); }); });
    const quint64 cancelled = Clock().startTimer(150, [&] { fired.push_back(99); });
    Clock().stopTimer(cancelled);
    scope.advance(299);
    EXPECT_EQ(fired, (std::vector<int> {1, 2}));
    EXPECT_EQ(Clock().elapsedMs(), 299);
    scope.advance(1);
    EXPECT_EQ(fired, (std::vector<int> {1, 2, 3, 4}));
    EXPECT_EQ(scope.clock().pendingTimers(), 0);
}

TEST(ManualClock, WallTimeMovesWithElapsedTimeAndCanBeSetBack)
{
    TManualClockScope scope(1'000'000);
    scope.advance(500);
    EXPECT_EQ(Clock().wallMs(), 1'000'500);
    scope.clock().setWallMs(10);
    EXPECT_EQ(Clock().wallMs(), 10);
    EXPECT_EQ(Clock().elapsedMs(), 500); // a wall clock set back never moves intervals
}

TEST(TzTimerTest, RepeatsUntilStoppedFromItsOwnHandler)
{
    TManualClockScope scope;
    TzTimer t;
    t.setInterval(250);
    int ticks = 0;
    QObject::connect(&t, &TzTimer::timeout, [&] {
        if (++ticks == 3)
            t.stop();
    });
    t.start();
    scope.advance(10'000);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(t.isActive());
}

TEST(TzTimerTest, SingleShotRestartsFromNowAndDiesWithItsOwner)
{
    TManualClockScope scope;
    int fired = 0;
    {
        TzTimer t;
        t.setSingleShot(true);
        QObject::connect(&t, &TzTimer::timeout, [&] { ++fired; });
        t.start(800);
        scope.advance(500);
        t.start(); // restarted: due 800 ms from now
        scope.advance(500);
        EXPECT_EQ(fired, 0);
        scope.advance(300);
        EXPECT_EQ(fired, 1);
        t.start();
    }
    scope.advance(2000); // freed while running: never fires
    EXPECT_EQ(fired, 1);

    auto context = std::make_unique<QObject>();
    TzTimer::singleShot(100, context.get(), [&] { ++fired; });
    context.reset();
    scope.advance(200);
    EXPECT_EQ(fired, 1);
}

TEST(TzTimerTest, ATimerOutlivingItsManualClockStopsSafely)
{
    auto t = std::make_unique<TzTimer>();
    {
        TManualClockScope scope;
        t->start(100);
        EXPECT_TRUE(t->isActive());
    }
    t->stop(); // the clock is gone: nothing to cancel, no crash
    EXPECT_FALSE(t->isActive());
}

// A timer outliving its test's clock must not stop a timer of the next clock, even one made at
// the same address and handing out the same keys.
TEST(TzTimerTest, StoppingAfterItsClockIsFreedLeavesTheNextClockAlone)
{
    std::optional<TManualClockScope> scope;
    scope.emplace();
    const TManualClock* first = &scope->clock();
    TzTimer t;
    t.start(100);
    scope.reset();
    scope.emplace();
    ASSERT_EQ(&scope->clock(), first);
    int fired = 0;
    Clock().startTimer(100, [&] { ++fired; });
    t.stop();
    scope->advance(100);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(t.isActive());
}

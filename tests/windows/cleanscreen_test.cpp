/*
 * Tests the cover shown while the screen is cleaned: first its rules as plain functions of time
 * and taps, then the form itself, run by a manual clock and simulated clicks. The cover changes
 * colour every ten seconds, closes once a minute is over, and closes early when four circles are
 * tapped in order.
 */
#include "base/clock.h"
#include "support/englishwords.h"
#include "windows/cleanscreenform.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(CleanScreenRules, TimelineOfTheMinute)
{
    struct Case {
        qint64 t;
        bool white;
        int seconds;
        int progress;
        bool close;
    };
    const Case cases[] = {
        {0, false, 60, 100, false},
        {9900, false, 50, 84, false},
        {10000, true, 50, 83, false},
        {20000, false, 40, 67, false},
        {30000, true, 30, 50, false},
        {60000, false, 0, 0, false},
        {60001, false, 0, 0, true},
    };
    // Progress is rounded to the nearest percent: at 9900 ms 83.5 becomes 84, at 10000 ms 83.3
    // becomes 83. At exactly 60000 ms nothing is left, yet closing waits until the minute is
    // exceeded.
    for (const Case& c : cases) {
        const TCleanScreenFrame f = CleanScreenFrameAt(c.t);
        EXPECT_EQ(f.white, c.white) << c.t;
        EXPECT_EQ(f.secondsLeft, c.seconds) << c.t;
        EXPECT_EQ(f.progress, c.progress) << c.t;
        EXPECT_EQ(f.close, c.close) << c.t;
    }
}

TEST(CleanScreenRules, UnlockSequence)
{
    struct Case {
        std::vector<int> taps;
        int bt;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, 4},
        {{1, 2, 3, 3}, 0},
        {{1, 1}, 0},
        {{2, 1}, 1},
        {{1, 2, 1}, 0},
        {{4}, 0},
    };
    // bt is the number of right taps so far. A wrong tap sets it to 0 and does not count as a new
    // start, even if it is circle 1: 1, 2, 1 ends at 0.
    for (const Case& c : cases) {
        int bt = 0;
        for (int tap : c.taps)
            bt = CleanScreenTap(bt, tap);
        EXPECT_EQ(bt, c.bt) << ::testing::PrintToString(c.taps);
    }
}

class CleanScreenTest : public ::testing::Test {
protected:
    TManualClockScope clock;
    const TEnglishWords words;
    TCleanScreenForm form {words};

    void SetUp() override
    {
        form.resize(1280, 720);
        form.show();
    }
    void tap(int circle)
    {
        // Circles count from 1, the array from 0.
        QTest::mouseClick(
            &form, Qt::LeftButton, {}, CleanScreenCircles(form.size())[std::size_t(circle - 1)].center());
    }
};

TEST_F(CleanScreenTest, SwapsAndClosesWithinATickAfterTheMinute)
{
    clock.advance(9750);
    EXPECT_FALSE(form.frame().white);
    clock.advance(250);
    EXPECT_TRUE(form.frame().white);
    clock.advance(20000);
    EXPECT_EQ(form.frame().secondsLeft, 30);
    clock.advance(30000);
    EXPECT_TRUE(form.isVisible());
    // The minute was just reached, not exceeded, so the cover closes at the next tick, 250 ms
    // later.
    clock.advance(250);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.timerActive());
}

TEST_F(CleanScreenTest, AWallClockSetBackDoesNotKeepTheCoverUp)
{
    // The wall clock goes back an hour, so the cover can only close in time if it measures the
    // minute by something else.
    clock.clock().setWallMs(clock.clock().wallMs() - 3600 * 1000);
    clock.advance(60250);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(CleanScreenTest, CornerTapsInOrderCloseAndOthersAreIgnored)
{
    tap(1);
    tap(2);
    tap(3);
    tap(3);
    EXPECT_EQ(form.bt, 0);
    QTest::mouseClick(&form, Qt::LeftButton, {}, QPoint(640, 360));
    EXPECT_TRUE(form.isVisible());
    tap(1);
    tap(2);
    tap(3);
    EXPECT_EQ(form.bt, 3);
    tap(4);
    EXPECT_FALSE(form.isVisible());

    // A new showing starts over with no taps and a full minute.
    clock.advance(5000);
    form.show();
    EXPECT_EQ(form.bt, 0);
    EXPECT_EQ(form.frame().secondsLeft, 60);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

} // namespace

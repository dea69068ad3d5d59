#include "base/delayedtask.h"

#include "base/clock.h"

#include "support/testutil.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <set>
#include <vector>

namespace {

using testutil::spin;
using testutil::waitUntil;

// Takes every pooled task out of the pool (pending for a long time), so the next schedule
// gets a task that is freed later; cancel the result when done.
std::vector<TaskHandle> drainPool()
{
    std::vector<TaskHandle> held;
    for (int n = FreeDelayedCount(); n > 0; --n)
        held.push_back(RunDelayed(600000, [] {}));
    return held;
}

void cancelAll(const std::vector<TaskHandle>& handles)
{
    for (const TaskHandle& h : handles)
        CancelDelayed(h);
}

// Every test starts and ends with no task pending.
class DelayedTasks : public ::testing::Test {
protected:
    void SetUp() override { settle(); }
    void TearDown() override { settle(); }
    static void settle()
    {
        CancelAllDelayed();
        ASSERT_TRUE(waitUntil([] { return ActiveDelayedCount() == 0; }, 10000));
    }
};

// The delays are the program's clock: a manual one moves only when the test says so.
class DelayedTasksOnTheClock : public DelayedTasks {
protected:
    TManualClockScope clock;
};

TEST_F(DelayedTasksOnTheClock, RunsOnceWhenItsDelayHasPassedOnTheUiThread)
{
    int runs = 0;
    bool onUi = false;
    RunDelayed(20, [&] {
        ++runs;
        onUi = QThread::currentThread() == qApp->thread();
    });
    EXPECT_EQ(runs, 0); // never at once
    clock.advance(19);
    EXPECT_EQ(runs, 0);
    clock.advance(1);
    EXPECT_EQ(runs, 1);
    clock.advance(1000);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(onUi);
    EXPECT_EQ(ActiveDelayedCount(), 0);
}

TEST_F(DelayedTasksOnTheClock, CancelledTaskNeverRunsAndSecondCancelChangesNothing)
{
    int runs = 0;
    TaskHandle h = RunDelayed(10, [&] { ++runs; });
    const int freeBefore = FreeDelayedCount();
    CancelDelayed(h);
    EXPECT_EQ(FreeDelayedCount(), freeBefore + 1);
    CancelDelayed(h);
    EXPECT_EQ(FreeDelayedCount(), freeBefore + 1);
    clock.advance(80);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(clock.clock().pendingTimers(), 0);
    EXPECT_EQ(ActiveDelayedCount(), 0);
}

TEST_F(DelayedTasksOnTheClock, EqualDelaysRunInSchedulingOrder)
{
    std::vector<int> order;
    for (int i = 0; i < 50; ++i)
        RunDelayed(30, [&order, i] { order.push_back(i); });
    clock.advance(30);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[size_t(i)], i);
}

TEST_F(DelayedTasksOnTheClock, ShorterDelayScheduledLaterRunsFirst)
{
    std::vector<char> order;
    RunDelayed(120, [&] { order.push_back('a'); });
    RunDelayed(10, [&] { order.push_back('b'); });
    clock.advance(10);
    EXPECT_EQ(order, (std::vector<char> {'b'}));
    clock.advance(110);
    EXPECT_EQ(order, (std::vector<char> {'b', 'a'}));
}

// A test's clock is freed with tasks still waiting on it: they are dropped, not kept for ever,
// and a handle to one never reaches the next clock, not even one made at the same address.
TEST_F(DelayedTasks, TasksOfAFreedClockAreDroppedAndTheirHandlesReachNoLaterClock)
{
    int runs = 0;
    std::optional<TManualClockScope> clock;
    clock.emplace();
    const TManualClock* first = &clock->clock();
    const TaskHandle stale = RunDelayed(10, [&] { ++runs; });
    RunDelayedEx(10, false, [&] { ++runs; });
    FreeLaterDelayed(10, [&] { ++runs; });
    clock.reset();
    clock.emplace();
    ASSERT_EQ(&clock->clock(), first); // the case that matters: same address, other clock
    int laterRuns = 0;
    RunDelayed(10, [&] { ++laterRuns; });
    CancelDelayed(stale);
    clock->advance(10);
    EXPECT_EQ(laterRuns, 1);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(ActiveDelayedCount(), 0);
    clock.reset();
    spin(30);
    EXPECT_EQ(runs, 0);
}

// Due times on two clocks count from different moments: a task firing on the system clock
// never runs a task of a test's clock, and the other way round.
TEST_F(DelayedTasks, ATaskRunsOnlyOnTheClockItWasScheduledOn)
{
    bool realRan = false;
    RunDelayed(5, [&] { realRan = true; });
    TManualClockScope clock;
    bool manualRan = false;
    RunDelayed(1, [&] { manualRan = true; });
    clock.advance(1);
    EXPECT_TRUE(manualRan);
    EXPECT_FALSE(realRan);
    // Due at 2 ms of the test's time, before the real task's due time on the system clock.
    manualRan = false;
    RunDelayed(1, [&] { manualRan = true; });
    ASSERT_TRUE(waitUntil([&] { return realRan; }));
    EXPECT_FALSE(manualRan);
    clock.advance(1);
    EXPECT_TRUE(manualRan);
}

// The system clock still runs them in real time.
TEST_F(DelayedTasks, RunsAfterItsDelayInRealTime)
{
    int runs = 0;
    RunDelayed(20, [&] { ++runs; });
    EXPECT_EQ(runs, 0);
    ASSERT_TRUE(waitUntil([&] { return runs == 1; }));
    spin(60);
    EXPECT_EQ(runs, 1);
}

TEST_F(DelayedTasksOnTheClock, ReusesTheTaskObjectOfARunTask)
{
    const auto held = drainPool();
    bool ran = false;
    TaskHandle first = RunDelayed(5, [&] { ran = true; });
    clock.advance(5);
    ASSERT_TRUE(ran);
    ASSERT_EQ(FreeDelayedCount(), 1);
    TaskHandle second = RunDelayed(1000, [] {});
    EXPECT_EQ(second.task, first.task);
    EXPECT_NE(second.serial, first.serial);
    CancelDelayed(second);
    cancelAll(held);
}

TEST_F(DelayedTasksOnTheClock, StaleHandleNeverCancelsTheReusedTask)
{
    const auto held = drainPool();
    bool ran = false;
    TaskHandle old = RunDelayed(5, [] {});
    clock.advance(5);
    ASSERT_EQ(FreeDelayedCount(), 1);
    TaskHandle reused = RunDelayed(20, [&] { ran = true; });
    ASSERT_EQ(reused.task, old.task);
    CancelDelayed(old); // the list page cancels its old set-up task late
    clock.advance(20);
    EXPECT_TRUE(ran);
    cancelAll(held);
}

TEST_F(DelayedTasksOnTheClock, CancelAllLeavesNotCancelableTasksInOrder)
{
    std::vector<int> order;
    RunDelayed(20, [&] { order.push_back(1); });
    RunDelayedEx(30, false, [&] { order.push_back(2); });
    FreeLaterDelayed(30, [&] { order.push_back(3); });
    RunDelayedEx(20, true, [&] { order.push_back(4); });
    CancelAllDelayed();
    EXPECT_EQ(ActiveDelayedCount(), 2);
    clock.advance(29);
    EXPECT_TRUE(order.empty());
    clock.advance(100);
    EXPECT_EQ(order, (std::vector<int> {2, 3}));
}

TEST_F(DelayedTasksOnTheClock, TaskCallingCancelAllEndsInThePoolOnce)
{
    bool ran = false;
    TaskHandle h = RunDelayed(5, [&] {
        ran = true;
        CancelAllDelayed();
    });
    clock.advance(5);
    ASSERT_TRUE(ran);
    ASSERT_EQ(ActiveDelayedCount(), 0);
    // The pool holds each task object once: taking every pooled task gives distinct objects.
    const int free = FreeDelayedCount();
    std::set<TTaskDelayed*> taken;
    std::vector<TaskHandle> handles;
    for (int i = 0; i < free; ++i) {
        handles.push_back(RunDelayed(1000, [] {}));
        taken.insert(handles.back().task);
    }
    EXPECT_EQ(int(taken.size()), free);
    EXPECT_TRUE(taken.count(h.task));
    EXPECT_EQ(FreeDelayedCount(), 0);
    for (const TaskHandle& t : handles)
        CancelDelayed(t);
}

TEST_F(DelayedTasksOnTheClock, TaskMayCancelItselfAndScheduleMore)
{
    TaskHandle self;
    int inner = 0;
    self = RunDelayed(5, [&] {
        CancelDelayed(self);
        RunDelayed(5, [&] { ++inner; });
    });
    clock.advance(5);
    EXPECT_EQ(inner, 0);
    clock.advance(5);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(ActiveDelayedCount(), 0);
}

TEST_F(DelayedTasksOnTheClock, ObjectProcGetsItsObject)
{
    int target = 0;
    void* seen = nullptr;
    RunDelayedObjectProc([&](void* o) { seen = o; }, 5, true, &target);
    clock.advance(5);
    EXPECT_EQ(seen, &target);
}

TEST_F(DelayedTasks, SchedulingFromAnotherThreadRunsOnTheUiThreadInOrder)
{
    std::vector<int> order;
    std::atomic<bool> allOnUi {true};
    QThread* ui = qApp->thread();
    std::unique_ptr<QThread> worker(QThread::create([&] {
        for (int i = 0; i < 20; ++i)
            RunDelayed(15, [&, i] {
                order.push_back(i);
                if (QThread::currentThread() != ui)
                    allOnUi = false;
            });
    }));
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    ASSERT_TRUE(waitUntil([&] { return order.size() == 20; }));
    EXPECT_TRUE(allOnUi);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(order[size_t(i)], i);
}

TEST_F(DelayedTasks, CancelBeforeACrossThreadTimerStartsStillPreventsTheRun)
{
    bool ran = false;
    TaskHandle h;
    std::unique_ptr<QThread> worker(QThread::create([&] { h = RunDelayed(5, [&] { ran = true; }); }));
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    CancelDelayed(h); // the hand-over that starts its timer has not run yet
    spin(60);
    EXPECT_FALSE(ran);
}

TEST_F(DelayedTasksOnTheClock, ExceptionInWorkDoesNotLoseTheTask)
{
    RunDelayed(5, [] { throw std::runtime_error("boom"); });
    clock.advance(5);
    EXPECT_EQ(ActiveDelayedCount(), 0);
    bool ran = false;
    RunDelayed(5, [&] { ran = true; });
    clock.advance(5);
    EXPECT_TRUE(ran);
}

} // namespace

#include "base/delayedtask.h"

#include "support/testutil.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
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

TEST_F(DelayedTasks, RunsOnceAfterItsDelayOnTheUiThread)
{
    int runs = 0;
    bool onUi = false;
    RunDelayed(20, [&] {
        ++runs;
        onUi = QThread::currentThread() == qApp->thread();
    });
    EXPECT_EQ(runs, 0); // never at once
    ASSERT_TRUE(waitUntil([&] { return runs == 1; }));
    spin(60);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(onUi);
}

TEST_F(DelayedTasks, CancelledTaskNeverRunsAndSecondCancelChangesNothing)
{
    int runs = 0;
    TaskHandle h = RunDelayed(10, [&] { ++runs; });
    const int freeBefore = FreeDelayedCount();
    CancelDelayed(h);
    EXPECT_EQ(FreeDelayedCount(), freeBefore + 1);
    CancelDelayed(h);
    EXPECT_EQ(FreeDelayedCount(), freeBefore + 1);
    spin(80);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(ActiveDelayedCount(), 0);
}

TEST_F(DelayedTasks, EqualDelaysRunInSchedulingOrder)
{
    std::vector<int> order;
    for (int i = 0; i < 50; ++i)
        RunDelayed(30, [&order, i] { order.push_back(i); });
    ASSERT_TRUE(waitUntil([&] { return order.size() == 50; }));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[size_t(i)], i);
}

TEST_F(DelayedTasks, ShorterDelayScheduledLaterRunsFirst)
{
    std::vector<char> order;
    RunDelayed(120, [&] { order.push_back('a'); });
    RunDelayed(10, [&] { order.push_back('b'); });
    ASSERT_TRUE(waitUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<char> {'b', 'a'}));
}

TEST_F(DelayedTasks, ReusesTheTaskObjectOfARunTask)
{
    const auto held = drainPool();
    bool ran = false;
    TaskHandle first = RunDelayed(5, [&] { ran = true; });
    ASSERT_TRUE(waitUntil([&] { return ran && FreeDelayedCount() == 1; }));
    TaskHandle second = RunDelayed(1000, [] {});
    EXPECT_EQ(second.task, first.task);
    EXPECT_NE(second.serial, first.serial);
    CancelDelayed(second);
    cancelAll(held);
}

TEST_F(DelayedTasks, StaleHandleNeverCancelsTheReusedTask)
{
    const auto held = drainPool();
    bool ran = false;
    TaskHandle old = RunDelayed(5, [] {});
    ASSERT_TRUE(waitUntil([] { return FreeDelayedCount() == 1; }));
    TaskHandle reused = RunDelayed(20, [&] { ran = true; });
    ASSERT_EQ(reused.task, old.task);
    CancelDelayed(old); // the list page cancels its old set-up task late
    EXPECT_TRUE(waitUntil([&] { return ran; }));
    cancelAll(held);
}

TEST_F(DelayedTasks, CancelAllLeavesNotCancelableTasksInOrder)
{
    std::vector<int> order;
    RunDelayed(20, [&] { order.push_back(1); });
    RunDelayedEx(30, false, [&] { order.push_back(2); });
    FreeLaterDelayed(30, [&] { order.push_back(3); });
    RunDelayedEx(20, true, [&] { order.push_back(4); });
    CancelAllDelayed();
    EXPECT_EQ(ActiveDelayedCount(), 2);
    ASSERT_TRUE(waitUntil([&] { return order.size() == 2; }));
    spin(60);
    EXPECT_EQ(order, (std::vector<int> {2, 3}));
}

TEST_F(DelayedTasks, TaskCallingCancelAllEndsInThePoolOnce)
{
    bool ran = false;
    TaskHandle h = RunDelayed(5, [&] {
        ran = true;
        CancelAllDelayed();
    });
    ASSERT_TRUE(waitUntil([&] { return ran && ActiveDelayedCount() == 0; }));
    spin(20);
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

TEST_F(DelayedTasks, TaskMayCancelItselfAndScheduleMore)
{
    TaskHandle self;
    int inner = 0;
    self = RunDelayed(5, [&] {
        CancelDelayed(self);
        RunDelayed(5, [&] { ++inner; });
    });
    ASSERT_TRUE(waitUntil([&] { return inner == 1 && ActiveDelayedCount() == 0; }));
}

TEST_F(DelayedTasks, ObjectProcGetsItsObject)
{
    int target = 0;
    void* seen = nullptr;
    RunDelayedObjectProc([&](void* o) { seen = o; }, 5, true, &target);
    ASSERT_TRUE(waitUntil([&] { return seen != nullptr; }));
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

TEST_F(DelayedTasks, ExceptionInWorkDoesNotLoseTheTask)
{
    RunDelayed(5, [] { throw std::runtime_error("boom"); });
    ASSERT_TRUE(waitUntil([] { return ActiveDelayedCount() == 0; }));
    bool ran = false;
    RunDelayed(5, [&] { ran = true; });
    EXPECT_TRUE(waitUntil([&] { return ran; }));
}

} // namespace

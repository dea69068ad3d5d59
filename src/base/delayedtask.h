#pragma once
// Work postponed on the UI thread by single-shot timers on the program's clock (base/clock.h), so
// tests advance a manual clock instead of waiting; tasks are pooled and reused.
#include "base/types.h"

#include <QtGlobal>

class QObject;
class TTaskDelayed;

// What a caller keeps of a scheduled task. Task objects are reused, so the handle carries the
// schedule number it was given: cancelling through a stale handle never reaches a later task.
struct TaskHandle {
    TTaskDelayed* task = nullptr;
    quint64 serial = 0;
    explicit operator bool() const { return task != nullptr; }
};

TaskHandle RunDelayed(int ms, TNProc proc);
TaskHandle RunDelayedEx(int ms, bool cancelable, TNProc proc);
TaskHandle RunDelayedObjectProc(TNOProc proc, int ms, bool cancelable, void* data);
void CancelDelayed(TaskHandle handle);
void CancelAllDelayed();

// Frees something later, not cancelable (threads, full-screen views). The freer runs on the
// UI thread after ms milliseconds.
TaskHandle FreeLaterDelayed(int ms, std::function<void()> freer);
// A full-screen player taken off its parent is freed 2000 ms later (on Clock(), not cancelable),
// once, and not at all when something else freed it meanwhile.
void FreeSonosViewDelayed(QObject* view);

// Counts for tests and benchmarks: pending or running tasks, and tasks waiting for reuse.
int ActiveDelayedCount();
int FreeDelayedCount();

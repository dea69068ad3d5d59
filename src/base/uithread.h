#pragma once
// Handing work to the UI thread (Qt's main thread).
#include <functional>

bool IsUiThread();
// Queues fn on the UI thread and returns at once (also when called on the UI thread).
void PostToUiThread(std::function<void()> fn);
// Runs fn on the UI thread and waits for it; on the UI thread it runs directly.
void CallOnUiThread(const std::function<void()>& fn);
// On the UI thread runs fn at once; elsewhere queues it without waiting.
void QueueMethod(std::function<void()> fn);

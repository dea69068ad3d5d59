#include "base/uithread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <mutex>

namespace {

// Workers hand over until the very end of the program, while the application object is being
// destroyed: the application is known here from its start to its post routines, and a hand-over
// either reaches it whole or is dropped, never lands on an object being torn down.
std::mutex appMutex;
QCoreApplication* liveApp = nullptr;

#if defined(__SANITIZE_THREAD__)
// Qt's event queue locks inside a library ThreadSanitizer cannot see, so every hand-over would
// look like a race; a lock of ours around the posting and again before the call shows it the
// order. Only in that build: elsewhere the queue's own lock does the job.
std::mutex handoverSeen;
#endif

void appEnding()
{
    std::lock_guard lock(appMutex);
    liveApp = nullptr;
}

void appStarted()
{
    {
        std::lock_guard lock(appMutex);
        liveApp = QCoreApplication::instance();
    }
    qAddPostRoutine(&appEnding);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(appStarted)

bool IsUiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no event loop to hand over to.
    return !app || QThread::currentThread() == app->thread();
}

void PostToUiThread(std::function<void()> fn)
{
    if (!fn)
        return;
    std::unique_lock lock(appMutex);
    if (!liveApp)
        return;
#if defined(__SANITIZE_THREAD__)
    std::lock_guard posting(handoverSeen);
    QMetaObject::invokeMethod(
        liveApp,
        [inner = std::move(fn)] {
            {
                std::lock_guard seen(handoverSeen);
            }
            inner();
        },
        Qt::QueuedConnection);
#else
    QMetaObject::invokeMethod(liveApp, std::move(fn), Qt::QueuedConnection);
#endif
}

void CallOnUiThread(const std::function<void()>& fn)
{
    if (!fn)
        return;
    if (IsUiThread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::BlockingQueuedConnection);
}

void QueueMethod(std::function<void()> fn)
{
    if (!fn)
        return;
    if (IsUiThread())
        fn();
    else
        PostToUiThread(std::move(fn));
}

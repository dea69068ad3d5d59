#include "base/uithread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

bool IsUiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no event loop to hand over to.
    return !app || QThread::currentThread() == app->thread();
}

void PostToUiThread(std::function<void()> fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !fn)
        return;
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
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

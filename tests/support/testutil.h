#pragma once
// Small helpers for tests that wait on the Qt event loop.
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

namespace testutil {

// Runs the event loop until pred() holds or timeoutMs passes; returns pred(). It looks again
// every millisecond: a condition on another thread's state has no event to wake it.
inline bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Runs what other threads had queued on this thread's event loop by now, and what that queues
// in turn, `rounds` deep: posted calls run in order, so a marker posted behind them runs after
// them. False when a marker did not run within timeoutMs.
inline bool flushPosted(int rounds = 4, int timeoutMs = 10000)
{
    for (int i = 0; i < rounds; ++i) {
        auto ran = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [ran] { *ran = true; }, Qt::QueuedConnection);
        if (!waitUntil([&] { return *ran; }, timeoutMs))
            return false;
    }
    return true;
}

// Runs the event loop for ms milliseconds.
inline void spin(int ms)
{
    waitUntil([] { return false; }, ms);
}

// A status block of a hostile controller: that many "S" lines, each id once (about 20 bytes a
// line).
inline QByteArray statusFlood(int lines)
{
    QByteArray flood;
    flood.reserve(qsizetype(lines) * 24);
    for (int i = 0; i < lines; ++i)
        flood += "S 1/" + QByteArray::number(i % 8) + "/" + QByteArray::number(i) + " 1.001 1\r\n";
    return flood;
}

// The folder of committed test fixtures.
inline QString fixturePath(const QString& name)
{
    return QStringLiteral(ZARVO_TEST_FIXTURES) + QLatin1Char('/') + name;
}

// A text as the configuration carries it in an extra: its UTF-8 bytes in hex.
inline QString hex(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toHex());
}

// An object as compact JSON, and that in base64 as the players' messages carry it.
inline QString json(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

inline QString b64(const QJsonObject& o)
{
    return QString::fromLatin1(json(o).toUtf8().toBase64());
}

} // namespace testutil

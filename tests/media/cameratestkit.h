#pragma once
// Loopback cameras for the camera tests: a scripted HTTP camera on the link tests' server,
// pictures made at test time, and the replies cameras give.
#include "link/settings.h"
#include "support/fakecontroller.h"
#include "support/loopbackpeers.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace cameratest {

// A JPEG of one colour.
inline QByteArray Jpeg(QColor colour, QSize size = QSize(64, 48))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 80);
    return out;
}

inline QByteArray StreamHead(const QList<QByteArray>& extra = {})
{
    QList<QByteArray> h {"Content-Type: multipart/x-mixed-replace; boundary=frame"};
    h += extra;
    return linktest::HttpReply(200, "OK", {}, h);
}

inline QByteArray Part(const QByteArray& jpeg)
{
    return "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " + QByteArray::number(jpeg.size())
        + "\r\n\r\n" + jpeg + "\r\n";
}

inline QByteArray PictureReply(const QByteArray& jpeg, const QByteArray& type = "image/jpeg")
{
    return linktest::HttpReply(
        200, "OK", jpeg, {"Content-Type: " + type, "Content-Length: " + QByteArray::number(jpeg.size())});
}

// The cameras of these tests listen on 127.0.0.1, which a configuration may name only as its
// controller's own host: the front door's account is one of a controller on this machine.
class ControllerHere {
public:
    explicit ControllerHere(TFakeController& door)
        : door_(door)
    {
        account.LocalHost = QStringLiteral("127.0.0.1");
        door.account = &account;
    }
    ~ControllerHere()
    {
        if (door_.account == &account)
            door_.account = nullptr;
    }
    ControllerHere(const ControllerHere&) = delete;
    ControllerHere& operator=(const ControllerHere&) = delete;
    TzarvoSettings account;

private:
    TFakeController& door_;
};

// A camera on 127.0.0.1: each connection reads the request, records it and runs the script.
class FakeCamera {
public:
    using Script = std::function<void(linktest::Conn& c, const linktest::HttpRequest& r, int index)>;
    explicit FakeCamera(Script script)
        : script_(std::move(script))
        , server_(std::make_unique<linktest::Server>([this](linktest::Conn& c) { handle(c); }))
    {
    }
    ~FakeCamera() { stop(); }
    void stop()
    {
        stopping = true;
        server_->stop();
    }
    int port() const { return server_->port(); }
    int connections() const { return server_->accepted(); }
    QList<linktest::HttpRequest> requests() const
    {
        QMutexLocker lock(&mutex_);
        return requests_;
    }
    QString url(const QString& path = QStringLiteral("/video.mjpg")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
    }
    std::atomic<bool> stopping {false};

    // A stream of pictures every intervalMs until the viewer leaves.
    static Script Stream(QByteArray jpeg, int intervalMs = 20)
    {
        return [jpeg, intervalMs](linktest::Conn& c, const linktest::HttpRequest&, int) {
            if (!c.write(StreamHead()))
                return;
            for (int i = 0; i < 2000; ++i) {
                if (!c.write(Part(jpeg)))
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
            }
        };
    }

private:
    void handle(linktest::Conn& c)
    {
        linktest::HttpRequest r;
        if (!linktest::ReadHttpRequest(c, r))
            return;
        int index = 0;
        {
            QMutexLocker lock(&mutex_);
            index = int(requests_.size());
            requests_ << r;
        }
        script_(c, r, index);
    }
    Script script_;
    mutable QMutex mutex_;
    QList<linktest::HttpRequest> requests_;
    std::unique_ptr<linktest::Server> server_;
};

} // namespace cameratest

#pragma once
// A small HTTP server on 127.0.0.1 answering fixed pages by path, for the web views' tests, the
// showcase and the benchmarks. One request per connection; a path it does not know gets 404.
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

class TLoopbackWeb : public QObject {
public:
    explicit TLoopbackWeb(QObject* parent = nullptr)
        : QObject(parent)
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] { answer(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    int port() const { return server_.serverPort(); }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
    }
    // Pages by path ("/", "/second").
    QHash<QString, QByteArray> pages;
    // Every path asked for, in order.
    QStringList requested;

private:
    void answer(QTcpSocket* s)
    {
        QByteArray& buf = buffers_[s];
        buf += s->readAll();
        // Requests are small; a client that sends a large one is cut off.
        if (buf.size() > 64 * 1024) {
            buffers_.remove(s);
            s->abort();
            return;
        }
        if (!buf.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> first = buf.left(buf.indexOf("\r\n")).split(' ');
        const QString path = QString::fromLatin1(first.value(1)).section(u'?', 0, 0);
        requested << path;
        buffers_.remove(s);
        const bool found = pages.contains(path);
        const QByteArray body = found ? pages.value(path) : QByteArray("not here");
        s->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
            + QByteArray("Content-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: ")
            + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        s->disconnectFromHost();
    }
    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

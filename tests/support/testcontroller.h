#pragma once
// A small controller on 127.0.0.1 for tests: TLS with a certificate made at start, the
// persistent start, one reply per request and status blocks pushed on the next keep-alive.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TestController {
public:
    TestController();
    ~TestController();

    int port() const { return port_; }
    // SHA-256 of the certificate, 64 lower-case hex digits.
    QString fingerprint() const { return fingerprint_; }

    // Status of the persistent start's reply.
    std::atomic<int> startStatus {200};
    // Body of the reply to a request: path and body text -> reply body.
    std::function<QByteArray(const QString& path, const QString& body)> answer;
    // Status code of the reply to a request (path and body text); 200 when unset. Both hooks run
    // on the controller's thread.
    std::function<int(const QString& path, const QString& body)> answerStatus;

    // Pushed on the next keep-alive, as one status block.
    void push(const QString& status);
    // A hostile controller: every keep-alive is answered with this block (set before use).
    std::function<QByteArray()> keepAliveAnswer;
    // Every request after the persistent start: "path|body".
    QStringList requests() const;
    int keepAlives() const { return keepAlives_.load(); }

private:
    void serve();
    // One connection, on a thread of its own: a persistent link and one-shot requests (a
    // profile download) are served side by side, as a controller does.
    void handle(int fd);

    struct Impl;
    Impl* d;
    int port_ = 0;
    QString fingerprint_;
    std::thread thread_;
    std::vector<std::thread> workers_;
    std::atomic<bool> stop_ {false};
    std::atomic<int> keepAlives_ {0};
    mutable std::mutex mutex_;
    std::deque<QString> pushes_;
    QStringList requests_;
};

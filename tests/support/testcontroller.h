#pragma once
// A small controller on 127.0.0.1 for tests: TLS with a certificate made at start, the
// persistent start, one reply per request and status blocks pushed on the next keep-alive.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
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
    // A hostile controller: status blocks pushed back to back on the persistent link without
    // being asked for (set before use), while unsolicitedOn holds; requests are still read and
    // answered in between. Every write ends in the middle of a block, so no read of the client
    // ever ends where a block does.
    std::function<QByteArray()> unsolicitedBlock;
    std::atomic<bool> unsolicitedOn {true};
    // Bytes of unsolicited blocks written so far.
    std::atomic<qint64> unsolicitedBytes {0};
    // When each request after the persistent start arrived (steady clock), in order.
    std::vector<std::chrono::steady_clock::time_point> requestTimes() const;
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
    std::vector<std::chrono::steady_clock::time_point> requestTimes_;
};

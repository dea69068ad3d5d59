#pragma once
// The controller on 127.0.0.1 for tests: TLS with a certificate made at start, the persistent
// start, one reply per request (built from a body, or scripted byte for byte), status blocks
// pushed on the next keep-alive or flooded unasked, dropped connections, and a log of every
// request. Each connection is served on a thread of its own, so a persistent link and one-shot
// requests (a profile download) go side by side, as a controller does.
#include "support/loopbackpeers.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A setting the test changes while the controller's threads read it: every read takes a copy.
template <class T> class TGuarded {
public:
    TGuarded() = default;
    TGuarded(T value)
        : value_(std::move(value))
    {
    }
    TGuarded& operator=(T value)
    {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
        return *this;
    }
    T get() const
    {
        std::lock_guard lock(mutex_);
        return value_;
    }

private:
    mutable std::mutex mutex_;
    T value_ {};
};

class TestController {
public:
    using Request = linktest::CtlRequest;
    // A certificate to present; none: a self-signed one made here.
    explicit TestController(linktest::KeyCertPtr cert = {});
    ~TestController();
    TestController(const TestController&) = delete;
    TestController& operator=(const TestController&) = delete;

    int port() const;
    // SHA-256 of the certificate, 64 lower-case hex digits.
    QString fingerprint() const { return cert_->fingerprintHex(); }
    linktest::KeyCertPtr cert() const { return cert_; }

    // ---- the persistent start ("setPC") ----
    std::atomic<int> startStatus {200};
    // The line after its headers (the firmware); empty: none.
    TGuarded<QByteArray> persistentLine {QByteArray("Persistant OK 2006001")};
    // Whether the ready signal follows it.
    std::atomic<bool> sendReadyAfterStart {true};
    // Holds its answer back until released (a side that wins a race only when the test says).
    void holdStarts(bool hold);

    // ---- replies ----
    // Body of the reply to a request: path and body text -> reply body; unset: empty. Runs on the
    // controller's threads, as do all the hooks below.
    TGuarded<std::function<QByteArray(const QString& path, const QString& body)>> answer;
    // Status code of that reply (path and body text); 200 when unset.
    TGuarded<std::function<int(const QString& path, const QString& body)>> answerStatus;
    // Scripted replies, taking precedence over the two above: the whole reply as bytes, on the
    // standing connection (written in pieces at splits) and on a one-shot one (which then closes).
    TGuarded<std::function<QByteArray(const Request&)>> persistentAnswer;
    TGuarded<std::vector<int>> splits;
    TGuarded<std::function<QByteArray(const Request&)>> oneShotAnswer;
    // Writes the reply itself on the standing connection (a trickle, a close), before all others.
    TGuarded<std::function<void(linktest::Conn&, const Request&)>> persistentWriter;
    // Holds back every answer and status block (a controller that hangs); requests are still read.
    std::atomic<bool> silent {false};

    // ---- status ----
    // Pushed on the next keep-alive, as one status block.
    void push(const QByteArray& status);
    int pendingPushes() const;
    // A hostile controller: every keep-alive without a push waiting is answered with this block.
    TGuarded<std::function<QByteArray()>> keepAliveAnswer;
    // A hostile controller: status blocks pushed back to back on the persistent link without
    // being asked for, while unsolicitedOn holds; requests are still read and answered in between.
    // Every write ends in the middle of a block, so no read of the client ever ends where a block
    // does.
    TGuarded<std::function<QByteArray()>> unsolicitedBlock;
    std::atomic<bool> unsolicitedOn {true};
    // Bytes of unsolicited blocks written so far.
    std::atomic<qint64> unsolicitedBytes {0};
    int keepAlives() const { return keepAlives_.load(); }

    // ---- connections ----
    // Drops every open connection (a controller that reboots).
    void dropAll();
    // Connections accepted so far, and those still open.
    int connections() const;
    int openConnections() const { return open_.load(); }

    // ---- what arrived ----
    // Every request, the persistent starts included, in order.
    QList<Request> requestLog() const;
    // Every request but the persistent starts: "path|body".
    QStringList requests() const;
    // When each of those arrived (steady clock), in order.
    std::vector<std::chrono::steady_clock::time_point> requestTimes() const;

private:
    void handle(linktest::Conn& c);
    // One request after its first line; false when the connection is to end.
    bool serveRequest(linktest::Conn& c, const QByteArray& firstLine, bool& persistent);
    void keepAlive(linktest::Conn& c);
    QByteArray builtReply(const Request& r, bool persistent) const;
    void record(const Request& r);

    linktest::KeyCertPtr cert_;
    SSL_CTX* ctx_ = nullptr;
    std::atomic<int> keepAlives_ {0};
    std::atomic<int> open_ {0};
    mutable std::mutex mutex_;
    std::condition_variable startsReleased_;
    bool startsHeld_ = false;
    std::deque<QByteArray> pushes_;
    QList<Request> log_;
    std::vector<std::chrono::steady_clock::time_point> requestTimes_;
    std::vector<int> liveFds_;
    // Last: its threads end before anything they use goes.
    std::unique_ptr<linktest::Server> server_;
};

#pragma once
// One TCP connection (IPv4), optionally with TLS on the same socket, driven by one owner
// thread. Every wait polls the socket together with a wake-up descriptor, so another thread
// can end a connect, handshake or read at once (stop) or just wake the owner (wake) without
// touching the socket itself.
#include "link/linkclock.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct x509_st X509;

class TLinkSocket {
public:
    TLinkSocket();
    ~TLinkSocket();
    TLinkSocket(const TLinkSocket&) = delete;
    TLinkSocket& operator=(const TLinkSocket&) = delete;

    enum class Wait { Readable, Woken, Stopped, Timeout, Error };

    // Resolves (IPv4) and connects within timeoutMs. False on failure, time-out or stop.
    bool connectTcp(const QString& host, int port, int timeoutMs, QString* error = nullptr);
    // Owner thread, before connectTcp: addresses (IPv4, host order) the connection may not go
    // to are skipped; none at all left fails with "address refused". Empty: any address.
    std::function<bool(quint32 address)> addressAllowed;
    // Owner thread, before the first wait: the clock every time-out is measured on; none: the
    // system's (LinkMonotonicMs, a wait sleeps until its time is up).
    void setClock(std::shared_ptr<TLinkClock> clock);
    qint64 nowMs() const { return clock_ ? clock_->nowMs() : LinkMonotonicMs(); }
    // Owner thread: every wait ends by this moment (nowMs; 0: none), whatever bytes trickle in
    // meanwhile, so a whole exchange has a bound and not just each wait.
    void setDeadline(qint64 atMs) { deadline_ = atMs; }
    qint64 deadline() const { return deadline_; }
    // The last wait ended because the deadline had passed.
    bool deadlinePassed() const { return deadlinePassed_; }
    // TLS client handshake on the connected socket. verifyName: host name or IP address the
    // certificate must carry (standard verification); empty when ctx decides by its own
    // callback, which finds appData with SSL_get_app_data. The context may be freed after the call.
    bool startTls(SSL_CTX* ctx, const QString& verifyName, int timeoutMs, QString* error = nullptr,
        void* appData = nullptr);
    bool isOpen() const { return fd_ >= 0; }
    bool isTls() const { return ssl_ != nullptr; }
    // The peer closed its side, or a read failed.
    bool isBroken() const { return broken_; }

    // Writes everything (waiting while the socket is full, at most timeoutMs in all).
    bool writeAll(const QByteArray& data, int timeoutMs);
    // Writes everything at once over TLS, without waiting: false when it could not. Then the
    // very same bytes must go to writeAll next, which finishes them (a TLS write taken up again
    // must repeat its bytes) or fails on a broken connection.
    bool writeNow(const QByteArray& data);
    // What has arrived, without waiting; nullopt-like false when the connection is broken and
    // nothing is left to give.
    bool readAvailable(QByteArray& out, qsizetype maxBytes = 1 << 20);
    // Waits until something can be read, the owner is woken or stopped, or the time is up.
    // unlocked: a lock of the owner's, released while the wait is on the socket alone.
    // realCapMs: a bound in real time besides (a hold of the owner's, not a time-out; -1: none).
    Wait waitReadable(int timeoutMs, std::unique_lock<std::mutex>* unlocked = nullptr, int realCapMs = -1);
    // Waits ms on the clock without looking at the socket; false when stopped meanwhile.
    bool pause(int ms);
    // Whether waitReadable looks at the socket (on after a connect): off while another thread
    // reads the replies, so only a wake-up or the time ends the owner's wait. Any thread, under
    // the owner's lock while the owner waits.
    void watchInWaits(bool on);
    // The connection's descriptor (-1: none), for another thread's event loop to watch.
    int descriptor() const { return fd_; }
    // Exactly n bytes; false on time-out (each wait), stop or a broken connection.
    bool readExact(qsizetype n, QByteArray& out, int timeoutMs);
    // One line without its LF (and a CR before it); false on time-out, stop, a broken
    // connection or a line longer than maxLen. timedOut tells a time-out apart.
    bool readLine(QByteArray& line, int timeoutMs, int maxLen = 65536, bool* timedOut = nullptr);

    // Bytes that have arrived and are not read yet: buffered here and waiting in the socket.
    qsizetype pendingBytes() const;

    // Owner thread: closes the connection (TLS close notify when possible).
    void close();

    // Any thread.
    void stop();
    void wake();
    void clearStop();
    bool stopped() const { return stop_.load(); }

    // The certificate the peer presented (owner thread, after startTls). Not owned.
    X509* peerCertificate() const;
    // Why the last TLS handshake failed: the certificate was refused.
    bool certificateRefused() const { return certRefused_; }

private:
    // events 0: the socket is not looked at, only the wake-up and the time.
    // watched: the wait set of watchInWaits instead of the socket for events.
    Wait pollFor(short events, int timeoutMs, int realCapMs = -1, bool watched = false);
    // Time left until deadline on the clock, at least 0.
    int left(qint64 deadline) const;
    // readExact and readLine: more bytes than the buffer holds.
    Wait waitForMore(int timeoutMs);
    void drainWake();
    bool fillFromSocket(qsizetype maxBytes);

    int fd_ = -1;
    int wakeFd_ = -1;
    // The wake-up, and the socket unless watchInWaits(false).
    int epollFd_ = -1;
    SSL* ssl_ = nullptr;
    QByteArray rbuf_;
    bool broken_ = false;
    bool certRefused_ = false;
    qint64 deadline_ = 0;
    bool deadlinePassed_ = false;
    std::atomic<bool> stop_ {false};
    // A wake-up asked for by wake(), not just the clock moving.
    std::atomic<bool> wakeAsked_ {false};
    std::shared_ptr<TLinkClock> clock_;
};

// The SHA-256 fingerprint of a certificate: "AB:CD:..." (95 characters) or 64 lower-case hex
// digits without separators.
QString CertFingerprintColon(X509* cert);
QString CertFingerprintHex(X509* cert);
// The colon form of 64 hex digits.
QString FingerprintColonForm(const QString& hex);
// The issuer's distinguished name in OpenSSL's one-line form ("/C=../O=../CN=..").
QString CertIssuerLine(X509* cert);

// Makes sure a write to a closed socket does not kill the process (SIGPIPE ignored).
void LinkIgnoreSigpipe();

#pragma once
// Loopback peers for tests: certificates made at test time, a threaded TCP/TLS server on
// 127.0.0.1, a relay that pipes through, an HTTP server, and helpers. The controller itself is
// TestController (support/testcontroller.h).
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace linktest {

struct KeyCert {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    ~KeyCert();
    QByteArray certPem() const;
    // SHA-256 fingerprint as 64 lower-case hex digits, and in the colon form.
    QString fingerprintHex() const { return fingerprint; }
    QString fingerprintColon() const;
    // Taken when the certificate is made: digesting it while a server presents it on another
    // thread is not safe (a test's heap was corrupted that way).
    QString fingerprint;
};
using KeyCertPtr = std::shared_ptr<KeyCert>;

// A self-signed certificate (issuer = subject) with "/O=org/CN=cn".
KeyCertPtr MakeSelfSigned(const QString& cn, const QString& org = QStringLiteral("test"));
// A certificate authority, and a server certificate it signs for 127.0.0.1 and localhost.
KeyCertPtr MakeCA(const QString& cn);
KeyCertPtr MakeLeaf(const KeyCert& ca, const QString& cn);
// A server context presenting the certificate (TLS 1.2 and up).
SSL_CTX* MakeServerCtx(const KeyCert& kc);

// One accepted connection, blocking with generous time-outs.
class Conn {
public:
    explicit Conn(int fd)
        : fd_(fd)
    {
    }
    ~Conn();
    bool startTls(SSL_CTX* ctx);
    bool write(const QByteArray& data);
    // Writes in pieces at the given split points, pausing so they arrive as separate reads.
    bool writeSplit(const QByteArray& data, const std::vector<int>& splits, int pauseMs = 30);
    bool readExact(qsizetype n, QByteArray& out, int timeoutMs = 5000);
    bool readLine(QByteArray& line, int timeoutMs = 5000); // without CR LF
    bool readUntil(const QByteArray& needle, QByteArray& out, int timeoutMs = 5000);
    // Whatever arrives within the time (at least one byte), or false.
    bool readSome(QByteArray& out, int timeoutMs = 5000);
    // True when the peer closed (or nothing but a close arrives within the time).
    bool waitClosed(int timeoutMs = 5000);
    // The peer closed: a failed read was not just a wait that ran out.
    bool closed() const { return eof_; }
    void close();
    int fd() const { return fd_; }

private:
    bool fill(int timeoutMs);
    int fd_;
    SSL* ssl_ = nullptr;
    QByteArray buf_;
    bool eof_ = false;
};

class Server {
public:
    using Handler = std::function<void(Conn&)>;
    explicit Server(Handler handler);
    ~Server();
    int port() const { return port_; }
    int accepted() const { return accepted_.load(); }
    void stop();

private:
    void acceptLoop();
    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<int> accepted_ {0};
    std::atomic<bool> stopping_ {false};
    std::thread acceptThread_;
    QMutex mutex_;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Worker> workers_;
    std::vector<int> clientFds_;
};

// One request as the controller reads it: "POST cmd", headers up to the empty line, then
// Content-Length bytes.
struct CtlRequest {
    QByteArray raw;
    QString command;
    int contentLength = -1;
    QString appToken;
    QByteArray body;
};
bool ReadControllerRequest(Conn& c, CtlRequest& r, int timeoutMs = 5000);
// The same when its first line was read already.
bool ReadControllerRequestRest(Conn& c, const QByteArray& firstLine, CtlRequest& r, int timeoutMs = 5000);

// A one-shot reply with the given status, server line, headers and body.
QByteArray OneShotReply(int status, const QByteArray& body, const QByteArray& contentType = "text/plain",
    const QByteArray& extraHeaders = {}, const QByteArray& serverLine = "Server: ZArvo Server/1.0");
// A persistent reply, end marker and ready signal included.
QByteArray PersistentReply(int status, const QByteArray& body, const QByteArray& extraHeaders = {});
extern const QByteArray kEndMarker;

// A relay: reads the hello, answers with the scripted answers in turn (the last one repeats),
// and after "OK" pipes the connection to the target port on 127.0.0.1.
class FakeRelay {
public:
    FakeRelay(QList<QByteArray> answers, int targetPort);
    ~FakeRelay();
    int port() const { return server_->port(); }
    QList<QByteArray> hellos() const;
    // Closes the connection instead of answering.
    std::atomic<bool> closeInstead {false};

private:
    void handle(Conn& c);
    QList<QByteArray> answers_;
    int targetPort_;
    std::unique_ptr<Server> server_;
    mutable QMutex mutex_;
    QList<QByteArray> hellos_;
};

// The HTTP reply bytes (status line, headers, body).
QByteArray HttpReply(
    int code, const QByteArray& reason, const QByteArray& body, const QList<QByteArray>& headers = {});
// Reads one HTTP request (headers and a Content-Length body); raw holds all of it.
struct HttpRequest {
    QByteArray raw;
    QByteArray requestLine;
    QList<QByteArray> headers;
    QByteArray body;
    QByteArray header(const QByteArray& name) const;
};
bool ReadHttpRequest(Conn& c, HttpRequest& r, int timeoutMs = 5000);

// A scripted HTTP server (TLS when given a certificate) that records every request.
class HttpServer {
public:
    using Script = std::function<QByteArray(const HttpRequest&, int index)>;
    explicit HttpServer(Script script, KeyCertPtr tls = {});
    ~HttpServer();
    int port() const { return server_->port(); }
    QList<HttpRequest> requests() const;
    // "http(s)://127.0.0.1:port" + path.
    QString url(const QString& path) const;

private:
    Script script_;
    KeyCertPtr tls_;
    SSL_CTX* ctx_ = nullptr;
    std::unique_ptr<Server> server_;
    mutable QMutex mutex_;
    QList<HttpRequest> requests_;
};

// A peer paced by the test instead of by real time: each step the test takes is one turn of
// the peer (a byte of a trickle), so the peer goes as fast as the test moves its clock.
class PacedPeer {
public:
    ~PacedPeer() { end(); }
    // Peer thread: runs turn once for every step, until the test ends it or a turn fails.
    void serve(const std::function<bool()>& turn);
    // Test thread: one turn; true once it has run, false when the peer no longer serves (or did
    // not take the turn within timeoutMs).
    bool step(int timeoutMs = 10000);
    // Lets serve return (also when a test ends early).
    void end();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int asked_ = 0;
    int done_ = 0;
    bool ended_ = false;
    bool gone_ = false;
};

} // namespace linktest

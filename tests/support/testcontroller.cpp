#include "support/testcontroller.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

struct TestController::Impl {
    SSL_CTX* ctx = nullptr;
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    int listenFd = -1;
};

namespace {

const QByteArray kEnd = QByteArray("\xC2\xA7") + "ENDRESULT" + QByteArray("\xC2\xA7");

// Reads what arrives within ms; false when the peer has gone.
bool readSome(SSL* ssl, int fd, QByteArray& into, int ms)
{
    if (SSL_pending(ssl) == 0) {
        pollfd p {fd, POLLIN, 0};
        const int r = ::poll(&p, 1, ms);
        if (r < 0)
            return false;
        if (r == 0)
            return true;
    }
    char buf[4096];
    const int n = SSL_read(ssl, buf, sizeof(buf));
    if (n <= 0) {
        const int e = SSL_get_error(ssl, n);
        return e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE;
    }
    into.append(buf, n);
    return true;
}

void writeAll(SSL* ssl, const QByteArray& data)
{
    qsizetype off = 0;
    while (off < data.size()) {
        const int n = SSL_write(ssl, data.constData() + off, int(data.size() - off));
        if (n <= 0)
            return;
        off += n;
    }
}

// One request in buffer: "POST path" headers, an empty line and Content-Length bytes.
bool takeRequest(QByteArray& buf, QString& path, QString& body)
{
    const qsizetype headEnd = buf.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    const QList<QByteArray> lines = buf.left(headEnd).split('\n');
    int length = 0;
    for (const QByteArray& l : lines) {
        if (l.startsWith("Content-Length: "))
            length = l.mid(16).trimmed().toInt();
    }
    if (buf.size() < headEnd + 4 + length)
        return false;
    path = QString::fromUtf8(lines.value(0).trimmed().mid(5));
    body = QString::fromUtf8(buf.mid(headEnd + 4, length));
    buf.remove(0, headEnd + 4 + length);
    return true;
}

} // namespace

TestController::TestController()
    : d(new Impl)
{
    d->key = EVP_EC_gen("P-256");
    d->cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(d->cert), 7);
    X509_gmtime_adj(X509_getm_notBefore(d->cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(d->cert), 3600 * 24);
    X509_set_pubkey(d->cert, d->key);
    X509_NAME* name = X509_get_subject_name(d->cert);
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("fake zarvo"), -1, -1, 0);
    X509_set_issuer_name(d->cert, name);
    X509_sign(d->cert, d->key, EVP_sha256());
    unsigned char md[32];
    unsigned int mdLen = 0;
    X509_digest(d->cert, EVP_sha256(), md, &mdLen);
    fingerprint_ = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(md), int(mdLen)).toHex());

    d->ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(d->ctx, d->cert);
    SSL_CTX_use_PrivateKey(d->ctx, d->key);

    d->listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(d->listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::listen(d->listenFd, 8);
    socklen_t len = sizeof(addr);
    ::getsockname(d->listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

TestController::~TestController()
{
    stop_ = true;
    ::shutdown(d->listenFd, SHUT_RDWR);
    if (thread_.joinable())
        thread_.join();
    ::close(d->listenFd);
    SSL_CTX_free(d->ctx);
    X509_free(d->cert);
    EVP_PKEY_free(d->key);
    delete d;
}

void TestController::push(const QString& status)
{
    std::lock_guard lock(mutex_);
    pushes_.push_back(status);
}

QStringList TestController::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::chrono::steady_clock::time_point> TestController::requestTimes() const
{
    std::lock_guard lock(mutex_);
    return requestTimes_;
}

void TestController::serve()
{
    while (!stop_) {
        pollfd p {d->listenFd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept(d->listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        workers_.emplace_back([this, fd] { handle(fd); });
    }
    for (std::thread& t : workers_)
        t.join();
}

void TestController::handle(int fd)
{
    SSL* ssl = SSL_new(d->ctx);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
        QByteArray in;
        // The second half of the last unsolicited block, not yet written.
        QByteArray rest;
        bool persistent = false;
        while (!stop_) {
            const bool flood = persistent && unsolicitedBlock && unsolicitedOn;
            if (!readSome(ssl, fd, in, flood ? 0 : 20))
                break;
            if (flood) {
                const QByteArray b = "#" + unsolicitedBlock() + kEnd;
                writeAll(ssl, rest + b.left(b.size() / 2));
                unsolicitedBytes += rest.size() + b.size() / 2;
                rest = b.mid(b.size() / 2);
            } else if (!rest.isEmpty()) {
                writeAll(ssl, rest);
                rest.clear();
            }
            // Keep-alives between requests.
            while (in.startsWith("*\r\n")) {
                in.remove(0, 3);
                ++keepAlives_;
                QString block;
                {
                    std::lock_guard lock(mutex_);
                    if (!pushes_.empty()) {
                        block = pushes_.front();
                        pushes_.pop_front();
                    }
                }
                if (!block.isEmpty())
                    writeAll(ssl, "#" + block.toUtf8() + kEnd);
                else if (keepAliveAnswer)
                    writeAll(ssl, "#" + keepAliveAnswer() + kEnd);
            }
            QString path, body;
            if (!takeRequest(in, path, body))
                continue;
            if (path == QLatin1String("setPC")) {
                persistent = true;
                writeAll(ssl,
                    "HTTP/1.1 " + QByteArray::number(startStatus.load())
                        + " OK\r\nServer: ZArvo Server/1.0\r\n\r\nPersistant OK 2006001\r\n"
                          "NEXTCOMMAND");
                continue;
            }
            {
                std::lock_guard lock(mutex_);
                requests_ << path + QLatin1Char('|') + body;
                requestTimes_.push_back(std::chrono::steady_clock::now());
            }
            const QByteArray reply = answer ? answer(path, body) : QByteArray();
            const int code = answerStatus ? answerStatus(path, body) : 200;
            // Pictures (album art through the proxy) go out as a controller sends them: not as text.
            const QByteArray type = reply.startsWith("\x89PNG") ? "image/png"
                : reply.startsWith("\xFF\xD8")                  ? "image/jpeg"
                                                                : "text/plain";
            const QByteArray head = "HTTP/1.1 " + QByteArray::number(code)
                + " OK\r\nServer: ZArvo Server/1.0\r\nContent-Type: " + type
                + "\r\n"
                  "Content-Length: "
                + QByteArray::number(reply.size()) + "\r\n\r\n";
            if (persistent) {
                // A block under way is ended first: a reply never stands inside one.
                writeAll(ssl, rest + head + reply + kEnd + "NEXTCOMMAND");
                rest.clear();
            } else
                writeAll(ssl, head + reply);
        }
    }
    SSL_shutdown(ssl);
    SSL_free(ssl);
    ::close(fd);
}

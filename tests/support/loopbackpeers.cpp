#include "support/loopbackpeers.h"

#include <QMutexLocker>
#include <QThread>

#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace linktest {

// The literal is cut after the escape because a hex escape takes every hex digit that follows:
// joined up, the E of ENDRESULT would become part of it.
const QByteArray kEndMarker = QByteArrayLiteral("\xC2\xA7"
                                                "ENDRESULT"
                                                "\xC2\xA7");

namespace {

// Deadlines use the steady clock, so a change of the system time neither shortens nor stretches a
// wait.
qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Atomic, so certificates made on different threads still get different serial numbers; the first
// one gets 1000.
std::atomic<long> serialCounter {1000};

EVP_PKEY* newKey()
{
    return EVP_EC_gen("P-256");
}

// The context names issuer and subject because values such as "hash" are computed from the
// certificate itself, so its public key must be set before this call. X509_add_ext stores a copy,
// hence the free. A value OpenSSL can't parse yields null and adds no extension.
void addExt(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext) {
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
}

QString sha256Hex(X509* cert)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    X509_digest(cert, EVP_sha256(), md, &len);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(md), int(len)).toHex());
}

// Returns an unsigned certificate without an issuer; the caller sets the issuer, adds extensions
// and signs, in that order. Owned by the caller.
X509* newCert(EVP_PKEY* key, const QString& cn, const QString& org)
{
    X509* x = X509_new();
    // The field counts from zero, so 2 means X.509 version 3, which extensions require.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serialCounter.fetch_add(1));
    // Valid from one hour ago until seven days from now.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 7 * 86400);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
        reinterpret_cast<const unsigned char*>(org.toUtf8().constData()), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
        reinterpret_cast<const unsigned char*>(cn.toUtf8().constData()), -1, -1, 0);
    return x;
}

} // namespace

KeyCert::~KeyCert()
{
    // The certificate holds its own reference to the public key, so the two can be freed in either
    // order.
    X509_free(cert);
    EVP_PKEY_free(key);
}

QByteArray KeyCert::certPem() const
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    // data points into the BIO's own memory, so the bytes are copied before BIO_free.
    QByteArray out(data, int(len));
    BIO_free(bio);
    return out;
}

// Cuts the upper-cased digits into twos: "ab12" becomes "AB:12", and a full fingerprint gives 32
// pairs.
QString KeyCert::fingerprintColon() const
{
    const QString hex = fingerprintHex().toUpper();
    QStringList pairs;
    for (int i = 0; i < hex.size(); i += 2)
        pairs << hex.mid(i, 2);
    return pairs.join(QLatin1Char(':'));
}

KeyCertPtr MakeSelfSigned(const QString& cn, const QString& org)
{
    auto kc = std::make_shared<KeyCert>();
    kc->key = newKey();
    kc->cert = newCert(kc->key, cn, org);
    X509_set_issuer_name(kc->cert, X509_get_subject_name(kc->cert));
    addExt(kc->cert, kc->cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    // The signature covers the issuer and the extensions, so nothing may change after it. The
    // fingerprint covers the signature too and is therefore taken last.
    X509_sign(kc->cert, kc->key, EVP_sha256());
    kc->fingerprint = sha256Hex(kc->cert);
    return kc;
}

KeyCertPtr MakeCA(const QString& cn)
{
    auto kc = std::make_shared<KeyCert>();
    kc->key = newKey();
    kc->cert = newCert(kc->key, cn, QStringLiteral("test ca"));
    X509_set_issuer_name(kc->cert, X509_get_subject_name(kc->cert));
    addExt(kc->cert, kc->cert, NID_basic_constraints, "critical,CA:TRUE");
    addExt(kc->cert, kc->cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    addExt(kc->cert, kc->cert, NID_subject_key_identifier, "hash");
    X509_sign(kc->cert, kc->key, EVP_sha256());
    kc->fingerprint = sha256Hex(kc->cert);
    return kc;
}

KeyCertPtr MakeLeaf(const KeyCert& ca, const QString& cn)
{
    auto kc = std::make_shared<KeyCert>();
    kc->key = newKey();
    kc->cert = newCert(kc->key, cn, QStringLiteral("test"));
    // A client links the leaf to its authority by this name, so it must equal the authority's
    // subject; the signature below is made with the authority's key, not the leaf's.
    X509_set_issuer_name(kc->cert, X509_get_subject_name(ca.cert));
    addExt(kc->cert, ca.cert, NID_basic_constraints, "CA:FALSE");
    addExt(kc->cert, ca.cert, NID_ext_key_usage, "serverAuth");
    addExt(kc->cert, ca.cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    X509_sign(kc->cert, ca.key, EVP_sha256());
    kc->fingerprint = sha256Hex(kc->cert);
    return kc;
}

// The context takes its own references to certificate and key, so it stays usable after kc is
// gone. The caller frees it with SSL_CTX_free.
SSL_CTX* MakeServerCtx(const KeyCert& kc)
{
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_use_certificate(ctx, kc.cert);
    SSL_CTX_use_PrivateKey(ctx, kc.key);
    return ctx;
}

// ---- Conn ----

Conn::~Conn()
{
    close();
}

// Must run before anything is read from the connection: the handshake reads the descriptor and
// would not see bytes already moved to buf_. On success reads and writes go through ssl_; on
// failure ssl_ is null again.
bool Conn::startTls(SSL_CTX* ctx)
{
    ssl_ = SSL_new(ctx);
    SSL_set_fd(ssl_, fd_);
    if (SSL_accept(ssl_) != 1) {
        ERR_clear_error();
        SSL_free(ssl_);
        ssl_ = nullptr;
        return false;
    }
    return true;
}

// Loops until all bytes are out, since one call may take only part of them. Empty data succeeds
// without sending. False may come after some bytes were already sent.
bool Conn::write(const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        int n;
        if (ssl_)
            n = SSL_write(ssl_, data.constData() + done, int(data.size() - done));
        else
            n = int(::send(fd_, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL));
        if (n <= 0) {
            if (!ssl_ && n < 0 && errno == EINTR)
                continue;
            // OpenSSL keeps its error queue per thread; an entry left here would still be there
            // for later calls on this thread.
            ERR_clear_error();
            return false;
        }
        done += n;
    }
    return true;
}

// The splits are offsets from the start of data, in ascending order; one that is repeated, goes
// back or lies outside is skipped. With 10 bytes and splits 3, 3, 12, bytes 0 to 2 go out, then
// after the pause bytes 3 to 9.
bool Conn::writeSplit(const QByteArray& data, const std::vector<int>& splits, int pauseMs)
{
    int from = 0;
    for (int s : splits) {
        if (s <= from || s >= data.size())
            continue;
        if (!write(data.mid(from, s - from)))
            return false;
        QThread::msleep(pauseMs);
        from = s;
    }
    return write(data.mid(from));
}

// Appends one read to buf_. False without eof_ means the wait ran out; false with eof_ means the
// connection ended or the read failed, and later calls then fail at once.
bool Conn::fill(int timeoutMs)
{
    if (eof_)
        return false;
    // Bytes OpenSSL has already decrypted no longer show on the socket, so polling for them could
    // wait for data that is already here.
    if (!(ssl_ && SSL_pending(ssl_) > 0)) {
        pollfd p {fd_, POLLIN, 0};
        const int n = ::poll(&p, 1, timeoutMs);
        if (n <= 0)
            return false;
    }
    char buf[16384];
    int n;
    if (ssl_)
        n = SSL_read(ssl_, buf, sizeof buf);
    else
        n = int(::recv(fd_, buf, sizeof buf, 0));
    if (n <= 0) {
        ERR_clear_error();
        eof_ = true;
        return false;
    }
    buf_.append(buf, n);
    return true;
}

// On failure out is untouched and the bytes that did arrive stay in buf_ for a later call.
bool Conn::readExact(qsizetype n, QByteArray& out, int timeoutMs)
{
    const qint64 deadline = nowMs() + timeoutMs;
    while (buf_.size() < n) {
        // The time limit covers the whole call, not each read. Once it has passed, a wait of 0
        // still takes data that is ready.
        if (!fill(int(qMax<qint64>(0, deadline - nowMs()))))
            return false;
    }
    out = buf_.left(n);
    buf_.remove(0, n);
    return true;
}

bool Conn::readLine(QByteArray& line, int timeoutMs)
{
    QByteArray out;
    if (!readUntil("\n", out, timeoutMs))
        return false;
    // readUntil includes the needle, so the LF goes first and then a CR if there is one; a line
    // ended by a bare LF is accepted too.
    out.chop(1);
    if (out.endsWith('\r'))
        out.chop(1);
    line = out;
    return true;
}

bool Conn::readUntil(const QByteArray& needle, QByteArray& out, int timeoutMs)
{
    const qint64 deadline = nowMs() + timeoutMs;
    for (;;) {
        const qsizetype at = buf_.indexOf(needle);
        if (at >= 0) {
            out = buf_.left(at + needle.size());
            buf_.remove(0, at + needle.size());
            return true;
        }
        if (!fill(int(qMax<qint64>(0, deadline - nowMs()))))
            return false;
    }
}

// Leftovers of an earlier read are returned at once, without waiting for the socket.
bool Conn::readSome(QByteArray& out, int timeoutMs)
{
    if (buf_.isEmpty() && !fill(timeoutMs))
        return false;
    out = buf_;
    buf_.clear();
    return true;
}

bool Conn::waitClosed(int timeoutMs)
{
    const qint64 deadline = nowMs() + timeoutMs;
    while (!eof_) {
        const qint64 left = deadline - nowMs();
        if (left <= 0)
            return false;
        fill(int(left));
        // Data that arrives while waiting is thrown away; only the end of the connection counts.
        buf_.clear();
    }
    return true;
}

// Ends the traffic but leaves the descriptor open, because the Server worker closes it. Calling it
// again does no harm, which the destructor relies on after an explicit close.
void Conn::close()
{
    if (ssl_) {
        SSL_shutdown(ssl_);
        SSL_free(ssl_);
        ssl_ = nullptr;
        ERR_clear_error();
    }
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_RDWR);
}

// ---- Server ----

Server::Server(Handler handler)
    : handler_(std::move(handler))
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below finds out which.
    a.sin_port = 0;
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listenFd_, 64);
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, when the socket is listening and all members exist, so a test can connect as
    // soon as the constructor returns.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

Server::~Server()
{
    stop();
}

void Server::acceptLoop()
{
    while (!stopping_.load()) {
        pollfd p {listenFd_, POLLIN, 0};
        // The short wait makes the loop look at stopping_ about every 50 ms, which bounds how long
        // stop waits for this thread.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Ten seconds bound the blocking calls that Conn's own poll does not cover, such as the
        // TLS handshake.
        timeval tv {10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        accepted_.fetch_add(1);
        QMutexLocker lock(&mutex_);
        // Threads whose connection ended are joined, so a long run keeps no stacks around.
        for (auto it = workers_.begin(); it != workers_.end();) {
            if (it->done->load()) {
                it->thread.join();
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
        clientFds_.push_back(fd);
        auto done = std::make_shared<std::atomic<bool>>(false);
        workers_.push_back({std::thread([this, fd, done] {
                                {
                                    // The inner scope destroys the Conn, with its TLS shutdown,
                                    // while the descriptor is still open.
                                    Conn c(fd);
                                    handler_(c);
                                }
                                QMutexLocker l(&mutex_);
                                // The descriptor is removed and closed under one lock. Otherwise
                                // stop could shut down a number the system had already given to
                                // another socket.
                                clientFds_.erase(
                                    std::remove(clientFds_.begin(), clientFds_.end(), fd), clientFds_.end());
                                ::close(fd);
                                // Set while the mutex is held: when the accept loop sees it under
                                // the same mutex, this thread has finished with the lock, so
                                // joining it there can't deadlock.
                                done->store(true);
                            }),
            done});
    }
}

// The accept thread is joined first so that no worker can be added afterwards. A second call
// returns at once.
void Server::stop()
{
    if (stopping_.exchange(true))
        return;
    if (acceptThread_.joinable())
        acceptThread_.join();
    ::close(listenFd_);
    std::vector<Worker> workers;
    {
        QMutexLocker lock(&mutex_);
        // Wakes workers blocked in a read or write, so the joins below don't wait for their
        // time-outs.
        for (int fd : clientFds_)
            ::shutdown(fd, SHUT_RDWR);
        // Moved out so the joins happen without the lock, which each worker needs in order to
        // finish.
        workers.swap(workers_);
    }
    for (auto& w : workers)
        w.thread.join();
}

// ---- controller ----

namespace {

// The header lines up to the blank line that ends them; every line read goes to raw as it came.
bool ReadHeaderLines(Conn& c, QByteArray& raw, QList<QByteArray>& headers, int timeoutMs)
{
    QByteArray line;
    for (;;) {
        // The time limit applies to each line, so a slow peer can take longer in total.
        if (!c.readLine(line, timeoutMs))
            return false;
        // readLine removed the line end, so CR LF is put back, also where only LF came.
        raw += line + "\r\n";
        if (line.isEmpty())
            return true;
        headers << line;
    }
}

} // namespace

// Expects a fresh r, since contentLength, appToken and body are not reset. Header names are
// matched exactly, case and single space included.
bool ReadControllerRequestRest(Conn& c, const QByteArray& firstLine, CtlRequest& r, int timeoutMs)
{
    r.raw = firstLine + "\r\n";
    // Skips the five characters of "POST ", so "POST run" gives "run".
    r.command = QString::fromUtf8(firstLine.mid(5));
    QList<QByteArray> headers;
    if (!ReadHeaderLines(c, r.raw, headers, timeoutMs))
        return false;
    for (const QByteArray& line : headers) {
        if (line.startsWith("Content-Length: "))
            r.contentLength = line.mid(16).toInt();
        if (line.startsWith("AppToken: "))
            r.appToken = QString::fromUtf8(line.mid(10));
    }
    // Without a Content-Length the default of -1 stays and no body is read.
    if (r.contentLength > 0 && !c.readExact(r.contentLength, r.body, timeoutMs))
        return false;
    r.raw += r.body;
    return true;
}

bool ReadControllerRequest(Conn& c, CtlRequest& r, int timeoutMs)
{
    QByteArray first;
    if (!c.readLine(first, timeoutMs))
        return false;
    return ReadControllerRequestRest(c, first, r, timeoutMs);
}

QByteArray OneShotReply(int status, const QByteArray& body, const QByteArray& contentType,
    const QByteArray& extraHeaders, const QByteArray& serverLine)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " OK\r\n" + serverLine + "\r\n";
    out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // Each extra header must bring its own CR LF, as the blank line that ends the headers follows
    // directly.
    out += extraHeaders;
    out += "\r\n";
    out += body;
    return out;
}

// Carries no Content-Length: the connection stays open and the end marker shows where the body
// stops.
QByteArray PersistentReply(int status, const QByteArray& body, const QByteArray& extraHeaders)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " OK\r\nServer: ZArvo Server/1.0\r\n" + extraHeaders
        + "\r\n" + body + kEndMarker + "NEXTCOMMAND";
}

// ---- relay ----

FakeRelay::FakeRelay(QList<QByteArray> answers, int targetPort)
    : answers_(std::move(answers))
    , targetPort_(targetPort)
{
    server_ = std::make_unique<Server>([this](Conn& c) { handle(c); });
}

FakeRelay::~FakeRelay()
{
    // Joins the workers first, because mutex_ and hellos_ are declared after server_ and so are
    // destroyed before it.
    server_->stop();
}

QList<QByteArray> FakeRelay::hellos() const
{
    QMutexLocker lock(&mutex_);
    return hellos_;
}

// Each hello is exactly 244 bytes. An answer starting with "WA" asks for another hello, "OK" leads
// on to the pipe, and anything else ends the connection.
void FakeRelay::handle(Conn& c)
{
    for (int round = 0;; ++round) {
        QByteArray hello;
        if (!c.readExact(244, hello, 5000))
            return;
        {
            QMutexLocker lock(&mutex_);
            hellos_ << hello;
        }
        if (closeInstead)
            return;
        // With two answers, rounds 0, 1 and 2 use indexes 0, 1 and 1. An empty list gives an empty
        // answer, which ends the connection.
        const QByteArray answer = answers_.value(qMin(round, int(answers_.size()) - 1));
        if (!c.write(answer))
            return;
        if (answer.startsWith("WA"))
            continue;
        if (!answer.startsWith("OK"))
            return;
        break;
    }
    // Pipe to the target.
    const int up = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(targetPort_));
    if (::connect(up, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(up);
        return;
    }
    char buf[16384];
    for (;;) {
        // The pipe reads the descriptor directly, not through Conn's buffer, so the client must
        // send nothing past its hello until it has the "OK". Thirty seconds of silence end it.
        pollfd p[2] = {{c.fd(), POLLIN, 0}, {up, POLLIN, 0}};
        if (::poll(p, 2, 30000) <= 0)
            break;
        bool done = false;
        for (int i = 0; i < 2 && !done; ++i) {
            if (!p[i].revents)
                continue;
            const ssize_t n = ::recv(p[i].fd, buf, sizeof buf, 0);
            // 1 - i is the other side. When either side closes or fails, both directions end.
            if (n <= 0 || ::send(p[1 - i].fd, buf, size_t(n), MSG_NOSIGNAL) != n)
                done = true;
        }
        if (done)
            break;
    }
    ::shutdown(up, SHUT_RDWR);
    ::close(up);
}

// ---- HTTP ----

QByteArray HttpReply(
    int code, const QByteArray& reason, const QByteArray& body, const QList<QByteArray>& headers)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(code) + " " + reason + "\r\n";
    for (const QByteArray& h : headers)
        out += h + "\r\n";
    out += "\r\n" + body;
    return out;
}

QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const QByteArray& h : headers) {
        const qsizetype colon = h.indexOf(':');
        if (colon > 0 && h.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return h.mid(colon + 1).trimmed();
    }
    return {};
}

bool ReadHttpRequest(Conn& c, HttpRequest& r, int timeoutMs)
{
    QByteArray line;
    if (!c.readLine(line, timeoutMs))
        return false;
    // Blank lines before a request line are allowed.
    while (line.isEmpty()) {
        if (!c.readLine(line, timeoutMs))
            return false;
    }
    r.requestLine = line;
    r.raw = line + "\r\n";
    if (!ReadHeaderLines(c, r.raw, r.headers, timeoutMs))
        return false;
    // A missing or unreadable length converts to 0, so no body is read.
    const int len = r.header("Content-Length").toInt();
    if (len > 0 && !c.readExact(len, r.body, timeoutMs))
        return false;
    r.raw += r.body;
    return true;
}

HttpServer::HttpServer(Script script, KeyCertPtr tls)
    : script_(std::move(script))
    , tls_(std::move(tls))
{
    if (tls_)
        ctx_ = MakeServerCtx(*tls_);
    server_ = std::make_unique<Server>([this](Conn& c) {
        if (ctx_ && !c.startTls(ctx_))
            return;
        HttpRequest r;
        if (!ReadHttpRequest(c, r))
            return;
        int index;
        {
            QMutexLocker lock(&mutex_);
            // Index and entry are taken under one lock, so parallel connections get different
            // numbers, starting at 0. Recording comes before the reply, so a client that has its
            // answer finds its request in requests().
            index = int(requests_.size());
            requests_ << r;
        }
        // Runs without the lock, so scripts may run at the same time on several connections. Each
        // connection serves one request and then closes, which marks the end of a body sent
        // without a length.
        c.write(script_(r, index));
    });
}

HttpServer::~HttpServer()
{
    // The workers use ctx_, so they must be finished before it is freed.
    server_->stop();
    SSL_CTX_free(ctx_);
}

QList<HttpRequest> HttpServer::requests() const
{
    QMutexLocker lock(&mutex_);
    return requests_;
}

QString HttpServer::url(const QString& path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port())
        .arg(path);
}

void PacedPeer::serve(const std::function<bool()>& turn)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return ended_ || asked_ > done_; });
        if (ended_)
            break;
        // The lock is released during the turn so that step and end are not held up by it.
        lock.unlock();
        const bool ok = turn();
        lock.lock();
        // A failed turn counts as done too, but gone_ is set before the lock is released, so the
        // waiting step sees both and returns false.
        ++done_;
        changed_.notify_all();
        if (!ok)
            break;
    }
    gone_ = true;
    changed_.notify_all();
}

bool PacedPeer::step(int timeoutMs)
{
    std::unique_lock lock(mutex_);
    if (gone_ || ended_)
        return false;
    // The number of this step's turn: if two were asked before, it waits until done_ reaches 3.
    // After a time-out the request stays counted, and the peer may still run it later.
    const int turn = ++asked_;
    changed_.notify_all();
    return changed_.wait_for(
               lock, std::chrono::milliseconds(timeoutMs), [&] { return done_ >= turn || gone_; })
        && done_ >= turn && !gone_;
}

// Only signals: a running turn is not interrupted, and the peer thread must have left serve before
// this object is destroyed.
void PacedPeer::end()
{
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
}

} // namespace linktest

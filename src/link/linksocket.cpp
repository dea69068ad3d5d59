/*
 * Runs a non-blocking TCP connection, in clear or under TLS, as if it blocked: the blocking reads
 * and writes try the socket first and otherwise sleep in pollFor on the socket and a wake-up
 * descriptor together, so another thread can end the sleep. connectTcp comes first, then startTls
 * if wanted; once ssl_ is set, reads and writes go through OpenSSL. Received bytes gather in
 * rbuf_, which the read methods share, so one can go on where another ended. A lost connection
 * sets broken_ until the next connectTcp; a stop holds until clearStop.
 */
#include "link/linksocket.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

// OpenSSL writes to the socket without MSG_NOSIGNAL, so a peer that has closed would otherwise end
// the process by signal. Running once means a handler installed later is not overwritten by the
// next socket.
void LinkIgnoreSigpipe()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

namespace {

// Takes the oldest entry of this thread's error queue and drops the rest, so they are not blamed
// on a later call. An empty queue is read as a closed connection.
QString lastSslError()
{
    char buf[256] = {0};
    const unsigned long e = ERR_get_error();
    if (e == 0)
        return QStringLiteral("connection closed");
    ERR_error_string_n(e, buf, sizeof buf);
    ERR_clear_error();
    return QString::fromLatin1(buf);
}

} // namespace

TLinkSocket::TLinkSocket()
{
    LinkIgnoreSigpipe();
    // Non-blocking, so neither a read of a zero count nor a write to a full one can hang a thread.
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    // The wake-up descriptor stays in the set for the object's whole life; the socket joins
    // through watchInWaits once it is connected.
    if (epollFd_ >= 0 && wakeFd_ >= 0) {
        epoll_event e {};
        e.events = EPOLLIN;
        e.data.fd = wakeFd_;
        ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &e);
    }
}

TLinkSocket::~TLinkSocket()
{
    close();
    // Must come before wakeFd_ is closed: a clock still watching it would write to a number the
    // system may have given to another file.
    setClock(nullptr);
    if (epollFd_ >= 0)
        ::close(epollFd_);
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

void TLinkSocket::watchInWaits(bool on)
{
    if (epollFd_ < 0 || fd_ < 0)
        return;
    // The socket stays in the set, so the switch is one call each way; a hang-up or an error
    // still ends the wait when it is off.
    epoll_event e {};
    e.events = on ? EPOLLIN : 0;
    e.data.fd = fd_;
    // Closing a socket took it out of the set, so the first call after a connect finds the new one
    // missing and adds it.
    if (::epoll_ctl(epollFd_, EPOLL_CTL_MOD, fd_, &e) != 0 && errno == ENOENT)
        ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd_, &e);
}

void TLinkSocket::setClock(std::shared_ptr<TLinkClock> clock)
{
    // The old clock lets go before the new one takes over, so only the current clock writes to
    // wakeFd_.
    if (clock_ && wakeFd_ >= 0)
        clock_->unwatch(wakeFd_);
    clock_ = std::move(clock);
    if (clock_ && wakeFd_ >= 0)
        clock_->watch(wakeFd_);
}

// Clamped to 0..INT_MAX, since poll and epoll_wait take a negative time as "without end": a
// deadline of 1000 seen at 1200 gives 0, not -200.
int TLinkSocket::left(qint64 deadline) const
{
    const qint64 l = deadline - nowMs();
    return l < 0 ? 0 : int(qMin<qint64>(l, INT_MAX));
}

// The flag is set before the wake-up, so a waiter roused by it already sees the stop. It is not
// used up by one wait: later waits return Stopped too.
void TLinkSocket::stop()
{
    stop_.store(true);
    wake();
}

void TLinkSocket::wake()
{
    // Set before the write: pollFor uses this flag to tell a wake() from a clock that moved, as
    // both write to the same descriptor.
    wakeAsked_.store(true);
    if (wakeFd_ >= 0) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }
}

void TLinkSocket::clearStop()
{
    stop_.store(false);
}

void TLinkSocket::drainWake()
{
    // One read takes the whole count and resets it.
    quint64 v = 0;
    [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &v, sizeof v);
}

// The one place that sleeps. Readable means the socket is ready for what was asked, so it also
// stands for writable, and for an error or hang-up that the next read or write will report.
// Callers that do not care about wake-ups repeat the call on Woken with the time left.
TLinkSocket::Wait TLinkSocket::pollFor(short events, int timeoutMs, int realCapMs, bool watched)
{
    if (stop_.load())
        return Wait::Stopped;
    qint64 deadline = nowMs() + timeoutMs;
    deadlinePassed_ = false;
    // The owner's deadline replaces the wait's own end when it is the earlier one. At time 1000
    // with timeoutMs 5000 the end is 6000; a deadline_ of 3000 cuts it to 3000, and
    // deadlinePassed_ then tells that time-out from an ordinary one.
    if (deadline_ > 0 && deadline_ <= deadline) {
        deadline = deadline_;
        if (left(deadline) == 0) {
            deadlinePassed_ = true;
            return Wait::Timeout;
        }
    }
    // This cap runs on the system clock even when clock_ is set, so a wait on a clock that is
    // moved by hand still ends in real time.
    const qint64 realEnd = realCapMs >= 0 ? LinkMonotonicMs() + realCapMs : 0;
    for (;;) {
        const int l = left(deadline);
        int sleep = clock_ ? clock_->sleepMs(l) : l;
        if (realCapMs >= 0) {
            const int r = int(qBound<qint64>(0, realEnd - LinkMonotonicMs(), qint64(INT_MAX)));
            // A negative sleep means "until woken", so qMin would pick it over the cap; the cap
            // has to replace it.
            sleep = sleep < 0 ? r : qMin(sleep, r);
        }
        int n = 0;
        bool socketReady = false;
        bool wakeReady = false;
        // The epoll set has its own event mask, kept by watchInWaits, so events plays no part
        // here; waits for writing need the poll branch.
        if (watched) {
            epoll_event got[2];
            n = ::epoll_wait(epollFd_, got, 2, sleep);
            for (int i = 0; i < n; ++i)
                (got[i].data.fd == wakeFd_ ? wakeReady : socketReady) = true;
        } else {
            // poll skips an entry with descriptor -1. With events 0, as in pause, even a hang-up
            // of the socket cannot end the wait.
            pollfd fds[2] = {{events ? fd_ : -1, events, 0}, {wakeFd_, POLLIN, 0}};
            n = ::poll(fds, 2, sleep);
            socketReady = n > 0 && fds[0].revents;
            wakeReady = n > 0 && (fds[1].revents & POLLIN);
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Wait::Error;
        }
        // Looked at before the socket, so a stop wins over data that arrived at the same moment.
        if (wakeReady) {
            drainWake();
            if (stop_.load())
                return Wait::Stopped;
            if (wakeAsked_.exchange(false))
                return Wait::Woken;
            // Otherwise the clock moved: its time is looked at again below.
        }
        if (stop_.load())
            return Wait::Stopped;
        if (socketReady)
            return Wait::Readable;
        if (n == 0 || left(deadline) == 0) {
            // A wait ended by realCapMs alone does not count as the owner's deadline passed: that
            // needs no time left on the link's clock as well.
            deadlinePassed_ = deadline == deadline_ && (realCapMs < 0 || left(deadline) == 0);
            return Wait::Timeout;
        }
    }
}

// False only when stopped. A wake-up does not end the pause, and left(end) is taken anew each
// round, so it does not lengthen it either.
bool TLinkSocket::pause(int ms)
{
    // The owner's deadline does not cut a pause short: it is no wait for the peer.
    const qint64 saved = deadline_;
    deadline_ = 0;
    const qint64 end = nowMs() + ms;
    Wait w;
    do {
        w = pollFor(0, left(end));
    } while (w == Wait::Woken);
    deadline_ = saved;
    return w != Wait::Stopped;
}

bool TLinkSocket::connectTcp(const QString& host, int port, int timeoutMs, QString* error)
{
    close();
    broken_ = false;
    certRefused_ = false;
    // Bytes left from the previous connection stay readable after close() and are dropped only
    // here.
    rbuf_.clear();
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        close();
        return false;
    };
    if (host.isEmpty() || port <= 0 || port > 65535)
        return fail(QStringLiteral("no address"));
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &list) != 0 || !list)
        return fail(QStringLiteral("host not found"));
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> guard(list, ::freeaddrinfo);
    // Taken after the name lookup and shared by all addresses: timeoutMs covers the connects
    // together, not each one.
    const qint64 deadline = nowMs() + timeoutMs;
    QString why = QStringLiteral("connect failed");
    for (addrinfo* a = list; a; a = a->ai_next) {
        if (addressAllowed && a->ai_family == AF_INET) {
            const quint32 ip = ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
            if (!addressAllowed(ip)) {
                why = QStringLiteral("address refused");
                continue;
            }
        }
        fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd_ < 0)
            continue;
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        int rc = ::connect(fd_, a->ai_addr, a->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            Wait w;
            do {
                w = pollFor(POLLOUT, left(deadline));
            } while (w == Wait::Woken);
            if (w == Wait::Stopped)
                return fail(QStringLiteral("stopped"));
            if (w == Wait::Timeout) {
                why = QStringLiteral("connect timed out");
                close();
                // The shared time is used up, so the remaining addresses are not tried.
                break;
            }
            // A socket becomes writable when the connect has ended either way; SO_ERROR tells
            // success from failure.
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len);
            rc = err == 0 ? 0 : -1;
            if (err != 0)
                why = QString::fromLocal8Bit(std::strerror(err));
        } else if (rc != 0) {
            why = QString::fromLocal8Bit(std::strerror(errno));
        }
        if (rc == 0) {
            // A new connection starts with reading watched, whatever was set for the one before.
            watchInWaits(true);
            return true;
        }
        close();
    }
    return fail(why);
}

// Needs a connected socket. A failure frees ssl_ but leaves fd_ open, so closing the connection is
// up to the caller.
bool TLinkSocket::startTls(
    SSL_CTX* ctx, const QString& verifyName, int timeoutMs, QString* error, void* appData)
{
    certRefused_ = false;
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (fd_ < 0 || !ctx)
        return fail(QStringLiteral("not connected"));
    ERR_clear_error();
    ssl_ = SSL_new(ctx);
    if (!ssl_)
        return fail(lastSslError());
    // A write that could not finish may be repeated from a buffer at another address; without this
    // mode OpenSSL rejects such a repeat.
    SSL_set_mode(ssl_, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_set_app_data(ssl_, appData);
    // The descriptor still belongs to this object: SSL_free does not close it, close() does.
    SSL_set_fd(ssl_, fd_);
    if (!verifyName.isEmpty()) {
        const QByteArray name = verifyName.toUtf8();
        in_addr v4 {};
        in6_addr v6 {};
        if (::inet_pton(AF_INET, name.constData(), &v4) == 1
            || ::inet_pton(AF_INET6, name.constData(), &v6) == 1) {
            // An IP address is matched against the certificate's IP entries, and no server name is
            // sent, as TLS defines that for host names only. In both branches a mismatch ends the
            // handshake only if the context's verify mode asks for verification.
            X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), name.constData());
        } else {
            SSL_set1_host(ssl_, name.constData());
            SSL_set_tlsext_host_name(ssl_, name.constData());
        }
    }
    const qint64 deadline = nowMs() + timeoutMs;
    for (;;) {
        // SSL_get_error also looks at the thread's error queue, so an entry left by an earlier
        // call would pass for a failure of this one. The reads and writes below clear it for the
        // same reason.
        ERR_clear_error();
        const int rc = SSL_connect(ssl_);
        if (rc == 1)
            return true;
        const int err = SSL_get_error(ssl_, rc);
        short events = 0;
        if (err == SSL_ERROR_WANT_READ)
            events = POLLIN;
        else if (err == SSL_ERROR_WANT_WRITE)
            events = POLLOUT;
        if (events == 0) {
            // The verify result and the error text have to be fetched before SSL_free.
            certRefused_ = SSL_get_verify_result(ssl_) != X509_V_OK;
            const QString why = certRefused_ ? QStringLiteral("certificate verify failed") : lastSslError();
            SSL_free(ssl_);
            ssl_ = nullptr;
            return fail(why);
        }
        Wait w;
        do {
            w = pollFor(events, left(deadline));
        } while (w == Wait::Woken);
        if (w != Wait::Readable) {
            SSL_free(ssl_);
            ssl_ = nullptr;
            return fail(
                w == Wait::Stopped ? QStringLiteral("stopped") : QStringLiteral("handshake timed out"));
        }
    }
}

// Borrowed from the TLS connection: the caller must not free it, nor use it after close() unless
// it takes its own reference.
X509* TLinkSocket::peerCertificate() const
{
    return ssl_ ? SSL_get0_peer_certificate(ssl_) : nullptr;
}

// timeoutMs covers the whole write. On false a part may already be sent, and after a time-out or a
// stop broken_ stays unset.
bool TLinkSocket::writeAll(const QByteArray& data, int timeoutMs)
{
    if (fd_ < 0 || broken_)
        return false;
    const qint64 deadline = nowMs() + timeoutMs;
    qsizetype done = 0;
    while (done < data.size()) {
        short events = POLLOUT;
        if (ssl_) {
            ERR_clear_error();
            const int n = SSL_write(ssl_, data.constData() + done, int(data.size() - done));
            if (n > 0) {
                done += n;
                continue;
            }
            const int err = SSL_get_error(ssl_, n);
            // TLS may have to read before it can write. done has not moved, so the next round
            // offers the same bytes, as OpenSSL requires.
            if (err == SSL_ERROR_WANT_READ)
                events = POLLIN;
            else if (err != SSL_ERROR_WANT_WRITE) {
                broken_ = true;
                return false;
            }
        } else {
            const ssize_t n = ::send(fd_, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                broken_ = true;
                return false;
            }
        }
        Wait w;
        do {
            w = pollFor(events, left(deadline));
        } while (w == Wait::Woken);
        if (w != Wait::Readable)
            return false;
    }
    return true;
}

bool TLinkSocket::writeNow(const QByteArray& data)
{
    // Without TLS a short send could not be repeated whole.
    if (fd_ < 0 || broken_ || !ssl_ || data.isEmpty() || data.size() > INT_MAX)
        return false;
    ERR_clear_error();
    // Whole records or nothing: no partial writes are enabled on the connection.
    const int n = SSL_write(ssl_, data.constData(), int(data.size()));
    if (n > 0)
        return n == data.size();
    // Here OpenSSL only wants the socket to move on: the connection is still good, and the same
    // data must be offered again before any other write.
    const int err = SSL_get_error(ssl_, n);
    if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE)
        broken_ = true;
    return false;
}

// Moves up to maxBytes into rbuf_ without waiting. True means something was added, even if the
// connection broke right after, so those bytes are used before the failure shows on the next call.
bool TLinkSocket::fillFromSocket(qsizetype maxBytes)
{
    if (fd_ < 0 || broken_)
        return false;
    char buf[16384];
    qsizetype got = 0;
    while (got < maxBytes) {
        // For maxBytes 20000 the first round asks for 16384 and the second for 3616.
        const int want = int(qMin<qsizetype>(sizeof buf, maxBytes - got));
        if (ssl_) {
            ERR_clear_error();
            const int n = SSL_read(ssl_, buf, want);
            if (n > 0) {
                rbuf_.append(buf, n);
                got += n;
                // A short read drained what had arrived; asking again would only say so.
                if (n < want && !SSL_has_pending(ssl_))
                    break;
                continue;
            }
            const int err = SSL_get_error(ssl_, n);
            if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE)
                break;
            broken_ = true;
            break;
        }
        const ssize_t n = ::recv(fd_, buf, size_t(want), 0);
        if (n > 0) {
            rbuf_.append(buf, n);
            got += n;
            if (n < want)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // Zero bytes means the peer closed its side; it is treated like an error.
        broken_ = true;
        break;
    }
    return got > 0;
}

qsizetype TLinkSocket::pendingBytes() const
{
    int waiting = 0;
    // Under TLS the kernel's count is of encrypted bytes, so only what is already decrypted is
    // counted.
    if (fd_ >= 0 && !ssl_ && ::ioctl(fd_, FIONREAD, &waiting) != 0)
        waiting = 0;
    return rbuf_.size() + waiting;
}

// Appends to out. True with nothing added means no data yet; false comes only when the buffer is
// empty and the connection is gone. maxBytes limits the filling, not the hand-over: with 100 bytes
// buffered and 4096 allowed, at most 3996 are read.
bool TLinkSocket::readAvailable(QByteArray& out, qsizetype maxBytes)
{
    if (rbuf_.size() < maxBytes)
        fillFromSocket(maxBytes - rbuf_.size());
    if (rbuf_.isEmpty())
        return !broken_ && fd_ >= 0;
    out.append(rbuf_);
    rbuf_.clear();
    return true;
}

// A broken connection counts as Readable, so that the caller's next read finds out. A lock passed
// in must be held; it is released only for the sleep and is held again on return, whatever the
// result.
TLinkSocket::Wait TLinkSocket::waitReadable(
    int timeoutMs, std::unique_lock<std::mutex>* unlocked, int realCapMs)
{
    if (stop_.load())
        return Wait::Stopped;
    // Bytes the TLS layer read ahead never show on the socket again: decrypt what of them is
    // whole; the rest of a record still comes through the socket.
    if (rbuf_.isEmpty() && ssl_ && SSL_has_pending(ssl_))
        fillFromSocket(1 << 20);
    if (!rbuf_.isEmpty() || broken_)
        return Wait::Readable;
    if (fd_ < 0)
        return Wait::Error;
    // epoll lets another thread switch reading on or off with watchInWaits during the sleep; poll
    // would keep the events it started with.
    const bool watched = epollFd_ >= 0;
    if (!unlocked)
        return pollFor(POLLIN, timeoutMs, realCapMs, watched);
    unlocked->unlock();
    const Wait w = pollFor(POLLIN, timeoutMs, realCapMs, watched);
    unlocked->lock();
    return w;
}

TLinkSocket::Wait TLinkSocket::waitForMore(int timeoutMs)
{
    // The buffer holds too little and the fill before took every whole record the TLS layer
    // had: only the socket can bring more. waitReadable would see the buffer and return at once,
    // a busy loop whose time-out never came.
    return pollFor(POLLIN, timeoutMs);
}

// timeoutMs bounds each wait for more bytes, not the whole read. On failure what has arrived stays
// in rbuf_ for a later call.
bool TLinkSocket::readExact(qsizetype n, QByteArray& out, int timeoutMs)
{
    out.clear();
    while (rbuf_.size() < n) {
        // Asks only for what is missing: with n 10 and 4 bytes buffered, 6.
        if (!fillFromSocket(n - rbuf_.size())) {
            if (broken_ || fd_ < 0)
                return false;
            Wait w;
            do {
                w = waitForMore(timeoutMs);
            } while (w == Wait::Woken);
            if (w != Wait::Readable)
                return false;
        }
    }
    out = rbuf_.left(n);
    rbuf_.remove(0, n);
    return true;
}

// Reads ahead, so what follows the line stays in rbuf_: from "OK\r\nHost" the line is "OK" and
// "Host" is left. An empty line gives true with line empty.
bool TLinkSocket::readLine(QByteArray& line, int timeoutMs, int maxLen, bool* timedOut)
{
    if (timedOut)
        *timedOut = false;
    line.clear();
    qsizetype scanned = 0;
    for (;;) {
        const qsizetype lf = rbuf_.indexOf('\n', scanned);
        if (lf >= 0) {
            line = rbuf_.left(lf);
            rbuf_.remove(0, lf + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            return true;
        }
        // The next search starts at the new bytes, so a long line is not scanned again after each
        // fill.
        scanned = rbuf_.size();
        // Keeps a peer that never sends a line end from growing the buffer without bound.
        if (rbuf_.size() > maxLen)
            return false;
        if (!fillFromSocket(4096)) {
            if (broken_ || fd_ < 0)
                return false;
            Wait w;
            do {
                w = waitForMore(timeoutMs);
            } while (w == Wait::Woken);
            if (w != Wait::Readable) {
                // Lets the caller tell a silent peer from a stop or a lost connection.
                if (timedOut)
                    *timedOut = w == Wait::Timeout;
                return false;
            }
        }
    }
}

// May be called repeatedly. TLS goes first, as its closing message needs the open descriptor;
// after a fatal error OpenSSL allows no shutdown. The peer's answer is not awaited.
void TLinkSocket::close()
{
    if (ssl_) {
        ERR_clear_error();
        if (!broken_)
            SSL_shutdown(ssl_);
        SSL_free(ssl_);
        ssl_ = nullptr;
        ERR_clear_error();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

QString CertFingerprintColon(X509* cert)
{
    return FingerprintColonForm(CertFingerprintHex(cert));
}

// Pairs of digits joined by colons: "ab12ef" becomes "AB:12:EF". A SHA-256 of 64 digits gets 31
// colons, which makes the 95 characters of the configured pin.
QString FingerprintColonForm(const QString& hex)
{
    const QString upper = hex.toUpper();
    QString out;
    out.reserve(upper.size() * 3 / 2);
    for (int i = 0; i < upper.size(); i += 2) {
        if (i)
            out += QLatin1Char(':');
        out += QStringView(upper).mid(i, 2);
    }
    return out;
}

// Lower-case hex of the SHA-256 over the whole certificate; empty for a null certificate or a
// failed digest.
QString CertFingerprintHex(X509* cert)
{
    if (!cert)
        return {};
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (X509_digest(cert, EVP_sha256(), md, &len) != 1)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(md), int(len)).toHex());
}

QString CertIssuerLine(X509* cert)
{
    if (!cert)
        return {};
    // Given no buffer, OpenSSL allocates the line, so it is copied and then freed with
    // OPENSSL_free.
    char* line = X509_NAME_oneline(X509_get_issuer_name(cert), nullptr, 0);
    if (!line)
        return {};
    const QString out = QString::fromUtf8(line);
    OPENSSL_free(line);
    return out;
}

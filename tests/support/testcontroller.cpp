/*
 * Plays a controller over TLS, with handle() running once per connection on a thread of the
 * server. handle() reads lines: "*" goes to keepAlive(), which may send a status block, and a POST
 * goes to serveRequest(), which logs it and then answers. A connection is one-shot until a "setPC"
 * request makes it persistent; only then do replies leave it open and floods start. mutex_ guards
 * the pushes, logs, held starts and open descriptors, while the test's settings are atomics or
 * copied out of TGuarded.
 */
#include "support/testcontroller.h"

#include <openssl/ssl.h>

#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>

using linktest::Conn;
using linktest::kEndMarker;

// The members are built in the order of their declaration: the context needs the certificate, and
// the server, whose threads use both, comes last.
TestController::TestController(linktest::KeyCertPtr cert)
    : cert_(cert ? std::move(cert) : linktest::MakeSelfSigned(QStringLiteral("fake zarvo")))
    , ctx_(linktest::MakeServerCtx(*cert_))
    , server_(std::make_unique<linktest::Server>([this](Conn& c) { handle(c); }))
{
}

TestController::~TestController()
{
    // A thread waiting for a held start must be let go first, or it could not end when the server
    // stops. The context goes last, as connections use it until then.
    holdStarts(false);
    server_->stop();
    SSL_CTX_free(ctx_);
}

int TestController::port() const
{
    return server_->port();
}

int TestController::connections() const
{
    return server_->accepted();
}

void TestController::holdStarts(bool hold)
{
    {
        std::lock_guard lock(mutex_);
        startsHeld_ = hold;
    }
    startsReleased_.notify_all();
}

// Each keep-alive takes one block, oldest first, so two pushes need two keep-alives to go out.
void TestController::push(const QByteArray& status)
{
    std::lock_guard lock(mutex_);
    pushes_.push_back(status);
}

int TestController::pendingPushes() const
{
    std::lock_guard lock(mutex_);
    return int(pushes_.size());
}

void TestController::dropAll()
{
    std::lock_guard lock(mutex_);
    // Shutting down rather than closing makes the connection's thread see the end and leave
    // handle() by itself. Descriptors are listed only while their handle() runs.
    for (int fd : liveFds_)
        ::shutdown(fd, SHUT_RDWR);
}

QList<TestController::Request> TestController::requestLog() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

QStringList TestController::requests() const
{
    std::lock_guard lock(mutex_);
    QStringList out;
    for (const Request& r : log_)
        if (r.command != QLatin1String("setPC"))
            out << r.command + QLatin1Char('|') + QString::fromUtf8(r.body);
    return out;
}

std::vector<std::chrono::steady_clock::time_point> TestController::requestTimes() const
{
    std::lock_guard lock(mutex_);
    return requestTimes_;
}

void TestController::record(const Request& r)
{
    std::lock_guard lock(mutex_);
    log_ << r;
    // Skips the same requests as requests() does, so entry i of both lists belongs to the same
    // request.
    if (r.command != QLatin1String("setPC"))
        requestTimes_.push_back(std::chrono::steady_clock::now());
}

void TestController::handle(Conn& c)
{
    {
        std::lock_guard lock(mutex_);
        liveFds_.push_back(c.fd());
    }
    ++open_;
    // Undoes the two registrations above on whichever return ends the connection, a failed TLS
    // start included.
    struct Leave {
        TestController* t;
        int fd;
        ~Leave()
        {
            --t->open_;
            std::lock_guard lock(t->mutex_);
            t->liveFds_.erase(std::remove(t->liveFds_.begin(), t->liveFds_.end(), fd), t->liveFds_.end());
        }
    } leave {this, c.fd()};
    // A controller waits for a client that reads slowly (a flood it is busy with) however long.
    const timeval noLimit {0, 0};
    ::setsockopt(c.fd(), SOL_SOCKET, SO_SNDTIMEO, &noLimit, sizeof noLimit);
    if (!c.startTls(ctx_))
        return;
    bool persistent = false;
    // The second half of the last unsolicited block, not yet written.
    QByteArray rest;
    for (;;) {
        // The hook is fetched anew on each round, so a test can set or clear it while the
        // connection stands.
        const auto flood = persistent ? unsolicitedBlock.get() : nullptr;
        const bool flooding = flood && unsolicitedOn.load() && !silent.load();
        if (flooding) {
            const QByteArray b = "#" + flood() + kEndMarker;
            // With a block of 101 bytes, 50 go out now and 51 wait in rest; the next write sends
            // those 51 and half of the following block.
            const qsizetype half = b.size() / 2;
            if (!c.write(rest + b.left(half)))
                return;
            unsolicitedBytes += rest.size() + half;
            rest = b.mid(half);
        } else if (!rest.isEmpty()) {
            if (!c.write(rest))
                return;
            rest.clear();
        }
        // Short waits while a flood may start or stop; an idle link waits longer. A read that ran
        // out keeps what arrived of the line.
        QByteArray line;
        // Waits 0 during a flood, 20 while one is set but paused, else 1000. Running out of time
        // is no error; only a closed connection ends the loop.
        if (!c.readLine(line, flooding ? 0 : flood ? 20 : 1000)) {
            if (c.closed())
                return;
            continue;
        }
        // A block under way is ended first: nothing the controller says stands inside one.
        if (!rest.isEmpty()) {
            if (!c.write(rest))
                return;
            rest.clear();
        }
        if (line == "*") {
            keepAlive(c);
            continue;
        }
        // Lines that are neither "*" nor a POST are passed over.
        if (line.startsWith("POST ") && !serveRequest(c, line, persistent))
            return;
    }
}

void TestController::keepAlive(Conn& c)
{
    ++keepAlives_;
    QByteArray block;
    {
        std::lock_guard lock(mutex_);
        if (!pushes_.empty()) {
            block = pushes_.front();
            pushes_.pop_front();
        }
    }
    if (block.isEmpty()) {
        // Runs only when no push was waiting, and outside mutex_, so the hook may itself call
        // push() or read the log.
        if (const auto hostile = keepAliveAnswer.get())
            block = hostile();
    }
    if (!block.isEmpty() && !silent.load())
        c.write("#" + block + kEndMarker);
}

bool TestController::serveRequest(Conn& c, const QByteArray& firstLine, bool& persistent)
{
    Request r;
    if (!linktest::ReadControllerRequestRest(c, firstLine, r))
        return false;
    // Logged before silent and held starts are looked at, so a test can see a request that gets no
    // answer yet.
    record(r);
    if (silent.load())
        return true;
    if (r.command == QLatin1String("setPC")) {
        {
            std::unique_lock lock(mutex_);
            // Waiting releases mutex_, so other connections go on while this start is held.
            startsReleased_.wait(lock, [&] { return !startsHeld_; });
        }
        persistent = true;
        // By default the headers are followed by the "Persistant OK 2006001" line and NEXTCOMMAND,
        // with no Content-Length.
        QByteArray out = "HTTP/1.1 " + QByteArray::number(startStatus.load())
            + " OK\r\nServer: ZArvo Server/1.0\r\nContent-Type: text/plain\r\n\r\n";
        const QByteArray line = persistentLine.get();
        if (!line.isEmpty())
            out += line + "\r\n";
        if (sendReadyAfterStart.load())
            out += "NEXTCOMMAND";
        return c.write(out);
    }
    if (!persistent) {
        // One request per one-shot connection: it ends with the reply.
        const auto scripted = oneShotAnswer.get();
        c.write(scripted ? scripted(r) : builtReply(r, false));
        return false;
    }
    // The writer wins over persistentAnswer, and that over the built reply. If the writer closes
    // the connection, the next read in handle() notices.
    if (const auto writer = persistentWriter.get()) {
        writer(c, r);
        return true;
    }
    if (const auto scripted = persistentAnswer.get()) {
        c.writeSplit(scripted(r), splits.get());
        return true;
    }
    return c.write(builtReply(r, true));
}

// Without hooks the reply is an empty body with code 200. The hooks run on the connection's
// thread, possibly several at once, so they must guard what they share.
QByteArray TestController::builtReply(const Request& r, bool persistent) const
{
    const QString body = QString::fromUtf8(r.body);
    const auto bodyOf = answer.get();
    const auto statusOf = answerStatus.get();
    const QByteArray reply = bodyOf ? bodyOf(r.command, body) : QByteArray();
    const int code = statusOf ? statusOf(r.command, body) : 200;
    // Pictures (album art through the proxy) go out as a controller sends them: not as text.
    const QByteArray type = reply.startsWith("\x89PNG") ? "image/png"
        : reply.startsWith("\xFF\xD8")                  ? "image/jpeg"
                                                        : "text/plain";
    const QByteArray head = "HTTP/1.1 " + QByteArray::number(code) + " OK\r\nServer: ZArvo Server/1.0\r\n"
        + "Content-Type: " + type + "\r\nContent-Length: " + QByteArray::number(reply.size()) + "\r\n\r\n";
    // Content-Length counts the body alone; the end marker and NEXTCOMMAND follow it only on a
    // persistent connection.
    return persistent ? head + reply + kEndMarker + "NEXTCOMMAND" : head + reply;
}

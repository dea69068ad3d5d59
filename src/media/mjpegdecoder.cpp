/*
 * Fetches camera pictures over HTTP, directly or through a relay, and hands them decoded to
 * callbacks on the UI thread. TMJPEGDecoder decides on the UI thread when to connect, wait, retry
 * or stop. It posts a job to its TMJPEGReader, which runs one connection at a time on a shared
 * thread and answers through the UI queue. Each job has a rising serial number, by which late
 * answers of an earlier connection are dropped. Frames pass through a single slot, so a slow UI
 * gets the newest picture and no backlog. A second Connect has no effect until Disconnect is
 * called.
 */
#include "media/mjpegdecoder.h"

#include "base/clock.h"
#include "base/log.h"
#include "base/uithread.h"
#include "controller/frontdoor.h"
#include "link/httpengine.h"
#include "link/linksocket.h"
#include "link/relayhello.h"
#include "link/settings.h"
#include "media/camerajpeg.h"
#include "media/camerastreams.h"

#include <QBuffer>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QScopeGuard>

#include <openssl/rand.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Counts reader objects, not threads. A running task keeps its reader alive, so the count can stay
// above zero for a while after the component is gone.
std::atomic<int> liveReaders {0};
QMutex cnonceMutex;
// Guarded by cnonceMutex, because reader threads call it while another thread may replace it.
std::function<QString()> cnonceSource;

} // namespace

// Splits the text without decoding anything. "cam:81/live" gives host "cam", port 81 and path
// "/live"; "cam" alone gives port 80 and path "/".
TCameraAddress ParseCameraAddress(const QString& uri)
{
    TCameraAddress a;
    QString rest = uri;
    const qsizetype scheme = rest.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        rest = rest.mid(scheme + 3);
    const qsizetype at = rest.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        // Credentials count as present only when there is a colon somewhere. If the first colon
        // comes after the @ it belongs to the port, so the part before the @ is a user name with
        // no password. With no colon at all, that part is dropped.
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            a.hasCredentials = true;
            if (colon < at) {
                a.username = rest.left(colon);
                a.password = rest.mid(colon + 1, at - colon - 1);
            } else {
                a.username = rest.left(at);
            }
        }
        rest = rest.mid(at + 1);
    }
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    QString portText = QStringLiteral("80");
    // A colon after the first slash is part of the path and starts no port.
    if (colon >= 0 && (slash < 0 || colon < slash)) {
        a.host = rest.left(colon);
        portText = slash < 0 ? rest.mid(colon + 1) : rest.mid(colon + 1, slash - colon - 1);
    } else {
        a.host = slash < 0 ? rest : rest.left(slash);
    }
    a.path = slash < 0 ? QStringLiteral("/") : rest.mid(slash);
    bool ok = false;
    const int port = portText.trimmed().toInt(&ok);
    a.port = ok ? port : 80;
    return a;
}

TCameraContent CameraContentKind(const QString& contentType)
{
    // Parameters after the semicolon are cut off before comparing. The boundary named there is not
    // needed later, because readStream finds the pictures by their lengths.
    const QString t = contentType.section(QLatin1Char(';'), 0, 0).trimmed();
    if (t == QLatin1String("multipart/x-mixed-replace"))
        return TCameraContent::Stream;
    for (const char* p : {"image/jpeg", "image/jpg", "image/gif", "image/bmp", "image/png"})
        if (t == QLatin1String(p))
            return TCameraContent::Picture;
    return TCameraContent::Invalid;
}

bool IsSafeHeaderText(const QString& s)
{
    // Characters below 0x20 include carriage return and line feed, which would end a header line
    // and turn the rest of the text into a line of its own.
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('"'))
            return false;
    return true;
}

QByteArray CameraRequest(const QString& path, const QString& host, const QString& authLine)
{
    // Path and host go in unchanged, so they must have passed IsSafeHeaderText before; Connect
    // sees to that. The empty line added at the end closes the request, and the camera would wait
    // for more without it.
    QByteArray r = "GET " + path.toUtf8() + " HTTP/1.1\r\nHost: " + host.toUtf8() + "\r\n";
    if (!authLine.isEmpty())
        r += authLine.toUtf8() + "\r\n";
    r += "\r\n";
    return r;
}

void SetCameraCnonceSource(std::function<QString()> source)
{
    QMutexLocker lock(&cnonceMutex);
    cnonceSource = std::move(source);
}

QString CameraDigestCnonce()
{
    {
        QMutexLocker lock(&cnonceMutex);
        // The source runs with the mutex held, so it must not call SetCameraCnonceSource, which
        // would wait for the same mutex for ever.
        if (cnonceSource)
            return cnonceSource();
    }
    unsigned char b[16] = {};
    RAND_bytes(b, sizeof b);
    // 16 random bytes become 32 upper-case hex digits.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b), sizeof b).toHex().toUpper());
}

TMJPEGLimits& MJPEGLimits()
{
    // One set for all decoders. A job takes a copy when it is posted, so a change reaches a
    // running connection's reader only with the next job.
    static TMJPEGLimits limits;
    return limits;
}

namespace {

// Refuses a picture too large to decode by its header's size (the error set) before anything
// is decoded. scalable: decoded scaled down, never whole.
bool WithinPictureBounds(TCameraPicture& p, bool scalable, const TMJPEGLimits& limits)
{
    // One factor is widened to 64 bits before multiplying, so two large sides cannot overflow an
    // int.
    const qint64 pixels = qint64(p.source.width()) * p.source.height();
    if (p.source.width() > limits.maxPictureSide || p.source.height() > limits.maxPictureSide
        || pixels > limits.maxPicturePixels || (!scalable && pixels > limits.maxWholeDecodePixels)) {
        p.error = QStringLiteral("a picture of %1 x %2 pixels is larger than allowed")
                      .arg(p.source.width())
                      .arg(p.source.height());
        return false;
    }
    return true;
}

// The largest of the halves a JPEG decoder makes itself (1, 2, 4, 8) that keeps the picture no
// smaller than shown, so no scaling pass follows.
int JpegScaleDenominator(QSize source, QSize shown)
{
    // No display size is known until setShownSize is called; full HD stands in for it.
    if (shown.isEmpty())
        shown = QSize(1920, 1080);
    // For a source of 3840 x 2160 shown at 900 x 500, halving to 1920 x 1080 and then 960 x 540
    // still covers the display, but 480 x 270 would not, so the result is 4.
    int k = 1;
    while (k < 8 && source.width() / (2 * k) >= shown.width() && source.height() / (2 * k) >= shown.height())
        k *= 2;
    return k;
}

} // namespace

TCameraPicture DecodeCameraPicture(const QByteArray& data, QSize shown, const TMJPEGLimits& limits)
{
    TCameraPicture p;
    // A JPEG's first bytes name it. Grey and colour ones are decoded by libjpeg into 32-bit
    // pixels at once; CMYK ones and other formats go through Qt's readers.
    const bool jpeg = data.startsWith("\xFF\xD8\xFF");
    if (jpeg) {
        TJpegDecode decode(data);
        // Data that starts like a JPEG but has an unreadable header ends here and is not offered
        // to Qt's readers.
        if (!decode.readHeader()) {
            p.error = QStringLiteral("not a picture: ") + decode.error();
            return p;
        }
        if (decode.plainColours()) {
            p.source = decode.size();
            if (!WithinPictureBounds(p, true, limits))
                return p;
            p.image = decode.decode(JpegScaleDenominator(p.source, shown));
            if (p.image.isNull())
                p.error = decode.error();
            return p;
        }
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // The format is named for a JPEG; otherwise the empty name lets the reader recognise the
    // format from the data.
    QImageReader reader(&buffer, jpeg ? QByteArray("jpeg") : QByteArray());
    // The size as the header tells it, before anything is decoded.
    p.source = reader.size();
    // A format that cannot tell its size in advance is refused as well, since the bounds could not
    // be checked before decoding.
    if (p.source.isEmpty()) {
        p.error = QStringLiteral("not a picture");
        return p;
    }
    // Only a JPEG reader that supports scaled sizes counts. Others decode the whole picture first,
    // so maxWholeDecodePixels applies to them too.
    const bool scalable = reader.supportsOption(QImageIOHandler::ScaledSize)
        && reader.format().compare("jpeg", Qt::CaseInsensitive) == 0;
    if (!WithinPictureBounds(p, scalable, limits))
        return p;
    if (scalable) {
        // As libjpeg rounds its halves.
        const int k = JpegScaleDenominator(p.source, shown);
        // The division rounds up: a height of 1081 halved gives 541, not 540.
        if (k > 1)
            reader.setScaledSize(QSize((p.source.width() + k - 1) / k, (p.source.height() + k - 1) / k));
    }
    if (!reader.read(&p.image))
        p.error = reader.errorString();
    return p;
}

// ---------------------------------------------------------------------------------------------

// The reader of one component: takes one connection request at a time from the component and
// runs it to its end on a thread of the cameras' shared readers, which it holds only while a
// connection runs. Everything it tells the component goes through the UI thread's queue.
class TMJPEGReader : public std::enable_shared_from_this<TMJPEGReader> {
public:
    // Holds copies of everything a connection needs, so the reader thread does not have to touch
    // the component or its session.
    struct Job {
        // Rises with each job of a component; cancel() ends everything up to a given number.
        quint64 serial = 0;
        QString host;
        int port = 80;
        QString path;
        bool useZCS = false;
        // Stays 0 for a direct connection or when no account is current.
        quint64 accountId = 0;
        // What the relay token is fetched by.
        TLinkConfig linkConfig;
        QString username;
        QString password;
        TMJPEGLimits limits;
        // Someone listens to the info texts: the one before each picture is worth its hand-over.
        bool pictureInfo = false;
        // Addresses of this machine and the link-local network are refused unless the host is
        // one of these (the controller's).
        QStringList ownHosts;
        bool ownHost() const
        {
            return std::any_of(ownHosts.begin(), ownHosts.end(),
                [this](const QString& h) { return h.compare(host, Qt::CaseInsensitive) == 0; });
        }
    };

    TMJPEGReader(TMJPEGDecoder* owner, std::shared_ptr<TCameraStreams> streams)
        : owner_(owner)
        , streams_(std::move(streams))
    {
        liveReaders.fetch_add(1);
    }
    ~TMJPEGReader() { liveReaders.fetch_sub(1); }

    void post(Job job)
    {
        {
            std::lock_guard lock(m_);
            // A job that has not started yet is replaced by the newer one and is not reported as
            // ended.
            pending_ = std::move(job);
            // The flag keeps it to one task per reader, so two connections of the same component
            // do not run side by side.
            if (std::exchange(scheduled_, true))
                return; // the running task takes it next
        }
        // The task holds a shared pointer, so the reader outlives its component until the task
        // ends. The call is made after the lock is released, because work() takes the same mutex.
        streams_->run([self = shared_from_this()] { self->work(); });
    }

    // Ends every connection up to serial at once (UI thread; never waits for the reader).
    void cancel(quint64 serial)
    {
        std::lock_guard lock(m_);
        // Remembering the number covers a job that work() has already taken but whose socket is
        // not registered yet: runJob compares against it when it registers the socket.
        cancelUpTo_ = std::max(cancelUpTo_, serial);
        if (pending_ && pending_->serial <= serial)
            pending_.reset();
        if (socket_ && runningSerial_ <= serial)
            socket_->stop();
    }

    void terminate()
    {
        std::lock_guard lock(m_);
        terminated_ = true;
        pending_.reset();
        if (socket_)
            socket_->stop();
    }

    QImage takeFrame(quint64& serial, QSize& source)
    {
        std::lock_guard lock(frameMutex_);
        // Cleared under the same lock as the frame is taken, so a frame delivered from now on
        // posts a new call.
        framePosted_ = false;
        serial = frameSerial_;
        source = frameSource_;
        return std::exchange(frame_, QImage());
    }

    // Any thread.
    void setShown(QSize size)
    {
        // Width goes into the upper 32 bits and height into the lower ones. The reader thus loads
        // both in one step and cannot pair a new width with an old height.
        shown_.store(
            (quint64(quint32(std::max(0, size.width()))) << 32) | quint32(std::max(0, size.height())));
    }
    QSize shown() const
    {
        const quint64 v = shown_.load();
        return QSize(int(v >> 32), int(v & 0xFFFFFFFFu));
    }

    int connections() const { return connections_.load(); }

private:
    enum class Step { Continue, PictureDone, Retry, Idle, Stopped, AgainWithDigest };

    // On a reader thread: the connections asked for, until none is left.
    void work()
    {
        for (;;) {
            Job job;
            {
                std::lock_guard lock(m_);
                // The test for a job and the clearing of scheduled_ share one lock with post(). A
                // new job is therefore either seen by this loop or finds the flag cleared and
                // starts another task; it cannot be left lying.
                if (terminated_ || !pending_) {
                    scheduled_ = false;
                    return;
                }
                job = std::move(*pending_);
                pending_.reset();
            }
            const Step s = runJob(job);
            // A stopped connection is also reported as idle, since whoever stopped it wants no
            // retry.
            TMJPEGDecoder::End how = TMJPEGDecoder::End::Idle;
            if (s == Step::PictureDone)
                how = TMJPEGDecoder::End::PictureDone;
            else if (s == Step::Retry)
                how = TMJPEGDecoder::End::Retry;
            const quint64 serial = job.serial;
            toOwner([serial, how](TMJPEGDecoder* d) { d->connectionEnded(serial, how); });
        }
    }

    void toOwner(std::function<void(TMJPEGDecoder*)> f)
    {
        // The guarded pointer is tested inside the posted call, on the UI thread. Testing it here
        // would say nothing about the moment the call runs.
        PostToUiThread([owner = owner_, f = std::move(f)] {
            if (owner)
                f(owner);
        });
    }

    void fail(const Job& job, int code)
    {
        const quint64 serial = job.serial;
        toOwner([serial, code](TMJPEGDecoder* d) { d->failed(serial, code); });
    }

    void info(const Job& job, const QString& text)
    {
        const quint64 serial = job.serial;
        toOwner([serial, text](TMJPEGDecoder* d) { d->info(serial, text); });
    }

    void deliver(const Job& job, QImage frame, QSize source)
    {
        bool post = false;
        {
            std::lock_guard lock(frameMutex_);
            frame_ = std::move(frame);
            frameSource_ = source;
            frameSerial_ = job.serial;
            // At most one takeFrame call waits in the UI queue. Frames that arrive before it runs
            // overwrite the slot without posting again.
            post = !framePosted_;
            framePosted_ = true;
        }
        if (post)
            toOwner([](TMJPEGDecoder* d) { d->takeFrame(0); });
    }

    Step runJob(const Job& job)
    {
        // Lets a job open at most two connections: the second answers a Digest challenge, and a
        // further 401 counts as failed authentication.
        bool retried = false;
        for (;;) {
            TLinkSocket sock;
            {
                std::lock_guard lock(m_);
                socket_ = &sock;
                runningSerial_ = job.serial;
                // A cancel or terminate that came before the socket was registered had nothing to
                // stop, so the new socket is stopped here before it connects.
                if (terminated_ || job.serial <= cancelUpTo_)
                    sock.stop();
            }
            // Declared after the socket, so it runs before the socket is destroyed. cancel() and
            // terminate() use the pointer under the same lock and cannot meet a dead socket.
            const auto unregister = qScopeGuard([this] {
                std::lock_guard lock(m_);
                socket_ = nullptr;
            });
            const Step s = runConnection(job, sock, retried);
            if (s != Step::AgainWithDigest)
                return s;
            retried = true;
        }
    }

    // The relay's hello on a connected socket; Continue when the tunnel stands.
    Step relayHello(const Job& job, TLinkSocket& sock, const QByteArray& hello, const QString& target)
    {
        Log(QStringLiteral("HP ") + target);
        const RelayHelloResult hr
            = RunRelayHello(sock, hello, RelayHelloForm::HttpCall, job.limits.readTimeoutMs);
        if (hr.stopped)
            return Step::Stopped;
        if (!hr.answer.isEmpty())
            Log(QStringLiteral("recv: ") + QString::fromLatin1(hr.answer));
        // A hello that was given up is treated like error -2. Below, 0 lets the request go ahead,
        // -5 ends without a retry, and any other number leads to another attempt later.
        int errorNr = hr.gaveUp ? -2 : hr.errorNr;
        if (!hr.logLine.isEmpty()) {
            Log(hr.logLine);
            Log(QStringLiteral("*** E * ConnectZCS (14)"));
        } else if (hr.answer.startsWith("EC")) {
            Log(QStringLiteral("*** E * ConnectZCS (12)"));
        } else if (errorNr == -2) {
            Log(QStringLiteral("*** E * ConnectZCS (13)"));
        }
        if (errorNr == 0)
            return Step::Continue;
        Log(QStringLiteral("failed connect ZCS"));
        sock.close();
        if (errorNr == -5) {
            fail(job, kMJPEGRelayRefused);
            return Step::Idle;
        }
        fail(job, kMJPEGRelayFailed);
        return Step::Retry;
    }

    Step connectRelayed(const Job& job, TLinkSocket& sock)
    {
        // The relay resolves the address: only its text can be judged.
        if (!job.ownHost() && NamesLocalOnlyAddress(job.host)) {
            Log(QStringLiteral("Camera stream: address refused (this machine or the link-local network)"));
            return Step::Idle;
        }
        QString hash;
        // Stays -1 when the account no longer exists, so that case ends as a failed hash and is
        // tried again.
        int ec = -1;
        TzarvoSettings::RelayTarget relay;
        {
            // The account may be switched away meanwhile: it is looked up by its number and
            // held only for the hash, whose service serialises itself per account.
            const TzarvoSettings::Pin account = TzarvoSettings::pin(job.accountId);
            if (account) {
                hash = account->getNewZCSHash(job.linkConfig, false, ec);
                relay = account->relayTarget();
            }
        }
        if (ec != 0) {
            Log(QStringLiteral("Hash failed: %1").arg(ec));
            fail(job, kMJPEGRelayHashFailed);
            return Step::Retry;
        }
        Log(QStringLiteral("New hash: "));
        const QString target = RelayTarget(job.host, job.port);
        const QByteArray hello = BuildRelayHello(hash, relay.devID, relay.cliID, target);
        if (hello.isEmpty()) {
            // A target that does not fit the hello (over 100 characters) is never sent.
            Log(QStringLiteral("Camera stream: the relay cannot be told this camera's address"));
            fail(job, kMJPEGRelayFailed);
            return Step::Idle;
        }
        // What is dialled is the relay; the camera's own address travels in the hello only.
        if (!sock.connectTcp(relay.host, relay.port, job.limits.connectTimeoutMs)) {
            if (sock.stopped())
                return Step::Stopped;
            Log(QStringLiteral("failed connect ZCS"));
            fail(job, kMJPEGRelayFailed);
            return Step::Retry;
        }
        const Step s = relayHello(job, sock, hello, target);
        if (s == Step::Continue)
            Log(QStringLiteral("*** After client Connect"));
        return s;
    }

    QString authLineFor(const Job& job)
    {
        // A stored challenge takes precedence over Basic. Later connections therefore send a
        // Digest line with their first request and save the 401 round trip while the camera still
        // accepts the nonce.
        if (!challenge_.isEmpty()) {
            // The path must be the one CameraRequest sends, because it is part of what the digest
            // is computed over.
            const QString line = DigestAuthLine(challenge_, job.username, job.password, QStringLiteral("GET"),
                job.path, {}, CameraDigestCnonce());
            const TDigestChallenge c = ParseDigestChallenge(challenge_);
            // A quote or line break in a quoted field would end it early: no line at all.
            for (const QString& f : {job.username, c.realm, c.nonce, c.opaque, c.qop})
                if (!IsSafeHeaderText(f))
                    return {};
            return line;
        }
        const QString basic = BasicAuthValue(job.username, job.password);
        return basic.isEmpty() ? QString() : QStringLiteral("Authorization: Basic ") + basic;
    }

    // A line of the reply failed: which failure that is.
    Step lineFailed(const Job& job, TLinkSocket& sock, bool timedOut)
    {
        // Tested first, so that a deliberate stop is not reported to the component as a failure.
        if (sock.stopped())
            return Step::Stopped;
        if (timedOut) {
            Log(QStringLiteral("Camera stream: nothing received for %1 ms").arg(job.limits.readTimeoutMs));
            fail(job, kMJPEGStreamFailed);
        } else if (sock.isBroken() || !sock.isOpen()) {
            fail(job, kMJPEGConnectionGone);
        } else {
            fail(job, kMJPEGStreamFailed); // a line over the length limit
        }
        return Step::Retry;
    }

    Step runConnection(const Job& job, TLinkSocket& sock, bool retried)
    {
        const TMJPEGLimits& lim = job.limits;
        // Counts attempts, also failed ones; a job that answers a Digest challenge counts twice.
        connections_.fetch_add(1);
        if (job.useZCS) {
            const Step s = connectRelayed(job, sock);
            if (s != Step::Continue)
                return s;
        } else {
            if (job.host.isEmpty())
                return Step::Idle;
            // Judged on the address connected to, so a name cannot lead there either.
            if (!job.ownHost())
                sock.addressAllowed = [](quint32 a) { return !IsLocalOnlyAddress(a); };
            QString why;
            if (!sock.connectTcp(job.host, job.port, lim.connectTimeoutMs, &why)) {
                if (sock.stopped())
                    return Step::Stopped;
                // The refusal is told from other connect failures by the socket's text. It ends
                // without a retry, while a camera that cannot be reached is tried again.
                if (why == QLatin1String("address refused")) {
                    Log(QStringLiteral(
                        "Camera stream: address refused (this machine or the link-local network)"));
                    return Step::Idle;
                }
                info(job, QStringLiteral("Error: Could not connect to server"));
                return Step::Retry;
            }
        }
        info(job, QStringLiteral("Connected, sending request"));
        if (!sock.writeAll(CameraRequest(job.path, job.host, authLineFor(job)), lim.readTimeoutMs))
            return sock.stopped() ? Step::Stopped : lineFailed(job, sock, false);

        QList<QByteArray> headers;
        for (;;) {
            QByteArray line;
            bool timedOut = false;
            if (!sock.readLine(line, lim.readTimeoutMs, lim.maxLineLength, &timedOut))
                return lineFailed(job, sock, timedOut);
            if (line.isEmpty())
                break;
            // Together with the line length limit this bounds what a reply's headers can take up
            // in memory.
            if (headers.size() >= lim.maxHeaderLines) {
                fail(job, kMJPEGStreamFailed);
                return Step::Retry;
            }
            headers << line;
        }
        if (!headers.isEmpty() && headers.first().startsWith("HTTP/1")) {
            const QByteArray& first = headers.first();
            // Everything after the first space: "HTTP/1.1 401 Unauthorized" gives "401
            // Unauthorized".
            const QString status = QString::fromLatin1(first.mid(first.indexOf(' ') + 1));
            info(job, QStringLiteral("Code ") + status);
            if (status.startsWith(QLatin1String("401"))) {
                // A Digest challenge is answered once per connection request; a fresh one
                // replaces what an earlier request stored (its nonce may have gone stale).
                QString offered;
                for (const QByteArray& h : headers) {
                    // The lower-case copy serves the search only. The line is stored as received,
                    // because realm and nonce must go back letter for letter. When several Digest
                    // lines are offered, the last one is used.
                    const QByteArray low = h.toLower();
                    if (low.contains("www-authenticate") && low.contains("digest"))
                        offered = QString::fromLatin1(h);
                }
                if (!retried && !offered.isEmpty()) {
                    challenge_ = offered;
                    sock.close();
                    return Step::AgainWithDigest;
                }
                // The method goes on from here: a reply whose body is a text page fails the
                // content type check below and ends idle, so wrong credentials are not sent again
                // and again.
                fail(job, kMJPEGAuthFailed);
            }
        }
        const QString type = HeaderValue(headers, "Content-Type");
        const TCameraContent kind = CameraContentKind(type);
        if (kind == TCameraContent::Invalid) {
            info(job,
                QStringLiteral("Error: Invalid content type received from server: ")
                    + type.section(QLatin1Char(';'), 0, 0).trimmed());
            QStringList all;
            for (const QByteArray& h : headers)
                all << QString::fromLatin1(h);
            info(job, QStringLiteral("Error: ") + all.join(QLatin1Char('\n')));
            // Ends idle, so a server that sends no pictures is not asked again until the component
            // disconnects and connects anew.
            sock.close();
            return Step::Idle;
        }
        if (kind == TCameraContent::Picture) {
            bool ok = false;
            const qint64 size = HeaderValue(headers, "content-length").toLongLong(&ok);
            // The picture is read by its exact length, so a reply without one cannot be used.
            if (!ok || size <= 0) {
                info(job, QStringLiteral("Error: the picture has no length"));
                sock.close();
                return Step::Retry;
            }
            return readPicture(job, sock, size, false);
        }
        return readStream(job, sock);
    }

    // Reads part headers line by line until a blank line follows a length, then reads the picture.
    // After "--x", "Content-Type: image/jpeg", "Content-Length: 5000" and a blank line, the next
    // 5000 bytes are the picture. The boundary is not compared; it passes as an ordinary line.
    Step readStream(const Job& job, TLinkSocket& sock)
    {
        const TMJPEGLimits& lim = job.limits;
        qint64 size = 0;
        int lines = 0;
        for (;;) {
            QByteArray raw;
            bool timedOut = false;
            if (!sock.readLine(raw, lim.readTimeoutMs, lim.maxLineLength, &timedOut))
                return lineFailed(job, sock, timedOut);
            const QByteArray line = raw.trimmed().toLower();
            if (line.startsWith("content-length:")) {
                bool ok = false;
                // 15 is the length of "content-length:". A length that is unreadable, zero or
                // negative counts as none, and the blank line after it is skipped.
                size = line.mid(15).trimmed().toLongLong(&ok);
                if (!ok)
                    size = 0;
            } else if (!line.isEmpty()) {
                // Parts without a length: their data would be read as lines for ever.
                if (++lines > lim.maxPartLines) {
                    Log(QStringLiteral("Camera stream: parts without a length"));
                    fail(job, kMJPEGStreamFailed);
                    return Step::Retry;
                }
            } else if (size > 0) {
                const Step s = readPicture(job, sock, size, true);
                if (s != Step::Continue)
                    return s;
                // Each part must bring its own length. Without the reset, the line break after a
                // picture would start another read of the old size. The line count starts again
                // too, as its limit is meant per part.
                size = 0;
                lines = 0;
            }
        }
    }

    Step readPicture(const Job& job, TLinkSocket& sock, qint64 size, bool stream)
    {
        const TMJPEGLimits& lim = job.limits;
        // Checked before memory is taken for the data. The unread bytes would otherwise be parsed
        // as header lines, so the connection is closed as well.
        if (size > lim.maxPictureBytes) {
            Log(QStringLiteral("Camera stream: a picture of %1 bytes refused").arg(size));
            fail(job, kMJPEGPictureFailed);
            sock.close();
            return Step::Retry;
        }
        if (job.pictureInfo)
            info(job, QStringLiteral("Receiving frame"));
        QByteArray data;
        if (!sock.readExact(size, data, lim.readTimeoutMs)) {
            if (sock.stopped())
                return Step::Stopped;
            fail(job, kMJPEGPictureFailed);
            return Step::Retry;
        }
        // The next picture is already coming: skip this one (never decoded) to catch up.
        if (stream && sock.pendingBytes() >= lim.catchUpBytes)
            return Step::Continue;
        // The display size is read anew for each picture, so a resized view gets a fitting scale
        // from the next picture on, without reconnecting.
        TCameraPicture picture = DecodeCameraPicture(data, shown(), lim);
        if (picture.image.isNull()) {
            Log(QStringLiteral("Camera stream: ") + picture.error);
            fail(job, kMJPEGPictureFailed);
            // One picture that cannot be decoded ends the whole stream; the next attempt follows
            // after the retry delay.
            sock.close();
            return Step::Retry;
        }
        deliver(job, std::move(picture.image), picture.source);
        if (stream)
            return Step::Continue;
        sock.close();
        // A single picture ends its connection as done, and the component asks for the next one
        // after the picture interval.
        return Step::PictureDone;
    }

    const QPointer<TMJPEGDecoder> owner_;
    const std::shared_ptr<TCameraStreams> streams_;
    // Guards the job, the flags, the cancel number and the socket pointer with its serial. The
    // frame slot has a mutex of its own, so handing over a picture does not wait for these.
    std::mutex m_;
    std::optional<Job> pending_;
    // A task of the shared readers runs or waits for this reader.
    bool scheduled_ = false;
    bool terminated_ = false;
    quint64 cancelUpTo_ = 0;
    // Points to a local of runJob while a connection runs and is null otherwise; use it only with
    // m_ held.
    TLinkSocket* socket_ = nullptr;
    quint64 runningSerial_ = 0;
    std::atomic<int> connections_ {0};
    // Reader only: the Digest challenge kept for later connections.
    QString challenge_;

    std::atomic<quint64> shown_ {0};
    // Guards the four members below, which must change together so that a picture keeps its own
    // size and serial.
    std::mutex frameMutex_;
    QImage frame_;
    QSize frameSource_;
    quint64 frameSerial_ = 0;
    bool framePosted_ = false;
};

// ---------------------------------------------------------------------------------------------

TMJPEGDecoder::TMJPEGDecoder(IzarvoSession& session, std::shared_ptr<TCameraStreams> streams, QObject* owner)
    : QObject(owner)
    , session_(session)
{
    next_ = new TzTimer(this);
    next_->setSingleShot(true);
    connect(next_, &TzTimer::timeout, this, [this] { startConnection(); });
    // Must be held by a shared pointer: post() calls shared_from_this().
    thread_ = std::make_shared<TMJPEGReader>(this, std::move(streams));
}

TMJPEGDecoder::~TMJPEGDecoder()
{
    // The reader is told to end and left to do so: a stalled camera never holds up the UI.
    thread_->terminate();
}

int TMJPEGDecoder::LiveCount()
{
    return liveReaders.load();
}

int TMJPEGDecoder::connectionCount() const
{
    return thread_->connections();
}

bool TMJPEGDecoder::busy() const
{
    // Covers a running connection and the wait for the next one. It is false after an idle end,
    // although the connection is still asked for.
    return running_ || next_->isActive();
}

void TMJPEGDecoder::SetAuth(const QString& username, const QString& password)
{
    username_ = username;
    password_ = password;
    RegisterLogSecret(username);
    RegisterLogSecret(password);
    // The Basic form is registered as well, because it spells the same credentials differently.
    RegisterLogSecret(BasicAuthValue(username, password));
}

void TMJPEGDecoder::Connect(const QString& URI, bool useZCS)
{
    if (connectRequested_)
        return;
    // Set before the address is checked, so after a refused address a new Connect also needs a
    // Disconnect first.
    connectRequested_ = true;
    if (!IsHttpAddress(URI)) {
        // Spoken as http, an address of another kind would reach whatever listens there.
        Log(QStringLiteral("Camera stream: address refused (%1 is not http)")
                .arg(URI.trimmed().section(QLatin1String("://"), 0, 0).left(16)));
        return;
    }
    const TCameraAddress a = ParseCameraAddress(URI);
    if (a.hasCredentials) {
        // Credentials in an address never replace configured ones.
        if (username_.isEmpty())
            username_ = a.username;
        if (password_.isEmpty())
            password_ = a.password;
        RegisterLogSecret(a.username);
        RegisterLogSecret(a.password);
        RegisterLogSecret(BasicAuthValue(username_, password_));
    }
    if (!IsSafeHeaderText(a.host) || !IsSafeHeaderText(a.path)) {
        Log(QStringLiteral("Camera stream: address refused (line break, quote or control character)"));
        return;
    }
    host_ = a.host;
    port_ = a.port;
    path_ = a.path;
    useZCS_ = useZCS;
    const TzarvoSettings* account = session_.currentAccount();
    // The account number serves the relay only, while its own hosts are needed for direct
    // connections too.
    accountId_ = useZCS && account ? account->accountId() : 0;
    ownHosts_ = account ? account->ownHosts() : QStringList();
    // A new Connect starts with the shortest retry delay, whatever happened before.
    retryDelay_ = 0;
    framesSinceRetry_ = false;
    startConnection();
}

void TMJPEGDecoder::Disconnect()
{
    connectRequested_ = false;
    // Without this a waiting retry would stay active and busy() would remain true.
    next_->stop();
    retryDelay_ = 0;
    if (running_)
        thread_->cancel(serial_);
    // Set at once, without waiting for the reader. The late end report of the cancelled connection
    // is then ignored by connectionEnded.
    running_ = false;
}

void TMJPEGDecoder::startConnection()
{
    // Keeps it to one connection at a time and lets a timer call that comes after Disconnect do
    // nothing.
    if (!connectRequested_ || running_)
        return;
    TMJPEGReader::Job job;
    // From here on, anything still queued from earlier connections carries an older number and is
    // dropped.
    job.serial = ++serial_;
    job.host = host_;
    job.port = port_;
    job.path = path_;
    job.useZCS = useZCS_;
    job.accountId = accountId_;
    job.linkConfig = session_.linkConfig();
    job.username = username_;
    job.password = password_;
    job.limits = MJPEGLimits();
    job.ownHosts = ownHosts_;
    // Decided when the job is made: a listener set during a running stream gets the text before
    // each picture only from the next connection.
    job.pictureInfo = bool(OnMessage);
    running_ = true;
    thread_->post(std::move(job));
}

void TMJPEGDecoder::scheduleNext(int ms)
{
    next_->start(std::max(0, ms));
}

void TMJPEGDecoder::connectionEnded(quint64 serial, End how)
{
    // A report of an older or already cancelled connection must not clear the state of the one
    // running now.
    if (serial != serial_ || !running_)
        return;
    running_ = false;
    if (!connectRequested_)
        return;
    const TMJPEGLimits& lim = MJPEGLimits();
    switch (how) {
    case End::PictureDone:
        retryDelay_ = 0;
        scheduleNext(lim.pictureIntervalMs);
        break;
    case End::Retry:
        // The delay doubles up to the limit and falls back to the first value once a picture has
        // arrived. With a first delay of 1000 and a limit of 5000, failures in a row wait 1000,
        // 2000, 4000, 5000 and 5000 ms.
        retryDelay_ = framesSinceRetry_ || retryDelay_ == 0 ? lim.firstRetryMs
                                                            : std::min(retryDelay_ * 2, lim.maxRetryMs);
        framesSinceRetry_ = false;
        scheduleNext(retryDelay_);
        break;
    // Nothing is scheduled, so the component rests until Disconnect and Connect.
    case End::Idle:
        break;
    }
}

void TMJPEGDecoder::takeFrame(quint64)
{
    quint64 serial = 0;
    QSize source;
    // The number that counts is the one stored with the frame, not the method's argument, because
    // a newer frame may have replaced the one the call was posted for.
    const QImage frame = thread_->takeFrame(serial, source);
    if (frame.isNull() || serial != serial_ || !connectRequested_)
        return;
    framesSinceRetry_ = true;
    // Set before the callback, so a listener that asks for the source size gets that of the frame
    // it is given.
    sourceSize_ = source;
    if (OnFrame)
        OnFrame(this, frame);
}

void TMJPEGDecoder::setShownSize(QSize size)
{
    thread_->setShown(size);
}

void TMJPEGDecoder::failed(quint64 serial, int code)
{
    // Reports the failure only. The delay and the next attempt are left to connectionEnded, which
    // the reader posts after this.
    if (serial != serial_ || !connectRequested_)
        return;
    if (OnFailed)
        OnFailed(this, code, QStringLiteral("Decoder thread error: %1").arg(code));
}

void TMJPEGDecoder::info(quint64 serial, const QString& text)
{
    if (serial == serial_ && OnMessage)
        OnMessage(this, text);
}

/*
 * Sends one search datagram and waits on a separate thread for the first reply that parses.
 * discoveryBroadcast creates a Reader, which owns the socket, the thread and an eventfd that wakes
 * it. An accepted reply crosses to the TDiscovery object's thread as a queued call to
 * zarvoSearcherUDPRead. That call or the timeout runs stopListening, which joins the thread before
 * the descriptors close.
 */
#include "app/discovery.h"

#include "base/clock.h"
#include "base/log.h"

#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray kSearch = QByteArrayLiteral("Searching zarvos\n");
// A prefix of the two longer forms, so one startsWith test admits all three.
const QLatin1String kHere("Here I am");
const QLatin1String kHereName("Here I am - ");
const QLatin1String kHerePort("Here I am # ");
// A reply larger than this is no reply of a controller.
constexpr qint64 kMaxDatagram = 4096;

// Takes host and port in host byte order, as toIPv4Address gives them, and stores them in network
// order.
sockaddr_in inetAddress(quint32 host, quint16 port)
{
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(host);
    a.sin_port = htons(port);
    return a;
}

} // namespace

std::optional<DiscoveryReply> ParseDiscoveryReply(const QByteArray& datagram)
{
    if (datagram.size() > kMaxDatagram)
        return std::nullopt;
    const QString text = QString::fromLatin1(datagram);
    // Another device family answers the same search.
    if (text.contains(QLatin1String("Vorlig")) || !text.startsWith(kHere))
        return std::nullopt;
    // Without a newline indexOf gives -1, and left(-1) returns the whole text.
    const QString line = text.left(text.indexOf(QLatin1Char('\n')));
    DiscoveryReply r;
    if (line.startsWith(kHereName)) {
        r.name = line.mid(kHereName.size());
        return r;
    }
    if (line.startsWith(kHerePort)) {
        const QString rest = line.mid(kHerePort.size());
        const qsizetype dash = rest.indexOf(QLatin1Char('-'));
        const QString portText = dash < 0 ? rest : rest.left(dash);
        // Only the first dash separates: "2300-a-b" has the name "a-b". Without a dash the name
        // stays empty.
        if (dash >= 0)
            r.name = rest.mid(dash + 1);
        bool ok = false;
        const int port = portText.toInt(&ok);
        // A bad port rejects the whole reply; it does not fall back to the default.
        if (!ok || port < 1 || port > 65535)
            return std::nullopt;
        r.port = port;
        return r;
    }
    // Any other "Here I am": the sender's address is still worth proposing.
    return r;
}

QString DiscoveryHostText(const QHostAddress& sender)
{
    bool isV4 = false;
    const quint32 v4 = sender.toIPv4Address(&isV4);
    if (isV4)
        return QHostAddress(v4).toString();
    return sender.toString();
}

// The server's socket and the thread that reads it.
class TDiscovery::Reader {
public:
    using Found = std::function<void(const DiscoveryReply& reply, const QString& host)>;

    // At least 1, since with 0 the budget would always count as spent and run would never read.
    explicit Reader(int perSlice)
        : perSlice_(std::max(perSlice, 1))
    {
    }
    ~Reader()
    {
        // The thread must have ended before the descriptors close, or it could poll a number
        // already reused.
        stop();
        if (fd_ >= 0)
            ::close(fd_);
        if (wakeFd_ >= 0)
            ::close(wakeFd_);
    }

    // On failure the descriptors stay open until the destructor closes them.
    bool bind(const QHostAddress& address, quint16 port, QString& error)
    {
        bool isV4 = false;
        const quint32 v4 = address.toIPv4Address(&isV4);
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (!isV4 || fd_ < 0 || wakeFd_ < 0) {
            error = isV4 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("no IPv4 address");
            return false;
        }
        // Without this option the system refuses to send to a broadcast address.
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        sockaddr_in a = inetAddress(v4, port);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        // Binding to port 0 lets the system choose, so the real port is read back.
        socklen_t len = sizeof a;
        if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
        return true;
    }

    // Sends from the bound socket, so a reply to the sender's port arrives where run reads.
    void send(const QByteArray& bytes, const QHostAddress& target, quint16 port)
    {
        const sockaddr_in a = inetAddress(target.toIPv4Address(), port);
        ::sendto(
            fd_, bytes.constData(), size_t(bytes.size()), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    }

    // found is called on the new thread, not on the caller's.
    void start(Found found)
    {
        thread_ = std::thread([this, found = std::move(found)] { run(found); });
    }

    // Can be called repeatedly, and also after run has returned by itself, when the join is still
    // due. The eventfd is never read, so it stays readable and a later wait sees the stop too.
    void stop()
    {
        if (!thread_.joinable())
            return;
        const quint64 one = 1;
        [[maybe_unused]] const auto n = ::write(wakeFd_, &one, sizeof one);
        thread_.join();
    }

    quint16 port() const { return port_; }
    std::atomic<qint64> judged {0};

private:
    // Waits for the socket (or only for the stop, with socket false) at most ms (-1: no limit);
    // false once stopped.
    bool wait(bool socket, int ms)
    {
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {fd_, POLLIN, 0}};
        while (::poll(fds, socket ? 2 : 1, ms) < 0) {
            if (errno != EINTR)
                return false;
        }
        // Also true when the time ran out or only the socket is ready.
        return fds[0].revents == 0;
    }

    // With 200 per slice and 500 datagrams waiting, 200 are judged, the thread sleeps out the 100
    // ms, judges 200 more, and leaves 100 for the third slice.
    void run(const Found& found)
    {
        using Clock = std::chrono::steady_clock;
        constexpr auto kSlice = std::chrono::milliseconds(100);
        auto sliceEnd = Clock::now() + kSlice;
        int used = 0;
        for (;;) {
            if (used >= perSlice_) {
                // The budget of this slice is spent: the rest of a flood waits in (and overflows)
                // the system's buffer.
                const auto left
                    = std::chrono::duration_cast<std::chrono::milliseconds>(sliceEnd - Clock::now());
                // left is rounded down to whole milliseconds, so the loop may turn without waiting
                // during the last fraction. Only the stop is watched, as a full socket would end
                // the wait at once.
                if (left.count() > 0 && !wait(false, int(left.count())))
                    return;
            } else if (!wait(true, -1)) {
                return;
            }
            // Renewed on waking, so after a quiet spell the next datagrams get a full budget.
            if (Clock::now() >= sliceEnd) {
                sliceEnd = Clock::now() + kSlice;
                used = 0;
            }
            while (used < perSlice_) {
                // One byte above the limit, so an oversized datagram shows up as 4097 bytes and
                // the parser rejects it.
                char buf[kMaxDatagram + 1];
                sockaddr_in from {};
                socklen_t fromLen = sizeof from;
                const ssize_t n = ::recvfrom(
                    fd_, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLen);
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    break;
                }
                // Invalid datagrams use up the budget too, which is what bounds the work in a
                // flood.
                ++used;
                judged.fetch_add(1, std::memory_order_relaxed);
                const std::optional<DiscoveryReply> reply
                    = ParseDiscoveryReply(QByteArray(buf, qsizetype(n)));
                if (reply) {
                    found(*reply, DiscoveryHostText(QHostAddress(ntohl(from.sin_addr.s_addr))));
                    // One reply counts: nothing more is read.
                    return;
                }
            }
        }
    }

    int perSlice_;
    int fd_ = -1;
    int wakeFd_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
};

TDiscovery::TDiscovery(QObject* parent, DiscoveryOptions options)
    : QObject(parent)
    , options_(std::move(options))
{
}

// Defaulted here because unique_ptr needs the complete Reader to delete it; that deletion joins
// the thread.
TDiscovery::~TDiscovery() = default;

bool TDiscovery::discoveryBroadcast()
{
    if (sent_)
        return listening();
    // Set before binding, so a failed attempt is not repeated by a later call.
    sent_ = true;
    auto reader = std::make_unique<Reader>(options_.datagramsPerSlice);
    QString error;
    if (!reader->bind(options_.bindAddress, options_.bindPort, error)) {
        Log(QStringLiteral("Main.discovery: no discovery: ") + error);
        return false;
    }
    reader_ = std::move(reader);
    // Errors of the server change nothing: the run just finds no controller.
    reader_->send(kSearch, options_.target, options_.targetPort);
    // Runs on the reader's thread, so it only posts copies; the object's members are touched in
    // its own thread.
    reader_->start([this](const DiscoveryReply& reply, const QString& host) {
        QMetaObject::invokeMethod(
            this, [this, reply, host] { zarvoSearcherUDPRead(reply, host); }, Qt::QueuedConnection);
    });
    window_ = new TzTimer(this);
    window_->setSingleShot(true);
    connect(window_, &TzTimer::timeout, this, [this] {
        Log(QStringLiteral("Main.discovery: no controller answered"));
        stopListening();
    });
    window_->start(options_.listenMs);
    return true;
}

bool TDiscovery::listening() const
{
    return reader_ != nullptr;
}

quint16 TDiscovery::localPort() const
{
    return reader_ ? reader_->port() : 0;
}

qint64 TDiscovery::judged() const
{
    return reader_ ? reader_->judged.load() : judgedBefore_;
}

void TDiscovery::stopListening()
{
    if (window_)
        window_->stop();
    if (reader_) {
        reader_->stop();
        // Read after the join, when the count is final, and kept for judged() once the Reader is
        // gone.
        judgedBefore_ = reader_->judged.load();
    }
    reader_.reset();
}

void TDiscovery::zarvoSearcherUDPRead(const DiscoveryReply& reply, const QString& host)
{
    // Joins the thread and frees the port. A reply queued just before the timeout still arrives
    // here and is recorded.
    stopListening();
    if (found_)
        return;
    // Stored before the callback, so onDeviceFound can already read it through found().
    found_ = TFoundDevice {host, reply.name, reply.port};
    Log(QStringLiteral("Main.discovery: found ") + host);
    if (auto found = onDeviceFound)
        found();
}

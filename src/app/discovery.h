#pragma once
// Finding a controller on the local network: one "Searching zarvos" datagram to the broadcast
// address, and the first valid "Here I am" reply remembered for the run, so the settings window
// can fill in a new account by itself.
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TzTimer;

constexpr quint16 kDiscoveryPort = 2198;
constexpr int kDefaultControllerPort = 2199;

// A controller that answered the search.
struct TFoundDevice {
    QString host;
    QString name;
    int port = kDefaultControllerPort;
};

struct DiscoveryReply {
    QString name;
    int port = kDefaultControllerPort;
};

// One datagram read as a reply; nullopt for anything that is not a valid one (other device
// families, other datagrams, a port that is no number or outside 1-65535).
std::optional<DiscoveryReply> ParseDiscoveryReply(const QByteArray& datagram);

// The sender's address as the settings window wants it: IPv4 without the IPv6 mapping.
QString DiscoveryHostText(const QHostAddress& sender);

struct DiscoveryOptions {
    // Where the server listens; tests bind 127.0.0.1 and a free port.
    QHostAddress bindAddress = QHostAddress::AnyIPv4;
    quint16 bindPort = kDiscoveryPort;
    // Where the search goes; tests send to 127.0.0.1.
    QHostAddress target = QHostAddress::Broadcast;
    quint16 targetPort = kDiscoveryPort;
    // How long the port stays open for a reply (on the program's clock); a controller answers
    // within a moment.
    int listenMs = 10000;
    // At most this many datagrams are judged in each tenth of a second; the rest of a flood is
    // left to the system to drop.
    int datagramsPerSlice = 200;
};

// The port is open only from the search until the first valid reply or the end of the listening
// time. Datagrams are read and judged on a thread of its own under a rate bound; the UI thread
// only hears of the one reply that counts.
class TDiscovery : public QObject {
    Q_OBJECT
public:
    explicit TDiscovery(QObject* parent = nullptr, DiscoveryOptions options = {});
    ~TDiscovery() override;

    // Binds the server and sends the search once. A port already in use means no discovery
    // in this run; false then (nothing is reported to the user).
    bool discoveryBroadcast();
    bool listening() const;
    quint16 localPort() const;
    // Datagrams read and judged so far (the rate bound's count).
    qint64 judged() const;

    // The first valid reply of this run (the settings window fills a new account with it).
    const std::optional<TFoundDevice>& found() const { return found_; }
    // Each valid reply recorded (the first of the run only).
    std::function<void()> onDeviceFound;

private:
    class Reader;
    void zarvoSearcherUDPRead(const DiscoveryReply& reply, const QString& host);
    void stopListening();

    DiscoveryOptions options_;
    std::unique_ptr<Reader> reader_;
    TzTimer* window_ = nullptr;
    qint64 judgedBefore_ = 0;
    bool sent_ = false;
    std::optional<TFoundDevice> found_;
};

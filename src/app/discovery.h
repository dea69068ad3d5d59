#pragma once
// Finding a controller on the local network: one "Searching zarvos" datagram to the broadcast
// address, and the first valid "Here I am" reply remembered for the run, so the settings window
// can fill in a new account by itself.
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QUdpSocket;

// The first valid reply of this run (read by the settings window for a new account).
extern bool deviceFound;
extern QString foundDeviceHost;
extern QString foundDeviceName;
extern int foundDevicePort;

constexpr quint16 kDiscoveryPort = 2198;
constexpr int kDefaultControllerPort = 2199;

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
};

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

    // Each valid reply recorded (the first of the run only).
    std::function<void()> onDeviceFound;

private:
    void zarvoSearcherUDPRead();

    DiscoveryOptions options_;
    QUdpSocket* zarvoSearcher_ = nullptr;
    bool sent_ = false;
};

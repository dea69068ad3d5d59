#include "app/discovery.h"

#include "base/log.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

bool deviceFound = false;
QString foundDeviceHost;
QString foundDeviceName;
int foundDevicePort = kDefaultControllerPort;

namespace {

const QByteArray kSearch = QByteArrayLiteral("Searching zarvos\n");
const QLatin1String kHere("Here I am");
const QLatin1String kHereName("Here I am - ");
const QLatin1String kHerePort("Here I am # ");
// A reply larger than this is no reply of a controller.
constexpr qint64 kMaxDatagram = 4096;

} // namespace

std::optional<DiscoveryReply> ParseDiscoveryReply(const QByteArray& datagram)
{
    if (datagram.size() > kMaxDatagram)
        return std::nullopt;
    const QString text = QString::fromLatin1(datagram);
    // Another device family answers the same search.
    if (text.contains(QLatin1String("Vorlig")) || !text.startsWith(kHere))
        return std::nullopt;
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
        if (dash >= 0)
            r.name = rest.mid(dash + 1);
        bool ok = false;
        const int port = portText.toInt(&ok);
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

TDiscovery::TDiscovery(QObject* parent, DiscoveryOptions options)
    : QObject(parent)
    , options_(std::move(options))
{
}

TDiscovery::~TDiscovery() = default;

bool TDiscovery::discoveryBroadcast()
{
    if (sent_)
        return listening();
    sent_ = true;
    zarvoSearcher_ = new QUdpSocket(this);
    if (!zarvoSearcher_->bind(options_.bindAddress, options_.bindPort)) {
        Log(QStringLiteral("Main.discovery: no discovery: ") + zarvoSearcher_->errorString());
        delete zarvoSearcher_;
        zarvoSearcher_ = nullptr;
        return false;
    }
    connect(zarvoSearcher_, &QUdpSocket::readyRead, this, &TDiscovery::zarvoSearcherUDPRead);
    // Errors of the server change nothing: the run just finds no controller.
    zarvoSearcher_->writeDatagram(kSearch, options_.target, options_.targetPort);
    return true;
}

bool TDiscovery::listening() const
{
    return zarvoSearcher_ && zarvoSearcher_->state() == QAbstractSocket::BoundState;
}

quint16 TDiscovery::localPort() const
{
    return zarvoSearcher_ ? zarvoSearcher_->localPort() : 0;
}

void TDiscovery::zarvoSearcherUDPRead()
{
    while (zarvoSearcher_ && zarvoSearcher_->hasPendingDatagrams()) {
        const QNetworkDatagram d = zarvoSearcher_->receiveDatagram(kMaxDatagram + 1);
        if (deviceFound)
            continue;
        const std::optional<DiscoveryReply> reply = ParseDiscoveryReply(d.data());
        if (!reply)
            continue;
        deviceFound = true;
        foundDevicePort = reply->port;
        foundDeviceName = reply->name;
        foundDeviceHost = DiscoveryHostText(d.senderAddress());
        Log(QStringLiteral("Main.discovery: found ") + foundDeviceHost);
        if (auto found = onDeviceFound)
            found();
    }
}

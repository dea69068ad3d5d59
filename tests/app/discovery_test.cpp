#include "app/discovery.h"
#include "support/testutil.h"

#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

void forgetDevice()
{
    deviceFound = false;
    foundDeviceHost.clear();
    foundDeviceName.clear();
    foundDevicePort = kDefaultControllerPort;
}

// Loopback only: the server and the fake controller both sit on 127.0.0.1.
DiscoveryOptions loopback(quint16 targetPort)
{
    DiscoveryOptions o;
    o.bindAddress = QHostAddress::LocalHost;
    o.bindPort = 0;
    o.target = QHostAddress::LocalHost;
    o.targetPort = targetPort;
    return o;
}

} // namespace

TEST(Discovery, ReplyParsing)
{
    struct Case {
        const char* datagram;
        bool valid;
        const char* name;
        int port;
    };
    const Case cases[] = {
        {"Here I am - Kitchen", true, "Kitchen", 2199},
        {"Here I am - Kitchen\nsecond line - ignored", true, "Kitchen", 2199},
        {"Here I am - ", true, "", 2199},
        {"Here I am # 2200-Living-room", true, "Living-room", 2200},
        {"Here I am # 2200", true, "", 2200},
        {"Here I am # 2200\n# 3000-other", true, "", 2200},
        {"Here I am # 1-a", true, "a", 1},
        {"Here I am # 65535-a", true, "a", 65535},
        {"Here I am # abc-x", false, "", 0},
        {"Here I am # -x", false, "", 0},
        {"Here I am # 0-x", false, "", 0},
        {"Here I am # 65536-x", false, "", 0},
        {"Here I am # -1-x", false, "", 0},
        {"Here I am - Vorlig panel", false, "", 0},
        {"Here I am - panel\nVorlig", false, "", 0},
        {"here I am - lower case", false, "", 0},
        {"Searching zarvos\n", false, "", 0},
        {"", false, "", 0},
        {" Here I am - leading blank", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.datagram);
        const auto r = ParseDiscoveryReply(QByteArray(c.datagram));
        ASSERT_EQ(r.has_value(), c.valid);
        if (!r)
            continue;
        EXPECT_EQ(r->name, QString::fromLatin1(c.name));
        EXPECT_EQ(r->port, c.port);
    }
    // A datagram no controller sends is not read at all.
    EXPECT_FALSE(ParseDiscoveryReply("Here I am - " + QByteArray(8000, 'x')));
}

TEST(Discovery, SenderAddressWithoutIPv6Mapping)
{
    EXPECT_EQ(DiscoveryHostText(QHostAddress("::ffff:192.168.1.7")), "192.168.1.7");
    EXPECT_EQ(DiscoveryHostText(QHostAddress("127.0.0.1")), "127.0.0.1");
    EXPECT_EQ(DiscoveryHostText(QHostAddress("fe80::1")), "fe80::1");
}

TEST(Discovery, SearchGoesOutAndTheFirstValidReplyWins)
{
    forgetDevice();
    QUdpSocket controller;
    ASSERT_TRUE(controller.bind(QHostAddress::LocalHost, 0));
    TDiscovery discovery(nullptr, loopback(controller.localPort()));
    int found = 0;
    discovery.onDeviceFound = [&] { ++found; };
    ASSERT_TRUE(discovery.discoveryBroadcast());

    ASSERT_TRUE(testutil::waitUntil([&] { return controller.hasPendingDatagrams(); }));
    QHostAddress from;
    quint16 fromPort = 0;
    QByteArray search(64, 0);
    search.resize(controller.readDatagram(search.data(), search.size(), &from, &fromPort));
    EXPECT_EQ(search, QByteArray("Searching zarvos\n"));
    EXPECT_EQ(search.size(), 17);
    EXPECT_EQ(fromPort, discovery.localPort());

    // Replies of other devices and malformed replies leave nothing behind.
    controller.writeDatagram("Here I am - Vorlig", QHostAddress::LocalHost, fromPort);
    controller.writeDatagram("Here I am # abc-x", QHostAddress::LocalHost, fromPort);
    controller.writeDatagram("Here I am # 70000-x", QHostAddress::LocalHost, fromPort);
    testutil::spin(100);
    EXPECT_FALSE(deviceFound);

    controller.writeDatagram("Here I am # 2200-Living-room\n", QHostAddress::LocalHost, fromPort);
    ASSERT_TRUE(testutil::waitUntil([] { return deviceFound; }));
    controller.writeDatagram("Here I am - Kitchen", QHostAddress::LocalHost, fromPort);
    testutil::spin(100);
    EXPECT_EQ(foundDeviceHost, "127.0.0.1");
    EXPECT_EQ(foundDeviceName, "Living-room");
    EXPECT_EQ(foundDevicePort, 2200);
    EXPECT_EQ(found, 1);
    forgetDevice();
}

TEST(Discovery, PortInUseMeansNoDiscovery)
{
    forgetDevice();
    QUdpSocket other;
    ASSERT_TRUE(other.bind(QHostAddress::LocalHost, 0));
    DiscoveryOptions o = loopback(other.localPort());
    o.bindPort = other.localPort();
    TDiscovery discovery(nullptr, o);
    EXPECT_FALSE(discovery.discoveryBroadcast());
    EXPECT_FALSE(discovery.listening());
    // Asking again sends nothing more.
    EXPECT_FALSE(discovery.discoveryBroadcast());
    testutil::spin(50);
    EXPECT_FALSE(other.hasPendingDatagrams());
    EXPECT_FALSE(deviceFound);
}

// The status bus: who gets which line, in what order, and what may change while a line is on
// its way.
#include "model/statusbus.h"

#include <QStringList>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Records what its subscriptions get as "name:id=value".
struct Log {
    QStringList got;
    TStatusBus::THandler as(const char* name)
    {
        return [this, name](const QString& id, const QString& value, const QString&) {
            got << QStringLiteral("%1:%2=%3").arg(QLatin1String(name), id, value);
        };
    }
};

} // namespace

TEST(StatusBus, LinesReachTheSubscribersOfTheirIdInArrivalOrder)
{
    TStatusBus bus;
    Log log;
    auto a = bus.subscribe(TStatusChannel::S, "1/1/1", log.as("a"));
    auto b = bus.subscribe(TStatusChannel::S, "1/1/2", log.as("b"));
    auto g = bus.subscribe(TStatusChannel::G, "1/1/1", log.as("g"));
    auto all = bus.subscribeEvery(TStatusChannel::S, log.as("all"));
    auto c = bus.subscribe(TStatusChannel::S, "1/1/1", log.as("c"));
    auto photo = bus.subscribe(TStatusChannel::Photo, "1/1/2", log.as("photo"));
    bus.deliver("S 1/1/2 1.001 door open\r\nG 1/1/1 5.001 40\nS 1/1/1 1.001 1\nS 9 1.001 7\nA 7 0 x\n");
    // One line's subscribers in the order they subscribed; an "every" one among them.
    EXPECT_EQ(log.got,
        QStringList({"b:1/1/2=door", "all:1/1/2=door", "photo:1/1/2=door open", "g:1/1/1=40", "a:1/1/1=1",
            "all:1/1/1=1", "c:1/1/1=1", "all:9=7"}));
}

TEST(StatusBus, ConditionsOfALineComeBeforeItsCells)
{
    TStatusBus bus;
    Log log;
    auto cell = bus.subscribe(TStatusChannel::S, "44", log.as("cell"));
    auto photoCell = bus.subscribe(TStatusChannel::Photo, "44", log.as("photoCell"));
    auto cond = bus.subscribe(TStatusChannel::S, "44", log.as("cond"), TStatusTier::Conditions);
    auto photoCond = bus.subscribeEvery(TStatusChannel::Photo, log.as("photoCond"), TStatusTier::Conditions);
    bus.deliver("S 44 1.001 0\nS 44 1.001 1\n");
    EXPECT_EQ(log.got,
        QStringList({"cond:44=0", "photoCond:44=0", "cell:44=0", "photoCell:44=0", "cond:44=1",
            "photoCond:44=1", "cell:44=1", "photoCell:44=1"}));
}

TEST(StatusBus, KeepsTheLastValueOfEveryGroup)
{
    TStatusBus bus;
    bus.deliver("S 1/1/1 1.001 1\nG 1/1/1 5.001 40\nS 1/1/1 1.001 0\nS 1/1/2 1.001\n");
    EXPECT_EQ(bus.lastValue(TStatusKind::S, "1/1/1"), QString("0"));
    EXPECT_EQ(bus.lastValue(TStatusKind::G, "1/1/1"), QString("40"));
    EXPECT_EQ(bus.lastValue(TStatusKind::S, "1/1/2"), std::nullopt); // three tokens: no line
}

TEST(StatusBus, SubscriptionsEndWithTheirHandle)
{
    TStatusBus bus;
    Log log;
    {
        auto gone = bus.subscribe(TStatusChannel::S, "1", log.as("gone"));
        auto goneEvery = bus.subscribeEvery(TStatusChannel::G, log.as("goneEvery"));
        EXPECT_EQ(bus.subscriberCount(), 2u);
    }
    EXPECT_EQ(bus.subscriberCount(), 0u);
    auto kept = bus.subscribe(TStatusChannel::S, "1", log.as("kept"));
    TStatusSubscription moved = std::move(kept);
    EXPECT_FALSE(kept.active());
    EXPECT_TRUE(moved.active());
    bus.deliver("S 1 1.001 a\nG 1 1.001 b\n");
    EXPECT_EQ(log.got, QStringList({"kept:1=a"}));
    // Assigning over a handle ends what it held.
    moved = bus.subscribe(TStatusChannel::S, "2", log.as("two"));
    EXPECT_EQ(bus.subscriberCount(), 1u);
    bus.deliver("S 1 1.001 c\nS 2 1.001 d\n");
    EXPECT_EQ(log.got, QStringList({"kept:1=a", "two:2=d"}));
}

TEST(StatusBus, SubscribersMayComeAndGoWhileALineIsDelivered)
{
    TStatusBus bus;
    QStringList got;
    std::vector<std::unique_ptr<TStatusSubscription>> subs(3);
    // The first frees itself and the third (a value that closes their page); the second
    // subscribes a newcomer, which gets the next line, not this one.
    TStatusSubscription newcomer;
    subs[0] = std::make_unique<TStatusSubscription>(
        bus.subscribe(TStatusChannel::S, "1", [&](auto&, auto& v, auto&) {
            got << "first " + v;
            subs[0].reset();
            subs[2].reset();
        }));
    subs[1] = std::make_unique<TStatusSubscription>(
        bus.subscribe(TStatusChannel::S, "1", [&](auto&, auto& v, auto&) {
            got << "second " + v;
            if (!newcomer.active())
                newcomer = bus.subscribe(
                    TStatusChannel::S, "1", [&](auto&, auto& w, auto&) { got << "new " + w; });
        }));
    subs[2] = std::make_unique<TStatusSubscription>(
        bus.subscribe(TStatusChannel::S, "1", [&](auto&, auto& v, auto&) { got << "third " + v; }));
    bus.deliver("S 1 1.001 a\nS 1 1.001 b\n");
    EXPECT_EQ(got, QStringList({"first a", "second a", "second b", "new b"}));
    EXPECT_EQ(bus.subscriberCount(), 2u);
}

TEST(StatusBus, TheBusMayGoDuringDeliveryAndBeforeItsSubscribers)
{
    auto bus = std::make_unique<TStatusBus>();
    QStringList got;
    TStatusSubscription closer = bus->subscribe(TStatusChannel::S, "1", [&](auto&, auto& v, auto&) {
        got << "closer " + v;
        bus.reset(); // the bus's owner goes
    });
    TStatusSubscription after
        = bus->subscribe(TStatusChannel::S, "1", [&](auto&, auto& v, auto&) { got << "after " + v; });
    bus->deliver("S 1 1.001 a\n");
    EXPECT_FALSE(bus);
    EXPECT_EQ(got, QStringList({"closer a", "after a"}));
    EXPECT_FALSE(closer.active());
    closer.reset(); // handles outliving their bus end quietly
}

TEST(StatusBus, AlertsGoToTheSinkFirstWhichMayStopTheBlock)
{
    TStatusBus bus;
    Log log;
    auto cell = bus.subscribe(TStatusChannel::S, "5", log.as("cell"));
    // No sink: the lines still go.
    bus.deliver("A 7 0 x\nS 5 1.001 1\n");
    EXPECT_EQ(log.got, QStringList({"cell:5=1"}));

    std::vector<std::vector<int>> seen;
    bool goOn = true;
    auto sink = bus.setAlertSink([&](const std::vector<TAlertEvent>& a) {
        seen.emplace_back();
        for (const TAlertEvent& e : a)
            seen.back().push_back(e.alertId);
        return goOn;
    });
    bus.deliver("S 5 1.001 2\nA 7 0 x\nA1 8 0 55 2 y\nA 7 0 z\n");
    EXPECT_EQ(seen, std::vector<std::vector<int>>({{7, 8, 7}}));
    EXPECT_EQ(log.got.last(), "cell:5=2");
    bus.deliver("S 5 1.001 3\n"); // a block without alerts does not call the sink
    EXPECT_EQ(seen.size(), 1u);
    goOn = false;
    bus.deliver("S 5 1.001 4\nA 7 0 x\n");
    EXPECT_EQ(log.got.last(), "cell:5=3"); // the sink went: the block stops
    // A later sink takes the place of the first; the first ending then changes nothing.
    int second = 0;
    auto later = bus.setAlertSink([&](const std::vector<TAlertEvent>&) { return ++second, true; });
    sink.reset();
    bus.deliver("A 9 0\n");
    EXPECT_EQ(second, 1);
    EXPECT_EQ(seen.size(), 2u);
}

TEST(StatusBus, ASubscriptionOfSeveralKeysGetsALineOnceInItsOnePlace)
{
    TStatusBus bus;
    Log log;
    QStringList keyed;
    auto first = bus.subscribe(TStatusChannel::S, "1", log.as("first"));
    // Repeated keys, an id its channel also takes whole, a G id, a photo id: one record.
    const std::vector<TStatusKey> keys = {{TStatusChannel::S, "1", false}, {TStatusChannel::S, "1", false},
        {TStatusChannel::G, "1", false}, {TStatusChannel::G, "2", false}, {TStatusChannel::Photo, "3", false},
        {TStatusChannel::Photo, "", true}};
    auto many
        = bus.subscribe(keys, [&](TStatusChannel c, const QString& id, const QString& value, const QString&) {
              const char* names[] = {"S", "G", "P"};
              keyed << QStringLiteral("%1:%2=%3").arg(QLatin1String(names[int(c)]), id, value);
              log.got << "many";
          });
    auto last = bus.subscribe(TStatusChannel::S, "1", log.as("last"));
    EXPECT_EQ(bus.subscriberCount(), 3u);
    bus.deliver("S 1 1.001 a\nG 2 5.001 b\nS 3 1.001 c d\nG 9 5.001 e\n");
    EXPECT_EQ(keyed, QStringList({"S:1=a", "P:1=a", "G:2=b", "P:3=c d"}));
    EXPECT_EQ(log.got, QStringList({"first:1=a", "many", "last:1=a", "many", "many", "many"}));
    many.reset();
    EXPECT_EQ(bus.subscriberCount(), 2u);
    bus.deliver("S 1 1.001 x\nS 3 1.001 y\n");
    EXPECT_EQ(keyed.size(), 4);
    // No keys: nothing to follow, no subscription.
    EXPECT_FALSE(bus.subscribe(std::vector<TStatusKey> {}, [](auto, auto&, auto&, auto&) {}).active());
    EXPECT_EQ(bus.subscriberCount(), 2u);
}

TEST(StatusBus, HandlersSeeTheNumberOfTheBlockTheyAreIn)
{
    TStatusBus bus;
    std::vector<std::uint64_t> seen;
    auto sub = bus.subscribe(
        TStatusChannel::S, "1", [&](auto&, auto&, auto&) { seen.push_back(bus.blockNumber()); });
    const std::uint64_t before = bus.blockNumber();
    bus.deliver("S 1 1.001 a\nS 1 1.001 b\n");
    bus.deliver("S 2 1.001 a\n"); // a block for nobody still counts
    bus.deliver("S 1 1.001 c\n");
    EXPECT_EQ(seen, (std::vector<std::uint64_t> {before + 1, before + 1, before + 3}));
}

/*
 * Drives fake photo icons through RoutePhotoValue, TPhotoRouteIndex and PhotoIconPoll and checks
 * which value reaches which icon, and which reads an icon asks for. An icon's type is turned into
 * a TPhotoKind, kind and node together give its route info, and the router compares that info with
 * the incoming id and tag before it calls the icon or writes to its node. The fakes log each call
 * as text, so a test compares plain string lists. The fixture holds the routing context, whose
 * clock, connection flag and callbacks decide when energy data is fetched. Tests that reuse an
 * icon clear its log between steps, since the log otherwise keeps growing.
 */
#include "base/valuestore.h"
#include "model/pagecomponent.h"
#include "pages/cellkinds.h"
#include "pages/photoroute.h"
#include "pages/photorules.h"
#include "support/recordingbinding.h"

#include "support/testpagekit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The photo behaviour the program's kind of a type describes.
TPhotoKind routeKindOf(const QString& type)
{
    // The registry lives just for this call, so the kind is returned by value and stays usable
    // after the registry is gone.
    TzarvoCellKinds kinds;
    RegisterProgramCellKinds(kinds);
    return kinds.photo(type);
}

TPhotoPoll pollOf(
    const TzarvoPageComponent& node, const QDateTime& now, bool weatherView = false, qint64 lastCurrent = 0)
{
    // Route info is derived from the node at the moment of the call, so a test can change the
    // status group or the options and poll again without rebuilding anything.
    return PhotoIconPoll(
        PhotoRouteInfoFor(routeKindOf(node.componentType()), node), node, now, weatherView, lastCurrent);
}

// --- values ---

TEST(PhotoStatusLines, Base64IsDecodedStrictly)
{
    // The outcomes for nothing and for damage differ: an empty text decodes to empty bytes, while
    // a stray character, a space, a character after the padding or a non-ASCII letter gives
    // nullopt. A lenient decoder would skip such characters and return wrong bytes instead.
    EXPECT_EQ(PhotoDecodeBase64(QStringLiteral("aWNvblN0YXRlPTU=")), QByteArray("iconState=5"));
    EXPECT_EQ(PhotoDecodeBase64(QString()), QByteArray());
    for (const char* bad : {"aWNvb!N0", "aWNv blN0", "aWNvblN0YXRlPTU=x", "\xc3\xa9"})
        EXPECT_EQ(PhotoDecodeBase64(QString::fromUtf8(bad)), std::nullopt) << bad;
}

// --- routing ---

struct FakeIcon : IzarvoPhotoIconSink {
    explicit FakeIcon(const char* type, const QString& group = {}, const QString& extra = {})
    {
        // The kind is looked up once, from the type set just before it, so changing the node's
        // type later would leave the kind stale. Option text goes into both the parsed and the raw
        // options, which lets a rule find it in either place.
        binding.account = 4;
        node.setComponentType(QString::fromLatin1(type));
        kind = routeKindOf(node.componentType());
        node.setStatusGroup(group);
        node.setOptions(extra);
        node.setRawOptions(extra);
    }
    // Values under an account of their own.
    TRecordingBinding binding;
    // The binding is declared above the node because the node receives its address. Members are
    // built in declaration order and destroyed in reverse, so the binding outlives the node that
    // points to it.
    TzarvoPageComponent node {&binding};
    TPhotoKind kind;
    QStringList calls;
    bool pwrView = false;
    bool compact = false;
    bool first = true;

    TzarvoPageComponent* iconNode() const override { return const_cast<TzarvoPageComponent*>(&node); }
    // Read from the node at each call: the tests change nodes after making their icons.
    const TPhotoRouteInfo& routeInfo() const override
    {
        // The interface returns a reference, so the fresh result is parked in a mutable member.
        // Each call overwrites it, and a reference kept from an earlier call then shows the new
        // content.
        info = PhotoRouteInfoFor(kind, node);
        return info;
    }
    mutable TPhotoRouteInfo info;
    void setOnOff(bool on) override { calls << QStringLiteral("onoff %1").arg(on); }
    void setOnOff2(bool on, int nr) override { calls << QStringLiteral("onoff2 %1 %2").arg(on).arg(nr); }
    void setDimTo(int v) override { calls << QStringLiteral("dim %1").arg(v); }
    void setFValue(double v) override { calls << QStringLiteral("f %1").arg(v); }
    void setIValue(int v, int tag) override { calls << QStringLiteral("i %1 %2").arg(v).arg(tag); }
    void setStringValue(const QString& s) override { calls << QStringLiteral("s ") + s; }
    // The return value tells the router whether the icon took the text as an embedded view. With
    // the flag off nothing is logged and the answer is false, so the fake behaves like an ordinary
    // icon.
    bool pwrOverviewValue(const QString& v) override
    {
        if (pwrView)
            calls << QStringLiteral("pwrview ") + v;
        return pwrView;
    }
    bool sonosCompactValue(const QString& v) override
    {
        if (compact)
            calls << QStringLiteral("compact ") + v;
        return compact;
    }
    // This flag is state that the router both reads and writes: the energy test sees it turn false
    // after a fetch while connected and true again after one without a connection.
    bool firstTime() const override { return first; }
    void setFirstTime(bool f) override { first = f; }
};

class PhotoRouteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setNow(QDateTime(QDate(2024, 5, 6), QTime(12, 0), Qt::LocalTime));
        ctx.connected = true;
        // Fetches are recorded instead of sent. The list grows over the whole test, so a test that
        // counts a second phase clears it first.
        ctx.getPWRjson = [this](TzarvoPageComponent* n, quint64 sid) { pwr.push_back({n, sid}); };
    }
    // The time is held twice, as a date-time and as a day number, and both must move together. The
    // day number is taken from the library's own context builder, so the two conversions cannot
    // drift apart.
    void setNow(const QDateTime& t)
    {
        ctx.now = t;
        ctx.nowDays = PhotoRouteContextAt(t).nowDays;
    }

    // What a pushed status line does: tried with the tags 0, 1 and 2.
    void push(const QList<IzarvoPhotoIconSink*>& icons, const QString& id, const QString& value)
    {
        // An icon logs one entry for each tag its rule accepts. A single entry after a push
        // therefore shows that two of the three tags were ignored, while an icon row, which does
        // not look at the tag, logs its calls three times.
        for (int tag = 0; tag <= 2; ++tag)
            RoutePhotoValue(icons, id, value, tag, ctx);
    }

    TPhotoRouteContext ctx;
    std::vector<std::pair<TzarvoPageComponent*, quint64>> pwr;
};

TEST_F(PhotoRouteTest, EachTypeTakesItsValueByItsOwnRule)
{
    // Five icons share one address and a sixth has another, so one push shows the separate rules
    // and also that a foreign address changes nothing. For 57 the switch goes off, since it is not
    // 1, while the dimmer goes on and gets the level 57 as well.
    FakeIcon sw("switch", QStringLiteral("1/2/3"));
    FakeIcon dim("dimmer", QStringLiteral("1/2/3"));
    FakeIcon temp("tempc", QStringLiteral("1/2/3"));
    FakeIcon clock("time", QStringLiteral("1/2/3"));
    FakeIcon flex("flextext", QStringLiteral("1/2/3"));
    FakeIcon other("switch", QStringLiteral("9/9/9"));
    push({&sw, &dim, &temp, &clock, &flex, &other}, QStringLiteral("1/2/3"), QStringLiteral("57"));
    EXPECT_EQ(sw.calls, QStringList {"onoff 0"});
    EXPECT_EQ(dim.calls, (QStringList {"onoff 1", "dim 57"}));
    // The dimmer's level is also kept in its node, not just sent to the icon.
    EXPECT_DOUBLE_EQ(dim.node.currentFValue(), 57);
    EXPECT_EQ(temp.calls, QStringList {"f 57"});
    EXPECT_EQ(clock.calls, QStringList {"i 57 0"});
    EXPECT_EQ(flex.calls, QStringList {"s 57"});
    EXPECT_TRUE(other.calls.isEmpty());

    sw.calls.clear();
    push({&sw}, QStringLiteral("1/2/3"), QStringLiteral("1"));
    EXPECT_EQ(sw.calls, QStringList {"onoff 1"});
    // Unreadable numbers fall back to their defaults.
    temp.calls.clear();
    push({&temp}, QStringLiteral("1/2/3"), QStringLiteral("warm"));
    EXPECT_EQ(temp.calls, QStringList {"f 0"});
}

TEST_F(PhotoRouteTest, SetPointActualValueGoesToTheNodeOnly)
{
    // The status group carries the set-point and the ct option the measured value. A value for ct
    // ends up in the node's second value without an icon call, so the picture shown for the
    // set-point stays as it is.
    FakeIcon tc("tempcontrol", QStringLiteral("1/2/3"), QStringLiteral("ct=1/2/4"));
    push({&tc}, QStringLiteral("1/2/4"), QStringLiteral("20"));
    EXPECT_TRUE(tc.calls.isEmpty());
    EXPECT_DOUBLE_EQ(tc.node.currentFValue2(), 20);
    push({&tc}, QStringLiteral("1/2/3"), QStringLiteral("21.5"));
    EXPECT_EQ(tc.calls, QStringList {"f 21.5"});
    // A read reply of the set-point with tag 1 does not touch the actual value.
    tc.calls.clear();
    RoutePhotoValue({&tc}, QStringLiteral("1/2/3"), QStringLiteral("19"), 1, ctx);
    EXPECT_TRUE(tc.calls.isEmpty());
    EXPECT_DOUBLE_EQ(tc.node.currentFValue2(), 20);
}

TEST_F(PhotoRouteTest, RgbChannelsByTag)
{
    FakeIcon rgb("rgb", QStringLiteral("5/5/5"), QStringLiteral("RSt=1/1/1,GSt=1/1/2,BSt=1/1/3"));
    // Each colour channel has an address and a tag of its own: red 0, blue 2. Pushing red with
    // three tags logs one call, and the tag is passed on so that the icon knows which channel
    // changed.
    push({&rgb}, QStringLiteral("1/1/1"), QStringLiteral("255"));
    EXPECT_EQ(rgb.calls, QStringList {"i 255 0"});
    rgb.calls.clear();
    RoutePhotoValue({&rgb}, QStringLiteral("1/1/3"), QStringLiteral("7"), 2, ctx);
    // The address is blue's but the tag is not, so the 8 is dropped and the 7 sent with tag 2
    // stays the only entry.
    RoutePhotoValue({&rgb}, QStringLiteral("1/1/3"), QStringLiteral("8"), 1, ctx);
    EXPECT_EQ(rgb.calls, QStringList {"i 7 2"});
}

TEST_F(PhotoRouteTest, ThermostatStatusIsBase64KeyValues)
{
    FakeIcon rtc("rtc", QStringLiteral("x"));
    // The thermostat is addressed by "rtc" plus its node value, here rtc3. Its status group is set
    // to x to show that the group plays no part in the match.
    rtc.node.setNodeValue(QStringLiteral("3"));
    const QString payload = QString::fromLatin1(QByteArray("mode=1,iconState=5,heatCoolState=-1").toBase64());
    RoutePhotoValue({&rtc}, QStringLiteral("rtc3"), payload, 0, ctx);
    // Two keys of the decoded text become icon calls, iconState with tag 99 and heatCoolState with
    // tag 98. The mode key makes no call, but the whole decoded text is stored in the node.
    EXPECT_EQ(rtc.calls, (QStringList {"i 5 99", "i -1 98"}));
    EXPECT_EQ(rtc.node.sValue1(), QStringLiteral("mode=1,iconState=5,heatCoolState=-1"));

    rtc.calls.clear();
    // Damaged Base64 and another thermostat's id must leave the icon and the stored text alone, so
    // the text from the first message is still there afterwards.
    RoutePhotoValue({&rtc}, QStringLiteral("rtc3"), QStringLiteral("!!notbase64"), 0, ctx);
    RoutePhotoValue({&rtc}, QStringLiteral("rtc4"), payload, 0, ctx);
    EXPECT_TRUE(rtc.calls.isEmpty());
    EXPECT_EQ(rtc.node.sValue1(), QStringLiteral("mode=1,iconState=5,heatCoolState=-1"));
    // A key without a number shows state 1.
    RoutePhotoValue(
        {&rtc}, QStringLiteral("rtc3"), QString::fromLatin1(QByteArray("iconState=?").toBase64()), 0, ctx);
    EXPECT_EQ(rtc.calls, QStringList {"i 1 99"});
}

TEST_F(PhotoRouteTest, IconRowItemsCompareByTheirKind)
{
    // Each item names an address, a comparison, a limit and a number kind, and the first number of
    // its icim option comes back as the second argument of onoff2. For the value 2, item 0 equals
    // its limit and goes on, item 1 with limit 2.5 goes off. The third item listens to the same
    // address with gt and makes no call.
    FakeIcon row("iconrow", {},
        QStringLiteral("nroficons=3,icon0stat=1/1/1-eq-2-i,icon0icim=12-0-0,icon1stat=1/1/1-eq-2.5-f,"
                       "icon1icim=13-0-0,icon2stat=1/1/1-gt-2-i,icon2icim=14-0-0"));
    push({&row}, QStringLiteral("1/1/1"), QStringLiteral("2"));
    EXPECT_EQ(row.calls,
        (QStringList {
            "onoff2 1 12", "onoff2 0 13", "onoff2 1 12", "onoff2 0 13", "onoff2 1 12", "onoff2 0 13"}));
    row.calls.clear();
    RoutePhotoValue({&row}, QStringLiteral("1/1/1"), QStringLiteral("2.5"), 0, ctx);
    // With 2.5 the results swap. The integer item does not cut 2.5 down to 2, or it would have
    // stayed on.
    EXPECT_EQ(row.calls, (QStringList {"onoff2 0 12", "onoff2 1 13"}));
}

TEST_F(PhotoRouteTest, AnIconRowWithADamagedCountRoutesItsConfiguredIcons)
{
    // The count is the largest 32-bit integer while one item is configured. The walk must be
    // bounded by something other than the count, or this test would practically never end; the one
    // real item still gets its value.
    FakeIcon row(
        "iconrow", {}, QStringLiteral("nroficons=2147483647,icon0stat=1/1/1-eq-2-i,icon0icim=12-0-0"));
    RoutePhotoValue({&row}, QStringLiteral("1/1/1"), QStringLiteral("2"), 0, ctx);
    EXPECT_EQ(row.calls, (QStringList {"onoff2 1 12"}));
}

TEST_F(PhotoRouteTest, ChargingStationStoresItsTextUnderItsId)
{
    FakeIcon ch("ocppcharger", QStringLiteral("7"));
    push({&ch}, ChargerStatusId(7), QStringLiteral("{\"s\":1}"));
    EXPECT_EQ(ch.node.currentSValue(), QStringLiteral("{\"s\":1}"));
    // A group that is not a number gives the charger no id at all, so even an incoming id with the
    // very same text is not stored.
    FakeIcon notNumber("ocppcharger", QStringLiteral("x"));
    push({&notNumber}, QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_TRUE(notNumber.node.currentSValue().isEmpty());
}

TEST_F(PhotoRouteTest, EnergyElementIsFetchedAtMostEveryHalfHourWhileConnected)
{
    FakeIcon el("pwrelement", QStringLiteral("42"));
    // The node's value doubles as the time of the last fetch in days, and 0 means long ago. The
    // first of the three tries fetches and stores the current time, which blocks the other two,
    // hence one fetch. The id and value pushed do not matter, since an unrelated address triggers
    // the later fetches too.
    el.node.setCurrentFValue(0);
    push({&el}, QStringLiteral("1/2/3"), QStringLiteral("1"));
    ASSERT_EQ(pwr.size(), 1u);
    EXPECT_EQ(pwr[0].second, 42u);
    EXPECT_FALSE(el.first);
    setNow(ctx.now.addSecs(60));
    push({&el}, QStringLiteral("9/9/9"), QStringLiteral("0"));
    EXPECT_EQ(pwr.size(), 1u);
    // The clock steps add up: 60 s after the first fetch nothing happens, and 60 + 1800 = 1860 s
    // after it the half hour is over, so one more fetch follows.
    setNow(ctx.now.addSecs(1800));
    push({&el}, QStringLiteral("9/9/9"), QStringLiteral("0"));
    EXPECT_EQ(pwr.size(), 2u);

    // Once a fetch found no connection, every try fetches again.
    pwr.clear();
    ctx.connected = false;
    setNow(ctx.now.addSecs(1801));
    push({&el}, QStringLiteral("9/9/9"), QStringLiteral("0"));
    EXPECT_EQ(pwr.size(), 3u);
    EXPECT_TRUE(el.first);
    // Without a connection the stored time goes back to 0, so the next try is due at once. That is
    // why one push counts three fetches and a second push brings the total to six.
    EXPECT_DOUBLE_EQ(el.node.currentFValue(), 0);
    push({&el}, QStringLiteral("9/9/9"), QStringLiteral("0"));
    EXPECT_EQ(pwr.size(), 6u);
}

TEST_F(PhotoRouteTest, EnergyOverviewTakesItsDataOnly)
{
    FakeIcon view("pwrelement", QStringLiteral("0"));
    // A status group of 0 marks the overview of all elements. It accepts its id with or without
    // the cid prefix and hands the text on still encoded; a normal address gives it nothing and
    // starts no fetch.
    view.pwrView = true;
    RoutePhotoValue({&view}, QStringLiteral("cid844424930131972"), QStringLiteral("e30="), 0, ctx);
    RoutePhotoValue({&view}, QStringLiteral("844424930131972"), QStringLiteral("e31="), 0, ctx);
    RoutePhotoValue({&view}, QStringLiteral("1/2/3"), QStringLiteral("e32="), 0, ctx);
    EXPECT_EQ(view.calls, (QStringList {"pwrview e30=", "pwrview e31="}));
    EXPECT_TRUE(pwr.empty());
}

TEST_F(PhotoRouteTest, SonosStatusReachesThePlayerDecodedAndTheCompactPlayerAsItCame)
{
    QStringList player;
    ctx.playerJson = [&](const QString& j) { player << j; };
    FakeIcon s("sonos", {}, QStringLiteral("udn=RINCON_1,compactplayer=1"));
    // The two receivers want different forms of one message: the player callback gets decoded
    // JSON, the compact view the Base64 text unchanged.
    s.compact = true;
    const QString v = QString::fromLatin1(QByteArray("{\"a\":1}").toBase64());
    RoutePhotoValue({&s}, QStringLiteral("sonos-RINCON_1"), v, 0, ctx);
    EXPECT_EQ(player, QStringList {"{\"a\":1}"});
    EXPECT_EQ(s.calls, QStringList {"compact " + v});

    // Ids of the player's own service and damaged Base64 are dropped.
    RoutePhotoValue({&s}, QStringLiteral("UPNPuuid:RINCON_1"), v, 0, ctx);
    RoutePhotoValue({&s}, QStringLiteral("sonos-RINCON_1"), QStringLiteral("e30=@"), 0, ctx);
    RoutePhotoValue({&s}, QStringLiteral("sonos-RINCON_2"), v, 0, ctx);
    EXPECT_EQ(player.size(), 1);
    EXPECT_EQ(s.calls.size(), 1);
}

TEST_F(PhotoRouteTest, IndexRoutesAsTheFullScanDoes)
{
    // Two identical sets of icons: one routed by scanning every icon, one through the index.
    auto makeSet = [] {
        // The icons are held by pointer because the lists below store their addresses and each
        // node points into its own icon, so an icon must not move when the vector grows. The order
        // matters as well: position 5 has to be the energy element, which is prepared by index
        // further down.
        std::vector<std::unique_ptr<FakeIcon>> v;
        v.push_back(std::make_unique<FakeIcon>("switch", QStringLiteral("1/1/1")));
        v.push_back(std::make_unique<FakeIcon>("dimmer", QStringLiteral("1/1/1")));
        v.push_back(
            std::make_unique<FakeIcon>("tempcontrol", QStringLiteral("1/1/2"), QStringLiteral("ct=1/1/1")));
        v.push_back(
            std::make_unique<FakeIcon>("rgb", QString(), QStringLiteral("RSt=1/1/1,GSt=1/1/2,BSt=1/1/3")));
        v.push_back(std::make_unique<FakeIcon>("iconrow", QString(),
            QStringLiteral("nroficons=2,icon0stat=1/1/3-eq-1-i,icon0icim=4-0-0,"
                           "icon1stat=1/1/1-eq-0-i,icon1icim=5-0-0")));
        v.push_back(std::make_unique<FakeIcon>("pwrelement", QStringLiteral("77")));
        v.push_back(std::make_unique<FakeIcon>("sonos", QString(), QStringLiteral("udn=R1,compactplayer=1")));
        v.back()->compact = true;
        v.push_back(std::make_unique<FakeIcon>("flextext", QStringLiteral("1/1/3")));
        v.push_back(std::make_unique<FakeIcon>("switch", QStringLiteral("1/1/3")));
        return v;
    };
    const QString b64 = QString::fromLatin1(QByteArray("{}").toBase64());
    // The steps cover shared addresses, tags that match for some icons but not others, a Sonos id
    // with the name in the middle, and 9/9/9, which no icon has.
    const std::vector<std::tuple<QString, QString, int>> values
        = {{"1/1/1", "1", 0}, {"1/1/1", "0", 1}, {"1/1/2", "7", 1}, {"1/1/3", "1", 2}, {"1/1/3", "1", 0},
            {"x-R1-y", b64, 0}, {"9/9/9", "3", 0}, {"1/1/1", "0", 0}};
    // One string is built per icon, so a value that reaches the wrong icon shows up. The order of
    // calls within an icon is compared, the order between icons is not.
    auto calls = [](const std::vector<std::unique_ptr<FakeIcon>>& v) {
        QStringList all;
        for (const auto& i : v)
            all << i->calls.join(u';');
        return all;
    };
    auto scanned = makeSet();
    QList<IzarvoPhotoIconSink*> a;
    for (auto& i : scanned)
        a << i.get();
    scanned[5]->node.setCurrentFValue(0);
    for (const auto& [id, v, tag] : values)
        RoutePhotoValue(a, id, v, tag, ctx);
    // The count is saved before the list is cleared, since both runs record into the same fixture.
    const size_t scannedFetches = pwr.size();

    auto indexed = makeSet();
    QList<IzarvoPhotoIconSink*> b;
    for (auto& i : indexed)
        b << i.get();
    indexed[5]->node.setCurrentFValue(0);
    pwr.clear();
    TPhotoRouteIndex index;
    // The index is built once from the complete list, before anything is routed through it.
    index.build(b);
    for (const auto& [id, v, tag] : values)
        index.route(id, v, tag, ctx);
    EXPECT_EQ(calls(indexed), calls(scanned));
    EXPECT_EQ(pwr.size(), scannedFetches);
    // Two runs that route nothing would also compare equal, so this makes sure that something was
    // logged.
    EXPECT_FALSE(calls(indexed).join(QString()).isEmpty());
}

// --- polling ---

TEST_F(PhotoRouteTest, ReadsOfEveryIconType)
{
    auto n
        = [](const char* type, const QString& group, const QString& extra = {}, const QString& value = {}) {
              auto p = std::make_unique<TzarvoPageComponent>();
              p->setComponentType(QString::fromLatin1(type));
              p->setStatusGroup(group);
              p->setOptions(extra);
              p->setRawOptions(extra);
              p->setNodeValue(value);
              return p;
          };
    using R = std::vector<TPhotoRead>;
    // A case owns its node through a unique_ptr and cannot be copied, which is why the cases are
    // pushed one by one instead of being written as a list.
    struct Case {
        std::unique_ptr<TzarvoPageComponent> node;
        R want;
    };
    std::vector<Case> cases;
    for (const char* t : {"switch", "dimmer", "tempc", "humid", "press", "inten", "wind", "freevalue", "time",
             "flextext", "albumcover"})
        cases.push_back({n(t, QStringLiteral("1/2/3")), R {{"1/2/3", 0}}});
    cases.push_back({n("sonos", "x", QStringLiteral("udn=RINCON_9")), R {{"sonosext-RINCON_9", 0}}});
    cases.push_back({n("sonos", "x"), R {}});
    cases.push_back({n("pwrelement", "0"), R {{"cid844424930131972", 0}}});
    cases.push_back({n("ocppcharger", "7"), R {{ChargerStatusId(7), 0}}});
    cases.push_back({n("ocppcharger", "0"), R {}});
    cases.push_back({n("ocppcharger", "abc"), R {}});
    // The tag of a read says what the answer is for: 0 the set-point, 1 the measured value. An
    // address of 0 counts as not set, so ct=0 adds no read. In the rgb case green is left out the
    // same way and blue still keeps tag 2 instead of moving up.
    cases.push_back({n("tempcontrol", "1/2/3", QStringLiteral("ct=1/2/4")), R {{"1/2/3", 0}, {"1/2/4", 1}}});
    cases.push_back({n("freecontrol", "1/2/3", QStringLiteral("ct=0")), R {{"1/2/3", 0}}});
    cases.push_back(
        {n("rgb", "", QStringLiteral("RSt=1/1/1,GSt=0,BSt=1/1/3")), R {{"1/1/1", 0}, {"1/1/3", 2}}});
    cases.push_back({n("rtc", "", {}, QStringLiteral("12")), R {{"rtc12", 0}}});
    cases.push_back({n("rtc", "1/1/1"), R {}});
    // Item 1 has no address and item 2 lacks the number kind at its end, so both are skipped and
    // one read remains.
    cases.push_back(
        {n("iconrow", "",
             QStringLiteral("nroficons=3,icon0stat=1/1/1-eq-2-i,icon1stat=-eq-2-i,icon2stat=1/1/5-eq-2")),
            R {{"1/1/1", 0}}});
    cases.push_back(
        {n("iconrow", "", QStringLiteral("nroficons=2,icon0stat=2/2/2-eq-1-i,icon1stat=2/2/3-eq-1-f")),
            R {{"2/2/2", 0}, {"2/2/3", 1}}});
    // A damaged count walks only as far as the option text could configure.
    cases.push_back(
        {n("iconrow", "",
             QStringLiteral("nroficons=2000000000,icon0stat=2/2/2-eq-1-i,icon1stat=2/2/3-eq-1-f")),
            R {{"2/2/2", 0}, {"2/2/3", 1}}});
    for (const char* t : {"camera", "graph", "text", "url", "page", "staticimage"})
        cases.push_back({n(t, "1/2/3"), R {}});
    for (const Case& c : cases) {
        const TPhotoPoll p = pollOf(*c.node, ctx.now);
        EXPECT_EQ(p.reads, c.want) << c.node->componentType().toStdString() << " "
                                   << c.node->options().toStdString();
        EXPECT_FALSE(p.fetchPWR);
    }
}

TEST_F(PhotoRouteTest, WeatherAndEnergyElementPollsDependOnTime)
{
    auto w = std::make_unique<TzarvoPageComponent>();
    w->setComponentType(QStringLiteral("weatherinfo"));
    w->setStatusGroup(QStringLiteral("wx"));
    const qint64 now = ctx.now.toSecsSinceEpoch();
    // Weather is read while its view is showing and once enough time has passed: 100 s since the
    // last reading is too soon, 180 s is enough, and 0 counts as never read.
    EXPECT_TRUE(pollOf(*w, ctx.now, false, 0).reads.empty());
    EXPECT_TRUE(pollOf(*w, ctx.now, true, now - 100).reads.empty());
    EXPECT_EQ(pollOf(*w, ctx.now, true, now - 180).reads, (std::vector<TPhotoRead> {{"wx", 0}}));
    EXPECT_EQ(pollOf(*w, ctx.now, true, 0).reads.size(), 1u);

    auto e = std::make_unique<TzarvoPageComponent>();
    e->setComponentType(QStringLiteral("pwrelement"));
    e->setStatusGroup(QStringLiteral("42"));
    // The ages 1700 s and 1900 s lie on either side of the half hour. When it is due, the element
    // asks for a fetch with its group number as the id; it does not ask for a normal read.
    e->setCurrentFValue(DateTimeToDays(ctx.now.addSecs(-1700)));
    TPhotoPoll p = pollOf(*e, ctx.now);
    EXPECT_FALSE(p.fetchPWR);
    EXPECT_TRUE(p.reads.empty());
    e->setCurrentFValue(DateTimeToDays(ctx.now.addSecs(-1900)));
    p = pollOf(*e, ctx.now);
    EXPECT_TRUE(p.fetchPWR);
    EXPECT_EQ(p.sid, 42u);
}

} // namespace

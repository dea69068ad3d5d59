// The statistics of the charts: the reply reader, the rule of when a series fetches again, and
// the series and registry against the front door, on the manual clock.
#include "base/clock.h"
#include "base/modulestate.h"
#include "media/statistics.h"
#include "support/fakecontroller.h"
#include "support/testpagekit.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

QByteArray reply(int vtype, qint64 timedif, const QByteArray& points, int type = 10)
{
    return "<statgroup>\n<id>89</id>\n<vid>566</vid>\n<vtype>" + QByteArray::number(vtype)
        + "</vtype>\n<type>" + QByteArray::number(type) + "</type>\n<timedif>" + QByteArray::number(timedif)
        + "</timedif>\n<data>" + points + "</data></statgroup>";
}

QByteArray point(qint64 time, const char* mean, const char* min, const char* max, const char* total = nullptr)
{
    QByteArray p = "<dpoint><time>" + QByteArray::number(time) + "</time><mean>" + mean + "</mean><min>" + min
        + "</min><max>" + max + "</max>";
    if (total)
        p += QByteArray("<total>") + total + "</total>";
    return p + "</dpoint>";
}

} // namespace

TEST(StatisticsReply, ReadsPointsAndHeaderInDocumentOrder)
{
    struct Case {
        const char* what;
        QByteArray xml;
        TStatisticsHeader before;
        std::vector<Tfdat> points;
        double min, max;
    };
    const Case cases[] = {
        {"the controller's sample: timedif added, no time zone",
            reply(2, 7200, point(1368513900, "9.120000", "9.120000", "9.120000")), {},
            {{1368521100, 9.12, 9.12, 9.12, 0}}, 9.12, 9.12},
        {"a comma as decimal mark", reply(2, 0, point(100, "9,12", "8,5", "10,25")), {},
            {{100, 9.12, 10.25, 8.5, 0}}, 8.5, 10.25},
        {"integer statistics", reply(1, -100, point(1000, "12", "7", "20", "99")), {}, {{900, 12, 20, 7, 99}},
            7, 20},
        {"integer statistics take no fractions", reply(1, 0, point(1, "9.5", "3", "x")), {},
            {{1, 0, 0, 3, 0}}, 0, 3},
        {"vtype 3 gives no points", reply(3, 0, point(1, "1", "1", "1")), {}, {}, 999, 0},
        {"no vtype, none before: no points",
            "<statgroup><data>" + point(1, "1", "1", "1") + "</data></statgroup>", {}, {}, 999, 0},
        {"no vtype in this reply: the last reply's",
            "<statgroup><data>" + point(5, "1", "1", "1") + "</data></statgroup>", {0, 0, 2, 10, 3},
            {{8, 1, 1, 1, 0}}, 1, 1},
        {"timedif after the data: the previous one",
            "<statgroup><vtype>2</vtype><data>" + point(10, "1", "1", "1")
                + "</data><timedif>500</timedif></statgroup>",
            {0, 0, 0, 0, 7}, {{17, 1, 1, 1, 0}}, 1, 1},
        {"a point without time keeps the date 0",
            "<statgroup><vtype>2</vtype><timedif>3</timedif><data><dpoint><mean>4</mean></dpoint></data></"
            "statgroup>",
            {}, {{3, 4, 0, 0, 0}}, 0, 4},
        {"values all above 999 keep their own extremes",
            reply(2, 0, point(1, "1013.2", "1012.8", "1013.9") + point(2, "1020.5", "1019", "1021")), {},
            {{1, 1013.2, 1013.9, 1012.8, 0}, {2, 1020.5, 1021, 1019, 0}}, 1012.8, 1021},
        {"values all below 0 keep their own extremes", reply(2, 0, point(1, "-5", "-8", "-2")), {},
            {{1, -5, -2, -8, 0}}, -8, -2},
        {"other elements and names of another case are ignored",
            reply(2, 0, point(1, "1", "1", "1") + "<DPOINT><time>2</time></DPOINT><note>x</note>"), {},
            {{1, 1, 1, 1, 0}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = ParseStatisticsXML(c.xml, c.before);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->data.size(), c.points.size());
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_EQ(r->data[i].time, c.points[i].time) << i;
            EXPECT_DOUBLE_EQ(r->data[i].mean, c.points[i].mean) << i;
            EXPECT_DOUBLE_EQ(r->data[i].min, c.points[i].min) << i;
            EXPECT_DOUBLE_EQ(r->data[i].max, c.points[i].max) << i;
            EXPECT_DOUBLE_EQ(r->data[i].total, c.points[i].total) << i;
        }
        EXPECT_DOUBLE_EQ(r->min, c.min);
        EXPECT_DOUBLE_EQ(r->max, c.max);
        // The reply as the controller hands it over, as text, reads the same.
        const auto t = ParseStatisticsXML(QString::fromUtf8(c.xml), c.before);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->header, r->header);
        EXPECT_EQ(t->data, r->data);
    }
    // The sample's header and its point as a date: 2013-05-14 08:45, not moved to local time.
    const auto s
        = ParseStatisticsXML(reply(2, 7200, point(1368513900, "9.120000", "9.120000", "9.120000")), {});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->header, (TStatisticsHeader {89, 566, 2, 10, 7200}));
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(s->data[0].time, Qt::UTC),
        QDateTime(QDate(2013, 5, 14), QTime(8, 45), Qt::UTC));
}

TEST(StatisticsReply, MalformedTextIsAFailure)
{
    for (const QByteArray& bad : {QByteArray(), QByteArray("<statgroup><vtype>2</vtype><data>"),
             QByteArray("not xml"), QByteArray("<a></b>")}) {
        QString error;
        EXPECT_FALSE(ParseStatisticsXML(bad, {}, &error)) << bad.constData();
        EXPECT_FALSE(error.isEmpty());
    }
    // Nesting without end is refused rather than followed.
    const QByteArray deep = QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000);
    QString error;
    EXPECT_FALSE(ParseStatisticsXML(deep, {}, &error));
    EXPECT_TRUE(error.contains(QLatin1String("nested"))) << error.toStdString();
    // Numbers that are no numbers (or overflow) read as 0, never as infinity.
    const auto r = ParseStatisticsXML(reply(2, 0, point(1, "1e999", "abc", "")), {});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->data[0], (Tfdat {1, 0, 0, 0, 0}));
}

TEST(StatisticsReply, AHugeReplyKeepsABoundedNumberOfPoints)
{
    QByteArray points;
    const QByteArray one = point(1, "1", "1", "1");
    points.reserve(one.size() * (kMaxStatisticsPoints + 10));
    for (int i = 0; i < kMaxStatisticsPoints + 10; ++i)
        points += one;
    const auto r = ParseStatisticsXML(reply(2, 0, points), {});
    ASSERT_TRUE(r);
    EXPECT_EQ(int(r->data.size()), kMaxStatisticsPoints);
}

// Reading ends where the bound is reached: what follows is never read, not even to find out
// whether it is well-formed, and points of characters of two units across the pieces the text is
// read in come out whole.
TEST(StatisticsReply, ReadingStopsAtTheBound)
{
    QByteArray points;
    const QByteArray one = point(7, "1", "1", "1");
    points.reserve(one.size() * kMaxStatisticsPoints);
    for (int i = 0; i < kMaxStatisticsPoints; ++i)
        points += one;
    const QByteArray head = "<statgroup><vtype>2</vtype><timedif>1</timedif><data>";
    const QByteArray tail = point(8, "2", "2", "2") + "<timedif>500</timedif></data><<not xml at all";
    for (const bool asText : {false, true}) {
        SCOPED_TRACE(asText ? "as text" : "as bytes");
        const QByteArray xml = head + points + tail;
        const auto r = asText ? ParseStatisticsXML(QString::fromUtf8(xml), {}) : ParseStatisticsXML(xml, {});
        ASSERT_TRUE(r);
        ASSERT_EQ(int(r->data.size()), kMaxStatisticsPoints);
        EXPECT_EQ(r->data.back(), (Tfdat {8, 1, 1, 1, 0}));
        EXPECT_EQ(r->header.timedif, 1);
    }
    // Below the bound the whole reply is read: a damaged end is still a failure.
    EXPECT_FALSE(ParseStatisticsXML(head + one + tail, {}));

    // "\u00e9" takes one unit, U+1F600 two: piece ends fall between and inside them.
    QString text = QStringLiteral("<statgroup><vtype>2</vtype><data>");
    for (int i = 0; i < 60000; ++i)
        text += QStringLiteral("<dpoint><time>%1</time><mean>2</mean></dpoint><!-- \u00e9 \U0001F600 -->")
                    .arg(i);
    text += QStringLiteral("</data></statgroup>");
    const auto r = ParseStatisticsXML(text, {});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->data.size(), 60000u);
    EXPECT_EQ(r->data[59999].time, 59999);
}

TEST(StatisticsFetchRule, FreshnessPendingAndBackOff)
{
    constexpr qint64 s = 1000;
    struct Case {
        const char* what;
        TStatisticsFetchState state;
        qint64 now;
        bool due;
    };
    const Case cases[] = {
        {"never asked", {}, 0, true},
        {"asked 30 s ago, no answer", {100 * s, std::nullopt, 0}, 130 * s, false},
        {"asked 31 s ago, no answer", {100 * s, std::nullopt, 0}, 131 * s, true},
        {"answered 15 h ago exactly", {100 * s, 101 * s, 0}, 101 * s + 54000 * s, false},
        {"answered 15 h and a second ago", {100 * s, 101 * s, 0}, 101 * s + 54001 * s, true},
        {"old answer, but asked 10 s ago", {200000 * s, 1 * s, 0}, 200010 * s, false},
        {"reset by a reconnect", {std::nullopt, 101 * s, 0}, 102 * s, true},
        {"reset, but inside a back-off", {std::nullopt, 101 * s, 160 * s}, 159 * s, false},
        {"back-off over", {std::nullopt, std::nullopt, 160 * s}, 160 * s, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatisticsFetchDue(c.state, c.now), c.due) << c.what;
    EXPECT_EQ(StatisticsRetryDelayMs(1), 0);
    EXPECT_EQ(StatisticsRetryDelayMs(2), 30 * s);
    EXPECT_EQ(StatisticsRetryDelayMs(3), 60 * s);
    EXPECT_EQ(StatisticsRetryDelayMs(5), 240 * s);
    EXPECT_EQ(StatisticsRetryDelayMs(6), 300 * s);
    EXPECT_EQ(StatisticsRetryDelayMs(100), 300 * s);
}

namespace {

// A chart as the series sees it: counts what it is told.
class Receiver : public QObject, public IzarvoChartReceiver {
public:
    int told = 0;
    std::function<void()> onNewData;
    void newData() override
    {
        ++told;
        if (onNewData)
            onNewData();
    }
};

class Series : public ::testing::Test {
protected:
    TManualClockScope clock;
    TFakeController door;
    TTestPageKit pk {door};
    TChartStatisticsController registry {door};

    int requests(int sid) const
    {
        return int(std::count_if(door.statisticsRequests.begin(), door.statisticsRequests.end(),
            [sid](const auto& r) { return r.first == sid; }));
    }
    TChartStatistics* lastAsker() const
    {
        return door.statisticsRequests.isEmpty()
            ? nullptr
            : qobject_cast<TChartStatistics*>(door.statisticsRequests.back().second.data());
    }
    static QString good(const char* mean = "5")
    {
        return QString::fromUtf8(reply(
            2, 0, point(1, mean, mean, mean) + point(2, mean, mean, mean) + point(3, mean, mean, mean)));
    }
};

} // namespace

TEST_F(Series, OneRequestServesEveryChartOfAnId)
{
    Receiver a, b;
    TChartStatistics* s = registry.getStatisticsData(89, &a);
    EXPECT_EQ(registry.getStatisticsData(89, &b), s);
    // Registered twice, told once.
    registry.getStatisticsData(89, &a);
    EXPECT_EQ(requests(89), 1);
    EXPECT_EQ(lastAsker(), s);
    // Another id is a series of its own.
    Receiver c;
    EXPECT_NE(registry.getStatisticsData(93, &c), s);
    EXPECT_EQ(registry.statList().size(), 2);

    std::vector<const Receiver*> order;
    a.onNewData = [&] { order.push_back(&a); };
    b.onNewData = [&] { order.push_back(&b); };
    s->parseXMLString(good());
    EXPECT_EQ(order, (std::vector<const Receiver*> {&a, &b}));
    EXPECT_EQ(c.told, 0);
    EXPECT_EQ(s->data().size(), 3u);

    // A chart that leaves is told no more; one that went away is never called.
    registry.removeSender(89, &a);
    {
        Receiver gone;
        registry.getStatisticsData(89, &gone);
    }
    s->parseXMLString(good("6"));
    EXPECT_EQ(a.told, 1);
    EXPECT_EQ(b.told, 2);
    EXPECT_EQ(s->senderCount(), 1);
}

TEST_F(Series, AnsweredSeriesWaitsFifteenHoursUnlessReconnected)
{
    Receiver a;
    TChartStatistics* s = registry.getStatisticsData(89, &a);
    s->parseXMLString(good());
    // The 3-second polls of a chart ask nothing for 15 hours.
    for (int i = 0; i < 10; ++i) {
        clock.advance(3000);
        s->updateIfRequired();
    }
    clock.advance(54000LL * 1000 - 30000);
    s->updateIfRequired();
    EXPECT_EQ(requests(89), 1);
    // Past 15 hours the series asks by itself, also without a poll (a photo page's chart).
    clock.advance(1000);
    EXPECT_EQ(requests(89), 2);

    // After a reconnect the next check asks at once.
    s->parseXMLString(good());
    clock.advance(60000);
    registry.resetLoad();
    EXPECT_EQ(requests(89), 2);
    s->updateIfRequired();
    EXPECT_EQ(requests(89), 3);
}

TEST_F(Series, UnansweredRequestIsRepeatedAfterThirtySeconds)
{
    Receiver a;
    TChartStatistics* s = registry.getStatisticsData(89, &a);
    clock.advance(30000);
    s->updateIfRequired();
    EXPECT_EQ(requests(89), 1);
    clock.advance(1000);
    s->updateIfRequired();
    EXPECT_EQ(requests(89), 2);
}

TEST_F(Series, FailuresRetryOnceAtOnceThenBackOff)
{
    Receiver a;
    TChartStatistics* s = registry.getStatisticsData(89, &a);
    ASSERT_EQ(requests(89), 1);
    // The first failure asks again at once.
    s->failedCon();
    EXPECT_EQ(requests(89), 2);
    // The second waits 30 s, whatever the polls and reconnects (an offline controller).
    s->failedCon();
    for (int i = 0; i < 9; ++i) {
        clock.advance(3000);
        registry.resetLoad();
        s->updateIfRequired();
    }
    EXPECT_EQ(requests(89), 2);
    clock.advance(3000);
    EXPECT_EQ(requests(89), 3) << "asked by the series once the wait is over";
    // Then 60 s.
    s->failedCon();
    clock.advance(59000);
    s->updateIfRequired();
    EXPECT_EQ(requests(89), 3);
    clock.advance(1000);
    EXPECT_EQ(requests(89), 4);
    // An hour of 3-second polls against a controller that fails every request: the waits grow
    // to 5 minutes, so it is asked a handful of times, not 1,200.
    int seen = requests(89);
    for (int i = 0; i < 1200; ++i) {
        clock.advance(3000);
        s->updateIfRequired();
        if (requests(89) > seen) {
            seen = requests(89);
            s->failedCon();
        }
    }
    EXPECT_GT(requests(89), 8);
    EXPECT_LT(requests(89), 25);
    // A reply ends the back-off: the next failure is retried at once again.
    s->parseXMLString(good());
    EXPECT_EQ(s->failures(), 0);
    const int before = requests(89);
    s->failedCon();
    EXPECT_EQ(requests(89), before + 1);
}

TEST_F(Series, AMalformedReplyKeepsThePointsAndAsksAgain)
{
    Receiver a;
    TChartStatistics* s = registry.getStatisticsData(89, &a);
    s->parseXMLString(good("7"));
    ASSERT_EQ(a.told, 1);
    clock.advance(60000);
    registry.resetLoad();
    s->updateIfRequired();
    ASSERT_EQ(requests(89), 2);
    s->parseXMLString(QStringLiteral("<statgroup><data><dpoint>"));
    EXPECT_EQ(a.told, 1) << "no chart is told of a reply that could not be read";
    ASSERT_EQ(s->data().size(), 3u);
    EXPECT_DOUBLE_EQ(s->data()[0].mean, 7);
    // The next poll asks again, not 15 hours later.
    clock.advance(3000);
    s->updateIfRequired();
    EXPECT_EQ(requests(89), 3);
    s->parseXMLString(good("8"));
    EXPECT_EQ(a.told, 2);
    EXPECT_DOUBLE_EQ(s->data()[0].mean, 8);
}

TEST_F(Series, WithoutChartsAFailingSeriesStaysQuiet)
{
    TChartStatistics* s = nullptr;
    {
        Receiver a;
        s = registry.getStatisticsData(89, &a);
        s->failedCon();
        s->failedCon();
    }
    ASSERT_EQ(requests(89), 2);
    clock.advance(3600 * 1000);
    EXPECT_EQ(requests(89), 2);
    // The series stays in the registry, points and all, for the next chart of its id.
    EXPECT_EQ(registry.statList().size(), 1);
    Receiver b;
    EXPECT_EQ(registry.getStatisticsData(89, &b), s);
}

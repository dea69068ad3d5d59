// The demo device's scenes, schedules and statistics, read back through the reply parsers the
// function windows get their lists from.
#include "base/clock.h"
#include "controller/democontroller.h"
#include "controller/demoscenes.h"
#include "controller/replyparsers.h"

#include "support/testutil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <pugixml.hpp>

namespace {

// Reads the built-in XML straight from the source tree, starting at the fixture directory;
// cleanPath() folds the ".." parts away. An unreadable file gives nullopt, which is how the device
// learns that a resource is absent.
std::optional<QByteArray> sourceResource(const QString& name)
{
    QFile f(
        QDir::cleanPath(testutil::fixturePath(QStringLiteral("../../resources/builtin/") + name + ".xml")));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// A demo device with every answer recorded. It answers and pushes on the program's clock.
struct Answers {
    TManualClockScope clock;
    TDemoController device;
    QStringList scenes, scene, commands, schedules, actions, pushed;
    QList<QPair<QObject*, QString>> stats;

    // The default translator puts "T:" before the key, so an expected name such as "T:DM Sink"
    // proves that the device asked for a translation and did not show the bare key.
    explicit Answers(
        TDemoController::Translator tr = [](const QString& k) { return QStringLiteral("T:") + k; })
        : device(nullptr, std::move(tr), sourceResource)
    {
        device.onScenesXML = [this](const QString& x) { scenes << x; };
        device.onSceneXML = [this](const QString& x) { scene << x; };
        device.onCommandsXML = [this](const QString& x) { commands << x; };
        device.onSchedulesXML = [this](const QString& x) { schedules << x; };
        device.onScheduleActionsXML = [this](const QString& x) { actions << x; };
        device.onStatusData = [this](const QString& s) { pushed << s; };
        device.onStatistics = [this](QObject* sender, const QString& x) { stats.append({sender, x}); };
    }
    // The device's time passes until l holds n answers, a minute at most.
    bool wait(const QStringList& l, int n = 1)
    {
        // l refers to one of the lists above and grows while the clock moves, since the callbacks
        // run inside advance(). A copy would not change, and the wait would run through all 600
        // steps.
        for (int i = 0; i < 600 && l.size() < n; ++i)
            clock.advance(100);
        return l.size() >= n;
    }
    SchedulesReply schedulesNow()
    {
        // Counting first keeps earlier answers out: the wait ends only when one more has come, and
        // back() is that one. After a minute without an answer the result is a default-built
        // reply.
        const int before = schedules.size();
        device.getSchedules(nullptr);
        if (!wait(schedules, before + 1))
            return {};
        return parseSchedulesReply(schedules.back());
    }
    SceneReply sceneNow(int id)
    {
        const int before = scene.size();
        device.getScenario(id, nullptr);
        if (!wait(scene, before + 1))
            return {};
        return parseSceneReply(scene.back());
    }
};

// The scene record of the scenario editor: one line per element, LF endings.
QString sceneRecord(int id, const QList<QPair<int, QString>>& parts)
{
    // The count follows the number of parts. Values go in as text, so a test can also give a part
    // "x" or nothing as its value.
    QString s = QStringLiteral("<scene>\n<id>%1</id>\n<count>%2</count>\n<ccount>0</ccount>\n<components>\n")
                    .arg(id)
                    .arg(parts.size());
    for (const auto& [slot, value] : parts)
        s += QStringLiteral("<component>\n<id>%1</id>\n<name>x</name>\n<type>1</type>\n<ivalue>%2</ivalue>\n"
                            "<fvalue>0</fvalue>\n<rvalue>0</rvalue>\n<gvalue>0</gvalue>\n<bvalue>0</bvalue>\n"
                            "</component>\n")
                 .arg(slot)
                 .arg(value);
    return s + QStringLiteral("</components>\n</scene>\n");
}

// The store record of the schedule editor.
QString scheduleRecord(int nr, const QString& name, int hour)
{
    // A negative nr asks for a new schedule, a number from the list changes that one. The name is
    // inserted without escaping, so "Lights & <music>" reaches the device with its raw & and <.
    // The fvalue carries a decimal comma, which the device has to accept.
    return QStringLiteral(
        "<schedule>\n<nr>%1</nr>\n<type>0</type>\n<name>%2</name>\n<enabled>1</enabled>\n"
        "<enabledComponent>-1</enabledComponent>\n<enabledComponentOptions>0"
        "</enabledComponentOptions>\n<enabledFrom>0</enabledFrom>\n<enabledTo>0</enabledTo>\n"
        "<year>0</year>\n<month>0</month>\n<day>0</day>\n<wday>127</wday>\n<hour>%3</hour>\n"
        "<minute>15</minute>\n<sceneID>-1</sceneID>\n<componentID>4</componentID>\n<ivalue>60"
        "</ivalue>\n<fvalue>0,5</fvalue>\n<rvalue>0</rvalue>\n<gvalue>0</gvalue>\n<bvalue>0</bvalue>\n"
        "<command></command>\n</schedule>")
        .arg(nr)
        .arg(name)
        .arg(hour);
}

QString deleteRecord(int nr)
{
    return QStringLiteral("<schedule>\n<nr>%1</nr>\n<delete></delete>\n</schedule>\n").arg(nr);
}

} // namespace

TEST(DemoScenes, ListShowsSixScenesInCreationOrder)
{
    Answers a;
    a.device.getScenarios(nullptr);
    EXPECT_TRUE(a.scenes.isEmpty()) << "answered after a delay";
    ASSERT_TRUE(a.wait(a.scenes));
    const ScenesReply r = parseScenesReply(a.scenes.front());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_FALSE(r.allownewscenes) << "demo scenes cannot be added";
    const int ids[] = {23, 77, 47, 24, 54, 51};
    ASSERT_EQ(r.scenes.size(), 6);
    for (int n = 0; n < 6; ++n) {
        EXPECT_EQ(r.scenes.at(n)->id, ids[n]);
        EXPECT_FALSE(r.scenes.at(n)->candelete);
    }
    EXPECT_EQ(r.scenes.at(0)->name, QStringLiteral("T:Scenario Living room romantic"));
    EXPECT_EQ(r.scenes.at(5)->name, QStringLiteral("T:Scenario Bedroom romantic"));
}

TEST(DemoScenes, RepeatedRequestGivesOneAnswer)
{
    Answers a;
    a.device.getScenarios(nullptr);
    a.device.getScenarios(nullptr);
    a.device.getCommands(nullptr);
    a.device.getCommands(nullptr);
    ASSERT_TRUE(a.wait(a.scenes));
    ASSERT_TRUE(a.wait(a.commands));
    // The waits end with the first answer of each kind. This extra time lets a second one arrive,
    // so that the counts below would show it.
    a.clock.advance(700);
    EXPECT_EQ(a.scenes.size(), 1);
    EXPECT_EQ(a.commands.size(), 1);
    const CommandsReply c = parseCommandsReply(a.commands.front());
    ASSERT_TRUE(c.ok());
    EXPECT_TRUE(c.commands.empty()) << "the demo has no commands";
}

TEST(DemoScenes, DetailListsEnabledAndDisabledParts)
{
    Answers a;
    const SceneReply r = a.sceneNow(24);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.outcome(), SceneReply::Outcome::SceneItems);
    EXPECT_EQ(r.sceneId, 24);
    // The reply splits the scene's 12 parts into 4 in use and 8 not. The enabled ones keep the
    // order in which calling the scene pushes them: 3, 1, 9, 75.
    EXPECT_EQ(r.enabled.size() + r.disabled.size(), 12);
    ASSERT_EQ(r.enabled.size(), 4);
    struct Part {
        int slot;
        const char* name;
        int value;
    };
    const Part expected[] = {
        {3, "T:DM Dining table", 50}, {1, "T:DM Spots", 60}, {9, "T:DM Sink", 80}, {75, "T:DM Sockets", 1}};
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(r.enabled.at(n)->id, expected[n].slot);
        EXPECT_EQ(r.enabled.at(n)->name, QLatin1String(expected[n].name));
        EXPECT_EQ(r.enabled.at(n)->ival(), expected[n].value);
    }
    EXPECT_EQ(r.enabled.at(3)->rtype, 0) << "on/off part";
    EXPECT_EQ(r.enabled.at(0)->rtype, 1) << "level part";
}

TEST(DemoScenes, UnknownSceneGetsNoAnswer)
{
    Answers a;
    a.device.getScenario(99, nullptr);
    a.clock.advance(60'000);
    EXPECT_TRUE(a.scene.isEmpty());
}

TEST(DemoScenes, SavedSceneRoundTripsAndRuns)
{
    Answers a;
    // The record replaces the scene's part list as a whole. Scene 23 starts with four enabled
    // parts; with only slot 2 in the record the others move to the disabled list, giving 1 + 11.
    a.device.SaveScenario(sceneRecord(23, {{2, QStringLiteral("80")}}));
    const SceneReply r = a.sceneNow(23);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.enabled.size(), 1);
    EXPECT_EQ(r.enabled.at(0)->id, 2);
    EXPECT_EQ(r.enabled.at(0)->ival(), 80);
    EXPECT_EQ(r.disabled.size(), 11);

    // Calling the scene uses the saved parts: slot 23 reports the scene number, then slot 2 gets
    // 80. The earlier parts 4, 68 and 22 are no longer pushed.
    a.device.setDemoValue(QStringLiteral("23"), QStringLiteral("0/0/0"), QStringLiteral("5.010"), nullptr, 1);
    a.clock.advance(60'000);
    EXPECT_EQ(a.device.pendingPushes(), 0);
    EXPECT_EQ(a.pushed, (QStringList {QStringLiteral("S 23 I 23\n"), QStringLiteral("S 2 F 80\n")}));
}

TEST(DemoScenes, BadSceneRecordChangesNothing)
{
    // The first two records name an existing scene but carry a value that is not a number; the
    // last two name no existing scene. Each is refused as a whole, so scene 23 still has its four
    // parts.
    const QString bad[] = {
        sceneRecord(23, {{2, QStringLiteral("x")}}),
        sceneRecord(23, {{2, QString()}}),
        sceneRecord(98, {{2, QStringLiteral("10")}}), // no such scene
        QStringLiteral("<scene><id>abc</id></scene>"),
    };
    for (const QString& record : bad) {
        Answers a;
        a.device.SaveScenario(record);
        const SceneReply r = a.sceneNow(23);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.enabled.size(), 4) << record.toStdString();
    }
    // A negative value takes the part out of the scene.
    Answers a;
    // Here -1 is a valid value and not an error: the record is accepted, slot 4 stays in with 10
    // and slot 2 is left out of the enabled parts.
    a.device.SaveScenario(sceneRecord(23, {{4, QStringLiteral("10")}, {2, QStringLiteral("-1")}}));
    const SceneReply r = a.sceneNow(23);
    ASSERT_EQ(r.enabled.size(), 1);
    EXPECT_EQ(r.enabled.at(0)->id, 4);
}

TEST(DemoScenes, NamesAreEscapedInTheDocuments)
{
    // The suffix brings markup characters and quotes into each translated name. Unescaped they
    // would break the XML, and the parsers have to give back exactly this text.
    Answers a([](const QString& k) { return k + QStringLiteral(" <&> \"x\""); });
    a.device.getScenarios(nullptr);
    ASSERT_TRUE(a.wait(a.scenes));
    const ScenesReply list = parseScenesReply(a.scenes.front());
    ASSERT_TRUE(list.ok()) << list.error.toStdString();
    EXPECT_EQ(list.scenes.at(0)->name, QStringLiteral("Scenario Living room romantic <&> \"x\""));
    const SceneReply detail = a.sceneNow(77);
    ASSERT_TRUE(detail.ok()) << detail.error.toStdString();
    EXPECT_EQ(detail.enabled.at(0)->name, QStringLiteral("DM Spots bookcase <&> \"x\""));
    a.device.getScheduleActions(nullptr);
    ASSERT_TRUE(a.wait(a.actions));
    EXPECT_TRUE(parsePartsReply(a.actions.front()).ok());
}

TEST(DemoSchedules, AlarmClockAtStart)
{
    Answers a;
    const SchedulesReply r = a.schedulesNow();
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.schedules.size(), 1);
    // Borrowed from r, which owns the item and has to outlive s.
    const SchedulerListItem* s = r.schedules.at(0).get();
    EXPECT_EQ(s->nr, 0);
    EXPECT_EQ(s->name, QStringLiteral("T:DM Alarmclock"));
    EXPECT_EQ(s->enabled, 1);
    EXPECT_EQ(s->enabledComponent, -1);
    EXPECT_EQ(s->wday, 30);
    EXPECT_EQ(s->hour, 6);
    EXPECT_EQ(s->minute, 50);
    // No scene is called; the schedule acts on slot 14 with the value 5 instead.
    EXPECT_EQ(s->sceneID, -1);
    EXPECT_EQ(s->componentID, 14);
    EXPECT_EQ(s->ivalue, 5);
    EXPECT_TRUE(s->sunenabled) << "the demo offers sunrise and sunset";
    EXPECT_TRUE(s->weeknday);
    EXPECT_FALSE(s->addnotallowed);
}

TEST(DemoSchedules, NewSchedulesAreNumberedByPosition)
{
    Answers a;
    // The negative numbers mark both records as new and are not kept: the alarm clock holds
    // position 0, so -2 becomes 1 and -3 becomes 2.
    a.device.saveSchedule(scheduleRecord(-2, QStringLiteral("Lights & <music>"), 19));
    a.device.saveSchedule(scheduleRecord(-3, QStringLiteral("Night"), 23));
    SchedulesReply r = a.schedulesNow();
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.schedules.size(), 3);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(r.schedules.at(n)->nr, n);
    EXPECT_EQ(r.schedules.at(1)->name, QStringLiteral("Lights & <music>")) << "escaped, stored and read back";
    EXPECT_EQ(r.schedules.at(1)->hour, 19);
    EXPECT_EQ(r.schedules.at(1)->componentID, 4);
    EXPECT_DOUBLE_EQ(r.schedules.at(1)->fvalue, 0.5) << "either decimal mark";
    EXPECT_EQ(r.schedules.at(2)->name, QStringLiteral("Night"));

    // Saving number 1 again changes that schedule in place.
    a.device.saveSchedule(scheduleRecord(1, QStringLiteral("Evening"), 20));
    r = a.schedulesNow();
    ASSERT_EQ(r.schedules.size(), 3);
    EXPECT_EQ(r.schedules.at(1)->name, QStringLiteral("Evening"));
    EXPECT_EQ(r.schedules.at(1)->hour, 20);
}

TEST(DemoSchedules, DeleteAndRefusedRecords)
{
    Answers a;
    a.device.saveSchedule(deleteRecord(5)); // not in the list: nothing happens
    a.device.saveSchedule(QStringLiteral("<schedule><nr>x</nr><name>a</name></schedule>"));
    QString bad = scheduleRecord(-4, QStringLiteral("Bad"), 7);
    // scheduleRecord() takes the hour as an int, so the faulty text is patched in afterwards. With
    // a valid hour the number -4 would have added a second schedule, which the size check below
    // would show.
    bad.replace(QStringLiteral("<hour>7</hour>"), QStringLiteral("<hour>seven</hour>"));
    a.device.saveSchedule(bad);
    SchedulesReply r = a.schedulesNow();
    ASSERT_EQ(r.schedules.size(), 1);
    EXPECT_EQ(r.schedules.at(0)->name, QStringLiteral("T:DM Alarmclock"));

    // Removing the only schedule leaves an empty list, for which parseSchedulesReply() makes one
    // item with stype -1. That item still carries flags such as sunenabled, so code that looks for
    // schedules has to check stype and not just the size.
    a.device.saveSchedule(deleteRecord(0));
    r = a.schedulesNow();
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.schedules.size(), 1) << "the parser's placeholder";
    EXPECT_EQ(r.schedules.at(0)->stype, -1);
    EXPECT_TRUE(r.schedules.at(0)->sunenabled);
}

TEST(DemoSchedules, ActionsAreTheFirstScenesParts)
{
    Answers a;
    a.device.getScheduleActions(nullptr);
    ASSERT_TRUE(a.wait(a.actions));
    const PartsReply r = parsePartsReply(a.actions.front());
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.parts.size(), 12);
    EXPECT_EQ(r.parts.at(0)->id, 4);
    EXPECT_EQ(r.parts.at(0)->name, QStringLiteral("T:DM Spots bookcase"));
    EXPECT_EQ(r.parts.at(0)->rtype, 1);
    EXPECT_EQ(r.parts.at(3)->id, 22);
    EXPECT_EQ(r.parts.at(3)->rtype, 0);
}

TEST(DemoStatistics, BaseShiftMovesRecordingsToToday)
{
    struct Case {
        QDate date;
        QTime time;
        qint64 shift;
    };
    // The shift is 12600 s plus 86400 s for each day after the first case's date. Seven days later
    // gives 12600 + 7 * 86400 = 617400, one day earlier gives -73800. The time of day does not
    // enter, so 23:59:59 gives the same as 03:30.
    const Case cases[] = {
        {QDate(2013, 5, 10), QTime(3, 30), 12600},
        {QDate(2013, 5, 17), QTime(12, 0), 617400},
        {QDate(2013, 5, 10), QTime(23, 59, 59), 12600}, // the day counts, not the hour
        {QDate(2013, 5, 9), QTime(0, 0), 12600 - 86400},
    };
    for (const Case& c : cases) {
        // Local wall-clock time, whatever the machine's zone.
        EXPECT_EQ(demodevice::statsBaseShift(QDateTime(c.date, c.time)), c.shift)
            << c.date.toString().toStdString();
        // A zone with a fixed offset of five hours gives the same shift, because only the date
        // that the given QDateTime shows counts.
        EXPECT_EQ(demodevice::statsBaseShift(QDateTime(c.date, c.time, QTimeZone(3600 * 5))), c.shift);
    }
}

TEST(DemoStatistics, RecordingsByStatisticId)
{
    struct Case {
        int sid;
        const char* resource;
        int type;
        qint64 shift;
        int points;
    };
    const qint64 base = 12600;
    // Type 10 recordings move by the base shift, type 30 recordings by seven days less: 12600 -
    // 604800 = -592200. Ids 90 and 0 both give the first recording. The resource name is only
    // printed on failure; type, shift and point count are what is compared.
    const Case cases[] = {{89, "DEMOSTATS2", 30, base - 604800, 365}, {93, "DEMOSTATS3", 10, base, 287},
        {94, "DEMOSTATS4", 30, base - 604800, 263}, {95, "DEMOSTATS5", 30, base - 604800, 263},
        {90, "DEMOSTATS1", 10, base, 287}, {0, "DEMOSTATS1", 10, base, 287},
        {91, "DEMOSTATS6", 10, base, 287}, {92, "DEMOSTATS7", 30, base - 604800, 263},
        {96, "DEMOSTATS8", 30, base - 604800, 263}};
    for (const Case& c : cases) {
        Answers a;
        // Sets the wall clock to the day whose base shift is 12600, so the expected values do not
        // depend on the day the test runs.
        a.clock.clock().setWallMs(QDateTime(QDate(2013, 5, 10), QTime(3, 30)).toMSecsSinceEpoch());
        QObject chart;
        a.device.getStats(c.sid, &chart, 2);
        a.clock.advance(TDemoController::StatsDelayMs);
        ASSERT_EQ(a.stats.size(), 1) << c.sid;
        EXPECT_EQ(a.stats.front().first, &chart);
        const QByteArray xml = a.stats.front().second.toUtf8();
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size()))) << c.sid;
        const pugi::xml_node g = doc.child("statgroup");
        EXPECT_EQ(g.child("id").text().as_int(), c.sid);
        EXPECT_EQ(g.child("vid").text().as_int(), 566);
        EXPECT_EQ(g.child("vtype").text().as_int(), 2);
        EXPECT_EQ(g.child("type").text().as_int(), c.type) << c.sid;
        EXPECT_EQ(g.child("timedif").text().as_llong(), c.shift) << c.sid;
        int points = 0;
        for (pugi::xml_node p : g.child("data").children("dpoint")) {
            (void)p;
            ++points;
        }
        EXPECT_EQ(points, c.points) << c.resource;
        // The timedif must come before the points, which the series reads in document order.
        EXPECT_LT(a.stats.front().second.indexOf(QLatin1String("<timedif>")),
            a.stats.front().second.indexOf(QLatin1String("<dpoint>")));
    }
}

TEST(DemoStatistics, QueuedRequestsAnsweredInOrderInOneTick)
{
    Answers a;
    QObject one, two, three;
    a.device.getStats(93, &one, 1);
    a.device.getStats(89, &two, 1);
    a.device.getStats(95, &three, 3);
    EXPECT_EQ(a.device.pendingStatRequests(), 3);
    // The three requests came at the same moment and share one delay. One millisecond before its
    // end nothing may be out; the next one brings them all, in the order asked and not by id.
    a.clock.advance(TDemoController::StatsDelayMs - 1);
    EXPECT_TRUE(a.stats.isEmpty()) << "answered before the device's delay";
    a.clock.advance(1);
    ASSERT_EQ(a.stats.size(), 3) << "all three in the same tick";
    EXPECT_EQ(a.stats[0].first, &one);
    EXPECT_EQ(a.stats[1].first, &two);
    EXPECT_EQ(a.stats[2].first, &three);
    EXPECT_EQ(a.device.pendingStatRequests(), 0);

    // A request after the tick waits a whole delay of its own.
    QObject four;
    // Moves the new request away from the last tick. A timer still running from that tick would
    // answer 50 ms too early, and the next check would catch it.
    a.clock.advance(50);
    a.device.getStats(93, &four, 1);
    a.clock.advance(TDemoController::StatsDelayMs - 1);
    EXPECT_EQ(a.stats.size(), 3);
    a.clock.advance(1);
    ASSERT_EQ(a.stats.size(), 4);
    EXPECT_EQ(a.stats[3].first, &four);
}

TEST(DemoStatistics, NoAnswerForMissingResourceOrGoneSender)
{
    {
        // The enclosing block ends this clock's scope before Answers sets up its own.
        TManualClockScope clock;
        TDemoController device(nullptr, {}, [](const QString&) { return std::nullopt; });
        int answers = 0;
        device.onStatistics = [&](QObject*, const QString&) { ++answers; };
        QObject chart;
        device.getStats(93, &chart, 1);
        clock.advance(TDemoController::StatsDelayMs);
        // A request whose resource is absent is still taken off the queue; it would otherwise stay
        // pending for good.
        EXPECT_EQ(device.pendingStatRequests(), 0);
        EXPECT_EQ(answers, 0);
    }

    Answers a;
    auto gone = std::make_unique<QObject>();
    a.device.getStats(93, gone.get(), 1);
    // The sender dies between request and tick. The queue has to notice this, since using the
    // stored pointer would touch freed memory.
    gone.reset();
    a.clock.advance(TDemoController::StatsDelayMs);
    EXPECT_EQ(a.device.pendingStatRequests(), 0);
    EXPECT_TRUE(a.stats.isEmpty());
}

// The schedule editor's rules without widgets: time codes, order, links, continuing actions,
// new numbers, type changes, action removal, the clock's clicks, offset steps, period texts and
// the exact records sent to the controller.
#include "base/listitems.h"
#include "support/englishwords.h"
#include "support/sceneitems.h"
#include "windows/schedulerules.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<SchedulerTime> time(int action, int wday, int hour, int min = 0)
{
    auto t = std::make_unique<SchedulerTime>();
    t->action = action;
    t->wday = wday;
    t->hour = hour;
    t->min = min;
    return t;
}

// The first number is the place in the list counted from 1, aid the lasting id; some tests make
// them differ to show which one a rule goes by.
std::unique_ptr<SchedulerAction> action(int nr, int aid, int componentID, const QString& name = {})
{
    auto a = std::make_unique<SchedulerAction>();
    a->nr = nr;
    a->aid = aid;
    a->componentID = componentID;
    a->name = name;
    return a;
}

// Splitting the record lets a check match a whole line, where a search in the text could also hit
// part of one.
QStringList lines(const QString& record)
{
    return record.split(u'\n');
}

TEST(ScheduleCodes, LoadedHourAndMinuteOutOfRangeReadAsAny)
{
    // Hours 30 and 255 are no hours of a day and become -1, while the sun codes 253 and 254 stay.
    // A minute above 59 becomes -1 too, except with a sun code, where it holds 128 plus the
    // offset: 158 is +30, 98 is -30.
    struct Case {
        int hour, minute, wantHour, wantMinute;
    } cases[] = {
        {30, 75, -1, -1}, // any / any
        {255, 255, -1, -1},
        {254, 158, 254, 158}, // sunset +30 keeps its offset minute
        {253, 98, 253, 98}, // sunrise -30
        {7, 30, 7, 30},
        {23, 60, 23, -1},
    };
    for (const Case& c : cases) {
        SchedulerListItem s;
        s.hour = c.hour;
        s.minute = c.minute;
        NormaliseLoadedTime(s);
        EXPECT_EQ(s.hour, c.wantHour) << c.hour << "/" << c.minute;
        EXPECT_EQ(s.minute, c.wantMinute) << c.hour << "/" << c.minute;
    }
}

TEST(ScheduleOrder, PickerShowsCommandsThenSendTimeThenPartsByKindThenScenariosAndScripts)
{
    SceneItemList l;
    l.push_back(item(9, QStringLiteral("Script"), -6));
    l.push_back(item(8, QStringLiteral("Evening"), -1));
    l.push_back(item(7, QStringLiteral("Blind"), 36));
    l.push_back(item(6, QStringLiteral("b lamp"), 0));
    l.push_back(item(0, QStringLiteral("Send time/date"), -2));
    l.push_back(item(5, QStringLiteral("Dimmer"), 1));
    l.push_back(item(4, QStringLiteral("B lamp"), 0));
    // The command flag and not the type puts these two first: "Audio" and "Dimmer" both have type
    // 1.
    l.push_back(item(0, QStringLiteral("Volume"), 2, true));
    l.push_back(item(0, QStringLiteral("Audio"), 1, true));
    l.push_back(nullptr);
    SortScheduleItems(l);
    QStringList names;
    for (const auto& i : l)
        names << (i ? i->name : QStringLiteral("(null)"));
    // The two lamps share a type, so their names decide, with a capital before a small letter; a
    // null entry is tolerated and ends up last.
    EXPECT_EQ(names,
        QStringList({"Audio", "Volume", "Send time/date", "B lamp", "b lamp", "Dimmer", "Blind", "Evening",
            "Script", "(null)"}));
}

TEST(ScheduleOrder, SchedulesByNameOrdinalNullLast)
{
    SchedulerItemList l;
    for (const char* n : {"b", "A", "a"}) {
        l.push_back(std::make_unique<SchedulerListItem>());
        l.back()->name = QLatin1String(n);
    }
    // The null starts in front, so the sort has to move it and its comparison must not read
    // through it.
    l.insert(l.begin(), nullptr);
    SortSchedules(l);
    EXPECT_EQ(l[0]->name, "A");
    EXPECT_EQ(l[1]->name, "a");
    EXPECT_EQ(l[2]->name, "b");
    EXPECT_EQ(l[3], nullptr);
}

// Objects to link against: a command group with one command below it, and parts of which two share
// id 12. parts holds plain pointers into partsOwned, whose items have to stay alive while they are
// used.
class ScheduleLinks : public ::testing::Test {
protected:
    const TEnglishWords words;
    SceneItemList commands;
    SceneItemList partsOwned;
    std::vector<SceneListItem*> parts;
    void SetUp() override
    {
        auto group = item(0, QStringLiteral("Audio"), 1, true);
        group->cid = QStringLiteral("50");
        auto volume = item(0, QStringLiteral("Volume"), 2, true);
        volume->cid = QStringLiteral("501");
        // Moving a unique_ptr leaves the object where it is, so the parent pointer stays right
        // after the group goes into commands.
        volume->parent = group.get();
        group->subs.push_back(std::move(volume));
        commands.push_back(std::move(group));
        partsOwned.push_back(item(12, QStringLiteral("Hall light"), 0));
        partsOwned.push_back(item(12, QStringLiteral("Hall light again"), 0));
        partsOwned.push_back(item(3, QStringLiteral("Evening"), -1));
        partsOwned.push_back(item(4, QStringLiteral("Pump script"), -7));
        for (const auto& p : partsOwned)
            parts.push_back(p.get());
    }
};

TEST_F(ScheduleLinks, CommandSplitsAtFirstCommaAndLinksToTree)
{
    SchedulerListItem s;
    s.componentID = -10;
    // The command arrives as id and value in one text. The first comma splits it, so "501,1,2"
    // gives "501" and "1,2". The match sits below a group, so the search has to go down into subs.
    s.command = QStringLiteral("501,1,2");
    LinkSchedule(s, commands, parts);
    EXPECT_EQ(s.command, "501");
    EXPECT_EQ(s.commandval, "1,2");
    ASSERT_NE(s.sceneItem, nullptr);
    EXPECT_EQ(s.sceneItem->name, "Volume");
    EXPECT_EQ(s.componentID, -10);
}

TEST_F(ScheduleLinks, MissingCommandBecomesChangeAction)
{
    SchedulerListItem s;
    s.componentID = -10;
    // No command has the id 999, so the link fails, the component turns from -10 into -3 and the
    // description asks for another action.
    s.command = QStringLiteral("999,5");
    LinkSchedule(s, commands, parts);
    EXPECT_EQ(s.componentID, -3);
    EXPECT_EQ(s.sceneItem, nullptr);
    EXPECT_EQ(s.getDescString(words, 1, 2025), "Change action");
}

TEST_F(ScheduleLinks, PartsScenariosScriptsAndEnableObject)
{
    SchedulerListItem s;
    s.componentID = 12;
    s.enabledComponent = 12;
    // For these codes the component names the kind and sceneID the one meant: -1 with 3 finds the
    // scenario, -7 with 4 the script.
    s.actions.push_back(action(1, 1, -1));
    s.actions.back()->sceneID = 3;
    s.actions.push_back(action(2, 2, -7));
    s.actions.back()->sceneID = 4;
    s.actions.push_back(action(3, 3, 77)); // a part the reply lacks
    LinkSchedule(s, commands, parts);
    ASSERT_NE(s.sceneItem, nullptr);
    EXPECT_EQ(s.sceneItem->name, "Hall light again") << "the last matching part wins";
    EXPECT_EQ(s.sceneItemEnable, s.sceneItem);
    ASSERT_NE(s.actions[0]->sceneItem, nullptr);
    EXPECT_EQ(s.actions[0]->sceneItem->name, "Evening");
    ASSERT_NE(s.actions[1]->sceneItem, nullptr);
    EXPECT_EQ(s.actions[1]->sceneItem->name, "Pump script");
    // An object not found leaves a null link, which DescribeAction has to accept.
    EXPECT_EQ(s.actions[2]->sceneItem, nullptr);
    EXPECT_EQ(DescribeAction(words, FieldsOf(*s.actions[2])).name, "Select action");
}

TEST(SchedulePick, ItemsSetComponentSceneAndValue)
{
    // For scenarios and scripts the type becomes the component and the id goes to sceneID; a
    // part's id is the component itself and its scene is 0. Script codes also set rvalue: -6 gives
    // 1, -8 gives 3.
    struct Case {
        int rtype, id, wantComponent, wantScene, wantR;
    } cases[] = {
        {-6, 40, -6, 40, 1},
        {-8, 41, -8, 41, 3},
        {-2, 0, -2, 0, 0},
        {-1, 3, -1, 3, 0},
        {0, 12, 12, 0, 0},
    };
    for (const Case& c : cases) {
        SchedulerListItem s;
        // Old values are set first to show that a pick clears them, so nothing of the previous
        // object is sent with the new one.
        s.ivalue = 9;
        s.command = QStringLiteral("old");
        const auto picked = item(c.id, QStringLiteral("x"), c.rtype);
        ASSERT_TRUE(ApplyPickedItem(FieldsOf(s), *picked));
        EXPECT_EQ(s.componentID, c.wantComponent) << c.rtype;
        EXPECT_EQ(s.sceneID, c.wantScene) << c.rtype;
        EXPECT_EQ(s.rvalue, c.wantR) << c.rtype;
        EXPECT_EQ(s.ivalue, 0);
        EXPECT_TRUE(s.command.isEmpty());
        EXPECT_EQ(s.sceneItem, picked.get());
    }
    SchedulerListItem s;
    // The picker's way back shares type -1 with the scenarios, so the type alone does not tell
    // them apart. The pick is refused and no object is linked.
    const auto back = item(0, QStringLiteral("Back..."), -1);
    EXPECT_FALSE(ApplyPickedItem(FieldsOf(s), *back));
    EXPECT_EQ(s.sceneItem, nullptr);
}

TEST(ScheduleContinuing, OnlyTheFirstGroupOfEqualActionsIsMarked)
{
    SchedulerListItem s;
    // The components run 5, 6, 5, 6, 7. Both 5 and 6 occur twice, but marking stops after the
    // first group, so places 1 and 3 are marked and the pair of 6 is not.
    s.actions.push_back(action(1, 1, 5));
    s.actions.push_back(action(2, 2, 6));
    s.actions.push_back(action(3, 3, 5));
    s.actions.push_back(action(4, 4, 6));
    s.actions.push_back(action(5, 5, 7));
    MarkContinuingActions(s.actions);
    std::vector<bool> marked;
    for (const auto& a : s.actions)
        marked.push_back(a->continues);
    EXPECT_EQ(marked, std::vector<bool>({true, false, true, false, false}));
}

TEST(ScheduleNumbers, NewScheduleTimeAndActionNumbers)
{
    SchedulerItemList l;
    EXPECT_EQ(NewScheduleNr(l), -2);
    // New schedules count downwards from -2: the lowest number here is -9, so the next is -10,
    // whatever the positive ones are.
    for (int nr : {3, 7, -9}) {
        l.push_back(std::make_unique<SchedulerListItem>());
        l.back()->nr = nr;
    }
    EXPECT_EQ(NewScheduleNr(l), -10);

    SchedulerListItem s;
    EXPECT_EQ(NextTimeId(s), 1);
    EXPECT_EQ(NextActionId(s), 1);
    s.times.push_back(time(1, 0, 7));
    // The next id follows from the ids in use, not from the number of entries: one time with id 4
    // makes it 5.
    s.times.back()->sdid = 4;
    s.actions.push_back(action(1, 6, 5));
    EXPECT_EQ(NextTimeId(s), 5);
    EXPECT_EQ(NextActionId(s), 7);

    QStringList colours;
    for (int n = 0; n < 5; ++n)
        colours << NewActionColor(n);
    EXPECT_EQ(colours, QStringList({"red", "blue", "yellow", "green", "orange"}));
    EXPECT_EQ(ActionColor(QStringLiteral("green"), 1), 0xFF6CDA4Bu);
    EXPECT_EQ(ActionColor(QStringLiteral("purple"), 2), 0xFFD6A6E4u);
    EXPECT_EQ(ActionColor(QStringLiteral("teal"), 2), 0xFFF9616Au) << "unknown names are red";
}

TEST(ScheduleTypes, ConversionKeepsWhatTheNewTypeCanHold)
{
    SchedulerListItem s;
    s.stype = 2;
    // Monday is 1 in a week schedule, while a day schedule uses 0. Going to type 1 drops Tuesday's
    // 8 o'clock and sets the other two to 0; going back puts them on Monday.
    s.times.push_back(time(1, 1, 7));
    s.times.push_back(time(1, 2, 8));
    s.times.push_back(time(2, 1, 9));
    SchedulerTime* tuesday = s.times[1].get();
    // The conversion destroys Tuesday's time. It gets the address of the caller's pointer so that
    // it can set it to null instead of leaving it dangling.
    SchedulerTime* remembered = tuesday;
    ChangeScheduleType(s, 1, &remembered);
    ASSERT_EQ(s.times.size(), 2u) << "a week schedule turned day keeps only Monday";
    EXPECT_EQ(s.times[0]->hour, 7);
    EXPECT_EQ(s.times[0]->wday, 0);
    EXPECT_EQ(remembered, nullptr) << "the removed time is forgotten with it";
    ChangeScheduleType(s, 2);
    EXPECT_EQ(s.times[1]->wday, 1);
    ChangeScheduleType(s, 0);
    EXPECT_TRUE(s.times.empty());
    EXPECT_EQ(s.stype, 0);
}

TEST(ScheduleActions, DeletingAnActionRemovesItsTimesByPositionAndRenumbersLaterOnes)
{
    SchedulerListItem s;
    // The ids differ from the positions, as after an earlier delete.
    s.actions.push_back(action(1, 1, 5));
    s.actions.push_back(action(2, 3, 6));
    s.actions.push_back(action(3, 4, 7));
    s.times.push_back(time(1, 0, 6));
    s.times.push_back(time(2, 0, 7));
    s.times.push_back(time(3, 0, 8));
    s.times.push_back(time(3, 0, 9));
    // Place 1 holds the action with id 3. Times name places counted from 1, so the one with 2 goes
    // and those with 3 become 2; going by id would hit the times at 8 and 9 instead.
    RemoveActionAt(s, 1);
    ASSERT_EQ(s.actions.size(), 2u);
    EXPECT_EQ(s.actions[1]->aid, 4);
    EXPECT_EQ(s.actions[1]->nr, 2)
        << "a later action is not taken for a new one when its pop-up is confirmed";
    std::vector<std::pair<int, int>> left;
    for (const auto& t : s.times)
        left.emplace_back(t->action, t->hour);
    EXPECT_EQ(left, (std::vector<std::pair<int, int>> {{1, 6}, {2, 8}, {2, 9}}));
    RemoveActionAt(s, 5); // out of range: nothing
    EXPECT_EQ(s.times.size(), 3u);
}

TEST(ScheduleTimes, SortFollowsSunTimesAndKeepsHoursInTheDay)
{
    SchedulerListItem s;
    s.times.push_back(time(1, 2, 5));
    s.times.push_back(time(1, 1, 22));
    auto sun = time(1, 1, 0);
    sun->sunset = true;
    sun->diffmin = 30;
    s.times.push_back(std::move(sun));
    // The sun time has no hour of its own yet: it is worked out from sunset at 19:45 plus 30
    // minutes and written back as 20:15. The order is by week day first, so 5 o'clock on day 2
    // comes last.
    SortTimes(s, 630, 1945);
    EXPECT_EQ(s.times[0]->hour, 20);
    EXPECT_EQ(s.times[0]->min, 15);
    EXPECT_EQ(s.times[1]->hour, 22);
    EXPECT_EQ(s.times[2]->wday, 2);
}

TEST(ScheduleClock, ClicksGiveHoursAndMinutes)
{
    // The face is 200 by 200 with its centre at 100,100 and y going down. The angle from 12
    // o'clock gives the time, 720 minutes a turn, rounded to five: 105,0 is about 2.9 degrees or
    // 5.7 minutes, so 0:05; 199,99 is about 2:59, so 3:00.
    struct Case {
        double x, y;
        int hour, minute;
    } cases[] = {
        {200, 100, 3, 0}, {0, 100, 9, 0}, {105, 0, 0, 5}, {101, 0, 0, 0}, {100, 0, 0, 0}, {100, 200, 6, 0},
        {199, 99, 3, 0}, // just above 3 o'clock rounds on to 3:00
        {99, 1, 0, 0}, // just left of 12 wraps 11 to 0
    };
    for (const Case& c : cases) {
        const auto t = ClockClickTime(c.x, c.y);
        ASSERT_TRUE(t) << c.x << "," << c.y;
        EXPECT_EQ(t->hour, c.hour) << c.x << "," << c.y;
        EXPECT_EQ(t->minute, c.minute) << c.x << "," << c.y;
    }
    // A point just right of the face or just above it gives no time at all.
    EXPECT_FALSE(ClockClickTime(201, 100));
    EXPECT_FALSE(ClockClickTime(100, -1));
}

TEST(ScheduleOffset, StepsSkipTheOffsetsTheControllerLacks)
{
    // Each step: the box's value after a 15-minute step from the previous one.
    struct Step {
        int from, to;
    } up[] = {{30, 60}, {60, 120}, {-120, -60}, {-60, -30}},
      down[] = {{120, 60}, {60, 30}, {-30, -60}, {-60, -120}};
    // The function gets the box's new value and the one before, and needs both: 45 reached from 30
    // becomes 60, but 45 reached from 60 becomes 30.
    for (const Step& s : up)
        EXPECT_EQ(SteppedOffset(s.from + 15, s.from), s.to) << "up from " << s.from;
    for (const Step& s : down)
        EXPECT_EQ(SteppedOffset(s.from - 15, s.from), s.to) << "down from " << s.from;
    EXPECT_EQ(SteppedOffset(15, 0), 15);
}

TEST(SchedulePeriod, TextsOfBoundsAndBack)
{
    EXPECT_EQ(PeriodText(20250301), "1-3-2025");
    EXPECT_EQ(PeriodText(0), "*-*-*");
    // A part that is 0 reads as "*", so this is any day in June 2025.
    EXPECT_EQ(PeriodText(20250600), "*-6-2025");
    EXPECT_EQ(PeriodFromText(QStringLiteral("5/11/2025")), 20251105);
    EXPECT_EQ(PeriodFromText(QStringLiteral("1-3-2025")), 20250301);
    EXPECT_EQ(PeriodFromText(QStringLiteral("*-6-2025")), 20250600);
    // Text with fewer than three parts gives 0, the same as an open bound.
    EXPECT_EQ(PeriodFromText(QStringLiteral("5/11")), 0);
    EXPECT_EQ(PeriodFromText(QStringLiteral("")), 0);
    // The day is cut to 99, which gives 1 * 10000 + 1 * 100 + 99 = 10199.
    EXPECT_EQ(PeriodFromText(QStringLiteral("99999999-1-1")), 10199) << "a part too large stays bounded";
}

TEST(ScheduleRecord, SunsetMinusThirtyEveryDay)
{
    SchedulerListItem s;
    s.nr = 4;
    s.hour = kSunsetHour;
    s.wday = 127;
    s.componentID = -2;
    // Preparing has to come before the record is made: it puts the offset into the minute as 128 -
    // 30 = 98, next to the sunset code in the hour.
    PrepareScheduleForSave(s, -30, {}, {});
    const QStringList l = lines(ScheduleRecord(s, 2025));
    EXPECT_TRUE(l.contains("<hour>254</hour>"));
    EXPECT_TRUE(l.contains("<minute>98</minute>"));
    EXPECT_TRUE(l.contains("<wday>127</wday>"));
}

TEST(ScheduleRecord, WholeStandardRecordExactly)
{
    SchedulerListItem s;
    s.nr = -10;
    s.name = QStringLiteral("A&B <x>");
    s.year = 2024; // in the past: any year
    s.wday = 62;
    // This script code is written as component -5 with rvalue 2, while sceneID keeps the script's
    // number.
    s.componentID = -7;
    s.sceneID = 40;
    s.fvalue = 1.5;
    s.enabled = 3;
    PrepareScheduleForSave(s, 0, QStringLiteral("5/11/2025"), QStringLiteral("*-*-*"));
    // Comparing the whole text also fixes the order of the lines and that no line break follows
    // the last one. Hour and minute were not set here and are written as 255, the code for any.
    const QString want = QStringLiteral(
        "<schedule>\n<nr>-10</nr>\n<type>0</type>\n<name>A&amp;B &lt;x&gt;</name>\n<enabled>3</enabled>\n"
        "<enabledComponent>-2</enabledComponent>\n<enabledComponentOptions>0</enabledComponentOptions>\n"
        "<enabledFrom>20251105</enabledFrom>\n<enabledTo>0</enabledTo>\n<year>0</year>\n<month>0</month>\n"
        "<day>0</day>\n<wday>62</wday>\n<hour>255</hour>\n<minute>255</minute>\n<sceneID>40</sceneID>\n"
        "<componentID>-5</componentID>\n<ivalue>0</ivalue>\n<fvalue>1.5</fvalue>\n<rvalue>2</rvalue>\n"
        "<gvalue>0</gvalue>\n<bvalue>0</bvalue>\n<command></command>\n</schedule>");
    EXPECT_EQ(ScheduleRecord(s, 2025), want);
    EXPECT_EQ(s.componentID, -7) << "the script code is turned for the record only";
}

TEST(ScheduleRecord, EnableObjectZeroMeansDisabledAndPeriodClearedOutsidePeriodMode)
{
    SchedulerListItem s;
    // Mode 2 needs an object and 0 is none, so the mode falls back to 0 and the component to -1.
    // The date text is not taken over outside mode 3, and the old bound is cleared.
    s.enabled = 2;
    s.enabledComponent = 0;
    s.fromdd = 20250101;
    PrepareScheduleForSave(s, 0, QStringLiteral("1-1-2025"), {});
    EXPECT_EQ(s.enabled, 0);
    EXPECT_EQ(s.enabledComponent, -1);
    EXPECT_EQ(s.fromdd, 0);
}

TEST(ScheduleRecord, DayScheduleListsActionsAndTimes)
{
    // Even without entries a day schedule writes both lists, each empty.
    SchedulerListItem empty;
    empty.stype = 1;
    EXPECT_TRUE(ScheduleRecord(empty, 2025)
                    .endsWith(QStringLiteral(
                        "<command></command>\n<actions>\n</actions>\n<times>\n</times>\n</schedule>")));

    auto group = item(0, QStringLiteral("Audio"), 1, true);
    auto volume = item(0, QStringLiteral("Volume"), 2, true);
    volume->cid = QStringLiteral("501");
    SchedulerListItem s;
    s.stype = 2;
    s.actions.push_back(action(1, 3, -10, QStringLiteral("Loud & clear")));
    // The command line is built from the linked object's cid and the value, "501" and "70" making
    // "501,70", so the link has to be set before the record is made.
    s.actions.back()->sceneItem = volume.get();
    s.actions.back()->commandval = QStringLiteral("70");
    s.actions.back()->color = QStringLiteral("blue");
    s.actions.push_back(action(2, 4, -6, QStringLiteral("Pump")));
    s.actions.back()->rvalue = 1;
    s.times.push_back(time(1, 3, 7, 15));
    s.times.back()->sdid = 2;
    // A sun time still writes its hour and minute, 19:40, and adds the sunset and offset lines
    // after them; a plain time leaves those two out.
    auto sun = time(2, 5, 19, 40);
    sun->sdid = 3;
    sun->sunset = true;
    sun->diffmin = -15;
    s.times.push_back(std::move(sun));
    const QString record = ScheduleRecord(s, 2025);
    EXPECT_TRUE(record.contains(QStringLiteral(
        "<actions>\n<action>\n<nr>1</nr>\n<id>3</id>\n<name>Loud &amp; clear</name>\n<color>blue</color>\n"
        "<sceneID>0</sceneID>\n<componentID>-10</componentID>\n<ivalue>0</ivalue>\n<fvalue>0</fvalue>\n"
        "<rvalue>0</rvalue>\n<gvalue>0</gvalue>\n<bvalue>0</bvalue>\n<command>501,70</command>\n</"
        "action>\n")));
    EXPECT_TRUE(record.contains(QStringLiteral("<componentID>-6</componentID>\n"))) << "actions keep -6";
    EXPECT_TRUE(record.endsWith(QStringLiteral(
        "<times>\n<time>\n<sdid>2</sdid>\n<action>1</action>\n<wday>3</wday>\n<hour>7</hour>\n<min>15</min>\n"
        "</time>\n<time>\n<sdid>3</sdid>\n<action>2</action>\n<wday>5</wday>\n<hour>19</hour>\n<min>40</"
        "min>\n"
        "<sunset></sunset>\n<diffmin>-15</diffmin>\n</time>\n</times>\n</schedule>")));
}

TEST(ScheduleRecord, DeleteRecordIsFourLines)
{
    // Unlike the full record, this one ends in a line break.
    EXPECT_EQ(ScheduleDeleteRecord(4), "<schedule>\n<nr>4</nr>\n<delete></delete>\n</schedule>\n");
}

TEST(ScheduleActionPanel, WhatEachObjectShows)
{
    const TEnglishWords words;
    auto blinds = item(7, QStringLiteral("Blind"), 36);
    // With these options the blind shows two values, ivalue 40 as the percentage and rvalue 10
    // after the slash.
    blinds->options = 2;
    SchedulerListItem s;
    s.componentID = 7;
    s.sceneItem = blinds.get();
    s.ivalue = 40;
    s.rvalue = 10;
    TActionView v = DescribeAction(words, FieldsOf(s));
    EXPECT_EQ(v.name, "Blind");
    EXPECT_EQ(v.what, "set to 40% / 10 ");
    EXPECT_EQ(v.control, TActionControl::Blinds);

    auto choice = item(0, QStringLiteral("Mode"), 5, true);
    choice->svalcvs = QStringLiteral("a,b,a");
    s.componentID = -10;
    s.sceneItem = choice.get();
    s.commandval = QStringLiteral("a");
    v = DescribeAction(words, FieldsOf(s));
    EXPECT_EQ(v.control, TActionControl::Choice);
    EXPECT_EQ(v.choice, 2) << "the last equal entry";
    // A value missing from the list falls back to the first entry.
    s.commandval = QStringLiteral("zz");
    EXPECT_EQ(DescribeAction(words, FieldsOf(s)).choice, 0);

    // With no object linked, the name comes from the component code: -2 has a text of its own.
    s.sceneItem = nullptr;
    s.componentID = -2;
    EXPECT_EQ(DescribeAction(words, FieldsOf(s)).name, "Send time/date");
}

} // namespace

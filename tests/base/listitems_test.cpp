/*
 * Checks scene items and schedule items as plain data: change flags, preview lines, the tree of
 * sub-items, times that follow the sun, deep copies and the description texts. Several tests feed
 * rows of inputs through a newly made item and compare the outcome. The description tests share a
 * languages object without a loaded table, so they expect the keys themselves until one loads
 * German. Where number format matters, a test switches the default locale and restores it at the
 * end, as that setting holds for the whole process.
 */
#include "base/listitems.h"

#include "langtable.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <clocale>
#include <memory>

namespace {

TEST(SceneListItemTest, ChangeTracking)
{
    SceneListItem item;
    EXPECT_FALSE(item.changed);
    EXPECT_EQ(item.rtype, -1);
    item.setIval(0); // same value
    EXPECT_FALSE(item.changed);
    item.setIval(5);
    EXPECT_TRUE(item.changed);
    // The flag records that something was set to a different value at some point, not that the
    // item differs from its start.
    item.setIval(0); // back to the old value: stays changed
    EXPECT_TRUE(item.changed);

    // Each of the seven values counts.
    const std::function<void(SceneListItem&)> setters[] = {
        [](SceneListItem& i) { i.setRval(1); },
        [](SceneListItem& i) { i.setGval(1); },
        [](SceneListItem& i) { i.setBval(1); },
        [](SceneListItem& i) { i.setFval(0.5); },
        [](SceneListItem& i) { i.setSval(QStringLiteral("x")); },
        [](SceneListItem& i) { i.setCommand(QStringLiteral("C")); },
    };
    // The seventh value, ival, is covered above. A first call must set the flag; after clearing it
    // by hand, repeating the same value must leave it clear.
    for (const auto& set : setters) {
        SceneListItem fresh;
        set(fresh);
        EXPECT_TRUE(fresh.changed);
        fresh.changed = false;
        set(fresh);
        EXPECT_FALSE(fresh.changed);
    }
}

TEST(SceneListItemTest, PreviewLines)
{
    struct Case {
        bool command;
        int rtype;
        int ival;
        double fval;
        const char* sval;
        const char* expected;
    };
    // For a command, rtype picks what follows the comma: 3 the fval, 2 the ival, 4 and 5 the sval,
    // and 0 or -1 nothing, even with ival 9. Other items list id, rtype, ival, fval and the three
    // colour values, or give no text when rtype is -1.
    const Case cases[] = {
        {true, 3, 0, 2.5, "", "0 -10 0 0 0 0 0 SC1,2.5\n"},
        {true, 2, 7, 0, "", "0 -10 0 0 0 0 0 SC1,7\n"},
        {true, 4, 0, 0, "abc", "0 -10 0 0 0 0 0 SC1,abc\n"},
        {true, 5, 0, 0, "1,2", "0 -10 0 0 0 0 0 SC1,1,2\n"},
        {true, 0, 9, 0, "", "0 -10 0 0 0 0 0 SC1\n"},
        {true, -1, 9, 0, "", "0 -10 0 0 0 0 0 SC1\n"},
        {false, 1, 80, 0.25, "", "12 1 80 0.25 10 20 30\n"},
        {false, -1, 80, 0, "", ""},
    };
    const QLocale before;
    // German writes a decimal comma, so a preview that followed the locale would show 2,5 in the
    // first row, where the comma already separates the value.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // the point stays a point
    for (const Case& c : cases) {
        SceneListItem item;
        item.id = 12;
        item.iscommand = c.command;
        item.rtype = c.rtype;
        item.setCommand(QStringLiteral("SC1"));
        item.setIval(c.ival);
        item.setFval(c.fval);
        item.setSval(QString::fromLatin1(c.sval));
        item.setRval(10);
        item.setGval(20);
        item.setBval(30);
        EXPECT_EQ(item.previewText(), QString::fromLatin1(c.expected)) << c.expected;
    }
    // The checks in the loop are not fatal, so a failing row still gets here and later tests see
    // the earlier locale.
    QLocale::setDefault(before);
}

TEST(SceneListItemTest, FindCommandItemDepthFirst)
{
    auto item = [](const char* cid) {
        auto i = std::make_unique<SceneListItem>();
        i->cid = QString::fromLatin1(cid);
        return i;
    };
    SceneListItem root;
    root.cid = QStringLiteral("root");
    auto a = item("a");
    a->subs.push_back(item("x"));
    auto b = item("x");
    b->subs.push_back(item("X"));
    // Taken before the moves below. Moving a unique_ptr hands over ownership but leaves the object
    // where it is, so these pointers stay good.
    const SceneListItem* a1 = a->subs.front().get();
    const SceneListItem* b1 = b->subs.front().get();
    root.subs.push_back(std::move(a));
    root.subs.push_back(std::move(b));
    // The search begins with the item it is called on, not with its children.
    EXPECT_EQ(root.findCommandItem(QStringLiteral("root")), &root);
    EXPECT_EQ(root.findCommandItem(QStringLiteral("x")), a1); // depth first: a's child before b
    EXPECT_EQ(root.findCommandItem(QStringLiteral("X")), b1); // exact match
    EXPECT_EQ(root.findCommandItem(QStringLiteral("none")), nullptr);
}

TEST(SceneListItemTest, AVeryDeepTreeIsFreedWithoutRecursion)
{
    // Deep enough that a destructor calling itself per level would run out of stack.
    constexpr int depth = 300000;
    auto root = std::make_unique<SceneListItem>();
    SceneListItem* leaf = root.get();
    for (int i = 0; i < depth; ++i) {
        leaf->subs.push_back(std::make_unique<SceneListItem>());
        // The parent link is a plain pointer back up; ownership runs downwards through subs alone.
        leaf->subs.back()->parent = leaf;
        leaf = leaf->subs.back().get();
    }
    leaf->cid = QStringLiteral("deep");
    // The search has to cope with this depth as well as the destructor.
    EXPECT_EQ(root->findCommandItem(QStringLiteral("deep")), leaf);
    // The actual check: freeing the whole chain must end normally. From here on leaf points to a
    // freed item.
    root.reset();
}

TEST(SchedulerTimeTest, FollowsSunriseAndSunset)
{
    struct Case {
        bool sunrise, sunset;
        int diffmin, rise, set;
        int hour, min;
    };
    // Sunrise and sunset are clock times written as one number, so 650 is 6:50 and 20 minutes more
    // is 7:10, not 670. Likewise 1750 plus 15 is 18:05, and 630 minus 60 is 5:30.
    const Case cases[] = {
        {true, false, 20, 650, 1800, 7, 10}, {true, false, -60, 630, 1800, 5, 30},
        {false, true, 15, 600, 1750, 18, 5}, {true, true, 0, 600, 2010, 20, 10}, // sunset wins
        {false, false, 30, 600, 1800, 9, 9}, // keeps its clock
    };
    for (const Case& c : cases) {
        SchedulerTime t;
        t.sunrise = c.sunrise;
        t.sunset = c.sunset;
        t.diffmin = c.diffmin;
        // 9:09 differs from the other expected times, so a row that should move the clock cannot
        // pass by leaving it alone.
        t.hour = 9;
        t.min = 9;
        t.updateTime(c.rise, c.set);
        EXPECT_EQ(t.hour, c.hour) << c.diffmin;
        EXPECT_EQ(t.min, c.min) << c.diffmin;
    }
}

TEST(SchedulerListItemTest, CopyFromIsDeepButSharesItems)
{
    SceneListItem target;
    SchedulerListItem org;
    org.name = QStringLiteral("Night");
    org.changed = true;
    org.hour = 22;
    // A plain pointer to an item owned elsewhere: the copy must point to the same target, while
    // times and actions are duplicated.
    org.sceneItem = &target;
    auto t = std::make_unique<SchedulerTime>();
    t->hour = 6;
    org.times.push_back(std::move(t));
    auto a = std::make_unique<SchedulerAction>();
    a->name = QStringLiteral("Off");
    a->sceneItem = &target;
    org.actions.push_back(std::move(a));

    SchedulerListItem copy;
    copy.times.push_back(std::make_unique<SchedulerTime>()); // replaced, not appended to
    copy.CopyFrom(org);
    EXPECT_EQ(copy.name, QStringLiteral("Night"));
    EXPECT_EQ(copy.hour, 22);
    // The source was marked as changed, but a copy starts out unchanged.
    EXPECT_FALSE(copy.changed);
    EXPECT_EQ(copy.sceneItem, &target);
    ASSERT_EQ(copy.times.size(), 1u);
    ASSERT_EQ(copy.actions.size(), 1u);
    EXPECT_NE(copy.times[0].get(), org.times[0].get());
    EXPECT_EQ(copy.times[0]->hour, 6);
    EXPECT_EQ(copy.actions[0]->name, QStringLiteral("Off"));
    EXPECT_EQ(copy.actions[0]->sceneItem, &target);
    // Editing the source after copying shows that the two hold separate time objects.
    org.times[0]->hour = 7;
    EXPECT_EQ(copy.times[0]->hour, 6);
}

TEST(SchedulerListItemTest, Defaults)
{
    SchedulerListItem s;
    EXPECT_EQ(s.enabled, 1);
    EXPECT_EQ(s.enabledComponent, -1);
    // -1 stands for any hour or minute and is shown as "*" in the time line, while a SchedulerTime
    // starts at hour 0.
    EXPECT_EQ(s.hour, -1);
    EXPECT_EQ(s.minute, -1);
    // Clock times as one number: 18:00 and 6:00.
    EXPECT_EQ(s.sunsettime, 1800);
    EXPECT_EQ(s.sunrisetime, 600);
    SchedulerAction a;
    EXPECT_EQ(a.color, QStringLiteral("red"));
    SchedulerTime t;
    EXPECT_EQ(t.hour, 0);
    AlertLogItem l;
    EXPECT_EQ(l.snapshot, 0);
}

TEST(SchedulerListItemTest, DescriptionColour)
{
    struct Case {
        int componentID, enabledComponent, enabled;
        TAlphaColor colour;
    };
    // The rows fix the order of the rules. Component -3 gives black first, then enabled 3 gives
    // grey. Next, an enabledComponent other than -1 gives dark blue. After that enabled decides: 0
    // dark red, 1 dark green, and 7 falls back to black.
    const Case cases[] = {
        {-3, -1, 0, 0xFF000000u},
        {5, -1, 0, 0xFF8B0000u},
        {5, -1, 1, 0xFF004400u},
        {5, -1, 3, 0xFFA9A9A9u},
        {5, -1, 7, 0xFF000000u},
        {5, 12, 0, 0xFF00008Bu},
        {5, 12, 3, 0xFFA9A9A9u},
        {5, 12, 1, 0xFF00008Bu},
    };
    for (const Case& c : cases) {
        SchedulerListItem s;
        s.componentID = c.componentID;
        s.enabledComponent = c.enabledComponent;
        s.enabled = c.enabled;
        EXPECT_EQ(s.getDescColor(), c.colour)
            << c.componentID << " " << c.enabledComponent << " " << c.enabled;
    }
}

// A new fixture is built for each test, so a table loaded in one does not reach the next.
class Descriptions : public ::testing::Test {
protected:
    // No table loaded: texts are their keys.
    TzarvoLanguages words {testlang::germanAndEnglish()};
};

TEST_F(Descriptions, TimeLine)
{
    struct Case {
        int year, month, day, wday, hour, minute, stype;
        bool sun;
        const char* expected;
    };
    // In wday bit 0 is Sunday, bit 1 Monday and bit 6 Saturday; Monday is listed first, and 127,
    // the full week, shows no days. With sun enabled, hour 253 means sunrise and 254 sunset, and
    // the minute is an offset from 128: 98 gives -30 minutes, 188 gives +60, shown as 1 hour.
    // Without it the same numbers print as a plain time.
    const Case cases[] = {
        {0, 0, 0, (1 << 1) | (1 << 0), 7, 5, 0, false, "Wake - (Mon Sun) 7:05"},
        {0, 0, 0, 1 << 6, 6, 50, 0, false, "Wake - (Sat) 6:50"},
        {0, 0, 0, 127, 7, 5, 0, false, "Wake - 7:05"},
        {0, 0, 0, 0, -1, -1, 0, false, "Wake - *:*"},
        {2030, 12, 24, 0, 18, 30, 0, false, "Wake - 2030-Dec-24 18:30"},
        {2030, 0, 0, 0, 8, 0, 0, false, "Wake - 2030-*-8:00"},
        {2030, 5, 0, 0, 8, 0, 0, false, "Wake - 2030-May-* 8:00"},
        {0, 5, 0, 0, 8, 0, 0, false, "Wake - May-8:00"},
        {2000, 5, 1, 0, 8, 0, 0, false, "Wake - May-1 8:00"}, // a past year is dropped
        {0, 0, 0, 0, 253, 98, 0, true, "Wake - Sunrise -30 mins"},
        {0, 0, 0, 0, 254, 188, 0, true, "Wake - Sunset +1 hour"},
        {0, 0, 0, 0, 253, 98, 0, false, "Wake - 253:98"},
        {0, 0, 0, 0, 7, 5, 1, false, "Wake - Day scheduler"},
        {0, 0, 0, 0, 7, 5, 2, false, "Wake - Week scheduler"},
    };
    for (const Case& c : cases) {
        SchedulerListItem s;
        s.name = QStringLiteral("Wake");
        s.year = c.year;
        s.month = c.month;
        s.day = c.day;
        s.wday = c.wday;
        s.hour = c.hour;
        s.minute = c.minute;
        s.stype = c.stype;
        s.sunenabled = c.sun;
        // The 1 selects the line about when the item runs, 2 the one about what it does. The
        // current year is passed in, so results do not depend on the clock.
        EXPECT_EQ(s.getDescString(words, 1, 2025), QString::fromLatin1(c.expected)) << c.expected;
    }
}

TEST_F(Descriptions, PastYearIsClearedInTheItem)
{
    SchedulerListItem s;
    s.year = 2001;
    // Called for its side effect: describing an item with a year before the current one sets that
    // year to 0. The current year itself is kept, as the next call shows.
    s.getDescString(words, 1, 2025);
    EXPECT_EQ(s.year, 0);
    s.year = 2025;
    s.getDescString(words, 1, 2025);
    EXPECT_EQ(s.year, 2025);
    s.componentID = -3;
    EXPECT_EQ(s.getDescString(words, 1, 2025), QStringLiteral("Change action"));
    // A line number of 3 has no description and gives empty text, even for an item that has one
    // for 1.
    EXPECT_EQ(s.getDescString(words, 3, 2025), QString());
}

TEST_F(Descriptions, ActionLine)
{
    SceneListItem list;
    list.name = QStringLiteral("Commands");
    SceneListItem item;
    item.name = QStringLiteral("Lamp");
    struct Case {
        int sceneID, componentID, rtype, ivalue, stype;
        double fvalue;
        const char* commandval;
        bool withParent;
        const char* expected;
    };
    // A sceneID other than 0 is looked at first, and componentID then tells scenario from the
    // script actions. With sceneID 0, component 7 is described by the item's rtype: 0 switch, 1
    // dimmer, 31 HVAC mode, 32 temperature. Mode 9 falls back to mode 0, and 21.26 is rounded to
    // one decimal. An stype of 1 leaves the text empty.
    const Case cases[] = {
        {3, -1, 0, 0, 0, 0, "", false, "Scenario 'Lamp'"},
        {3, -5, 0, 0, 0, 0, "", false, "Script 'Lamp'"},
        {3, -6, 0, 0, 0, 0, "", false, "Start script 'Lamp'"},
        {3, -7, 0, 0, 0, 0, "", false, "Restart script 'Lamp'"},
        {3, -8, 0, 0, 0, 0, "", false, "Stop script 'Lamp'"},
        {0, -1, 0, 0, 0, 0, "", false, ""},
        {0, -2, 0, 0, 0, 0, "", false, "Send time/date"},
        {0, -10, 0, 0, 0, 0, "ON", true, "Commands - Lamp (ON)"},
        {0, -10, 0, 0, 0, 0, "", false, "Lamp"},
        {0, 7, 0, 1, 0, 0, "", false, "Set switch 'Lamp' on"},
        {0, 7, 0, 0, 0, 0, "", false, "Set switch 'Lamp' off"},
        {0, 7, 1, 40, 0, 0, "", false, "Set dimmer to 40%"},
        {0, 7, 31, 2, 0, 0, "", false, "Set HVAC mode 'Lamp' to HVAC mode 2"},
        {0, 7, 31, 9, 0, 0, "", false, "Set HVAC mode 'Lamp' to HVAC mode 0"},
        {0, 7, 32, 0, 0, 21.26, "", false, "Set temperature 'Lamp' to 21.3 \u00BAC"},
        {0, 7, 5, 0, 0, 0, "", false, "'Lamp'"},
        {0, 7, 0, 1, 1, 0, "", false, ""},
        {0, -3, 0, 1, 0, 0, "", false, ""},
    };
    const QLocale before;
    // This locale writes a decimal point, which the expected 21.3 relies on.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // shown in the user's format
    for (const Case& c : cases) {
        item.rtype = c.rtype;
        // The item is shared by the rows, so the parent is also reset to null; otherwise the row
        // after "Commands - Lamp (ON)" would keep the prefix.
        item.parent = c.withParent ? &list : nullptr;
        SchedulerListItem s;
        s.sceneID = c.sceneID;
        s.componentID = c.componentID;
        s.ivalue = c.ivalue;
        s.fvalue = c.fvalue;
        s.stype = c.stype;
        s.commandval = QString::fromLatin1(c.commandval);
        s.sceneItem = &item;
        EXPECT_EQ(s.getDescString(words, 2, 2025), QString::fromUtf8(c.expected)) << c.expected;
    }
    QLocale::setDefault(before);
    // Without a scene item there is no name or rtype to describe, so the text is empty and the
    // null pointer is not followed.
    SchedulerListItem noItem;
    noItem.componentID = 7;
    EXPECT_EQ(noItem.getDescString(words, 2, 2025), QString());
}

TEST_F(Descriptions, TranslatedTexts)
{
    ASSERT_TRUE(words.load(QStringLiteral("de")));
    SceneListItem item;
    item.name = QStringLiteral("Lamp");
    item.rtype = 0;
    SchedulerListItem s;
    s.name = QStringLiteral("Wake");
    s.componentID = 7;
    s.ivalue = 1;
    s.sceneItem = &item;
    // Shifts bind tighter than the bitwise or, so this is 2 | 1 = 3, Monday and Sunday.
    s.wday = 1 << 1 | 1 << 0;
    s.hour = 7;
    s.minute = 5;
    // Day names and phrases come from the table, while Wake and Lamp are the items' own names and
    // stay as they are.
    EXPECT_EQ(s.getDescString(words, 1, 2025), QStringLiteral("Wake - (Mo So) 7:05"));
    EXPECT_EQ(s.getDescString(words, 2, 2025), QStringLiteral("Schalter setzen 'Lamp' ein"));
}

} // namespace

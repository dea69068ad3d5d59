/*
 * Feeds small XML replies to the controller's reply parsers and checks the structs that come back.
 * The usual path is: a body gets its XML header from doc(), one parser turns the bytes into a
 * reply, and ok() is asserted before items are indexed. Schedule tests start from the complete
 * record built by oneSchedule() and swap or remove fields by text search. The recurring rule is
 * all or nothing: a rejected reply carries no items. Later tests apply that rule to damaged
 * documents and check the length caps on texts of several megabytes.
 */
#include "mutations.h"

#include "controller/demoscenes.h"
#include "controller/replyparsers.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace {

// Puts the XML declaration in front of a body. The body is read as a C string, so it ends at its
// first NUL byte; callers that build it in a std::string or QByteArray pass the raw pointer, which
// has to live only until this call returns, because the bytes are copied.
QByteArray doc(const char* body)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + body;
}

// Switches the default locale for one test: numbers must read the same in every locale.
struct LocaleGuard {
    // Filled by its default constructor, which takes the current default locale. Members are
    // initialised before the constructor body runs, so this holds the old default and not the one
    // set there.
    QLocale saved;
    explicit LocaleGuard(const QLocale& l) { QLocale::setDefault(l); }
    ~LocaleGuard() { QLocale::setDefault(saved); }
};

// Returns a pointer into a static string, so the next call overwrites the text. Copy the result
// into a std::string before calling again. The extra text goes in just before the closing tag,
// after the schedule's own fields, so a search for a field name finds the schedule's own field
// before one nested in a time or action.
const char* oneSchedule(const char* extra = "")
{
    static std::string s;
    s = std::string(
            "<schedule><nr>4</nr><name>Morning</name><type>0</type><year>0</year><month>0</month>"
            "<day>0</day><wday>62</wday><hour>7</hour><minute>5</minute><sceneID>0</sceneID>"
            "<componentID>12</componentID><ivalue>1</ivalue><fvalue>0</fvalue><rvalue>0</rvalue>"
            "<gvalue>0</gvalue><bvalue>0</bvalue><enabled>1</enabled><enabledComponent>-1"
            "</enabledComponent><enabledComponentOptions>0</enabledComponentOptions><command></command>")
        + extra + "</schedule>";
    return s.c_str();
}

} // namespace

// Flags are read from the presence of an element, not from its text: the empty candelete in scene
// 9 sets the flag, and scene 3, without one, keeps it false. An empty name is accepted and gives
// an empty string, while a missing name is an error, as the next test shows.
TEST(ScenesReply, ReadsScenesAndFlags)
{
    const ScenesReply r = parseScenesReply(
        doc("<scenes><allownewscenes/><scene><id>3</id><name>Evening &amp; night</name></scene>"
            "<scene><id>9</id><name>Away</name><candelete></candelete></scene>"
            "<scene><id>12</id><name></name></scene></scenes>"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.allownewscenes);
    ASSERT_EQ(r.scenes.size(), 3);
    EXPECT_EQ(r.scenes.at(0)->id, 3);
    EXPECT_EQ(r.scenes.at(0)->name, QStringLiteral("Evening & night"));
    EXPECT_FALSE(r.scenes.at(0)->candelete);
    EXPECT_TRUE(r.scenes.at(1)->candelete);
    EXPECT_EQ(r.scenes.at(2)->name, QString());
    EXPECT_FALSE(r.scenes.at(0)->changed);

    EXPECT_FALSE(
        parseScenesReply(doc("<scenes><scene><id>1</id><name>a</name></scene></scenes>")).allownewscenes);
}

// Both id and name are required, and the id must be a whole decimal number that fits an int:
// 99999999999 is above 2147483647 and is refused rather than wrapped. One faulty record is enough
// to fail the reply.
TEST(ScenesReply, RejectsBadReplies)
{
    const char* bad[] = {
        "<scenes><scene><id>1</id></scene></scenes>", // no name
        "<scenes><scene><name>x</name></scene></scenes>", // no id
        "<scenes><scene><id>1x</id><name>x</name></scene></scenes>", // unreadable id
        "<scenes><scene><id></id><name>x</name></scene></scenes>", // empty id
        "<scenes><scene><id>1</id><name>x</name></scene>", // not well-formed
        "<scenes><scene><id>99999999999</id><name>x</name></scene></scenes>", // out of range
    };
    for (const char* body : bad) {
        const ScenesReply r = parseScenesReply(doc(body));
        EXPECT_FALSE(r.ok()) << body;
        EXPECT_TRUE(r.scenes.empty()) << body;
    }
    // A later bad record drops the good ones read before it.
    const ScenesReply r = parseScenesReply(
        doc("<scenes><scene><id>1</id><name>a</name></scene><scene><id>2</id></scene></scenes>"));
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.scenes.empty());
}

// Parts keep document order within two lists. The command has no enabled field yet lands in the
// enabled list, followed by components 3 and 6; component 4, with enabled 0, goes to the other
// list. Component 5 has no enabled field at all and is left out of both, hence 3 and 1 for five
// inputs.
TEST(SceneReply, SortsPartsByEnabled)
{
    SceneReply r = parseSceneReply(
        doc("<scenedetail><id>24</id><components>"
            "<command>SC1,2.5</command>"
            "<component><id>3</id><name>Dining</name><type>1</type><enabled>1</enabled><ivalue>40</ivalue>"
            "</component>"
            "<component><id>4</id><name>Spots</name><type>1</type><enabled>0</enabled><ivalue>0</ivalue>"
            "<fvalue>0</fvalue><rvalue>0</rvalue><gvalue>0</gvalue><bvalue>0</bvalue></component>"
            "<component><id>5</id><name>Hidden</name><type>0</type></component>"
            "<component><id>6</id><name>Colour</name><type>3</type><enabled>1</enabled><rvalue>255</rvalue>"
            "<fvalue>1,5</fvalue></component>"
            "</components></scenedetail>"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.outcome(), SceneReply::Outcome::SceneItems);
    EXPECT_EQ(r.sceneId, 24);
    ASSERT_EQ(r.enabled.size(), 3);
    ASSERT_EQ(r.disabled.size(), 1);

    // The raw pointers here only look into items that r owns, so r has to outlive them.
    const SceneListItem* command = r.enabled.at(0).get();
    EXPECT_TRUE(command->iscommand);
    EXPECT_EQ(command->command(), QStringLiteral("SC1,2.5"));

    const SceneListItem* dining = r.enabled.at(1).get();
    EXPECT_EQ(dining->id, 3);
    EXPECT_EQ(dining->rtype, 1);
    EXPECT_EQ(dining->ival(), 40);
    EXPECT_TRUE(dining->changed) << "a value other than the initial one marks the item";

    const SceneListItem* spots = r.disabled.at(0).get();
    EXPECT_EQ(spots->name, QStringLiteral("Spots"));
    EXPECT_FALSE(spots->changed) << "all values 0 and no command";

    const SceneListItem* colour = r.enabled.at(2).get();
    EXPECT_EQ(colour->rval(), 255);
    EXPECT_DOUBLE_EQ(colour->fval(), 1.5) << "fvalue reads either decimal mark";
}

// Covers the order in which outcome() decides. A reply with both a new scene (12) and a detail (5)
// reports the addition.
TEST(SceneReply, NewSceneWinsOverDetail)
{
    const SceneReply added = parseSceneReply(
        doc("<reply><newscene><id>12</id><name>Party</name></newscene><scenedetail><id>5</id></scenedetail>"
            "</reply>"));
    ASSERT_TRUE(added.ok());
    EXPECT_EQ(added.outcome(), SceneReply::Outcome::SceneAdded);
    EXPECT_EQ(added.newsceneid, 12);
    EXPECT_EQ(added.newscenename, QStringLiteral("Party"));

    // A detail without a scene id is still a valid reply. ok() and outcome() therefore answer
    // different questions: a caller has to handle a reply that was read well but has nothing to
    // report.
    const SceneReply none = parseSceneReply(doc("<scenedetail><components/></scenedetail>"));
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(none.outcome(), SceneReply::Outcome::None) << "no scene id, no event";

    // The scene id 5 is read before the unreadable ivalue is met, yet the outcome is None. A
    // failure overrides what was already collected, so a caller that looks at outcome() alone does
    // not act on a half-read scene.
    const SceneReply bad = parseSceneReply(doc("<scenedetail><id>5</id><component><ivalue>a</ivalue>"
                                               "<enabled>1</enabled></component></scenedetail>"));
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.outcome(), SceneReply::Outcome::None);
    EXPECT_TRUE(bad.enabled.empty());
}

// A COMMANDS element inside a COMMAND opens a level whose commands become subs of that command,
// and its end returns to the level above. Here A holds A1 and A2, A2 holds A21, and B must come
// back to the top level after two levels have closed. The indentation between tags also checks
// that blank text is ignored.
TEST(CommandsReply, FollowsNestedGroups)
{
    CommandsReply r = parseCommandsReply(
        doc("<COMMANDS>"
            "<COMMAND><CID>A</CID><DESC>Audio</DESC><TYPE>0</TYPE>"
            "  <COMMANDS>"
            "    <COMMAND><CID>A1</CID><DESC>Volume</DESC><TYPE>2</TYPE><VALUE>30</VALUE><MIN>0</MIN>"
            "<MAX>100</MAX></COMMAND>"
            "    <COMMAND><CID>A2</CID><DESC>Source</DESC><TYPE>0</TYPE>"
            "      <COMMANDS><COMMAND><CID>A21</CID><DESC>Radio</DESC><TYPE>4</TYPE><VALUE>FM</VALUE>"
            "<CSV>FM,AM</CSV></COMMAND></COMMANDS>"
            "    </COMMAND>"
            "  </COMMANDS>"
            "</COMMAND>"
            "<COMMAND><CID>B</CID><DESC>Blinds</DESC><TYPE>3</TYPE><VALUE>21.5</VALUE><MIN>-1.5</MIN>"
            "<MAX>30</MAX></COMMAND>"
            "</COMMANDS>"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.commands.size(), 2) << "the top level holds the first-level commands only";
    SceneListItem* a = r.commands.at(0).get();
    SceneListItem* b = r.commands.at(1).get();
    EXPECT_EQ(a->cid, QStringLiteral("A"));
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(b->cid, QStringLiteral("B"));
    EXPECT_EQ(b->parent, nullptr) << "after the nested groups the top level is current again";
    ASSERT_EQ(a->subs.size(), 2);
    SceneListItem* a1 = a->subs.at(0).get();
    SceneListItem* a2 = a->subs.at(1).get();
    EXPECT_EQ(a1->parent, a);
    // The TYPE decides which field receives VALUE, MIN and MAX: 2 fills the int fields (30, 0,
    // 100), 3 fills the double fields (21.5, -1.5, 30), and 4 fills the text, with CSV kept as one
    // unsplit string.
    EXPECT_EQ(a1->ival(), 30);
    EXPECT_EQ(a1->ivalmin, 0);
    EXPECT_EQ(a1->ivalmax, 100);
    EXPECT_EQ(a2->parent, a);
    ASSERT_EQ(a2->subs.size(), 1);
    SceneListItem* a21 = a2->subs.at(0).get();
    EXPECT_EQ(a21->parent, a2);
    EXPECT_EQ(a21->sval(), QStringLiteral("FM"));
    EXPECT_EQ(a21->svalcvs, QStringLiteral("FM,AM"));
    EXPECT_TRUE(a21->iscommand);
    EXPECT_DOUBLE_EQ(b->fval(), 21.5);
    EXPECT_DOUBLE_EQ(b->fvalmin, -1.5);
    EXPECT_DOUBLE_EQ(b->fvalmax, 30);
    // The search starts at A and has to go down two levels, through A2, to reach A21. Comparing
    // pointers shows that it returns the item in the tree, not a copy.
    EXPECT_EQ(r.commands.front()->findCommandItem(QStringLiteral("A21")), a21);
}

// A parser that used the default locale would read 21.5 differently under German or French
// settings, where the decimal mark is a comma. Controller replies use a point whatever the user's
// settings are.
TEST(CommandsReply, DecimalsReadTheSameInEveryLocale)
{
    const QByteArray xml = doc("<COMMANDS><COMMAND><CID>T</CID><TYPE>3</TYPE><VALUE>21.5</VALUE></COMMAND>"
                               "</COMMANDS>");
    for (const QLocale& l :
        {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France),
            QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
        // Destroyed at the end of each pass, so the previous default is back before the next
        // locale is set.
        LocaleGuard guard(l);
        const CommandsReply r = parseCommandsReply(xml);
        ASSERT_TRUE(r.ok()) << l.name().toStdString();
        EXPECT_DOUBLE_EQ(r.commands.at(0)->fval(), 21.5) << l.name().toStdString();
    }
    // German is chosen on purpose: the comma is that locale's own decimal mark, so refusing 21,5
    // here shows that the locale is not consulted even as a fallback.
    LocaleGuard guard(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_FALSE(parseCommandsReply(doc("<COMMANDS><COMMAND><TYPE>3</TYPE><VALUE>21,5</VALUE></COMMAND>"
                                        "</COMMANDS>"))
                     .ok())
        << "a command value is a strict decimal";
}

// One row per rule for VALUE, MIN and MAX. Empty text leaves the default in place, but unreadable
// text rejects the reply: 7.5 for an int type is an error and is not rounded. An empty TYPE is an
// error too, although a command without a TYPE element is accepted elsewhere in these tests.
TEST(CommandsReply, ValuesByType)
{
    struct Case {
        const char* command;
        // When this is false, the three expected values after it are not compared.
        bool ok;
        int ival;
        double fval;
        const char* sval;
    };
    const Case cases[] = {
        {"<TYPE>2</TYPE><VALUE></VALUE>", true, 0, 0, ""}, // empty value left alone
        {"<TYPE>2</TYPE><VALUE>7</VALUE>", true, 7, 0, ""},
        {"<TYPE>2</TYPE><VALUE>7.5</VALUE>", false, 0, 0, ""},
        {"<TYPE>3</TYPE><VALUE></VALUE>", true, 0, 0, ""},
        {"<TYPE>4</TYPE><VALUE>on</VALUE>", true, 0, 0, "on"},
        {"<TYPE>5</TYPE><VALUE>a b</VALUE>", true, 0, 0, "a b"},
        {"<TYPE>0</TYPE><VALUE>x</VALUE>", true, 0, 0, ""}, // a plain command has no value
        {"<VALUE>12</VALUE><TYPE>2</TYPE>", true, 12, 0, ""}, // field order does not matter
        {"<TYPE></TYPE>", false, 0, 0, ""},
        {"<TYPE>2</TYPE><MIN>x</MIN>", false, 0, 0, ""},
        {"<TYPE>2</TYPE><MIN></MIN><MAX></MAX>", true, 0, 0, ""},
    };
    for (const Case& c : cases) {
        const CommandsReply r = parseCommandsReply(
            doc((std::string("<COMMANDS><COMMAND>") + c.command + "</COMMAND></COMMANDS>").c_str()));
        EXPECT_EQ(r.ok(), c.ok) << c.command;
        // Stops before indexing: a rejected reply has no first command, and a row that expects
        // rejection has no values to compare.
        if (!r.ok() || !c.ok)
            continue;
        ASSERT_EQ(r.commands.size(), 1);
        EXPECT_EQ(r.commands.at(0)->ival(), c.ival) << c.command;
        EXPECT_DOUBLE_EQ(r.commands.at(0)->fval(), c.fval) << c.command;
        EXPECT_EQ(r.commands.at(0)->sval(), QLatin1String(c.sval)) << c.command;
    }
}

// Guards against recursion. With 20000 levels, a parser or destructor that calls itself once per
// level could exhaust the stack, so both reading the reply and freeing it at the end of the test
// are exercised here. Keep both iterative when changing them.
TEST(CommandsReply, DeepNestingNeitherCrashesNorLoses)
{
    constexpr int depth = 20000;
    QByteArray xml = "<COMMANDS>";
    for (int n = 0; n < depth; ++n)
        xml += "<COMMAND><CID>c</CID><COMMANDS>";
    for (int n = 0; n < depth; ++n)
        xml += "</COMMANDS></COMMAND>";
    xml += "</COMMANDS>";
    CommandsReply r = parseCommandsReply(xml);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.commands.size(), 1);
    int levels = 0;
    // Walks down the first child with a loop rather than a recursive helper, so that the test
    // itself does not use stack per level. Reaching exactly 20000 shows that no level was dropped
    // or flattened.
    for (const SceneListItem* c = r.commands.at(0).get(); c;
         c = c->subs.empty() ? nullptr : c->subs.front().get())
        ++levels;
    EXPECT_EQ(levels, depth);
}

// Reads one schedule with two times and one action. The sun times stand beside the schedule in the
// reply but are also copied into it, as 612 and 2104. The first time is tied to sunrise with an
// offset of -15; the second gives 22 and 30 directly.
TEST(SchedulesReply, ReadsFieldsTimesAndActions)
{
    SchedulesReply r = parseSchedulesReply(doc((
        std::string("<schedules><sunrisetime>612</sunrisetime><sunsettime>2104</sunsettime>")
        + oneSchedule(
            "<times><time><sdid>8</sdid><action>1</action><wday>2</wday><sunrise/><diffmin>-15</diffmin>"
            "</time><time><sdid>9</sdid><action>0</action><wday>3</wday><hour>22</hour><min>30</min></time>"
            "</times><actions><action><nr>0</nr><id>5</id><name>Off</name><color>blue</color><sceneID>0"
            "</sceneID><componentID>12</componentID><ivalue>0</ivalue><fvalue>0.5</fvalue><rvalue>0"
            "</rvalue><gvalue>0</gvalue><bvalue>0</bvalue><command>C1</command></action></actions>")
        + "</schedules>")
                                                   .c_str()));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.schedules.size(), 1);
    const SchedulerListItem* s = r.schedules.at(0).get();
    EXPECT_EQ(s->nr, 4);
    EXPECT_EQ(s->name, QStringLiteral("Morning"));
    EXPECT_EQ(s->wday, 62);
    EXPECT_EQ(s->hour, 7);
    EXPECT_EQ(s->minute, 5);
    EXPECT_EQ(s->componentID, 12);
    EXPECT_EQ(s->enabled, 1);
    EXPECT_EQ(s->enabledComponent, -1);
    // True although the record has no candelete element, whereas a scene without that element
    // reads false.
    EXPECT_TRUE(s->candelete);
    EXPECT_FALSE(s->sunenabled);
    EXPECT_EQ(s->sunrisetime, 612);
    EXPECT_EQ(s->sunsettime, 2104);
    ASSERT_EQ(s->times.size(), 2u);
    EXPECT_EQ(s->times[0]->sdid, 8);
    EXPECT_TRUE(s->times[0]->sunrise);
    EXPECT_FALSE(s->times[0]->sunset);
    EXPECT_EQ(s->times[0]->diffmin, -15);
    EXPECT_EQ(s->times[1]->hour, 22);
    EXPECT_EQ(s->times[1]->min, 30);
    ASSERT_EQ(s->actions.size(), 1u);
    EXPECT_EQ(s->actions[0]->aid, 5);
    EXPECT_EQ(s->actions[0]->color, QStringLiteral("blue"));
    EXPECT_DOUBLE_EQ(s->actions[0]->fvalue, 0.5);
    EXPECT_EQ(s->actions[0]->command, QStringLiteral("C1"));
    EXPECT_EQ(r.sun.sunrisetime, 612);
}

// A record with fromdd and todd gets enabled 3 whatever its own enabled field says. The field is
// then not even validated: 0, 1, the unreadable x and a missing element all give the same result.
TEST(SchedulesReply, PeriodOverridesEnabled)
{
    for (const char* enabled : {"<enabled>0</enabled>", "<enabled>1</enabled>", "<enabled>x</enabled>", ""}) {
        std::string body = oneSchedule("<fromdd>20250501</fromdd><todd>20250930</todd>");
        // 20 is the length of the searched text: 9 for the opening tag, 1 for the digit, 10 for
        // the closing tag. If the template changes and the text is not found, find returns npos
        // and replace throws, so the test fails loudly instead of checking an unmodified record.
        body.replace(body.find("<enabled>1</enabled>"), 20, enabled);
        const SchedulesReply r = parseSchedulesReply(doc(("<schedules>" + body + "</schedules>").c_str()));
        ASSERT_TRUE(r.ok()) << enabled << " " << r.error.toStdString();
        EXPECT_EQ(r.schedules.at(0)->enabled, 3) << enabled;
        EXPECT_EQ(r.schedules.at(0)->fromdd, 20250501);
        EXPECT_EQ(r.schedules.at(0)->todd, 20250930);
    }
    std::string body = oneSchedule();
    body.replace(body.find("<enabled>1</enabled>"), 20, "");
    EXPECT_FALSE(parseSchedulesReply(doc(("<schedules>" + body + "</schedules>").c_str())).ok())
        << "without a period \"enabled\" is required";
}

// A reply without schedules still yields one item, marked by stype -1, which carries the flags and
// sun times. Code that walks the list must recognise it and not treat it as a real schedule.
TEST(SchedulesReply, EmptyReplyGivesPlaceholder)
{
    const SchedulesReply r = parseSchedulesReply(
        doc("<schedules><sun/><addnotallowed/><sunsettime>2015</sunsettime></schedules>"),
        SunTimes {545, 1900});
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.schedules.size(), 1);
    const SchedulerListItem* p = r.schedules.at(0).get();
    EXPECT_EQ(p->stype, -1);
    EXPECT_TRUE(p->sunenabled);
    EXPECT_TRUE(p->weeknday);
    EXPECT_TRUE(p->addnotallowed);
    EXPECT_EQ(p->sunrisetime, 545) << "kept from the previous reply";
    EXPECT_EQ(p->sunsettime, 2015);
    EXPECT_EQ(r.sun.sunrisetime, 545);
    EXPECT_EQ(r.sun.sunsettime, 2015);
}

// Reply-wide elements reach the items in different ways. The sun element sets both sunenabled and
// weeknday on each of the two schedules, addnotallowed goes to the first one only, and a sun time
// applies to the schedules that follow it. With 600 before the first and 700 before the second,
// each keeps its own value and the reply ends with the last, 700.
TEST(SchedulesReply, ControllerFlagsReachItems)
{
    // Copied out of the static buffer once, since the same record is used three times below.
    const std::string one = oneSchedule();
    const SchedulesReply r = parseSchedulesReply(
        doc(("<schedules><sun></sun><addnotallowed/><sunrisetime>600</sunrisetime>" + one
            + "<sunrisetime>700"
              "</sunrisetime>"
            + one + "</schedules>")
                .c_str()));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.schedules.size(), 2);
    for (const auto& s : r.schedules) {
        EXPECT_TRUE(s->sunenabled);
        EXPECT_TRUE(s->weeknday);
    }
    EXPECT_TRUE(r.schedules.at(0)->addnotallowed) << "copied into the first item";
    EXPECT_FALSE(r.schedules.at(1)->addnotallowed);
    EXPECT_EQ(r.schedules.at(0)->sunrisetime, 600) << "only elements before the schedule count";
    EXPECT_EQ(r.schedules.at(1)->sunrisetime, 700);
    EXPECT_EQ(r.sun.sunrisetime, 700);

    const SchedulesReply plain = parseSchedulesReply(doc(("<schedules>" + one + "</schedules>").c_str()));
    ASSERT_TRUE(plain.ok());
    EXPECT_FALSE(plain.schedules.at(0)->sunenabled);
    EXPECT_FALSE(plain.schedules.at(0)->addnotallowed);
}

// For componentID -5 an rvalue from 1 to 3 selects a further id, computed as -5 minus rvalue: 2
// gives -7. An rvalue outside that range leaves -5 as it is, and so does any rvalue with the one
// other id tried, -1.
TEST(SchedulesReply, ScriptSteps)
{
    struct Case {
        int component, rvalue, expected;
    };
    const Case cases[] = {{-5, 1, -6}, {-5, 2, -7}, {-5, 3, -8}, {-5, 0, -5}, {-5, 4, -5}, {-1, 2, -1}};
    for (const Case& c : cases) {
        std::string body = oneSchedule();
        // The lengths 29 and 18 used in this loop match the searched texts exactly; a wrong count
        // would leave stray characters or eat into the next tag.
        body.replace(body.find("<componentID>12</componentID>"), 29,
            "<componentID>" + std::to_string(c.component) + "</componentID>");
        body.replace(
            body.find("<rvalue>0</rvalue>"), 18, "<rvalue>" + std::to_string(c.rvalue) + "</rvalue>");
        const SchedulesReply r = parseSchedulesReply(doc(("<schedules>" + body + "</schedules>").c_str()));
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.schedules.at(0)->componentID, c.expected) << c.component << "/" << c.rvalue;
    }
}

// The good schedule comes first, so an empty list shows that already finished records are dropped.
// No placeholder is added either: that item belongs to a valid reply without schedules, not to a
// failed one.
TEST(SchedulesReply, MissingRequiredFieldRejectsAll)
{
    const std::string good = oneSchedule();
    for (const char* field : {"<name>Morning</name>", "<nr>4</nr>", "<hour>7</hour>", "<command></command>",
             "<enabledComponentOptions>0</enabledComponentOptions>"}) {
        std::string bad = good;
        // Replacing with an empty string removes the whole element. That matters for command,
        // which is valid when present but empty and an error when missing.
        bad.replace(bad.find(field), std::strlen(field), "");
        const SchedulesReply r = parseSchedulesReply(
            doc(("<schedules>" + good + bad + "</schedules>").c_str()), SunTimes {600, 1800});
        EXPECT_FALSE(r.ok()) << field;
        EXPECT_TRUE(r.schedules.empty()) << field;
    }
    std::string badTime = oneSchedule("<times><time><sdid>1</sdid><wday>2</wday></time></times>");
    EXPECT_FALSE(parseSchedulesReply(doc(("<schedules>" + badTime + "</schedules>").c_str())).ok())
        << "a time without its action";
    // The comma in fvalue is the fault under test. The action also has no command, but that is
    // allowed: the actions built for the long-text test leave it out as well and are read.
    std::string badAction
        = oneSchedule("<actions><action><nr>0</nr><id>5</id><name>Off</name><color>red</color>"
                      "<sceneID>0</sceneID><componentID>1</componentID><ivalue>0</ivalue>"
                      "<fvalue>0,5</fvalue><rvalue>0</rvalue><gvalue>0</gvalue><bvalue>0</bvalue>"
                      "</action></actions>");
    EXPECT_FALSE(parseSchedulesReply(doc(("<schedules>" + badAction + "</schedules>").c_str())).ok())
        << "an action's fvalue is a strict decimal";
}

// The schedule's own fvalue is more forgiving than that of its actions: it takes a comma as well
// as a point, and text that is no number reads as 0 without rejecting the reply.
TEST(SchedulesReply, LenientScheduleValue)
{
    // In the C locale the decimal mark is a point, so reading 2,5 as 2.5 cannot come from locale
    // rules.
    LocaleGuard guard(QLocale::c());
    std::string body = oneSchedule();
    body.replace(body.find("<fvalue>0</fvalue>"), 18, "<fvalue>2,5</fvalue>");
    const SchedulesReply r = parseSchedulesReply(doc(("<schedules>" + body + "</schedules>").c_str()));
    ASSERT_TRUE(r.ok());
    EXPECT_DOUBLE_EQ(r.schedules.at(0)->fvalue, 2.5);
    body.replace(body.find("<fvalue>2,5</fvalue>"), 20, "<fvalue>n/a</fvalue>");
    const SchedulesReply r2 = parseSchedulesReply(doc(("<schedules>" + body + "</schedules>").c_str()));
    ASSERT_TRUE(r2.ok());
    EXPECT_DOUBLE_EQ(r2.schedules.at(0)->fvalue, 0) << "an unreadable value reads 0";
}

// No field is required here: an empty action still becomes a part, with rtype -1. A field that is
// present must be readable, though, so the type "one" rejects the reply.
TEST(PartsReply, ReadsActions)
{
    const PartsReply r = parsePartsReply(
        doc("<scheduleactions><action><id>4</id><name>Spots</name><type>1</type><options>2</options></action>"
            "<action></action></scheduleactions>"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.parts.size(), 2);
    EXPECT_EQ(r.parts.at(0)->id, 4);
    EXPECT_EQ(r.parts.at(0)->name, QStringLiteral("Spots"));
    EXPECT_EQ(r.parts.at(0)->rtype, 1);
    EXPECT_EQ(r.parts.at(0)->options, 2);
    EXPECT_EQ(r.parts.at(1)->rtype, -1) << "defaults where fields are missing";
    EXPECT_FALSE(parsePartsReply(doc("<a><action><type>one</type></action></a>")).ok());
}

// The time is kept as text and is not parsed, so two different notations pass in these tests. The
// numeric snapshot defaults to 0 when missing but rejects the reply when it holds something like
// 7a.
TEST(AlertLogReply, ReadsAlerts)
{
    const AlertLogReply r = parseAlertLogReply(
        doc("<alerts><alert><message>Door open</message><when>2025-05-01 10:00</when><snapshot>77</snapshot>"
            "<snapdevice>2</snapdevice><snapac>abc</snapac></alert><alert><message>Smoke</message></alert>"
            "</alerts>"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.alerts.size(), 2);
    EXPECT_EQ(r.alerts.at(0)->Message, QStringLiteral("Door open"));
    EXPECT_EQ(r.alerts.at(0)->When, QStringLiteral("2025-05-01 10:00"));
    EXPECT_EQ(r.alerts.at(0)->snapshot, 77);
    EXPECT_EQ(r.alerts.at(0)->snapdevice, 2);
    EXPECT_EQ(r.alerts.at(0)->snapac, QStringLiteral("abc"));
    EXPECT_EQ(r.alerts.at(1)->snapshot, 0);
    EXPECT_FALSE(parseAlertLogReply(doc("<alerts><alert><snapshot>7a</snapshot></alert></alerts>")).ok());
    EXPECT_FALSE(parseAlertLogReply(QByteArray("")).ok()) << "an empty reply is no document";
}

// A refusal arrives as plain text, not XML, and is recognised by how it begins, so a line end or
// broken markup after it does no harm. It counts as a reply that was read well: ok() is true and
// access is false, so callers have to check both.
TEST(SimulationReply, AccessReadOnlyAndStatus)
{
    for (const char* text : {"NO ACCESS", "NO ACCESS\r\n", "NO ACCESS <not xml"}) {
        const SimulationReply r = parseSimulationReply(QByteArray(text));
        EXPECT_TRUE(r.ok()) << text;
        EXPECT_FALSE(r.access) << text;
        EXPECT_TRUE(r.items.empty());
    }
    const SimulationReply r
        = parseSimulationReply(doc("<simulation><ids><id>4</id><id>7</id></ids><readonly/><status>2</status>"
                                   "</simulation>"));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.access);
    ASSERT_EQ(r.items.size(), 2);
    EXPECT_EQ(r.items.at(0)->id, 4);
    EXPECT_EQ(r.items.at(1)->id, 7);
    EXPECT_TRUE(r.readonly);
    EXPECT_EQ(r.status, 2);

    const SimulationReply plain = parseSimulationReply(doc("<simulation></simulation>"));
    EXPECT_FALSE(plain.readonly);
    EXPECT_EQ(plain.status, 0);
    // The id elements count without an ids element around them, and an unreadable one rejects the
    // reply. The same goes for a status that is present but empty, whereas a missing status reads
    // 0.
    EXPECT_FALSE(parseSimulationReply(doc("<simulation><id>four</id></simulation>")).ok());
    EXPECT_FALSE(parseSimulationReply(doc("<simulation><status></status></simulation>")).ok());
}

// Checks ownership. A command owns its subs, so moving the top pointer out takes the whole tree
// along. The nodes stay where they are in memory, which keeps the parent pointers valid once the
// reply is destroyed.
TEST(ReplyItems, ACommandMovedOutKeepsItsTreeAfterTheReplyIsGone)
{
    std::unique_ptr<SceneListItem> mine;
    {
        CommandsReply r = parseCommandsReply(
            doc("<COMMANDS><COMMAND><CID>a</CID><COMMANDS><COMMAND><CID>b</CID><COMMANDS><COMMAND><CID>c"
                "</CID></COMMAND></COMMANDS></COMMAND></COMMANDS></COMMAND><COMMAND><CID>d</CID></COMMAND>"
                "</COMMANDS>"));
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(r.commands.size(), 2u);
        // Leaves an empty pointer as the first entry of r.commands. The entry itself is not
        // removed, so the list still has two.
        mine = std::move(r.commands.front());
    } // the reply frees what it still holds: "d", never the tree moved out
    ASSERT_EQ(mine->subs.size(), 1u);
    const SceneListItem* b = mine->subs.front().get();
    EXPECT_EQ(b->cid, QStringLiteral("b"));
    EXPECT_EQ(b->parent, mine.get());
    ASSERT_EQ(b->subs.size(), 1u);
    EXPECT_EQ(b->subs.front()->cid, QStringLiteral("c"));
    EXPECT_EQ(mine->findCommandItem(QStringLiteral("c")), b->subs.front().get());
}

// An empty optional means "not a number". Blanks around the digits and a leading sign are
// accepted; a sign alone, trailing characters, hex notation and fractions are not. Both ends of
// the int range are read, and 2147483648, one past the top, is refused.
TEST(ReadDecimalInt, Table)
{
    struct Case {
        const char* text;
        std::optional<int> v;
    };
    const Case cases[] = {{"0", 0}, {"42", 42}, {" 42 ", 42}, {"-7", -7}, {"+7", 7}, {"", {}}, {"-", {}},
        {"4x", {}}, {"0x10", {}}, {"1.0", {}}, {"2147483647", 2147483647}, {"2147483648", {}},
        {"-2147483648", std::numeric_limits<int>::min()}};
    for (const Case& c : cases)
        EXPECT_EQ(ReadDecimalInt(QLatin1String(c.text)), c.v) << c.text;
}

TEST(ReplyParsers, DamagedRepliesAreRejectedWithoutItems)
{
    // Every parser reads damaged copies of every kind of reply the demo device gives.
    const auto same = [](const QString& s) { return s; };
    std::vector<TSceneinfo> scenes = demodevice::initialScenes(same);
    std::vector<TScheduleinfo> schedules = demodevice::initialSchedules(same);
    // The first scene is used below to build two documents, so an empty list has to end the test
    // here.
    ASSERT_FALSE(scenes.empty());
    const QString replies[] = {
        demodevice::scenesDocument(scenes),
        demodevice::sceneDetailDocument(scenes.front()),
        demodevice::commandsDocument(),
        demodevice::schedulesDocument(schedules),
        demodevice::scheduleActionsDocument(scenes.front()),
        QStringLiteral("<alerts><alert><message>Door</message><when>1700000000</when><snapac>ab</snapac>"
                       "<snapshot>3</snapshot><snapdevice>1</snapdevice></alert></alerts>"),
        QStringLiteral("<simulation><readonly/><status>2</status><id>4</id><id>12</id></simulation>"),
    };
    // Fixed seeds, 1 for the first reply up to 7 for the last, so each document gets its own
    // damage and nothing here depends on the clock.
    unsigned seed = 1;
    for (const QString& reply : replies) {
        for (const Mutation& m : Mutations(reply.toUtf8(), 160, seed++)) {
            SCOPED_TRACE(m.what.toStdString());
            const QByteArray& x = m.bytes;
            // A document cut short never closes its root element, whichever reader reads it.
            const bool cutShort = m.what.startsWith(QLatin1String("first "));
            // Takes the item count as an argument because the reply types name their lists
            // differently. Damage may leave a document readable, and a parser may be given another
            // parser's reply, so an accepted result is not an error unless the document was cut
            // short. What must hold is that rejection leaves no items.
            auto check = [cutShort](const auto& r, size_t items) {
                if (cutShort) {
                    EXPECT_FALSE(r.ok()) << "a reply cut short was read";
                }
                if (!r.ok()) {
                    EXPECT_EQ(items, 0u);
                }
            };
            const ScenesReply a = parseScenesReply(x);
            check(a, a.scenes.size());
            const SceneReply b = parseSceneReply(x);
            // Both lists are counted: a leftover item in either one would break the rule.
            check(b, b.enabled.size() + b.disabled.size());
            const CommandsReply c = parseCommandsReply(x);
            check(c, c.commands.size());
            const SchedulesReply d = parseSchedulesReply(x);
            check(d, d.schedules.size());
            const PartsReply e = parsePartsReply(x);
            check(e, e.parts.size());
            const AlertLogReply f = parseAlertLogReply(x);
            check(f, f.alerts.size());
            const SimulationReply g = parseSimulationReply(x);
            check(g, g.items.size());
        }
    }
}

namespace {

// A text of n characters, "x" but for a character that takes two UTF-16 units right at the
// name cap, so a cut there must not split it.
std::string longText(qsizetype n)
{
    std::string s(size_t(n), 'x');
    s.replace(size_t(kMaxReplyNameChars - 1), 1, "\xF0\x9F\x98\x80"); // U+1F600
    return s;
}

} // namespace

// Every text field of every reply, megabytes long: cut to what a window can show, nothing else
// of the reply lost, and the cuts counted.
TEST(ReplyParsers, HugeTextFieldsAreCutToTheirKindsLongest)
{
    const std::string huge = longText(3 * 1024 * 1024);
    const std::string h = huge;
    struct Field {
        const char* name;
        qsizetype cap;
        // Also returns nullopt when a neighbouring value is wrong, such as an id, the ivalue 7 or
        // the hour 7. This is how each entry shows that cutting one text does not disturb the
        // fields around it. The functions capture locals of this test by reference and must not
        // outlive it.
        std::function<std::optional<QString>()> read; // nullopt: the reply was rejected
    };
    // The result is tested for presence: an engaged optional means the reply was accepted.
    const auto ok = [](const auto& r) { return r.ok() ? std::optional<bool>(true) : std::nullopt; };
    // Builds a schedule with one action and replaces two of its own fields. The action argument
    // supplies the action's name and color. The searches hit the schedule's fields because those
    // come before the nested action.
    auto scheduleWith = [&](const std::string& name, const std::string& command, const std::string& action) {
        std::string s = oneSchedule(("<actions><action><nr>0</nr><id>5</id>" + action
            + "<sceneID>0</sceneID><componentID>12</componentID><ivalue>0</ivalue>"
              "<fvalue>0.5</fvalue><rvalue>0</rvalue><gvalue>0</gvalue><bvalue>0"
              "</bvalue></action></actions>")
                                        .c_str());
        s.replace(s.find("<name>Morning</name>"), 20, "<name>" + name + "</name>");
        s.replace(s.find("<command></command>"), 19, "<command>" + command + "</command>");
        return parseSchedulesReply(doc(("<schedules>" + s + "</schedules>").c_str()));
    };
    const std::string plainAction = "<name>Off</name><color>blue</color>";
    const Field fields[] = {
        {"scene name", kMaxReplyNameChars,
            [&]() -> std::optional<QString> {
                const ScenesReply r = parseScenesReply(
                    doc(("<scenes><scene><id>1</id><name>" + h + "</name></scene></scenes>").c_str()));
                // One overlong text has to count as exactly one cut.
                if (!ok(r) || r.scenes.size() != 1 || r.textsCut != 1)
                    return std::nullopt;
                return r.scenes.at(0)->name;
            }},
        {"new scene name", kMaxReplyNameChars,
            [&]() -> std::optional<QString> {
                const SceneReply r = parseSceneReply(
                    doc(("<r><newscene><id>12</id><name>" + h + "</name></newscene></r>").c_str()));
                if (!ok(r) || r.newsceneid != 12)
                    return std::nullopt;
                return r.newscenename;
            }},
        {"scene command", kMaxReplyCommandChars,
            [&]() -> std::optional<QString> {
                // The command stands after the closed scenedetail, not inside it, and still
                // becomes an enabled item. The scene part below is placed the same way.
                const SceneReply r = parseSceneReply(doc(
                    ("<r><scenedetail><id>3</id></scenedetail><command>" + h + "</command></r>").c_str()));
                if (!ok(r) || r.enabled.size() != 1)
                    return std::nullopt;
                return r.enabled.at(0)->command();
            }},
        {"scene part name", kMaxReplyNameChars,
            [&]() -> std::optional<QString> {
                const SceneReply r
                    = parseSceneReply(doc(("<r><scenedetail><id>3</id></scenedetail><component><id>4"
                                           "</id><name>"
                        + h + "</name><enabled>1</enabled></component></r>")
                                              .c_str()));
                if (!ok(r) || r.enabled.size() != 1 || r.enabled.at(0)->id != 4)
                    return std::nullopt;
                return r.enabled.at(0)->name;
            }},
        {"command description", kMaxReplyNameChars,
            [&]() -> std::optional<QString> {
                const CommandsReply r = parseCommandsReply(doc(("<COMMANDS><COMMAND><CID>a</CID><DESC>" + h
                    + "</DESC><TYPE>2</TYPE><VALUE>7</VALUE>"
                      "</COMMAND></COMMANDS>")
                                                                   .c_str()));
                if (!ok(r) || r.commands.size() != 1 || r.commands.at(0)->ival() != 7)
                    return std::nullopt;
                return r.commands.at(0)->name;
            }},
        {"command id", kMaxReplyNameChars,
            [&]() -> std::optional<QString> {
                const CommandsReply r = parseCommandsReply(
                    doc(("<COMMANDS><COMMAND><CID>" + h + "</CID></COMMAND></COMMANDS>").c_str()));
                if (!ok(r) || r.commands.size() != 1)
                    return std::nullopt;
                return r.commands.at(0)->cid;
            }},
        {"command text value", kMaxReplyCommandChars,
            [&]() -> std::optional<QString> {
                // TYPE 4 is needed for the text to be stored at all; for a plain command of type 0
                // the value is dropped.
                const CommandsReply r = parseCommandsReply(
                    doc(("<COMMANDS><COMMAND><TYPE>4</TYPE><VALUE>" + h + "</VALUE></COMMAND></COMMANDS>")
                            .c_str()));
                if (!ok(r) || r.commands.size() != 1)
                    return std::nullopt;
                return r.commands.at(0)->sval();
            }},
        {"command choices", kMaxReplyCommandChars,
            [&]() -> std::optional<QString> {
                const CommandsReply r = parseCommandsReply(doc(
                    ("<COMMANDS><COMMAND><TYPE>4</TYPE><CSV>" + h + "</CSV></COMMAND></COMMANDS>").c_str()));
                if (!ok(r) || r.commands.size() != 1)
                    return std::nullopt;
                return r.commands.at(0)->svalcvs;
            }},
        {"schedule name", kMaxReplyNameChars,
            [&]() -> std::optional<QString> {
                const SchedulesReply r = scheduleWith(h, "", plainAction);
                if (!ok(r) || r.schedules.size() != 1 || r.schedules.at(0)->hour != 7)
                    return std::nullopt;
                return r.schedules.at(0)->name;
            }},
        {"schedule command", kMaxReplyCommandChars,
            [&]() -> std::optional<QString> {
                const SchedulesReply r = scheduleWith("Morning", h, plainAction);
                if (!ok(r) || r.schedules.size() != 1)
                    return std::nullopt;
                return r.schedules.at(0)->command;
            }},
        {"schedule action name", kMaxReplyNameChars,
            [&]() -> std::optional<QString> {
                const SchedulesReply r
                    = scheduleWith("Morning", "", "<name>" + h + "</name><color>blue</color>");
                if (!ok(r) || r.schedules.at(0)->actions.size() != 1)
                    return std::nullopt;
                return r.schedules.at(0)->actions[0]->name;
            }},
        {"schedule action colour", kMaxReplyNameChars,
            [&]() -> std::optional<QString> {
                const SchedulesReply r
                    = scheduleWith("Morning", "", "<name>Off</name><color>" + h + "</color>");
                if (!ok(r) || r.schedules.at(0)->actions.size() != 1)
                    return std::nullopt;
                return r.schedules.at(0)->actions[0]->color;
            }},
        {"part name", kMaxReplyNameChars,
            [&]() -> std::optional<QString> {
                const PartsReply r = parsePartsReply(
                    doc(("<parts><action><id>2</id><name>" + h + "</name></action></parts>").c_str()));
                if (!ok(r) || r.parts.size() != 1 || r.parts.at(0)->id != 2)
                    return std::nullopt;
                return r.parts.at(0)->name;
            }},
        {"alert message", kMaxReplyMessageChars,
            [&]() -> std::optional<QString> {
                const AlertLogReply r = parseAlertLogReply(doc(("<alerts><alert><message>" + h
                    + "</message><when>1700000000</when><snapshot>3</snapshot></alert></alerts>")
                                                                   .c_str()));
                if (!ok(r) || r.alerts.size() != 1 || r.alerts.at(0)->snapshot != 3
                    || r.alerts.at(0)->When != QLatin1String("1700000000"))
                    return std::nullopt;
                return r.alerts.at(0)->Message;
            }},
        {"alert time", kMaxReplyNameChars,
            [&]() -> std::optional<QString> {
                const AlertLogReply r = parseAlertLogReply(
                    doc(("<alerts><alert><when>" + h + "</when></alert></alerts>").c_str()));
                if (!ok(r) || r.alerts.size() != 1)
                    return std::nullopt;
                return r.alerts.at(0)->When;
            }},
    };
    const QString whole = QString::fromUtf8(huge.data(), qsizetype(huge.size()));
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        const std::optional<QString> got = f.read();
        ASSERT_TRUE(got.has_value()) << "the reply was not read whole";
        // The character of two units at the name cap is kept whole or left out whole.
        const qsizetype expected = f.cap == kMaxReplyNameChars ? f.cap - 1 : f.cap;
        EXPECT_EQ(got->size(), expected);
        // The kept part must be the start of the original text, with nothing appended such as an
        // ellipsis.
        EXPECT_TRUE(whole.startsWith(*got));
        EXPECT_FALSE(got->back().isHighSurrogate());
    }
}

// The boundary case: a name of exactly the cap is not cut, and textsCut stays 0.
TEST(ReplyParsers, TextsWithinTheirLongestStayWholeAndLongNumbersAreNoNumbers)
{
    const QByteArray name(kMaxReplyNameChars, 'n');
    const ScenesReply r = parseScenesReply(
        doc(("<scenes><scene><id>1</id><name>" + name + "</name></scene></scenes>").constData()));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.scenes.at(0)->name, QString::fromLatin1(name));
    EXPECT_EQ(r.textsCut, 0);
    // Digits beyond any number's length are refused, not cut to a number they never were.
    const QByteArray digits = "1" + QByteArray(4 * 1024 * 1024, ' ') + "x";
    EXPECT_FALSE(parseScenesReply(
        doc(("<scenes><scene><id>" + digits + "</id><name>a</name></scene></scenes>").constData()))
                     .ok());
    const SceneReply s
        = parseSceneReply(doc(("<r><scenedetail><id>3</id></scenedetail><component><id>4</id><enabled>"
            + digits + "</enabled></component></r>")
                                  .constData()));
    ASSERT_TRUE(s.ok());
    // Here the same text does not reject the reply. An enabled field that cannot be read counts as
    // not enabled, so the part goes to the disabled list; had the text been cut to 1, it would
    // have been enabled. A part with no enabled field at all would be in neither list.
    EXPECT_EQ(s.enabled.size(), 0);
    EXPECT_EQ(s.disabled.size(), 1);
}

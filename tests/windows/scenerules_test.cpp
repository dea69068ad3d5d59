// The scene and simulation editors' rules: the item order, the saved records byte for byte,
// the merge of a scene's commands with the command tree.
#include "base/listitems.h"
#include "windows/scenerules.h"

#include <gtest/gtest.h>

namespace {

// Makes a part, with the flag cleared last so that a test sees only the changes made after this
// call.
std::unique_ptr<SceneListItem> part(int id, const QString& name, int rtype, int ival = 0)
{
    auto p = std::make_unique<SceneListItem>();
    p->id = id;
    p->name = name;
    p->rtype = rtype;
    p->setIval(ival);
    p->changed = false;
    return p;
}

// Puts the same text into both command() and cid, so one helper serves the command tree as well as
// a scene's saved "id,value" texts. A test that needs to tell the two apart sets cid itself.
std::unique_ptr<SceneListItem> command(const QString& text, const QString& name = QString(), int rtype = 0)
{
    auto c = std::make_unique<SceneListItem>();
    c->iscommand = true;
    c->name = name;
    c->rtype = rtype;
    c->setCommand(text);
    c->cid = text;
    c->changed = false;
    return c;
}

// A null entry gets a visible mark instead of being skipped, so an order check also shows where
// nulls end up.
QStringList names(const SceneItemList& l)
{
    QStringList n;
    for (const auto& i : l)
        n << (i ? i->name : QStringLiteral("<null>"));
    return n;
}

} // namespace

// The kind decides before the name does: "Dimmer" of kind 1 follows "a switch" of kind 0 although
// it sorts earlier by name. Negative kinds come after 36 despite being smaller numbers, and a null
// entry is allowed and goes to the very end.
TEST(SceneRules, ItemOrderPutsCommandsFirstThenPartsByKindWithNegativeKindsLast)
{
    SceneItemList l;
    l.push_back(part(1, QStringLiteral("Scene"), -1));
    l.push_back(nullptr);
    l.push_back(part(2, QStringLiteral("Blind"), 36));
    l.push_back(part(3, QStringLiteral("Script"), -8));
    l.push_back(command(QStringLiteral("c2"), QStringLiteral("a")));
    l.push_back(part(4, QStringLiteral("Dimmer"), 1));
    l.push_back(part(5, QStringLiteral("a switch"), 0));
    l.push_back(part(6, QStringLiteral("B switch"), 0));
    l.push_back(command(QStringLiteral("c1"), QStringLiteral("B")));
    SortSceneItems(l);
    // Ordinal order: "B" (0x42) before "a" (0x61), for commands and parts alike.
    EXPECT_EQ(names(l),
        (QStringList {"B", "a", "B switch", "a switch", "Dimmer", "Blind", "Scene", "Script", "<null>"}));
}

// The group is the only item at the top level, so any change of order must come from the sort
// going down into its subs.
TEST(SceneRules, SortingReachesTheCommandsOfEveryGroup)
{
    SceneItemList l;
    auto group = command(QStringLiteral("g"), QStringLiteral("Group"), 1);
    group->subs.push_back(command(QStringLiteral("2"), QStringLiteral("z")));
    group->subs.push_back(command(QStringLiteral("1"), QStringLiteral("m")));
    l.push_back(std::move(group));
    SortSceneItems(l);
    EXPECT_EQ(names(l.front()->subs), (QStringList {"m", "z"}));
}

// Only the first comma splits, so "cmd,1,2" keeps "1,2" as its value. A comma at the very start is
// no separator: ",70" stays whole as the command and the value is empty. A trailing comma gives
// the same result as none.
TEST(SceneRules, SceneCommandSplitsAtItsFirstCommaUnlessTheTextStartsWithOne)
{
    const struct {
        const char* text;
        const char* command;
        const char* value;
    } cases[] = {
        {"1001,70", "1001", "70"},
        {"cmd,1,2", "cmd", "1,2"},
        {"1001", "1001", ""},
        {",70", ",70", ""},
        {"1001,", "1001", ""},
    };
    for (const auto& c : cases) {
        const TSceneCommandText t = SplitSceneCommand(QString::fromLatin1(c.text));
        EXPECT_EQ(t.command, QString::fromLatin1(c.command)) << c.text;
        EXPECT_EQ(t.value, QString::fromLatin1(c.value)) << c.text;
    }
}

TEST(SceneRules, MergeTakesTheTreeCommandsKindLimitsAndValueAndDropsUnknownCommands)
{
    SceneItemList tree;
    auto lights = command(QStringLiteral("g1"), QStringLiteral("Lights"), 1);
    auto dim = command(QStringLiteral("1001"), QStringLiteral("Dim"), 2);
    dim->ivalmin = 0;
    dim->ivalmax = 255;
    // The parent is a plain pointer. It stays valid when lights is moved into the tree, because
    // the move hands over ownership and leaves the object where it is.
    dim->parent = lights.get();
    lights->subs.push_back(std::move(dim));
    tree.push_back(std::move(lights));
    auto mode = command(QStringLiteral("2002"), QStringLiteral("Mode"), 5);
    mode->svalcvs = QStringLiteral("eco,comfort");
    tree.push_back(std::move(mode));
    tree.push_back(command(QStringLiteral("3003"), QStringLiteral("Level"), 3));

    SceneItemList scene;
    scene.push_back(command(QStringLiteral("1001,70")));
    // This text does not split, so it is looked up as ",70", matches nothing in the tree and is
    // dropped like 9999 below.
    scene.push_back(command(QStringLiteral(",70")));
    scene.push_back(command(QStringLiteral("2002,comfort")));
    scene.push_back(command(QStringLiteral("3003,12.5")));
    // Repeats command 1001 on purpose: both entries are kept, so a command may occur more than
    // once in a scene.
    scene.push_back(command(QStringLiteral("1001,abc")));
    scene.push_back(command(QStringLiteral("9999,1")));
    scene.push_back(part(7, QStringLiteral("Lamp"), 0, 1));

    // Returns how many commands were dropped. Seven entries go in, ",70" and "9999,1" fall out,
    // and the five left keep their order. The part is not looked up in the tree and stays as it
    // was.
    EXPECT_EQ(MergeSceneCommands(scene, tree), 2);
    ASSERT_EQ(scene.size(), 5u);
    // The group's name is put in front through the tree command's parent pointer, so a command
    // nested in the tree needs that pointer set before the merge.
    EXPECT_EQ(scene[0]->name, QStringLiteral("Lights - Dim"));
    EXPECT_EQ(scene[0]->command(), QStringLiteral("1001"));
    EXPECT_EQ(scene[0]->rtype, 2);
    EXPECT_EQ(scene[0]->ival(), 70);
    EXPECT_EQ(scene[0]->ivalmax, 255);
    EXPECT_EQ(scene[1]->sval(), QStringLiteral("comfort"));
    EXPECT_EQ(scene[1]->svalcvs, QStringLiteral("eco,comfort"));
    EXPECT_DOUBLE_EQ(scene[2]->fval(), 12.5);
    // A value that is no whole number leaves the integer alone.
    EXPECT_EQ(scene[3]->ival(), 0);
    EXPECT_EQ(scene[4]->name, QStringLiteral("Lamp"));
}

TEST(SceneRules, SceneRecordIsByteExactWithEscapedNamesAndCommandsFirst)
{
    auto lamp = part(12, QStringLiteral("Hall & Stairs"), 0, 1);
    auto cmd = command(QStringLiteral("1001"), QStringLiteral("Dim"), 2);
    cmd->setIval(70);
    // The part is passed first but written last. The record borrows raw pointers, so both items
    // stay owned by the test.
    const QString record = SceneRecord(5, {lamp.get(), cmd.get()});
    EXPECT_EQ(record,
        QStringLiteral(
            "<scene>\n<id>5</id>\n<count>1</count>\n<ccount>1</ccount>\n<components>\n"
            "<command>1001,70</command>\n<component>\n<id>12</id>\n<name>Hall &amp; Stairs</name>\n"
            "<type>0</type>\n<ivalue>1</ivalue>\n<fvalue>0</fvalue>\n<rvalue>0</rvalue>\n"
            "<gvalue>0</gvalue>\n<bvalue>0</bvalue>\n</component>\n</components>\n</scene>\n"));
}

TEST(SceneRules, SceneRecordCountsPartsAndCommandsAndWritesEachCommandKindsValue)
{
    auto a = part(1, QStringLiteral("A"), 1, 40);
    auto b = part(2, QStringLiteral("B<C"), 5);
    b->setRval(255);
    b->setFval(20.5);
    auto text = command(QStringLiteral("t"), QStringLiteral("Text"), 4);
    text->setSval(QStringLiteral("x&y"));
    auto number = command(QStringLiteral("n"), QStringLiteral("Number"), 3);
    number->setFval(1.25);
    auto plain = command(QStringLiteral("p"), QStringLiteral("Plain"), 0);
    // Parts and commands are passed mixed. Each sort keeps the order it was given in, so "Text"
    // comes before "Number" in the record: writing groups the items but does not sort them by
    // name.
    const QString r = SceneRecord(9, {a.get(), text.get(), b.get(), number.get(), plain.get()});
    EXPECT_TRUE(r.contains(QStringLiteral("<count>2</count>\n<ccount>3</ccount>\n")));
    // The kind picks the field that follows the comma: kind 4 writes sval with XML escaping and
    // kind 3 writes fval. Kind 0 has no value, so its comma is left out too.
    EXPECT_TRUE(r.contains(QStringLiteral(
        "<components>\n<command>t,x&amp;y</command>\n<command>n,1.25</command>\n<command>p</command>\n"
        "<component>\n<id>1</id>")));
    EXPECT_TRUE(r.contains(QStringLiteral("<name>B&lt;C</name>\n<type>5</type>\n<ivalue>0</ivalue>\n"
                                          "<fvalue>20.5</fvalue>\n<rvalue>255</rvalue>")));
    EXPECT_FALSE(r.contains(u'\r'));
    EXPECT_TRUE(r.endsWith(QStringLiteral("</components>\n</scene>\n")));
}

TEST(SceneRules, SimulationRecordKeepsItsBackslashedDeclaration)
{
    // In the source, \\\" stands for a backslash followed by a quote, so the saved text really
    // holds version=\"1.0\" with the backslashes. Tidying them away would change the record.
    const QString declaration = QStringLiteral("<?xml version=\\\"1.0\\\" encoding=\\\"UTF-8\\\"?>\n");
    EXPECT_EQ(SimulationRecord({}), declaration + QStringLiteral("<ids>\n</ids>\n"));
    auto a = part(14, QStringLiteral("A"), 0);
    auto b = part(3, QStringLiteral("B"), 1);
    // The ids keep the order they were passed in, 14 before 3, and are not sorted.
    EXPECT_EQ(SimulationRecord({a.get(), b.get()}),
        declaration + QStringLiteral("<ids>\n<id>14</id>\n<id>3</id>\n</ids>\n"));
}

TEST(SceneRules, SimulationStatusFlipsWithinPlaybackAndWithinRecording)
{
    // 0 swaps with 1 and 2 with 3, while other values come back unchanged. Flipping the lowest bit
    // alone would not do, as it would turn 7 into 6 and -1 into -2.
    const int cases[][2] = {{0, 1}, {1, 0}, {2, 3}, {3, 2}, {7, 7}, {-1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(NextSimulationStatus(c[0]), c[1]) << c[0];
    EXPECT_EQ(SimulationStatusKey(3), QStringLiteral("Status playing"));
    EXPECT_EQ(SimulationStatusKey(2), QStringLiteral("Status recording"));
    // An unknown status reads as stopped.
    EXPECT_EQ(SimulationStatusKey(9), QStringLiteral("Status stopped"));
}

// The same item is shown twice with only options changed: the tilt of 10 is there from the start
// but stays out of the text until bit 1 is set.
TEST(SceneRules, BlindsRowShowsTiltOnlyForBlindsWithSlats)
{
    auto blind = part(1, QStringLiteral("Blind"), 36, 40);
    blind->setRval(10);
    EXPECT_EQ(BlindsRowText(*blind), QStringLiteral("40%"));
    blind->options = 2;
    EXPECT_EQ(BlindsRowText(*blind), QStringLiteral("40% / 10\u00B0"));
}

TEST(SceneRules, SceneNamesMustHoldTextAndNoLineBreak)
{
    // Spaces alone count as no text, and either line break character is enough to refuse a name.
    // The ampersand is fine because the scene record escapes it.
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"Good night", true}, {"", false}, {"   ", false}, {"a\nb", false}, {"a\rb", false},
        {"Hall & Stairs", true}};
    for (const auto& c : cases)
        EXPECT_EQ(AcceptedSceneName(QString::fromLatin1(c.text)).has_value(), c.accepted) << c.text;
}

TEST(SceneRules, CommandPickedFromTheTreeBecomesASceneItemWithItsGroupsName)
{
    auto group = command(QStringLiteral("g"), QStringLiteral("Heating"), 1);
    auto eco = command(QStringLiteral("1"), QStringLiteral("Eco"), 2);
    // Differs from the command text "1" set by the helper, so the check below shows that the new
    // item's command comes from cid.
    eco->cid = QStringLiteral("501");
    eco->setIval(18);
    eco->parent = group.get();
    const auto item = SceneItemFromCommand(*eco);
    EXPECT_TRUE(item->iscommand);
    EXPECT_TRUE(item->changed);
    EXPECT_EQ(item->name, QStringLiteral("Heating - Eco"));
    EXPECT_EQ(item->command(), QStringLiteral("501"));
    EXPECT_EQ(item->ival(), 18);
    // The new item keeps no pointer into the tree, so it does not depend on the tree staying
    // alive. The group survives only as part of its name.
    EXPECT_EQ(item->parent, nullptr);
}

// The scene item list: which row each item gets, nested command groups with Back rows, delete
// mode, live preview, the blinds pop-up serving a row, and rows that outlive their own tap.
#include "base/clock.h"
#include "base/colors.h"
#include "base/languages.h"
#include "base/listitems.h"
#include "base/modulestate.h"
#include "cells/cellclasses.h"
#include "cells/cellpopup.h"
#include "cells/dimmercell.h"
#include "cells/jalzpopup.h"
#include "cells/rgbcell.h"
#include "cells/sendvaluecell.h"
#include "cells/switchcell.h"
#include "cells/zslider.h"
#include "pages/cellparts.h"
#include "pages/pagecell.h"
#include "support/englishwords.h"
#include "support/fakecontroller.h"
#include "support/pointer.h"
#include "support/sceneitems.h"
#include "support/testpagekit.h"
#include "windows/scenecontroller.h"
#include "windows/scenerows.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test fills items and then calls list(), which builds the rows of a TzarvoSceneController
// over that vector. Rows get their services from cells.kit, and the tests read what happened back
// from door, dialogs and the items themselves. Delays run on clock, so nothing due later happens
// until a test advances it. The members are declared in dependency order: cells takes door,
// dialogs and words, so it must come after them and is destroyed before them.
class SceneListTest : public ::testing::Test {
protected:
    TFakeController door;
    TFakeDialogs dialogs;
    const TEnglishWords words;
    TTestCellKit cells {door, dialogs, words};
    TManualClockScope clock;
    QWidget host;
    SceneItemList items;
    // Collects the boxes handed to showWindow without owning them. A test that expects no pop-up
    // checks that this stays empty.
    std::vector<QWidget*> hosted;

    void SetUp() override
    {
        host.resize(400, 600);
        host.show();
        // Shows the box and ignores the three flags, so the hook returns at once and the test can
        // go on driving the list while the box is open.
        dialogs.showWindow = [this](QWidget* box, bool, bool, bool) {
            hosted.push_back(box);
            box->show();
        };
    }
    // A list made in a test body is a local there and is already destroyed at this point. Only its
    // deferred deletions are left, and they are carried out before the pop-ups are cleared.
    void TearDown() override
    {
        // Rows a list freed later still hold this fixture's kit: they go while it is alive.
        settle();
        cells.popups.clear();
    }
    // Fill items first: a later change to the vector shows only after a rebuild. The explicit
    // doLayout call lets callers read cells straight after the return without running an event
    // loop. The list is also a child of host, but the returned pointer must free it first, which
    // holds because it is a local of the test body.
    std::unique_ptr<TzarvoSceneController> list(bool partList)
    {
        auto l = std::make_unique<TzarvoSceneController>(cells.kit, &host, &items, partList);
        l->resize(400, 600);
        l->show();
        l->doLayout(nullptr);
        return l;
    }
    // Rows freed with deleteLater are gone once the event loop has run.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Compares exact class names, where qobject_cast would also accept a derived class. That is
    // how a plain TzarvoBaseCell row can be told from the richer rows built on it.
    static QStringList rowClasses(const TzarvoSceneController& l)
    {
        QStringList c;
        for (const auto& row : l.cells)
            c << QString::fromLatin1(row->metaObject()->className());
        return c;
    }
    // Part cells carry their title in topLabel, the others in leftLabel. The part cell is tried
    // first because it is a base cell as well.
    static QString title(TzarvoBaseCell* row)
    {
        if (auto* p = qobject_cast<TzarvoPartCell*>(row))
            return p->topLabel->text();
        return row->leftLabel->text();
    }
    // Sends press and release straight to the row with no hover before them, as a finger would.
    // The point follows the row's height, so it hits rows of different heights.
    static void tap(TzarvoBaseCell* row)
    {
        QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(20, row->height() / 2));
    }
};

} // namespace

TEST_F(SceneListTest, EditorRowsSuitEachKind)
{
    // A number alone does not choose the row: 0 gives a send-value row for a command but a switch
    // for a part, so each case carries both values. Command kind 7 gets no row at all, and an
    // unknown part kind such as 99 still gets a plain one.
    const struct {
        int rtype;
        bool isCommand;
        const char* row; // empty: no row
    } cases[] = {
        {0, true, "TzarvoSendValueCell"},
        {1, true, "TzarvoSendValueCell"},
        {2, true, "TzarvoDimmerCell"},
        {3, true, "TzarvoDimmerCell"},
        {4, true, "TzarvoEditTextCell"},
        {5, true, "TzarvoEditTextCell"},
        {7, true, ""},
        {-1, false, "TzarvoSendValueCell"},
        {0, false, "TzarvoSwitchCell"},
        {1, false, "TzarvoDimmerCell"},
        {3, false, "TzarvoSendValueCell"},
        {-6, false, "TzarvoSendValueCell"},
        {31, false, "TzarvoEditTextCell"},
        {32, false, "TzarvoEditTextCell"},
        {36, false, "TzarvoSendValueCell"},
        {99, false, "TzarvoBaseCell"},
    };
    for (const auto& c : cases)
        items.push_back(item(1, QStringLiteral("x"), c.rtype, c.isCommand));
    auto l = list(false);
    QStringList expected;
    for (const auto& c : cases)
        if (*c.row)
            expected << QString::fromLatin1(c.row);
    EXPECT_EQ(rowClasses(*l), expected);
    // A negative kind shows its kind's name before the part's.
    const auto* script = l->cells[10].data();
    EXPECT_EQ(
        title(const_cast<TzarvoBaseCell*>(script)), CommandTypeName(words, -6) + QStringLiteral(" - x"));
    for (const auto& row : l->cells)
        EXPECT_TRUE(row->forceClassic);
}

TEST_F(SceneListTest, ColourRowShowsThePartsColourAndSendsNothing)
{
    auto i = item(1, QStringLiteral("Mood"), 5);
    i->setRval(200);
    i->setGval(40);
    i->setBval(10);
    items.push_back(std::move(i));
    auto l = list(false);
    ASSERT_EQ(l->cells.size(), 1u);
    auto* row = qobject_cast<TzarvoRGBCell*>(l->cells[0].data());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->leftLabel->text(), QStringLiteral("Mood"));
    EXPECT_EQ(row->color(), MakeAlphaColor(200, 40, 10, 255));
    // A send held back by a timer would not show at once, so a second passes before the check that
    // nothing went out.
    clock.advance(1000);
    EXPECT_TRUE(door.sends.isEmpty());
}

TEST_F(SceneListTest, NumberCommandRowShowsItsValueWithinItsLimitsAndWritesNothingBack)
{
    auto c = item(0, QStringLiteral("Level"), 2, true);
    c->ivalmin = 0;
    c->ivalmax = 255;
    c->setIval(70);
    // Cleared after the setters, so the flag checked below reports only what building the row and
    // moving the slider did.
    c->changed = false;
    items.push_back(std::move(c));
    auto l = list(false);
    auto* dimmer = qobject_cast<TzarvoDimmerCell*>(l->cells.front().data());
    ASSERT_TRUE(dimmer);
    EXPECT_EQ(dimmer->slider->maximum(), 255);
    EXPECT_EQ(dimmer->slider->value(), 70);
    EXPECT_TRUE(dimmer->extended);
    EXPECT_FALSE(items.front()->changed);
    // pressAt takes a slider value, not a pixel position: pressing at 100 leaves 100 in the item.
    dimmer->slider->pressAt(100);
    dimmer->slider->release();
    EXPECT_EQ(items.front()->ival(), 100);
    EXPECT_TRUE(items.front()->changed);
    clock.advance(2000);
    EXPECT_TRUE(door.sends.isEmpty());
}

TEST_F(SceneListTest, ChoiceAndNumberRows)
{
    auto hvac = item(5, QStringLiteral("Mode"), 31);
    // Five modes are offered, so 7 lies outside the list and the row falls back to index 0.
    hvac->setIval(7);
    items.push_back(std::move(hvac));
    auto choice = item(0, QStringLiteral("Preset"), 5, true);
    // Splitting "a,,b" gives three pieces, and the empty middle one is dropped. That puts "b" at
    // index 1 rather than 2.
    choice->svalcvs = QStringLiteral("a,,b");
    choice->setSval(QStringLiteral("b"));
    items.push_back(std::move(choice));
    auto temp = item(6, QStringLiteral("Set point"), 32);
    temp->setFval(21.5);
    items.push_back(std::move(temp));
    auto text = item(0, QStringLiteral("Say"), 4, true);
    items.push_back(std::move(text));
    // Runs once all values are set, so the later check on the number row shows that formatting
    // 21.5 for display does not count as an edit.
    for (auto& i : items)
        i->changed = false;
    auto l = list(false);
    auto* mode = qobject_cast<TzarvoEditTextCell*>(l->cells[0].data());
    auto* preset = qobject_cast<TzarvoEditTextCell*>(l->cells[1].data());
    auto* number = qobject_cast<TzarvoEditTextCell*>(l->cells[2].data());
    auto* say = qobject_cast<TzarvoEditTextCell*>(l->cells[3].data());
    ASSERT_TRUE(mode && preset && number && say);
    // An unknown mode shows the first.
    EXPECT_EQ(mode->csvSelect->count(), 5);
    EXPECT_EQ(mode->csvSelect->currentIndex(), 0);
    EXPECT_EQ(mode->csvSelect->currentText(), HVACModeName(words, 0));
    mode->csvSelect->setCurrentIndex(2);
    EXPECT_EQ(items[0]->ival(), 2);
    // Empty pieces of a choice text offer nothing.
    ASSERT_EQ(preset->csvSelect->count(), 2);
    EXPECT_EQ(preset->csvSelect->itemText(1), QStringLiteral("b"));
    EXPECT_EQ(preset->csvSelect->currentIndex(), 1);
    preset->csvSelect->setCurrentIndex(0);
    EXPECT_EQ(items[1]->sval(), QStringLiteral("a"));
    // The number row takes only number characters; text that is no number is 0.
    EXPECT_EQ(number->valueEdit->text(), QLocale().toString(21.5));
    EXPECT_FALSE(items[2]->changed);
    number->valueEdit->clear();
    // The keys go in one by one so that the field can refuse each of them: x and y are dropped and
    // 19.5 remains. Setting the text directly would not exercise that filter in the same way.
    QTest::keyClicks(number->valueEdit, QStringLiteral("x19.5y"));
    EXPECT_EQ(number->valueEdit->text(), QStringLiteral("19.5"));
    EXPECT_DOUBLE_EQ(items[2]->fval(), 19.5);
    say->valueEdit->setText(QStringLiteral("hello"));
    EXPECT_EQ(items[3]->sval(), QStringLiteral("hello"));
}

TEST_F(SceneListTest, PartListOpensGroupsThreeDeepWithABackRowOnEveryNestedLevel)
{
    // The groups are filled from the inside out, because each pointer is null once it has been
    // moved into its parent.
    auto top = item(0, QStringLiteral("House"), 1, true);
    auto mid = item(0, QStringLiteral("Floor"), 1, true);
    auto deep = item(0, QStringLiteral("Room"), 1, true);
    deep->subs.push_back(item(0, QStringLiteral("Light on"), 0, true));
    mid->subs.push_back(std::move(deep));
    top->subs.push_back(std::move(mid));
    items.push_back(std::move(top));
    auto p = item(4, QStringLiteral("Lamp"), 0);
    p->options = 2;
    items.push_back(std::move(p));
    auto l = list(true);
    QList<SceneListItem*> picked;
    l->onPartSelectItem = [&](SceneListItem* i) { picked << i; };
    EXPECT_EQ(rowClasses(*l), (QStringList {"TzarvoPageCell", "TzarvoPartCell"}));
    // An on/off part with bit 1 is a blind.
    EXPECT_EQ(
        qobject_cast<TzarvoPartCell*>(l->cells[1].data())->bottomLabel->text(), CommandTypeName(words, 36));

    // In the first pass there is no Back row and the group sits in row 0; after that Back takes
    // row 0 and the group moves to row 1. Each tap swaps the rows 250 ms later: at 249 ms the old
    // rows still stand, and one more millisecond brings the new ones.
    for (const char* level : {"Floor", "Room", "Light on"}) {
        tap(l->cells[l->addBack ? 1 : 0]);
        clock.advance(249);
        EXPECT_NE(title(l->cells.back()), QLatin1String(level));
        clock.advance(1);
        // The top level also has two rows, House and Lamp, so the count alone does not prove that
        // a level opened. The titles below do.
        ASSERT_EQ(l->cells.size(), 2);
        EXPECT_EQ(title(l->cells[0]), words.text(QStringLiteral("Back...")));
        EXPECT_EQ(title(l->cells[1]), QLatin1String(level));
    }
    // The command is picked; the Back row hands over the list's own back item.
    tap(l->cells[1]);
    // One entry after four taps shows that opening a group reports nothing to the owner; only the
    // command itself does.
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0]->name, QStringLiteral("Light on"));
    // Tapping Back does not change the level by itself. The owner receives backItem() and has to
    // call goBackList(), as the loop below does once for each of the three levels.
    tap(l->cells[0]);
    EXPECT_EQ(picked.back(), l->backItem());
    for (int i = 0; i < 3; ++i)
        l->goBackList();
    EXPECT_FALSE(l->addBack);
    EXPECT_EQ(title(l->cells[0]), QStringLiteral("House"));
    // Going back with nothing to go back to rebuilds what is shown.
    QPointer<TzarvoBaseCell> before = l->cells[0];
    l->goBackList();
    settle();
    EXPECT_FALSE(before);
    EXPECT_EQ(l->cells.size(), 2);
}

TEST_F(SceneListTest, DeleteModeMarksTheRowUnderThePointerAndATapDeletesInsteadOfSwitching)
{
    items.push_back(item(1, QStringLiteral("One"), 0));
    items.push_back(item(2, QStringLiteral("Two"), 0));
    auto l = list(false);
    QList<SceneListItem*> deleted;
    l->onDeleteItem = [&](SceneListItem* i) { deleted << i; };
    l->allowdelete = true;
    l->candelete = true;
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(l->cells[0], &enter);
    EXPECT_EQ(l->cells[0]->BGfill->fill(), 0xFFFF0000u);
    // At most one row is marked: entering the second clears the first row's fill back to 0 and
    // moves deleteItem() along with it.
    QCoreApplication::sendEvent(l->cells[1], &enter);
    EXPECT_EQ(l->cells[0]->BGfill->fill(), 0u);
    EXPECT_EQ(l->cells[1]->BGfill->fill(), 0xFFFF0000u);
    EXPECT_EQ(l->deleteItem(), items[1].get());
    // The list only reports the item and leaves it in the vector, so removing it is the owner's
    // job. The mark is used up by the tap while delete mode stays on.
    tap(l->cells[1]);
    EXPECT_EQ(deleted, (QList<SceneListItem*> {items[1].get()}));
    EXPECT_EQ(items[1]->ival(), 0) << "the switch must not switch";
    EXPECT_TRUE(l->candelete);
    EXPECT_EQ(l->deleteItem(), nullptr);
    // The next row entered turns red without delete mode switched on anew.
    QCoreApplication::sendEvent(l->cells[0], &enter);
    EXPECT_EQ(l->deleteItem(), items[0].get());
}

TEST_F(SceneListTest, EveryEditorRowKindIsDeletableAndATapActsOnNothingElse)
{
    const struct {
        int rtype;
        bool isCommand;
    } kinds[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {-1, false}, {-2, false},
        {0, false}, {1, false}, {2, false}, {3, false}, {4, false}, {-5, false}, {-8, false}, {5, false},
        {31, false}, {32, false}, {36, false}, {99, false}};
    // The id is taken from the size before the push, so the ids run from 10 upwards without
    // repeats.
    for (const auto& k : kinds)
        items.push_back(item(int(items.size()) + 10, QStringLiteral("row"), k.rtype, k.isCommand));
    auto l = list(false);
    // Each kind here has a row, so row r belongs to item r and the loop can use one index for
    // both. A kind without a row, such as command kind 7, would break that pairing.
    ASSERT_EQ(l->cells.size(), qsizetype(std::size(kinds)));
    QList<SceneListItem*> deleted;
    int ended = 0;
    l->onDeleteItem = [&](SceneListItem* i) { deleted << i; };
    l->onDeleteModeEnded = [&] { ++ended; };
    l->allowdelete = true;
    l->candelete = true;
    for (qsizetype r = 0; r < l->cells.size(); ++r) {
        const auto& k = kinds[r];
        SCOPED_TRACE(testing::Message() << "kind " << k.rtype << (k.isCommand ? " command" : " part"));
        // A finger has no hover: its press marks the row.
        tap(l->cells[r]);
        ASSERT_EQ(deleted.size(), r + 1);
        EXPECT_EQ(deleted.back(), items[size_t(r)].get());
        EXPECT_TRUE(l->candelete);
        // A switch, slider or edit that also reacted to the tap would have set this flag.
        EXPECT_FALSE(items[size_t(r)]->changed) << "the row's own action ran";
    }
    EXPECT_TRUE(hosted.empty()) << "no pop-up opened";
    EXPECT_EQ(ended, 0);
    // A row whose item is gone ends delete mode, and the owner hears of it.
    l->cells[0]->linkedObject = nullptr;
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(l->cells[0], &enter);
    EXPECT_FALSE(l->candelete);
    EXPECT_EQ(ended, 1);
    // With delete mode over, the tap no longer reaches onDeleteItem, so the count stays at the 20
    // kinds of the table.
    tap(l->cells[1]);
    EXPECT_EQ(deleted.size(), qsizetype(std::size(kinds)));
}

TEST_F(SceneListTest, PreviewGoesOutOnEveryChangeOfRowsBuiltWithTheFlag)
{
    auto lamp = item(14, QStringLiteral("Lamp"), 0);
    items.push_back(std::move(lamp));
    auto l = list(false);
    auto* sw = qobject_cast<TzarvoSwitchCell*>(l->cells[0].data());
    ASSERT_TRUE(sw);
    tap(sw);
    EXPECT_EQ(items[0]->ival(), 1);
    EXPECT_TRUE(door.previews.isEmpty()) << "built before the flag";
    // Rows take the flag over when they are built, so setting it needs a rebuild to have an
    // effect. The rebuild replaces the rows, which is why sw is not used after it and the row is
    // fetched from cells again.
    l->preview = true;
    l->Rebuild();
    tap(l->cells[0]);
    tap(l->cells[0]);
    // The first tap already left the switch at 1, so these two taps give 0 and then 1, seen in the
    // third field. The first field is the part's id.
    EXPECT_EQ(door.previews, (QStringList {"14 0 0 0 0 0 0\n", "14 0 1 0 0 0 0\n"}));
    EXPECT_TRUE(door.sends.isEmpty());
}

TEST_F(SceneListTest, BlindsRowOpensThePopupAndShowsItsNewValueAQuarterSecondLater)
{
    auto blind = item(20, QStringLiteral("Blind"), 36);
    // Bit 1 of options marks slats. Without it the row would read "40%" and leave out the tilt
    // kept in rval.
    blind->options = 2;
    blind->setIval(40);
    blind->setRval(10);
    items.push_back(std::move(blind));
    auto l = list(false);
    ASSERT_EQ(l->cells.size(), 1);
    EXPECT_EQ(l->cells[0]->rightLabel->text(), QStringLiteral("40% / 10\u00B0"));
    tap(l->cells[0]);
    TJalzPopupForm* popup = cells.popups.existing<TJalzPopupForm>();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->title(), QStringLiteral("Blind"));
    EXPECT_FALSE(popup->Panel2->isHidden());
    EXPECT_EQ(popup->TrackBar1->value(), 40);
    popup->TrackBar1->pressAt(70);
    popup->TrackBar1->release();
    // The item takes the new value on release, while the row's text follows 250 ms later. Until
    // then the two differ on purpose.
    EXPECT_EQ(items[0]->ival(), 70);
    clock.advance(249);
    EXPECT_EQ(l->cells[0]->rightLabel->text(), QStringLiteral("40% / 10\u00B0"));
    clock.advance(1);
    EXPECT_EQ(l->cells[0]->rightLabel->text(), QStringLiteral("70% / 10\u00B0"));
    EXPECT_TRUE(door.cidSends.isEmpty());
    // The list going away leaves the pop-up no link into its items.
    l.reset();
    EXPECT_EQ(popup->parentObject, nullptr);
}

TEST_F(SceneListTest, ARowOutlivesAnOwnerThatRebuildsAndFreesItemsFromItsTap)
{
    items.push_back(item(3, QStringLiteral("Lamp"), 0));
    items.push_back(item(4, QStringLiteral("Fan"), 1));
    auto l = list(true);
    SceneItemList taken;
    // The order matters: the item is moved out first so that it is still alive during Rebuild, and
    // it is freed only when no new row refers to it. All of this runs inside the old row's own
    // mouse handling, to which control then returns.
    l->onPartSelectItem = [&](SceneListItem* i) {
        // Moves the item out, rebuilds at once and frees the item: the row must not be touched.
        for (auto it = items.begin(); it != items.end(); ++it)
            if (it->get() == i) {
                taken.push_back(std::move(*it));
                items.erase(it);
                // The erase invalidates the iterator, so the loop has to stop here.
                break;
            }
        l->Rebuild();
        taken.clear();
    };
    QPointer<TzarvoBaseCell> row = l->cells[0];
    tap(row);
    EXPECT_TRUE(row) << "freed later, not under its own tap";
    EXPECT_EQ(row->linkedObject, nullptr);
    settle();
    EXPECT_FALSE(row);
    ASSERT_EQ(l->cells.size(), 1);
    EXPECT_EQ(title(l->cells[0]), QStringLiteral("Fan"));
}

TEST_F(SceneListTest, ScheduledRebuildsDieWithTheList)
{
    items.push_back(item(1, QStringLiteral("Lamp"), 0));
    auto l = list(false);
    l->RebuildLater(250);
    l.reset();
    // Runs well past the 250 ms at which the rebuild was due. The test passes by not crashing,
    // since a timer that was still alive would call into freed memory.
    clock.advance(1000); // nothing runs on the freed list
    SUCCEED();
}

TEST_F(SceneListTest, AHeldMouseButtonDragsTheListAndTheRowUnderItTakesNoTap)
{
    for (const bool partList : {false, true}) {
        SCOPED_TRACE(partList ? "part list" : "editor");
        items.clear();
        // Thirty rows are taller than the 600-pixel list, which gives the scroll bar a range to
        // move in.
        for (int i = 0; i < 30; ++i)
            items.push_back(item(100 + i, QStringLiteral("Lamp %1").arg(i), 0));
        auto l = list(partList);
        QList<SceneListItem*> picked;
        l->onPartSelectItem = [&](SceneListItem* i) { picked << i; };
        clock.advance(500);
        QScrollBar* bar = l->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        // The pointer events go through host, so the point inside the row is translated into host
        // coordinates.
        QPoint p = l->cells[3]->mapTo(&host, QPoint(30, 20));
        pointer::press(&host, p);
        // Ten moves of 20 pixels make a drag of 200. The check asks for 150, which leaves room for
        // the distance it takes before a press counts as a drag.
        for (int step = 0; step < 10; ++step) {
            p -= QPoint(0, 20);
            pointer::move(&host, p);
        }
        pointer::release(&host, p);
        EXPECT_GE(bar->value(), 150);
        EXPECT_EQ(items[3]->ival(), 0) << "the switch row under the finger switched";
        EXPECT_TRUE(picked.isEmpty());
        // The list goes before the next round clears items, so no row is left pointing at a freed
        // one.
        l.reset();
        settle();
    }
}

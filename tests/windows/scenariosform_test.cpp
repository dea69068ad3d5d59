// The scenario editor against the front door's fake: the replies it is handed, what it asks,
// what it saves and when it asks before dropping changes.
#include "base/clock.h"
#include "base/languages.h"
#include "base/listitems.h"
#include "cells/dimmercell.h"
#include "cells/zslider.h"
#include "pages/scrollboxfix.h"
#include "support/englishwords.h"
#include "support/fakecontroller.h"
#include "support/fakedialogs.h"
#include "support/testpagekit.h"
#include "windows/scenariosform.h"
#include "windows/scenecontroller.h"
#include "windows/scenerows.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<SceneListItem> loadedItem(int id, const QString& name, int rtype, int ival = 0)
{
    auto i = std::make_unique<SceneListItem>();
    i->id = id;
    i->name = name;
    i->rtype = rtype;
    i->setIval(ival);
    // Cleared last, because setting a value marks the item as changed, and a freshly loaded item
    // must not make the form ask about saving.
    i->changed = false;
    return i;
}

// The text holds the command's id and its value, so 1001,70 sets command 1001 to 70. The id is
// looked up in the command tree.
std::unique_ptr<SceneListItem> sceneCommand(const QString& text)
{
    auto c = std::make_unique<SceneListItem>();
    c->iscommand = true;
    c->setCommand(text);
    return c;
}

// Plays both the controller and the user: the helpers emit the controller's replies, and the
// dialog callbacks note each question and answer it with the value of yes. SetUp ends with Init,
// so a test starts with the form waiting for its commands and scenes.
class ScenariosFormTest : public ::testing::Test {
protected:
    TManualClockScope clock;
    TFakeController door;
    TFakeDialogs dialogs;
    const TEnglishWords words;
    TTestCellKit cells {door, dialogs, words};
    std::unique_ptr<TScenariosForm> form;
    QStringList questions;
    bool yes = true;
    // Runs while a question is open, before its answer is returned, so a test can let replies
    // arrive in between.
    std::function<void()> whileAsking;
    QStringList messages;
    int done = 0;

    void SetUp() override
    {
        // Plain messages are collected here, apart from the questions, so a test can count the
        // questions without them.
        dialogs.whileOpen = [this](const TFakeDialogs::Asked& a) {
            if (a.kind == TFakeDialogs::Kind::OK)
                messages << a.message;
        };
        dialogs.answerWith = [this](const TFakeDialogs::Asked& a) {
            questions << a.message;
            if (whileAsking)
                whileAsking();
            return yes;
        };
        form = std::make_unique<TScenariosForm>(door, door, door, dialogs, cells.kit);
        form->hooks.done = [this] { ++done; };
        form->ScrollBox->show();
        form->Init();
    }
    // Destroys the form before the members declared after it, such as questions and done, which
    // its callbacks still write to. Left to the destructor, those would go first.
    void TearDown() override { form.reset(); }
    // Deletes what was handed to deleteLater. No event loop runs in these tests, so replaced rows
    // would otherwise stay alive.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The controller's replies as the events hand them over.
    void scenes(std::initializer_list<std::pair<int, const char*>> list, bool canadd = true)
    {
        // The list is a local, so the form has to take over the items it keeps before the signal
        // returns.
        SceneItemList l;
        for (const auto& [id, name] : list) {
            auto s = loadedItem(id, QString::fromLatin1(name), -1);
            s->candelete = true;
            l.push_back(std::move(s));
        }
        emit door.results.scenesListLoaded(l, canadd);
    }
    void commands()
    {
        SceneItemList tree;
        auto group = std::make_unique<SceneListItem>();
        group->iscommand = true;
        group->rtype = 1;
        group->name = QStringLiteral("Lights");
        group->cid = QStringLiteral("g1");
        auto dim = std::make_unique<SceneListItem>();
        dim->iscommand = true;
        dim->rtype = 2;
        dim->name = QStringLiteral("Dim");
        dim->cid = QStringLiteral("1001");
        dim->ivalmax = 100;
        // A plain pointer to the group. It stays right when the group moves into the tree, since
        // moving a unique_ptr leaves the object where it is.
        dim->parent = group.get();
        group->subs.push_back(std::move(dim));
        tree.push_back(std::move(group));
        emit door.results.commandsLoaded(tree);
    }
    // Scene 5: a switch and a dimmer in the scene, a blind to add, one command.
    void sceneFive()
    {
        SceneItemList en, dis;
        // The ampersand in the name is there for the saved record, which must escape it.
        en.push_back(loadedItem(12, QStringLiteral("Hall & Stairs"), 0, 1));
        en.push_back(loadedItem(13, QStringLiteral("Kitchen"), 1, 40));
        en.push_back(sceneCommand(QStringLiteral("1001,70")));
        // Has a value but no command id, so it matches no entry of the tree and is dropped from
        // the editors.
        en.push_back(sceneCommand(QStringLiteral(",70")));
        dis.push_back(loadedItem(14, QStringLiteral("Blind"), 36));
        emit door.results.sceneItemsLoaded(5, en, dis);
    }
    // Changing the current row is what makes the form load a scene, so choosing the row that is
    // already current starts nothing.
    void select(int row) { form->ScenariosLV->setCurrentRow(row); }
    // Commands come before the scene's details here, so the editors are complete when this
    // returns. The test of the other order makes its own calls.
    void openSceneFive()
    {
        scenes({{5, "Evening"}, {6, "Morning"}});
        commands();
        select(0);
        sceneFive();
    }
    QStringList saved() const { return door.calls.filter(QStringLiteral("saveScene")); }
    QStringList editorNames() const
    {
        QStringList n;
        for (const auto& i : form->eml)
            n << i->name;
        return n;
    }
};

} // namespace

TEST_F(ScenariosFormTest, OpeningAsksForCommandsAndScenesAndShowsTheLoadingRow)
{
    EXPECT_EQ(door.calls, (QStringList {"getCommands", "getScenes"}));
    ASSERT_EQ(form->ScenariosLV->count(), 1);
    EXPECT_EQ(form->ScenariosLV->item(0)->text(), words.text(QStringLiteral("Loading scenarios...")));
    // Adding stays off until a scene list has arrived that permits it.
    EXPECT_FALSE(form->AddSceneButton->isEnabled());
    scenes({{6, "b"}, {5, "B"}, {7, "a"}}, true);
    ASSERT_EQ(form->ScenariosLV->count(), 3);
    // Sorted by character code: B is 66, a is 97 and b is 98, so the capital comes first although
    // a precedes it in the alphabet.
    EXPECT_EQ(form->ScenariosLV->item(0)->text(), QStringLiteral("B"));
    EXPECT_EQ(form->ScenariosLV->item(2)->text(), QStringLiteral("b"));
    EXPECT_TRUE(form->AddSceneButton->isEnabled());
}

TEST_F(ScenariosFormTest, EditorsAppearOnceDetailsAndCommandsAreInWhicheverComesFirst)
{
    scenes({{5, "Evening"}});
    select(0);
    EXPECT_TRUE(door.calls.contains(QStringLiteral("getScene 5")));
    sceneFive();
    // The list shows a placeholder row first; allowdelete is what tells the real editors from it
    // here and in the tests below.
    EXPECT_FALSE(form->scon->allowdelete) << "still the placeholder until the commands are in";
    commands();
    ASSERT_TRUE(form->scon);
    EXPECT_TRUE(form->scon->allowdelete);
    // Command first, then parts by kind; the command without its tree entry is gone.
    EXPECT_EQ(editorNames(), (QStringList {"Lights - Dim", "Hall & Stairs", "Kitchen"}));
    // Row 0 is the command, shown as a dimmer; its slider takes the 70 from 1001,70.
    auto* dimmer = qobject_cast<TzarvoDimmerCell*>(form->scon->cells[0].data());
    ASSERT_TRUE(dimmer);
    EXPECT_EQ(dimmer->slider->value(), 70);
    // Filling the sliders and switches must not count as a change by the user.
    EXPECT_FALSE(form->haschanged());
    // The add list: the command tree, then the parts not in the scene.
    QStringList add;
    for (const auto& i : form->dml)
        add << i->name;
    EXPECT_EQ(add, (QStringList {"Lights", "Blind"}));
}

TEST_F(ScenariosFormTest, SavingSendsTheWholeRecordWithTheCommandUnchanged)
{
    openSceneFive();
    form->SaveScene();
    ASSERT_EQ(saved().size(), 1);
    // The count of 2 covers the hall and the kitchen, the ccount of 1 the command. The command
    // without an id appears in neither, and the blind is left out because it is not part of the
    // scene.
    EXPECT_EQ(saved()[0],
        QStringLiteral(
            "saveScene\n<scene>\n<id>5</id>\n<count>2</count>\n<ccount>1</ccount>\n<components>\n"
            "<command>1001,70</command>\n<component>\n<id>12</id>\n<name>Hall &amp; Stairs</name>\n"
            "<type>0</type>\n<ivalue>1</ivalue>\n<fvalue>0</fvalue>\n<rvalue>0</rvalue>\n"
            "<gvalue>0</gvalue>\n<bvalue>0</bvalue>\n</component>\n<component>\n<id>13</id>\n"
            "<name>Kitchen</name>\n<type>1</type>\n<ivalue>40</ivalue>\n<fvalue>0</fvalue>\n"
            "<rvalue>0</rvalue>\n<gvalue>0</gvalue>\n<bvalue>0</bvalue>\n</component>\n"
            "</components>\n</scene>\n"));
}

TEST_F(ScenariosFormTest, AnotherSceneWithUnsavedChangesAsksOnceAndNoDropsThem)
{
    openSceneFive();
    // Index 0 is the command and 1 the hall, so this moves the kitchen from 40 to 90.
    form->eml[2]->setIval(90);
    yes = false;
    // The question is about scene 5. Answering no drops its changes, and scene 6 is loaded all the
    // same.
    select(1);
    EXPECT_EQ(
        questions, (QStringList {words.text(QStringLiteral("Scenario has changed, save the changed?"))}));
    EXPECT_TRUE(saved().isEmpty());
    EXPECT_TRUE(door.calls.contains(QStringLiteral("getScene 6")));
    select(0);
    EXPECT_EQ(questions.size(), 1) << "the dropped changes are not asked about again";
}

TEST_F(ScenariosFormTest, OkAsksOnlyWhenChangedAndCancelNeverAsks)
{
    openSceneFive();
    form->OKButtonClick();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(done, 1);
    // Opens the closed window again; done keeps counting, so it reads 1, 2 and 3 after the three
    // closes.
    form->Init();
    openSceneFive();
    form->eml[1]->setIval(0);
    form->CancelButtonClick();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(saved().isEmpty());
    form->Init();
    openSceneFive();
    form->eml[1]->setIval(0);
    form->OKButtonClick();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(saved().size(), 1);
    EXPECT_EQ(done, 3);
}

TEST_F(ScenariosFormTest, AQuestionAnsweredAfterTheListsWereReplacedChangesNothing)
{
    openSceneFive();
    form->eml[1]->setIval(0);
    // While the question is open the command tree arrives again and the editors are rebuilt.
    whileAsking = [this] { commands(); };
    // The answer is yes, but it belongs to editors that no longer exist. Nothing is saved and the
    // window stays open, as a save now would send something the user was not asked about.
    form->OKButtonClick();
    EXPECT_TRUE(saved().isEmpty());
    EXPECT_EQ(done, 0);
}

TEST_F(ScenariosFormTest, AddingAPartMovesItToTheSceneAndDeletingPutsItBack)
{
    openSceneFive();
    SceneListItem* blind = form->dml.back().get();
    form->ShowAddPanel(true);
    // The item moves from the add list to the scene, so dml shrinks from two entries to one and
    // the command group remains.
    form->scdi->onPartSelectItem(blind);
    EXPECT_EQ(editorNames().last(), QStringLiteral("Blind"));
    EXPECT_EQ(form->dml.size(), 1u);
    EXPECT_TRUE(form->haschanged());
    EXPECT_TRUE(form->AddItemPanel->isHidden());
    // Fires the timers that are due at once, after which settle removes the old rows. The scene
    // then has four rows, with the blind at index 3.
    clock.advance(0);
    settle();
    ASSERT_EQ(form->scon->cells.size(), 4);
    // Delete mode: the tap on the blind's row deletes it; it goes back to the end of the add list.
    form->DeleteButton->setChecked(true);
    // Called by hand, since setChecked changes the button without a click.
    form->DeleteButtonClick();
    ASSERT_TRUE(form->scon->candelete);
    TzarvoBaseCell* row = form->scon->cells[3];
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(editorNames(), (QStringList {"Lights - Dim", "Hall & Stairs", "Kitchen"}));
    EXPECT_EQ(form->dml.back()->name, QStringLiteral("Blind"));
    // The item leaves the scene at the tap, but its row stays until the delayed rebuild. For that
    // half second the rows do not match eml.
    EXPECT_EQ(form->scon->cells.size(), 4) << "rebuilt half a second later";
    clock.advance(500);
    EXPECT_EQ(form->scon->cells.size(), 3);
    EXPECT_TRUE(form->haschanged());
}

TEST_F(ScenariosFormTest, ACommandPickedTwiceIsAddedTwiceAndSortedAmongTheCommands)
{
    openSceneFive();
    // Points at the entry inside the tree. Commands are copied from there, unlike parts, which
    // move; that is why the same entry can be added twice and the tree still has it afterwards.
    SceneListItem* dim = form->dml.front()->subs.front().get();
    form->SceneItemAdded(dim);
    form->SceneItemAdded(dim);
    EXPECT_EQ(editorNames(),
        (QStringList {"Lights - Dim", "Lights - Dim", "Lights - Dim", "Hall & Stairs", "Kitchen"}));
    EXPECT_EQ(form->dml.front()->subs.size(), 1u);
    // The add list's Back row goes back a level a tenth of a second later; nothing is added.
    form->SceneItemAdded(form->scdi->backItem());
    // Three commands and two parts, the same as before the Back row was passed in.
    EXPECT_EQ(form->eml.size(), 5u);
}

TEST_F(ScenariosFormTest, PresentValuesAreReadByPositionAndTiltIdsAndMapped)
{
    openSceneFive();
    form->SceneItemAdded(form->dml.back().get());
    SceneListItem* blind = form->eml.back().get();
    // For a blind these two fields hold ids, not values: 22 is read for the position and 23 for
    // the tilt. The answers land in ival and rval.
    blind->setGval(22);
    blind->setFval(23);
    door.reads.clear();
    form->GetCurrentSettingsButtonClick();
    QStringList groups;
    for (const auto& r : door.reads)
        groups << r.group;
    // The blind is read by its position and tilt ids, not by its own id 14.
    EXPECT_EQ(groups, (QStringList {"0", "12", "13", "22", "23"}));
    form->setScenarioValue(QStringLiteral("22"), QString(), QStringLiteral("55"), 0);
    form->setScenarioValue(QStringLiteral("23"), QString(), QStringLiteral("30"), 0);
    // Neither a value that is no number nor, in the next call, an id that is no number may touch
    // an item.
    form->setScenarioValue(QStringLiteral("13"), QString(), QStringLiteral("no"), 0);
    form->setScenarioValue(QStringLiteral("x"), QString(), QStringLiteral("1"), 0);
    EXPECT_EQ(blind->ival(), 55);
    EXPECT_EQ(blind->rval(), 30);
    EXPECT_EQ(form->eml[2]->ival(), 40) << "a value that is no number changes nothing";
}

TEST_F(ScenariosFormTest, RenameRefusesEmptyNamesAndLineBreaks)
{
    openSceneFive();
    form->StartRename();
    ASSERT_FALSE(form->SceneRenameBGPanel->isHidden());
    EXPECT_EQ(form->RenameEdit->text(), QStringLiteral("Evening"));
    form->RenameEdit->setText(QString());
    EXPECT_FALSE(form->Button2->isEnabled());
    form->RenameEdit->setText(QStringLiteral("a\nb"));
    // Calls the handler directly, so the refusal must come from the handler itself and not from a
    // disabled button.
    form->Button2Click();
    EXPECT_TRUE(door.calls.filter(QStringLiteral("renameScene")).isEmpty());
    form->RenameEdit->setText(QStringLiteral("Late evening"));
    form->Button2Click();
    EXPECT_EQ(door.calls.filter(QStringLiteral("renameScene")), (QStringList {"renameScene 5 Late evening"}));
    // The row takes the new name at once, without waiting for an answer from the controller.
    EXPECT_EQ(form->ScenariosLV->item(0)->text(), QStringLiteral("Late evening"));
    EXPECT_TRUE(form->SceneRenameBGPanel->isHidden());
}

TEST_F(ScenariosFormTest, DeletingASceneAsksFirstAndLeavesNothingToSave)
{
    openSceneFive();
    // Leaves an unsaved change in the scene, so the checks at the end show that deleting the scene
    // drops the change too.
    form->eml[1]->setIval(0);
    yes = false;
    form->DeleteSceneButtonClick();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(door.calls.filter(QStringLiteral("deleteScene")).isEmpty());
    yes = true;
    form->DeleteSceneButtonClick();
    EXPECT_EQ(door.calls.filter(QStringLiteral("deleteScene")), (QStringList {"deleteScene 5"}));
    EXPECT_EQ(form->ScenariosLV->count(), 1);
    EXPECT_FALSE(form->haschanged());
    form->OKButtonClick();
    // Both questions came from the two delete taps; OK added none, as the changed scene is gone.
    EXPECT_EQ(questions.size(), 2);
    EXPECT_TRUE(saved().isEmpty());
}

TEST_F(ScenariosFormTest, AddingASceneLoadsTheNewOne)
{
    scenes({{5, "Evening"}});
    commands();
    form->AddSceneButtonClick();
    EXPECT_TRUE(door.calls.contains(QStringLiteral("addScene")));
    // The answer carries the new id. The form adds the row, makes it current and asks for the
    // details of scene 9.
    emit door.results.sceneAdded(9, QStringLiteral("New scene"));
    EXPECT_EQ(form->currentSceneEdit, 9);
    EXPECT_EQ(form->ScenariosLV->currentItem()->text(), QStringLiteral("New scene"));
    EXPECT_TRUE(door.calls.contains(QStringLiteral("getScene 9")));
    // Another scene's details are ignored.
    sceneFive();
    // The form now waits for scene 9, so the details of scene 5 leave the placeholder in place.
    EXPECT_FALSE(form->scon->allowdelete);
}

TEST_F(ScenariosFormTest, DeletePartsStaysPressedExactlyWhileDeleteModeIsOn)
{
    scenes({{5, "Evening"}});
    commands();
    select(0);
    SceneItemList en, dis;
    en.push_back(loadedItem(12, QStringLiteral("Hall"), 0, 1));
    // An item of type -1 is a scene used as a part of this one; it must be deletable like the
    // others.
    en.push_back(loadedItem(20, QStringLiteral("Night"), -1));
    en.push_back(sceneCommand(QStringLiteral("1001,70")));
    emit door.results.sceneItemsLoaded(5, en, dis);
    ASSERT_EQ(form->scon->cells.size(), 3);
    QTest::mouseClick(form->DeleteButton, Qt::LeftButton);
    ASSERT_TRUE(form->DeleteButton->isChecked());
    ASSERT_TRUE(form->scon->candelete);
    // Each row in turn, the scenario part too; the button stays pressed throughout.
    for (int r = 0; r < 3; ++r) {
        // The clock stands still, so the rebuild has not happened and the indices 0 to 2 still
        // meet the original rows while eml gets shorter.
        QTest::mouseClick(form->scon->cells[r], Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        EXPECT_TRUE(form->DeleteButton->isChecked());
        EXPECT_TRUE(form->scon->candelete);
    }
    EXPECT_TRUE(form->eml.empty());
    QStringList back;
    for (const auto& i : form->dml)
        back << i->name;
    EXPECT_TRUE(back.contains(QStringLiteral("Night"))) << "a deleted part goes back to the add list";
    EXPECT_TRUE(form->haschanged());
    // Delete mode ended from within the list lets the button up.
    clock.advance(500);
    settle();
    // Ends delete mode from the side of the list, so the button has to follow without having been
    // tapped.
    form->scon->setDeleteItem(nullptr);
    EXPECT_FALSE(form->DeleteButton->isChecked());
    // And the button lets delete mode go.
    QTest::mouseClick(form->DeleteButton, Qt::LeftButton);
    ASSERT_TRUE(form->scon->candelete);
    QTest::mouseClick(form->DeleteButton, Qt::LeftButton);
    EXPECT_FALSE(form->scon->candelete);
    EXPECT_FALSE(form->DeleteButton->isChecked());
    // Another scene loading: the list goes, and delete mode with it.
    QTest::mouseClick(form->DeleteButton, Qt::LeftButton);
    ASSERT_TRUE(form->DeleteButton->isChecked());
    // Adding a scene swaps the editors for the loading row, and delete mode ends with the list it
    // belonged to.
    form->AddSceneButtonClick();
    EXPECT_FALSE(form->scon->allowdelete) << "the loading row";
    EXPECT_FALSE(form->DeleteButton->isChecked());
}

TEST_F(ScenariosFormTest, LivePreviewSendsEveryItemOnceThenEachChangeAndNothingUnticked)
{
    openSceneFive();
    // Row 2 is the kitchen, after the command and the hall.
    auto* dimmer = qobject_cast<TzarvoDimmerCell*>(form->scon->cells[2].data());
    ASSERT_TRUE(dimmer);
    dimmer->slider->pressAt(55);
    dimmer->slider->release();
    EXPECT_TRUE(door.previews.isEmpty()) << "unticked";
    QTest::mouseClick(form->PreviewCB, Qt::LeftButton);
    ASSERT_TRUE(form->PreviewCB->isChecked());
    // Each line starts with id, type and value, and a command adds its text at the end under id 0
    // and type -10. The kitchen goes out with 55, the value set while the box was still unticked,
    // so ticking sends the present state and not the loaded one.
    EXPECT_EQ(
        door.previews, (QStringList {"0 -10 0 0 0 0 0 1001,70\n", "12 0 1 0 0 0 0\n", "13 1 55 0 0 0 0\n"}));
    door.previews.clear();
    settle();
    // The rows were rebuilt with the flag: each change goes out at once.
    dimmer = qobject_cast<TzarvoDimmerCell*>(form->scon->cells[2].data());
    ASSERT_TRUE(dimmer);
    dimmer->slider->pressAt(20);
    dimmer->slider->release();
    // The hall was on, so the tap turns its value from 1 to 0.
    QTest::mouseClick(form->scon->cells[1], Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    EXPECT_EQ(door.previews, (QStringList {"13 1 20 0 0 0 0\n", "12 0 0 0 0 0 0\n"}));
    door.previews.clear();
    QTest::mouseClick(form->PreviewCB, Qt::LeftButton);
    settle();
    // Unticking rebuilds the rows as well. The earlier pointer led to a deleted slider and has to
    // be fetched again.
    dimmer = qobject_cast<TzarvoDimmerCell*>(form->scon->cells[2].data());
    ASSERT_TRUE(dimmer);
    dimmer->slider->pressAt(90);
    dimmer->slider->release();
    EXPECT_TRUE(door.previews.isEmpty());
    EXPECT_TRUE(door.sends.isEmpty()) << "a scene row never writes to the installation";
}

TEST_F(ScenariosFormTest, ARefusedSceneAddSaysSoAndReturnsToTheList)
{
    scenes({{5, "Evening"}});
    commands();
    select(0);
    sceneFive();
    // Runs the same checks for an outright refusal and for an answer with id 0, which must be
    // treated alike.
    for (const auto& refuse :
        std::vector<std::function<void()>> {[this] { emit door.results.sceneAddRefused(); },
            // A reply that names a scene without its id would wait for scene 0 for ever.
            [this] { emit door.results.sceneAdded(0, QString()); }}) {
        messages.clear();
        form->AddSceneButtonClick();
        ASSERT_FALSE(form->scon->allowdelete) << "loading the new scene";
        refuse();
        EXPECT_EQ(messages, QStringList {words.text(QStringLiteral("The scenario could not be added."))});
        EXPECT_FALSE(form->scon) << "the loading row is gone";
        EXPECT_EQ(form->currentSceneEdit, -1);
        EXPECT_EQ(form->ScenariosLV->count(), 1);
        // No row may stay current. The next choice of row 0 would otherwise be no change, and the
        // list would not load the scene.
        EXPECT_EQ(form->ScenariosLV->currentRow(), -1);
        EXPECT_TRUE(form->AddSceneButton->isEnabled());
        // The list works on: a scene chosen now loads.
        door.calls.clear();
        select(0);
        EXPECT_TRUE(door.calls.contains(QStringLiteral("getScene 5")));
        sceneFive();
        EXPECT_TRUE(form->scon->allowdelete);
    }
    // A refusal with no add under way changes nothing.
    form->SceneAddRefused();
    // The last round of the loop left scene 5 loaded; a refusal without a pending add must neither
    // close its editors nor forget its id.
    EXPECT_TRUE(form->scon);
    EXPECT_EQ(form->currentSceneEdit, 5);
}

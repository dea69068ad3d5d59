// Presence simulation against the front door's fake: the two replies in either order, moving
// parts between the lists, the status button, read-only and no access, and what OK sends.
#include "base/clock.h"
#include "base/languages.h"
#include "base/listitems.h"
#include "pages/scrollboxfix.h"
#include "support/englishwords.h"
#include "support/fakecontroller.h"
#include "support/fakedialogs.h"
#include "support/sceneitems.h"
#include "support/testpagekit.h"
#include "windows/scenecontroller.h"
#include "windows/scenerows.h"
#include "windows/simulationform.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Opens the form on fakes and leaves both replies to the tests, so that each can choose their
// order and content. What the form reports is collected in warnings and done, and what it sends in
// door.calls.
class SimulationFormTest : public ::testing::Test {
protected:
    TManualClockScope clock;
    TFakeController door;
    TFakeDialogs dialogs;
    const TEnglishWords words;
    // Built from the three members above it, so it has to stay below them.
    TTestCellKit cells {door, dialogs, words};
    std::unique_ptr<TSimulationForm> form;
    QStringList warnings;
    QList<bool> done;

    void SetUp() override
    {
        // Only messages of the OK kind are noted; other dialogs leave warnings untouched.
        dialogs.whileOpen = [this](const TFakeDialogs::Asked& a) {
            if (a.kind == TFakeDialogs::Kind::OK)
                warnings << a.message;
        };
        form = std::make_unique<TSimulationForm>(door, door, dialogs, cells.kit);
        // Notes how the window was closed: true for OK, false for Cancel. It has to be set before
        // a test presses either button.
        form->hooks.done = [this](bool ok) { done << ok; };
        form->ScrollBox->show();
        form->FormShow();
    }
    // The form goes first because its hook writes to done, which is declared after it and would
    // otherwise be destroyed before it.
    void TearDown() override { form.reset(); }
    // The parts arrive unsorted on purpose. "Evening", with -1, is the one that must appear in
    // neither list.
    void partsReply()
    {
        SceneItemList l;
        l.push_back(item(3, QStringLiteral("b lamp"), 0));
        l.push_back(item(1, QStringLiteral("Dimmer"), 1));
        l.push_back(item(2, QStringLiteral("A lamp"), 0));
        l.push_back(item(7, QStringLiteral("Evening"), -1));
        l.push_back(item(4, QStringLiteral("Blind"), 36));
        emit door.results.partsItemsLoaded(l);
    }
    // The simulation's items carry only ids. The names the tests expect can therefore come only
    // from partsReply, matched by id.
    void simulationReply(std::initializer_list<int> ids, bool ro = false, int status = 0)
    {
        SceneItemList l;
        for (int id : ids)
            l.push_back(item(id, QString(), -1));
        emit door.results.simuItemsLoaded(true, l, ro, status);
    }
    static QStringList names(const SceneItemList& l)
    {
        QStringList n;
        for (const auto& i : l)
            n << i->name;
        return n;
    }
    // Each entry holds the whole text that was sent, so a test can compare the content and not
    // just the number of saves.
    QStringList savedRecords() const { return door.calls.filter(QStringLiteral("saveSimulation")); }
    void pick(TzarvoSceneController* list, const QString& name)
    {
        // A click may rebuild the list, so the function returns right after it and does not go on
        // with the loop. Rows of another type, or already gone, fail the cast and are skipped.
        for (const auto& row : list->cells)
            if (auto* p = qobject_cast<TzarvoPartCell*>(row.data()); p && p->topLabel->text() == name) {
                QTest::mouseClick(p, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
                // Runs what is due now without letting time pass; the next line then really
                // deletes the objects marked with deleteLater, so the next pick cannot meet old
                // rows.
                clock.advance(0);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return;
            }
        ADD_FAILURE() << "no row " << name.toStdString();
    }
};

} // namespace

TEST_F(SimulationFormTest, OpeningAsksForPartsThenSimulationAndShowsBothListsSorted)
{
    EXPECT_EQ(door.calls, (QStringList {"getScheduleParts", "getSimulation"}));
    simulationReply({4, 3, 99, 2}, false, 1);
    // The simulation's reply came first, and without the parts its ids have no names, so no list
    // may be built yet.
    EXPECT_FALSE(form->scon);
    partsReply();
    ASSERT_TRUE(form->scon && form->scdi);
    // The unknown id is dropped; scenarios and scripts are never offered.
    EXPECT_EQ(names(form->eml), (QStringList {"A lamp", "b lamp", "Blind"}));
    // What the simulation does not use is left to be offered: of the four usable parts only the
    // dimmer remains.
    EXPECT_EQ(names(form->parts), (QStringList {"Dimmer"}));
    EXPECT_EQ(form->scon->cells.size(), 3);
    EXPECT_EQ(form->StatusButton->text(), words.text(QStringLiteral("Status playing")));
}

TEST_F(SimulationFormTest, MovingAPartOutAndBackLeavesItChangedAndOkSendsTheList)
{
    partsReply();
    simulationReply({2, 3});
    pick(form->scon, QStringLiteral("A lamp"));
    EXPECT_EQ(names(form->eml), (QStringList {"b lamp"}));
    // The order is not by name alone: "Dimmer" stands before "Blind", following the numbers 0, 1
    // and 36 given in partsReply. A part that is moved is put in its place, not at the end.
    EXPECT_EQ(names(form->parts), (QStringList {"A lamp", "Dimmer", "Blind"}));
    form->ShowAddPanel(true);
    pick(form->scdi, QStringLiteral("A lamp"));
    EXPECT_TRUE(form->AddItemPanel->isHidden());
    EXPECT_EQ(names(form->eml), (QStringList {"A lamp", "b lamp"}));
    // The list is the same as the one loaded, but the flag records that something was moved and
    // does not compare contents, so OK still saves.
    EXPECT_TRUE(form->changed);
    form->OKButtonClick();
    ASSERT_EQ(savedRecords().size(), 1);
    // The backslashes before the quotes are part of the text sent. The ids follow the list's
    // order: "A lamp" is 2 and "b lamp" is 3.
    EXPECT_EQ(savedRecords()[0],
        QStringLiteral("saveSimulation\n<?xml version=\\\"1.0\\\" encoding=\\\"UTF-8\\\"?>\n"
                       "<ids>\n<id>2</id>\n<id>3</id>\n</ids>\n"));
    EXPECT_EQ(done, (QList<bool> {true}));
}

TEST_F(SimulationFormTest, OkWithoutChangesAndCancelSendNothing)
{
    partsReply();
    simulationReply({2});
    form->OKButtonClick();
    // Showing the same form again starts over, so both replies are needed once more.
    form->FormShow();
    partsReply();
    simulationReply({2});
    pick(form->scon, QStringLiteral("A lamp"));
    // A part was really moved here, so this shows that Cancel drops a change and not just that
    // there was none.
    form->CancelButtonClick();
    EXPECT_TRUE(savedRecords().isEmpty());
    EXPECT_EQ(done, (QList<bool> {true, false}));
}

TEST_F(SimulationFormTest, AnEmptySimulationSendsTheDeclarationAndAnEmptyList)
{
    partsReply();
    simulationReply({2});
    // Removes the only part. The empty list is a change like any other and must be sent, or the
    // old simulation would stay stored.
    pick(form->scon, QStringLiteral("A lamp"));
    form->OKButtonClick();
    ASSERT_EQ(savedRecords().size(), 1);
    EXPECT_EQ(savedRecords()[0],
        QStringLiteral(
            "saveSimulation\n<?xml version=\\\"1.0\\\" encoding=\\\"UTF-8\\\"?>\n<ids>\n</ids>\n"));
}

TEST_F(SimulationFormTest, StatusButtonTogglesWithinPlaybackOrRecordingAndSendsAtOnce)
{
    partsReply();
    simulationReply({}, false, 2);
    // From 2 the button goes to 3 and back, and never to the playback values. Each click sends its
    // new status without waiting for OK.
    QTest::mouseClick(form->StatusButton, Qt::LeftButton);
    EXPECT_EQ(form->simustatus, 3);
    QTest::mouseClick(form->StatusButton, Qt::LeftButton);
    EXPECT_EQ(form->simustatus, 2);
    EXPECT_EQ(door.calls.filter(QStringLiteral("setSimulationStatus")),
        (QStringList {"setSimulationStatus 3", "setSimulationStatus 2"}));
    EXPECT_EQ(form->StatusButton->text(), words.text(QStringLiteral("Status recording")));
    // Cancel comes after both statuses were sent and adds no save: the status and the list of
    // parts are sent separately.
    form->CancelButtonClick();
    EXPECT_TRUE(savedRecords().isEmpty());
}

TEST_F(SimulationFormTest, ReadOnlyRefusesEveryChangeWithNoAccess)
{
    partsReply();
    simulationReply({2}, true, 1);
    pick(form->scon, QStringLiteral("A lamp"));
    QTest::mouseClick(form->StatusButton, Qt::LeftButton);
    const QString noAccess = words.text(QStringLiteral("No access"));
    // One warning for the refused move and one for the refused status click.
    EXPECT_EQ(warnings, (QStringList {noAccess, noAccess}));
    EXPECT_EQ(names(form->eml), (QStringList {"A lamp"}));
    EXPECT_EQ(form->simustatus, 1);
    EXPECT_FALSE(form->changed);
    form->OKButtonClick();
    EXPECT_TRUE(savedRecords().isEmpty());
    EXPECT_TRUE(door.calls.filter(QStringLiteral("setSimulationStatus")).isEmpty());
}

TEST_F(SimulationFormTest, NoAccessShowsTheWarningAndLeavesTheWindowEmpty)
{
    partsReply();
    SceneItemList none;
    // The first value false means no access. Both replies are in by now, so the lists stay away
    // because of the refusal and not because something is still awaited.
    emit door.results.simuItemsLoaded(false, none, false, 0);
    EXPECT_EQ(warnings, (QStringList {words.text(QStringLiteral("No access"))}));
    EXPECT_FALSE(form->scon);
    // OK has to cope with lists that were never built.
    form->OKButtonClick();
    EXPECT_TRUE(savedRecords().isEmpty());
}

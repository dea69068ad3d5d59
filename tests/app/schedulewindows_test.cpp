// The schedule editor as a user works it. In each demo: a schedule at sunset +30 on weekdays
// switching a light on is added, saved, found again as saved, switched to a week plan and back,
// and deleted. Against the loopback showcase device, which keeps day and week plans: a week
// plan gets a time and a new day plan is made, both read back as saved.
#include "app/accountswitch.h"
#include "app/functionwindows.h"
#include "app/menus.h"
#include "app/scenewindows.h"
#include "app/subwindowlayer.h"
#include "base/clock.h"
#include "base/languages.h"
#include "link/connector.h"
#include "link/linkservices.h"
#include "pages/scrollboxfix.h"
#include "support/demoprogram.h"
#include "support/deviceprogram.h"
#include "support/fakedialogs.h"
#include "support/showcase.h"
#include "support/testpagekit.h"
#include "support/testutil.h"
#include "windows/calview.h"
#include "windows/scenecontroller.h"

#include "controller/mivofakes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <optional>

namespace {

// A row is read from the first label inside its row widget, or from the item's own text when no
// widget is set. A row widget must therefore hold at least one label.
QStringList rowTexts(const TSchedulerForm& editor)
{
    QStringList t;
    for (int i = 0; i < editor.SchedulersLV->count(); ++i) {
        QWidget* w = editor.SchedulersLV->itemWidget(editor.SchedulersLV->item(i));
        t << (w ? w->findChildren<QLabel*>().value(0)->text() : editor.SchedulersLV->item(i)->text());
    }
    return t;
}

// Opens the first row that begins with the text; later matches are not tried. A prefix is enough
// because a row carries more than the name, as in "Hall week - Week scheduler". False means either
// that no row matched or that the selection left selectSli empty.
bool openRowStartingWith(TSchedulerForm& editor, const QString& start)
{
    const QStringList rows = rowTexts(editor);
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].startsWith(start)) {
            editor.SchedulersLV->setCurrentRow(i);
            return editor.selectSli != nullptr;
        }
    return false;
}

// The result points into the editor's own list and stays the editor's, so it is good only while
// that list keeps the entry. Empty entries are skipped, and no match gives null.
SceneListItem* pickable(const TSchedulerForm& editor, auto match)
{
    for (const auto& i : editor.scl)
        if (i && match(*i))
            return i.get();
    return nullptr;
}

class SchedulerDemo : public TDemoProgram<int> {
protected:
    TSchedulerForm* editor = nullptr;

    void SetUp() override
    {
        RegisterSceneWindows();
        makeProgram();
        hostWindowsOnDoubles();
        editor = dynamic_cast<TSchedulerForm*>(windows->window(FunctionWindow::Scheduler));
        startDemo(GetParam());
    }
    void TearDown() override
    {
        TDemoProgram::TearDown();
        // Registrations are made through free functions and outlive the fixture. They are emptied
        // for the tests that follow, after the base class has taken its program down.
        RegisterFunctionWindow(FunctionWindow::Scenarios, {});
        RegisterFunctionWindow(FunctionWindow::Scheduler, {});
        RegisterFunctionWindow(FunctionWindow::Simulation, {});
    }
    void open()
    {
        form->parts()->menus()->SchedulersMenuClick();
        ASSERT_EQ(form->subWindows()->windowpopupitem(), static_cast<QWidget*>(editor->ScrollBox));
        clock.advance(400);
        // The editor's scdi is the sign that the lists are in. A failed ASSERT ends only this
        // helper, and the test itself goes on.
        ASSERT_TRUE(editor->scdi) << rowTexts(*editor).join('|').toStdString();
    }
    // Expects no schedule to be open. With one open, OK saves and closes just that schedule and
    // the window stays, which is why the test below clicks OK once itself before it calls this.
    void close()
    {
        editor->OKButton->click();
        // The main window closes the sub-window a moment later, on a delayed task of its own.
        clock.advance(50);
        ASSERT_EQ(form->subWindows()->windowpopupitem(), nullptr);
    }
};

} // namespace

TEST_P(SchedulerDemo, AddSaveReopenSwitchAndDeleteASunsetSchedule)
{
    open();
    const QStringList before = rowTexts(*editor);
    // One stored schedule and the row for adding one, so row 1 is the add row. The count is 3
    // after the save and 2 again after the deletion.
    ASSERT_EQ(before.size(), 2);
    EXPECT_TRUE(before[0].startsWith(form->languages().text(QStringLiteral("DM Alarmclock"))))
        << before[0].toStdString();

    editor->SchedulersLV->setCurrentRow(1);
    ASSERT_TRUE(editor->selectSli);
    editor->NameEdit->setText(QStringLiteral("Evening"));
    // QLineEdit::setText does not emit textEdited, which Qt sends only for a user's edit, so the
    // signal is sent by hand.
    emit editor->NameEdit->textEdited(QStringLiteral("Evening"));
    editor->standard->SpeedButtonR->click();
    editor->standard->DiffSB->stepUp();
    editor->standard->DiffSB->stepUp();
    editor->standard->WDR[0]->click(); // Sunday off
    editor->standard->WDR[6]->click(); // Saturday off
    SceneListItem* light
        = pickable(*editor, [](const SceneListItem& i) { return i.rtype == 0 && !i.iscommand; });
    ASSERT_TRUE(light);
    // The id is copied now because the pointer belongs to the editor's list, and the window is
    // closed and opened again before the comparison.
    const int lightId = light->id;
    editor->action1->ChangeActionButton->click();
    EXPECT_TRUE(editor->SelectItemPanel->isVisible());
    editor->ActionItemSelect(light);
    editor->action1->ActionSwitch->click();
    editor->OKButton->click();
    clock.advance(1000 + 400);
    close();

    open();
    ASSERT_EQ(rowTexts(*editor).size(), 3);
    ASSERT_TRUE(openRowStartingWith(*editor, QStringLiteral("Evening")));
    const SchedulerListItem& s = *editor->selectSli;
    // Not a clock hour: a schedule tied to sunset is expected to hold this value, with its offset
    // of 30 minutes kept apart in DiffSB.
    EXPECT_EQ(s.hour, 254);
    EXPECT_EQ(editor->standard->DiffSB->value(), 30);
    // One bit a day, with Sunday as bit 0 and Saturday as bit 6. All seven days make 127; less 1
    // for Sunday and 64 for Saturday leaves 62.
    EXPECT_EQ(s.wday, 62);
    EXPECT_EQ(s.componentID, lightId);
    EXPECT_EQ(s.ivalue, 1);
    EXPECT_TRUE(editor->action1->ActionSwitch->isChecked());
    EXPECT_TRUE(editor->DeleteButton->isEnabled()) << "a saved schedule, whatever number the device gave it";

    editor->RadioButton3->click();
    EXPECT_FALSE(editor->calendar->WeekCalView->isHidden());
    editor->RadioButton1->click();
    EXPECT_FALSE(editor->DetailPanelStandard->isHidden());
    // The sunset choice must survive the trip to the week plan and back.
    EXPECT_TRUE(editor->standard->SpeedButtonR->isChecked());

    editor->DeleteButton->click();
    EXPECT_EQ(questions.back(), form->languages().text(QStringLiteral("Are you sure?")));
    close();
    open();
    EXPECT_EQ(rowTexts(*editor).size(), 2) << rowTexts(*editor).join('|').toStdString();
    EXPECT_FALSE(rowTexts(*editor).join('|').contains("Evening"));
}

INSTANTIATE_TEST_SUITE_P(EachDemo, SchedulerDemo, ::testing::Values(1, 2, 3));

namespace {

// The device's configuration is the one loaded; the windows' questions go to the recorder and
// answer yes.
class SchedulerShowcase : public TDeviceProgram<> {
protected:
    SchedulerShowcase()
        : TDeviceProgram({.loadPages = false, .pageParts = {}})
    {
    }
    TSchedulerForm* editor = nullptr;

    void SetUp() override
    {
        RegisterSceneWindows();
        makeProgram();
        hostWindows(WindowServicesOf(*mivo, dialogs, form->pageUI().kit(), form->design()));
        editor = dynamic_cast<TSchedulerForm*>(windows->window(FunctionWindow::Scheduler));
        // The base SetUp runs last here, and a fatal failure in it ends this one too.
        ASSERT_NO_FATAL_FAILURE(TDeviceProgram::SetUp());
    }
    void TearDown() override
    {
        TDeviceProgram::TearDown();
        RegisterFunctionWindow(FunctionWindow::Scenarios, {});
        RegisterFunctionWindow(FunctionWindow::Scheduler, {});
        RegisterFunctionWindow(FunctionWindow::Simulation, {});
    }
    void open()
    {
        form->parts()->menus()->SchedulersMenuClick();
        ASSERT_EQ(form->subWindows()->windowpopupitem(), static_cast<QWidget*>(editor->ScrollBox));
        ASSERT_TRUE(testutil::waitUntil([&] { return editor->scdi != nullptr; }, 15000))
            << dialogs.messages().join('|').toStdString();
    }
    // Requests are counted before the first click because the device keeps the earlier ones: the
    // second save of a test must take the count from 1 to 2, and a check for "any request" would
    // pass at once. The window is closed only after the save has reached the device.
    void saveAndClose()
    {
        const int before = requestsTo(QStringLiteral("/iphone/sschedule"));
        editor->OKButton->click(); // saves and closes the schedule
        ASSERT_TRUE(testutil::waitUntil(
            [&] { return requestsTo(QStringLiteral("/iphone/sschedule")) > before; }, 10000));
        editor->OKButton->click(); // closes the window
        ASSERT_TRUE(
            testutil::waitUntil([&] { return form->subWindows()->windowpopupitem() == nullptr; }, 5000));
    }
    int requestsTo(const QString& path) const
    {
        int n = 0;
        // A recorded request is the path, a bar and the body. Matching the bar too keeps a longer
        // path with the same beginning out of the count.
        for (const QString& q : device.requests())
            n += q.startsWith(path + u'|') ? 1 : 0;
        return n;
    }
    SceneListItem* part(const QString& name) const
    {
        return pickable(*editor, [&](const SceneListItem& i) { return i.name == name; });
    }
};

} // namespace

TEST_F(SchedulerShowcase, WeekPlanGetsATimeAndANewDayPlanIsMadeBothReadBack)
{
    open();
    const QStringList rows = rowTexts(*editor);
    // The second row is compared with itself, so this line fixes the number of rows and the two
    // around it; the next line checks how that row begins.
    EXPECT_EQ(rows, (QStringList {"Hall week - Week scheduler", rows.value(1), "Add schedule"}));
    EXPECT_TRUE(rows.value(1).startsWith("Terrace evening - ")) << rows.value(1).toStdString();

    ASSERT_TRUE(openRowStartingWith(*editor, QStringLiteral("Hall week")));
    ASSERT_EQ(editor->selectSli->actions.size(), 2u);
    ASSERT_EQ(editor->selectSli->times.size(), 3u);
    EXPECT_EQ(editor->calendar->WeekCalView->Items.size(), 3u);
    EXPECT_EQ(editor->selectSli->actions[0]->sceneItem, editor->selectSli->actions[1]->sceneItem);
    EXPECT_TRUE(editor->selectSli->actions[0]->continues) << "two actions switching the hall light";
    // The cell number is the day times 100 plus the hour: 203 is day 2 at 3 o'clock, read back
    // below as wday 2 and hour 3. The day plan further down passes just the hour, 7.
    editor->TimeClick(203);
    editor->PopupAddItem();
    editor->timeEditor->ActionCB3->setCurrentIndex(1);
    // Setting the index from code does not emit activated, so the user's choice is signalled by
    // hand. Index 1 is the second action, read back as action 2.
    emit editor->timeEditor->ActionCB3->activated(1);
    editor->OKTimeButtonClick();
    saveAndClose();

    open();
    ASSERT_TRUE(openRowStartingWith(*editor, QStringLiteral("Hall week")));
    ASSERT_EQ(editor->selectSli->times.size(), 4u);
    bool found = false;
    // The whole list is searched, so the test does not depend on where the new time comes back.
    for (const auto& t : editor->selectSli->times)
        found |= t->wday == 2 && t->hour == 3 && t->action == 2 && t->sdid == 4;
    EXPECT_TRUE(found);
    const auto sun = std::find_if(editor->selectSli->times.begin(), editor->selectSli->times.end(),
        [](const auto& t) { return t->sunset; });
    ASSERT_NE(sun, editor->selectSli->times.end());
    // The offset is kept beside the clock time worked out from it, so both are checked.
    EXPECT_EQ((*sun)->diffmin, -30);
    EXPECT_EQ((*sun)->hour, 19) << "sunset 19:45 less 30 minutes";
    EXPECT_EQ((*sun)->min, 15);
    // Leaves the open plan without saving, so that another row can be chosen.
    editor->CancelButtonClick();

    // A new day plan.
    editor->SchedulersLV->setCurrentRow(editor->SchedulersLV->count() - 1);
    // The add row is the last one, as the row list at the start of the test shows.
    ASSERT_TRUE(editor->selectIsNew);
    editor->NameEdit->setText(QStringLiteral("Morning"));
    emit editor->NameEdit->textEdited(QStringLiteral("Morning"));
    editor->RadioButton2->click();
    editor->ActionsLBItemClick(0);
    editor->ActionItemSelect(part(QStringLiteral("Kitchen dimmer")));
    editor->OKActionButtonClick();
    editor->TimeClick(7);
    editor->PopupAddItem();
    editor->OKTimeButtonClick();
    saveAndClose();

    open();
    ASSERT_TRUE(openRowStartingWith(*editor, QStringLiteral("Morning - Day scheduler")))
        << rowTexts(*editor).join('|').toStdString();
    EXPECT_TRUE(editor->selectSli->nr > 1);
    ASSERT_EQ(editor->selectSli->actions.size(), 1u);
    EXPECT_EQ(editor->selectSli->actions[0]->name, "Kitchen dimmer");
    EXPECT_EQ(editor->selectSli->actions[0]->componentID, 1102);
    ASSERT_EQ(editor->selectSli->times.size(), 1u);
    EXPECT_EQ(editor->selectSli->times[0]->hour, 7);
    EXPECT_EQ(editor->calendar->DayCalView->Items.size(), 1u);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('|').toStdString();
}

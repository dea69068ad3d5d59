// The schedule editor against the front door's fake: loading in any order, the list rows, a new
// schedule's defaults, editing and saving standard, day and week schedules, the reload a second
// after a save, deleting, and questions that the window outlives or that it does not.
#include "base/clock.h"
#include "base/languages.h"
#include "base/listitems.h"
#include "pages/scrollboxfix.h"
#include "support/englishwords.h"
#include "support/fakecontroller.h"
#include "support/fakedialogs.h"
#include "support/sceneitems.h"
#include "support/testpagekit.h"
#include "windows/calview.h"
#include "windows/scheduleinputs.h"
#include "windows/schedulerform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A schedule as the controller would send it: 127 sets all seven week day bits, the time is 7:30,
// and component 12 is the "Garden light" that partsReply() delivers.
std::unique_ptr<SchedulerListItem> schedule(int nr, const QString& name, int stype = 0)
{
    auto s = std::make_unique<SchedulerListItem>();
    s->nr = nr;
    s->name = name;
    s->stype = stype;
    s->wday = 127;
    s->hour = 7;
    s->minute = 30;
    s->componentID = 12;
    s->ivalue = 1;
    s->sunenabled = true;
    s->weeknday = true;
    return s;
}

// The form runs against fakes for the controller, the dialogs and the clock. Tests push replies in
// through the signals of door.results and read the form's requests back from door.calls, so they
// decide the order in which things happen.
class SchedulerFormTest : public ::testing::Test {
protected:
    // The hand-moved clock comes first among the members, so it is in place before the form is
    // built and still there when the form goes.
    TManualClockScope clock;
    TFakeController door;
    TFakeDialogs dialogs;
    const TEnglishWords words;
    TTestCellKit cells {door, dialogs, words};
    std::unique_ptr<TSchedulerForm> form;
    QStringList questions;
    // Runs while the question is open, so a test can replace it to change the form's state before
    // the answer comes back.
    std::function<bool()> answer = [] { return true; };
    QList<bool> done;

    void SetUp() override
    {
        dialogs.answerWith = [this](const TFakeDialogs::Asked& a) {
            questions << a.message;
            return answer();
        };
        form = std::make_unique<TSchedulerForm>(door, door, dialogs, cells.kit);
        form->hooks.done = [this](bool ok) { done << ok; };
        form->ScrollBox->show();
        form->FormShow();
    }
    // The callbacks write into members declared after the form, which C++ would destroy before it;
    // ending the form here keeps them alive for its whole life.
    void TearDown() override { form.reset(); }
    void schedulesReply(std::vector<std::unique_ptr<SchedulerListItem>> items)
    {
        SchedulerItemList l;
        for (auto& s : items)
            l.push_back(std::move(s));
        // A controller without schedules does not send an empty list but one placeholder of type
        // -1. It carries the two flags and must not become a row.
        if (l.empty()) {
            l.push_back(std::make_unique<SchedulerListItem>());
            l.back()->stype = -1;
            l.back()->sunenabled = true;
            l.back()->weeknday = true;
        }
        emit door.results.schedulersLoaded(l);
    }
    void commandsReply()
    {
        SceneItemList l;
        emit door.results.commandsLoaded(l);
    }
    void partsReply()
    {
        SceneItemList l;
        l.push_back(item(12, QStringLiteral("Garden light"), 0));
        l.push_back(item(13, QStringLiteral("Hall dimmer"), 1));
        l.push_back(item(3, QStringLiteral("Evening"), -1));
        emit door.results.partsItemsLoaded(l);
    }
    void loadWith(std::vector<std::unique_ptr<SchedulerListItem>> items)
    {
        schedulesReply(std::move(items));
        commandsReply();
        partsReply();
    }
    QStringList rowTexts() const
    {
        // A schedule's row is a widget whose first label holds the text, while a row without a
        // widget has its text in the item, so both are read.
        QStringList t;
        for (int i = 0; i < form->SchedulersLV->count(); ++i) {
            QWidget* w = form->SchedulersLV->itemWidget(form->SchedulersLV->item(i));
            t << (w ? w->findChildren<QLabel*>().value(0)->text() : form->SchedulersLV->item(i)->text());
        }
        return t;
    }
    // Hands out the form's own item, since the form's select functions take a pointer; null if no
    // item has that name.
    SceneListItem* pickable(const QString& name) const
    {
        for (const auto& i : form->scl)
            if (i->name == name)
                return i.get();
        return nullptr;
    }
    QStringList saved() const { return door.calls.filter(QStringLiteral("saveScheduler")); }
    void openRow(int row) { form->SchedulersLV->setCurrentRow(row); }
    // The add row is the last one, so this needs a finished load; before it the only row is the
    // loading text.
    void openNew() { openRow(form->SchedulersLV->count() - 1); }
};

TEST_F(SchedulerFormTest, AsksForCommandsSchedulesAndPartsAndShowsLoadingUntilAllAreIn)
{
    EXPECT_EQ(door.calls, QStringList({"getCommands", "getSchedulers", "getScheduleParts"}));
    EXPECT_EQ(rowTexts(), QStringList({"Loading scheduler..."}));
    // The replies come in the reverse order of the requests, and the loading text must stay until
    // the third one is in.
    partsReply();
    std::vector<std::unique_ptr<SchedulerListItem>> l;
    l.push_back(schedule(5, QStringLiteral("b morning")));
    l.push_back(schedule(6, QStringLiteral("Alarm")));
    schedulesReply(std::move(l));
    EXPECT_EQ(rowTexts(), QStringList({"Loading scheduler..."}));
    commandsReply();
    ASSERT_EQ(form->SchedulersLV->count(), 3);
    // The reply had "b morning" first; the rows are sorted, and a capital A comes before a small
    // b.
    EXPECT_TRUE(rowTexts()[0].startsWith("Alarm - ")) << rowTexts()[0].toStdString();
    EXPECT_TRUE(rowTexts()[1].startsWith("b morning - "));
    EXPECT_EQ(rowTexts()[2], "Add schedule");
}

TEST_F(SchedulerFormTest, ControllerWithoutSchedulesOffersOnlyAdding)
{
    loadWith({});
    EXPECT_EQ(rowTexts(), QStringList({"Add schedule"}));
    EXPECT_TRUE(form->sunenabled) << "the placeholder gives the flags";
}

TEST_F(SchedulerFormTest, NewScheduleOpensForEveryDayAnyTimeSendingTimeAndDate)
{
    loadWith({});
    openNew();
    ASSERT_TRUE(form->selectSli);
    EXPECT_TRUE(form->selectIsNew);
    for (QPushButton* tab : form->standard->WDR)
        EXPECT_TRUE(tab->isChecked()) << tab->objectName().toStdString();
    // "*" stands for any value, so a new schedule is not tied to a date or an hour.
    for (QSpinBox* box : {form->standard->YearSB, form->standard->MonthSB, form->standard->DaySB,
             form->standard->HourSB, form->standard->MinuteSB})
        EXPECT_EQ(box->text(), "*") << box->objectName().toStdString();
    EXPECT_EQ(form->action1->ActionName->text(), "Send time/date");
    EXPECT_FALSE(form->DeleteButton->isEnabled());
    EXPECT_TRUE(form->RadioButton1->isChecked());
}

// The number fields step by a minus at the left and a plus at the right, each a finger's 44 px
// square: a tap near either corner of an edge steps, and the number keeps room between them.
TEST_F(SchedulerFormTest, NumberFieldsStepByFingerSizedButtons)
{
    // Clicks by position need real geometry, so the form gets a size and is shown, and pending
    // events run to settle the layout before anything is measured.
    form->resize(form->ScrollBox->size());
    form->show();
    loadWith({});
    openNew();
    QCoreApplication::processEvents();
    for (QSpinBox* box : {form->standard->MonthSB, form->standard->DaySB, form->standard->HourSB}) {
        SCOPED_TRACE(box->objectName().toStdString());
        ASSERT_TRUE(box->isVisible());
        EXPECT_GE(box->height(), 44);
        EXPECT_GE(box->width(), 2 * 44 + 30);
        // Two steps above the minimum leave just enough room for the two downward taps.
        box->setValue(box->minimum() + 2 * box->singleStep());
        // The taps are 40 and 3 px from the edge, both inside a 44 px button: two steps down on
        // the left, then two up on the right bring the value back to start.
        const int start = box->value();
        // Bottom left, top left: down; top right, bottom right: up.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(40, box->height() - 3));
        EXPECT_EQ(box->value(), start - box->singleStep());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(box->value(), start - 2 * box->singleStep());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 40, 3));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 3, box->height() - 3));
        EXPECT_EQ(box->value(), start);
    }
}

TEST_F(SchedulerFormTest, SunsetOffsetWeekdaysAndALightAreSavedAsOneRecordThenReloaded)
{
    loadWith({});
    openNew();
    form->NameEdit->setText(QStringLiteral("Garden & path"));
    // setText() does not send textEdited(), the signal for typing, so the test sends it.
    emit form->NameEdit->textEdited(form->NameEdit->text());
    form->standard->TimeModeClick(2);
    form->standard->DiffSB->stepUp();
    form->standard->DiffSB->stepUp();
    EXPECT_EQ(form->standard->DiffSB->value(), 30);
    // Days 0 and 6 hold the bits 1 and 64, so 127 becomes 62.
    form->standard->WeekdayClick(0);
    form->standard->WeekdayClick(6);
    form->ActionItemSelect(pickable(QStringLiteral("Garden light")));
    ASSERT_FALSE(form->action1->ActionSwitch->isHidden());
    form->action1->ActionSwitch->click();
    EXPECT_TRUE(form->fchanged);
    door.calls.clear();
    form->OKButton->click();
    ASSERT_EQ(saved().size(), 1);
    // The sun is coded in the time: hour 254 is sunset and the minute is 128 plus the offset, 128
    // + 30 = 158. The number -2 is what a new schedule gets in an empty list.
    const QString record = saved().front();
    for (const char* line :
        {"<nr>-2</nr>", "<name>Garden &amp; path</name>", "<wday>62</wday>", "<hour>254</hour>",
            "<minute>158</minute>", "<componentID>12</componentID>", "<ivalue>1</ivalue>"})
        EXPECT_TRUE(record.contains(QLatin1String(line))) << line;
    EXPECT_TRUE(record.endsWith("</schedule>"));
    EXPECT_FALSE(form->selectSli) << "OK closes the detail";
    ASSERT_EQ(form->schl.size(), 1u);
    EXPECT_EQ(form->schl[0]->name, "Garden & path") << "the list holds its own copy";
    EXPECT_EQ(rowTexts().size(), 2);

    // 999 ms and then one more put the reload at exactly one second after the save.
    clock.advance(999);
    EXPECT_FALSE(door.calls.contains("getSchedulers"));
    clock.advance(1);
    EXPECT_TRUE(door.calls.contains("getSchedulers"));

    // The controller's answer carries the real number: the row opens and deletes by it.
    auto back = schedule(5, QStringLiteral("Garden & path"));
    back->hour = 254;
    back->minute = 158;
    std::vector<std::unique_ptr<SchedulerListItem>> l;
    l.push_back(std::move(back));
    schedulesReply(std::move(l));
    EXPECT_EQ(
        std::count_if(form->scl.begin(), form->scl.end(), [](const auto& i) { return i->rtype == -2; }), 1)
        << "a reload adds no second \"Send time/date\"";
    openRow(0);
    ASSERT_TRUE(form->selectSli);
    EXPECT_EQ(form->selectSli->nr, 5);
    EXPECT_TRUE(form->standard->SpeedButtonR->isChecked());
    // The offset comes back out of the coded minute: 158 - 128 = 30.
    EXPECT_EQ(form->standard->DiffSB->value(), 30);
    EXPECT_TRUE(form->DeleteButton->isEnabled());
    door.calls.clear();
    form->DeleteButton->click();
    EXPECT_EQ(questions.back(), words.text(QStringLiteral("Are you sure?")));
    ASSERT_EQ(saved().size(), 1);
    EXPECT_EQ(saved().front(), "saveScheduler\n<schedule>\n<nr>5</nr>\n<delete></delete>\n</schedule>\n");
    // The row goes at once, without waiting for a reply from the controller.
    EXPECT_TRUE(form->schl.empty());
    EXPECT_EQ(rowTexts(), QStringList({"Add schedule"}));
}

TEST_F(SchedulerFormTest, ClockAndPlusTwelveSetTheTime)
{
    std::vector<std::unique_ptr<SchedulerListItem>> l;
    l.push_back(schedule(5, QStringLiteral("Alarm")));
    loadWith(std::move(l));
    openRow(0);
    // The click gives 3:00 in place of the loaded 7:30, and the button then adds 12 to the hour to
    // make it 15.
    form->standard->ClockClick(3, 0);
    EXPECT_EQ(form->selectSli->hour, 3);
    EXPECT_EQ(form->selectSli->minute, 0);
    form->standard->Button1->click();
    EXPECT_EQ(form->selectSli->hour, 15);
    EXPECT_TRUE(form->fchanged);
}

TEST_F(SchedulerFormTest, DayScheduleActionsTimesAndDeletingAnActionRenumbersItsSuccessorsTimes)
{
    loadWith({});
    openNew();
    form->RadioButton2->click();
    ASSERT_EQ(form->selectSli->stype, 1);
    EXPECT_FALSE(form->calendar->DayCalView->isHidden());
    // Three actions, each with one time.
    const char* names[] = {"Garden light", "Hall dimmer", "Evening"};
    // In each round the row clicked is the one after the existing actions, so it opens a new
    // action. A time at 6, 7 or 8 o'clock is then bound to it through its index in the combo box.
    for (int i = 0; i < 3; ++i) {
        form->ActionsLBItemClick(i);
        ASSERT_TRUE(form->selectAction);
        form->ActionItemSelect(pickable(QLatin1String(names[i])));
        form->OKActionButtonClick();
        form->TimeClick(6 + i);
        form->PopupAddItem();
        form->timeEditor->ActionCB3->setCurrentIndex(i);
        emit form->timeEditor->ActionCB3->activated(i);
        form->OKTimeButtonClick();
    }
    ASSERT_EQ(form->selectSli->actions.size(), 3u);
    EXPECT_EQ(form->selectSli->actions[0]->name, "Garden light") << "an empty name takes the object's";
    EXPECT_EQ(form->selectSli->actions[1]->color, "blue");
    ASSERT_EQ(form->selectSli->times.size(), 3u);
    EXPECT_EQ(form->calendar->DayCalView->Items.size(), 3u);
    EXPECT_EQ(form->calendar->DayCalView->Items[2].actionname, "Evening");

    // Row 1 is action 2. Its time at 7 goes with it, and the time of action 3 at 8 now has to name
    // action 2, because times refer to actions by place.
    form->ActionsLBItemClick(1);
    form->ActionEditDeleteButtonClick();
    ASSERT_EQ(form->selectSli->actions.size(), 2u);
    std::vector<std::pair<int, int>> times;
    for (const auto& t : form->selectSli->times)
        times.emplace_back(t->action, t->hour);
    EXPECT_EQ(times, (std::vector<std::pair<int, int>> {{1, 6}, {2, 8}}));

    // Cancelling a new action leaves every time as it was.
    form->ActionsLBItemClick(2);
    form->CancelButtonClick();
    EXPECT_EQ(form->selectSli->actions.size(), 2u);
    EXPECT_EQ(form->selectSli->times.size(), 2u);

    door.calls.clear();
    form->OKButtonClick();
    ASSERT_EQ(saved().size(), 1);
    EXPECT_TRUE(saved().front().contains("<type>1</type>"));
    // The time keeps its id 3 though its action number went from 3 to 2; a day schedule writes
    // week day 0.
    EXPECT_TRUE(saved().front().contains(
        "<time>\n<sdid>3</sdid>\n<action>2</action>\n<wday>0</wday>\n<hour>8</hour>"));
}

TEST_F(SchedulerFormTest, SixthActionCannotBeAdded)
{
    loadWith({});
    openNew();
    form->RadioButton3->click();
    for (int i = 0; i < 5; ++i) {
        form->ActionsLBItemClick(i);
        form->ActionItemSelect(pickable(QStringLiteral("Garden light")));
        form->OKActionButtonClick();
    }
    EXPECT_EQ(form->selectSli->actions.size(), 5u);
    EXPECT_EQ(form->calendar->ActionsLB->count(), 5) << "no \"Add action\" row at five";
    // With the add row gone there is no row 5, so the click must open nothing.
    form->ActionsLBItemClick(5);
    EXPECT_FALSE(form->selectAction);
}

TEST_F(SchedulerFormTest, WeekCalendarClickAddsATimeOnThatDayAndHour)
{
    loadWith({});
    openNew();
    form->RadioButton3->click();
    form->ActionsLBItemClick(0);
    form->ActionItemSelect(pickable(QStringLiteral("Garden light")));
    form->OKActionButtonClick();
    // A place in the week calendar is coded as day times 100 plus hour: 306 is day 3 at 6 o'clock.
    form->TimeClick(306);
    form->PopupAddItem();
    form->OKTimeButtonClick();
    ASSERT_EQ(form->selectSli->times.size(), 1u);
    EXPECT_EQ(form->selectSli->times[0]->wday, 3);
    EXPECT_EQ(form->selectSli->times[0]->hour, 6);
    EXPECT_EQ(form->selectSli->times[0]->sdid, 1);
    ASSERT_EQ(form->calendar->WeekCalView->Items.size(), 1u);

    // Back to a day schedule: a Wednesday time does not survive.
    form->RadioButton2->click();
    EXPECT_TRUE(form->selectSli->times.empty());
    EXPECT_TRUE(form->calendar->DayCalView->Items.empty());
}

TEST_F(SchedulerFormTest, CancelWithChangesAsksAndSavesOnYes)
{
    std::vector<std::unique_ptr<SchedulerListItem>> l;
    l.push_back(schedule(5, QStringLiteral("Alarm")));
    loadWith(std::move(l));
    openRow(0);
    // Day 3 is the bit of value 8, so clearing it turns 127 into 119, the number the saved record
    // must hold.
    form->standard->WeekdayClick(3);
    door.calls.clear();
    form->CancelButtonClick();
    EXPECT_EQ(
        questions, QStringList({words.text(QStringLiteral("Schedule has changed, save the changed?"))}));
    ASSERT_EQ(saved().size(), 1);
    EXPECT_TRUE(saved().front().contains("<wday>119</wday>"));
    EXPECT_FALSE(form->selectSli);
    // The first cancel closed the schedule and the window stayed; with no schedule open, the
    // second ends the window and reports false.
    form->CancelButtonClick();
    EXPECT_EQ(done, QList<bool>({false}));
}

TEST_F(SchedulerFormTest, QuestionOutlivedByAReopenedWindowSavesNothing)
{
    std::vector<std::unique_ptr<SchedulerListItem>> l;
    l.push_back(schedule(5, QStringLiteral("Alarm")));
    loadWith(std::move(l));
    openRow(0);
    form->standard->WeekdayClick(3);
    // Init() runs while the question is still open and drops the schedule it was about. The form
    // has to notice this when the dialog returns, as the yes no longer has anything to apply to.
    answer = [this] {
        form->Init();
        return true;
    };
    door.calls.clear();
    form->CancelButtonClick();
    EXPECT_TRUE(saved().isEmpty());
    EXPECT_FALSE(form->selectSli);
}

TEST_F(SchedulerFormTest, PeriodAndObjectConditions)
{
    auto s = schedule(5, QStringLiteral("Alarm"));
    s->enabled = 3;
    s->fromdd = 20250301;
    std::vector<std::unique_ptr<SchedulerListItem>> l;
    l.push_back(std::move(s));
    loadWith(std::move(l));
    openRow(0);
    EXPECT_EQ(form->enable1->EnabledCB->currentIndex(), 3);
    EXPECT_EQ(form->enable1->FromDD->text(), "1-3-2025");
    EXPECT_EQ(form->enable1->ToDD->text(), "*-*-*");

    form->EnabledCBChange(2);
    EXPECT_EQ(form->enable1->ObjectName->text(), "Select action");
    SceneListItem* dimmer = nullptr;
    // Condition objects are picked from a list of their own, cpe, and not from the action list
    // scl.
    for (const auto& i : form->cpe)
        if (i->name == "Hall dimmer")
            dimmer = i.get();
    ASSERT_NE(dimmer, nullptr);
    form->EnableItemSelect(dimmer);
    form->InvertCBChange(true);
    EXPECT_EQ(form->enable2->ObjectName->text(), "Hall dimmer") << "both panels in step";
    door.calls.clear();
    form->OKButtonClick();
    ASSERT_EQ(saved().size(), 1);
    // The period's start was loaded as 20250301 but leaves as 0, since the mode is now 2 and a
    // period belongs to mode 3. The invert box is saved as option 1.
    for (const char* line : {"<enabled>2</enabled>", "<enabledComponent>13</enabledComponent>",
             "<enabledComponentOptions>1</enabledComponentOptions>", "<enabledFrom>0</enabledFrom>"})
        EXPECT_TRUE(saved().front().contains(QLatin1String(line))) << line;
}

} // namespace

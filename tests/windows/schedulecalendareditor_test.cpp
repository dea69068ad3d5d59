// The day and week editor of the schedule editor on its own: the actions list, which calendar
// shows the times, and the menu of a calendar place.
#include "base/languages.h"
#include "base/listitems.h"
#include "support/englishwords.h"
#include "windows/calview.h"
#include "windows/schedulecalendareditor.h"
#include "windows/schedulerules.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Builds a schedule of the given type with numbered red actions and one time, on week day 2 at 7
// o'clock, that names action 1 even when the list of actions is empty.
std::unique_ptr<SchedulerListItem> scheduleOf(int stype, int actions)
{
    auto s = std::make_unique<SchedulerListItem>();
    s->stype = stype;
    for (int i = 0; i < actions; ++i) {
        auto a = std::make_unique<SchedulerAction>();
        a->nr = i + 1;
        a->name = QStringLiteral("Action %1").arg(i + 1);
        a->color = QStringLiteral("red");
        s->actions.push_back(std::move(a));
    }
    auto t = std::make_unique<SchedulerTime>();
    t->action = 1;
    t->wday = 2;
    t->hour = 7;
    s->times.push_back(std::move(t));
    return s;
}

class ScheduleCalendarEditorTest : public ::testing::Test {
protected:
    const TEnglishWords words;
    QWidget host;
    TScheduleCalendarEditor editor {&host, &host, words};
    QList<int> rows;

    void SetUp() override
    {
        editor.translate();
        editor.actionClicked = [this](int row) { rows << row; };
        editor.panel->resize(557, 600);
        host.show();
    }
};

TEST_F(ScheduleCalendarEditorTest, ActionsListOffersAnAddRowWhileThereIsRoom)
{
    // No actions give one row, 2 give three, and a full list gives just its actions, as the add
    // row goes when the limit is reached.
    for (const int count : {0, 2, kMaxActions}) {
        SCOPED_TRACE(count);
        auto s = scheduleOf(2, count);
        editor.listActions(s.get());
        const bool room = count < kMaxActions;
        ASSERT_EQ(editor.ActionsLB->count(), count + (room ? 1 : 0));
        if (room)
            EXPECT_EQ(editor.ActionsLB->item(count)->text(), "Add action");
        if (count > 0)
            EXPECT_EQ(editor.ActionsLB->item(0)->text(), "Action 1");
    }
    // The list still holds a full set of actions here, so this shows that a null schedule leaves
    // neither old rows nor an add row.
    editor.listActions(nullptr);
    EXPECT_EQ(editor.ActionsLB->count(), 0);
}

TEST_F(ScheduleCalendarEditorTest, ADaySchedulesTimesShowInTheDayCalendarOthersInTheWeek)
{
    for (const int stype : {1, 2}) {
        SCOPED_TRACE(stype);
        auto s = scheduleOf(stype, 1);
        editor.showTimes(s.get(), 600, 1800);
        const bool day = stype == 1;
        EXPECT_EQ(editor.DayCalView->isVisible(), day);
        EXPECT_EQ(editor.WeekCalView->isVisible(), !day);
        TCalView* shown = day ? editor.DayCalView : editor.WeekCalView;
        ASSERT_EQ(shown->Items.size(), 1u);
        // The block keeps a pointer to the schedule's own time, not a copy, so the schedule has to
        // outlive the blocks; they are cleared before s ends with the round.
        EXPECT_EQ(shown->Items.front().stime, s->times.front().get());
        // A day calendar has a single column, so the time's week day 2 is shown as 1; the week
        // calendar keeps the 2.
        EXPECT_EQ(shown->Items.front().wday, day ? 1 : 2);
        editor.clearBlocks();
        EXPECT_TRUE(shown->Items.empty());
    }
}

TEST_F(ScheduleCalendarEditorTest, APlacesMenuOffersChangeAndDeleteOnABlockOnly)
{
    for (const bool onBlock : {false, true}) {
        // Off a block first, then on one: the second round has to enable again what the first
        // disabled.
        editor.offerMenu(onBlock);
        EXPECT_TRUE(editor.PopupAddItemAction->isEnabled());
        EXPECT_EQ(editor.PopupChangeItemAction->isEnabled(), onBlock);
        EXPECT_EQ(editor.PopupDeleteItemAction->isEnabled(), onBlock);
        editor.hideMenu();
    }
    int adds = 0;
    editor.addTime = [&] { ++adds; };
    editor.PopupAddItemAction->trigger();
    EXPECT_EQ(adds, 1);
    // An entry nobody takes does nothing.
    editor.PopupDeleteItemAction->trigger();
}

} // namespace

/*
 * Lays out and fills the action list and the calendar of a day or week schedule, and passes clicks
 * on to the owner. Both calendars are built once and showTimes() chooses which is visible. Nothing
 * is edited here: list rows, calendar places, blocks and menu entries end in callbacks, and the
 * owner calls listActions() and showTimes() again to display a change.
 */
#include "windows/schedulecalendareditor.h"

#include "base/listitems.h"
#include "windows/calview.h"
#include "windows/schedulekit.h"
#include "windows/schedulerules.h"

#include <QCursor>
#include <QListWidget>
#include <QMenu>

using namespace schedulekit;

TScheduleCalendarEditor::TScheduleCalendarEditor(
    QWidget* parent, QWidget* menuOwner, const TzarvoLanguages& words)
    : QObject(parent)
    , words_(words)
{
    panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("DetailPanelDayWeek"));
    DayCalView = new TCalView(1, words, panel);
    DayCalView->setObjectName(QStringLiteral("DayCalView"));
    WeekCalView = new TCalView(0, words, panel);
    WeekCalView->setObjectName(QStringLiteral("WeekCalView"));
    DayCalView->move(0, 4);
    WeekCalView->move(0, 4);
    ActionsLB = new QListWidget(panel);
    ActionsLB->setObjectName(QStringLiteral("ActionsLB"));
    ActionsLB->setIconSize(QSize(25, 25));
    ActionsLB->setSelectionMode(QAbstractItemView::NoSelection);
    // Room for five rows of 34, the row height listActions() sets, plus 40: 210 in all.
    ActionsLB->resize(250, 5 * 34 + 40);
    for (TCalView* v : {DayCalView, WeekCalView}) {
        v->onTimeClick = [this](int t) {
            if (timeClicked)
                timeClicked(t);
        };
        v->onTimeItemClick = [this](SchedulerTime* st) {
            if (timeItemClicked)
                timeItemClicked(st);
        };
    }
    connect(ActionsLB, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Rows follow the order of the schedule's actions, so with three actions rows 0 to 2 are
        // actions and row 3 is the add row.
        if (actionClicked)
            actionClicked(ActionsLB->row(item));
    });
    TimeItemPopup = new QMenu(menuOwner);
    // Takes a pointer to the member, not the callback's present value, so the owner can assign the
    // callback after construction. The entries have no text until translate() runs.
    const auto entry = [this](std::function<void()> TScheduleCalendarEditor::*callback) {
        return TimeItemPopup->addAction(QString(), this, [this, callback] {
            if (this->*callback)
                (this->*callback)();
        });
    };
    PopupAddItemAction = entry(&TScheduleCalendarEditor::addTime);
    PopupChangeItemAction = entry(&TScheduleCalendarEditor::changeTime);
    PopupDeleteItemAction = entry(&TScheduleCalendarEditor::deleteTime);
}

void TScheduleCalendarEditor::setEnablePanel(QWidget* enable)
{
    enable_ = enable;
    enable_->resize(250, 200);
}

void TScheduleCalendarEditor::listActions(SchedulerListItem* schedule)
{
    ActionsLB->clear();
    if (!schedule)
        return;
    MarkContinuingActions(schedule->actions);
    for (const auto& a : schedule->actions) {
        auto* row = new QListWidgetItem(colourIcon(a->color), a->name);
        row->setSizeHint(QSize(0, 34));
        ActionsLB->addItem(row);
    }
    // A schedule that has reached kMaxActions gets no add row, so its last row is an ordinary
    // action.
    if (schedule->actions.size() < size_t(kMaxActions)) {
        auto* add = new QListWidgetItem(ls(words_, "Add action"));
        add->setSizeHint(QSize(0, kTargetHeight));
        ActionsLB->addItem(add);
    }
}

void TScheduleCalendarEditor::showTimes(SchedulerListItem* schedule, int sunrisetime, int sunsettime)
{
    const bool day = schedule && schedule->stype == 1;
    DayCalView->setVisible(day);
    WeekCalView->setVisible(!day);
    if (day) {
        // The day calendar leaves room at its right for both. With the list 210 high, the enable
        // panel starts at 4 + 210 + 8 = 222.
        ActionsLB->move(272, 4);
        if (enable_)
            enable_->setGeometry(272, 4 + ActionsLB->height() + 8, 250, 200);
    } else {
        // The week calendar needs the full width, so list and enable panel go side by side below
        // it.
        ActionsLB->move(0, 240);
        if (enable_)
            enable_->setGeometry(262, 240, 265, 200);
    }
    if (schedule)
        fill(day ? DayCalView : WeekCalView, *schedule, day, sunrisetime, sunsettime);
}

void TScheduleCalendarEditor::fill(
    TCalView* view, SchedulerListItem& s, bool dayView, int sunrisetime, int sunsettime)
{
    SortTimes(s, sunrisetime, sunsettime);
    view->sunrisetime = sunrisetime;
    view->sunsettime = sunsettime;
    view->removeAllItems();
    const int count = int(s.actions.size());
    for (const auto& t : s.times) {
        TCalItem& it = view->addItem();
        // A day calendar has a single column, so every time goes to weekday 1 whatever its own
        // weekday.
        it.wday = dayView ? 1 : t->wday;
        it.hour = t->hour;
        it.minute = t->min;
        it.sunrise = t->sunrise;
        it.sunset = t->sunset;
        it.mindiff = t->diffmin;
        it.action = t->action;
        // The schedule goes on owning the time; the block only borrows it.
        it.stime = t.get();
        // Actions are numbered from 1, so action 1 is actions[0]. With two actions, 0 or 3 matches
        // none and the block stays white and nameless.
        if (t->action >= 1 && t->action <= count) {
            const SchedulerAction& a = *s.actions[size_t(t->action - 1)];
            it.color = ActionColor(a.color, 1);
            it.actionname = a.name;
            it.continues = a.continues ? ActionColor(a.color, 2) : 0;
        } else {
            it.color = 0xFFFFFFFFu;
        }
    }
    // The request is used up by the first week calendar filled; a day calendar leaves it waiting.
    if (!dayView && toMorning_) {
        toMorning_ = false;
        view->setTo8h();
    }
    view->updateLayout();
}

// showTimes() refills only the visible calendar, so the hidden one may still hold blocks of an
// earlier schedule; both are emptied.
void TScheduleCalendarEditor::clearBlocks()
{
    DayCalView->removeAllItems();
    WeekCalView->removeAllItems();
}

void TScheduleCalendarEditor::offerMenu(bool onBlock)
{
    PopupAddItemAction->setEnabled(true);
    PopupChangeItemAction->setEnabled(onBlock);
    PopupDeleteItemAction->setEnabled(onBlock);
    // popup() returns at once, so the choice arrives later through addTime, changeTime or
    // deleteTime.
    TimeItemPopup->popup(QCursor::pos());
}

void TScheduleCalendarEditor::hideMenu()
{
    TimeItemPopup->hide();
}

// The add row is worded in listActions(), which has to run again after a language change.
void TScheduleCalendarEditor::translate()
{
    PopupAddItemAction->setText(ls(words_, "Add"));
    PopupChangeItemAction->setText(ls(words_, "Change"));
    PopupDeleteItemAction->setText(ls(words_, "Delete"));
}

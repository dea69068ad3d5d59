#pragma once
// The detail editor of a day or week schedule: the list of its actions (with a row to add one)
// and a day or week calendar of its switching times, with the menu of a calendar place. The
// schedule editor owns the schedule and decides what a click does; this editor shows it.
#include <QObject>

#include <functional>

class QAction;
class QListWidget;
class QMenu;
class QWidget;
class SchedulerListItem;
class SchedulerTime;
class TCalView;
class TzarvoLanguages;

class TScheduleCalendarEditor : public QObject {
    Q_OBJECT
public:
    // Builds the editor's panel in parent; the places' menu belongs to menuOwner.
    TScheduleCalendarEditor(QWidget* parent, QWidget* menuOwner, const TzarvoLanguages& words);

    // A row of the actions list (the last one may be the add row).
    std::function<void(int row)> actionClicked;
    // A free place of a calendar (weekday * 100 + hour; weekday 0 in a day calendar), and a
    // time's block.
    std::function<void(int time)> timeClicked;
    std::function<void(SchedulerTime* time)> timeItemClicked;
    // The entries of the place's menu.
    std::function<void()> addTime;
    std::function<void()> changeTime;
    std::function<void()> deleteTime;

    // The owner's enable-condition panel, a child of panel, placed beside or below the actions.
    void setEnablePanel(QWidget* enable);
    // Lists the schedule's actions (none: an empty list).
    void listActions(SchedulerListItem* schedule);
    // Shows the day calendar of a day schedule, the week calendar otherwise, with the schedule's
    // times (sorted first); none: an empty week.
    void showTimes(SchedulerListItem* schedule, int sunrisetime, int sunsettime);
    // The next week calendar shown scrolls to the morning.
    void scrollToMorningNext() { toMorning_ = true; }
    // The blocks point at the schedule's times: they go before the times change.
    void clearBlocks();
    // The menu of a calendar place; on a block it offers Change and Delete too.
    void offerMenu(bool onBlock);
    void hideMenu();
    void translate();

    QWidget* panel = nullptr;
    TCalView* DayCalView = nullptr;
    TCalView* WeekCalView = nullptr;
    QListWidget* ActionsLB = nullptr;
    QMenu* TimeItemPopup = nullptr;
    QAction* PopupAddItemAction = nullptr;
    QAction* PopupChangeItemAction = nullptr;
    QAction* PopupDeleteItemAction = nullptr;

private:
    const TzarvoLanguages& words_;
    void fill(TCalView* view, SchedulerListItem& s, bool dayView, int sunrisetime, int sunsettime);

    QWidget* enable_ = nullptr;
    bool toMorning_ = false;
};

/*
 * Builds schedule editor windows filled with sample data, each behind a named factory function.
 * filledScheduler creates the form, calls FormShow, emits the loaded signals with hand-made
 * schedules, commands and parts, and then selects a row if asked. The form has to exist before the
 * signals go out, because Qt does not repeat a signal for later receivers. ScheduleWindowStates
 * wraps this in lambdas, some of which go on to open a pop-up or the picker.
 */
#include "support/schedulewindowstates.h"

#include "base/listitems.h"
#include "controller/frontdoor.h"
#include "pages/scrollboxfix.h"
#include "support/sceneitems.h"
#include "windows/calview.h"
#include "windows/schedulerform.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QMenu>

namespace {

// action is the number given to act() in the same schedule. wday is 0 throughout the day plan
// below and 1 to 7 in the week plan.
std::unique_ptr<SchedulerTime> at(int action, int wday, int hour, int min, bool sunset = false, int diff = 0)
{
    auto t = std::make_unique<SchedulerTime>();
    t->action = action;
    t->wday = wday;
    t->hour = hour;
    t->min = min;
    t->sunset = sunset;
    t->diffmin = diff;
    return t;
}

std::unique_ptr<SchedulerAction> act(
    int nr, int componentID, const char* name, const char* colour, int ivalue)
{
    auto a = std::make_unique<SchedulerAction>();
    a->nr = nr;
    a->aid = nr;
    a->componentID = componentID;
    a->name = QString::fromUtf8(name);
    a->color = QLatin1String(colour);
    a->ivalue = ivalue;
    return a;
}

// Base for all three kinds used here: stype 0 is a standard schedule, 1 a day plan and 2 a week
// plan.
std::unique_ptr<SchedulerListItem> schedule(int nr, const char* name, int stype)
{
    auto s = std::make_unique<SchedulerListItem>();
    s->nr = nr;
    s->name = QString::fromUtf8(name);
    s->stype = stype;
    s->sunenabled = true;
    s->weeknday = true;
    s->sunrisetime = 715;
    s->sunsettime = 1640;
    return s;
}

// A standard schedule: its weekdays, hour and minute codes, and the part it sets to a value.
std::unique_ptr<SchedulerListItem> standard(
    int nr, const char* name, int wday, int hour, int minute, int part, int value)
{
    auto s = schedule(nr, name, 0);
    s->wday = wday;
    s->hour = hour;
    s->minute = minute;
    s->componentID = part;
    s->ivalue = value;
    return s;
}

// Handling one event can post others, such as a layout after a resize, hence several passes. The
// count is fixed: nothing here waits for a timer or a condition.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The form is created with new and not deleted here, so the caller takes it over. A negative open
// leaves the row selection alone.
TSchedulerForm* filledScheduler(const TFunctionWindowServices& s, int open)
{
    auto* f = new TSchedulerForm(s.values, s.data, s.dialogs, s.cells);
    f->resize(f->ScrollBox->size());
    f->FormShow();
    TzarvoFunctionResults& ev = s.data.functionResults();
    SchedulerItemList l;
    l.push_back(standard(3, "Garden & path", 62, 254, 158, 12, 1));
    auto alarm = standard(4, "Alarm", 127, 6, 45, 13, 60);
    alarm->enabled = 0;
    l.push_back(std::move(alarm));
    auto heating = schedule(5, "Heating week", 2);
    heating->actions.push_back(act(1, 12, "Light on", "yellow", 1));
    heating->actions.push_back(act(2, 13, "Dimmer 60 %", "blue", 60));
    heating->actions.push_back(act(3, 12, "Light off", "green", 0));
    heating->actions.push_back(act(4, 14, "Blinds down", "purple", 100));
    // Three times a day: action 1 runs at 6:30 on days 1 to 5 and at 8:30 on days 6 and 7.
    for (int d = 1; d <= 7; ++d) {
        heating->times.push_back(at(1, d, d < 6 ? 6 : 8, 30));
        heating->times.push_back(at(2, d, 7, 10));
        heating->times.push_back(at(3, d, 22, 0));
    }
    heating->times.push_back(at(4, 1, 7, 40));
    heating->times.push_back(at(4, 3, 16, 0, true, 30));
    l.push_back(std::move(heating));
    auto day = schedule(6, "Hall by day", 1);
    day->actions.push_back(act(1, 12, "Hall on", "red", 1));
    day->actions.push_back(act(2, 12, "Hall off", "orange", 0));
    day->times.push_back(at(1, 0, 6, 30));
    day->times.push_back(at(2, 0, 9, 0));
    day->times.push_back(at(1, 0, 16, 40, true, -30));
    day->times.push_back(at(2, 0, 23, 15));
    l.push_back(std::move(day));
    // Enabled for a period: its date fields show.
    auto holiday = standard(7, "Holiday lights", 127, 18, 0, 12, 1);
    holiday->enabled = 3;
    holiday->enabledComponent = -2;
    holiday->fromdd = 20251201;
    l.push_back(std::move(holiday));
    emit ev.schedulersLoaded(l);
    SceneItemList commands;
    emit ev.commandsLoaded(commands);
    SceneItemList parts;
    // Numbers 12, 13 and 14 repeat the componentID values of the schedules above, so those refer
    // to parts in this list.
    parts.push_back(item(12, QStringLiteral("Garden light"), 0));
    parts.push_back(item(13, QStringLiteral("Hall dimmer"), 1, false, 2));
    parts.push_back(item(14, QStringLiteral("Living blinds"), 36, false, 2));
    parts.push_back(item(15, QStringLiteral("Heating mode"), 31));
    parts.push_back(item(3, QStringLiteral("Evening"), -1));
    emit ev.partsItemsLoaded(parts);
    // Must follow the replies: the row numbers count the loaded schedules in name order, not in
    // the order they were added above.
    if (open >= 0)
        f->SchedulersLV->setCurrentRow(open);
    settle();
    return f;
}

} // namespace

// Each lambda holds its own copy of s, and no form is built until it is called; every call builds
// a new one.
std::vector<std::pair<QString, std::function<QWidget*()>>> ScheduleWindowStates(
    const TFunctionWindowServices& s)
{
    // Rows in name order: Alarm, Garden & path, Hall by day, Heating week, Holiday lights, Add
    // schedule.
    return {
        {QStringLiteral("scheduler-list"), [s] { return filledScheduler(s, -1); }},
        {QStringLiteral("scheduler-standard"), [s] { return filledScheduler(s, 1); }},
        {QStringLiteral("scheduler-new"), [s] { return filledScheduler(s, 5); }},
        {QStringLiteral("scheduler-period"), [s] { return filledScheduler(s, 4); }},
        {QStringLiteral("scheduler-day"), [s] { return filledScheduler(s, 2); }},
        {QStringLiteral("scheduler-week"), [s] { return filledScheduler(s, 3); }},
        {QStringLiteral("scheduler-picker"),
            [s] {
                TSchedulerForm* f = filledScheduler(s, 1);
                f->ChangeActionClick();
                settle();
                return f;
            }},
        {QStringLiteral("scheduler-action"),
            [s] {
                TSchedulerForm* f = filledScheduler(s, 3);
                f->ActionsLBItemClick(1);
                return f;
            }},
        {QStringLiteral("scheduler-time"),
            [s] {
                TSchedulerForm* f = filledScheduler(s, 3);
                // Needs a schedule that has times, as front() on an empty list is undefined; row 3
                // is the week plan, filled with 23 of them.
                f->TimeItemClick(f->selectSli->times.front().get());
                f->calendar->TimeItemPopup->hide();
                f->PopupChangeItem();
                return f;
            }},
    };
}

#pragma once
// The schedule editor's rules without widgets: the codes of a schedule's time fields, the order
// of schedules and picker items, the links from schedules to the parts and commands they switch,
// the continuing actions, new numbers, type changes, the analogue clock's clicks, the offset
// steps, period texts and the records sent on save and delete.
#include "base/listitems.h"
#include "base/types.h"

#include <QString>

#include <optional>
#include <vector>

// Hour codes of a standard schedule; a minute with a sun hour holds the offset plus 128.
inline constexpr int kSunriseHour = 253;
inline constexpr int kSunsetHour = 254;
inline constexpr int kAnyWire = 255;
inline constexpr int kSunOffsetBias = 128;
inline constexpr int kMaxActions = 5;
// A schedule that was never saved carries this number in the editor.
inline constexpr int kNewScheduleNr = 1;

// A loaded schedule's hour above 23 or minute above 59 read as "any"; sun hours keep their
// offset minutes.
void NormaliseLoadedTime(SchedulerListItem& s);

// Schedules by name (ordinal, case included); a null entry last.
bool ScheduleBefore(const SchedulerListItem* a, const SchedulerListItem* b);
void SortSchedules(SchedulerItemList& list);
// The pickers' order: commands by name, then "Send time/date" (kind -2), parts by kind, then
// scenarios and scripts; equal kinds by name. Children sorted too.
bool ScheduleItemBefore(const SceneListItem* a, const SceneListItem* b);
void SortScheduleItems(SceneItemList& list);

// The fields a schedule and an action share: what they switch and with which value.
struct TActionFields {
    int* sceneID;
    int* componentID;
    int* ivalue;
    double* fvalue;
    int* rvalue;
    int* gvalue;
    int* bvalue;
    QString* command;
    QString* commandval;
    SceneListItem** sceneItem;
};
TActionFields FieldsOf(SchedulerListItem& s);
TActionFields FieldsOf(SchedulerAction& a);

// Links what a schedule and its actions switch: commands from the command trees (a command
// no tree holds becomes -3, "Change action"), parts from parts (reply order; the last match
// wins). The enable object links to a part of kind 0 or more.
void LinkSchedule(
    SchedulerListItem& s, const SceneItemList& commandTrees, const std::vector<SceneListItem*>& parts);
// A picked item written into a schedule or an action. False for the picker's Back row
// (nothing changes).
bool ApplyPickedItem(const TActionFields& f, const SceneListItem& item);

// Marks the one group of equal actions (same scene, component and command) that comes first.
void MarkContinuingActions(std::vector<std::unique_ptr<SchedulerAction>>& actions);
// Strong (sub 1) or light (sub 2) colour of an action colour name; unknown names are red.
TAlphaColor ActionColor(const QString& name, int sub);
// The colour a new action gets with count actions present.
QString NewActionColor(int count);
int NextTimeId(const SchedulerListItem& s);
int NextActionId(const SchedulerListItem& s);
// The number a new schedule is sent with: minus (largest absolute number + 1), at most -2.
int NewScheduleNr(const SchedulerItemList& schedules);

// Sun times followed, then sorted by weekday, hour and minute (stable).
void SortTimes(SchedulerListItem& s, int sunrisetime, int sunsettime);
// Converts the times to another type (0 standard, 1 day, 2 week). Removed times are freed; a
// remembered time pointer that went with them is cleared.
void ChangeScheduleType(SchedulerListItem& s, int newType, SchedulerTime** remembered = nullptr);
// Removes the action at 0-based index with its times and moves later actions' times down.
void RemoveActionAt(SchedulerListItem& s, int index);

// The analogue clock (coordinates of its 200 x 200 face): hour 0..11 and minute of a click,
// none outside the face.
struct TClockTime {
    int hour;
    int minute;
};
std::optional<TClockTime> ClockClickTime(double x, double y);
// The offset box's next value: 45, 75 and 105 (and their negatives) are skipped by direction.
int SteppedOffset(int value, int previous);

// "d-m-yyyy" of a yyyymmdd bound, a zero part as "*".
QString PeriodText(int yyyymmdd);
// The bound a date field's text gives: split at "-" or "/", three parts, a part that is no whole
// number counts 0; any other text 0.
int PeriodFromText(const QString& text);

// The schedule as stored before it is sent: a sun minute from the offset, the period read from
// the date texts (or cleared), an enable object 0 meaning none.
void PrepareScheduleForSave(SchedulerListItem& s, int offset, const QString& fromText, const QString& toText);
// The store record: LF after every line but the last ("</schedule>").
QString ScheduleRecord(const SchedulerListItem& s, int currentYear);
// The delete record: four lines, each ended by LF.
QString ScheduleDeleteRecord(int nr);

// The action panel's texts and value control of what a schedule or action switches.
enum class TActionControl { None, Switch, Slider, Text, Choice, Spin, Colour, Blinds };
struct TActionView {
    QString name;
    QString what;
    TActionControl control = TActionControl::None;
    double min = 0, max = 100, value = 0;
    QStringList choices;
    int choice = 0;
    bool colourTemperature = false;
};
TActionView DescribeAction(const TzarvoLanguages& words, const TActionFields& f);

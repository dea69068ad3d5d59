/*
 * Holds the schedule logic that needs no widgets: tidying and sorting loaded schedules, linking
 * them to the items they switch, editing their actions and times, and writing the record to send.
 * Schedules and day or week actions share one set of value fields, reached through TActionFields,
 * so linking, picking, describing and writing work the same on both. LinkSchedule stores raw
 * pointers into the command trees and parts, so it has to run again when those lists are replaced.
 * Before saving, PrepareScheduleForSave settles the offset and enable fields in place, and
 * ScheduleRecord then turns the result into text without changing it.
 */
#include "windows/schedulerules.h"

#include "base/languages.h"
#include "base/text.h"
#include "windows/scenerules.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>

// Turns out-of-range values into -1: hour 30 with minute 60 becomes -1 and -1. ScheduleRecord does
// the reverse and writes negative values as kAnyWire.
void NormaliseLoadedTime(SchedulerListItem& s)
{
    // Hours from 252 up, kAnyWire aside, keep their minute too, which may exceed 59 there. For the
    // sun hours PrepareScheduleForSave stores a biased offset in it.
    if (s.hour >= 252 && s.hour != kAnyWire)
        return;
    if (s.hour > 23)
        s.hour = -1;
    if (s.minute > 59)
        s.minute = -1;
}

// Null entries sort last, and two nulls compare equal, which keeps this a valid ordering for the
// sort. Names compare by character code, so "Zone" comes before "attic".
bool ScheduleBefore(const SchedulerListItem* a, const SchedulerListItem* b)
{
    if (!a || !b)
        return a && !b;
    return QString::compare(a->name, b->name, Qt::CaseSensitive) < 0;
}

void SortSchedules(SchedulerItemList& list)
{
    std::stable_sort(list.begin(), list.end(),
        [](const auto& a, const auto& b) { return ScheduleBefore(a.get(), b.get()); });
}

namespace {

// Gives the sort rank of a part's kind: -2 comes first, then 0 and up, then the other negative
// kinds. For example -1 becomes 1001 and -8 becomes 1008, so both follow the devices.
int kindKey(int kind)
{
    return kind < 0 && kind != -2 ? 1000 - kind : kind;
}

} // namespace

// Commands come before parts. Commands are ordered by name alone, parts by kindKey and then by
// name; nulls go last.
bool ScheduleItemBefore(const SceneListItem* a, const SceneListItem* b)
{
    if (!a || !b)
        return a && !b;
    if (a->iscommand != b->iscommand)
        return a->iscommand;
    if (!a->iscommand) {
        const int ka = kindKey(a->rtype);
        const int kb = kindKey(b->rtype);
        if (ka != kb)
            return ka < kb;
    }
    return QString::compare(a->name, b->name, Qt::CaseSensitive) < 0;
}

void SortScheduleItems(SceneItemList& list)
{
    // Iterative: command trees come from the controller and may nest deeply.
    std::vector<SceneItemList*> todo {&list};
    while (!todo.empty()) {
        // The pointer stays good while lists are sorted, because sorting moves the owning pointers
        // and not the items that hold the subs.
        SceneItemList* l = todo.back();
        todo.pop_back();
        std::stable_sort(l->begin(), l->end(),
            [](const auto& a, const auto& b) { return ScheduleItemBefore(a.get(), b.get()); });
        for (const auto& item : *l)
            if (item && !item->subs.empty())
                todo.push_back(&item->subs);
    }
}

// The result points into s and owns nothing, so it must not outlive s. The order here must match
// the members of TActionFields, and the overload for actions must keep the same order.
TActionFields FieldsOf(SchedulerListItem& s)
{
    return {&s.sceneID, &s.componentID, &s.ivalue, &s.fvalue, &s.rvalue, &s.gvalue, &s.bvalue, &s.command,
        &s.commandval, &s.sceneItem};
}

TActionFields FieldsOf(SchedulerAction& a)
{
    return {&a.sceneID, &a.componentID, &a.ivalue, &a.fvalue, &a.rvalue, &a.gvalue, &a.bvalue, &a.command,
        &a.commandval, &a.sceneItem};
}

namespace {

// Searches from the back, so of several matching parts the last one wins. Null entries are
// skipped.
SceneListItem* lastPart(const std::vector<SceneListItem*>& parts, auto match)
{
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        if (*it && match(**it))
            return *it;
    return nullptr;
}

// Finds the item for one set of fields, starting from a cleared link. Component ids that match no
// branch, such as -2, stay unlinked, and DescribeAction then picks a name from the id alone.
void linkFields(
    const TActionFields& f, const SceneItemList& commandTrees, const std::vector<SceneListItem*>& parts)
{
    *f.sceneItem = nullptr;
    const int cid = *f.componentID;
    const int scene = *f.sceneID;
    if (cid == -10) {
        // A loaded command holds id and value together, and only the first comma splits them:
        // "7,a,b" gives command "7" and value "a,b". On a second run the comma is gone, so the
        // value already split off is kept. commandText joins the two again.
        const int comma = f.command->indexOf(u',');
        if (comma > 0) {
            *f.commandval = f.command->mid(comma + 1);
            *f.command = f.command->left(comma);
        }
        for (const auto& tree : commandTrees) {
            if (!tree || !tree->iscommand || f.command->isEmpty())
                continue;
            if (SceneListItem* hit = tree->findCommandItem(*f.command)) {
                *f.sceneItem = hit;
                return;
            }
        }
        *f.componentID = -3;
    } else if (cid == -1 && scene > 0) {
        *f.sceneItem
            = lastPart(parts, [&](const SceneListItem& p) { return p.rtype == -1 && p.id == scene; });
    } else if (cid >= -8 && cid <= -5 && scene > 0) {
        *f.sceneItem
            = lastPart(parts, [&](const SceneListItem& p) { return p.rtype == cid && p.id == scene; });
    } else if (cid > 0) {
        *f.sceneItem = lastPart(parts, [&](const SceneListItem& p) { return p.rtype >= 0 && p.id == cid; });
    }
}

} // namespace

// Links the schedule, its actions and its enable condition. The enable link is set only for a
// positive enabledComponent, since other values name no part.
void LinkSchedule(
    SchedulerListItem& s, const SceneItemList& commandTrees, const std::vector<SceneListItem*>& parts)
{
    linkFields(FieldsOf(s), commandTrees, parts);
    for (const auto& a : s.actions)
        if (a)
            linkFields(FieldsOf(*a), commandTrees, parts);
    s.sceneItemEnable = nullptr;
    if (s.enabledComponent > 0)
        s.sceneItemEnable = lastPart(
            parts, [&](const SceneListItem& p) { return p.rtype >= 0 && p.id == s.enabledComponent; });
}

// Makes f point at the picked item and resets its values. The link keeps the item's address, so
// the item must outlive it. Returns false, with f untouched, for an item of kind -1 with id 0.
bool ApplyPickedItem(const TActionFields& f, const SceneListItem& item)
{
    if (item.iscommand) {
        *f.componentID = -10;
        *f.sceneItem = const_cast<SceneListItem*>(&item);
        *f.command = item.cid;
        // commandval is what the record sends for a command, so the number kinds store their value
        // twice: typed for the controls and as text for sending. FloatToDotStr keeps the decimal
        // point independent of the locale.
        switch (item.rtype) {
        case 2:
            *f.ivalue = item.ival();
            *f.commandval = QString::number(item.ival());
            break;
        case 3:
            *f.fvalue = item.fval();
            *f.commandval = FloatToDotStr(item.fval());
            break;
        case 4:
        case 5:
            *f.commandval = item.sval();
            break;
        default:
            f.commandval->clear();
        }
        return true;
    }
    if (item.rtype == -1 && item.id == 0)
        return false;
    *f.sceneItem = const_cast<SceneListItem*>(&item);
    f.command->clear();
    f.commandval->clear();
    *f.rvalue = 0;
    // Script kinds also set rvalue: -6 gives 1, -7 gives 2 and -8 gives 3, the same sum
    // ScheduleRecord uses.
    if (item.rtype <= -6 && item.rtype >= -8) {
        *f.componentID = item.rtype;
        *f.sceneID = item.id;
        *f.rvalue = -5 - item.rtype;
    } else if (item.rtype == -2) {
        *f.componentID = -2;
        *f.sceneID = 0;
    } else if (item.rtype == -1) {
        *f.componentID = -1;
        *f.sceneID = item.id;
    } else {
        *f.componentID = item.id;
        *f.sceneID = 0;
    }
    *f.ivalue = 0;
    *f.fvalue = 0;
    *f.gvalue = 0;
    *f.bvalue = 0;
    return true;
}

// Marks the actions that address the same target, whatever value they set. Only the first such
// group is marked: with targets A, B, A, B the two A actions get the flag and the B actions do
// not. The entries must not be null.
void MarkContinuingActions(std::vector<std::unique_ptr<SchedulerAction>>& actions)
{
    for (auto& a : actions)
        a->continues = false;
    const auto same = [](const SchedulerAction& a, const SchedulerAction& b) {
        return a.sceneID == b.sceneID && a.componentID == b.componentID && a.command == b.command;
    };
    for (size_t i = 0; i < actions.size(); ++i) {
        bool hasTwin = false;
        for (size_t j = 0; j < actions.size(); ++j)
            if (j != i && same(*actions[i], *actions[j]))
                hasTwin = true;
        if (!hasTwin)
            continue;
        // Starting at i is enough, because an earlier action with the same target would have
        // formed the group already.
        for (size_t j = i; j < actions.size(); ++j)
            if (same(*actions[i], *actions[j]))
                actions[j]->continues = true;
        return;
    }
}

// Returns the light shade for sub 2 and the strong one otherwise. "red" is not in the table; it
// and unknown names get the red pair at the end.
TAlphaColor ActionColor(const QString& name, int sub)
{
    struct Entry {
        const char* name;
        TAlphaColor strong, light;
    };
    static const Entry table[] = {
        {"blue", 0xFF36ADF5u, 0xFF7BC7F5u},
        {"yellow", 0xFFFCCA43u, 0xFFF9DA83u},
        {"green", 0xFF6CDA4Bu, 0xFF9DE488u},
        {"orange", 0xFFFA9339u, 0xFFF8B67Du},
        {"purple", 0xFFC676DCu, 0xFFD6A6E4u},
    };
    for (const Entry& e : table)
        if (name == QLatin1String(e.name))
            return sub == 2 ? e.light : e.strong;
    return sub == 2 ? 0xFFF9616Au : 0xFFFC0D1Bu;
}

// Picks a colour by the number of actions already there: 0 gives red, 3 gives green, and from 4 on
// it stays orange.
QString NewActionColor(int count)
{
    static const char* const names[] = {"red", "blue", "yellow", "green", "orange"};
    return QLatin1String(names[std::clamp(count, 0, 4)]);
}

// One above the highest id in use, so gaps left by deleted times are not filled; the first id is
// 1.
int NextTimeId(const SchedulerListItem& s)
{
    int top = 0;
    for (const auto& t : s.times)
        top = std::max(top, t->sdid);
    return top + 1;
}

int NextActionId(const SchedulerListItem& s)
{
    int top = 0;
    for (const auto& a : s.actions)
        top = std::max(top, a->aid);
    return top + 1;
}

// New schedules get a negative number whose size exceeds that of the numbers in the list, negative
// ones included. With 7 as the highest the result is -8; an empty list gives -2, so -1 is never
// handed out.
int NewScheduleNr(const SchedulerItemList& schedules)
{
    int top = 0;
    for (const auto& s : schedules)
        if (s)
            top = std::max(top, std::abs(s->nr));
    return -std::max(top + 1, 2);
}

// updateTime runs first because the sort reads hour and min. The key puts the weekday before the
// clock: 23:59 on wday 0 is 2359, and 08:30 on wday 1 is 10830. Times with equal keys keep their
// order.
void SortTimes(SchedulerListItem& s, int sunrisetime, int sunsettime)
{
    for (auto& t : s.times)
        t->updateTime(sunrisetime, sunsettime);
    std::stable_sort(s.times.begin(), s.times.end(), [](const auto& a, const auto& b) {
        return a->wday * 10000 + a->hour * 100 + a->min < b->wday * 10000 + b->hour * 100 + b->min;
    });
}

// Converts the times to the new type; the actions stay. Call it only on a real change: a day
// schedule keeps its times on wday 0, so passing 1 again would drop them all, and passing 2 again
// would move a whole week onto wday 1.
void ChangeScheduleType(SchedulerListItem& s, int newType, SchedulerTime** remembered)
{
    auto drop = [&](auto keep) {
        std::erase_if(s.times, [&](const auto& t) {
            if (keep(*t))
                return false;
            // Clears the caller's pointer before the time it points at is destroyed. remembered
            // itself may be null.
            if (remembered && *remembered == t.get())
                *remembered = nullptr;
            return true;
        });
    };
    if (newType == 0) {
        drop([](const SchedulerTime&) { return false; });
    } else if (newType == 1) {
        // A day schedule takes over only the times of wday 1, which then move to wday 0. Filtering
        // has to come before the renumbering.
        drop([](const SchedulerTime& t) { return t.wday == 1; });
        for (auto& t : s.times)
            t->wday = 0;
    } else if (newType == 2) {
        for (auto& t : s.times)
            t->wday = 1;
    }
    s.stype = newType;
}

// Removes an action together with the times that use it. Removing index 1 of three deletes the
// times with action 2 and turns action 3 into 2. An index out of range does nothing. Callers
// holding a pointer to a removed time must drop it themselves.
void RemoveActionAt(SchedulerListItem& s, int index)
{
    if (index < 0 || index >= int(s.actions.size()))
        return;
    // Times point at their action's position, not at its id: ids and positions part ways once
    // an earlier action was deleted.
    const int position = index + 1;
    std::erase_if(s.times, [position](const auto& t) { return t->action == position; });
    for (auto& t : s.times)
        if (t->action > position)
            --t->action;
    s.actions.erase(s.actions.begin() + index);
    // nr follows the position again, while aid keeps its value.
    for (size_t i = 0; i < s.actions.size(); ++i)
        s.actions[i]->nr = int(i) + 1;
}

// Turns a click on a 200 by 200 clock face, centred at 100,100, into a time on the twelve-hour
// dial, rounded to five minutes. Clicks outside the square give no time.
std::optional<TClockTime> ClockClickTime(double x, double y)
{
    const double dx = x - 100;
    const double dy = y - 100;
    if (std::abs(dx) > 100 || std::abs(dy) > 100)
        return std::nullopt;
    // Straight above or below the centre there is no slope to divide; the centre itself counts as
    // 0:00.
    if (dx == 0)
        return TClockTime {dy > 0 ? 6 : 0, 0};
    // c is the angle in hours, with 3 to the right and y growing downwards. A click at 150,150
    // gives 1.5 + 3 = 4.5, so hour 4 and step 6, which is 4:30. atan covers only the right half,
    // hence the 6 added on the left.
    double c = std::atan(dy / dx) * 6 / std::numbers::pi + 3;
    if (x < 100)
        c += 6;
    int hour = int(std::floor(c));
    const int e = int(std::lround(c * 12));
    const int step = ((e % 12) + 12) % 12;
    // Rounding up to a full hour must move the hour as well: c = 4.98 has floor 4, but 59.76
    // rounds to 60, so the time is 5:00 and not 4:00.
    if (step == 0 && c * 12 < e)
        hour = (hour + 1) % 12;
    return TClockTime {hour % 12, step * 5};
}

// Makes a control that steps by 15 jump over values between 30, 60 and 120. From 30 up to 45
// becomes 60, from 60 down to 45 becomes 30, 75 becomes 120 and 105 becomes 60. Negative offsets
// mirror this, and other values pass unchanged.
int SteppedOffset(int value, int previous)
{
    switch (value) {
    case 45:
        return previous < 45 ? 60 : 30;
    case 75:
        return 120;
    case 105:
        return 60;
    case -45:
        return previous < -45 ? -30 : -60;
    case -75:
        return -120;
    case -105:
        return -60;
    default:
        return value;
    }
}

// Writes day, month and year, with a star for a part that is 0: 20240305 gives "5-3-2024" and 1225
// gives "25-12-*".
QString PeriodText(int yyyymmdd)
{
    const auto part = [](int v) { return v == 0 ? QStringLiteral("*") : QString::number(v); };
    return part(yyyymmdd % 100) + u'-' + part(yyyymmdd / 100 % 100) + u'-' + part(yyyymmdd / 10000);
}

// Reverses PeriodText and also accepts slashes. A star or other text that is no number counts as
// 0, and anything but three parts gives 0 as a whole.
int PeriodFromText(const QString& text)
{
    static const QRegularExpression sep(QStringLiteral("[-/]"));
    const QStringList parts = text.split(sep);
    if (parts.size() != 3)
        return 0;
    const auto number = [](const QString& p) {
        bool ok = false;
        const int v = p.trimmed().toInt(&ok);
        return ok && v >= 0 ? v : 0;
    };
    // The limits keep each part within its own digits, so a large day cannot spill into the month.
    // They do not check that the date exists.
    const int day = std::min(number(parts[0]), 99);
    const int month = std::min(number(parts[1]), 99);
    const int year = std::min(number(parts[2]), 9999);
    return year * 10000 + month * 100 + day;
}

void PrepareScheduleForSave(SchedulerListItem& s, int offset, const QString& fromText, const QString& toText)
{
    if (s.hour == kSunriseHour || s.hour == kSunsetHour)
        s.minute = offset + kSunOffsetBias;
    // This comes before the test for 3, so a schedule with component 0 ends up with enabled 0 and
    // no period.
    if (s.enabledComponent == 0) {
        s.enabledComponent = -1;
        s.enabled = 0;
    }
    if (s.enabled == 3) {
        s.enabledComponent = -2;
        s.fromdd = PeriodFromText(fromText);
        s.todd = PeriodFromText(toText);
    } else {
        s.fromdd = 0;
        s.todd = 0;
    }
}

namespace {

// The value goes in as it is, so callers pass names and commands through XmlText first.
QString line(const char* tag, const QString& value)
{
    const QLatin1String t(tag);
    return u'<' + t + u'>' + value + QStringLiteral("</") + t + QStringLiteral(">\n");
}

QString line(const char* tag, int value)
{
    return line(tag, QString::number(value));
}

// Joins id and value as linkFields expects them, for example "12,50". A linked item's cid takes
// precedence over the stored command; other component ids give an empty text.
QString commandText(const TActionFields& f)
{
    if (*f.componentID != -10)
        return {};
    const QString id = *f.sceneItem ? (*f.sceneItem)->cid : *f.command;
    return XmlText(id + u',' + *f.commandval);
}

// componentID and rvalue are parameters because ScheduleRecord recodes them for the schedule
// itself, while an action's go out as stored.
void valueLines(QString& out, const TActionFields& f, int componentID, int rvalue)
{
    out += line("sceneID", *f.sceneID);
    out += line("componentID", componentID);
    out += line("ivalue", *f.ivalue);
    out += line("fvalue", FloatToDotStr(*f.fvalue));
    out += line("rvalue", rvalue);
    out += line("gvalue", *f.gvalue);
    out += line("bvalue", *f.bvalue);
    out += line("command", commandText(f));
}

} // namespace

QString ScheduleRecord(const SchedulerListItem& src, int currentYear)
{
    // FieldsOf needs a non-const schedule; nothing is written through the pointers here.
    auto& s = const_cast<SchedulerListItem&>(src);
    const TActionFields f = FieldsOf(s);
    int componentID = s.componentID;
    int rvalue = s.rvalue;
    // The record carries the script kinds as component -5 with the kind in rvalue, so -7 goes out
    // as -5 with rvalue 2. Local copies leave the schedule itself unchanged.
    if (componentID <= -6 && componentID >= -8) {
        rvalue = -5 - componentID;
        componentID = -5;
    }
    int hour = s.hour;
    int minute = s.minute;
    // For the sun hours the minute holds the biased offset and must go out as it is.
    if (hour != kSunriseHour && hour != kSunsetHour) {
        if (hour < 0)
            hour = kAnyWire;
        if (minute < 0)
            minute = kAnyWire;
    }
    QString out = QStringLiteral("<schedule>\n");
    out += line("nr", s.nr);
    out += line("type", s.stype);
    out += line("name", XmlText(s.name));
    out += line("enabled", s.enabled);
    out += line("enabledComponent", s.enabledComponent);
    out += line("enabledComponentOptions", s.enabledOptions);
    out += line("enabledFrom", s.fromdd);
    out += line("enabledTo", s.todd);
    out += line("year", s.year < currentYear ? 0 : s.year);
    out += line("month", s.month);
    out += line("day", s.day);
    out += line("wday", s.wday);
    out += line("hour", hour);
    out += line("minute", minute);
    valueLines(out, f, componentID, rvalue);
    if (s.stype == 1 || s.stype == 2) {
        out += QStringLiteral("<actions>\n");
        for (const auto& a : s.actions) {
            const TActionFields af = FieldsOf(*a);
            out += QStringLiteral("<action>\n");
            out += line("nr", a->nr);
            out += line("id", a->aid);
            out += line("name", XmlText(a->name));
            out += line("color", XmlText(a->color));
            valueLines(out, af, a->componentID, a->rvalue);
            out += QStringLiteral("</action>\n");
        }
        out += QStringLiteral("</actions>\n<times>\n");
        for (const auto& t : s.times) {
            out += QStringLiteral("<time>\n");
            out += line("sdid", t->sdid);
            out += line("action", t->action);
            out += line("wday", t->wday);
            out += line("hour", t->hour);
            out += line("min", t->min);
            // The empty sunrise and sunset elements work as flags by being present; diffmin is
            // written only along with one of them.
            if (t->sunrise)
                out += QStringLiteral("<sunrise></sunrise>\n");
            if (t->sunset)
                out += QStringLiteral("<sunset></sunset>\n");
            if (t->sunrise || t->sunset)
                out += line("diffmin", t->diffmin);
            out += QStringLiteral("</time>\n");
        }
        out += QStringLiteral("</times>\n");
    }
    return out + QStringLiteral("</schedule>");
}

QString ScheduleDeleteRecord(int nr)
{
    return QStringLiteral("<schedule>\n<nr>%1</nr>\n<delete></delete>\n</schedule>\n").arg(nr);
}

// Works out the name, the wording and the control for one action. Without a linked item only the
// name is set.
TActionView DescribeAction(const TzarvoLanguages& words, const TActionFields& f)
{
    const auto tr = [&words](const char* key) { return words.text(QLatin1String(key)); };
    TActionView v;
    const SceneListItem* item = *f.sceneItem;
    const int cid = *f.componentID;
    if (!item) {
        v.name = tr(cid == -2 ? "Send time/date" : "Select action");
        return v;
    }
    v.name = item->name;
    if (cid == -1) {
        v.what = tr("call scenario");
        return v;
    }
    if (cid <= -6 && cid >= -8) {
        static const char* const names[] = {"Stop script", "Restart script", "Start script"};
        // Index 0 belongs to -8, so the names run from -8 up to -6.
        v.what = tr(names[cid + 8]);
        return v;
    }
    if (item->iscommand) {
        if (item->parent && !item->parent->name.isEmpty())
            v.name = item->parent->name + QStringLiteral(" - ") + item->name;
        switch (item->rtype) {
        case 2:
            v.control = TActionControl::Slider;
            v.min = item->ivalmin;
            v.max = item->ivalmax;
            v.value = *f.ivalue;
            break;
        case 3:
            v.control = TActionControl::Slider;
            v.min = item->fvalmin;
            v.max = item->fvalmax;
            v.value = *f.fvalue;
            break;
        case 4:
            v.control = TActionControl::Text;
            break;
        case 5: {
            v.control = TActionControl::Choice;
            v.choices = item->svalcvs.split(u',');
            // A value that is not among the choices gives -1, which max turns into the first
            // choice.
            v.choice = std::max(0, int(v.choices.lastIndexOf(*f.commandval)));
            break;
        }
        default:
            return v;
        }
        v.what = tr("set to");
        return v;
    }
    switch (item->rtype) {
    case 0:
        v.control = TActionControl::Switch;
        v.value = *f.ivalue >= 1 ? 1 : 0;
        break;
    case 1:
        v.control = TActionControl::Slider;
        v.min = 0;
        v.max = 100;
        v.value = *f.ivalue;
        v.colourTemperature = (item->options & 2) != 0;
        break;
    case 5:
        v.control = TActionControl::Colour;
        break;
    case 31:
        v.control = TActionControl::Choice;
        for (int m = 0; m <= 4; ++m)
            v.choices << HVACModeName(words, m);
        v.choice = std::clamp(*f.ivalue, 0, 4);
        break;
    case 32:
        v.control = TActionControl::Spin;
        v.value = *f.fvalue;
        break;
    case 36: {
        v.control = TActionControl::Blinds;
        QString what = tr("set to") + u' ' + QString::number(*f.ivalue) + u'%';
        // Bit 2 of the options adds rvalue as a second number for blinds; for a dimmer the same
        // bit turns on colourTemperature.
        if (item->options & 2)
            what += QStringLiteral(" / ") + QString::number(*f.rvalue) + u' ';
        v.what = what;
        return v;
    }
    default:
        return v;
    }
    v.what = tr("set to");
    return v;
}

/*
 * Holds the editable scene and schedule items, builds the controller's preview line for a scene
 * part or command, and turns a schedule into a colour and two lines of display text. Scene values
 * pass through setters that mark the item changed, and the tree of children is walked and freed
 * with explicit stacks instead of recursion. A schedule owns its times and actions but only points
 * at scene items, so those must still exist when its text is built.
 */
#include "base/listitems.h"

#include "base/languages.h"
#include "base/text.h"

#include <QDate>
#include <QLocale>
#include <QStringList>

SceneListItem::SceneListItem()
{
    setRval(0);
    setGval(0);
    setBval(0);
    setIval(0);
    setFval(0);
    setSval(QString());
    setCommand(QString());
    changed = false;
}

SceneListItem::~SceneListItem()
{
    parent = nullptr;
    // Iterative: command trees come from controller replies and may nest deeply; each item is
    // freed with its children already taken away, so no destructor recurses.
    std::vector<std::unique_ptr<SceneListItem>> pending = std::move(subs);
    while (!pending.empty()) {
        std::unique_ptr<SceneListItem> item = std::move(pending.back());
        pending.pop_back();
        for (auto& sub : item->subs)
            pending.push_back(std::move(sub));
        item->subs.clear();
    }
}

void SceneListItem::setRval(int v)
{
    assign(rval_, v);
}

void SceneListItem::setGval(int v)
{
    assign(gval_, v);
}

void SceneListItem::setBval(int v)
{
    assign(bval_, v);
}

void SceneListItem::setIval(int v)
{
    assign(ival_, v);
}

void SceneListItem::setFval(double v)
{
    assign(fval_, v);
}

void SceneListItem::setSval(const QString& v)
{
    assign(sval_, v);
}

void SceneListItem::setCommand(const QString& v)
{
    assign(command_, v);
}

SceneListItem* SceneListItem::findCommandItem(const QString& c)
{
    // Iterative: command lists come from controller replies and may nest deeply.
    std::vector<SceneListItem*> stack {this};
    while (!stack.empty()) {
        SceneListItem* item = stack.back();
        stack.pop_back();
        if (!item)
            continue;
        if (item->cid == c)
            return item;
        // Children go on the stack last to first, so the first child is popped next and its whole
        // subtree is searched before its sibling. Where a cid occurs twice, this order decides
        // which item is returned.
        for (auto it = item->subs.rbegin(); it != item->subs.rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

QString SceneListItem::previewText() const
{
    // A command fills the seven leading fields with fixed values, -10 standing where rtype goes in
    // the other form, and appends its text. Command "X" with rtype 2 and ival 5 gives "0 -10 0 0 0
    // 0 0 X,5" and a line break; an rtype outside 2 to 5 sends the command without a value.
    if (iscommand) {
        QString text = command_;
        switch (rtype) {
        case 2:
            text += u',' + QString::number(ival_);
            break;
        case 3:
            text += u',' + FloatToDotStr(fval_);
            break;
        case 4:
        case 5:
            text += u',' + sval_;
            break;
        default:
            break;
        }
        return QStringLiteral("0 -10 0 0 0 0 0 ") + text + u'\n';
    }
    // rtype starts at -1, so an item that was never given a type yields no line.
    if (rtype < 0)
        return {};
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
        .arg(id)
        .arg(rtype)
        .arg(ival_)
        .arg(FloatToDotStr(fval_))
        .arg(rval_)
        .arg(gval_)
        .arg(bval_);
}

void SchedulerTime::CopyFrom(const SchedulerTime& org)
{
    sdid = org.sdid;
    action = org.action;
    wday = org.wday;
    sunrise = org.sunrise;
    sunset = org.sunset;
    diffmin = org.diffmin;
    hour = org.hour;
    min = org.min;
}

void SchedulerTime::updateTime(int sunriset, int sunsett)
{
    auto follow = [this](int t) {
        // The hundreds are hours and the rest minutes, so the sum is made in minutes: 1830 with
        // diffmin -45 is 1110 - 45 = 1065, which gives 17:45.
        const int total = (t / 100) * 60 + t % 100 + diffmin;
        hour = total / 60;
        min = total % 60;
    };
    // With both flags set, sunset wins.
    if (sunset)
        follow(sunsett);
    else if (sunrise)
        follow(sunriset);
}

void SchedulerAction::CopyFrom(const SchedulerAction& org)
{
    nr = org.nr;
    aid = org.aid;
    name = org.name;
    color = org.color;
    sceneID = org.sceneID;
    componentID = org.componentID;
    ivalue = org.ivalue;
    fvalue = org.fvalue;
    rvalue = org.rvalue;
    gvalue = org.gvalue;
    bvalue = org.bvalue;
    commandval = org.commandval;
    command = org.command;
    sceneItem = org.sceneItem;
    continues = org.continues;
}

SchedulerListItem::~SchedulerListItem()
{
    sceneItem = nullptr;
    sceneItemEnable = nullptr;
    parent = nullptr;
}

void SchedulerListItem::CopyFrom(const SchedulerListItem& org)
{
    // Copying onto itself must stop here, since clearing times and actions below would destroy the
    // source before it is read.
    if (&org == this)
        return;
    times.clear();
    for (const auto& t : org.times) {
        auto copy = std::make_unique<SchedulerTime>();
        copy->CopyFrom(*t);
        times.push_back(std::move(copy));
    }
    actions.clear();
    for (const auto& a : org.actions) {
        auto copy = std::make_unique<SchedulerAction>();
        copy->CopyFrom(*a);
        actions.push_back(std::move(copy));
    }
    sceneItemEnable = org.sceneItemEnable;
    sceneItem = org.sceneItem;
    changed = false;
    parent = nullptr;
    enabled = org.enabled;
    enabledComponent = org.enabledComponent;
    enabledOptions = org.enabledOptions;
    nr = org.nr;
    sceneID = org.sceneID;
    componentID = org.componentID;
    year = org.year;
    month = org.month;
    day = org.day;
    wday = org.wday;
    hour = org.hour;
    minute = org.minute;
    ivalue = org.ivalue;
    rvalue = org.rvalue;
    gvalue = org.gvalue;
    bvalue = org.bvalue;
    fvalue = org.fvalue;
    stype = org.stype;
    fromdd = org.fromdd;
    todd = org.todd;
    sunsettime = org.sunsettime;
    sunrisetime = org.sunrisetime;
    sunenabled = org.sunenabled;
    addnotallowed = org.addnotallowed;
    weeknday = org.weeknday;
    candelete = org.candelete;
    commandval = org.commandval;
    name = org.name;
    command = org.command;
}

// Colours are 0xAARRGGBB. With enabledComponent at -1 the enabled value picks the colour; any
// other enabledComponent gives dark blue, except that enabled 3 is grey in both cases.
TAlphaColor SchedulerListItem::getDescColor() const
{
    if (componentID == -3)
        return 0xFF000000u;
    if (enabledComponent == -1) {
        switch (enabled) {
        case 0:
            return 0xFF8B0000u;
        case 1:
            return 0xFF004400u;
        case 3:
            return 0xFFA9A9A9u;
        default:
            return 0xFF000000u;
        }
    }
    return enabled == 3 ? 0xFFA9A9A9u : 0xFF00008Bu;
}

QString SchedulerListItem::getDescString(const TzarvoLanguages& words, int p)
{
    return getDescString(words, p, QDate::currentDate().year());
}

QString SchedulerListItem::getDescString(const TzarvoLanguages& words, int p, int currentYear)
{
    auto tr = [&words](const char* key) { return words.text(QString::fromLatin1(key)); };
    if (p == 1) {
        if (componentID == -3)
            return tr("Change action");
        QString s = name + QStringLiteral(" - ");
        // The reset is written to the item and does not set changed: year 2020 with currentYear
        // 2024 becomes 0 and is left out of the line.
        if (year < currentYear)
            year = 0;
        if (year > 0)
            s += QString::number(year) + u'-';
        if (month != 0)
            s += MonthShortName(words, month) + u'-';
        else if (year > 0)
            s += QStringLiteral("*-");
        if (day != 0)
            s += QString::number(day) + u' ';
        else if (month != 0 && year != 0)
            s += QStringLiteral("* ");
        if (wday != 0 && wday != 127) {
            // "(Mon Tue) ": the days apart by blanks, none before the bracket.
            QStringList days;
            // Bit 0 is Sunday, matching DayShortName's 1 after adding one; it comes last so the
            // week reads from Monday. A wday of 6 has bits 1 and 2 and gives Monday and Tuesday.
            for (int bit : {1, 2, 3, 4, 5, 6, 0}) {
                if (wday & (1 << bit))
                    days << DayShortName(words, bit + 1);
            }
            s += u'(' + days.join(u' ') + QStringLiteral(") ");
        }
        // Only with sunenabled do hours 253 and 254 mean sunrise and sunset; minute is then the
        // offset byte, so 113 stands for 113 - 128 = -15 minutes.
        if (sunenabled && (hour == 253 || hour == 254)) {
            s += tr(hour == 253 ? "Sunrise" : "Sunset") + SunOffsetText(words, minute);
        } else {
            // A negative hour or minute prints as a star: hour -1 with minute 5 reads "*:05".
            s += hour < 0 ? QStringLiteral("*:") : QString::number(hour) + u':';
            if (minute >= 0 && minute <= 9)
                s += u'0';
            s += minute < 0 ? QStringLiteral("*") : QString::number(minute);
        }
        // A day or week scheduler replaces the whole line built so far, but the year reset above
        // has already taken effect.
        if (stype == 1)
            s = name + QStringLiteral(" - ") + tr("Day scheduler");
        else if (stype == 2)
            s = name + QStringLiteral(" - ") + tr("Week scheduler");
        return s;
    }
    if (p != 2)
        return {};

    if (stype == 1 || stype == 2 || componentID == -3)
        return {};
    auto quoted = [](const QString& n) { return QStringLiteral(" '") + n + u'\''; };
    if (sceneID > 0 && componentID == -1 && sceneItem)
        return tr("Scenario") + quoted(sceneItem->name);
    if (sceneID > 0 && componentID >= -8 && componentID <= -5 && sceneItem) {
        // Adding 8 maps componentID -8 to -5 onto indexes 0 to 3, so -6 gives "Start script"; the
        // range test above keeps the index inside the array.
        static const char* const names[] = {"Stop script", "Restart script", "Start script", "Script"};
        return tr(names[componentID + 8]) + quoted(sceneItem->name);
    }
    if (componentID <= 0) {
        if (componentID == -2)
            return tr("Send time/date");
        if (componentID == -10 && sceneItem) {
            QString s;
            if (sceneItem->parent)
                s = sceneItem->parent->name + QStringLiteral(" - ");
            s += sceneItem->name;
            if (!commandval.isEmpty())
                s += QStringLiteral(" (") + commandval + u')';
            return s;
        }
        return {};
    }
    if (!sceneItem)
        return {};
    switch (sceneItem->rtype) {
    case 0:
        return tr("Set switch") + quoted(sceneItem->name) + u' ' + (ivalue > 0 ? tr("on") : tr("off"));
    case 1:
        return tr("Set dimmer") + u' ' + tr("to") + u' ' + QString::number(ivalue) + u'%';
    case 31:
        return tr("Set HVAC mode") + quoted(sceneItem->name) + u' ' + tr("to") + u' '
            + HVACModeName(words, ivalue >= 1 && ivalue <= 4 ? ivalue : 0);
    case 32:
        // The number is for display and uses the default locale's decimal sign, unlike
        // previewText, which formats with FloatToDotStr for the controller.
        return tr("Set temperature") + quoted(sceneItem->name) + u' ' + tr("to") + u' '
            + QLocale().toString(fvalue, 'f', 1) + QStringLiteral(" \u00BAC");
    default:
        return u'\'' + sceneItem->name + u'\'';
    }
}

/*
 * Holds the demo's built-in tables and converts between the device's lists and the XML texts a
 * controller exchanges. The initial tables seed the device once; after that the applySaved
 * functions change its lists, and the document functions write from those same lists, so a saved
 * change shows in the next document. Saved records are read by searching for tags in order, not
 * with an XML parser. Scene parts and group addresses refer to slots by number, which ties both
 * tables to initialSlots: a slot without a type there accepts no writes.
 */
#include "controller/demoscenes.h"

#include "base/languages.h"
#include "base/text.h"

#include <QRegularExpression>

namespace demodevice {

// For element content: quotes are left as they are, so the result does not suit attribute values.
// Going character by character keeps the ampersands of added entities from being escaped a second
// time.
QString xmlEscape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'&')
            out += QLatin1String("&amp;");
        else if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c == u'>')
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

// Accepts surrounding blanks and a sign, so " +5 " gives 5, while empty text and "5.0" give
// nullopt. The conversion after the pattern catches overflow: 2147483648 is all digits but does
// not fit an int.
std::optional<int> strictInt(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

namespace {

// A 0 in v is a real setting, unlike -1: scene 23 switches slot 22 off but leaves slot 3 as it is.
struct PartRow {
    int slot;
    const char* name;
    int type;
    // ival per scene 23, 77, 47, 24, 54, 51; -1 = not part of that scene.
    int v[6];
};

// The position here is also the index into sceneNames and into v of each part row, so a change of
// order or length has to be made in all three, and in the loop of TSceneinfo::init.
constexpr int sceneNumbers[6] = {23, 77, 47, 24, 54, 51};
const char* const sceneNames[6]
    = {"Scenario Living room romantic", "Scenario Living room television", "Scenario Kitchen dining",
        "Scenario Kitchen cooking", "Scenario Bedroom wake up", "Scenario Bedroom romantic"};

// The slot names are translation keys; "DM Closet ligths" is spelt as the tables spell it.
const PartRow partRows[12] = {
    {4, "DM Spots bookcase", 1, {40, 70, -1, -1, -1, -1}},
    {2, "DM Spots fireplace", 1, {50, 70, -1, -1, -1, -1}},
    {68, "DM Coffee table", 1, {30, 0, -1, -1, -1, -1}},
    {22, "DM Television", 0, {0, 1, -1, -1, -1, -1}},
    {3, "DM Dining table", 1, {-1, -1, 40, 50, -1, -1}},
    {1, "DM Spots", 1, {-1, -1, 40, 60, -1, -1}},
    {9, "DM Sink", 1, {-1, -1, 0, 80, -1, -1}},
    {75, "DM Sockets", 0, {-1, -1, 0, 1, -1, -1}},
    {14, "DM Wall lights", 1, {-1, -1, -1, -1, 50, 20}},
    {15, "DM Closet ligths", 1, {-1, -1, -1, -1, 50, 0}},
    {38, "DM Color wall", 0, {-1, -1, -1, -1, 0, 1}},
    {73, "DM Curtains", 0, {-1, -1, -1, -1, 0, 1}},
};

QString tr(const TDemoController::Translator& translate, const char* key)
{
    const QString k = QString::fromLatin1(key);
    return translate ? translate(k) : k;
}

// Inserts the value as it stands; callers pass names through xmlEscape first.
QString element(const char* name, const QString& value)
{
    return QLatin1Char('<') + QLatin1String(name) + QLatin1Char('>') + value + QLatin1String("</")
        + QLatin1String(name) + QLatin1Char('>');
}

QString element(const char* name, qint64 value)
{
    return element(name, QString::number(value));
}

const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

} // namespace

} // namespace demodevice

using namespace demodevice;

void TSceneInfoPart::init(int isid, const QString& iname, int itype, int ien, int iival, float ifval)
{
    sid = isid;
    name = iname;
    stype = itype;
    enabled = ien;
    ival = iival;
    fval = ifval;
}

// Lists all the slots of partRows whatever the scene, with those it does not use disabled.
// applySavedScene relies on this, as it can enable a part that is present but adds none. An
// unknown number gives an empty name and a scene with every part disabled.
void TSceneinfo::init(int isid, const TDemoController::Translator& translate)
{
    sid = isid;
    parts.clear();
    int column = -1;
    for (int c = 0; c < 6; ++c) {
        if (sceneNumbers[c] == isid)
            column = c;
    }
    name = column >= 0 ? tr(translate, sceneNames[column]) : QString();
    for (const PartRow& row : partRows) {
        TSceneInfoPart p;
        const int v = column >= 0 ? row.v[column] : -1;
        // For scene 77, slot 4 has 70 and becomes enabled with ival 70, slot 68 has 0 and is
        // enabled with ival 0, and slot 3 has -1 and becomes disabled with ival 0.
        p.init(row.slot, tr(translate, row.name), row.type, v >= 0 ? 1 : 0, v >= 0 ? v : 0, 0);
        parts.push_back(p);
    }
}

// Uses ival for float slots as well: setStatusValue parses the text by the slot's type, so 40
// reaches slot 4 as a float. Disabled parts leave their slots untouched.
void TSceneinfo::callScenario(TDemoController& device) const
{
    for (const TSceneInfoPart& p : parts) {
        if (p.enabled == 1)
            device.setStatusValue(p.sid, QString::number(p.ival));
    }
}

namespace demodevice {

std::vector<TSceneinfo> initialScenes(const TDemoController::Translator& translate)
{
    std::vector<TSceneinfo> out;
    for (int n : sceneNumbers) {
        TSceneinfo s;
        s.init(n, translate);
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<TScheduleinfo> initialSchedules(const TDemoController::Translator& translate)
{
    TScheduleinfo s;
    // The number equals the position in the list, as schedulesDocument will assign it. Fields not
    // set here keep their zero defaults.
    s.sid = 0;
    s.name = tr(translate, "DM Alarmclock");
    s.enabled = 1;
    s.enabledComp = -1;
    s.enabledCompOpt = 0;
    s.wday = 30;
    s.hour = 6;
    s.minute = 50;
    s.sceneID = -1;
    s.compID = 14;
    s.ival = 5;
    return {s};
}

// Gives numbers and names alone; the parts of a scene are in sceneDetailDocument.
QString scenesDocument(const std::vector<TSceneinfo>& scenes)
{
    QString out = declaration + QStringLiteral("<scenes>\n");
    for (const TSceneinfo& s : scenes)
        out += QStringLiteral("<scene>") + element("id", s.sid) + element("name", xmlEscape(s.name))
            + QStringLiteral("</scene>\n");
    out += QStringLiteral("</scenes>");
    return out;
}

QString sceneDetailDocument(const TSceneinfo& scene)
{
    QString out = declaration + QStringLiteral("<scenedetail>\n") + element("id", scene.sid)
        + QStringLiteral("\n<components>\n");
    for (const TSceneInfoPart& p : scene.parts) {
        // Disabled parts are written too, marked by enabled 0. The last three values are constant
        // because a scene part has no fields for them.
        out += QStringLiteral("<component>") + element("id", p.sid) + element("name", xmlEscape(p.name))
            + element("type", p.stype) + element("enabled", p.enabled) + element("ivalue", p.ival)
            + element("fvalue", FloatToDotStr(p.fval)) + element("rvalue", 0) + element("gvalue", 0)
            + element("bvalue", 0) + QStringLiteral("</component>\n");
    }
    out += QStringLiteral("</components>\n</scenedetail>");
    return out;
}

QString commandsDocument()
{
    return declaration + QStringLiteral("<COMMANDS></COMMANDS>");
}

QString schedulesDocument(std::vector<TScheduleinfo>& schedules)
{
    QString out = declaration + QStringLiteral("<schedules><sun></sun>\n");
    for (size_t n = 0; n < schedules.size(); ++n) {
        TScheduleinfo& s = schedules[n];
        // Numbers follow the position, which is why the list is not const. With schedules 0 and 1,
        // deleting 0 makes the other one 0 in the next document. A later save or delete is matched
        // against these new numbers.
        s.sid = int(n);
        out += QStringLiteral("<schedule>") + element("nr", s.sid) + element("name", xmlEscape(s.name))
            + element("enabled", s.enabled) + element("enabledComponent", s.enabledComp)
            + element("enabledComponentOptions", s.enabledCompOpt) + element("year", s.year)
            + element("month", s.month) + element("day", s.day) + element("wday", s.wday)
            + element("hour", s.hour) + element("minute", s.minute) + element("sceneID", s.sceneID)
            + element("componentID", s.compID) + element("ivalue", s.ival)
            + element("fvalue", FloatToDotStr(s.fval)) + element("rvalue", s.rval) + element("gvalue", s.gval)
            + element("bvalue", s.bval) + element("command", QString()) + QStringLiteral("</schedule>\n");
    }
    out += QStringLiteral("</schedules>");
    return out;
}

QString scheduleActionsDocument(const TSceneinfo& scene)
{
    QString out = declaration + QStringLiteral("<scheduleactions>\n");
    for (const TSceneInfoPart& p : scene.parts)
        out += QStringLiteral("<action>") + element("id", p.sid) + element("name", xmlEscape(p.name))
            + element("type", p.stype) + QStringLiteral("</action>\n");
    out += QStringLiteral("</scheduleactions>");
    return out;
}

// Searches from the back, so the last of several scenes with one number is found. The pointer
// leads into the vector and is no longer valid once scenes are added or removed.
TSceneinfo* findScene(std::vector<TSceneinfo>& scenes, int sid)
{
    for (auto it = scenes.rbegin(); it != scenes.rend(); ++it) {
        if (it->sid == sid)
            return &*it;
    }
    return nullptr;
}

namespace {

} // namespace

// The first id in the record names the scene, and the ids after it name slots, each followed by
// its ivalue. An unknown scene or an unreadable number returns false with the scene unchanged.
bool applySavedScene(std::vector<TSceneinfo>& scenes, const QString& data)
{
    const auto number = strictInt(TextBetween(data, QStringLiteral("<id>"), QStringLiteral("</id>")));
    if (!number)
        return false;
    TSceneinfo* scene = findScene(scenes, *number);
    if (!scene)
        return false;
    // Read everything first: a record with one unreadable number changes nothing.
    std::vector<std::pair<int, int>> listed;
    // Starts behind the scene's own id, which would otherwise be taken for the first slot.
    QString rest = TextAfter(data, QStringLiteral("</id>"));
    while (rest.contains(QLatin1String("<id>"))) {
        const auto slot = strictInt(TextBetween(rest, QStringLiteral("<id>"), QStringLiteral("</id>")));
        const auto value
            = strictInt(TextBetween(rest, QStringLiteral("<ivalue>"), QStringLiteral("</ivalue>")));
        if (!slot || !value)
            return false;
        listed.emplace_back(*slot, *value);
        // Moves on to the next component. This is why a component's id has to come before its
        // ivalue: in the other order, an id would be paired with the value of the component after
        // it.
        rest = TextAfter(rest, QStringLiteral("</ivalue>"));
    }
    // The record replaces the whole selection: a part it does not list ends up disabled.
    for (TSceneInfoPart& p : scene->parts)
        p.enabled = 0;
    for (const auto& [slot, value] : listed) {
        // A negative value means not part of the scene. Slot 4 with -1 stays disabled and keeps
        // its old ival, while slot 4 with 0 is enabled and set to 0. Slots the scene does not have
        // are passed over below.
        if (value < 0)
            continue;
        for (TSceneInfoPart& p : scene->parts) {
            if (p.sid == slot) {
                p.enabled = 1;
                p.ival = value;
            }
        }
    }
    return true;
}

// Deletes, changes or adds one schedule, chosen by its nr. False means the list is as it was.
bool applySavedSchedule(std::vector<TScheduleinfo>& schedules, const QString& data)
{
    const auto number = strictInt(TextBetween(data, QStringLiteral("<nr>"), QStringLiteral("</nr>")));
    if (!number)
        return false;
    const QString rest = TextAfter(data, QStringLiteral("</nr>"));
    auto found = schedules.end();
    // Runs to the end without stopping, so the last schedule with this number is the one used.
    for (auto it = schedules.begin(); it != schedules.end(); ++it) {
        if (it->sid == *number)
            found = it;
    }
    // Tested before the fields are read, so a delete record needs no more than its nr. Deleting an
    // unknown number returns false.
    if (data.contains(QLatin1String("<delete>"))) {
        if (found == schedules.end())
            return false;
        schedules.erase(found);
        return true;
    }
    // Works on a copy, so that a field refused halfway leaves the stored schedule whole.
    TScheduleinfo s = found != schedules.end() ? *found : TScheduleinfo {};
    s.sid = *number;
    auto field = [&rest](const char* name) {
        const QString n = QString::fromLatin1(name);
        return TextBetween(
            rest, QLatin1Char('<') + n + QLatin1Char('>'), QLatin1String("</") + n + QLatin1Char('>'));
    };
    struct IntField {
        const char* name;
        int TScheduleinfo::*member;
    };
    // The names are the tags schedulesDocument writes, so a schedule it sent can be saved back.
    // One field here that is not an integer refuses the record.
    static const IntField ints[] = {
        {"enabled", &TScheduleinfo::enabled},
        {"enabledComponent", &TScheduleinfo::enabledComp},
        {"enabledComponentOptions", &TScheduleinfo::enabledCompOpt},
        {"year", &TScheduleinfo::year},
        {"month", &TScheduleinfo::month},
        {"day", &TScheduleinfo::day},
        {"wday", &TScheduleinfo::wday},
        {"hour", &TScheduleinfo::hour},
        {"minute", &TScheduleinfo::minute},
        {"sceneID", &TScheduleinfo::sceneID},
        {"componentID", &TScheduleinfo::compID},
        {"ivalue", &TScheduleinfo::ival},
        {"rvalue", &TScheduleinfo::rval},
        {"gvalue", &TScheduleinfo::gval},
        {"bvalue", &TScheduleinfo::bval},
    };
    for (const IntField& f : ints) {
        const auto v = strictInt(field(f.name));
        if (!v)
            return false;
        s.*(f.member) = *v;
    }
    // Undoes the escaping done when the document was written; without it, a name with an ampersand
    // would be escaped once more on each save and reload.
    s.name = DecodeXMLEntities(field("name"));
    s.fval = float(ParseFloat(field("fvalue")));
    // An unknown number is added at the end and keeps its number until the next schedulesDocument.
    // Saved as 9 into a list of one, it then becomes 1.
    if (found != schedules.end())
        *found = s;
    else
        schedules.push_back(s);
    return true;
}

qint64 statsBaseShift(const QDateTime& localNow)
{
    // The wall-clock reading of localNow, counted as if it were UTC.
    const QDateTime asUtc(localNow.date(), localNow.time(), Qt::UTC);
    const qint64 secs = asUtc.toSecsSinceEpoch();
    // Rounds down to the start of the day, so the shift stays the same all day. Plain division
    // rounds towards zero and would put -1 in day 0 instead of the day before. For 1700000000 the
    // day starts at 1699920000 and the result is 331788600.
    const qint64 day = (secs >= 0 ? secs / 86400 : (secs - 86399) / 86400) * 86400;
    return day + 25200 - 1368156600;
}

StatsSource statsSourceFor(int sid, qint64 baseShift)
{
    // Hourly recordings are shown a week earlier than the quarter-hour ones. 91, 92 and 96 are the
    // demo charts' other periods, each with its own quantity: without them a day or week button
    // showed another chart's recording (outside temperature by the day showed the room's).
    struct Row {
        int sid;
        const char* resource;
        bool hourly;
    };
    static constexpr Row rows[] = {{89, "DEMOSTATS2", true}, {93, "DEMOSTATS3", false},
        {94, "DEMOSTATS4", true}, {95, "DEMOSTATS5", true}, {91, "DEMOSTATS6", false},
        {92, "DEMOSTATS7", true}, {96, "DEMOSTATS8", true}};
    // An id that is not in the table gets DEMOSTATS1 with type 10 and the plain shift, so this
    // function has an answer for any id. Id 89 gets DEMOSTATS2 with type 30 and a shift 604800
    // seconds, seven days, smaller.
    Row found {sid, "DEMOSTATS1", false};
    for (const Row& r : rows)
        if (r.sid == sid)
            found = r;
    return {QString::fromLatin1(found.resource), found.hourly ? 30 : 10,
        found.hourly ? baseShift - 604800 : baseShift};
}

// The resource text is appended as ready-made markup, without escaping. The statgroup element is
// opened here but not closed, so the closing tag has to come with that text.
QString statsDocument(int sid, const StatsSource& source, const QString& resourceText)
{
    return QStringLiteral("<statgroup>\n") + element("id", sid) + QStringLiteral("\n<vid>566</vid>\n")
        + QStringLiteral("<vtype>2</vtype>\n") + element("type", source.type) + QLatin1Char('\n')
        + element("timedif", source.shift) + QLatin1Char('\n') + resourceText;
}

// The type given here decides how a slot parses writes and which letter its status line carries.
// Slots not listed, such as 0, 24 to 27, 77 and 89 to 100, have no type: writes to them are
// refused and reads give empty text.
const std::vector<SlotInit>& initialSlots()
{
    static const std::vector<SlotInit> list = [] {
        std::vector<SlotInit> v;
        for (int s = 1; s <= 17; ++s)
            v.push_back({s, TStatusInfo::Float, "0"});
        v.push_back({68, TStatusInfo::Float, "0"});
        v.push_back({70, TStatusInfo::Float, "0"});
        for (int s = 18; s <= 23; ++s)
            v.push_back({s, TStatusInfo::Integer, "0"});
        for (int s = 28; s <= 46; ++s)
            v.push_back({s, TStatusInfo::Integer, "0"});
        for (int s : {58, 69, 71, 72, 73, 74, 75, 76, 78, 86})
            v.push_back({s, TStatusInfo::Integer, "0"});
        v.push_back({85, TStatusInfo::Integer, "140"});
        v.push_back({87, TStatusInfo::Integer, "255"});
        v.push_back({59, TStatusInfo::Float, "17.14"});
        v.push_back({60, TStatusInfo::Float, "9139"});
        v.push_back({61, TStatusInfo::Float, "82452"});
        v.push_back({62, TStatusInfo::Float, "10429"});
        v.push_back({63, TStatusInfo::Float, "643"});
        v.push_back({64, TStatusInfo::Float, "2.2"});
        v.push_back({65, TStatusInfo::Float, "21.3"});
        v.push_back({66, TStatusInfo::Float, "36.5"});
        v.push_back({67, TStatusInfo::Float, "19.0"});
        v.push_back({88, TStatusInfo::Float, "101122"});
        return v;
    }();
    return list;
}

// Slots 23, 67 and 78 are missing here because setDemoValue reaches them through addresses of its
// own. It goes through the whole table for each write, so a group listed twice would set both
// slots.
const std::vector<GroupSlot>& groupTable()
{
    static const std::vector<GroupSlot> table = {
        {"0/0/8", 1},
        {"1/3/7", 2},
        {"0/0/3", 3},
        {"1/3/2", 4},
        {"1/3/17", 5},
        {"1/3/22", 6},
        {"1/3/27", 7},
        {"0/0/13", 8},
        {"0/1/2", 9},
        {"0/4/2", 10},
        {"0/3/2", 11},
        {"1/0/2", 12},
        {"0/2/2", 13},
        {"1/1/2", 14},
        {"1/1/7", 15},
        {"1/1/17", 16},
        {"1/2/2", 17},
        {"1/3/12", 68},
        {"1/2/7", 70},
        {"2/1/31", 18},
        {"0/4/5", 19},
        {"0/1/5", 20},
        {"0/4/7", 21},
        {"1/3/30", 22},
        {"1/2/0", 28},
        {"1/2/5", 29},
        {"0/3/0", 30},
        {"1/0/0", 31},
        {"0/0/1", 32},
        {"0/0/11", 33},
        {"0/0/6", 34},
        {"0/1/0", 35},
        {"1/1/15", 36},
        {"1/1/5", 37},
        {"1/1/0", 38},
        {"0/2/0", 39},
        {"0/4/0", 40},
        {"1/3/10", 41},
        {"1/3/5", 42},
        {"1/3/0", 43},
        {"1/3/15", 44},
        {"1/3/20", 45},
        {"1/3/25", 46},
        {"2/1/12", 58},
        {"0/5/0", 71},
        {"2/0/1", 72},
        {"2/1/0", 73},
        {"2/1/1", 74},
        {"0/0/16", 75},
        {"0/2/5", 76},
        {"5/0/1", 85},
        {"5/0/2", 86},
        {"5/0/3", 87},
    };
    return table;
}

QString demo3SceneValue(const QString& value)
{
    // Each test sees the result of the ones before it, as the device applies them in turn.
    QString v = value;
    // The order matters: 20 becomes 23 after the test for 23 has passed and so stays 23, but with
    // those two pairs swapped it would end as 77. A value that matches no pair is returned
    // unchanged.
    const std::pair<const char*, const char*> steps[]
        = {{"3", "47"}, {"2", "24"}, {"23", "77"}, {"20", "23"}, {"10", "54"}, {"12", "51"}};
    for (const auto& [from, to] : steps) {
        if (v == QLatin1String(from))
            v = QLatin1String(to);
    }
    return v;
}

} // namespace demodevice

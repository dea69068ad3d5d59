// The showcase device's scenes, commands, schedule parts and presence simulation: a controller's
// answers kept in memory, so the scenario editor and presence simulation run end to end.
#include "support/showcase.h"

#include <QRegularExpression>
#include <QStringList>

#include <memory>
#include <mutex>

namespace {

// The type and options are passed through to the replies as they stand; nothing here acts on them.
struct ShowcasePart {
    int id;
    const char* name;
    int type;
    int options;
};

// Parts of the switch fragment's pages by component id; a scenario part the simulation never
// offers.
const ShowcasePart kParts[] = {
    {1101, "Hall light", 0, 0},
    {1102, "Kitchen dimmer", 1, 0},
    {1103, "Living blinds", 0, 2},
    {1104, "Terrace light", 0, 0},
    {1105, "Evening", -1, 0},
};

// One scene as the controller keeps it: its enabled parts by id and value, its commands.
struct ShowcaseScene {
    int id = 0;
    QString name;
    // Component id and value. Being in the list is what makes a part enabled, so a part with value
    // 0 can still be enabled.
    QList<QPair<int, int>> parts;
    QStringList commands;
};

// What the request handlers share. They hold the mutex for as long as they use the fields or a
// pointer from scene().
struct SceneState {
    std::mutex mutex;
    // 9999 matches no entry of kParts, so a reader of the simulation meets an id without a known
    // part.
    QList<int> simulated {1102, 1101, 9999};
    int status = 2;
    QList<ShowcaseScene> scenes {
        {31, QStringLiteral("Hall & Stairs"), {{1101, 1}, {1102, 60}}, {QStringLiteral("501,70")}}};
    // Follows the built-in scene 31 and only ever grows, so a deleted scene's number is not given
    // out again.
    int nextId = 32;
    // Returns a pointer into the list, so changes through it are kept. It must not be used after
    // scenes are added or removed; null means there is no such id.
    ShowcaseScene* scene(int id)
    {
        for (ShowcaseScene& s : scenes)
            if (s.id == id)
                return &s;
        return nullptr;
    }
};

// The number after "key=" in a request body; 0 when there is none.
int bodyNumber(const QString& body, const char* key)
{
    const QRegularExpression re(QLatin1String(key) + QStringLiteral("=(-?\\d+)"));
    const auto m = re.match(body);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The ampersand has to go first. Replaced last, it would also hit the entities just made and turn
// "<" into "&amp;lt;".
QString escaped(QString s)
{
    return s.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"));
}

// Collects the ids in the order of the text, duplicates included; a text without ids gives an
// empty list.
QList<int> idsIn(const QString& text)
{
    QList<int> ids;
    static const QRegularExpression re(QStringLiteral("<id>(-?\\d+)</id>"));
    for (auto it = re.globalMatch(text); it.hasNext();)
        ids << it.next().captured(1).toInt();
    return ids;
}

// Writes one element per entry of kParts, in that order, with the state looked up in the enabled
// list. An enabled id that kParts lacks therefore produces nothing. For scene 31, part 1102 gets
// enabled 1 and ivalue 60, and part 1103 gets 0 and 0.
QString partElements(const char* tag, const QList<QPair<int, int>>& enabled, bool onlyEnabled)
{
    QString s;
    for (const ShowcasePart& p : kParts) {
        int value = 0;
        bool on = false;
        for (const auto& e : enabled)
            if (e.first == p.id) {
                on = true;
                value = e.second;
            }
        if (onlyEnabled && !on)
            continue;
        // The tag is the first argument and fills both places marked %1, the opening and the
        // closing one.
        s += QStringLiteral("<%1><id>%2</id><name>%3</name><type>%4</type><options>%5</options>"
                            "<enabled>%6</enabled><ivalue>%7</ivalue><fvalue>0</fvalue><rvalue>0</rvalue>"
                            "<gvalue>0</gvalue><bvalue>0</bvalue></%1>")
                 .arg(QLatin1String(tag))
                 .arg(p.id)
                 .arg(escaped(QString::fromLatin1(p.name)))
                 .arg(p.type)
                 .arg(p.options)
                 .arg(on ? 1 : 0)
                 .arg(value);
    }
    return s;
}

} // namespace

// Registers one answer per request path. The handlers that need the state share its ownership, so
// it lives on after this function returns, and a change made through one path shows in the next
// reply of another.
void InstallShowcaseScenes(TShowcaseDevice& device)
{
    auto state = std::make_shared<SceneState>();
    // Needs no lock: the reply is built from the constant kParts alone, with no part enabled.
    device.answerPath(QStringLiteral("/iphone/gschactions"), [state](const QString&) {
        return (QStringLiteral("<scheduleactions>") + partElements("action", {}, false)
            + QStringLiteral("</scheduleactions>"))
            .toUtf8();
    });
    device.answerPath(QStringLiteral("/iphone/gsimulation"), [state](const QString&) {
        std::lock_guard lock(state->mutex);
        QString s = QStringLiteral("<simulation><status>%1</status><ids>").arg(state->status);
        for (int id : state->simulated)
            s += QStringLiteral("<id>%1</id>").arg(id);
        return (s + QStringLiteral("</ids></simulation>")).toUtf8();
    });
    device.answerPath(QStringLiteral("/iphone/setsimulationstatus"), [state](const QString& body) {
        static const QRegularExpression re(QStringLiteral("status=(\\d+)"));
        const auto m = re.match(body);
        std::lock_guard lock(state->mutex);
        // A body without a status number leaves the old status in place and is still answered with
        // OK.
        if (m.hasMatch())
            state->status = m.captured(1).toInt();
        return QByteArray("OK");
    });
    device.answerPath(QStringLiteral("/iphone/ssimulation"), [state](const QString& body) {
        std::lock_guard lock(state->mutex);
        // The sent list replaces the old one as a whole, so a body without ids empties the
        // simulation.
        state->simulated = idsIn(body);
        return QByteArray("OK");
    });
    device.answerPath(QStringLiteral("/iphone/scenes"), [state](const QString&) {
        std::lock_guard lock(state->mutex);
        QString s = QStringLiteral("<scenes><allownewscenes/>");
        for (const ShowcaseScene& sc : state->scenes)
            s += QStringLiteral("<scene><id>%1</id><name>%2</name><candelete/></scene>")
                     .arg(sc.id)
                     .arg(escaped(sc.name));
        return (s + QStringLiteral("</scenes>")).toUtf8();
    });
    // A fixed reply that uses no state. Command 501 is the one the built-in scene refers to in
    // "501,70".
    device.answerPath(QStringLiteral("/iphone/gcommands"), [](const QString&) {
        // A group of one command, its commands nested in it as a controller sends them.
        return QByteArray("<COMMANDS><COMMAND><CID>50</CID><DESC>Audio</DESC><TYPE>1</TYPE><COMMANDS>"
                          "<COMMAND><CID>501</CID><DESC>Volume</DESC><TYPE>2</TYPE><MIN>0</MIN><MAX>100</MAX>"
                          "</COMMAND></COMMANDS></COMMAND></COMMANDS>");
    });
    device.answerPath(QStringLiteral("/iphone/gscene"), [state](const QString& body) {
        std::lock_guard lock(state->mutex);
        // A body without "sid=" gives 0, which no scene has because numbering starts at 31, so it
        // takes the same way out as an unknown id.
        const ShowcaseScene* sc = state->scene(bodyNumber(body, "sid"));
        if (!sc)
            return QByteArray("<scenedetail></scenedetail>");
        QString s = QStringLiteral("<scenedetail><id>%1</id><components>").arg(sc->id);
        // Parts that are off are listed as well, so the reply holds all that could be switched on
        // and not just what the scene uses.
        s += partElements("component", sc->parts, false);
        for (const QString& c : sc->commands)
            s += QStringLiteral("<command>%1</command>").arg(escaped(c));
        return (s + QStringLiteral("</components></scenedetail>")).toUtf8();
    });
    // A new, empty scene with a name of the controller's choosing.
    device.answerPath(QStringLiteral("/iphone/addscene"), [state](const QString&) {
        std::lock_guard lock(state->mutex);
        ShowcaseScene sc;
        // The first added scene gets 32 and the name "Scenario 32".
        sc.id = state->nextId++;
        sc.name = QStringLiteral("Scenario %1").arg(sc.id);
        // The list receives a copy; the local scene is still used for the reply below.
        state->scenes.append(sc);
        return QStringLiteral("<scenedetail><newscene><id>%1</id><name>%2</name></newscene></scenedetail>")
            .arg(sc.id)
            .arg(escaped(sc.name))
            .toUtf8();
    });
    device.answerPath(QStringLiteral("/iphone/renamescene"), [state](const QString& body) {
        // The name ends at the first line break, so fields on later lines do not become part of
        // it.
        static const QRegularExpression name(QStringLiteral("name=([^\\r\\n]*)"));
        std::lock_guard lock(state->mutex);
        if (ShowcaseScene* sc = state->scene(bodyNumber(body, "sid")))
            sc->name = name.match(body).captured(1);
        return QByteArray("OK");
    });
    device.answerPath(QStringLiteral("/iphone/deletescene"), [state](const QString& body) {
        std::lock_guard lock(state->mutex);
        const int id = bodyNumber(body, "sid");
        // An unknown id removes nothing and the answer is still OK.
        state->scenes.removeIf([id](const ShowcaseScene& sc) { return sc.id == id; });
        return QByteArray("OK");
    });
    device.answerPath(QStringLiteral("/iphone/sscene"), [state](const QString& body) {
        // The record's parts become the scene's enabled parts with their values.
        static const QRegularExpression sceneId(QStringLiteral("<scene>\\n<id>(-?\\d+)</id>"));
        // The tag and the id must be separated by exactly one newline. The lazy middle part runs
        // across lines and stops at the nearest ivalue, so each id is paired with the value that
        // follows it.
        static const QRegularExpression part(
            QStringLiteral("<component>\\n<id>(\\d+)</id>[\\s\\S]*?<ivalue>(-?\\d+)</ivalue>"));
        static const QRegularExpression command(QStringLiteral("<command>([^<]*)</command>"));
        std::lock_guard lock(state->mutex);
        // Without a match the captured text is empty and converts to 0, which finds no scene; the
        // request then changes nothing.
        ShowcaseScene* sc = state->scene(sceneId.match(body).captured(1).toInt());
        if (!sc)
            return QByteArray("OK");
        // Cleared before reading, so a part missing from the record ends up disabled. The commands
        // below are replaced in the same way.
        sc->parts.clear();
        for (auto it = part.globalMatch(body); it.hasNext();) {
            const auto m = it.next();
            sc->parts.append({m.captured(1).toInt(), m.captured(2).toInt()});
        }
        sc->commands.clear();
        for (auto it = command.globalMatch(body); it.hasNext();)
            sc->commands << it.next().captured(1);
        return QByteArray("OK");
    });
}

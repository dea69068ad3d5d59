#pragma once
// Readers of the controller's XML replies to the function windows' requests: scenes, one scene,
// the command tree, schedules, the parts a schedule may use, the alert log and the presence
// simulation. Each is a function from the reply text to a result; the controller object raises
// its event with the result. Numbers read the same whatever the user's locale.
#include "base/listitems.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The longest text a field of a reply keeps, in UTF-16 units; a longer one is cut (and counted).
// Far beyond anything a controller names, and still more than the windows' rows and labels can
// show: a hostile reply cannot make a window lay out megabytes of text.
inline constexpr qsizetype kMaxReplyNameChars = 256; // names, ids, colours, times
inline constexpr qsizetype kMaxReplyMessageChars = 4096; // alert-log messages
inline constexpr qsizetype kMaxReplyCommandChars = 4096; // commands, text values, choice lists
// A number field longer than this is no number.
inline constexpr qsizetype kMaxReplyNumberChars = 64;

// Every result carries error: empty when the reply was read, otherwise why it was rejected
// (not well-formed, a required element missing, a number that cannot be read). A rejected
// reply holds no items. The items belong to the result until a receiver moves them out.
struct TReplyRead {
    QString error;
    // Text fields cut to their longest.
    int textsCut = 0;
    bool ok() const { return error.isEmpty(); }
};

struct ScenesReply : TReplyRead {
    SceneItemList scenes;
    bool allownewscenes = false;
};

struct SceneReply : TReplyRead {
    enum class Outcome { None, SceneAdded, SceneItems };
    int sceneId = 0;
    bool newscene = false;
    int newsceneid = 0;
    QString newscenename;
    SceneItemList enabled;
    SceneItemList disabled;
    // Which event the reply raises: a "newscene" element wins; then a scene id other than 0.
    Outcome outcome() const
    {
        if (!ok())
            return Outcome::None;
        if (newscene)
            return Outcome::SceneAdded;
        return sceneId != 0 ? Outcome::SceneItems : Outcome::None;
    }
};

struct CommandsReply : TReplyRead {
    SceneItemList commands; // the top level; nested commands sit in their parent's subs
};

// The sunrise and sunset times carry over from one schedules reply to the next.
struct SunTimes {
    int sunrisetime = 0;
    int sunsettime = 0;
};

struct SchedulesReply : TReplyRead {
    SchedulerItemList schedules; // never empty when ok: a placeholder stands in
    bool sunabled = false;
    bool weeknday = false;
    bool addnotallowed = false;
    SunTimes sun; // to keep for the next reply (also after a rejected one: what was read)
};

struct PartsReply : TReplyRead {
    SceneItemList parts;
};

struct AlertLogReply : TReplyRead {
    AlertLogItemList alerts;
};

struct SimulationReply : TReplyRead {
    bool access = true;
    SceneItemList items;
    bool readonly = false;
    int status = 0;
};

ScenesReply parseScenesReply(const QByteArray& xml);
SceneReply parseSceneReply(const QByteArray& xml);
CommandsReply parseCommandsReply(const QByteArray& xml);
SchedulesReply parseSchedulesReply(const QByteArray& xml, SunTimes previous = {});
PartsReply parsePartsReply(const QByteArray& xml);
AlertLogReply parseAlertLogReply(const QByteArray& xml);
SimulationReply parseSimulationReply(const QByteArray& xml);

// Replies held as text (the demo device's documents) are read as their UTF-8 bytes.
inline ScenesReply parseScenesReply(const QString& xml)
{
    return parseScenesReply(xml.toUtf8());
}
inline SceneReply parseSceneReply(const QString& xml)
{
    return parseSceneReply(xml.toUtf8());
}
inline CommandsReply parseCommandsReply(const QString& xml)
{
    return parseCommandsReply(xml.toUtf8());
}
inline SchedulesReply parseSchedulesReply(const QString& xml, SunTimes previous = {})
{
    return parseSchedulesReply(xml.toUtf8(), previous);
}
inline PartsReply parsePartsReply(const QString& xml)
{
    return parsePartsReply(xml.toUtf8());
}
inline AlertLogReply parseAlertLogReply(const QString& xml)
{
    return parseAlertLogReply(xml.toUtf8());
}
inline SimulationReply parseSimulationReply(const QString& xml)
{
    return parseSimulationReply(xml.toUtf8());
}

// Decimal integer with an optional sign, blanks around it allowed; nullopt otherwise.
std::optional<int> ReadDecimalInt(const QString& text);

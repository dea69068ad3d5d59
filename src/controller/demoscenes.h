#pragma once
// The documents the demo device answers with and the text searches by which it stores what the
// editors save: pure functions, so they are tested without timers.
#include "controller/democontroller.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace demodevice {

// "&", "<" and ">" as entity references: names go into documents the reply parsers read.
QString xmlEscape(const QString& text);

// Decimal integer with an optional sign, blanks around it allowed.
std::optional<int> strictInt(const QString& text);

// The six demo scenes and the alarm-clock schedule as a fresh device has them; names pass through
// translate (empty: the names as they are).
std::vector<TSceneinfo> initialScenes(const TDemoController::Translator& translate);
std::vector<TScheduleinfo> initialSchedules(const TDemoController::Translator& translate);

QString scenesDocument(const std::vector<TSceneinfo>& scenes);
QString sceneDetailDocument(const TSceneinfo& scene);
QString commandsDocument();
// Renumbers the schedules by position (from 0) before writing them.
QString schedulesDocument(std::vector<TScheduleinfo>& schedules);
QString scheduleActionsDocument(const TSceneinfo& scene);

// The last scene with that number, or nullptr.
TSceneinfo* findScene(std::vector<TSceneinfo>& scenes, int sid);

// A scene record of the scenario editor: the listed parts become the enabled ones. False when the
// scene is unknown or a number is unreadable; the scene is then left as it was.
bool applySavedScene(std::vector<TSceneinfo>& scenes, const QString& data);
// A schedule record or delete record of the schedule editor. False when nothing changed.
bool applySavedSchedule(std::vector<TScheduleinfo>& schedules, const QString& data);

// The Unix-seconds shift that moves the recordings (made around 2013-05-10) to the present:
// localNow read as if it were UTC, cut to its day, plus 7 hours, minus 2013-05-10 03:30 UTC.
qint64 statsBaseShift(const QDateTime& localNow);

struct StatsSource {
    QString resource;
    int type = 10;
    qint64 shift = 0;
};
StatsSource statsSourceFor(int sid, qint64 baseShift);
// The reply text: the statistics header followed by the resource text.
QString statsDocument(int sid, const StatsSource& source, const QString& resourceText);

// Slots and their initial values, and the group address table of writes.
struct SlotInit {
    int slot;
    int type;
    const char* value;
};
const std::vector<SlotInit>& initialSlots();
struct GroupSlot {
    const char* group;
    int slot;
};
const std::vector<GroupSlot>& groupTable();
// The scene number a value written to a scene group stands for in demo 3.
QString demo3SceneValue(const QString& value);

} // namespace demodevice

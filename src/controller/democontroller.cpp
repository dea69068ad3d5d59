/*
 * Keeps the demo device's state in typed value slots plus lists of scenes and schedules, and plays
 * a controller's part on timers. A write goes from setDemoValue through setStatusValue into a
 * slot, which also queues a status line that firePushes hands to onStatusData once it is due. A
 * scene number takes the same path again through callScenes, one write per enabled part. Value
 * reads are answered at once, while scene, schedule and statistics documents are built when their
 * delay ends, so they show the state of that moment and not of the request.
 */
#include "controller/democontroller.h"

#include "base/builtin.h"
#include "base/clock.h"
#include "base/text.h"
#include "controller/demoscenes.h"

using namespace demodevice;

bool TStatusInfo::setValue(const QString& s)
{
    switch (t) {
    case Integer: {
        const auto v = strictInt(s);
        if (!v)
            return false;
        i = *v;
        return true;
    }
    case Float:
        f = float(ParseFloat(s));
        return true;
    default:
        return true;
    }
}

QString TStatusInfo::getValue(const QLocale& locale) const
{
    switch (t) {
    case Integer:
        return QString::number(i);
    case Float: {
        // The text comes with a dot and is then adapted: 2.5 reads as 2,5 where the locale uses a
        // comma.
        QString s = FloatToDotStr(double(f));
        const QString mark = locale.decimalPoint();
        if (mark != QLatin1String("."))
            s.replace(QLatin1Char('.'), mark);
        return s;
    }
    default:
        return {};
    }
}

namespace {

qint64 monotonicMs()
{
    return Clock().elapsedMs();
}

} // namespace

TDemoController::TDemoController(QObject* owner, Translator translate, ResourceLoader loader)
    : QObject(owner)
    , resources(std::move(loader))
{
    if (!resources)
        resources = [](const QString& name) { return BuiltinResource(name); };
    // initStatusValue queues no status line. setStatusValue could not be used here, as it reaches
    // pushTimer, which is created further down.
    for (const SlotInit& s : initialSlots())
        initStatusValue(s.slot, QString::fromLatin1(s.value), s.type);
    scenes = initialScenes(translate);
    schedules = initialSchedules(translate);
    stimer = std::make_unique<TzTimer>();
    stimer->setSingleShot(true);
    stimer->setInterval(StatsDelayMs);
    connect(stimer.get(), &TzTimer::timeout, this, &TDemoController::answerStats);
    pushTimer = std::make_unique<TzTimer>();
    pushTimer->setSingleShot(true);
    connect(pushTimer.get(), &TzTimer::timeout, this, &TDemoController::firePushes);
}

TDemoController::~TDemoController() = default;

// Reads name a slot by number, while writes name a group address: "5" reads slot 5, "1/3/2" is no
// integer and gives nullopt. A slot in range but without a type gives an empty text, not nullopt.
std::optional<QString> TDemoController::readValue(const QString& group) const
{
    const auto slot = strictInt(group);
    if (!slot || *slot < 0 || *slot >= SlotCount)
        return std::nullopt;
    return statusA[*slot].getValue(locale.value_or(QLocale()));
}

void TDemoController::getDemoValue(const QString& group, QObject* sender, int Tag, int Demo)
{
    Q_UNUSED(Demo);
    if (!sender)
        return;
    const std::optional<QString> value = readValue(group);
    if (value && onValueRead)
        onValueRead(sender, group, *value, Tag);
}

// First writes the slots tied to the group in groupTable, then handles the special addresses
// below, which are not in that table and act on several slots or start a scene.
void TDemoController::setDemoValue(
    const QString& value, const QString& group, const QString& eis, QObject* sender, int Demo)
{
    Q_UNUSED(eis);
    Q_UNUSED(sender);
    for (const GroupSlot& g : groupTable()) {
        if (group == QLatin1String(g.group))
            setStatusValue(g.slot, value);
    }

    auto setAll = [this](std::initializer_list<int> list, const char* v) {
        for (int s : list)
            setStatusValue(s, QString::fromLatin1(v));
    };
    // Slot 23 keeps the scene number last called. Text that is no integer leaves it alone and
    // starts nothing. In demo 3 a value of 3 is first turned into 47, so scene 47 runs.
    if (group == QLatin1String("3/1/0") || group == QLatin1String("0/0/0")) {
        const QString v = Demo == 3 ? demo3SceneValue(value) : value;
        if (setStatusValue(23, v))
            callScenes(statusA[23].i);
    }
    if (group == QLatin1String("4/0/4")) {
        setAll({2, 4, 5, 6, 7, 22, 41, 42, 43, 44, 45, 46, 68}, "0");
        setStatusValue(78, QStringLiteral("3"));
    }
    if (group == QLatin1String("4/0/5")) {
        setAll({1, 3, 8, 9, 20, 32, 33, 34, 35, 75}, "0");
        setStatusValue(78, QStringLiteral("3"));
    }
    if (group == QLatin1String("4/0/6"))
        setAll({14, 15, 16, 38}, "0");
    if (group == QLatin1String("4/0/8")) {
        setStatusValue(4, QStringLiteral("50"));
        setAll({2, 1, 3}, "30");
        setStatusValue(78, QStringLiteral("1"));
    }
    // The slots of 4/0/4, 4/0/5 and 4/0/6 together, plus 39, 31, 17, 70 and 71. A slot added to
    // one of those lists has to be added here too if this address is to go on covering them.
    if (group == QLatin1String("4/0/7")) {
        setAll({2, 4, 5, 6, 7, 22, 41, 42, 43, 44, 45, 46, 68, 1, 3, 8, 9, 20, 32, 33, 34, 35, 75, 14, 15, 16,
                   38, 39, 31, 17, 70, 71},
            "0");
        setStatusValue(78, QStringLiteral("3"));
    }
    if (group == QLatin1String("4/0/3")) {
        // Value 2 puts 2 in slot 78 and then 18.0 in slot 67, with a status line for both. An
        // integer outside 0 to 5 changes slot 78 alone.
        if (setStatusValue(78, value)) {
            static const char* const setPoints[] = {"19.0", "21.0", "18.0", "17.0", "12.0", "16.0"};
            for (int n = 0; n < 6; ++n) {
                if (value == QString::number(n))
                    setStatusValue(67, QString::fromLatin1(setPoints[n]));
            }
        }
    }
    if (group == QLatin1String("4/0/2"))
        setStatusValue(67, value);
}

bool TDemoController::setStatusValue(int slot, const QString& value)
{
    if (slot < 0 || slot >= SlotCount)
        return false;
    TStatusInfo& si = statusA[slot];
    if (si.t == TStatusInfo::None)
        return false;
    if (!si.setValue(value))
        return false;
    const char* kind = si.t == TStatusInfo::Integer ? " I " : " F ";
    // The line carries the text as it was given, not the stored number: writing 50 to float slot 4
    // queues "S 4 F 50". It is queued even when the value is the same as before.
    delayStatusData(
        QStringLiteral("S ") + QString::number(slot) + QLatin1String(kind) + value + QLatin1Char('\n'));
    return true;
}

void TDemoController::initStatusValue(int slot, const QString& value, int type)
{
    if (slot < 0 || slot >= SlotCount)
        return;
    // The type must be set first, because setValue chooses how to parse by it.
    statusA[slot].t = quint8(type);
    statusA[slot].setValue(value);
}

void TDemoController::delayStatusData(const QString& S)
{
    // One queue instead of a timer per line: every line still goes out 100 ms after its change,
    // and lines of one write keep their order.
    pushes.push_back({monotonicMs() + PushDelayMs, S});
    // A running timer is already set for an earlier line; firePushes starts it again for those
    // left over.
    if (!pushTimer->isActive())
        pushTimer->start(PushDelayMs);
}

void TDemoController::firePushes()
{
    while (!pushes.empty() && pushes.front().due <= monotonicMs()) {
        // Taken off the queue before the call, since the receiver may write to the device and so
        // append further lines.
        const QString text = pushes.front().text;
        pushes.pop_front();
        if (onStatusData)
            onStatusData(text);
    }
    if (!pushes.empty())
        pushTimer->start(int(std::max<qint64>(0, pushes.front().due - monotonicMs())));
}

void TDemoController::callScenes(int number)
{
    // Copies: a scene may not be changed under its own call.
    const std::vector<TSceneinfo> list = scenes;
    for (const TSceneinfo& s : list) {
        if (s.sid == number)
            s.callScenario(*this);
    }
}

// Creates the timer on first use and connects it just that once, as connecting on each request
// would send the answer several times. The handler passed with later calls is therefore ignored.
void TDemoController::startAnswer(std::unique_ptr<TzTimer>& t, int ms, void (TDemoController::*answer)())
{
    if (!t) {
        // On the program's clock, as the device's pushes: tests step through the delays.
        t = std::make_unique<TzTimer>();
        t->setSingleShot(true);
        connect(t.get(), &TzTimer::timeout, this, answer);
    }
    t->setInterval(ms);
    t->start();
}

void TDemoController::getScenarios(QObject* Sender)
{
    Q_UNUSED(Sender);
    startAnswer(sctimer, ScenesDelayMs, &TDemoController::returnScenarios);
}

void TDemoController::getScenario(int SceneID, QObject* Sender)
{
    Q_UNUSED(Sender);
    // Read when the timer fires, so of two quick requests the later scene is answered.
    sceneIDsave = SceneID;
    startAnswer(scdtimer, SceneDelayMs, &TDemoController::returnScenario);
}

void TDemoController::SaveScenario(const QString& data)
{
    applySavedScene(scenes, data);
}

void TDemoController::getCommands(QObject* sender)
{
    Q_UNUSED(sender);
    startAnswer(scctimer, CommandsDelayMs, &TDemoController::returnCommands);
}

void TDemoController::getSchedules(QObject* sender)
{
    Q_UNUSED(sender);
    startAnswer(schtimer, SchedulesDelayMs, &TDemoController::returnSchedules);
}

void TDemoController::getScheduleActions(QObject* sender)
{
    Q_UNUSED(sender);
    startAnswer(scptimer, ActionsDelayMs, &TDemoController::returnScheduleActions);
}

void TDemoController::saveSchedule(const QString& data)
{
    applySavedSchedule(schedules, data);
}

void TDemoController::returnScenarios()
{
    sctimer->stop();
    if (onScenesXML)
        onScenesXML(scenesDocument(scenes));
}

void TDemoController::returnScenario()
{
    scdtimer->stop();
    const TSceneinfo* s = findScene(scenes, sceneIDsave);
    // An unknown scene number gets no answer at all.
    if (s && onSceneXML)
        onSceneXML(sceneDetailDocument(*s));
}

void TDemoController::returnCommands()
{
    scctimer->stop();
    if (onCommandsXML)
        onCommandsXML(commandsDocument());
}

void TDemoController::returnSchedules()
{
    schtimer->stop();
    // Built even with no listener, because building it renumbers the stored schedules.
    const QString doc = schedulesDocument(schedules);
    if (onSchedulesXML)
        onSchedulesXML(doc);
}

void TDemoController::returnScheduleActions()
{
    scptimer->stop();
    // The first scene can stand for all, since init gives every scene the same slots.
    if (!scenes.empty() && onScheduleActionsXML)
        onScheduleActionsXML(scheduleActionsDocument(scenes.front()));
}

void TDemoController::getStats(int sid, QObject* Sender, int demo)
{
    // The QPointer becomes null if the sender is destroyed during the delay, and the answer is
    // then dropped.
    queueStats(sid, demo, [this, sender = QPointer<QObject>(Sender)](const std::optional<QString>& xml) {
        if (xml && sender && onStatistics)
            onStatistics(sender, *xml);
    });
}

void TDemoController::queueStats(
    int sid, int demo, std::function<void(const std::optional<QString>& xml)> reply)
{
    statRequests.push_back({sid, demo, std::move(reply)});
    if (!stimer->isActive())
        stimer->start();
}

void TDemoController::answerStats()
{
    while (!statRequests.empty()) {
        const TStatRequest r = statRequests.front();
        // Removed before it is answered, because the reply may queue another request; this loop
        // then answers that one too.
        statRequests.pop_front();
        getStatsTimed(r);
    }
    // A request queued from within a reply may have started the timer again, though the loop has
    // already served it.
    stimer->stop();
}

void TDemoController::getStatsTimed(const TStatRequest& r)
{
    // The local date and time are wanted here, as statsBaseShift counts from the local day.
    const StatsSource source
        = statsSourceFor(r.sid, statsBaseShift(QDateTime::fromMSecsSinceEpoch(Clock().wallMs())));
    const std::optional<QByteArray> data = resources(source.resource);
    if (!r.reply)
        return;
    if (!data)
        r.reply(std::nullopt);
    else
        r.reply(statsDocument(r.sid, source, QString::fromUtf8(*data)));
}

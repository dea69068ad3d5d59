#pragma once
// The simulated controller that answers reads, writes, scenes, schedules and statistics while a
// built-in demonstration runs. It knows nothing of requests: every answer leaves through one of
// the std::function outputs below, which its connector (democonnector.h) binds to the requests
// it answers.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TzTimer;
class TDemoController;

// One value slot of the demo device.
struct TStatusInfo {
    enum Type : quint8 { None = 0, Integer = 1, Float = 2 };
    quint8 t = None;
    qint32 i = 0;
    float f = 0;

    // Stores s by the slot's type; false (and nothing stored) when an integer slot gets text that
    // is no integer. A slot without type accepts and stores nothing.
    bool setValue(const QString& s);
    // Integer: decimal text; float: up to 15 significant digits with the locale's decimal mark and
    // no digit grouping; no type: empty.
    QString getValue(const QLocale& locale = QLocale()) const;
};

// One part of a demo scene: the slot it drives and the value it sets there.
struct TSceneInfoPart {
    int sid = 0;
    QString name;
    int stype = 0; // 0 on/off, 1 level
    int enabled = 0;
    int ival = 0;
    float fval = 0;
    void init(int isid, const QString& iname, int itype, int ien, int iival, float ifval);
};

struct TSceneinfo {
    int sid = 0;
    QString name;
    std::vector<TSceneInfoPart> parts;
    // Fills the scene of that number from the built-in table; names pass through translate.
    void init(int isid, const std::function<QString(const QString&)>& translate);
    // Sets the slot of every enabled part, in order, each with its own status push.
    void callScenario(TDemoController& device) const;
};

struct TScheduleinfo {
    int sid = 0;
    QString name;
    int enabled = 0;
    int enabledComp = 0;
    int enabledCompOpt = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    int wday = 0;
    int hour = 0;
    int minute = 0;
    int sceneID = 0;
    int compID = 0;
    int ival = 0;
    int rval = 0;
    int gval = 0;
    int bval = 0;
    float fval = 0;
};

struct TStatRequest {
    int sid = 0;
    int demo = 0;
    // The answer: the statistics document, or nothing when there is no recording for the id.
    std::function<void(const std::optional<QString>& xml)> reply;
};

class TDemoController : public QObject {
    Q_OBJECT
public:
    static constexpr int SlotCount = 101;
    static constexpr int PushDelayMs = 100;

    using Translator = std::function<QString(const QString&)>;
    using ResourceLoader = std::function<std::optional<QByteArray>(const QString& name)>;

    // translate: the translation of the scene and schedule names (empty: the names as they are);
    // resources: the built-in resource lookup (empty: the program's own resources).
    explicit TDemoController(
        QObject* owner = nullptr, Translator translate = {}, ResourceLoader resources = {});
    ~TDemoController() override;

    // Outputs. Each is called on the UI thread, only while bound.
    // A value read answered at once: the receiver routes it to the cell or photo page `sender`.
    std::function<void(QObject* sender, const QString& group, const QString& value, int tag)> onValueRead;
    // Status text pushed 100 ms after a change (TMivo.ProcessStatusDataDemo).
    std::function<void(const QString& status)> onStatusData;
    // Generated reply documents, to be handed to the reply parsers.
    std::function<void(const QString& xml)> onScenesXML; // parseScenesXML
    std::function<void(const QString& xml)> onSceneXML; // parseSceneXML
    std::function<void(const QString& xml)> onCommandsXML; // parseCommandsXML
    std::function<void(const QString& xml)> onSchedulesXML; // parseschedulersXML
    std::function<void(const QString& xml)> onScheduleActionsXML; // parsePartsXML
    // A statistics reply for the series that asked (TChartStatistics.parseXMLString).
    std::function<void(QObject* sender, const QString& xml)> onStatistics;

    // Seam for tests: the locale of float reads (unset: the user's locale at the time of the read).
    std::optional<QLocale> locale;

    // The value text of the slot a read names; nullopt when the group is no slot number.
    std::optional<QString> readValue(const QString& group) const;

    // Device operations (demo mode of the controller object's request builders).
    void getDemoValue(const QString& group, QObject* sender, int Tag, int Demo);
    void setDemoValue(
        const QString& value, const QString& group, const QString& eis, QObject* sender, int Demo);
    bool setStatusValue(int slot, const QString& value);
    void initStatusValue(int slot, const QString& value, int type);
    void delayStatusData(const QString& S);

    void getScenarios(QObject* Sender);
    void getScenario(int SceneID, QObject* Sender);
    void SaveScenario(const QString& data);
    void getCommands(QObject* sender);
    void getSchedules(QObject* sender);
    void getScheduleActions(QObject* sender);
    void saveSchedule(const QString& data);
    // Answers through onStatistics while Sender lives.
    void getStats(int sid, QObject* Sender, int demo);
    void queueStats(int sid, int demo, std::function<void(const std::optional<QString>& xml)> reply);

    // State, for the controller object and tests.
    const TStatusInfo& statusInfo(int slot) const { return statusA.at(slot); }
    const std::vector<TSceneinfo>& sceneList() const { return scenes; }
    const std::vector<TScheduleinfo>& scheduleList() const { return schedules; }
    int pendingPushes() const { return int(pushes.size()); }
    int pendingStatRequests() const { return int(statRequests.size()); }

    // Delays of the answers, in milliseconds.
    static constexpr int ScenesDelayMs = 500;
    static constexpr int SceneDelayMs = 300;
    static constexpr int CommandsDelayMs = 300;
    static constexpr int SchedulesDelayMs = 300;
    static constexpr int ActionsDelayMs = 300;
    static constexpr int StatsDelayMs = 100;

private:
    struct Push {
        qint64 due = 0;
        QString text;
    };

    void startAnswer(std::unique_ptr<TzTimer>& t, int ms, void (TDemoController::*answer)());
    void returnScenarios();
    void returnScenario();
    void returnCommands();
    void returnSchedules();
    void returnScheduleActions();
    void answerStats();
    void getStatsTimed(const TStatRequest& r);
    void firePushes();
    void callScenes(int number);

    std::array<TStatusInfo, SlotCount> statusA {};
    std::vector<TSceneinfo> scenes;
    std::vector<TScheduleinfo> schedules;
    std::deque<TStatRequest> statRequests;
    std::unique_ptr<TzTimer> stimer;
    std::unique_ptr<TzTimer> sctimer, scdtimer, scctimer, schtimer, scptimer;
    int sceneIDsave = 0;
    ResourceLoader resources;

    std::deque<Push> pushes;
    // On the program's clock, so tests move the demo device's pushes with their own time.
    std::unique_ptr<TzTimer> pushTimer;
};

#pragma once
// The one controller object: connection, requests and replies, accounts, settings file,
// numbered warnings and the calls to the maker's web service.
#include "base/clock.h"
#include "base/dialogs.h"
#include "base/log.h"
#include "base/request.h"
#include "base/types.h"
#include "controller/frontdoor.h"
#include "controller/replyparsers.h"
#include "controller/services.h"
#include "controller/warnings.h"
#include "link/connectorapi.h"
#include "model/nodebinding.h"
#include "model/statusbus.h"

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

class TDemoConnector;
class TDemoController;
class TImageInfo;
class TLocalImages;
class TzarvoAlerts;
class TzarvoPageComponent;
struct TzarvoFrameData;
class TMivo;
class TzarvoConnectorBase;
class TzarvoSettings;
class TzarvoLanguages;
class TzarvoTheme;

// One call to the maker's web service on its own thread. The result always arrives on the UI
// thread, failures included.
struct WebCallResult {
    bool ok = false; // completed with an HTTP status of 2xx
    int httpCode = 0; // HTTP status when one arrived
    bool bodyText = false;
    QString text; // the body when it is text
    QByteArray body; // the body as bytes
    QString contentType;
    QString error; // why it failed, in words
};

class IzarvoWebCall {
public:
    virtual ~IzarvoWebCall() = default;
    int sid = 0;
    // The address comes from the configuration: this machine's own and link-local addresses
    // are refused, except ownHosts (the controller's).
    bool configurationAddress = false;
    QStringList ownHosts;
    std::function<void(IzarvoWebCall* call, const WebCallResult& result)> onFinished;
    // method empty: POST with a body, GET without.
    virtual void start(const QString& url, const QByteArray& formBody, const QString& method) = 0;
    // Stops the call; its result is never reported.
    virtual void cancel() = 0;
};

using ConnectorFactory = std::function<std::unique_ptr<TzarvoConnectorBase>(QObject* owner)>;
using WebCallFactory = std::function<std::unique_ptr<IzarvoWebCall>(QObject* owner)>;
// The demo device's connector, given the account's link as the controller object holds it.
using DemoConnectorFactory
    = std::function<std::unique_ptr<TDemoConnector>(std::function<TzarvoConnectorBase*()> accountLink)>;
// Calls over the link's HTTPS component, going by config.
WebCallFactory DefaultWebCallFactory(const TLinkConfig& config);

// The controller object of the program: the link's connector and HTTPS calls, going by config.
std::unique_ptr<TMivo> MakeMivo(QObject* owner, const TzarvoDialogServices& ui, TzarvoLanguages& words,
    const TLinkConfig& config, TzarvoTheme& theme);

// A start-up message of the web service, read from its flat JSON form.
struct StartupMessage {
    QString title;
    QString message;
    QString buttonTitle;
    QString buttonLink;
};
std::optional<StartupMessage> ParseStartupMessage(const QString& body);
// Relay information reply "SU SD 1 12"; false when it has fewer than four parts.
bool ParseZCSInfo(const QString& body, TZCSRect& info);

// The connection status the status icon shows.
enum class TConnectionStatus {
    None = -1, // only for a moment, to force a redraw
    Idle = 1, // no usable account, or disconnected on request
    Connecting = 2,
    Lost = 3, // the race failed or the connection ended
    Connected = 4,
};

// The enumerator's name, for logs; "unknown" for a value that names none.
constexpr const char* name(TConnectionStatus s)
{
    switch (s) {
    case TConnectionStatus::None:
        return "None";
    case TConnectionStatus::Idle:
        return "Idle";
    case TConnectionStatus::Connecting:
        return "Connecting";
    case TConnectionStatus::Lost:
        return "Lost";
    case TConnectionStatus::Connected:
        return "Connected";
    }
    return "unknown";
}

// "host" or "host:port"; nullopt when the port is no number.
std::optional<std::pair<QString, int>> SplitHostPort(const QString& ht);

class TMivo : public QObject, public IzarvoController, private IzarvoRequestKeeper {
    Q_OBJECT
public:
    // ui: where its warnings and questions are shown; words: the languages its texts are in, which
    // its settings change; linkConfig: what the link goes by (the factories' connectors and calls
    // are made with it by whoever made the factories); theme: the look a configuration or the scale
    // factor sets. connectorFactory empty: no connector; demoFactory empty: the demo device.
    TMivo(QObject* owner, const TzarvoDialogServices& ui, TzarvoLanguages& words,
        const TLinkConfig& linkConfig, TzarvoTheme& theme, ConnectorFactory connectorFactory = {},
        WebCallFactory webCallFactory = {}, DemoConnectorFactory demoFactory = {});
    ~TMivo() override;

    // --- fields, in the order the rest of the program knows them ---
    std::vector<std::unique_ptr<IzarvoWebCall>> httpcalls;
    bool MultiSendStarted = false;
    QString MultiSendString;
    bool MultiGetStarted = false;
    QString MultiGetRequestString;
    bool connecting = false;
    bool connected = false;
    int demo = 0;
    bool OtherWarning = false, OtherWarning2 = false, OtherWarning3 = false, OtherWarning4 = false,
         OtherWarning5 = false, OtherWarning6 = false, UPSKStatusWarning3 = false, UPSKStatusWarning = false;
    TConnectionStatus currentStatus = TConnectionStatus::None;
    // Configuration tree, alert definitions and frame tree of the current account.
    std::unique_ptr<TzarvoPageComponent> basePage;
    std::unique_ptr<TzarvoAlerts> Alerts;
    std::unique_ptr<TzarvoFrameData> XMLstartFrame;
    std::unique_ptr<TzarvoConnectorBase> zarvoConnector;
    // Page interface of the current account; owned (see setLayout).
    IzarvoLayout* layout = nullptr;
    bool active = false;
    bool justActive = false;
    qint64 lastCertLoad = 0;

    // Address of the maker's support forum, ending the text of warning 22 (the link
    // configuration's, from ZARVO_SUPPORT_ADDRESS). Empty (none is known to this client): the
    // warning leaves out the sentence that would point to it.
    QString supportForumAddress;

    // Takes over the registry of the charts' statistics (asked to load again at a reconnect).
    void setStatisticsRegistry(std::unique_ptr<IzarvoStatisticsRegistry> registry);
    // Builds the page interface whenever the configuration changed; onLayoutChanged follows.
    TLayoutFactory layoutFactory;

    // --- events ---
    TSProc onLog;
    TNProc onLayoutChanged;
    TNProc onLoadProfileFailed;
    TNProc onUserAction;
    TIProc onGotoAccount;
    TIProc onGotoMenu;
    TNProc onHideLoadingForm;
    TNProc onShowLoadingForm;
    TNProc onAlert;
    // A configuration chose the design: the widget side restyles.
    TNProc onDesignChanged;
    // What comes back to the function windows.
    TzarvoFunctionResults functionResults_;
    TzarvoAccountResults accountResults_;
    TzarvoFirmwareResults firmwareResults_;

    // The demo device that answers while a demo runs (tests operate it).
    TDemoController* demoDevice() const;

    // The current account (never none once the settings were loaded).
    TzarvoSettings* currentAccount() const;

    // --- object, activation, connection ---
    void setActive(bool a);
    void onActiveTimer();
    void onReconnectTimer();
    void ResetWarnings();
    void Reconnect();
    void Disconnect();
    void setConnectionStatus(TConnectionStatus newStatus);
    void updateStatusIcon();
    void setStatusIconHeader(IzarvoStatusIconHeader* newSI);
    IzarvoStatusIconHeader* statusIconHeader() const;
    void ConnectionSucces(int SC, const QString& s);
    void ConnectionFailed(int EN, int SC, const QString& s);
    void ConnectionDisconnect(const QString& s);
    void ProcessStatusData(const QString& S);
    void ProcessStatusDataDemo(const QString& S);
    void UserAction();
    void GotoAccount(int i);
    void GotoPageNr(int i);
    void resetVisiblePageComponents();
    void resetVisEnToAppOpen();
    // What the nodes of the trees made for this object ask of it; a tree built by hand for it
    // takes it when made.
    IzarvoNodeBinding& nodeBinding() { return nodeBinding_; }
    // Takes the layout over (the previous one is freed); none frees the current one.
    void setLayout(IzarvoLayout* newLayout);
    void deleteLayout();
    // The page interface from the account's cache files; rebuilt on the trees in memory; after
    // a change of scale.
    void loadLayout();
    void recreateLayout();
    void rescaleLayout();
    void switchAccountFiles(int a, int b);
    void removeAccountFiles(int account);
    // Reads a profile configuration (the controller's, or a demo's with demo set); false when
    // the document could not be read.
    bool parseProfileXML(const QString& xml);
    // The image cache downloads through the controller object, which feeds it the configuration's
    // images and the finished downloads. The cache outlives this object.
    void bindImageCache(TLocalImages& cache);
    bool reconnectTimerActive() const;
    bool activeTimerRunning() const;

    // --- request builders ---
    void getValueForGroup(const QString& statusgroup, QObject* Sender, int Tag);
    // A read for a node of a configuration tree: Sender is its tree's object, node its id there.
    void getValueForNode(const QString& statusgroup, QObject* Sender, quint64 node, int Tag);
    void initMultiRequest();
    void doMultiRequest();
    void setValueForGroup(const QString& group, const QString& EIS, const QString& value, QObject* Sender);
    void setValueForCID(const QString& value, qint64 CID, int valuetype, QObject* Sender);
    void initMultiSend();
    void doMultiSend();
    void getPWRhtml(QObject* Sender, bool combinedfases, int phase, int chart);
    void getPWRjson(QObject* Sender, quint64 sid);
    void getPWRjsonForNode(QObject* Sender, quint64 node, quint64 sid);
    void execOnPWR(QObject* Sender, quint64 sid, const QString& command);
    void getAccessToken(QObject* Sender, const QString& tokentype, int comtype);
    void reloadConfigProxy(QObject* Sender);
    void getProfiles(QObject* Sender);
    void getAlertLog(QObject* Sender, qint64 SinceWhen);
    void SetDeviceToken();
    // With an access code the web service answers; without one the controller, at most
    // kMaxSnapshotFetches at once.
    void getSnapShot(int snapshot, int snapdevice, const QString& snapac, QObject* Sender);
    static constexpr int kMaxSnapshotFetches = 2;
    void getFirmwareInfo(QObject* Sender);
    void getFirmwareUpdate(QObject* Sender, bool onlystatus);
    void getScenes(QObject* Sender);
    void getScene(int sceneID, QObject* Sender);
    void learnScene(int sceneID);
    void deleteScene(int sceneID, QObject* Sender);
    void renameScene(int sceneID, const QString& newName, QObject* Sender);
    void addScene(QObject* Sender);
    void saveScene(const QString& scenedata, QObject* Sender);
    void previewComponents(const QString& compString, QObject* Sender);
    void PageOpened(int p);
    void getCommands(QObject* Sender);
    void getSchedulers(QObject* Sender);
    void getScheduleParts(QObject* Sender);
    void saveScheduler(const QString& schdata, QObject* Sender);
    void getSimulation(QObject* Sender);
    void saveSimulation(const QString& simudata, QObject* Sender);
    void setSimulationStatus(int nstatus, QObject* Sender);
    void getStatistics(int sid, QObject* Sender);
    void enableRemoteAccess();
    void disableRemoteAccess();
    // One image of the image cache: from its download address, else through the controller.
    void getLocalImage(TImageInfo* item);
    void getLocalImage(int profile, int imageID);
    void getSonosImage(const QString& urls, QObject* Sender);

    // --- reply dispatch and request lifetime ---
    void RequestSucces(TzarvoRequest* req);
    void RequestFailed(TzarvoRequest* req);
    void RemoveAllSenders(QObject* s);
    void RemoveAllRequests(TzarvoRequest* s);
    void FreeDelayed(TzarvoRequest* s);
    void cancelAllHTTPcalls();
    int outstandingCount() const;
    int completedCount() const;
    bool isOutstanding(TzarvoRequest* r) const;
    // The reads gathered for the next multi read.
    const std::vector<std::unique_ptr<TzarvoRequest>>& gatheredReads() const { return MultiGetRequests; }

    // --- the front door's own names for the fields above ---
    TzarvoFunctionResults& functionResults() override { return functionResults_; }
    TzarvoAccountResults& accountResults() override { return accountResults_; }
    TzarvoFirmwareResults& firmwareResults() override { return firmwareResults_; }
    bool multiRequestOpen() const override { return MultiGetStarted; }
    const TLinkConfig& linkConfig() const override { return linkConfig_; }
    int demoMode() const override { return demo; }
    LinkState linkState() const override;
    bool connectionIsLocal() const override;
    float pageScale() const override { return settings_.app.GSF; }
    int accountNr() const override { return settings_.accounts.current; }
    int accountCount() const override { return int(settings_.accounts.size()); }
    TzarvoAlerts* alerts() const override { return Alerts.get(); }
    TzarvoPageComponent* configurationTree() const override { return basePage.get(); }
    IzarvoLayout* currentLayout() const override { return layout; }
    TStatusBus* statusBus() override { return &statusBus_; }
    void GotoMenu(int i) override;
    void alertShown() override;
    bool saveDesign(int type, int scheme, bool autoDark) override;
    void setAlertSinceWhen(qint64 utcSeconds) override;
    void setAccountSN(const QString& sn, bool save) override;
    void setPageScale(float scale) override { settings_.app.GSF = scale; }

    // --- the settings record (mivoaccounts.cpp) ---
    const TzarvoAppSettings& appSettings() const override { return settings_.app; }
    void setAccountNr(int nr) override;
    // In place, for the program's own parts and tests: nothing changes with it (the language in
    // use, the pages) and nothing is written before saveSettings.
    TzarvoAppSettings& editAppSettings() { return settings_.app; }
    // Every account; whole accounts are put in place here (the settings window edits copies).
    const TzarvoAccountList& accountList() const { return settings_.accounts; }
    TzarvoAccountList& editAccountList() { return settings_.accounts; }
    // A function window of the configuration menu is open: the warnings of replies wait.
    void setConfigMenuOpen(bool open) { configMenuOpen_ = open; }
    bool configMenuOpen() const { return configMenuOpen_; }

    // --- what the settings window edits (mivoaccounts.cpp) ---
    std::optional<TzarvoAccountRecord> accountRecord(int nr) const override;
    void setConfigWindowOpen(bool open) override { configWindowOpen_ = open; }
    bool configWindowOpen() const override { return configWindowOpen_; }
    void saveAccountRecord(int nr, const TzarvoAccountRecord& r) override;
    int addAccount(const TzarvoAccountRecord& r) override;
    void swapAccounts(int a, int b) override;
    void removeAccount(int nr) override;
    bool checkAccountSettings(int account, const QString& UN, const QString& PW, const QString& SK,
        const QString& HT, bool useZCS, QObject* sender, int tag) override;
    void getZCSinfoFromServer(int account) override;
    TZCSRect zcsInfo() const override;
    void tryEnableZCS(int account) override;
    void getProfiles(int account, QObject* sender) override;
    TzarvoAppOptions appOptions() const override;
    void applyAppOptions(const TzarvoAppOptions& o) override;
    void setSetupPIN(const TzarvoPINChoice& pin) override;
    void saveSettings() override { saveSettings(settingsFilePath()); }

    // --- numbered warnings; answers whether a dialog was shown ---
    bool WarningNR(TWarningNr i, bool alwaysshow);
    // A reply refused for its size, with the reason; shares the once-only flag of the
    // connection warning it replaces.
    bool ReplyTooLargeWarning(bool configuration, const QString& why, bool alwaysshow);

    // --- settings file ---
    void loadSettings(const QString& fn);
    void saveSettings(const QString& fn);
    // The path the program uses: the per-user folder and "settings.zcf".
    static QString settingsFilePath();

    // --- web service, account check, certificate question ---
    void getWindowsMessageFromServer();
    void getFirmwareUpdateAV(const QString& SN, const QString& username, QObject* Sender);
    void getZCSinfoFromServer(const TzarvoSettings& msetting);
    void tryEnableZCS();
    // False when the port of HT is no number (nothing is sent). accountCert: the expected
    // fingerprint of the account being checked.
    bool checkAccountSettings(const QString& UN, const QString& PW, const QString& SK, const QString& HT,
        bool useZCS, QObject* Sender, int tag, const QString& accountCert);
    // Bound to the connector's certificate failure; returns at once.
    void getDeviceAppCert();
    void getDeviceAppCertSync();
    void getMVCSync();

private:
    // What the settings file holds.
    TzarvoSettingsRecord settings_;
    bool configWindowOpen_ = false;
    bool configMenuOpen_ = false;
    TStatusBus statusBus_;
    // The reply table's handlers reach the state the replies change.
    friend struct TReplyDispatch;
    // Its requests are told to forget themselves here as they are destroyed.
    void forgetRequest(TzarvoRequest* r) override { RemoveAllRequests(r); }

    void log(const QString& text);
    // The connection's state with its reason, logged once per change: a retry that fails the
    // same way every 2 s adds nothing, and its count is told with the next change.
    void logConnection(const QString& state, const QString& reason = QString());
    QString connectionReason(int EN, int SC) const;
    TLogOnChange connectionLog_;
    void bindConnector();
    void startActiveTimer();
    // Where requests go now: the demo device while a demo runs, else the account's link.
    TzarvoConnectorBase* transport();
    // Puts a new request on the outstanding list and hands it to the transport.
    TzarvoRequest* send(std::unique_ptr<TzarvoRequest> r, bool persistent, int side = 0);
    std::unique_ptr<TzarvoRequest> makeRequest(
        const QString& path, int ver, int subver, const QString& body, TReplyCode toDo, QObject* sender);
    QString md5Line() const;
    bool singleLine(std::initializer_list<QString> values, const char* op);
    void watchSender(QObject* s);
    void makeTwins(const QString& path, const QString& body, TReplyCode toDo, QObject* Sender);

    void dispatchSingleRead(TzarvoRequest* req);
    void dispatchMultiRead(TzarvoRequest* req);

    void createLayout();
    IzarvoWebCall* startWebCall(const QString& path, const QByteArray& body, const QString& method,
        std::function<void(IzarvoWebCall*, const WebCallResult&)> handler);
    // ownHosts: the address comes from the configuration and may name no local address but these.
    IzarvoWebCall* startWebCallTo(const QString& url, const QByteArray& body, const QString& method,
        std::function<void(IzarvoWebCall*, const WebCallResult&)> handler,
        const QStringList* ownHosts = nullptr);
    void finishWebCall(IzarvoWebCall* call);
    void releaseFinishedCallsLater();
    void FinishWindowsMessage(const WebCallResult& r);
    void runCertificateQuestion();
    bool checkAccount(TzarvoSettings* account, const QString& UN, const QString& PW, const QString& SK,
        const QString& HT, bool useZCS, QObject* Sender, int tag, const QString& accountCert);
    // Runs f with the connector serving account (one-shot requests read it as they start).
    void withConnectorAccount(TzarvoSettings* account, const std::function<void()>& f);

    IzarvoDialogs& dialogs_;
    IzarvoDesktop& desktop_;
    TzarvoLanguages& words_;
    const TLinkConfig linkConfig_;
    TzarvoTheme& theme_;
    ConnectorFactory connectorFactory_;
    WebCallFactory webCallFactory_;
    // Relay-service diagnosis of the last account asked about.
    TZCSRect zcsInfo_;
    std::unique_ptr<IzarvoStatisticsRegistry> statistics_;
    // None until bound: configurations then keep no images.
    TLocalImages* images_ = nullptr;
    std::unique_ptr<TDemoConnector> demoConnector_;
    void bindDemoConnector();
    // What the nodes of the trees this object makes ask of it.
    class TNodeBinding final : public IzarvoNodeBinding {
    public:
        explicit TNodeBinding(TMivo& m)
            : m_(m)
        {
        }
        int accountNr() const override;
        void getValueForGroup(const QString& id, QObject* sender, quint64 node, int tag) override;
        void getPWRjson(QObject* sender, quint64 node, qint64 id) override;
        void resetVisible() override;
        int designType() const override;

    private:
        TMivo& m_;
    };
    TNodeBinding nodeBinding_ {*this};
    TzTimer reconnecttimer_;
    std::unique_ptr<TzTimer> activetimer_;
    QPointer<QObject> statusHeaderObj_;
    IzarvoStatusIconHeader* statusHeader_ = nullptr;
    QPointer<QObject> layoutObj_;
    // Sunrise and sunset carry over from one schedules reply to the next.
    SunTimes sunTimes_;
    // Trees replaced by a parse while a layout built on them still shows them.
    std::vector<std::unique_ptr<TzarvoPageComponent>> retiredTrees_;
    std::vector<std::unique_ptr<TzarvoFrameData>> retiredFrames_;

    // Outstanding requests: owned here from their builder until they complete.
    mutable QMutex allrequestsLock_;
    std::unordered_set<TzarvoRequest*> allrequests_;
    // Completed requests, freed once 21 s old by a later completion.
    mutable QMutex allrequestsfreeLock_;
    std::deque<std::unique_ptr<TzarvoRequest>> allrequestsfree_;
    std::vector<std::unique_ptr<TzarvoRequest>> MultiGetRequests;
    // Twins whose other half succeeded: their failure is silent.
    std::unordered_set<TzarvoRequest*> settledTwins_;
    QSet<QObject*> watchedSenders_;
    TzarvoRequest* dispatching_ = nullptr;

    // Alert snapshots through the controller take a connection each: at most a few at once.
    // While they run, the newest wish of each asker waits (an older one is dropped: only the
    // last alert's picture is shown), and a wish for a snapshot already on its way is dropped.
    struct SnapshotWish {
        int snapshot = 0;
        int device = 0;
        bool hasSender = false;
        QPointer<QObject> sender;
    };
    std::deque<SnapshotWish> snapshotWishes_;
    void sendSnapshot(const SnapshotWish& w);
    void sendWaitingSnapshots();
    int snapshotsUnderWay() const;
    bool snapshotUnderWay(const SnapshotWish& w) const;

    std::vector<std::unique_ptr<IzarvoWebCall>> finishedCalls_;
    // Reports of web calls under way (a handler may be waiting in a dialog).
    int reportingCalls_ = 0;
    bool certQuestionQueued_ = false;
    // The settings file could not be read whole: kept aside before the first save.
    QString damagedSettingsFile_;
};

#pragma once
// The one door from the pages, cells, media views and function windows to the controller.
// Nothing above src/controller names TMivo: they are handed the roles below, which TMivo
// implements in the program and a small fake in tests.
#include "base/types.h"
#include "controller/results.h"
#include "controller/services.h"
#include "controller/settingsrecord.h"
#include "link/connectorapi.h"
#include "link/linkconfig.h"
#include "link/settings.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class TzarvoAlerts;
class TzarvoPageComponent;
class TzarvoSettings;
class TStatusBus;
class SceneListItem;
class SchedulerListItem;
class AlertLogItem;

// State of the link to the controller: the connector's own status.
using LinkState = TConnectorStatus;

// Relay-service diagnosis of one account, read by the settings window.
struct TZCSRect {
    bool zcsinfoUS = false;
    bool zcsinfoDS = false;
    bool zcsinfoDE = false;
    int zcsinfoDV = 1;
    bool zcsinfosuccess = false;
    bool zcsinfodone = false;
};

// One account as the settings window edits it: copied out, changed, saved back whole. Take a
// fresh copy right before changing it: the link may have changed the stored account meanwhile
// (an accepted certificate, a new app token).
struct TzarvoAccountRecord {
    QString Accountname;
    QString Username;
    QString Password;
    QString SharedKey;
    QString LocalHost;
    int LocalPort = 2199;
    QString RemoteHost;
    int RemotePort = 2199;
    bool useZCS = false;
    int Profile = 0;
    QList<TzarvoProfileItem> profiles;
    int preferedDesign = -2;
    qint64 AlertSinceWhen = 0;
    QString AppToken;
    QString appcert;
    int MVC = -1;
    int manMVC = -1;
};

// The PIN of the function windows and the windows that ask for it.
struct TzarvoPINChoice {
    QString SetupPIN;
    bool PINreqScene = false, PINreqScheduler = false, PINreqAlert = false, PINreqSimu = false,
         PINreqStyle = false, PINreqFirmwareUpdate = false, PINreqPWR = false;
    bool operator==(const TzarvoPINChoice&) const = default;
};

// The application options of the settings window: copied out, changed, applied whole.
struct TzarvoAppOptions {
    QString Lang;
    float GSF = 1.0f;
    bool autosnap = false, autohide = false, FSButtons = false;
    QString DeviceName;
    bool DeviceNameChanged = false;
    int introdone = 0;
    // Read only here: a PIN is set with setSetupPIN.
    TzarvoPINChoice pin;
    bool operator==(const TzarvoAppOptions&) const = default;
};

// Values of the installation: reads, writes and the media views' requests of one device. What
// cells, media views and pages use.
class IzarvoDeviceValues {
public:
    virtual ~IzarvoDeviceValues() = default;

    // --- device values ---
    // A read of a status group; the value comes back to sender's setValue (an empty group does
    // nothing).
    virtual void getValueForGroup(const QString& statusgroup, QObject* sender, int tag) = 0;
    virtual void initMultiRequest() = 0;
    virtual void doMultiRequest() = 0;
    virtual bool multiRequestOpen() const = 0;
    // A write to a bus group, or a controller command whose group is no bus address.
    virtual void setValueForGroup(
        const QString& group, const QString& eis, const QString& value, QObject* sender)
        = 0;
    // valuetype 1 integer, 2 float, 3 text.
    virtual void setValueForCID(const QString& value, qint64 cid, int valuetype, QObject* sender) = 0;
    virtual void initMultiSend() = 0;
    virtual void doMultiSend() = 0;
    // Every object that sends requests calls this before it is freed: replies to it are dropped.
    virtual void RemoveAllSenders(QObject* s) = 0;

    // --- integration requests of the media views ---
    virtual void getStatistics(int sid, QObject* sender) = 0;
    virtual void getSonosImage(const QString& urls, QObject* sender) = 0;
    virtual void getSnapShot(int snapshot, int snapdevice, const QString& snapac, QObject* sender) = 0;
    virtual void learnScene(int sceneID) = 0;
};

// What the function windows read and write on the controller: scenes, schedules, simulation,
// alert log, commands and live previews.
class IzarvoFunctionData {
public:
    virtual ~IzarvoFunctionData() = default;

    // --- function windows' requests; results through functionResults() ---
    virtual TzarvoFunctionResults& functionResults() = 0;
    virtual void getScenes(QObject* sender) = 0;
    virtual void getScene(int sceneID, QObject* sender) = 0;
    virtual void addScene(QObject* sender) = 0;
    virtual void renameScene(int sceneID, const QString& newName, QObject* sender) = 0;
    virtual void deleteScene(int sceneID, QObject* sender) = 0;
    virtual void saveScene(const QString& scenedata, QObject* sender) = 0;
    virtual void previewComponents(const QString& compString, QObject* sender) = 0;
    virtual void getCommands(QObject* sender) = 0;
    virtual void getSchedulers(QObject* sender) = 0;
    virtual void getScheduleParts(QObject* sender) = 0;
    virtual void saveScheduler(const QString& schdata, QObject* sender) = 0;
    virtual void getSimulation(QObject* sender) = 0;
    virtual void saveSimulation(const QString& simudata, QObject* sender) = 0;
    virtual void setSimulationStatus(int nstatus, QObject* sender) = 0;
    virtual void getAlertLog(QObject* sender, qint64 sinceWhen) = 0;
};

// The running session: link state, demo, the current account's trees, navigation, activity and
// the page interface's look.
class IzarvoSession {
public:
    virtual ~IzarvoSession() = default;

    // What the link goes by (the maker's addresses, time-outs, limits), for the calls and
    // connections the views make themselves.
    virtual const TLinkConfig& linkConfig() const = 0;

    // --- state the views read ---
    // Non-zero while a built-in demo runs (its number).
    virtual int demoMode() const = 0;
    virtual LinkState linkState() const = 0;
    // The connector's `local`: the last race was won by the account's local address (true
    // before any race).
    virtual bool connectionIsLocal() const = 0;
    // The page scale factor (GSF).
    virtual float pageScale() const = 0;
    virtual int accountNr() const = 0;
    virtual int accountCount() const = 0;
    // The current account; none before the settings were read.
    virtual const TzarvoSettings* currentAccount() const = 0;
    // Alert definitions and configuration tree of the current account; may be none.
    virtual TzarvoAlerts* alerts() const = 0;
    virtual TzarvoPageComponent* configurationTree() const = 0;
    // The page interface of the current account; may be none.
    virtual IzarvoLayout* currentLayout() const = 0;
    // Where pushed status goes to the pages and the alerts; none: no status arrives.
    virtual TStatusBus* statusBus() = 0;

    // --- user activity and navigation ---
    virtual void UserAction() = 0;
    // Negative numbers are the built-in demos.
    virtual void GotoAccount(int i) = 0;
    virtual void GotoMenu(int i) = 0;
    virtual void PageOpened(int p) = 0;
    // An alert was shown (raises the program's alert event).
    virtual void alertShown() = 0;

    // --- page interface and look ---
    virtual void setStatusIconHeader(IzarvoStatusIconHeader* header) = 0;
    virtual IzarvoStatusIconHeader* statusIconHeader() const = 0;
    virtual void updateStatusIcon() = 0;
    // Rebuilds the pages: from the trees in memory, or from the account's caches.
    virtual void recreateLayout() = 0;
    virtual void loadLayout() = 0;
    // Stores a design the user chose in the current account and writes the settings file;
    // false when there is no account to store it in.
    virtual bool saveDesign(int type, int scheme, bool autoDark) = 0;

    // Rebuilds the pages at the page scale in force.
    virtual void rescaleLayout() = 0;
    // The page scale (GSF) for pages built from now on.
    virtual void setPageScale(float scale) = 0;
};

// The accounts and the settings record as the settings, intro, alert log and firmware windows
// edit them.
class IzarvoAccounts {
public:
    virtual ~IzarvoAccounts() = default;

    // --- the settings record ---
    // What the settings file holds besides the accounts; changed by the calls below.
    virtual const TzarvoAppSettings& appSettings() const = 0;
    // The number of the current account; currentAccount() takes it within the list.
    virtual void setAccountNr(int nr) = 0;

    // --- accounts, as the settings window edits them ---
    // A copy of account nr; none outside the list.
    virtual std::optional<TzarvoAccountRecord> accountRecord(int nr) const = 0;
    // Stores a whole record into account nr (nothing outside the list).
    virtual void saveAccountRecord(int nr, const TzarvoAccountRecord& r) = 0;
    // Appends a new account made from r; its number.
    virtual int addAccount(const TzarvoAccountRecord& r) = 0;
    // The list order only (files: switchAccountFiles). The running account stays current
    // through any change of its number; when it is removed the first account becomes current.
    virtual void swapAccounts(int a, int b) = 0;
    virtual void removeAccount(int nr) = 0;
    // Swap or delete the cache files of account numbers.
    virtual void switchAccountFiles(int a, int b) = 0;
    virtual void removeAccountFiles(int nr) = 0;

    // A settings or design window is open: the running account's reconnects and certificate
    // questions wait until it closes.
    virtual void setConfigWindowOpen(bool open) = 0;
    virtual bool configWindowOpen() const = 0;

    // Results of the requests below.
    virtual TzarvoAccountResults& accountResults() = 0;

    // --- account check, relay diagnosis and profiles of one account (not only the current) ---
    // One-shot check of credentials at HT ("host" or "host:port"); the controller's certificate
    // is checked against what account knows; accountCheckResult reports. False when the port
    // of HT is no number (nothing is sent).
    virtual bool checkAccountSettings(int account, const QString& UN, const QString& PW, const QString& SK,
        const QString& HT, bool useZCS, QObject* sender, int tag)
        = 0;
    // Asks the web service about the relay state of account; zcsInfoDone reports, zcsInfo()
    // holds the answer.
    virtual void getZCSinfoFromServer(int account) = 0;
    virtual TZCSRect zcsInfo() const = 0;
    virtual void tryEnableZCS(int account) = 0;
    // The profile list of account over both of its paths; profilesLoaded reports.
    virtual void getProfiles(int account, QObject* sender) = 0;
    virtual void ResetWarnings() = 0;
    virtual void cancelAllHTTPcalls() = 0;
    // The profile list of the current account; profilesLoaded reports.
    virtual void getProfiles(QObject* sender) = 0;

    // --- application options ---
    virtual TzarvoAppOptions appOptions() const = 0;
    // Everything but the PIN; a new language is loaded (the code kept is the one in use).
    virtual void applyAppOptions(const TzarvoAppOptions& o) = 0;
    virtual void setSetupPIN(const TzarvoPINChoice& pin) = 0;
    // Writes the settings file.
    virtual void saveSettings() = 0;
    // Writes the settings file and registers the program with the controller under its device
    // name.
    virtual void SetDeviceToken() = 0;

    // --- what the alert log and firmware windows change ---
    // The alert log is shown from this moment on (UTC seconds): kept in the current account,
    // written with the settings file's next save; the controller is not told.
    virtual void setAlertSinceWhen(qint64 utcSeconds) = 0;
    // The controller's serial number, stored in the current account; save: the settings file is
    // written too.
    virtual void setAccountSN(const QString& sn, bool save) = 0;
};

// The controller's firmware and the energy manager.
class IzarvoFirmwareEnergy {
public:
    virtual ~IzarvoFirmwareEnergy() = default;

    // Results of the requests below.
    virtual TzarvoFirmwareResults& firmwareResults() = 0;

    // Firmware information, an update's start or a status read; answers: firmwareResult.
    virtual void getFirmwareInfo(QObject* sender) = 0;
    virtual void getFirmwareUpdate(QObject* sender, bool onlystatus) = 0;
    // The maker's web service: the newest firmware for a serial number (firmwareResult).
    virtual void getFirmwareUpdateAV(const QString& SN, const QString& username, QObject* sender) = 0;

    // --- the energy manager ---
    virtual void getPWRhtml(QObject* sender, bool combinedfases, int phase, int chart) = 0;
    virtual void getPWRjson(QObject* sender, quint64 sid) = 0;
    virtual void execOnPWR(QObject* sender, quint64 sid, const QString& command) = 0;
};

// Everything the controller offers; TMivo implements it, and objects take the roles they use.
class IzarvoController : public IzarvoDeviceValues,
                         public IzarvoFunctionData,
                         public IzarvoSession,
                         public IzarvoAccounts,
                         public IzarvoFirmwareEnergy {
public:
    ~IzarvoController() override = default;
};

// Sends an item's live preview (previewComponents); nothing for an item that previews nothing.
void PreviewSceneItem(IzarvoFunctionData& data, const SceneListItem& item, QObject* sender);

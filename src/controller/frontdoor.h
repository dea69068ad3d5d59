#pragma once
// The one door from the pages, cells, media views and function windows to the controller.
// Nothing above src/controller names TMivo: they call Controller(), which TMivo implements in
// the program and a small fake in tests. Without an installed controller every call goes to a
// door that does nothing, so a widget made in a test alone never needs a null check.
#include "base/types.h"
#include "controller/services.h"
#include "link/connectorapi.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QObject;
class TzarvoAlerts;
class TzarvoPageComponent;
class TzarvoSettings;
class SceneListItem;
class SchedulerListItem;
class AlertLogItem;

// State of the link to the controller: the connector's own status.
using LinkState = TConnectorStatus;

// Results of the function windows' requests. One handler each: the window that needs a result
// sets its handler when it opens and clears it when it closes.
struct TzarvoResultEvents {
    SLIBProc onScenesListLoaded;
    TISProc onSceneAdded;
    SDLProc onSceneItemsLoaded;
    SLIProc onCommandsLoaded;
    SLIProc onPartsItemsLoaded;
    SIMUProc onSimuItemsLoaded;
    SCLProc onSchedulersLoaded;
    ALProc onAlertsLoaded;
    SSSProc onSnapShotLoad;
    TSProc onProfilesLoaded;
    TFProc onAccountCheckResult;
    TNProc onZCSInfoDone;
};

class IzarvoController {
public:
    virtual ~IzarvoController() = default;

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
    virtual void getPWRhtml(QObject* sender, bool combinedfases, int phase, int chart) = 0;
    virtual void getPWRjson(QObject* sender, quint64 sid) = 0;
    virtual void execOnPWR(QObject* sender, quint64 sid, const QString& command) = 0;
    virtual void getSonosImage(const QString& urls, QObject* sender) = 0;
    virtual void getSnapShot(int snapshot, int snapdevice, const QString& snapac, QObject* sender) = 0;
    virtual void learnScene(int sceneID) = 0;

    // --- function windows' requests; results through resultEvents() ---
    virtual TzarvoResultEvents& resultEvents() = 0;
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
    virtual void getProfiles(QObject* sender) = 0;

    // --- state the views read ---
    // Non-zero while a built-in demo runs (its number).
    virtual int demoMode() const = 0;
    virtual LinkState linkState() const = 0;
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
};

// The installed controller, or the door that does nothing.
IzarvoController& Controller();
// The program installs TMivo at its creation, tests their fake; nullptr goes back to nothing.
void SetController(IzarvoController* c);
// True while a real controller (not the door that does nothing) is installed.
bool HasController();

#pragma once
// What comes back from the function windows' requests, as signals of the controller. A window
// connects while it waits for them, with itself as the context, so no connection outlives it.
// Lists are handed by reference: the first receiver may move the items out.
#include "base/types.h"

#include <QImage>
#include <QObject>
#include <QString>

// Scenes, schedules, simulation, the alert log and its snapshots.
class TzarvoFunctionResults : public QObject {
    Q_OBJECT
signals:
    void scenesListLoaded(SceneItemList& scenes, bool canAdd);
    void sceneAdded(int sceneId, const QString& name);
    // The controller made no new scene: the request failed, or its reply named none.
    void sceneAddRefused();
    void sceneItemsLoaded(int sceneId, SceneItemList& enabled, SceneItemList& disabled);
    void commandsLoaded(SceneItemList& commands);
    void partsItemsLoaded(SceneItemList& parts);
    void simuItemsLoaded(bool access, SceneItemList& items, bool readonly, int status);
    void schedulersLoaded(SchedulerItemList& schedules);
    void alertsLoaded(AlertLogItemList& alerts);
    // A snapshot asked for without a sender; a null image when it could not be read.
    void snapShotLoaded(int id, const QImage& image);
};

// The account check, the relay diagnosis, profile lists and the music service's token.
class TzarvoAccountResults : public QObject {
    Q_OBJECT
signals:
    void profilesLoaded(const QString& text);
    // why: the link's reason when the check failed.
    void accountCheckResult(int status, int tag, const QString& why);
    void zcsInfoDone();
    void sonosTokenReceived(const QString& token);
    void sonosTokenFailed(int code);
};

// The firmware update and the energy manager's window.
class TzarvoFirmwareResults : public QObject {
    Q_OBJECT
signals:
    // code: 1 version read, 2 the web service's newest version, 3 update status; negative a
    // failure of those.
    void firmwareResult(int code, int status, const QString& text);
    // For the request's sender; an empty text when the request failed.
    void energyPageLoaded(QObject* sender, const QString& html);
    void energyJsonLoaded(QObject* sender, const QString& json);
};

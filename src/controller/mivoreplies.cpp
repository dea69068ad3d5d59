// Reply dispatch by reply code, twin settlement and the lifetime of requests.
#include "base/dialoghooks.h"
#include "base/localimages.h"
#include "base/log.h"
#include "base/modulestate.h"
#include "controller/mivo.h"
#include "controller/replyparsers.h"
#include "link/connectorapi.h"
#include "model/pagecomponent.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QTimer>

namespace {

template <class T> T* as(QObject* o)
{
    return o ? dynamic_cast<T*>(o) : nullptr;
}

// Splits a reply at line feeds; a CR before the line feed is not part of the line.
template <class F> void forEachLine(const QString& text, F&& f)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = n;
        qsizetype len = end - start;
        if (len > 0 && text.at(start + len - 1) == QLatin1Char('\r'))
            --len;
        f(QStringView(text).mid(start, len));
        start = end + 1;
    }
}

} // namespace

void TMivo::RequestSucces(TzarvoRequest* req)
{
    if (!req)
        return;
    RemoveAllRequests(req);
    settledTwins_.erase(req);
    // Once one twin has an answer, the other's later failure says nothing; settled before any
    // warning, whose dialog may see the other fail.
    if (TzarvoRequest* twin = req->relatedRequest) {
        if (isOutstanding(twin)) {
            twin->doReturn = false;
            settledTwins_.insert(twin);
        }
    }
    const int sc = req->statusCode;
    if (sc == 202) {
        if (req->toDo != 2 && req->toDo != 51 && req->toDo != 52 && !inConfigMenu && req->doReturn
            && !justActive)
            WarningNR(3, false);
    } else if (sc == 203 || sc == 204) {
        if (!inConfigMenu && req->doReturn)
            WarningNR(sc == 203 ? 4 : 5, false);
    }
    if (req->simuPlayback && !inConfigMenu && req->doReturn)
        WarningNR(24, false);
    dispatching_ = req;
    handleReply(req);
    dispatching_ = nullptr;
    FreeDelayed(req);
}

void TMivo::handleReply(TzarvoRequest* req)
{
    const bool wanted = req->doReturn;
    QObject* sender = wanted ? req->sender : nullptr;
    const QString& text = req->requestResultString;
    switch (req->toDo) {
    case 1:
        if (wanted)
            dispatchSingleRead(req);
        break;
    case 2:
        OtherWarning = OtherWarning2 = OtherWarning3 = OtherWarning4 = OtherWarning5 = OtherWarning6 = false;
        RemoveAllSenders(nullptr);
        startActiveTimer();
        reconnecttimer_.start();
        parseProfileXML(text);
        break;
    case 3:
        if (events.onProfilesLoaded)
            events.onProfilesLoaded(text);
        break;
    case 5:
        if (wanted)
            dispatchMultiRead(req);
        break;
    case 6:
    case 7:
    case 9:
    case 10:
    case 15:
    case 17:
    case 24:
    case 30:
        applyReplyXML(req->toDo, text);
        break;
    case 12:
        if (events.onAccountCheckResult)
            events.onAccountCheckResult(req->statusCode, req->tag, QString());
        break;
    case 18:
        if (auto* st = as<IzarvoStatisticsReceiver>(sender))
            st->parseXMLString(text);
        break;
    case 19:
    case 20:
        if (wanted && onHideLoadingForm)
            onHideLoadingForm();
        break;
    case 38:
    case 39:
    case 40:
        if (wanted && FirmwareResultHook)
            FirmwareResultHook(req->toDo == 40 ? 1 : 3, req->statusCode, text);
        break;
    case 42:
        if (auto* web = as<IzarvoWebCellReceiver>(sender))
            web->PWRHTMLLoaded(text);
        else if (as<IzarvoFunctionWindow>(sender) && PWRPageHook)
            PWRPageHook(text);
        break;
    case 43:
        if (as<IzarvoFunctionWindow>(sender)) {
            if (PWRJSONHook)
                PWRJSONHook(text);
        } else if (auto* el = as<IzarvoPWRElementReceiver>(sender)) {
            el->setValue(req->snid, QString(), text, 0);
        } else if (auto* node = qobject_cast<TzarvoPageComponent*>(sender)) {
            node->setValue(text, QString(), 0);
        }
        break;
    case 44:
        if (as<IzarvoPhotoIconMarker>(sender))
            break;
        if (auto* el = as<IzarvoPWRElementReceiver>(sender))
            el->setValue(req->snid, QString(), text, 0);
        else if (auto* node = qobject_cast<TzarvoPageComponent*>(sender))
            node->setValue(text, QString(), 0);
        break;
    case 46:
        if (wanted && req->snid == QLatin1String("1") && SonosTokenHook)
            SonosTokenHook(text);
        break;
    case 51:
        if (TLocalImages* images = TLocalImages::instance())
            images->parseData(req->nid, req->requestData);
        if (layout)
            layout->RefreshImages();
        break;
    case 52:
        if (!wanted)
            break;
        if (req->sender) {
            if (auto* l = as<IzarvoLayout>(req->sender))
                l->snapshotsucces(req->nid, req->requestData);
        } else if (events.onSnapShotLoad) {
            QImage bmp = QImage::fromData(req->requestData);
            req->requestData.clear();
            events.onSnapShotLoad(req->nid, bmp);
        }
        break;
    case 55:
        if (auto* img = as<IzarvoImageReceiver>(sender))
            img->parseImage(req->requestData);
        break;
    default:
        break;
    }
}

void TMivo::dispatchSingleRead(TzarvoRequest* req)
{
    QObject* s = req->sender;
    auto* cell = as<IzarvoValueReceiver>(s);
    auto* photo = as<IzarvoStatusStringReceiver>(s);
    if (!cell && !photo)
        return;
    const QString& t = req->requestResultString;
    const qsizetype lf1 = t.indexOf(QLatin1Char('\n'));
    const QString line1 = lf1 < 0 ? t : t.left(lf1);
    QString line2;
    if (lf1 >= 0) {
        const qsizetype lf2 = t.indexOf(QLatin1Char('\n'), lf1 + 1);
        line2 = lf2 < 0 ? t.mid(lf1 + 1) : t.mid(lf1 + 1, lf2 - lf1);
    }
    if (line1.size() <= 12 || line2.size() <= 7)
        return;
    const QString group = line1.mid(12);
    const QString value = line2.mid(7, line2.size() - 8);
    if (cell)
        cell->setValue(group, QString(), value, req->tag);
    else
        photo->processStatusString(group, value, req->tag);
}

// One pass over the single reads to index them by id, one pass over the reply: the cost grows
// with the size of the reply, never with reads times lines.
void TMivo::dispatchMultiRead(TzarvoRequest* req)
{
    const auto& subs = req->subrequests;
    // Reads of one id are chained in their order: first[id] -> next[i] -> ... -> -1.
    QHash<QStringView, int> first;
    first.reserve(qsizetype(subs.size()));
    std::vector<int> next(subs.size(), -1);
    for (int i = int(subs.size()) - 1; i >= 0; --i) {
        if (!subs[size_t(i)]->sender)
            continue;
        auto it = first.find(QStringView(subs[size_t(i)]->snid));
        if (it == first.end()) {
            first.insert(QStringView(subs[size_t(i)]->snid), i);
        } else {
            next[size_t(i)] = *it;
            *it = i;
        }
    }
    if (first.isEmpty())
        return;
    QPointer<TSetValueListener> lastListener;
    const QString text = req->requestResultString;
    QStringView id;
    forEachLine(text, [&](QStringView line) {
        if (line.startsWith(QLatin1String("id:"))) {
            id = line.mid(4);
            return;
        }
        if (!line.startsWith(QLatin1String("value:")))
            return;
        const auto it = first.constFind(id);
        if (it != first.constEnd()) {
            const QString value = line.mid(7).toString();
            const QString idText = id.toString();
            for (int i = *it; i >= 0; i = next[size_t(i)]) {
                TzarvoRequest* sub = subs[size_t(i)].get();
                QObject* s = sub->sender; // a receiver may detach others while it runs
                if (!s)
                    continue;
                if (auto* node = qobject_cast<TzarvoPageComponent*>(s)) {
                    node->setValue(value, QString(), sub->tag);
                } else if (auto* cell = as<IzarvoValueReceiver>(s)) {
                    cell->setValue(idText, QString(), value, sub->tag);
                } else if (auto* l = qobject_cast<TSetValueListener*>(s)) {
                    if (l->setValue)
                        l->setValue(idText, QString(), value, sub->tag);
                    lastListener = l;
                } else if (auto* photo = as<IzarvoStatusStringReceiver>(s)) {
                    photo->processStatusString(idText, value, sub->tag);
                }
            }
        }
        id = QStringView();
    });
    if (lastListener && lastListener->allSet)
        lastListener->allSet();
}

void TMivo::RequestFailed(TzarvoRequest* req)
{
    if (!req)
        return;
    RemoveAllRequests(req);
    if (req->ErrorNr == kErrRequestHandedBack || settledTwins_.count(req)) {
        settledTwins_.erase(req);
        req->unlinkTwin();
        FreeDelayed(req);
        return;
    }
    failureAlways(req);
    if (req->toDo == 51 || req->toDo == 52 || req->toDo == 14) {
        FreeDelayed(req);
        return;
    }
    if (TzarvoRequest* twin = req->relatedRequest) {
        if (req->doReturn) {
            // The pair fails only when both have failed: the twin reports for both.
            if (req->ErrorNr == 110)
                twin->relatedStatusCode = req->statusCode;
            req->unlinkTwin();
            FreeDelayed(req);
            return;
        }
        req->unlinkTwin();
    } else {
        if (req->ErrorNr != 110 && req->relatedStatusCode > 0) {
            req->ErrorNr = 110;
            req->statusCode = req->relatedStatusCode;
        }
        if (req->doReturn && req->toDo != 12) {
            const bool forced = req->toDo == 2 || req->toDo == 3;
            if (req->ErrorNr == 110) {
                switch (req->statusCode) {
                case 401:
                    WarningNR(1, forced);
                    break;
                case 404:
                    if (req->toDo != 55)
                        WarningNR(6, forced);
                    break;
                case 406:
                case 407:
                    WarningNR(7, forced);
                    break;
                case 408:
                    WarningNR(10, false);
                    break;
                default:
                    break;
                }
            } else {
                WarningNR(2, forced);
            }
        }
        if (req->toDo == 2 && onLoadProfileFailed)
            onLoadProfileFailed();
    }
    failureAfterWarnings(req);
    FreeDelayed(req);
}

// Failure handling that runs for every failure, before the twin and warning steps.
void TMivo::failureAlways(TzarvoRequest* req)
{
    const bool wanted = req->doReturn;
    switch (req->toDo) {
    case 3:
        if (!req->relatedRequest && onHideLoadingForm)
            onHideLoadingForm();
        break;
    case 38:
    case 39:
    case 40:
        if (wanted && FirmwareResultHook)
            FirmwareResultHook(
                req->toDo == 40 ? -1 : (req->toDo == 38 ? -4 : -5), req->statusCode, QString());
        break;
    case 42:
        if (wanted && as<IzarvoFunctionWindow>(req->sender) && PWRPageHook)
            PWRPageHook(QString());
        break;
    case 43:
        if (wanted && as<IzarvoFunctionWindow>(req->sender) && PWRJSONHook)
            PWRJSONHook(QString());
        break;
    case 46:
        if (req->snid == QLatin1String("1") && SonosTokenFailedHook)
            SonosTokenFailedHook(req->statusCode);
        break;
    case 51:
        if (TLocalImages* images = TLocalImages::instance())
            images->tryLoadNextImage();
        break;
    case 52:
        if (!wanted)
            break;
        if (req->sender) {
            if (auto* l = as<IzarvoLayout>(req->sender))
                l->snapshotfailed(req->nid);
        } else if (events.onSnapShotLoad) {
            events.onSnapShotLoad(req->nid, QImage());
        }
        break;
    default:
        break;
    }
}

// Failure handling that runs after the warnings.
void TMivo::failureAfterWarnings(TzarvoRequest* req)
{
    const bool wanted = req->doReturn;
    switch (req->toDo) {
    case 12:
        if (events.onAccountCheckResult)
            events.onAccountCheckResult(req->statusCode, req->tag, QString());
        break;
    case 18:
        if (wanted && req->sender) {
            if (auto* st = as<IzarvoStatisticsReceiver>(req->sender))
                st->failedCon();
        }
        break;
    case 19:
    case 20:
        if (wanted) {
            if (onHideLoadingForm)
                onHideLoadingForm();
            WarningNR(req->toDo == 19 ? 8 : 9, true);
        }
        break;
    default:
        break;
    }
}

void TMivo::RemoveAllSenders(QObject* s)
{
    QMutexLocker lock(&allrequestsLock_);
    auto detach = [](TzarvoRequest* r) {
        r->sender = nullptr;
        r->doReturn = false;
    };
    for (TzarvoRequest* r : allrequests_) {
        if (s && r->sender == s) {
            detach(r);
        } else if (!r->subrequests.empty()) {
            for (const auto& sub : r->subrequests) {
                if (!s || sub->sender == s)
                    detach(sub.get());
            }
        }
        if (!s && r->sender)
            detach(r);
    }
    // The request whose reply is being delivered has left the list but still names senders.
    if (dispatching_) {
        for (const auto& sub : dispatching_->subrequests) {
            if (!s || sub->sender == s)
                detach(sub.get());
        }
        if (dispatching_->sender && (!s || dispatching_->sender == s))
            detach(dispatching_);
    }
    // Gathered reads not yet sent name their senders too.
    for (const auto& sub : MultiGetRequests) {
        if (!s || sub->sender == s)
            detach(sub.get());
    }
}

void TMivo::RemoveAllRequests(TzarvoRequest* s)
{
    if (!s)
        return;
    QMutexLocker lock(&allrequestsLock_);
    // Twins point at each other, so the one request that can name s is its own twin. Single
    // reads are owned by their multi read and leave it only when it is freed.
    if (TzarvoRequest* twin = s->relatedRequest) {
        if (twin->relatedRequest == s)
            twin->relatedRequest = nullptr;
    }
    allrequests_.erase(s);
}

void TMivo::FreeDelayed(TzarvoRequest* s)
{
    if (!s)
        return;
    // Its twin stopped pointing here when s left the outstanding list; now s lets go too, so
    // no completed request keeps a pointer to one that may be freed first.
    s->relatedRequest = nullptr;
    const qint64 now = nowMs();
    s->onTime = QDateTime::fromMSecsSinceEpoch(now, Qt::UTC);
    std::vector<std::unique_ptr<TzarvoRequest>> old;
    {
        QMutexLocker lock(&allrequestsfreeLock_);
        allrequestsfree_.emplace_back(s);
        for (auto it = allrequestsfree_.begin(); it != allrequestsfree_.end();) {
            if (!*it) {
                it = allrequestsfree_.erase(it);
            } else if ((now - (*it)->onTime.toMSecsSinceEpoch()) / 1000 >= 21) {
                old.push_back(std::move(*it));
                it = allrequestsfree_.erase(it);
            } else {
                ++it;
            }
        }
        // Freed under the completed list's lock; their destructors take the outstanding list's.
        for (auto& r : old) {
            settledTwins_.erase(r.get());
            r.reset();
        }
    }
}

void TMivo::cancelAllHTTPcalls()
{
    if (httpcalls.empty())
        return;
    // Cancelled calls never report; they are freed once the caller has returned.
    for (auto& c : httpcalls) {
        c->onFinished = nullptr;
        c->cancel();
        finishedCalls_.push_back(std::move(c));
    }
    httpcalls.clear();
    releaseFinishedCallsLater();
}

int TMivo::outstandingCount() const
{
    QMutexLocker lock(&allrequestsLock_);
    return int(allrequests_.size());
}

int TMivo::completedCount() const
{
    QMutexLocker lock(&allrequestsfreeLock_);
    return int(allrequestsfree_.size());
}

bool TMivo::isOutstanding(TzarvoRequest* r) const
{
    QMutexLocker lock(&allrequestsLock_);
    return allrequests_.count(r) > 0;
}

// The function windows' replies: the window that handles the event may move items out and keep
// them; without a handler, or for a rejected reply, nothing is raised. What is left is freed.
void TMivo::applyReplyXML(int toDo, const QString& xml)
{
    auto rejected = [this](const QString& error) {
        if (error.isEmpty())
            return false;
        log(QStringLiteral("Mivo.reply rejected: ") + error);
        return true;
    };
    switch (toDo) {
    case 6: {
        ScenesReply r = parseScenesReply(xml);
        if (rejected(r.error) || !events.onScenesListLoaded)
            return;
        events.onScenesListLoaded(r.scenes, r.allownewscenes);
        break;
    }
    case 7:
    case 24: {
        SceneReply r = parseSceneReply(xml);
        if (rejected(r.error))
            return;
        if (r.outcome() == SceneReply::Outcome::SceneAdded) {
            if (events.onSceneAdded)
                events.onSceneAdded(r.newsceneid, r.newscenename);
        } else if (r.outcome() == SceneReply::Outcome::SceneItems && events.onSceneItemsLoaded) {
            events.onSceneItemsLoaded(r.sceneId, r.enabled, r.disabled);
        }
        break;
    }
    case 17: {
        CommandsReply r = parseCommandsReply(xml);
        if (rejected(r.error) || !events.onCommandsLoaded)
            return;
        events.onCommandsLoaded(r.commands);
        break;
    }
    case 9: {
        SchedulesReply r = parseSchedulesReply(xml, sunTimes_);
        sunTimes_ = r.sun;
        sunabled = r.sunabled;
        weeknday = r.weeknday;
        addnotallowed = r.addnotallowed;
        if (rejected(r.error) || !events.onSchedulersLoaded)
            return;
        events.onSchedulersLoaded(r.schedules);
        break;
    }
    case 10: {
        PartsReply r = parsePartsReply(xml);
        if (rejected(r.error) || !events.onPartsItemsLoaded)
            return;
        events.onPartsItemsLoaded(r.parts);
        break;
    }
    case 15: {
        AlertLogReply r = parseAlertLogReply(xml);
        if (rejected(r.error) || !events.onAlertsLoaded)
            return;
        events.onAlertsLoaded(r.alerts);
        break;
    }
    case 30: {
        SimulationReply r = parseSimulationReply(xml);
        if (rejected(r.error) || !events.onSimuItemsLoaded)
            return;
        events.onSimuItemsLoaded(r.access, r.items, r.readonly, r.status);
        break;
    }
    default:
        break;
    }
}

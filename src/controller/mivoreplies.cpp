// Reply dispatch by reply code, twin settlement and the lifetime of requests.
#include "base/localimages.h"
#include "base/log.h"
#include "base/modulestate.h"
#include "controller/mivo.h"
#include "controller/replyparsers.h"
#include "controller/replytable.h"
#include "link/connectorapi.h"
#include "model/pagecomponent.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QScopeGuard>

namespace {

// Settles each request that has ended. RequestSucces and RequestFailed take it off the outstanding
// list, settle its twin, look up the row of its reply code and run that row's handlers, which
// parse the reply and pass it to a receiver or emit a signal. FreeDelayed comes last, because it
// empties the reply and takes ownership of the request. Receivers are plain pointers, so
// RemoveAllSenders has to cut them from waiting requests, from gathered reads and from the request
// being delivered before they go away.
template <class T> T* as(QObject* o)
{
    return o ? dynamic_cast<T*>(o) : nullptr;
}

// Splits a reply at line feeds; a CR before the line feed is not part of the line.
template <class F> void forEachLine(const QString& text, F&& f)
{
    // For "a\r\nb" the first line feed is at 2, the CR before it is cut and f gets "a", then "b".
    // An empty line in the middle is passed on as an empty view, but a line feed at the very end
    // adds no further line. The views point into text and hold only as long as it does.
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

// Raises an event when a handler is bound.
template <class Event, class... Args> void raise(const Event& event, Args&&... args)
{
    if (event)
        event(std::forward<Args>(args)...);
}

// An energy-manager reply for a consumer cell or a page node; false when the sender is neither.
bool toEnergyReceiver(const TzarvoRequest& r)
{
    // The result matters to EnergyJson, which falls back to its signal on false; EnergyCommand
    // ignores it, so an answer for any other sender is dropped there.
    if (auto* el = as<IzarvoPWRElementReceiver>(r.sender))
        el->setValue(r.snid, QString(), r.requestResultString, 0);
    else if (auto* node = TzarvoPageComponent::fromSender(r.sender, r.senderNode))
        node->setValue(r.requestResultString, QString(), 0);
    else
        return false;
    return true;
}

void hideLoadingForm(const TMivo& m)
{
    raise(m.onHideLoadingForm);
}

void hideWhenWanted(TMivo& m, TzarvoRequest& r)
{
    // doReturn is off once the sender was detached or the twin has answered; the form is then left
    // alone.
    if (r.doReturn)
        hideLoadingForm(m);
}

// The warning is a template argument, not a captured value, so each use is a plain function that
// fits into the constexpr table.
template <TWarningNr W> void remoteAccessFailed(TMivo& m, TzarvoRequest& r)
{
    if (!r.doReturn)
        return;
    hideLoadingForm(m);
    m.WarningNR(W, true);
}

} // namespace

// The table lives in a friend of the controller object: its handlers reach what the replies change.
struct TReplyDispatch {
    template <class Reply> static bool accepted(TMivo& m, TReplyCode code, const Reply& r)
    {
        // Works for every reply type that has error and textsCut. Cut texts are only logged and
        // the reply still counts; an error makes the caller drop it.
        if (r.error.isEmpty()) {
            if (r.textsCut > 0)
                m.log(QStringLiteral("Mivo.reply %1: %2 texts longer than a window shows were cut")
                          .arg(QLatin1String(name(code)))
                          .arg(r.textsCut));
            return true;
        }
        m.log(QStringLiteral("Mivo.reply %1 rejected: %2").arg(QLatin1String(name(code)), r.error));
        return false;
    }

    static void firmwareResult(TMivo& m, const TzarvoRequest& r, int code, const QString& text)
    {
        // The codes used in the table are positive for success and negative for failure: 3 or -4
        // for the start of an update, 3 or -5 for its status, 1 or -1 for the version.
        if (r.doReturn)
            emit m.firmwareResults_.firmwareResult(code, r.statusCode, text);
    }

    static void scene(TMivo& m, TReplyCode code, const QString& xml)
    {
        SceneReply r = parseSceneReply(xml);
        if (!accepted(m, code, r))
            return;
        // A reply that parses but is neither of the two outcomes is dropped without a signal;
        // newScene is stricter, because a window waits for its answer.
        if (r.outcome() == SceneReply::Outcome::SceneAdded)
            emit m.functionResults_.sceneAdded(r.newsceneid, r.newscenename);
        else if (r.outcome() == SceneReply::Outcome::SceneItems)
            emit m.functionResults_.sceneItemsLoaded(r.sceneId, r.enabled, r.disabled);
    }

    // A new scene is told only with its id; anything else is a refusal the window must hear of,
    // or it waits for the scene for ever.
    static void newScene(TMivo& m, TReplyCode code, const QString& xml)
    {
        // Each way out of this handler emits exactly one signal: refused for a reply that does not
        // parse, added for an id above 0, refused for the rest.
        SceneReply r = parseSceneReply(xml);
        if (!accepted(m, code, r)) {
            emit m.functionResults_.sceneAddRefused();
            return;
        }
        if (r.outcome() == SceneReply::Outcome::SceneAdded && r.newsceneid > 0) {
            emit m.functionResults_.sceneAdded(r.newsceneid, r.newscenename);
            return;
        }
        m.log(QStringLiteral("Mivo.addScene: the reply names no new scene"));
        emit m.functionResults_.sceneAddRefused();
    }

    static std::span<const TReplyRow> table()
    {
        using C = TReplyCode;
        using S = TFailureStep;
        using W = TFailureWarnings;
        // A field left out of a row keeps the default of TReplyRow. A row with nothing but its
        // code means the reply needs no handling beyond what RequestSucces does for every code.
        // The rows are static, so the span and the pointers handed out stay valid.
        static constexpr TReplyRow rows[] = {
            {.code = C::SimulationSet},
            {.code = C::SingleRead,
                .success =
                    [](TMivo& m, TzarvoRequest& r) {
                        if (r.doReturn)
                            m.dispatchSingleRead(&r);
                    }},
            {.code = C::Configuration,
                .success =
                    [](TMivo& m, TzarvoRequest& r) {
                        m.OtherWarning = m.OtherWarning2 = m.OtherWarning3 = m.OtherWarning4 = m.OtherWarning5
                            = m.OtherWarning6 = false;
                        // Detaches every receiver before the new configuration replaces the pages
                        // they belong to. It reaches r as well, through dispatching_, and clears
                        // its sender and doReturn; the reply text is untouched, so it can still be
                        // parsed below.
                        m.RemoveAllSenders(nullptr);
                        m.startActiveTimer();
                        m.reconnecttimer_.start();
                        m.parseProfileXML(r.requestResultString);
                    },
                .failure = [](TMivo& m, TzarvoRequest&) { raise(m.onLoadProfileFailed); },
                .failureStep = S::PairFailed,
                .warnings = W::Forced,
                .reloadOn202 = false},
            {.code = C::ProfileList,
                .success
                = [](TMivo& m,
                      TzarvoRequest& r) { emit m.accountResults_.profilesLoaded(r.requestResultString); },
                .failure =
                    [](TMivo& m, TzarvoRequest& r) {
                        // The first failure of a pair leaves the form to the other twin.
                        if (!r.relatedRequest)
                            hideLoadingForm(m);
                    },
                .failureStep = S::First,
                .warnings = W::Forced},
            {.code = C::ValueWrite},
            {.code = C::MultiRead,
                .success =
                    [](TMivo& m, TzarvoRequest& r) {
                        if (r.doReturn)
                            m.dispatchMultiRead(&r);
                    }},
            {.code = C::SceneList,
                .result =
                    [](TMivo& m, TReplyCode code, const QString& xml) {
                        ScenesReply r = parseScenesReply(xml);
                        if (accepted(m, code, r))
                            emit m.functionResults_.scenesListLoaded(r.scenes, r.allownewscenes);
                    }},
            {.code = C::SceneDetail, .result = scene},
            {.code = C::SceneSave},
            {.code = C::Schedules,
                .result =
                    [](TMivo& m, TReplyCode code, const QString& xml) {
                        SchedulesReply r = parseSchedulesReply(xml, m.sunTimes_);
                        // The known sun times go into the parser and its result is kept before the
                        // reply is judged, so a rejected reply updates them too.
                        m.sunTimes_ = r.sun;
                        if (accepted(m, code, r))
                            emit m.functionResults_.schedulersLoaded(r.schedules);
                    }},
            {.code = C::ScheduleActions,
                .result =
                    [](TMivo& m, TReplyCode code, const QString& xml) {
                        PartsReply r = parsePartsReply(xml);
                        if (accepted(m, code, r))
                            emit m.functionResults_.partsItemsLoaded(r.parts);
                    }},
            {.code = C::ScheduleSave},
            {.code = C::AccountCheck,
                .success =
                    [](TMivo& m, TzarvoRequest& r) {
                        // The tag given with the check comes back with its result, so the receiver
                        // can tell which check was answered. Neither outcome looks at doReturn.
                        emit m.accountResults_.accountCheckResult(r.statusCode, r.tag, QString());
                    },
                // The settings window tells why, as the link logged it.
                .failure =
                    [](TMivo& m, TzarvoRequest& r) {
                        emit m.accountResults_.accountCheckResult(r.statusCode, r.tag, r.errorText);
                    },
                .warnings = W::None},
            {.code = C::DeviceRegistration, .warnings = W::Silent},
            {.code = C::AlertLog,
                .result =
                    [](TMivo& m, TReplyCode code, const QString& xml) {
                        AlertLogReply r = parseAlertLogReply(xml);
                        if (accepted(m, code, r))
                            emit m.functionResults_.alertsLoaded(r.alerts);
                    }},
            {.code = C::CommandTree,
                .result =
                    [](TMivo& m, TReplyCode code, const QString& xml) {
                        CommandsReply r = parseCommandsReply(xml);
                        if (accepted(m, code, r))
                            emit m.functionResults_.commandsLoaded(r.commands);
                    }},
            {.code = C::Statistics,
                .success =
                    [](TMivo&, TzarvoRequest& r) {
                        if (auto* st = r.doReturn ? as<IzarvoStatisticsReceiver>(r.sender) : nullptr)
                            st->parseXMLString(r.requestResultString);
                    },
                .failure =
                    [](TMivo&, TzarvoRequest& r) {
                        if (auto* st = r.doReturn ? as<IzarvoStatisticsReceiver>(r.sender) : nullptr)
                            st->failedCon();
                    }},
            {.code = C::RemoteAccessOn,
                .success = hideWhenWanted,
                .failure = remoteAccessFailed<TWarningNr::RemoteAccessOnFailed>},
            {.code = C::RemoteAccessOff,
                .success = hideWhenWanted,
                .failure = remoteAccessFailed<TWarningNr::RemoteAccessOffFailed>},
            {.code = C::NewScene,
                .result = newScene,
                .failure = [](TMivo& m, TzarvoRequest&) { emit m.functionResults_.sceneAddRefused(); }},
            {.code = C::SceneDelete},
            {.code = C::SceneRename},
            {.code = C::PageOpened},
            {.code = C::PresenceSimulation,
                .result =
                    [](TMivo& m, TReplyCode code, const QString& xml) {
                        SimulationReply r = parseSimulationReply(xml);
                        if (accepted(m, code, r))
                            emit m.functionResults_.simuItemsLoaded(r.access, r.items, r.readonly, r.status);
                    }},
            {.code = C::SceneLearn},
            {.code = C::FirmwareUpdateStart,
                .success = [](TMivo& m, TzarvoRequest& r) { firmwareResult(m, r, 3, r.requestResultString); },
                .failure = [](TMivo& m, TzarvoRequest& r) { firmwareResult(m, r, -4, QString()); },
                .failureStep = S::First},
            {.code = C::FirmwareUpdateStatus,
                .success = [](TMivo& m, TzarvoRequest& r) { firmwareResult(m, r, 3, r.requestResultString); },
                .failure = [](TMivo& m, TzarvoRequest& r) { firmwareResult(m, r, -5, QString()); },
                .failureStep = S::First},
            {.code = C::FirmwareVersion,
                .success = [](TMivo& m, TzarvoRequest& r) { firmwareResult(m, r, 1, r.requestResultString); },
                .failure = [](TMivo& m, TzarvoRequest& r) { firmwareResult(m, r, -1, QString()); },
                .failureStep = S::First},
            {.code = C::EnergyChartPage,
                .success =
                    [](TMivo& m, TzarvoRequest& r) {
                        if (!r.doReturn)
                            return;
                        // A web cell takes the page directly. Any other sender, or none, is served
                        // by the signal, which carries the sender so that its listener can
                        // recognise its own request.
                        if (auto* web = as<IzarvoWebCellReceiver>(r.sender))
                            web->PWRHTMLLoaded(r.requestResultString);
                        else
                            emit m.firmwareResults_.energyPageLoaded(r.sender, r.requestResultString);
                    },
                .failure =
                    [](TMivo& m, TzarvoRequest& r) {
                        // An empty text in the signal stands for failure; a web cell is told
                        // nothing.
                        if (r.doReturn && !as<IzarvoWebCellReceiver>(r.sender))
                            emit m.firmwareResults_.energyPageLoaded(r.sender, QString());
                    },
                .failureStep = S::First},
            {.code = C::EnergyJson,
                .success =
                    [](TMivo& m, TzarvoRequest& r) {
                        // toEnergyReceiver has to be tried first: the signal is only for a reply
                        // that neither a consumer cell nor a page node took.
                        if (r.doReturn && !toEnergyReceiver(r))
                            emit m.firmwareResults_.energyJsonLoaded(r.sender, r.requestResultString);
                    },
                .failure =
                    [](TMivo& m, TzarvoRequest& r) {
                        if (r.doReturn && !as<IzarvoPWRElementReceiver>(r.sender))
                            emit m.firmwareResults_.energyJsonLoaded(r.sender, QString());
                    },
                .failureStep = S::First},
            {.code = C::EnergyCommand,
                .success =
                    [](TMivo&, TzarvoRequest& r) {
                        // A photo icon sends commands and wants no answer.
                        if (r.doReturn && !as<IzarvoPhotoIconMarker>(r.sender))
                            toEnergyReceiver(r);
                    }},
            {.code = C::AccessToken,
                .success =
                    [](TMivo& m, TzarvoRequest& r) {
                        // Only a request with snid "1" is announced. The failure below is told
                        // even when doReturn is off.
                        if (r.doReturn && r.snid == QLatin1String("1"))
                            emit m.accountResults_.sonosTokenReceived(r.requestResultString);
                    },
                .failure =
                    [](TMivo& m, TzarvoRequest& r) {
                        if (r.snid == QLatin1String("1"))
                            emit m.accountResults_.sonosTokenFailed(r.statusCode);
                    },
                .failureStep = S::First},
            {.code = C::ConfigImage,
                .success =
                    [](TMivo& m, TzarvoRequest& r) {
                        // nid carries the identifier of the image. These are the steps
                        // getLocalImage takes for an image with its own address: store the data,
                        // then refresh the pages, and after a failure go on to the next image.
                        if (m.images_)
                            m.images_->parseData(r.nid, r.requestData);
                        if (m.layout)
                            m.layout->RefreshImages();
                    },
                .failure =
                    [](TMivo& m, TzarvoRequest&) {
                        if (m.images_)
                            m.images_->tryLoadNextImage();
                    },
                .failureStep = S::First,
                .warnings = W::Silent,
                .reloadOn202 = false},
            {.code = C::AlertSnapshot,
                .success =
                    [](TMivo& m, TzarvoRequest& r) {
                        if (!r.doReturn)
                            return;
                        // With a sender the picture goes to that layout, and to nobody if the
                        // sender is no layout; without one it goes out by signal.
                        if (r.sender) {
                            if (auto* l = as<IzarvoLayout>(r.sender))
                                l->snapshotsucces(r.nid, r.requestData);
                        } else {
                            QImage bmp = QImage::fromData(r.requestData);
                            // The image has its own pixels by now, so the raw bytes are released
                            // before the slots run. Data that cannot be decoded gives a null
                            // QImage, the same value the failure handler below sends.
                            r.requestData.clear();
                            emit m.functionResults_.snapShotLoaded(r.nid, bmp);
                        }
                    },
                .failure =
                    [](TMivo& m, TzarvoRequest& r) {
                        if (!r.doReturn)
                            return;
                        if (r.sender) {
                            if (auto* l = as<IzarvoLayout>(r.sender))
                                l->snapshotfailed(r.nid);
                        } else {
                            emit m.functionResults_.snapShotLoaded(r.nid, QImage());
                        }
                    },
                .failureStep = S::First,
                .warnings = W::Silent,
                .reloadOn202 = false},
            {.code = C::AlbumArt,
                .success =
                    [](TMivo&, TzarvoRequest& r) {
                        if (auto* img = r.doReturn ? as<IzarvoImageReceiver>(r.sender) : nullptr)
                            img->parseImage(r.requestData);
                    },
                .warnings = W::NotFor404},
        };
        // One row per code of the list, in its order: a code added without its row stops here.
        static_assert(std::size(rows) == kReplyCodes.size());
        static_assert([] {
            for (std::size_t i = 0; i < kReplyCodes.size(); ++i)
                if (rows[i].code != kReplyCodes[i])
                    return false;
            return true;
        }());
        return rows;
    }
};

std::span<const TReplyRow> ReplyTable()
{
    return TReplyDispatch::table();
}

const TReplyRow* FindReplyRow(TReplyCode code)
{
    // Callers must allow for null. RequestSucces then treats status 202 as a changed configuration
    // and runs no handler, and RequestFailed uses the policy Shown.
    for (const TReplyRow& row : ReplyTable()) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

namespace {

// The warning of a failed request, as its row allows.
void failureWarning(TMivo& m, const TzarvoRequest& req, TFailureWarnings policy)
{
    if (policy == TFailureWarnings::None || policy == TFailureWarnings::Silent)
        return;
    // A reply that was too large has its own warning with the error text, so it is handled before
    // the general mapping from error and status to a warning.
    if (req.ErrorNr == kErrReplyTooLarge) {
        m.ReplyTooLargeWarning(
            req.toDo == TReplyCode::Configuration, req.errorText, policy == TFailureWarnings::Forced);
        return;
    }
    const std::optional<TWarningNr> w = RequestFailedWarning(req.ErrorNr, req.statusCode);
    // No value means this error calls for no warning. NotFor404 holds back only
    // ProfileNotSelected; other failures of such a request are still shown.
    if (!w || (*w == TWarningNr::ProfileNotSelected && policy == TFailureWarnings::NotFor404))
        return;
    m.WarningNR(*w, policy == TFailureWarnings::Forced);
}

} // namespace

void TMivo::RequestSucces(TzarvoRequest* req)
{
    if (!req)
        return;
    // Clears the twin's pointer to req but not req's pointer to the twin, which the settlement
    // below still needs.
    RemoveAllRequests(req);
    // A snapshot's connection is free: a waiting one goes out once this reply was handled.
    const auto next = qScopeGuard([this, code = req->toDo] {
        // The code is copied into the guard because the guard runs after FreeDelayed has taken req
        // over.
        if (code == TReplyCode::AlertSnapshot)
            sendWaitingSnapshots();
    });
    // If the twin answered first, req was noted here as settled. The note is spent now and must
    // not outlive the request, whose address a later one could get.
    settledTwins_.erase(req);
    // Once one twin has an answer, the other's later failure says nothing; settled before any
    // warning, whose dialog may see the other fail.
    if (TzarvoRequest* twin = req->relatedRequest) {
        // The twin is looked up by address before it is touched. Switching off doReturn silences a
        // later answer in handlers that test it, and the entry in settledTwins_ lets RequestFailed
        // end a later failure without warning or handler.
        if (isOutstanding(twin)) {
            twin->doReturn = false;
            settledTwins_.insert(twin);
        }
    }
    const TReplyRow* row = FindReplyRow(req->toDo);
    const int sc = req->statusCode;
    if (sc == 202) {
        // The status only adds a warning; the reply itself is still delivered below. A row with
        // reloadOn202 off, such as Configuration, does not raise the question, nor does a request
        // nobody waits for any more.
        if ((!row || row->reloadOn202) && !configMenuOpen_ && req->doReturn && !justActive)
            WarningNR(TWarningNr::ConfigurationChanged, false);
    } else if (sc == 203 || sc == 204) {
        if (!configMenuOpen_ && req->doReturn)
            WarningNR(sc == 203 ? TWarningNr::NoKnx : TWarningNr::NoEnOcean, false);
    }
    if (req->simuPlayback && !configMenuOpen_ && req->doReturn)
        WarningNR(TWarningNr::PresenceSimulationActive, false);
    // The request has left allrequests_, so this pointer is the only way RemoveAllSenders can
    // reach it when a handler destroys a receiver. It is cleared again before FreeDelayed takes
    // the request.
    dispatching_ = req;
    if (row && row->success)
        row->success(*this, *req);
    // No row sets both success and result. A result handler gets only the code and the text, so it
    // runs whether or not doReturn is still on.
    if (row && row->result)
        row->result(*this, req->toDo, req->requestResultString);
    dispatching_ = nullptr;
    FreeDelayed(req);
}

void TMivo::dispatchSingleRead(TzarvoRequest* req)
{
    QObject* s = req->sender;
    auto* cell = as<IzarvoValueReceiver>(s);
    auto* photo = as<IzarvoStatusStringReceiver>(s);
    // A window's reads come one by one where no multi read gathers them (a demo).
    auto* listener = qobject_cast<TSetValueListener*>(s);
    if (!cell && !photo && !(listener && listener->setValue))
        return;
    const QString& t = req->requestResultString;
    const qsizetype lf1 = t.indexOf(QLatin1Char('\n'));
    const QString line1 = lf1 < 0 ? t : t.left(lf1);
    QString line2;
    if (lf1 >= 0) {
        const qsizetype lf2 = t.indexOf(QLatin1Char('\n'), lf1 + 1);
        // Unlike line1, the second line keeps its line feed when another line follows; the cut of
        // the value below counts on that.
        line2 = lf2 < 0 ? t.mid(lf1 + 1) : t.mid(lf1 + 1, lf2 - lf1);
    }
    // The group starts at character 12 and the value at character 7, so shorter lines hold
    // neither. A second line of 8 characters, the prefix and the line feed, still passes and gives
    // an empty value.
    if (line1.size() <= 12 || line2.size() <= 7)
        return;
    const QString group = line1.mid(12);
    // For "value: 21.5" with its line feed the size is 12, so 4 characters are taken from position
    // 7: "21.5".
    const QString value = line2.mid(7, line2.size() - 8);
    if (cell)
        cell->setValue(group, QString(), value, req->tag);
    else if (photo)
        photo->processStatusString(group, value, req->tag);
    else
        listener->setValue(group, QString(), value, req->tag);
}

// One pass over the single reads to index them by id, one pass over the reply: the cost grows
// with the size of the reply, never with reads times lines.
void TMivo::dispatchMultiRead(TzarvoRequest* req)
{
    const auto& subs = req->subrequests;
    // Reads of one id are chained in their order: first[id] -> next[i] -> ... -> -1.
    QHash<QStringView, int> first;
    // The keys are views of each read's snid, so those strings must stay unchanged while the reply
    // is delivered.
    first.reserve(qsizetype(subs.size()));
    std::vector<int> next(subs.size(), -1);
    // Walks backwards so that each chain comes out in ascending order. With the ids A, B, A, read
    // 2 is entered for A, then 1 for B; at 0, next[0] becomes 2 and first[A] becomes 0, giving 0
    // -> 2 -> -1.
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
    // A QPointer, because the listener may be destroyed by a later receiver before its allSet is
    // due.
    QPointer<TSetValueListener> lastListener;
    // This copy shares the text and keeps it alive for id and the line views, even if a receiver
    // causes the request to change.
    const QString text = req->requestResultString;
    QStringView id;
    forEachLine(text, [&](QStringView line) {
        if (line.startsWith(QLatin1String("id:"))) {
            // "id: 1/2/3" gives "1/2/3" from position 4. The id is held until the next value line,
            // which belongs to it.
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
                // The order of these tests decides who gets the value when a sender fits more than
                // one kind: a page node comes first, then cell, listener and photo.
                if (auto* node = TzarvoPageComponent::fromSender(s, sub->senderNode)) {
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
        // An id serves one value line only, so a further value without an id line of its own is
        // not given to the same reads.
        id = QStringView();
    });
    // Told once, after the whole reply, and only to the last listener that was served.
    if (lastListener && lastListener->allSet)
        lastListener->allSet();
}

void TMivo::RequestFailed(TzarvoRequest* req)
{
    if (!req)
        return;
    RemoveAllRequests(req);
    // A guard, because this method has several early returns and the waiting snapshots must go out
    // after each of them.
    const auto next = qScopeGuard([this, code = req->toDo] {
        if (code == TReplyCode::AlertSnapshot)
            sendWaitingSnapshots();
    });
    // Either the request was handed back or its twin has already answered. It ends here before any
    // handler or warning can run.
    if (req->ErrorNr == kErrRequestHandedBack || settledTwins_.count(req)) {
        settledTwins_.erase(req);
        req->unlinkTwin();
        FreeDelayed(req);
        return;
    }
    const TReplyRow* row = FindReplyRow(req->toDo);
    const TFailureWarnings warnings = row ? row->warnings : TFailureWarnings::Shown;
    // A row names a single step for its failure handler. The calls below offer the steps in order,
    // and the handler runs only at the one that matches.
    auto ownStep = [&](TFailureStep step) {
        if (row && row->failure && row->failureStep == step)
            row->failure(*this, *req);
    };
    // Runs before the twins are considered, so with a pair it can run for each failing twin;
    // ProfileList checks relatedRequest for that reason.
    ownStep(TFailureStep::First);
    // A silent request also skips the hand-over to its twin and the two later steps, so a silent
    // row has to use First for its failure handler to run.
    if (warnings == TFailureWarnings::Silent) {
        FreeDelayed(req);
        return;
    }
    // RemoveAllRequests clears the pointer in the surviving twin, so a twin still named here means
    // that the other one has not finished yet.
    if (TzarvoRequest* twin = req->relatedRequest) {
        if (req->doReturn) {
            // The pair fails only when both have failed: the twin reports for both.
            if (req->ErrorNr == 110)
                twin->relatedStatusCode = req->statusCode;
            else if (req->ErrorNr == kErrReplyTooLarge)
                twin->relatedRefusal = req->errorText;
            req->unlinkTwin();
            FreeDelayed(req);
            return;
        }
        req->unlinkTwin();
    } else {
        // If the first twin failed with ErrorNr 110 and status 404 and this one with another
        // error, req becomes 110 with 404, and the warning is chosen from the status that was
        // received rather than from this side's error.
        if (req->ErrorNr != 110 && req->relatedStatusCode > 0) {
            req->ErrorNr = 110;
            req->statusCode = req->relatedStatusCode;
        } else if (req->ErrorNr != 110 && req->ErrorNr != kErrReplyTooLarge
            && !req->relatedRefusal.isEmpty()) {
            // The other side reached the controller: its reason is the one that tells.
            req->ErrorNr = kErrReplyTooLarge;
            req->errorText = req->relatedRefusal;
        }
        if (req->doReturn)
            failureWarning(*this, *req, warnings);
        // Runs even when the sender was detached and no warning was shown; what it sees in req are
        // the error and status merged above.
        ownStep(TFailureStep::PairFailed);
    }
    ownStep(TFailureStep::AfterWarnings);
    FreeDelayed(req);
}

void TMivo::RemoveAllSenders(QObject* s)
{
    // Null for s means every sender. Requests are detached, not removed: they stay outstanding,
    // and their replies are still settled when they come.
    QMutexLocker lock(&allrequestsLock_);
    auto detach = [](TzarvoRequest* r) {
        r->sender = nullptr;
        r->doReturn = false;
    };
    for (TzarvoRequest* r : allrequests_) {
        if (s && r->sender == s) {
            // The single reads need no visit here: with doReturn off on the multi read, its
            // handler does not deliver to them.
            detach(r);
        } else if (!r->subrequests.empty()) {
            for (const auto& sub : r->subrequests) {
                if (!s || sub->sender == s)
                    detach(sub.get());
            }
        }
        // Only for a call with null. A request that never had a sender keeps doReturn, so a
        // snapshot answered by signal still arrives.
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
    // Wishes have not been sent, so they are dropped instead of detached; those without a sender
    // stay.
    std::erase_if(
        snapshotWishes_, [s](const SnapshotWish& w) { return w.hasSender && (!s || w.sender == s); });
}

void TMivo::RemoveAllRequests(TzarvoRequest* s)
{
    if (!s)
        return;
    QMutexLocker lock(&allrequestsLock_);
    // Twins point at each other, so the one request that can name s is its own twin. Single
    // reads are owned by their multi read and leave it only when it is freed.
    if (TzarvoRequest* twin = s->relatedRequest) {
        // The twin may have been unlinked already, so its pointer is cleared only if it names s.
        if (twin->relatedRequest == s)
            twin->relatedRequest = nullptr;
    }
    // The list holds plain pointers and frees nothing. Until FreeDelayed takes s over, the caller
    // is responsible for it.
    allrequests_.erase(s);
}

void TMivo::FreeDelayed(TzarvoRequest* s)
{
    // Takes ownership of s, so it must be called once for each request and after the last use of
    // its reply. The request object itself stays valid for a while, for callers further up that
    // still hold the pointer.
    if (!s)
        return;
    // Its twin stopped pointing here when s left the outstanding list; now s lets go too, so
    // no completed request keeps a pointer to one that may be freed first.
    s->relatedRequest = nullptr;
    // What the reply brought was delivered: it is not kept for the request's last 21 s.
    s->requestResultString = QString();
    s->requestData = QByteArray();
    const qint64 now = Clock().wallMs();
    s->onTime = QDateTime::fromMSecsSinceEpoch(now, Qt::UTC);
    std::vector<std::unique_ptr<TzarvoRequest>> old;
    {
        // Lock order: this lock first, then the outstanding list's inside the destructors. Calling
        // FreeDelayed with allrequestsLock_ held would reverse it and risk a deadlock.
        QMutexLocker lock(&allrequestsfreeLock_);
        allrequestsfree_.emplace_back(s);
        for (auto it = allrequestsfree_.begin(); it != allrequestsfree_.end();) {
            const qint64 age = *it ? now - (*it)->onTime.toMSecsSinceEpoch() : 0;
            // The age is counted in whole seconds: 20999 ms gives 20 and stays, 21000 ms gives 21
            // and goes. There is no timer behind this; old requests leave only when another one
            // completes.
            if (!*it) {
                it = allrequestsfree_.erase(it);
            } else if (age / 1000 >= 21) {
                old.push_back(std::move(*it));
                it = allrequestsfree_.erase(it);
            } else if (age >= 0) {
                // Completed in order: the rest are younger. (One completed before the wall clock
                // was set back waits at most until this one goes.)
                break;
            } else {
                // A negative age means that the wall clock was set back after this request
                // completed. It is kept, and the search goes on behind it.
                ++it;
            }
        }
        // Freed under the completed list's lock; their destructors take the outstanding list's.
        for (auto& r : old) {
            // The note goes before the memory does, or a new request at the same address would be
            // taken for a settled twin and its failure swallowed.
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
        // The handler is removed before cancel, so a call that reports while being cancelled
        // reaches nobody. The object is only moved aside, since this method may be running inside
        // a handler of one of these calls.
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
    // May include requests past their 21 s, because only FreeDelayed clears them out.
    QMutexLocker lock(&allrequestsfreeLock_);
    return int(allrequestsfree_.size());
}

bool TMivo::isOutstanding(TzarvoRequest* r) const
{
    // Compares the address without reading through it, so the pointer may name a request that is
    // already freed.
    QMutexLocker lock(&allrequestsLock_);
    return allrequests_.count(r) > 0;
}

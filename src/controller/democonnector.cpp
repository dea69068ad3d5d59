/*
 * Answers controller requests from a built-in demo device instead of a network connection. routeOf
 * sorts each request by its path: to the device, on to the account link, or back to the sender
 * with an error. toDevice reads the text body and either answers at once or parks the request in a
 * waiting slot until a callback of the device delivers the text. Requests given to the device or
 * handed back here end in answer() or handBack(), which fill in the result and call the owner's
 * handler.
 */
#include "controller/democonnector.h"

#include "base/request.h"
#include "controller/demoscenes.h"

#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <utility>

namespace {

QString bodyOf(const TzarvoRequest& r)
{
    // Several parts are joined without a separator, so a line may run on from one part to the
    // next.
    return r.postbody.size() == 1 ? r.postbody.front() : r.postbody.join(QString());
}

// Calls f with each line of the body, without its line end.
template <class F> void forEachLine(const QString& body, F&& f)
{
    for (QStringView l : QStringView(body).tokenize(u'\n')) {
        // Lines may end in "\r\n"; without this the carriage return would become part of the last
        // value on the line.
        if (l.endsWith(u'\r'))
            l.chop(1);
        f(l);
    }
}

// The text after key on the first line that starts with it; null when there is none.
QString field(const QString& body, QLatin1String key)
{
    QString out;
    bool found = false;
    forEachLine(body, [&](QStringView l) {
        // The flag, not the text, tells that the key was found: an empty value on the first
        // matching line must not let a later line win.
        if (!found && l.startsWith(key)) {
            out = l.mid(key.size()).toString();
            found = true;
        }
    });
    return out;
}

// What a "/iphone/proxygeturlP" request asks the controller to run: its body's first line.
QString scriptOf(const QString& body)
{
    QString out;
    forEachLine(body, [&](QStringView l) {
        // Empty lines before the script name are passed over.
        if (out.isEmpty() && !l.isEmpty())
            out = l.toString();
    });
    return out;
}

} // namespace

TDemoConnector::TDemoConnector(
    AccountLink accountLink, TDemoController::Translator translate, TDemoController::ResourceLoader resources)
    : accountLink_(std::move(accountLink))
    , device_(nullptr, std::move(translate), std::move(resources))
{
    // The outer handler is looked up at each call, so it can be set or changed after construction.
    // The callbacks hold this, and the device that keeps them is a member of the same object.
    device_.onStatusData = [this](const QString& s) {
        if (onStatusData)
            onStatusData(s);
    };
    // Each kind of XML goes to the one request waiting in its slot; text that arrives with none
    // waiting is dropped.
    device_.onScenesXML = [this](const QString& xml) { answerWaiting(SceneList, xml); };
    device_.onSceneXML = [this](const QString& xml) { answerWaiting(SceneDetail, xml); };
    device_.onCommandsXML = [this](const QString& xml) { answerWaiting(Commands, xml); };
    device_.onSchedulesXML = [this](const QString& xml) { answerWaiting(Schedules, xml); };
    device_.onScheduleActionsXML = [this](const QString& xml) { answerWaiting(ScheduleActions, xml); };
}

// Requests still waiting belong to the controller object, which frees them.
TDemoConnector::~TDemoConnector() = default;

TDemoConnector::Route TDemoConnector::routeOf(const TzarvoRequest& r)
{
    struct PathRoute {
        const char* path;
        Route route;
    };
    // Paths are matched whole. A path marked Device also needs a branch in toDevice, or it ends in
    // the handBack at its end.
    static constexpr PathRoute paths[] = {
        {"/iphone/status", Route::Device},
        {"/iphone/send", Route::Device},
        {"/iphone/msend", Route::Device},
        {"/iphone/scenes", Route::Device},
        {"/iphone/gscene", Route::Device},
        {"/iphone/sscene", Route::Device},
        {"/iphone/gcommands", Route::Device},
        {"/iphone/gschedule", Route::Device},
        {"/iphone/gschactions", Route::Device},
        {"/iphone/sschedule", Route::Device},
        {"/iphone/gstatistic", Route::Device},
        {"/pwrcharts", Route::Account},
        {"/pwrjson", Route::Account},
        {"/pwrset", Route::Account},
        {"/acctoken", Route::Account},
        {"/iphone/proxysonosimage", Route::Account},
    };
    for (const PathRoute& p : paths) {
        if (r.postcom == QLatin1String(p.path))
            return p.route;
    }
    // The path alone does not decide here: only two scripts named in the body go to the account,
    // and other scripts are handed back.
    if (r.postcom == QLatin1String("/iphone/proxygeturlP")) {
        const QString script = scriptOf(bodyOf(r));
        if (script == QLatin1String("/iphone/getImage.php")
            || script == QLatin1String("/iphone/setDeviceToken.php"))
            return Route::Account;
    }
    return Route::HandedBack;
}

void TDemoConnector::RequestEx(TzarvoRequest* r, bool persistifconnected, int localremote)
{
    if (!r)
        return;
    switch (routeOf(*r)) {
    case Route::Device:
        toDevice(r);
        return;
    case Route::Account:
        // The link is asked for anew with each request, so it may come and go; without one the
        // sender gets an error instead of no reply.
        if (TzarvoConnectorBase* link = accountLink_ ? accountLink_() : nullptr)
            link->RequestEx(r, persistifconnected, localremote);
        else
            handBack(r);
        return;
    case Route::HandedBack:
        handBack(r);
        return;
    }
}

void TDemoConnector::RequestS(TzarvoRequest* r, const QString& host, int port, bool useZCS, const QString& un,
    const QString& pw, const QString& sk, const QString& iCert)
{
    if (TzarvoConnectorBase* link = accountLink_ ? accountLink_() : nullptr)
        link->RequestS(r, host, port, useZCS, un, pw, sk, iCert);
    else if (r)
        handBack(r);
}

void TDemoConnector::toDevice(TzarvoRequest* r)
{
    const QString& path = r->postcom;
    const QString body = bodyOf(*r);
    if (path == QLatin1String("/iphone/status")) {
        const QString id = field(body, QLatin1String("id="));
        const std::optional<QString> value = device_.readValue(id);
        // A value the device does not have is an error, not an empty answer.
        if (!value) {
            handBack(r);
            return;
        }
        // For the id "1/2/3" with the value "1" the text is the line "statusgroup:1/2/3" followed
        // by the line "value: 1".
        answer(r,
            QStringLiteral("statusgroup:") + id + QStringLiteral("\nvalue: ") + *value + QLatin1Char('\n'));
        return;
    }
    if (path == QLatin1String("/iphone/send") || path == QLatin1String("/iphone/msend")) {
        // Writes by group, one after the other; objects written by their id ("cid=") are no
        // part of a demo.
        QString group, eis;
        forEachLine(body, [&](QStringView l) {
            if (l.startsWith(QLatin1String("group="))) {
                group = l.mid(6).toString();
                // A new group starts without an eis, so the one of the previous write does not
                // carry over.
                eis.clear();
            } else if (l.startsWith(QLatin1String("eis="))) {
                eis = l.mid(4).toString();
            } else if (l.startsWith(QLatin1String("value=")) && !group.isEmpty()) {
                device_.setDemoValue(l.mid(6).toString(), group, eis, nullptr, demo);
                // Each group takes one value; another value line without a new group line is
                // ignored.
                group.clear();
            }
        });
        // The request succeeds with an empty text even if no line led to a write.
        answer(r, QString());
        return;
    }
    // What the editors save is stored at once; a controller answers without a text.
    struct Save {
        const char* path;
        void (TDemoController::*store)(const QString& data);
    };
    static constexpr Save saves[] = {
        {"/iphone/sscene", &TDemoController::SaveScenario},
        {"/iphone/sschedule", &TDemoController::saveSchedule},
    };
    for (const Save& s : saves) {
        if (path == QLatin1String(s.path)) {
            (device_.*s.store)(body);
            answer(r, QString());
            return;
        }
    }
    struct List {
        const char* path;
        Delayed kind;
        void (TDemoController::*ask)(QObject* sender);
    };
    static constexpr List lists[] = {
        {"/iphone/scenes", SceneList, &TDemoController::getScenarios},
        {"/iphone/gcommands", Commands, &TDemoController::getCommands},
        {"/iphone/gschedule", Schedules, &TDemoController::getSchedules},
        {"/iphone/gschactions", ScheduleActions, &TDemoController::getScheduleActions},
    };
    for (const List& l : lists) {
        if (path == QLatin1String(l.path)) {
            // Parked before the device is asked, so that the callback finds the request even if it
            // comes during the call.
            hold(l.kind, r);
            (device_.*l.ask)(nullptr);
            return;
        }
    }
    // The scene detail and the statistics name their item by number.
    const bool detail = path == QLatin1String("/iphone/gscene");
    if (detail || path == QLatin1String("/iphone/gstatistic")) {
        const std::optional<int> sid = demodevice::strictInt(field(body, QLatin1String("sid=")));
        if (!sid) {
            handBack(r);
        } else if (!detail) {
            // Statistics use no waiting slot: the callback carries its own request, so several can
            // be open at once without displacing each other.
            device_.queueStats(*sid, demo, [this, r](const std::optional<QString>& xml) {
                if (xml)
                    answer(r, *xml);
                else
                    handBack(r);
            });
        } else {
            hold(SceneDetail, r);
            device_.getScenario(*sid, nullptr);
            // The device keeps quiet about a scene it does not have: nothing will answer this one.
            const auto& scenes = device_.sceneList();
            if (std::none_of(
                    scenes.begin(), scenes.end(), [&](const TSceneinfo& s) { return s.sid == *sid; })) {
                // The slot is emptied before the request is handed back, so that a later scene
                // text cannot reach a request that is already finished.
                waiting_[SceneDetail] = nullptr;
                handBack(r);
            }
        }
        return;
    }
    handBack(r);
}

// The result is complete before the handler runs. The handler may dispose of the request, so
// callers do not touch it afterwards.
void TDemoConnector::answer(TzarvoRequest* r, const QString& text)
{
    r->statusCode = 200;
    r->requestResultString = text;
    if (onRequestSucces)
        onRequestSucces(r);
}

void TDemoConnector::handBack(TzarvoRequest* r)
{
    // Marks the failure as a request the demo does not serve, and the text names its path.
    r->ErrorNr = kErrRequestHandedBack;
    r->errorText = QStringLiteral("a demo has no answer to %1").arg(r->postcom);
    if (onRequestFailed)
        onRequestFailed(r);
}

// Each kind has one slot. A second request of the same kind takes it and the earlier one is handed
// back, so it does not wait for ever. The new one is stored first, so the slot is already up to
// date when the handler of the old one runs.
void TDemoConnector::hold(Delayed kind, TzarvoRequest* r)
{
    TzarvoRequest* before = std::exchange(waiting_[kind], r);
    if (before)
        handBack(before);
}

void TDemoConnector::answerWaiting(Delayed kind, const QString& text)
{
    // The slot is cleared before answering: a handler that at once asks for the same kind again
    // can then park its new request without this one being handed back.
    if (TzarvoRequest* r = std::exchange(waiting_[kind], nullptr))
        answer(r, text);
}

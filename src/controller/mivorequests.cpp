// The request builders: every call to the controller is made here.
#include "base/folders.h"
#include "base/languages.h"
#include "base/log.h"
#include "base/modulestate.h"
#include "base/text.h"
#include "controller/democonnector.h"
#include "controller/mivo.h"
#include "controller/mivointernal.h"
#include "link/connectorapi.h"
#include "link/settings.h"
#include "model/theme.h"

#include <QDateTime>
#include <QUrl>

using mivo::CRLF;

namespace {

// Percent-encodes the UTF-8 form of a value, so that it can sit between the & and = signs of a
// parameter line. A name such as "Hall & stairs" becomes "Hall%20%26%20stairs", and a line break
// becomes %0D or %0A, which is why encoded values need no singleLine check.
QString enc(const QString& v)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(v));
}

// Takes a signed 64-bit number, so both int and qint64 arguments fit. The quint64 ids go to
// QString::number directly instead, since the upper half of their range would turn negative here.
QString num(qint64 v)
{
    return QString::number(v);
}

} // namespace

// Builds the line that opens most request bodies. It reads the current account at each call, so a
// request carries the value of the account selected when it was built. With no account the line is
// still there, with nothing after "md5=".
QString TMivo::md5Line() const
{
    TzarvoSettings* acc = currentAccount();
    return QStringLiteral("md5=") + (acc ? acc->MD5 : QString()) + CRLF;
}

// A value that should fill one line of the body but holds a line break could add lines of its
// own to the request: such a request is not sent.
bool TMivo::singleLine(std::initializer_list<QString> values, const char* op)
{
    for (const QString& v : values) {
        // Either character alone is enough to refuse the value. An empty value passes.
        if (v.contains(QLatin1Char('\r')) || v.contains(QLatin1Char('\n'))) {
            // Logs the operation's name only; the refused value stays out of the log.
            log(QStringLiteral("Mivo.%1 refused: a line break in a value").arg(QLatin1String(op)));
            return false;
        }
    }
    return true;
}

// Makes sure one destroyed handler exists per sender, however many requests that sender makes. A
// null sender is ignored, so makeRequest can pass on whatever it was given.
void TMivo::watchSender(QObject* s)
{
    if (!s || watchedSenders_.contains(s))
        return;
    watchedSenders_.insert(s);
    // A sender that goes away without detaching itself must never get a reply.
    connect(s, &QObject::destroyed, this, [this, s] {
        // The address must leave the set: a later object allocated at the same address would
        // otherwise count as watched and get no handler. The object is already being destroyed
        // here, so s serves as an address and must not be used as the sender's own class.
        watchedSenders_.remove(s);
        RemoveAllSenders(s);
    });
}

// Fills in what all directly sent requests share and hands ownership to the caller. Callers add
// their extras (tag, senderNode, snid, nid, doReturn) before send, because send takes the
// ownership away.
std::unique_ptr<TzarvoRequest> TMivo::makeRequest(
    const QString& path, int ver, int subver, const QString& body, TReplyCode toDo, QObject* sender)
{
    auto r = std::make_unique<TzarvoRequest>();
    r->keeper = this;
    r->postcom = path;
    r->postver = ver;
    r->postsubver = subver;
    r->postbody = BodyTextList(body);
    r->onTime = QDateTime::fromMSecsSinceEpoch(Clock().wallMs(), Qt::UTC);
    r->sender = sender;
    r->toDo = toDo;
    // The default; builders that set doReturn to false do so after this call.
    r->doReturn = true;
    watchSender(sender);
    return r;
}

TzarvoConnectorBase* TMivo::transport()
{
    // A demo's device stands in for the controller: its requests never reach the link.
    if (demo != 0 && demoConnector_) {
        // Copied at each pick, so a switch to another demo takes effect with the next request. The
        // returned pointer is not owned by the caller and can be null when there is no connector.
        demoConnector_->demo = demo;
        return demoConnector_.get();
    }
    return zarvoConnector.get();
}

// Registers the request and passes it to the current connector. Side 1 or 2 selects RequestEx,
// where the persistent argument is not used; any other side goes through Request. Without a
// connector the request is destroyed on return and the result is null.
TzarvoRequest* TMivo::send(std::unique_ptr<TzarvoRequest> r, bool persistent, int side)
{
    TzarvoConnectorBase* to = transport();
    if (!to)
        return nullptr;
    TzarvoRequest* raw = r.release(); // owned by the outstanding list from here
    {
        // The request is listed before the connector sees it, so even an immediate reply finds it
        // registered. The inner scope releases the lock before the connector is called, so a
        // request answered within that call does not run under a lock held here.
        QMutexLocker lock(&allrequestsLock_);
        allrequests_.insert(raw);
    }
    if (side == 1 || side == 2)
        to->RequestEx(raw, false, side);
    else
        to->Request(raw, persistent);
    return raw;
}

void TMivo::getValueForGroup(const QString& statusgroup, QObject* Sender, int Tag)
{
    getValueForNode(statusgroup, Sender, 0, Tag);
}

// Reads one status group, either at once or as part of an open gathering. An empty group is
// dropped without a log line; the log names getValueForGroup for both entry points.
void TMivo::getValueForNode(const QString& statusgroup, QObject* Sender, quint64 node, int Tag)
{
    if (statusgroup.isEmpty() || !singleLine({statusgroup}, "getValueForGroup"))
        return;
    // While gathering, each read becomes a subrequest plus one "id=" line, added together so that
    // both lists keep the same order. The subrequest has no path or body and is not put on the
    // outstanding list by itself; it travels inside the request that doMultiRequest builds.
    if (MultiGetStarted) {
        auto sub = std::make_unique<TzarvoRequest>();
        sub->keeper = this;
        sub->snid = statusgroup;
        sub->sender = Sender;
        sub->senderNode = node;
        sub->tag = Tag;
        sub->toDo = TReplyCode::SingleRead;
        sub->doReturn = true;
        sub->onTime = QDateTime::fromMSecsSinceEpoch(Clock().wallMs(), Qt::UTC);
        // Subrequests bypass makeRequest, so their sender has to be watched here.
        watchSender(Sender);
        MultiGetRequests.push_back(std::move(sub));
        MultiGetRequestString += QStringLiteral("id=") + statusgroup + CRLF;
        return;
    }
    if (!transport())
        return;
    auto r = makeRequest(QStringLiteral("/iphone/status"), 2, -1,
        md5Line() + QStringLiteral("id=") + statusgroup + CRLF, TReplyCode::SingleRead, Sender);
    r->senderNode = node;
    r->tag = Tag;
    send(std::move(r), true);
}

// Opens a gathering of reads, to be closed with doMultiRequest. A second call while one is open
// changes nothing and keeps what was gathered; calls do not nest, so the first doMultiRequest
// closes it.
void TMivo::initMultiRequest()
{
    if (MultiGetStarted)
        return;
    // A device that answers every read at once has nothing to gather.
    if (TzarvoConnectorBase* to = transport(); to && !to->gathersReads())
        return;
    MultiGetStarted = true;
    MultiGetRequests.clear();
    MultiGetRequestString.clear();
}

// Sends the gathered reads as one request. Reads of "1/0/1" and "1/0/2" give the md5 line,
// "id=1/0/1", "id=1/0/2" and a closing "id=0".
void TMivo::doMultiRequest()
{
    if (!MultiGetStarted)
        return;
    // Cleared before the checks below, so the gathering also ends when nothing is sent, and later
    // reads go out directly again.
    MultiGetStarted = false;
    if (MultiGetRequestString.isEmpty() || !transport())
        return;
    auto r = makeRequest(QStringLiteral("/iphone/mstatus"), 2, -1,
        md5Line() + MultiGetRequestString + QStringLiteral("id=0") + CRLF, TReplyCode::MultiRead, nullptr);
    // The outer request has no sender; the senders, nodes and tags of the separate reads live on
    // in these subrequests.
    r->subrequests = std::move(MultiGetRequests);
    MultiGetRequests.clear();
    MultiGetRequestString.clear();
    send(std::move(r), true);
}

// Writes a value as three lines: group, eis and value. The same lines serve a single send and a
// gathered one; the caller's values are not encoded, so the line break check has to come first.
void TMivo::setValueForGroup(const QString& group, const QString& EIS, const QString& value, QObject* Sender)
{
    if (!singleLine({group, EIS, value}, "setValueForGroup"))
        return;
    const QString lines = QStringLiteral("group=") + group + CRLF + QStringLiteral("eis=") + EIS + CRLF
        + QStringLiteral("value=") + value + CRLF;
    if (MultiSendStarted) {
        // Only the text is kept: Sender plays no part in a gathered write, as doMultiSend sends
        // with a null sender.
        MultiSendString += lines;
        return;
    }
    if (!transport())
        return;
    send(
        makeRequest(QStringLiteral("/iphone/send"), 2, -1, md5Line() + lines, TReplyCode::ValueWrite, Sender),
        true);
}

// Writes a value by CID on a single line, with valuetype 1, 2 or 3 choosing the type letter i, f
// or s. For CID 40, valuetype 2 and value "21.5" the line is "cid=40,type=f,value=21.5". Such
// lines can share a gathering with those of setValueForGroup, in call order.
void TMivo::setValueForCID(const QString& value, qint64 CID, int valuetype, QObject* Sender)
{
    if (!singleLine({value}, "setValueForCID"))
        return;
    QString line;
    switch (valuetype) {
    case 1:
        line = QStringLiteral("cid=") + num(CID) + QStringLiteral(",type=i,value=") + value + CRLF;
        break;
    case 2:
        line = QStringLiteral("cid=") + num(CID) + QStringLiteral(",type=f,value=") + value + CRLF;
        break;
    case 3:
        line = QStringLiteral("cid=") + num(CID) + QStringLiteral(",type=s,value=") + value + CRLF;
        break;
    default:
        break;
    }
    if (MultiSendStarted) {
        MultiSendString += line;
        return;
    }
    if (!transport())
        return;
    send(makeRequest(QStringLiteral("/iphone/send"), 2, -1, md5Line() + line, TReplyCode::ValueWrite, Sender),
        true);
}

// Opens a gathering of writes. Unlike initMultiRequest it does not ask the connector, so writes
// are gathered for a demo's device too.
void TMivo::initMultiSend()
{
    if (MultiSendStarted)
        return;
    MultiSendStarted = true;
    MultiSendString.clear();
}

void TMivo::doMultiSend()
{
    if (!MultiSendStarted)
        return;
    MultiSendStarted = false;
    // The text is taken out and cleared before the connector check, so without a connector the
    // gathered writes are dropped and not carried into a later send.
    const QString lines = MultiSendString;
    MultiSendString.clear();
    if (!transport())
        return;
    send(makeRequest(QStringLiteral("/iphone/msend"), 2, -1, md5Line() + lines + QStringLiteral("END") + CRLF,
             TReplyCode::ValueWrite, nullptr),
        true);
}

void TMivo::getPWRhtml(QObject* Sender, bool combinedfases, int phase, int chart)
{
    if (!transport())
        return;
    // All settings share one comma-separated line: combined phases with phase 2 and chart 1 start
    // with "sum=1" and end with ",phase=2,chart=1".
    const QString body = md5Line() + QStringLiteral("sum=")
        + (combinedfases ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral(",lang=")
        + words_.text(QStringLiteral("langcode")) + QStringLiteral(",phase=") + num(phase)
        + QStringLiteral(",chart=") + num(chart) + CRLF;
    send(makeRequest(QStringLiteral("/pwrcharts"), 2, -1, body, TReplyCode::EnergyChartPage, Sender), false);
}

void TMivo::getPWRjson(QObject* Sender, quint64 sid)
{
    getPWRjsonForNode(Sender, 0, sid);
}

void TMivo::getPWRjsonForNode(QObject* Sender, quint64 node, quint64 sid)
{
    if (!transport())
        return;
    auto r = makeRequest(QStringLiteral("/pwrjson"), 2, -1,
        md5Line() + QStringLiteral("sid=") + QString::number(sid) + CRLF, TReplyCode::EnergyJson, Sender);
    r->senderNode = node;
    // Keeps the sid on the request, so it is still at hand when the reply comes.
    r->snid = QString::number(sid);
    // Only a read for a specific sid is sent as persistent; sid 0 is not.
    send(std::move(r), sid != 0);
}

void TMivo::execOnPWR(QObject* Sender, quint64 sid, const QString& command)
{
    if (!transport() || !singleLine({command}, "execOnPWR"))
        return;
    auto r = makeRequest(
        QStringLiteral("/pwrset"), 2, -1, md5Line() + command + CRLF, TReplyCode::EnergyCommand, Sender);
    // The sid is not part of the body, which holds just the command; it is kept only on the
    // request.
    r->snid = QString::number(sid);
    send(std::move(r), false);
}

void TMivo::getAccessToken(QObject* Sender, const QString& tokentype, int comtype)
{
    if (!transport() || !singleLine({tokentype}, "getAccessToken"))
        return;
    auto r = makeRequest(QStringLiteral("/acctoken"), 2, -1,
        md5Line() + QStringLiteral("tokentype=") + tokentype + CRLF, TReplyCode::AccessToken, Sender);
    // comtype is not sent to the controller; it stays on the request as text.
    r->snid = num(comtype);
    send(std::move(r), false);
}

// Sends the same request over side 1 and side 2 as a linked pair. Each twin is a full request of
// its own and is owned separately once sent.
void TMivo::makeTwins(const QString& path, const QString& body, TReplyCode toDo, QObject* Sender)
{
    if (!transport())
        return;
    auto first = makeRequest(path, 3, -1, body, toDo, Sender);
    auto second = makeRequest(path, 3, -1, body, toDo, Sender);
    // The link and the status codes must be set before the first send, since a reply to one twin
    // may depend on the other. The raw pointer stays valid through the later moves, as these pass
    // on ownership and not the object.
    first->linkTwin(second.get());
    first->relatedStatusCode = 0;
    second->relatedStatusCode = 0;
    send(std::move(first), false, 1);
    send(std::move(second), false, 2);
}

void TMivo::reloadConfigProxy(QObject* Sender)
{
    // These flags are reset even if no connector exists and nothing is sent.
    UPSKStatusWarning = false;
    UPSKStatusWarning3 = false;
    TzarvoSettings* acc = currentAccount();
    // Proxy bodies begin with an empty line where other requests have the md5 line. Without an
    // account the profile is sent as 0.
    const QString body = CRLF + QStringLiteral("/iphone/getconfigproxy.php?Profile=")
        + num(acc ? acc->Profile : 0) + QStringLiteral("&DevType=Desktop&appv=3&DeviceToken=")
        + enc(GetInstallID()) + CRLF + CRLF;
    makeTwins(QStringLiteral("/iphone/proxygeturl"), body, TReplyCode::Configuration, Sender);
}

void TMivo::getProfiles(QObject* Sender)
{
    UPSKStatusWarning = false;
    UPSKStatusWarning3 = false;
    OtherWarning = OtherWarning2 = OtherWarning3 = OtherWarning4 = OtherWarning5 = OtherWarning6 = false;
    makeTwins(QStringLiteral("/iphone/proxygeturl"),
        CRLF + QStringLiteral("/iphone/getprofilesproxy.php") + CRLF + CRLF, TReplyCode::ProfileList, Sender);
}

void TMivo::getAlertLog(QObject* Sender, qint64 SinceWhen)
{
    if (!transport())
        return;
    TzarvoSettings* acc = currentAccount();
    // Here the parameters stand on their own line after the script path, while reloadConfigProxy
    // joins them to the path with a question mark.
    const QString body = CRLF + QStringLiteral("/iphone/getalertlog.php") + CRLF + QStringLiteral("Profile=")
        + num(acc ? acc->Profile : 0) + QStringLiteral("&Fromwhere=") + num(SinceWhen) + CRLF + CRLF;
    send(makeRequest(QStringLiteral("/iphone/proxygeturlP"), 3, -1, body, TReplyCode::AlertLog, Sender),
        false);
}

void TMivo::SetDeviceToken()
{
    // The settings are saved first, so they reach the disk even when there is no connector.
    saveSettings(settingsFilePath());
    if (!transport())
        return;
    TzarvoSettings* acc = currentAccount();
    const QString body = CRLF + QStringLiteral("/iphone/setDeviceToken.php") + CRLF + QStringLiteral("Name=")
        + enc(settings_.app.DeviceName) + QStringLiteral("&Lang=") + enc(settings_.app.Lang)
        + QStringLiteral("&Token=") + enc(GetInstallID()) + QStringLiteral("&DeviceType=3&pid=")
        + num(acc ? acc->Profile : 0) + QStringLiteral("&ds=") + num(theme_.designType())
        + QStringLiteral("&dsc=") + num(theme_.colorScheme()) + QStringLiteral("&dm=0&ovrn=")
        + (settings_.app.DeviceNameChanged ? QStringLiteral("1") : QStringLiteral("0")) + CRLF + CRLF;
    // Both sides get the registration, but as two independent requests: unlike in makeTwins they
    // are not linked, and each carries its own reply.
    for (int side : {1, 2}) {
        auto r = makeRequest(
            QStringLiteral("/iphone/proxygeturlP"), 3, -1, body, TReplyCode::DeviceRegistration, nullptr);
        send(std::move(r), false, side);
    }
}

void TMivo::getFirmwareInfo(QObject* Sender)
{
    if (!transport())
        return;
    send(makeRequest(QStringLiteral("/iphone/firmwareversion"), 2, -1, md5Line(), TReplyCode::FirmwareVersion,
             Sender),
        false);
}

void TMivo::getFirmwareUpdate(QObject* Sender, bool onlystatus)
{
    if (!transport())
        return;
    // onlystatus picks the path and the reply code together, and the two choices must stay paired:
    // true just asks for progress, false starts the update.
    send(makeRequest(onlystatus ? QStringLiteral("/iphone/firmwareupdatestatus")
                                : QStringLiteral("/iphone/dofirmwareupdate"),
             2, -1, md5Line(),
             onlystatus ? TReplyCode::FirmwareUpdateStatus : TReplyCode::FirmwareUpdateStart, Sender),
        false);
}

void TMivo::getScenes(QObject* Sender)
{
    if (!transport())
        return;
    send(makeRequest(QStringLiteral("/iphone/scenes"), 2, -1, md5Line(), TReplyCode::SceneList, Sender),
        false);
}

void TMivo::getScene(int sceneID, QObject* Sender)
{
    if (!transport())
        return;
    send(makeRequest(QStringLiteral("/iphone/gscene"), 3, 3,
             md5Line() + QStringLiteral("sid=") + num(sceneID) + CRLF, TReplyCode::SceneDetail, Sender),
        false);
}

void TMivo::learnScene(int sceneID)
{
    if (!transport())
        return;
    auto r = makeRequest(QStringLiteral("/iphone/lscene"), 3, 2,
        md5Line() + QStringLiteral("sid=") + num(sceneID) + CRLF, TReplyCode::SceneLearn, nullptr);
    // Overrides the default from makeRequest; there is no sender to answer either.
    r->doReturn = false;
    send(std::move(r), false);
}

void TMivo::deleteScene(int sceneID, QObject* Sender)
{
    if (!transport())
        return;
    send(makeRequest(QStringLiteral("/iphone/deletescene"), 3, 2,
             md5Line() + QStringLiteral("sid=") + num(sceneID) + CRLF, TReplyCode::SceneDelete, Sender),
        false);
}

void TMivo::renameScene(int sceneID, const QString& newName, QObject* Sender)
{
    // The name is sent as typed, without encoding, so it must fit on its line.
    if (!transport() || !singleLine({newName}, "renameScene"))
        return;
    send(makeRequest(QStringLiteral("/iphone/renamescene"), 3, 2,
             md5Line() + QStringLiteral("sid=") + num(sceneID) + CRLF + QStringLiteral("name=") + newName
                 + CRLF,
             TReplyCode::SceneRename, Sender),
        false);
}

void TMivo::addScene(QObject* Sender)
{
    if (!transport())
        return;
    send(
        makeRequest(QStringLiteral("/iphone/addscene"), 3, 2, md5Line() + CRLF, TReplyCode::NewScene, Sender),
        false);
}

void TMivo::saveScene(const QString& scenedata, QObject* Sender)
{
    if (!transport())
        return;
    // scenedata may span several lines and is appended unchanged, so the caller supplies its line
    // ends.
    send(makeRequest(
             QStringLiteral("/iphone/sscene"), 2, -1, md5Line() + scenedata, TReplyCode::SceneSave, Sender),
        false);
}

void TMivo::previewComponents(const QString& compString, QObject* Sender)
{
    if (!transport())
        return;
    // Shares the SceneSave reply code with saveScene, so a change to the handling of that code
    // affects both.
    send(makeRequest(QStringLiteral("/iphone/previewscenario"), 2, -1,
             md5Line() + compString + QStringLiteral("END\n"), TReplyCode::SceneSave, Sender),
        true);
}

void TMivo::PageOpened(int p)
{
    // The firmware of the account's controller decides, also while a demo's device answers.
    if (!zarvoConnector || zarvoConnector->deviceFirmware <= 2005001 || !transport())
        return;
    TzarvoSettings* acc = currentAccount();
    // Profile and page share one value: page 2 under profile 4 gives "pageopened=4,2".
    auto r = makeRequest(QStringLiteral("/iphone/pageopen"), 2, -1,
        md5Line() + QStringLiteral("pageopened=") + num(acc ? acc->Profile : 0) + QStringLiteral(",") + num(p)
            + CRLF,
        TReplyCode::PageOpened, nullptr);
    r->doReturn = false;
    send(std::move(r), false);
}

void TMivo::getCommands(QObject* Sender)
{
    if (!transport())
        return;
    send(makeRequest(QStringLiteral("/iphone/gcommands"), 2, -1, md5Line(), TReplyCode::CommandTree, Sender),
        false);
}

void TMivo::getSchedulers(QObject* Sender)
{
    if (!transport())
        return;
    send(makeRequest(QStringLiteral("/iphone/gschedule"), 3, 3, md5Line(), TReplyCode::Schedules, Sender),
        false);
}

void TMivo::getScheduleParts(QObject* Sender)
{
    if (!transport())
        return;
    send(makeRequest(
             QStringLiteral("/iphone/gschactions"), 2, -1, md5Line(), TReplyCode::ScheduleActions, Sender),
        false);
}

void TMivo::saveScheduler(const QString& schdata, QObject* Sender)
{
    if (!transport())
        return;
    send(makeRequest(QStringLiteral("/iphone/sschedule"), 2, -1, md5Line() + schdata,
             TReplyCode::ScheduleSave, Sender),
        false);
}

void TMivo::getSimulation(QObject* Sender)
{
    if (!transport())
        return;
    send(makeRequest(
             QStringLiteral("/iphone/gsimulation"), 3, -1, md5Line(), TReplyCode::PresenceSimulation, Sender),
        false);
}

void TMivo::saveSimulation(const QString& simudata, QObject* Sender)
{
    if (!transport())
        return;
    auto r = makeRequest(QStringLiteral("/iphone/ssimulation"), 3, -1, md5Line() + CRLF + simudata,
        TReplyCode::SimulationSet, Sender);
    // Sender is still recorded and watched, although no return is asked for. setSimulationStatus
    // works the same way and uses the same reply code.
    r->doReturn = false;
    send(std::move(r), false);
}

void TMivo::setSimulationStatus(int nstatus, QObject* Sender)
{
    if (!transport())
        return;
    auto r = makeRequest(QStringLiteral("/iphone/setsimulationstatus"), 3, -1,
        md5Line() + CRLF + QStringLiteral("status=") + num(nstatus) + CRLF, TReplyCode::SimulationSet,
        Sender);
    r->doReturn = false;
    send(std::move(r), false);
}

void TMivo::getStatistics(int sid, QObject* Sender)
{
    if (!transport())
        return;
    send(makeRequest(QStringLiteral("/iphone/gstatistic"), 3, -1,
             md5Line() + QStringLiteral("sid=") + num(sid) + CRLF + CRLF, TReplyCode::Statistics, Sender),
        false);
}

void TMivo::enableRemoteAccess()
{
    if (!transport())
        return;
    send(makeRequest(QStringLiteral("/iphone/enableremoteaccess"), 3, -1, md5Line() + CRLF,
             TReplyCode::RemoteAccessOn, nullptr),
        false);
}

// Differs from enableRemoteAccess in path and reply code only; neither has a sender, so the
// outcome is told apart by the code.
void TMivo::disableRemoteAccess()
{
    if (!transport())
        return;
    send(makeRequest(QStringLiteral("/iphone/disableremoteaccess"), 3, -1, md5Line() + CRLF,
             TReplyCode::RemoteAccessOff, nullptr),
        false);
}

void TMivo::getLocalImage(int profile, int imageID)
{
    if (!transport())
        return;
    // The profile comes from the caller and not from the current account, unlike in getAlertLog.
    auto r = makeRequest(QStringLiteral("/iphone/proxygeturlP"), 3, -1,
        CRLF + QStringLiteral("/iphone/getImage.php") + CRLF + QStringLiteral("Profile=") + num(profile)
            + QStringLiteral("&imageID=") + num(imageID) + CRLF,
        TReplyCode::ConfigImage, nullptr);
    // Ties the reply to its image, as there is no sender to tell one request from another.
    r->nid = imageID;
    send(std::move(r), false);
}

void TMivo::getSonosImage(const QString& urls, QObject* Sender)
{
    if (!transport() || !singleLine({urls}, "getSonosImage"))
        return;
    // The address goes out unencoded on the third line, after two empty ones, and the body has no
    // md5 line.
    send(makeRequest(QStringLiteral("/iphone/proxysonosimage"), 3, 3, CRLF + CRLF + urls + CRLF,
             TReplyCode::AlbumArt, Sender),
        false);
}

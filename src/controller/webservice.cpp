// Calls to the maker's web service, the account check and the certificate question.
#include "base/folders.h"
#include "base/languages.h"
#include "base/log.h"
#include "base/modulestate.h"
#include "base/text.h"
#include "controller/mivo.h"
#include "controller/mivointernal.h"
#include "link/connectorapi.h"
#include "link/linkconfig.h"
#include "link/settings.h"

#include <QDateTime>
#include <QUrl>

#include <algorithm>

using mivo::CRLF;

namespace {

// Builds name=value pairs joined by &, in the order given, as in "SN=12&lang=en". The values are
// encoded, the names go in as they are.
QByteArray form(std::initializer_list<std::pair<const char*, QString>> fields)
{
    QString s;
    for (const auto& [name, value] : fields) {
        if (!s.isEmpty())
            s += QLatin1Char('&');
        s += QLatin1String(name) + QLatin1Char('=') + URLEncodeForm(value);
    }
    return s.toLatin1();
}

QString bodyAsText(const WebCallResult& r)
{
    return r.bodyText ? r.text : QString::fromUtf8(r.body);
}

} // namespace

// Picks the fields out of the JSON text by their prefixes, after turning its quotes into
// backticks. The title counts only as the first field, since its prefix has the opening brace.
// There is no result when the title or the message is missing.
std::optional<StartupMessage> ParseStartupMessage(const QString& body)
{
    QString text = body;
    text.replace(QLatin1Char('"'), QLatin1Char('`'));
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() <= 1)
        return std::nullopt;
    StartupMessage m;
    auto take = [](const QString& part, const QString& prefix, QString& into) {
        if (!part.startsWith(prefix))
            return;
        // The first chop takes the closing quote or, in the last field, the closing brace; then
        // the quote before that brace goes too: link`} becomes link` and then link.
        QString v = part.mid(prefix.size());
        v.chop(1);
        if (v.endsWith(QLatin1Char('`')))
            v.chop(1);
        into = v;
    };
    for (const QString& p : parts) {
        take(p, QStringLiteral("{`title`:`"), m.title);
        take(p, QStringLiteral("`message`:`"), m.message);
        take(p, QStringLiteral("`buttontitle`:`"), m.buttonTitle);
        take(p, QStringLiteral("`buttonlink`:`"), m.buttonLink);
    }
    if (m.title.isEmpty() || m.message.isEmpty())
        return std::nullopt;
    return m;
}

bool ParseZCSInfo(const QString& body, TZCSRect& info)
{
    const QStringList parts = SplitDelimited(QLatin1Char(' '), body);
    if (parts.size() < 4)
        return false;
    // The flags are stored before the number is checked, so a bad fourth field leaves them set;
    // zcsinfosuccess alone marks a full answer. "SU SD 1 5" sets the three flags and gives
    // zcsinfoDV 5.
    info.zcsinfoUS = parts[0] == QLatin1String("SU");
    info.zcsinfoDS = parts[1] == QLatin1String("SD");
    info.zcsinfoDE = parts[2] == QLatin1String("1");
    bool ok = false;
    const int dv = parts[3].trimmed().toInt(&ok);
    if (!ok)
        return false;
    info.zcsinfoDV = dv;
    info.zcsinfosuccess = true;
    return true;
}

// Without a colon the port is 2199; "host:8080" gives host and 8080; "host:" or letters after the
// colon give no result, which checkAccount returns as false.
std::optional<std::pair<QString, int>> SplitHostPort(const QString& ht)
{
    const qsizetype colon = ht.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::make_pair(ht, 2199);
    bool ok = false;
    const int port = ht.mid(colon + 1).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return std::make_pair(ht.left(colon), port);
}

IzarvoWebCall* TMivo::startWebCall(const QString& path, const QByteArray& body, const QString& method,
    std::function<void(IzarvoWebCall*, const WebCallResult&)> handler)
{
    return startWebCallTo(linkConfig_.webServiceBase + path, body, method, std::move(handler));
}

// The call belongs to httpcalls, and the returned pointer is for setting it up. Null means that no
// call was made and the handler will not run.
IzarvoWebCall* TMivo::startWebCallTo(const QString& url, const QByteArray& body, const QString& method,
    std::function<void(IzarvoWebCall*, const WebCallResult&)> handler, const QStringList* ownHosts)
{
    if (!webCallFactory_)
        return nullptr;
    std::unique_ptr<IzarvoWebCall> call = webCallFactory_(this);
    if (!call)
        return nullptr;
    IzarvoWebCall* raw = call.get();
    if (ownHosts) {
        raw->configurationAddress = true;
        raw->ownHosts = *ownHosts;
    }
    raw->onFinished = [this, handler = std::move(handler)](IzarvoWebCall* c, const WebCallResult& r) {
        // A handler may wait in a dialog whose event loop cancels every call (a rescale): that
        // drops this closure, so what runs after the handler must not live in it.
        const QPointer<TMivo> self(this);
        const auto run = handler;
        // A count and not a flag, since a dialog in one handler can let another call report
        // meanwhile.
        ++reportingCalls_;
        run(c, r);
        // The handler may have ended the controller. If not, the rest goes through the local self,
        // as the captured this may be gone with the closure.
        if (!self)
            return;
        --self->reportingCalls_;
        self->finishWebCall(c);
    };
    // Listed before it starts, so that finishWebCall finds it however soon it reports.
    httpcalls.push_back(std::move(call));
    raw->start(url, body, method);
    return raw;
}

// A call is done: it leaves the list now and is freed once its own report has returned.
void TMivo::finishWebCall(IzarvoWebCall* call)
{
    for (auto it = httpcalls.begin(); it != httpcalls.end(); ++it) {
        if (it->get() == call) {
            (*it)->onFinished = nullptr;
            // Moved and not destroyed: the call is still further up the stack, in the middle of
            // its own report.
            finishedCalls_.push_back(std::move(*it));
            httpcalls.erase(it);
            break;
        }
    }
    releaseFinishedCallsLater();
}

void TMivo::releaseFinishedCallsLater()
{
    if (finishedCalls_.empty())
        return;
    // Not while a report runs: its call may be among them, waiting for a dialog to close.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The queued step can also run in the event loop of a handler's dialog. It then frees
            // nothing; the report that is still open queues another release through finishWebCall
            // when it ends.
            if (reportingCalls_ == 0)
                finishedCalls_.clear();
        },
        Qt::QueuedConnection);
}

void TMivo::getWindowsMessageFromServer()
{
    const QString path = QStringLiteral("/iphone/windowscheck.php?cv=") + QString::number(AppVersionNumber)
        + QStringLiteral("&os=win&lang=") + QString::fromLatin1(QUrl::toPercentEncoding(settings_.app.Lang));
    startWebCall(path, QByteArray(), QStringLiteral("GET"),
        [this](IzarvoWebCall*, const WebCallResult& r) { FinishWindowsMessage(r); });
}

void TMivo::FinishWindowsMessage(const WebCallResult& r)
{
    // A failed call, another status, a body of ten characters or fewer, or a text that does not
    // parse ends here without a word to the user.
    if (!r.ok || r.httpCode != 200)
        return;
    const QString body = bodyAsText(r);
    if (body.size() <= 10)
        return;
    const auto m = ParseStartupMessage(body);
    if (!m)
        return;
    if (m->buttonTitle.isEmpty()) {
        dialogs_.showWarning(words_, m->message);
        return;
    }
    if (dialogs_.askWithButtons(words_, m->message, m->title, m->buttonTitle, QStringLiteral("Cancel"))) {
        // A link from outside opens in the browser only when it is a web address.
        const QUrl url(m->buttonLink, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            OpenLink(desktop_, m->buttonLink);
        else
            Log(QStringLiteral("Mivo.FinishWindowsMessage: link refused"));
    }
}

void TMivo::getFirmwareUpdateAV(const QString& SN, const QString& username, QObject* Sender)
{
    Q_UNUSED(Sender);
    if (demo != 0)
        return;
    startWebCall(QStringLiteral("/iphone/fwavailable.php"),
        form({{"username", username}, {"SN", SN}, {"lang", settings_.app.Lang}}), QString(),
        [this](IzarvoWebCall*, const WebCallResult& r) {
            // A failed call is reported too (no body): the window would wait for ever otherwise.
            emit firmwareResults_.firmwareResult(2, r.httpCode, r.ok ? bodyAsText(r) : QString());
        });
}

// Two routes: with an empty snapac the controller is asked, with a limit on how many fetches run
// at once; otherwise the web service is.
void TMivo::getSnapShot(int snapshot, int snapdevice, const QString& snapac, QObject* Sender)
{
    if (demo != 0)
        return;
    if (snapac.isEmpty()) {
        if (!zarvoConnector)
            return;
        // hasSender tells a wish made without a sender from one whose sender has died since; by
        // then both have a null sender.
        SnapshotWish w {snapshot, snapdevice, Sender != nullptr, Sender};
        if (snapshotUnderWay(w))
            return;
        if (snapshotsUnderWay() < kMaxSnapshotFetches) {
            sendSnapshot(w);
            return;
        }
        // One waiting wish per sender: a newer one takes the place of the older and keeps its
        // turn. A sender that asks for 5 and then 6 while the fetches are full gets just 6. Wishes
        // without a sender share one place.
        const auto same = std::find_if(snapshotWishes_.begin(), snapshotWishes_.end(),
            [&](const SnapshotWish& o) { return o.hasSender == w.hasSender && o.sender == w.sender; });
        if (same != snapshotWishes_.end())
            *same = w;
        else
            snapshotWishes_.push_back(w);
        return;
    }
    IzarvoWebCall* call = startWebCall(QStringLiteral("/iphone/getsnapshot.php"),
        form({{"snapac", snapac}, {"version", QStringLiteral("3")}, {"snapshot", QString::number(snapshot)},
            {"device", QString::number(snapdevice)}}),
        QString(), [this](IzarvoWebCall* c, const WebCallResult& r) {
            if (!r.ok)
                return;
            QImage bmp;
            if (!r.body.isEmpty())
                bmp = QImage::fromData(r.body);
            emit functionResults_.snapShotLoaded(c->sid, bmp);
        });
    if (call)
        call->sid = snapshot;
}

void TMivo::sendSnapshot(const SnapshotWish& w)
{
    auto r = makeRequest(QStringLiteral("/iphone/getsnapshot"), 3, -1,
        md5Line() + QStringLiteral("snapshot=") + QString::number(w.snapshot) + CRLF
            + QStringLiteral("device=") + QString::number(w.device) + CRLF + CRLF,
        TReplyCode::AlertSnapshot, w.sender);
    // snapshotUnderWay recognises a running fetch by these two, so they must be set before the
    // request is sent.
    r->nid = w.snapshot;
    r->tag = w.device;
    send(std::move(r), false);
}

void TMivo::sendWaitingSnapshots()
{
    // Each round takes one wish out, so the loop ends even when wishes are dropped; the limit is
    // counted afresh each time, as a sent request takes a place.
    while (!snapshotWishes_.empty() && zarvoConnector && snapshotsUnderWay() < kMaxSnapshotFetches) {
        const SnapshotWish w = snapshotWishes_.front();
        snapshotWishes_.pop_front();
        // An asker that went meanwhile wants nothing any more.
        if (w.hasSender && !w.sender)
            continue;
        if (!snapshotUnderWay(w))
            sendSnapshot(w);
    }
}

int TMivo::snapshotsUnderWay() const
{
    QMutexLocker lock(&allrequestsLock_);
    return int(std::count_if(allrequests_.begin(), allrequests_.end(),
        [](const TzarvoRequest* r) { return r->toDo == TReplyCode::AlertSnapshot; }));
}

bool TMivo::snapshotUnderWay(const SnapshotWish& w) const
{
    QMutexLocker lock(&allrequestsLock_);
    // The sender is part of the match: the same picture for another receiver is a fetch of its
    // own. A request with doReturn off does not match, though snapshotsUnderWay still counts it.
    return std::any_of(allrequests_.begin(), allrequests_.end(), [&](const TzarvoRequest* r) {
        return r->toDo == TReplyCode::AlertSnapshot && r->nid == w.snapshot && r->tag == w.device
            && r->doReturn && r->sender == w.sender.data();
    });
}

void TMivo::getZCSinfoFromServer(const TzarvoSettings& msetting)
{
    // Emptied first, so an old answer is not taken for the new one while the call runs or after it
    // fails.
    zcsInfo_ = TZCSRect();
    TzarvoSettings* acc = currentAccount();
    startWebCall(QStringLiteral("/iphone/getZCSClientInfo.php"),
        form({{"clientID", QString::number(acc ? acc->cliID : 0)}, {"host", msetting.RemoteHost},
            {"username", msetting.Username}, {"password", msetting.Password}}),
        QString(), [this](IzarvoWebCall*, const WebCallResult& r) {
            if (!r.ok || r.httpCode != 200)
                return;
            // The result is not tested: zcsinfodone says that an answer came, zcsinfosuccess
            // whether it could be read.
            ParseZCSInfo(bodyAsText(r), zcsInfo_);
            zcsInfo_.zcsinfodone = true;
            emit accountResults_.zcsInfoDone();
        });
}

void TMivo::tryEnableZCS()
{
    TzarvoSettings* acc = currentAccount();
    if (!acc)
        return;
    // The answer is not used, but the handler must exist: startWebCallTo calls it untested, and an
    // empty std::function would throw.
    startWebCall(QStringLiteral("/iphone/tryZCSClientEnable.php"),
        form({{"clientID", QString::number(acc->cliID)}, {"host", acc->RemoteHost},
            {"username", acc->Username}, {"password", acc->Password}}),
        QString(), [](IzarvoWebCall*, const WebCallResult&) {});
}

bool TMivo::checkAccountSettings(const QString& UN, const QString& PW, const QString& SK, const QString& HT,
    bool useZCS, QObject* Sender, int tag, const QString& accountCert)
{
    return checkAccount(currentAccount(), UN, PW, SK, HT, useZCS, Sender, tag, accountCert);
}

// False means just that the port in HT could not be read. True does not promise a request: without
// a connector, or when singleLine refuses a value, nothing is sent.
bool TMivo::checkAccount(TzarvoSettings* account, const QString& UN, const QString& PW, const QString& SK,
    const QString& HT, bool useZCS, QObject* Sender, int tag, const QString& accountCert)
{
    const auto hp = SplitHostPort(HT);
    if (!hp)
        return false;
    if (!zarvoConnector || !singleLine({UN, PW, SK}, "checkAccountSettings"))
        return true;
    // Forgets the last certificate load, so that runCertificateQuestion takes the next question as
    // long overdue and does not hold it back.
    lastCertLoad = 0;
    auto r = makeRequest(QStringLiteral("/iphone/serialget"), 3, -1,
        QStringLiteral("username=") + UN + CRLF + QStringLiteral("password=") + PW + CRLF
            + QStringLiteral("sk=") + SK + CRLF + QStringLiteral("version=3") + CRLF + CRLF,
        TReplyCode::AccountCheck, Sender);
    r->tag = tag;
    // The check reads the account it is for (its certificate code, where an accepted
    // certificate goes) as it starts; the connector then serves the current account again.
    zarvoConnector->settings = account ? account : currentAccount();
    TzarvoRequest* raw = r.release(); // owned by the outstanding list from here
    {
        QMutexLocker lock(&allrequestsLock_);
        allrequests_.insert(raw);
    }
    zarvoConnector->RequestS(raw, hp->first, hp->second, useZCS, UN, PW, SK, accountCert);
    zarvoConnector->settings = currentAccount();
    return true;
}

// Runs while a connection thread may be waiting for it: only queues the work, so no dialog and
// no web request runs while that thread is held.
void TMivo::getDeviceAppCert()
{
    if (certQuestionQueued_)
        return;
    certQuestionQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the question runs, so one that comes up while its dialog is open can
            // be queued.
            certQuestionQueued_ = false;
            runCertificateQuestion();
        },
        Qt::QueuedConnection);
}

void TMivo::runCertificateQuestion()
{
    TzarvoSettings* acc = currentAccount();
    // The settings window answers for the certificates of its own checks, which may be of
    // another account than this one; the running account asks again at its next reconnect.
    if (!acc || configWindowOpen_)
        return;
    const qint64 now = Clock().wallMs();
    const qint64 since = now - lastCertLoad;
    // Times are in milliseconds since the last load. At 10 s nothing happens; at 60 s the user is
    // asked for the code if MVC is not negative; from 900 s on, or when nothing was loaded yet, a
    // new certificate is fetched.
    if (acc->MVC >= 0 && lastCertLoad != 0 && since > 15000 && since < 900000) {
        getMVCSync();
        return;
    }
    if (since < 900000)
        return;
    lastCertLoad = now;
    acc->getNewAppCert(linkConfig_);
    getDeviceAppCertSync();
}

void TMivo::getDeviceAppCertSync()
{
    saveSettings(settingsFilePath());
    Reconnect();
}

void TMivo::getMVCSync()
{
    TzarvoSettings* acc = currentAccount();
    if (!acc)
        return;
    const bool ok = dialogs_.popupMVC(words_.text(QStringLiteral("Validation code")),
        words_.text(QStringLiteral("Found on web interface of device")), acc->MVC);
    if (ok) {
        // The confirmed code is kept in manMVC before the reconnect starts; a refusal stores
        // nothing and leaves the connection as it is.
        acc->manMVC = acc->MVC;
        Reconnect();
    } else {
        dialogs_.showWarning(words_, QStringLiteral("Could not validate device"));
    }
}

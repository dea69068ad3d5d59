/*
 * Runs a request on a detached thread and brings its outcome back to the UI thread. Connect checks
 * the address and fixes the deadline, startPass copies what the thread needs into a State, and
 * State::run makes one pass, or two when a Digest challenge comes back. threadEnded then either
 * follows a redirect with a new startPass or fills in the result and calls OnFinished. The thread
 * works on the State, held by shared_ptr, and not on the component, so the component may be freed
 * while the thread still runs. A cancelled call reports nothing.
 */
#include "link/httpcall.h"

#include "base/uithread.h"
#include "link/linkconfig.h"
#include "link/linksocket.h"
#include "link/settings.h"

#include <QMutex>
#include <QMutexLocker>

#include <thread>

namespace {
std::atomic<int> liveCalls {0};
}

struct THTTPcall::State {
    THttpPass pass;
    QString username;
    QString password;
    QString basic;
    bool useZCS = false;
    quint64 accountId = 0;
    TLinkConfig config;
    std::function<QString()> newCnonce;
    std::shared_ptr<TLinkClock> clock;

    std::atomic<bool> stop {false};
    QMutex mutex;
    TLinkSocket* socket = nullptr; // under mutex

    THttpResult result;
    int ec = 0;

    void requestStop()
    {
        // The flag is set before the lock is taken: a socket not yet published is missed here, but
        // run() tests the flag after publishing it.
        stop.store(true);
        // Holding the mutex keeps the socket alive during stop(), as run() clears the pointer
        // under it before the socket is destroyed.
        QMutexLocker lock(&mutex);
        if (socket)
            socket->stop();
    }

    void run()
    {
        QString challenge;
        QString authLine = basic.isEmpty() ? QString() : QStringLiteral("Authorization: Basic ") + basic;
        for (int passNr = 0; passNr < 2; ++passNr) {
            if (stop.load())
                return;
            THttpPass p = pass;
            p.authLine = authLine;
            if (useZCS) {
                // Stays -1 when the account is gone, which ends the call like a refused hash does;
                // 0 lets the pass go on.
                int code = -1;
                TzarvoSettings::RelayTarget relay;
                {
                    // The pin is held for these lines alone; host, port and ids are copied out, so
                    // it is released before the transfer.
                    TzarvoSettings::Pin account = TzarvoSettings::pin(accountId);
                    if (account) {
                        p.relayHash = account->getNewZCSHash(config, false, code);
                        relay = account->relayTarget();
                    }
                }
                if (code != 0) {
                    ec = code;
                    result.status = -1;
                    return;
                }
                p.useRelay = true;
                p.relayHost = relay.host;
                p.relayPort = relay.port;
                p.relayDeviceId = relay.devID;
                p.relayClientId = relay.cliID;
            }
            TLinkSocket sock;
            sock.setClock(clock);
            {
                QMutexLocker lock(&mutex);
                socket = &sock;
            }
            if (stop.load())
                sock.stop();
            result = RunHttpPass(p, sock);
            {
                QMutexLocker lock(&mutex);
                socket = nullptr;
            }
            // challenge is empty until a Digest 401 has been taken up, so a second 401 ends the
            // call with -4 instead of looping.
            if (result.status == -4 && result.statusText.startsWith(QLatin1String("401"))
                && challenge.isEmpty() && !result.challenge.isEmpty()) {
                // The method chosen below must follow the same default as RunHttpPass, because the
                // digest covers it: no method and no body means GET.
                challenge = result.challenge;
                // A challenge this client cannot answer leaves the second pass without a line.
                authLine = DigestAuthLine(challenge, username, password,
                    p.method.isEmpty() ? (p.body.isEmpty() ? QStringLiteral("GET") : QStringLiteral("POST"))
                                       : p.method,
                    p.url.path, p.body, newCnonce ? newCnonce() : NewDigestCnonce());
                continue;
            }
            return;
        }
    }
};

THTTPcall::THTTPcall(const TLinkConfig& config, QObject* owner, std::shared_ptr<TLinkClock> clock)
    : QObject(owner)
    , cfg_(config)
    , clock_(std::move(clock))
{
}

THTTPcall::~THTTPcall()
{
    // Asks the thread to stop but does not wait for it; its later report finds the QPointer null.
    Disconnect();
}

int THTTPcall::LiveCount()
{
    return liveCalls.load();
}

void THTTPcall::SetAuth(const QString& username, const QString& password)
{
    username_ = username;
    password_ = password;
}

void THTTPcall::Connect(const QString& URI, bool useZCS, const QString& Method)
{
    // ThreadActive stays true after Disconnect until the stopped thread has reported, so a Connect
    // in between is dropped as well.
    if (state_ && ThreadActive)
        return; // one request per component
    cancelled_ = false;
    redirects_ = 0;
    originUri_ = URI;
    useZCS_ = useZCS;
    method_ = Method;
    error_.clear();
    if (!IsHttpAddress(URI)) {
        finishRefused(-6, QStringLiteral("only http and https addresses are fetched"));
        return;
    }
    // Fixed once per call; startPass reuses it, so redirects share this time instead of starting
    // afresh.
    deadline_ = (clock_ ? clock_->nowMs() : LinkMonotonicMs()) + cfg_.httpCallDeadlineMs;
    startPass(URI);
}

void THTTPcall::finishRefused(int status, const QString& why)
{
    // Reported as any ended call is: later, on the UI thread.
    ThreadActive = true;
    QPointer<THTTPcall> self(this);
    PostToUiThread([self, status, why] {
        if (!self)
            return;
        self->ThreadActive = false;
        if (self->cancelled_)
            return;
        self->status_ = status;
        self->httpCode_ = 0;
        self->error_ = why;
        const THTTPcallEvent handler = self->OnFinished;
        if (handler)
            handler(self, status, 0, false, QString());
    });
}

void THTTPcall::startPass(const QString& uri)
{
    uri_ = uri;
    const TLinkConfig& cfg = cfg_;
    auto st = std::make_shared<State>();
    st->pass.method = method_;
    st->pass.url = ParseCallUrl(uri);
    st->pass.body = post.toLatin1();
    st->pass.timeoutMs = cfg.httpTimeoutMs;
    st->pass.maxBody = cfg.maxBodyBytes;
    st->pass.guard = guard;
    st->pass.deadline = deadline_;
    st->pass.minBytesPerSecond = cfg.minTransferBytesPerSecond;
    st->pass.httpsCaFile = cfg.httpsCaFile;
    st->config = cfg;
    st->newCnonce = newCnonce;
    st->username = username_;
    st->password = password_;
    st->basic = BasicAuthValue(username_, password_);
    st->useZCS = useZCS_;
    st->clock = clock_;
    // Resolved before the thread starts, and just the id is kept, so the worker holds no pointer
    // to an account.
    if (useZCS_) {
        const TzarvoSettings* account
            = relayAccount ? relayAccount : (currentAccount ? currentAccount() : nullptr);
        st->accountId = account ? account->accountId() : 0;
    }
    state_ = st;
    ThreadActive = true;
    liveCalls.fetch_add(1);
    QPointer<THTTPcall> self(this);
    std::thread([st, self] {
        st->run();
        PostToUiThread([st, self] {
            if (self)
                self->threadEnded(st);
        });
        // Counted down after the report is posted, so a count of zero means each ended thread has
        // queued its report.
        liveCalls.fetch_sub(1);
    }).detach();
}

void THTTPcall::Disconnect()
{
    cancelled_ = true;
    if (state_)
        state_->requestStop();
}

void THTTPcall::threadEnded(const std::shared_ptr<State>& st)
{
    if (st != state_)
        return;
    // Cleared before the handler runs, so the handler may call Connect again on this component.
    ThreadActive = false;
    if (cancelled_)
        return;
    const THttpResult& r = st->result;
    if (r.status == -5) {
        const TLinkConfig& cfg = cfg_;
        const QString target = ResolveRedirect(uri_, r.redirect);
        const THttpUrl from = ParseCallUrl(uri_);
        const THttpUrl to = ParseCallUrl(target);
        // A body never travels to another server, nor from TLS to plain text.
        const bool sameServer = from.host.compare(to.host, Qt::CaseInsensitive) == 0 && from.port == to.port;
        // A redirect passes the same scheme check as the first address.
        const bool httpTarget = IsHttpAddress(target) && target.contains(QLatin1String("://"));
        const bool allowed = !r.redirect.isEmpty() && redirects_ < cfg.maxRedirects && httpTarget
            && (post.isEmpty() || (sameServer && (to.https || !from.https)));
        if (!allowed)
            error_ = !httpTarget
                ? QStringLiteral("a redirect to an address other than http or https was refused")
                : QStringLiteral("the redirect was refused or one too many");
        if (allowed) {
            ++redirects_;
            // Credentials stay with the address they were given for.
            username_.clear();
            password_.clear();
            // method_ and post are unchanged, so a POST is repeated as a POST.
            startPass(target);
            return;
        }
    }
    status_ = r.status;
    httpCode_ = r.httpCode;
    ec_ = st->ec;
    // The redirect branch has already put its reason into error_, so -5 is left out.
    if (status_ != 1 && status_ != -5)
        error_ = r.error.isEmpty() ? (status_ == -4 ? QStringLiteral("HTTP status %1").arg(r.httpCode)
                                                    : QStringLiteral("transfer failed (%1)").arg(status_))
                                   : r.error;
    bool bodyText = false;
    QString text;
    if (status_ == 1) {
        ContentType = r.contentType;
        BodyStream = r.body;
        // Other content types are handed over as bytes in BodyStream alone, with BodyText false.
        if ((ContentType == QLatin1String("text/plain") || ContentType == QLatin1String("application/xml"))
            && !r.body.isEmpty()) {
            bodyText = true;
            text = DecodeBodyText(r.body, r.contentTypeFull);
        }
    }
    // The handler may free this component: nothing of it is touched afterwards.
    const THTTPcallEvent handler = OnFinished;
    if (handler)
        handler(this, status_, httpCode_, bodyText, text);
}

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

    std::atomic<bool> stop {false};
    QMutex mutex;
    TLinkSocket* socket = nullptr; // under mutex

    THttpResult result;
    int ec = 0;

    void requestStop()
    {
        stop.store(true);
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
                int code = -1;
                TzarvoSettings::RelayTarget relay;
                {
                    TzarvoSettings::Pin account = TzarvoSettings::pin(accountId);
                    if (account) {
                        p.relayHash = account->getNewZCSHash(false, code);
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
            if (result.status == -4 && result.statusText.startsWith(QLatin1String("401"))
                && challenge.isEmpty() && !result.challenge.isEmpty()) {
                challenge = result.challenge;
                // A challenge this client cannot answer leaves the second pass without a line.
                authLine = DigestAuthLine(challenge, username, password,
                    p.method.isEmpty() ? (p.body.isEmpty() ? QStringLiteral("GET") : QStringLiteral("POST"))
                                       : p.method,
                    p.url.path, p.body, NewDigestCnonce());
                continue;
            }
            return;
        }
    }
};

THTTPcall::THTTPcall(QObject* owner)
    : QObject(owner)
{
}

THTTPcall::~THTTPcall()
{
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
    if (state_ && ThreadActive)
        return; // one request per component
    cancelled_ = false;
    redirects_ = 0;
    originUri_ = URI;
    useZCS_ = useZCS;
    method_ = Method;
    startPass(URI);
}

void THTTPcall::startPass(const QString& uri)
{
    uri_ = uri;
    const TLinkConfig cfg = GetLinkConfig();
    auto st = std::make_shared<State>();
    st->pass.method = method_;
    st->pass.url = ParseCallUrl(uri);
    st->pass.body = post.toLatin1();
    st->pass.timeoutMs = cfg.httpTimeoutMs;
    st->pass.maxBody = cfg.maxBodyBytes;
    st->username = username_;
    st->password = password_;
    st->basic = BasicAuthValue(username_, password_);
    st->useZCS = useZCS_;
    if (useZCS_) {
        TzarvoSettings* account
            = relayAccount ? relayAccount : (CurrentAccountHook ? CurrentAccountHook() : nullptr);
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
    ThreadActive = false;
    if (cancelled_)
        return;
    const THttpResult& r = st->result;
    if (r.status == -5) {
        const TLinkConfig cfg = GetLinkConfig();
        const QString target = ResolveRedirect(uri_, r.redirect);
        const THttpUrl from = ParseCallUrl(uri_);
        const THttpUrl to = ParseCallUrl(target);
        // A body never travels to another server, nor from TLS to plain text.
        const bool sameServer = from.host.compare(to.host, Qt::CaseInsensitive) == 0 && from.port == to.port;
        const bool allowed = !r.redirect.isEmpty() && redirects_ < cfg.maxRedirects
            && (post.isEmpty() || (sameServer && (to.https || !from.https)));
        if (allowed) {
            ++redirects_;
            // Credentials stay with the address they were given for.
            username_.clear();
            password_.clear();
            startPass(target);
            return;
        }
    }
    status_ = r.status;
    httpCode_ = r.httpCode;
    ec_ = st->ec;
    bool bodyText = false;
    QString text;
    if (status_ == 1) {
        ContentType = r.contentType;
        BodyStream = r.body;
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

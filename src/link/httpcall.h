#pragma once
// One HTTP or HTTPS request on a thread of its own, directly or through the relay, with Basic
// or Digest authorisation and bounded redirects. OnFinished runs on the UI thread once the call
// has ended, unless the caller cancelled it first: StatusCode 1 is success, a negative
// StatusCode a failure (handlers must branch on it).
#include "link/httpengine.h"
#include "link/linkclock.h"
#include "link/linkconfig.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class THTTPcall;
class TzarvoSettings;

// Sender, StatusCode (1 success; -1 relay hash, -2 no host, -3 no connection (also an address
// the guard refuses), -4 HTTP status not 2xx, -5 redirect refused or too many, -6 an address of
// a scheme other than http or https, -7 body lost), HTTPCode, BodyText, Body.
using THTTPcallEvent = std::function<void(
    THTTPcall* Sender, int StatusCode, int HTTPCode, bool BodyText, const QString& Body)>;

class THTTPcall : public QObject {
    Q_OBJECT
public:
    // config: the call's time-outs, limits and trust anchors; clock: what the time-outs are
    // measured on (none: the system's).
    explicit THTTPcall(
        const TLinkConfig& config, QObject* owner = nullptr, std::shared_ptr<TLinkClock> clock = {});
    ~THTTPcall() override;

    THTTPcallEvent OnFinished;
    // Form body; empty for a request without body.
    QString post;
    // Caller's tags.
    void* ImageInfo = nullptr;
    QObject* Sender = nullptr;
    int sid = 0;
    // After success: the received body and its content type.
    QByteArray BodyStream;
    QString ContentType;
    bool ThreadActive = false;
    // The account whose relay is used; none: what currentAccount answers at each pass.
    const TzarvoSettings* relayAccount = nullptr;
    // The controller's current account, handed by whoever makes a relay call; unset: none.
    std::function<const TzarvoSettings*()> currentAccount;
    // Set before Connect for an address the configuration names; redirects obey it too.
    TFetchGuard guard;
    // The Digest cnonce of each answer to a challenge (any thread).
    std::function<QString()> newCnonce = NewDigestCnonce;
    // Why the call failed, in words (after OnFinished with a failure).
    QString errorText() const { return error_; }

    // The outcome, once OnFinished ran.
    int StatusCode() const { return status_; }
    int HTTPCode() const { return httpCode_; }
    // The relay hash reason of a -1.
    int EC() const { return ec_; }
    int redirectCount() const { return redirects_; }

    void SetAuth(const QString& username, const QString& password);
    // Method empty: "POST" with a body, else "GET".
    void Connect(const QString& URI, bool useZCS, const QString& Method = QString());
    // Cancels: the thread is told to stop and no OnFinished follows.
    void Disconnect();

    // Calls whose thread has not ended, process-wide (tests, benchmarks).
    static int LiveCount();

    struct State;

private:
    void startPass(const QString& uri);
    void threadEnded(const std::shared_ptr<State>& st);

    const TLinkConfig cfg_;
    const std::shared_ptr<TLinkClock> clock_;
    std::shared_ptr<State> state_;
    QString uri_;
    QString originUri_;
    bool useZCS_ = false;
    QString method_;
    QString username_;
    QString password_;
    bool cancelled_ = false;
    int status_ = -1;
    int httpCode_ = 0;
    int ec_ = 0;
    int redirects_ = 0;
    // The whole call, redirects included, has its header by then.
    qint64 deadline_ = 0;
    QString error_;
    void finishRefused(int status, const QString& why);
};

#pragma once
// The TLS client socket of one connection to the controller: direct or through the relay,
// the persistent start, the request framing, the reply header and the certificate decision.
// Owned and driven by one connection thread; only CloseCon may come from another thread, and
// SendRequestNow while the owner waits and lets it (under the owner's lock).
#include "link/linkconfig.h"
#include "link/linksocket.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// A change of the account that the socket found; applied on the UI thread to the account the
// connection belongs to.
struct TAccountChange {
    enum class Kind { AppToken, AppCert, MVC };
    Kind kind = Kind::AppToken;
    QString text;
    int number = 0;
    // The settings file is written after it.
    bool save = false;
};

// The reply header of a one-shot request, read line by line.
struct TReplyHeader {
    int status = 0;
    QString contentType;
    qint64 contentLength = 0;
    QString appToken;
};

// Pure pieces of the framing, tested on their own.
namespace ConnectorFraming {
// The request bytes exactly as written; body: the request's body list, or nullptr for none.
QByteArray BuildRequest(const QString& command, int version, int subVersion, const QStringList* body,
    const QString& appToken, const QString& user, const QString& password, const QString& sharedKey);
// The Content-Length value: UTF-16 code units of the account, version and body lines.
int RequestLength(int version, int subVersion, const QStringList* body, const QString& user,
    const QString& password, const QString& sharedKey);
// The status of a status line (characters before "HTTP" dropped); nullopt when no number.
std::optional<int> StatusOfLine(const QString& line);
bool IsServerLine(const QString& line);
// One header line into the header (content type, length, app token); false when a
// Content-Length is no number.
bool ApplyHeaderLine(const QString& line, TReplyHeader& header);
// The validation code of a fingerprint (64 hex digits) under the configured weights.
int ComputeMVC(const QString& fingerprintHex, const TLinkConfig& config);
} // namespace ConnectorFraming

class TzarvoConnectorSocket {
public:
    // config: what the connection goes by (time-outs, limits, the maker's certificate, the web
    // service of the fingerprint fetch).
    explicit TzarvoConnectorSocket(const TLinkConfig& config);
    ~TzarvoConnectorSocket();
    TzarvoConnectorSocket(const TzarvoConnectorSocket&) = delete;
    TzarvoConnectorSocket& operator=(const TzarvoConnectorSocket&) = delete;

    // Relay hash of this connection, given to ConnectZCS.
    QString hash;
    QString FxUsername;
    QString FxPassword;
    QString FxSharedKey;
    QString FxAppToken;
    bool FPersistant = false;
    int FStatusCode = 0;
    QString FContentType;
    qint64 FContentLength = 0;
    bool FConnectedX = false;
    bool fconnecting = false;
    int ErrorNr = 0;
    // Why the last operation failed, in words for the log; empty after a success.
    QString ErrorText;
    QString Readline;
    int firmwareversion = 2005000;
    bool sslfail = false;
    // Expected fingerprint (64 lower-case hex digits), copied from the account.
    QString CertStr;

    QString Host;
    int Port = 2199;
    // The account this connection belongs to (relay data, fingerprint fetch, changes).
    quint64 accountId = 0;
    // The account's validation code entered by the user; -1 none.
    int manMVC = -1;
    // Relay data for the hello, read from the account by the connection thread.
    qint32 relayDeviceId = 0;
    qint64 relayClientId = 0;

    // Called on the connection thread for every account change, in the order they arise.
    std::function<void(const TAccountChange&)> onAccountChange;

    void InitComponent();
    // Any thread: ends every connect, hello and wait at once; the socket is final afterwards.
    void CloseCon();
    void zDisconnect();
    bool closing() const { return Closing.load(); }
    bool stopped() const { return stop.load(); }

    bool ConnectSSL();
    bool ConnectZCS(const QString& ihash, bool persistant);
    bool ConnectPersistant();
    bool POST(
        const QString& Command, int RequestVersion, int RequestSubVersion, const QStringList* optionStrings);
    // POST in two steps, so a request can be framed while the controller is still busy: the
    // bytes (the app token becomes "GETNEW" when empty), then their write and, outside the
    // persistent mode, the reply header.
    QByteArray RequestBytes(
        const QString& Command, int RequestVersion, int RequestSubVersion, const QStringList* optionStrings);
    bool SendRequest(const QByteArray& data);
    // Persistent mode: the write of SendRequest without any wait. False when not every byte went
    // out; the same bytes then go to SendRequest, which finishes or fails them.
    bool SendRequestNow(const QByteArray& data);
    // The certificate decision of the handshake.
    bool VerifyPeer(X509* cert);

    // What has arrived, without waiting; false when the connection is gone.
    bool readAvailable(QByteArray& out);
    QString readBufferUTF8();
    // Exactly FContentLength bytes (as text / as bytes); empty when closing or on failure.
    QString readCompleteBufferUTF8();
    QByteArray readBuffer();
    bool readBufferOk() const { return lastReadOk_; }
    bool writeln(const QString& S);

    // Waits for incoming data or a wake-up (the connection thread's idle wait).
    // unlocked: the owner's lock, released while the wait is on the socket alone; realCapMs: a
    // bound in real time besides (-1: none).
    TLinkSocket::Wait waitReadable(
        int timeoutMs, std::unique_lock<std::mutex>* unlocked = nullptr, int realCapMs = -1)
    {
        return sock_.waitReadable(timeoutMs, unlocked, realCapMs);
    }
    // Before the connect: the clock of every time-out (none: the system's).
    void setClock(std::shared_ptr<TLinkClock> clock) { sock_.setClock(std::move(clock)); }
    qint64 nowMs() const { return sock_.nowMs(); }
    // Any thread: wakes a waiting owner without stopping it.
    void wake() { sock_.wake(); }
    // See TLinkSocket: the owner's wait leaves the socket to another reader meanwhile.
    void watchInWaits(bool on) { sock_.watchInWaits(on); }
    int descriptor() const { return sock_.descriptor(); }

private:
    bool connectDirect(bool viaRelay);
    bool persistentStart();
    bool readReplyHeader();
    // What the last request left behind is cleared for the next.
    void beginRequest();
    void change(const TAccountChange& c);

    const TLinkConfig cfg_;
    std::atomic<bool> stop {true};
    std::atomic<bool> Closing {false};
    TLinkSocket sock_;
    bool lastReadOk_ = true;
    int replyTimeoutMs_ = 30000;
    // Marks a failure: number and words.
    bool fail(int nr, const QString& why);
    QString timeoutText() const;
};

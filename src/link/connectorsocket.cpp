/*
 * Runs the client's end of one controller connection: it opens TCP, sends the relay hello if one
 * is needed, does the TLS handshake, frames requests and reads reply headers and bodies. A connect
 * call comes first and sets FConnectedX; requests are refused without it. Outside the persistent
 * mode a request returns once its reply header is parsed, and readBuffer then fetches the
 * FContentLength bytes announced there. After persistentStart a request returns as soon as it is
 * written, and the owner reads the replies itself. Failures that break the connection mostly pass
 * through fail, which keeps number and words and disconnects, while CloseCon ends the object for
 * good.
 */
#include "link/connectorsocket.h"

#include "base/log.h"
#include "base/text.h"
#include "link/connectorapi.h"
#include "link/linkconfig.h"
#include "link/relayhello.h"
#include "link/settings.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace ConnectorFraming {

// Must stay in step with what BuildRequest writes from "username=" on: text added there without
// being counted here makes the announced length wrong.
int RequestLength(int version, int subVersion, const QStringList* body, const QString& user,
    const QString& password, const QString& sharedKey)
{
    int n = 0;
    if (body) {
        for (const QString& t : *body)
            n += int(t.size()) + 2;
    } else {
        // Without a body list BuildRequest still writes one empty line, which is these two
        // characters.
        n = 2;
    }
    n += int(user.size() + password.size() + sharedKey.size()) + int(QString::number(version).size());
    // 37 is the fixed text: the labels username=, password=, sk= and version= (9+9+3+8) and four
    // line ends (8). A sub-version adds its digits and the dash, hence 38. With version 2, no
    // sub-version, no body list and the account "ab"/"cd" without a shared key, the sum is 2 + 4 +
    // 1 + 37 = 44.
    if (subVersion >= 1)
        n += int(QString::number(subVersion).size()) + 38;
    else
        n += 37;
    return n;
}

namespace {
// Account and command texts are ASCII nearly always: those bytes go in without a converted copy.
void appendUtf8(QByteArray& out, QStringView s)
{
    // Nothing is appended before the scan is through, so a text with a character from 0x80 up is
    // converted whole and never ends up half written.
    for (QChar c : s) {
        if (c.unicode() >= 0x80) {
            out += s.toUtf8();
            return;
        }
    }
    const qsizetype at = out.size();
    out.resize(at + s.size());
    char* p = out.data() + at;
    for (QChar c : s)
        *p++ = char(c.unicode());
}
} // namespace

QByteArray BuildRequest(const QString& command, int version, int subVersion, const QStringList* body,
    const QString& appToken, const QString& user, const QString& password, const QString& sharedKey)
{
    QByteArray out;
    qsizetype bodyChars = 0;
    if (body) {
        for (const QString& t : *body)
            bodyChars += t.size() + 2;
    }
    // The 120 leaves room for the fixed text and the numbers, so plain ASCII input is put together
    // without growing the buffer.
    out.reserve(120 + command.size() + appToken.size() + user.size() + password.size() + sharedKey.size()
        + bodyChars);
    out += "POST ";
    appendUtf8(out, command);
    out += "\r\nContent-Length: ";
    out += QByteArray::number(RequestLength(version, subVersion, body, user, password, sharedKey));
    out += "\r\nAppToken: ";
    appendUtf8(out, appToken);
    out += "\r\nUser-Agent: ZArvo/1.0\r\n\r\nusername=";
    appendUtf8(out, user);
    out += "\r\npassword=";
    appendUtf8(out, password);
    out += "\r\nsk=";
    appendUtf8(out, sharedKey);
    out += "\r\nversion=";
    out += QByteArray::number(version);
    if (subVersion >= 1) {
        out += '-';
        out += QByteArray::number(subVersion);
    }
    out += "\r\n";
    if (body) {
        for (const QString& t : *body) {
            appendUtf8(out, t);
            out += "\r\n";
        }
    } else {
        // Stands in for the missing body lines and is the 2 that RequestLength counts in this
        // case.
        out += "\r\n";
    }
    return out;
}

// "HTTP/1.1 " has nine characters, so the three digits start at index 9: "HTTP/1.1 200 OK" gives
// 200. A line without "HTTP" is read at the same position as it stands, and gives nullopt unless a
// number happens to be there.
std::optional<int> StatusOfLine(const QString& line)
{
    QString l = line;
    const int pos = int(l.indexOf(QLatin1String("HTTP")));
    if (pos > 0)
        l = l.mid(pos);
    bool ok = false;
    const int status = l.mid(9, 3).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return status;
}

// The comparison is exact, case included; any other text makes readReplyHeader give up with 105.
bool IsServerLine(const QString& line)
{
    return line == QLatin1String("Server: ZArvo Server/1.0") || line == QLatin1String("Server: zarvo/1.0");
}

bool ApplyHeaderLine(const QString& line, TReplyHeader& header)
{
    // The name is looked for in lower case, but the value is cut from the original line, so a
    // token keeps its case. The cuts are the lengths of "AppToken: " (10), "Content-Type: " (14)
    // and "Content-Length: " (16), and so count on one space after the colon.
    const QString lower = line.toLower();
    if (lower.contains(QLatin1String("apptoken")))
        header.appToken = line.mid(10);
    if (lower.contains(QLatin1String("content-type")))
        header.contentType = line.mid(14);
    if (lower.contains(QLatin1String("content-length"))) {
        bool ok = false;
        const qint64 n = line.mid(16).trimmed().toLongLong(&ok);
        if (!ok)
            return false;
        // A negative length counts as no body, so readBuffer never asks for less than nothing.
        header.contentLength = n < 0 ? 0 : n;
    }
    return true;
}

// Each fingerprint byte is multiplied by the weight at its place, and the shorter of the two lists
// ends the sum. Bytes 01 02 with weights 3 and 5 give 13, which is then XORed with the constant.
// The remainder keeps the code between 0 and 9999999, so it fits an int and can never equal the -1
// that stands for no code entered.
int ComputeMVC(const QString& fingerprintHex, const TLinkConfig& cfg)
{
    const QByteArray bytes = QByteArray::fromHex(fingerprintHex.toLatin1());
    quint64 sum = 0;
    for (int i = 0; i < bytes.size() && i < int(cfg.mvcWeights.size()); ++i)
        sum += quint64(uchar(bytes[i])) * cfg.mvcWeights[size_t(i)];
    return int((sum ^ quint64(cfg.mvcConstant)) % 10000000ULL);
}

} // namespace ConnectorFraming

namespace {

// Takes the place of OpenSSL's own chain check, so VerifyPeer alone decides. A missing socket or
// certificate counts as a refusal, and the 0 returned ends the handshake.
int verifyCallback(X509_STORE_CTX* ctx, void*)
{
    SSL* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(ctx, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* socket = ssl ? static_cast<TzarvoConnectorSocket*>(SSL_get_app_data(ssl)) : nullptr;
    X509* leaf = X509_STORE_CTX_get0_cert(ctx);
    if (socket && leaf && socket->VerifyPeer(leaf))
        return 1;
    X509_STORE_CTX_set_error(ctx, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
}

// One context for every controller connection; each connection's socket rides on its SSL object,
// so the certificate decision reaches the right socket.
SSL_CTX* controllerContext()
{
    struct Holder {
        SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
        Holder()
        {
            if (!ctx)
                return;
            SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
            SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION);
            // With SSL_VERIFY_NONE a client would carry on with the handshake whatever the
            // callback answered.
            SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
            SSL_CTX_set_cert_verify_callback(ctx, verifyCallback, nullptr);
            // A record in one read instead of its header and then its body.
            SSL_CTX_set_read_ahead(ctx, 1);
        }
        ~Holder() { SSL_CTX_free(ctx); }
    };
    // Built on the first call, once even when several connection threads arrive together. It stays
    // null if OpenSSL could not create the context.
    static Holder holder;
    return holder.ctx;
}

} // namespace

TzarvoConnectorSocket::TzarvoConnectorSocket(const TLinkConfig& config)
    : cfg_(config)
{
    InitComponent();
}

TzarvoConnectorSocket::~TzarvoConnectorSocket()
{
    CloseCon();
    sock_.close();
}

// Does nothing once CloseCon has been called, so a closed socket cannot be put back into its
// starting state.
void TzarvoConnectorSocket::InitComponent()
{
    if (Closing.load())
        return;
    FConnectedX = false;
    fconnecting = false;
    firmwareversion = 2005000;
    replyTimeoutMs_ = cfg_.replyTimeoutMs;
    FPersistant = false;
    FContentType.clear();
    stop.store(true);
}

void TzarvoConnectorSocket::CloseCon()
{
    // Closing has to be set before the socket is stopped. connectDirect clears the stop first and
    // tests Closing afterwards, so either it sees the flag or this stop comes after its clear and
    // holds.
    Closing.store(true);
    stop.store(true);
    sock_.stop();
}

// Unlike CloseCon it leaves Closing alone, so the same object can connect again. Dropping
// FPersistant matters for that: the next start needs its reply header read.
void TzarvoConnectorSocket::zDisconnect()
{
    stop.store(true);
    sock_.close();
    FConnectedX = false;
    FPersistant = false;
}

// Returns false so that callers can write "return fail(...)". ErrorNr and ErrorText outlive the
// disconnect, and the connection thread reads them afterwards.
bool TzarvoConnectorSocket::fail(int nr, const QString& why)
{
    ErrorNr = nr;
    ErrorText = why;
    zDisconnect();
    return false;
}

// Tells the two limits apart: the deadline over a whole exchange, and the wait for a single
// answer, which is named in seconds (30000 ms gives 30).
QString TzarvoConnectorSocket::timeoutText() const
{
    return sock_.deadlinePassed() ? QStringLiteral("the exchange did not end in time (a trickling peer)")
                                  : QStringLiteral("no answer within %1 s").arg(replyTimeoutMs_ / 1000);
}

void TzarvoConnectorSocket::change(const TAccountChange& c)
{
    if (onAccountChange)
        onAccountChange(c);
}

// Goes through TCP, the optional relay hello and TLS in that order, each step only if the one
// before held. True means FConnectedX is set; a stop on the way gives false and leaves
// disconnecting to whoever stopped it.
bool TzarvoConnectorSocket::connectDirect(bool viaRelay)
{
    if (Closing.load())
        return false;
    stop.store(false);
    sock_.clearStop();
    // A CloseCon between the test and the clear must still win.
    if (Closing.load()) {
        sock_.stop();
        return false;
    }
    const TLinkConfig& cfg = cfg_;
    ErrorNr = 0;
    ErrorText.clear();
    sslfail = false;
    fconnecting = true;
    // The whole connect, relay hello and handshake included, has one bound.
    sock_.setDeadline(sock_.nowMs() + 2 * cfg.connectTimeoutMs + (viaRelay ? cfg.relayTimeoutMs : 0));
    QString why;
    bool ok = sock_.connectTcp(Host, Port, cfg.connectTimeoutMs, &why);
    if (!ok)
        ErrorText = QStringLiteral("cannot connect to %1:%2 (%3)").arg(Host).arg(Port).arg(why);
    if (ok && viaRelay) {
        const QByteArray hello = BuildRelayHello(
            hash, relayDeviceId, relayClientId, RelayTarget(QStringLiteral("127.0.0.1"), 2199));
        const RelayHelloResult r
            = RunRelayHello(sock_, hello, RelayHelloForm::Controller, cfg.relayTimeoutMs);
        ErrorNr = r.errorNr;
        // A stopped hello may carry no error number, so the stop is tested as well; it gets no
        // error text, as it is no failure to report.
        ok = ErrorNr == 0 && !r.stopped;
        if (!ok && !r.stopped)
            ErrorText = r.logLine.isEmpty()
                ? QStringLiteral("the relay refused the connection (%1)").arg(ErrorNr)
                : r.logLine;
    } else if (!ok) {
        ErrorNr = 101;
    }
    if (ok && !stop.load()) {
        ok = sock_.startTls(controllerContext(), QString(), cfg.connectTimeoutMs, &why, this);
        if (!ok) {
            ErrorNr = 101;
            // The connection thread reports sslfail to its listener as a certificate failure of
            // the direct path; through the relay a refusal stays an ordinary 101 with its text.
            if (!viaRelay)
                sslfail = sock_.certificateRefused();
            ErrorText = sock_.certificateRefused()
                ? QStringLiteral("the controller's certificate does not match the one expected")
                : QStringLiteral("TLS handshake failed (%1)").arg(why);
        }
    }
    fconnecting = false;
    // The bound must be gone before the first request, because SendRequest takes a deadline
    // already set for one its caller owns.
    sock_.setDeadline(0);
    if (ok && !stop.load()) {
        FConnectedX = true;
        return true;
    }
    // Gives a number to a failure that brought none, since the owner takes 0 for no error.
    if (ErrorNr == 0 && !stop.load())
        ErrorNr = 101;
    if (!stop.load())
        zDisconnect();
    return false;
}

bool TzarvoConnectorSocket::ConnectSSL()
{
    return connectDirect(false);
}

bool TzarvoConnectorSocket::ConnectZCS(const QString& ihash, bool persistant)
{
    // Stored before connecting, as connectDirect builds the relay hello from it.
    hash = ihash;
    if (!connectDirect(true))
        return false;
    return persistant ? persistentStart() : true;
}

bool TzarvoConnectorSocket::ConnectPersistant()
{
    if (!ConnectSSL())
        return false;
    return persistentStart();
}

bool TzarvoConnectorSocket::persistentStart()
{
    // The start as a whole, header and confirmation, has the reply time: a controller that
    // trickles its answer a byte at a time must not hold the attempt for ever.
    sock_.setDeadline(sock_.nowMs() + replyTimeoutMs_);
    struct ClearDeadline {
        TLinkSocket& s;
        ~ClearDeadline() { s.setDeadline(0); }
    } clear {sock_};
    // FPersistant is still false here, so POST waits for the reply header and checks it. Setting
    // the flag earlier would leave that header unread in front of the confirmation line.
    if (!POST(QStringLiteral("setPC"), 2, -1, nullptr))
        return false;
    FPersistant = true;
    QByteArray line;
    bool timedOut = false;
    if (!sock_.readLine(line, replyTimeoutMs_, 65536, &timedOut)) {
        // A controller that never confirms would leave a connection that never gets ready.
        if (timedOut)
            return fail(103, QStringLiteral("the persistent start was not confirmed: ") + timeoutText());
        return true;
    }
    Readline = QString::fromUtf8(line);
    if (!Readline.startsWith(QLatin1String("Persistant OK")))
        return fail(106, QStringLiteral("the persistent start was refused"));
    // "Persistant OK" is 13 characters long and the firmware number follows it: "Persistant OK
    // 2006001" gives 2006001. Without anything behind it, firmwareversion keeps its value.
    if (Readline.size() > 13)
        firmwareversion = SafeStrToInt(Readline.mid(13).trimmed(), 2005000);
    return true;
}

bool TzarvoConnectorSocket::POST(
    const QString& Command, int RequestVersion, int RequestSubVersion, const QStringList* optionStrings)
{
    if (Closing.load())
        return false;
    return SendRequest(RequestBytes(Command, RequestVersion, RequestSubVersion, optionStrings));
}

QByteArray TzarvoConnectorSocket::RequestBytes(
    const QString& Command, int RequestVersion, int RequestSubVersion, const QStringList* optionStrings)
{
    // The placeholder is kept in FxAppToken, so a real token in the reply differs from it and is
    // reported as a change.
    if (FxAppToken.isEmpty())
        FxAppToken = QStringLiteral("GETNEW");
    return ConnectorFraming::BuildRequest(Command, RequestVersion, RequestSubVersion, optionStrings,
        FxAppToken, FxUsername, FxPassword, FxSharedKey);
}

bool TzarvoConnectorSocket::SendRequest(const QByteArray& data)
{
    if (Closing.load())
        return false;
    beginRequest();
    if (!FConnectedX || !sock_.writeAll(data, replyTimeoutMs_))
        return fail(102, QStringLiteral("the request could not be written"));
    // In this mode replies come mixed with pushed status blocks, so the owner's loop reads and
    // parses them.
    if (FPersistant)
        return true;
    // The header has the reply time in all, however it trickles in; the persistent start keeps
    // the bound it set.
    const bool ownDeadline = sock_.deadline() == 0;
    if (ownDeadline)
        sock_.setDeadline(sock_.nowMs() + replyTimeoutMs_);
    const bool ok = readReplyHeader();
    if (ownDeadline)
        sock_.setDeadline(0);
    return ok;
}

// Does not go through fail: an incomplete write leaves the connection standing, so the owner can
// pass the same bytes to SendRequest.
bool TzarvoConnectorSocket::SendRequestNow(const QByteArray& data)
{
    if (Closing.load() || !FConnectedX || !FPersistant)
        return false;
    beginRequest();
    return sock_.writeNow(data);
}

void TzarvoConnectorSocket::beginRequest()
{
    stop.store(false);
    ErrorNr = 0;
    ErrorText.clear();
    Readline.clear();
    FContentType.clear();
}

// Expects the status line first, the server line second, then header lines up to an empty one. The
// results go to FStatusCode, FContentType and FContentLength; the body is left for readBuffer.
bool TzarvoConnectorSocket::readReplyHeader()
{
    const int timeout = replyTimeoutMs_;
    TLinkSocket::Wait w;
    // A wake-up is meant for the owner's idle wait and says nothing about the reply, so the wait
    // starts again. The deadline set by the caller keeps repeated wake-ups from stretching it.
    do {
        w = sock_.waitReadable(timeout);
    } while (w == TLinkSocket::Wait::Woken);
    // A stop is no failure: the result is true without any header read, and the caller has to look
    // at its own stop flag before it uses the fields.
    if (w == TLinkSocket::Wait::Stopped || stop.load())
        return true;
    if (w != TLinkSocket::Wait::Readable)
        return fail(103, timeoutText());
    QByteArray raw;
    const QString unreadable = QStringLiteral("the reply header could not be read");
    auto readLine = [&] {
        if (sock_.readLine(raw, timeout))
            return true;
        if (sock_.deadlinePassed())
            ErrorText = timeoutText();
        return false;
    };
    if (!readLine())
        return fail(104, ErrorText.isEmpty() ? unreadable : ErrorText);
    const auto status = ConnectorFraming::StatusOfLine(QString::fromUtf8(raw));
    if (!status)
        return fail(104, QStringLiteral("the reply's status is no number"));
    FStatusCode = *status;
    if (FStatusCode < 200 || FStatusCode > 299)
        return fail(110, QStringLiteral("the controller answered with status %1").arg(FStatusCode));
    if (!readLine())
        return fail(104, ErrorText.isEmpty() ? unreadable : ErrorText);
    if (!ConnectorFraming::IsServerLine(QString::fromUtf8(raw)))
        return fail(105, QStringLiteral("the peer is no controller (unknown server line)"));
    TReplyHeader header;
    // The count bounds a peer that sends header lines without end, which the time limit alone
    // would let pile up for a while.
    for (int lines = 0;; ++lines) {
        if (lines > 500 || !readLine())
            return fail(104, ErrorText.isEmpty() ? unreadable : ErrorText);
        const QString l = QString::fromUtf8(raw);
        // A single leftover character, such as a carriage return, still counts as the empty line
        // that ends the header.
        if (l.size() <= 1)
            break;
        if (!ConnectorFraming::ApplyHeaderLine(l, header))
            return fail(104, QStringLiteral("the reply's length is no number"));
    }
    const int maxBody = cfg_.maxBodyBytes;
    // Tested before FContentLength is set, so readBuffer is not asked for a body beyond the limit.
    // The sizes in the message are whole units of 1024 * 1024 bytes, rounded down.
    if (header.contentLength > maxBody)
        return fail(kErrReplyTooLarge,
            QString::fromLatin1(kReasonReplyLarger)
                .arg(header.contentLength / (1024 * 1024))
                .arg(maxBody / (1024 * 1024)));
    FContentType = header.contentType;
    FContentLength = header.contentLength;
    if (!header.appToken.isEmpty() && header.appToken != FxAppToken) {
        // The token is registered with the log before it is handed on. FxAppToken itself stays
        // unchanged; the new token reaches the account through onAccountChange.
        RegisterLogSecret(header.appToken);
        change({TAccountChange::Kind::AppToken, header.appToken, 0, true});
    }
    return true;
}

// A certificate from the maker's issuer is measured against the pinned fingerprint alone, and
// without a configured pin it is refused. For other issuers the account's stored fingerprint or
// the code entered by the user decides.
bool TzarvoConnectorSocket::VerifyPeer(X509* cert)
{
    const TLinkConfig& cfg = cfg_;
    // One digest serves both forms.
    const QString hex = CertFingerprintHex(cert);
    const QString colon = FingerprintColonForm(hex);
    const QString issuer = CertIssuerLine(cert);
    if (colon.isEmpty())
        return false;
    if (issuer == cfg.makerIssuer)
        return !cfg.makerPinnedFingerprint.isEmpty()
            && colon.compare(cfg.makerPinnedFingerprint, Qt::CaseInsensitive) == 0;

    bool accepted = false;
    // A text this short cannot be a fingerprint, so it counts as none stored. The fetched one goes
    // to the account and can serve a later attempt.
    if (CertStr.size() < 3) {
        // Nothing known yet: ask the web service what to expect, and refuse this time.
        std::optional<QString> fetched;
        {
            TzarvoSettings::Pin account = TzarvoSettings::pin(accountId);
            if (account)
                fetched = account->fetchNewAppCert(cfg_);
        }
        if (fetched)
            change({TAccountChange::Kind::AppCert, *fetched, 0, false});
    } else {
        accepted = hex.compare(CertStr, Qt::CaseInsensitive) == 0;
    }
    const int mvc = ConnectorFraming::ComputeMVC(hex, cfg_);
    // A matching code accepts the certificate even where the stored fingerprint is missing or
    // different. The fingerprint seen now is saved to the account, so later connections can match
    // it directly.
    if (manMVC >= 0 && manMVC == mvc) {
        accepted = true;
        change({TAccountChange::Kind::AppCert, hex, 0, true});
    }
    // Sent on refusal too, so the account holds the code of the certificate just seen.
    change({TAccountChange::Kind::MVC, QString(), mvc, false});
    return accepted;
}

bool TzarvoConnectorSocket::readAvailable(QByteArray& out)
{
    if (Closing.load() || !FConnectedX)
        return false;
    return sock_.readAvailable(out);
}

// An empty text can mean that nothing has arrived or that the connection is gone; readAvailable
// tells the two apart.
QString TzarvoConnectorSocket::readBufferUTF8()
{
    QByteArray b;
    readAvailable(b);
    return QString::fromUtf8(b);
}

// Needs the FContentLength of a header read before. An empty result is a real empty body if
// lastReadOk_ is true and a failed read if it is false. No error number is set here; the
// connection thread chooses it.
QByteArray TzarvoConnectorSocket::readBuffer()
{
    lastReadOk_ = true;
    if (Closing.load() || FContentLength <= 0)
        return {};
    QByteArray out;
    // However slowly it comes, the body has a bound: the reply time and a least rate.
    const TLinkConfig& cfg = cfg_;
    // For 1,000,000 bytes at a least rate of 10,000 a second, 100 s are added to the reply time.
    // The qMax keeps a configured rate of 0 from dividing by zero.
    sock_.setDeadline(sock_.nowMs() + replyTimeoutMs_
        + FContentLength * 1000 / qMax<qint64>(1, cfg.minTransferBytesPerSecond));
    const bool ok = FConnectedX && sock_.readExact(FContentLength, out, replyTimeoutMs_);
    sock_.setDeadline(0);
    if (!ok) {
        lastReadOk_ = false;
        ErrorText = sock_.deadlinePassed() ? timeoutText() : QStringLiteral("the reply was cut short");
        return {};
    }
    return out;
}

QString TzarvoConnectorSocket::readCompleteBufferUTF8()
{
    return QString::fromUtf8(readBuffer());
}

// Leaves the error fields and the connection as they are on failure; the persistent loop sends its
// keep-alive this way and decides itself what a failed write means.
bool TzarvoConnectorSocket::writeln(const QString& S)
{
    if (Closing.load() || !FConnectedX)
        return false;
    return sock_.writeAll(S.toUtf8() + "\r\n", replyTimeoutMs_);
}

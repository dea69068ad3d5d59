#pragma once
// HTTP/1.1 over the link's own sockets: one request pass (directly or through the relay, with
// or without TLS), URL parsing, Basic and Digest authorisation (RFC 2617), and the blocking
// HTTPS form post of the web-service calls.
#include "base/hash.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class TLinkSocket;
struct TLinkConfig;

struct THttpUrl {
    bool https = false;
    QString host;
    int port = 80;
    // Path and query, beginning with "/".
    QString path;
};

// Scheme (http or https, case-insensitive) chooses TLS; default ports 80 and 443; a colon
// after the first "/" belongs to the path.
THttpUrl ParseCallUrl(const QString& url);
// A Location value against the URL it came from (absolute, or a path on the same server).
QString ResolveRedirect(const QString& base, const QString& location);
// The address's scheme is one this client speaks: http or https, or none at all (read as
// http). Anything else (ftp, gopher, file...) is never parsed as http.
bool IsHttpAddress(const QString& url);

// Fetches whose address comes from the configuration (images, cameras) stay off this machine's
// own services and the link-local network: loopback (127/8, 0/8) and link-local (169.254/16)
// addresses are refused, unless the host is one of the controller's own (allowedHosts, compared
// without case), which the configuration may always name.
struct TFetchGuard {
    bool active = false;
    QStringList allowedHosts;
};
// The address (IPv4, host order) is of this machine or the link-local network.
bool IsLocalOnlyAddress(quint32 address);
// A host as written names such an address: "localhost" (and names under it), or a number in any
// form the resolver reads as one (dotted, decimal, hex, short: "127.1", "2130706433"). For a
// target that others resolve (the relay), where only the text can be judged.
bool NamesLocalOnlyAddress(const QString& host);
// The guard's verdict on a host the caller resolves itself: the dotted IPv4 address to use (the
// first the guard allows), or nothing with why it was refused.
std::optional<QString> ResolveGuardedHost(const QString& host, const TFetchGuard& guard, QString* why);

struct TDigestChallenge {
    QString realm;
    QString nonce;
    QString opaque;
    QString qop;
    QString algorithm;
    bool hasQop = false;
    bool hasOpaque = false;
    bool hasAlgorithm = false;
};
TDigestChallenge ParseDigestChallenge(const QString& line);
// The whole "Authorization: Digest ..." line; empty when the challenge cannot be answered (a qop
// or algorithm this client does not speak, such as a list of qop options).
QString DigestAuthLine(const QString& challengeLine, const QString& user, const QString& password,
    const QString& method, const QString& uri, const QByteArray& body, const QString& cnonce);
// 4 random bytes as 8 upper-case hex digits.
QString NewDigestCnonce();
QString BasicAuthValue(const QString& user, const QString& password);

// One request pass.
struct THttpPass {
    QString method;
    THttpUrl url;
    QByteArray body;
    QString authLine; // whole "Authorization: ..." line, or empty
    // Relay: hash and where the relay is; empty hash means directly.
    QString relayHash;
    QString relayHost;
    int relayPort = 0;
    qint32 relayDeviceId = 0;
    qint64 relayClientId = 0;
    bool useRelay = false;
    int timeoutMs = 15000;
    qsizetype maxBody = 64 * 1024 * 1024;
    TFetchGuard guard;
    // The reply's header must be in by then (the socket's clock; 0: no bound beyond each wait); the
    // body gets its length at minBytesPerSecond on top.
    qint64 deadline = 0;
    int minBytesPerSecond = 32 * 1024;
    // Extra trust anchors (PEM file) for https; empty: the system store only.
    QString httpsCaFile;
};

struct THttpResult {
    // -1 not finished / stopped, -2 no host, -3 no connection, -4 status not 2xx,
    // -5 redirect, -7 body read failed, 1 completed.
    int status = -1;
    int httpCode = 0;
    QString statusText;
    QList<QByteArray> headers;
    QString contentType; // trimmed, cut before ";"
    QString contentTypeFull; // as sent, for the charset
    qint64 contentLength = 0;
    QByteArray body;
    QString redirect;
    QString challenge; // the Digest challenge line of a 401
    int relayError = 0;
    QString error;
};

// Runs the pass on the given socket (which the caller may stop from another thread).
THttpResult RunHttpPass(const THttpPass& pass, TLinkSocket& socket);
// The value of a header (name without case), trimmed.
QString HeaderValue(const QList<QByteArray>& headers, const QByteArray& name);
// Body bytes to text: the declared charset, else UTF-8 when the bytes are UTF-8, else Latin-1.
QString DecodeBodyText(const QByteArray& body, const QString& contentTypeFull);

// The blocking HTTPS form post behind HttpsPostForm: https only, certificate and host name
// checked, bounded redirects that never carry the body to another server.
HttpsPostResult LinkHttpsPostForm(const TLinkConfig& config, const QString& url, const QByteArray& body);

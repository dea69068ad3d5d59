/*
 * Builds, sends and reads single HTTP/1.1 exchanges over a TLinkSocket, along with the address,
 * authorisation and decoding helpers they need. RunHttpPass is the core: it connects directly or
 * through a relay, starts TLS for https, writes the request and sorts the reply into a status
 * number, without following redirects or answering challenges. Those are left to the caller, which
 * gets the Location value or the challenge line in the result. LinkHttpsPostForm is such a caller
 * for redirects and blocks the calling thread until it is done. The state kept between calls is
 * the table of TLS contexts, guarded by a mutex.
 */
#include "link/httpengine.h"

#include "link/linkconfig.h"
#include "link/linksocket.h"
#include "link/relayhello.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QStringDecoder>
#include <QUrl>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <memory>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

namespace {

QByteArray md5Hex(const QByteArray& data)
{
    // Returns 32 lower-case hex digits, the form in which Digest joins hashes into further hashes;
    // empty when MD5 is not available.
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(data.constData(), size_t(data.size()), md, &len, EVP_md5(), nullptr) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char*>(md), int(len)).toHex();
}

QByteArray asciiLine(const QString& s)
{
    QByteArray out;
    out.reserve(s.size() + 2);
    for (QChar c : s)
        out.append(c.unicode() < 0x80 ? char(c.unicode()) : '?');
    out.append("\r\n");
    return out;
}

// One context per trust setting (system store plus the configured extra file), kept for the
// whole run: loading the store is the slow part of a handshake.
SSL_CTX* httpsContext(const QString& caFile)
{
    struct Contexts {
        QMutex mutex;
        QMap<QString, SSL_CTX*> map;
        ~Contexts()
        {
            for (SSL_CTX* c : std::as_const(map))
                SSL_CTX_free(c);
        }
    };
    static Contexts contexts;
    QMutexLocker lock(&contexts.mutex);
    // The path is the key, so a trust file changed during the run is not read again.
    if (SSL_CTX* c = contexts.map.value(caFile, nullptr))
        return c;
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (!ctx)
        return nullptr;
    // Equal minimum and maximum: TLS 1.2 is the single version spoken, and a server without it
    // fails the handshake.
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(ctx);
    if (!caFile.isEmpty())
        SSL_CTX_load_verify_locations(ctx, caFile.toLocal8Bit().constData(), nullptr);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    contexts.map.insert(caFile, ctx);
    return ctx;
}

} // namespace

THttpUrl ParseCallUrl(const QString& url)
{
    THttpUrl u;
    QString rest = url.trimmed();
    const qsizetype scheme = rest.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        u.https = rest.left(scheme).compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        rest = rest.mid(scheme + 3);
    }
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    u.port = u.https ? 443 : 80;
    if (colon >= 0 && (slash < 0 || colon < slash)) {
        u.host = rest.left(colon);
        const QString portText = slash < 0 ? rest.mid(colon + 1) : rest.mid(colon + 1, slash - colon - 1);
        bool ok = false;
        const int p = portText.toInt(&ok);
        u.port = ok ? p : 80;
    } else {
        u.host = slash < 0 ? rest : rest.left(slash);
    }
    u.path = slash < 0 ? QStringLiteral("/") : QStringLiteral("/") + rest.mid(slash + 1);
    return u;
}

QString ResolveRedirect(const QString& base, const QString& location)
{
    const THttpUrl b = ParseCallUrl(base);
    const QString normal = (b.https ? QStringLiteral("https://") : QStringLiteral("http://")) + b.host
        + QLatin1Char(':') + QString::number(b.port) + b.path;
    return QUrl(normal).resolved(QUrl(location.trimmed())).toString();
}

bool IsHttpAddress(const QString& url)
{
    const QString t = url.trimmed();
    const qsizetype scheme = t.indexOf(QLatin1String("://"));
    // ParseCallUrl reads an address without a scheme as http, so it passes. A caller that needs a
    // full address must also look for "://", as the redirect check does.
    if (scheme < 0)
        return true;
    const QString name = t.left(scheme);
    return name.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

bool IsLocalOnlyAddress(quint32 address)
{
    const quint32 first = address >> 24;
    return first == 127 || first == 0 || (address >> 16) == ((169u << 8) | 254u);
}

bool NamesLocalOnlyAddress(const QString& host)
{
    // Judges the text as written, without a lookup. Short and plain-number forms are recognised
    // too: "127.1" and "2130706433" both read as 127.0.0.1.
    const QString h = host.trimmed();
    if (h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || h.endsWith(QLatin1String(".localhost"), Qt::CaseInsensitive))
        return true;
    // inet_aton reads every numeric form the resolver does, unlike inet_pton.
    in_addr literal {};
    return ::inet_aton(h.toLatin1().constData(), &literal) != 0 && IsLocalOnlyAddress(ntohl(literal.s_addr));
}

std::optional<QString> ResolveGuardedHost(const QString& host, const TFetchGuard& guard, QString* why)
{
    auto refuse = [why](const QString& text) -> std::optional<QString> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    if (host.isEmpty())
        return refuse(QStringLiteral("no address"));
    const bool own = std::any_of(guard.allowedHosts.begin(), guard.allowedHosts.end(),
        [&](const QString& h) { return h.compare(host, Qt::CaseInsensitive) == 0; });
    addrinfo hints {};
    // IPv4 alone, because the address test works on 32 bits.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &list) != 0 || !list)
        return refuse(QStringLiteral("host not found"));
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> hold(list, ::freeaddrinfo);
    for (const addrinfo* a = list; a; a = a->ai_next) {
        const in_addr in = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
        if (guard.active && !own && IsLocalOnlyAddress(ntohl(in.s_addr)))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &in, text, sizeof text);
        return QString::fromLatin1(text);
    }
    return refuse(QStringLiteral("address refused"));
}

TDigestChallenge ParseDigestChallenge(const QString& line)
{
    // RFC 2617 auth-params after the scheme: name "=" (token | quoted-string), separated by
    // commas with optional blanks; a quoted value keeps its blanks, commas and "=".
    TDigestChallenge c;
    // Takes the whole header line or the value alone; 6 is the length of "digest", and without
    // that word reading starts at the first character.
    qsizetype i = line.indexOf(QLatin1String("digest"), 0, Qt::CaseInsensitive);
    i = i < 0 ? 0 : i + 6;
    const qsizetype n = line.size();
    auto skipBlanks = [&] {
        while (i < n
            && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t') || line[i] == QLatin1Char(',')))
            ++i;
    };
    for (;;) {
        skipBlanks();
        if (i >= n)
            break;
        const qsizetype nameStart = i;
        while (i < n && line[i] != QLatin1Char('=') && line[i] != QLatin1Char(',')
            && line[i] != QLatin1Char(' '))
            ++i;
        const QString name = line.mid(nameStart, i - nameStart).toLower();
        while (i < n && line[i] == QLatin1Char(' '))
            ++i;
        if (i >= n || line[i] != QLatin1Char('='))
            continue;
        ++i;
        while (i < n && line[i] == QLatin1Char(' '))
            ++i;
        QString value;
        if (i < n && line[i] == QLatin1Char('"')) {
            ++i;
            while (i < n && line[i] != QLatin1Char('"')) {
                // A backslash makes the next character literal, so \" inside a value does not end
                // it.
                if (line[i] == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += line[i++];
            }
            // Without a closing quote this puts i one past n, which the i >= n and i < n tests
            // allow for.
            ++i;
        } else {
            const qsizetype v = i;
            while (i < n && line[i] != QLatin1Char(',') && line[i] != QLatin1Char(' '))
                ++i;
            value = line.mid(v, i - v);
        }
        if (name == QLatin1String("realm")) {
            c.realm = value;
        } else if (name == QLatin1String("qop")) {
            c.qop = value;
            c.hasQop = true;
        } else if (name == QLatin1String("nonce")) {
            c.nonce = value;
        } else if (name == QLatin1String("algorithm")) {
            c.algorithm = value;
            c.hasAlgorithm = true;
        } else if (name == QLatin1String("opaque")) {
            c.opaque = value;
            c.hasOpaque = true;
        }
    }
    return c;
}

QString DigestAuthLine(const QString& challengeLine, const QString& user, const QString& password,
    const QString& method, const QString& uri, const QByteArray& body, const QString& cnonce)
{
    const TDigestChallenge c = ParseDigestChallenge(challengeLine);
    if (c.hasQop && c.qop != QLatin1String("auth") && c.qop != QLatin1String("auth-int"))
        return {};
    if (c.hasAlgorithm && c.algorithm != QLatin1String("MD5") && c.algorithm != QLatin1String("MD5-sess"))
        return {};
    // The use count is fixed at one, as run() answers a challenge once and asks for a new cnonce
    // when it does.
    const QByteArray nc = "00000001";
    QByteArray ha1 = md5Hex((user + QLatin1Char(':') + c.realm + QLatin1Char(':') + password).toUtf8());
    // The session variant ties the password hash to this nonce and cnonce.
    if (c.algorithm == QLatin1String("MD5-sess"))
        ha1 = md5Hex(ha1 + ':' + c.nonce.toUtf8() + ':' + cnonce.toUtf8());
    // method and uri must be exactly what the request line carries, since the server hashes what
    // it received.
    QByteArray a2 = (method + QLatin1Char(':') + uri).toUtf8();
    if (c.qop == QLatin1String("auth-int"))
        a2 += ':' + md5Hex(body);
    const QByteArray ha2 = md5Hex(a2);
    QByteArray response;
    // With qop the hash joins ha1, nonce, nc, cnonce, qop and ha2; without it the older form of
    // ha1, nonce and ha2 applies.
    if (c.hasQop)
        response = md5Hex(ha1 + ':' + c.nonce.toUtf8() + ':' + nc + ':' + cnonce.toUtf8() + ':'
            + c.qop.toUtf8() + ':' + ha2);
    else
        response = md5Hex(ha1 + ':' + c.nonce.toUtf8() + ':' + ha2);
    auto q = [](const QString& name, const QString& v) {
        return name + QStringLiteral("=\"") + v + QLatin1Char('"');
    };
    QStringList d;
    d << q(QStringLiteral("username"), user) << q(QStringLiteral("realm"), c.realm)
      << q(QStringLiteral("nonce"), c.nonce) << q(QStringLiteral("uri"), uri);
    if (c.hasQop) {
        d << q(QStringLiteral("qop"), c.qop) << QStringLiteral("nc=") + QString::fromLatin1(nc)
          << q(QStringLiteral("cnonce"), cnonce);
    }
    d << q(QStringLiteral("response"), QString::fromLatin1(response));
    if (c.hasOpaque)
        d << q(QStringLiteral("opaque"), c.opaque);
    return QStringLiteral("Authorization: Digest ") + d.join(QStringLiteral(", "));
}

QString NewDigestCnonce()
{
    unsigned char b[4] = {0, 0, 0, 0};
    RAND_bytes(b, 4);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b), 4).toHex().toUpper());
}

QString BasicAuthValue(const QString& user, const QString& password)
{
    // Both parts are needed; with one missing the request goes out without Basic authorisation.
    // "a" and "b" give "YTpi", the Base64 of "a:b".
    if (user.isEmpty() || password.isEmpty())
        return {};
    return QString::fromLatin1((user + QLatin1Char(':') + password).toUtf8().toBase64());
}

QString HeaderValue(const QList<QByteArray>& headers, const QByteArray& name)
{
    for (const QByteArray& h : headers) {
        const qsizetype colon = h.indexOf(':');
        if (colon > 0 && h.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(h.mid(colon + 1).trimmed());
    }
    return {};
}

QString DecodeBodyText(const QByteArray& body, const QString& contentTypeFull)
{
    const qsizetype at = contentTypeFull.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QString cs = contentTypeFull.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
        cs.remove(QLatin1Char('"'));
        QStringDecoder dec(cs.toLatin1().constData());
        if (dec.isValid())
            return dec.decode(body);
    }
    // Stateless makes a sequence cut off at the end of the body count as an error instead of
    // waiting for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens on conversion to QString, so text must be made before hasError() is asked.
    const QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    // Latin-1 maps each byte to a character, so this last step cannot fail: a lone E9 byte becomes
    // "é".
    return QString::fromLatin1(body);
}

THttpResult RunHttpPass(const THttpPass& pass, TLinkSocket& socket)
{
    THttpResult r;
    if (pass.url.host.isEmpty()) {
        r.status = -2;
        return r;
    }
    auto noConnection = [&](const QString& why) {
        // A stop shows up below as a failed connect, read or write, so the reason is sorted out
        // here: -1 when stopped, -3 otherwise.
        r.status = socket.stopped() ? -1 : -3;
        r.error = why;
        socket.close();
        return r;
    };
    // Through the relay the TCP connection goes to the relay, while TLS, HOST and the request path
    // still name the target.
    const QString host = pass.useRelay ? pass.relayHost : pass.url.host;
    const int port = pass.useRelay ? pass.relayPort : pass.url.port;
    QString why;
    // Set before connecting, so that the connect, the relay hello and the TLS handshake run under
    // it too.
    socket.setDeadline(pass.deadline);
    const bool ownHost = std::any_of(pass.guard.allowedHosts.begin(), pass.guard.allowedHosts.end(),
        [&](const QString& h) { return h.compare(pass.url.host, Qt::CaseInsensitive) == 0; });
    if (pass.guard.active && !ownHost) {
        if (pass.useRelay) {
            // The relay connects for us: only the address as written can be judged.
            if (NamesLocalOnlyAddress(pass.url.host))
                return noConnection(QStringLiteral("address refused"));
        } else {
            // Judged on the address connected to, so a name cannot lead there either.
            socket.addressAllowed = [](quint32 a) { return !IsLocalOnlyAddress(a); };
        }
    }
    if (!socket.connectTcp(host, port, pass.timeoutMs, &why))
        return noConnection(why);
    if (pass.useRelay) {
        const QByteArray hello = BuildRelayHello(pass.relayHash, pass.relayDeviceId, pass.relayClientId,
            RelayTarget(pass.url.host, pass.url.port));
        if (hello.isEmpty()) {
            r.relayError = -2;
            return noConnection(QStringLiteral("the target cannot be named to the relay"));
        }
        const RelayHelloResult hr = RunRelayHello(socket, hello, RelayHelloForm::HttpCall, pass.timeoutMs);
        if (hr.stopped || hr.errorNr != 0 || !socket.isOpen()) {
            r.relayError = hr.errorNr;
            return noConnection(hr.logLine.isEmpty() ? QStringLiteral("relay refused") : hr.logLine);
        }
    }
    // TLS begins after the hello, so the handshake is with the target and the relay passes on
    // encrypted bytes.
    if (pass.url.https) {
        SSL_CTX* ctx = httpsContext(pass.httpsCaFile);
        if (!socket.startTls(ctx, pass.url.host, pass.timeoutMs, &why))
            return noConnection(why);
    }
    if (socket.stopped())
        return noConnection(QStringLiteral("stopped"));

    const bool hasBody = !pass.body.isEmpty();
    QString method = pass.method;
    // State::run picks the method for the Digest hash by the same rule; the two must stay alike.
    if (method.isEmpty())
        method = hasBody ? QStringLiteral("POST") : QStringLiteral("GET");
    QByteArray req;
    req += asciiLine(method + QLatin1Char(' ') + pass.url.path + QStringLiteral(" HTTP/1.1"));
    if (hasBody) {
        req += asciiLine(QStringLiteral("Content-Type: application/x-www-form-urlencoded"));
        req += asciiLine(QStringLiteral("Content-Length: ") + QString::number(pass.body.size()));
    }
    req += asciiLine(QStringLiteral("ACCEPT: */*"));
    req += asciiLine(QStringLiteral("HOST: ") + pass.url.host);
    if (!pass.authLine.isEmpty())
        req += asciiLine(pass.authLine);
    req += "\r\n";
    if (hasBody) {
        // asciiLine turns bytes from 0x80 up into '?', so the body has to be percent-encoded; the
        // byte count stays equal to Content-Length.
        req += asciiLine(QString::fromLatin1(pass.body));
        req += "\r\n";
    }
    if (!socket.writeAll(req, pass.timeoutMs))
        return noConnection(QStringLiteral("write failed"));

    QByteArray line;
    for (int n = 0;; ++n) {
        // Reads at most 201 lines, for n from 0 to 200, so a header that does not end cannot hold
        // the call here.
        if (n > 200 || !socket.readLine(line, pass.timeoutMs, 16384))
            return noConnection(QStringLiteral("no reply"));
        if (line.isEmpty())
            break;
        r.headers << line;
    }
    const QByteArray first = r.headers.value(0);
    // "HTTP/1.1 404 Not Found" has blanks at 8 and 12, which leaves "404" in statusText. Another
    // kind of first line leaves it empty and ends as -4 below.
    if (first.startsWith("HTTP/1")) {
        const qsizetype sp1 = first.indexOf(' ');
        const qsizetype sp2 = sp1 < 0 ? -1 : first.indexOf(' ', sp1 + 1);
        if (sp1 >= 0)
            r.statusText
                = QString::fromLatin1(sp2 < 0 ? first.mid(sp1 + 1) : first.mid(sp1 + 1, sp2 - sp1 - 1));
        r.httpCode = r.statusText.toInt();
    }
    // Other redirect codes, such as 307, are not followed and end as -4.
    if (r.statusText.startsWith(QLatin1String("301")) || r.statusText.startsWith(QLatin1String("302"))) {
        r.redirect = HeaderValue(r.headers, "Location");
        r.status = -5;
        socket.close();
        return r;
    }
    if (r.statusText.startsWith(QLatin1String("401"))) {
        for (const QByteArray& h : r.headers) {
            const QByteArray lower = h.toLower();
            if (lower.contains("www-authenticate") && lower.contains("digest")) {
                r.challenge = QString::fromLatin1(h);
                break;
            }
        }
    }
    // 200 to 209 count as success; the body of another answer is not read.
    if (!r.statusText.startsWith(QLatin1String("20"))) {
        r.status = -4;
        socket.close();
        return r;
    }
    r.contentTypeFull = HeaderValue(r.headers, "Content-Type");
    r.contentType = r.contentTypeFull.section(QLatin1Char(';'), 0, 0).trimmed();
    bool ok = false;
    r.contentLength = HeaderValue(r.headers, "Content-Length").toLongLong(&ok);
    if (!ok)
        r.contentLength = 0;
    // Without a positive Content-Length the reply is a success with an empty body, and nothing
    // more is read.
    if (r.contentLength <= 0) {
        r.status = 1;
        socket.close();
        return r;
    }
    // The length is known now, so the body gets time of its own. For 500000 bytes at 1000 bytes
    // per second that is timeoutMs plus 500000 ms; qMax keeps a rate of 0 from dividing by zero.
    if (pass.deadline > 0)
        socket.setDeadline(
            socket.nowMs() + pass.timeoutMs + r.contentLength * 1000 / qMax(1, pass.minBytesPerSecond));
    // The size limit is tested first, so a body that is too large is refused before readExact is
    // called.
    if (r.contentLength > pass.maxBody || !socket.readExact(r.contentLength, r.body, pass.timeoutMs)) {
        r.body.clear();
        r.status = socket.stopped() ? -1 : -7;
        socket.close();
        return r;
    }
    r.status = 1;
    socket.close();
    return r;
}

HttpsPostResult LinkHttpsPostForm(const TLinkConfig& cfg, const QString& url, const QByteArray& body)
{
    HttpsPostResult out;
    QString current = url;
    THttpUrl u = ParseCallUrl(current);
    if (!u.https) {
        out.error = QStringLiteral("refused: not an https address");
        return out;
    }
    // Later hops are compared with the first address, not with the previous one.
    const THttpUrl origin = u;
    const qint64 deadline = LinkMonotonicMs() + cfg.httpCallDeadlineMs;
    // Hop 0 is the first request: maxRedirects of 2 allows three requests, and a third redirect
    // ends as too many.
    for (int hop = 0; hop <= cfg.maxRedirects; ++hop) {
        THttpPass pass;
        pass.deadline = deadline;
        pass.minBytesPerSecond = cfg.minTransferBytesPerSecond;
        pass.method = QStringLiteral("POST");
        pass.url = u;
        pass.body = body;
        pass.timeoutMs = cfg.httpTimeoutMs;
        pass.maxBody = cfg.maxBodyBytes;
        pass.httpsCaFile = cfg.httpsCaFile;
        TLinkSocket socket;
        const THttpResult r = RunHttpPass(pass, socket);
        if (r.status == -5) {
            current = ResolveRedirect(current, r.redirect);
            u = ParseCallUrl(current);
            // The form carries credentials: it goes to the same server over TLS or nowhere.
            if (!u.https || u.host.compare(origin.host, Qt::CaseInsensitive) != 0 || u.port != origin.port) {
                out.status = r.httpCode;
                out.error = QStringLiteral("redirect to another server refused");
                return out;
            }
            continue;
        }
        out.status = r.httpCode;
        if (r.status == 1) {
            out.text = DecodeBodyText(r.body, r.contentTypeFull);
            out.ok = r.httpCode < 400;
            if (!out.ok)
                out.error = QStringLiteral("HTTP %1").arg(r.httpCode);
        } else if (r.status == -4) {
            out.error = QStringLiteral("HTTP %1").arg(r.httpCode);
        } else {
            // A status of 0 sets a transfer failure apart from an HTTP answer.
            out.status = 0;
            out.error = r.error.isEmpty() ? QStringLiteral("transfer failed") : r.error;
        }
        return out;
    }
    out.error = QStringLiteral("too many redirects");
    return out;
}

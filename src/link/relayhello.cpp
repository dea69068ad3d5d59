/*
 * Builds the fixed-size greeting sent to a relay and runs the exchange that follows on a connected
 * socket. The greeting packs a 64-digit hash, two ids and a hex-coded target into one buffer, and
 * comes back empty when an input doesn't fit. The exchange sends it, reads a short answer and
 * sends it again for as long as the relay says to wait. The socket stays open after an acceptance,
 * a stop or giving up on waiting, and is closed on every other outcome.
 */
#include "link/relayhello.h"

#include "base/text.h"
#include "link/linksocket.h"

#include <QtEndian>

namespace {
constexpr int kMaxWaits = 30;
constexpr int kTargetOffset = 44;
// Each target character takes two bytes, so this bound keeps the writes in BuildRelayHello inside
// the buffer.
constexpr int kMaxTarget = (kRelayHelloSize - kTargetOffset) / 2;

bool isHex64(const QString& s)
{
    if (s.size() != 64)
        return false;
    for (QChar c : s) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
                || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}
} // namespace

QString RelayTarget(const QString& host, int port)
{
    return host + QLatin1Char(' ') + QString::number(port);
}

QByteArray BuildRelayHello(const QString& hash, qint32 deviceId, qint64 clientId, const QString& target)
{
    if (!isHex64(hash) || target.size() > kMaxTarget)
        return {};
    const QString upper = hash.toUpper();
    QByteArray hello(kRelayHelloSize, '\0');
    auto* p = reinterpret_cast<uchar*>(hello.data());
    for (int i = 0; i < 32; ++i) {
        const uchar b = HexPairToByte(upper[2 * i], upper[2 * i + 1]);
        // The hash is split around the device id: bytes 0 to 15 go to the same offsets, bytes 16
        // to 31 to offsets 20 to 35.
        p[i < 16 ? i : i + 4] = b;
    }
    qToLittleEndian<qint32>(deviceId, p + 16);
    qToLittleEndian<qint64>(clientId, p + 36);
    int pos = kTargetOffset;
    for (QChar c : target) {
        // A character above 0xFF has no single-byte value, so the whole hello is refused.
        if (c.unicode() > 0xFF)
            return {};
        const QString pair = ByteToHexPair(quint8(c.unicode()));
        p[pos++] = uchar(pair[0].toLatin1());
        p[pos++] = uchar(pair[1].toLatin1());
    }
    // The target "h 80" fills offsets 44 to 51 and the character '0' lands at 52; a target that
    // fills the buffer gets none.
    if (pos < kRelayHelloSize)
        p[pos] = '0';
    return hello;
}

RelayHelloResult RunRelayHello(
    TLinkSocket& socket, const QByteArray& hello, RelayHelloForm form, int answerTimeoutMs)
{
    RelayHelloResult r;
    auto broken = [&](const QString& why) {
        r.errorNr = -2;
        r.logLine = (form == RelayHelloForm::Controller
                            ? QStringLiteral("zarvoConnectorSocket Error raised, with message : ")
                            : QStringLiteral("Error raised, with message : "))
            + why;
        socket.close();
        return r;
    };
    // Reads n bytes; false with stopped set when the owner asked to stop.
    auto read = [&](int n, QByteArray& out) {
        if (socket.readExact(n, out, answerTimeoutMs))
            return true;
        // A failed read can also be a time-out or a broken connection; only the stop flag tells
        // them apart.
        r.stopped = socket.stopped();
        return false;
    };
    // One answer: two characters, or a lone "#" in the HTTP-call form.
    auto answer = [&](QByteArray& out) {
        if (form == RelayHelloForm::Controller)
            return read(2, out);
        // Read singly, because asking for two bytes would wait in vain after a lone "#".
        if (!read(1, out))
            return false;
        if (out == "#")
            return true;
        QByteArray second;
        if (!read(1, second))
            return false;
        out += second;
        return true;
    };
    // Also catches the empty array BuildRelayHello returns for refused input, before anything is
    // sent.
    if (hello.size() != kRelayHelloSize)
        return broken(QStringLiteral("no hello"));
    for (;;) {
        if (!socket.writeAll(hello, answerTimeoutMs)) {
            if (socket.stopped()) {
                r.stopped = true;
                return r;
            }
            return broken(QStringLiteral("could not send the hello"));
        }
        QByteArray a;
        if (!answer(a)) {
            if (r.stopped)
                return r;
            return broken(QStringLiteral("the relay did not answer"));
        }
        r.answer = a;
        if (a == "WA") {
            // Thirty waits are followed by a new hello; the 31st "WA" gives up.
            if (r.waits >= kMaxWaits) {
                r.gaveUp = true;
                return r;
            }
            ++r.waits;
            QByteArray skip;
            // In the HTTP-call form a lone "#" here is skipped too and doesn't end the exchange
            // with -5.
            if (!(form == RelayHelloForm::Controller ? read(2, skip) : answer(skip))) {
                if (r.stopped)
                    return r;
                return broken(QStringLiteral("the relay did not answer"));
            }
            if (!socket.pause(15)) {
                r.stopped = true;
                return r;
            }
            continue;
        }
        if (a == "OK")
            return r;
        if (a == "#" && form == RelayHelloForm::HttpCall) {
            r.errorNr = -5;
            socket.close();
            return r;
        }
        if (a == "EC") {
            QByteArray digits;
            if (!read(3, digits)) {
                if (r.stopped)
                    return r;
                return broken(QStringLiteral("the relay did not send its error number"));
            }
            r.answer += digits;
            bool ok = false;
            // Blanks around the number are allowed: " 12" gives 12, while "1x2" is reported as
            // broken.
            const int nr = digits.trimmed().toInt(&ok);
            if (!ok)
                return broken(
                    QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(digits)));
            r.errorNr = nr;
            socket.close();
            return r;
        }
        // An unknown answer gets the same number as a broken exchange but no log line; r.answer
        // keeps its text.
        r.errorNr = -2;
        socket.close();
        return r;
    }
}

#pragma once
// The 244-byte hello that opens a connection through the ZCS relay, and the exchange of
// answers that follows it. Shared by the controller socket, the HTTP call and camera streams.
#include <QByteArray>
#include <QString>

class TLinkSocket;

constexpr int kRelayHelloSize = 244;

// The hello for one connection; empty when the hash is not 64 hex digits or the target cannot
// be encoded (more than 100 characters, or a character outside Latin-1).
QByteArray BuildRelayHello(const QString& hash, qint32 deviceId, qint64 clientId, const QString& target);

// The target text: host, one blank, decimal port.
QString RelayTarget(const QString& host, int port);

enum class RelayHelloForm {
    Controller, // two characters per answer; "EC" + 3 digits
    HttpCall, // as Controller, but a lone "#" is its own answer (error -5)
};

struct RelayHelloResult {
    // 0: the pipe stands (or the hello was cut short by a stop or too many waits, which the
    // TLS start that follows then reports); else -2, -5 or the relay's own number.
    int errorNr = 0;
    bool stopped = false;
    int waits = 0;
    // The wait limit ran out before the relay said anything else.
    bool gaveUp = false;
    // The relay's last answer ("OK", "WA", "#", "EC" with its digits, ...), for the log.
    QByteArray answer;
    // The log line for a broken exchange; empty when there is none.
    QString logLine;
};

// Runs the exchange on a connected plain socket. The socket is closed on every failure.
RelayHelloResult RunRelayHello(
    TLinkSocket& socket, const QByteArray& hello, RelayHelloForm form, int answerTimeoutMs);

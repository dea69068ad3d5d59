#pragma once
// The reading side of the persistent mode, apart from the socket: collected bytes in, status
// blocks and replies out. Works on bytes, so a read that ends inside a multi-byte character
// (the two bytes of the end marker's "§") changes nothing.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

struct TPersistentReply {
    bool hasStatus = false;
    int statusCode = 0;
    bool hasBody = false; // the empty line after the headers was there
    QString body;
    bool simuPlayback = false;
};

// Parses one reply (the text before an end marker). fatal: the status line is unreadable
// (no blank after the version, or no number before a near blank), which ends the connection.
// Returns false when the text is no reply at all (no "HTTP/1.").
bool ParsePersistentReply(QByteArrayView text, TPersistentReply& reply, bool& fatal);

class TPersistentParser {
public:
    struct Event {
        enum class Kind { Status, Reply, Fatal };
        Kind kind;
        QString status;
        TPersistentReply reply;
    };

    // The controller may take a command.
    bool ready() const { return ready_; }
    bool blockOpen() const { return blockOpen_; }
    bool inFlight() const { return inFlight_; }
    qsizetype pendingBytes() const { return collected_.size(); }

    // A request was written: the controller is busy with it.
    void requestWritten();
    void append(const QByteArray& bytes) { collected_.append(bytes); }
    // Consumes what it can; events in order. A reply is reported only for a request in flight.
    // untilReady: stops where the controller becomes ready, so a request waiting to be written
    // goes out there, before the blocks that follow (a flood never leaves a read that ends
    // ready).
    void process(std::vector<Event>& out, bool untilReady = false);

    static const QByteArray& endMarker();

private:
    bool takeNextCommand();

    // Drops n bytes from the front of what was collected.
    void consume(qsizetype n);

    QByteArray collected_;
    // Where the search for the end marker goes on: a long reply arriving in many reads is not
    // searched from its start again on every read.
    qsizetype searchFrom_ = 0;
    bool ready_ = false;
    bool blockOpen_ = false;
    bool inFlight_ = false;
};

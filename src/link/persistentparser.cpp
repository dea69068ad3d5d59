#include "link/persistentparser.h"

#include <algorithm>

namespace {
const QByteArray kNextCommand = QByteArrayLiteral("NEXTCOMMAND");
const QByteArray kSection = QByteArrayLiteral("\xC2\xA7");
} // namespace

const QByteArray& TPersistentParser::endMarker()
{
    static const QByteArray marker = QByteArrayLiteral("\xC2\xA7"
                                                       "ENDRESULT"
                                                       "\xC2\xA7");
    return marker;
}

bool ParsePersistentReply(const QByteArray& text, TPersistentReply& reply, bool& fatal)
{
    fatal = false;
    reply = TPersistentReply();
    const qsizetype at = text.indexOf("HTTP/1.");
    if (at < 0)
        return false;
    // "HTTP/1.", the version digit and a blank.
    const QByteArray rest = text.mid(at + 9);
    const qsizetype blank = rest.indexOf(' ');
    if (blank < 0) {
        fatal = true;
        return true;
    }
    if (blank < 7) {
        bool ok = false;
        const int code = rest.left(blank).toInt(&ok);
        if (!ok) {
            fatal = true;
            return true;
        }
        reply.hasStatus = true;
        reply.statusCode = code;
    }
    const qsizetype empty = rest.indexOf("\r\n\r\n");
    const QByteArray head = empty >= 0 ? rest.left(empty) : rest;
    reply.simuPlayback = head.contains("SimuStatus: Playback");
    if (empty >= 0) {
        reply.hasBody = true;
        reply.body = QString::fromUtf8(rest.mid(empty + 4));
    }
    return true;
}

void TPersistentParser::consume(qsizetype n)
{
    collected_.remove(0, n);
    searchFrom_ = 0;
}

void TPersistentParser::requestWritten()
{
    ready_ = false;
    inFlight_ = true;
}

bool TPersistentParser::takeNextCommand()
{
    if (collected_.startsWith(kNextCommand)) {
        consume(kNextCommand.size());
        ready_ = true;
        return true;
    }
    return false;
}

void TPersistentParser::process(std::vector<Event>& out)
{
    for (;;) {
        if (collected_.isEmpty())
            return;
        // The ready signal counts wherever the reads split the text.
        if (takeNextCommand())
            continue;
        if (kNextCommand.startsWith(collected_))
            return; // the rest of it is on its way
        if (ready_ && !blockOpen_) {
            // While the controller waits for us it only pushes status blocks; anything else
            // (an answer to a keep-alive) is dropped.
            if (collected_.startsWith('#')) {
                consume(1);
                blockOpen_ = true;
                ready_ = false;
                continue;
            }
            consume(collected_.size());
            return;
        }
        const qsizetype end = collected_.indexOf(endMarker(), searchFrom_);
        if (end < 0) {
            // A marker may already have begun in the last bytes.
            searchFrom_ = std::max<qsizetype>(0, collected_.size() - endMarker().size() + 1);
            return;
        }
        QByteArray text = collected_.left(end);
        consume(end + endMarker().size());
        if (collected_.startsWith(kSection))
            consume(kSection.size());
        if (blockOpen_) {
            blockOpen_ = false;
            ready_ = true;
            out.push_back({Event::Kind::Status, QString::fromUtf8(text), {}});
            continue;
        }
        if (text.startsWith('#')) {
            // A block pushed while a request was on its way: the request keeps waiting.
            out.push_back({Event::Kind::Status, QString::fromUtf8(text.mid(1)), {}});
            continue;
        }
        Event e {Event::Kind::Reply, {}, {}};
        bool fatal = false;
        const bool isReply = ParsePersistentReply(text, e.reply, fatal);
        if (fatal) {
            out.push_back({Event::Kind::Fatal, {}, {}});
            consume(collected_.size());
            return;
        }
        if (isReply && inFlight_ && e.reply.hasStatus && e.reply.hasBody)
            out.push_back(e);
        inFlight_ = false;
    }
}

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

bool ParsePersistentReply(QByteArrayView text, TPersistentReply& reply, bool& fatal)
{
    fatal = false;
    reply = TPersistentReply();
    const qsizetype at = text.indexOf("HTTP/1.");
    if (at < 0)
        return false;
    // "HTTP/1.", the version digit and a blank. Views only: a reply of many megabytes is
    // copied once, into its text.
    const QByteArrayView rest = at + 9 <= text.size() ? text.sliced(at + 9) : QByteArrayView();
    const qsizetype blank = rest.indexOf(' ');
    if (blank < 0) {
        fatal = true;
        return true;
    }
    if (blank < 7) {
        bool ok = false;
        const int code = rest.first(blank).toInt(&ok);
        if (!ok) {
            fatal = true;
            return true;
        }
        reply.hasStatus = true;
        reply.statusCode = code;
    }
    const qsizetype empty = rest.indexOf("\r\n\r\n");
    const QByteArrayView head = empty >= 0 ? rest.first(empty) : rest;
    reply.simuPlayback = head.contains("SimuStatus: Playback");
    if (empty >= 0) {
        reply.hasBody = true;
        reply.body = QString::fromUtf8(rest.sliced(empty + 4));
    }
    return true;
}

void TPersistentParser::consume(qsizetype n)
{
    collected_.remove(0, n);
    searchFrom_ = 0;
    // The room a long reply needed is not kept for the rest of the connection.
    constexpr qsizetype kKeptRoom = 1024 * 1024;
    if (collected_.capacity() > kKeptRoom && collected_.size() < collected_.capacity() / 4)
        collected_.squeeze();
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

void TPersistentParser::process(std::vector<Event>& out, bool untilReady)
{
    for (;;) {
        if (collected_.isEmpty())
            return;
        // The next block waits until the request is written.
        if (untilReady && ready_ && !blockOpen_ && collected_.startsWith('#'))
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
        // Read in place, dropped after.
        const QByteArrayView text(collected_.constData(), end);
        qsizetype used = end + endMarker().size();
        if (collected_.size() >= used + kSection.size()
            && QByteArrayView(collected_).sliced(used).startsWith(kSection))
            used += kSection.size();
        if (blockOpen_) {
            blockOpen_ = false;
            ready_ = true;
            out.push_back({Event::Kind::Status, QString::fromUtf8(text), {}});
            consume(used);
            continue;
        }
        if (text.startsWith('#')) {
            // A block pushed while a request was on its way: the request keeps waiting.
            out.push_back({Event::Kind::Status, QString::fromUtf8(text.sliced(1)), {}});
            consume(used);
            continue;
        }
        Event e {Event::Kind::Reply, {}, {}};
        bool fatal = false;
        const bool isReply = ParsePersistentReply(text, e.reply, fatal);
        consume(used);
        if (fatal) {
            out.push_back({Event::Kind::Fatal, {}, {}});
            consume(collected_.size());
            return;
        }
        if (isReply && inFlight_ && e.reply.hasStatus && e.reply.hasBody)
            out.push_back(std::move(e));
        inFlight_ = false;
    }
}

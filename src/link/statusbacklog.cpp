/*
 * Queues status lines under a character cap. add cuts a block into lines, and addLine either
 * overwrites the waiting line with the same StateKey or appends a new one. The hash maps each key
 * to a running position, from which base_ is subtracted to get the index in lines_. Its keys are
 * views into the queued texts, so an entry has to go before its text changes or is removed.
 */
#include "link/statusbacklog.h"

QStringView TStatusBacklog::StateKey(QStringView line)
{
    if (line.size() < 2 || (line[0] != u'S' && line[0] != u'G') || line[1] != u' ')
        return {};
    // Tag, id and type, each followed by one blank, and a value after them. A quote in the key
    // would need the full token rules: such a line is kept as it is.
    int blanks = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"')
            return {};
        if (c != u' ')
            continue;
        if (i + 1 < line.size() && line[i + 1] == u' ')
            return {};
        // "S 12 T 5" gives "S 12 T". Without a value after the third blank there is no key.
        if (++blanks == 3)
            return i + 1 < line.size() ? line.left(i) : QStringView();
    }
    return {};
}

void TStatusBacklog::addLine(QStringView line)
{
    const QStringView key = StateKey(line);
    if (!key.isEmpty()) {
        const auto found = stateAt_.constFind(key);
        if (found != stateAt_.constEnd()) {
            const qsizetype at = found.value();
            QString& old = lines_[size_t(at - base_)];
            // A replacement that would pass the cap is dropped, and the older value stays queued.
            if (chars_ - old.size() + line.size() > cap_) {
                ++dropped_.stateLines;
                return;
            }
            // The view in the hash points into the old text: it goes first.
            stateAt_.erase(found);
            chars_ += line.size() - old.size();
            old = line.toString();
            stateAt_.insert(QStringView(old).left(key.size()), at);
            return;
        }
    }
    // The extra character is the line feed take() puts between lines. With a cap of 10 and 6 in
    // use, a line of 4 is dropped, as 6 + 4 + 1 is 11.
    if (chars_ + line.size() + 1 > cap_) {
        ++(key.isEmpty() ? dropped_.otherLines : dropped_.stateLines);
        return;
    }
    lines_.push_back(line.toString());
    chars_ += line.size() + 1;
    if (!key.isEmpty())
        stateAt_.insert(QStringView(lines_.back()).left(key.size()), base_ + qsizetype(lines_.size()) - 1);
}

void TStatusBacklog::add(QStringView block)
{
    qsizetype start = 0;
    const qsizetype n = block.size();
    // Runs one step past the end so that a last line without a line end is added too. The empty
    // piece between CR and LF is skipped.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && block[i] != u'\n' && block[i] != u'\r')
            continue;
        if (i > start)
            addLine(block.mid(start, i - start));
        start = i + 1;
    }
}

QString TStatusBacklog::take()
{
    QString out;
    out.reserve(chars_);
    for (const QString& l : lines_) {
        if (!out.isEmpty())
            out += u'\n';
        out += l;
    }
    stateAt_.clear();
    lines_.clear();
    chars_ = 0;
    base_ = 0;
    return out;
}

QString TStatusBacklog::take(qsizetype maxChars)
{
    if (maxChars >= chars_)
        return take();
    size_t n = 0;
    qsizetype used = 0;
    // The first line goes out whatever its length, so a small limit cannot stall the queue. Lines
    // of 4 and 6 with maxChars 9: the first uses 5, the second would make 12 and waits.
    while (n < lines_.size() && (n == 0 || used + lines_[n].size() + 1 <= maxChars))
        used += lines_[n++].size() + 1;
    QString out;
    out.reserve(used);
    for (size_t i = 0; i < n; ++i) {
        if (i > 0)
            out += u'\n';
        out += lines_[i];
        const QStringView key = StateKey(lines_[i]);
        if (key.isEmpty())
            continue;
        const auto found = stateAt_.find(key);
        // Removed while the text still exists, since the lookup compares against the view into it.
        if (found != stateAt_.end() && found.value() == base_ + qsizetype(i))
            stateAt_.erase(found);
    }
    lines_.erase(lines_.begin(), lines_.begin() + qsizetype(n));
    base_ += qsizetype(n);
    chars_ -= used;
    return out;
}

TStatusBacklog::Dropped TStatusBacklog::takeDropped()
{
    const Dropped d = dropped_;
    dropped_ = Dropped();
    return d;
}

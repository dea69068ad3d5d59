#pragma once
// Pushed status waiting for the UI thread. A busy UI thread must not make it grow without end:
// a state line ("S" or "G", id, type, value) keeps only its latest value per id and type, in the
// place it first took; every other line (alerts and other events) is kept in order. Past a cap
// in characters new lines are dropped and counted.
#include <QHash>
#include <QString>
#include <QStringView>

#include <deque>

class TStatusBacklog {
public:
    explicit TStatusBacklog(qsizetype capChars = kDefaultCapChars)
        : cap_(capChars)
    {
    }

    static constexpr qsizetype kDefaultCapChars = 4 * 1024 * 1024;

    // One block, lines ending at CR, LF or both.
    void add(QStringView block);
    // Everything waiting, lines joined by a line feed; the backlog is empty afterwards.
    QString take();
    // The oldest lines, as many as fit in maxChars (at least one), joined the same way; the rest
    // waits, and a state line that comes later merges only with a line still waiting.
    QString take(qsizetype maxChars);
    bool empty() const { return lines_.empty(); }
    qsizetype chars() const { return chars_; }
    qsizetype lineCount() const { return qsizetype(lines_.size()); }

    // Lines dropped at the cap since the last call, and clears the counts.
    struct Dropped {
        qsizetype stateLines = 0;
        qsizetype otherLines = 0;
        bool any() const { return stateLines + otherLines > 0; }
    };
    Dropped takeDropped();

    // The key a state line is merged by ("S id type"), empty for any other line.
    static QStringView StateKey(QStringView line);

private:
    void addLine(QStringView line);

    qsizetype cap_;
    qsizetype chars_ = 0;
    std::deque<QString> lines_;
    // How many lines were taken before lines_[0]: the positions below count from the first
    // line ever added, so taking the oldest lines moves none of them.
    qsizetype base_ = 0;
    // Views into the lines above (their data stays put while the line is unchanged).
    QHash<QStringView, qsizetype> stateAt_;
    Dropped dropped_;
};

#pragma once
// Pushed status waiting for the UI thread. A busy UI thread must not make it grow without end:
// a state line ("S" or "G", id, type, value) keeps only its latest value per id and type, in the
// place it first took; every other line (alerts and other events) is kept in order. Past a cap
// in characters new lines are dropped and counted.
#include <QHash>
#include <QString>
#include <QStringView>

#include <vector>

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
    std::vector<QString> lines_;
    // Views into the lines above (their data stays put while the line is unchanged).
    QHash<QStringView, qsizetype> stateAt_;
    Dropped dropped_;
};

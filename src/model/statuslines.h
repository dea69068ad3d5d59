#pragma once
// Reading the controller's pushed status text: "S" and "G" lines for the pages (a list page takes
// the fourth token as the value, a photo page every token after the type) and "A" and "A1" alert
// lines.
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

enum class TStatusKind { S, G };

// "S", id, type, value or "G", group, type, value; the fourth token alone is the value (a value
// with blanks arrives whole only when quoted).
struct TStatusLine {
    TStatusKind kind = TStatusKind::S;
    QString id;
    QString type;
    QString value;
};

// Every "S" and "G" line of four or more tokens, in order; other lines are skipped.
std::vector<TStatusLine> ParseStatusLines(const QString& S);

// One "S" line as a photo page reads it: id, value type and value.
struct TPhotoStatusLine {
    QString id;
    QString type;
    QString value;
    bool operator==(const TPhotoStatusLine&) const = default;
};
// The "S" lines of four or more tokens, in order. Lines end at CR or LF; tokens are separated by
// blanks (a quoted token may hold blanks); the value joins tokens 4 and later with single blanks.
std::vector<TPhotoStatusLine> ParsePhotoStatusLines(const QString& S);

struct TAlertEvent {
    int alertId = 0;
    int diftime = 0;
    QString value;
    int snapshotId = -1;
    int camera = 0;

    bool operator==(const TAlertEvent&) const = default;
};

// One line beginning with "A" (longer than one character). Nothing for too few tokens, and for a
// line whose alert id, time difference or snapshot id is no integer.
std::optional<TAlertEvent> ParseAlertLine(QStringView line);
std::vector<TAlertEvent> ParseAlertLines(const QString& S);

// One status line in both readings: a list page's line (kind, id, type and the fourth token as
// the value) when `listLine`, and a photo page's when `photoValue` is set.
struct TStatusRecord {
    TStatusKind kind = TStatusKind::S;
    QString id;
    QString type;
    QString value;
    bool listLine = false;
    std::optional<QString> photoValue;
};

// A whole block read in one pass: the status records and the alerts, each in order.
struct TStatusBlockText {
    std::vector<TStatusRecord> records;
    std::vector<TAlertEvent> alerts;
};
TStatusBlockText ParseStatusBlock(const QString& S);

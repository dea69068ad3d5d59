#pragma once
// Reading the controller's pushed status text and the rules the layout and the pages apply to
// it: "S" and "G" lines for the pages, "A" and "A1" alert lines for the layout, the alert message
// placeholders and the alert repeat limit, and where a page's background picture goes.
#include "pages/photoroute.h"

#include <QDateTime>
#include <QRectF>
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

// One block of pushed status on its way to the layout and every page: each reading of it is
// made once, when first asked for, whatever the number of pages that route it.
class TStatusBlock {
public:
    // Implicit: a page handed plain text reads it the same way.
    TStatusBlock(const QString& text)
        : text_(text)
    {
    }
    TStatusBlock(const TStatusBlock&) = delete;
    TStatusBlock& operator=(const TStatusBlock&) = delete;

    const QString& text() const { return text_; }
    // The "S" and "G" lines of the list pages (the value is the fourth token).
    const std::vector<TStatusLine>& lines() const;
    // The "S" lines of the photo pages (the value is every token after the type).
    const std::vector<TPhotoStatusLine>& photoLines() const;
    const std::vector<TAlertEvent>& alerts() const;

private:
    QString text_;
    mutable std::optional<std::vector<TStatusLine>> lines_;
    mutable std::optional<std::vector<TPhotoStatusLine>> photoLines_;
    mutable std::optional<std::vector<TAlertEvent>> alerts_;
};

// The alert text: "[x]" the value, "[d]" dd-mm, "[D]" dd-mm-yyyy, "[t]" hh:nn, "[T]" hh:nn:ss;
// case-sensitive, and text put in is never scanned again.
QString FormatAlertMessage(const QString& message, const QString& value, const QDateTime& now);

// The alert was shown less than its limit ago (a never-shown alert always shows).
bool AlertSuppressed(int maxEvery, const QDateTime& lastDone, const QDateTime& now);

// Where a list page puts its background picture: mode 2 and 3 scale to the visible area (W x H,
// H raised to the page height when that is larger) at scroll position v; other modes cover the
// page. Nothing when the picture or the area is empty.
std::optional<QRectF> BackgroundPlacement(
    int mode, double W, double H, double pageW, double pageH, double bw, double bh, double v);

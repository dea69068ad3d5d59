/*
 * Splits a pushed block into lines and sorts each by its first character: a line starting with A
 * goes to the alert parser, any other to the status reader, which fills one record with both page
 * readings. ParseStatusBlock does that pass; the list, photo and alert functions each run it over
 * the whole text and keep their own part of the result. Lines that fit no form are dropped without
 * a report. Nothing is kept between calls.
 */
#include "model/statuslines.h"

#include "base/text.h"

#include <QStringList>

namespace {

// Empty, non-numeric or overflowing text gives nothing, so a caller can tell a failed read from a
// real 0.
std::optional<int> toInt(const QString& s)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// Cheap tests before splitting: only "S ", "G " and quoted first tokens can be a list line, only
// "S" and quoted ones a photo line.
bool mayBeListLine(QStringView line)
{
    return line.size() >= 2 && (line[0] == u'"' || ((line[0] == u'S' || line[0] == u'G') && line[1] == u' '));
}

bool mayBePhotoLine(QStringView line)
{
    return line.startsWith(u'S') || line.startsWith(u'"');
}

// The line read both ways from its tokens; nothing when neither reading takes it.
std::optional<TStatusRecord> readStatusLine(QStringView line, QStringList& tokens)
{
    const bool list = mayBeListLine(line);
    const bool photo = mayBePhotoLine(line);
    if (!list && !photo)
        return std::nullopt;
    SplitDelimited(u' ', line.toString(), tokens);
    if (tokens.size() <= 3)
        return std::nullopt;
    const bool isS = tokens[0] == QLatin1String("S");
    const bool isG = !isS && tokens[0] == QLatin1String("G");
    TStatusRecord r;
    r.listLine = list && (isS || isG);
    // The line S 7 t a b c gives the value "a" and the photo value "a b c". An empty fourth token
    // still sets photoValue, so the record is kept.
    if (photo && isS) {
        QString v = tokens[3];
        for (qsizetype i = 4; i < tokens.size(); ++i) {
            v += u' ';
            v += tokens[i];
        }
        r.photoValue = std::move(v);
    }
    if (!r.listLine && !r.photoValue)
        return std::nullopt;
    r.kind = isG ? TStatusKind::G : TStatusKind::S;
    r.id = tokens[1];
    r.type = tokens[2];
    r.value = tokens[3];
    return r;
}

} // namespace

TStatusBlockText ParseStatusBlock(const QString& S)
{
    TStatusBlockText out;
    QStringList tokens;
    for (QStringView line : SplitTextLines(S)) {
        // An alert line that fails to parse ends here and is not tried as a status line. A lone
        // "A" goes on to the status reader, whose first-character test turns it down.
        if (line.size() > 1 && line[0] == u'A') {
            if (auto e = ParseAlertLine(line))
                out.alerts.push_back(std::move(*e));
        } else if (auto r = readStatusLine(line, tokens)) {
            out.records.push_back(std::move(*r));
        }
    }
    return out;
}

std::vector<TStatusLine> ParseStatusLines(const QString& S)
{
    std::vector<TStatusLine> out;
    // The temporary block lives as long as the loop, so its strings can be moved out instead of
    // copied.
    for (TStatusRecord& r : ParseStatusBlock(S).records)
        if (r.listLine)
            out.push_back({r.kind, std::move(r.id), std::move(r.type), std::move(r.value)});
    return out;
}

std::vector<TPhotoStatusLine> ParsePhotoStatusLines(const QString& S)
{
    std::vector<TPhotoStatusLine> out;
    for (TStatusRecord& r : ParseStatusBlock(S).records)
        if (r.photoValue)
            out.push_back({std::move(r.id), std::move(r.type), std::move(*r.photoValue)});
    return out;
}

std::optional<TAlertEvent> ParseAlertLine(QStringView line)
{
    if (line.size() <= 1 || line[0] != u'A')
        return std::nullopt;
    const QStringList t = SplitDelimited(u' ', line.toString());
    const bool withSnapshot = line[1] == u'1';
    if (t.size() < 3)
        return std::nullopt;
    const auto id = toInt(t[1]);
    const auto dif = toInt(t[2]);
    if (!id || !dif)
        return std::nullopt;
    TAlertEvent e;
    e.alertId = *id;
    e.diftime = *dif;
    // A1 5 30 17 2 open gives alert 5, time difference 30, snapshot 17, camera 2 and value "open".
    // With five tokens the last is the value and the camera stays 0; with three the snapshot stays
    // -1.
    if (withSnapshot) {
        if (t.size() >= 4) {
            const auto snap = toInt(t[3]);
            if (!snap)
                return std::nullopt;
            e.snapshotId = *snap;
        }
        if (t.size() >= 6) {
            e.camera = SafeStrToInt(t[4], 0);
            e.value = t[5];
        } else if (t.size() == 5) {
            e.value = t[4];
        }
    } else if (t.size() >= 4) {
        e.value = t[3];
    }
    return e;
}

std::vector<TAlertEvent> ParseAlertLines(const QString& S)
{
    return ParseStatusBlock(S).alerts;
}

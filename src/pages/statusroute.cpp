#include "pages/statusroute.h"

#include "base/text.h"
#include "model/alerts.h"

#include <algorithm>

namespace {

std::optional<int> toInt(const QString& s)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

std::vector<TStatusLine> ParseStatusLines(const QString& S)
{
    std::vector<TStatusLine> out;
    QStringList tokens;
    for (QStringView line : SplitTextLines(S)) {
        // Cheap test before splitting: only "S ", "G " and quoted first tokens can count.
        if (line.size() < 2 || (line[0] != u'"' && ((line[0] != u'S' && line[0] != u'G') || line[1] != u' ')))
            continue;
        SplitDelimited(u' ', line.toString(), tokens);
        if (tokens.size() <= 3)
            continue;
        if (tokens[0] == QLatin1String("S"))
            out.push_back({TStatusKind::S, tokens[1], tokens[2], tokens[3]});
        else if (tokens[0] == QLatin1String("G"))
            out.push_back({TStatusKind::G, tokens[1], tokens[2], tokens[3]});
    }
    return out;
}

const std::vector<TStatusLine>& TStatusBlock::lines() const
{
    if (!lines_)
        lines_ = ParseStatusLines(text_);
    return *lines_;
}

const std::vector<TPhotoStatusLine>& TStatusBlock::photoLines() const
{
    if (!photoLines_)
        photoLines_ = ParsePhotoStatusLines(text_);
    return *photoLines_;
}

const std::vector<TAlertEvent>& TStatusBlock::alerts() const
{
    if (!alerts_)
        alerts_ = ParseAlertLines(text_);
    return *alerts_;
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
    std::vector<TAlertEvent> out;
    for (QStringView line : SplitTextLines(S))
        if (line.size() > 1 && line[0] == u'A')
            if (auto e = ParseAlertLine(line))
                out.push_back(*e);
    return out;
}

QString FormatAlertMessage(const QString& message, const QString& value, const QDateTime& now)
{
    QString out;
    out.reserve(message.size() + value.size());
    const qsizetype n = message.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (message[i] == u'[' && i + 2 < n && message[i + 2] == u']') {
            QString rep;
            bool hit = true;
            switch (message[i + 1].unicode()) {
            case 'x':
                rep = value;
                break;
            case 'd':
                rep = now.toString(QStringLiteral("dd-MM"));
                break;
            case 'D':
                rep = now.toString(QStringLiteral("dd-MM-yyyy"));
                break;
            case 't':
                rep = now.toString(QStringLiteral("HH:mm"));
                break;
            case 'T':
                rep = now.toString(QStringLiteral("HH:mm:ss"));
                break;
            default:
                hit = false;
            }
            if (hit) {
                out += rep;
                i += 2;
                continue;
            }
        }
        out += message[i];
    }
    return out;
}

bool AlertSuppressed(int maxEvery, const QDateTime& lastDone, const QDateTime& now)
{
    const int limit = AlertRepeatLimitSeconds(maxEvery);
    if (limit <= 0 || !lastDone.isValid())
        return false;
    return lastDone.secsTo(now) < limit;
}

std::optional<QRectF> BackgroundPlacement(
    int mode, double W, double H, double pageW, double pageH, double bw, double bh, double v)
{
    if (bw <= 0 || bh <= 0 || W < 1 || H < 1)
        return std::nullopt;
    H = std::max(H, pageH);
    const double sx = W / bw;
    const double sy = H / bh;
    if ((mode == 2 && sy > sx) || (mode == 3 && sx > sy)) {
        const double h = std::min(bh * sx, H);
        return QRectF(0, v + (H - h) / 2, W, h);
    }
    if (mode == 2) {
        const double w = std::min(bw * sy, W);
        return QRectF((W - w) / 2, v, w, H);
    }
    if (mode == 3) {
        const double w = std::min(bw * sy, W);
        return QRectF(0, v, w, H);
    }
    return QRectF(0, v, pageW, pageH);
}

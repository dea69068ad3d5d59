/*
 * Stateless rules for alert texts, alert repeats and background placement, plus the subscriptions
 * that pass pushed status lines to a page node's conditions.
 */
#include "pages/statusroute.h"

#include "model/alerts.h"
#include "model/pagecomponent.h"

#include <algorithm>

void TPageConditions::subscribe(TStatusBus* bus, TzarvoPageComponent* node, TStatusChannel channel)
{
    // The old subscriptions go even when bus or node is null, which leaves none.
    subs_.clear();
    if (!bus || !node)
        return;
    // The callback holds the bare node pointer, so the node must outlive these subscriptions.
    // Depth 15 is used both for collecting the ids and for processing their lines.
    for (const QString& id : node->conditionIds(15))
        subs_.push_back(bus->subscribe(
            channel, id,
            [node](const QString& group, const QString& value, const QString& type) {
                node->processStatusString(group, value, type, 15);
            },
            TStatusTier::Conditions));
}

QString FormatAlertMessage(const QString& message, const QString& value, const QDateTime& now)
{
    QString out;
    out.reserve(message.size() + value.size());
    const qsizetype n = message.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A placeholder is exactly three characters. An unknown one such as "[y]" is copied
        // unchanged, character by character. Only the message is scanned, so a value of "[t]"
        // stays as it is.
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
    // With a limit of 60, an alert is held back after 59 seconds and shown again after 60.
    return lastDone.secsTo(now) < limit;
}

std::optional<QRectF> BackgroundPlacement(
    int mode, double W, double H, double pageW, double pageH, double bw, double bh, double v)
{
    if (bw <= 0 || bh <= 0 || W < 1 || H < 1)
        return std::nullopt;
    // Must come before the scales, which depend on the raised height.
    H = std::max(H, pageH);
    const double sx = W / bw;
    const double sy = H / bh;
    // Mode 2 with a 400 x 200 picture in 800 x 600: sx is 2 and sy is 3, so the width limits, the
    // height becomes 400 and the picture starts 100 below v.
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

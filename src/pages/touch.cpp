/*
 * Grows small rectangles to finger size and picks the one a tap belongs to.
 */
#include "pages/touch.h"

#include <algorithm>

QRectF TouchArea(const QRectF& drawn)
{
    QRectF r = drawn;
    r.setSize(QSizeF(std::max(kTouchTarget, drawn.width()), std::max(kTouchTarget, drawn.height())));
    // Resizing keeps the top left corner, so the centre has to be restored afterwards.
    r.moveCenter(drawn.center());
    return r;
}

std::optional<int> NearestTouchTarget(const std::vector<QRectF>& targets, const QPointF& at)
{
    std::optional<int> best;
    double bestDistance = 0;
    for (size_t i = 0; i < targets.size(); ++i) {
        const QRectF& r = targets[i];
        if (r.isEmpty() || !TouchArea(r).contains(at))
            continue;
        const QPointF d = at - r.center();
        const double distance = d.x() * d.x() + d.y() * d.y();
        // Squared distances order the same as real ones; on a tie the earlier target stays.
        if (!best || distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

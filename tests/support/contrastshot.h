#pragma once
// Contrast measured on a render: the colour a text or a control is drawn in against what lies
// behind it, by the pixels of the picture the user sees.
#include "base/colors.h"

#include <QHash>
#include <QImage>
#include <QRect>

namespace contrastshot {

struct Measured {
    double ratio = 1;
    TAlphaColor ink = 0, background = 0;
};

// The most frequent colour of an area, leaving out `hole`.
inline TAlphaColor MostFrequent(const QImage& img, const QRect& area, const QRect& hole = QRect())
{
    const QRect r = area.intersected(img.rect());
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (!hole.contains(x, y))
                ++counts[img.pixel(x, y) | 0xff000000u];
    TAlphaColor best = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best;
}

// The pixel of the area that stands out most from the background given.
inline Measured MeasureAgainst(const QImage& img, const QRect& area, TAlphaColor background)
{
    const QRect r = area.intersected(img.rect());
    Measured m;
    m.background = background;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const TAlphaColor c = img.pixel(x, y) | 0xff000000u;
            const double ratio = ContrastRatio(c, background);
            if (ratio > m.ratio) {
                m.ratio = ratio;
                m.ink = c;
            }
        }
    return m;
}

// A text: its background is the most frequent colour of its own area, the text the pixel of
// highest contrast to that (the core of a glyph; its smoothed edges lie in between).
inline Measured Measure(const QImage& img, const QRect& area)
{
    return MeasureAgainst(img, area, MostFrequent(img, area));
}

// A control fills much of its own box: its background is what lies in a ring of `ring` pixels
// around the box.
inline Measured MeasureControl(const QImage& img, const QRect& box, int ring = 4)
{
    return MeasureAgainst(img, box, MostFrequent(img, box.adjusted(-ring, -ring, ring, ring), box));
}

// The opaque colour at a point.
inline TAlphaColor ColourAt(const QImage& img, QPoint p)
{
    return img.pixel(p) | 0xff000000u;
}

} // namespace contrastshot

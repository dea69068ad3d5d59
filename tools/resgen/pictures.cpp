// Pictures that are not icons, drawn with QPainter: backgrounds, demo floor plans and rooms,
// season pictures, logo and greetings, introduction pictures, design previews, the
// thermostat dial, blinds, colour swatches, weather pictures and the animations.
#include "resgen.h"

#include <QBuffer>
#include <QConicalGradient>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRawFont>

#include <cmath>
#include <functional>

namespace resgen {

// The number passed along with the frames differs per animation: generatePictures gives 120, 150
// or 500. This signature has to match the definition, since a mismatch only shows up when linking.
QByteArray encodeGif(const QList<QImage>& frames, int delayMs);

// Encodes into memory rather than into a file, so that generatePictures can compare and write the
// bytes in one place. A null image writes nothing, and the empty array that comes back is reported
// there as a problem.
QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // PNG stores straight alpha while the canvases hold premultiplied colours, hence the
    // conversion. Quality 0 asks Qt for the strongest compression; PNG is lossless, so this costs
    // time but no picture quality.
    image.convertToFormat(QImage::Format_ARGB32).save(&buf, "PNG", 0);
    return bytes;
}

namespace {

// Needed because std::cos and std::sin take radians, whereas QPainter's arcs and pies take
// sixteenths of a degree and its rotate takes degrees. Both kinds of angle occur below, at times
// in one function.
constexpr double kPi = 3.14159265358979323846;
// Used for the first introduction picture and the "logo" picture. The kitchen lamps, one swatch of
// the last introduction picture and some previews write the same value out, so a change here does
// not reach them.
const QColor kAccent(0x2D, 0xBE, 0xCD);
// An absolute path, read directly by textPath. When the file is absent the words vanish from the
// logos and greetings but the pictures are still made, so generatePictures checks for the file
// itself and reports it.
const char* kTextFont = "/usr/share/fonts/opentype/inter/Inter-SemiBold.otf";

// A fixed pseudo-random sequence, so that textures come out the same every run.
struct Lcg {
    // The whole state: whoever starts with the same seed and draws the same number of values gets
    // the same sequence. Adding or removing a draw in a picture therefore shifts everything drawn
    // after it.
    uint32_t s;
    explicit Lcg(uint32_t seed)
        : s(seed)
    {
    }
    // Returns a value from 0 up to, but not including, 1. Callers rely on the open upper end:
    // int(next() * 14) gives at most 13.
    double next()
    {
        // Unsigned 32-bit arithmetic wraps modulo 2^32, which is well defined in C++ and is part
        // of the generator. Seed 1 gives 1664525 + 1013904223 = 1015568748.
        s = s * 1664525u + 1013904223u;
        // Drops the lowest 8 bits, which repeat after short periods in this kind of generator, and
        // scales the remaining 24 to below 1. For 1015568748 that is 3967065 / 16777216, about
        // 0.236.
        return (s >> 8) / double(1 << 24);
    }
};

// Gives a picture to draw on, fully transparent unless a fill is passed. Drawings that leave parts
// unpainted, such as the icons and animation frames, depend on that default.
QImage canvas(int w, int h, const QColor& fill = Qt::transparent)
{
    // Premultiplied alpha is the format that QPainter blends into fastest. The pixels of a new
    // QImage are uninitialised, so the fill that follows cannot be left out.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

// A QPainter with smooth edges switched on from the start. The GIF frames switch them off again,
// and linenWeave takes a plain QPainter because its stripes must keep to whole pixels.
struct Painter : QPainter {
    explicit Painter(QImage* img)
        : QPainter(img)
    {
        setRenderHint(QPainter::Antialiasing);
    }
};

// Text as outlines of a font file, laid out glyph by glyph (no shaping needed for these words).
QPainterPath textPath(
    const QString& text, double pixelSize, QPointF baseline, Qt::Alignment align = Qt::AlignLeft)
{
    // Loads the file directly instead of asking for a font by name, so the result does not depend
    // on which fonts the system has registered or would substitute.
    QRawFont font(QString::fromLatin1(kTextFont), pixelSize);
    QPainterPath path;
    // An empty path is a valid answer for the callers: filling it draws nothing, and its bounding
    // width of 0 keeps greeting from rescaling.
    if (!font.isValid())
        return path;
    // Maps characters straight to glyphs without ligatures or reordering. The advances fetched
    // next run parallel to this list, so one index serves both.
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    const QList<QPointF> adv = font.advancesForGlyphIndexes(glyphs);
    double width = 0;
    for (const QPointF& a : adv)
        width += a.x();
    double x = baseline.x();
    // The baseline point is the left end, the middle or the right end of the text, depending on
    // align. Centred on x = 400, a text 300 wide starts at 250.
    if (align & Qt::AlignHCenter)
        x -= width / 2;
    else if (align & Qt::AlignRight)
        x -= width;
    for (int i = 0; i < glyphs.size(); ++i) {
        // Glyph outlines come relative to their own origin on the baseline, so moving them by the
        // running x and the baseline's y places them. Accumulating the advances gives the same
        // total that the alignment above used.
        QPainterPath g = font.pathForGlyph(glyphs[i]);
        g.translate(x, baseline.y());
        path.addPath(g);
        x += adv[i].x();
    }
    return path;
}

// ---------------------------------------------------------------- backgrounds

// Pages tile these pictures, so every stripe runs edge to edge on whole pixels and the stripe
// spacing divides the size: the right edge meets the left one, the bottom the top. A vignette
// made every meeting corner a dark blotch.
void linenWeave(QImage& img, const QColor& base, uint32_t seed)
{
    // The steps must divide the picture's height and width for the tiling to work. The pictures
    // here are 320 by 240, which gives 120 rows and 80 columns. The assertion below checks this in
    // debug builds only.
    constexpr int kRowStep = 2, kColumnStep = 4;
    Q_ASSERT(img.height() % kRowStep == 0 && img.width() % kColumnStep == 0);
    QPainter p(&img);
    p.fillRect(img.rect(), base);
    // The seed alone decides the pattern of a given size; two pictures with the same seed would
    // carry the same stripes in different colours.
    Lcg r(seed);
    // lighter(112) multiplies the colour's brightness by 1.12 and darker(112) divides it by 1.12,
    // so threads differ only slightly from the base.
    const QColor light = base.lighter(112), dark = base.darker(112);
    for (int y = 0; y < img.height(); y += kRowStep) {
        // Two values are drawn per stripe, first for light or dark and then for the opacity. With
        // seed 1 the first value is about 0.236, so the top row of that weave is light.
        QColor c = (r.next() < 0.5 ? light : dark);
        // Opacity lies between 0.25 and 0.60, so the base shines through. One row in two is
        // painted and the row between stays plain.
        c.setAlphaF(0.25 + 0.35 * r.next());
        p.fillRect(QRect(0, y, img.width(), 1), c);
    }
    for (int x = 0; x < img.width(); x += kColumnStep) {
        QColor c = (r.next() < 0.5 ? light : dark);
        // Columns are fainter than rows, 0.15 to 0.40, and are laid over them, which mixes the two
        // where threads cross.
        c.setAlphaF(0.15 + 0.25 * r.next());
        p.fillRect(QRect(x, 0, 1, img.height()), c);
    }
}

// Draws pale spirals and one long curve over a diagonal dark gradient. No brush is set, so the
// paths are stroked and not filled.
QImage curlsBackground()
{
    QImage img = canvas(640, 480);
    Painter p(&img);
    QLinearGradient g(0, 0, 640, 480);
    g.setColorAt(0, QColor(0x1d, 0x2b, 0x3a));
    g.setColorAt(1, QColor(0x2e, 0x47, 0x5d));
    p.fillRect(img.rect(), g);
    // Spirals on the right side.
    const QPointF centres[] = {{560, 90}, {600, 300}, {470, 410}, {520, 210}};
    const double sizes[] = {70, 95, 55, 40};
    for (int k = 0; k < 4; ++k) {
        QPainterPath spiral;
        for (int i = 0; i <= 360; ++i) {
            // The angle runs from 0 to 3.2 pi, which is 1.6 turns in 360 steps of 1.6 degrees,
            // fine enough for the straight pieces to look curved.
            const double t = i / 360.0 * 3.2 * kPi;
            // The radius shrinks as the angle grows, yet stops short of the centre: at the end the
            // factor is 1 - 3.2/3.6 = 1/9, so the spiral of size 70 ends at a radius of about 7.8.
            const double rad = sizes[k] * (1 - t / (3.6 * kPi));
            const QPointF pt = centres[k] + QPointF(std::cos(t) * rad, std::sin(t) * rad);
            if (i == 0)
                spiral.moveTo(pt);
            else
                spiral.lineTo(pt);
        }
        // Opacity goes up by 10 of 255 from one spiral to the next, 38 to 68, and the line width
        // alternates between 3 and 4, so that the four do not look stamped.
        p.setPen(QPen(QColor(255, 255, 255, 38 + 10 * k), 3 + k % 2, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(spiral);
    }
    QPainterPath vine;
    vine.moveTo(640, 20);
    vine.cubicTo(420, 120, 620, 260, 430, 480);
    p.setPen(QPen(QColor(255, 255, 255, 40), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(vine);
    return img;
}

// The 80 pixel squares divide both 640 and 480, giving 8 by 6 whole tiles, so the picture can be
// repeated without a cut tile at the edges.
QImage tiles()
{
    QImage img = canvas(640, 480, QColor(0xb9, 0xb2, 0xa6));
    Painter p(&img);
    Lcg r(7);
    const int s = 80;
    for (int y = 0; y < 480; y += s)
        for (int x = 0; x < 640; x += s) {
            // One draw per tile, from 0 to 13, taken off each colour part alike. The smallest part
            // is 0xcc, or 204, so the result stays at 191 or more, well inside the valid range.
            const int shade = int(r.next() * 14);
            // Gradient coordinates are those of the picture, not of the shape being filled, so the
            // gradient has to be set up anew for each tile.
            QLinearGradient g(x, y, x + s, y + s);
            g.setColorAt(0, QColor(0xee - shade, 0xe9 - shade, 0xdf - shade));
            g.setColorAt(1, QColor(0xde - shade, 0xd8 - shade, 0xcc - shade));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            // The inset of 2 leaves joints of 4 pixels showing the fill colour. At the picture's
            // edge the joint is 2 wide and becomes 4 when the picture is repeated.
            p.drawRoundedRect(QRectF(x + 2, y + 2, s - 4, s - 4), 3, 3);
        }
    return img;
}

QImage curtains()
{
    QImage img = canvas(640, 480);
    Painter p(&img);
    // 640 / 16 makes each fold 40 pixels wide. The gradient runs from dark through a lighter crest
    // at 45 percent to dark again, which makes flat strips look like hanging cloth.
    const int folds = 16;
    for (int i = 0; i < folds; ++i) {
        const double x0 = 640.0 * i / folds, w = 640.0 / folds;
        QLinearGradient g(x0, 0, x0 + w, 0);
        g.setColorAt(0, QColor(0x5a, 0x12, 0x1c));
        g.setColorAt(0.45, QColor(0x9c, 0x24, 0x33));
        g.setColorAt(1, QColor(0x4c, 0x0e, 0x17));
        // The extra pixel of width overlaps the next fold, which then paints over it, so no gap
        // can show between two strips.
        p.fillRect(QRectF(x0, 0, w + 1, 480), g);
    }
    QLinearGradient top(0, 0, 0, 70);
    top.setColorAt(0, QColor(0x3a, 0x08, 0x10));
    top.setColorAt(1, QColor(0x7a, 0x18, 0x25));
    QPainterPath valance;
    valance.moveTo(0, 0);
    valance.lineTo(640, 0);
    valance.lineTo(640, 50);
    // Works from right to left, adding scallops 80 pixels wide. A quadratic curve reaches halfway
    // to its control point, so a control at y = 90 between ends at y = 50 puts the lowest point at
    // 70, where the gradient above ends too.
    for (int i = 8; i >= 0; --i)
        valance.quadTo(i * 80 + 40, 90, i * 80, 50);
    p.fillPath(valance, top);
    QLinearGradient floorShade(0, 380, 0, 480);
    // Starts fully transparent, so the shadow over the lowest 100 pixels sets in without a visible
    // edge.
    floorShade.setColorAt(0, QColor(0, 0, 0, 0));
    floorShade.setColorAt(1, QColor(0, 0, 0, 90));
    p.fillRect(QRect(0, 380, 640, 100), floorShade);
    return img;
}

// ---------------------------------------------------------------- floor plans

struct Plan {
    // The picture being drawn plus the mapping that the helpers below share. They take positions
    // and sizes in metres, with y growing downwards, and turn them into pixels as origin + metres
    // * scale.
    QImage img;
    double scale; // pixels per metre
    // Pixel position of the plan's point (0, 0); it leaves a margin in which the outer half of the
    // walls finds room.
    QPointF origin;
};

// Paints just the floor, without an outline; walls are drawn later and cover the seams between
// neighbouring rooms.
void room(Painter& p, const Plan& pl, QRectF m, const QColor& floor)
{
    // With scale 64 and origin (32, 32), the kitchen {8, 0, 7.5, 5} becomes a rectangle at (544,
    // 32) of 480 by 320 pixels.
    const QRectF r(pl.origin + m.topLeft() * pl.scale, m.size() * pl.scale);
    p.fillRect(r, floor);
}

// The wall is centred on the line from a to b, so half its thickness lies on either side. The
// default 0.25 m is 16 pixels at a scale of 64.
void wall(Painter& p, const Plan& pl, QPointF a, QPointF b, double thick = 0.25)
{
    // Square caps lengthen the line by half its thickness at both ends. Two walls that share an
    // end point therefore fill their corner completely; flat caps would leave a notch.
    p.setPen(QPen(QColor(0x33, 0x38, 0x40), thick * pl.scale, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(pl.origin + a * pl.scale, pl.origin + b * pl.scale);
}

// Draws the quarter circle that the door sweeps, with the leaf along its first edge. Angles are
// Qt's: 0 points right and they grow counter-clockwise. Call it after the walls, because the
// filled quarter has to cover what lies below it.
void door(Painter& p, const Plan& pl, QPointF hinge, double width, double startDeg)
{
    const QPointF c = pl.origin + hinge * pl.scale;
    const double r = width * pl.scale;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf4, 0xf1, 0xea));
    // QPainter counts angles in sixteenths of a degree, so the quarter circle is 90 * 16. The
    // rectangle is the full circle's, centred on the hinge.
    p.drawPie(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), int(startDeg * 16), 90 * 16);
    p.setPen(QPen(QColor(0x70, 0x76, 0x80), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), int(startDeg * 16), 90 * 16);
    const double a = startDeg * kPi / 180;
    p.setPen(QPen(QColor(0x33, 0x38, 0x40), 3));
    // The sine is negated because y grows downwards. With startDeg = 90 the leaf goes straight up:
    // the door at (9.5, 8.4) of width 1.0 reaches (9.5, 7.4), which is the other end of its gap in
    // the wall.
    p.drawLine(c, c + QPointF(std::cos(a) * r, -std::sin(a) * r));
}

// Replaces a stretch of wall by a light band with two thin lines for the panes. It paints over a
// wall that is already there, so it has to come later than wall.
void window(Painter& p, const Plan& pl, QPointF a, QPointF b)
{
    const QPointF pa = pl.origin + a * pl.scale, pb = pl.origin + b * pl.scale;
    // Flat caps end the band exactly at a and b. It is 0.25 m thick while the outer walls are 0.35
    // m or 0.4 m, so a dark rim of wall remains on both sides.
    p.setPen(QPen(QColor(0xe8, 0xf4, 0xfa), 0.25 * pl.scale, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(pa, pb);
    p.setPen(QPen(QColor(0x5b, 0x9b, 0xc4), 2));
    // The unit vector along the window. The points a and b must differ, as the length is the
    // divisor.
    const QPointF n = (pb - pa) / std::hypot(pb.x() - pa.x(), pb.y() - pa.y());
    const QPointF off(-n.y() * 0.06 * pl.scale, n.x() * 0.06 * pl.scale);
    p.drawLine(pa + off, pb + off);
    p.drawLine(pa - off, pb - off);
}

// The corner radius is in metres like the rest and scales along; the outline of 1.5 pixels does
// not, so it is equally thin in both plans.
void furniture(Painter& p, const Plan& pl, QRectF m, const QColor& c, double radius = 0.08)
{
    const QRectF r(pl.origin + m.topLeft() * pl.scale, m.size() * pl.scale);
    p.setPen(QPen(c.darker(140), 1.5));
    p.setBrush(c);
    p.drawRoundedRect(r, radius * pl.scale, radius * pl.scale);
}

void roundThing(Painter& p, const Plan& pl, QPointF centre, double rad, const QColor& c)
{
    p.setPen(QPen(c.darker(140), 1.5));
    p.setBrush(c);
    p.drawEllipse(pl.origin + centre * pl.scale, rad * pl.scale, rad * pl.scale);
}

// Painted in layers, where later ones hide earlier ones: floors, furniture, walls, then doors and
// windows. A new item belongs in its layer, or it will cover a wall or be lost under a floor.
QImage homeFloorPlan()
{
    Plan pl {canvas(1024, 768, QColor(0xfa, 0xf8, 0xf3)), 64, {32, 32}};
    Painter p(&pl.img);
    const QColor wood(0xe3, 0xcf, 0xb0), tile(0xdd, 0xe3, 0xe6), carpet(0xd9, 0xd4, 0xe6),
        hall(0xec, 0xe6, 0xda);
    room(p, pl, {0, 0, 8, 6.5}, wood); // living
    room(p, pl, {8, 0, 7.5, 5}, tile); // kitchen
    room(p, pl, {0, 6.5, 6, 4.5}, carpet); // bedroom
    room(p, pl, {6, 6.5, 3.5, 4.5}, tile); // bathroom
    room(p, pl, {9.5, 5, 6, 6}, hall); // hall and stairs
    // Living room: sofa, coffee table, television, bookcase, fireplace.
    furniture(p, pl, {0.6, 3.4, 3.6, 1.0}, QColor(0x7d, 0x8f, 0xa3), 0.2);
    furniture(p, pl, {0.6, 1.6, 1.0, 1.8}, QColor(0x7d, 0x8f, 0xa3), 0.2);
    furniture(p, pl, {2.1, 2.0, 1.6, 0.9}, QColor(0xb0, 0x8a, 0x60));
    furniture(p, pl, {6.9, 1.6, 0.4, 2.4}, QColor(0x40, 0x44, 0x4a));
    furniture(p, pl, {0.3, 0.3, 3.0, 0.45}, QColor(0xa0, 0x78, 0x50));
    furniture(p, pl, {4.2, 0.2, 1.6, 0.6}, QColor(0xa8, 0x9f, 0x95));
    roundThing(p, pl, {5.0, 5.0}, 0.8, QColor(0xc8, 0xa8, 0x80));
    // Four seats at right angles round the table. Their centres are 0.95 m from its centre and
    // their radius is 0.22, so they reach in to 0.73 and overlap the rim of the 0.8 m table a
    // little.
    for (int i = 0; i < 4; ++i)
        roundThing(p, pl, {5.0 + 0.95 * std::cos(i * kPi / 2), 5.0 + 0.95 * std::sin(i * kPi / 2)}, 0.22,
            QColor(0x90, 0x7a, 0x60));
    // Kitchen: counters along two walls, island, fridge.
    furniture(p, pl, {8.2, 0.2, 7.1, 0.65}, QColor(0xf0, 0xf0, 0xf0), 0.03);
    furniture(p, pl, {14.65, 0.9, 0.65, 2.6}, QColor(0xf0, 0xf0, 0xf0), 0.03);
    furniture(p, pl, {10.2, 2.2, 2.6, 1.0}, QColor(0x6f, 0x7b, 0x86), 0.05);
    // Stands on the same corner as the counter along the top wall and hides that end of it, so it
    // has to be drawn after the counter.
    furniture(p, pl, {8.2, 0.2, 0.8, 0.7}, QColor(0xc8, 0xcd, 0xd2), 0.03);
    roundThing(p, pl, {11.3, 0.52}, 0.2, QColor(0xb8, 0xc4, 0xcc));
    // i % 2 gives the column and the integer division i / 2 the row, which makes a two by two
    // grid. The same pattern returns in other pictures below.
    for (int i = 0; i < 4; ++i)
        roundThing(p, pl, {12.9 + (i % 2) * 0.45, 0.38 + (i / 2) * 0.3}, 0.1, QColor(0x55, 0x5a, 0x60));
    // Bedroom: bed with pillows, night stands, wardrobe.
    furniture(p, pl, {1.8, 7.0, 2.2, 2.6}, QColor(0xf2, 0xf2, 0xf6), 0.12);
    furniture(p, pl, {2.0, 7.15, 0.85, 0.5}, QColor(0xc5, 0xcd, 0xe8), 0.12);
    furniture(p, pl, {2.95, 7.15, 0.85, 0.5}, QColor(0xc5, 0xcd, 0xe8), 0.12);
    // Covers the lower half of the bed drawn above, from y = 8.3 to the same lower edge at 9.6,
    // and leaves the pillows free.
    furniture(p, pl, {1.8, 8.3, 2.2, 1.3}, QColor(0x9f, 0xa8, 0xd6), 0.08);
    furniture(p, pl, {1.1, 7.0, 0.55, 0.5}, QColor(0xb0, 0x8a, 0x60));
    furniture(p, pl, {4.15, 7.0, 0.55, 0.5}, QColor(0xb0, 0x8a, 0x60));
    furniture(p, pl, {0.2, 10.1, 2.8, 0.65}, QColor(0xa0, 0x78, 0x50), 0.03);
    // Bathroom: bath, basin, toilet, shower.
    furniture(p, pl, {6.2, 6.7, 1.8, 0.85}, QColor(0xff, 0xff, 0xff), 0.3);
    furniture(p, pl, {8.6, 9.6, 0.7, 1.2}, QColor(0xe8, 0xee, 0xf2), 0.04);
    roundThing(p, pl, {8.95, 7.4}, 0.3, QColor(0xff, 0xff, 0xff));
    furniture(p, pl, {6.3, 10.0, 0.5, 0.75}, QColor(0xff, 0xff, 0xff), 0.2);
    // Stairs.
    for (int i = 0; i < 9; ++i)
        furniture(p, pl, {13.3, 5.4 + i * 0.6, 1.9, 0.55}, QColor(0xd0, 0xc4, 0xae), 0.02);
    // Walls.
    wall(p, pl, {0, 0}, {15.5, 0}, 0.35);
    wall(p, pl, {15.5, 0}, {15.5, 11}, 0.35);
    wall(p, pl, {15.5, 11}, {0, 11}, 0.35);
    wall(p, pl, {0, 11}, {0, 0}, 0.35);
    // Inner walls are drawn in pieces whose gaps are doorways. This one stops at 3.8 and the next
    // goes on at 5.0, leaving the 1.2 m filled by the door hinged at (8, 3.8). Moving a wall end
    // means moving its door as well.
    wall(p, pl, {8, 0}, {8, 3.8});
    wall(p, pl, {8, 5.0}, {8, 6.5});
    wall(p, pl, {8, 5}, {12.5, 5});
    wall(p, pl, {0, 6.5}, {4.2, 6.5});
    wall(p, pl, {5.2, 6.5}, {9.5, 6.5});
    wall(p, pl, {6, 6.5}, {6, 11});
    wall(p, pl, {9.5, 6.5}, {9.5, 7.4});
    wall(p, pl, {9.5, 8.4}, {9.5, 11});
    door(p, pl, {4.2, 6.5}, 1.0, 0);
    door(p, pl, {9.5, 8.4}, 1.0, 90);
    door(p, pl, {8, 3.8}, 1.2, 270);
    door(p, pl, {12.5, 11}, 1.1, 0);
    // The outer walls were drawn in one piece, so windows need no gap: they are simply painted
    // over the wall's centre line and must lie exactly on it.
    window(p, pl, {1.0, 0}, {3.2, 0});
    window(p, pl, {5.0, 0}, {7.0, 0});
    window(p, pl, {9.5, 0}, {13.5, 0});
    window(p, pl, {0, 2.0}, {0, 5.0});
    window(p, pl, {0, 7.5}, {0, 9.5});
    window(p, pl, {15.5, 1.2}, {15.5, 3.8});
    return pl.img;
}

// Layered like the home plan: floors first, then furniture, walls, doors and windows.
QImage officeFloorPlan()
{
    // At 40 pixels per metre, 24.5 by 17 m takes 980 by 680 pixels. With this origin the far
    // corner falls at (1012, 720), and the outer half of a 0.4 m wall, 8 pixels, still fits.
    Plan pl {canvas(1024, 768, QColor(0xf7, 0xf8, 0xfa)), 40, {32, 40}};
    Painter p(&pl.img);
    room(p, pl, {0, 0, 17, 17}, QColor(0xe4, 0xe7, 0xeb)); // open office
    room(p, pl, {17, 0, 7.5, 9}, QColor(0xde, 0xd6, 0xc8)); // meeting room
    room(p, pl, {17, 9, 7.5, 4.5}, QColor(0xdd, 0xe3, 0xe6)); // kitchenette
    room(p, pl, {17, 13.5, 7.5, 3.5}, QColor(0xd6, 0xde, 0xe3)); // toilets
    // Desk islands with chairs and screens.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col) {
            // Corner of one desk island in metres. Islands repeat every 7.6 m across and 5.2 m
            // down, so the last one starts at (8.8, 11.7), inside the 17 m square of the open
            // office.
            const double x = 1.2 + col * 7.6, y = 1.3 + row * 5.2;
            // Desks are 1.8 m wide on a pitch of 1.9 m, which leaves 0.1 m between neighbours. Two
            // rows stand back to back, 0.05 m apart.
            for (int k = 0; k < 3; ++k) {
                furniture(p, pl, {x + k * 1.9, y, 1.8, 0.9}, QColor(0xf2, 0xf2, 0xf0), 0.03);
                furniture(p, pl, {x + k * 1.9, y + 0.95, 1.8, 0.9}, QColor(0xf2, 0xf2, 0xf0), 0.03);
                furniture(p, pl, {x + k * 1.9 + 0.5, y + 0.05, 0.8, 0.12}, QColor(0x40, 0x44, 0x4a), 0.02);
                furniture(p, pl, {x + k * 1.9 + 0.5, y + 1.68, 0.8, 0.12}, QColor(0x40, 0x44, 0x4a), 0.02);
                // The chairs lie mirrored on the long sides: 0.45 m above the island's upper edge
                // here, and 0.45 m below its lower edge, y + 1.85, on the next line.
                roundThing(p, pl, {x + k * 1.9 + 0.9, y - 0.45}, 0.32, QColor(0x3f, 0x7f, 0xbf));
                roundThing(p, pl, {x + k * 1.9 + 0.9, y + 2.3}, 0.32, QColor(0x3f, 0x7f, 0xbf));
            }
        }
    // Meeting table.
    furniture(p, pl, {18.7, 2.0, 4.0, 5.0}, QColor(0xa9, 0x84, 0x5c), 0.5);
    // Chair centres are 0.5 m outside the table, which spans 18.7 to 22.7 across. Steps of 1.2 m
    // from 2.7 put the last pair at 6.3, before the table's end at 7.0.
    for (int i = 0; i < 4; ++i) {
        roundThing(p, pl, {18.2, 2.7 + i * 1.2}, 0.3, QColor(0x55, 0x6b, 0x7d));
        roundThing(p, pl, {23.2, 2.7 + i * 1.2}, 0.3, QColor(0x55, 0x6b, 0x7d));
    }
    furniture(p, pl, {19.2, 0.25, 3.0, 0.2}, QColor(0x30, 0x30, 0x34), 0.02);
    // Kitchenette and toilets.
    furniture(p, pl, {17.3, 9.3, 6.9, 0.7}, QColor(0xfa, 0xfa, 0xfa), 0.03);
    roundThing(p, pl, {20.5, 11.6}, 0.8, QColor(0xc8, 0xa8, 0x80));
    for (int i = 0; i < 3; ++i)
        furniture(p, pl, {17.5 + i * 2.4, 15.8, 0.5, 0.8}, QColor(0xff, 0xff, 0xff), 0.2);
    // Walls.
    wall(p, pl, {0, 0}, {24.5, 0}, 0.4);
    wall(p, pl, {24.5, 0}, {24.5, 17}, 0.4);
    wall(p, pl, {24.5, 17}, {0, 17}, 0.4);
    wall(p, pl, {0, 17}, {0, 0}, 0.4);
    wall(p, pl, {17, 0}, {17, 7.6});
    wall(p, pl, {17, 9}, {24.5, 9});
    wall(p, pl, {17, 13.5}, {24.5, 13.5});
    wall(p, pl, {17, 14.9}, {17, 17});
    wall(p, pl, {17, 9}, {17, 11.5});
    door(p, pl, {17, 7.6}, 1.4, 180);
    door(p, pl, {17, 14.9}, 1.4, 180);
    door(p, pl, {8, 17}, 1.6, 0);
    // Four windows 2.6 m wide on a pitch of 4 m. The last ends at 15.6 and so stays clear of the
    // inner wall at 17.
    for (int i = 0; i < 4; ++i)
        window(p, pl, {1.0 + i * 4.0, 0}, {3.6 + i * 4.0, 0});
    window(p, pl, {0, 2}, {0, 7});
    window(p, pl, {0, 10}, {0, 15});
    window(p, pl, {24.5, 1.5}, {24.5, 7.5});
    return pl.img;
}

// White lines on a transparent ground, meant to lie on something darker. The strokes get thinner
// from outer wall to inner wall to door swing, which keeps them apart at a small size.
QImage floorPlanIcon()
{
    QImage img = canvas(128, 128);
    Painter p(&img);
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(14, 18, 100, 92));
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(QPointF(64, 18), QPointF(64, 50));
    p.drawLine(QPointF(64, 70), QPointF(64, 110));
    p.drawLine(QPointF(14, 64), QPointF(44, 64));
    p.drawLine(QPointF(64, 80), QPointF(114, 80));
    p.setPen(QPen(Qt::white, 3));
    // A quarter of the circle round (64, 64) with radius 20, from straight up to straight left. It
    // ends at (44, 64), exactly where the short wall ends.
    p.drawArc(QRectF(44, 44, 40, 40), 90 * 16, 90 * 16);
    return img;
}

// ---------------------------------------------------------------- rooms in perspective

struct RoomView {
    // An empty room on which the three interiors are built. It travels by value, with the image
    // already painted and no painter active on it.
    QImage img;
    QRectF back; // the back wall
    double w, h;
};

// Builds a one-point perspective: the corners of the back wall are joined to the corners of the
// picture, and the four resulting shapes are ceiling, floor and side walls. The callers then place
// furniture by hand in picture coordinates.
RoomView roomShell(const QColor& wallColor, const QColor& floorColor, const QColor& ceiling)
{
    // The back wall spans 262 to 762 across and 170 to 510 down. The interiors use fixed
    // coordinates that match these numbers, so moving it means adjusting all three.
    RoomView v {canvas(1024, 768), QRectF(262, 170, 500, 340), 1024, 768};
    Painter p(&v.img);
    const QPointF tl = v.back.topLeft(), tr = v.back.topRight(), bl = v.back.bottomLeft(),
                  br = v.back.bottomRight();
    QPainterPath ceil, floor, left, right;
    ceil.moveTo(0, 0), ceil.lineTo(1024, 0), ceil.lineTo(tr), ceil.lineTo(tl), ceil.closeSubpath();
    floor.moveTo(0, 768), floor.lineTo(1024, 768), floor.lineTo(br), floor.lineTo(bl), floor.closeSubpath();
    left.moveTo(0, 0), left.lineTo(tl), left.lineTo(bl), left.lineTo(0, 768), left.closeSubpath();
    right.moveTo(1024, 0), right.lineTo(tr), right.lineTo(br), right.lineTo(1024, 768), right.closeSubpath();
    p.fillPath(ceil, ceiling);
    // The side walls are darker than the back wall, and the left darker than the right. Without
    // the difference in shade the corners of the room would not show.
    p.fillPath(left, wallColor.darker(112));
    p.fillPath(right, wallColor.darker(106));
    p.fillRect(v.back, wallColor);
    QLinearGradient fg(0, bl.y(), 0, 768);
    fg.setColorAt(0, floorColor.darker(115));
    fg.setColorAt(1, floorColor);
    p.fillPath(floor, fg);
    // Floor boards run towards the vanishing point.
    p.save();
    // Extending the boards needs this clip. The outermost one starts at (262, 510) and would reach
    // x = -117 at the lower edge, while the floor's own edge runs to x = 0, so it would cross the
    // side wall.
    p.setClipPath(floor);
    p.setPen(QPen(floorColor.darker(130), 1.2));
    // Lines on the floor that run away from the viewer meet in this point, the middle of the back
    // wall at (512, 340).
    const QPointF vp = v.back.center();
    for (int i = -10; i <= 10; ++i) {
        const double xb = bl.x() + (br.x() - bl.x()) * (i + 10) / 20.0;
        const QPointF a(xb, bl.y());
        const QPointF dir = a - vp;
        // Stretches the direction until the line reaches the lower edge of the picture. The
        // divisor is 510 - 340 = 170 for each board, never zero, because the back wall's foot lies
        // below its centre.
        p.drawLine(a, a + dir * ((768 - bl.y()) / dir.y()));
    }
    // Lifts the clip again; with it in force the ceiling spots below would not appear.
    p.restore();
    // Spots in the ceiling.
    for (int i = 0; i < 3; ++i) {
        // Spots at x = 350, 512 and 674, symmetrical about the middle. The ellipses are much wider
        // than high because the ceiling is seen at a flat angle.
        const QPointF c(350 + i * 162, 95);
        QRadialGradient glow(c, 40);
        glow.setColorAt(0, QColor(255, 248, 220, 230));
        glow.setColorAt(1, QColor(255, 248, 220, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(c, 40, 16);
        p.setBrush(QColor(0xfa, 0xfa, 0xf0));
        p.drawEllipse(c, 12, 5);
    }
    return v;
}

// depthX shifts the back edge sideways, to the left when negative, and depthY lifts it. With both
// at 0 the top face collapses into a line and a flat front remains, as used for things against the
// back wall. Both pen and brush are left changed for the caller.
void box(Painter& p, QRectF front, double depthX, double depthY, const QColor& c)
{
    // A box seen slightly from above: front face and top face.
    QPainterPath top;
    top.moveTo(front.topLeft());
    top.lineTo(front.topLeft() + QPointF(depthX, -depthY));
    top.lineTo(front.topRight() + QPointF(depthX, -depthY));
    top.lineTo(front.topRight());
    top.closeSubpath();
    p.setPen(QPen(c.darker(150), 1.5));
    p.setBrush(c.lighter(115));
    p.drawPath(top);
    p.setBrush(c);
    // The front comes after the top face, so the edge they share is drawn cleanly over it.
    p.drawRect(front);
}

// The pen is centred on the rectangle's edge, so the frame extends 5 pixels beyond r on each side.
// The sky is a gradient from sky1 at the top to sky2 at the bottom.
void windowOnWall(Painter& p, QRectF r, const QColor& sky1, const QColor& sky2)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, sky1);
    g.setColorAt(1, sky2);
    p.setPen(QPen(QColor(0xf5, 0xf5, 0xf5), 10));
    p.setBrush(g);
    p.drawRect(r);
    p.setPen(QPen(QColor(0xf5, 0xf5, 0xf5), 6));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
}

// Painted from back to front: window and fireplace on the back wall, then the things along the
// sides, then the sofa and last the table nearest to the viewer. Order is the only depth there is.
QImage livingRoom()
{
    RoomView v = roomShell(QColor(0xe9, 0xe2, 0xd6), QColor(0xc9, 0xa2, 0x72), QColor(0xf6, 0xf4, 0xef));
    // An image takes one active painter at a time. The one inside roomShell ended when that call
    // returned, so a new one can start here.
    Painter p(&v.img);
    windowOnWall(p, {300, 215, 150, 170}, QColor(0x8e, 0xc5, 0xe8), QColor(0xd9, 0xee, 0xf7));
    // Fireplace with fire, bookcase, television.
    box(p, {520, 360, 170, 150}, 0, 0, QColor(0xbd, 0xb5, 0xaa));
    p.fillRect(QRectF(555, 410, 100, 100), QColor(0x2a, 0x24, 0x20));
    QPainterPath flame;
    flame.moveTo(575, 505), flame.cubicTo(575, 460, 605, 470, 605, 430),
        flame.cubicTo(625, 470, 640, 465, 635, 505), flame.closeSubpath();
    p.fillPath(flame, QColor(0xf2, 0x8c, 0x28));
    box(p, {70, 200, 140, 420}, 18, 8, QColor(0x8a, 0x62, 0x40));
    // A fixed seed keeps the row of books the same from run to run.
    Lcg r(3);
    for (int shelf = 0; shelf < 4; ++shelf) {
        // Shelves lie at y = 290, 385, 480 and 575. Books stand on them, so their rectangles start
        // at the shelf minus their own height.
        p.fillRect(QRectF(78, 290 + shelf * 95, 124, 6), QColor(0x6a, 0x48, 0x2e));
        double x = 82;
        while (x < 195) {
            // Books are 8 to 18 wide and 50 to 78 high. Shelves are 95 apart, so even the tallest
            // stays below the shelf above.
            const double bw = 8 + r.next() * 10, bh = 50 + r.next() * 28;
            p.fillRect(
                QRectF(x, 290 + shelf * 95 - bh, bw, bh), QColor::fromHsv(int(r.next() * 360), 110, 170));
            // Moves on by at least 10 pixels, which guarantees that the loop ends.
            x += bw + 2;
        }
    }
    // The negative depthX leans the top face to the left, towards the middle of the room, as fits
    // something at the right side. The bookcase at the left leans the other way.
    box(p, {820, 300, 130, 80}, -10, 6, QColor(0x22, 0x24, 0x28));
    p.fillRect(QRectF(828, 308, 114, 64), QColor(0x35, 0x4c, 0x66));
    box(p, {800, 440, 170, 60}, -14, 8, QColor(0x5e, 0x4a, 0x3a));
    // Sofa and coffee table in front.
    box(p, {250, 560, 420, 110}, 0, 40, QColor(0x7d, 0x8f, 0xa3));
    // The arm rests are drawn after the seat and stand 40 pixels higher, so they hide its ends.
    box(p, {230, 520, 50, 150}, 0, 40, QColor(0x6f, 0x80, 0x93));
    box(p, {640, 520, 50, 150}, 0, 40, QColor(0x6f, 0x80, 0x93));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe3, 0xd3, 0x9a));
    p.drawRoundedRect(QRectF(300, 520, 90, 55), 14, 14);
    p.drawRoundedRect(QRectF(530, 520, 90, 55), 14, 14);
    box(p, {360, 690, 220, 40}, 0, 30, QColor(0xa0, 0x78, 0x50));
    return v.img;
}

// Works from the back wall forwards, as in the living room: wall units, worktop, fridge, island
// with stools, and last the lamps that hang in front of everything.
QImage kitchen()
{
    RoomView v = roomShell(QColor(0xee, 0xee, 0xea), QColor(0xc4, 0xc8, 0xcc), QColor(0xf8, 0xf8, 0xf6));
    Painter p(&v.img);
    // Back wall: wall cabinets, hood, window, counter with sink and hob.
    windowOnWall(p, {300, 220, 130, 120}, QColor(0x8e, 0xc5, 0xe8), QColor(0xe4, 0xf2, 0xf8));
    // The loop's 460.0 makes the sum a double. Inside braces C++ rejects converting a variable int
    // to double as narrowing, so plain 460 would not compile.
    for (int i = 0; i < 3; ++i)
        box(p, {460.0 + i * 100, 200, 96, 110}, 0, 0, QColor(0xf4, 0xf4, 0xf2));
    QPainterPath hood;
    hood.moveTo(585, 320), hood.lineTo(635, 320), hood.lineTo(670, 370), hood.lineTo(550, 370),
        hood.closeSubpath();
    p.setPen(QPen(QColor(0x90, 0x96, 0x9c), 1.5));
    p.setBrush(QColor(0xc8, 0xcd, 0xd2));
    p.drawPath(hood);
    box(p, {262, 420, 500, 90}, 0, 0, QColor(0x6f, 0x7b, 0x86));
    // The worktop spans y = 410 to 422 and so overlaps the unit's upper edge at 420, hiding the
    // outline there.
    p.fillRect(QRectF(262, 410, 500, 12), QColor(0xe8, 0xe4, 0xdc));
    p.setPen(QPen(QColor(0x40, 0x44, 0x4a), 3));
    // The rings are very flat ellipses, as they lie on a worktop seen almost from the side. They
    // are filled with the unit's colour, which box left behind as the brush.
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(575 + (i % 2) * 45, 413 + (i / 2) * 4), 14, 3);
    p.setBrush(QColor(0xb8, 0xc4, 0xcc));
    p.drawRoundedRect(QRectF(330, 408, 90, 10), 4, 4);
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(262 + i * 100 + 40, 450), QPointF(262 + i * 100 + 60, 450));
    // Fridge at the right wall.
    QPainterPath fridge;
    // The door leans with the right wall: its near edge at x = 930 is 605 pixels high and its far
    // edge at x = 800 only 420, which gives the perspective.
    fridge.moveTo(800, 140), fridge.lineTo(930, 95), fridge.lineTo(930, 700), fridge.lineTo(800, 560),
        fridge.closeSubpath();
    p.setPen(QPen(QColor(0x9a, 0xa0, 0xa6), 2));
    p.setBrush(QColor(0xd8, 0xdc, 0xe0));
    p.drawPath(fridge);
    // Island with stools.
    box(p, {280, 600, 460, 120}, 0, 46, QColor(0x45, 0x55, 0x63));
    // The leg is drawn before the seat, so the seat covers its upper end. The pen has to be set
    // again in each pass because the seat switches it off.
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 5));
        p.drawLine(QPointF(340 + i * 170, 700), QPointF(340 + i * 170, 760));
        p.setBrush(QColor(0xa0, 0x78, 0x50));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(340 + i * 170, 700), 38, 12);
    }
    // Pendant lamps.
    for (int i = 0; i < 3; ++i) {
        // The lamps hang at x = 380, 510 and 640. Cords start at y = 0, the edge of the picture,
        // so they appear to come from a ceiling above the viewer.
        const double x = 380 + i * 130;
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
        p.drawLine(QPointF(x, 0), QPointF(x, 120));
        QPainterPath shade;
        shade.moveTo(x - 8, 120), shade.lineTo(x + 8, 120), shade.lineTo(x + 28, 150),
            shade.lineTo(x - 28, 150), shade.closeSubpath();
        p.fillPath(shade, QColor(0x2d, 0xbe, 0xcd));
    }
    return v.img;
}

// Same order of work as the other interiors, with a dusky sky in the window so that the bedside
// lamps make sense.
QImage bedroom()
{
    RoomView v = roomShell(QColor(0xdc, 0xe3, 0xef), QColor(0xb5, 0x93, 0x6c), QColor(0xf4, 0xf5, 0xf8));
    Painter p(&v.img);
    windowOnWall(p, {610, 215, 120, 160}, QColor(0x2c, 0x3e, 0x66), QColor(0x7a, 0x6a, 0x9a));
    // Curtains beside the window.
    p.fillRect(QRectF(585, 200, 28, 250), QColor(0x8e, 0x9a, 0xc8));
    // Both curtains overlap the window by 3 pixels, hiding the sides of its frame: the window ends
    // at x = 730 and this one starts at 727.
    p.fillRect(QRectF(727, 200, 28, 250), QColor(0x8e, 0x9a, 0xc8));
    // Bed with headboard, pillows and duvet.
    box(p, {300, 340, 280, 120}, 0, 0, QColor(0x9c, 0x7a, 0x58));
    QPainterPath bed;
    // The bed widens from 280 pixels at the headboard to 520 at the foot, which makes the flat
    // shape seem to come towards the viewer.
    bed.moveTo(300, 450), bed.lineTo(580, 450), bed.lineTo(700, 690), bed.lineTo(180, 690),
        bed.closeSubpath();
    p.setPen(QPen(QColor(0xc0, 0xc4, 0xd0), 2));
    p.setBrush(QColor(0xf5, 0xf5, 0xf8));
    p.drawPath(bed);
    QPainterPath duvet;
    // Shares its two lower corners with the bed, so both end in the same line, and starts at y =
    // 520, below the pillows that end at 505.
    duvet.moveTo(285, 520), duvet.lineTo(600, 520), duvet.lineTo(700, 690), duvet.lineTo(180, 690),
        duvet.closeSubpath();
    p.setBrush(QColor(0x9f, 0xa8, 0xd6));
    p.drawPath(duvet);
    p.setBrush(QColor(0xe8, 0xea, 0xf2));
    p.drawRoundedRect(QRectF(318, 455, 115, 50), 16, 16);
    p.drawRoundedRect(QRectF(448, 455, 115, 50), 16, 16);
    box(p, {710, 690, 200, 40}, 0, 0, QColor(0x70, 0x7a, 0xb8));
    // Night stands with lamps.
    for (double x : {215.0, 615.0}) {
        box(p, {x, 430, 70, 70}, 0, 0, QColor(0xa0, 0x78, 0x50));
        // The glow fades to fully transparent at its rim and is painted before the shade, so the
        // lamp stands out in front of its own light.
        QRadialGradient glow(QPointF(x + 35, 390), 70);
        glow.setColorAt(0, QColor(255, 230, 170, 170));
        glow.setColorAt(1, QColor(255, 230, 170, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(x + 35, 390), 70, 70);
        QPainterPath shade;
        shade.moveTo(x + 22, 370), shade.lineTo(x + 48, 370), shade.lineTo(x + 58, 405),
            shade.lineTo(x + 12, 405), shade.closeSubpath();
        p.fillPath(shade, QColor(0xf3, 0xe5, 0xc4));
        p.fillRect(QRectF(x + 33, 405, 4, 25), QColor(0x50, 0x50, 0x50));
    }
    // Wardrobe on the left wall.
    QPainterPath wardrobe;
    wardrobe.moveTo(40, 110), wardrobe.lineTo(190, 165), wardrobe.lineTo(190, 540), wardrobe.lineTo(40, 640),
        wardrobe.closeSubpath();
    p.setPen(QPen(QColor(0x80, 0x70, 0x60), 2));
    p.setBrush(QColor(0xd8, 0xcc, 0xbc));
    p.drawPath(wardrobe);
    // The line between the two doors. It lies halfway, at x = 115, and its ends are close to
    // halfway between those of the sloping edges: 138 between 110 and 165, and 590 between 540 and
    // 640.
    p.drawLine(QPointF(115, 138), QPointF(115, 590));
    return v.img;
}

// ---------------------------------------------------------------- seasons

QImage season(int which)
{
    // 0 winter, 1 spring, 2 summer, 3 autumn.
    QImage img = canvas(800, 500);
    Painter p(&img);
    // These tables are indexed by which without a check, so it must be 0 to 3 and each table needs
    // its four entries in the order given above.
    const QColor skyTop[] = {QColor(0x9e, 0xc9, 0xe6), QColor(0x86, 0xc5, 0xf0), QColor(0x3f, 0x9b, 0xe0),
        QColor(0xe9, 0xa8, 0x6a)};
    const QColor skyLow[] = {QColor(0xea, 0xf3, 0xf9), QColor(0xe9, 0xf6, 0xe9), QColor(0xb9, 0xe2, 0xf5),
        QColor(0xf6, 0xdd, 0xb0)};
    const QColor hillA[] = {QColor(0xf4, 0xf7, 0xfa), QColor(0x8c, 0xc8, 0x6a), QColor(0xd8, 0xb8, 0x4c),
        QColor(0xc8, 0x7a, 0x32)};
    const QColor hillB[] = {QColor(0xdc, 0xe6, 0xef), QColor(0x5e, 0xa8, 0x4a), QColor(0xb9, 0x95, 0x2e),
        QColor(0x9e, 0x5a, 0x26)};
    QLinearGradient sky(0, 0, 0, 500);
    sky.setColorAt(0, skyTop[which]);
    sky.setColorAt(1, skyLow[which]);
    p.fillRect(img.rect(), sky);
    // The autumn sun stands low at y = 300. The hills are painted later and cover its lower part,
    // so it seems to set behind them.
    const QPointF sun = which == 3 ? QPointF(600, 300) : QPointF(640, 110);
    QRadialGradient sg(sun, 90);
    // In winter the sun is more transparent, 140 instead of 255 at its centre, for a pale light.
    sg.setColorAt(0, QColor(255, 250, 220, which == 0 ? 140 : 255));
    sg.setColorAt(0.35, QColor(255, 236, 160, which == 0 ? 90 : 200));
    sg.setColorAt(1, QColor(255, 236, 160, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sg);
    p.drawEllipse(sun, 90, 90);
    QPainterPath far, near;
    // Both hills are closed along the lower edge of the picture, so filling them covers everything
    // beneath their crest. The far one must be filled first, because the near one overlaps it.
    far.moveTo(0, 330), far.cubicTo(200, 250, 330, 280, 460, 320), far.cubicTo(600, 360, 700, 260, 800, 300);
    far.lineTo(800, 500), far.lineTo(0, 500), far.closeSubpath();
    near.moveTo(0, 420), near.cubicTo(180, 360, 380, 380, 520, 430),
        near.cubicTo(640, 470, 720, 400, 800, 410);
    near.lineTo(800, 500), near.lineTo(0, 500), near.closeSubpath();
    p.fillPath(far, hillB[which]);
    p.fillPath(near, hillA[which]);
    // A tree on the near hill.
    p.setPen(QPen(QColor(0x5a, 0x40, 0x2c), 10, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(190, 395), QPointF(190, 300));
    p.setPen(QPen(QColor(0x5a, 0x40, 0x2c), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(190, 330), QPointF(160, 295));
    p.drawLine(QPointF(190, 320), QPointF(222, 288));
    // A different seed per season; the crown and the falling things use this one sequence in turn,
    // so changing the crown's draws also moves the flakes and leaves.
    Lcg r(11 + which);
    const QColor crown[] = {QColor(255, 255, 255, 230), QColor(0xf4, 0xb6, 0xcf), QColor(0x3f, 0x8f, 0x3a),
        QColor(0xe0, 0x7a, 0x22)};
    if (which != 0 || true) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 38; ++i) {
            // Blobs lie up to 60 pixels left or right and 40 above or below (190, 280), around the
            // tops of the branches. Together they form the crown.
            const QPointF c(190 + (r.next() - 0.5) * 120, 280 + (r.next() - 0.5) * 80);
            QColor col = crown[which];
            // The extra draw happens only in autumn, as the first condition fails otherwise. About
            // four in ten blobs then turn a darker red.
            if (which == 3 && r.next() < 0.4)
                col = QColor(0xc0, 0x44, 0x1e);
            p.setBrush(col);
            // In winter the blobs are small, 5 to 11, and read as snow on bare branches; in the
            // other seasons 12 to 26 lets them close into foliage.
            const double rad = which == 0 ? 5 + r.next() * 6 : 12 + r.next() * 14;
            p.drawEllipse(c, rad, rad * 0.85);
        }
    }
    // Falling snow or leaves, blossoms or summer birds.
    for (int i = 0; i < 70; ++i) {
        // Points are spread over the full width but end at y = 440, so the lowest strip of the
        // near hill stays free.
        const QPointF c(r.next() * 800, r.next() * 440);
        if (which == 0) {
            p.setBrush(QColor(255, 255, 255, 220));
            p.drawEllipse(c, 2.5 + r.next() * 2.5, 2.5 + r.next() * 2.5);
        } else if (which == 1 && i < 30) {
            p.setBrush(QColor(0xf8, 0xc8, 0xdc, 200));
            p.drawEllipse(c, 3, 2);
        } else if (which == 3 && i < 30) {
            p.save();
            // Moving the origin to the leaf's centre lets the rotation turn it on the spot. The
            // restore after it is essential, as otherwise each leaf would be placed relative to
            // the one before.
            p.translate(c);
            p.rotate(r.next() * 180);
            p.setBrush(QColor(0xd0, 0x5a, 0x1a, 220));
            p.drawEllipse(QPointF(0, 0), 6, 3);
            p.restore();
        } else if (which == 2 && i < 5) {
            p.setPen(QPen(QColor(0x40, 0x40, 0x50), 2, Qt::SolidLine, Qt::RoundCap));
            // Two half arcs side by side form the wings of a bird. Halving y keeps the birds in
            // the upper 220 pixels, in the sky.
            p.drawArc(QRectF(c.x(), c.y() * 0.5, 12, 8), 0, 180 * 16);
            p.drawArc(QRectF(c.x() + 12, c.y() * 0.5, 12, 8), 0, 180 * 16);
            p.setPen(Qt::NoPen);
        }
    }
    return img;
}

// Like pngBytes, but lossy, which suits the soft gradients of the season pictures and keeps them
// small.
QByteArray jpegBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel, so the image goes to an opaque format first. Nothing is lost,
    // because season fills its whole canvas with sky before anything else.
    image.convertToFormat(QImage::Format_RGB32).save(&buf, "JPEG", 85);
    return bytes;
}

// ---------------------------------------------------------------- logo and greetings

QPainterPath logoMark(QRectF box)
{
    // A house outline whose floor line turns into a "z".
    QPainterPath path;
    const double w = box.width(), h = box.height();
    // Takes fractions of the box, 0 to 1 from its top left corner, so the mark scales to any size
    // and would stretch with a box that is not square.
    auto pt = [&](double x, double y) { return box.topLeft() + QPointF(x * w, y * h); };
    path.moveTo(pt(0.08, 0.45));
    path.lineTo(pt(0.5, 0.06));
    path.lineTo(pt(0.92, 0.45));
    // Starts a second separate line; with the one for the "z" below, the path has three open
    // pieces. It is meant to be stroked: filling would close the pieces and lose the drawing.
    path.moveTo(pt(0.2, 0.36));
    path.lineTo(pt(0.2, 0.94));
    path.lineTo(pt(0.8, 0.94));
    path.lineTo(pt(0.8, 0.36));
    path.moveTo(pt(0.35, 0.5));
    path.lineTo(pt(0.65, 0.5));
    path.lineTo(pt(0.35, 0.8));
    path.lineTo(pt(0.65, 0.8));
    return path;
}

// All measures derive from h. At h = 160 the mark is 128 pixels square at (16, 16), and the word
// is set at 99 pixels from x = 168 with its baseline near y = 115. The width w is not used for
// fitting, so it has to leave room for the word.
QImage logo(int w, int h, const QColor& mark, const QColor& text)
{
    QImage img = canvas(w, h);
    Painter p(&img);
    const double s = h * 0.8;
    p.setPen(QPen(mark, s * 0.075, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(logoMark(QRectF(h * 0.1, h * 0.1, s, s)));
    p.fillPath(textPath(QStringLiteral("zarvo"), h * 0.62, QPointF(h * 1.05, h * 0.72)), text);
    return img;
}

QImage greeting(const QString& line)
{
    QImage img = canvas(800, 120);
    Painter p(&img);
    // A language's longer greeting is set smaller to stay within the picture.
    double size = 64;
    // The first layout at full size serves to measure the text; it is kept when it fits.
    QPainterPath t = textPath(line, size, QPointF(400, 84), Qt::AlignHCenter);
    // The limit of 780 leaves 10 pixels on either side of the 800. Width grows in proportion to
    // the size, so one correction is enough: a text 975 wide is set at 64 * 780 / 975 = 51.2.
    if (t.boundingRect().width() > 780) {
        size *= 780 / t.boundingRect().width();
        t = textPath(line, size, QPointF(400, 84), Qt::AlignHCenter);
    }
    // A faint black copy, shifted by 2 and 3 pixels and painted first, acts as a shadow that keeps
    // white words legible on a bright photo-like background.
    p.fillPath(t.translated(2, 3), QColor(0, 0, 0, 70));
    p.fillPath(t, Qt::white);
    return img;
}

// ---------------------------------------------------------------- introduction pictures

QImage intro(int page)
{
    QImage img = canvas(240, 240);
    Painter p(&img);
    // Page 1 is drawn in the accent colour on a pale opaque disc, while the other pages are white
    // on a faintly white, translucent one and so need a coloured background.
    const QColor c = page == 1 ? kAccent : QColor(Qt::white);
    const QColor soft = page == 1 ? QColor(0xec, 0xf8, 0xf9) : QColor(255, 255, 255, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(soft);
    p.drawEllipse(QPointF(120, 120), 110, 110);
    QPen pen(c, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (page == 1) {
        p.drawPath(logoMark(QRectF(62, 70, 116, 116)));
        // Three arcs above the roof, spanning 50 to 130 degrees. Their tops lie at y = 40, 28 and
        // 16 and their radii are 22, 38 and 54, so they spread like radio waves.
        for (int i = 0; i < 3; ++i)
            p.drawArc(QRectF(120 - 22 - i * 16, 40 - i * 12, 44 + i * 32, 44 + i * 32), 50 * 16, 80 * 16);
    } else if (page == 2) {
        const QPointF hub(120, 120);
        const QPointF nodes[] = {{60, 70}, {180, 70}, {60, 170}, {180, 170}, {120, 50}};
        // The connecting lines go first, so that the discs drawn afterwards cover their ends.
        for (const QPointF& n : nodes)
            p.drawLine(hub, n);
        p.setBrush(c);
        p.drawEllipse(hub, 16, 16);
        p.setBrush(QColor(0, 0, 0, 0));
        for (const QPointF& n : nodes) {
            p.setBrush(page == 1 ? Qt::white : QColor(255, 255, 255, 60));
            p.drawEllipse(n, 14, 14);
        }
    } else if (page == 3) {
        QPainterPath palette;
        palette.moveTo(120, 50);
        palette.cubicTo(200, 50, 200, 150, 160, 170);
        palette.cubicTo(140, 180, 150, 200, 120, 200);
        palette.cubicTo(50, 200, 40, 50, 120, 50);
        p.drawPath(palette);
        const QColor dots[] = {QColor(0xff, 0xd5, 0x4f), QColor(0xef, 0x53, 0x50), QColor(0x66, 0xbb, 0x6a),
            QColor(0x42, 0xa5, 0xf5)};
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            p.setBrush(dots[i]);
            p.drawEllipse(QPointF(95 + (i % 2) * 45, 90 + (i / 2) * 40), 11, 11);
        }
    } else {
        // Page 4, and also any other number that is not 1, 2 or 3: a telephone outline with four
        // colour bars and a button.
        p.drawRoundedRect(QRectF(82, 40, 76, 150), 12, 12);
        const QColor sw[] = {QColor(0x2d, 0xbe, 0xcd), QColor(0xf0, 0x62, 0x92), QColor(0x1e, 0x88, 0xe5),
            QColor(0x8e, 0x24, 0xaa)};
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            p.setBrush(sw[i]);
            p.drawRoundedRect(QRectF(94, 56 + i * 30, 52, 22), 5, 5);
        }
        p.setBrush(c);
        p.drawEllipse(QPointF(120, 178), 5, 5);
    }
    return img;
}

// ---------------------------------------------------------------- design previews

struct Scheme {
    // The five colours that tell one preview from another. The rest of the layout is the same for
    // all schemes.
    QColor page, card, header, text, accent;
};

// Draws a small page with a header and five rows, in which bars stand for text. The classic style
// uses flat translucent rows with a dividing line, the other rounded cards.
QImage preview(const Scheme& s, bool classic)
{
    QImage img = canvas(321, 353, s.page);
    Painter p(&img);
    if (classic) {
        QLinearGradient g(0, 0, 0, 353);
        g.setColorAt(0, QColor(0x2e, 0x47, 0x5d));
        g.setColorAt(1, QColor(0x1d, 0x2b, 0x3a));
        // The opaque gradient covers the page colour, and the rows below replace the card colour
        // as well, so for a classic preview only header, text and accent of the scheme show.
        p.fillRect(img.rect(), g);
    }
    p.fillRect(QRectF(0, 0, 321, 46), s.header);
    p.setPen(Qt::NoPen);
    p.setBrush(s.text);
    p.drawRoundedRect(QRectF(16, 18, 110, 10), 5, 5);
    for (int i = 0; i < 5; ++i) {
        // Rows are 48 high on a pitch of 56. The fifth spans 284 to 332 and so still fits in the
        // 353 of the picture.
        const QRectF row(12, 60 + i * 56, 297, 48);
        p.setBrush(s.card);
        if (classic) {
            p.setBrush(QColor(255, 255, 255, 18));
            p.drawRect(row);
            p.fillRect(QRectF(row.left(), row.bottom(), row.width(), 1), QColor(255, 255, 255, 40));
        } else {
            p.drawRoundedRect(row, 10, 10);
        }
        p.setBrush(s.accent);
        p.drawEllipse(QPointF(row.left() + 26, row.center().y()), 12, 12);
        p.setBrush(s.text);
        // The bars are 90, 115, 140, 90 and 115 wide, so that they look like labels of different
        // length.
        p.drawRoundedRect(QRectF(row.left() + 50, row.center().y() - 5, 90 + (i % 3) * 25, 10), 5, 5);
        // A switch at the right.
        const bool on = i % 2 == 0;
        // A switch that is off uses the text colour at low opacity, which gives a suitable grey on
        // light and on dark schemes without a sixth colour.
        p.setBrush(on ? s.accent : QColor(s.text.red(), s.text.green(), s.text.blue(), 70));
        p.drawRoundedRect(QRectF(row.right() - 56, row.center().y() - 11, 42, 22), 11, 11);
        p.setBrush(Qt::white);
        // The track's centre is 35 pixels from the row's right edge; 25 and 45 put the knob 10
        // pixels to either side of it, right for on and left for off.
        p.drawEllipse(QPointF(row.right() - (on ? 25 : 45), row.center().y()), 8, 8);
    }
    return img;
}

// ---------------------------------------------------------------- thermostat dial

QImage dialRing(const std::function<void(Painter&, QRectF)>& draw)
{
    // Common frame for the parts of the dial. They share this size and rectangle, so the pictures
    // fit exactly when laid on top of each other.
    QImage img = canvas(300, 300);
    Painter p(&img);
    // The ring has its centre at (150, 150) and radius 120. The margin of 30 takes the outer half
    // of the 22 pixel pen and the knob, whose shadow comes within 9 pixels of the upper edge.
    draw(p, QRectF(30, 30, 240, 240));
    return img;
}

// ---------------------------------------------------------------- blinds

QImage blindsPicture(int kind, int level)
{
    // kind 1..5: roller blind, venetian blind, vertical blind, awning, shutter.
    // level 1..5: how far it is closed (1 nearly open, 5 closed).
    QImage img = canvas(128, 128);
    Painter p(&img);
    const QPen pen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const QRectF frame(20, 22, 88, 90);
    // Length of the closed part: 18 of the 90 pixels at level 1, all 90 at level 5. The division
    // is by 5.0, so no fraction is lost.
    const double closed = frame.height() * level / 5.0;
    switch (kind) {
    case 1:
        p.drawLine(QPointF(14, 20), QPointF(114, 20));
        p.drawRect(QRectF(frame.left(), frame.top(), frame.width(), closed - 6));
        p.drawLine(QPointF(56, frame.top() + closed - 6), QPointF(72, frame.top() + closed - 6));
        break;
    case 2: {
        p.drawLine(QPointF(14, 20), QPointF(114, 20));
        // The pitch stays 9 pixels, so a higher level lengthens the blind: level 1 gives 4 slats
        // down to y = 55, level 3 gives 8 down to y = 91.
        const int slats = 2 + 2 * level;
        for (int i = 0; i < slats; ++i)
            p.drawLine(QPointF(frame.left(), frame.top() + 6 + i * 9),
                QPointF(frame.right(), frame.top() + 6 + i * 9));
        // A thinner pen for the two cords. They end at the last slat, so their end uses the same
        // formula as the loop.
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(QPointF(40, 20), QPointF(40, frame.top() + 6 + (slats - 1) * 9));
        p.drawLine(QPointF(88, 20), QPointF(88, frame.top() + 6 + (slats - 1) * 9));
        break;
    }
    case 3: {
        p.drawLine(QPointF(14, 20), QPointF(114, 20));
        // Vanes fill the opening from the left on a pitch of 76 / 6, about 12.7 pixels. Level 1
        // shows 3 of them; level 5 shows 7, the last at x = 102.
        const int vanes = 2 + level;
        for (int i = 0; i < vanes; ++i)
            p.drawLine(QPointF(frame.left() + 6 + i * (76.0 / 6), 28),
                QPointF(frame.left() + 6 + i * (76.0 / 6), 110));
        break;
    }
    case 4: {
        p.drawLine(QPointF(18, 24), QPointF(110, 24));
        // The awning gets shorter as the level rises: 90 pixels at level 1, 42 at level 5.
        const double out = 30 + 12 * (6 - level);
        QPainterPath awning;
        awning.moveTo(18, 24);
        awning.lineTo(18 - 0 + out * 0.2, 24 + out);
        awning.lineTo(110 + out * 0.2, 24 + out);
        awning.lineTo(110, 24);
        p.drawPath(awning);
        // The stripes lean by the same out * 0.2 as the sides, so they stay parallel to them.
        for (int i = 1; i < 4; ++i)
            p.drawLine(QPointF(18 + i * 23, 24), QPointF(18 + i * 23 + out * 0.2, 24 + out));
        break;
    }
    default: {
        p.drawRect(frame);
        // Half of the opening between the two wings. At level 1 it is 35.2, leaving wings 8.8
        // wide; at level 5 it is 0 and the wings meet in the middle. This branch also takes any
        // kind outside 1 to 4.
        const double open = frame.width() / 2 * (5 - level) / 5.0;
        p.drawRect(QRectF(frame.left(), frame.top(), frame.width() / 2 - open, frame.height()));
        p.drawRect(QRectF(frame.center().x() + open, frame.top(), frame.width() / 2 - open, frame.height()));
        break;
    }
    }
    return img;
}

// ---------------------------------------------------------------- weather

void sunShape(Painter& p, QPointF c, double r)
{
    // Every measure is a multiple of r, so the sun keeps its look at any size. The rays end at
    // 1.75 r, which callers must leave room for: 45.5 pixels for r = 26.
    p.setPen(QPen(QColor(0xff, 0xb3, 0x00), r * 0.18, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        const double a = i * kPi / 4;
        p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * r * 1.35,
            c + QPointF(std::cos(a), std::sin(a)) * r * 1.75);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xc8, 0x28));
    p.drawEllipse(c, r, r);
}

void moonShape(Painter& p, QPointF c, double r)
{
    // The crescent is a full disc minus a smaller one shifted up and to the right. Subtracting the
    // shapes, rather than painting over with a background colour, keeps the cut-out transparent.
    QPainterPath moon;
    moon.addEllipse(c, r, r);
    QPainterPath bite;
    bite.addEllipse(c + QPointF(r * 0.55, -r * 0.35), r * 0.85, r * 0.85);
    p.setPen(Qt::NoPen);
    p.fillPath(moon.subtracted(bite), QColor(0xf5, 0xe6, 0xa8));
}

// The size s is roughly half the cloud's width: it reaches about 1.0 s to either side, 0.7 s up
// and 0.43 s down from c.
void cloudShape(Painter& p, QPointF c, double s, const QColor& col)
{
    QPainterPath cloud;
    cloud.addEllipse(c + QPointF(-0.55, 0.05) * s, 0.42 * s, 0.36 * s);
    cloud.addEllipse(c + QPointF(0.0, -0.2) * s, 0.55 * s, 0.5 * s);
    cloud.addEllipse(c + QPointF(0.55, 0.05) * s, 0.45 * s, 0.38 * s);
    cloud.addRoundedRect(QRectF(c.x() - 0.9 * s, c.y() - 0.05 * s, 1.85 * s, 0.45 * s), 0.2 * s, 0.2 * s);
    // The parts overlap. Under the default odd-even rule an area covered twice counts as outside
    // and would show as a hole; winding fill keeps it solid. It must be set before simplified
    // merges the parts.
    cloud.setFillRule(Qt::WindingFill);
    p.setPen(Qt::NoPen);
    p.fillPath(cloud.simplified(), col);
}

QImage weather(const QString& code)
{
    QImage img = canvas(128, 128);
    Painter p(&img);
    // A code is two digits and a letter, such as "10n". Only kinds 1, 2 and 10 draw a sun or moon,
    // so for the others the day and night pictures are the same.
    const bool night = code.endsWith(QLatin1Char('n'));
    // Text that is no number gives 0 and ends in the default branch, the same as 50, so an unknown
    // code yields the mist picture rather than an empty one.
    const int kind = code.left(2).toInt();
    const QColor white(0xf4, 0xf6, 0xf8), grey(0xb0, 0xb8, 0xc2), dark(0x78, 0x82, 0x8e);
    auto celestial = [&](QPointF c, double r) { night ? moonShape(p, c, r) : sunShape(p, c, r); };
    // Drops slant 6 pixels to the left over a fall of 18 and stand 16 apart, starting at x = 44.
    // It has to run after the cloud, whose lower edge its strokes start near.
    auto rain = [&](int drops) {
        p.setPen(QPen(QColor(0x42, 0xa5, 0xf5), 5, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < drops; ++i)
            p.drawLine(QPointF(44 + i * 16, 92), QPointF(38 + i * 16, 110));
    };
    switch (kind) {
    case 1:
        celestial({64, 64}, 26);
        break;
    case 2:
        // The sun or moon goes first, so that the cloud covers part of it.
        celestial({50, 46}, 20);
        cloudShape(p, {72, 78}, 30, white);
        break;
    case 3:
        cloudShape(p, {64, 68}, 38, white);
        break;
    case 4:
        cloudShape(p, {78, 54}, 30, grey);
        cloudShape(p, {56, 76}, 34, white);
        break;
    case 9:
        cloudShape(p, {64, 58}, 36, grey);
        rain(4);
        break;
    case 10:
        celestial({44, 40}, 18);
        cloudShape(p, {70, 62}, 34, white);
        rain(3);
        break;
    case 11: {
        cloudShape(p, {64, 56}, 36, dark);
        QPainterPath bolt;
        bolt.moveTo(66, 70), bolt.lineTo(52, 96), bolt.lineTo(64, 96), bolt.lineTo(56, 120),
            bolt.lineTo(80, 88), bolt.lineTo(68, 88), bolt.lineTo(76, 70);
        bolt.closeSubpath();
        p.fillPath(bolt, QColor(0xff, 0xd5, 0x4f));
        break;
    }
    case 13:
        cloudShape(p, {64, 56}, 36, white);
        p.setPen(QPen(QColor(0xe3, 0xf2, 0xfd), 4, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 3; ++i) {
            const QPointF c(42 + i * 22, 104);
            // Three lines through one centre, 60 degrees apart, make a flake with six arms.
            for (int k = 0; k < 3; ++k) {
                const double a = k * kPi / 3;
                p.drawLine(
                    c + QPointF(std::cos(a), std::sin(a)) * 8, c - QPointF(std::cos(a), std::sin(a)) * 8);
            }
        }
        break;
    default: // 50: mist
        p.setPen(QPen(grey, 8, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(24 + (i % 2) * 12, 40 + i * 18), QPointF(104 - (i % 2) * 12, 40 + i * 18));
        break;
    }
    return img;
}

// ---------------------------------------------------------------- animations

QList<QImage> spinnerFrames(int n, int size, const QColor& c)
{
    // Each image is a full frame of its own; the brightness of a spoke stays with its number while
    // the whole wheel turns.
    QList<QImage> frames;
    for (int f = 0; f < n; ++f) {
        QImage img = canvas(size, size);
        Painter p(&img);
        for (int i = 0; i < 12; ++i) {
            // Spokes are 30 degrees apart, and a frame adds 360 / n. With n = 6 that is 60
            // degrees, two spokes, so after the last frame the wheel is back at the start and the
            // loop has no jump. As y grows downwards, the turn is clockwise.
            const double a = (i * 30 + f * (360.0 / n)) * kPi / 180;
            QColor col = c;
            // Opacity rises from 0.15 for spoke 0 to 1.0 for spoke 11. The brightest spoke leads
            // in the direction of turning and the rest trail behind it.
            col.setAlphaF(0.15 + 0.85 * i / 11.0);
            p.setPen(QPen(col, size * 0.09, Qt::SolidLine, Qt::RoundCap));
            const QPointF ctr(size / 2.0, size / 2.0);
            // Spokes reach from 0.24 to 0.42 of the size. With half the pen and its round cap the
            // outermost point is at 0.465, inside the picture's half width.
            p.drawLine(ctr + QPointF(std::cos(a), std::sin(a)) * size * 0.24,
                ctr + QPointF(std::cos(a), std::sin(a)) * size * 0.42);
        }
        frames << img;
    }
    return frames;
}

QList<QImage> arrowFrames(bool toRight, const QColor& base, const QColor& lit)
{
    QList<QImage> frames;
    const int n = 6;
    for (int f = 0; f < n; ++f) {
        QImage img = canvas(120, 40);
        Painter p(&img);
        // A GIF pixel is either opaque or fully transparent, so the half-transparent pixels of
        // smooth edges could not be stored. The other animations switch smoothing off for the same
        // reason.
        p.setRenderHint(QPainter::Antialiasing, false);
        for (int i = 0; i < 5; ++i) {
            // i counts arrows in the direction of flow. For the left-pointing set the positions
            // are mirrored, so the light runs to the left without other changes.
            const int pos = toRight ? i : 4 - i;
            // Two neighbouring arrows are lit at a time, f % 5 and the one after it, wrapping at
            // the end: frame 0 lights 0 and 1, frame 4 lights 4 and 0.
            const bool on = (f % 5) == i || (f + 1) % 5 == i;
            p.setPen(QPen(on ? lit : base, 5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            const double x = 14 + pos * 22;
            if (toRight)
                p.drawPolyline(QList<QPointF> {{x, 10}, {x + 10, 20}, {x, 30}});
            else
                p.drawPolyline(QList<QPointF> {{x + 10, 10}, {x, 20}, {x + 10, 30}});
        }
        frames << img;
    }
    return frames;
}

QList<QImage> batteryFrames(bool charging, int level)
{
    // level 1..4 bars; a charging battery fills its next bar, a discharging one blinks its top bar.
    QList<QImage> frames;
    // Green bars for charging, red ones for discharging; generatePictures puts the matching "g" or
    // "r" in the file names.
    const QColor body(0xe0, 0xe4, 0xe8), bar = charging ? QColor(0x43, 0xa0, 0x47) : QColor(0xe5, 0x39, 0x35);
    for (int f = 0; f < 4; ++f) {
        QImage img = canvas(64, 112);
        Painter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(body, 5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(8, 14, 48, 92));
        p.fillRect(QRect(22, 4, 20, 9), body);
        p.setPen(Qt::NoPen);
        int bars = level;
        // On odd frames one more bar appears. The cap at 4 matters for a full battery, which then
        // shows a steady picture instead of a fifth bar above the casing.
        if (charging)
            bars = std::min(4, level + (f % 2));
        for (int i = 0; i < bars; ++i) {
            // On odd frames the highest bar is left out. At level 1 that is the only one, so the
            // battery blinks between one bar and empty.
            if (!charging && i == bars - 1 && f % 2)
                continue;
            // Bars stack upwards from y = 86 in steps of 21, leaving 5 pixels between them. The
            // fourth lies at y = 23, just inside the outline, so level must not exceed 4.
            p.fillRect(QRect(15, 86 - i * 21, 34, 16), bar);
        }
        frames << img;
    }
    return frames;
}

QList<QImage> chargingFrames()
{
    QList<QImage> frames;
    for (int f = 0; f < 8; ++f) {
        QImage img = canvas(128, 128);
        Painter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (int i = 0; i < 8; ++i) {
            // Three consecutive segments are lit, starting at number f. Adding 8 keeps the left
            // operand positive, as % of a negative number is negative in C++. In frame 6, segment
            // 0 gives (0 - 6 + 8) % 8 = 2 and is lit together with 6 and 7.
            const bool lit = (i - f + 8) % 8 < 3;
            p.setPen(QPen(
                lit ? QColor(0x66, 0xbb, 0x6a) : QColor(0x2e, 0x5e, 0x30), 10, Qt::SolidLine, Qt::FlatCap));
            // Each segment covers 40 of its 45 degrees, leaving gaps of 5 that the flat caps keep
            // open. Segment 0 spans 50 to 90 degrees, just right of the top; the minus sign makes
            // higher numbers follow clockwise. With eight frames the light completes one round.
            p.drawArc(QRectF(10, 10, 108, 108), (90 - i * 45 - 40) * 16, 40 * 16);
        }
        frames << img;
    }
    return frames;
}

} // namespace

// Makes every picture in turn and stores it under the name the program looks for. A failure is
// noted and the run continues, so the returned list shows everything that went wrong at once.
QStringList generatePictures(const QString& outDir)
{
    QStringList problems;
    QDir().mkpath(outDir);
    // Empty bytes mean that encoding failed; they are reported and never written, so an existing
    // file is not replaced by an empty one. The name must include its extension here, whereas png
    // adds its own.
    auto save = [&](const QString& name, const QByteArray& bytes) {
        if (bytes.isEmpty() || !writeIfChanged(outDir + QLatin1Char('/') + name, bytes))
            problems << outDir + QLatin1Char('/') + name + QStringLiteral(": cannot be written");
    };
    auto png
        = [&](const QString& name, const QImage& img) { save(name + QStringLiteral(".png"), pngBytes(img)); };

    // Backgrounds of pages and of the demos.
    png(QStringLiteral("krullenrechts"), curlsBackground());
    {
        QImage img = canvas(320, 240);
        linenWeave(img, QColor(0x2a, 0x2c, 0x30), 1);
        png(QStringLiteral("darklinnen"), img);
    }
    png(QStringLiteral("tegels"), tiles());
    png(QStringLiteral("curtains"), curtains());
    const QColor linens[] = {QColor(0xee, 0xe8, 0xdc), QColor(0xd9, 0xdb, 0xde), QColor(0xd8, 0xc8, 0xa8),
        QColor(0xb9, 0xc8, 0xb0), QColor(0x9f, 0xb2, 0xc4), QColor(0xd8, 0xb8, 0xb8)};
    for (int i = 0; i < 6; ++i) {
        QImage img = canvas(320, 240);
        // Seeds 100 to 105 give the six linens different weaves, not just different colours.
        linenWeave(img, linens[i], 100 + i);
        png(QStringLiteral("linen%1").arg(i + 1), img);
    }
    png(QStringLiteral("demo1_floorplan"), homeFloorPlan());
    png(QStringLiteral("demo1_icon_fp"), floorPlanIcon());
    png(QStringLiteral("demo2_officefp"), officeFloorPlan());
    png(QStringLiteral("demo1_living"), livingRoom());
    png(QStringLiteral("demo1_kitchen"), kitchen());
    png(QStringLiteral("demo1_bedroom"), bedroom());

    // The empty start cell: seasons, logo and greetings.
    const char* seasons[] = {"winter.jpeg", "lente.jpeg", "zomer.jpeg", "herfst.jpeg"};
    // The index goes to season as well as into the list of names, so the names must stay in the
    // order winter, spring, summer, autumn.
    for (int i = 0; i < 4; ++i)
        save(QString::fromLatin1(seasons[i]), jpegBytes(season(i)));
    // textPath stays silent about a missing font, so the check is made once here. The pictures
    // with words are still written, but without their words.
    if (!QFile::exists(QString::fromLatin1(kTextFont)))
        problems << QString::fromLatin1(kTextFont)
                + QStringLiteral(": missing (install the Debian package fonts-inter)");
    png(QStringLiteral("startuplogo"), logo(600, 160, Qt::white, Qt::white));
    png(QStringLiteral("logo"), logo(400, 145, kAccent, QColor(0x4a, 0x4a, 0x4a)));
    // The greeting in each of the program's languages, "hiuh" + language code + "text".
    const std::pair<const char*, const char*> greetings[] = {{"en", "Welcome home"}, {"nl", "Welkom thuis"},
        {"de", "Willkommen zu Hause"}, {"fr", "Bienvenue chez vous"}, {"it", "Bentornati a casa"},
        {"es", "Bienvenido a casa"}, {"sv", "Välkommen hem"}, {"ru", "Добро пожаловать домой"}};
    // The texts contain characters outside Latin-1, such as Cyrillic, and are decoded as UTF-8, so
    // the source has to be saved in that encoding. The codes are plain ASCII.
    for (const auto& [code, text] : greetings)
        png(QStringLiteral("hiuh%1text").arg(QLatin1String(code)), greeting(QString::fromUtf8(text)));

    for (int i = 1; i <= 4; ++i)
        png(QStringLiteral("intro%1").arg(i), intro(i));

    // Design style previews: classic, then the six colour schemes of design one.
    png(QStringLiteral("design01preview1"),
        preview({QColor(0x1d, 0x2b, 0x3a), QColor(255, 255, 255, 18), QColor(0x16, 0x22, 0x2e),
                    QColor(0xe8, 0xec, 0xf0), QColor(0x00, 0xb0, 0xf5)},
            true));
    // Page, card, header, text and accent colours of colour schemes 1, 3, 2, 4, 5 and 6, in the
    // order of the styles that show them.
    const Scheme schemes[] = {
        {QColor(0xef, 0xef, 0xf4), Qt::white, QColor(0xef, 0xef, 0xf4), QColor(0x4a, 0x4a, 0x4a),
            QColor(0x2d, 0xbe, 0xcd)},
        {QColor(0xef, 0xef, 0xf4), Qt::white, QColor(0xef, 0xef, 0xf4), QColor(0x4a, 0x4a, 0x4a),
            QColor(0xfd, 0x68, 0x7d)},
        {QColor(0xef, 0xef, 0xf4), Qt::white, QColor(0xef, 0xef, 0xf4), QColor(0x4a, 0x4a, 0x4a),
            QColor(0x00, 0xaf, 0xed)},
        {QColor(0x10, 0x10, 0x1c), QColor(0x21, 0x24, 0x36), QColor(0x10, 0x10, 0x1c),
            QColor(0xdc, 0xe3, 0xff), QColor(0x5f, 0x64, 0x80)},
        {QColor(0x0d, 0x27, 0x26), QColor(0x20, 0x4b, 0x44), QColor(0x0e, 0x27, 0x25),
            QColor(0xfb, 0xfd, 0xfd), QColor(0x4e, 0x8c, 0x8c)},
        {QColor(0x1f, 0x10, 0x1b), QColor(0x3e, 0x26, 0x35), QColor(0x1f, 0x11, 0x1c),
            QColor(0xfd, 0xf3, 0xf4), QColor(0x98, 0x66, 0x7e)},
    };
    // Number 1 is the classic preview, hence i + 2: schemes[0] becomes design01preview2 and
    // schemes[5] design01preview7.
    for (int i = 0; i < 6; ++i)
        png(QStringLiteral("design01preview%1").arg(i + 2), preview(schemes[i], false));
    {
        // The same page, card, header and text colours as schemes[3], but with the accent of
        // schemes[0].
        QImage dm = preview({QColor(0x10, 0x10, 0x1c), QColor(0x21, 0x24, 0x36), QColor(0x10, 0x10, 0x1c),
                                QColor(0xdc, 0xe3, 0xff), QColor(0x2d, 0xbe, 0xcd)},
            false);
        // The night preview covers the lower right half of the day preview.
        QImage half = canvas(321, 353);
        Painter p(&half);
        QPainterPath tri;
        // The triangle has its corners at the upper right, lower right and lower left. Outside it
        // the canvas stays transparent, so the day preview beneath shows through.
        tri.moveTo(321, 0), tri.lineTo(321, 353), tri.lineTo(0, 353), tri.closeSubpath();
        p.setClipPath(tri);
        p.drawImage(0, 0, dm);
        // The painter lives until the end of the block, so painting is ended by hand before the
        // picture is encoded.
        p.end();
        png(QStringLiteral("design01preview_dm"), half);
    }

    // Thermostat dial of the room-temperature pop-up: track, part above, part up to the set
    // point (the program masks the arcs), and the knob, turned by the program. Every colour of
    // the rings is of one lightness that stands out 3:1 from the white pop-up and from the dark
    // schemes' ones alike.
    const QColor dialTrack(0x8d, 0x92, 0x98);
    // Two names, one picture: both rings are drawn alike, and they differ only in what the program
    // does with them.
    for (const char* name : {"rtcdesign01-r1", "rtcdesign01-r2"})
        png(QString::fromLatin1(name), dialRing([dialTrack](Painter& p, QRectF r) {
            p.setPen(QPen(dialTrack, 22, Qt::SolidLine, Qt::FlatCap));
            p.drawEllipse(r);
        }));
    png(QStringLiteral("rtcdesign01-r3"), dialRing([](Painter& p, QRectF r) {
        // Cold blue where the dial starts (lower left) to hot red where it ends (lower right):
        // the gradient runs counter-clockwise from the hot end, through the top, to the cold end
        // two thirds round; the last third lies in the dial's gap.
        QConicalGradient g(r.center(), -30);
        // A stop's angle is -30 + 360 * position, counter-clockwise from the right. So 0.0 is at
        // the lower right, 0.325 at 87 degrees, nearly the top, and 0.667 at 210 degrees, the
        // lower left. The scale covers 240 degrees.
        g.setColorAt(0.0, QColor(0xeb, 0x68, 0x64));
        g.setColorAt(0.2, QColor(0xcd, 0x81, 0x00));
        g.setColorAt(0.325, QColor(0x6f, 0xa0, 0x3b));
        g.setColorAt(0.45, QColor(0x00, 0xa1, 0xb1));
        g.setColorAt(0.667, QColor(0x39, 0x96, 0xe8));
        // Equal to the first stop, because the two meet at -30 degrees and a different colour
        // would leave a hard edge there.
        g.setColorAt(1.0, QColor(0xeb, 0x68, 0x64));
        p.setPen(QPen(QBrush(g), 22, Qt::SolidLine, Qt::FlatCap));
        p.drawEllipse(r);
    }));
    // Returns a drawing function for dialRing. It keeps copies of the colours, since it runs after
    // knob has returned and the references it was given must not be relied on by then.
    auto knob = [](const QColor& fill, const QColor& rim) {
        return [fill, rim](Painter& p, QRectF r) {
            // The knob sits at the top of the ring's centre line. Turning the whole picture round
            // its middle moves it along the ring.
            const QPointF c(r.center().x(), r.top());
            QRadialGradient shadow(c + QPointF(0, 3), 24);
            // Up to 0.6 of the radius, 14.4 pixels, the shadow keeps its full strength. That part
            // lies under the knob of radius 17, so only the fading rim is seen, a little more of
            // it below because of the shift by 3.
            shadow.setColorAt(0.6, QColor(0, 0, 0, 70));
            shadow.setColorAt(1, QColor(0, 0, 0, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(shadow);
            p.drawEllipse(c + QPointF(0, 3), 24, 24);
            p.setPen(QPen(rim, 2));
            p.setBrush(fill);
            p.drawEllipse(c, 17, 17);
        };
    };
    // The knob's rim in the rings' lightness keeps it apart from the pop-up where it overhangs.
    png(QStringLiteral("rtcdesign01-r4"), dialRing(knob(Qt::white, dialTrack)));
    png(QStringLiteral("rtcdesign01-r4dm"), dialRing(knob(QColor(0x3a, 0x3f, 0x45), dialTrack)));

    {
        QImage slat = canvas(256, 32);
        Painter p(&slat);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(2, 6, 252, 20), 10, 10);
        p.end();
        png(QStringLiteral("lamel"), slat);
    }
    // Every level: blinds cells show their position as one of five pictures.
    for (int kind = 1; kind <= 5; ++kind)
        for (int level = 1; level <= 5; ++level)
            png(QStringLiteral("blinds0%1-%2").arg(kind).arg(level), blindsPicture(kind, level));

    // Colour swatches of the schedule actions: the row picture ("S"), the choice and the chosen one.
    const std::pair<const char*, QColor> swatches[] = {
        {"red", QColor(0xe5, 0x39, 0x35)},
        {"blue", QColor(0x1e, 0x88, 0xe5)},
        {"yellow", QColor(0xfd, 0xd8, 0x35)},
        {"green", QColor(0x43, 0xa0, 0x47)},
        {"orange", QColor(0xfb, 0x8c, 0x00)},
        {"purple", QColor(0x8e, 0x24, 0xaa)},
    };
    // Three pictures per colour. The blocks in braces end each painter before its image is encoded
    // further down.
    for (const auto& [name, col] : swatches) {
        QImage small = canvas(32, 32), choice = canvas(64, 64), chosen = canvas(64, 64);
        {
            Painter p(&small);
            p.setPen(Qt::NoPen);
            p.setBrush(col);
            p.drawRoundedRect(QRectF(3, 3, 26, 26), 6, 6);
        }
        {
            Painter p(&choice);
            p.setPen(Qt::NoPen);
            p.setBrush(col);
            p.drawEllipse(QPointF(32, 32), 22, 22);
        }
        {
            Painter p(&chosen);
            p.setPen(QPen(col, 4));
            p.setBrush(Qt::NoBrush);
            // The ring covers radii 26 to 30 and the disc ends at 22, which leaves a transparent
            // gap of 4. The disc has the same size and place as in the plain choice, so it does
            // not jump when chosen.
            p.drawEllipse(QPointF(32, 32), 28, 28);
            p.setPen(Qt::NoPen);
            p.setBrush(col);
            p.drawEllipse(QPointF(32, 32), 22, 22);
            p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QList<QPointF> {{22, 33}, {29, 40}, {43, 25}});
        }
        png(QStringLiteral("color%1S").arg(QLatin1String(name)), small);
        png(QStringLiteral("color%1").arg(QLatin1String(name)), choice);
        png(QStringLiteral("color%1C").arg(QLatin1String(name)), chosen);
    }

    // The colour dots the design-one red/green/blue button carries untinted over its picture.
    {
        QImage dots = canvas(128, 128);
        Painter p(&dots);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QColor colours[]
            = {QColor(0xe5, 0x39, 0x35), QColor(0x43, 0xa0, 0x47), QColor(0x1e, 0x88, 0xe5)};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(colours[i]);
            // The dots stand at x = 34, 64 and 94, centred on the picture. With radius 9 they end
            // at y = 127, the very bottom, and leave the rest free for the picture beneath.
            p.drawEllipse(QPointF(34 + i * 30, 118), 9, 9);
        }
        p.end();
        png(QStringLiteral("rgbmode3d1"), dots);
    }

    // Weather pictures by weather icon code, day and night.
    for (const char* code : {"01", "02", "03", "04", "09", "10", "11", "13", "50"})
        for (const char* dn : {"d", "n"})
            png(QStringLiteral("WI_%1%2").arg(QLatin1String(code), QLatin1String(dn)),
                weather(QLatin1String(code) + QLatin1String(dn)));
    {
        QImage line = canvas(256, 4);
        line.fill(Qt::white);
        png(QStringLiteral("WI_lijn"), line);
    }

    // Loading spinner: six frames in one row.
    {
        // The frame count and size recur in the strip's width and in the loop below; all three
        // have to change together. Frame i is found at x = i * 64 in a strip of 384 by 64.
        const QList<QImage> frames = spinnerFrames(6, 64, Qt::white);
        QImage strip = canvas(64 * 6, 64);
        Painter p(&strip);
        for (int i = 0; i < 6; ++i)
            p.drawImage(i * 64, 0, frames[i]);
        p.end();
        png(QStringLiteral("rotate"), strip);
    }

    // Animations.
    save(QStringLiteral("ocpp07.gif"), encodeGif(chargingFrames(), 120));
    // Each set stands out 3:1 wherever it is shown: "_l" on design one's white cards and on a
    // classic page under light text (a dark page), "_d" on design one's darkest card and on a
    // classic page under dark text (a light page): mid tones that read on light and dark alike.
    // "_dg" and "_dp" serve only the green and the purple dark cards.
    const struct {
        // Becomes part of the file name, after the direction.
        const char* suffix;
        // base colours the arrows at rest, lit the two that are bright in a given frame.
        QColor base, lit;
    } arrowSets[] = {
        {"_l", QColor(0x7f, 0x86, 0x8e), QColor(0x22, 0x91, 0x9c)},
        {"_d", QColor(0x7f, 0x86, 0x8e), QColor(0x6f, 0x7b, 0xd0)},
        {"_dg", QColor(0x81, 0xc7, 0x84), QColor(0xc8, 0xe6, 0xc9)},
        {"_dp", QColor(0xce, 0x93, 0xd8), QColor(0xf3, 0xe5, 0xf5)},
    };
    // Two directions for each set, so eight files in all.
    for (const auto& a : arrowSets) {
        save(QStringLiteral("pwr_arrow_toright%1.gif").arg(QLatin1String(a.suffix)),
            encodeGif(arrowFrames(true, a.base, a.lit), 150));
        save(QStringLiteral("pwr_arrow_toleft%1.gif").arg(QLatin1String(a.suffix)),
            encodeGif(arrowFrames(false, a.base, a.lit), 150));
    }
    for (int level = 1; level <= 4; ++level) {
        // The false argument selects the discharging, blinking battery, which belongs to the "r"
        // name; true on the next line goes with "g".
        save(QStringLiteral("pwr_bat_r%1.gif").arg(level), encodeGif(batteryFrames(false, level), 500));
        save(QStringLiteral("pwr_bat_g%1.gif").arg(level), encodeGif(batteryFrames(true, level), 500));
    }
    // Empty when no save failed and the font file was found.
    return problems;
}

} // namespace resgen

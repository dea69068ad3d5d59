/*
 * Turns a view's size, design and scales into rectangles for the player parts, and a design type
 * and scheme into colours and a slider style name. The functions keep no state, so equal input
 * gives equal output, and a layout has to be asked for again whenever the width or scale changes.
 * Fractional positions go through one rounding helper, and widths that could go negative in a
 * narrow view are held at 0. The contrast helpers blend a see-through colour over its background
 * before measuring it.
 */
#include "media/playerlayout.h"

#include "base/colors.h"
#include "model/theme.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds to the nearest pixel, halves away from zero: 12.5 gives 13.
int px(double v)
{
    return int(std::lround(v));
}

// A square button of side `side` (times the button scale) at x, y.
QRect square(double x, double y, double side)
{
    return QRect(px(x), px(y), px(side), px(side));
}

TAlphaColor withAlpha(TAlphaColor c, unsigned alpha)
{
    return (TAlphaColor(alpha) << 24) | (c & 0xffffff);
}

// Linear light of one 8-bit channel, 0 to 1. Values 0 to 10 take the straight branch, 11 and up
// the power curve.
double channel(unsigned v)
{
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Ignores the alpha byte, so a see-through colour must be mixed with its background first. The
// weights add up to 1: white gives 1, black 0.
double luminance(TAlphaColor c)
{
    return 0.2126 * channel((c >> 16) & 0xff) + 0.7152 * channel((c >> 8) & 0xff)
        + 0.0722 * channel(c & 0xff);
}

} // namespace

// Blends blue, green and red in turn (shift 0, 8, 16), then divides the lighter by the darker, so
// the order of light and dark does not matter. The 0.05 keeps the divisor above zero. 0x80FFFFFF
// on black mixes to 0x808080 and gives about 5.3.
double PlayerContrast(TAlphaColor fg, TAlphaColor bg)
{
    const double a = (fg >> 24) / 255.0;
    TAlphaColor mixed = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double v = ((fg >> shift) & 0xff) * a + ((bg >> shift) & 0xff) * (1 - a);
        mixed |= TAlphaColor(std::lround(v)) << shift;
    }
    const double l1 = luminance(mixed) + 0.05;
    const double l2 = luminance(bg) + 0.05;
    return std::max(l1, l2) / std::min(l1, l2);
}

// A preferred colour that passes is returned with its own alpha; the fallbacks are opaque, and a
// tie goes to black.
TAlphaColor PlayerReadableText(TAlphaColor preferred, TAlphaColor background)
{
    if (PlayerContrast(preferred, background) >= 4.5)
        return preferred;
    const TAlphaColor black = 0xFF000000;
    const TAlphaColor white = 0xFFFFFFFF;
    return PlayerContrast(black, background) >= PlayerContrast(white, background) ? black : white;
}

// Each side grows on its own, and one of 44 or more stays as it is. A 30 x 30 picture at 10, 10
// gives 44 x 44 at 3, 3.
QRect PlayerTouchRect(const QRect& picture)
{
    QRect r(0, 0, std::max(kPlayerMinTouch, picture.width()), std::max(kPlayerMinTouch, picture.height()));
    r.moveCenter(picture.center());
    return r;
}

TPlayerCompactLayout PlayerCompactLayout(int w, bool designOne, double bs)
{
    TPlayerCompactLayout l;
    const double half = w / 2.0;
    if (designOne) {
        // The width beyond 50 is split into tenths: one before the mute button, eight for the
        // slider. At w = 250, a is 20 and the slider runs from 80 for 160 pixels.
        const double a = (w - 50) / 10.0;
        l.slider = QRect(px(a + 60), 12, std::max(0, px(8 * a)), 40);
        l.mute = square(a, 7 * bs, 50 * bs);
        l.play = square(half - 32, 65 * bs, 64 * bs);
        l.prev = square(half - 92, 67 * bs, 60 * bs);
        l.next = square(half + 32, 67 * bs, 60 * bs);
    } else {
        l.slider = QRect(60, 7, std::max(0, w - 80), 40);
        l.mute = square(7, 7, 40 * bs);
        l.play = square(half - 32, 45, 64 * bs);
        l.prev = square(half - 92, 47, 60 * bs);
        l.next = square(half + 32, 47, 60 * bs);
    }
    return l;
}

TPlayerCellLayout PlayerCellLayout(int w, bool designOne, double SF, double bs, bool bottomOfGroup)
{
    TPlayerCellLayout l;
    const double half = w / 2.0;
    if (designOne) {
        l.height = px(202 * SF);
        const double a = (w - 120) / 10.0;
        l.band = true;
        const int bandTop = px(63 * SF);
        // The last cell of a group leaves a strip of 6 (scaled) free below the band; the cover
        // further down ends at the same height. With SF 1 the band then spans 63 to 196 of 202.
        const int bandBottom = l.height - (bottomOfGroup ? px(6 * SF) : 0);
        l.bandRect
            = QRect(px(6 * SF), bandTop, std::max(0, w - px(12 * SF)), std::max(0, bandBottom - bandTop));
        l.slider = QRect(px(a + 60), 12, std::max(0, px(8 * a)), 40);
        l.mute = square(a, 7 * bs, 50 * bs);
        l.fullScreen = square(w - a - 50, 7 * bs, 50 * bs);
        l.title = QRect(10, px(83 * bs), std::max(0, w - 20), 22);
        l.line = QRect(50, px(112 * bs), std::max(0, w - 100), 2);
        l.play = square(half - 32, 125 * bs, 64 * bs);
        const double y = 127 * bs;
        l.shuffle = square(half - 152, y, 60 * bs);
        l.prev = square(half - 92, y, 60 * bs);
        l.next = square(half + 32, y, 60 * bs);
        l.repeat = square(half + 92, y, 60 * bs);
        l.cover = QRect(px(6 * SF), 0, std::max(0, w - px(12 * SF)),
            std::max(0, l.height - (bottomOfGroup ? px(6 * SF) : 0)));
        return l;
    }
    l.height = px(145 * SF);
    l.slider = QRect(60, 7, std::max(0, w - 120), 40);
    l.mute = square(7, 7, 40 * bs);
    l.fullScreen = square(w - 47, 7, 40 * bs);
    l.title = QRect(10, 47, std::max(0, w - 20), 20);
    l.line = QRect(10, 70, std::max(0, w - 20), 1);
    // The row is built outwards from the middle: at button scale 1 the five squares touch, from
    // half - 152 to half + 152.
    l.play = square(half - 32, 75, 64 * bs);
    l.shuffle = square(half - 152, 77, 60 * bs);
    l.prev = square(half - 92, 77, 60 * bs);
    l.next = square(half + 32, 77, 60 * bs);
    l.repeat = square(half + 92, 77, 60 * bs);
    l.cover = QRect(0, 0, w, l.height);
    return l;
}

TPlayerFullLayout PlayerFullLayout(int w, int h)
{
    TPlayerFullLayout l;
    // Top of the control band. The parts from the text lines down hang on it, so they keep their
    // distance from the bottom edge at any height.
    const int c = h - 150;
    const int half = w / 2;
    l.exit = QRect(10, 10, 30, 30);
    l.groupName = QRect(60, 0, std::max(0, w - 120), 50);
    l.band = QRect(0, c, w, 150);
    // 540 is the 90 above the art plus 450 below it, which leaves 50 pixels before line1. A view
    // of 400 x 800 gets a square of 260 at 70, 90.
    const int a = std::min(h - 540, w - 60);
    if (a >= 50)
        l.art = QRect((w - a) / 2, 90, a, a);
    l.line1 = QRect(10, c - 250, std::max(0, w - 20), 28);
    l.line2 = QRect(10, c - 200, std::max(0, w - 20), 22);
    l.track = QRect(40, c - 150, std::max(0, w - 80), 50);
    l.elapsed = QRect(40, c - 90, 100, 22);
    l.remaining = QRect(w - 140, c - 90, 100, 22);
    l.slider = QRect(60, c - 43, std::max(0, w - 120), 40);
    l.mute = QRect(7, c - 43, 40, 40);
    l.rooms = QRect(half - 110, c + 12, 40, 40);
    l.favourites = QRect(half + 60, c + 12, 40, 40);
    l.vline = QRect(half - 1, c + 10, 2, 40);
    const int lw = std::clamp(w - 60, 0, 350);
    l.hline = QRect((w - lw) / 2, c + 60, lw, 2);
    l.play = QRect(half - 32, c + 75, 64, 64);
    l.shuffle = QRect(half - 152, c + 77, 60, 60);
    l.prev = QRect(half - 92, c + 77, 60, 60);
    l.next = QRect(half + 32, c + 77, 60, 60);
    l.repeat = QRect(half + 92, c + 77, 60, 60);
    // Ends 50 pixels above the band, so the mute and volume row stays uncovered; the favourites
    // panel reaches down to the band and covers that row.
    l.roomsPanel = QRect(0, 0, w, std::max(0, h - 200));
    l.favouritesPanel = QRect(0, 0, w, std::max(0, h - 150));
    l.darkCover = QRect(0, h - 210, w, 210);
    return l;
}

// Fractions outside 0 to 1 are clamped, so the bar never leaves the track: 0.25 of a 320 track is
// 80 wide.
QRect PlayerProgressRect(const QRect& track, double fraction)
{
    return QRect(track.x(), track.y(), px(track.width() * std::clamp(fraction, 0.0, 1.0)), track.height());
}

TAlbumCoverLayout AlbumCoverLayout(int w, bool designOne, double xy)
{
    const int m = designOne ? 40 : 20;
    // The height includes 10 pixels above and below the picture and stops at 400, so the picture
    // stops at 380. At w = 320 and xy = 1 the classic picture is 300 wide at x = 10, in design one
    // 280 at x = 20.
    const int s = std::min(px(std::max(w - m, 0) * xy + 20), 400);
    const int side = std::max(0, s - 20);
    return {s, QRect((w - side) / 2, 10, side, side)};
}

// Uses the classic margin of 20, as the design is not passed in: 320 wide at xy 1 gives 320.
int AlbumCoverCreateHeight(int w, double xy)
{
    return px(std::min(std::max(w - 20, 0) * xy, 400.0) + 20);
}

// The scheme counts in design one alone. Several fields are copied or shaded from earlier ones
// (fg4 and the band from fg1, progress from fg2), so the order of the assignments matters.
TPlayerFullColours PlayerFullColours(int designType, int scheme)
{
    TPlayerFullColours c;
    if (designType != 1) {
        c.fg1 = 0xFFFFFFFF;
        c.fg1b = 0x55FFFFFF;
        // The light blues of mute and progress read 1.8:1 and 2.4:1 on white, and the panel
        // buttons in the first 2.5:1 on the blue band: shades that stand out 3:1, and white
        // panel buttons like the transport.
        c.fg2 = ShadeToContrast(0xFF33CCF2, {0xFFFFFFFF}, kControlContrast);
        c.fg3 = 0xFF000000;
        c.fg3b = 0xFF000000;
        c.timeText = c.fg3b;
        c.fg4 = c.fg1;
        c.bg1 = 0xFFFFFFFF;
        c.bandTop = 0xFF00B9ED;
        c.bandBottom = 0xFF007BA6;
        c.progress = ShadeToContrast(0xFF00B9ED, {0xFFFFFFFF}, kControlContrast);
        return c;
    }
    const auto colour = [&](DesignColor role) { return DesignDrawnColorFor(1, scheme, role); };
    // Scheme 4 draws black transport buttons; fg4 and the shading of the band follow this choice,
    // while the lines in fg1b keep the reverse text colour.
    c.fg1 = scheme == 4 ? 0xFF000000 : colour(DesignColor::ReverseText);
    c.fg1b = withAlpha(colour(DesignColor::ReverseText), 0x80);
    c.fg2 = colour(DesignColor::Accent);
    c.fg3 = colour(DesignColor::Text);
    // The seek track is a control: at half strength it read 2.4:1 on the light page.
    c.fg3b = withAlpha(c.fg3, 0xB0);
    c.timeText = c.fg3;
    // Half-transparent black on the dark band read below 2:1; the buttons show their state by
    // their own opacity.
    c.fg4 = c.fg1;
    c.bg1 = colour(DesignColor::Page);
    // The band's buttons stand out 3:1 from it: the accent is shaded away from their colour
    // where it does not (the light schemes' accents read 2.2:1 to 2.8:1 under their light icons).
    c.bandTop = c.bandBottom = ShadeToContrast(colour(DesignColor::Accent), {c.fg1}, kControlContrast);
    c.progress = c.fg2;
    return c;
}

QString PlayerSliderStyle(bool designOne, int scheme)
{
    if (!designOne)
        return QStringLiteral("trackbarstyle");
    // Scheme 3 gives "trackbarstyleD01C03"; a number outside 1 to 6 falls back to 1.
    return QStringLiteral("trackbarstyleD01C0%1").arg(scheme >= 1 && scheme <= 6 ? scheme : 1);
}

// Where the player views put their parts, and whether their texts can be read in every look.
#include "media/playerlayout.h"
#include "model/theme.h"

#include <QColor>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Turns an sRGB channel of 0 to 255 into linear light. The curve is a straight line near black:
// 0.03928 * 255 is about 10, so values up to 10 are just divided.
double channel(int v)
{
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white 1. Alpha is ignored; a translucent colour
// has to go through over() first.
double luminance(TAlphaColor c)
{
    return 0.2126 * channel(int((c >> 16) & 0xff)) + 0.7152 * channel(int((c >> 8) & 0xff))
        + 0.0722 * channel(int(c & 0xff));
}

// A colour with alpha drawn over an opaque background.
TAlphaColor over(TAlphaColor fg, TAlphaColor bg)
{
    // The alpha is the share of the foreground in each channel, taken in turn as blue, green and
    // red. White with alpha 0x80 over black gives 0xff808080. The result is opaque, so luminance()
    // can take it.
    const double a = (fg >> 24) / 255.0;
    TAlphaColor out = 0xff000000;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double v = ((fg >> shift) & 0xff) * a + ((bg >> shift) & 0xff) * (1 - a);
        out |= TAlphaColor(std::lround(v)) << shift;
    }
    return out;
}

// Contrast ratio from 1 for equal colours to 21 for black and white, 1.05 / 0.05. Taking the
// larger over the smaller makes it work for light on dark as well as dark on light. The background
// must be opaque, as only the foreground is blended.
double contrast(TAlphaColor fg, TAlphaColor bg)
{
    const double a = luminance(over(fg, bg)) + 0.05;
    const double b = luminance(bg) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

} // namespace

// The height follows the width up to 400, and the square is 20 less, centred. Design one keeps 20
// at either side instead of 10: a width of 200 leaves 160 for the square and a height of 180.
// Widths too small for the margins give an empty square and a height of 20.
TEST(AlbumCoverLayout, HeightAndSquareByWidthAndDesign)
{
    struct Case {
        int w;
        bool designOne;
        TAlbumCoverLayout want;
    };
    const Case cases[] = {
        {1000, false, {400, QRect(310, 10, 380, 380)}},
        {200, false, {200, QRect(10, 10, 180, 180)}},
        {200, true, {180, QRect(20, 10, 160, 160)}},
        {1000, true, {400, QRect(310, 10, 380, 380)}},
        {10, false, {20, QRect(5, 10, 0, 0)}},
        {0, true, {20, QRect(0, 10, 0, 0)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlbumCoverLayout(c.w, c.designOne, 1), c.want) << c.w << " " << c.designOne;
    EXPECT_EQ(AlbumCoverCreateHeight(1000, 1), 420);
    EXPECT_EQ(AlbumCoverCreateHeight(200, 1), 200);
}

// The side of the art is the smaller of height - 540 and width - 60, and under 50 it is dropped.
// At 300 x 1200 the width decides with 240; at 100 x 1200 it leaves 40, so the art is hidden.
TEST(PlayerFullLayout, ArtNeedsFiftyPixelsAndNothingGoesNegative)
{
    struct Case {
        int w, h;
        QRect art;
    };
    const Case cases[] = {
        // 580 - 540 leaves 40: hidden. 600 leaves 60: shown.
        {1000, 580, QRect()},
        {1000, 600, QRect(470, 90, 60, 60)},
        {1000, 900, QRect(320, 90, 360, 360)},
        // The width limits it too.
        {300, 1200, QRect(30, 90, 240, 240)},
        {100, 1200, QRect()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayerFullLayout(c.w, c.h).art, c.art) << c.w << "x" << c.h;

    const TPlayerFullLayout l = PlayerFullLayout(1024, 768);
    // Top edge of the band, 618 here; the places below are counted from it.
    const int c = 768 - 150;
    EXPECT_EQ(l.band, QRect(0, c, 1024, 150));
    EXPECT_EQ(l.play, QRect(512 - 32, c + 75, 64, 64));
    // Previous and next touch play/pause on either side.
    EXPECT_EQ(l.prev.right() + 1, l.play.left());
    EXPECT_EQ(l.next.left(), l.play.right() + 1);
    EXPECT_EQ(l.track, QRect(40, c - 150, 944, 50));
    // QRect::right() is the last pixel inside, x + width - 1. So 1024 - 41 = 983 leaves a margin
    // of 40, the same as the track's, which ends at 40 + 944 = 984.
    EXPECT_EQ(l.remaining.right(), 1024 - 41);
    EXPECT_EQ(l.hline.width(), 350);
    EXPECT_EQ(l.darkCover, QRect(0, 768 - 210, 1024, 210));
    // Every transport button sits inside the band.
    for (const QRect& r : {l.shuffle, l.prev, l.play, l.next, l.repeat, l.rooms, l.favourites})
        EXPECT_TRUE(l.band.contains(r)) << r.x();

    // A page of 10 x 10 is smaller than its own margins: the track would be 10 - 80 = -70 wide.
    // The layout has to stop at 0.
    for (const QRect& r : {PlayerFullLayout(10, 10).groupName, PlayerFullLayout(10, 10).track,
             PlayerFullLayout(10, 10).hline, PlayerFullLayout(10, 10).roomsPanel})
        EXPECT_GE(r.width(), 0);
}

// Only the width changes with the fraction, 0.5 * 400 = 200. A fraction above 1 counts as 1, so
// the bar cannot run past its track.
TEST(PlayerFullLayout, ProgressFollowsTheFraction)
{
    const QRect track(40, 100, 400, 50);
    EXPECT_EQ(PlayerProgressRect(track, 0), QRect(40, 100, 0, 50));
    EXPECT_EQ(PlayerProgressRect(track, 0.5), QRect(40, 100, 200, 50));
    EXPECT_EQ(PlayerProgressRect(track, 7), QRect(40, 100, 400, 50));
}

// Play is centred, (300 - 64) / 2 = 118, and its neighbours touch it: previous ends at 58 + 60 =
// 118, next starts at 118 + 64 = 182.
TEST(PlayerCompactLayout, ClassicAndDesignOne)
{
    const TPlayerCompactLayout c = PlayerCompactLayout(300, false, 1);
    EXPECT_EQ(c.slider, QRect(60, 7, 220, 40));
    EXPECT_EQ(c.mute, QRect(7, 7, 40, 40));
    EXPECT_EQ(c.play, QRect(118, 45, 64, 64));
    EXPECT_EQ(c.prev, QRect(58, 47, 60, 60));
    EXPECT_EQ(c.next, QRect(182, 47, 60, 60));

    const TPlayerCompactLayout d = PlayerCompactLayout(350, true, 1);
    // a = (350 - 50) / 10 = 30
    EXPECT_EQ(d.slider, QRect(90, 12, 240, 40));
    EXPECT_EQ(d.mute, QRect(30, 7, 50, 50));
    EXPECT_EQ(d.play, QRect(143, 65, 64, 64));
    // A small page scale shrinks the buttons, not their places.
    EXPECT_EQ(PlayerCompactLayout(300, false, 0.5).play, QRect(118, 45, 32, 32));
}

// Play is centred at 480 / 2 - 32 = 208 and the others follow from it. Heights are rounded: at
// scale 1.5 the 145 become 217.5 and then 218.
TEST(PlayerCellLayout, ClassicAndDesignOne)
{
    const TPlayerCellLayout c = PlayerCellLayout(480, false, 1, 1, false);
    EXPECT_EQ(c.height, 145);
    EXPECT_FALSE(c.band);
    EXPECT_EQ(c.slider, QRect(60, 7, 360, 40));
    EXPECT_EQ(c.fullScreen, QRect(433, 7, 40, 40));
    EXPECT_EQ(c.line, QRect(10, 70, 460, 1));
    // Shuffle, previous, play, next and repeat 60 apart around the centre.
    EXPECT_EQ(c.play.x(), 208);
    EXPECT_EQ(c.prev.x(), 148);
    EXPECT_EQ(c.shuffle.x(), 88);
    EXPECT_EQ(c.next.x(), 272);
    EXPECT_EQ(c.repeat.x(), 332);
    EXPECT_EQ(c.cover, QRect(0, 0, 480, 145));
    EXPECT_EQ(PlayerCellLayout(480, false, 1.5, 1, false).height, 218);

    const TPlayerCellLayout d = PlayerCellLayout(480, true, 1, 1, true);
    EXPECT_EQ(d.height, 202);
    EXPECT_TRUE(d.band);
    EXPECT_EQ(d.bandRect, QRect(6, 63, 468, 202 - 6 - 63));
    EXPECT_EQ(d.fullScreen, QRect(480 - 36 - 50, 7, 50, 50));
    EXPECT_EQ(d.cover, QRect(6, 0, 468, 196));
    // Without the last flag the band runs down to the cell's last row, 201 of 202. With it, as
    // above, 6 pixels stay free below.
    EXPECT_EQ(PlayerCellLayout(480, true, 1, 1, false).bandRect.bottom(), 201);
}

// A side under 44 grows to 44 around its centre, so 40 gains 2 at either edge. Larger buttons keep
// their rectangle.
TEST(PlayerTouch, EverySmallButtonGetsAFingersRoom)
{
    EXPECT_EQ(PlayerTouchRect(QRect(7, 7, 40, 40)), QRect(5, 5, 44, 44));
    EXPECT_EQ(PlayerTouchRect(QRect(0, 0, 64, 64)), QRect(0, 0, 64, 64));
    EXPECT_EQ(PlayerTouchRect(QRect(10, 10, 30, 30)).size(), QSize(44, 44));
}

// The limits are the usual accessibility ratios: 4.5 for text, 3 for symbols and bars. Both
// designs are tried with all six schemes, so a new colour has to hold in each.
TEST(PlayerFullColours, TextsReadableInEveryLook)
{
    for (int design : {0, 1}) {
        for (int scheme = 1; scheme <= 6; ++scheme) {
            const TPlayerFullColours c = PlayerFullColours(design, scheme);
            EXPECT_GE(contrast(c.fg3, c.bg1), 4.5) << design << "/" << scheme;
            EXPECT_GE(contrast(c.timeText, c.bg1), 4.5) << design << "/" << scheme;
            // The band's buttons are the design's own reverse colour, the band a shade of the
            // accent they stand out from; the classic gradient keeps white buttons readable where
            // it is darkest.
            EXPECT_GE(contrast(c.fg1, c.bandBottom), 3.0) << "buttons " << design << "/" << scheme;
            EXPECT_GE(contrast(c.fg4, c.bandBottom), 3.0) << "panel buttons " << design << "/" << scheme;
            // Mute and progress on the page, the seek track under the progress.
            EXPECT_GE(contrast(c.fg2, c.bg1), 3.0) << "mute " << design << "/" << scheme;
            if (design == 1)
                EXPECT_GE(contrast(c.fg3b, c.bg1), 3.0) << "seek track " << scheme;
        }
    }
    EXPECT_EQ(PlayerFullColours(0, 1).bandTop, 0xFF00B9EDu);
    EXPECT_EQ(PlayerFullColours(1, 4).fg1, 0xFF000000u);
    // Where the accent already stands out from the buttons it stays the band.
    EXPECT_EQ(PlayerFullColours(1, 4).bandTop, DesignDrawnColorFor(1, 4, DesignColor::Accent));
    EXPECT_EQ(PlayerFullColours(1, 2).progress, DesignDrawnColorFor(1, 2, DesignColor::Accent));
    // The scheme goes into the style's name with two digits. One outside the range, such as 9,
    // falls back to 01, and the classic design ignores the scheme.
    EXPECT_EQ(PlayerSliderStyle(true, 3), QStringLiteral("trackbarstyleD01C03"));
    EXPECT_EQ(PlayerSliderStyle(true, 9), QStringLiteral("trackbarstyleD01C01"));
    EXPECT_EQ(PlayerSliderStyle(false, 3), QStringLiteral("trackbarstyle"));
}

/*
 * Packs, measures and adjusts colours without any shared state. Luminance feeds the contrast
 * ratio, and the least ratio over several backgrounds decides whether a colour may stay, gives way
 * to black or white, or is shaded in a loop until it passes.
 */
#include "base/colors.h"

#include <QImage>

#include <algorithm>
#include <cmath>

TAlphaColor MakeAlphaColor(int red, int green, int blue, int alpha)
{
    // Channels are masked, not clamped: 256 becomes 0, so callers bring values into 0 to 255
    // first.
    return (TAlphaColor(alpha & 0xFF) << 24) | (TAlphaColor(red & 0xFF) << 16)
        | (TAlphaColor(green & 0xFF) << 8) | TAlphaColor(blue & 0xFF);
}

bool IsLightColor(TAlphaColor c)
{
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    // One strong channel is enough, so pure blue counts as light. Among greys, 128 sums to 384 and
    // is not light, while 129 is.
    return r > 153 || g > 153 || b > 153 || r + g + b > 384;
}

TAlphaColor ColorTempToRGB(int kelvin, int low, int high)
{
    if (high == low)
        high = low + 1;
    // Runs from 1 at low to 0 at high. For 4300 K between 2100 and 6500 it is 0.5, where both
    // branches meet at 0.965, 0.969, 0.932, giving 247, 248, 238. Temperatures outside the range
    // extend the lines, and channel() limits the result.
    const double e = (100.0 - double(kelvin - low) * 100.0 / double(high - low)) / 100.0;
    double r, g, b;
    if (e < 0.5) {
        r = 0.722 + 0.486 * e;
        g = 0.912 + 0.114 * e;
        b = 0.992 - 0.12 * e;
    } else {
        const double f = e - 0.5;
        r = 0.965 + 0.062 * f;
        g = 0.969 - 0.26 * f;
        b = 0.932 - 0.93 * f;
    }
    auto channel = [](double v) { return int(std::clamp(std::floor(v * 256.0), 0.0, 255.0)); };
    return MakeAlphaColor(channel(r), channel(g), channel(b), 255);
}

TAlphaColor ColorTempToRGBDefault(int kelvin)
{
    return ColorTempToRGB(kelvin, 2100, 6500);
}

double RelativeLuminance(TAlphaColor c)
{
    auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear((c >> 16) & 0xFF) + 0.7152 * linear((c >> 8) & 0xFF) + 0.0722 * linear(c & 0xFF);
}

double ContrastRatio(TAlphaColor a, TAlphaColor b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // The 0.05 keeps the divisor above zero and sets the top ratio: 1.05 / 0.05 = 21 for white on
    // black.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double LeastContrast(TAlphaColor text, std::initializer_list<TAlphaColor> backgrounds)
{
    // Starting from the highest possible ratio means that an empty list never rejects a colour.
    double least = 21.0;
    for (TAlphaColor bg : backgrounds)
        least = std::min(least, ContrastRatio(text, bg));
    return least;
}

TAlphaColor ReadableTextColor(TAlphaColor preferred, std::initializer_list<TAlphaColor> backgrounds)
{
    if (LeastContrast(preferred, backgrounds) >= kReadableContrast)
        return preferred;
    constexpr TAlphaColor black = 0xff000000, white = 0xffffffff;
    return LeastContrast(white, backgrounds) >= LeastContrast(black, backgrounds) ? white : black;
}

TAlphaColor ReadableShade(TAlphaColor text, TAlphaColor background)
{
    const bool darken = RelativeLuminance(background) > 0.18;
    TAlphaColor c = text | 0xff000000u;
    for (int i = 0; i < 64 && ContrastRatio(c, background) < kReadableContrast; ++i) {
        // Each round moves a channel a sixteenth of the way, as in 255, 239, 224 when darkening.
        // Rounding down lets it reach 0 or 255 exactly, and 64 rounds are enough for that from any
        // colour.
        auto step = [darken](int v) { return darken ? v * 15 / 16 : 255 - (255 - v) * 15 / 16; };
        c = MakeAlphaColor(step((c >> 16) & 0xFF), step((c >> 8) & 0xFF), step(c & 0xFF), 255);
    }
    return c;
}

TAlphaColor ShadeToContrast(TAlphaColor colour, std::initializer_list<TAlphaColor> surfaces, double ratio)
{
    const TAlphaColor opaque = colour | 0xff000000u;
    // A colour that passes is returned with its own alpha; a shaded one comes back opaque.
    if (surfaces.size() == 0 || LeastContrast(opaque, surfaces) >= ratio)
        return colour;
    double brightest = 0;
    for (TAlphaColor s : surfaces)
        brightest = std::max(brightest, RelativeLuminance(s));
    // Mid-grey (0.18) answers black and white alike; a lighter surface wants a darker colour.
    const bool darken = brightest > 0.18;
    const int r0 = (opaque >> 16) & 0xFF, g0 = (opaque >> 8) & 0xFF, b0 = opaque & 0xFF;
    // Mixes from the original channel, so rounding does not add up over the steps. At step 64, 200
    // darkens to 150 or lightens to 213; step 256 gives exactly 0 or 255.
    auto mix
        = [darken](int v, int step) { return darken ? v * (256 - step) / 256 : v + (255 - v) * step / 256; };
    TAlphaColor c = opaque;
    for (int step = 1; step <= 256 && LeastContrast(c, surfaces) < ratio; ++step)
        c = MakeAlphaColor(mix(r0, step), mix(g0, step), mix(b0, step), 255);
    return c;
}

TAlphaColor AverageColor(const QImage& picture)
{
    if (picture.isNull())
        return 0;
    const QImage small = picture.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
    // Weighed by alpha: the see-through corners of a rounded button are no part of its colour.
    double r = 0, g = 0, b = 0, weight = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x) {
            const QRgb p = small.pixel(x, y);
            const double a = qAlpha(p) / 255.0;
            r += qRed(p) * a;
            g += qGreen(p) * a;
            b += qBlue(p) * a;
            weight += a;
        }
    // A fully transparent picture has no weight to divide by.
    if (weight <= 0)
        return 0;
    return MakeAlphaColor(
        int(std::lround(r / weight)), int(std::lround(g / weight)), int(std::lround(b / weight)), 255);
}

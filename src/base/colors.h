#pragma once
// Colour helpers; colours are 0xAARRGGBB.
#include "base/types.h"

#include <initializer_list>

class QImage;

TAlphaColor MakeAlphaColor(int red, int green, int blue, int alpha);
bool IsLightColor(TAlphaColor c);
TAlphaColor ColorTempToRGB(int kelvin, int low, int high);
TAlphaColor ColorTempToRGBDefault(int kelvin);

// Readability of text, by the usual web-accessibility rules: relative luminance 0 (black) to 1
// (white) of the colour's RGB, alpha ignored; contrast ratio 1 to 21 between two colours.
double RelativeLuminance(TAlphaColor c);
double ContrastRatio(TAlphaColor a, TAlphaColor b);
// The smallest contrast of a text colour against any of the backgrounds it lies on.
double LeastContrast(TAlphaColor text, std::initializer_list<TAlphaColor> backgrounds);
// Normal-sized text is readable from this ratio on.
constexpr double kReadableContrast = 4.5;
// Icons, controls and the look of their state stand out from their surroundings from this on.
constexpr double kControlContrast = 3.0;
// The preferred text colour when it is readable on every background given; otherwise black or
// white, whichever reads better there.
TAlphaColor ReadableTextColor(TAlphaColor preferred, std::initializer_list<TAlphaColor> backgrounds);
// The colour darkened step by step, keeping its hue, until it reads at 4.5:1 on a light
// background (or lightened on a dark one); a readable colour is kept.
TAlphaColor ReadableShade(TAlphaColor text, TAlphaColor background);
// The colour shaded, its hue kept, just far enough to stand at `ratio` or more against every
// surface given: darker on light surfaces, lighter on dark ones. A colour that already does is
// kept; one that cannot (surfaces both light and dark) ends at black or white.
TAlphaColor ShadeToContrast(TAlphaColor colour, std::initializer_list<TAlphaColor> surfaces, double ratio);
// The mean colour of a picture, its pixels weighed by their alpha; opaque (0 for none, or for a
// picture with nothing visible).
TAlphaColor AverageColor(const QImage& picture);

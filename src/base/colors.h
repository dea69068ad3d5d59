#pragma once
// Colour helpers; colours are 0xAARRGGBB.
#include "base/types.h"

TAlphaColor MakeAlphaColor(int red, int green, int blue, int alpha);
bool IsLightColor(TAlphaColor c);
TAlphaColor ColorTempToRGB(int kelvin, int low, int high);
TAlphaColor ColorTempToRGBDefault(int kelvin);

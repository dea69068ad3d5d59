/*
 * Turns a dimmer's option string into a filled options struct, converts between slider position
 * and kelvin in both directions, and normalises typed brightness text. The functions keep no state
 * between calls, and missing options fall back to fixed defaults. Both kelvin conversions pass
 * their bounds through the same check, so they agree on the range.
 */
#include "cells/dimmerrules.h"

#include "base/text.h"

#include <algorithm>
#include <cmath>

namespace {

void ctRange(int& min, int& max)
{
    // Equal bounds would make SliderFromKelvin divide by zero.
    if (min == max) {
        min = 2000;
        max = 6500;
    }
}

// A whole number of the option, or the default when it is missing or no number.
int wholeNumber(const QString& extra, const char* key, int def, bool* found = nullptr)
{
    bool f = false;
    const QString v = GetExtraValue(extra, QLatin1String(key), &f);
    if (found)
        *found = f;
    return f ? SafeStrToInt(v, def) : def;
}

} // namespace

int DimmerStep(const QString& extra)
{
    const qsizetype at = extra.indexOf(QLatin1String("Step:"));
    if (at < 0)
        return 10;
    // The three characters after the key are parsed as one number, so "Step:025" gives 25; if they
    // don't parse, the step is 10.
    bool ok = false;
    const int n = extra.mid(at + 5, 3).toInt(&ok);
    return ok ? n : 10;
}

TDimmerOptions ParseDimmerOptions(const QString& extra)
{
    TDimmerOptions o;
    bool idGiven = false, imageGiven = false, f = false;
    o.iconId = wholeNumber(extra, "IconID", 0, &idGiven);
    const QString image = GetExtraValue(extra, QStringLiteral("Image"), &imageGiven);
    // Skips two characters and reads up to three, so "xx012" gives 12.
    if (imageGiven)
        o.iconNr = SafeStrToInt(image.mid(2, 3), 0);
    // An image id of 0 and no picture number asks for no icon.
    o.hasIcon = o.iconId > 0 || imageGiven;
    GetExtraValue(extra, QStringLiteral("IInv"), &o.iconInverted);
    GetExtraValue(extra, QStringLiteral("onlyoff"), &o.onlyoff);
    GetExtraValue(extra, QStringLiteral("noonoff"), &o.noonoff);
    // Flags read with contains are case-sensitive substring matches anywhere in the string.
    o.readonly = extra.contains(QLatin1String("RO"));
    o.textTop = extra.contains(QLatin1String("TextTop"));
    o.textBottom = extra.contains(QLatin1String("TextBottom"));
    o.textCenter = extra.contains(QLatin1String("TextCenter"));
    o.textRight = extra.contains(QLatin1String("TextRight"));
    o.extended = extra.contains(QLatin1String("Extended"));
    o.onlyext = extra.contains(QLatin1String("OE"));
    o.step = DimmerStep(extra);
    o.bitgroup = GetExtraValue(extra, QStringLiteral("bitgroup"));
    o.hasColorTemp = GetExtraValue(extra, QStringLiteral("hasColorTemp"), &f) == QLatin1String("1") && f;
    o.colorTempID = SafeStrToInt64(GetExtraValue(extra, QStringLiteral("colorTempID")), 0);
    o.colorTempVariant = wholeNumber(extra, "colortemp", 1);
    o.ctMin = wholeNumber(extra, "colortempmin", 2000);
    o.ctMax = wholeNumber(extra, "colortempmax", 6500);
    return o;
}

int KelvinFromSlider(double s, int min, int max)
{
    ctRange(min, max);
    // The scale is inverted: 0 is the warmest-to-coldest range's max and 100 its min. With 2000 to
    // 6500, position 25 gives 75 * 4500 / 100 + 2000 = 5375.
    return int(std::nearbyint((100 - s) * (max - min) / 100 + min));
}

double SliderFromKelvin(int kelvin, int min, int max)
{
    ctRange(min, max);
    // Kelvin values outside the range end up at 0 or 100.
    return std::clamp(100 - double(kelvin - min) * 100 / (max - min), 0.0, 100.0);
}

QString DimmerEditText(const QString& typed)
{
    QString digits;
    for (const QChar c : typed)
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    if (digits.isEmpty())
        return {};
    // Leading zeros aside, more than three digits is above 100 whatever they are.
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    // Checked before toInt, which returns 0 on overflow and would turn a huge entry into "0".
    if (digits.size() > 3)
        return QStringLiteral("100");
    return QString::number(std::min(digits.toInt(), 100));
}

/*
 * Works out how a photo page and its icons look from option texts and page sizes, without drawing
 * anything or keeping state between calls. PhotoPageOptionsFor gives the page-wide settings and
 * PhotoFrameFor fits the photo into the page. PhotoIconTraitsFor turns an icon node's options into
 * traits, in steps where a later one can overrule an earlier one. PhotoIconRect places an icon
 * relative to the fitted photo, so the frame must be known first. Texts come from PhotoValueText,
 * which reads the traits, and from FormatPhotoTime, which reads the pattern PhotoTimeFormat
 * writes.
 */
#include "pages/photorules.h"

#include "base/text.h"
#include "model/pagecomponent.h"
#include "pages/touch.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Tells a real 0 from text that is no number by parsing twice with different fallbacks. "0" gives
// 0 both times and is returned as 0; "abc" gives 0 and then 1, which no real number can do, and
// becomes nullopt.
std::optional<int> optionalInt(const QString& s)
{
    const int a = SafeStrToInt(s, 0);
    if (a == 0 && SafeStrToInt(s, 1) == 1)
        return std::nullopt;
    return a;
}

// Packs alpha, red, green and blue from the highest byte down, so 255, 0, 0 gives 0xFFFF0000. Each
// part is masked to 8 bits: 256 wraps to 0 and cannot spill into its neighbour.
TAlphaColor rgbColor(int r, int g, int b, int a = 0xFF)
{
    return (TAlphaColor(a & 0xFF) << 24) | (TAlphaColor(r & 0xFF) << 16) | (TAlphaColor(g & 0xFF) << 8)
        | TAlphaColor(b & 0xFF);
}

// A reference can parse well and still name nothing: with nr and id both 0 it counts as no
// picture.
bool hasPicture(const std::optional<TPhotoPicRef>& p)
{
    return p && (p->nr != 0 || p->id != 0);
}

} // namespace

// Missing or unreadable text gives 100, and so does a number below 10: "5" becomes 100, while "10"
// stays 10. There is no upper limit.
double PhotoPageSizeOption(const QString& text)
{
    const double v = ParseFloatDef(text, 100);
    return v < 10 ? 100 : v;
}

TPhotoPageOptions PhotoPageOptionsFor(const TzarvoPageComponent& pc, bool demo)
{
    TPhotoPageOptions o;
    const QString raw = pc.rawOptions();
    o.preferFS = raw.contains(QLatin1String("pagefullscreen")) && !demo;
    // The three tests run in turn without else, so if the options name several borders the highest
    // number wins.
    if (raw.contains(QLatin1String("pageborder=1")))
        o.bordertype = 1;
    if (raw.contains(QLatin1String("pageborder=2")))
        o.bordertype = 2;
    if (raw.contains(QLatin1String("pageborder=3")))
        o.bordertype = 3;
    const QString id = pc.getExtraValue(QStringLiteral("fgImageID"), true);
    // The id stays unset both when the option is missing and when its text is no number; an
    // explicit 0 is kept.
    if (!id.isEmpty())
        o.fgImageID = optionalInt(id);
    o.poss = PhotoPageSizeOption(pc.getExtraValue(QStringLiteral("poss"), true));
    o.fontsize = PhotoPageSizeOption(pc.getExtraValue(QStringLiteral("fontsize"), true));
    return o;
}

// Scales the picture by one factor, the smaller of the two that fit, so it keeps its proportions
// inside the margins. For a 1000 by 800 page with the default border, GSF 1 and a 2000 by 1000
// picture, the factors are 980 / 2000 = 0.49 and 705 / 1000 = 0.705. The photo becomes 980 by 490
// at x 10, y 117.5.
TPhotoFrame PhotoFrameFor(double pageW, double pageH, int bordertype, double GSF, const QSizeF& picture)
{
    TPhotoFrame f;
    switch (bordertype) {
    case 1:
        break;
    case 2:
        f.side = 40;
        f.bottom = 40;
        break;
    default:
        f.side = 10;
        // 75 * GSF is also the height PhotoStripFor gives a plain strip in the classic design, so
        // the photo ends above it.
        f.bottom = 75 * GSF + 10;
        break;
    }
    const double bw = picture.width();
    const double bh = picture.height();
    // Written as a negated comparison so that NaN is caught along with zero and negative sizes.
    // Without a usable picture the frame takes the full page size, and the divisions below are
    // avoided.
    if (!(bw > 0) || !(bh > 0)) {
        f.w = pageW;
        f.h = pageH;
        return f;
    }
    const double sx = (pageW - 2 * f.side) / bw;
    const double sy = (pageH - f.side - f.bottom) / bh;
    // A page smaller than its margins shows no photo rather than a negative one.
    const double s = std::max(0.0, std::min(sx, sy));
    f.w = s * bw;
    f.h = s * bh;
    f.x0 = (pageW - f.w) / 2;
    // Centres the photo between the top margin, which equals side, and the larger bottom margin,
    // not on the whole page.
    f.y0 = (pageH - f.bottom + f.side - f.h) / 2;
    return f;
}

std::optional<int> PhotoIconNearTap(const std::vector<QRectF>& icons, const QPointF& tap)
{
    // On an icon itself the tap is that icon's own, whichever widget it reached.
    for (const QRectF& r : icons)
        if (r.contains(tap))
            return std::nullopt;
    return NearestTouchTarget(icons, tap);
}

// Positions are thousandths of the fitted photo, counted from its corner, so icons stay on the
// same spot of the picture when the page changes size.
QRectF PhotoIconRect(const TPhotoIconGeom& g, const TPhotoFrame& f)
{
    const double w = f.w;
    double x = w * g.posx / 1000 + f.x0;
    const double y = f.h * g.posy / 1000 + f.y0;
    if (g.istext) {
        // An explicit width wins. Otherwise the width is the font size from PhotoIconFontSize's
        // formula times a number of characters: at photo width 1000 and fontsize 100 that is 25
        // per character, so 10 characters take 250. A time counts as 30 characters whatever it
        // shows, so its box does not change as it ticks.
        double width;
        if (g.sizex > 0)
            width = w * g.sizex / 1000;
        else if (g.isTime)
            width = w * g.fontsize / 4000 * 30;
        else
            width = w * g.fontsize / 4000 * g.textLength;
        // For right-aligned text posx marks the right edge, so the box moves left by its own
        // width. This has to follow the width calculation.
        if (g.alignright)
            x -= width;
        return QRectF(x, y, width, w * g.poss / 1500);
    }
    if (g.sizeset) {
        // Embedded views with a fixed size use sizex and sizey as they are; other sizes are
        // thousandths of the photo's width and height.
        if (g.absoluteSize)
            return QRectF(x, y, g.sizex, g.sizey);
        return QRectF(x, y, w * g.sizex / 1000, f.h * g.sizey / 1000);
    }
    // Both sides derive from the photo's width, which keeps the icon square: poss 100 on a photo
    // 1500 wide gives 100.
    const double side = w * g.poss / 1500;
    return QRectF(x, y, side, side);
}

double PhotoIconFontSize(double lenX, double fontsize)
{
    return lenX * fontsize / 4000;
}

// Mode 2 shows the whole picture inside the page, mode 3 covers the page and lets the picture run
// over the edge. On a 1000 by 500 page a 1000 by 1000 picture becomes 500 wide at x 250 in mode 2,
// and 1000 high at y -250 in mode 3.
QRectF PhotoBackgroundRect(int mode, double pageW, double pageH, double bw, double bh, const QRectF& current)
{
    // Other modes, and pictures without a size, stretch to the page and keep the current x.
    if (!(bw > 0) || !(bh > 0) || (mode != 2 && mode != 3))
        return QRectF(current.x(), 0, pageW, pageH);
    const double sx = pageW / bw;
    const double sy = pageH / bh;
    if (mode == 2) {
        if (sy > sx) {
            // The limit keeps rounding in the scale from making the picture larger than the page.
            const double h = std::min(sx * bh, pageH);
            return QRectF(0, (pageH - h) / 2, pageW, h);
        }
        const double w = std::min(sy * bw, pageW);
        return QRectF((pageW - w) / 2, 0, w, pageH);
    }
    if (sx > sy) {
        const double h = sx * bh;
        return QRectF(0, (pageH - h) / 2, pageW, h);
    }
    // Spare width runs off the right side only, whereas spare height above is split between top
    // and bottom.
    return QRectF(0, 0, sy * bw, pageH);
}

namespace {

// Needs height and aligned to be final, since y is counted up from the page's bottom edge. A strip
// that is not aligned is at most 500 wide and centred: on a page 800 wide it starts at x 150.
void placeStrip(TPhotoStrip& s, const TPhotoStripIn& in)
{
    if (s.aligned) {
        s.width = in.pageW;
        s.x = 0;
    } else {
        s.width = std::min(in.pageW, 500.0);
        s.x = (in.pageW - s.width) / 2;
    }
    s.y = in.pageH - s.height;
}

double classicRTCHeight(const TPhotoStripIn& in)
{
    return in.GSF * (in.fanButton ? 140 : 110);
}

} // namespace

// The order of the branches decides. Strips that have an id of their own collapse to height 0
// first, then the thermostat is settled for both designs, then the classic design gives the rest
// one height. The last branches therefore apply to design type 1 only.
TPhotoStrip PhotoStripFor(const TPhotoStripIn& in)
{
    TPhotoStrip s;
    const bool d1 = in.designType == 1;
    const TPhotoStripKind k = in.kind;
    if ((k == TPhotoStripKind::ColourTemperature && in.colorTempID)
        || (k == TPhotoStripKind::Position && in.posID)) {
        s.height = 0;
    } else if (k == TPhotoStripKind::Thermostat) {
        if (d1) {
            s.selectNow = true;
            s.height = 0;
        } else {
            // A page background of 0 means none is set, and the strip is filled with opaque white
            // instead.
            s.fill = in.pageBg == 0 ? 0xFFFFFFFF : in.pageBg;
            s.height = classicRTCHeight(in);
            s.bringToFront = true;
        }
    } else if (!d1) {
        s.height = in.GSF * 75;
    } else if (k == TPhotoStripKind::SetPoint) {
        s.height = in.GSF * 130;
        s.updateValueText = true;
    } else if (k == TPhotoStripKind::Player) {
        s.height = in.GSF * 212;
        s.aligned = false;
        s.bottomShadowMargin = true;
        s.layoutAgain = true;
    } else {
        s.height = in.GSF * 90;
    }
    placeStrip(s, in);
    return s;
}

// Starts from a fresh strip, so only its size and position are meaningful; flags such as selectNow
// are not worked out again. The current height is kept, except for the classic thermostat, whose
// height depends on the fan button and is calculated anew.
TPhotoStrip PhotoStripRelayout(const TPhotoStripIn& in, double currentHeight)
{
    TPhotoStrip s;
    s.height = currentHeight;
    if (in.kind == TPhotoStripKind::Player)
        s.aligned = false;
    else if (in.kind == TPhotoStripKind::Thermostat && in.designType != 1)
        s.height = classicRTCHeight(in);
    placeStrip(s, in);
    return s;
}

// Needs at least three parts and ignores further ones. A part that is no number becomes 0, so a
// result is not yet proof of a picture; hasPicture decides that.
std::optional<TPhotoPicRef> ParsePhotoPicRef(const QString& text)
{
    const QStringList parts = SplitDelimited(u'-', text);
    if (parts.size() < 3)
        return std::nullopt;
    return TPhotoPicRef {SafeStrToInt(parts[0], 0), SafeStrToInt(parts[1], 0), SafeStrToInt(parts[2], 0)};
}

// Halves red, green and blue, rounding down, and keeps alpha: 0xFF00AFED becomes 0xFF005776.
TAlphaColor PhotoHalfColor(TAlphaColor c)
{
    const int r = int((c >> 16) & 0xFF) / 2;
    const int g = int((c >> 8) & 0xFF) / 2;
    const int b = int(c & 0xFF) / 2;
    return rgbColor(r, g, b, int(c >> 24));
}

// Gives 1 to 3 units of height: a type above 1 counts double and a positive ifc adds one. Type 2
// with ifc 1 gives 3. Missing options count as type 1 and ifc 0.
int PhotoWeatherHeightFactor(const QString& extraraw)
{
    const int wtype = SafeStrToInt(GetExtraValue(extraraw, QStringLiteral("type")), 1);
    const int iwf = SafeStrToInt(GetExtraValue(extraraw, QStringLiteral("ifc")), 0);
    return (wtype > 1 ? 2 : 1) + (iwf > 0 ? 1 : 0);
}

// The order of the steps carries meaning: the background kind is set from options and then
// overruled by design, text, kind and view in turn. Moving a step can change which rule wins.
TPhotoIconTraits PhotoIconTraitsFor(const TPhotoKind& kind, const TzarvoPageComponent& pc,
    const TzarvoPageComponent* page, double isize, double ifontsize, int designType, double GSF,
    std::optional<TAlphaColor> rgb)
{
    TPhotoIconTraits s;
    const bool d1 = designType == 1;
    s.cType = pc.componentType();
    s.text = kind.text;
    s.picture = kind.picture;
    s.whitePanel = kind.whitePanel;
    s.rgbColour = kind.rgbColour;
    s.popup = kind.popup;
    s.player = kind.player;
    s.longPress = kind.longPress;
    auto raw = [&](const char* key) { return pc.getExtraValue(QString::fromLatin1(key), true); };
    auto opt = [&](const char* key) { return pc.getExtraValue(QString::fromLatin1(key), false); };

    // Basic set-up.
    s.posx = ParseFloatDef(raw("posx"), 0);
    s.posy = ParseFloatDef(raw("posy"), 0);
    s.poss = isize;
    s.fontsize = ifontsize;
    // A width alone does not set sizeset, so it affects text boxes only; PhotoIconRect uses both
    // sizes for an icon once sizey is present.
    if (pc.rawOptions().contains(QLatin1String("sizex")))
        s.sizex = ParseFloatDef(raw("sizex"), 0);
    if (pc.rawOptions().contains(QLatin1String("sizey"))) {
        s.sizey = ParseFloatDef(raw("sizey"), 0);
        s.sizeset = true;
    }
    s.noswitchonoff = kind.noSwitch;

    // Text icons.
    if (kind.text != TPhotoText::None) {
        s.istext = true;
        s.noswitchonoff = true;
        s.alignright = raw("textalign") == QLatin1String("r");
        switch (kind.text) {
        case TPhotoText::Fixed: {
            s.decimals = kind.decimals;
            s.unit = kind.unit;
            // The option is read only for kinds that allow it; elsewhere d stays empty and the
            // kind's own decimals remain.
            const QString d = kind.decimalsOption ? opt("decimals") : QString();
            if (!d.isEmpty())
                s.decimals = SafeStrToInt(d, 1);
            break;
        }
        case TPhotoText::Flex:
            s.knxtext = pc.options().contains(QLatin1String("kind=knx"));
            s.baseText = opt("desc");
            break;
        case TPhotoText::Time:
            s.timeformat = PhotoTimeFormat(pc.options());
            s.timetick = !pc.options().contains(QLatin1String("tick=0"));
            break;
        case TPhotoText::Scaled: {
            s.units = UnescapeUnits(opt("units"));
            s.preunits = UnescapeUnits(opt("preunits"));
            const QString d = opt("decimals");
            // A missing option and an unreadable one give the same default: 2 decimals here,
            // factor 1 and shift 0 below.
            s.decimals = d.isEmpty() ? 2 : SafeStrToInt(d, 2);
            const QString f = opt("factor");
            s.factor = f.isEmpty() ? 1 : ParseFloatDef(f, 1);
            const QString sh = opt("shift");
            s.shift = sh.isEmpty() ? 0 : ParseFloatDef(sh, 0);
            break;
        }
        case TPhotoText::Label: {
            s.baseText = pc.name();
            // A label's own font size takes precedence over the one passed in, which also serves
            // as the fallback for unreadable text.
            const QString fs = raw("fontsize");
            if (!fs.isEmpty())
                s.fontsize = ParseFloatDef(fs, s.fontsize);
            break;
        }
        case TPhotoText::None:
            break;
        }
    }
    s.isicon = !s.istext;
    s.whiteicon = !d1 && opt("iconwhite") == QLatin1String("1");
    if (opt("ECObutton") == QLatin1String("2"))
        s.showEcoType = 2;
    if (kind.dimLevel) {
        s.hasdimstatus = true;
        if (opt("upnpcom") == QLatin1String("1"))
            s.noswitchonoff = true;
    }

    // Pictures named by the options.
    s.pic0 = ParsePhotoPicRef(raw("pfgicon0"));
    s.pic1 = ParsePhotoPicRef(raw("pfgicon1"));
    const QString wit = raw("wit");
    s.witLight = wit == QLatin1String("1") || wit == QLatin1String("2");

    // Background kind.
    const QString pbg = raw("pbgicon");
    // The icon's own choice counts unless it is empty or "d", which both defer to the page;
    // without a page setting the kind is 1.
    if (!pbg.isEmpty() && pbg != QLatin1String("d"))
        s.bgtype = SafeStrToInt(pbg, 1);
    else if (page && !page->getExtraValue(QStringLiteral("pbgicontype"), true).isEmpty())
        s.bgtype = SafeStrToInt(page->getExtraValue(QStringLiteral("pbgicontype"), true), 1);
    else
        s.bgtype = 1;
    if (d1) {
        if (s.bgtype == 2)
            s.bgtype = 1;
        // In design type 1 an icon with a picture of its own gets a background even if 0 was
        // chosen. Clearing sizeset makes PhotoIconRect use the square size from poss.
        if (s.bgtype == 0 && (hasPicture(s.pic0) || hasPicture(s.pic1))) {
            s.bgtype = 1;
            s.sizeset = false;
        }
    }
    auto colourFrom = [](const TzarvoPageComponent& n, bool preferRaw) -> std::optional<TAlphaColor> {
        // Red alone decides whether a colour is present. If only red is given, as 255, green and
        // blue count as 0 and the result is pure red.
        const QString r = n.getExtraValue(QStringLiteral("bgIconColorR"), preferRaw);
        if (r.isEmpty())
            return std::nullopt;
        return rgbColor(SafeStrToInt(r, 0),
            SafeStrToInt(n.getExtraValue(QStringLiteral("bgIconColorG"), preferRaw), 0),
            SafeStrToInt(n.getExtraValue(QStringLiteral("bgIconColorB"), preferRaw), 0));
    };
    if (auto c = colourFrom(pc, true))
        s.color = *c;
    else if (auto pcol = page ? colourFrom(*page, false) : std::nullopt)
        s.color = *pcol;
    else
        s.color = 0xFF00AFED;
    s.halfColor = PhotoHalfColor(s.color);
    if (s.istext)
        s.bgtype = 0;
    // A live colour replaces the configured one. Its alpha is forced to opaque, and halfColor must
    // be derived again or it would still belong to the old colour.
    if (kind.rgbColour && rgb) {
        s.color = *rgb | 0xFF000000;
        s.halfColor = PhotoHalfColor(s.color);
    }
    if (!kind.isIcon)
        s.isicon = false;
    if (kind.noBackground)
        s.bgtype = 0;

    // Embedded views.
    const int viewKind = pc.rawOptions().contains(QLatin1String("usebg=0")) ? 0 : 3;
    // Views come after noBackground and the text rule, so a view's background kind replaces what
    // those set. The fixed-size views also set absoluteSize, without which their sizes would be
    // read as thousandths of the photo.
    const TPhotoViewKind view = kind.view ? kind.view(pc) : TPhotoViewKind::None;
    if (view == TPhotoViewKind::PWROverview) {
        s.view = TPhotoViewKind::PWROverview;
        s.bgtype = viewKind;
        s.sizex = 380;
        s.sizey = 240;
        s.sizeset = true;
        s.absoluteSize = true;
    } else if (view == TPhotoViewKind::SonosCompact) {
        s.view = TPhotoViewKind::SonosCompact;
        s.bgtype = viewKind;
        s.sizex = 280;
        s.sizey = 130;
        s.sizeset = true;
        s.absoluteSize = true;
    } else if (view == TPhotoViewKind::Camera) {
        s.view = TPhotoViewKind::Camera;
        s.bgtype = 0;
    } else if (view == TPhotoViewKind::Weather) {
        s.view = TPhotoViewKind::Weather;
        s.bgtype = viewKind;
        s.sizex = 350;
        // With GSF 1, design type 1 and a height factor of 3 this is 240.
        s.sizey = GSF * (d1 ? 80 : 60) * PhotoWeatherHeightFactor(pc.rawOptions());
        s.sizeset = true;
        s.absoluteSize = true;
    } else if (view == TPhotoViewKind::Chart) {
        s.view = TPhotoViewKind::Chart;
        s.bgtype = 0;
    }
    if (s.view != TPhotoViewKind::None)
        s.isicon = false;

    // Text and chart colours.
    const QString fr = raw("fgColorR");
    // As with the background, red decides. Without it textColor and chartColor keep their
    // defaults; a missing alpha means opaque.
    if (!fr.isEmpty()) {
        const TAlphaColor c = rgbColor(SafeStrToInt(fr, 0), SafeStrToInt(raw("fgColorG"), 0),
            SafeStrToInt(raw("fgColorB"), 0), SafeStrToInt(raw("fgColorA"), 255));
        s.textColor = c;
        s.chartColor = c;
    }
    return s;
}

// Other designs get an empty name. In design type 1 an unlisted scheme falls back to the plain
// style.
QString PhotoChartStyleLookup(int designType, int scheme)
{
    if (designType != 1)
        return {};
    switch (scheme) {
    case 6:
        return QStringLiteral("panelpopupbgstyled1dm6");
    case 5:
        return QStringLiteral("panelpopupbgstyled1dm5");
    case 4:
        return QStringLiteral("panelpopupbgstyled1dm");
    default:
        return QStringLiteral("panelpopupbgstyled1");
    }
}

namespace {

// v with the given decimals, rounded on its decimal digits (half away from zero) after it was
// cut to `precision` significant digits. Nothing when more than `precision` digits stand before
// the point.
std::optional<QString> decimalText(double v, int decimals, int precision, QChar dp)
{
    decimals = std::clamp(decimals, 0, 18);
    const QString e = QString::number(std::fabs(v), 'e', precision - 1);
    const qsizetype ePos = e.indexOf(u'e');
    QString digits = e.left(ePos);
    digits.remove(u'.');
    // The exponent gives the number of digits before the point: e+01 means 2. Below 1 it is 0 or
    // negative, as for 0.006, which gives -2.
    int intDigits = e.mid(ePos + 1).toInt() + 1;
    if (intDigits > precision)
        return std::nullopt;
    const int keep = intDigits + decimals;
    QString kept;
    bool roundUp = false;
    // keep can be 0 and still round up: 0.006 with two decimals keeps no digit, but its first
    // digit 6 carries into a new 1, which the zeros added below turn into 0.01.
    if (keep >= 0) {
        kept = digits.left(keep).leftJustified(keep, u'0');
        roundUp = keep < digits.size() && digits[keep] >= u'5';
    }
    if (roundUp) {
        // Carries leftwards through nines. For 9.996 with two decimals 999 turns into 000, the
        // loop runs out, and the added 1 with one more integer digit gives 10.00.
        qsizetype i = kept.size() - 1;
        for (; i >= 0; --i) {
            if (kept[i] == u'9') {
                kept[i] = u'0';
                continue;
            }
            kept[i] = QChar(kept[i].unicode() + 1);
            break;
        }
        if (i < 0) {
            kept.prepend(u'1');
            ++intDigits;
        }
    }
    if (keep < 0) {
        // Too small for the decimals shown.
        kept = QString(decimals, u'0');
        intDigits = 0;
    }
    // Leading zeros when the value lies below 1.
    if (intDigits <= 0) {
        kept.prepend(QString(1 - intDigits, u'0'));
        intDigits = 1;
    }
    QString out = kept.left(intDigits);
    if (decimals > 0)
        out += dp + kept.mid(intDigits, decimals).leftJustified(decimals, u'0');
    // Checked on the finished text, so -0.001 with two decimals reads 0.00 without a minus sign.
    const bool zero = std::all_of(out.cbegin(), out.cend(), [&](QChar c) { return c == u'0' || c == dp; });
    if (v < 0 && !zero)
        out.prepend(u'-');
    return out;
}

// Works with 15 significant digits, and writes numbers with more digits before the point in full.
// PhotoFixedText uses 8 digits and changes to exponent form instead.
QString fixed(double v, int decimals, QChar dp)
{
    if (!std::isfinite(v))
        return QString::number(v);
    if (auto t = decimalText(v, decimals, 15, dp))
        return *t;
    return QString::number(v, 'f', std::clamp(decimals, 0, 18)).replace(u'.', dp);
}

} // namespace

QString PhotoFixedText(double v, int decimals, QChar dp)
{
    if (!std::isfinite(v))
        return QString::number(v);
    if (auto t = decimalText(v, decimals, 8, dp))
        return *t;
    // Reached when more than 8 digits stand before the point: 123456789 becomes 1.2345679E+08,
    // again with 8 significant digits.
    return QString::number(v, 'E', 7).replace(u'.', dp);
}

// Returns nullopt for kinds whose text is not made from a number. A scaled value is converted
// before rounding: 200 with factor 0.1 and shift -5 gives 15, shown as 15.00 with two decimals.
std::optional<QString> PhotoValueText(const TPhotoIconTraits& s, double v, QChar dp)
{
    switch (s.text) {
    case TPhotoText::Fixed:
        return fixed(v, s.decimals, dp) + s.unit;
    case TPhotoText::Scaled:
        return s.preunits + PhotoFixedText(v * s.factor + s.shift, s.decimals, dp) + s.units;
    default:
        return std::nullopt;
    }
}

// Parts are on unless switched off, while the US date order must be asked for. With "secs=0" the
// pattern is the date, five blanks and hh:nn. Minutes are nn because mm already stands for the
// month; FormatPhotoTime reads the same codes.
QString PhotoTimeFormat(const QString& extra)
{
    const bool secs = !extra.contains(QLatin1String("secs=0"));
    const bool h24 = !extra.contains(QLatin1String("24h=0"));
    const bool date = !extra.contains(QLatin1String("date=0"));
    const bool time = !extra.contains(QLatin1String("time=0"));
    const bool us = extra.contains(QLatin1String("US=1"));
    QString f;
    if (date)
        f += us ? QLatin1String("mm-dd-yyyy") : QLatin1String("dd-mm-yyyy");
    if (time) {
        if (date)
            f += QLatin1String("     ");
        f += h24 ? QLatin1String("hh:") : QLatin1String("h:");
        f += QLatin1String("nn");
        if (secs)
            f += QLatin1String(":ss");
        if (!h24)
            f += QLatin1String(" ampm");
    }
    return f;
}

TTimeTexts LocaleTimeTexts(const QLocale& locale)
{
    TTimeTexts t;
    // The first character after the hour field that is no letter, digit or blank.
    const QString f = locale.timeFormat(QLocale::ShortFormat);
    const qsizetype h = f.indexOf(QRegularExpression(QStringLiteral("[hH]")));
    if (h >= 0) {
        // Skips the hour letters and lets the next character decide: HH.mm gives a point. If a
        // blank, quote or letter follows, the search ends and the default separator stays.
        for (qsizetype i = h; i < f.size(); ++i) {
            const QChar c = f[i];
            if (c == u'h' || c == u'H')
                continue;
            if (!c.isLetterOrNumber() && !c.isSpace() && c != u'\'')
                t.separator = c;
            break;
        }
    }
    if (!locale.amText().isEmpty())
        t.am = locale.amText();
    if (!locale.pmText().isEmpty())
        t.pm = locale.pmText();
    return t;
}

// Reads the seconds as UTC and adds no zone offset, so the clock shown is the UTC one for the
// number passed in.
QString FormatPhotoTime(qint64 unixSeconds, const QString& format, const TTimeTexts& texts)
{
    if (format.isEmpty())
        return {};
    const QDateTime t = QDateTime::fromSecsSinceEpoch(unixSeconds, Qt::UTC);
    const QDate d = t.date();
    const QTime tm = t.time();
    // Has to be known before the loop, because the hour field comes before ampm in the pattern.
    const bool twelve = format.contains(QLatin1String("ampm"));
    auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
    int hour = tm.hour();
    if (twelve) {
        // Hours 0 and 12 both become 12, and 13 becomes 1. The choice of am or pm below uses the
        // unreduced hour.
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    QString out;
    // Longer codes are tested before shorter ones: if h came before hh, the hour would be written
    // twice. At 13:05, "h:nn ampm" gives 1, the separator, 05, a blank and the pm text. Characters
    // that belong to no code are copied.
    for (qsizetype i = 0; i < format.size();) {
        const QStringView rest = QStringView(format).mid(i);
        if (rest.startsWith(QLatin1String("yyyy"))) {
            out += QString::number(d.year()).rightJustified(4, u'0');
            i += 4;
        } else if (rest.startsWith(QLatin1String("ampm"))) {
            out += tm.hour() < 12 ? texts.am : texts.pm;
            i += 4;
        } else if (rest.startsWith(QLatin1String("dd"))) {
            out += two(d.day());
            i += 2;
        } else if (rest.startsWith(QLatin1String("mm"))) {
            out += two(d.month());
            i += 2;
        } else if (rest.startsWith(QLatin1String("hh"))) {
            out += two(hour);
            i += 2;
        } else if (rest.startsWith(QLatin1String("nn"))) {
            out += two(tm.minute());
            i += 2;
        } else if (rest.startsWith(QLatin1String("ss"))) {
            out += two(tm.second());
            i += 2;
        } else if (rest.startsWith(u'h')) {
            out += QString::number(hour);
            i += 1;
        } else if (format[i] == u':') {
            out += texts.separator;
            i += 1;
        } else {
            out += format[i];
            i += 1;
        }
    }
    return out;
}

QString PhotoFlexText(const QString& desc, bool knxtext, const QString& s, const QString& noInfo)
{
    if (s.isEmpty())
        return desc.isEmpty() ? noInfo : desc;
    if (knxtext) {
        QString d = desc;
        // The marks are replaced before the value goes in, so a value that happens to contain one
        // is shown unchanged. With "Room [x]" and "21" the result is "Room 21"; without [x] the
        // value does not appear.
        d.replace(QLatin1String("*comma*"), QLatin1String(","));
        d.replace(QLatin1String("*eqsign*"), QLatin1String("="));
        d.replace(QLatin1String("[x]"), s);
        return d;
    }
    // Outside knx texts a plain "0" means there is nothing to show, and the description is left
    // out too.
    if (s == QLatin1String("0"))
        return noInfo;
    return desc + s;
}

// State 0 is refined by the sign of heatCoolState, and state 5 by showEcoType. The flag is false
// only for states without a case, which include 1.
TPhotoRTCPicture PhotoRTCPicture(int iconState, int heatCoolState, int showEcoType)
{
    switch (iconState) {
    case 0:
        if (heatCoolState < 0)
            return {QStringLiteral("rtc007"), true};
        if (heatCoolState == 0)
            return {QStringLiteral("rtc002"), true};
        return {QStringLiteral("rtc009"), true};
    case 2:
        return {QStringLiteral("rtc018"), true};
    case 3:
        return {QStringLiteral("rtc014"), true};
    case 4:
        return {QStringLiteral("IM475"), true};
    case 5:
        return {showEcoType == 2 ? QStringLiteral("rtc012") : QStringLiteral("rtc011"), true};
    case 6:
        return {QStringLiteral("rtc013"), true};
    case 7:
        return {QStringLiteral("rtc003"), true};
    case 8:
        return {QStringLiteral("rtc005"), true};
    case 9:
        return {QStringLiteral("rtc019"), true};
    default:
        return {QStringLiteral("rtc006"), false};
    }
}

QString ChargerStatusId(int n)
{
    // The sum must be 64 bits wide, as 1 << 50 does not fit an int. Charger 1 gives
    // 1125899906842624 + 199 = 1125899906842823, and each further number adds 100. Routing and
    // polling both build the id here, so they agree.
    const qint64 id = (qint64(1) << 50) + qint64(n) * 100 + 99;
    return QStringLiteral("cid") + QString::number(id);
}

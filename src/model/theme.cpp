/*
 * Answers colours and fonts from three values: design type, scheme and scale. Colours come from a
 * fixed table, and a few roles are then shaded against the surfaces they lie on; nothing is
 * cached, so a new design shows in the next colour asked for. Font factories also compute afresh
 * at each call. The two shared cell fonts are the exception: they are built once and keep the
 * design and scale of that moment until rebuildSharedFonts runs, so a change of design or scale
 * has to be followed by that call to reach them.
 */
#include "model/theme.h"

#include "base/colors.h"

#include <array>
#include <cmath>

namespace {

constexpr int kSchemes = 6;
// Counted from the last enumerator, so a role added after Chart must take its place here. A row
// missing from the table would still compile and be filled with zeros, which callers take for the
// classic design.
constexpr int kRoles = static_cast<int>(DesignColor::Chart) + 1;
using SchemeRow = std::array<TAlphaColor, kSchemes>;

// One row per role, in the order of DesignColor; columns are schemes 1 to 6.
constexpr std::array<SchemeRow, kRoles> kColors {{
    {0xff2dbecd, 0xff00afed, 0xfffd687d, 0xff5f6480, 0xff4e8c8c, 0xff98667e}, // Accent
    {0xff2dbecd, 0xff00afed, 0xfffd687d, 0xff5f6480, 0xff4e8c8c, 0xfffdf3f4}, // Select
    {0xfff4f4f8, 0xfff4f4f8, 0xfff4f4f8, 0xff5f6480, 0xff204b44, 0xff3e2635}, // ReverseText
    {0xff4a4a4a, 0xff4a4a4a, 0xff4a4a4a, 0xffffffff, 0xfffbfdfd, 0xfffdf3f4}, // Text
    {0xfff4f4f8, 0xfff4f4f8, 0xfff4f4f8, 0xffffffff, 0xffffffff, 0xff98667e}, // SelectedText
    {0xffefeff4, 0xffefeff4, 0xffefeff4, 0xff10101c, 0xff0d2726, 0xff1f101b}, // Page
    {0xffffffff, 0xffffffff, 0xffffffff, 0xff212436, 0xff204b44, 0xff3e2635}, // Card
    {0xff2dbecd, 0xff00afed, 0xfffd687d, 0xff5f6480, 0xff0d2726, 0xff1f101b}, // PhotoPage
    {0xffefeff4, 0xffefeff4, 0xffefeff4, 0xff10101c, 0xff0e2725, 0xff1f111c}, // Header
    {0xff4a4a4a, 0xff4a4a4a, 0xff4a4a4a, 0xffdce3ff, 0xffffffff, 0xfff9e3fd}, // HeaderText
    {0xff2dbecd, 0xff00afed, 0xfffd687d, 0xffdce3ff, 0xffffffff, 0xfff9e3fd}, // BackButton
    {0xffefeff4, 0xffefeff4, 0xffefeff4, 0xff10101c, 0xff10101c, 0xff10101c}, // Separator
    {0xffa4a4a8, 0xffa4a4a8, 0xffa4a4a8, 0xc2000000, 0xc2000000, 0xc2000000}, // Shadow
    {0xc2000000, 0xc2000000, 0xc2000000, 0xc2000000, 0xc2000000, 0xc2000000}, // PhotoShadow
    {0xffefeff4, 0xffefeff4, 0xffefeff4, 0xff5f6480, 0xff4e8c8c, 0xff98667e}, // Button
    {0xff2dbecd, 0xff00afed, 0xfffd687d, 0xff10101c, 0xff183935, 0xff1f101b}, // ButtonSelected
    {0xff2dbecd, 0xff00afed, 0xfffd687d, 0xffffffff, 0xffffffff, 0xffffffff}, // ButtonIcon
    {0xffefeff4, 0xffefeff4, 0xffefeff4, 0xffffffff, 0xffffffff, 0xffffffff}, // ButtonSelectedIcon
    {0xfff7f7f9, 0xfff7f7f9, 0xfff7f7f9, 0xff404358, 0xff376b68, 0xff6a4558}, // ButtonDisabled
    {0xffa2d9e1, 0xff90d0ef, 0xffefb3bc, 0xff10101c, 0xff183935, 0xff1f101b}, // ButtonDisabledSelected
    {0xffa2d9e1, 0xff90d0ef, 0xffefb3bc, 0xff9fa0ab, 0xff96b4b3, 0xffb3a2ab}, // DisabledIcon
    {0xfff7f7f9, 0xfff7f7f9, 0xfff7f7f9, 0xff9fa0ab, 0xff96b4b3, 0xffb3a2ab}, // DisabledSelectedIcon
    {0xff4a4a4a, 0xff4a4a4a, 0xff4a4a4a, 0xffffffff, 0xffffffff, 0xfffdf3f4}, // Label
    {0xff717171, 0xff717171, 0xff717171, 0xffaaaaaa, 0xffdddddd, 0xffaaaaaa}, // SecondaryText
    {0xff2dbecd, 0xff00afed, 0xfffd687d, 0xffcdc3f4, 0xff4e8c8c, 0xfffdf3f4}, // Chart
}};

const QString kDesignFamily = QStringLiteral("SF Pro Display");
const QString kClassicFamily = QStringLiteral("Arial");

} // namespace

TAlphaColor DesignColorFor(int type, int scheme, DesignColor role)
{
    if (type != 1)
        return 0;
    // Schemes 0 and 7 both become 1, which keeps the column index within 0 to 5. Scheme 4 with
    // Card reads column 3 of that row, 0xff212436.
    if (scheme < 1 || scheme > kSchemes)
        scheme = 1;
    return kColors[static_cast<std::size_t>(role)][static_cast<std::size_t>(scheme - 1)];
}

TAlphaColor DesignDrawnColorFor(int type, int scheme, DesignColor role)
{
    const TAlphaColor own = DesignColorFor(type, scheme, role);
    // In the classic design 0 means "no colour", so it must leave before any shading turns it into
    // a real one.
    if (own == 0)
        return 0;
    // Surfaces are read as the scheme's own colours. That matches what is drawn only while each
    // surface role used below falls under the default case; a surface that is itself shaded would
    // have to be measured in its shaded colour.
    auto c = [type, scheme](DesignColor r) { return DesignColorFor(type, scheme, r); };
    // The light schemes' accents (turquoise, sky blue, coral) read about 2.2:1 to 2.8:1 on white,
    // the dark ones 2.5:1 to 3:1 on their cards.
    switch (role) {
    case DesignColor::Accent:
        // An accent can lie on a card or directly on the page, so both are passed as surfaces.
        return ShadeToContrast(own, {c(DesignColor::Card), c(DesignColor::Page)}, kControlContrast);
    case DesignColor::ButtonIcon:
        return ShadeToContrast(own, {c(DesignColor::Button), c(DesignColor::Card)}, kControlContrast);
    case DesignColor::ButtonSelected:
        // The selected button carries its icon in ButtonSelectedIcon.
        return ShadeToContrast(own, {c(DesignColor::ButtonSelectedIcon)}, kControlContrast);
    case DesignColor::BackButton:
        return ShadeToContrast(own, {c(DesignColor::Header)}, kControlContrast);
    case DesignColor::Chart:
        return ShadeToContrast(own, {c(DesignColor::Card)}, kControlContrast);
    default:
        return own;
    }
}

// Qt answers -1 here for a font whose size was set in points.
double designFontSize(const QFont& font)
{
    return font.pixelSize();
}

void setDesignFontSize(QFont& font, double size)
{
    // A size of 10.5 becomes 11, and 0.4 would round to 0, which Qt does not accept as a pixel
    // size, so 1 is the least.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
}

// The requested family stays first, so it wins wherever it is installed. Names are compared
// without regard to case, and a family not listed here comes back alone.
QStringList designFontFamilies(const QString& family)
{
    // Families the design names that free systems lack, with metric-compatible or close stand-ins.
    if (family.compare(QLatin1String("SF Pro Display"), Qt::CaseInsensitive) == 0)
        return {family, QStringLiteral("Inter")};
    if (family.compare(QLatin1String("Calibri"), Qt::CaseInsensitive) == 0)
        return {family, QStringLiteral("Carlito")};
    if (family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        return {family, QStringLiteral("Liberation Sans")};
    return {family};
}

QFont makeDesignFont(const QString& family, QFont::Weight weight, double size)
{
    QFont f;
    f.setFamilies(designFontFamilies(family));
    f.setWeight(weight);
    f.setStyle(QFont::StyleNormal);
    setDesignFontSize(f, size);
    return f;
}

TzarvoTheme::TzarvoTheme(int type, int scheme)
    : type_(type)
    , scheme_(scheme)
{
}

// Agrees with the colour table's fallback: a scheme outside 1 to 6 is coloured as scheme 1, so it
// counts as light.
bool TzarvoTheme::isDark() const
{
    return type_ == 1 && scheme_ >= 4 && scheme_ <= 6;
}

// The shared cell fonts are left as they are; if already built, they show the former design until
// they are rebuilt.
void TzarvoTheme::setDesign(int type, int scheme)
{
    type_ = type;
    scheme_ = scheme;
}

// Const so that the getters can build on first use, which is why the fonts and the flag are
// mutable. There is no lock, so calls must stay on one thread.
void TzarvoTheme::buildSharedFontsOnce() const
{
    if (fontsBuilt_)
        return;
    cellFont_ = newCellFont();
    scaledCellFont_ = newCellFont();
    fontsBuilt_ = true;
}

// The reference points at the member itself: a later rebuild changes the font behind it, so a
// caller that needs a fixed font takes a copy.
const QFont& TzarvoTheme::cellFont() const
{
    buildSharedFontsOnce();
    return cellFont_;
}

const QFont& TzarvoTheme::scaledCellFont() const
{
    buildSharedFontsOnce();
    return scaledCellFont_;
}

void TzarvoTheme::setScaledCellFontSize(double size)
{
    // Building comes first, as a first-use build after the size was set would overwrite it. The
    // size is taken as given, without the theme's scale, because the caller has already applied
    // its own factor.
    buildSharedFontsOnce();
    setDesignFontSize(scaledCellFont_, size);
}

// This also drops a size given by setScaledCellFontSize: both fonts return to the plain cell size
// times the scale, so that size has to be set again afterwards.
void TzarvoTheme::rebuildSharedFonts()
{
    fontsBuilt_ = false;
    buildSharedFontsOnce();
}

// The place where design sizes meet the scale: 24 at scale 1.5 gives 36 pixels.
QFont TzarvoTheme::scaled(const QString& family, QFont::Weight weight, double size) const
{
    return makeDesignFont(family, weight, size * scale_);
}

// A copy of the cell font (family and weight) at another size.
QFont TzarvoTheme::cellFontAt(QFont::Weight weight, double size) const
{
    // The cell font arrives already scaled, but its size is replaced from the unscaled argument,
    // so the scale counts once.
    QFont f = newCellFont();
    f.setWeight(weight);
    setDesignFontSize(f, size * scale_);
    return f;
}

// Unlike cellFontAt, this keeps the cell font's own weight.
QFont TzarvoTheme::cellFontCopyAt(double size) const
{
    QFont f = newCellFont();
    setDesignFontSize(f, size * scale_);
    return f;
}

QFont TzarvoTheme::newCellFont() const
{
    return designOne() ? scaled(kDesignFamily, QFont::Light, 18) : scaled(kClassicFamily, QFont::Normal, 16);
}

QFont TzarvoTheme::titleFont() const
{
    return designOne() ? scaled(kDesignFamily, QFont::DemiBold, 24) : scaled(kClassicFamily, QFont::Bold, 16);
}

QFont TzarvoTheme::valueFont() const
{
    // The classic design uses its 16 pixel cell font here, not 14 as in design one; smallFont is
    // the role that is 14 in both.
    return designOne() ? scaled(kDesignFamily, QFont::Light, 14) : newCellFont();
}

QFont TzarvoTheme::smallFont() const
{
    return designOne() ? scaled(kDesignFamily, QFont::Light, 14) : scaled(kClassicFamily, QFont::Normal, 14);
}

QFont TzarvoTheme::mediumFont() const
{
    return designOne() ? scaled(kDesignFamily, QFont::Light, 16) : newCellFont();
}

QFont TzarvoTheme::mediumRegularFont() const
{
    return designOne() ? scaled(kDesignFamily, QFont::Normal, 16) : newCellFont();
}

QFont TzarvoTheme::largeFont() const
{
    // In the classic design this is no larger than the cell font, while hugeFont does grow to 40
    // there.
    return designOne() ? scaled(kDesignFamily, QFont::Light, 30) : newCellFont();
}

QFont TzarvoTheme::hugeFont() const
{
    return designOne() ? scaled(kDesignFamily, QFont::Normal, 40) : cellFontAt(QFont::Normal, 40);
}

QFont TzarvoTheme::tinyFont() const
{
    return designOne() ? scaled(kDesignFamily, QFont::Light, 9) : cellFontAt(QFont::Light, 9);
}

QFont TzarvoTheme::smallerFont() const
{
    return designOne() ? scaled(kDesignFamily, QFont::Light, 12) : cellFontAt(QFont::Light, 12);
}

QFont TzarvoTheme::groupHeaderFont() const
{
    // The sizes differ by design: 12 in design one, 10 in the classic one, both before scaling.
    return designOne() ? scaled(kDesignFamily, QFont::Light, 12) : cellFontCopyAt(10);
}

QFont TzarvoTheme::photoIconFont() const
{
    return designOne() ? scaled(kDesignFamily, QFont::Normal, 18) : cellFontCopyAt(16);
}

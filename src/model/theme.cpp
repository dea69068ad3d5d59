#include "model/theme.h"

#include "base/colors.h"

#include <array>
#include <cmath>

namespace {

int designType = 0;
int colorScheme = 0;
double designScale = 1.0;

struct SharedFonts {
    bool built = false;
    QFont cell;
    QFont scaledCell;
};
SharedFonts& sharedFonts()
{
    static SharedFonts fonts;
    return fonts;
}
void buildSharedFonts()
{
    auto& f = sharedFonts();
    f.cell = designCellFont();
    f.scaledCell = designCellFont();
    f.built = true;
}

constexpr int kSchemes = 6;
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

TAlphaColor currentColor(DesignColor role)
{
    return DesignDrawnColorFor(designType, colorScheme, role);
}

const QString kDesignFamily = QStringLiteral("SF Pro Display");
const QString kClassicFamily = QStringLiteral("Arial");

bool designOne()
{
    return designType == 1;
}

QFont scaled(const QString& family, QFont::Weight weight, double size)
{
    return makeDesignFont(family, weight, size * designScale);
}

// A copy of the cell font (family and weight) at another size.
QFont cellFontAt(QFont::Weight weight, double size)
{
    QFont f = designCellFont();
    f.setWeight(weight);
    setDesignFontSize(f, size * designScale);
    return f;
}

QFont cellFontCopyAt(double size)
{
    QFont f = designCellFont();
    setDesignFontSize(f, size * designScale);
    return f;
}

} // namespace

TAlphaColor DesignColorFor(int type, int scheme, DesignColor role)
{
    if (type != 1)
        return 0;
    if (scheme < 1 || scheme > kSchemes)
        scheme = 1;
    return kColors[static_cast<std::size_t>(role)][static_cast<std::size_t>(scheme - 1)];
}

TAlphaColor DesignDrawnColorFor(int type, int scheme, DesignColor role)
{
    const TAlphaColor own = DesignColorFor(type, scheme, role);
    if (own == 0)
        return 0;
    auto c = [type, scheme](DesignColor r) { return DesignColorFor(type, scheme, r); };
    // The light schemes' accents (turquoise, sky blue, coral) read about 2.2:1 to 2.8:1 on white,
    // the dark ones 2.5:1 to 3:1 on their cards.
    switch (role) {
    case DesignColor::Accent:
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

int getDesignType()
{
    return designType;
}

int getColorScheme()
{
    return colorScheme;
}

bool isDarkScheme()
{
    return designType == 1 && colorScheme >= 4 && colorScheme <= 6;
}

double getDesignScale()
{
    return designScale;
}

void setDesignScale(double scale)
{
    designScale = scale;
}

const QFont& cellFont()
{
    if (!sharedFonts().built)
        buildSharedFonts();
    return sharedFonts().cell;
}

const QFont& scaledCellFont()
{
    if (!sharedFonts().built)
        buildSharedFonts();
    return sharedFonts().scaledCell;
}

void setScaledCellFontSize(double size)
{
    if (!sharedFonts().built)
        buildSharedFonts();
    setDesignFontSize(sharedFonts().scaledCell, size);
}

double designFontSize(const QFont& font)
{
    return font.pixelSize();
}

void setDesignFontSize(QFont& font, double size)
{
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
}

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

QFont designCellFont()
{
    return designOne() ? scaled(kDesignFamily, QFont::Light, 18) : scaled(kClassicFamily, QFont::Normal, 16);
}

QFont designTitleFont()
{
    return designOne() ? scaled(kDesignFamily, QFont::DemiBold, 24) : scaled(kClassicFamily, QFont::Bold, 16);
}

QFont designValueFont()
{
    return designOne() ? scaled(kDesignFamily, QFont::Light, 14) : designCellFont();
}

QFont designSmallFont()
{
    return designOne() ? scaled(kDesignFamily, QFont::Light, 14) : scaled(kClassicFamily, QFont::Normal, 14);
}

QFont designMediumFont()
{
    return designOne() ? scaled(kDesignFamily, QFont::Light, 16) : designCellFont();
}

QFont designMediumRegularFont()
{
    return designOne() ? scaled(kDesignFamily, QFont::Normal, 16) : designCellFont();
}

QFont designLargeFont()
{
    return designOne() ? scaled(kDesignFamily, QFont::Light, 30) : designCellFont();
}

QFont designHugeFont()
{
    return designOne() ? scaled(kDesignFamily, QFont::Normal, 40) : cellFontAt(QFont::Normal, 40);
}

QFont designTinyFont()
{
    return designOne() ? scaled(kDesignFamily, QFont::Light, 9) : cellFontAt(QFont::Light, 9);
}

QFont designSmallerFont()
{
    return designOne() ? scaled(kDesignFamily, QFont::Light, 12) : cellFontAt(QFont::Light, 12);
}

QFont designGroupHeaderFont()
{
    return designOne() ? scaled(kDesignFamily, QFont::Light, 12) : cellFontCopyAt(10);
}

QFont designPhotoIconFont()
{
    return designOne() ? scaled(kDesignFamily, QFont::Normal, 18) : cellFontCopyAt(16);
}

TAlphaColor designAccentColor()
{
    return currentColor(DesignColor::Accent);
}
TAlphaColor designSelectColor()
{
    return currentColor(DesignColor::Select);
}
TAlphaColor designReverseTextColor()
{
    return currentColor(DesignColor::ReverseText);
}
TAlphaColor designTextColor()
{
    return currentColor(DesignColor::Text);
}
TAlphaColor designSelectedTextColor()
{
    return currentColor(DesignColor::SelectedText);
}
TAlphaColor designPageColor()
{
    return currentColor(DesignColor::Page);
}
TAlphaColor designCardColor()
{
    return currentColor(DesignColor::Card);
}
TAlphaColor designPhotoPageColor()
{
    return currentColor(DesignColor::PhotoPage);
}
TAlphaColor designHeaderColor()
{
    return currentColor(DesignColor::Header);
}
TAlphaColor designHeaderTextColor()
{
    return currentColor(DesignColor::HeaderText);
}
TAlphaColor designBackButtonColor()
{
    return currentColor(DesignColor::BackButton);
}
TAlphaColor designSeparatorColor()
{
    return currentColor(DesignColor::Separator);
}
TAlphaColor designShadowColor()
{
    return currentColor(DesignColor::Shadow);
}
TAlphaColor designPhotoShadowColor()
{
    return currentColor(DesignColor::PhotoShadow);
}
TAlphaColor designButtonColor()
{
    return currentColor(DesignColor::Button);
}
TAlphaColor designButtonSelectedColor()
{
    return currentColor(DesignColor::ButtonSelected);
}
TAlphaColor designButtonIconColor()
{
    return currentColor(DesignColor::ButtonIcon);
}
TAlphaColor designButtonSelectedIconColor()
{
    return currentColor(DesignColor::ButtonSelectedIcon);
}
TAlphaColor designButtonDisabledColor()
{
    return currentColor(DesignColor::ButtonDisabled);
}
TAlphaColor designButtonDisabledSelectedColor()
{
    return currentColor(DesignColor::ButtonDisabledSelected);
}
TAlphaColor designDisabledIconColor()
{
    return currentColor(DesignColor::DisabledIcon);
}
TAlphaColor designDisabledSelectedIconColor()
{
    return currentColor(DesignColor::DisabledSelectedIcon);
}
TAlphaColor designLabelColor()
{
    return currentColor(DesignColor::Label);
}
TAlphaColor designSecondaryTextColor()
{
    return currentColor(DesignColor::SecondaryText);
}
TAlphaColor designChartColor()
{
    return currentColor(DesignColor::Chart);
}

void setDesignState(int type, int scheme)
{
    designType = type;
    colorScheme = scheme;
}

void rebuildSharedFonts()
{
    buildSharedFonts();
}

#pragma once
// The look state of the whole interface, without widgets: design type (1 = design one, anything
// else classic), colour scheme and scale; the fonts and colours that follow from them. UI thread
// only.
#include "base/types.h"

#include <QFont>
#include <QString>
#include <QStringList>

// Colour roles of design one. Every getter answers 0 in the classic design; the caller then
// uses its own classic default.
enum class DesignColor {
    Accent,
    Select,
    ReverseText,
    Text,
    SelectedText,
    Page,
    Card,
    PhotoPage,
    Header,
    HeaderText,
    BackButton,
    Separator,
    Shadow,
    PhotoShadow,
    Button,
    ButtonSelected,
    ButtonIcon,
    ButtonSelectedIcon,
    ButtonDisabled,
    ButtonDisabledSelected,
    DisabledIcon,
    DisabledSelectedIcon,
    Label,
    SecondaryText,
    Chart,
};

// The scheme's own colour of a role for any design type and scheme (schemes other than 1..6 give
// scheme 1).
TAlphaColor DesignColorFor(int designType, int scheme, DesignColor role);
// The colour a role is drawn in, which the getters below answer: the scheme's own, except where
// an icon or a control drawn in it, or the look of a pressed or selected button, would stand out
// less than 3:1 from the surface it lies on; such a colour is shaded, its hue kept, until it does.
TAlphaColor DesignDrawnColorFor(int designType, int scheme, DesignColor role);

int getDesignType();
int getColorScheme();
bool isDarkScheme();
double getDesignScale();
// The page scale; the controller sets it from its scale factor.
void setDesignScale(double scale);

// The two shared cell fonts (built on first use in the design in force).
const QFont& cellFont();
const QFont& scaledCellFont();
// The controller sets the scaled cell font to 16 x its scale factor.
void setScaledCellFontSize(double size);

// Font sizes are design pixels; a font's size is its pixel size, rounded to whole pixels.
double designFontSize(const QFont& font);
void setDesignFontSize(QFont& font, double size);
// Families the system may lack fall back to free look-alikes, in order.
QStringList designFontFamilies(const QString& family);
QFont makeDesignFont(const QString& family, QFont::Weight weight, double size);

// Font factories: a new font for each role, its size multiplied by the design scale.
QFont designCellFont();
QFont designTitleFont();
QFont designValueFont();
QFont designSmallFont();
QFont designMediumFont();
QFont designMediumRegularFont();
QFont designLargeFont();
QFont designHugeFont();
QFont designTinyFont();
QFont designSmallerFont();
QFont designGroupHeaderFont();
QFont designPhotoIconFont();

TAlphaColor designAccentColor();
TAlphaColor designSelectColor();
TAlphaColor designReverseTextColor();
TAlphaColor designTextColor();
TAlphaColor designSelectedTextColor();
TAlphaColor designPageColor();
TAlphaColor designCardColor();
TAlphaColor designPhotoPageColor();
TAlphaColor designHeaderColor();
TAlphaColor designHeaderTextColor();
TAlphaColor designBackButtonColor();
TAlphaColor designSeparatorColor();
TAlphaColor designShadowColor();
TAlphaColor designPhotoShadowColor();
TAlphaColor designButtonColor();
TAlphaColor designButtonSelectedColor();
TAlphaColor designButtonIconColor();
TAlphaColor designButtonSelectedIconColor();
TAlphaColor designButtonDisabledColor();
TAlphaColor designButtonDisabledSelectedColor();
TAlphaColor designDisabledIconColor();
TAlphaColor designDisabledSelectedIconColor();
TAlphaColor designLabelColor();
TAlphaColor designSecondaryTextColor();
TAlphaColor designChartColor();

// Sets the design type and colour scheme only; the widget side (style sheet, fonts, pages)
// follows through pages/design.h.
void setDesignState(int type, int scheme);
// Rebuilds the two shared cell fonts in the design in force.
void rebuildSharedFonts();

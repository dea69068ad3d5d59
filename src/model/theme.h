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

// Font sizes are design pixels; a font's size is its pixel size, rounded to whole pixels.
double designFontSize(const QFont& font);
void setDesignFontSize(QFont& font, double size);
// Families the system may lack fall back to free look-alikes, in order.
QStringList designFontFamilies(const QString& family);
QFont makeDesignFont(const QString& family, QFont::Weight weight, double size);

// The program's look: design type, colour scheme and scale, and what follows from them. The
// program makes one and hands it to whoever reads it; whoever changes the design changes it.
class TzarvoTheme {
public:
    TzarvoTheme() = default;
    TzarvoTheme(int type, int scheme);

    int designType() const { return type_; }
    int colorScheme() const { return scheme_; }
    bool designOne() const { return type_ == 1; }
    bool isDark() const;
    double scale() const { return scale_; }

    // Sets the design type and colour scheme only; the widget side (style sheet, fonts, pages)
    // follows through pages/design.h.
    void setDesign(int type, int scheme);
    // The page scale; the controller sets it from its scale factor.
    void setScale(double scale) { scale_ = scale; }

    // The two shared cell fonts (built on first use in the design in force).
    const QFont& cellFont() const;
    const QFont& scaledCellFont() const;
    // The controller sets the scaled cell font to 16 x its scale factor.
    void setScaledCellFontSize(double size);
    // Rebuilds the two shared cell fonts in the design in force.
    void rebuildSharedFonts();

    // Font factories: a new font for each role, its size multiplied by the design scale.
    QFont newCellFont() const;
    QFont titleFont() const;
    QFont valueFont() const;
    QFont smallFont() const;
    QFont mediumFont() const;
    QFont mediumRegularFont() const;
    QFont largeFont() const;
    QFont hugeFont() const;
    QFont tinyFont() const;
    QFont smallerFont() const;
    QFont groupHeaderFont() const;
    QFont photoIconFont() const;

    // The colour a role is drawn in (DesignDrawnColorFor); 0 in the classic design.
    TAlphaColor color(DesignColor role) const { return DesignDrawnColorFor(type_, scheme_, role); }
    TAlphaColor accentColor() const { return color(DesignColor::Accent); }
    TAlphaColor selectColor() const { return color(DesignColor::Select); }
    TAlphaColor reverseTextColor() const { return color(DesignColor::ReverseText); }
    TAlphaColor textColor() const { return color(DesignColor::Text); }
    TAlphaColor selectedTextColor() const { return color(DesignColor::SelectedText); }
    TAlphaColor pageColor() const { return color(DesignColor::Page); }
    TAlphaColor cardColor() const { return color(DesignColor::Card); }
    TAlphaColor photoPageColor() const { return color(DesignColor::PhotoPage); }
    TAlphaColor headerColor() const { return color(DesignColor::Header); }
    TAlphaColor headerTextColor() const { return color(DesignColor::HeaderText); }
    TAlphaColor backButtonColor() const { return color(DesignColor::BackButton); }
    TAlphaColor separatorColor() const { return color(DesignColor::Separator); }
    TAlphaColor shadowColor() const { return color(DesignColor::Shadow); }
    TAlphaColor photoShadowColor() const { return color(DesignColor::PhotoShadow); }
    TAlphaColor buttonColor() const { return color(DesignColor::Button); }
    TAlphaColor buttonSelectedColor() const { return color(DesignColor::ButtonSelected); }
    TAlphaColor buttonIconColor() const { return color(DesignColor::ButtonIcon); }
    TAlphaColor buttonSelectedIconColor() const { return color(DesignColor::ButtonSelectedIcon); }
    TAlphaColor buttonDisabledColor() const { return color(DesignColor::ButtonDisabled); }
    TAlphaColor buttonDisabledSelectedColor() const { return color(DesignColor::ButtonDisabledSelected); }
    TAlphaColor disabledIconColor() const { return color(DesignColor::DisabledIcon); }
    TAlphaColor disabledSelectedIconColor() const { return color(DesignColor::DisabledSelectedIcon); }
    TAlphaColor labelColor() const { return color(DesignColor::Label); }
    TAlphaColor secondaryTextColor() const { return color(DesignColor::SecondaryText); }
    TAlphaColor chartColor() const { return color(DesignColor::Chart); }

private:
    QFont scaled(const QString& family, QFont::Weight weight, double size) const;
    QFont cellFontAt(QFont::Weight weight, double size) const;
    QFont cellFontCopyAt(double size) const;
    void buildSharedFontsOnce() const;

    int type_ = 0;
    int scheme_ = 0;
    double scale_ = 1.0;
    // Built on first use, so that they follow the design in force then.
    mutable bool fontsBuilt_ = false;
    mutable QFont cellFont_;
    mutable QFont scaledCellFont_;
};

#pragma once
// The rules of photo pages as pure functions: the page's options, where the photo and every icon
// go, where the pop-up strip goes, what an icon is made of (its traits, read once from its node),
// and the texts and pictures it shows.
#include "base/types.h"
#include "pages/photokind.h"

#include <QLocale>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

class TzarvoPageComponent;

// --- the page ---

struct TPhotoPageOptions {
    bool preferFS = false;
    int bordertype = 3;
    // Image id of the photo; none when the option is empty or no integer.
    std::optional<int> fgImageID;
    // Default icon size and text size of the page's icons.
    double poss = 100;
    double fontsize = 100;
};
// demo: the controller runs a built-in demonstration (full view is never asked for then).
TPhotoPageOptions PhotoPageOptionsFor(const TzarvoPageComponent& pc, bool demo);
// "poss" and "fontsize": a number, 100 when missing, unreadable or below 10.
double PhotoPageSizeOption(const QString& text);

// Where the photo lies on the page, and the margins it keeps.
struct TPhotoFrame {
    double side = 0;
    double bottom = 0;
    double x0 = 0;
    double y0 = 0;
    double w = 0;
    double h = 0;

    bool operator==(const TPhotoFrame&) const = default;
};
// picture: the photo's size in pixels; empty (or not positive) without a photo, which makes
// the whole page the frame. The bottom margin of border type 3 leaves room for the classic
// pop-up strip.
TPhotoFrame PhotoFrameFor(double pageW, double pageH, int bordertype, double GSF, const QSizeF& picture);

// What an icon's place depends on.
struct TPhotoIconGeom {
    bool istext = false;
    bool isTime = false;
    bool alignright = false;
    bool sizeset = false;
    // Embedded compact player, weather or energy view: sizex x sizey are pixels.
    bool absoluteSize = false;
    double posx = 0;
    double posy = 0;
    double poss = 100;
    double fontsize = 100;
    double sizex = 0;
    double sizey = 0;
    // Characters of the text the icon shows now (text icons).
    int textLength = 0;
};
QRectF PhotoIconRect(const TPhotoIconGeom& g, const TPhotoFrame& f);
// The text size of a text icon on a photo of width lenX.
double PhotoIconFontSize(double lenX, double fontsize);

// Where the classic background picture goes (modes 2 and 3 scale it; other modes only move it
// to the top). current: where it lies now (its X is kept by the other modes).
QRectF PhotoBackgroundRect(int mode, double pageW, double pageH, double bw, double bh, const QRectF& current);

// A tap beside the icons: the icon it was meant for, by its index in `icons` (their rectangles
// on the page), when it lies within the icon's touch area (the rectangle grown about its centre
// to at least 44 x 44); of several, the one whose centre is nearest. None for a tap on an icon
// itself, which is that icon's own. Small icons (a floor plan in a narrow window) take a finger
// this way while they are drawn at their size.
std::optional<int> PhotoIconNearTap(const std::vector<QRectF>& icons, const QPointF& tap);

// --- the pop-up strip ---

struct TPhotoStripIn {
    TPhotoStripKind kind = TPhotoStripKind::Standard;
    int designType = 0;
    double GSF = 1;
    double pageW = 0;
    double pageH = 0;
    bool colorTempID = false; // dimmer: option "colorTempID" not empty
    bool posID = false; // switch: option "posID" not empty
    bool fanButton = false; // option "FANbutton" is "1"
    TAlphaColor pageBg = 0; // the page node's background colour
};

struct TPhotoStrip {
    double height = 0;
    double width = 0;
    double x = 0;
    double y = 0;
    // Full width at the bottom; false: placed by hand (the centred Sonos strip).
    bool aligned = true;
    TAlphaColor fill = 0;
    bool bringToFront = false;
    // Design one thermostat: its tap action runs at once.
    bool selectNow = false;
    // Design one set-point cells redraw their value text.
    bool updateValueText = false;
    bool bottomShadowMargin = false;
    // The cell's doLayout runs once more (the Sonos cell as wide as the strip).
    bool layoutAgain = false;
};
// The strip of a pop-up kind shown on a tap.
TPhotoStrip PhotoStripFor(const TPhotoStripIn& in);
// The strip at a later layout of the page: a player keeps its centred strip of at most 500, a
// classic thermostat its height; any other strip spans the page with the height it has.
TPhotoStrip PhotoStripRelayout(const TPhotoStripIn& in, double currentHeight);

// --- the icon ---

// One picture option: number, inverted flag and image id ("nr-inv-id").
struct TPhotoPicRef {
    int nr = 0;
    int inv = 0;
    int id = 0;
    bool operator==(const TPhotoPicRef&) const = default;
};
// Nothing unless the text has at least three parts separated by "-".
std::optional<TPhotoPicRef> ParsePhotoPicRef(const QString& text);

struct TPhotoIconTraits {
    QString cType;
    // What the kind makes of the icon.
    TPhotoText text = TPhotoText::None;
    QString unit;
    TPhotoPicture picture = TPhotoPicture::Numbered;
    bool whitePanel = false;
    bool rgbColour = false;
    bool popup = false;
    bool player = false;
    bool longPress = false;
    double posx = 0;
    double posy = 0;
    double poss = 100;
    double fontsize = 100;
    double sizex = 0;
    double sizey = 0;
    bool sizeset = false;
    bool istext = false;
    bool isicon = true;
    bool alignright = false;
    bool noswitchonoff = false;
    int bgtype = 1;
    TAlphaColor color = 0xFF00AFED;
    TAlphaColor halfColor = 0xFF005776;
    // Text formatting.
    int decimals = 1;
    QString units;
    QString preunits;
    double factor = 1;
    double shift = 0;
    QString baseText;
    bool knxtext = false;
    // Clock icons.
    QString timeformat;
    bool timetick = false;
    // Text colour of a classic text icon; none: the page node's foreground colour.
    std::optional<TAlphaColor> textColor;
    bool whiteicon = false;
    int showEcoType = 1;
    bool hasdimstatus = false;
    TPhotoViewKind view = TPhotoViewKind::None;
    bool absoluteSize = false;
    std::optional<TPhotoPicRef> pic0;
    std::optional<TPhotoPicRef> pic1;
    // Light variant of the default icon-row picture from the option "wit".
    bool witLight = false;
    // Chart colour from the fgColor options; none: the page node's foreground colour.
    std::optional<TAlphaColor> chartColor;
};
// Everything an icon reads from its kind, its node and its page node. rgb: the stored colour of an
// RGB icon (red, green, blue).
TPhotoIconTraits PhotoIconTraitsFor(const TPhotoKind& kind, const TzarvoPageComponent& pc,
    const TzarvoPageComponent* page, double isize, double ifontsize, int designType, double GSF,
    std::optional<TAlphaColor> rgb = std::nullopt);
// Each of red, green and blue halved.
TAlphaColor PhotoHalfColor(TAlphaColor c);
// The height factor of an embedded weather view: 1, 2 for more than one current line, plus one
// with the forecast ("type" and "ifc" of the raw option text).
int PhotoWeatherHeightFactor(const QString& extraraw);

// The style lookup of an embedded chart: design one by colour scheme; empty in the classic design.
QString PhotoChartStyleLookup(int designType, int scheme);

// The fixed-point text of 8 significant digits with the given decimals; decimalPoint replaces ".".
QString PhotoFixedText(double v, int decimals, QChar decimalPoint);
// The text of a text icon for a value (fixed and scaled texts only; others: nothing).
std::optional<QString> PhotoValueText(const TPhotoIconTraits& s, double v, QChar decimalPoint);

// The clock format from the option text ("secs=0", "24h=0", "date=0", "time=0", "US=1").
QString PhotoTimeFormat(const QString& extra);
// The locale's texts a time pattern uses: the time separator and the morning and afternoon marks.
struct TTimeTexts {
    QString separator = QStringLiteral(":");
    QString am = QStringLiteral("AM");
    QString pm = QStringLiteral("PM");
};
// The user locale's: its short time format gives the separator.
TTimeTexts LocaleTimeTexts(const QLocale& locale);
// A Unix time in that format, without time-zone conversion; an empty format: an empty text.
// ":" in the format stands for the separator, "ampm" for the morning or afternoon mark.
QString FormatPhotoTime(qint64 unixSeconds, const QString& format, const TTimeTexts& texts = {});

// The text of a scrolling-text icon. noInfo: the translated "No information available".
QString PhotoFlexText(const QString& desc, bool knxtext, const QString& s, const QString& noInfo);

// The picture of a thermostat icon and whether it is tinted.
struct TPhotoRTCPicture {
    QString name;
    bool tinted = false;
};
TPhotoRTCPicture PhotoRTCPicture(int iconState, int heatCoolState, int showEcoType);

// Status id of charging station n: "cid" and the decimal form of 2^50 + n x 100 + 99.
QString ChargerStatusId(int n);

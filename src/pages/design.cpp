#include "pages/design.h"

#include "base/builtin.h"
#include "base/modulestate.h"
#include "controller/mivo.h"
#include "link/settings.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>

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
    return DesignColorFor(designType, colorScheme, role);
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

void setDesign(int type, int scheme, bool autoDark, bool save)
{
    designType = type;
    colorScheme = scheme;
    refreshStyleSheet();
    if (!save || !Mivo)
        return;
    TzarvoSettings* acc = Mivo->currentAccount();
    if (!acc || Mivo->settings.empty())
        return;
    acc->designType = type;
    acc->designColorScheme = scheme;
    acc->autoDarkMode = autoDark;
    // A design the user chose outranks the one a configuration prefers.
    acc->preferedDesign = -2;
    Mivo->saveSettings(TMivo::settingsFilePath());
    applyDesign();
}

void applyDesign()
{
    buildSharedFonts();
    refreshStyleSheet();
    if (Mivo)
        Mivo->updateStatusIcon();
}

QString designStyleSheet()
{
    const auto light = BuiltinResource(QStringLiteral("AppStyle"));
    if (!light)
        return {};
    QString sheet = QString::fromUtf8(*light);
    if (isDarkScheme()) {
        if (const auto dark = BuiltinResource(QStringLiteral("AppStyleDark")))
            sheet += QLatin1Char('\n') + QString::fromUtf8(*dark);
    }
    return sheet;
}

void refreshStyleSheet()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // Setting a sheet restyles every widget: only when it really changes.
    static bool lastDark = false;
    static bool applied = false;
    if (applied && lastDark == isDarkScheme())
        return;
    const QString sheet = designStyleSheet();
    if (sheet.isEmpty())
        return;
    app->setStyleSheet(sheet);
    applied = true;
    lastDark = isDarkScheme();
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

QString groupShapePath(bool top, bool bottom)
{
    if (top && bottom)
        return QStringLiteral("M0,0 L90,0 L100,10 L100,100 L10,100 L0,90 Z");
    if (top)
        return QStringLiteral("M0,0 L90,0 L100,10 L100,100 L0,100 Z");
    if (bottom)
        return QStringLiteral("M0,0 L100,0 L100,100 L10,100 L0,90 Z");
    return QStringLiteral("M0,0 L100,0 L100,100 L0,100 Z");
}

int groupShapeTag(bool top, bool bottom)
{
    return (top ? 1 : 0) + (bottom ? 2 : 0);
}

unsigned groupShapeCorners(bool top, bool bottom)
{
    unsigned c = 0;
    if (top)
        c |= CornerTopLeft | CornerTopRight;
    if (bottom)
        c |= CornerBottomLeft | CornerBottomRight;
    return c;
}

std::optional<QString> cutCornerPath(int tag, double w, double h)
{
    const auto n = [](double v) { return QString::number(static_cast<long long>(std::floor(v))); };
    switch (tag) {
    case 3:
        return QStringLiteral("M0,0 L") + n(w - 24) + QStringLiteral(",0 L") + n(w) + QStringLiteral(",24 L")
            + n(w) + QLatin1Char(',') + n(h) + QStringLiteral(" L12,") + n(h) + QStringLiteral(" L0,")
            + n(h - 12) + QStringLiteral(" Z");
    case 1:
        return QStringLiteral("M0,0 L") + n(w - 24) + QStringLiteral(",0 L") + n(w) + QStringLiteral(",24 L")
            + n(w) + QLatin1Char(',') + n(h) + QStringLiteral(" L0,") + n(h) + QStringLiteral(" Z");
    case 2:
        return QStringLiteral("M0,0 L") + n(w) + QStringLiteral(",0 L") + n(w) + QLatin1Char(',') + n(h)
            + QStringLiteral(" L12,") + n(h) + QStringLiteral(" L0,") + n(h - 12) + QStringLiteral(" Z");
    default:
        return std::nullopt;
    }
}

std::optional<QPainterPath> parsePathData(const QString& data)
{
    static const QRegularExpression token(
        QStringLiteral(R"(\G\s*(?:([ML])\s*(-?\d+(?:\.\d+)?)\s*,\s*(-?\d+(?:\.\d+)?)|(Z))\s*)"));
    QPainterPath path;
    qsizetype pos = 0;
    bool any = false;
    while (pos < data.size()) {
        const auto m = token.match(data, pos);
        if (!m.hasMatch() || m.capturedLength() == 0)
            return std::nullopt;
        if (!m.captured(4).isEmpty()) {
            path.closeSubpath();
        } else {
            const QPointF p(m.captured(2).toDouble(), m.captured(3).toDouble());
            if (m.captured(1) == QLatin1String("M"))
                path.moveTo(p);
            else if (path.elementCount() == 0)
                return std::nullopt;
            else
                path.lineTo(p);
        }
        any = true;
        pos = m.capturedEnd();
    }
    if (!any)
        return std::nullopt;
    return path;
}

TzarvoGroupShape::TzarvoGroupShape(Kind kind, QWidget* owner)
    : QWidget(owner)
    , kind_(kind)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TzarvoGroupShape::setFill(TAlphaColor c)
{
    fill = c;
    update();
}

namespace {

QPainterPath roundedPath(const QRectF& r, double radius, unsigned corners)
{
    const double rad = std::min({radius, r.width() / 2, r.height() / 2});
    QPainterPath p;
    const auto has = [corners](GroupCorner c) { return (corners & c) != 0; };
    const double d = 2 * rad;
    if (has(CornerTopLeft) && rad > 0) {
        p.moveTo(r.left(), r.top() + rad);
        p.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    } else {
        p.moveTo(r.topLeft());
    }
    if (has(CornerTopRight) && rad > 0) {
        p.lineTo(r.right() - rad, r.top());
        p.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    } else {
        p.lineTo(r.topRight());
    }
    if (has(CornerBottomRight) && rad > 0) {
        p.lineTo(r.right(), r.bottom() - rad);
        p.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    } else {
        p.lineTo(r.bottomRight());
    }
    if (has(CornerBottomLeft) && rad > 0) {
        p.lineTo(r.left() + rad, r.bottom());
        p.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    } else {
        p.lineTo(r.bottomLeft());
    }
    p.closeSubpath();
    return p;
}

} // namespace

QPainterPath groupShapeOutline(const TGroupShapeLook& look, const QRectF& r)
{
    if (look.kind == TzarvoGroupShape::Kind::Rectangle)
        return roundedPath(r, look.radius, look.corners);
    const auto path = parsePathData(look.pathData);
    if (!path)
        return {};
    const QRectF b = path->boundingRect();
    if (b.width() <= 0 || b.height() <= 0)
        return {};
    // The outline is stretched to the card, whatever units it was written in.
    QTransform t;
    t.translate(r.left(), r.top());
    t.scale(r.width() / b.width(), r.height() / b.height());
    t.translate(-b.left(), -b.top());
    return t.map(*path);
}

void TzarvoGroupShape::paintEvent(QPaintEvent*)
{
    if ((fill >> 24) == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(fill));
    const TGroupShapeLook look {kind_, tag, pathData, radius, corners, resizeHandler};
    painter.drawPath(groupShapeOutline(look, QRectF(0, 0, width(), height())));
}

void TzarvoGroupShape::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (resizeHandler)
        shapeMonitor().resizeBackgroundShapeSize(this);
}

void TzarvoShapeMonitor::resizeBackgroundShapeSize(QObject* o) const
{
    auto* shape = qobject_cast<TzarvoGroupShape*>(o);
    if (!shape || shape->kind() != TzarvoGroupShape::Kind::Path)
        return;
    if (auto p = cutCornerPath(shape->tag, shape->width(), shape->height())) {
        shape->pathData = *p;
        shape->update();
    }
}

const TzarvoShapeMonitor& shapeMonitor()
{
    static const TzarvoShapeMonitor monitor;
    return monitor;
}

namespace {

void styleShape(TzarvoGroupShape* shape, bool top, bool bottom)
{
    if (shape->kind() == TzarvoGroupShape::Kind::Path) {
        shape->tag = groupShapeTag(top, bottom);
        shape->pathData = groupShapePath(top, bottom);
        shape->resizeHandler = shape->tag != 0;
    } else {
        shape->radius = 21;
        shape->corners = groupShapeCorners(top, bottom);
        shape->resizeHandler = false;
    }
    shape->update();
}

bool cutCornerScheme()
{
    return colorScheme == 5 || colorScheme == 6;
}

} // namespace

TzarvoGroupShape* createGroupShape(QWidget* owner, bool top, bool bottom)
{
    if (!designOne())
        return nullptr;
    auto* shape = new TzarvoGroupShape(
        cutCornerScheme() ? TzarvoGroupShape::Kind::Path : TzarvoGroupShape::Kind::Rectangle, owner);
    styleShape(shape, top, bottom);
    return shape;
}

std::optional<TGroupShapeLook> groupShapeLook(bool top, bool bottom)
{
    if (!designOne())
        return std::nullopt;
    TGroupShapeLook look;
    look.kind = cutCornerScheme() ? TzarvoGroupShape::Kind::Path : TzarvoGroupShape::Kind::Rectangle;
    restyleGroupShapeLook(look, top, bottom);
    return look;
}

void restyleGroupShapeLook(TGroupShapeLook& look, bool top, bool bottom)
{
    if (look.kind == TzarvoGroupShape::Kind::Path) {
        look.tag = groupShapeTag(top, bottom);
        look.pathData = groupShapePath(top, bottom);
        look.resizeHandler = look.tag != 0;
    } else {
        look.radius = 21;
        look.corners = groupShapeCorners(top, bottom);
        look.resizeHandler = false;
    }
}

void fitGroupShapeLook(TGroupShapeLook& look, double w, double h)
{
    if (!look.resizeHandler || look.kind != TzarvoGroupShape::Kind::Path)
        return;
    if (auto p = cutCornerPath(look.tag, w, h))
        look.pathData = *p;
}

void styleGroupShape(TzarvoGroupShape* shape, bool top, bool bottom)
{
    if (!designOne() || !shape)
        return;
    shape->resizeHandler = false;
    shape->resize(50, 50);
    styleShape(shape, top, bottom);
}

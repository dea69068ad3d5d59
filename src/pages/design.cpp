/*
 * Applies a theme's look to the running application and works out the card outlines behind cell
 * groups. A design change goes to the theme first, then to the application style sheet and, once a
 * session has stored it, to the shared fonts and the pages. A card is described by its place in
 * the group, either as path data with cut corners or as a rounded rectangle, and groupShapeOutline
 * turns both into a painter path. The same rules serve cards that are widgets and looks without
 * one. Restyling puts the 100 x 100 template back, so a cut-corner card has to be sized again
 * afterwards.
 */
#include "pages/design.h"

#include "base/builtin.h"
#include "controller/frontdoor.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

// The theme must change first, because the style sheet is chosen by its dark state. Without a
// session, or when saveDesign returns false, the work ends after the sheet: shared fonts, status
// icon and pages are left as they were.
void TzarvoDesign::setDesign(int type, int scheme, bool autoDark, IzarvoSession* save)
{
    theme_.setDesign(type, scheme);
    refreshStyleSheet();
    if (save && save->saveDesign(type, scheme, autoDark)) {
        applyDesign();
        save->updateStatusIcon();
        // Cells take the design when they are made: the pages are made again.
        save->rescaleLayout();
    }
}

void TzarvoDesign::applyDesign()
{
    theme_.rebuildSharedFonts();
    refreshStyleSheet();
}

QString designStyleSheet(const TzarvoTheme& theme)
{
    const auto light = BuiltinResource(QStringLiteral("AppStyle"));
    if (!light)
        return {};
    QString sheet = QString::fromUtf8(*light);
    if (theme.isDark()) {
        // The dark sheet is appended, not swapped in: at equal specificity the later rule wins, so
        // it needs to hold only what differs from the light one.
        if (const auto dark = BuiltinResource(QStringLiteral("AppStyleDark")))
            sheet += QLatin1Char('\n') + QString::fromUtf8(*dark);
    }
    return sheet;
}

void TzarvoDesign::refreshStyleSheet()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // The sheet depends on nothing but the dark state, so a change between two light schemes stops
    // here and spares the restyling.
    if (sheetApplied_ && sheetDark_ == theme_.isDark())
        return;
    const QString sheet = designStyleSheet(theme_);
    // Returning before sheetApplied_ is set lets a later call try again.
    if (sheet.isEmpty())
        return;
    app->setStyleSheet(sheet);
    sheetApplied_ = true;
    sheetDark_ = theme_.isDark();
}

// The cuts are 10 units of the 100 x 100 box: top right for the first row, bottom left for the
// last. A middle row is a plain square, so neighbouring cards join without gaps.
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

// Flooring keeps the coordinates whole, and the 24 and 12 px cuts stay exact because they are
// whole numbers too. Tag 3 at 300 x 80 gives "M0,0 L276,0 L300,24 L300,80 L12,80 L0,68 Z".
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
    // \G ties each match to pos. Without it the search would skip over unreadable text to the next
    // command instead of refusing the data. Commands are upper case and take one x,y pair each, so
    // "L1,2 3,4" is refused.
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
    // Taps pass through the card to what lies below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TzarvoGroupShape::setFill(TAlphaColor c)
{
    fill = c;
    update();
}

namespace {

// Runs clockwise from the top left. Qt counts angles counter-clockwise from three o'clock, hence
// the sweeps of -90. A rounded top left corner starts below its arc, so closing the path draws the
// left edge.
QPainterPath roundedPath(const QRectF& r, double radius, unsigned corners)
{
    // Opposite arcs may not overlap: a radius of 21 on a card 30 high becomes 15.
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
    // QTransform applies the last call first: the path moves to the origin, is scaled, then moves
    // to the card. The template on a 300 x 80 card is scaled by 3 and 0.8, so its cut of 10 by 10
    // becomes 30 by 8. A path from cutCornerPath already has the card's size and keeps its cuts.
    t.translate(r.left(), r.top());
    t.scale(r.width() / b.width(), r.height() / b.height());
    t.translate(-b.left(), -b.top());
    return t.map(*path);
}

void TzarvoGroupShape::paintEvent(QPaintEvent*)
{
    // The top byte is the alpha: a fully transparent card paints nothing.
    if ((fill >> 24) == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(fill));
    // The values are matched by position, so their order must follow the fields of
    // TGroupShapeLook.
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

// Holds the same rules as restyleGroupShapeLook does for looks without a widget; a change to one
// belongs in the other too.
void styleShape(TzarvoGroupShape* shape, bool top, bool bottom)
{
    if (shape->kind() == TzarvoGroupShape::Kind::Path) {
        shape->tag = groupShapeTag(top, bottom);
        shape->pathData = groupShapePath(top, bottom);
        // Tag 0 has no cuts to keep, and cutCornerPath has no path for it, so the square template
        // may simply stretch.
        shape->resizeHandler = shape->tag != 0;
    } else {
        shape->radius = 21;
        shape->corners = groupShapeCorners(top, bottom);
        shape->resizeHandler = false;
    }
    shape->update();
}

bool cutCornerScheme(const TzarvoTheme& theme)
{
    return theme.colorScheme() == 5 || theme.colorScheme() == 6;
}

} // namespace

TzarvoGroupShape* createGroupShape(const TzarvoTheme& theme, QWidget* owner, bool top, bool bottom)
{
    if (!theme.designOne())
        return nullptr;
    auto* shape = new TzarvoGroupShape(
        cutCornerScheme(theme) ? TzarvoGroupShape::Kind::Path : TzarvoGroupShape::Kind::Rectangle, owner);
    styleShape(shape, top, bottom);
    return shape;
}

std::optional<TGroupShapeLook> groupShapeLook(const TzarvoTheme& theme, bool top, bool bottom)
{
    if (!theme.designOne())
        return std::nullopt;
    TGroupShapeLook look;
    look.kind = cutCornerScheme(theme) ? TzarvoGroupShape::Kind::Path : TzarvoGroupShape::Kind::Rectangle;
    restyleGroupShapeLook(look, top, bottom);
    return look;
}

// The kind stays as it was made. For a path card the template replaces any fitted path, so
// fitGroupShapeLook must run again with the card's size.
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
    // The path is built from the tag and the size, not from the previous path, so repeated
    // resizing does not add up rounding errors.
    if (auto p = cutCornerPath(look.tag, w, h))
        look.pathData = *p;
}

void styleGroupShape(const TzarvoTheme& theme, TzarvoGroupShape* shape, bool top, bool bottom)
{
    if (!theme.designOne() || !shape)
        return;
    // Setting an unchanged size sends no resize event, and the card would keep the stretched
    // template. Going to 50 x 50 first makes the cell's next sizing a real change that fits the
    // cuts; the handler is off meanwhile so that this passing size is not fitted.
    shape->resizeHandler = false;
    shape->resize(50, 50);
    styleShape(shape, top, bottom);
}

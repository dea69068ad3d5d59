/*
 * Paints rectangles and pictures, turns mouse presses into taps, animates colours and tells
 * whether widgets are shown. Colours are kept as 32-bit numbers with alpha in the top byte, then
 * red, green and blue, and become QColor only for painting. TzRectangle and TzImage inherit tap
 * handling from TzTapTarget, which ignores the mouse until hit testing is switched on.
 * TzColorAnimation mixes its two colours through LerpColor and hands each step to its setter.
 */
#include "pages/zwidgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

QColor ToQColor(TAlphaColor c)
{
    // QColor takes alpha last, although it sits in the highest byte here.
    return QColor(int((c >> 16) & 0xff), int((c >> 8) & 0xff), int(c & 0xff), int(c >> 24));
}

TAlphaColor FromQColor(const QColor& c)
{
    return (TAlphaColor(c.alpha()) << 24) | (TAlphaColor(c.red()) << 16) | (TAlphaColor(c.green()) << 8)
        | TAlphaColor(c.blue());
}

TAlphaColor LerpColor(TAlphaColor from, TAlphaColor to, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    TAlphaColor out = 0;
    // Blue first, alpha last. Halfway from 0x00 to 0xFF is 127.5, which rounds to 128.
    for (int shift = 0; shift <= 24; shift += 8) {
        const int a = int((from >> shift) & 0xff);
        const int b = int((to >> shift) & 0xff);
        const int v = int(std::lround(a + (b - a) * t));
        out |= TAlphaColor(std::clamp(v, 0, 255)) << shift;
    }
    return out;
}

TAlphaColor HalfAlpha(TAlphaColor c)
{
    // Whole-number division: 0xFF becomes 0x7F. The colour bytes stay as they are.
    return (((c >> 24) / 2) << 24) | (c & 0xffffff);
}

TzTapTarget::TzTapTarget(QWidget* parent)
    : QWidget(parent)
{
    // Mouse events pass through at first, so a holder that wants taps must call setHitTest(true)
    // besides setting onClick.
    setHitTest(false);
}

void TzTapTarget::setHitTest(bool on)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, !on);
}

bool TzTapTarget::hitTest() const
{
    return !testAttribute(Qt::WA_TransparentForMouseEvents);
}

void TzTapTarget::mousePressEvent(QMouseEvent* e)
{
    // Pressing another button while the left one is down clears the flag and so cancels the tap.
    pressed_ = e->button() == Qt::LeftButton;
    e->accept();
}

void TzTapTarget::mouseReleaseEvent(QMouseEvent* e)
{
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // the position decides whether it is a tap.
    const bool tap = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    // Cleared before the handler runs, since no member may be touched after it.
    pressed_ = false;
    e->accept();
    // The handler may free this widget (a tap that rebuilds the page): copy it first.
    if (tap && onClick) {
        const std::function<void()> f = onClick;
        f();
    }
}

TzRectangle::TzRectangle(QWidget* parent)
    : TzTapTarget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void TzRectangle::setFill(TAlphaColor c)
{
    // The same colour still counts as a change while a gradient is on, because it has to end the
    // gradient.
    if (fill_ == c && !gradient_)
        return;
    fill_ = c;
    gradient_ = false;
    update();
}

void TzRectangle::setGradient(TAlphaColor top, TAlphaColor bottom)
{
    // The top colour shares its field with the solid fill, so a later setFill replaces it.
    fill_ = top;
    bottom_ = bottom;
    gradient_ = true;
    update();
}

void TzRectangle::setStroke(TAlphaColor c, double thickness)
{
    stroke_ = c;
    strokeWidth_ = thickness;
    update();
}

void TzRectangle::setRadius(double r)
{
    radius_ = r;
    update();
}

void TzRectangle::paintEvent(QPaintEvent*)
{
    if ((fill_ >> 24) == 0 && !gradient_ && (strokeWidth_ <= 0 || (stroke_ >> 24) == 0))
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, radius_ > 0);
    // A pen is centred on the outline, so half its width would fall outside the widget. A border
    // of 1 insets by 0.5, turning 80 x 35 into 79 x 34.
    const double inset = strokeWidth_ > 0 ? strokeWidth_ / 2 : 0;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (gradient_) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, ToQColor(fill_));
        g.setColorAt(1, ToQColor(bottom_));
        p.setBrush(g);
    } else {
        p.setBrush(ToQColor(fill_));
    }
    if (strokeWidth_ > 0 && (stroke_ >> 24) != 0)
        p.setPen(QPen(ToQColor(stroke_), strokeWidth_));
    else
        p.setPen(Qt::NoPen);
    if (radius_ > 0)
        p.drawRoundedRect(r, radius_, radius_);
    else
        p.drawRect(r);
}

TzImage::TzImage(QWidget* parent)
    : TzTapTarget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

std::optional<TImageMode> BackgroundImageMode(int mode)
{
    switch (mode) {
    case 1:
    case 2:
    case 3:
        return TImageMode::Stretch;
    case 4:
        return TImageMode::Tile;
    case 5:
        return TImageMode::Center;
    default:
        return std::nullopt;
    }
}

QRectF ImageTargetRect(TImageMode mode, const QSizeF& b, const QRectF& area)
{
    // Also keeps the Fit scale from dividing by zero.
    if (b.isEmpty())
        return {};
    switch (mode) {
    case TImageMode::Stretch:
    case TImageMode::Tile:
        return area;
    case TImageMode::Center:
        return QRectF(
            area.center().x() - b.width() / 2, area.center().y() - b.height() / 2, b.width(), b.height());
    case TImageMode::Fit: {
        // Scaled down to fit, never up, as the original's fitted image does.
        const double s = std::min({1.0, area.width() / b.width(), area.height() / b.height()});
        // A picture of 400 x 200 in an area of 100 x 100 gets the scale min(1, 0.25, 0.5) = 0.25
        // and is drawn 100 x 50, centred.
        const QSizeF sz = b * s;
        return QRectF(
            area.center().x() - sz.width() / 2, area.center().y() - sz.height() / 2, sz.width(), sz.height());
    }
    }
    return area;
}

void PaintPicture(QPainter& p, const QRect& area, const QImage& bitmap, QImage& tinted, TImageMode mode,
    std::optional<TAlphaColor> tint)
{
    if (bitmap.isNull())
        return;
    const QImage* img = &bitmap;
    if (tint) {
        // Only a null copy is made anew; a changed picture or tint is not noticed here. The caller
        // must clear it, as TzPictureLook does in setBitmap and setTint.
        if (tinted.isNull()) {
            tinted = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter tp(&tinted);
            // SourceIn scales the tint by the alpha already in the image, so transparent pixels
            // stay transparent and soft edges stay soft.
            tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tp.fillRect(tinted.rect(), ToQColor(*tint));
        }
        img = &tinted;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (mode == TImageMode::Tile) {
        p.drawTiledPixmap(area, QPixmap::fromImage(*img));
        return;
    }
    p.drawImage(ImageTargetRect(mode, QSizeF(img->size()), QRectF(area)), *img);
}

void TzImage::paintEvent(QPaintEvent*)
{
    if (bitmap().isNull())
        return;
    QPainter p(this);
    paintPicture(p, rect());
}

TzColorAnimation::TzColorAnimation(QObject* parent)
    : QVariantAnimation(parent)
{
    setEasingCurve(QEasingCurve::Linear);
    connect(this, &QAbstractAnimation::finished, this, [this] {
        if (onFinished) {
            // Runs from a copy, so the handler may replace onFinished while it is running.
            const std::function<void()> f = onFinished;
            f();
        }
    });
}

void TzColorAnimation::run(int ms)
{
    // Stopping first keeps updateCurrentValue quiet while the new ends are set. A run cut short
    // this way does not call onFinished.
    stop();
    setDuration(ms);
    setStartValue(QVariant::fromValue<quint32>(from));
    setEndValue(QVariant::fromValue<quint32>(to));
    start();
}

QVariant TzColorAnimation::interpolated(const QVariant& a, const QVariant& b, qreal progress) const
{
    // Mixed channel by channel; interpolating the packed number as a whole would carry from one
    // channel into the next.
    return QVariant::fromValue<quint32>(LerpColor(a.value<quint32>(), b.value<quint32>(), progress));
}

void TzColorAnimation::updateCurrentValue(const QVariant& value)
{
    // Only while running: setting the start and end values must not paint anything.
    if (setter && state() == QAbstractAnimation::Running)
        setter(value.value<quint32>());
}

void ShowWithParent(QWidget* w)
{
    if (!w)
        return;
    QWidget* parent = w->parentWidget();
    // A widget hidden or shown explicitly before is not brought up by its parent's show if it was
    // hidden, so it needs its own show() even under an invisible parent.
    if (!parent || parent->isVisible() || w->testAttribute(Qt::WA_WState_ExplicitShowHide))
        w->show();
}

bool IsShownWithParent(const QWidget* w)
{
    // isHidden is also true for a child never shown yet; the attribute tells that case from one
    // hidden by a call.
    return w && (!w->isHidden() || !w->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

bool WidgetCanBeSeen(const QWidget* w)
{
    // isVisible stays true in a minimised window, hence the separate test.
    if (!w || !w->isVisible() || w->window()->isMinimized())
        return false;
    QRect r = w->rect();
    for (const QWidget* cur = w; !cur->isWindow(); cur = cur->parentWidget()) {
        // Moves the remaining part into the parent's coordinates and clips it there, level by
        // level up to the window. A child 50 wide at x = -60 ends left of its parent, so nothing
        // remains.
        r.translate(cur->pos());
        r &= cur->parentWidget()->rect();
        if (r.isEmpty())
            return false;
    }
    return !r.isEmpty();
}

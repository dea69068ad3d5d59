/*
 * Paints a slider and turns mouse, key and scripted input into a value within a range. The style
 * name is resolved once into a TSliderLook, which both painting and hit testing read, multiplied
 * by the look scale. SliderThumbCentre and SliderValueAt convert between value and distance along
 * the groove, and alongAt maps widget points to that distance. Mouse events go through pressAt,
 * moveTo and release, the same path a script uses, while setValue and the keys bypass the drag and
 * report at once.
 */
#include "cells/zslider.h"

#include "base/colors.h"
#include "cells/cellcontrols.h"
#include "cells/cellpictures.h"
#include "model/theme.h"
#include "pages/dragscroll.h"
#include "pages/zwidgets.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Classic cells stand on the installer's page, light or dark: the track's colours keep 3:1 on
// white and on black alike.
constexpr TAlphaColor kClassicGroove = 0xff7f868e;
constexpr TAlphaColor kClassicFill = 0xff0080c0;
constexpr TAlphaColor kClassicBorder = kClassicFill;
// A finger aimed at the knob takes it anywhere within this distance of its centre.
constexpr double kKnobReach = 22;

// The colour scheme a style name ends with ("...C03" is 3); nothing without one.
std::optional<int> schemeOf(QStringView name, QStringView prefix)
{
    // Exactly two characters must follow the prefix, so "trackbarstyleD01C03" gives 3, while
    // "trackbarstyleD01CT" has only one left and gives nothing.
    if (!name.startsWith(prefix) || name.size() != prefix.size() + 2)
        return std::nullopt;
    bool ok = false;
    const int n = name.mid(prefix.size()).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

// The groove of a design-one scheme on its card: the button colour in the light schemes, the
// darker disabled-button colour in the dark ones (where the button colour is the accent's
// neighbour), each shaded until it stands out from the card.
TAlphaColor grooveOf(int scheme)
{
    const TAlphaColor card = DesignColorFor(1, scheme, DesignColor::Card);
    // The alpha bits are forced on so that the groove is painted opaque, whatever alpha the
    // shading returns.
    return (ShadeToContrast(
                DesignColorFor(1, scheme, scheme >= 4 ? DesignColor::ButtonDisabled : DesignColor::Button),
                {card}, kControlContrast)
        | 0xff000000u);
}

} // namespace

TSliderLook SliderLookFor(const QString& styleName, bool darkScheme)
{
    // Starts as the classic look, and each known style overrides what differs. An unknown name or
    // a scheme number outside 1..6 reaches the last return with the classic look.
    TSliderLook l;
    l.grooveColor = kClassicGroove;
    l.fillColor = kClassicFill;
    l.thumbBorder = kClassicBorder;
    if (styleName == QLatin1String("trackbarstyleCT") || styleName == QLatin1String("trackbarstyleD01CT")) {
        l.groove = 8;
        l.thumb = 20;
        // The gradient covers the whole groove, so no filled part is drawn over it.
        l.fillColor = 0;
        l.colorTemperature = true;
        // The cold end is nearly white: an outline keeps the track in sight on a light card.
        l.grooveColor = kClassicGroove;
        return l;
    }
    // Tested before the scheme number is read: "00" would parse as 0, fail the 1..6 check below
    // and end in the classic look.
    if (styleName == QLatin1String("trackbarstyleD01C00")) {
        l.thumb = 20;
        l.grooveColor = darkScheme ? 0xff404358 : 0xfff7f7f9;
        l.fillColor = 0;
        l.thumbColor = 0xffd5dadf;
        l.thumbBorder = 0;
        return l;
    }
    const bool thick = styleName.startsWith(QLatin1String("trackbarstyleD01XX"));
    const auto scheme
        = thick ? schemeOf(styleName, u"trackbarstyleD01XXC") : schemeOf(styleName, u"trackbarstyleD01C");
    if (scheme && *scheme >= 1 && *scheme <= 6) {
        l.groove = thick ? 14 : 6;
        l.thumb = thick ? 28 : 20;
        l.grooveColor = grooveOf(*scheme);
        // The light schemes' accents read 2.2:1 to 2.8:1 on white.
        l.fillColor = (ShadeToContrast(DesignColorFor(1, *scheme, DesignColor::Accent),
                           {DesignColorFor(1, *scheme, DesignColor::Card)}, kControlContrast)
            | 0xff000000u);
        l.thumbBorder = l.fillColor;
        return l;
    }
    return l;
}

// The centre can travel only length minus thumb, which keeps the thumb inside at both ends. With
// length 200, thumb 20 and value 25 of 0..100 it lies at 10 + 0.25 * 180 = 55.
double SliderThumbCentre(double value, double min, double max, double length, double thumb)
{
    const double span = std::max(0.0, length - thumb);
    // An empty range would divide by zero, so the thumb rests at the start.
    if (max <= min)
        return thumb / 2;
    const double t = std::clamp((value - min) / (max - min), 0.0, 1.0);
    return thumb / 2 + t * span;
}

// The inverse of SliderThumbCentre: 55 on a length of 200 with a thumb of 20 gives (55 - 10) / 180
// = 0.25, so 25 of 0..100. Points beyond either end give the nearest limit.
double SliderValueAt(double pos, double min, double max, double length, double thumb)
{
    const double span = length - thumb;
    // With no room for the thumb to move, or an empty range, only the minimum can be meant.
    if (span <= 0 || max <= min)
        return min;
    const double t = std::clamp((pos - thumb / 2) / span, 0.0, 1.0);
    return min + t * (max - min);
}

// The theme is kept by reference and must outlive the slider. The style name is still empty here,
// which gives the classic look.
TzSlider::TzSlider(const TzarvoTheme& theme, Qt::Orientation o, QWidget* parent)
    : QWidget(parent)
    , theme_(theme)
    , orientation_(o)
{
    setProperty(kOwnsDragProperty, true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    look_ = SliderLookFor(styleName_, theme_.isDark());
}

bool TzSlider::event(QEvent* e)
{
    // When SkipStylePolish returns true the event counts as handled and QWidget does not see it.
    return SkipStylePolish(this, e) || QWidget::event(e);
}

// A maximum below the minimum is raised to it. The limits are stored first because setValue clamps
// against them: value 80 under a new range 0..50 becomes 50 and is reported.
void TzSlider::setRange(double min, double max)
{
    min_ = min;
    max_ = std::max(min, max);
    setValue(std::clamp(value_, min_, max_));
    // Repaints even if the value stayed, since the same value now lies elsewhere on the groove.
    update();
}

void TzSlider::setValue(double v)
{
    v = std::clamp(v, min_, max_);
    // An unchanged value is not reported, which also ends the loop when a handler sets the same
    // value again.
    if (v == value_)
        return;
    value_ = v;
    update();
    emit valueChanged(value_);
}

void TzSlider::setInverted(bool on)
{
    inverted_ = on;
    update();
}

void TzSlider::setStyleName(const QString& name)
{
    if (name == styleName_)
        return;
    styleName_ = name;
    look_ = SliderLookFor(name, theme_.isDark());
    update();
}

void TzSlider::setLookScale(double s)
{
    // A scale of zero or less would leave nothing to draw, so it falls back to 1.
    scale_ = s > 0 ? s : 1;
    update();
}

double TzSlider::length() const
{
    return orientation_ == Qt::Horizontal ? width() : height();
}

double TzSlider::alongAt(const QPointF& p) const
{
    const double along = orientation_ == Qt::Horizontal ? p.x() : p.y();
    // Vertical: the minimum is at the bottom unless inverted.
    return orientation_ == Qt::Vertical && !inverted_ ? height() - along : along;
}

double TzSlider::valueAtPoint(const QPointF& p) const
{
    // Subtracting the grab offset turns the pointer's position into that of the knob's centre.
    return SliderValueAt(alongAt(p) - grabOffset_, min_, max_, length(), look_.thumb * scale_);
}

// The counterpart of setValue for drags: value and picture follow at once, but the signal is sent
// only with tracking. Without it, release() reports the result.
void TzSlider::userValue(double v)
{
    v = std::clamp(v, min_, max_);
    if (v == value_)
        return;
    value_ = v;
    update();
    if (tracking_)
        emit valueChanged(value_);
}

void TzSlider::pressAt(double v)
{
    if (!isEnabled())
        return;
    down_ = true;
    // Kept before userValue changes the value, as release() compares against it.
    valueAtPress_ = value_;
    emit sliderPressed();
    userValue(v);
}

void TzSlider::moveTo(double v)
{
    if (down_)
        userValue(v);
}

void TzSlider::release()
{
    if (!down_)
        return;
    // Cleared before the signals, so their handlers already see isDown() as false.
    down_ = false;
    emit sliderReleased();
    // Without tracking the whole drag gives one report, after sliderReleased, and none if the knob
    // came back to where it started.
    if (!tracking_ && value_ != valueAtPress_)
        emit valueChanged(value_);
}

void TzSlider::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !isEnabled()) {
        e->ignore();
        return;
    }
    e->accept();
    // A press on or beside the knob takes it where it is; elsewhere the knob jumps to the press.
    const double thumb = look_.thumb * scale_;
    const double centre = SliderThumbCentre(value_, min_, max_, length(), thumb);
    const double offset = alongAt(e->position()) - centre;
    // A thumb of 20 can be taken up to 22 from its centre along the groove. Its own radius takes
    // over once the thumb is larger than 44.
    const bool grab = std::abs(offset) <= std::max(kKnobReach, thumb / 2);
    grabOffset_ = grab ? offset : 0;
    // A grab passes the present value on, so touching the knob beside its centre does not shift
    // it. Otherwise the offset is already 0 when valueAtPoint uses it.
    pressAt(grab ? value_ : valueAtPoint(e->position()));
}

void TzSlider::mouseMoveEvent(QMouseEvent* e)
{
    if (!down_) {
        e->ignore();
        return;
    }
    moveTo(valueAtPoint(e->position()));
}

void TzSlider::mouseReleaseEvent(QMouseEvent* e)
{
    if (!down_) {
        e->ignore();
        return;
    }
    // The release point may differ from the last move, so it is applied while the drag still
    // counts as down.
    moveTo(valueAtPoint(e->position()));
    release();
    grabOffset_ = 0;
}

void TzSlider::keyPressEvent(QKeyEvent* e)
{
    // An arrow key moves by a hundredth of the range and a page key by a tenth: 2.55 and 25.5 for
    // 0..255.
    const double step = (max_ - min_) / 100;
    double delta = 0;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        delta = -step;
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        delta = step;
        break;
    case Qt::Key_PageDown:
        delta = -10 * step;
        break;
    case Qt::Key_PageUp:
        delta = 10 * step;
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    // The minimum is at the top here, so Up has to lower the value for the knob to move up.
    if (orientation_ == Qt::Vertical && inverted_)
        delta = -delta;
    setValue(value_ + delta);
}

void TzSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool horizontal = orientation_ == Qt::Horizontal;
    const double thumb = look_.thumb * scale_;
    const double groove = look_.groove * scale_;
    const double len = length();
    const double across = horizontal ? height() : width();
    const double c = SliderThumbCentre(value_, min_, max_, len, thumb);
    // Along the groove from its start; the groove runs under the whole thumb path.
    auto rectAlong = [&](double from, double to, double thickness) {
        const double a = std::min(from, to), b = std::max(from, to);
        const double o = (across - thickness) / 2;
        if (horizontal)
            return QRectF(a, o, b - a, thickness);
        const bool fromTop = inverted_;
        return fromTop ? QRectF(o, a, thickness, b - a) : QRectF(o, height() - b, thickness, b - a);
    };
    // The groove reaches half its thickness past the outermost thumb centres, which puts its round
    // ends around them. With length 100, thumb 18 and groove 6 it runs from 6 to 94.
    const QRectF grooveRect = rectAlong(thumb / 2 - groove / 2, len - thumb / 2 + groove / 2, groove);
    const double r = groove / 2;
    p.setPen(Qt::NoPen);
    if (look_.colorTemperature) {
        QLinearGradient g(grooveRect.topLeft(), horizontal ? grooveRect.topRight() : grooveRect.bottomLeft());
        // The minimum is the coldest light.
        g.setColorAt(0, QColor(0xc9, 0xdc, 0xff));
        g.setColorAt(0.5, QColor(0xff, 0xf4, 0xe5));
        g.setColorAt(1, QColor(0xff, 0x9f, 0x46));
        p.setBrush(g);
    } else {
        p.setBrush(ToQColor(look_.grooveColor));
    }
    p.drawRoundedRect(grooveRect, r, r);
    if (look_.colorTemperature && look_.grooveColor != 0) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ToQColor(look_.grooveColor), std::max(1.0, scale_)));
        p.drawRoundedRect(grooveRect, r, r);
        p.setPen(Qt::NoPen);
    }
    // A disabled slider shows no filled part, only the groove and a grey thumb without a border.
    if (look_.fillColor != 0 && isEnabled()) {
        p.setBrush(ToQColor(look_.fillColor));
        p.drawRoundedRect(rectAlong(thumb / 2 - groove / 2, c, groove), r, r);
    }
    QPointF centre = horizontal ? QPointF(c, across / 2) : QPointF(across / 2, inverted_ ? c : height() - c);
    p.setBrush(ToQColor(isEnabled() ? look_.thumbColor : 0xffd5dadf));
    if (look_.thumbBorder != 0 && isEnabled())
        p.setPen(QPen(ToQColor(look_.thumbBorder), std::max(1.0, scale_)));
    // Half a pixel less in radius leaves room for the outline: at scale 1 a thumb of 18 has radius
    // 8.5, and its one-pixel pen ends at 9.
    p.drawEllipse(centre, thumb / 2 - 0.5, thumb / 2 - 0.5);
}

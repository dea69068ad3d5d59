#include "cells/cellcontrols.h"

#include "base/colors.h"
#include "model/theme.h"
#include "pages/zwidgets.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

bool SkipStylePolish(QWidget* w, QEvent* e)
{
    if (e->type() != QEvent::Polish)
        return false;
    w->setAttribute(Qt::WA_WState_Polished);
    return true;
}

TToggleLook ToggleLookFor(bool designOne, int scheme)
{
    TToggleLook l;
    if (!designOne) {
        // Classic pages may be light or dark: colours of mid lightness stand out 3:1 on white and
        // on black alike, and the white knob 4.5:1 on the filled track.
        l.trackOff = 0xff767676;
        l.trackOn = 0xff0072b0;
        return l;
    }
    if (scheme < 1 || scheme > 6)
        scheme = 1;
    // The design's grooves read 1.1:1 to 1.6:1 on the card and its accents 2.2:1 to 3:1: both
    // are shaded until they stand out 3:1. Off and on differ in more than the knob's side, as the
    // two shades come out alike in the dark schemes.
    const TAlphaColor card = DesignColorFor(1, scheme, DesignColor::Card);
    const TAlphaColor groove
        = DesignColorFor(1, scheme, scheme >= 4 ? DesignColor::ButtonDisabled : DesignColor::Button);
    l.trackOff = ShadeToContrast(groove, {card}, kControlContrast);
    l.trackOn = DesignDrawnColorFor(1, scheme, DesignColor::Accent);
    return l;
}

double ToggleScale(double SF)
{
    return SF >= 2 ? 1.95 : SF;
}

TzCellToggle::TzCellToggle(TzPartHost* host)
    : TzPart(host)
{
}

void TzCellToggle::setOn(bool on)
{
    if (on == on_)
        return;
    on_ = on;
    update();
}

void TzCellToggle::setLook(const TToggleLook& l)
{
    if (l == look_)
        return;
    look_ = l;
    update();
}

void TzCellToggle::setDimmed(bool d)
{
    if (d == dimmed_)
        return;
    dimmed_ = d;
    update();
}

void TzCellToggle::paint(QPainter& p)
{
    const double line = std::max(1.5, height() * 0.1);
    const QRectF r = QRectF(geometry()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (dimmed_)
        p.setOpacity(0.45);
    const double rad = r.height() / 2;
    if (on_) {
        p.setPen(Qt::NoPen);
        p.setBrush(ToQColor(look_.trackOn));
    } else {
        p.setPen(QPen(ToQColor(look_.trackOff), line));
        p.setBrush(Qt::NoBrush);
    }
    p.drawRoundedRect(r, rad, rad);
    const double inset = std::max(2.0, r.height() * 0.15);
    const double d = r.height() - 2 * inset;
    const double x = on_ ? r.right() - inset - d : r.left() + inset;
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(on_ ? look_.knob : look_.trackOff));
    p.drawEllipse(QRectF(x, r.top() + inset, d, d));
    p.restore();
}

void TzCellRoundRect::setFill(TAlphaColor c)
{
    if (c == fill_)
        return;
    fill_ = c;
    update();
}

void TzCellRoundRect::setRadius(double r)
{
    radius_ = r;
    update();
}

void TzCellRoundRect::paint(QPainter& p)
{
    if (fill_ >> 24 == 0)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(fill_));
    p.drawRoundedRect(QRectF(geometry()), radius_, radius_);
}

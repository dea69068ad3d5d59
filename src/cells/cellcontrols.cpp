#include "cells/cellcontrols.h"

#include "model/theme.h"
#include "pages/zwidgets.h"

#include <QEvent>
#include <QPainter>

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
        l.trackOff = 0xffb8bec4;
        l.trackOn = 0xff00b0f5;
        l.knobBorder = 0xff8a939c;
        return l;
    }
    if (scheme < 1 || scheme > 6)
        scheme = 1;
    // The switch styles of the design: the off track is the groove colour of the scheme's sliders.
    l.trackOff = DesignColorFor(1, scheme, scheme >= 4 ? DesignColor::ButtonDisabled : DesignColor::Button);
    l.trackOn = DesignColorFor(1, scheme, DesignColor::Accent);
    // A light off track on a white card needs an outline on the knob to be seen.
    l.knobBorder = scheme >= 4 ? 0 : 0xffc8cdd2;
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
    const QRectF r = QRectF(geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    if (dimmed_)
        p.setOpacity(0.45);
    const double rad = r.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(on_ ? look_.trackOn : look_.trackOff));
    p.drawRoundedRect(r, rad, rad);
    const double inset = std::max(2.0, r.height() * 0.1);
    const double d = r.height() - 2 * inset;
    const double x = on_ ? r.right() - inset - d : r.left() + inset;
    if (look_.knobBorder != 0 && !on_)
        p.setPen(QPen(ToQColor(look_.knobBorder), 1));
    p.setBrush(ToQColor(look_.knob));
    p.drawEllipse(QRectF(x, r.top() + inset, d, d));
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

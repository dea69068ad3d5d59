/*
 * Paints a panel in colours looked up by style name and passes presses on to onClick. The look is
 * worked out at each paint from the name and the theme's present scheme, so nothing is cached and
 * a changed scheme needs only a repaint.
 */
#include "app/styledpanel.h"

#include "model/theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

PanelLook panelLook(const QString& name, bool dark)
{
    // Colours carry alpha in the top byte: 0x80 is 128 of 255, black at about half strength.
    if (name == QLatin1String("panelpopupbgstyle"))
        return {0x80000000, 0, 0};
    // Under a dialog that already dims the window: no second dimming.
    if (name == QLatin1String("panelpopupbgstylenv"))
        return {};
    // The dark schemes put light texts on these panels: the panels turn dark with them.
    if (name == QLatin1String("panelwindowstyle"))
        return dark ? PanelLook {0xff212436, 0xff10101c, 10} : PanelLook {0xffffffff, 0xffd0d0d4, 10};
    if (name == QLatin1String("panelaboutstyle"))
        return dark ? PanelLook {0xff212436, 0xff10101c, 10} : PanelLook {0xfff7f7f9, 0xffc0c0c4, 10};
    return {};
}

TStyledPanel::TStyledPanel(const TzarvoTheme& theme, const QString& styleName, QWidget* parent)
    : QWidget(parent)
    , theme_(theme)
    , styleName_(styleName)
{
    setObjectName(styleName);
}

void TStyledPanel::setStyleName(const QString& name)
{
    if (name == styleName_)
        return;
    styleName_ = name;
    update();
}

void TStyledPanel::paintEvent(QPaintEvent*)
{
    const PanelLook look = panelLook(styleName_, theme_.isDark());
    // With both alphas zero there is nothing to draw, whatever the other colour bytes say.
    if ((look.fill >> 24) == 0 && (look.border >> 24) == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush((look.fill >> 24) ? QBrush(QColor::fromRgba(look.fill)) : QBrush(Qt::NoBrush));
    p.setPen((look.border >> 24) ? QPen(QColor::fromRgba(look.border), 1) : QPen(Qt::NoPen));
    // A one-pixel line is centred on its path: at width 100 the edges lie at 0.5 and 99.5, which
    // keeps the border inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (look.radius > 0)
        p.drawRoundedRect(r, look.radius, look.radius);
    else
        p.fillRect(rect(), QColor::fromRgba(look.fill));
}

void TStyledPanel::mousePressEvent(QMouseEvent* e)
{
    // Accepted even without a handler, so the press does not travel on to the parent.
    e->accept();
    if (auto click = onClick)
        click();
}

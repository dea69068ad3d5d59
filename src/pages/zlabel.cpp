#include "pages/zlabel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

TzLabel::TzLabel(QWidget* parent)
    : TzTapTarget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    font_ = font();
}

void TzLabel::setText(const QString& t)
{
    if (t == text_)
        return;
    text_ = t;
    update();
}

void TzLabel::setLabelFont(const QFont& f)
{
    font_ = f;
    update();
}

void TzLabel::setFontColor(TAlphaColor c)
{
    if (c == color_)
        return;
    color_ = c;
    update();
}

void TzLabel::setTextAlign(Qt::Alignment a)
{
    align_ = a;
    update();
}

void TzLabel::setWordWrap(bool on)
{
    wrap_ = on;
    update();
}

int TzLabel::autoWidthFor(const QString& text, const QFont& font)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 10;
}

void TzLabel::setAutoWidth()
{
    if (text_.isEmpty())
        return;
    resize(autoWidthFor(text_, font_), height());
}

void TzLabel::paintText(QPainter& p, const QRect& r, const QString& text, const QFont& font,
    TAlphaColor colour, Qt::Alignment align, bool wrap)
{
    if (text.isEmpty() || (colour >> 24) == 0)
        return;
    p.setFont(font);
    p.setPen(ToQColor(colour));
    if (wrap) {
        p.drawText(r, int(align) | Qt::TextWordWrap, text);
        return;
    }
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, r.width());
    p.drawText(r, int(align) | Qt::TextSingleLine, shown);
}

void TzLabel::paintEvent(QPaintEvent*)
{
    if (text_.isEmpty() || (color_ >> 24) == 0)
        return;
    QPainter p(this);
    paintText(p, rect(), text_, font_, color_, align_, wrap_);
}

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

void TzLabel::paintEvent(QPaintEvent*)
{
    if (text_.isEmpty() || (color_ >> 24) == 0)
        return;
    QPainter p(this);
    p.setFont(font_);
    p.setPen(ToQColor(color_));
    const QRect r = rect();
    if (wrap_) {
        p.drawText(r, int(align_) | Qt::TextWordWrap, text_);
        return;
    }
    const QString shown = QFontMetrics(font_).elidedText(text_, Qt::ElideRight, r.width());
    p.drawText(r, int(align_) | Qt::TextSingleLine, shown);
}

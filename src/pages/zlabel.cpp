/*
 * Measures and paints a single text in one font and colour. TzLabel keeps these values in its
 * TzTextLook base, whose paintLook passes them on to PaintLabelText.
 */
#include "pages/zlabel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

int TextAutoWidth(const QString& text, const QFont& font)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 10;
}

void PaintLabelText(QPainter& p, const QRect& r, const QString& text, const QFont& font, TAlphaColor colour,
    Qt::Alignment align, bool wrap)
{
    // The top byte is the alpha; at zero nothing would show.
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

TzLabel::TzLabel(QWidget* parent)
    : TzTapTarget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    // Starts from the widget's own font; from then on labelFont is what gets painted.
    setLabelFont(font());
}

void TzLabel::paintEvent(QPaintEvent*)
{
    if (text().isEmpty() || (fontColor() >> 24) == 0)
        return;
    QPainter p(this);
    paintLook(p, rect());
}

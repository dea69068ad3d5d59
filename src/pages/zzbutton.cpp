#include "pages/zzbutton.h"

#include "pages/design.h"

TzzButton::TzzButton(QWidget* parent, const QString& caption, bool scaledFont)
    : TzTapTarget(parent)
{
    setHitTest(true);
    setObjectName(QStringLiteral("panelstylenb"));
    bg = new TzRectangle(this);
    bg->setRadius(7);
    bg->setFill(0x669EBEDD);
    bg->setStroke(0xFFD3D3D3, 1);
    text = new TzLabel(bg);
    text->setTextAlign(Qt::AlignCenter);
    text->setLabelFont(scaledFont ? scaledCellFont() : cellFont());
    text->setText(caption);
    resize(80, 35);
}

void TzzButton::resizeEvent(QResizeEvent*)
{
    bg->setGeometry(rect());
    text->setGeometry(bg->rect());
}

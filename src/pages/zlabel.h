#pragma once
// The text label of cells and headers: plain text (never markup), one font and colour of its own,
// no word wrap unless asked, a long text cut with an ellipsis.
#include "pages/zwidgets.h"

#include <QFont>
#include <QString>

class QPainter;

class TzLabel : public TzTapTarget {
    Q_OBJECT
public:
    explicit TzLabel(QWidget* parent = nullptr);

    void setText(const QString& t);
    const QString& text() const { return text_; }
    void setLabelFont(const QFont& f);
    const QFont& labelFont() const { return font_; }
    void setFontColor(TAlphaColor c);
    TAlphaColor fontColor() const { return color_; }
    // Qt::AlignLeft/AlignHCenter/AlignRight with AlignTop/AlignVCenter/AlignBottom.
    void setTextAlign(Qt::Alignment a);
    Qt::Alignment textAlign() const { return align_; }
    void setWordWrap(bool on);
    bool wordWrap() const { return wrap_; }

    // With a text: the width of the text on one line in the label's font, plus 10.
    void setAutoWidth();
    // The width setAutoWidth gives for a text in a font.
    static int autoWidthFor(const QString& text, const QFont& font);
    // Paints a text as a label shows it in the rectangle r (one line cut with an ellipsis, or
    // wrapped).
    static void paintText(QPainter& p, const QRect& r, const QString& text, const QFont& font,
        TAlphaColor colour, Qt::Alignment align, bool wrap);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString text_;
    QFont font_;
    TAlphaColor color_ = 0xff000000;
    Qt::Alignment align_ = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap_ = false;
};

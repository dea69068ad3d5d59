#pragma once
// The text label of cells and headers: plain text (never markup), one font and colour of its own,
// no word wrap unless asked, a long text cut with an ellipsis.
#include "pages/zwidgets.h"

#include <QFont>
#include <QString>

class QPainter;

// The width a label's setAutoWidth gives for a text in a font: one line, plus 10.
int TextAutoWidth(const QString& text, const QFont& font);
// Paints a text as a label shows it in the rectangle r (one line cut with an ellipsis, or wrapped).
void PaintLabelText(QPainter& p, const QRect& r, const QString& text, const QFont& font, TAlphaColor colour,
    Qt::Alignment align, bool wrap);

// A text and how it is shown (plain text, one font and colour, no word wrap unless asked, a long
// text cut with an ellipsis), for a label widget or a label part; Owner repaints on a change.
template <typename Owner> class TzTextLook {
public:
    void setText(const QString& t)
    {
        if (t == text_)
            return;
        text_ = t;
        owner().update();
    }
    const QString& text() const { return text_; }
    void setLabelFont(const QFont& f)
    {
        font_ = f;
        owner().update();
    }
    const QFont& labelFont() const { return font_; }
    void setFontColor(TAlphaColor c)
    {
        if (c == color_)
            return;
        color_ = c;
        owner().update();
    }
    TAlphaColor fontColor() const { return color_; }
    // Qt::AlignLeft/AlignHCenter/AlignRight with AlignTop/AlignVCenter/AlignBottom.
    void setTextAlign(Qt::Alignment a)
    {
        align_ = a;
        owner().update();
    }
    Qt::Alignment textAlign() const { return align_; }
    void setWordWrap(bool on)
    {
        wrap_ = on;
        owner().update();
    }
    bool wordWrap() const { return wrap_; }
    // With a text: the width of the text on one line in the label's font, plus 10.
    void setAutoWidth()
    {
        if (!text_.isEmpty())
            owner().resize(TextAutoWidth(text_, font_), owner().height());
    }

protected:
    void paintLook(QPainter& p, const QRect& r) const
    {
        PaintLabelText(p, r, text_, font_, color_, align_, wrap_);
    }

private:
    Owner& owner() { return static_cast<Owner&>(*this); }
    QString text_;
    QFont font_;
    TAlphaColor color_ = 0xff000000;
    Qt::Alignment align_ = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap_ = false;
};

class TzLabel : public TzTapTarget, public TzTextLook<TzLabel> {
    Q_OBJECT
public:
    explicit TzLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};

#pragma once
// A panel button: a rounded rectangle with a centred caption; a tap calls onClick.
#include "pages/zlabel.h"

class TzzButton : public TzTapTarget {
    Q_OBJECT
public:
    // 80 x 35; the caption in the theme's scaled cell font with scaledFont, else its cell font.
    TzzButton(QWidget* parent, const QString& caption, bool scaledFont);

    TzRectangle* bg = nullptr;
    TzLabel* text = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;
};

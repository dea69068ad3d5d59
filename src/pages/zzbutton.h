#pragma once
// A panel button: a rounded rectangle with a centred caption; a tap calls onClick. The pointer
// over it tints it lightly, a press more strongly, whatever its colours.
#include "pages/zlabel.h"

class TzarvoTheme;

class TzzButton : public TzTapTarget {
    Q_OBJECT
public:
    // 80 x 35; the caption in the theme's scaled cell font with scaledFont, else its cell font.
    TzzButton(const TzarvoTheme& theme, QWidget* parent, const QString& caption, bool scaledFont);

    TzRectangle* bg = nullptr;
    TzLabel* text = nullptr;

    enum class Feedback { None, Hover, Pressed };
    Feedback feedback() const { return feedback_; }
    // The tint over the button in each state (transparent for None).
    static TAlphaColor feedbackTint(Feedback f);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void setFeedback(Feedback f);

    TzRectangle* tint_ = nullptr;
    Feedback feedback_ = Feedback::None;
};

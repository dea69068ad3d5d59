/*
 * Stacks three layers, a background, a caption inside it and a tint over both, and drives the tint
 * from the pointer. The layers keep hit testing off, so mouse events reach the button itself. Each
 * event handler picks a state and setFeedback applies it, while TzTapTarget still decides what
 * counts as a tap.
 */
#include "pages/zzbutton.h"

#include "pages/design.h"

#include <QEnterEvent>
#include <QMouseEvent>

TzzButton::TzzButton(const TzarvoTheme& theme, QWidget* parent, const QString& caption, bool scaledFont)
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
    text->setLabelFont(scaledFont ? theme.scaledCellFont() : theme.cellFont());
    text->setText(caption);
    // Above the caption, so the tint reaches every colour of the button; it takes no taps.
    tint_ = new TzRectangle(this);
    // Hidden explicitly, so showing the button does not bring the tint up with it.
    tint_->hide();
    // Comes after the children are created, because resizeEvent uses all three.
    resize(80, 35);
}

TAlphaColor TzzButton::feedbackTint(Feedback f)
{
    switch (f) {
    case Feedback::Hover:
        // Black at 26/255, about a tenth; the pressed tint is 64/255, about a quarter.
        return 0x1A000000;
    case Feedback::Pressed:
        return 0x40000000;
    case Feedback::None:
        break;
    }
    return 0;
}

void TzzButton::setFeedback(Feedback f)
{
    if (f == feedback_)
        return;
    feedback_ = f;
    tint_->setFill(feedbackTint(f));
    // Read again on each change, since bg is public and its holder may give it another radius.
    tint_->setRadius(bg->radius());
    tint_->setVisible(f != Feedback::None);
    tint_->raise();
}

void TzzButton::resizeEvent(QResizeEvent*)
{
    bg->setGeometry(rect());
    // The caption is a child of bg, so its geometry is in bg's coordinates.
    text->setGeometry(bg->rect());
    tint_->setGeometry(rect());
}

void TzzButton::enterEvent(QEnterEvent* e)
{
    TzTapTarget::enterEvent(e);
    setFeedback(Feedback::Hover);
}

void TzzButton::leaveEvent(QEvent* e)
{
    TzTapTarget::leaveEvent(e);
    setFeedback(Feedback::None);
}

void TzzButton::mousePressEvent(QMouseEvent* e)
{
    TzTapTarget::mousePressEvent(e);
    if (e->button() == Qt::LeftButton)
        setFeedback(Feedback::Pressed);
}

void TzzButton::mouseReleaseEvent(QMouseEvent* e)
{
    // Before the tap runs: it may rebuild the page and free this button.
    setFeedback(rect().contains(e->position().toPoint()) ? Feedback::Hover : Feedback::None);
    TzTapTarget::mouseReleaseEvent(e);
}

/*
 * A scroll area whose resizable content widget fills the viewport but never shrinks below its
 * minimum size; that minimum decides when the box starts to scroll.
 */
#include "pages/scrollboxfix.h"

#include "pages/dragscroll.h"

TScrollBoxFix::TScrollBoxFix(QWidget* parent, TScrollGuard* guard)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("scrollboxcontent"));
    setWidget(inner);
    // A box clamped to a small window scrolls by finger as well as by its bars.
    TDragScroll::enable(this, guard, Qt::Vertical | Qt::Horizontal);
}

void TScrollBoxFix::setShowScrollBars(bool on)
{
    showScrollBars_ = on;
    const auto policy = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
}

void TScrollBoxFix::fitContent()
{
    QWidget* inner = widget();
    if (!inner)
        return;
    // An explicit minimum would take precedence over the layout's own, so an earlier preferred
    // size is cleared here to let the content reflow.
    if (inner->layout())
        inner->setMinimumSize(0, 0);
    else
        keepContentAtPreferedSize();
}

void TScrollBoxFix::keepContentAtPreferedSize()
{
    if (auto* inner = widget())
        inner->setMinimumSize(qRound(preferedWidth), qRound(preferedHeight));
}

#include "pages/scrollboxfix.h"

TScrollBoxFix::TScrollBoxFix(QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("scrollboxcontent"));
    setWidget(inner);
}

void TScrollBoxFix::setShowScrollBars(bool on)
{
    showScrollBars_ = on;
    const auto policy = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
}

void TScrollBoxFix::keepContentAtPreferedSize()
{
    if (auto* inner = widget())
        inner->setMinimumSize(qRound(preferedWidth), qRound(preferedHeight));
}

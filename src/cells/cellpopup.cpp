/*
 * Builds and hosts the frame that cell pop-ups share: a scroll box, a painted card inside it and a
 * title on the card. An opening runs from beginOpening, which drops the old links, through setPC
 * or setName to host, which applies the look and hands the box to the dialogs. The form outlives
 * its openings, so links must be set anew for each one. When the parent cell leaves, cellGone
 * forgets it and closes the box.
 */
#include "cells/cellpopup.h"

#include "base/dialogs.h"
#include "cells/cellcontrols.h"
#include "model/pagecomponent.h"
#include "model/theme.h"
#include "pages/basecell.h"
#include "pages/scrollboxfix.h"
#include "pages/zlabel.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace {

// The card of a pop-up, painted in the colours of its style.
class TzPopupCard : public QWidget {
public:
    explicit TzPopupCard(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_NoSystemBackground);
    }
    void setStyleName(const QString& name)
    {
        setProperty("zstyle", name);
        update();
    }

protected:
    bool event(QEvent* e) override { return SkipStylePolish(this, e) || QWidget::event(e); }
    void paintEvent(QPaintEvent*) override
    {
        const QString s = property("zstyle").toString();
        // This fill and square corners serve the classic style, and any name that lacks the
        // design-one prefix.
        QColor fill(0x2b, 0x3a, 0x4a);
        double radius = 0;
        if (s.startsWith(QLatin1String("panelpopupbgstyled1"))) {
            radius = 14;
            fill = s.endsWith(QLatin1String("dm")) ? QColor(0x21, 0x24, 0x36)
                : s.endsWith(QLatin1String("dm5")) ? QColor(0x20, 0x4b, 0x44)
                : s.endsWith(QLatin1String("dm6")) ? QColor(0x3e, 0x26, 0x35)
                                                   : QColor(Qt::white);
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), radius, radius);
    }
};

} // namespace

int RoundHalfEven(double v)
{
    // nearbyint follows the rounding mode in force, by default to even: 2.5 gives 2 and 3.5 gives
    // 4.
    return int(std::nearbyint(v));
}

QString PopupPanelStyle(bool designOne, int scheme)
{
    if (!designOne)
        return QStringLiteral("panelstylebg");
    switch (scheme) {
    case 4:
        return QStringLiteral("panelpopupbgstyled1dm");
    case 5:
        return QStringLiteral("panelpopupbgstyled1dm5");
    case 6:
        return QStringLiteral("panelpopupbgstyled1dm6");
    default:
        return QStringLiteral("panelpopupbgstyled1");
    }
}

TzCellPopupForm::TzCellPopupForm(
    IzarvoDialogs& dialogs, const TzarvoTheme& theme, const QSize& box, const QSize& panel, bool closeOthers)
    : theme(theme)
    , dialogs_(dialogs)
    , closeOthers_(closeOthers)
{
    ScrollBoxFix1 = new TScrollBoxFix;
    ScrollBoxFix1->setObjectName(QStringLiteral("ScrollBoxFix1"));
    ScrollBoxFix1->preferedWidth = box.width();
    ScrollBoxFix1->preferedHeight = box.height();
    ScrollBoxFix1->resize(box);
    // Only the card shows: the sub-window hosts the box without a panel background.
    ScrollBoxFix1->setAttribute(Qt::WA_TranslucentBackground);
    ScrollBoxFix1->viewport()->setAutoFillBackground(false);
    ScrollBoxFix1->content()->setAutoFillBackground(false);
    ScrollBoxFix1->keepContentAtPreferedSize();

    auto* card = new TzPopupCard(ScrollBoxFix1->content());
    MainPanel = card;
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    // The card is centred in its box: a 477 by 193 card in a box of 520 by 230 starts at 21, 18,
    // as the halves are cut to whole pixels.
    MainPanel->setGeometry((box.width() - panel.width()) / 2, (box.height() - panel.height()) / 2,
        panel.width(), panel.height());

    TitleLabel = new TzLabel(MainPanel);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    TitleLabel->setTextAlign(Qt::AlignHCenter | Qt::AlignVCenter);
    TitleLabel->setGeometry(10, 15, panel.width() - 20, 30);
    // Inside this constructor the virtual call reaches only this class's FormShow. A derived form
    // has to call its own once its controls exist.
    FormShow();
}

TzCellPopupForm::~TzCellPopupForm()
{
    // The dialogs let go of the box before it is deleted. The card and the title are its
    // descendants and go with it.
    close();
    delete ScrollBoxFix1;
}

bool TzCellPopupForm::designOne() const
{
    return theme.designOne();
}

void TzCellPopupForm::beginOpening()
{
    // The parent cell is cleared too, so an opener has to set itself as parent after this call,
    // not before.
    parentCell = nullptr;
    pc = nullptr;
    clearLinks();
}

void TzCellPopupForm::setPC(TzarvoPageComponent* pci)
{
    pc = pci;
    TitleLabel->setText(pci ? pci->name() : QString());
}

void TzCellPopupForm::setName(const QString& n)
{
    // A title given as text belongs to no node, so a node left from before must not stay linked.
    pc = nullptr;
    TitleLabel->setText(n);
}

QString TzCellPopupForm::title() const
{
    return TitleLabel->text();
}

void TzCellPopupForm::FormShow()
{
    const bool d1 = designOne();
    // The cast holds because the constructor makes MainPanel a TzPopupCard.
    static_cast<TzPopupCard*>(MainPanel)->setStyleName(PopupPanelStyle(d1, theme.colorScheme()));
    TitleLabel->setLabelFont(theme.titleFont());
    TitleLabel->setFontColor(d1 ? theme.headerTextColor() : 0xffffffff);
}

void TzCellPopupForm::host()
{
    // The form is kept between openings, so the look is taken from the theme again each time.
    FormShow();
    dialogs_.popupWindow(ScrollBoxFix1, false, true, closeOthers_);
}

void TzCellPopupForm::close()
{
    if (ScrollBoxFix1)
        dialogs_.closePopupWindow(ScrollBoxFix1);
}

bool TzCellPopupForm::isShown() const
{
    return ScrollBoxFix1 && ScrollBoxFix1->isVisible();
}

void TzCellPopupForm::cellGone(TzarvoBaseCell* cell)
{
    if (!cell || parentCell.data() != cell)
        return;
    // Forgotten before closing, so that nothing set off by the close can still reach the leaving
    // cell.
    parentCell = nullptr;
    close();
}

/*
 * Builds a page's title bar out of child widgets and passes taps on: the back button to the owning
 * page controller, the title, the background and the status icon to the window's host. The theme
 * picks one of two looks, a flat coloured bar with an arrow picture or a gradient bar with a named
 * tab. Positions are worked out in doLayout, so whatever changes the size, the status picture or
 * the back button ends by running it. The session remembers which header carries the status icon,
 * and a header takes itself out of there when it is destroyed.
 */
#include "pages/pageheader.h"

#include "base/localimages.h"
#include "base/modulestate.h"
#include "model/pagecomponent.h"
#include "pages/design.h"
#include "pages/pagecontroller.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr TAlphaColor kClassicTop = 0xff2b65ad;

// The classic corner button: a rounded tab pointing left with the previous page's name.
class TzBackButton : public TzTapTarget {
public:
    TzBackButton(QWidget* parent, const QString& caption, const QFont& font)
        : TzTapTarget(parent)
    {
        setHitTest(true);
        setObjectName(QStringLiteral("backtoolbutton"));
        label_ = new TzLabel(this);
        label_->setText(caption);
        label_->setLabelFont(font);
        label_->setFontColor(0xffffffff);
        label_->setTextAlign(Qt::AlignCenter);
    }

protected:
    // The caption starts a third of the height in, the same depth as the point drawn in
    // paintEvent, so it is centred on the body of the tab. At a height of 22 that is 7 pixels.
    void resizeEvent(QResizeEvent*) override { label_->setGeometry(rect().adjusted(height() / 3, 0, -2, 0)); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards puts the middle of the 1 pixel pen on pixel centres; on whole
        // coordinates antialiasing would smear the outline over two rows.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double tip = r.height() / 3;
        QPainterPath path;
        // Runs clockwise from the point at the left middle; only the two right corners are
        // rounded, by 3 pixels.
        path.moveTo(r.left(), r.center().y());
        path.lineTo(r.left() + tip, r.top());
        path.lineTo(r.right() - 3, r.top());
        path.quadTo(r.right(), r.top(), r.right(), r.top() + 3);
        path.lineTo(r.right(), r.bottom() - 3);
        path.quadTo(r.right(), r.bottom(), r.right() - 3, r.bottom());
        path.lineTo(r.left() + tip, r.bottom());
        path.closeSubpath();
        p.setPen(QPen(QColor(255, 255, 255, 140), 1));
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawPath(path);
    }

private:
    TzLabel* label_;
};

} // namespace

TzarvoPageHeader::TzarvoPageHeader(const TzarvoPageKit& kit, QObject* AOwner, TzarvoPageComponent* pc)
    : QWidget(nullptr)
    , kit(kit)
{
    zOwner = AOwner;
    setAttribute(Qt::WA_NoSystemBackground);
    BGfill = new TzRectangle(this);
    BGfill->setHitTest(true);
    BGfill->onClick = [this] { HeaderClick(BGfill); };
    bottomLine = new TzRectangle(this);
    bottomLine->setFill(0x30808080);
    pagecomponent = pc;
    // The bar is not shown yet, so Qt holds the resize event back. Were it sent now, doLayout
    // would use nameLabel and statusIcon before they exist.
    resize(width(), int(std::lround(gsf() * 50)));

    nameLabel = new TzLabel(this);
    nameLabel->setTextAlign(Qt::AlignCenter);
    nameLabel->setHitTest(true);
    nameLabel->onClick = [this] { HeaderClick(nameLabel); };
    if (pc)
        nameLabel->setText(pc->name());

    statusIcon = new TzImage(this);
    statusIcon->setHitTest(true);
    statusIcon->onClick = [this] { StatusIconClick(statusIcon); };

    applyBackground();
    setBgColor(kClassicTop);
    setFgColor(0xffeeeedd);
    doLayout(nullptr);
}

TzarvoPageHeader::~TzarvoPageHeader()
{
    // Only the header that holds the icon clears the entry; a page closing elsewhere must not take
    // it from another header.
    if (kit.session.statusIconHeader() == this)
        kit.session.setStatusIconHeader(nullptr);
}

double TzarvoPageHeader::gsf() const
{
    return double(kit.session.pageScale());
}

void TzarvoPageHeader::applyBackground()
{
    if (kit.theme.designOne()) {
        BGfill->setFill(kit.theme.headerColor());
        bottomLine->show();
        nameLabel->setLabelFont(kit.theme.titleFont());
    } else {
        BGfill->setGradient(kClassicTop, 0xff000000);
        bottomLine->hide();
        QFont f = kit.theme.scaledCellFont();
        f.setBold(true);
        nameLabel->setLabelFont(f);
    }
}

void TzarvoPageHeader::setFgColor(TAlphaColor c)
{
    // This look takes both colours from the theme and ignores c. FfgColor colours the title,
    // FfgColor2 tints the picture in setStatusIcon.
    if (kit.theme.designOne()) {
        FfgColor = kit.theme.headerTextColor();
        FfgColor2 = kit.theme.backButtonColor();
    } else {
        FfgColor = c;
        FfgColor2 = c;
    }
    nameLabel->setFontColor(FfgColor);
}

void TzarvoPageHeader::setBgColor(TAlphaColor c)
{
    if (kit.theme.designOne()) {
        BGfill->setFill(kit.theme.headerColor());
        return;
    }
    FbgColor = c;
    BGfill->setGradient(c, 0xff000000);
}

void TzarvoPageHeader::resizeEvent(QResizeEvent*)
{
    doLayout(this);
}

// Puts a square icon at the right end, 10 pixels from the edges. In a bar 400 wide and 50 high it
// is 30 wide at x 360.
void TzarvoPageHeader::placeStatusIcon()
{
    const int m = 10;
    const int side = std::max(0, height() - 2 * m);
    int right = width() - m;
    const QWidget* top = window();
    // Without the property this is an empty rectangle, and nothing is kept free.
    const QRect reserve = top ? top->property(kWindowTopRightReserve).toRect() : QRect();
    if (top && top != this && !reserve.isEmpty()) {
        const QRect mine(mapTo(top, QPoint(0, 0)), size());
        // The reserve is in window coordinates, so the bar's own left is taken off. A 400 wide bar
        // at x 200 with a reserve from 540 gives 540 - 200 - 10 = 330 instead of 390.
        if (mine.intersects(reserve))
            right = std::min(right, reserve.left() - mine.left() - m);
    }
    statusIcon->setGeometry(right - side, m, side, side);
}

QRect BackTapArea(const QRect& button, int barHeight, double scale)
{
    // QRect::right() is the last pixel inside, hence the 1. A button at x 10, 22 wide, at scale 1
    // gives 31 + 1 + 22 = 54; at scale 0.5, 11 wide, it gives 32 and the minimum of 44 applies.
    const int right = button.right() + 1 + int(std::lround(22 * scale));
    return QRect(0, 0, std::max(44, right), barHeight);
}

void TzarvoPageHeader::doLayout(QObject*)
{
    // Comes first because the title's width below is taken from the icon's x.
    placeStatusIcon();
    if (!statusIcon->bitmap().isNull())
        rightBox = statusIcon;
    // Width the title must give up. With the icon at x 360 in a 400 wide bar it is 40, so the
    // title gets 350 and ends 5 pixels before the icon.
    int reserved = 0;
    if (leftBox)
        reserved += leftBox->width();
    // The status icon keeps its margin to the title too: a long title ran under it.
    if (rightBox == statusIcon)
        reserved += width() - statusIcon->x();
    else if (rightBox)
        reserved += rightBox->width();
    // Title margins 5 left and right.
    nameLabel->setGeometry(5, 0, std::max(0, width() - reserved - 10), height());
    BGfill->setGeometry(0, 0, width(), height());
    // isHidden asks about the line itself, so it is placed even while the bar is not on screen
    // yet.
    if (!bottomLine->isHidden()) {
        bottomLine->setGeometry(0, height() - 1, width(), 1);
        bottomLine->raise();
    }
    if (backButtonC) {
        const int bh = backButtonC->height();
        backButtonC->move(10, (height() - bh) / 2);
        // The area must lie above the title and background, which take taps too, and the button
        // above the area, so the raises keep this order.
        if (backTapArea) {
            backTapArea->setGeometry(BackTapArea(backButtonC->geometry(), height(), gsf()));
            backTapArea->raise();
        }
        backButtonC->raise();
    }
    statusIcon->raise();
}

void TzarvoPageHeader::setBackButton(const QString& name)
{
    // Kept so that rescale can build the button again.
    backbuttontext = name;
    removeBackButton();
    const double g = gsf();
    TzTapTarget* button = nullptr;
    if (kit.theme.designOne()) {
        auto* im = new TzImage(this);
        const int side = int(std::lround(22 * g));
        im->resize(side, side);
        QImage b = TLocalImages::getResourceImage(QStringLiteral("design01icon2"));
        if (!b.isNull())
            TLocalImages::colorBitmap(b, kit.theme.backButtonColor());
        im->setBitmap(b);
        im->setHitTest(true);
        button = im;
    } else {
        QFont f = kit.theme.scaledCellFont();
        setDesignFontSize(f, 12 * g);
        button = new TzBackButton(this, name, f);
        button->resize(int(std::lround(80 * g)), int(std::lround(22 * g)));
    }
    button->onClick = [this] { back(backButtonC); };
    backButtonC = button;
    auto* area = new TzTapTarget(this);
    area->setHitTest(true);
    area->onClick = button->onClick;
    backTapArea = area;
    // Qt does not show children added to a parent that is already visible, so both need their own
    // show.
    area->show();
    button->show();
    doLayout(nullptr);
}

void TzarvoPageHeader::removeBackButton()
{
    for (TzTapTarget* w : {backButtonC.data(), backTapArea.data()})
        if (w) {
            // Hidden at once but freed later, so a button whose click handler is still running is
            // not destroyed under it.
            w->hide();
            w->deleteLater();
        }
    backButtonC = nullptr;
    backTapArea = nullptr;
}

void TzarvoPageHeader::rescale()
{
    resize(width(), int(std::lround(gsf() * 50)));
    applyBackground();
    // The button's size and font are fixed when it is made, so a new scale needs a new button.
    if (backButtonC)
        setBackButton(backbuttontext);
    doLayout(nullptr);
}

void TzarvoPageHeader::back(QObject*)
{
    // zOwner turns null when the controller is gone; the cast then fails and the tap does nothing.
    if (auto* c = qobject_cast<TzarvoPageController*>(zOwner))
        c->back();
}

void TzarvoPageHeader::HeaderClick(QObject*)
{
    kit.host.headerClicked();
}

void TzarvoPageHeader::StatusIconClick(QObject*)
{
    kit.host.statusIconClicked();
}

bool TzarvoPageHeader::hasStatusImage() const
{
    return !statusIcon->bitmap().isNull();
}

void TzarvoPageHeader::setStatusIcon(int iconNr)
{
    statusIconNr = iconNr;
    QImage b;
    // Zero or less leaves the picture null, which clears the icon.
    if (iconNr > 0) {
        if (const TLocalImages* cache = kit.pictures.images)
            b = cache->getIcon(iconNr, 0, false);
        else
            b = TLocalImages::getResourceImage(TLocalImages::iconName(iconNr));
        if (!b.isNull() && FfgColor2 != 0)
            TLocalImages::colorBitmap(b, FfgColor2);
    }
    statusIcon->setBitmap(b);
    doLayout(nullptr);
}

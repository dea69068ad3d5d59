/*
 * Sizes a camera cell to the proportions of its picture and leaves the rest of the work to the one
 * camera frame inside it. CameraCellHeight() turns a width into a height and a frame top; the
 * constructor and doLayout() both go through it, and doLayout() then places title, card and frame.
 * For an intercom the constructor stops before the frame exists, so cameraFrame stays null and the
 * calls passed on to it test for that.
 */
#include "media/cameracell.h"

#include "media/cameraframe.h"
#include "model/pagecomponent.h"
#include "model/theme.h"

#include <cmath>

TCameraCellHeight CameraCellHeight(
    double w, double ratio, int extra, bool hasName, bool designOne, double scale, bool atCreation)
{
    // A cell 320 wide with ratio 0.75 gives 245, or 275 with a title; less 40 above and 10 below,
    // doLayout() gets a frame of 300 x 225, again 0.75.
    double a = w * ratio + 5;
    if (atCreation) {
        if (a < 0 || a > 1000)
            a = 20;
    } else if (a < 0) {
        a = 20;
    } else if (a > 1000) {
        a = 1000;
    }
    TCameraCellHeight r;
    r.height = std::max(44.0, a + (hasName ? 30 : 0) + extra);
    // Added after the floor of 44, so at scale 1 a design one cell is at least 84 high.
    if (designOne) {
        r.height += 40 * scale;
        r.frameTop = 40 * scale;
    } else {
        r.frameTop = hasName ? 40 : 10;
    }
    return r;
}

TzarvoCameraCell::TzarvoCameraCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc,
    std::shared_ptr<TCameraStreams> streams)
    : TzarvoBaseCell(kit, AOwner, pc)
{
    BGfill->setHitTest(false);
    // Set before the intercom return below, so the entry is filled for an intercom too; Connect()
    // then finds no frame and does nothing.
    factoryEntry.Connect = [this] { Connect(); };
    if (!pc || pc->cameraAspect() < 0.001) {
        // An intercom without a picture: nothing to show.
        onlyintercom = true;
        resize(width(), 0);
        hide();
        return;
    }
    leftLabel->setText(pc->name());
    leftLabel->setTextAlign(Qt::AlignLeft | Qt::AlignTop);
    if (DesignOne())
        leftLabel->setLabelFont(kit.theme.groupHeaderFont());
    cameraFrame = new TCameraFrame(kit, std::move(streams), this);
    const TCameraCellHeight h = CameraCellHeight(
        width(), pc->cameraAspect(), pc->cameraRotation(), hasName(), DesignOne(), SF, true);
    resize(width(), int(std::lround(h.height)));
    cameraFrame->show();
    doLayout(nullptr);
}

TzarvoCameraCell::~TzarvoCameraCell() = default;

bool TzarvoCameraCell::hasName() const
{
    return pagecomponent && !pagecomponent->name().isEmpty();
}

void TzarvoCameraCell::setExtra(const QString& e)
{
    TzarvoBaseCell::setExtra(e);
    if (cameraFrame)
        cameraFrame->setExtra(e);
}

void TzarvoCameraCell::doLayout(QObject* Sender)
{
    if (onlyintercom) {
        resize(width(), 0);
        return;
    }
    if (!cameraFrame || laying_)
        return;
    // Should resize() or the base layout lead back here, the flag drops the nested call.
    laying_ = true;
    const TCameraCellHeight h = CameraCellHeight(width(), pagecomponent->cameraAspect(),
        pagecomponent->cameraRotation(), hasName(), DesignOne(), SF, false);
    const int height = int(std::lround(h.height));
    if (height != this->height())
        resize(width(), height);
    TzarvoBaseCell::doLayout(Sender);
    innerHeight = height;
    const int w = width();
    QRect frame;
    if (DesignOne() && bgdesign) {
        const QRect card(6, int(std::lround(h.frameTop)), std::max(0, w - 12),
            std::max(0, height - int(std::lround(h.frameTop))));
        bgdesign->setGeometry(card);
        frame = card;
        // At SF 1 the title spans 16 to 36, just above the card that starts at 40.
        leftLabel->setGeometry(int(std::lround(25 * SF)), int(std::lround(20 * SF)) - 4,
            std::max(0, w - int(50 * SF)), int(std::lround(20 * SF)));
        leftLabel->setTextAlign(Qt::AlignLeft | Qt::AlignBottom);
    } else {
        frame = QRect(10, int(h.frameTop), std::max(0, w - 20), std::max(0, height - int(h.frameTop) - 10));
        leftLabel->setGeometry(15, 10, std::max(0, w - 30), 26);
    }
    leftLabel->setVisible(hasName());
    cameraFrame->setGeometry(frame);
    // Qt sends no resize event when the size is unchanged, so the frame is told to lay out
    // explicitly.
    cameraFrame->doLayout();
    laying_ = false;
}

void TzarvoCameraCell::setVisible(bool visible)
{
    // show() also ends in this virtual method, so it cannot reveal an intercom either.
    TzarvoBaseCell::setVisible(visible && !onlyintercom);
}

void TzarvoCameraCell::setValue(const QString&, const QString&, const QString&, int)
{
    // A camera shows pictures, not values.
}

void TzarvoCameraCell::willHide()
{
    if (cameraFrame)
        cameraFrame->willHide();
    TzarvoBaseCell::willHide();
}

void TzarvoCameraCell::didShow()
{
    TzarvoBaseCell::didShow();
    if (cameraFrame)
        cameraFrame->didShow();
}

void TzarvoCameraCell::pauseDemoVideo()
{
    if (cameraFrame)
        cameraFrame->pauseDemoVideo();
}

void TzarvoCameraCell::showDemoVideo()
{
    if (cameraFrame)
        cameraFrame->showDemoVideo();
}

void TzarvoCameraCell::Connect()
{
    if (cameraFrame)
        cameraFrame->Connect();
}

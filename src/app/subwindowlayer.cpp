#include "app/subwindowlayer.h"

#include "app/dialoggeometry.h"
#include "pages/scrollboxfix.h"

namespace {
const QString kWindowStyle = QStringLiteral("panelwindowstyle");
const QString kNoBackground = QStringLiteral("panelstylenb");
} // namespace

QSizeF preferedSizeOf(const QWidget* box)
{
    if (const auto* sb = qobject_cast<const TScrollBoxFix*>(box))
        return {sb->preferedWidth, sb->preferedHeight};
    const QSize s = box->size().isEmpty() ? box->sizeHint() : box->size();
    return QSizeF(s);
}

TSubWindowLayer::TSubWindowLayer(QWidget* parent)
    : TStyledPanel(QStringLiteral("panelpopupbgstyle"), parent)
{
    setObjectName(QStringLiteral("windowpopupbgpanel"));
    hide();
    windowpopuppanel_ = new TStyledPanel(kWindowStyle, this);
    windowpopuppanel_->setObjectName(QStringLiteral("windowpopuppanel"));
    onClick = [this] {
        if (bgCloses_)
            closepopupWindow3();
    };
}

TSubWindowLayer::~TSubWindowLayer()
{
    releaseAll();
}

void TSubWindowLayer::popupWindow2(
    QWidget* item, bool usePanelBackground, bool backgroundCanclose, bool closeOthers)
{
    if (!item)
        return;
    if (closeOthers) {
        releaseAll();
    } else if (windowpopupitem_ && windowpopupitem_ != item) {
        TPopupWindowInfo info;
        info.window = windowpopupitem_;
        info.home = itemHome_;
        info.hadHome = itemHadHome_;
        info.homeWatch = itemWatch_;
        info.bgcanclose = bgCloses_;
        info.bggrey = windowpopuppanel_->styleName() == kWindowStyle;
        windowpopupitem_->hide();
        prevpopupwindows_.push_back(info);
        ++popupwindowcount_;
    }
    // A box stacked below that is opened again comes up from the stack.
    for (auto it = prevpopupwindows_.begin(); it != prevpopupwindows_.end(); ++it) {
        if (it->window == item) {
            itemHome_ = it->home;
            itemHadHome_ = it->hadHome;
            itemWatch_ = it->homeWatch;
            prevpopupwindows_.erase(it);
            --popupwindowcount_;
            break;
        }
    }

    showInFront();
    windowpopuppanel_->setStyleName(usePanelBackground ? kWindowStyle : kNoBackground);
    bgCloses_ = backgroundCanclose;

    if (item->parentWidget() != windowpopuppanel_) {
        itemHome_ = item->parentWidget();
        itemHadHome_ = item->parentWidget() != nullptr;
        if (itemHome_) {
            // A box whose window goes away while it is shown here goes with it.
            QPointer<QWidget> box(item);
            itemWatch_ = connect(itemHome_, &QObject::destroyed, this, [this, box] {
                if (box)
                    dropBox(box);
            });
        } else
            itemWatch_ = {};
        item->setParent(windowpopuppanel_);
    }
    windowpopupitem_ = item;
    placeHosted();
    item->show();
}

void TSubWindowLayer::popupWindow(QWidget* item)
{
    popupWindow2(item, true, false, true);
}

void TSubWindowLayer::closepopupWindow2(QWidget* item)
{
    if (item && item == windowpopupitem_)
        ClosePopupWindow();
}

void TSubWindowLayer::closepopupWindow3()
{
    ClosePopupWindow();
}

void TSubWindowLayer::ClosePopupWindow()
{
    closeHosted(true);
}

void TSubWindowLayer::closeHosted(bool askInner)
{
    if (askInner && popupwindowcount_ == 0 && windowpopupitem_ && closeInner) {
        const auto inner = closeInner;
        if (inner(windowpopupitem_))
            return;
    }
    if (windowpopupitem_)
        giveBack(windowpopupitem_, itemHome_, itemHadHome_, itemWatch_);
    windowpopupitem_ = nullptr;
    itemHome_ = nullptr;
    itemHadHome_ = false;
    itemWatch_ = {};

    while (!prevpopupwindows_.empty()) {
        const TPopupWindowInfo info = prevpopupwindows_.back();
        prevpopupwindows_.pop_back();
        popupwindowcount_ = static_cast<int>(prevpopupwindows_.size());
        if (!info.window)
            continue;
        windowpopupitem_ = info.window;
        itemHome_ = info.home;
        itemHadHome_ = info.hadHome;
        itemWatch_ = info.homeWatch;
        showInFront();
        windowpopuppanel_->setStyleName(info.bggrey ? kWindowStyle : kNoBackground);
        bgCloses_ = info.bgcanclose;
        placeHosted();
        info.window->show();
        return;
    }
    hide();
    popupwindowcount_ = 0;
    bgCloses_ = false;
}

void TSubWindowLayer::releaseAll()
{
    for (const auto& info : prevpopupwindows_)
        if (info.window)
            giveBack(info.window, info.home, info.hadHome, info.homeWatch);
    prevpopupwindows_.clear();
    popupwindowcount_ = 0;
    if (windowpopupitem_)
        giveBack(windowpopupitem_, itemHome_, itemHadHome_, itemWatch_);
    windowpopupitem_ = nullptr;
    itemHome_ = nullptr;
    itemHadHome_ = false;
    itemWatch_ = {};
    bgCloses_ = false;
    hide();
}

void TSubWindowLayer::relayout()
{
    if (!isVisible())
        return;
    showInFront();
    if (windowpopupitem_)
        placeHosted();
}

void TSubWindowLayer::showInFront()
{
    show();
    raise();
    const bool dialogShown = dialogLayer && dialogLayer->isVisible();
    if (dialogShown)
        dialogLayer->raise();
    setStyleName(dialogShown ? QStringLiteral("panelpopupbgstylenv") : QStringLiteral("panelpopupbgstyle"));
}

void TSubWindowLayer::placeHosted()
{
    QWidget* item = windowpopupitem_;
    const auto fit = dialoggeometry::subWindowPanel(preferedSizeOf(item), size());
    windowpopuppanel_->setGeometry(fit.panel);
    item->setGeometry(QRect(QPoint(0, 0), fit.panel.size()));
    if (auto* sb = qobject_cast<TScrollBoxFix*>(item)) {
        sb->keepContentAtPreferedSize();
        sb->setShowScrollBars(fit.scrollBars);
    }
}

void TSubWindowLayer::giveBack(
    QWidget* box, QWidget* home, bool hadHome, const QMetaObject::Connection& watch)
{
    disconnect(watch);
    box->hide();
    if (home)
        box->setParent(home);
    else if (!hadHome)
        box->setParent(nullptr);
    else
        box->deleteLater(); // its window is gone: nobody else owns it
}

void TSubWindowLayer::dropBox(QWidget* box)
{
    if (box == windowpopupitem_) {
        itemHome_ = nullptr;
        itemHadHome_ = true;
        closeHosted(false);
        return;
    }
    for (auto it = prevpopupwindows_.begin(); it != prevpopupwindows_.end(); ++it) {
        if (it->window == box) {
            prevpopupwindows_.erase(it);
            popupwindowcount_ = static_cast<int>(prevpopupwindows_.size());
            box->hide();
            box->deleteLater();
            return;
        }
    }
}

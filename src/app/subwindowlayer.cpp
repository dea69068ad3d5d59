/*
 * Shows one borrowed box at a time in an inner panel and keeps the boxes it covers on a stack.
 * popupWindow2 moves a widget into the panel and records where it came from; closing hands it back
 * and brings up the next stacked box, or hides the layer when none is left. Watches on the box and
 * its former parent handle either being destroyed meanwhile. popupwindowcount_ mirrors the stack's
 * size and has to be updated with it.
 */
#include "app/subwindowlayer.h"

#include "app/dialoggeometry.h"
#include "pages/scrollboxfix.h"

#include <QEvent>
#include <QScopedValueRollback>

namespace {
const QString kWindowStyle = QStringLiteral("panelwindowstyle");
const QString kNoBackground = QStringLiteral("panelstylenb");
} // namespace

QSizeF preferedSizeOf(const QWidget* box)
{
    if (const auto* sb = qobject_cast<const TScrollBoxFix*>(box))
        return {sb->preferedWidth, sb->preferedHeight};
    // A window laid out by its layout (the about box, the firmware update) asks for what its
    // content needs, which changes with its texts.
    if (box->layout() && box->sizeHint().isValid())
        return QSizeF(box->sizeHint().expandedTo(box->minimumSize()));
    // A size counts as empty when either side is zero or less: a box 300 wide and 0 high falls
    // back to its hint.
    const QSize s = box->size().isEmpty() ? box->sizeHint() : box->size();
    return QSizeF(s);
}

TSubWindowLayer::TSubWindowLayer(const TzarvoTheme& theme, QWidget* parent)
    : TStyledPanel(theme, QStringLiteral("panelpopupbgstyle"), parent)
{
    setObjectName(QStringLiteral("windowpopupbgpanel"));
    hide();
    windowpopuppanel_ = new TStyledPanel(theme, kWindowStyle, this);
    windowpopuppanel_->setObjectName(QStringLiteral("windowpopuppanel"));
    onClick = [this] {
        if (hosted_.bgcanclose)
            closepopupWindow3();
    };
}

TSubWindowLayer::~TSubWindowLayer()
{
    // No notices during destruction. The boxes still go back, as they would otherwise be deleted
    // as children of the panel.
    onChanged = nullptr;
    releaseAll();
}

void TSubWindowLayer::popupWindow2(
    QWidget* item, bool usePanelBackground, bool backgroundCanclose, bool closeOthers)
{
    if (!item)
        return;
    if (closeOthers) {
        // This also gives back the item itself when it is already held, so it is then taken in
        // afresh under a new serial.
        releaseAll();
    } else if (hosted_.window && hosted_.window != item) {
        TPopupWindowInfo below = hosted_;
        // Remembers whether the panel had its background, so the covered box gets the same look
        // when it returns.
        below.bggrey = windowpopuppanel_->styleName() == kWindowStyle;
        below.window->hide();
        prevpopupwindows_.push_back(below);
        ++popupwindowcount_;
        hosted_ = {};
    }

    // A box already held, shown or stacked, keeps its record. Reading its parent again would make
    // the inner panel its home, and it could never be given back.
    TPopupWindowInfo info;
    if (hosted_.window == item) {
        info = hosted_;
    } else {
        // A box stacked below that is opened again comes up from the stack.
        const auto stacked = std::find_if(prevpopupwindows_.begin(), prevpopupwindows_.end(),
            [item](const TPopupWindowInfo& i) { return i.window == item; });
        // With A stacked and B shown, opening A without closing others first makes the stack A, B;
        // taking A out leaves B below it.
        if (stacked != prevpopupwindows_.end()) {
            info = *stacked;
            prevpopupwindows_.erase(stacked);
            popupwindowcount_ = static_cast<int>(prevpopupwindows_.size());
        } else {
            info.window = item;
            // Tells two hostings of the same box apart: given back and opened again, it has a
            // higher number.
            info.serial = ++hostings_;
            info.home = item->parentWidget();
            // Lets giveBack tell a box that never had a parent from one whose parent has died.
            info.hadHome = info.home != nullptr;
            if (info.home) {
                // A box whose window goes away while it is shown here goes with it.
                QPointer<QWidget> box(item);
                info.homeWatch = connect(info.home, &QObject::destroyed, this, [this, box] {
                    if (box)
                        dropBox(box);
                });
            }
            info.boxWatch
                = connect(item, &QObject::destroyed, this, [this](QObject* box) { forgetBox(box); });
            // setParent hides the box as well; host shows it again.
            item->setParent(windowpopuppanel_);
        }
    }
    info.bgcanclose = backgroundCanclose;
    host(info, usePanelBackground);
}

void TSubWindowLayer::host(const TPopupWindowInfo& info, bool panelBackground)
{
    showInFront();
    windowpopuppanel_->setStyleName(panelBackground ? kWindowStyle : kNoBackground);
    if (hosted_.window && hosted_.window != info.window)
        hosted_.window->removeEventFilter(this);
    hosted_ = info;
    // Before show, so the box first appears in its final place.
    placeHosted();
    info.window->show();
    // A box without a preferred size follows its content as that changes.
    if (!qobject_cast<TScrollBoxFix*>(info.window.data()))
        info.window->installEventFilter(this);
    changed();
}

bool TSubWindowLayer::eventFilter(QObject* watched, QEvent* e)
{
    // Requests raised while placeHosted runs are ignored, or a placement could keep queuing the
    // next.
    if (watched == hosted_.window && e->type() == QEvent::LayoutRequest && !placing_) {
        // After the box's own layout has settled.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The box may have been closed before the queued call runs.
                if (hosted_.window && isVisible())
                    placeHosted();
            },
            Qt::QueuedConnection);
    }
    return TStyledPanel::eventFilter(watched, e);
}

void TSubWindowLayer::changed()
{
    if (const auto notice = onChanged)
        notice();
}

int TSubWindowLayer::hostingOf(const QWidget* box) const
{
    // The answer 0 means not held here; a covered box still answers with its serial.
    if (!box)
        return 0;
    if (hosted_.window == box)
        return hosted_.serial;
    for (const auto& info : prevpopupwindows_)
        if (info.window == box)
            return info.serial;
    return 0;
}

QList<QWidget*> TSubWindowLayer::boxes() const
{
    // The shown box comes first, then the stack from the bottom up.
    QList<QWidget*> all;
    if (hosted_.window)
        all << hosted_.window;
    for (const auto& info : prevpopupwindows_)
        if (info.window)
            all << info.window;
    return all;
}

void TSubWindowLayer::popupWindow(QWidget* item)
{
    // With the panel's background, deaf to clicks beside it, and replacing whatever is held.
    popupWindow2(item, true, false, true);
}

void TSubWindowLayer::closepopupWindow2(QWidget* item)
{
    // A box that is only stacked stays where it is.
    if (item && item == hosted_.window)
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

void TSubWindowLayer::escapePressed()
{
    QPointer<QWidget> box = hosted_.window;
    if (!box)
        return;
    if (const auto inner = escapeInner) {
        QPointer<TSubWindowLayer> self(this);
        // A question may run meanwhile; whatever is hosted after it is no longer what Esc meant.
        if (inner(box) || !self || box != hosted_.window)
            return;
    }
    // The inner panels have had their chance through escapeInner, so closeInner is not asked as
    // well.
    closeHosted(false);
}

void TSubWindowLayer::closeHosted(bool askInner)
{
    // Only a box with nothing stacked below is asked. A true answer means the close was used up
    // inside, and the box stays.
    if (askInner && popupwindowcount_ == 0 && hosted_.window && closeInner) {
        const auto inner = closeInner;
        if (inner(hosted_.window))
            return;
    }
    giveBackHosted();
    // Entries whose box has gone are skipped until a living one is found.
    while (!prevpopupwindows_.empty()) {
        const TPopupWindowInfo info = prevpopupwindows_.back();
        prevpopupwindows_.pop_back();
        popupwindowcount_ = static_cast<int>(prevpopupwindows_.size());
        if (info.window) {
            host(info, info.bggrey);
            return;
        }
    }
    hide();
    popupwindowcount_ = 0;
    changed();
}

void TSubWindowLayer::releaseAll()
{
    // Noted before anything is released, so emptying an already empty layer sends no notice.
    const bool held = hosted_.window || !prevpopupwindows_.empty();
    for (const auto& info : prevpopupwindows_)
        giveBack(info);
    prevpopupwindows_.clear();
    popupwindowcount_ = 0;
    giveBackHosted();
    hide();
    if (held)
        changed();
}

void TSubWindowLayer::relayout()
{
    if (!isVisible())
        return;
    showInFront();
    if (hosted_.window)
        placeHosted();
}

void TSubWindowLayer::showInFront()
{
    show();
    raise();
    const bool dialogShown = dialogLayer && dialogLayer->isVisible();
    // This layer has just been raised over everything, so a visible dialog has to be lifted above
    // it again.
    if (dialogShown)
        dialogLayer->raise();
    setStyleName(dialogShown ? QStringLiteral("panelpopupbgstylenv") : QStringLiteral("panelpopupbgstyle"));
}

void TSubWindowLayer::placeHosted()
{
    QWidget* item = hosted_.window;
    const QScopedValueRollback guard(placing_, true);
    const auto fit = dialoggeometry::subWindowPanel(preferedSizeOf(item), size());
    windowpopuppanel_->setGeometry(fit.panel);
    // Relative to the panel, which the box fills completely.
    item->setGeometry(QRect(QPoint(0, 0), fit.panel.size()));
    if (auto* sb = qobject_cast<TScrollBoxFix*>(item)) {
        sb->fitContent();
        // A panel has no scroll bars to pull: what must scroll moves by drag.
        sb->setShowScrollBars(false);
    }
}

void TSubWindowLayer::giveBackHosted()
{
    giveBack(hosted_);
    hosted_ = {};
}

void TSubWindowLayer::giveBack(const TPopupWindowInfo& info)
{
    // Watches go first: what happens to the box or its home from here on no longer concerns this
    // layer.
    disconnect(info.homeWatch);
    disconnect(info.boxWatch);
    QWidget* box = info.window;
    if (!box)
        return;
    box->removeEventFilter(this);
    box->hide();
    if (info.home)
        box->setParent(info.home);
    else if (!info.hadHome)
        box->setParent(nullptr);
    else
        box->deleteLater(); // its window is gone: nobody else owns it
}

void TSubWindowLayer::dropBox(QWidget* box)
{
    if (box == hosted_.window) {
        // With home empty and hadHome still set, giveBack deletes the box later instead of handing
        // it to a dying parent.
        hosted_.home = nullptr;
        closeHosted(false);
        return;
    }
    const auto it = std::find_if(prevpopupwindows_.begin(), prevpopupwindows_.end(),
        [box](const TPopupWindowInfo& i) { return i.window == box; });
    if (it == prevpopupwindows_.end())
        return;
    // A covered box is removed without touching the shown one. Its watch goes first, so the later
    // deletion does not call forgetBox.
    disconnect(it->boxWatch);
    prevpopupwindows_.erase(it);
    popupwindowcount_ = static_cast<int>(prevpopupwindows_.size());
    box->hide();
    box->deleteLater();
    changed();
}

void TSubWindowLayer::forgetBox(const QObject* box)
{
    // Its QPointer may already read null: the address tells which entry it was.
    const auto gone = [box](const TPopupWindowInfo& i) { return !i.window || i.window.data() == box; };
    // An empty hosted_ has a null window too and would pass for gone; its serial of 0 rules that
    // out.
    const bool wasHosted = hosted_.serial != 0 && gone(hosted_);
    const auto stacked = std::erase_if(prevpopupwindows_, [&](const TPopupWindowInfo& i) {
        if (!gone(i))
            return false;
        disconnect(i.homeWatch);
        return true;
    });
    popupwindowcount_ = static_cast<int>(prevpopupwindows_.size());
    if (wasHosted) {
        // Nothing is left to give back: the next one stacked comes up, or the layer hides.
        disconnect(hosted_.homeWatch);
        hosted_ = {};
        closeHosted(false);
    } else if (stacked) {
        changed();
    }
}

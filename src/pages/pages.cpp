/*
 * Keeps the controllers of a frame's open pages in a list whose last entry is on view, and tells
 * them when they are about to show or hide. PushPage and popPage set animating, which turns
 * further changes away until outgoingEnd clears it. A page that slides out for good leaves the
 * list at once and waits in pageToPop to be freed, while a covered page stays in the list, parked
 * left of the view. putPages and takePagesFrom first run slides to their end and then change the
 * stack without motion. Calls to the session and to pages may destroy the stack itself, hence the
 * guarded self pointers.
 */
#include "pages/pages.h"

#include "base/delayedtask.h"
#include "model/pagecomponent.h"
#include "pages/layout.h"
#include "pages/pagecontroller.h"
#include "pages/pageheader.h"

#include <QPropertyAnimation>
#include <QResizeEvent>

namespace {
constexpr int kSlideMs = 300;
} // namespace

bool TzarvoPages::slidesWanted() const
{
    return kit.host.windowShown();
}

TzarvoPages::TzarvoPages(
    const TzarvoPageKit& kit, QObject* AOwner, TzarvoPageComponent* pci, TzarvoPageComponent* root)
    : QWidget(nullptr)
    , kit(kit)
{
    zOwner = AOwner;
    MainPageComponent = root;
    setAttribute(Qt::WA_NoSystemBackground);
    // The controller works on a node it does not own, so the stack keeps this one. Members go
    // after the destructor's body, so the node outlives the controllers deleted there.
    if (!pci) {
        ownNode_ = std::make_unique<TzarvoPageComponent>();
        ownNode_->setComponentType(kit.parts.kinds.pageFillingType());
        ownNode_->initVisEn();
        pci = ownNode_.get();
    }
    auto* c = new TzarvoPageController(kit, this, pci);
    c->setParent(this);
    c->setGeometry(rect());
    ShowWithParent(c);
    pagesL.append(c);
    c->willShow();
}

TzarvoPages::~TzarvoPages()
{
    // The list is emptied first, so code that runs while a controller is deleted finds no top page
    // instead of a half-destroyed one.
    const QList<TzarvoPageController*> all = std::exchange(pagesL, {});
    for (TzarvoPageController* c : all)
        delete c;
    delete pageToPop.data();
}

void TzarvoPages::resizeEvent(QResizeEvent*)
{
    // The controllers fill the stack; one out of view keeps its place beside it.
    for (TzarvoPageController* c : std::as_const(pagesL)) {
        // A parked page must move with the width: at -400 in a stack grown to 600 it would cover
        // the left 200 pixels, so it goes to -600. During a slide the animation owns x, and it is
        // left alone.
        const int x = c->x() == 0 || animating ? c->x() : (c->x() < 0 ? -width() : width());
        c->setGeometry(x, 0, width(), height());
    }
    doLayout(this);
}

void TzarvoPages::doLayout(QObject*) { }

bool TzarvoPages::statusIconOnTop() const
{
    TzarvoPageController* t = top();
    return t && t->pageHeader && kit.session.statusIconHeader() == t->pageHeader;
}

QPropertyAnimation* TzarvoPages::slide(TzarvoPageController* c, int fromX, int toX)
{
    // A child of the stack, which is how finishSlides finds it. The caller connects the end
    // handlers before starting it.
    auto* a = new QPropertyAnimation(c, "pos", this);
    a->setDuration(kSlideMs);
    a->setEasingCurve(QEasingCurve::InOutQuad);
    a->setStartValue(QPoint(fromX, 0));
    a->setEndValue(QPoint(toX, 0));
    return a;
}

void TzarvoPages::PushPage(TzarvoPageComponent* pagecomponent, bool asFirstPage)
{
    QPointer<TzarvoPages> self(this);
    kit.session.UserAction();
    if (!self || animating)
        return;
    // Read before the list changes, because top() is another page afterwards.
    const bool iconMoves = statusIconOnTop();
    // The page asked for is already the only one, so there is nothing to replace.
    if (asFirstPage && pagesL.size() == 1 && pagesL.first()->pc == pagecomponent)
        return;
    animating = true;
    TzarvoPageController* oldTop = top();
    auto* nc = new TzarvoPageController(kit, this, pagecomponent);
    if (!asFirstPage && oldTop && oldTop->pc)
        nc->setBackButton(oldTop->pc->name());
    nc->setParent(this);
    // Starts just right of the view, where the slide begins.
    nc->setGeometry(width(), 0, width(), height());
    ShowWithParent(nc);
    bool oldLeft = false;
    if (asFirstPage && oldTop) {
        // oldTop is the last entry, so this deletes every page below it. From A, B, C the pages A
        // and B go here and C is set aside to slide out.
        while (pagesL.size() > 1 && pagesL.first() != oldTop)
            delete pagesL.takeFirst();
        oldTop->removeAllSenders();
        // An earlier page may still be waiting for its delayed release; it is freed before its
        // place is taken.
        FreePageToPop();
        pageToPop = oldTop;
        pagesL.removeAll(oldTop);
        oldLeft = true;
    }
    pagesL.append(nc);
    if (oldTop)
        oldTop->willHide();
    if (slidesWanted() && !instant_ && oldTop) {
        QPropertyAnimation* in = slide(nc, width(), 0);
        QPropertyAnimation* out = slide(oldTop, 0, -width());
        connect(in, &QAbstractAnimation::finished, this, &TzarvoPages::incomingEnd);
        connect(out, &QAbstractAnimation::finished, this, &TzarvoPages::outgoingEnd);
        in->start(QAbstractAnimation::DeleteWhenStopped);
        out->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        // Without a slide the covered page still has to go left of the view, or it would stay at 0
        // under the new one. A replaced first page is deleted right here.
        if (oldTop)
            oldTop->move(-width(), 0);
        nc->move(0, 0);
        animating = false;
        if (oldLeft) {
            pageToPop = nullptr;
            delete oldTop;
        }
    }
    // The icon follows only if the old top page had it; in other frames' stacks it stays where it
    // is.
    if (iconMoves)
        kit.session.setStatusIconHeader(nc->pageHeader);
    nc->willShow();
}

void TzarvoPages::finishSlides()
{
    // Reaching its full duration stops an animation, and its finished signal runs outgoingEnd or
    // incomingEnd before setCurrentTime returns. Afterwards animating is clear and the stack can
    // be changed.
    for (QPropertyAnimation* a : findChildren<QPropertyAnimation*>(Qt::FindDirectChildrenOnly))
        a->setCurrentTime(a->totalDuration());
}

void TzarvoPages::putPages(const QList<TzarvoPageComponent*>& pcs)
{
    if (pcs.isEmpty())
        return;
    QPointer<TzarvoPages> self(this);
    finishSlides();
    const TzarvoPageController* before = top();
    instant_ = true;
    // The first page replaces the whole stack, the rest go on top. Any push may destroy the stack,
    // so self is tested each round and again before instant_ is reset.
    for (qsizetype i = 0; i < pcs.size() && self; ++i)
        PushPage(pcs[i], i == 0);
    if (!self)
        return;
    instant_ = false;
    // No slide ran, so nothing has called incomingEnd. It is called once, for the page that ended
    // on top, and not at all if the top page is the same as before.
    if (top() != before)
        incomingEnd();
}

QList<TzarvoPageComponent*> TzarvoPages::takePagesFrom(int index)
{
    QList<TzarvoPageComponent*> taken;
    finishSlides();
    // An index of 0 is refused, so one page is left to show.
    if (index < 1 || index >= pagesL.size() || animating)
        return taken;
    const bool iconMoves = statusIconOnTop();
    QPointer<TzarvoPages> self(this);
    // Only the top page is told; those under it were told when they were covered.
    top()->willHide();
    if (!self)
        return taken;
    while (pagesL.size() > index) {
        TzarvoPageController* c = pagesL.takeLast();
        // Taken from the end but put in front, so A, B, C with index 1 answers B, C, the order
        // putPages takes. The node is read before its controller is deleted.
        taken.prepend(c->pc);
        c->removeAllSenders();
        delete c;
    }
    TzarvoPageController* t = top();
    // It was parked left of the view when it was covered.
    t->move(0, 0);
    if (iconMoves)
        kit.session.setStatusIconHeader(t->pageHeader);
    t->willShow();
    if (self)
        incomingEnd();
    return taken;
}

void TzarvoPages::popPage()
{
    QPointer<TzarvoPages> self(this);
    kit.session.UserAction();
    if (!self || pagesL.size() < 2 || animating)
        return;
    const bool iconMoves = statusIconOnTop();
    animating = true;
    TzarvoPageController* oldTop = pagesL.last();
    TzarvoPageController* newTop = pagesL[pagesL.size() - 2];
    oldTop->willHide();
    if (slidesWanted()) {
        oldTop->animating = true;
        newTop->animating = true;
        QPropertyAnimation* out = slide(oldTop, 0, width());
        connect(out, &QAbstractAnimation::finished, this, &TzarvoPages::outgoingEnd);
        FreePageToPop();
        pageToPop = oldTop;
        // Off the list before the slide starts, so top() is already the page coming in when
        // incomingEnd asks for it.
        pagesL.removeAll(oldTop);
        // Comes back from the left, where the push that covered it had put it.
        QPropertyAnimation* in = slide(newTop, -width(), 0);
        connect(in, &QAbstractAnimation::finished, this, &TzarvoPages::incomingEnd);
        in->start(QAbstractAnimation::DeleteWhenStopped);
        out->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        FreePageToPop();
        newTop->move(0, 0);
        pagesL.removeAll(oldTop);
        delete oldTop;
        animating = false;
    }
    if (iconMoves)
        kit.session.setStatusIconHeader(newTop->pageHeader);
    newTop->willShow();
}

void TzarvoPages::outgoingEnd()
{
    // Empty after a plain push: the page that slid out is only covered and stays in the list.
    if (pageToPop) {
        // Frees the page that slid out now, never one a later push made the page to pop while
        // this waited: freeing that one mid-slide would leave the stack sliding for ever.
        QPointer<TzarvoPages> self(this);
        QPointer<TzarvoPageController> out = pageToPop;
        RunDelayedEx(10, false, [self, out] {
            if (self && out && self->pageToPop == out)
                self->FreePageToPop();
        });
    }
    if (auto* l = qobject_cast<TzarvoLayout*>(zOwner))
        l->doLayoutE();
    animating = false;
}

void TzarvoPages::incomingEnd()
{
    if (auto* l = qobject_cast<TzarvoLayout*>(zOwner))
        l->doLayoutE();
    // Guarded because DoRealign may close the page; didShow is then skipped.
    QPointer<TzarvoPageController> t = top();
    if (!t)
        return;
    t->animating = false;
    t->DoRealign(this);
    if (t)
        t->didShow();
    QPointer<TzarvoPages> self(this);
    // Lays out whichever page is on top 200 ms later, which need not be this one.
    RunDelayedEx(200, false, [self] {
        if (self)
            self->relayoutTop();
    });
}

void TzarvoPages::relayoutTop()
{
    if (TzarvoPageController* t = top())
        t->doLayoutE();
}

void TzarvoPages::FreePageToPop()
{
    TzarvoPageController* p = pageToPop;
    // Cleared before the delete, so code running in the controller's destructor cannot free it a
    // second time.
    pageToPop = nullptr;
    delete p;
}

void TzarvoPages::GotoPage(TzarvoPageComponent* pagecomponent)
{
    auto* l = qobject_cast<TzarvoLayout*>(zOwner);
    if (!l)
        return;
    const auto* frame = qobject_cast<const TzarvoFrame*>(parentWidget());
    // The layout decides where the page opens. A stack that does not lie in a frame passes -1 as
    // its target.
    l->GotoPage(this, pagecomponent, frame ? frame->frameTarget : -1);
}

bool TzarvoPages::isVis(TzarvoPageController* pv)
{
    if (isHidden() || pagesL.isEmpty() || pv != pagesL.last())
        return false;
    if (const auto* frame = qobject_cast<const TzarvoFrame*>(parentWidget()))
        return frame->isVis();
    // In full view the stack lies on the layout itself.
    return parentWidget() && !parentWidget()->isHidden();
}

bool TzarvoPages::setPreferFullView(TzarvoPageController* page, bool yn)
{
    // A covered page may not ask for full view, but any page may give it up.
    if (yn && page != top())
        return false;
    if (auto* l = qobject_cast<TzarvoLayout*>(zOwner))
        return l->setPreferFullView(this, yn);
    return false;
}

TzarvoPageHeader* TzarvoPages::getStatusIconHeader() const
{
    // The header of the first page, not of the one on top.
    return pagesL.isEmpty() ? nullptr : pagesL.first()->pageHeader;
}

void TzarvoPages::iconsVisibilityUpdate()
{
    if (TzarvoPageController* t = top())
        t->iconsVisibilityUpdate();
}

void TzarvoPages::willShow()
{
    if (TzarvoPageController* t = top())
        t->willShow();
}

void TzarvoPages::willHide()
{
    if (TzarvoPageController* t = top())
        t->willHide();
}

void TzarvoPages::HideWebsites()
{
    if (TzarvoPageController* t = top())
        t->HideWebsites();
}

void TzarvoPages::ShowWebsites()
{
    if (TzarvoPageController* t = top())
        t->ShowWebsites();
}

void TzarvoPages::pauseDemoVideo()
{
    if (TzarvoPageController* t = top())
        t->pauseDemoVideo();
}

void TzarvoPages::showDemoVideo()
{
    if (TzarvoPageController* t = top())
        t->showDemoVideo();
}

void TzarvoPages::GoneToPage(TzarvoPageComponent* pagecomponent)
{
    if (TzarvoPageController* t = top())
        t->GoneToPage(pagecomponent);
}

void TzarvoPages::rescale()
{
    // Works on guarded copies, since a page may be closed while another rescales; those freed
    // meanwhile are skipped.
    const QList<QPointer<TzarvoPageController>> all(pagesL.cbegin(), pagesL.cend());
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (*it)
            (*it)->rescale();
}

void TzarvoPages::doLayoutE()
{
    const QList<QPointer<TzarvoPageController>> all(pagesL.cbegin(), pagesL.cend());
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (*it)
            (*it)->doLayoutE();
}

template <typename F> void TzarvoPages::eachBottomUp(F&& f)
{
    // A page may open or close pages while it handles a status line; a controller freed meanwhile
    // is skipped.
    const QList<QPointer<TzarvoPageController>> all(pagesL.cbegin(), pagesL.cend());
    for (const auto& c : all)
        if (c)
            f(c.data());
}

void TzarvoPages::RefreshValues(QObject* Sender)
{
    // Covered pages are told as well, because popPage brings them back without calling this.
    eachBottomUp([&](TzarvoPageController* c) { c->RefreshValues(Sender); });
}

void TzarvoPages::RefreshImages()
{
    eachBottomUp([](TzarvoPageController* c) { c->RefreshImages(); });
}

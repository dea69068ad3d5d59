/*
 * Runs the frame tree by recursion: containers divide their space among child frames and hand
 * calls down, while page frames turn them into calls on their page stack through IzarvoPageStack.
 * A tree is built by fromData, then setLayoutRoot gives page frames their stacks; until then,
 * calls meant for a stack do nothing. InitPages and doLayout come after that. doLayout also
 * decides which frames are shown, and the flag it sets steers the searches for shown frames, isVis
 * and willShow.
 */
#include "pages/frame.h"

#include "base/delayedtask.h"
#include "model/pagecomponent.h"
#include "pages/zwidgets.h"

TzarvoFrame::TzarvoFrame(QObject* owner)
    : zOwner(owner)
{
    // Children that do not fit are cut at the frame's edge, as QWidget does for its children.
    setAttribute(Qt::WA_NoSystemBackground);
}

TzarvoFrame::~TzarvoFrame()
{
    // The page stack first, then the child frames, last first.
    if (m_stack) {
        // Both members are cleared before the delete, so a call that comes back to this frame
        // while the stack is being destroyed finds no stack instead of a half-destroyed one.
        IzarvoPageStack* s = std::exchange(m_stack, nullptr);
        page = nullptr;
        delete s;
    }
    const QList<TzarvoFrame*> kids = std::exchange(childeren, {});
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        delete *it;
}

std::unique_ptr<TzarvoFrame> TzarvoFrame::fromData(const TzarvoFrameData& data, QObject* owner)
{
    auto f = std::make_unique<TzarvoFrame>(owner);
    static_cast<TzarvoFrameFields&>(*f) = data;
    for (const auto& c : data.childeren) {
        std::unique_ptr<TzarvoFrame> child = fromData(*c, f.get());
        child->setParent(f.get());
        f->childeren.append(child.release());
    }
    return f;
}

void TzarvoFrame::toData(TzarvoFrameData& out) const
{
    static_cast<TzarvoFrameFields&>(out) = *this;
    out.childeren.clear();
    for (const TzarvoFrame* c : childeren) {
        out.childeren.push_back(std::make_unique<TzarvoFrameData>());
        c->toData(*out.childeren.back());
    }
}

void TzarvoFrame::setPageStack(TzarvoPages* stack, IzarvoPageStack* ops)
{
    // Both pointers refer to one stack: page is for callers and for comparing with a sender, ops
    // is what this class calls and what the destructor deletes through.
    page = stack;
    m_stack = ops;
    if (ops && ops->stackWidget()) {
        ops->stackWidget()->setParent(this);
        ops->stackWidget()->setGeometry(rect());
        ShowWithParent(ops->stackWidget());
    }
}

void TzarvoFrame::setShownFlag(bool on)
{
    m_shown = on;
    // A widget without parent would become a window of its own.
    if (parentWidget())
        setVisible(on);
}

void TzarvoFrame::setLayoutRoot(
    TzarvoLayout* blayout, QWidget* bparent, TzarvoPageComponent* root, const TPageStackMaker& makeStack)
{
    m_layout = blayout;
    m_rootPage = root;
    if (bparent && parentWidget() != bparent)
        setParent(bparent);
    for (TzarvoFrame* c : std::as_const(childeren))
        c->setLayoutRoot(blayout, this, root, makeStack);
    // The test on m_stack lets a repeated call, for instance with another parent, keep existing
    // stacks and the pages open on them.
    if (frameType == QLatin1String("p") && !m_stack && makeStack)
        makeStack(this);
}

void TzarvoFrame::InitPages()
{
    if (frameType == QLatin1String("p") && framePage >= 0 && m_rootPage && m_stack) {
        const QList<TzarvoPageComponent*> path = m_rootPage->findPage(framePage, 0, 20);
        if (!path.isEmpty())
            m_stack->PushPage(path.last(), true);
    }
    for (TzarvoFrame* c : std::as_const(childeren))
        c->InitPages();
}

TzarvoPages* TzarvoFrame::findFirstPages() const
{
    if (frameType == QLatin1String("p"))
        return page;
    for (const TzarvoFrame* c : childeren)
        if (TzarvoPages* p = c->findFirstPages())
            return p;
    return nullptr;
}

TzarvoPages* TzarvoFrame::findFirstShownPages() const
{
    // Tested before the type, so a hidden container also rules out the page frames below it, even
    // those whose own flag is on.
    if (!m_shown)
        return nullptr;
    if (frameType == QLatin1String("p"))
        return page;
    for (const TzarvoFrame* c : childeren)
        if (TzarvoPages* p = c->findFirstShownPages())
            return p;
    return nullptr;
}

void TzarvoFrame::doLayout(QObject* sender)
{
    Q_UNUSED(sender);
    const bool horizontal = frameType == QLatin1String("h");
    if (frameType == QLatin1String("p")) {
        if (m_stack) {
            if (QWidget* w = m_stack->stackWidget())
                w->setGeometry(rect());
            m_stack->doLayout(this);
        }
    } else if (horizontal || frameType == QLatin1String("v")) {
        const int length = horizontal ? width() : height();
        const int cross = horizontal ? height() : width();
        // The current lengths and flags are collected before the loop below changes them, as
        // ComputeFrameSizes takes both as input.
        std::vector<TFrameSizeIn> in;
        in.reserve(size_t(childeren.size()));
        for (const TzarvoFrame* c : std::as_const(childeren))
            in.push_back({c->framePt, c->framePv, c->framePm, c->isShownFlag(),
                horizontal ? c->width() : c->height()});
        const std::vector<TFrameSizeOut> out = ComputeFrameSizes(length, in);
        std::vector<TFrameDockIn> docks;
        for (qsizetype i = 0; i < childeren.size(); ++i) {
            TzarvoFrame* c = childeren[i];
            const TFrameSizeOut& o = out[size_t(i)];
            if (c->parentWidget() != this)
                c->setParent(this);
            // A child fills the whole cross side: in an 800 by 480 frame a length of 300 gives 300
            // by 480 for "h" and 800 by 300 for "v".
            if (horizontal)
                c->resize(o.length, cross);
            else
                c->resize(cross, o.length);
            c->setShownFlag(o.visible);
            if (o.notice == TFrameNotice::WillShow)
                c->willShow();
            else if (o.notice == TFrameNotice::WillHide)
                c->willHide();
            docks.push_back({FrameDock(frameType, c->frameAlign), o.length, o.visible});
        }
        // Positions need a second pass because they are computed from the lengths and docks of all
        // children together.
        const std::vector<int> at = ComputeFrameOffsets(length, docks);
        for (qsizetype i = 0; i < childeren.size(); ++i) {
            TzarvoFrame* c = childeren[i];
            if (horizontal)
                c->move(at[size_t(i)], 0);
            else
                c->move(0, at[size_t(i)]);
        }
    }
    // Children divide their own width or height, so they are laid out only once this frame has
    // sized them.
    for (TzarvoFrame* c : std::as_const(childeren)) {
        if (c->parentWidget() != this)
            c->setParent(this);
        c->doLayout(this);
    }
}

TzarvoFrame* TzarvoFrame::getFrameById(int idtf)
{
    // The -2 is resolved once, here, with the baseframeid of the frame asked; findById compares
    // plain ids on its way down, and with duplicates the first in tree order wins.
    return findById(idtf == -2 ? baseframeid : idtf);
}

TzarvoFrame* TzarvoFrame::findById(int idtf)
{
    if (frameId == idtf)
        return this;
    for (TzarvoFrame* c : std::as_const(childeren))
        if (TzarvoFrame* f = c->findById(idtf))
            return f;
    return nullptr;
}

TzarvoFrame* TzarvoFrame::getFirstVisibleFrame()
{
    if (isShownFlag() && frameType == QLatin1String("p"))
        return this;
    for (TzarvoFrame* c : std::as_const(childeren))
        if (TzarvoFrame* f = c->getFirstVisibleFrame())
            return f;
    return nullptr;
}

// A null sender, as for a page opened by an alert, differs from page and so makes pc the first
// page.
void TzarvoFrame::gotoPage(TzarvoPageComponent* pc, TzarvoPages* sender)
{
    CancelAllDelayed();
    if (m_stack)
        m_stack->PushPage(pc, sender != page);
}

bool TzarvoFrame::isVis() const
{
    if (!isShownFlag() || !parentWidget())
        return false;
    // Climbs while the parent is a frame, so one hidden container makes everything below it not
    // visible; a parent of another kind ends the climb without its own visibility being asked.
    if (const auto* p = qobject_cast<const TzarvoFrame*>(parentWidget()))
        return p->isVis();
    return true;
}

bool TzarvoFrame::hasMultipleFrames() const
{
    if (frameType == QLatin1String("p"))
        return false;
    int shown = 0;
    for (const TzarvoFrame* c : childeren)
        if (c->isShownFlag())
            ++shown;
    return shown > 1;
}

// self is the calling method itself, so each child runs passToTop again for its own subtree until
// page frames are reached.
void TzarvoFrame::passToTop(void (TzarvoFrame::*self)(), void (IzarvoPageStack::*stack)())
{
    if (frameType == QLatin1String("p")) {
        if (m_stack)
            (m_stack->*stack)();
        return;
    }
    for (TzarvoFrame* c : std::as_const(childeren))
        (c->*self)();
}

void TzarvoFrame::passToAll(void (TzarvoFrame::*self)(), void (IzarvoPageStack::*stack)())
{
    for (TzarvoFrame* c : std::as_const(childeren))
        (c->*self)();
    if (m_stack)
        (m_stack->*stack)();
}

// Unlike willHide, which goes through passToTop and reaches hidden children too, this skips
// children whose flag is off, so a stack in a hidden frame is not told that it will show.
void TzarvoFrame::willShow()
{
    if (frameType == QLatin1String("p")) {
        if (m_stack)
            m_stack->willShow();
        return;
    }
    for (TzarvoFrame* c : std::as_const(childeren))
        if (c->isShownFlag())
            c->willShow();
}

void TzarvoFrame::willHide()
{
    passToTop(&TzarvoFrame::willHide, &IzarvoPageStack::willHide);
}

void TzarvoFrame::HideWebsites()
{
    passToTop(&TzarvoFrame::HideWebsites, &IzarvoPageStack::HideWebsites);
}

void TzarvoFrame::ShowWebsites()
{
    passToTop(&TzarvoFrame::ShowWebsites, &IzarvoPageStack::ShowWebsites);
}

void TzarvoFrame::pauseDemoVideo()
{
    passToTop(&TzarvoFrame::pauseDemoVideo, &IzarvoPageStack::pauseDemoVideo);
}

void TzarvoFrame::showDemoVideo()
{
    passToTop(&TzarvoFrame::showDemoVideo, &IzarvoPageStack::showDemoVideo);
}

void TzarvoFrame::RefreshValues(QObject* sender)
{
    Q_UNUSED(sender);
    // The sender argument does not fit the method pointers of passToAll, so the same order,
    // children first and own stack last, is spelled out here.
    for (TzarvoFrame* c : std::as_const(childeren))
        c->RefreshValues(this);
    if (m_stack)
        m_stack->RefreshValues(this);
}

void TzarvoFrame::RefreshImages()
{
    passToAll(&TzarvoFrame::RefreshImages, &IzarvoPageStack::RefreshImages);
}

void TzarvoFrame::iconsVisibilityUpdate()
{
    passToAll(&TzarvoFrame::iconsVisibilityUpdate, &IzarvoPageStack::iconsVisibilityUpdate);
}

void TzarvoFrame::doLayoutE()
{
    passToAll(&TzarvoFrame::doLayoutE, &IzarvoPageStack::doLayoutE);
}

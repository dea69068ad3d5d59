/*
 * Builds the cells of one page node, stacks them in a column inside a scroll area and holds the
 * background still while they scroll over it. RebuildPage makes the cells and placeCells positions
 * them from their current heights, so a change of height or visibility takes effect in the column
 * only after another placeCells. Start-up has two steps: the constructor builds the cells at once,
 * and delayedInit lays them out again 300 ms later and restores a saved scroll place. Polls,
 * colour changes and layout passes go through forEachWhileStanding, because a call into a cell can
 * end the page.
 */
#include "pages/listpage.h"

#include "model/pagecomponent.h"
#include "pages/basecell.h"
#include "pages/cellfactory.h"
#include "pages/cellgeometry.h"
#include "pages/design.h"
#include "pages/dragscroll.h"
#include "pages/pagecell.h"
#include "pages/pagecontroller.h"
#include "pages/statusroute.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <cmath>

// A hidden row takes no space but still gets an offset, that of the row after it. Heights 40, 30
// (hidden) and 50 with gaps 2, 0 and 0 give offsets 0, 42, 42 and a total of 92. The gap of the
// last visible row counts in the total.
std::pair<std::vector<int>, int> StackRows(const std::vector<TStackedRow>& rows)
{
    std::vector<int> ys(rows.size(), 0);
    int y = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        ys[i] = y;
        if (rows[i].visible)
            y += rows[i].height + rows[i].gap;
    }
    return {ys, y};
}

namespace {

// Groups widget updates so that a rebuild or a recolouring paints once at its end.
class BatchUpdate {
public:
    // The depth counter belongs to the page, so batches may nest: only the outermost one switches
    // updates off and on again, and an inner one ending early does not cause a paint halfway.
    BatchUpdate(QWidget* w, int& depth)
        : w_(w)
        , depth_(depth)
    {
        if (depth_++ == 0)
            w_->setUpdatesEnabled(false);
    }
    ~BatchUpdate()
    {
        if (--depth_ == 0 && w_)
            w_->setUpdatesEnabled(true);
    }

private:
    QPointer<QWidget> w_;
    int& depth_;
};

} // namespace

TzarvoListPage::TzarvoListPage(const TzarvoPageKit& kit, QObject* AOwner, TzarvoPageComponent* pci)
    // Made inside its owner: moving the built page there afterwards would restyle every cell of
    // it once more under the program's style sheet.
    : QScrollArea(qobject_cast<QWidget*>(AOwner))
    , TzarvoPageBase(kit, this, AOwner, pci, TImageMode::Fit)
{
    if (QWidget* owner = parentWidget())
        resize(owner->size());
    // Grouping is set on the nodes before RebuildPage makes cells from them.
    if (pc)
        pc->setGrouping();
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area must not size the content itself: placeCells sets its width and height.
    setWidgetResizable(false);
    content_ = new QWidget;
    content_->setAttribute(Qt::WA_NoSystemBackground);
    setWidget(content_);
    viewport()->setAutoFillBackground(false);

    makeBackground(content_);
    // The order matters: the fill is lowered last and so ends up beneath the picture, with the
    // cells above both.
    BGimage->lower();
    BGfill->lower();

    RebuildPage();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onScroll(); });
    doLayout(nullptr);
    // The scroll bars stay hidden: a finger or a held button scrolls the list.
    TDragScroll::enable(this, &kit.scrollGuard);

    QPointer<TzarvoListPage> self(this);
    delayedtask = RunDelayed(300, [self] {
        if (self)
            self->delayedInit();
    });
}

TzarvoListPage::~TzarvoListPage()
{
    // The pending start-up task is cancelled first, so that it cannot run for a page being taken
    // down.
    CancelDelayed(delayedtask);
    delayedtask = {};
    setUpdatesEnabled(false);
    freeBackground();
    freeCells();
}

void TzarvoListPage::freeCells()
{
    newGeneration();
    // The list is emptied before the first cell is deleted, so code reached from a cell's
    // destructor finds no half-deleted entries in it. Cells go in reverse order of creation.
    const QList<TzarvoBaseCell*> old = std::exchange(cells, {});
    for (auto it = old.rbegin(); it != old.rend(); ++it) {
        (*it)->RemoveFromSenders();
        // Deleting takes the cell off the page; a separate setParent(nullptr) would walk the
        // whole window's focus chain and restyle the cell, once per cell.
        delete *it;
    }
}

// Ends the start-up phase: with dodi set, setScrollPlace stops remembering its value. The saved
// place is applied last, because iconsVisibilityUpdate can change the column's height and with it
// the scroll range.
void TzarvoListPage::delayedInit()
{
    dodi = true;
    delayedtask = {};
    placeCells();
    kit.scrollGuard.mark();
    verticalScrollBar()->setValue(0);
    doLayout(nullptr);
    update();
    iconsVisibilityUpdate();
    // A page rebuilt in place goes back to where its user had scrolled it.
    if (const std::optional<int> wanted = std::exchange(wantedScroll_, std::nullopt))
        verticalScrollBar()->setValue(*wanted);
}

// During start-up the remembered place wins over the scroll bar, which may have clamped it to a
// range that is still too short.
int TzarvoListPage::scrollPlace() const
{
    return wantedScroll_ ? *wantedScroll_ : verticalScrollBar()->value();
}

// With a wanted place of 800 and a range that ends at 500 so far, the bar stops at 500 while
// wantedScroll_ keeps 800 for delayedInit to try again. After start-up a place beyond the range is
// simply clamped.
void TzarvoListPage::setScrollPlace(int y)
{
    if (!dodi)
        wantedScroll_ = y;
    verticalScrollBar()->setValue(y);
}

// The background lies on the scrolled content, so every scroll step needs a layout to bring it
// back in line with the view.
void TzarvoListPage::onScroll()
{
    kit.scrollGuard.mark();
    doLayout(nullptr);
    viewport()->update();
}

std::unique_ptr<TzarvoBaseCell> TzarvoListPage::createCell(TzarvoPageComponent* component, bool prevHasShadow)
{
    return CreateCellFor(kit, this, component, prevHasShadow, pageIconColor);
}

// Ownership passes to the content widget; the list holds plain pointers, which freeCells deletes.
// Reparenting hides a widget in Qt, hence the explicit show. The cell takes the content's width
// but keeps its own height.
void TzarvoListPage::addCell(std::unique_ptr<TzarvoBaseCell> made, bool separatorColour)
{
    made->setParent(content_);
    TzarvoBaseCell* cell = made.release(); // the content widget's child from here
    cell->resize(content_->width(), cell->height());
    ShowWithParent(cell);
    cells.append(cell);
    cell->subscribeStatus();
    if (separatorColour)
        cell->setSPColor(FspColor);
}

// May be called again on a living page: the old cells go first and the conditions are subscribed
// anew. A page without a node stays empty, and each way out ends in placeCells.
void TzarvoListPage::RebuildPage()
{
    BatchUpdate batch(this, batch_);
    freeCells();
    conditions_.subscribe(kit.session.statusBus(), pc, TStatusChannel::S);
    if (!pc) {
        placeCells();
        return;
    }
    // A kind that fills the page gets a single cell made from the page's own node, and its
    // sections are not walked.
    if (const TzarvoCellKind* k = kit.parts.kinds.find(pc->componentType()); k && k->fillsPage) {
        addCell(createCell(pc, false), true);
        placeCells();
        return;
    }
    if (kit.theme.designOne()) {
        auto spacer = std::make_unique<TzarvoBaseCell>(kit, this, pc);
        spacer->prevHasShadow = false;
        spacer->isTopSpacer = true;
        // Laid out before it is added, since addCell takes over the height the cell has by then.
        spacer->doLayout(nullptr);
        addCell(std::move(spacer), false);
    }
    forEachSection([this](const QList<TzarvoPageComponent*>& nodes) {
        // Starts empty for each section, so a section's first cell never counts the shadow of the
        // previous section's last one.
        const TzarvoPageComponent* prev = nullptr;
        for (TzarvoPageComponent* node : nodes) {
            const bool prevShadow = prev && prev->hasBottomShadowMargin();
            addCell(createCell(node, prevShadow), true);
            prev = node;
        }
    });
    lineUpTitles();
    placeCells();
}

// Measures all rows first and only then changes indents, because the indent of one row depends on
// the others.
void TzarvoListPage::lineUpTitles()
{
    std::vector<TTitleRow> rows;
    rows.reserve(size_t(cells.size()));
    for (TzarvoBaseCell* c : std::as_const(cells)) {
        TTitleRow r;
        r.navigation = qobject_cast<TzarvoPageCell*>(c) != nullptr;
        // Design one makes every navigation row a card of its own: the rows under one group
        // header are lined up.
        r.startsGroup = c->isHeader;
        r.hasIcon = bool(c->leftBox);
        // The present indent is taken off so that repeated calls agree: a title at 60 with an
        // indent of 44 is measured as 16 again, instead of adding to the earlier indent.
        r.titleX = c->leftLabel->geometry().left() - c->titleIndent;
        rows.push_back(r);
    }
    const std::vector<double> indents = LinedUpTitleIndents(rows);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        TzarvoBaseCell* c = cells[i];
        if (c->titleIndent == indents[size_t(i)])
            continue;
        c->titleIndent = indents[size_t(i)];
        c->doLayout(nullptr);
    }
}

// Moves cells but does not lay them out, so their heights must be up to date. Hidden cells keep
// their old geometry.
void TzarvoListPage::placeCells()
{
    const int w = viewport()->width();
    std::vector<TStackedRow> rows;
    rows.reserve(size_t(cells.size()));
    for (const TzarvoBaseCell* c : std::as_const(cells))
        rows.push_back({IsShownWithParent(c), c->height(), int(std::lround(c->bottomGap()))});
    const auto [ys, total] = StackRows(rows);
    // The content is at least as high as the view: a column of 300 in a view of 500 gives 500 and
    // nothing to scroll, one of 900 leaves a scroll range of 400.
    content_->resize(w, std::max(total, viewport()->height()));
    for (qsizetype i = 0; i < cells.size(); ++i) {
        TzarvoBaseCell* c = cells[i];
        if (!IsShownWithParent(c))
            continue;
        c->setGeometry(0, ys[size_t(i)], w, c->height());
    }
}

void TzarvoListPage::resizeEvent(QResizeEvent* e)
{
    QScrollArea::resizeEvent(e);
    placeCells();
    DoResize(this);
}

void TzarvoListPage::iconsVisibilityUpdate()
{
    BatchUpdate batch(this, batch_);
    if (pc)
        pc->setGrouping();
    const TPageGuard standing = guard();
    // The walk uses a copy, as a cell's update may change the list. Once the guard reports that
    // the page no longer stands, the copied pointers may be dangling and the walk stops without
    // placing anything.
    const QList<TzarvoBaseCell*> snapshot = cells;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if (!standing)
            return;
        TzarvoBaseCell* c = *it;
        // A cell without a node has no condition to hide it and is shown.
        c->setVisible(!c->pagecomponent || c->pagecomponent->isVisible());
        c->updategrouping();
        c->doLayout(nullptr);
    }
    placeCells();
}

// Under design one the given colour is ignored: cells take the theme's card colour and the page
// behind them its page colour.
void TzarvoListPage::SetbgColor(TAlphaColor c)
{
    BatchUpdate batch(this, batch_);
    if (kit.theme.designOne()) {
        const TAlphaColor card = kit.theme.cardColor();
        forEachWhileStanding(cells, [card](TzarvoBaseCell* cell) { cell->setBGColor(card); });
        FbgColor = kit.theme.pageColor();
    } else {
        forEachWhileStanding(cells, [c](TzarvoBaseCell* cell) { cell->setBGColor(c); });
        FbgColor = c;
    }
    if (BGfill)
        BGfill->setFill(FbgColor);
}

void TzarvoListPage::SetspColor(TAlphaColor c)
{
    // Every row redraws its separator: one paint at the end.
    BatchUpdate batch(this, batch_);
    TzarvoPageBase::SetspColor(c);
}

// Cells are laid out before they are placed because their heights may change. The background
// follows last, and a hidden page skips all of it.
void TzarvoListPage::doLayoutE(QObject* Sender, bool forceRepaint)
{
    if (!isVis())
        return;
    forEachWhileStanding(cells, [&](TzarvoBaseCell* cell) {
        if (forceRepaint)
            cell->update();
        cell->doLayout(Sender);
    });
    placeCells();
    const QSize page = viewport()->size();
    const TzarvoPageController* c = controller();
    // While the controller animates, the background's horizontal position is left alone; resetting
    // it to 0 would disturb the slide.
    const bool sliding = c && c->animating;
    const int v = verticalScrollBar()->value();
    if (BGfill) {
        BGfill->resize(page);
        if (!sliding)
            BGfill->move(0, BGfill->y());
    }
    if (BGimage) {
        BGimage->resize(page);
        if (!sliding)
            BGimage->move(0, BGimage->y());
    }
    // A forced repaint ends here and leaves the background's vertical position as it was.
    if (forceRepaint) {
        viewport()->update();
        return;
    }
    // In content coordinates the top of the view lies at the scroll value: scrolled by 120, the
    // fill must sit at y = 120 to appear fixed.
    if (BGfill)
        BGfill->move(BGfill->x(), v);
    const QImage& b = BGimage ? BGimage->bitmap() : QImage();
    if (BGimage && !b.isNull()) {
        const auto r = BackgroundPlacement(
            bgImageMode, page.width(), page.height(), page.width(), height(), b.width(), b.height(), v);
        if (r)
            BGimage->setGeometry(DockPixels(*r));
    }
}

// Marks the navigation row of the opened page and unmarks the others. pageselected limits the
// animations to real changes, so repeating the call for the same page starts none.
void TzarvoListPage::GoneToPage(TzarvoPageComponent* pagecomponent)
{
    if (!kit.theme.designOne())
        return;
    forEachWhileStanding(cells, [pagecomponent](TzarvoBaseCell* cell) {
        auto* pcell = qobject_cast<TzarvoPageCell*>(cell);
        if (!pcell)
            return;
        if (pcell->pagecomponent == pagecomponent) {
            if (!pcell->pageselected) {
                pcell->DoAnimation(3);
                pcell->pageselected = true;
            }
        } else if (pcell->pageselected) {
            pcell->DoAnimation(4);
            pcell->pageselected = false;
        }
    });
}

// Until delayedInit clears it, the remembered place is applied again at each resize, as an
// earlier, shorter range may have clamped it.
void TzarvoListPage::DoResize(QObject* Sender)
{
    // The list keeps its place when the window's height changes (a menu bar shown, a resize):
    // only a list that became shorter than the view is pulled back by the scroll range.
    if (wantedScroll_)
        verticalScrollBar()->setValue(*wantedScroll_);
    doLayout(Sender);
}

void TzarvoListPage::DoRealign(QObject*)
{
    placeCells();
}

void TzarvoListPage::RefreshValues(QObject*)
{
    if (pc)
        pc->refreshValuesDept(2);
    forEachWhileStanding(cells, [](TzarvoBaseCell* c) {
        QPointer<TzarvoBaseCell> cell(c);
        cell->RefreshValues();
        // Cameras reconnect on every poll; a cell whose poll closed its page is gone.
        if (cell && cell->factoryEntry.connects && cell->factoryEntry.Connect)
            cell->factoryEntry.Connect();
    });
}

// Titles are lined up again only when the walk reached its end with the page still standing.
void TzarvoListPage::RefreshImages()
{
    // Icons may have come or gone.
    if (forEachWhileStanding(cells, [](TzarvoBaseCell* c) { c->RefreshImages(); }))
        lineUpTitles();
}

// The colour is read only by the two colour calls; the others ignore it.
void TzarvoListPage::tellChildren(TChildCall call, TAlphaColor colour)
{
    forEachWhileStanding(cells, [call, colour](TzarvoBaseCell* c) {
        switch (call) {
        case TChildCall::FgColor:
            c->setFGColor(colour);
            break;
        case TChildCall::SpColor:
            c->setSPColor(colour);
            break;
        case TChildCall::HideWebsites:
            c->HideWebsites();
            break;
        case TChildCall::ShowWebsites:
            c->ShowWebsites();
            break;
        case TChildCall::PauseDemoVideo:
            c->pauseDemoVideo();
            break;
        case TChildCall::ShowDemoVideo:
            c->showDemoVideo();
            break;
        case TChildCall::WillShow:
            c->willShow();
            break;
        case TChildCall::WillHide:
            c->willHide();
            break;
        case TChildCall::DidShow:
            c->didShow();
            break;
        case TChildCall::LeaveSenders:
            c->RemoveFromSenders();
            break;
        }
    });
}

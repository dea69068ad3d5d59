#include "pages/listpage.h"

#include "base/modulestate.h"
#include "controller/frontdoor.h"
#include "model/pagecomponent.h"
#include "pages/basecell.h"
#include "pages/cellfactory.h"
#include "pages/design.h"
#include "pages/dragscroll.h"
#include "pages/pagecell.h"
#include "pages/pagecontroller.h"
#include "pages/statusroute.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <cmath>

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

template <typename F> void TzarvoListPage::forEachCell(F&& op)
{
    const quint64 gen = generation_;
    const QList<TzarvoBaseCell*> snapshot = cells;
    for (TzarvoBaseCell* c : snapshot) {
        if (generation_ != gen)
            return;
        op(c);
    }
}

TzarvoListPage::TzarvoListPage(QObject* AOwner, TzarvoPageComponent* pci)
    : QScrollArea(nullptr)
{
    zOwner = AOwner;
    pc = pci;
    if (pc) {
        pc->setGrouping();
        pageIconColor = pc->pageIconColor();
    }
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    content_ = new QWidget;
    content_->setAttribute(Qt::WA_NoSystemBackground);
    setWidget(content_);
    viewport()->setAutoFillBackground(false);

    BGfill = new TzRectangle(content_);
    BGfill->setFill(0xff000000);
    BGimage = new TzImage(content_);
    BGimage->lower();
    BGfill->lower();

    RebuildPage();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onScroll(); });
    doLayout(nullptr);
    // The scroll bars stay hidden: a finger or a held button scrolls the list.
    TDragScroll::enable(this);

    QPointer<TzarvoListPage> self(this);
    delayedtask = RunDelayed(300, [self] {
        if (self)
            self->delayedInit();
    });
}

TzarvoListPage::~TzarvoListPage()
{
    CancelDelayed(delayedtask);
    delayedtask = {};
    setUpdatesEnabled(false);
    delete BGfill;
    BGfill = nullptr;
    delete BGimage;
    BGimage = nullptr;
    BGbitmap = QImage();
    freeCells();
}

void TzarvoListPage::freeCells()
{
    ++generation_;
    const QList<TzarvoBaseCell*> old = std::exchange(cells, {});
    for (auto it = old.rbegin(); it != old.rend(); ++it) {
        (*it)->RemoveFromSenders();
        // Deleting takes the cell off the page; a separate setParent(nullptr) would walk the
        // whole window's focus chain and restyle the cell, once per cell.
        delete *it;
    }
}

void TzarvoListPage::delayedInit()
{
    dodi = true;
    delayedtask = {};
    placeCells();
    MarkScrollTime();
    verticalScrollBar()->setValue(0);
    doLayout(nullptr);
    update();
    iconsVisibilityUpdate();
    // A page rebuilt in place goes back to where its user had scrolled it.
    if (const std::optional<int> wanted = std::exchange(wantedScroll_, std::nullopt))
        verticalScrollBar()->setValue(*wanted);
}

int TzarvoListPage::scrollPlace() const
{
    return wantedScroll_ ? *wantedScroll_ : verticalScrollBar()->value();
}

void TzarvoListPage::setScrollPlace(int y)
{
    if (!dodi)
        wantedScroll_ = y;
    verticalScrollBar()->setValue(y);
}

void TzarvoListPage::onScroll()
{
    MarkScrollTime();
    doLayout(nullptr);
    viewport()->update();
}

std::unique_ptr<TzarvoBaseCell> TzarvoListPage::createCell(TzarvoPageComponent* component, bool prevHasShadow)
{
    return CreateCellFor(this, component, prevHasShadow, pageIconColor);
}

void TzarvoListPage::addCell(std::unique_ptr<TzarvoBaseCell> made, bool separatorColour)
{
    made->setParent(content_);
    TzarvoBaseCell* cell = made.release(); // the content widget's child from here
    cell->resize(content_->width(), cell->height());
    ShowWithParent(cell);
    cells.append(cell);
    if (separatorColour)
        cell->setSPColor(FspColor);
}

void TzarvoListPage::RebuildPage()
{
    BatchUpdate batch(this, batch_);
    freeCells();
    if (!pc) {
        placeCells();
        return;
    }
    if (pc->componentType() == QLatin1String("emptystartup")) {
        addCell(createCell(pc, false), true);
        placeCells();
        return;
    }
    if (getDesignType() == 1) {
        auto spacer = std::make_unique<TzarvoBaseCell>(this, pc);
        spacer->prevHasShadow = false;
        spacer->isTopSpacer = true;
        spacer->doLayout(nullptr);
        addCell(std::move(spacer), false);
    }
    for (int s = 0; s < pc->getNumberOfSections(); ++s) {
        TzarvoPageComponent* section = pc->getSection(s);
        if (!section)
            continue;
        const TzarvoPageComponent* prev = nullptr;
        for (TzarvoPageComponent* node : SectionCells(section)) {
            const bool prevShadow = prev && prev->hasBottomShadowMargin();
            addCell(createCell(node, prevShadow), true);
            prev = node;
        }
    }
    placeCells();
}

void TzarvoListPage::placeCells()
{
    const int w = viewport()->width();
    std::vector<TStackedRow> rows;
    rows.reserve(size_t(cells.size()));
    for (const TzarvoBaseCell* c : std::as_const(cells))
        rows.push_back({IsShownWithParent(c), c->height(), int(std::lround(c->bottomGap()))});
    const auto [ys, total] = StackRows(rows);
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
    const quint64 gen = generation_;
    const QList<TzarvoBaseCell*> snapshot = cells;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if (generation_ != gen)
            return;
        TzarvoBaseCell* c = *it;
        c->setVisible(!c->pagecomponent || c->pagecomponent->isVisible());
        c->updategrouping();
        c->doLayout(nullptr);
    }
    placeCells();
}

void TzarvoListPage::SetfgColor(TAlphaColor c)
{
    FfgColor = c;
    forEachCell([c](TzarvoBaseCell* cell) { cell->setFGColor(c); });
}

void TzarvoListPage::SetbgColor(TAlphaColor c)
{
    BatchUpdate batch(this, batch_);
    if (getDesignType() == 1) {
        const TAlphaColor card = designCardColor();
        forEachCell([card](TzarvoBaseCell* cell) { cell->setBGColor(card); });
        FbgColor = designPageColor();
    } else {
        forEachCell([c](TzarvoBaseCell* cell) { cell->setBGColor(c); });
        FbgColor = c;
    }
    if (BGfill)
        BGfill->setFill(FbgColor);
}

void TzarvoListPage::SetspColor(TAlphaColor c)
{
    BatchUpdate batch(this, batch_);
    FspColor = c;
    forEachCell([c](TzarvoBaseCell* cell) { cell->setSPColor(c); });
}

void TzarvoListPage::doLayout(QObject* Sender)
{
    doLayoutE(Sender, false);
}

void TzarvoListPage::doLayoutFR()
{
    doLayoutE(nullptr, true);
}

void TzarvoListPage::doLayoutFR2()
{
    doLayoutE(nullptr, false);
}

void TzarvoListPage::doLayoutE(QObject* Sender, bool forceRepaint)
{
    if (!isVis())
        return;
    forEachCell([&](TzarvoBaseCell* cell) {
        if (forceRepaint)
            cell->update();
        cell->doLayout(Sender);
    });
    placeCells();
    const QSize page = viewport()->size();
    const auto* controller = qobject_cast<TzarvoPageController*>(zOwner);
    const bool sliding = controller && controller->animating;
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
    if (forceRepaint) {
        viewport()->update();
        return;
    }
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

void TzarvoListPage::GotoPage(TzarvoPageComponent* pagecomponent)
{
    if (!pagecomponent)
        return;
    auto* controller = qobject_cast<TzarvoPageController*>(zOwner);
    if (!controller)
        return;
    if (TzarvoPageComponent* target = NavigationTarget(pagecomponent, controller->rootComponent()))
        controller->gotoPage(target);
}

void TzarvoListPage::GoneToPage(TzarvoPageComponent* pagecomponent)
{
    if (getDesignType() != 1)
        return;
    forEachCell([pagecomponent](TzarvoBaseCell* cell) {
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

bool TzarvoListPage::Confirm(QObject* Sender, const QString& msg)
{
    QPointer<QObject> controller = zOwner;
    auto* c = qobject_cast<TzarvoPageController*>(zOwner);
    if (!c)
        return false;
    const bool yes = c->Confirm(Sender, msg);
    return yes && controller;
}

void TzarvoListPage::setBGimage(const QImage& bmp, int mode)
{
    BGbitmap = QImage();
    if (getDesignType() == 1) {
        if (BGimage)
            BGimage->setBitmap(QImage());
        return;
    }
    BGbitmap = bmp;
    bgImageMode = mode;
    if (!BGimage)
        return;
    BGimage->setBitmap(bmp);
    BGimage->setMode(BackgroundImageMode(mode).value_or(TImageMode::Fit));
}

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

void TzarvoListPage::processStatusData(const TStatusBlock& S)
{
    const std::vector<TStatusLine>& lines = S.lines();
    const quint64 gen = generation_;
    const QList<TzarvoBaseCell*> snapshot = cells;
    for (const TStatusLine& l : lines) {
        if (generation_ != gen)
            return;
        if (l.kind == TStatusKind::S) {
            if (pc)
                pc->processStatusString(l.id, l.value, l.type, 15);
            for (TzarvoBaseCell* c : snapshot) {
                if (generation_ != gen)
                    return;
                c->processStatusString(l.id, l.value, l.type);
            }
        } else {
            for (TzarvoBaseCell* c : snapshot) {
                if (generation_ != gen)
                    return;
                c->processGroupString(l.id, l.value, l.type);
            }
        }
    }
}

void TzarvoListPage::RefreshValues(QObject*)
{
    if (pc)
        pc->refreshValuesDept(2);
    forEachCell([](TzarvoBaseCell* cell) {
        cell->RefreshValues();
        // Cameras reconnect on every poll.
        if (cell->factoryEntry.cls == TCellClass::Camera && cell->factoryEntry.Connect)
            cell->factoryEntry.Connect();
    });
}

void TzarvoListPage::RefreshImages()
{
    forEachCell([](TzarvoBaseCell* c) { c->RefreshImages(); });
}

void TzarvoListPage::HideWebsites()
{
    forEachCell([](TzarvoBaseCell* c) { c->HideWebsites(); });
}

void TzarvoListPage::ShowWebsites()
{
    forEachCell([](TzarvoBaseCell* c) { c->ShowWebsites(); });
}

void TzarvoListPage::pauseDemoVideo()
{
    forEachCell([](TzarvoBaseCell* c) { c->pauseDemoVideo(); });
}

void TzarvoListPage::showDemoVideo()
{
    forEachCell([](TzarvoBaseCell* c) { c->showDemoVideo(); });
}

void TzarvoListPage::willShow()
{
    forEachCell([](TzarvoBaseCell* c) { c->willShow(); });
}

void TzarvoListPage::willHide()
{
    forEachCell([](TzarvoBaseCell* c) { c->willHide(); });
}

void TzarvoListPage::didShow()
{
    QPointer<TzarvoListPage> self(this);
    forEachCell([](TzarvoBaseCell* c) { c->didShow(); });
    if (!self || !pc)
        return;
    bool ok = false;
    const int number = pc->nodeValue().trimmed().toInt(&ok);
    if (ok)
        Controller().PageOpened(number);
}

void TzarvoListPage::userActive() { }

void TzarvoListPage::removeAllSenders()
{
    forEachCell([](TzarvoBaseCell* c) { c->RemoveFromSenders(); });
}

bool TzarvoListPage::isVis()
{
    if (isHidden() || !parentWidget())
        return false;
    auto* controller = qobject_cast<TzarvoPageController*>(parentWidget());
    return controller && controller->isVis();
}

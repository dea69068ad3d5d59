/*
 * Shows a photo with one icon per node on top, feeds the icons status and polled values, and turns
 * taps into actions of a cell made for the tapped node. RebuildPage makes the icons, the route
 * index over them and the bus subscription in that order; freeIcons takes them down again. At most
 * one cell is held: in the strip at the bottom when its kind has a pop-up, hidden otherwise, and
 * dropped after a spell without user activity. Much of what is called here can come back and
 * rebuild or delete the page, so such calls are followed by a check of a guarded pointer before
 * members are touched again.
 */
#include "pages/photopage.h"

#include "base/localimages.h"
#include "base/modulestate.h"
#include "controller/frontdoor.h"
#include "model/pagecomponent.h"
#include "pages/basecell.h"
#include "pages/design.h"
#include "pages/dock.h"
#include "pages/layout.h"
#include "pages/pagecontroller.h"
#include "pages/photopopup.h"
#include "pages/photoroute.h"
#include "pages/photoviews.h"
#include "pages/roundedimage.h"
#include "pages/zwidgets.h"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QResizeEvent>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Milliseconds without user activity after which Tick drops the current cell, shown or hidden.
constexpr qint64 kIdleCloseMs = 10000;

} // namespace

QWidget* MakePhotoPage(const TzarvoPageKit& kit, TzarvoPageController* owner, TzarvoPageComponent* pc)
{
    return new TzarvoPhotoPage(kit, owner, pc);
}

TzarvoPhotoPage::TzarvoPhotoPage(const TzarvoPageKit& kit, QObject* AOwner, TzarvoPageComponent* pci)
    // Made inside its owner, as the list page is, so its icons are styled once.
    : TzTapTarget(qobject_cast<QWidget*>(AOwner))
    // An unknown wrap number keeps the mode the picture had.
    , TzarvoPageBase(kit, this, AOwner, pci, std::nullopt)
{
    // Sized first, since the rect(), width() and height() calls below place the children from it.
    if (QWidget* owner = parentWidget())
        resize(owner->size());
    setAttribute(Qt::WA_NoSystemBackground);
    if (pc)
        options = PhotoPageOptionsFor(*pc, kit.session.demoMode() != 0);
    preferFS = options.preferFS;
    bordertype = options.bordertype;

    makeBackground(this);
    BGfill->setGeometry(rect());
    BGimage->setGeometry(rect());
    // Without an image cache, or while it has no such image, FGbitmap stays null; RefreshImages
    // then tries again.
    if (options.fgImageID) {
        if (const TLocalImages* cache = kit.pictures.images)
            FGbitmap = cache->getImage(*options.fgImageID, 0);
    }
    FGimage = new TRoundedImage(this);
    FGimage->setGeometry(rect());
    if (!FGbitmap.isNull())
        FGimage->setBitmap(FGbitmap);
    if (bordertype == 2 && kit.theme.designOne()) {
        const int scheme = kit.theme.colorScheme();
        FGimage->setRadius(scheme == 5 || scheme == 6 ? 3 : 21);
        auto* shadow = new QGraphicsDropShadowEffect(FGimage);
        shadow->setColor(QColor::fromRgba(kit.theme.photoShadowColor()));
        shadow->setBlurRadius(0.4 * 30);
        // A shift of 3 along the diagonal: 3 * 0.7071 is about 2.12 to the right and 2.12 down.
        shadow->setOffset(3 * M_SQRT1_2, 3 * M_SQRT1_2);
        // The widget takes ownership of the effect, so deleting FGimage deletes the shadow too.
        FGimage->setGraphicsEffect(shadow);
    }

    // The strip's container does not exist yet; closePopup and RebuildPage test for that and skip
    // it.
    RebuildPage();

    container = new TzRectangle(this);
    container->setFill(0);
    container->setHitTest(true);
    container->setGeometry(0, height(), width(), 0);

    for (TzTapTarget* t : {static_cast<TzTapTarget*>(BGfill), static_cast<TzTapTarget*>(BGimage)}) {
        t->setHitTest(true);
        t->onClick = [this] { bgClick(); };
    }
    FGimage->setHitTest(true);
    FGimage->onClick = [this] { bgClick(); };
    setHitTest(true);
    onClick = [this] { bgClick(); };
    // The filter sees a press before the widget does, so a press close to an icon can be taken
    // away from the background clicks set above.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(BGfill),
             static_cast<QWidget*>(BGimage), static_cast<QWidget*>(FGimage)})
        w->installEventFilter(this);
    // Each lower() puts its widget at the very bottom, so the order matters: the fill ends up
    // below the image.
    BGimage->lower();
    BGfill->lower();

    doLayout(this);
    QPointer<TzarvoPhotoPage> self(this);
    // doLayoutFR runs at 0.8 s and again at 1.3 s. The handles are kept so that the destructor can
    // cancel both.
    settle1_ = RunDelayed(800, [self] {
        if (self)
            self->doLayoutFR();
    });
    settle2_ = RunDelayed(1300, [self] {
        if (self)
            self->doLayoutFR();
    });
    // Tick measures idle time from here, so it needs a valid time before the timer starts.
    lastUserActive = clock();
    ticktimer.setInterval(250);
    connect(&ticktimer, &TzTimer::timeout, this, [this] { Tick(); });
    ticktimer.start();
}

TzarvoPhotoPage::~TzarvoPhotoPage()
{
    // The timer and the delayed tasks stop first, so that none of them runs on a page that is half
    // taken down.
    ticktimer.stop();
    CancelDelayed(delayedtask);
    CancelDelayed(settle1_);
    CancelDelayed(settle2_);
    // A player opened from here cannot be closed through its page any more.
    endSonosFS();
    // No painting while the children go away one by one.
    setUpdatesEnabled(false);
    freeCell();
    freeBackground();
    delete FGimage;
    FGimage = nullptr;
    FGbitmap = QImage();
    freeIcons();
}

// --- helpers ---

TzarvoLayout* TzarvoPhotoPage::layout() const
{
    // The layout around this page comes first; the session's current one is the fallback. Callers
    // must expect null when there is neither.
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* l = qobject_cast<TzarvoLayout*>(p))
            return l;
    if (IzarvoLayout* l = kit.session.currentLayout())
        return qobject_cast<TzarvoLayout*>(l->layoutObject());
    return nullptr;
}

QDateTime TzarvoPhotoPage::clock() const
{
    // The same wall clock that routeContext reads, so poll times, idle times and routing times
    // agree.
    return QDateTime::fromMSecsSinceEpoch(Clock().wallMs());
}

bool TzarvoPhotoPage::connected() const
{
    if (connectedCheck)
        return connectedCheck();
    return kit.session.linkState() == LinkState::Connected;
}

double TzarvoPhotoPage::scale() const
{
    return double(kit.session.pageScale());
}

void TzarvoPhotoPage::freeCell()
{
    // The member is cleared before the cell is deleted, so code reached from the deletion finds no
    // cell instead of a dying one. Its senders are removed while the pointer is still valid.
    TzarvoBaseCell* c = cell.data();
    cell = nullptr;
    if (!c)
        return;
    kit.values.RemoveAllSenders(c);
    delete c;
}

void TzarvoPhotoPage::freeIcons()
{
    newGeneration();
    // The subscription, the route and the sinks go before the icons: the sinks are plain pointers
    // to them, and a status line arriving during the deletion must not reach a freed icon.
    routeSub_.reset();
    route_.clear();
    sinks_.clear();
    // The list is emptied first, so anything that walks it during the deletion sees no icons. They
    // are deleted last made first.
    const QList<TzarvoPhotoIcon*> old = std::exchange(icons, {});
    for (auto it = old.rbegin(); it != old.rend(); ++it) {
        kit.values.RemoveAllSenders(*it);
        delete *it;
    }
}

TPhotoStripIn TzarvoPhotoPage::stripIn(const QString& cType) const
{
    TPhotoStripIn in;
    in.kind = kit.parts.kinds.photo(cType).strip;
    in.designType = kit.theme.designType();
    in.GSF = scale();
    in.pageW = width();
    in.pageH = height();
    // These flags come from the node of the current cell, not from cType; without a cell they keep
    // their defaults.
    TzarvoPageComponent* node = cell ? cell->pagecomponent : nullptr;
    if (node) {
        in.colorTempID = !node->getExtraValue(QStringLiteral("colorTempID")).isEmpty();
        in.posID = !node->getExtraValue(QStringLiteral("posID")).isEmpty();
        in.fanButton = node->getExtraValue(QStringLiteral("FANbutton")) == QLatin1String("1");
    }
    // Zero stands for a page without a background colour of its own.
    in.pageBg = pc && pc->hasBgColor() ? pc->backgroundColor() : 0;
    return in;
}

void TzarvoPhotoPage::placeStrip(double h)
{
    if (!container)
        return;
    const QString type = cell && cell->pagecomponent ? cell->pagecomponent->componentType() : QString();
    TPhotoStripIn in = stripIn(type);
    // A player strip that lies aligned at the bottom is laid out again by the standard rule; one
    // placed by hand keeps the player's rule. showPopup stores which of the two it is.
    if (stripAligned_ && in.kind == TPhotoStripKind::Player)
        in.kind = TPhotoStripKind::Standard;
    const TPhotoStrip s = PhotoStripRelayout(in, h);
    container->setGeometry(DockPixels(QRectF(s.x, s.y, s.width, s.height)));
    // The parent tells a shown cell from a hidden one: a hidden cell is a child of the page and is
    // left alone. The shown cell takes the strip's width and keeps its own height.
    if (cell && cell->parentWidget() == container)
        cell->setGeometry(0, 0, container->width(), cell->height());
}

void TzarvoPhotoPage::repaintLater()
{
    // Calls less than 300 ms apart cancel each other, so a burst ends in one repaint, 300 ms after
    // the last call.
    CancelDelayed(delayedtask);
    QPointer<TzarvoPhotoPage> self(this);
    delayedtask = RunDelayed(300, [self] {
        if (!self)
            return;
        self->delayedtask = {};
        self->update();
    });
}

TPhotoRouteContext TzarvoPhotoPage::routeContext() const
{
    // Reading the local time is dear, and a block's lines arrive within a few milliseconds.
    const qint64 ms = Clock().wallMs();
    // The converted time is kept for one millisecond value: ten lines read at the same wallMs()
    // convert it once.
    if (!timeAt_ || timeAt_->first != ms)
        timeAt_.emplace(ms, PhotoRouteContextAt(QDateTime::fromMSecsSinceEpoch(ms)));
    // The time fields are copied from the kept context; connection and player are asked anew, as
    // they can change within the same millisecond.
    TPhotoRouteContext ctx;
    ctx.now = timeAt_->second.now;
    ctx.nowDays = timeAt_->second.nowDays;
    ctx.connected = connected();
    if (sfv_ && sfvWidget_) {
        IzarvoFullScreenPlayer* player = sfv_;
        QPointer<QWidget> w = sfvWidget_;
        // The context can outlast the player, since a block's context is kept. The player is a
        // plain pointer, so its guarded widget decides whether it may still be called.
        ctx.playerJson = [player, w](const QString& json) {
            if (w)
                player->processJson(json);
        };
    }
    ctx.getPWRjson = [](TzarvoPageComponent* node, quint64 sid) { node->readEnergyJson(qint64(sid)); };
    return ctx;
}

// --- icons and the pop-up ---

std::unique_ptr<TzarvoBaseCell> TzarvoPhotoPage::createPopupCell(TzarvoPageComponent* node)
{
    return CreatePopupCellFor(kit, this, node, FfgColor, pageIconColor);
}

// The first tap on an icon replaces the current cell by one for its node; another tap on the same
// icon reuses that cell and goes straight to the action. Where no cell is made, the tap ends after
// closing the old one or opening the player.
void TzarvoPhotoPage::onIconClick(TzarvoPhotoIcon* pi, bool longPress)
{
    QPointer<TzarvoPhotoPage> self(this);
    userActive();
    TzarvoPageComponent* node = pi ? pi->pc : nullptr;
    const bool d1 = kit.theme.designOne();
    const bool same = cell && node && cell->pagecomponent == node;
    if (!same) {
        closePopup();
        if (node) {
            node->setInPhotoPage(true);
            bool acts = true;
            // An energy overview makes no cell: a tap on it just closes what was open.
            if (pi->traits.view == TPhotoViewKind::PWROverview) {
                acts = false;
            } else if (pi->traits.player && !d1) {
                acts = false;
                if (pi->traits.view != TPhotoViewKind::SonosCompact)
                    openPlayer(node);
            }
            if (acts && self) {
                // The cell stands alone, so it is both the first and the last of its group. This
                // is set before the cell is built.
                node->setTopOfGroup(true);
                node->setBottomOfGroup(true);
                std::unique_ptr<TzarvoBaseCell> made = createPopupCell(node);
                // No cell comes back for a node whose recipe is nothing.
                if (made)
                    made->setParent(this);
                cell = made.release(); // the page's child from here
                stripAligned_ = true;
                if (cell && pi->traits.popup)
                    showPopup(node);
                else if (cell)
                    cell->hide();
            }
        }
    }
    // showPopup may select the cell, and that may end the page or the cell.
    if (!self || !cell)
        return;
    TzarvoBaseCell* c = cell.data();
    // A long press does not fall through to SelectCell; for a kind without a long action it does
    // nothing more.
    if (longPress) {
        if (pi && pi->traits.longPress)
            if (auto* lc = dynamic_cast<IzarvoLongClickCell*>(c))
                lc->longClickAction();
    } else if (pi && !pi->traits.noswitchonoff) {
        c->SelectCell(nullptr);
    }
}

void TzarvoPhotoPage::showPopup(TzarvoPageComponent* node)
{
    QPointer<TzarvoPhotoPage> self(this);
    QPointer<TzarvoBaseCell> c = cell;
    const bool d1 = kit.theme.designOne();
    // From here placeStrip treats the cell as shown and resizes it with the strip.
    c->setParent(container);
    c->setSPColor(0);
    c->selectanimation = false;
    // Outside design one the page's own text colour is used, or opaque black when it has none.
    c->setFGColor(d1 ? kit.theme.textColor() : (pc && pc->hasFgColor() ? pc->foregroundColor() : 0xFF000000));
    c->setGeometry(0, 0, width(), c->height());
    c->doLayout(nullptr);
    c->show();
    const TPhotoStripIn in = stripIn(node->componentType());
    const TPhotoStrip s = PhotoStripFor(in);
    // Selecting runs the cell's action, which may rebuild or delete the page; nothing below may
    // run on a freed cell.
    if (s.selectNow) {
        c->SelectCell(nullptr);
        if (!self || !c)
            return;
    }
    container->setFill(s.fill);
    container->raise();
    if (in.kind == TPhotoStripKind::Thermostat && !d1)
        userActive();
    if (s.updateValueText)
        if (auto* v = dynamic_cast<IzarvoValueTextCell*>(c.data()))
            v->UpdateValueText();
    if (!self || !c)
        return;
    // Kept for later layouts: placeStrip uses it to choose the rule for a player strip.
    stripAligned_ = s.aligned;
    if (s.bottomShadowMargin)
        node->setBottomShadowMargin(true);
    container->setGeometry(DockPixels(QRectF(s.x, s.y, s.width, s.height)));
    // The cell was laid out at page width above; the strip may be narrower, so it gets the final
    // width here and a second layout where the strip asks for one.
    c->setGeometry(0, 0, container->width(), c->height());
    if (s.layoutAgain)
        c->doLayout(nullptr);
    repaintLater();
}

void TzarvoPhotoPage::openPlayer(TzarvoPageComponent* node)
{
    if (!kit.parts.makeFullScreenPlayer)
        return;
    TzarvoLayout* l = layout();
    QWidget* top = l ? l->getTopFrame() : nullptr;
    if (!top)
        return;
    // sfv_ holds one player, so one that is still open is ended before the next is made.
    endSonosFS();
    QPointer<TzarvoPhotoPage> self(this);
    TFullScreenPlayerRequest r;
    r.photopage = this;
    r.UDN = node->getExtraValue(QStringLiteral("udn"), true);
    // The callbacks hold a guarded pointer because the player is freed with a delay and can
    // outlive the page.
    r.endSonosFS = [self] {
        if (self)
            self->endSonosFS();
    };
    r.userActive = [self] {
        if (self)
            self->userActive();
    };
    r.RefreshValues = [self] {
        if (!self)
            return;
        // The controller refreshes when there is one; a page without a controller refreshes
        // itself.
        if (TzarvoPageController* c = self->controller())
            c->RefreshValues(nullptr);
        else
            self->RefreshValues(nullptr);
    };
    IzarvoFullScreenPlayer* p = kit.parts.makeFullScreenPlayer(kit, r, top);
    if (!self)
        return;
    // Nothing was made to fill the top frame, so it is hidden again.
    if (!p || !p->playerWidget()) {
        l->hideTopFrame();
        return;
    }
    // Kept, so that the player can be closed and gets the status of its player.
    sfv_ = p;
    sfvWidget_ = p->playerWidget();
    sfvWidget_->show();
}

IzarvoFullScreenPlayer* TzarvoPhotoPage::sfv() const
{
    // sfv_ is a plain pointer and stays set when the widget is deleted elsewhere; the guarded
    // widget pointer tells whether it still counts.
    return sfvWidget_ ? sfv_ : nullptr;
}

void TzarvoPhotoPage::endSonosFS()
{
    // Read before the members are cleared. Clearing them first makes a nested call, for example
    // from the player's own callback, return at once.
    const bool open = sfv_ != nullptr;
    QPointer<QWidget> w = sfvWidget_;
    sfv_ = nullptr;
    sfvWidget_ = nullptr;
    if (!open)
        return;
    if (w) {
        // The widget is hidden and detached now but freed later, as this may run inside a call
        // made by the player itself.
        w->hide();
        w->setParent(nullptr);
        FreeSonosViewDelayed(w);
    }
    // Also done when the widget is already gone, or an empty top frame would stay over the page.
    if (TzarvoLayout* l = layout())
        l->hideTopFrame();
}

void TzarvoPhotoPage::closePopup()
{
    freeCell();
    stripAligned_ = true;
    if (!container)
        return;
    // The strip is kept and folded away: no fill, no height, at the bottom edge.
    container->setFill(0);
    container->setGeometry(0, height(), width(), 0);
}

bool TzarvoPhotoPage::eventFilter(QObject* watched, QEvent* e)
{
    const auto type = e->type();
    if (type == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        auto* w = qobject_cast<QWidget*>(watched);
        if (m->button() != Qt::LeftButton || !w)
            return false;
        // Presses arrive in the coordinates of the photo, the background or the page; the icon
        // rectangles are compared in those of the page.
        const QPointF at = w->mapTo(this, m->position().toPoint());
        std::vector<QRectF> rects;
        std::vector<TzarvoPhotoIcon*> shown;
        // Both lists grow together, so an index into rects is one into shown, not into icons. With
        // icons A (hidden), B and C, index 1 means C.
        for (TzarvoPhotoIcon* i : icons)
            if (i->isVisible()) {
                shown.push_back(i);
                rects.push_back(i->iconRect());
            }
        const std::optional<int> near = PhotoIconNearTap(rects, at);
        if (!near)
            return false;
        nearIcon_ = shown[size_t(*near)];
        nearIcon_->pressFromPage();
        // The press is used up here, so the background does not close the pop-up.
        return true;
    }
    // The release goes to the icon that got the press, wherever the pointer is now. If that icon
    // was deleted meanwhile, nearIcon_ is null and the release passes on as usual.
    if (type == QEvent::MouseButtonRelease && nearIcon_) {
        // The icon's tap may rebuild the page: the pointer is cleared first.
        QPointer<TzarvoPhotoIcon> icon = std::exchange(nearIcon_, nullptr);
        icon->releaseFromPage();
        return true;
    }
    return false;
}

void TzarvoPhotoPage::bgClick()
{
    closePopup();
}

void TzarvoPhotoPage::Tick()
{
    if (!cell)
        return;
    // At exactly 10000 ms the cell stays: with ticks at 10000 and 10250 ms after the last
    // activity, it goes at the second.
    if (lastUserActive.msecsTo(clock()) > kIdleCloseMs)
        closePopup();
}

// --- status and polls ---

void TzarvoPhotoPage::subscribeStatus()
{
    routeSub_.reset();
    // A rebuilt page starts with a fresh context, even within the same block.
    blockContext_.reset();
    TStatusBus* bus = kit.session.statusBus();
    conditions_.subscribe(bus, pc, TStatusChannel::Photo);
    if (!bus)
        return;
    std::vector<TStatusKey> keys;
    // A route that takes every id needs a single key; otherwise there is one key per id.
    if (route_.takesEveryId()) {
        keys.push_back({TStatusChannel::Photo, QString(), true});
    } else {
        const QList<QString> ids = route_.ids();
        keys.reserve(size_t(ids.size()));
        for (const QString& id : ids)
            keys.push_back({TStatusChannel::Photo, id, false});
    }
    // The bus calls the handler, so it is there to ask.
    routeSub_ = bus->subscribe(
        keys, [this, bus](TStatusChannel, const QString& id, const QString& value, const QString&) {
            // Routing a line can rebuild the page and with it route_; the guard then ends the loop
            // before the next tag.
            const TPageGuard standing = guard();
            const std::shared_ptr<const TPhotoRouteContext> ctx = blockContext(bus->blockNumber());
            // A pushed line is not the answer to a particular read, so it is offered under each of
            // the tags 0, 1 and 2. Replies to reads carry their own tag and come through
            // processStatusString.
            for (int tag = 0; tag <= 2 && standing; ++tag)
                route_.route(id, value, tag, *ctx);
        });
}

std::shared_ptr<const TPhotoRouteContext> TzarvoPhotoPage::blockContext(std::uint64_t block)
{
    // The number alone does not suffice: contextBlock_ keeps its old value after subscribeStatus
    // has dropped the context.
    if (!blockContext_ || contextBlock_ != block) {
        blockContext_ = std::make_shared<const TPhotoRouteContext>(routeContext());
        contextBlock_ = block;
    }
    return blockContext_;
}

void TzarvoPhotoPage::processStatusString(const QString& id, const QString& value, int tag)
{
    // A reply belongs to no block, so it gets a context of its own.
    route_.route(id, value, tag, routeContext());
}

void TzarvoPhotoPage::RefreshValues(QObject*)
{
    QPointer<TzarvoPhotoPage> self(this);
    if (pc)
        pc->refreshValuesDept(2);
    // One time for the whole round, so all icons are polled against the same moment.
    const QDateTime t = clock();
    const bool allPolled = forEachWhileStanding(icons, [this, &t](TzarvoPhotoIcon* icon) {
        TzarvoPageComponent* node = icon->pc;
        if (!node)
            return;
        IzarvoPhotoView* v = icon->view();
        const TPhotoPoll p = PhotoIconPoll(icon->routeInfo(), *node, t,
            v && icon->traits.view == TPhotoViewKind::Weather, v ? v->lastCurrent() : 0);
        // The page is the sender, not the icon: replies come back to processStatusString with the
        // tag and are routed like pushed values.
        for (const TPhotoRead& r : p.reads)
            kit.values.getValueForGroup(r.id, this, r.tag);
        if (p.fetchPWR) {
            node->setCurrentFValue(DateTimeToDays(t));
            node->readEnergyJson(qint64(p.sid));
        }
    });
    // The cell is refreshed last, and not when the round was cut short because the page was
    // rebuilt or deleted.
    if (allPolled && self && cell)
        cell->RefreshValues();
}

// --- page interface ---

void TzarvoPhotoPage::SetbgColor(TAlphaColor c)
{
    // Design one ignores the colour passed in. Icons see the result through pageBgColor.
    FbgColor = kit.theme.designOne() ? kit.theme.photoPageColor() : c;
    if (BGfill)
        BGfill->setFill(FbgColor);
}

void TzarvoPhotoPage::iconsVisibilityUpdate()
{
    // An icon without a node is shown.
    for (TzarvoPhotoIcon* icon : std::as_const(icons))
        icon->setVisible(!icon->pc || icon->pc->isVisible());
}

void TzarvoPhotoPage::RebuildPage()
{
    // One paint at the end of the rebuild.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    if (pc)
        pc->fillColors();
    freeIcons();
    if (pc) {
        // Both sizes are read again, so that a changed option takes effect with the new icons.
        options.poss = PhotoPageSizeOption(pc->getExtraValue(QStringLiteral("poss"), true));
        options.fontsize = PhotoPageSizeOption(pc->getExtraValue(QStringLiteral("fontsize"), true));
        forEachSection([this](const QList<TzarvoPageComponent*>& nodes) {
            for (TzarvoPageComponent* node : nodes) {
                auto* icon = new TzarvoPhotoIcon(kit, this, this, node, options.poss, options.fontsize, pc);
                icons.append(icon);
                sinks_.append(icon);
            }
        });
    }
    // The index needs the complete list of sinks, and subscribeStatus asks the index for its ids,
    // so this order must stay.
    route_.build(sinks_);
    subscribeStatus();
    closePopup();
    iconsVisibilityUpdate();
    if (container)
        container->raise();
    // The former state is restored, not simply true, so a caller that had switched painting off
    // keeps it off.
    setUpdatesEnabled(updates);
}

void TzarvoPhotoPage::doLayoutE(QObject*, bool forceRepaint)
{
    if (!isVis())
        return;
    const double pw = width();
    const double ph = height();
    // Everything on the photo is placed from this frame, so it is computed before the icons are
    // touched.
    frame_ = PhotoFrameFor(pw, ph, bordertype, scale(), QSizeF(FGbitmap.size()));
    if (FGimage)
        FGimage->setGeometry(DockPixels(QRectF(frame_.x0, frame_.y0, frame_.w, frame_.h)));
    for (TzarvoPhotoIcon* icon : std::as_const(icons)) {
        // The icon gets the frame's width before it is placed and laid out.
        icon->lenX = frame_.w;
        icon->placeAt(PhotoIconRect(icon->geometry(), frame_));
        icon->doLayout();
        if (!icon->traits.istext && !icon->traits.isicon)
            icon->raise();
    }
    // Views lie below texts, texts below icons.
    for (TzarvoPhotoIcon* icon : std::as_const(icons))
        if (icon->traits.istext)
            icon->raise();
    for (TzarvoPhotoIcon* icon : std::as_const(icons))
        if (icon->traits.isicon)
            icon->raise();
    if (container) {
        // The strip keeps its height when the page changes size. It is raised after the icons,
        // because each raise() above put an icon on top.
        placeStrip(container->height());
        container->raise();
    }
    const TzarvoPageController* c = controller();
    const bool sliding = c && c->animating;
    for (QWidget* w : {static_cast<QWidget*>(BGfill), static_cast<QWidget*>(BGimage)}) {
        if (!w)
            continue;
        w->resize(int(pw), int(ph));
        // While the controller slides pages, the horizontal position is left as it is; otherwise
        // it returns to 0.
        if (!sliding)
            w->move(0, w->y());
    }
    // A forced repaint ends here, with the background image at full page size and not fitted by
    // its mode.
    if (forceRepaint) {
        update();
        return;
    }
    if (BGimage && !BGimage->bitmap().isNull()) {
        const QImage& b = BGimage->bitmap();
        const QRectF r
            = PhotoBackgroundRect(bgImageMode, pw, ph, b.width(), b.height(), QRectF(BGimage->geometry()));
        BGimage->setGeometry(DockPixels(r));
    }
}

void TzarvoPhotoPage::RefreshImages()
{
    // A photo already loaded is kept; the cache is asked again just for a missing one. Of the
    // options read here, the image id alone is taken over.
    if (FGbitmap.isNull() && pc) {
        options.fgImageID = PhotoPageOptionsFor(*pc, false).fgImageID;
        const TLocalImages* cache = kit.pictures.images;
        if (options.fgImageID && cache)
            FGbitmap = cache->getImage(*options.fgImageID, 0);
        if (FGimage)
            FGimage->setBitmap(FGbitmap);
    }
    RebuildPage();
}

void TzarvoPhotoPage::tellChildren(TChildCall call, TAlphaColor)
{
    // Icons draw in the colours they ask the page for, and hold no demo video.
    forEachWhileStanding(icons, [this, call](TzarvoPhotoIcon* icon) {
        switch (call) {
        case TChildCall::HideWebsites:
            icon->HideWebsites();
            break;
        case TChildCall::ShowWebsites:
            icon->ShowWebsites();
            break;
        case TChildCall::WillHide:
            icon->willHide();
            break;
        case TChildCall::LeaveSenders:
            // This covers reads registered under the icon. Those the page makes for its icons go
            // in removeAllSenders.
            kit.values.RemoveAllSenders(icon);
            break;
        case TChildCall::FgColor:
        case TChildCall::SpColor:
        case TChildCall::PauseDemoVideo:
        case TChildCall::ShowDemoVideo:
        case TChildCall::WillShow:
        case TChildCall::DidShow:
            break;
        }
    });
}

void TzarvoPhotoPage::willHide()
{
    QPointer<TzarvoPhotoPage> self(this);
    HideWebsites();
    // A page that did not ask for the full view leaves the controller's setting alone.
    if (preferFS)
        if (TzarvoPageController* c = controller())
            c->setPreferFullView(false);
    if (self)
        TzarvoPageBase::willHide();
}

void TzarvoPhotoPage::didShow()
{
    QPointer<TzarvoPhotoPage> self(this);
    // Set in both cases: a page that does not want the full view clears a wish left by another
    // page.
    if (TzarvoPageController* c = controller())
        c->setPreferFullView(preferFS);
    if (!self)
        return;
    ShowWebsites();
    TzarvoPageBase::didShow();
}

void TzarvoPhotoPage::userActive()
{
    lastUserActive = clock();
}

void TzarvoPhotoPage::removeAllSenders()
{
    // RefreshValues registers the icons' reads under the page, so this stops their replies as
    // well.
    kit.values.RemoveAllSenders(this);
    if (cell)
        kit.values.RemoveAllSenders(cell.data());
    TzarvoPageBase::removeAllSenders();
}

void TzarvoPhotoPage::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The photo frame, the icon places and the strip all follow from the page size.
    doLayout(this);
}

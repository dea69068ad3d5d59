/*
 * Draws a music player as a cell of a list page and opens a full-screen view of the same player.
 * Status texts reach setValue, directly or through processStatusString once the id matches; there
 * they are applied to the shared state, shown by the controls, and passed on to the full-screen
 * view while it is open. The controls are built on that same state object. The view talks back
 * only through the callbacks set in setFS, and closing runs through setFS(false) whether the exit
 * button or the destructor asks for it.
 */
#include "media/sonoscell.h"

#include "base/clock.h"
#include "base/delayedtask.h"
#include "media/playercontrols.h"
#include "media/playerlayout.h"
#include "media/playerwidgets.h"
#include "media/sonosfsview.h"
#include "model/pagecomponent.h"
#include "model/theme.h"
#include "pages/flexlabel.h"
#include "pages/layout.h"

#include <cmath>

namespace {

// Finds the layout the widget sits in by climbing its parents. A widget outside any layout gets
// the session's current one, and the result is null when that is missing too, so callers must
// check it.
TzarvoLayout* layoutOf(IzarvoSession& session, const QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* l = qobject_cast<TzarvoLayout*>(p))
            return l;
    if (IzarvoLayout* l = session.currentLayout())
        return qobject_cast<TzarvoLayout*>(l->layoutObject());
    return nullptr;
}

} // namespace

TzarvoSonosCell::TzarvoSonosCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc)
    : TzarvoBaseCell(kit, AOwner, pc)
{
    state.lastManualSend = Clock().elapsedMs();
    // Held true while the code itself sets the controls, here and in setValue, and cleared when
    // the widgets match the state again.
    state.updatingstatus = true;
    // The buttons shrink with the page scale but never grow beyond their design size: a scale of
    // 0.8 gives 0.8, a scale of 1.5 gives 1.
    buttonscale = SF < 1 ? SF : 1;
    const bool d1 = DesignOne();
    if (pc)
        state.UDN = pc->getExtraValue(QStringLiteral("udn"), true);
    leftLabel->hide();
    rightLabel->hide();
    // The whole cell is controls: a tap between them selects nothing.
    if (BGfill)
        BGfill->setHitTest(false);

    if (d1) {
        if (const auto look = groupShapeLook(kit.theme, false, pc && pc->isBottomOfGroup())) {
            bgbottom = std::make_unique<TzCellCard>(this, *look);
            bgbottom->setFill(kit.theme.accentColor());
        }
    }
    midline = std::make_unique<TzCellRect>(this);

    controls = std::make_unique<TPlayerControls>(kit.values, this, state, this, true);
    controls->userActive = [this] { userActive(); };
    controls->setSliderStyle(PlayerSliderStyle(d1, kit.theme.colorScheme()));
    musicLabel = new TzFlexLabel(kit.theme, this);
    QFont f = FS;
    setDesignFontSize(f, 13 * SF);
    musicLabel->FLabelx->setLabelFont(f);
    musicLabel->centerIfFit = true;
    fsButton = new TzPlayerButton(this);
    fsButton->setPicture(QStringLiteral("sonosfullscreen"));
    fsButton->onClick = [this] { onFSButtonClick(); };

    state.shuffle = false;
    controls->updateStatus7String(QStringLiteral("-------"));
    musicLabel->setText(QString());
    state.updatingstatus = false;

    offlineView = new TzPlayerCover(this);
    if (d1)
        offlineView->setShape(
            groupShapeLook(kit.theme, pc && pc->isTopOfGroup(), pc && pc->isBottomOfGroup()));
    // Until a status says otherwise the player counts as unreachable, so a new cell starts
    // covered.
    state.online = false;
    updateColors();
    doLayout(nullptr);
    if (pc)
        setEnabledChanged(pc->isEnabled());
    else
        showCover();
}

TzarvoSonosCell::~TzarvoSonosCell()
{
    // The full-screen view is closed first, while the cell's members still exist; the controls
    // follow while the widgets they drive are still alive as children of the cell.
    setFS(false);
    controls.reset();
}

void TzarvoSonosCell::setFGColor(TAlphaColor colour)
{
    TzarvoBaseCell::setFGColor(colour);
    updateColors();
}

void TzarvoSonosCell::updateColors()
{
    // The controls are created partway through the constructor; a colour set before that is picked
    // up by the constructor's own call.
    if (!controls)
        return;
    const bool d1 = DesignOne();
    const TAlphaColor first = d1 ? kit.theme.accentColor() : FfgColor;
    const TAlphaColor second = d1 ? kit.theme.cardColor() : FfgColor;
    controls->setColours(second, first);
    fsButton->setTint(first);
    midline->setFill(HalfAlpha(second));
    // The title lies on the accent band in design one: it takes a colour that reads there.
    const TAlphaColor title = d1 ? PlayerReadableText(second, kit.theme.accentColor()) : second;
    musicLabel->FLabelx->setFontColor(title);
}

void TzarvoSonosCell::doLayout(QObject* Sender)
{
    // The resize below can lead straight back here; the flag stops that inner pass, and the outer
    // one finishes the placing.
    if (laying_)
        return;
    // Before the controls exist there is only the base cell to lay out.
    if (!controls) {
        TzarvoBaseCell::doLayout(Sender);
        return;
    }
    laying_ = true;
    const bool bottom = pagecomponent && pagecomponent->isBottomOfGroup();
    const TPlayerCellLayout l = PlayerCellLayout(width(), DesignOne(), SF, buttonscale, bottom);
    // The height follows from the width and the design, so the cell sets it itself, and only on a
    // difference.
    if (height() != l.height)
        resize(width(), l.height);
    TzarvoBaseCell::doLayout(Sender);
    innerHeight = l.height;
    if (bgbottom) {
        bgbottom->setVisible(l.band);
        bgbottom->setGeometry(l.bandRect);
    }
    controls->slider->setGeometry(l.slider);
    controls->muteButton->place(l.mute);
    fsButton->place(l.fullScreen);
    musicLabel->setGeometry(l.title);
    musicLabel->DoResize();
    midline->setGeometry(l.line);
    controls->shuffleButton->place(l.shuffle);
    controls->prevButton->place(l.prev);
    controls->playButton->place(l.play);
    controls->nextButton->place(l.next);
    controls->repeatButton->place(l.repeat);
    offlineView->setGeometry(l.cover);
    // The cover has to lie above the controls just placed, or they would show through while the
    // player is offline.
    offlineView->raise();
    laying_ = false;
}

void TzarvoSonosCell::updategrouping()
{
    TzarvoBaseCell::updategrouping();
    const bool top = pagecomponent && pagecomponent->isTopOfGroup();
    const bool bottom = pagecomponent && pagecomponent->isBottomOfGroup();
    if (bgbottom)
        bgbottom->restyle(false, bottom);
    if (DesignOne())
        offlineView->setShape(groupShapeLook(kit.theme, top, bottom));
    doLayout(nullptr);
}

void TzarvoSonosCell::setEnabledChanged(bool e)
{
    TzarvoBaseCell::setEnabledChanged(e);
    // The base class may report the enable state before the cover has been created.
    if (offlineView)
        showCover();
}

void TzarvoSonosCell::showCover()
{
    // Both conditions must hold to uncover the controls: a player that is online but disabled
    // stays covered, and so does an enabled one that is offline.
    offlineView->setVisible(!state.online || !isEnabled);
}

void TzarvoSonosCell::updateStatus7String(const QString& s)
{
    controls->updateStatus7String(s);
}

void TzarvoSonosCell::RefreshValues()
{
    TzarvoBaseCell::RefreshValues();
    if (state.UDN.isEmpty())
        return;
    // The favourites and rooms come with the extended status only: it is read until it came.
    kit.values.getValueForGroup(
        state.extStatus.isEmpty() ? PlayerExtStatusId(state.UDN) : PlayerBasStatusId(state.UDN), this, 0);
}

void TzarvoSonosCell::statusIds(TStatusIds& ids) const
{
    TzarvoBaseCell::statusIds(ids);
    // The player's id may sit anywhere in a status id.
    if (!state.UDN.isEmpty())
        ids.everyS = true;
}

void TzarvoSonosCell::processStatusString(const QString& group, const QString& value, const QString& ttype)
{
    TzarvoBaseCell::processStatusString(group, value, ttype);
    if (!isHidden() && pagecomponent && !value.isEmpty() && PlayerStatusIdMatches(group, state.UDN))
        setValue(group, QString(), value, 0);
}

void TzarvoSonosCell::setValue(const QString&, const QString&, const QString& value, int)
{
    // A hidden cell drops the value altogether, so its state stays as it was before hiding.
    if (isHidden() || !pagecomponent)
        return;
    state.updatingstatus = true;
    const TPlayerApplied a = ApplyPlayerStatus(state, TPlayerViewKind::ListCell, value, Clock().elapsedMs());
    // The full-screen view gets the text already decoded, as it gets the stored statuses when it
    // opens.
    if (a.decoded && sfv)
        sfv->processJson(*a.decoded);
    if (a.title)
        musicLabel->setText(*a.title);
    controls->showState();
    state.updatingstatus = false;
    showCover();
}

void TzarvoSonosCell::onFSButtonClick()
{
    // Reporting the activity can end in this cell being deleted, so it is checked before anything
    // else is touched.
    QPointer<TzarvoSonosCell> self(this);
    userActive();
    if (self)
        setFS(true);
}

void TzarvoSonosCell::endFullScreen()
{
    QPointer<TzarvoSonosCell> self(this);
    userActive();
    if (self)
        setFS(false);
}

// Opens or closes the full-screen view. Both directions can be repeated: closing without a view
// returns early, and opening with one keeps the one that is there.
void TzarvoSonosCell::setFS(bool fulls)
{
    if (!fulls) {
        QPointer<TSonosFSView> v = sfv;
        // Cleared before the closing starts, so a call coming back in finds nothing left to close.
        sfv = nullptr;
        if (!v)
            return;
        v->hide();
        v->setParent(nullptr);
        v->detachOpener();
        // The exit button's own click handler may still be running further up the stack, so the
        // view is only hidden, unparented and cut off from this cell here, and freed later.
        FreeSonosViewDelayed(v);
        if (fsLayout_)
            fsLayout_->hideTopFrame();
        fsLayout_ = nullptr;
        return;
    }
    if (sfv)
        return;
    // Without a layout or its top frame there is nowhere to show the view, and nothing opens.
    TzarvoLayout* l = layoutOf(kit.session, this);
    QWidget* top = l ? l->getTopFrame() : nullptr;
    if (!top)
        return;
    QPointer<TzarvoSonosCell> self(this);
    TFullScreenPlayerRequest r;
    r.UDN = state.UDN;
    // The callbacks hold a guarded pointer, because the view may still be waiting for its deletion
    // when the cell has gone.
    r.endSonosFS = [self] {
        if (self)
            self->endFullScreen();
    };
    r.userActive = [self] {
        if (self)
            self->userActive();
    };
    r.RefreshValues = [self] {
        if (self)
            self->RefreshValues();
    };
    auto* v = new TSonosFSView(kit, top);
    v->setOpener(r);
    v->cell = this;
    // Shown before the statuses are fed in below, since processJson ignores everything while the
    // view is hidden.
    v->show();
    v->doLayout();
    sfv = v;
    fsLayout_ = l;
    // The stored statuses show the favourites, the rooms and the state at once.
    for (const QString& s : {state.extStatus, state.basStatus}) {
        // An empty text means that this kind of status has not come yet.
        if (!s.isEmpty() && sfv)
            sfv->processJson(s);
    }
}

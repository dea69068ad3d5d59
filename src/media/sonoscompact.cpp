/*
 * Shows a small player with volume, mute, previous, play/pause and next, under a cover that hides
 * them while the player is offline or disabled. Each status value goes through setValue into the
 * state the controls are built on, and the controls and the cover are then refreshed from it. Taps
 * travel the other way, through userActive to the session and the page.
 */
#include "media/sonoscompact.h"

#include "base/clock.h"
#include "media/playercontrols.h"
#include "media/playerlayout.h"
#include "media/playerwidgets.h"
#include "model/pagecomponent.h"
#include "model/theme.h"
#include "pages/page.h"

#include <QPointer>

#include <cmath>

TzarvoSonosCompact::TzarvoSonosCompact(const TzarvoCellKit& kit, QWidget* parent, TzarvoPageComponent* pc)
    : QWidget(parent)
    , kit(kit)
    , pagecomponent(pc)
{
    SF = double(kit.session.pageScale());
    state.lastManualSend = Clock().elapsedMs();
    state.updatingstatus = true;
    setProperty("zstyle", QStringLiteral("panelstylenb"));
    setAttribute(Qt::WA_NoSystemBackground);
    buttonscale = SF < 1 ? SF : 1;
    designOne_ = kit.theme.designOne();
    // A new widget is still hidden, and Qt holds its resize event back until it is shown, so
    // doLayout does not run before the controls it needs exist. In design one the height scales,
    // 303 at a scale of 1.5; otherwise it is 145 at any scale.
    resize(width(), designOne_ ? int(std::lround(202 * SF)) : 145);
    if (pc)
        state.UDN = pc->getExtraValue(QStringLiteral("udn"), true);

    controls = std::make_unique<TPlayerControls>(kit.values, this, state, this, false);
    controls->userActive = [this] { userActive(); };
    controls->setSliderStyle(PlayerSliderStyle(designOne_, kit.theme.colorScheme()));
    controls->updateStatus7String(QStringLiteral("-------"));
    state.updatingstatus = false;

    offlineView = new TzPlayerCover(this);
    // The player stands alone, so its cover is shaped as top and bottom of a group at once.
    if (designOne_)
        offlineView->setShape(groupShapeLook(kit.theme, true, true));
    state.online = false;
    updateColors();
    doLayout();
    if (pc)
        setEnabledChanged(pc->isEnabled());
    else
        showCover();
}

TzarvoSonosCompact::~TzarvoSonosCompact()
{
    // Released while the child widgets the controls drive still exist.
    controls.reset();
    kit.values.RemoveAllSenders(this);
}

void TzarvoSonosCompact::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    doLayout();
}

void TzarvoSonosCompact::doLayout()
{
    const TPlayerCompactLayout l = PlayerCompactLayout(width(), designOne_, buttonscale);
    offlineView->setGeometry(rect());
    controls->slider->setGeometry(l.slider);
    controls->muteButton->place(l.mute);
    controls->prevButton->place(l.prev);
    controls->playButton->place(l.play);
    controls->nextButton->place(l.next);
    // Raised after the placing so that the cover hides the controls instead of lying beneath them.
    offlineView->raise();
}

void TzarvoSonosCompact::setFGColor(TAlphaColor color)
{
    FfgColor = color;
    updateColors();
}

void TzarvoSonosCompact::updateColors()
{
    const TAlphaColor c = designOne_ ? kit.theme.accentColor() : FfgColor;
    controls->setColours(c, c);
}

void TzarvoSonosCompact::updateStatus7String(const QString& s)
{
    controls->updateStatus7String(s);
}

void TzarvoSonosCompact::setEnabledChanged(bool e)
{
    isEnabled = e;
    showCover();
}

void TzarvoSonosCompact::showCover()
{
    offlineView->setVisible(!(state.online && isEnabled));
}

void TzarvoSonosCompact::userActive()
{
    // The session's handling of the action may delete this player, in which case its page must not
    // be looked up.
    QPointer<TzarvoSonosCompact> self(this);
    kit.session.UserAction();
    if (!self)
        return;
    if (IzarvoPage* p = FindPageAncestor(this))
        p->userActive();
}

void TzarvoSonosCompact::setValue(const QString&, const QString&, const QString& svalue, int)
{
    // Values for a hidden player are dropped, not kept for later.
    if (isHidden() || !pagecomponent)
        return;
    state.updatingstatus = true;
    ApplyPlayerStatus(state, TPlayerViewKind::Compact, svalue, Clock().elapsedMs());
    controls->showState();
    state.updatingstatus = false;
    showCover();
}

/*
 * Sends a value or runs another action chosen by the options when tapped, and can send a pulse:
 * one value on the press and another when it ends. A tap goes from SelectCell through an optional
 * question and a short delay to DoAction. The pulse runs beside it, from the mouse handlers
 * through CellMouseDown and two timers to sendUpValue. Both paths share the options read by
 * setExtra, and longpush, measured by the mouse handlers, influences the action chosen. Calls that
 * may destroy the cell are followed by a check of a guarded pointer.
 */
#include "cells/sendvaluecell.h"

#include "base/folders.h"
#include "cells/cellpictures.h"
#include "cells/sceneitemlist.h"
#include "model/pagecomponent.h"

#include <QMouseEvent>

#include <cmath>

namespace {

constexpr int kActionDelayMs = 250;
constexpr qint64 kLongPushMs = 1000;

int pulseMs(double seconds)
{
    // Rounded, not truncated, so a product a hair below a whole number does not lose a
    // millisecond.
    return int(std::lround(seconds * 1000));
}

} // namespace

TzarvoSendValueCell::TzarvoSendValueCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc)
    : TzarvoBaseCell(kit, AOwner, pc)
{
    if (pc) {
        sendGroup_ = pc->sendGroup();
        value_ = pc->nodeValue();
        setEnabledChanged(pc->isEnabled());
    }
}

TzarvoSendValueCell::~TzarvoSendValueCell() = default;

void TzarvoSendValueCell::setExtra(const QString& e)
{
    TzarvoBaseCell::setExtra(e);
    // Cleared ahead of the early return below, so even a text that carries only a type ends scene
    // learning.
    scenelearn = false;
    const TSendValueOptions o = ParseSendValueOptions(e);
    SetEIS(o.eis);
    // Such a text changes the value type and leaves the remaining options from the previous text
    // in force.
    if (o.typeOnly)
        return;
    // An option text without an up value keeps the earlier one. It goes into both options_ and
    // upValue, because DoAction decides by the first and sendUpValue sends the second.
    const std::optional<QString> keptUp = o.upValue ? o.upValue : std::optional<QString>(upValue);
    options_ = o;
    options_.upValue = keptUp;
    confirmb = o.confirm;
    stopdemo = o.stopdemo;
    gotoAccount = o.gotoAccount;
    gotoMenu = o.gotoMenu;
    puls = o.puls;
    pulsMin = o.pulsMin;
    pulsMax = o.pulsMax;
    upValue = keptUp.value_or(QString());
    upGroup = o.upGroup;
    upEis = o.upEIS;
    openurls = o.url;
    sceneId = o.sceneId;
    scenelearn = o.scenelearn;
    if (sceneId > 0)
        animationType = 2;
    if (o.hasIcon())
        SetCellIcon(*this, o.iconLeft, o.iconNr, o.iconId, o.iconInverted);
}

void TzarvoSendValueCell::RefreshImages()
{
    // Reads the stored option text again, which also sets the icon anew.
    setExtra(Fextra);
}

void TzarvoSendValueCell::SelectCell(QObject*)
{
    QPointer<TzarvoSendValueCell> self(this);
    if (!baseSelect() || !self)
        return;
    // A row of the scene editor hands its item to the list; the list may free the row.
    if (auto* list = dynamic_cast<IzarvoSceneItemList*>(linkedParent.data())) {
        if (list->onPartSelectItem) {
            // A copy, so the callable stays alive while it runs even if the call changes or frees
            // its owner.
            const SSIProc pick = list->onPartSelectItem;
            pick(linkedObject);
        }
        // Leaves even when no handler is set: a row of the list never goes on to the question or
        // the action.
        return;
    }
    if (confirmb) {
        const bool yes = Confirm(this, QStringLiteral("Are you sure?"));
        // The cell may be gone once the question is answered, so self is tested as well as the
        // answer.
        if (!self || !yes)
            return;
    }
    // longpush is read when the delay ends, so a release within these 250 ms still counts.
    TzTimer::singleShot(kActionDelayMs, this, [this] { DoAction(); });
}

void TzarvoSendValueCell::DoAction()
{
    // Tested again because the cell may have been disabled during the delay.
    if (!isEnabled)
        return;
    QPointer<TzarvoSendValueCell> self(this);
    userActive();
    if (!self)
        return;
    IzarvoSession& c = kit.session;
    switch (SendValueActionFor(options_, longpush, c.accountCount(), pagecomponent != nullptr)) {
    case TSendValueAction::LeaveDemo:
        c.GotoAccount(c.accountNr());
        return;
    case TSendValueAction::OpenLink:
        OpenCellLink(kit.desktop, openurls);
        return;
    case TSendValueAction::OpenMenu:
        // The optional is read unchecked, as is the account below: SendValueActionFor must choose
        // these actions only when their target is given.
        c.GotoMenu(*gotoMenu);
        return;
    case TSendValueAction::SwitchAccount:
        c.GotoAccount(*gotoAccount);
        return;
    case TSendValueAction::None:
        return;
    case TSendValueAction::LearnScene: {
        const bool yes = Confirm(this, QStringLiteral("Please confirm learn scenario."));
        if (self && yes)
            kit.values.learnScene(sceneId);
        return;
    }
    case TSendValueAction::ActivateScene:
        // A scene is activated by sending its number to this fixed group with its own type; the
        // cell's group, type and value play no part.
        kit.values.setValueForGroup(
            QStringLiteral("0/0/0"), QStringLiteral("5.010"), QString::number(sceneId), this);
        return;
    case TSendValueAction::SendValue:
        kit.values.setValueForGroup(sendGroup_, EIS(), value_, this);
        return;
    }
}

void TzarvoSendValueCell::longClickAction()
{
    // Only a cell with a positive scene number and learning switched on reacts to a long click.
    if (!isEnabled || sceneId <= 0 || !scenelearn)
        return;
    QPointer<TzarvoSendValueCell> self(this);
    const bool yes = Confirm(this, QStringLiteral("Please confirm learn scenario."));
    if (self && yes)
        kit.values.learnScene(sceneId);
}

// Each press starts a new measurement. With puls set it also starts the timers and sends the value
// at once, without the tap's delay or question.
void TzarvoSendValueCell::CellMouseDown()
{
    QPointer<TzarvoSendValueCell> self(this);
    userActive();
    if (!self)
        return;
    startDown = Clock().elapsedMs();
    pulsDown = true;
    longpush = false;
    if (!puls || !isEnabled)
        return;
    // This timer repeats, unlike the one for pulsMax. With pulsMin 0.5 and a release at 0.7 s, the
    // tick at 0.5 s finds the button down and the one at 1.0 s sends the up value.
    if (pulsMin > 0) {
        if (!minTimer) {
            minTimer = std::make_unique<TzTimer>(this);
            connect(minTimer.get(), &TzTimer::timeout, this, [this] { onMinTimer(); });
        }
        minTimer->start(pulseMs(pulsMin));
    }
    if (pulsMax > 0) {
        if (!maxTimer) {
            maxTimer = std::make_unique<TzTimer>(this);
            maxTimer->setSingleShot(true);
            connect(maxTimer.get(), &TzTimer::timeout, this, [this] { onMaxTimer(); });
        }
        maxTimer->start(pulseMs(pulsMax));
    }
    // Without a page component nothing is sent on the press.
    if (pagecomponent)
        kit.values.setValueForGroup(sendGroup_, EIS(), value_, this);
}

void TzarvoSendValueCell::CellMouseUp()
{
    QPointer<TzarvoSendValueCell> self(this);
    userActive();
    if (!self)
        return;
    // A negative startDown means there is no press to measure. Exactly 1000 ms is still a short
    // push, 1001 ms a long one.
    if (startDown >= 0 && Clock().elapsedMs() - startDown > kLongPushMs)
        longpush = true;
    pulsDown = false;
}

void TzarvoSendValueCell::CellMouseLeave()
{
    // Leaving the cell ends the pulse like a release, but longpush is not evaluated.
    pulsDown = false;
}

void TzarvoSendValueCell::onMinTimer()
{
    // Ticks every pulsMin until the first tick after the release: the up value never goes out
    // earlier than pulsMin after the press.
    if (isEnabled && puls && !pulsDown) {
        // Stopped only by the tick that sends; ticks while the button is held or the cell disabled
        // let it run on.
        minTimer->stop();
        sendUpValue();
    }
}

void TzarvoSendValueCell::onMaxTimer()
{
    // After an earlier release the end of the pulse is left to the min timer.
    if (!isEnabled || !puls || !pulsDown)
        return;
    pulsDown = false;
    // The pulse ends here; the min timer must not send the up value a second time.
    if (minTimer)
        minTimer->stop();
    sendUpValue();
}

void TzarvoSendValueCell::sendUpValue()
{
    if (!isEnabled)
        return;
    QPointer<TzarvoSendValueCell> self(this);
    userActive();
    if (!self)
        return;
    // The up value has its own group and type; if group or value is empty, the pulse ends without
    // a telegram.
    if (!upGroup.isEmpty() && !upValue.isEmpty())
        kit.values.setValueForGroup(upGroup, upEis, upValue, this);
}

void TzarvoSendValueCell::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        QPointer<TzarvoSendValueCell> self(this);
        // Runs before the base handler, which is skipped if the cell did not survive the call.
        CellMouseDown();
        if (!self)
            return;
    }
    TzPartHost::mousePressEvent(e);
}

void TzarvoSendValueCell::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        QPointer<TzarvoSendValueCell> self(this);
        // Settles longpush before the base class handles the release.
        CellMouseUp();
        if (!self)
            return;
    }
    TzPartHost::mouseReleaseEvent(e);
}

void TzarvoSendValueCell::leaveEvent(QEvent* e)
{
    CellMouseLeave();
    TzPartHost::leaveEvent(e);
}

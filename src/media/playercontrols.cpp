/*
 * Turns clicks and slider moves into player commands, and shows the player's state on the same
 * widgets. Both directions meet in a state object held by the caller: handlers change it at once,
 * without waiting for the player's answer, and a status string later overwrites it through the
 * flag parser. A handler first passes the activity check, then sends, and redraws where the look
 * changes. Slider moves made by the redraw itself are kept from becoming commands by a flag in
 * that state.
 */
#include "media/playercontrols.h"

#include "base/clock.h"
#include "controller/frontdoor.h"
#include "media/playerwidgets.h"

void SendPlayerCommand(IzarvoDeviceValues& values, const std::optional<TPlayerSend>& send, QObject* sender)
{
    if (send)
        values.setValueForGroup(send->group, QString(), send->value, sender);
}

TPlayerControls::TPlayerControls(
    IzarvoDeviceValues& values, QWidget* parent, TPlayerState& state, QObject* sender, bool withModes)
    : values_(values)
    , state_(state)
    , sender_(sender)
{
    slider = new TzPlayerSlider(parent);
    connect(slider, &QSlider::valueChanged, this, [this] { onSliderChange(); });
    auto button = [&](void (TPlayerControls::*handler)()) {
        auto* b = new TzPlayerButton(parent);
        b->onClick = [this, handler] { (this->*handler)(); };
        return b;
    };
    muteButton = button(&TPlayerControls::onMuteButtonClick);
    prevButton = button(&TPlayerControls::onPrevButtonClick);
    playButton = button(&TPlayerControls::onPlayButtonClick);
    nextButton = button(&TPlayerControls::onNextButtonClick);
    prevButton->setPicture(QStringLiteral("sonosprev"));
    nextButton->setPicture(QStringLiteral("sonosnext"));
    if (withModes) {
        shuffleButton = button(&TPlayerControls::onShuffleButtonClick);
        repeatButton = button(&TPlayerControls::onRepeatButtonClick);
        shuffleButton->setPicture(QStringLiteral("sonosshuffle"));
    }
    showState();
}

void TPlayerControls::setColours(TAlphaColor transport, TAlphaColor mute)
{
    // Without modes the shuffle and repeat buttons were not created, hence the null test.
    for (TzPlayerButton* b : {prevButton, playButton, nextButton, shuffleButton, repeatButton})
        if (b)
            b->setTint(transport);
    muteButton->setTint(mute);
    showState();
}

void TPlayerControls::setSliderStyle(const QString& name)
{
    slider->setStyleName(name);
}

void TPlayerControls::showState()
{
    const TPlayerState& s = state_;
    playButton->setPicture(s.playing ? QStringLiteral("sonospause") : QStringLiteral("sonosplay"));
    prevButton->setOpacity(s.can_prev ? 1 : 0.5);
    nextButton->setOpacity(s.can_next ? 1 : 0.5);
    muteButton->setPicture(s.muted ? QStringLiteral("sonosmute") : QStringLiteral("sonosspeaker"));
    if (shuffleButton) {
        shuffleButton->setVisible(s.can_shuffle);
        shuffleButton->setOpacity(s.shuffle ? 1 : 0.5);
    }
    if (repeatButton) {
        repeatButton->setVisible(s.can_repeat);
        // A repeat state of 2 gets its own picture, 0 dims the plain one, and 1 shows it at full
        // opacity.
        repeatButton->setPicture(
            s.repeati == 2 ? QStringLiteral("sonosrepeat1") : QStringLiteral("sonosrepeat"));
        repeatButton->setOpacity(s.repeati == 0 ? 0.5 : 1);
    }
    // A slider the user is holding is left alone, so a status cannot pull it away mid-drag.
    if (!slider->isSliderDown() && slider->value() != s.volume) {
        // setValue emits valueChanged before it returns. With the slider at 20 and a volume of 30,
        // onSliderChange runs inside the call and must find the flag set, or the status would go
        // back out as a command. The earlier value is restored, as a caller may have set the flag
        // already.
        const bool was = state_.updatingstatus;
        state_.updatingstatus = true;
        slider->setValue(s.volume);
        state_.updatingstatus = was;
    }
}

void TPlayerControls::updateStatus7String(const QString& s)
{
    ApplyPlayerFlags(state_, s);
    showState();
}

bool TPlayerControls::active()
{
    // The callback may delete this object. The guard is tested before sender_, so no member is
    // read after that; callers must likewise return on false without touching members.
    QPointer<TPlayerControls> self(this);
    if (userActive)
        userActive();
    return self && sender_;
}

void TPlayerControls::command(TPlayerCommand c, const QString& value)
{
    // Stamped before sending, and even when PlayerSend yields nothing to send.
    state_.lastManualSend = Clock().elapsedMs();
    SendPlayerCommand(values_, PlayerSend(state_.UDN, c, value), sender_);
}

void TPlayerControls::onPlayButtonClick()
{
    if (!active())
        return;
    // The command is chosen from the old state, so it must precede the flip.
    command(state_.playing ? TPlayerCommand::Pause : TPlayerCommand::Play);
    state_.playing = !state_.playing;
    showState();
}

void TPlayerControls::onPrevButtonClick()
{
    if (active() && state_.can_prev)
        command(TPlayerCommand::Previous);
}

void TPlayerControls::onNextButtonClick()
{
    if (active() && state_.can_next)
        command(TPlayerCommand::Next);
}

void TPlayerControls::onMuteButtonClick()
{
    if (!active())
        return;
    command(state_.muted ? TPlayerCommand::Unmute : TPlayerCommand::Mute);
    state_.muted = !state_.muted;
    showState();
}

void TPlayerControls::onShuffleButtonClick()
{
    if (!active() || !state_.can_shuffle)
        return;
    // Flipped first, unlike play and mute, because the value sent is the new state.
    state_.shuffle = !state_.shuffle;
    command(TPlayerCommand::Shuffle, PlayerShuffleValue(state_.shuffle));
    showState();
}

void TPlayerControls::onRepeatButtonClick()
{
    if (!active() || !state_.can_repeat)
        return;
    state_.repeati = NextPlayerRepeat(state_.repeati);
    command(TPlayerCommand::Repeat, PlayerRepeatValue(state_.repeati));
    showState();
}

void TPlayerControls::onSliderChange()
{
    // A status moving the slider is no user's change.
    if (state_.updatingstatus || !active())
        return;
    state_.volume = PlayerSliderVolume(slider->value());
    command(TPlayerCommand::Volume, QString::number(state_.volume));
}

#pragma once
// The transport controls every player view shows and the commands behind them: mute and volume,
// previous, play/pause and next, and (list cell and full-screen player) shuffle and repeat. They
// draw the view's TPlayerState and send its commands through the controller, setting the echo
// guard's time and showing the new state at once.
#include "base/types.h"
#include "media/playerstatus.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;
class TzPlayerButton;
class TzPlayerSlider;
class IzarvoDeviceValues;

// Writes one command to the controller (an empty EIS type); nothing for a refused one.
void SendPlayerCommand(IzarvoDeviceValues& values, const std::optional<TPlayerSend>& send, QObject* sender);

class TPlayerControls : public QObject {
    Q_OBJECT
public:
    // The widgets are children of parent; sender names the view in its requests. withModes adds
    // the shuffle and repeat buttons. The view owns this object and frees it before its state.
    TPlayerControls(
        IzarvoDeviceValues& values, QWidget* parent, TPlayerState& state, QObject* sender, bool withModes);

    TzPlayerSlider* slider = nullptr;
    TzPlayerButton* muteButton = nullptr;
    TzPlayerButton* prevButton = nullptr;
    TzPlayerButton* playButton = nullptr;
    TzPlayerButton* nextButton = nullptr;
    TzPlayerButton* shuffleButton = nullptr;
    TzPlayerButton* repeatButton = nullptr;

    // The view's user-activity notice, before every command.
    std::function<void()> userActive;

    // Transport pictures in one colour, the mute picture in another (0: the pictures' own).
    void setColours(TAlphaColor transport, TAlphaColor mute);
    // The slider's style sheet look.
    void setSliderStyle(const QString& name);
    // Draws the state: pictures, opacities, which mode buttons show, and the slider (not while a
    // finger holds it; the slider's report of it sends nothing).
    void showState();
    // Applies a flags string and draws it.
    void updateStatus7String(const QString& s);

    void onPlayButtonClick();
    void onPrevButtonClick();
    void onNextButtonClick();
    void onMuteButtonClick();
    void onShuffleButtonClick();
    void onRepeatButtonClick();
    // The slider's value reported: the user let go of it (or a status moved it, which sends
    // nothing).
    void onSliderChange();

private:
    IzarvoDeviceValues& values_;
    // User activity first; false when the view went away meanwhile.
    bool active();
    void command(TPlayerCommand c, const QString& value = QStringLiteral("x"));

    TPlayerState& state_;
    QPointer<QObject> sender_;
};

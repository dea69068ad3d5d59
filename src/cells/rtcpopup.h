#pragma once
// The room-temperature pop-up of design one: a 240° set-point dial with the set point and room
// temperature in its middle, a heat/cool switch, a fan panel and a row of mode or HVAC buttons.
// Dial movements and mode taps are shown at once and sent 700 ms after the last change, the set
// point as single step commands. The compact cell that opens it feeds it every status it reads
// and does its refreshes.
#include "base/clock.h"
#include "cells/cellpopup.h"
#include "cells/rtcrules.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>

class IzarvoDeviceValues;
class TzImage;

// The picture masked to a pie sector from start over sweep degrees, clockwise from the positive
// x axis (the ring pictures of the dial).
QImage RTCArcMasked(const QImage& picture, double startDeg, double sweepDeg);

// The dial: the track, the part above and the part up to the set point, and the knob, drawn from
// the ring pictures; the pictures are rebuilt only when the set point moves.
class TzRTCDial : public QWidget {
    Q_OBJECT
public:
    explicit TzRTCDial(QWidget* parent = nullptr);
    // v: where the set point lies on the arc, 0..1; knob: the knob picture's name.
    void setFraction(double v, const QString& knob);
    // Drops the built pictures (a new showing, another scheme).
    void invalidate();
    int rebuilds = 0;
    std::function<void(QMouseEvent*, int kind)> onMouse; // kind 0 press, 1 move, 2 release

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void rebuild();
    double v_ = -1;
    double builtFor_ = -2;
    QString knob_;
    QImage base_[3];
    QImage ring1_, ring2_, ring3_, knobImage_;
};

// A rounded button with a picture: the mode, HVAC and fan buttons.
class TzRTCPopupButton : public QWidget {
    Q_OBJECT
public:
    explicit TzRTCPopupButton(QWidget* parent = nullptr);
    void setLook(const QImage& picture, TAlphaColor bg, TAlphaColor icon);
    QString pictureName;
    TAlphaColor background = 0;
    bool lit = false;
    std::function<void()> onClick;
    std::function<void(bool down)> onPress;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QImage picture_;
};

class TRTCPopupForm : public TzCellPopupForm {
    Q_OBJECT
public:
    explicit TRTCPopupForm(const TCellPopupServices& services);
    ~TRTCPopupForm() override;

    void setPC(TzarvoPageComponent* pci);
    void FormShow() override;
    void setRTCstatus(const QString& s);
    void UpdateRTC();
    // A point of the dial in its own coordinates.
    void Panel2MouseXY(double X, double Y);
    void setRTCtoMode(int m);
    void Tick();
    void RefreshValues();
    void UserActive();
    void HeatCoolImageClick();
    void FanClick(bool plus);

    int rtcid = 0;
    TRTCOptions options;
    TRTCStatus status;
    float oldSetPoint = -200;
    qint64 sendModeAfter = 0; // elapsed ms of the last mode tap; 0 none
    qint64 sendSetPoint = 0; // elapsed ms of the last dial change; 0 none
    int setToMode = -1;
    float setToSetPoint = -101;
    bool ignoreNextStatus = false;
    bool TempPanelMouseDown = false;
    TzTimer ticktimer;

    TzRTCDial* CirclePanel = nullptr;
    TzLabel* TempLabel1 = nullptr;
    TzLabel* TempLabel2 = nullptr;
    TzImage* HeatCoolImage = nullptr;
    TzImage* StateIcon = nullptr;
    QWidget* ButtonsPanel = nullptr;
    std::array<TzRTCPopupButton*, 6> Buttons {};
    QWidget* FanPanel = nullptr;
    TzRTCPopupButton* FanButton1 = nullptr;
    TzRTCPopupButton* FanButton2 = nullptr;
    TzLabel* FanLabel = nullptr;
    QString heatCoolPicture, statePicture; // what the pictures show (tests)

protected:
    void clearLinks() override;

private:
    // The controller's, which outlives every pop-up: a batch waiting when the opener cell goes
    // still goes out.
    IzarvoDeviceValues& values_;
    void send(const QString& suffix, std::initializer_list<int> refreshAfter);
    void layoutButtons(int lit);
    void placePanels();
};

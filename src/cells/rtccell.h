#pragma once
// The room-temperature cell of the classic design: the set point between minus and plus, a fan
// stage with a fan panel, a picture for special operating states and a row of mode or HVAC
// buttons. It has no pop-up; every control sits in the cell. Its state comes only from polling
// the controller object ("rtc" and the node's value); each tap sends one command and reads the
// state back 200 and 700 ms later.
#include "base/clock.h"
#include "cells/rtcrules.h"
#include "pages/basecell.h"

#include <array>

// A round button of the classic cell: a background picture and a picture on it.
class TzRTCButtonPart : public TzPart {
public:
    using TzPart::TzPart;
    void setPictures(const QImage& bg, const QImage& fg, TAlphaColor fgTint);
    QString bgName; // what the background shows ("KnL0", "KnD1"...), for tests
    QString fgName;
    TAlphaColor fgTint = 0;
    void paint(QPainter& p) override;

private:
    QImage bg_, fg_;
};

// A picture that takes taps in an area of at least a finger's size around it.
class TzRTCTapImage : public TzCellImage {
public:
    using TzCellImage::TzCellImage;
    QRect picture;
    void place(const QRect& pic, const QSize& host);
    void paint(QPainter& p) override;
};

class TzarvoRTCCell : public TzarvoBaseCell {
    Q_OBJECT
public:
    TzarvoRTCCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc);
    ~TzarvoRTCCell() override;

    void setFGColor(TAlphaColor colour) override;
    void setExtra(const QString& e) override;
    void doLayout(QObject* Sender) override;
    void RefreshValues() override;
    void setValue(const QString& id, const QString& EIS, const QString& value, int tag) override;
    void setEnabledChanged(bool e) override;

    void setRTCstatus(const QString& s);
    void UpdateRTC();
    // A tap on control k: 0 title or small value label or small fan picture, 1..6 the buttons,
    // 7 minus, 8 plus.
    void ButtonClick(int k);
    void Tick();

    int rtcid = 0;
    TRTCOptions options;
    TRTCStatus status;
    bool showfanpanel = false;
    bool showcurfan = false;
    qint64 lastManualSend = -1;
    std::unique_ptr<TzCellLabel> topLabel, valLabel, valLabel2;
    std::unique_ptr<TzRTCTapImage> minButton, plusButton, fanImage2;
    std::unique_ptr<TzCellImage> mainImage, fanImage1;
    std::array<std::unique_ptr<TzRTCButtonPart>, 6> buttons;
    // The name of the picture the state image shows (tests).
    QString mainImageName;
    TzTimer ticktimer;

private:
    void applyButtonPictures();
    void setButton(int i, const QString& bg, const QString& fg, bool grey = false);
    void send(const QString& suffix);
    TAlphaColor glyphOn(const QString& bg, bool grey) const;
    QString statusGroup_;
};

#pragma once
// The room-temperature cell of design one: the title, the set point (and the room temperature)
// right-aligned and a state picture at the right edge. It operates nothing itself: a tap opens the
// shared room-temperature pop-up, which the cell feeds with every status it reads.
#include "cells/rtcrules.h"
#include "pages/basecell.h"

class TzarvoRTCSmallCell : public TzarvoBaseCell {
    Q_OBJECT
public:
    TzarvoRTCSmallCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc);
    ~TzarvoRTCSmallCell() override;

    void setFGColor(TAlphaColor colour) override;
    void setExtra(const QString& e) override;
    void doLayout(QObject* Sender) override;
    void SelectCell(QObject* Sender) override;
    void RefreshValues() override;
    void setValue(const QString& id, const QString& EIS, const QString& value, int tag) override;

    void setRTCstatus(const QString& s);
    void UpdateRTC();

    int rtcid = 0;
    TRTCOptions options;
    TRTCStatus status;
    std::unique_ptr<TzCellLabel> valLabel, valLabel2;
    std::unique_ptr<TzCellImage> mainImage;
    QString mainImageName; // tests

private:
    QString statusGroup_;
    double rightInset_ = 0;
};

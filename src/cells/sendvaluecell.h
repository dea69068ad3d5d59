#pragma once
// The send-value cell: a button that sends the node's fixed value with a KNX type to its send
// group, activates or learns a controller scene, or instead opens a link, a menu or an account
// or leaves the demo. A press can start a pulse: the value on the press, an "up" value after a
// minimum time or a maximum hold. As a row of the scene editor it hands its tap to the list.
#include "base/clock.h"
#include "cells/sendvaluerules.h"
#include "pages/basecell.h"
#include "pages/photopopup.h"

class TzarvoSendValueCell : public TzarvoBaseCell, public IzarvoLongClickCell {
    Q_OBJECT
public:
    TzarvoSendValueCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc);
    ~TzarvoSendValueCell() override;

    void setExtra(const QString& e) override;
    void SelectCell(QObject* Sender) override;
    void RefreshImages() override;
    void longClickAction() override;

    void DoAction();
    void CellMouseDown();
    void CellMouseUp();
    void CellMouseLeave();
    void onMinTimer();
    void onMaxTimer();
    void sendUpValue();

    bool confirmb = false;
    bool stopdemo = false;
    std::optional<int> gotoAccount, gotoMenu;
    QString openurls;
    int sceneId = 0;
    bool scenelearn = false;
    bool longpush = false;
    bool puls = false;
    double pulsMin = 0, pulsMax = 0;
    qint64 startDown = -1;
    bool pulsDown = false;
    std::unique_ptr<TzTimer> minTimer, maxTimer;
    QString upValue, upGroup, upEis;
    // The scene editor's list when the cell is one of its rows.
    QPointer<QObject> linkedParent;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    TSendValueOptions options_;
    QString sendGroup_;
    QString value_;
};

#pragma once
// The switch cell: one on/off function shown as a toggle, an on or off picture, or two buttons,
// writing "1" or "0" (type 1.001) to its send group. Blinds use it too: with a position object it
// shows a position picture and opens the blinds pop-up, and two buttons send up and down on a
// hold and step or stop on a short press. Made without a page component it is a row of the scene
// editor: it sends nothing and edits its SceneListItem.
#include "base/clock.h"
#include "cells/cellcontrols.h"
#include "cells/switchrules.h"
#include "pages/basecell.h"

#include <QImage>
#include <QPointer>

#include <array>

class TJalzPopupForm;

class TzarvoSwitchCell : public TzarvoBaseCell {
    Q_OBJECT
public:
    TzarvoSwitchCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc);
    ~TzarvoSwitchCell() override;

    void setFGColor(TAlphaColor colour) override;
    void setExtra(const QString& e) override;
    void doLayout(QObject* Sender) override;
    void SelectCell(QObject* Sender) override;
    void processStatusString(const QString& group, const QString& value, const QString& ttype) override;
    void RefreshValues() override;
    void RefreshImages() override;
    void setValue(const QString& id, const QString& EIS, const QString& value, int tag) override;
    void setEnabledChanged(bool e) override;

    void setOnOff(bool v);
    void UpdateSwitchComp();
    void updateImages();
    void updatePositionIcon();
    void showJalzPopup();
    void DoSwitch(QObject* Sender);
    // A press and release of a picture or a button square: 1 the on picture (or its square),
    // 2 the other.
    void SWMouseDown(int button);
    void SWMouseUp(int button);
    void LongTimerDone();

    // The look in force (for tests and the render tool).
    enum class Look { Toggle, OnePicture, TwoButtons, Position };
    Look look() const;

    std::unique_ptr<TzCellToggle> switchPart;
    std::unique_ptr<TzCellLabel> topLabel;
    std::unique_ptr<TzCellRoundRect> bgImage1, bgImage2;
    std::unique_ptr<TzCellImage> swImage, swImage2, swImage3;
    QImage offImage, onImage;
    std::array<QImage, 5> jposImages;
    int jposColour = 0;

    bool fonoff = false;
    bool inverted = false;
    bool old_readonly = false;
    bool confirmb = false;
    bool twobutton = false;
    bool hasPictures = false;
    bool stopJal = false;
    QString stopJalGroup;
    bool justStarted = false;
    qint64 lastManual = -1; // elapsed ms of the clock; -1 never
    TzTimer longtimer;
    bool longpressed = false;
    int longpress1or2 = 0;
    bool isJalz = false;
    bool onlypos = false;
    qint64 posID = 0;
    qint64 tiltID = 0;
    int pos = 50;
    int tilt = 0;
    int positionIcon = 0;

protected:
    void statusIds(TStatusIds& ids) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // The blinds pop-up this cell opened: a cell freed late reaches no kit in going.
    QPointer<TJalzPopupForm> popup_;
    void statusValue(const QString& value);
    void send(const QString& group, const QString& value);
    // The linked scene item (a row of the scene editor).
    void writeItem(bool on);
    QImage loadPicture(const TPictureRef& r) const;
    void retint();
    bool twoButtonDesignOne() const;
    int buttonAt(const QPoint& p) const;
    // The button a press began on, for its release.
    int pressedButton_ = 0;
    bool customPictures_ = false; // downloaded pictures: never tinted
    QString statusGroup_;
    QString sendGroup_;
};

#pragma once
// The set-point control: minus and plus around a set point (or a set-point shift), with the
// actual value beside it when the options name its group.
#include "cells/freevaluecell.h"
#include "pages/photopopup.h"

#include <optional>

// One tap on minus or plus, as pure arithmetic.
struct TSetPointState {
    float val = 0; // set point as on the bus
    double shiftval = 0; // current set-point shift
};
struct TSetPointOptions {
    double factor = 1;
    double shift = 0;
    double minval = -100;
    double maxval = 100;
    double step = 1;
    bool shiftMode = false;
    double shiftValueStep = 1;
    QString shiftValueEIS = QStringLiteral("6.010");
};
struct TSetPointTap {
    TSetPointState next;
    // The text sent: the set point (no shift mode) or the shift; nothing when the tap sends
    // nothing (a factor of 0 maps no shown value back to the bus).
    std::optional<QString> sent;
};
TSetPointTap SetPointTap(const TSetPointState& s, const TSetPointOptions& o, bool plus);

// A minus or plus button: its picture (on a rounded card in design one) centred in a tap area of
// at least 44 pixels.
class TzSetPointButton : public TzPart, public TzPictureLook<TzSetPointButton> {
public:
    using TzPart::TzPart;
    QRect picture;
    double radius = 0;
    TAlphaColor fill = 0;
    bool pressed = false;
    void paint(QPainter& p) override;
    // Places the picture and a tap area around it that stays inside the host.
    void place(const QRect& pic, const QSize& host);
};

class TzarvoFreeControlCell : public TzarvoBaseCell, public IzarvoValueTextCell {
    Q_OBJECT
public:
    TzarvoFreeControlCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc);
    ~TzarvoFreeControlCell() override;

    void setFGColor(TAlphaColor colour) override;
    void setExtra(const QString& e) override;
    void doLayout(QObject* Sender) override;
    void processStatusString(const QString& group, const QString& value, const QString& ttype) override;
    void RefreshValues() override;
    void setValue(const QString& id, const QString& EIS, const QString& value, int tag) override;
    void setEnabledChanged(bool e) override;
    void updategrouping() override;
    void UpdateValueText() override;

    void PlusClick();
    void MinClick();

    // What the cell holds and shows (tests).
    float val = 0;
    float ctval = 0;
    double shiftval = 0;
    TValueFormat format;
    TSetPointOptions options;
    QString sendEIS = QStringLiteral("5.001");
    QString CTgroup;
    QString shiftGroup;
    QString shiftReadGroup;
    std::unique_ptr<TzCellLabel> topLabel;
    std::unique_ptr<TzCellLabel> valLabel;
    std::unique_ptr<TzCellLabel> valLabel2;
    std::unique_ptr<TzSetPointButton> minButton;
    std::unique_ptr<TzSetPointButton> plusButton;
    // An actual value is shown.
    bool hasActualValue() const;

protected:
    void statusIds(TStatusIds& ids) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void step(bool plus);
    void restyleButtons();
    QString statusGroup_;
    std::optional<qint64> lastManualSend_;
};

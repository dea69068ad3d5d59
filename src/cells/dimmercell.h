#pragma once
// The dimmer cell: a brightness slider sent as 5.001 to the send group, a tap that switches off
// or fully on (or through an on/off group), an optional plus/minus view with a value field and
// an optional colour temperature (an inline slider, or a dot that opens the brightness and
// colour-temperature pop-up). While dragging it sends at most once per 500 ms and the final value
// from a 250 ms timer that runs only while a change waits; it ignores the controller's status
// for a while after its own sends (the brightness also in its first second, while a placeholder
// gives way to the stored level). Made without a page component it is a row of the scene editor:
// it sends nothing and edits its SceneListItem.
#include "base/clock.h"
#include "cells/cellcontrols.h"
#include "cells/dimmerrules.h"
#include "pages/basecell.h"

#include <QPointer>

#include <array>

class QLineEdit;
class TColorTempPopupForm;
class TzSlider;

// Where the parts of a dimmer go in a cell of w x h (h the inner height, without the shadow
// margin). Display only: the cell's options decide what is shown.
struct TDimmerLayoutIn {
    double w = 0, h = 0, SF = 1;
    bool designOne = false;
    bool textTop = false, textBottom = false;
    bool ctInline = false;
    bool ctDot = false;
    bool extendedView = false; // minus, value field and plus instead of the slider
    QRectF title; // where the base layout put the title
};
struct TDimmerLayoutOut {
    QRectF slider, sliderCT, title, percent, dot, minus, edit, plus;
};
TDimmerLayoutOut DimmerLayout(const TDimmerLayoutIn& in);
// The cell's height for its options (design one: the card's, plus a shadow margin).
double DimmerHeight(bool designOne, double SF, bool textTopOrBottom, bool ctInline, bool bottomShadow);

class TzarvoDimmerCell : public TzarvoBaseCell {
    Q_OBJECT
public:
    TzarvoDimmerCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc);
    ~TzarvoDimmerCell() override;

    void setFGColor(TAlphaColor colour) override;
    void setExtra(const QString& e) override;
    void doLayout(QObject* Sender) override;
    void SelectCell(QObject* Sender) override;
    void processStatusString(const QString& group, const QString& value, const QString& ttype) override;
    void RefreshValues() override;
    void setValue(const QString& id, const QString& EIS, const QString& value, int tag) override;
    void updategrouping() override;
    void setEnabledChanged(bool e) override;

    // The scene editor: a colour temperature in kelvin to edit.
    void setCTEnabled(int ctv);
    void showCTpopup();
    // A change of one of the cell's sliders or of the pop-up's sliders.
    void onSliderChange(QObject* Sender);
    void onSliderTimer();
    void onPlusButtonDown();
    void onPlusButtonUp();
    void onMinButtonDown();
    void onMinButtonUp();
    void onEditChange();
    void updateCTbol();
    // Moves the slider without sending.
    void sliderset(double v);
    // Swaps the slider and the plus/minus view.
    void setExtendedView(bool on);
    bool extendedViewShown() const { return extview_; }

    TzSlider* slider = nullptr;
    TzSlider* sliderCT = nullptr;
    double sliderScale = 1;
    TzTimer slidertimer;
    qint64 lastManualSend = -1; // elapsed ms of the clock; -1 never
    qint64 lastManualSendCT = -1;
    double LastValueSend = -1;
    int LastValueSendCT = 0;
    bool sliderchangedmanual = false;
    bool sliderchangedmanualCT = false;
    bool donotsend = false;
    bool immediatereturn = false;
    bool onlyoff = false;
    bool noonoff = false;
    bool old_readonly = false;
    QString bitgroup;
    double prevvalue = 0;
    bool TextTop = false;
    bool TextBottom = false;
    bool extended = false;
    bool onlyext = false;
    int buttonstep = 10;
    std::unique_ptr<TzCellRoundRect> minbuttonbg, plusbuttonbg, CTbol;
    std::unique_ptr<TzCellImage> minButton, plusButton;
    std::unique_ptr<TzCellLabel> percentageLabel;
    QLineEdit* valueedit = nullptr;
    // The pictures the classic minus and plus show (tests).
    QString minPicture, plusPicture;
    bool hasColorTemp = false;
    int colorTempVariant = 1;
    qint64 colorTempID = 0;
    int CTvalue = 0;
    int CTminvalueK = 2000;
    int CTmaxvalueK = 6500;

protected:
    void statusIds(TStatusIds& ids) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // The pop-up this cell opened: a cell freed late reaches no kit in going.
    QPointer<TColorTempPopupForm> popup_;
    bool elapsedSince(qint64 at, qint64 ms) const;
    void brightnessChanged(double v);
    void colorTempChanged(double s);
    void statusValue(const QString& id, const QString& value);
    void sendBrightness(double v);
    void startTicking();
    void updatePlusMinusLook(int pressed);
    void applySliderStyles();
    bool popupIsMine() const;
    void makeValueEdit();
    void showValueText(double v);
    bool extview_ = false;
    int pressedButton_ = 0; // 1 minus, 2 plus
    std::array<bool, 2> released_ {}; // minus, plus: pressed and let go since the cell was made
    QString statusGroup_;
    QString sendGroup_;
    QString colorTempIDText_;
    bool textCenter_ = false, textRight_ = false;
};

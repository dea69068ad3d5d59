/*
 * Shows a brightness slider and a colour-temperature slider on the shared pop-up card and passes
 * on what the user changes. setValue moves the sliders from outside with fromS raised, so
 * onSliderChange refreshes the percentage but passes nothing on. Otherwise the change goes to the
 * parent dimmer cell, if there is one, and then to onCTChange, if set. Both links are cleared by
 * openFor and must be set after it.
 */
#include "cells/colortemppopup.h"

#include "cells/dimmercell.h"
#include "cells/jalzpopup.h"
#include "cells/zslider.h"
#include "model/theme.h"
#include "pages/zlabel.h"

#include <algorithm>

namespace {

constexpr QSize kBox(520, 230);
constexpr QSize kPanel(477, 193);
constexpr int kSliderLength = 409;
// As high as a finger; the groove is drawn in the middle.
constexpr int kSliderHeight = 44;

} // namespace

double PopupSliderFromKelvin(int kelvin)
{
    // The scale runs backwards: 2100 K is 100, 4300 K is 50 and 6500 K is 0. Temperatures beyond
    // the ends stay at the end.
    return std::clamp(100 - (kelvin - 2100) * 100.0 / 4400, 0.0, 100.0);
}

int PopupKelvinFromSlider(double s)
{
    // The inverse of the above: position 50 gives 50 * 44 + 2100 = 4300 K. The position is not
    // clamped here, so it has to lie in 0..100.
    return RoundHalfEven((100 - s) * 4400 / 100 + 2100);
}

TColorTempPopupForm::TColorTempPopupForm(const TCellPopupServices& services)
    : TzCellPopupForm(services.dialogs, services.theme, kBox, kPanel, false)
{
    const int x = (kPanel.width() - kSliderLength) / 2;
    percentLabel = new TzLabel(MainPanel);
    percentLabel->setObjectName(QStringLiteral("percentLabel"));
    percentLabel->setTextAlign(Qt::AlignRight | Qt::AlignVCenter);
    percentLabel->setGeometry(x + kSliderLength - 250, 45, 250, 32);
    auto slider = [&](const char* name, int y) {
        auto* s = new TzSlider(theme, Qt::Horizontal, MainPanel);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, 100);
        s->setTracking(false);
        s->setGeometry(x, y, kSliderLength, kSliderHeight);
        connect(s, &TzSlider::valueChanged, this, [this, s] { onSliderChange(s); });
        return s;
    };
    TrackBar1 = slider("TrackBar1", 75);
    TrackBar2 = slider("TrackBar2", 130);
    // The base constructor ran only its own FormShow, before the sliders existed, so the full look
    // is applied here.
    FormShow();
}

TColorTempPopupForm::~TColorTempPopupForm() = default;

void TColorTempPopupForm::clearLinks()
{
    onCTChange = nullptr;
}

void TColorTempPopupForm::openFor(TzarvoPageComponent* pci, const QString& name)
{
    beginOpening();
    if (pci)
        setPC(pci);
    else
        setName(name);
    host();
}

void TColorTempPopupForm::FormShow()
{
    TzCellPopupForm::FormShow();
    const bool d1 = designOne();
    const int scheme = theme.colorScheme();
    if (d1) {
        // A scheme outside 1..6 takes the first scheme's style, "trackbarstyleD01C01".
        TrackBar1->setStyleName(
            QStringLiteral("trackbarstyleD01C0%1").arg(scheme >= 1 && scheme <= 6 ? scheme : 1));
        TrackBar2->setStyleName(QStringLiteral("trackbarstyleD01CT"));
        percentLabel->setFontColor(theme.headerTextColor());
    } else {
        TrackBar1->setStyleName(QStringLiteral("trackbarstyle"));
        TrackBar2->setStyleName(QStringLiteral("trackbarstyleCT"));
        percentLabel->setFontColor(0xffffffff);
    }
    percentLabel->setLabelFont(theme.mediumFont());
    fromS = false;
}

void TColorTempPopupForm::setValue(int x, int v)
{
    fromS = true;
    if (x == 1) {
        TrackBar1->setValue(v);
        // Written here as well, so the text is right even if the slider already stood at this
        // value.
        percentLabel->setText(QString::number(v) + QStringLiteral(" %"));
    } else if (x == 2) {
        TrackBar2->setValue(v);
    } else if (x == 3) {
        // Kelvin is turned into a position first: 3200 K sets the slider to 75.
        TrackBar2->setValue(PopupSliderFromKelvin(v));
    }
    fromS = false;
}

void TColorTempPopupForm::onSliderChange(TzSlider* sender)
{
    if (sender == TrackBar1)
        percentLabel->setText(QString::number(RoundHalfEven(TrackBar1->value())) + QStringLiteral(" %"));
    if (fromS)
        return;
    // The cell's handler may lead to this form being deleted, so the guard is checked before any
    // member is read again.
    QPointer<TColorTempPopupForm> self(this);
    if (auto* cell = qobject_cast<TzarvoDimmerCell*>(parentCell.data()))
        cell->onSliderChange(sender);
    if (!self || !onCTChange)
        return;
    // The callback gets finished numbers, whole percent or kelvin, while the cell is handed the
    // slider itself and reads it.
    if (sender == TrackBar1)
        onCTChange(1, RoundHalfEven(TrackBar1->value()));
    else if (sender == TrackBar2)
        onCTChange(2, PopupKelvinFromSlider(TrackBar2->value()));
}

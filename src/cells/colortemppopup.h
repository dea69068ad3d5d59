#pragma once
// The brightness and colour-temperature pop-up of a dimmer. It sends nothing itself: a parent
// dimmer cell gets every slider change and sends it; without one (the schedule editor) the
// changes go to the callback.
#include "cells/cellpopup.h"

class TzSlider;

// The slider position of a colour temperature on the pop-up's fixed 2100..6500 K scale, and back
// (position 0 is 6500 K).
double PopupSliderFromKelvin(int kelvin);
int PopupKelvinFromSlider(double s);

class TColorTempPopupForm : public TzCellPopupForm {
    Q_OBJECT
public:
    explicit TColorTempPopupForm(const TCellPopupServices& services);
    ~TColorTempPopupForm() override;

    // The opening sequence up to hosting (a node's name, or the given title without one).
    void openFor(TzarvoPageComponent* pci, const QString& name);
    // Shows a value without passing it on: 1 brightness, 2 a colour-temperature slider position,
    // 3 a colour temperature in kelvin.
    void setValue(int x, int v);
    void FormShow() override;

    TzSlider* TrackBar1 = nullptr; // brightness
    TzSlider* TrackBar2 = nullptr; // colour temperature
    TzLabel* percentLabel = nullptr;
    bool fromS = false;
    OCTCProc onCTChange;

protected:
    void clearLinks() override;

private:
    void onSliderChange(TzSlider* sender);
};

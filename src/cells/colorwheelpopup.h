#pragma once
// The shared colour chooser: a hue ring with, inside it, a saturation/lightness square (type 1),
// red, green and blue sliders (type 2) or saturation and brightness sliders that keep the hue of
// the colour last picked on the ring (type 3). The current colour shows as a rim around the ring.
// Every colour the user picks goes to onColorPick; a colour set by the opener is not reported.
#include "base/types.h"
#include "cells/cellpopup.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class TzSlider;

// The type 3 rule: the base colour's hue with saturation s and brightness v (0..255), opaque.
TAlphaColor ComposeSatBri(TAlphaColor base, double s, double v);
// The hue ring picture (outer diameter side); transparent outside the ring.
QImage MakeHueRing(int side);

// The ring: picks land where the picture is not transparent (alpha above 10).
class TzColorWheel : public QWidget {
    Q_OBJECT
public:
    explicit TzColorWheel(QWidget* parent = nullptr);
    const QImage& picture() const { return picture_; }
    void setPicture(const QImage& p);
    // The colour under a point, none outside the ring.
    std::optional<TAlphaColor> hit(const QPointF& at) const;
    void setRim(TAlphaColor c);
    // Marks the hue of a colour on the ring; a grey marks nothing.
    void setMarkedColor(TAlphaColor c);
    std::optional<QPointF> marker() const;
    std::function<void(TAlphaColor)> onPick;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void pickAt(const QPointF& at);
    QImage picture_;
    TAlphaColor rim_ = 0;
    std::optional<double> markedHue_;
    bool down_ = false;
    // The colour picked last in this press: a tap (press and release on one spot) is one pick.
    std::optional<TAlphaColor> lastPick_;
};

// The saturation/lightness square of one hue: x saturation, y lightness (light at the top).
class TzColorQuad : public QWidget {
    Q_OBJECT
public:
    explicit TzColorQuad(QWidget* parent = nullptr);
    // The hue from a colour; the square's point stays.
    void setHue(const QColor& c);
    // Hue, saturation and lightness from a colour (no report).
    void setColor(const QColor& c);
    QColor color() const;
    // The user moved the point: the square's colour changed.
    std::function<void(const QColor&)> onColorChange;
    void pickAt(const QPointF& at);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    double hue_ = 0, sat_ = 1, light_ = 0.5;
    QImage cache_;
    double cacheHue_ = -1;
};

class TColorWheelPopupForm : public TzCellPopupForm {
    Q_OBJECT
public:
    explicit TColorWheelPopupForm(const TCellPopupServices& services);
    ~TColorWheelPopupForm() override;

    void FormShow() override;
    // The start colour: the hue takes it (and, outside type 3, the base colour); not reported.
    void SetColor(TAlphaColor c);
    TAlphaColor currentColor() const { return FcurrentColor; }
    void setCurrentColor(TAlphaColor v);
    void setSelectionType(int st);
    void UserActive();
    // A pick on the ring at a point of its own.
    void ColorWheelImageMouseUp(double X, double Y);
    void sliderChanged();

    // The look the opener asks for (its own, forced-classic scene rows too), not the design in
    // force.
    bool DesignOne = false;
    bool settingColor = false;
    TAlphaColor FbaseColor = 0;
    std::function<void(TAlphaColor)> onColorPick;
    int SelectType = 1;
    int shownType = 0;
    bool designOneLook = false;

    TzColorWheel* ColorWheelImage = nullptr;
    TzColorQuad* ColorQuad1 = nullptr;
    TzSlider *redSlider = nullptr, *greenSlider = nullptr, *blueSlider = nullptr, *alphaSlider = nullptr;
    std::array<QWidget*, 4> channelCircles {};
    std::array<QWidget*, 3> modeButtons {}; // left type 1, centre type 3, right type 2
    QWidget* innerPanel = nullptr;

    // Where the current colour's hue lies on the ring (wheel coordinates); none for a grey.
    std::optional<QPointF> hueMarker() const { return ColorWheelImage->marker(); }

protected:
    void clearLinks() override;
    bool designOne() const override { return DesignOne; }

private:
    void setSliders(TAlphaColor c);
    void styleModeButtons();
    TAlphaColor FcurrentColor = 0xFF0000AA;
};

#pragma once
// The track bar of the device cells and their pop-ups: a groove, the filled part up to the value
// and a round thumb, painted by the cell layer itself in the look of its named style. A page of
// hundreds of dimmers makes one per cell, so it takes nothing from the application style sheet
// (a styled slider costs several times as much to show).
#include "base/types.h"

#include <QString>
#include <QWidget>

#include <optional>

class TzarvoTheme;

// How a named track-bar style looks ("trackbarstyle", "trackbarstyleD01C03", "trackbarstyleD01XXC01",
// "trackbarstyleD01CT", "trackbarstyleD01C00" ...). Unknown names look like "trackbarstyle".
struct TSliderLook {
    double groove = 6; // thickness of the groove
    double thumb = 18; // diameter of the thumb
    TAlphaColor grooveColor = 0;
    TAlphaColor fillColor = 0; // the part from the minimum to the value; 0: none
    TAlphaColor thumbColor = 0xffffffff;
    TAlphaColor thumbBorder = 0;
    // A colour-temperature groove: cold at the minimum, warm at the maximum.
    bool colorTemperature = false;
    bool operator==(const TSliderLook&) const = default;
};
// darkScheme: the design-one scheme in force is a dark one (for the style that names no scheme).
TSliderLook SliderLookFor(const QString& styleName, bool darkScheme);

// Where the thumb's centre lies along a groove of the given length for a value (0 at the start
// of the groove, the thumb kept inside it) and the value under a point along it. A horizontal
// groove starts at the left; a vertical one at the bottom unless inverted.
double SliderThumbCentre(double value, double min, double max, double length, double thumb);
double SliderValueAt(double pos, double min, double max, double length, double thumb);

class TzSlider : public QWidget {
    Q_OBJECT
public:
    TzSlider(const TzarvoTheme& theme, Qt::Orientation o, QWidget* parent);

    void setRange(double min, double max);
    double minimum() const { return min_; }
    double maximum() const { return max_; }
    double value() const { return value_; }
    // A value set in code is reported at once (as the user's change on release without tracking).
    void setValue(double v);
    // With tracking the value is reported while it is dragged; without only when released.
    void setTracking(bool on) { tracking_ = on; }
    bool hasTracking() const { return tracking_; }
    // A vertical slider has its minimum at the bottom; inverted at the top.
    void setInverted(bool on);
    void setStyleName(const QString& name);
    QString styleName() const { return styleName_; }
    bool isDown() const { return down_; }
    Qt::Orientation orientation() const { return orientation_; }
    // The scale the look is drawn at.
    void setLookScale(double s);

    // The user's drag as a test or a script drives it: press at a value, move, release.
    void pressAt(double v);
    void moveTo(double v);
    void release();

signals:
    void valueChanged(double value);
    void sliderPressed();
    void sliderReleased();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    const TzarvoTheme& theme_;
    // Distance from the start of the groove along it.
    double alongAt(const QPointF& p) const;
    double valueAtPoint(const QPointF& p) const;
    void userValue(double v);
    double length() const;

    Qt::Orientation orientation_;
    double min_ = 0;
    double max_ = 100;
    double value_ = 0;
    double valueAtPress_ = 0;
    // Where the pointer took the knob, from its centre: the knob keeps under that spot.
    double grabOffset_ = 0;
    bool tracking_ = true;
    bool inverted_ = false;
    bool down_ = false;
    double scale_ = 1;
    QString styleName_;
    TSliderLook look_;
};

#pragma once
// Controls the device cells paint themselves as parts of the cell (see pages/cellparts.h): the
// on/off toggle and the rounded button square. They take no input of their own; the cell decides
// what a tap on them does.
#include "pages/cellparts.h"

class QEvent;

// A widget that paints all of itself takes nothing from the application style sheet, and a page
// of hundreds of cells would pay a style match for each: called first in its event(), true when
// the event was the polish and has been answered.
bool SkipStylePolish(QWidget* w, QEvent* e);

// The toggle's colours for a design and scheme. Off, the track is an outline around a knob of
// the outline's colour; on, it is filled and the knob is white.
struct TToggleLook {
    TAlphaColor trackOff = 0;
    TAlphaColor trackOn = 0;
    TAlphaColor knob = 0xffffffff;
    bool operator==(const TToggleLook&) const = default;
};
TToggleLook ToggleLookFor(bool designOne, int scheme);
// The toggle is drawn at the page scale, but never at two or more (1.95 then).
double ToggleScale(double SF);

class TzCellToggle : public TzPart {
public:
    explicit TzCellToggle(TzPartHost* host);
    void setOn(bool on);
    bool isOn() const { return on_; }
    void setLook(const TToggleLook& l);
    const TToggleLook& look() const { return look_; }
    // Disabled: drawn at half strength.
    void setDimmed(bool d);
    bool isDimmed() const { return dimmed_; }
    void paint(QPainter& p) override;

private:
    bool on_ = false;
    bool dimmed_ = false;
    TToggleLook look_;
};

// A filled square with rounded corners (the design-one button squares).
class TzCellRoundRect : public TzPart {
public:
    using TzPart::TzPart;
    void setFill(TAlphaColor c);
    TAlphaColor fill() const { return fill_; }
    void setRadius(double r);
    void paint(QPainter& p) override;

private:
    TAlphaColor fill_ = 0;
    double radius_ = 0;
};

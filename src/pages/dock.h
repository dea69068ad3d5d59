#pragma once
// Docking of child widgets inside a parent, as the page framework places its parts: outermost
// docks first, then the normal side docks, then whatever fills or centres in what is left.
#include <QMarginsF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <vector>

class QWidget;

enum class TDockAlign {
    None, // placed by hand; the dock leaves it alone
    MostTop,
    MostBottom,
    MostLeft,
    MostRight,
    Top,
    Bottom,
    Left,
    Right,
    Client, // what is left
    Contents, // the whole area, whatever the others took
    Center, // own size, centred in what is left
    VertCenter, // own height, full width of what is left, centred vertically
};

struct TDockItem {
    TDockAlign align = TDockAlign::None;
    QSizeF size; // own size: the height of top/bottom docks, the width of left/right docks
    QMarginsF margins;
    bool visible = true;
};

// The rectangle of every item inside area, in item order; items that are hidden or not docked
// get a null rectangle. Side docks take their length from what is left and shrink it; a dock
// never gets a negative size.
std::vector<QRectF> ComputeDock(const QRectF& area, const std::vector<TDockItem>& items);

// Widget rectangles are whole pixels: each edge is rounded on its own, so neighbours meet.
QRect DockPixels(const QRectF& r);

// Dock settings kept on a widget (dynamic properties); ApplyDock places the parent's children
// that carry them, in child order, inside the parent minus padding.
void SetDock(QWidget* w, TDockAlign align, const QMarginsF& margins = {});
TDockAlign DockAlignOf(const QWidget* w);
QMarginsF DockMarginsOf(const QWidget* w);
void ApplyDock(QWidget* parent, const QMarginsF& padding = {});

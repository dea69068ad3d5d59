#pragma once
// The scroll box that holds the whole content of a window or pop-up which the main window hosts
// inside one of its sub-windows.
#include <QScrollArea>

class TScrollGuard;

class TScrollBoxFix : public QScrollArea {
    Q_OBJECT
public:
    // guard: the one the cells in the content ask (see TDragScroll::enable); none without cells.
    explicit TScrollBoxFix(QWidget* parent = nullptr, TScrollGuard* guard = nullptr);

    // The size the main window gives the sub-window panel when it hosts this box.
    double preferedWidth = 0;
    double preferedHeight = 0;

    // The widget the content goes on; it follows the box's width and height.
    QWidget* content() const { return widget(); }
    void setShowScrollBars(bool on);
    bool showScrollBars() const { return showScrollBars_; }
    // The content keeps at least the preferred size, so a box clamped smaller scrolls.
    void keepContentAtPreferedSize();
    // Hosted in a panel that may be smaller than the preferred size: content laid out by a
    // layout reflows down to that layout's minimum; other content keeps the preferred size.
    // Whatever is still larger scrolls by drag.
    void fitContent();

private:
    bool showScrollBars_ = true;
};

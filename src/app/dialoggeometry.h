#pragma once
// Geometry and editing rules of the in-window dialogs and sub-windows.
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <array>

namespace dialoggeometry {

constexpr int kBoxWidth = 300;
constexpr int kPinBoxHeight = 378;
// Dialog buttons are touch targets: 44 high, with 10 free below them.
constexpr QSize kButtonSize {100, 44};
constexpr int kButtonBottomOffset = 54;
// A box grows by this much beyond its nominal height, so the taller buttons keep clear of the
// texts and of the digit pad.
constexpr int kButtonRoom = 24;
// The digit pad holds its keys without clipping any (3 x 57 + 2 x 3 wide, 3 x 57 + 49 + 3 x 3 high).
constexpr QSize kPadSize {177, 229};
constexpr int kPadTop = 104;

// Nominal height of a dialog box: 378 for a PIN entry, else 120 plus 17 for every full 70
// characters of a second text longer than 70.
int boxHeight(const QString& l2, bool pinEntry);
// The height a box is shown at: its nominal height plus the room of the buttons.
int shownBoxHeight(const QString& l2, bool pinEntry);
// The second text's label: 40 high for up to 70 characters, else the nominal box height minus 80.
int secondLabelHeight(const QString& l2, int boxHeight);

// The box in the dialog layer: 300 wide and h high, the window's width or height where the
// layer is smaller, centred in the layer.
QRect boxRect(const QSize& layer, int h, const QSize& window);

struct ButtonRects {
    QRect first;
    QRect second;
};
// Both buttons: the first ends 10 left of the centre, the second starts 10 right of it; one
// button alone is centred.
ButtonRects buttonRects(const QSize& box, bool firstShown, bool secondShown);

QRect bigLabelRect(const QSize& box);
QRect firstLabelRect(const QSize& box);
QRect secondLabelRect(const QSize& box, int height);
QRect editRect(const QSize& box);
// The digit pad, centred horizontally at 104 from the box's top.
QRect padRect(const QSize& box);
// The eleven pad keys inside the pad: "1" to "9", "0", then the backspace key.
QRect padKeyRect(int index);
constexpr int kPadKeys = 11;
constexpr int kBackspaceKey = 10;
// The digit a pad key enters ("1".."9", "0"); none for the backspace key.
QChar padKeyDigit(int index);

struct PadEdit {
    QString text;
    int caret = 0;
};
// One tap on a pad key with the caret at caret: a digit goes in at the caret, the backspace key
// removes the character before it.
PadEdit padKeyEdit(const QString& text, int caret, int key);

// The number a code entry gives: its digits only; -1 when there are none or too many.
int codeFromEntry(const QString& entry);

struct PanelFit {
    QRect panel;
    // The preferred size did not fit: the content reflows, or scrolls by drag.
    bool clamped = false;
};
// A sub-window panel: the preferred size, clamped to the layer, centred in the layer.
PanelFit subWindowPanel(const QSizeF& prefered, const QSize& layer);

// The frame a window manager typically adds (borders, a title bar): the guess before a window
// is shown and its real frame is known.
inline constexpr QMargins kTypicalWindowFrame {2, 32, 2, 8};
// A window of the given client size whose frame (title bar and borders) must lie inside the
// available area of its screen: the client shrinks where the frame would run off, and the frame
// is centred in the area. Answers the client rectangle.
QRect fitClientRect(const QSize& client, const QMargins& frame, const QRect& available);
// Where a window of frame size goes over its owner's frame: centred on it, moved inside the
// available area where it would run off. Answers the frame's top left.
QPoint centredOver(const QRect& ownerFrame, const QSize& frame, const QRect& available);

} // namespace dialoggeometry

/*
 * Pure calculations: each function works from its arguments and constants and keeps no state, so
 * the results can be checked without a window. Box height comes from the second text, box position
 * from that height and the layer, and the positions of buttons, labels and pad from the finished
 * box size. Label, button and pad rectangles are relative to the box, and key rectangles to the
 * pad. The digit pad's index numbering is shared by padKeyRect, padKeyDigit and padKeyEdit and has
 * to stay the same in them.
 */
#include "app/dialoggeometry.h"

#include <algorithm>

#include <QtMath>

namespace dialoggeometry {

namespace {
constexpr int kShortText = 70;
constexpr int kMargin = 15;
} // namespace

int boxHeight(const QString& l2, bool pinEntry)
{
    if (pinEntry)
        return kPinBoxHeight;
    // The division drops the remainder: 70 characters stay at 120, 71 give 137 and 140 give 154.
    int h = 120;
    if (l2.size() > kShortText)
        h += static_cast<int>(l2.size() / kShortText) * 17;
    return h;
}

int shownBoxHeight(const QString& l2, bool pinEntry)
{
    return boxHeight(l2, pinEntry) + kButtonRoom;
}

int secondLabelHeight(const QString& l2, int h)
{
    return l2.size() <= kShortText ? 40 : h - 80;
}

QRect boxRect(const QSize& layer, int h, const QSize& window)
{
    int w = kBoxWidth;
    if (layer.width() < kBoxWidth)
        w = window.width();
    if (layer.height() < h)
        h = window.height();
    return QRect((layer.width() - w) / 2, (layer.height() - h) / 2, w, h);
}

ButtonRects buttonRects(const QSize& box, bool firstShown, bool secondShown)
{
    // In a box 300 wide the centre is 150: two buttons span 40 to 140 and 160 to 260, and a single
    // one starts at 100. A hidden button gets the centred place too.
    const int centre = box.width() / 2;
    const int top = box.height() - kButtonBottomOffset;
    const int bw = kButtonSize.width();
    ButtonRects r;
    r.first = QRect(QPoint(0, top), kButtonSize);
    r.second = QRect(QPoint(0, top), kButtonSize);
    if (firstShown && secondShown) {
        r.first.moveLeft(centre - 10 - bw);
        r.second.moveLeft(centre + 10);
    } else {
        r.first.moveLeft(centre - bw / 2);
        r.second.moveLeft(centre - bw / 2);
    }
    return r;
}

QRect bigLabelRect(const QSize& box)
{
    return QRect(kMargin, kMargin, box.width() - 2 * kMargin, 74);
}

QRect firstLabelRect(const QSize& box)
{
    return QRect(kMargin, 20, box.width() - 2 * kMargin, 20);
}

QRect secondLabelRect(const QSize& box, int height)
{
    return QRect(kMargin, 40, box.width() - 2 * kMargin, height);
}

QRect editRect(const QSize& box)
{
    return QRect(16, 72, box.width() - 16 - kMargin, 22);
}

QRect padRect(const QSize& box)
{
    return QRect((box.width() - kPadSize.width()) / 2, kPadTop, kPadSize.width(), kPadSize.height());
}

QRect padKeyRect(int index)
{
    // Keys are 57 wide with a gap of 3, hence the step of 60. Index 5, the "6", sits in column 2
    // and row 1, at 120, 60. The "0" below covers two columns and their gap: 57 + 3 + 57 = 117.
    if (index >= 0 && index < 9)
        return QRect((index % 3) * 60, (index / 3) * 60, 57, 57);
    if (index == 9)
        return QRect(0, 180, 117, 49);
    if (index == kBackspaceKey)
        return QRect(120, 180, 57, 49);
    return {};
}

QChar padKeyDigit(int index)
{
    if (index >= 0 && index < 9)
        return QChar(u'1' + index);
    if (index == 9)
        return u'0';
    return {};
}

PadEdit padKeyEdit(const QString& text, int caret, int key)
{
    // A caret outside the text is pulled to its nearest end. With "12", caret 1 and key index 4
    // the result is "152" with caret 2; backspace then restores "12" with caret 1.
    caret = qBound(0, caret, static_cast<int>(text.size()));
    const QString before = text.left(caret);
    const QString after = text.mid(caret);
    if (key == kBackspaceKey) {
        if (before.isEmpty())
            return {text, caret};
        return {before.chopped(1) + after, caret - 1};
    }
    // An index that is no key gives a null character, and the text comes back unchanged.
    const QChar digit = padKeyDigit(key);
    if (digit.isNull())
        return {text, caret};
    return {before + digit + after, caret + 1};
}

// "12-34" gives 1234 and "0012" gives 12, so leading zeros do not count. An empty digit string or
// a value beyond the range of int fails to convert.
int codeFromEntry(const QString& entry)
{
    QString digits;
    for (QChar c : entry)
        if (c >= u'0' && c <= u'9')
            digits += c;
    bool ok = false;
    const int v = digits.toInt(&ok);
    return ok ? v : -1;
}

// A preferred 700 x 300 in a layer of 640 x 480 becomes 640 x 300 at 0, 90, with clamped set.
PanelFit subWindowPanel(const QSizeF& prefered, const QSize& layer)
{
    PanelFit fit;
    int w = qRound(prefered.width());
    int h = qRound(prefered.height());
    if (w > layer.width()) {
        w = layer.width();
        fit.clamped = true;
    }
    if (h > layer.height()) {
        h = layer.height();
        fit.clamped = true;
    }
    fit.panel = QRect((layer.width() - w) / 2, (layer.height() - h) / 2, w, h);
    return fit;
}

QRect fitClientRect(const QSize& client, const QMargins& frame, const QRect& available)
{
    // For a client of 1000 x 800, margins 2, 32, 2, 8 and an area of 1024 x 768 at the origin, the
    // room is 1020 x 728. The client becomes 1000 x 728, its frame starts at 10, 0 and the client
    // itself at 12, 32. The lower limit of 1 keeps the size valid when the frame alone fills the
    // area.
    const QSize room = available.size().shrunkBy(frame);
    const QSize size(std::max(1, std::min(client.width(), room.width())),
        std::max(1, std::min(client.height(), room.height())));
    const QSize outer = size.grownBy(frame);
    const QPoint at(available.x() + (available.width() - outer.width()) / 2,
        available.y() + (available.height() - outer.height()) / 2);
    return QRect(at + QPoint(frame.left(), frame.top()), size);
}

QPoint centredOver(const QRect& ownerFrame, const QSize& frame, const QRect& available)
{
    QPoint at = ownerFrame.center() - QPoint(frame.width() / 2, frame.height() / 2);
    // Right and bottom first, so a window larger than the area keeps its top left in view.
    at.setX(std::max(available.left(), std::min(at.x(), available.right() + 1 - frame.width())));
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge the
    // frame may touch; the same holds for right().
    at.setY(std::max(available.top(), std::min(at.y(), available.bottom() + 1 - frame.height())));
    return at;
}

} // namespace dialoggeometry

/*
 * Places child widgets along the edges of their parent or in the room that remains. SetDock stores
 * a widget's alignment and margins as dynamic properties, and nothing moves until ApplyDock
 * collects them, has ComputeDock work out the rectangles and rounds these to pixels. ComputeDock
 * knows no widgets: it shrinks one remaining area as side docks take their strips, so the order of
 * the items decides who sits nearer the edge.
 */
#include "pages/dock.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kAlignProperty = "zDockAlign";
constexpr const char* kMarginsProperty = "zDockMargins";

double nonNeg(double v)
{
    return std::max(0.0, v);
}

// Takes a side dock out of the area that is left.
QRectF takeSide(QRectF& left, TDockAlign a, const TDockItem& it)
{
    // The size along the docking direction is cut to the room left after the margins; the other
    // direction is filled. The strip taken includes both margins: in an area from 0 to 300, a
    // Right item 40 wide with margins 8 left and 12 right lands at x 248, and the area then ends
    // at 240.
    const QMarginsF& m = it.margins;
    QRectF r;
    switch (a) {
    case TDockAlign::Top: {
        const double h = std::min(nonNeg(it.size.height()), nonNeg(left.height() - m.top() - m.bottom()));
        r = QRectF(
            left.left() + m.left(), left.top() + m.top(), nonNeg(left.width() - m.left() - m.right()), h);
        // The bound stops the remaining area from turning inside out when margins exceed it; later
        // items then get zero height.
        left.setTop(std::min(left.bottom(), left.top() + h + m.top() + m.bottom()));
        break;
    }
    case TDockAlign::Bottom: {
        const double h = std::min(nonNeg(it.size.height()), nonNeg(left.height() - m.top() - m.bottom()));
        r = QRectF(left.left() + m.left(), left.bottom() - m.bottom() - h,
            nonNeg(left.width() - m.left() - m.right()), h);
        left.setBottom(std::max(left.top(), left.bottom() - h - m.top() - m.bottom()));
        break;
    }
    case TDockAlign::Left: {
        const double w = std::min(nonNeg(it.size.width()), nonNeg(left.width() - m.left() - m.right()));
        r = QRectF(
            left.left() + m.left(), left.top() + m.top(), w, nonNeg(left.height() - m.top() - m.bottom()));
        left.setLeft(std::min(left.right(), left.left() + w + m.left() + m.right()));
        break;
    }
    case TDockAlign::Right: {
        const double w = std::min(nonNeg(it.size.width()), nonNeg(left.width() - m.left() - m.right()));
        r = QRectF(left.right() - m.right() - w, left.top() + m.top(), w,
            nonNeg(left.height() - m.top() - m.bottom()));
        left.setRight(std::max(left.left(), left.right() - w - m.left() - m.right()));
        break;
    }
    default:
        break;
    }
    return r;
}

TDockAlign outerToNormal(TDockAlign a)
{
    switch (a) {
    case TDockAlign::MostTop:
        return TDockAlign::Top;
    case TDockAlign::MostBottom:
        return TDockAlign::Bottom;
    case TDockAlign::MostLeft:
        return TDockAlign::Left;
    case TDockAlign::MostRight:
        return TDockAlign::Right;
    default:
        return a;
    }
}

bool isOuter(TDockAlign a)
{
    return a == TDockAlign::MostTop || a == TDockAlign::MostBottom || a == TDockAlign::MostLeft
        || a == TDockAlign::MostRight;
}

bool isSide(TDockAlign a)
{
    return a == TDockAlign::Top || a == TDockAlign::Bottom || a == TDockAlign::Left || a == TDockAlign::Right;
}

} // namespace

// The result has one rectangle per item, at the same index; hidden and undocked items get an empty
// one and take no room. Outer docks go first, so a MostTop item spans the full width even when it
// is listed after a Left one.
std::vector<QRectF> ComputeDock(const QRectF& area, const std::vector<TDockItem>& items)
{
    std::vector<QRectF> out(items.size());
    QRectF left = area;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].visible && isOuter(items[i].align))
            out[i] = takeSide(left, outerToNormal(items[i].align), items[i]);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].visible && isSide(items[i].align))
            out[i] = takeSide(left, items[i].align, items[i]);
    // This pass must come last, when the side docks have settled what is left. Its items take
    // nothing from the area, so two Client items get the same room and overlap, apart from their
    // margins. Contents ignores the side docks and uses the whole area.
    for (size_t i = 0; i < items.size(); ++i) {
        const TDockItem& it = items[i];
        if (!it.visible)
            continue;
        const QMarginsF& m = it.margins;
        switch (it.align) {
        case TDockAlign::Client:
            out[i] = QRectF(left.left() + m.left(), left.top() + m.top(),
                nonNeg(left.width() - m.left() - m.right()), nonNeg(left.height() - m.top() - m.bottom()));
            break;
        case TDockAlign::Contents:
            out[i] = QRectF(area.left() + m.left(), area.top() + m.top(),
                nonNeg(area.width() - m.left() - m.right()), nonNeg(area.height() - m.top() - m.bottom()));
            break;
        case TDockAlign::Center: {
            const double w = nonNeg(it.size.width()), h = nonNeg(it.size.height());
            // Unequal margins shift the centre: in a width of 200 from 0, margins 10 and 30 and an
            // item 60 wide give 10 + 100 / 2 = 60. The size is not cut, so an item too large
            // sticks out equally on both sides of the room between the margins.
            const double cx = left.left() + m.left() + (left.width() - m.left() - m.right() - w) / 2;
            const double cy = left.top() + m.top() + (left.height() - m.top() - m.bottom() - h) / 2;
            out[i] = QRectF(cx, cy, w, h);
            break;
        }
        case TDockAlign::VertCenter: {
            const double h = nonNeg(it.size.height());
            const double cy = left.top() + m.top() + (left.height() - m.top() - m.bottom() - h) / 2;
            out[i] = QRectF(left.left() + m.left(), cy, nonNeg(left.width() - m.left() - m.right()), h);
            break;
        }
        default:
            break;
        }
    }
    return out;
}

// Rounds the edges, not the sizes, so that neighbours still meet. Spans 0 to 10.5 and 10.5 to 21
// become 0 to 11 and 11 to 21; rounding both widths to 11 would make them one pixel too wide
// together.
QRect DockPixels(const QRectF& r)
{
    const int l = int(std::lround(r.left()));
    const int t = int(std::lround(r.top()));
    const int rr = int(std::lround(r.left() + r.width()));
    const int b = int(std::lround(r.top() + r.height()));
    return QRect(l, t, std::max(0, rr - l), std::max(0, b - t));
}

void SetDock(QWidget* w, TDockAlign align, const QMarginsF& margins)
{
    if (!w)
        return;
    w->setProperty(kAlignProperty, int(align));
    w->setProperty(kMarginsProperty, QVariant::fromValue(margins));
}

TDockAlign DockAlignOf(const QWidget* w)
{
    const QVariant v = w ? w->property(kAlignProperty) : QVariant();
    // A widget never given a dock reads as None, which makes ApplyDock leave it where it is.
    return v.isValid() ? TDockAlign(v.toInt()) : TDockAlign::None;
}

QMarginsF DockMarginsOf(const QWidget* w)
{
    const QVariant v = w ? w->property(kMarginsProperty) : QVariant();
    return v.isValid() ? v.value<QMarginsF>() : QMarginsF();
}

void ApplyDock(QWidget* parent, const QMarginsF& padding)
{
    if (!parent)
        return;
    std::vector<QWidget*> widgets;
    std::vector<TDockItem> items;
    // Docking follows the order of the child list, which raise() and lower() change. Child windows
    // are skipped because they are placed on the screen, not in the parent.
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        const TDockAlign a = DockAlignOf(w);
        if (a == TDockAlign::None)
            continue;
        widgets.push_back(w);
        // isHidden is asked instead of isVisible, which is false for children of a parent not yet
        // shown and would leave them out of a layout done before that. The present size counts as
        // the size asked for.
        items.push_back({a, QSizeF(w->size()), DockMarginsOf(w), !w->isHidden()});
    }
    const QRectF area = QRectF(parent->rect()).marginsRemoved(padding);
    const std::vector<QRectF> rects = ComputeDock(area, items);
    // Hidden widgets keep their geometry: their computed rectangle is empty and would lose the
    // size they ask for when shown again.
    for (size_t i = 0; i < widgets.size(); ++i)
        if (items[i].visible)
            widgets[i]->setGeometry(DockPixels(rects[i]));
}

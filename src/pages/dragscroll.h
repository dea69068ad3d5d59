#pragma once
// Drag and kinetic scrolling for scroll areas whose scroll bars are hidden: on a wall panel a
// finger (or a held mouse button) is the only way to scroll them. A press goes through to the
// widget under it as usual; once the pointer has moved past a small distance along a direction
// the area can scroll in, the drag belongs to the area: the pressed widget gets its press ended
// outside itself (so it never counts the drag as a tap), the content follows the pointer, and on
// release it glides on and slows down. Every step marks the scroll guard of the cells in the area.
#include "base/clock.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <deque>

class QAbstractScrollArea;
class QMouseEvent;
class QWidget;
class TScrollGuard;

// A widget with this property set to true handles drags itself (track bars, colour wheels): a
// press on it or inside it never turns into a scroll.
inline constexpr char kOwnsDragProperty[] = "zOwnsDrag";

// Speed of a glide after the finger lifted: px/s from the recent pointer samples.
struct TDragSample {
    qint64 ms = 0;
    QPointF pos;
};
QPointF DragVelocity(const std::deque<TDragSample>& samples, qint64 nowMs);
// Speed after dt ms of glide from v (exponential slow-down).
double GlideSpeed(double v, double dtMs);

class TDragScroll : public QObject {
    Q_OBJECT
public:
    // Gives area drag scrolling along the given directions (once; a second call returns the
    // first object). The object is a child of the area. guard: the one the cells in the area
    // ask, which outlives the area; none for an area without cells.
    static TDragScroll* enable(
        QAbstractScrollArea* area, TScrollGuard* guard, Qt::Orientations directions = Qt::Vertical);
    static TDragScroll* of(const QAbstractScrollArea* area);

    // Pointer travel before a press becomes a drag.
    static constexpr int kStartDistance = 12;

    bool dragging() const { return state_ == State::Dragging; }
    bool gliding() const { return glide_.isActive(); }
    void stopGlide();

private:
    TDragScroll(QAbstractScrollArea* area, TScrollGuard* guard, Qt::Orientations directions);
    friend class TDragFilter;

    enum class State { Idle, Pending, Dragging, Declined };
    // The pointer went down at global (the widget under it: target).
    void press(QWidget* target, const QPointF& global);
    // Returns whether the event is used up by the scroll.
    bool move(const QPointF& global);
    bool release(const QPointF& global);
    void scrollBy(const QPointF& delta);
    bool canScroll(Qt::Orientation o) const;
    void endTargetPress();
    void glideStep();
    void markGuard();

    QPointer<QAbstractScrollArea> area_;
    TScrollGuard* guard_;
    Qt::Orientations directions_;
    State state_ = State::Idle;
    QPointer<QWidget> target_;
    QPointF start_;
    QPointF last_;
    std::deque<TDragSample> samples_;
    // On the program's clock, as the scroll guard is: a test's drag glides only as its time moves.
    TzTimer glide_;
    QPointF velocity_;
    qint64 glideAt_ = 0;
    QPointF remainder_;
};

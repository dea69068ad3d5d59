#include "pages/dragscroll.h"

#include "base/scrollguard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// Only the last moments of a drag tell how fast the finger left.
constexpr qint64 kSampleWindowMs = 100;
constexpr double kMaxSpeed = 6000;
constexpr double kMinGlideSpeed = 60;
constexpr double kStopSpeed = 20;
constexpr double kGlideTimeConstantMs = 325;
constexpr int kGlideTickMs = 16;
// Where a cancelled press ends: outside any widget, so nothing takes it for a tap.
const QPointF kFarAway(-100000, -100000);

} // namespace

QPointF DragVelocity(const std::deque<TDragSample>& samples, qint64 nowMs)
{
    if (samples.size() < 2 || nowMs - samples.back().ms > kSampleWindowMs)
        return {};
    const TDragSample* first = &samples.back();
    for (const TDragSample& s : samples)
        if (samples.back().ms - s.ms <= kSampleWindowMs) {
            first = &s;
            break;
        }
    const qint64 dt = samples.back().ms - first->ms;
    if (dt <= 0)
        return {};
    const QPointF v = (samples.back().pos - first->pos) * (1000.0 / double(dt));
    return {std::clamp(v.x(), -kMaxSpeed, kMaxSpeed), std::clamp(v.y(), -kMaxSpeed, kMaxSpeed)};
}

double GlideSpeed(double v, double dtMs)
{
    return v * std::exp(-std::max(0.0, dtMs) / kGlideTimeConstantMs);
}

// One filter for the whole program watches the pointer where it reaches a window, before any
// widget sees it, so each press, move and release is judged once.
class TDragFilter : public QObject {
public:
    static TDragFilter& instance()
    {
        static TDragFilter* filter = [] {
            auto* f = new TDragFilter(qApp);
            qApp->installEventFilter(f);
            return f;
        }();
        return *filter;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
            return false;
        if (!watched->isWindowType())
            return false;
        auto* me = static_cast<QMouseEvent*>(e);
        const QPointF global = me->globalPosition();
        if (t == QEvent::MouseButtonPress) {
            if (active_)
                active_->stopGlide();
            active_ = nullptr;
            if (me->button() != Qt::LeftButton)
                return false;
            auto* window = static_cast<QWindow*>(watched);
            if (QWindow* modal = QGuiApplication::modalWindow(); modal && modal != window)
                return false;
            QWidget* hit = widgetAt(window, me->position().toPoint());
            TDragScroll* scroller = hit ? scrollerFor(hit) : nullptr;
            if (!scroller)
                return false;
            // A press that stops a gliding list only stops it: the widget under it never sees
            // it, so it is no tap; a drag from there scrolls on.
            const bool caught = scroller->gliding();
            scroller->press(caught ? nullptr : hit, global);
            active_ = scroller;
            return caught;
        }
        if (!active_)
            return false;
        if (t == QEvent::MouseMove)
            return (me->buttons() & Qt::LeftButton) && active_->move(global);
        const bool used = active_->release(global);
        active_ = nullptr;
        return used;
    }

private:
    using QObject::QObject;

    static QWidget* widgetAt(QWindow* window, const QPoint& pos)
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->windowHandle() != window)
                continue;
            QWidget* child = top->childAt(pos);
            return child ? child : top;
        }
        return nullptr;
    }

    // The innermost drag-scrolling area around w, unless something on the way handles drags
    // itself (a track bar, a text field, a scroll area of its own).
    static bool scrollsItself(const QAbstractScrollArea* area)
    {
        for (const QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
            if (bar && bar->maximum() > bar->minimum())
                return true;
        return false;
    }

    static TDragScroll* scrollerFor(QWidget* w)
    {
        for (; w; w = w->parentWidget()) {
            if (w->property(kOwnsDragProperty).toBool())
                return nullptr;
            if (qobject_cast<QAbstractSlider*>(w) || qobject_cast<QAbstractSpinBox*>(w)
                || qobject_cast<QLineEdit*>(w))
                return nullptr;
            if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
                if (TDragScroll* scroller = TDragScroll::of(area))
                    return scroller;
                // An area with nothing of its own to scroll, such as a chart's view, leaves the
                // drag to the one around it.
                if (scrollsItself(area))
                    return nullptr;
            }
            if (w->isWindow())
                return nullptr;
        }
        return nullptr;
    }

    QPointer<TDragScroll> active_;
};

TDragScroll::TDragScroll(QAbstractScrollArea* area, TScrollGuard* guard, Qt::Orientations directions)
    : QObject(area)
    , area_(area)
    , guard_(guard)
    , directions_(directions)
{
    glide_.setInterval(kGlideTickMs);
    connect(&glide_, &TzTimer::timeout, this, &TDragScroll::glideStep);
}

TDragScroll* TDragScroll::enable(QAbstractScrollArea* area, TScrollGuard* guard, Qt::Orientations directions)
{
    if (!area)
        return nullptr;
    if (TDragScroll* existing = of(area))
        return existing;
    TDragFilter::instance();
    return new TDragScroll(area, guard, directions);
}

TDragScroll* TDragScroll::of(const QAbstractScrollArea* area)
{
    return area ? area->findChild<TDragScroll*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TDragScroll::markGuard()
{
    if (guard_)
        guard_->mark();
}

void TDragScroll::stopGlide()
{
    glide_.stop();
    velocity_ = {};
}

bool TDragScroll::canScroll(Qt::Orientation o) const
{
    if (!area_ || !(directions_ & o))
        return false;
    const QScrollBar* bar = o == Qt::Vertical ? area_->verticalScrollBar() : area_->horizontalScrollBar();
    return bar && bar->maximum() > bar->minimum();
}

void TDragScroll::press(QWidget* target, const QPointF& global)
{
    stopGlide();
    state_ = State::Pending;
    target_ = target;
    start_ = last_ = global;
    remainder_ = {};
    samples_.clear();
    samples_.push_back({Clock().elapsedMs(), global});
}

bool TDragScroll::move(const QPointF& global)
{
    if (state_ == State::Pending) {
        const QPointF d = global - start_;
        if (std::max(std::abs(d.x()), std::abs(d.y())) <= kStartDistance)
            return false;
        const Qt::Orientation along = std::abs(d.y()) >= std::abs(d.x()) ? Qt::Vertical : Qt::Horizontal;
        if (!canScroll(along)) {
            // A sideways swipe on a list, or a list that fits: the widget under the finger has it.
            state_ = State::Declined;
            return false;
        }
        state_ = State::Dragging;
        markGuard();
        endTargetPress();
        // The content follows from here on, without jumping by the distance already travelled.
        last_ = global;
        samples_.clear();
        samples_.push_back({Clock().elapsedMs(), global});
        return true;
    }
    if (state_ != State::Dragging)
        return false;
    scrollBy(global - last_);
    last_ = global;
    const qint64 now = Clock().elapsedMs();
    samples_.push_back({now, global});
    while (samples_.size() > 2 && now - samples_.front().ms > kSampleWindowMs)
        samples_.pop_front();
    markGuard();
    return true;
}

bool TDragScroll::release(const QPointF& global)
{
    const State was = std::exchange(state_, State::Idle);
    target_ = nullptr;
    if (was != State::Dragging)
        return false;
    if (global != last_)
        scrollBy(global - last_);
    markGuard();
    velocity_ = DragVelocity(samples_, Clock().elapsedMs());
    if (!(directions_ & Qt::Horizontal) || !canScroll(Qt::Horizontal))
        velocity_.setX(0);
    if (!(directions_ & Qt::Vertical) || !canScroll(Qt::Vertical))
        velocity_.setY(0);
    if (std::hypot(velocity_.x(), velocity_.y()) >= kMinGlideSpeed) {
        glideAt_ = Clock().elapsedMs();
        glide_.start();
    }
    // The release still reaches the pressed widget, whose press already ended outside it: it
    // closes the platform's own press tracking and counts as no tap.
    return false;
}

void TDragScroll::scrollBy(const QPointF& delta)
{
    if (!area_)
        return;
    // The content follows the finger: a finger moving down shows what lies above.
    remainder_ -= delta;
    const int dx = int(std::trunc(remainder_.x()));
    const int dy = int(std::trunc(remainder_.y()));
    remainder_ -= QPointF(dx, dy);
    if (dy && canScroll(Qt::Vertical))
        area_->verticalScrollBar()->setValue(area_->verticalScrollBar()->value() + dy);
    if (dx && canScroll(Qt::Horizontal))
        area_->horizontalScrollBar()->setValue(area_->horizontalScrollBar()->value() + dx);
}

void TDragScroll::endTargetPress()
{
    QPointer<QWidget> target = target_;
    target_ = nullptr;
    if (!target)
        return;
    const QPointF global = target->mapToGlobal(kFarAway);
    QMouseEvent leave(QEvent::MouseMove, kFarAway, kFarAway, global, Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &leave);
    if (!target)
        return;
    QMouseEvent up(QEvent::MouseButtonRelease, kFarAway, kFarAway, global, Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(target, &up);
}

void TDragScroll::glideStep()
{
    if (!area_) {
        stopGlide();
        return;
    }
    const qint64 now = Clock().elapsedMs();
    const double dt = double(now - glideAt_);
    glideAt_ = now;
    const QPointF v(GlideSpeed(velocity_.x(), dt), GlideSpeed(velocity_.y(), dt));
    const QScrollBar* vb = area_->verticalScrollBar();
    const QScrollBar* hb = area_->horizontalScrollBar();
    const int before = vb->value() + hb->value();
    scrollBy((velocity_ + v) / 2 * (dt / 1000.0));
    velocity_ = v;
    markGuard();
    const bool stalled
        = vb->value() + hb->value() == before && dt > 0 && std::hypot(v.x(), v.y()) * dt > 2000;
    if (std::hypot(v.x(), v.y()) < kStopSpeed || stalled)
        stopGlide();
}

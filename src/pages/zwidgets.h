#pragma once
// The small painted controls of the page framework: rectangles (solid or gradient, rounded,
// with an optional border), image boxes, colour animations and the drop shadow. They only paint
// and report taps; whoever holds them places them.
#include "base/types.h"

#include <QColor>
#include <QImage>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

QColor ToQColor(TAlphaColor c);
TAlphaColor FromQColor(const QColor& c);
// Channel by channel, alpha included; t in 0..1.
TAlphaColor LerpColor(TAlphaColor from, TAlphaColor to, double t);
// The colour with its alpha halved (alpha div 2).
TAlphaColor HalfAlpha(TAlphaColor c);

// Press and release inside the same widget, with the left button.
class TzTapTarget : public QWidget {
    Q_OBJECT
public:
    explicit TzTapTarget(QWidget* parent = nullptr);
    // Empty: the widget lets taps through to what lies below.
    std::function<void()> onClick;
    void setHitTest(bool on);
    bool hitTest() const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool pressed_ = false;
};

class TzRectangle : public TzTapTarget {
    Q_OBJECT
public:
    explicit TzRectangle(QWidget* parent = nullptr);

    void setFill(TAlphaColor c);
    TAlphaColor fill() const { return fill_; }
    // Top-to-bottom gradient; setFill ends it.
    void setGradient(TAlphaColor top, TAlphaColor bottom);
    bool hasGradient() const { return gradient_; }
    TAlphaColor gradientTop() const { return fill_; }
    void setStroke(TAlphaColor c, double thickness);
    void setRadius(double r);
    double radius() const { return radius_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TAlphaColor fill_ = 0;
    TAlphaColor bottom_ = 0;
    bool gradient_ = false;
    TAlphaColor stroke_ = 0;
    double strokeWidth_ = 0;
    double radius_ = 0;
};

enum class TImageMode { Fit, Stretch, Tile, Center };

// The rectangle where a picture of size b is drawn in an area by each mode (Tile answers the area).
QRectF ImageTargetRect(TImageMode mode, const QSizeF& b, const QRectF& area);
// How a page's background picture is drawn, by the configuration's wrap number: 1-3 stretched,
// 4 tiled, 5 centred; none for any other number (each page keeps its own default then).
std::optional<TImageMode> BackgroundImageMode(int mode);
// Paints a picture into an area by its mode; with a tint every pixel takes the colour, keeping its
// alpha (made once into tinted and kept there until the caller clears it).
void PaintPicture(QPainter& p, const QRect& area, const QImage& bitmap, QImage& tinted, TImageMode mode,
    std::optional<TAlphaColor> tint);

// A picture and how it is shown, for an image widget or an image part; Owner repaints on a change.
template <typename Owner> class TzPictureLook {
public:
    void setBitmap(const QImage& b)
    {
        bitmap_ = b;
        tinted_ = QImage();
        owner().update();
    }
    const QImage& bitmap() const { return bitmap_; }
    void setMode(TImageMode m)
    {
        mode_ = m;
        owner().update();
    }
    TImageMode mode() const { return mode_; }
    // Every pixel drawn in the colour, keeping its alpha (the tint of the select flash).
    void setTint(std::optional<TAlphaColor> c)
    {
        if (tint_ == c)
            return;
        tint_ = c;
        tinted_ = QImage();
        owner().update();
    }
    std::optional<TAlphaColor> tint() const { return tint_; }

protected:
    void paintPicture(QPainter& p, const QRect& area)
    {
        PaintPicture(p, area, bitmap_, tinted_, mode_, tint_);
    }

private:
    Owner& owner() { return static_cast<Owner&>(*this); }
    QImage bitmap_;
    QImage tinted_;
    TImageMode mode_ = TImageMode::Fit;
    std::optional<TAlphaColor> tint_;
};

class TzImage : public TzTapTarget, public TzPictureLook<TzImage> {
    Q_OBJECT
public:
    explicit TzImage(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};

// A colour running from one value to another, handed to a setter on every step (linear, the
// owner's object keeps it). Its end calls onFinished.
class TzColorAnimation : public QVariantAnimation {
    Q_OBJECT
public:
    explicit TzColorAnimation(QObject* parent = nullptr);
    TAlphaColor from = 0;
    TAlphaColor to = 0;
    std::function<void(TAlphaColor)> setter;
    std::function<void()> onFinished;
    // Runs from `from` to `to` in ms milliseconds.
    void run(int ms = 300);

protected:
    QVariant interpolated(const QVariant& a, const QVariant& b, qreal progress) const override;
    void updateCurrentValue(const QVariant& value) override;
};

// Shows a child at once when its parent is on screen; otherwise leaves it to be shown with its
// parent. A widget shown while its tree is still being built is polished by the style sheet there
// and again every time the tree moves into a new parent; shown with its parent it is polished once,
// in its final place.
void ShowWithParent(QWidget* w);
// Not hidden on purpose: shown, or waiting to be shown with its parent.
bool IsShownWithParent(const QWidget* w);
// Some of the widget can be seen: it is shown in a window that is not minimised, and part of it
// lies inside every widget around it (a list scrolled away, or a page slid out of its stack,
// leaves none).
bool WidgetCanBeSeen(const QWidget* w);

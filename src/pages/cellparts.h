#pragma once
// The pieces of a cell (title and value labels, icons, separator, background fill, the group card
// with its shadow) as parts the cell paints itself rather than widgets of their own: a list page
// holds hundreds of cells, and every widget costs style-sheet work, events and memory whenever it
// is made, shown or moved into a window. A part has a place in its host, can be hidden and can
// take taps; the host paints its parts in the order they were made and hands taps to the topmost
// part that takes them. Controls of derived cells stay real widgets above the parts.
#include "base/types.h"
#include "pages/design.h"
#include "pages/dock.h"
#include "pages/zlabel.h"
#include "pages/zwidgets.h"

#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPainter;
class TzPartHost;

class TzPart {
public:
    explicit TzPart(TzPartHost* host);
    virtual ~TzPart();
    TzPart(const TzPart&) = delete;
    TzPart& operator=(const TzPart&) = delete;

    TzPartHost* host() const { return host_; }
    QRect geometry() const { return rect_; }
    void setGeometry(const QRect& r);
    void setGeometry(int x, int y, int w, int h) { setGeometry(QRect(x, y, w, h)); }
    void resize(int w, int h) { setGeometry(QRect(rect_.topLeft(), QSize(w, h))); }
    void move(int x, int y) { setGeometry(QRect(QPoint(x, y), rect_.size())); }
    int x() const { return rect_.x(); }
    int y() const { return rect_.y(); }
    int width() const { return rect_.width(); }
    int height() const { return rect_.height(); }
    QSize size() const { return rect_.size(); }
    QRect rect() const { return QRect(QPoint(0, 0), rect_.size()); }

    // As a widget's: hidden on its own, visible only while the host is.
    void setVisible(bool on);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    bool isHidden() const { return hidden_; }
    bool isVisible() const;

    // Taps: with the hit test on, a tap on the part calls onClick; off, taps go to what lies below.
    std::function<void()> onClick;
    void setHitTest(bool on) { hitTest_ = on; }
    bool hitTest() const { return hitTest_; }

    // Where the cell's layout puts the part when it is a box beside the labels.
    QMarginsF dockMargins;
    // The size the part asks for as such a box: the last one its owner gave it. The layout may
    // give it less room for a while (a row laid out while still narrow) without shrinking that.
    QSize dockSize() const { return dockSize_; }

    // Repaints the part's place in the host.
    void update();
    // Paints into the host's painter, in host coordinates.
    virtual void paint(QPainter& p) = 0;
    // How far the part paints beyond its rectangle (a shadow).
    virtual QMargins paintOverflow() const { return {}; }

private:
    friend class TzPartHost;
    friend class TzCellBox;
    // Moves the part where the layout puts it, keeping the size it asks for.
    void place(const QRect& r);
    TzPartHost* host_ = nullptr;
    QRect rect_;
    QSize dockSize_;
    bool hidden_ = false;
    bool hitTest_ = false;
};

class TzPartHost : public QWidget {
    Q_OBJECT
public:
    explicit TzPartHost(QWidget* parent = nullptr);
    ~TzPartHost() override;

    const std::vector<TzPart*>& parts() const { return parts_; }
    // The topmost visible part taking taps at a point; none when no part takes it.
    TzPart* partAt(const QPoint& pos) const;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    friend class TzPart;
    std::vector<TzPart*> parts_;
    TzPart* pressed_ = nullptr;
};

// A filled rectangle: background fills and separators.
class TzCellRect : public TzPart {
public:
    using TzPart::TzPart;
    void setFill(TAlphaColor c);
    TAlphaColor fill() const { return fill_; }
    void paint(QPainter& p) override;

private:
    TAlphaColor fill_ = 0;
};

// Text in a font and colour of its own, as TzLabel shows it.
class TzCellLabel : public TzPart, public TzTextLook<TzCellLabel> {
public:
    using TzPart::TzPart;
    void paint(QPainter& p) override { paintLook(p, geometry()); }
};

// A picture, as TzImage shows it (modes and the tint of the select flash).
class TzCellImage : public TzPart, public TzPictureLook<TzCellImage> {
public:
    using TzPart::TzPart;
    void paint(QPainter& p) override { paintPicture(p, geometry()); }
};

// The design-one group card with its soft shadow.
class TzCellCard : public TzPart {
public:
    TzCellCard(TzPartHost* host, const TGroupShapeLook& look);
    TGroupShapeLook look;
    TAlphaColor fill = 0;
    void setFill(TAlphaColor c);
    // Softness as the design gives it (0..1); a transparent colour: no shadow.
    void setShadow(TAlphaColor colour, double softness);
    void restyle(bool topOfGroup, bool bottomOfGroup);
    void paint(QPainter& p) override;
    QMargins paintOverflow() const override;

private:
    TAlphaColor shadow_ = 0;
    double blur_ = 0;
};

// Whether a card's look is that of the first or the last row of its group (rounded or cut there).
bool CardIsTopOfGroup(const TGroupShapeLook& look);
bool CardIsBottomOfGroup(const TGroupShapeLook& look);

// The soft shadow of an outline: the outline filled with the colour and blurred by radius,
// offset by (0, 2), as an image of the outline's size grown by the returned margin on every side.
// Cards of one size, shape and colour share one image.
QImage CardShadowImage(const TGroupShapeLook& look, const QSize& size, TAlphaColor colour, double radius);
// Blurs the alpha of a picture in place (three box passes); the picture becomes an alpha mask.
void BlurImage(QImage& img, int radius);

// A box beside a cell's labels: a control of a derived cell (a widget) or a part (an icon).
class TzCellBox {
public:
    TzCellBox() = default;
    TzCellBox& operator=(QWidget* w);
    TzCellBox& operator=(TzPart* p);
    TzCellBox& operator=(std::nullptr_t);
    QWidget* widget() const { return widget_; }
    TzPart* part() const { return part_; }
    explicit operator bool() const { return widget_ || part_; }
    bool operator==(const QWidget* w) const { return w && widget_ == w; }
    bool operator==(const TzPart* p) const { return p && part_ == p; }

    bool isHidden() const;
    QRect geometry() const;
    void setGeometry(const QRect& r);
    // What the box asks for: a part its own size (dockSize), a widget its present size.
    QSize size() const;
    QMarginsF margins() const;
    // A widget keeps its dock settings (dock.h); a part only its margins.
    void setDock(TDockAlign align, const QMarginsF& m);

private:
    QPointer<QWidget> widget_;
    TzPart* part_ = nullptr;
};

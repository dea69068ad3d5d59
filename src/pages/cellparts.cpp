#include "pages/cellparts.h"

#include "pages/dock.h"
#include "pages/zlabel.h"

#include <QHash>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

TzPart::TzPart(TzPartHost* host)
    : host_(host)
{
    if (host_)
        host_->parts_.push_back(this);
}

TzPart::~TzPart()
{
    if (!host_)
        return;
    std::erase(host_->parts_, this);
    if (host_->pressed_ == this)
        host_->pressed_ = nullptr;
    if (!hidden_)
        host_->update(geometry().marginsAdded(paintOverflow()));
}

void TzPart::setGeometry(const QRect& r)
{
    dockSize_ = r.size();
    place(r);
}

void TzPart::place(const QRect& r)
{
    if (r == rect_)
        return;
    update();
    rect_ = r;
    update();
}

void TzPart::setVisible(bool on)
{
    if (hidden_ == !on)
        return;
    hidden_ = !on;
    if (host_)
        host_->update(geometry().marginsAdded(paintOverflow()));
}

bool TzPart::isVisible() const
{
    return !hidden_ && host_ && host_->isVisible();
}

void TzPart::update()
{
    if (host_ && !hidden_ && !rect_.isEmpty())
        host_->update(geometry().marginsAdded(paintOverflow()));
}

TzPartHost::TzPartHost(QWidget* parent)
    : QWidget(parent)
{
}

TzPartHost::~TzPartHost()
{
    // Parts still alive (owned elsewhere) must not reach back into a dead host.
    for (TzPart* p : parts_)
        p->host_ = nullptr;
    parts_.clear();
}

TzPart* TzPartHost::partAt(const QPoint& pos) const
{
    for (auto it = parts_.rbegin(); it != parts_.rend(); ++it) {
        TzPart* p = *it;
        if (!p->isHidden() && p->hitTest() && p->geometry().contains(pos))
            return p;
    }
    return nullptr;
}

bool TzPartHost::event(QEvent* e)
{
    // Every rule of the application style sheet names a style ("zstyle"), and a host paints all
    // of itself: one without a style name has nothing to take from the style. Polishing it anyway
    // costs a style-sheet match per cell when a page of hundreds of cells is first shown.
    if (e->type() == QEvent::Polish && !property("zstyle").isValid()) {
        setAttribute(Qt::WA_WState_Polished);
        return true;
    }
    return QWidget::event(e);
}

void TzPartHost::paintEvent(QPaintEvent* e)
{
    if (parts_.empty())
        return;
    QPainter p(this);
    const QRect dirty = e->rect();
    for (TzPart* part : parts_) {
        if (part->isHidden() || part->geometry().isEmpty())
            continue;
        if (!part->geometry().marginsAdded(part->paintOverflow()).intersects(dirty))
            continue;
        p.save();
        part->paint(p);
        p.restore();
    }
}

void TzPartHost::mousePressEvent(QMouseEvent* e)
{
    pressed_ = e->button() == Qt::LeftButton ? partAt(e->position().toPoint()) : nullptr;
    if (pressed_)
        e->accept();
    else
        e->ignore();
}

void TzPartHost::mouseReleaseEvent(QMouseEvent* e)
{
    TzPart* hit = pressed_;
    pressed_ = nullptr;
    if (!hit) {
        e->ignore();
        return;
    }
    e->accept();
    if (e->button() != Qt::LeftButton || !hit->geometry().contains(e->position().toPoint()) || !hit->onClick)
        return;
    // The handler may free the host and the part (a tap that rebuilds the page): copy it first.
    const std::function<void()> f = hit->onClick;
    f();
}

void TzCellRect::setFill(TAlphaColor c)
{
    if (c == fill_)
        return;
    fill_ = c;
    update();
}

void TzCellRect::paint(QPainter& p)
{
    if ((fill_ >> 24) != 0)
        p.fillRect(geometry(), ToQColor(fill_));
}

TzCellCard::TzCellCard(TzPartHost* host, const TGroupShapeLook& l)
    : TzPart(host)
    , look(l)
{
}

void TzCellCard::setFill(TAlphaColor c)
{
    if (c == fill)
        return;
    fill = c;
    update();
}

void TzCellCard::setShadow(TAlphaColor colour, double softness)
{
    update();
    shadow_ = colour;
    // As the drop shadow of a widget effect: softness 0.3 gives a blur radius of 9.
    blur_ = std::max(1.0, softness * 30);
    update();
}

void TzCellCard::restyle(bool topOfGroup, bool bottomOfGroup)
{
    look.resizeHandler = false;
    restyleGroupShapeLook(look, topOfGroup, bottomOfGroup);
    fitGroupShapeLook(look, width(), height());
    update();
}

QMargins TzCellCard::paintOverflow() const
{
    if ((shadow_ >> 24) == 0)
        return {};
    const int m = int(std::ceil(blur_)) + 2;
    return {m, m, m, m};
}

void TzCellCard::paint(QPainter& p)
{
    const QRect r = geometry();
    if (r.isEmpty())
        return;
    // The cut corners stay at their size whatever the card's size.
    TGroupShapeLook fitted = look;
    fitGroupShapeLook(fitted, r.width(), r.height());
    if ((shadow_ >> 24) != 0) {
        // One row of a group is one piece of the group's card: its shadow runs on past the ends
        // the row shares with its neighbours (cut off there), or the card's edge showed a notch at
        // every row.
        // A card that leaves its row a shadow margin below ends its group too.
        const bool top = CardIsTopOfGroup(look);
        const bool bottom = CardIsBottomOfGroup(look) || (host() && r.bottom() + 1 < host()->height());
        const int reach = paintOverflow().top() + 2;
        QRect shape = r;
        if (!top)
            shape.setTop(r.top() - reach);
        if (!bottom)
            shape.setBottom(r.bottom() + reach);
        TGroupShapeLook shapeLook = look;
        fitGroupShapeLook(shapeLook, shape.width(), shape.height());
        const QImage shadow = CardShadowImage(shapeLook, shape.size(), shadow_, blur_);
        const int m = (shadow.width() - shape.width()) / 2;
        QRect clip = r.marginsAdded(paintOverflow());
        if (!top)
            clip.setTop(r.top());
        if (!bottom)
            clip.setBottom(r.bottom());
        p.save();
        p.setClipRect(clip, Qt::IntersectClip);
        p.drawImage(shape.topLeft() - QPoint(m, m) + QPoint(0, 2), shadow);
        p.restore();
    }
    if ((fill >> 24) == 0)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(fill));
    p.drawPath(groupShapeOutline(fitted, QRectF(r)));
}

bool CardIsTopOfGroup(const TGroupShapeLook& look)
{
    return look.kind == TzarvoGroupShape::Kind::Path ? (look.tag & 1) != 0
                                                     : (look.corners & (CornerTopLeft | CornerTopRight)) != 0;
}

bool CardIsBottomOfGroup(const TGroupShapeLook& look)
{
    return look.kind == TzarvoGroupShape::Kind::Path
        ? (look.tag & 2) != 0
        : (look.corners & (CornerBottomLeft | CornerBottomRight)) != 0;
}

void BlurImage(QImage& img, int radius)
{
    if (img.isNull())
        return;
    img = img.convertToFormat(QImage::Format_Alpha8);
    if (radius < 1)
        return;
    const int w = img.width(), h = img.height();
    const int span = 2 * radius + 1;
    std::vector<int> line(size_t(std::max(w, h)));
    // One box pass over n values, stride apart from first; what lies outside counts as 0.
    auto pass = [&](uchar* first, int n, qsizetype stride) {
        for (int i = 0; i < n; ++i)
            line[size_t(i)] = first[i * stride];
        int sum = 0;
        for (int i = 0; i <= std::min(radius, n - 1); ++i)
            sum += line[size_t(i)];
        for (int i = 0; i < n; ++i) {
            first[i * stride] = uchar(sum / span);
            if (i - radius >= 0)
                sum -= line[size_t(i - radius)];
            if (i + radius + 1 < n)
                sum += line[size_t(i + radius + 1)];
        }
    };
    const qsizetype bpl = img.bytesPerLine();
    uchar* bits = img.bits();
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < h; ++y)
            pass(bits + y * bpl, w, 1);
        for (int x = 0; x < w; ++x)
            pass(bits + x, h, bpl);
    }
}

namespace {

struct ShadowKey {
    TGroupShapeLook look;
    QSize size;
    TAlphaColor colour = 0;
    int radius = 0;
    bool operator==(const ShadowKey&) const = default;
};

size_t qHash(const ShadowKey& k, size_t seed = 0)
{
    return qHashMulti(seed, int(k.look.kind), k.look.tag, k.look.pathData, k.look.radius, k.look.corners,
        k.size.width(), k.size.height(), k.colour, k.radius);
}

constexpr int kMaxShadows = 64;

} // namespace

QImage CardShadowImage(const TGroupShapeLook& look, const QSize& size, TAlphaColor colour, double radius)
{
    static QHash<ShadowKey, QImage> cache;
    const int r = int(std::ceil(radius));
    const ShadowKey key {look, size, colour, r};
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    const int m = r + 2;
    // Away from its ends every column of a card's shadow is the same: a wide card's shadow is
    // made from a narrow card of the same look, its middle column repeated.
    constexpr int kEnd = 64;
    const bool sliced = size.width() > 2 * kEnd + 1
        && (look.kind == TzarvoGroupShape::Kind::Rectangle || look.resizeHandler);
    const QSize drawn = sliced ? QSize(2 * kEnd + 1, size.height()) : size;
    TGroupShapeLook drawnLook = look;
    if (sliced)
        fitGroupShapeLook(drawnLook, drawn.width(), drawn.height());
    QImage mask(drawn + QSize(2 * m, 2 * m), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(groupShapeOutline(drawnLook, QRectF(m, m, drawn.width(), drawn.height())));
    }
    // Three box passes of half the radius come close to the soft edge of a drop shadow.
    BlurImage(mask, std::max(1, r / 2));
    QImage img(size + QSize(2 * m, 2 * m), QImage::Format_ARGB32_Premultiplied);
    const QColor c = ToQColor(colour);
    const int ends = kEnd + m;
    const int shift = img.width() - mask.width();
    for (int y = 0; y < img.height(); ++y) {
        const uchar* in = mask.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int from = !sliced || x < ends ? x : (x >= img.width() - ends ? x - shift : ends);
            const int a = in[from] * c.alpha() / 255;
            out[x] = qPremultiply(qRgba(c.red(), c.green(), c.blue(), a));
        }
    }
    if (cache.size() >= kMaxShadows)
        cache.clear();
    cache.insert(key, img);
    return img;
}

TzCellBox& TzCellBox::operator=(QWidget* w)
{
    widget_ = w;
    part_ = nullptr;
    return *this;
}

TzCellBox& TzCellBox::operator=(TzPart* p)
{
    widget_ = nullptr;
    part_ = p;
    return *this;
}

TzCellBox& TzCellBox::operator=(std::nullptr_t)
{
    widget_ = nullptr;
    part_ = nullptr;
    return *this;
}

bool TzCellBox::isHidden() const
{
    if (part_)
        return part_->isHidden();
    return !IsShownWithParent(widget_);
}

QRect TzCellBox::geometry() const
{
    if (part_)
        return part_->geometry();
    return widget_ ? widget_->geometry() : QRect();
}

QSize TzCellBox::size() const
{
    return part_ ? part_->dockSize() : geometry().size();
}

void TzCellBox::setGeometry(const QRect& r)
{
    if (part_)
        part_->place(r);
    else if (widget_)
        widget_->setGeometry(r);
}

QMarginsF TzCellBox::margins() const
{
    if (part_)
        return part_->dockMargins;
    return widget_ ? DockMarginsOf(widget_) : QMarginsF();
}

void TzCellBox::setDock(TDockAlign align, const QMarginsF& m)
{
    if (part_)
        part_->dockMargins = m;
    else if (widget_)
        SetDock(widget_, align, m);
}

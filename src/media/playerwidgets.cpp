/*
 * Paints the player views' pictures and turns presses into button taps or slider positions. The
 * button and the album art each keep a copy scaled to device pixels: a change that makes it stale
 * drops it or is noticed at the next paint, and paintEvent makes it anew. The button's source
 * comes from PlayerPicture, which keeps one image per name and colour, while the art keeps the
 * image handed to setPicture. The slider moves its thumb under the finger before QSlider sees the
 * press, and the cover swallows the mouse events that reach it.
 */
#include "media/playerwidgets.h"

#include "base/localimages.h"
#include "media/playerlayout.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>

namespace {

constexpr qsizetype kMaxCoverBytes = 16 << 20;
constexpr int kMaxCoverSide = 2048;

// The picture drawn into a box of the given device size, kept in proportion.
QImage fitted(const QImage& src, const QSize& box)
{
    if (src.isNull() || box.isEmpty())
        return QImage();
    return src.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The image counts device pixels, the area logical ones, so the size is divided by dpr first.
// Adding 0.5 before the cut to int rounds to nearest: 101 pixels at dpr 2 give 50.5, drawn 51
// wide.
QRect centred(const QSize& img, const QRect& area, qreal dpr)
{
    const QSize logical((img.width() / dpr) + 0.5, (img.height() / dpr) + 0.5);
    QRect r(QPoint(0, 0), logical);
    r.moveCenter(area.center());
    return r;
}

} // namespace

QImage PlayerPicture(const QString& name, TAlphaColor colour)
{
    static QHash<QString, QImage> cache;
    // The colour is part of the key, so one name in two colours takes two entries. The cache has
    // no lock and is never emptied: call this from the GUI thread with a bounded set of names.
    const QString key = name + QLatin1Char('#') + QString::number(colour, 16);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QImage img = TLocalImages::getResourceImage(name);
    if (!img.isNull() && colour != 0) {
        img = img.convertToFormat(QImage::Format_ARGB32);
        TLocalImages::colorBitmap(img, colour);
    }
    // Missing pictures are remembered too: a view asks for them on every state change.
    cache.insert(key, img);
    return img;
}

QImage DecodeCoverPicture(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > kMaxCoverBytes)
        return QImage();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The reader takes the size from the picture's header, so the scaled size can be set before
    // read() decodes any pixels. A 4000 x 3000 picture comes out as 2048 x 1536.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxCoverSide || size.height() > kMaxCoverSide))
        reader.setScaledSize(size.scaled(kMaxCoverSide, kMaxCoverSide, Qt::KeepAspectRatio));
    return reader.read();
}

TzPlayerButton::TzPlayerButton(QWidget* parent)
    : TzTapTarget(parent)
{
    setHitTest(true);
    setAttribute(Qt::WA_NoSystemBackground);
}

void TzPlayerButton::setPicture(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    scaled_ = QImage();
    update();
}

void TzPlayerButton::setTint(TAlphaColor c)
{
    if (c == tint_)
        return;
    tint_ = c;
    scaled_ = QImage();
    update();
}

void TzPlayerButton::setOpacity(double o)
{
    // The scaled copy stays valid here, because opacity is applied only while painting.
    if (o == opacity_)
        return;
    opacity_ = o;
    update();
}

void TzPlayerButton::place(const QRect& picture)
{
    // A mere move keeps the scaled copy. picture_ stays in the parent's coordinates, while the
    // widget itself takes the larger touch rectangle.
    if (picture.size() != picture_.size())
        scaled_ = QImage();
    picture_ = picture;
    setGeometry(PlayerTouchRect(picture));
}

void TzPlayerButton::paintEvent(QPaintEvent*)
{
    if (name_.isEmpty() || picture_.isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    if (scaled_.isNull()) {
        // A 24 x 24 box at dpr 2 asks for 48 x 48 pixels. The ratio set next makes the painter
        // draw them over 24 logical units, not 48.
        scaled_ = fitted(PlayerPicture(name_, tint_), picture_.size() * dpr);
        scaled_.setDevicePixelRatio(dpr);
    }
    if (scaled_.isNull())
        return;
    QPainter p(this);
    p.setOpacity(opacity_);
    // Subtracting the widget's own position turns the parent's coordinates into local ones.
    const QRect area = picture_.translated(-pos());
    p.drawImage(centred(scaled_.size(), area, dpr), scaled_);
}

TzPlayerSlider::TzPlayerSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    setRange(0, 100);
    setTracking(false);
    setFocusPolicy(Qt::NoFocus);
}

void TzPlayerSlider::setStyleName(const QString& name)
{
    if (property("zstyle").toString() == name)
        return;
    setProperty("zstyle", name);
    // Qt does not look at style sheet selectors again when a dynamic property changes, so the
    // widget has to be unpolished and polished.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void TzPlayerSlider::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
        // A press on the thumb is left to QSlider as a normal drag. Elsewhere the thumb is first
        // centred on the finger, so that QSlider can go on dragging from there.
        if (!handle.contains(e->position().toPoint())) {
            const QRect groove
                = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
            // Positions are those of the thumb's left edge, so its travel is the groove less one
            // thumb. With a groove of 200 at 0 and a thumb of 20, a tap at 100 gives 90 of 180,
            // volume 50. Taps beyond either end give 0 or 100.
            const int span = std::max(1, groove.width() - handle.width());
            const int at = int(e->position().x()) - groove.x() - handle.width() / 2;
            // Held down while it moves, the value is reported once, when the finger lets go.
            setSliderDown(true);
            setSliderPosition(QStyle::sliderValueFromPosition(minimum(), maximum(), at, span));
        }
    }
    QSlider::mousePressEvent(e);
}

TzPlayerCover::TzPlayerCover(QWidget* parent, TAlphaColor fill)
    : QWidget(parent)
    , fill_(fill)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void TzPlayerCover::setShape(std::optional<TGroupShapeLook> look)
{
    look_ = std::move(look);
    update();
}

void TzPlayerCover::setFill(TAlphaColor c)
{
    fill_ = c;
    update();
}

void TzPlayerCover::paintEvent(QPaintEvent*)
{
    // The top byte is the alpha. A fully transparent cover paints nothing but still takes the
    // taps.
    if ((fill_ >> 24) == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(fill_));
    if (!look_) {
        p.drawRect(rect());
        return;
    }
    // Fitting works on a copy, so look_ keeps the shape as the view gave it and every new size
    // starts from that.
    TGroupShapeLook look = *look_;
    fitGroupShapeLook(look, width(), height());
    p.drawPath(groupShapeOutline(look, QRectF(rect())));
}

void TzPlayerCover::mousePressEvent(QMouseEvent* e)
{
    e->accept();
}

void TzPlayerCover::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
}

TzPlayerArt::TzPlayerArt(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TzPlayerArt::setPicture(const QImage& img)
{
    picture_ = img;
    scaled_ = QImage();
    update();
}

void TzPlayerArt::paintEvent(QPaintEvent*)
{
    if (picture_.isNull() || width() <= 0 || height() <= 0)
        return;
    const qreal dpr = devicePixelRatioF();
    // This is the size fitted() will produce, so a resize or a new dpr shows up as a difference. A
    // 600 x 300 picture in a 100 x 100 widget at dpr 2 wants 200 x 100.
    const QSize want = picture_.size().scaled(size() * dpr, Qt::KeepAspectRatio);
    if (scaled_.isNull() || scaled_.size() != want) {
        scaled_ = fitted(picture_, size() * dpr);
        scaled_.setDevicePixelRatio(dpr);
    }
    QPainter p(this);
    p.drawImage(centred(scaled_.size(), rect(), dpr), scaled_);
}

/*
 * Draws a picture centred in the control, its corners cut by an alpha mask when the radius is
 * positive. The setters only store state and ask for a repaint. The paint compares the masked copy
 * with the current radius and size, runs the mask step if they differ, then draws a fitted copy
 * that it keeps for later paints.
 */
#include "pages/roundedimage.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

TRoundedImage::TRoundedImage(QWidget* parent)
    : TzTapTarget(parent)
{
}

TRoundedImage::~TRoundedImage() = default;

void TRoundedImage::setBitmap(const QImage& b)
{
    // With the derived images dropped, the next paint has to run the mask step, which then takes
    // this picture as its source.
    bitmap_ = b;
    original_ = QImage();
    scaled_ = QImage();
    mask_ = QImage();
    maskedbmp_ = QImage();
    update();
}

void TRoundedImage::setRadius(int r)
{
    if (radius == r)
        return;
    radius = r;
    update();
}

QSize TRoundedImage::targetSize() const
{
    return QSize(int(std::ceil(width())), int(std::ceil(height())));
}

namespace {

// Opaque white inside a rounded rectangle of the whole size, transparent outside.
QImage roundedMask(const QSize& size, int radius)
{
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(mask.rect()), radius, radius);
    p.fillPath(path, Qt::white);
    return mask;
}

QImage applyMask(const QImage& picture, const QImage& mask)
{
    QImage out = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    // DestinationIn keeps the picture's colours but multiplies its alpha by the mask's, so the
    // antialiased corners fade out smoothly.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, mask);
    return out;
}

} // namespace

void TRoundedImage::updateMask()
{
    // The mask result overwrites bitmap_, so the uncut picture is set aside first and each new
    // size is scaled from it, not from an already cut copy.
    if (original_.isNull() && !bitmap_.isNull())
        original_ = bitmap_;
    if (original_.isNull())
        return;
    const QSize target = targetSize();
    if (radius <= 0) {
        // Unmasked: the picture as it was given, also after an earlier mask.
        bitmap_ = original_;
        maskedbmp_ = bitmap_;
        return;
    }
    if (target.isEmpty())
        return;
    if (scaled_.isNull() || scaled_.size() != target)
        scaled_ = original_.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (mask_.isNull() || mask_.size() != target || mcr != radius) {
        mask_ = roundedMask(target, radius);
        mcr = radius;
        ++maskBuilds_;
    }
    maskedbmp_ = applyMask(scaled_, mask_);
    bitmap_ = maskedbmp_;
}

void TRoundedImage::paintEvent(QPaintEvent*)
{
    const bool current
        = radius == mcr && !maskedbmp_.isNull() && !bitmap_.isNull() && maskedbmp_.size() == targetSize();
    if (!current)
        updateMask();
    if (bitmap_.isNull())
        return;
    QPainter p(this);
    // Fitted, keeping its proportions, centred; the scaled copy is kept for the next paints.
    const QSizeF s = QSizeF(bitmap_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QSize whole(int(std::lround(s.width())), int(std::lround(s.height())));
    // Rounding can leave nothing to draw: a 1000 x 1 picture in a 100 x 100 control becomes 100 x
    // 0.
    if (whole.isEmpty())
        return;
    // The cache key changes with the picture's content, so a new picture of the same fitted size
    // is still scaled afresh.
    if (fitted_.size() != whole || fittedKey_ != bitmap_.cacheKey()) {
        fitted_ = bitmap_.size() == whole
            ? bitmap_
            : bitmap_.scaled(whole, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        fittedKey_ = bitmap_.cacheKey();
    }
    p.drawImage(QPoint((width() - whole.width()) / 2, (height() - whole.height()) / 2), fitted_);
}

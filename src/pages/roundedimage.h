#pragma once
// The photo of a photo page: a picture drawn to the control's size through a mask with rounded
// corners. The scaled copy and the mask are made again only when the size or the radius changes.
#include "pages/zwidgets.h"

#include <QImage>

class TRoundedImage : public TzTapTarget {
    Q_OBJECT
public:
    explicit TRoundedImage(QWidget* parent = nullptr);
    ~TRoundedImage() override;

    // Corner radius in pixels; 0 or less paints the picture unmasked.
    int radius = 0;
    // The radius the current mask was made for.
    int mcr = 0;

    // The control's own picture. A new picture also replaces the kept copy, so the next mask is
    // made from it.
    void setBitmap(const QImage& b);
    const QImage& bitmap() const { return bitmap_; }
    void setRadius(int r);

    // The mask step of a paint (public for tests).
    void updateMask();
    const QImage& maskedBitmap() const { return maskedbmp_; }
    int maskBuilds() const { return maskBuilds_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QSize targetSize() const;

    QImage bitmap_;
    QImage original_;
    QImage scaled_;
    QImage mask_;
    QImage maskedbmp_;
    // The picture as painted, at its fitted size.
    QImage fitted_;
    qint64 fittedKey_ = 0;
    int maskBuilds_ = 0;
};

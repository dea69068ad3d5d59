/*
 * Checks how a rounded image control turns its picture into a masked copy, and when it makes that
 * copy again. Painting builds the copy if radius, size and picture call for one, and later paints
 * reuse it. maskBuilds() counts the builds, so the tests paint first and then compare counts,
 * sizes and single pixels.
 */
#include "pages/roundedimage.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

QImage solid(int w, int h, QRgb c)
{
    QImage i(w, h, QImage::Format_ARGB32);
    i.fill(c);
    return i;
}

// Grabbing renders the widget without showing it, and this paint is what builds the mask. Tests
// call it for that effect even where they drop the image.
QImage painted(TRoundedImage& r)
{
    return r.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(PhotoRoundedImage, RadiusZeroPaintsThePictureUnmasked)
{
    TRoundedImage r;
    r.resize(100, 50);
    r.setBitmap(solid(200, 100, qRgb(255, 0, 0)));
    const QImage shot = painted(r);
    EXPECT_EQ(shot.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(99, 49), qRgb(255, 0, 0));
    EXPECT_EQ(r.maskBuilds(), 0);
    EXPECT_EQ(r.bitmap().size(), QSize(200, 100));
}

TEST(PhotoRoundedImage, RoundedCornersAreCutFromAPictureAtControlSize)
{
    TRoundedImage r;
    r.resize(QSize(100, 50));
    r.setBitmap(solid(200, 100, qRgb(0, 0, 255)));
    r.setRadius(21);
    painted(r);
    const QImage m = r.maskedBitmap();
    ASSERT_EQ(m.size(), QSize(100, 50));
    EXPECT_EQ(qAlpha(m.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(m.pixel(99, 49)), 0);
    EXPECT_EQ(qAlpha(m.pixel(50, 25)), 255);
    // The middle of the top edge stays opaque, so the cut is confined to the corners.
    EXPECT_EQ(qAlpha(m.pixel(50, 0)), 255);
    EXPECT_EQ(r.mcr, 21);
    EXPECT_EQ(r.bitmap().size(), QSize(100, 50));
}

TEST(PhotoRoundedImage, MaskIsMadeAgainOnlyWhenSizeOrRadiusChanges)
{
    TRoundedImage r;
    r.resize(80, 40);
    r.setBitmap(solid(160, 80, qRgb(0, 255, 0)));
    r.setRadius(3);
    painted(r);
    // A second paint with nothing changed must use the kept copy.
    painted(r);
    EXPECT_EQ(r.maskBuilds(), 1);
    r.resize(120, 60);
    painted(r);
    EXPECT_EQ(r.maskBuilds(), 2);
    EXPECT_EQ(r.maskedBitmap().size(), QSize(120, 60));
    r.setRadius(10);
    painted(r);
    EXPECT_EQ(r.maskBuilds(), 3);
    EXPECT_EQ(r.mcr, 10);
    // Back to radius 0: the whole picture again, not the masked copy.
    r.setRadius(0);
    const QImage shot = painted(r);
    EXPECT_EQ(r.bitmap().size(), QSize(160, 80));
    EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 255, 0));
}

TEST(PhotoRoundedImage, ANewPictureReplacesTheKeptCopy)
{
    TRoundedImage r;
    r.resize(40, 40);
    r.setRadius(5);
    r.setBitmap(solid(40, 40, qRgb(255, 0, 0)));
    painted(r);
    r.setBitmap(solid(40, 40, qRgb(0, 0, 255)));
    painted(r);
    EXPECT_EQ(QColor(r.maskedBitmap().pixel(20, 20)), QColor(0, 0, 255));
}

TEST(PhotoRoundedImage, WithoutPictureNothingIsPainted)
{
    TRoundedImage r;
    r.resize(30, 30);
    r.setRadius(21);
    painted(r);
    EXPECT_TRUE(r.maskedBitmap().isNull());
    EXPECT_EQ(r.maskBuilds(), 0);
    // An empty control keeps its picture until it has a size.
    TRoundedImage z;
    z.resize(0, 0);
    z.setRadius(5);
    z.setBitmap(solid(10, 10, qRgb(1, 2, 3)));
    // Called directly, and with no area to mask it must leave the 10 x 10 picture alone.
    z.updateMask();
    EXPECT_EQ(z.bitmap().size(), QSize(10, 10));
}

} // namespace

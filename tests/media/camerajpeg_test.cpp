// Camera pictures decoded by libjpeg straight into 32-bit pixels, held against Qt's own decode of
// the same bytes.
#include "media/mjpegdecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace camerajpegtest {

// Something for every 8 x 8 block to code: gradients and a pattern.
QImage Pattern(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(
                x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), ((x / 7) ^ (y / 5)) * 37 & 0xFF));
    return img;
}

QByteArray QtJpeg(const QImage& img, bool progressive = false)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "jpeg");
    w.setQuality(85);
    w.setProgressiveScanWrite(progressive);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. A
    // failed write is reported and the test goes on.
    EXPECT_TRUE(w.write(img));
    return out;
}

// A JPEG in a colour space Qt does not write: grey, RGB without YCbCr, CMYK.
QByteArray LibJpeg(QSize size, J_COLOR_SPACE space)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // an error through it. The standard handler ends the program on a fatal error, so no failure
    // path is needed below.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // Starting from a null pointer makes libjpeg allocate the output buffer itself. The buffer
    // then belongs to this function, which copies it and frees it at the end.
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    jpeg_mem_dest(&c, &mem, &memSize);
    c.image_width = JDIMENSION(size.width());
    c.image_height = JDIMENSION(size.height());
    c.input_components = space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
    c.in_color_space = space;
    // The defaults are worked out from in_color_space, so that has to be set first. The calls for
    // colour space and quality come after, or the defaults would overwrite them.
    jpeg_set_defaults(&c);
    // By default RGB input is stored as YCbCr. Naming the input's own space keeps the file in it,
    // which is the point of this helper.
    jpeg_set_colorspace(&c, space);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    const QImage img = Pattern(size);
    std::vector<unsigned char> line(std::size_t(size.width() * c.input_components));
    // jpeg_write_scanlines moves next_scanline on, so the loop needs no counter of its own.
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; x < size.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            unsigned char* o = &line[std::size_t(x * c.input_components)];
            if (space == JCS_GRAYSCALE) {
                o[0] = uchar(qGray(p));
            } else if (space == JCS_CMYK) {
                o[0] = uchar(qRed(p));
                o[1] = uchar(qGreen(p));
                o[2] = uchar(qBlue(p));
                // The fourth channel also varies, so a reader that ignores it gives a different
                // picture.
                o[3] = uchar(x % 256);
            } else {
                o[0] = uchar(qRed(p));
                o[1] = uchar(qGreen(p));
                o[2] = uchar(qBlue(p));
            }
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&c, &row, 1);
    }
    // The buffer's address and length are final only after this call, so the copy has to come
    // later.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    QByteArray out(reinterpret_cast<const char*>(mem), qsizetype(memSize));
    std::free(mem);
    return out;
}

QImage QtDecode(const QByteArray& data, QSize scaled)
{
    QBuffer buf;
    buf.setData(data);
    buf.open(QIODevice::ReadOnly);
    QImageReader r(&buf, "jpeg");
    // An invalid size also differs from the picture's size and is passed on, which tells
    // QImageReader not to scale. The test uses this to learn the full size.
    if (scaled != r.size())
        r.setScaledSize(scaled);
    // The reader does not apply an Exif orientation unless told to, so this reference picture
    // stays unturned. The conversion gives grey pictures the same format as the decoder's.
    return r.read().convertToFormat(QImage::Format_RGB32);
}

// The 32-bit words as they lie in memory, alpha byte included.
bool EveryPixelOpaque(const QImage& img)
{
    // The words are read straight from memory because QImage::pixel reports an RGB32 pixel as
    // opaque whatever its top byte holds, and comparing two RGB32 images ignores that byte too.
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x]) != 0xFF)
                return false;
    }
    return true;
}

// The picture with an Exif orientation of "turned right" (6) right after its start.
QByteArray WithExifOrientation(const QByteArray& jpeg)
{
    // The segment length 0x22 is 34: 2 for the length itself, 6 for the Exif mark, 8 for the TIFF
    // header, 2 for the entry count, 12 for the one entry and 4 for the end of the list. The
    // literal is split after \x22 because the E of Exif would otherwise be read as another hex
    // digit.
    static const char app1[] = "\xFF\xE1\x00\x22"
                               "Exif\0\0"
                               "II*\0\x08\0\0\0"
                               "\x01\0"
                               "\x12\x01\x03\0\x01\0\0\0\x06\0\0\0"
                               "\0\0\0\0";
    // The segment goes in after the two start bytes. Taking the length from sizeof keeps the zero
    // bytes inside the array, and the - 1 leaves out the one the compiler adds.
    return jpeg.left(2) + QByteArray(app1, sizeof app1 - 1) + jpeg.mid(2);
}

// Where the baseline or progressive frame header starts (its marker).
qsizetype FrameHeader(const QByteArray& jpeg)
{
    // The search starts behind the two start bytes. The bound keeps nine bytes from the marker on
    // inside the data, so the callers can change any of them up to i + 8.
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const auto m = uchar(jpeg[i + 1]);
        if (uchar(jpeg[i]) == 0xFF && (m == 0xC0 || m == 0xC2))
            return i;
    }
    ADD_FAILURE() << "no frame header";
    return 0;
}

// Changes only what the header says and leaves the picture data as it was. Height comes before
// width, each with its high byte first: 20000 is 0x4E20 and is written as 4E 20. The array is
// taken by value, so the caller's picture stays whole for the next case.
QByteArray WithClaimedSize(QByteArray jpeg, int width, int height)
{
    const qsizetype i = FrameHeader(jpeg);
    jpeg[i + 5] = char(height >> 8);
    jpeg[i + 6] = char(height & 0xFF);
    jpeg[i + 7] = char(width >> 8);
    jpeg[i + 8] = char(width & 0xFF);
    return jpeg;
}

// The frame header's sample precision (8 in every JPEG a camera sends).
QByteArray WithPrecision(QByteArray jpeg, int bits)
{
    jpeg[FrameHeader(jpeg) + 4] = char(bits);
    return jpeg;
}

// Mean difference per colour channel of two pictures of the same size.
double MeanDifference(const QImage& a, const QImage& b)
{
    // Both pictures must have the same size, since one pair of coordinates reads both. A pixel
    // that is off by 3 in red and 3 in blue adds 6, and the division by three channels per pixel
    // makes that a mean of 2.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace camerajpegtest

using namespace camerajpegtest;

TEST(CameraJpeg, DecodedPixelsAreQtsOwnAtEveryScale)
{
    const QByteArray small = QtJpeg(Pattern(QSize(640, 480)));
    const QByteArray large = QtJpeg(Pattern(QSize(2400, 1800)));
    const QByteArray odd = QtJpeg(Pattern(QSize(1001, 751)));
    struct Case {
        const char* what;
        QByteArray data;
        QSize shown;
        QSize decoded;
        // Qt decodes sides that are no multiple of eight at a larger scale and then scales down.
        double meanDifference = 0;
    };
    // Each row gives the size to be shown and the size the decoder should return. A picture is
    // never enlarged: 640 x 480 shown at 1280 x 960 stays as it is. An eighth is the smallest
    // step, so 2400 x 1800 shown at 100 x 75 still comes as 300 x 225. Odd sides round up: 1001 /
    // 8 gives 126 and 751 / 8 gives 94.
    const std::vector<Case> cases = {
        {"small, whole", small, QSize(640, 480), QSize(640, 480)},
        {"small without its end marker", small.chopped(2), QSize(640, 480), QSize(640, 480)},
        {"small shown larger", small, QSize(1280, 960), QSize(640, 480)},
        {"large, whole", large, QSize(2400, 1800), QSize(2400, 1800)},
        {"large at a half", large, QSize(1200, 900), QSize(1200, 900)},
        {"large at a quarter", large, QSize(600, 450), QSize(600, 450)},
        {"large at an eighth", large, QSize(100, 75), QSize(300, 225)},
        {"odd sides rounded up at an eighth", odd, QSize(100, 75), QSize(126, 94), 6},
        {"grey", LibJpeg(QSize(320, 240), JCS_GRAYSCALE), QSize(320, 240), QSize(320, 240)},
        {"grey at a half", LibJpeg(QSize(320, 240), JCS_GRAYSCALE), QSize(160, 120), QSize(160, 120)},
        {"RGB without YCbCr", LibJpeg(QSize(320, 240), JCS_RGB), QSize(320, 240), QSize(320, 240)},
        {"progressive", QtJpeg(Pattern(QSize(800, 600)), true), QSize(800, 600), QSize(800, 600)},
        {"progressive at a quarter", QtJpeg(Pattern(QSize(800, 600)), true), QSize(200, 150),
            QSize(200, 150)},
        {"Exif orientation", WithExifOrientation(small), QSize(640, 480), QSize(640, 480)},
        {"CMYK, through Qt's reader", LibJpeg(QSize(320, 240), JCS_CMYK), QSize(160, 120), QSize(160, 120)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TCameraPicture p = DecodeCameraPicture(c.data, c.shown, {});
        ASSERT_TRUE(p.error.isEmpty()) << p.error.toStdString();
        // The source is the picture's full size even when it was decoded smaller.
        EXPECT_EQ(p.source, QtDecode(c.data, QSize()).size());
        EXPECT_EQ(p.image.size(), c.decoded);
        EXPECT_EQ(p.image.format(), QImage::Format_RGB32);
        EXPECT_TRUE(EveryPixelOpaque(p.image));
        const QImage qt = QtDecode(c.data, c.decoded);
        // Checked with ASSERT because the comparison below reads both pictures by the same
        // coordinates.
        ASSERT_EQ(qt.size(), c.decoded);
        // A mean difference of 0 asks for equal pixels. Only the row with odd sides allows a
        // distance, of at most 6 per channel.
        if (c.meanDifference == 0)
            EXPECT_TRUE(p.image == qt);
        else
            EXPECT_LE(MeanDifference(p.image, qt), c.meanDifference);
    }
}

TEST(CameraJpeg, BrokenOrOversizedPicturesFailClearly)
{
    const QByteArray good = QtJpeg(Pattern(QSize(640, 480)));
    const QByteArray progressive = QtJpeg(Pattern(QSize(640, 480)), true);
    TMJPEGLimits narrow;
    // Below the 640 pixel width of the good picture, so that one side alone is enough to refuse
    // it.
    narrow.maxPictureSide = 600;
    TMJPEGLimits fewPixels;
    // One pixel fewer than the picture has, 307199 against 307200, so the check fails if the limit
    // is off by one.
    fewPixels.maxPicturePixels = 640 * 480 - 1;
    struct Case {
        const char* what;
        QByteArray data;
        TMJPEGLimits limits;
        QSize source; // as the header tells it, when refused for its size
    };
    const std::vector<Case> cases = {
        {"cut short in its header", good.left(40), {}, {}},
        {"only the start of a JPEG", QByteArray("\xFF\xD8\xFF", 3), {}, {}},
        {"a sample precision of 12 bits", WithPrecision(good, 12), {}, {}},
        {"a sample precision of 0 bits", WithPrecision(good, 0), {}, {}},
        {"a header claiming 0 x 0", WithClaimedSize(good, 0, 0), {}, {}},
        {"garbage after the start bytes", QByteArray("\xFF\xD8\xFF\xE0garbage garbage garbage garbage"), {},
            {}},
        {"a side over the bound", good, narrow, QSize(640, 480)},
        {"more pixels than allowed", good, fewPixels, QSize(640, 480)},
        {"a header claiming 20000 x 20000", WithClaimedSize(good, 20000, 20000), {}, QSize(20000, 20000)},
        {"a header claiming 16000 x 16000", WithClaimedSize(good, 16000, 16000), {}, QSize(16000, 16000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TCameraPicture p = DecodeCameraPicture(c.data, QSize(640, 480), c.limits);
        EXPECT_TRUE(p.image.isNull());
        EXPECT_FALSE(p.error.isEmpty());
        // Rows that leave source empty hold an invalid QSize, and for them any error text will do.
        // The others must report the size the header claims, which shows that the header was read
        // before the picture was refused.
        if (c.source.isValid()) {
            EXPECT_EQ(p.source, c.source);
            EXPECT_TRUE(p.error.contains(QStringLiteral("larger than allowed"))) << p.error.toStdString();
        }
    }
    // Nothing of a failed picture stays behind: the next one decodes.
    EXPECT_EQ(DecodeCameraPicture(good, QSize(640, 480), {}).image.size(), QSize(640, 480));
}

// A picture cut short in its data is shown as far as it came, as Qt's reader shows it: the
// stream goes on instead of failing and reconnecting for it.
TEST(CameraJpeg, APictureCutShortShowsWhatArrived)
{
    const QByteArray good = QtJpeg(Pattern(QSize(640, 480)));
    const QByteArray progressive = QtJpeg(Pattern(QSize(640, 480)), true);
    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"baseline", good.left(good.size() / 2)},
        {"progressive", progressive.left(progressive.size() * 3 / 4)},
    };
    // A baseline picture is stored from top to bottom, so half its bytes still hold the upper rows
    // in full. A progressive one is stored in passes over the whole picture, so a cut costs detail
    // everywhere.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TCameraPicture p = DecodeCameraPicture(c.data, QSize(640, 480), {});
        ASSERT_TRUE(p.error.isEmpty()) << p.error.toStdString();
        ASSERT_EQ(p.image.size(), QSize(640, 480));
        // Qt decodes the same shortened bytes, so the comparison is with what can still be had
        // from them and not with the whole picture. It covers the top 64 of 480 rows and says
        // nothing about the rest.
        const QImage qt = QtDecode(c.data, QSize(640, 480));
        ASSERT_EQ(qt.size(), QSize(640, 480));
        // The rows that arrived are the picture's own.
        EXPECT_TRUE(
            p.image.copy(0, 0, 640, 64) == qt.convertToFormat(QImage::Format_RGB32).copy(0, 0, 640, 64));
    }
}

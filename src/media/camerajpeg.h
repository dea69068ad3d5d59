#pragma once
// A JPEG camera picture decoded by libjpeg straight into a 32-bit image, scaled down while
// decoding: no pass over the lines afterwards to widen 24-bit pixels.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

struct TJpegState;

class TJpegDecode {
public:
    explicit TJpegDecode(QByteArray data);
    ~TJpegDecode();
    TJpegDecode(const TJpegDecode&) = delete;
    TJpegDecode& operator=(const TJpegDecode&) = delete;

    // Reads the header only; false: no JPEG header (error() says why).
    bool readHeader();
    // The size the header gives (after readHeader).
    QSize size() const;
    // Grey, YCbCr or RGB: colours libjpeg turns into RGB itself (CMYK and YCCK are not).
    bool plainColours() const;
    // The picture at 1/denominator of its size in each direction (1, 2, 4 or 8; sides rounded
    // up); a null image when it is corrupt or cut short (error() says why).
    QImage decode(int denominator);
    QString error() const;

private:
    QByteArray data_;
    std::unique_ptr<TJpegState> state_;
};

// A small animated-GIF writer (GIF89a, one global palette, LZW, endless loop). Qt reads GIF
// but does not write it; the animated pictures are few and simple, so a palette of the exact
// colours of the frames serves. Pixels below half opacity become the transparent index.
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>

#include <vector>

namespace resgen {
namespace {

class BitWriter {
public:
    explicit BitWriter(QByteArray& out)
        : out_(out)
    {
    }
    void put(unsigned code, int bits)
    {
        acc_ |= code << nbits_;
        nbits_ += bits;
        while (nbits_ >= 8) {
            block_.append(char(acc_ & 0xff));
            acc_ >>= 8;
            nbits_ -= 8;
            if (block_.size() == 255)
                flushBlock();
        }
    }
    void finish()
    {
        if (nbits_ > 0)
            block_.append(char(acc_ & 0xff));
        acc_ = 0;
        nbits_ = 0;
        flushBlock();
        out_.append(char(0)); // block terminator
    }

private:
    void flushBlock()
    {
        if (block_.isEmpty())
            return;
        out_.append(char(block_.size()));
        out_.append(block_);
        block_.clear();
    }
    QByteArray& out_;
    QByteArray block_;
    unsigned acc_ = 0;
    int nbits_ = 0;
};

void lzw(QByteArray& out, const std::vector<uint8_t>& pixels, int minCodeSize)
{
    out.append(char(minCodeSize));
    BitWriter w(out);
    const unsigned clear = 1u << minCodeSize;
    const unsigned eoi = clear + 1;
    QHash<quint32, unsigned> dict;
    unsigned maxCode = eoi; // the last code given out
    int bits = minCodeSize + 1;
    w.put(clear, bits);
    if (pixels.empty()) {
        w.put(eoi, bits);
        w.finish();
        return;
    }
    unsigned prefix = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        const uint8_t k = pixels[i];
        const quint32 key = (quint32(prefix) << 8) | k;
        auto it = dict.constFind(key);
        if (it != dict.constEnd()) {
            prefix = it.value();
            continue;
        }
        w.put(prefix, bits);
        dict.insert(key, ++maxCode);
        if (maxCode >= (1u << bits))
            ++bits;
        if (maxCode == 4095) {
            // Table full: start afresh, as every decoder expects.
            w.put(clear, bits);
            dict.clear();
            bits = minCodeSize + 1;
            maxCode = eoi;
        }
        prefix = k;
    }
    w.put(prefix, bits);
    w.put(eoi, bits);
    w.finish();
}

void put16(QByteArray& b, int v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}

} // namespace

// frames: same size; delayMs per frame. Returns empty bytes when the frames hold more than
// 255 colours.
QByteArray encodeGif(const QList<QImage>& frames, int delayMs)
{
    if (frames.isEmpty())
        return {};
    const int w = frames.first().width();
    const int h = frames.first().height();
    QList<QRgb> palette {qRgb(0, 0, 0)}; // index 0: transparent
    QHash<QRgb, int> index;
    std::vector<std::vector<uint8_t>> indexed;
    for (const QImage& f : frames) {
        const QImage img = f.convertToFormat(QImage::Format_ARGB32);
        std::vector<uint8_t> px(size_t(w) * h);
        for (int y = 0; y < h; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb c = line[x];
                if (qAlpha(c) < 128) {
                    px[size_t(y) * w + x] = 0;
                    continue;
                }
                const QRgb key = qRgb(qRed(c), qGreen(c), qBlue(c));
                auto it = index.find(key);
                if (it == index.end()) {
                    if (palette.size() >= 256)
                        return {};
                    it = index.insert(key, int(palette.size()));
                    palette << key;
                }
                px[size_t(y) * w + x] = uint8_t(it.value());
            }
        }
        indexed.push_back(std::move(px));
    }
    int depth = 1;
    while ((1 << depth) < palette.size())
        ++depth;
    while (palette.size() < (1 << depth))
        palette << qRgb(0, 0, 0);

    QByteArray out("GIF89a");
    put16(out, w);
    put16(out, h);
    out.append(char(0x80 | ((depth - 1) << 4) | (depth - 1))); // global table, colour resolution
    out.append(char(0)); // background index
    out.append(char(0)); // aspect
    for (QRgb c : palette) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    // Loop for ever.
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const auto& px : indexed) {
        out.append("\x21\xF9\x04", 3);
        out.append(char(0x09)); // restore to background, transparent colour given
        put16(out, delayMs / 10);
        out.append(char(0)); // transparent index
        out.append(char(0));
        out.append(char(0x2C));
        put16(out, 0);
        put16(out, 0);
        put16(out, w);
        put16(out, h);
        out.append(char(0));
        lzw(out, px, std::max(depth, 2));
    }
    out.append(char(0x3B));
    return out;
}

} // namespace resgen

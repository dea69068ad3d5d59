#pragma once
// zlib streams with header and Adler-32 trailer (window 15), as the settings file, the
// configuration caches and the image index store them. Not qCompress (it adds a length prefix).
#include <QByteArray>

#include <memory>
#include <optional>
#include <thread>

// Cache files inflate to about five times their packed size: a guess to size buffers by.
inline constexpr qsizetype kTypicalInflation = 5;

// level: 0..9, or -1 for zlib's default.
QByteArray ZlibCompress(const QByteArray& data, int level = -1);
// nullopt on a damaged or truncated stream, or when the output would exceed maxOut bytes.
std::optional<QByteArray> ZlibDecompress(const QByteArray& data, qsizetype maxOut = 512 * 1024 * 1024);

// Inflates a zlib stream piece by piece. A large stream is inflated on a thread of its own, a few
// pieces ahead, so that its reader decodes the first pieces while the rest is inflated.
class TZlibPieces {
public:
    // Every piece has headroom bytes of its own in front of what it holds, where its reader may
    // put bytes it kept of the piece before.
    TZlibPieces(QByteArray packed, qsizetype maxOut, qsizetype headroom);
    ~TZlibPieces();
    TZlibPieces(const TZlibPieces&) = delete;
    TZlibPieces& operator=(const TZlibPieces&) = delete;

    // The next piece, waiting for it; false at the end of the stream, or where it is damaged.
    bool next(QByteArray& piece);
    // Inflates what is left and drops it; then whole() tells whether the stream was whole.
    void drain();
    // After next returned false: the stream ended with a correct trailer, within maxOut bytes.
    bool whole() const;

private:
    struct State;
    void run();

    std::unique_ptr<State> s_;
    std::thread worker_;
};

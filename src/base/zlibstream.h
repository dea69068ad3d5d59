#pragma once
// zlib streams with header and Adler-32 trailer (window 15), as the settings file, the
// configuration caches and the image index store them. Not qCompress (it adds a length prefix).
#include <QByteArray>

#include <optional>

// level: 0..9, or -1 for zlib's default.
QByteArray ZlibCompress(const QByteArray& data, int level = -1);
// nullopt on a damaged or truncated stream, or when the output would exceed maxOut bytes.
std::optional<QByteArray> ZlibDecompress(const QByteArray& data, qsizetype maxOut = 512 * 1024 * 1024);

#pragma once
// Text helpers of the configuration loaders.
#include <QByteArrayView>
#include <QString>

// A quick hash of bytes, for tables of texts.
quint64 TextHash(QByteArrayView bytes);

// Decodes UTF-8; plain ASCII, the usual case, is widened without the general decoder.
QString Utf8ToQString(QByteArrayView utf8);

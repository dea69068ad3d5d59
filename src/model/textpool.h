#pragma once
// Texts of one configuration load, decoded once each. Option lists, group ids, values and cell
// names repeat across a tree; a repeated text becomes a shared copy, which costs no allocation.
#include <QByteArrayView>
#include <QString>

#include <vector>

// A quick hash of bytes, for tables of texts.
quint64 TextHash(QByteArrayView bytes);

// Decodes UTF-8; plain ASCII, the usual case, is widened without the general decoder.
QString Utf8ToQString(QByteArrayView utf8);

class TTextPool {
public:
    enum class Encoding : quint8 { Utf8, Latin1, Utf16LE };

    // The text of bytes in the given encoding (UTF-16LE: pairs of bytes); null for no bytes.
    // The bytes are remembered, not copied: they must outlive the pool.
    QString text(QByteArrayView bytes, Encoding encoding);

    // Looked-up texts and how many of them were already known.
    qsizetype lookups() const { return lookups_; }
    qsizetype hits() const { return hits_; }

private:
    struct Entry {
        quint64 hash;
        const char* data;
        qsizetype size;
        Encoding encoding;
        QString text;
    };
    void grow();

    std::vector<Entry> entries_;
    // Open addressing: the upper half holds part of the hash, the lower the entry index + 1.
    std::vector<quint64> slots_;
    qsizetype lookups_ = 0;
    qsizetype hits_ = 0;
    // Set when the texts hardly repeat: from then on each is decoded on its own.
    bool off_ = false;
};

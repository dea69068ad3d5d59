#pragma once
// Generator of the program's built-in resources: translation tables, pictures, sounds.
// Every writer is deterministic: the same sources give the same bytes.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace resgen {

// Writes bytes to path only when they differ from what is there; false on a write error.
bool writeIfChanged(const QString& path, const QByteArray& bytes);

// Translation tables: resources/strings -> <out>/LS<code>.strings. Returns the problems found;
// nothing is written when there are any.
QStringList generateStrings(const QString& stringsDir, const QString& outDir);

// Icons IM001..IM998 and the named icon pictures from the icon font and the mapping table.
QStringList generateIcons(
    const QString& mapFile, const QString& fontFile, const QString& cssFile, const QString& outDir);

// Drawn pictures: backgrounds, demo rooms and floor plans, buttons, knobs, animations.
QStringList generatePictures(const QString& outDir);

// Alert sounds as 16-bit mono WAV files.
QStringList generateSounds(const QString& outDir);

// An endlessly looping GIF of equally sized frames, one palette of their exact colours; pixels
// below half opacity are transparent. Empty when the frames hold more than 255 colours.
QByteArray encodeGif(const QList<QImage>& frames, int delayMs);

// A sheet of every PNG in a folder, labelled with the names, for looking at.
QStringList writeContactSheet(const QString& imagesDir, const QString& outFile);

} // namespace resgen

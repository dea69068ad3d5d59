// Icons from the icon font through the mapping table resources/icons/icons.map:
//   <name or number> <glyph name> [scale=<f>] [color=#rrggbb|#aarrggbb] [bg=circle|rounded|ring]
//                    [bgcolor=#..] [size=<px>] [rotate=<deg>] [flip=1] [badge=<glyph>]
// A number n (1..998) names the picture "IM" + n in three digits. Glyph names are those of
// the font's style sheet, which maps each to its code point.
#include "resgen.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace resgen {

// The result goes straight to writeIfChanged, which compares it with the file on disk, so equal
// images must give equal bytes for an unchanged icon to keep its file.
QByteArray pngBytes(const QImage& image);

namespace {

// An unreadable file adds a problem and gives an empty map. A file that opens but holds no
// matching rule also gives an empty map, without a problem; generateIcons then reports the glyphs
// one by one as it meets them.
QHash<QString, char32_t> readCodepoints(const QString& cssFile, QStringList& problems)
{
    QHash<QString, char32_t> map;
    QFile f(cssFile);
    if (!f.open(QIODevice::ReadOnly)) {
        problems << cssFile
                + ": cannot be read (install the Debian package fonts-material-design-icons-iconfont)";
        return map;
    }
    const QString css = QString::fromUtf8(f.readAll());
    // A rule such as .material-icons.abc:before { content: "\e001" } yields the name abc and the
    // hex digits e001, stored as 0xe001. Names with capitals or hyphens do not match.
    static const QRegularExpression re(
        QStringLiteral(R"(\.material-icons\.([a-z0-9_]+):before\s*\{\s*content:\s*"\\([0-9a-fA-F]+)\")"));
    for (auto it = re.globalMatch(css); it.hasNext();) {
        const auto m = it.next();
        map.insert(m.captured(1), char32_t(m.captured(2).toUInt(nullptr, 16)));
    }
    return map;
}

// The fallback serves for a malformed colour as well as an absent one, and neither is reported. In
// the eight-digit form alpha comes first: #80ff0000 is red at about half opacity.
QColor parseColor(const QString& s, const QColor& fallback)
{
    if (s.isEmpty())
        return fallback;
    QColor c = QColor::fromString(s);
    return c.isValid() ? c : fallback;
}

QPainterPath glyphPath(const QRawFont& font, char32_t cp)
{
    const QString text = QString::fromUcs4(&cp, 1);
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    if (glyphs.isEmpty() || glyphs.first() == 0)
        return {};
    return font.pathForGlyph(glyphs.first());
}

} // namespace

// Draws one glyph centred in a square canvas; the font's em square fills scale x canvas.
QImage renderGlyph(const QString& fontFile, char32_t cp, int size, double scale, const QColor& color)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // With size 128 and scale 0.75 the em is 96: the glyph moves right by (128 - 96) / 2 = 16 and
    // its baseline lands at 16 + 96 = 112.
    const double em = size * scale;
    // Loading the font is the slow part; most icons share one size.
    static QHash<QString, QRawFont> fonts;
    // A QRawFont is loaded at one pixel size, so the em belongs in the key. Size 64 at scale 1 and
    // size 128 at scale 0.5 share an entry.
    const QString key = fontFile + QLatin1Char('@') + QString::number(em);
    if (!fonts.contains(key))
        fonts.insert(key, QRawFont(fontFile, em));
    const QRawFont font = fonts.value(key);
    if (!font.isValid())
        return img;
    QPainterPath path = glyphPath(font, cp);
    // The icon font draws every glyph in its em square, sitting on the baseline.
    path.translate((size - em) / 2.0, (size - em) / 2.0 + em);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, color);
    return img;
}

// A missing font, style sheet or map ends the run at once. Errors in a map line are gathered and
// the next line is still tried, so one run reports them together.
QStringList generateIcons(
    const QString& mapFile, const QString& fontFile, const QString& cssFile, const QString& outDir)
{
    QStringList problems;
    if (!QFileInfo::exists(fontFile))
        return {fontFile
            + QStringLiteral(": missing (install the Debian package fonts-material-design-icons-iconfont)")};
    const QHash<QString, char32_t> codepoints = readCodepoints(cssFile, problems);
    if (!problems.isEmpty())
        return problems;
    QFile f(mapFile);
    if (!f.open(QIODevice::ReadOnly))
        return {mapFile + QStringLiteral(": cannot be read")};
    QDir().mkpath(outDir);
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    QHash<QString, int> seen;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Options are split at white space, so a value cannot contain any. A # after the start of
        // a line is plain text, as the colours need.
        const QStringList parts = line.split(QRegularExpression(QStringLiteral("\\s+")));
        const QString where = QStringLiteral("%1:%2").arg(mapFile).arg(i + 1);
        if (parts.size() < 2) {
            problems << where + QStringLiteral(": needs a name and a glyph");
            continue;
        }
        QString name = parts[0];
        bool isNumber = false;
        const int n = name.toInt(&isNumber);
        if (isNumber) {
            if (n < 1 || n > 998) {
                problems << where + QStringLiteral(": icon numbers run from 1 to 998");
                continue;
            }
            // 7 and 007 both become IM007, so the test for repeats below catches the pair.
            name = QStringLiteral("IM%1").arg(n, 3, 10, QLatin1Char('0'));
        }
        // Compared in lower case, because names differing only in case would share one file on a
        // case-insensitive file system.
        if (seen.contains(name.toLower())) {
            problems << where
                    + QStringLiteral(": \"%1\" repeats line %2").arg(name).arg(seen.value(name.toLower()));
            continue;
        }
        seen.insert(name.toLower(), i + 1);
        QHash<QString, QString> opt;
        for (int k = 2; k < parts.size(); ++k) {
            // Zero or less covers both a missing "=" (-1) and an empty key (0). The split is at
            // the first "=", and a repeated key keeps its last value.
            const int eq = parts[k].indexOf(QLatin1Char('='));
            if (eq <= 0)
                problems << where + QStringLiteral(": option \"%1\" is not key=value").arg(parts[k]);
            else
                opt.insert(parts[k].left(eq), parts[k].mid(eq + 1));
        }
        const int size = opt.value(QStringLiteral("size"), QStringLiteral("128")).toInt();
        const double scale = opt.value(QStringLiteral("scale"), QStringLiteral("1")).toDouble();
        const QColor color = parseColor(opt.value(QStringLiteral("color")), Qt::white);
        const QString bg = opt.value(QStringLiteral("bg"));
        const QColor bgcolor = parseColor(opt.value(QStringLiteral("bgcolor")), QColor(255, 255, 255, 60));

        QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            // The painter lives in this inner block so that it has ended before pngBytes reads the
            // image.
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF box(size * 0.04, size * 0.04, size * 0.92, size * 0.92);
            if (bg == QLatin1String("circle")) {
                p.setPen(Qt::NoPen);
                p.setBrush(bgcolor);
                p.drawEllipse(box);
            } else if (bg == QLatin1String("rounded")) {
                p.setPen(Qt::NoPen);
                p.setBrush(bgcolor);
                p.drawRoundedRect(box, size * 0.18, size * 0.18);
            } else if (bg == QLatin1String("ring")) {
                p.setPen(QPen(bgcolor, size * 0.05));
                p.setBrush(Qt::NoBrush);
                // The pen straddles the outline, 2.5% of the size on each side. The inset of 3%
                // keeps the ring's outer edge inside the box: at 128, 3.2 against 3.84 pixels.
                p.drawEllipse(box.adjusted(size * 0.03, size * 0.03, -size * 0.03, -size * 0.03));
            } else if (!bg.isEmpty()) {
                problems << where + QStringLiteral(": unknown background \"%1\"").arg(bg);
            }
            // A glyph name of "-" leaves the main sign out, for an icon of background and badge
            // alone.
            if (parts[1] != QLatin1String("-")) {
                if (!codepoints.contains(parts[1])) {
                    problems << where + QStringLiteral(": the font has no glyph \"%1\"").arg(parts[1]);
                    // This leaves the loop over the lines, so no file is written for this name. An
                    // unknown background or badge is reported too, but that icon is still written.
                    continue;
                }
                QImage glyph = renderGlyph(fontFile, codepoints.value(parts[1]), size, scale, color);
                if (opt.value(QStringLiteral("flip")) == QLatin1String("1"))
                    glyph = glyph.mirrored(true, false);
                const double rot = opt.value(QStringLiteral("rotate"), QStringLiteral("0")).toDouble();
                p.save();
                // QPainter applies the last transform first: the centre moves to the origin, the
                // glyph turns, then it moves back. The glyph is already mirrored by then, and
                // restore() keeps the badge upright.
                p.translate(size / 2.0, size / 2.0);
                p.rotate(rot);
                p.translate(-size / 2.0, -size / 2.0);
                p.drawImage(0, 0, glyph);
                p.restore();
            }
            const QString badge = opt.value(QStringLiteral("badge"));
            if (!badge.isEmpty()) {
                if (!codepoints.contains(badge)) {
                    problems << where + QStringLiteral(": the font has no glyph \"%1\"").arg(badge);
                } else {
                    // A small second sign in the lower right corner, cut free from the main one.
                    const int bs = size * 45 / 100;
                    // At size 128 the badge is 128 * 45 / 100 = 57 pixels wide, with its corner at
                    // (71, 71).
                    const QRectF spot(size - bs, size - bs, bs, bs);
                    // Clear mode erases whatever the brush colour, background included, leaving a
                    // transparent gap of 2 pixels round the badge's circle. Without the return to
                    // SourceOver the badge itself would erase instead of draw.
                    p.setCompositionMode(QPainter::CompositionMode_Clear);
                    p.setBrush(Qt::black);
                    p.setPen(Qt::NoPen);
                    p.drawEllipse(spot.adjusted(-2, -2, 2, 2));
                    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                    p.drawImage(
                        spot.topLeft(), renderGlyph(fontFile, codepoints.value(badge), bs, 1.0, color));
                }
            }
        }
        const QString path = outDir + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!writeIfChanged(path, pngBytes(img)))
            problems << path + QStringLiteral(": cannot be written");
    }
    return problems;
}

// Draws the folder's pictures in name order on one sheet, each above its file name, to be checked
// by eye.
QStringList writeContactSheet(const QString& imagesDir, const QString& outFile)
{
    QDir dir(imagesDir);
    QStringList files
        = dir.entryList({QStringLiteral("*.png"), QStringLiteral("*.gif"), QStringLiteral("*.jpeg")},
            QDir::Files, QDir::Name);
    const int cell = 84, cols = 24;
    // Rounds up: 25 files need (25 + 23) / 24 = 2 rows. An empty folder still gets one blank row,
    // as an image of no height could not be saved.
    const int rows = (int(files.size()) + cols - 1) / cols;
    QImage sheet(cols * cell, std::max(rows, 1) * cell, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x3a, 0x44, 0x50));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font;
    font.setPixelSize(10);
    p.setFont(font);
    for (int i = 0; i < files.size(); ++i) {
        const QRect r((i % cols) * cell, (i / cols) * cell, cell, cell);
        // A file that cannot be decoded leaves its cell empty but keeps its name, so it shows up
        // on the sheet.
        QImage img(dir.filePath(files[i]));
        if (!img.isNull()) {
            // A 128 x 128 icon is fitted into 72 x 62 and becomes 62 x 62, set 11 pixels from the
            // left. It ends at 66, leaving 18 pixels for the name.
            const QSize s = img.size().scaled(cell - 12, cell - 22, Qt::KeepAspectRatio);
            p.drawImage(QRect(r.x() + (cell - s.width()) / 2, r.y() + 4, s.width(), s.height()), img);
        }
        p.setPen(QColor(220, 225, 230));
        p.drawText(r.adjusted(1, 0, -1, -2), Qt::AlignHCenter | Qt::AlignBottom,
            QFileInfo(files[i]).completeBaseName());
    }
    // Painting must be finished before the sheet is saved, and this painter would otherwise live
    // until the function returns.
    p.end();
    if (!sheet.save(outFile, "PNG"))
        return {outFile + QStringLiteral(": cannot be written")};
    return {};
}

} // namespace resgen

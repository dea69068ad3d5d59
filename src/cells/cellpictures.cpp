/*
 * Loads the pictures of device cells by number or name and recolours them, keeping the recoloured
 * copies in one table shared by all callers. SetCellIcon has the cell load its icon first and then
 * replaces that bitmap with the shared tinted copy.
 */
#include "cells/cellpictures.h"

#include "base/colors.h"
#include "base/localimages.h"
#include "pages/basecell.h"

#include <QHash>

QImage LoadCellPicture(const TzarvoPictures& pictures, int icon, int id, bool inverted, const QString& name)
{
    QImage b;
    if (icon >= 1 && icon <= 998) {
        b = TLocalImages::getResourceImage(TLocalImages::iconName(icon));
    } else if (icon == 999) {
        // Returned straight away, as the cache is told of the inversion itself and a second one
        // below would undo it.
        if (const TLocalImages* cache = pictures.images)
            return cache->getIcon(icon, id, inverted);
        return QImage();
    } else if (!name.isEmpty()) {
        b = TLocalImages::getResourceImage(name);
    }
    if (inverted && !b.isNull())
        TLocalImages::invertBitmap(b);
    return b;
}

QImage TintedPicture(const QImage& picture, TAlphaColor colour)
{
    if (picture.isNull() || colour == 0)
        return picture;
    // Keyed by the picture's identity: the shared pictures of the image cache keep theirs.
    static QHash<QPair<qint64, TAlphaColor>, QImage> cache;
    const QPair<qint64, TAlphaColor> key(picture.cacheKey(), colour);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QImage t = picture;
    TLocalImages::colorBitmap(t, colour);
    // Dropping the whole table bounds its memory; pictures already handed out stay valid, as
    // QImage counts its references.
    if (cache.size() > 512)
        cache.clear();
    cache.insert(key, t);
    return t;
}

void SetCellIcon(TzarvoBaseCell& cell, bool left, int nr, int id, bool inverted)
{
    cell.setIcon(left, nr, id, inverted);
    if (cell.DesignOne() || !cell.iconim || nr < 1 || nr > 998)
        return;
    // Colour 0 would leave the glyph white, so black stands in for it.
    cell.iconim->setBitmap(
        TintedPicture(cell.iconim->bitmap(), cell.FfgColor != 0 ? cell.FfgColor : 0xff000000));
}

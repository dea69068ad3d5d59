#pragma once
// Shared pieces of the photo page tests: the program's pictures read from the source tree (the
// test programs do not lie beside an Images folder).
#include "pages/pagekit.h"
#include "pages/photoicon.h"

#include "support/testutil.h"

#include <QHash>
#include <QImage>

namespace phototest {

inline QImage sourcePicture(const QString& name)
{
    static QHash<QString, QImage> cache;
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    const QImage img(
        testutil::fixturePath(QStringLiteral("../../resources/Images/")) + name + QStringLiteral(".png"));
    cache.insert(name, img);
    return img;
}

// The icons of pages made with these parts draw the pictures of the source tree.
struct SourcePictures {
    explicit SourcePictures(TzarvoPictures& pictures) { pictures.named = sourcePicture; }
};

} // namespace phototest

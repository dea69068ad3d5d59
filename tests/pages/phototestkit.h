#pragma once
// Shared pieces of the photo page tests: the program's pictures read from the source tree (the
// test programs do not lie beside an Images folder).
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

// Binds the icons' picture source for the life of the object.
struct SourcePictures {
    SourcePictures() { PhotoPictureSource = sourcePicture; }
    ~SourcePictures() { PhotoPictureSource = nullptr; }
};

} // namespace phototest

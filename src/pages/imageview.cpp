#include "pages/imageview.h"

#include "base/localimages.h"

#include <QFileInfo>
#include <QLabel>
#include <QMovie>

namespace {
const char* const kPlayerName = "zarvoGifPlayer";
}

void setImageToImage(QLabel* control, int identifier, int kind, TLocalImages* cache)
{
    if (!cache)
        cache = TLocalImages::instance();
    if (!control || !cache)
        return;
    const TImageInfo* item = cache->findImageInfo(identifier);
    if (!item || item->itype != kind)
        return;
    auto* player = control->findChild<QMovie*>(QLatin1String(kPlayerName), Qt::FindDirectChildrenOnly);
    const QString path = cache->imageFile(*item);
    const bool exists = QFileInfo::exists(path);
    if (exists && TLocalImages::isAnimatedGif(path)) {
        if (!player) {
            player = new QMovie(control);
            player->setObjectName(QLatin1String(kPlayerName));
        }
        player->stop();
        player->setFileName(path);
        control->setMovie(player);
        player->start();
        return;
    }
    if (player)
        player->stop();
    const QImage img = exists ? QImage(path) : QImage();
    if (img.isNull())
        control->clear();
    else
        control->setPixmap(QPixmap::fromImage(img));
}

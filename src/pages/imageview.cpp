/*
 * Looks the image up in the cache, reads its file once and either feeds the bytes to a player
 * owned by the label or decodes them into a still pixmap.
 */
#include "pages/imageview.h"

#include "base/localimages.h"

#include <QBuffer>
#include <QLabel>
#include <QMovie>

namespace {
const char* const kPlayerName = "zarvoGifPlayer";
}

void setImageToImage(QLabel* control, int identifier, int kind, const TLocalImages* cache)
{
    if (!control || !cache)
        return;
    const TImageInfo* item = cache->findImageInfo(identifier);
    if (!item || item->itype != kind)
        return;
    auto* player = control->findChild<QMovie*>(QLatin1String(kPlayerName), Qt::FindDirectChildrenOnly);
    // Read once, as bytes: the player and the decoder never open the file themselves.
    const std::optional<QByteArray> bytes = TLocalImages::readImageFile(cache->imageFile(*item));
    if (bytes && TLocalImages::isAnimatedGif(*bytes)) {
        if (!player) {
            player = new QMovie(control);
            player->setObjectName(QLatin1String(kPlayerName));
        }
        player->stop();
        // Each call gives the player a new buffer; the earlier one is released only after
        // setDevice has moved the player off it, and would otherwise pile up while the label
        // lives.
        QIODevice* before = player->device();
        auto* source = new QBuffer(player);
        source->setData(*bytes);
        player->setDevice(source);
        if (before && before->parent() == player)
            before->deleteLater();
        control->setMovie(player);
        player->start();
        return;
    }
    // The label does not stop a movie it no longer shows, so the player would run on unseen.
    if (player)
        player->stop();
    const QImage img = bytes ? QImage::fromData(*bytes) : QImage();
    if (img.isNull())
        control->clear();
    else
        control->setPixmap(QPixmap::fromImage(img));
}

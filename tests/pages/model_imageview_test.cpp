/*
 * Drives setImageToImage on one label with pictures from a local image cache, checking when the
 * label's movie player starts, stops and is reused. The steps build on each other: each call
 * starts from what the previous one left on the label, so their order matters.
 */
#include "base/folders.h"
#include "base/localimages.h"
#include "pages/imageview.h"

#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QMovie>

#include <gtest/gtest.h>

namespace {

QByteArray png(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::green);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

QByteArray twoFrameGif()
{
    // One frame block, appended twice below so that the picture has more than one frame to play.
    const QByteArray frame = QByteArray::fromHex("21f90400"
                                                 "0a000000"
                                                 "2c0000000001000100"
                                                 "00"
                                                 "0202440100");
    return QByteArray::fromHex("474946383961"
                               "01000100"
                               "800000"
                               "000000ffffff")
        + frame + frame + QByteArray::fromHex("3b");
}

} // namespace

TEST(ModelImageView, AnimatedAndStillPictures)
{
    TLocalImages cache;
    cache.hooks.accountNr = [] { return 31; };
    // Files left by an earlier run would give id 3 a picture, so the folder is emptied first.
    QDir(cache.imageFolder(31)).removeRecursively();
    // All three ids are known with itype 1, but only 1 and 2 get data; 3 stays an entry without a
    // file.
    for (int id : {1, 2, 3}) {
        auto i = std::make_unique<TImageInfo>();
        i->identifier = id;
        i->profile = 1;
        i->itype = 1;
        cache.info.push_back(std::move(i));
    }
    cache.parseData(1, twoFrameGif());
    cache.parseData(2, png(5, 4));

    QLabel label;
    setImageToImage(&label, 1, 1, &cache);
    // The player is a child of the label, which therefore frees it.
    auto* player = label.findChild<QMovie*>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(label.movie(), player);
    EXPECT_EQ(player->state(), QMovie::Running);

    // Wrong kind or unknown id: the label keeps what it shows.
    setImageToImage(&label, 2, 7, &cache);
    setImageToImage(&label, 99, 1, &cache);
    EXPECT_EQ(player->state(), QMovie::Running);

    // A still picture stops the player but keeps it as a child, so the count stays 1.
    setImageToImage(&label, 2, 1, &cache);
    EXPECT_EQ(player->state(), QMovie::NotRunning);
    EXPECT_EQ(label.pixmap().size(), QSize(5, 4));
    EXPECT_EQ(label.findChildren<QMovie*>().size(), 1);

    setImageToImage(&label, 1, 1, &cache); // the same player plays again
    EXPECT_EQ(label.findChildren<QMovie*>().size(), 1);
    EXPECT_EQ(player->state(), QMovie::Running);

    setImageToImage(&label, 3, 1, &cache); // no file
    EXPECT_TRUE(label.pixmap().isNull());
    // A null label has nothing to check afterwards; the call just has to return.
    setImageToImage(nullptr, 1, 1, &cache);
    QDir(cache.imageFolder(31)).removeRecursively();
}

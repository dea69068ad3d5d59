/*
 * Keeps one picture in step with a status value: RefreshValues asks for the group's value,
 * setValue turns a changed address into a picture request, and parseImage decodes the bytes for
 * the widget. Layout runs apart from this and takes the height from the width and xy.
 */
#include "media/sonosimagecell.h"

#include "media/playerlayout.h"
#include "media/playerstatus.h"
#include "media/playerwidgets.h"
#include "model/pagecomponent.h"

TzarvoImageCell::TzarvoImageCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc)
    : TzarvoBaseCell(kit, AOwner, pc)
{
    leftLabel->hide();
    rightLabel->hide();
    resize(width(), AlbumCoverCreateHeight(width(), xy));
    image = new TzPlayerArt(this);
    image->setGeometry(10, 10, std::max(0, width() - 20), std::max(0, height() - 20));
}

TzarvoImageCell::~TzarvoImageCell() = default;

void TzarvoImageCell::doLayout(QObject* Sender)
{
    // A call that arrives during a pass returns here, so the resize and the base layout below
    // cannot recurse.
    if (inDoLayout || !image || !isVis())
        return;
    inDoLayout = true;
    const TAlbumCoverLayout l = AlbumCoverLayout(width(), DesignOne(), xy);
    if (height() != l.height)
        resize(width(), l.height);
    image->setGeometry(l.picture);
    TzarvoBaseCell::doLayout(Sender);
    inDoLayout = false;
}

void TzarvoImageCell::RefreshValues()
{
    TzarvoBaseCell::RefreshValues();
    if (pagecomponent && !pagecomponent->statusGroup().isEmpty())
        kit.values.getValueForGroup(pagecomponent->statusGroup(), this, 0);
}

void TzarvoImageCell::setValue(const QString&, const QString&, const QString& value, int)
{
    if (value == url)
        return;
    // Stored before the checks, so a repeat of the same value does nothing, even if it was never
    // requested.
    url = value;
    // A text under 8 characters, the empty one included, counts as no address and clears the
    // picture.
    if (url.size() < 8) {
        metaBitmap = QImage();
        image->setPicture(metaBitmap);
        return;
    }
    // An address that could add a line to the request is not asked for.
    if (PlayerRequestTextSafe(url))
        kit.values.getSonosImage(url, this);
}

void TzarvoImageCell::parseImage(const QByteArray& data)
{
    if (data.isEmpty()) {
        metaBitmap = QImage();
        image->setPicture(metaBitmap);
        return;
    }
    // Decoded aside, so metaBitmap and the widget change together or not at all.
    const QImage img = DecodeCoverPicture(data);
    if (img.isNull())
        return;
    metaBitmap = img;
    image->setPicture(metaBitmap);
}

/*
 * Page code reaches the music players through the kinds, cell types and factories put into the
 * shared parts object here.
 */
#include "media/playercells.h"

#include "media/mediakinds.h"
#include "media/sonoscell.h"
#include "media/sonoscompact.h"
#include "media/sonosfsview.h"
#include "media/sonosimagecell.h"
#include "pages/pagekit.h"
#include "pages/photoviews.h"

void RegisterPlayerCells(TzarvoPageParts& parts)
{
    RegisterPlayerKinds(parts.kinds);
    parts.registerCell<TzarvoSonosCell>(kSonosCell);
    parts.registerCell<TzarvoImageCell>(kImageCell);
    // The lambda builds a compact player at each call, from the caller's kit and parent; of the
    // request only pc is used.
    parts.registerPhotoView(TPhotoViewKind::SonosCompact,
        [](const TzarvoCellKit& kit, const TPhotoViewRequest& r, QWidget* parent) -> IzarvoPhotoView* {
            return new TzarvoSonosCompact(kit, parent, r.pc);
        });
    parts.makeFullScreenPlayer = MakeFullScreenPlayer;
}

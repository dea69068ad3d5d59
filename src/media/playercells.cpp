#include "media/playercells.h"

#include "media/sonoscell.h"
#include "media/sonoscompact.h"
#include "media/sonosfsview.h"
#include "media/sonosimagecell.h"
#include "pages/cellfactory.h"
#include "pages/pagekit.h"
#include "pages/photoviews.h"

void RegisterPlayerCells(TzarvoPageParts& parts)
{
    parts.registerCell<TzarvoSonosCell>(TCellClass::Sonos);
    parts.registerCell<TzarvoImageCell>(TCellClass::Image);
    parts.registerPhotoView(TPhotoViewKind::SonosCompact,
        [](const TzarvoCellKit& kit, const TPhotoViewRequest& r, QWidget* parent) -> IzarvoPhotoView* {
            return new TzarvoSonosCompact(kit, parent, r.pc);
        });
    parts.makeFullScreenPlayer = MakeFullScreenPlayer;
}

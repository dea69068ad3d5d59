#include "media/playercells.h"

#include "media/sonoscell.h"
#include "media/sonoscompact.h"
#include "media/sonosfsview.h"
#include "media/sonosimagecell.h"
#include "pages/cellfactory.h"
#include "pages/photoviews.h"

void RegisterPlayerCells()
{
    RegisterCellMaker(TCellClass::Sonos,
        [](QObject* owner, TzarvoPageComponent* pc, bool) -> std::unique_ptr<TzarvoBaseCell> {
            return std::make_unique<TzarvoSonosCell>(owner, pc);
        });
    RegisterCellMaker(TCellClass::Image,
        [](QObject* owner, TzarvoPageComponent* pc, bool) -> std::unique_ptr<TzarvoBaseCell> {
            return std::make_unique<TzarvoImageCell>(owner, pc);
        });
    RegisterPhotoViewMaker(
        TPhotoViewKind::SonosCompact, [](const TPhotoViewRequest& r, QWidget* parent) -> IzarvoPhotoView* {
            return new TzarvoSonosCompact(parent, r.pc);
        });
    MakeFullScreenPlayerHook = MakeFullScreenPlayer;
}

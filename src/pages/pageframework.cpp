#include "pages/pageframework.h"

#include "pages/frame.h"
#include "pages/layout.h"
#include "pages/pagecontroller.h"
#include "pages/photopage.h"

void InstallPageFramework()
{
    MakeLayoutHook = [](QObject* owner, TzarvoPageComponent* tree, TzarvoFrameData* frames) -> IzarvoLayout* {
        std::unique_ptr<TzarvoFrame> root
            = frames ? TzarvoFrame::fromData(*frames) : std::make_unique<TzarvoFrame>();
        return new TzarvoLayout(owner, std::move(root), tree);
    };
    TzarvoPageController::MakePhotoPageHook = MakePhotoPage;
}

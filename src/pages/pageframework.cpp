/*
 * Connects the page code to its host: it registers the photo page maker, which page controllers
 * need before they build, and creates the layout.
 */
#include "pages/pageframework.h"

#include "pages/frame.h"
#include "pages/layout.h"
#include "pages/pagekit.h"
#include "pages/photopage.h"

void RegisterPageKinds(TzarvoPageParts& parts)
{
    parts.makePhotoPage = MakePhotoPage;
}

IzarvoLayout* MakePageLayout(
    const TzarvoPageKit& kit, QObject* owner, TzarvoPageComponent* tree, TzarvoFrameData* frames)
{
    // Without frame data the layout starts from one default frame.
    std::unique_ptr<TzarvoFrame> root
        = frames ? TzarvoFrame::fromData(*frames) : std::make_unique<TzarvoFrame>();
    return new TzarvoLayout(kit, owner, std::move(root), tree);
}

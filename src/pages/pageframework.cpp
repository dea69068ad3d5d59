#include "pages/pageframework.h"

#include "base/modulestate.h"
#include "controller/mivo.h"
#include "pages/design.h"
#include "pages/frame.h"
#include "pages/layout.h"
#include "pages/pagecomponent.h"

void InstallPageFramework()
{
    MakeLayoutHook = [](TzarvoPageComponent* tree, TzarvoFrameData* frames) -> IzarvoLayout* {
        std::unique_ptr<TzarvoFrame> root
            = frames ? TzarvoFrame::fromData(*frames) : std::make_unique<TzarvoFrame>();
        return new TzarvoLayout(Mivo ? Mivo->parent() : nullptr, std::move(root), tree);
    };
    PageComponentHooks.accountNr = [] { return Mivo ? Mivo->accountnr : 0; };
    PageComponentHooks.getValueForGroup = [](const QString& id, QObject* sender, int tag) {
        if (Mivo)
            Mivo->getValueForGroup(id, sender, tag);
    };
    PageComponentHooks.getPWRjson = [](QObject* sender, qint64 id) {
        if (Mivo)
            Mivo->getPWRjson(sender, quint64(id));
    };
    PageComponentHooks.resetVisiblePageComponents = [] {
        if (Mivo)
            Mivo->resetVisiblePageComponents();
    };
    PageComponentHooks.designType = [] { return getDesignType(); };
}

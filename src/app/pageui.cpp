/*
 * Gathers what pages and cells share into one kit, then builds page interfaces from it on request.
 * The kit is put together once, so successive layouts share the same pop-ups, scroll guard and
 * full-screen window.
 */
#include "app/pageui.h"

#include "cells/cellclasses.h"
#include "controller/frontdoor.h"
#include "media/camerastreams.h"
#include "media/mediacells.h"
#include "pages/layout.h"
#include "pages/pageframework.h"

// kit_ is declared after the members it is handed, so they are constructed before it and destroyed
// after it; keep that order.
TPageUI::TPageUI(IzarvoController& controller, IzarvoDialogs& dialogs, IzarvoDesktop& desktop,
    const TzarvoLanguages& words, IzarvoPageHost& host, TzarvoPageParts& parts,
    IzarvoStatisticsRegistry* statistics, const TLocalImages& images, bool pages, const TzarvoTheme& theme)
    : parts_(parts)
    , pictures_ {.images = &images}
    , popups_({dialogs, controller, theme})
    , fullScreen_(words)
    , kit_ {{controller, controller, controller, controller, dialogs, desktop, pictures_, popups_, words,
                scrollGuard_, theme, statistics, &fullScreen_},
          parts, host}
    , pages_(pages)
{
    // As at the program's start: no tap counts in the first moments.
    scrollGuard_.mark();
}

IzarvoLayout* TPageUI::makeLayout(QObject* owner, TzarvoPageComponent* tree, TzarvoFrameData* frames) const
{
    if (!pages_)
        return new TzarvoLayout(kit_);
    return MakePageLayout(kit_, owner, tree, frames);
}

TPagePartsFiller ProgramPageParts()
{
    // Create() runs when the returned filler is called, not here, so each call makes its own
    // camera streams.
    return [](TzarvoPageParts& parts) {
        RegisterPageKinds(parts);
        RegisterDeviceCells(parts);
        RegisterMediaCells(parts, TCameraStreams::Create());
    };
}

#pragma once
// The page kit a test hands the frames, pages, cells and media views it makes: the controller's
// roles from a fake (or a test's own controller), the recording dialogs and desktop, the pictures
// (the program's unless the test points them elsewhere), page parts that know the program's
// cell kinds, which the test registers its makers into, and a look of its own (classic until the
// test sets one through design).
#include "base/languages.h"
#include "cells/devicekinds.h"
#include "media/mediakinds.h"
#include "pages/design.h"
#include "pages/pagekit.h"

#include "support/fakedialogs.h"

// Every kind the program registers, without the makers of their classes: a test registers the
// makers it builds with.
inline void RegisterProgramCellKinds(TzarvoCellKinds& kinds)
{
    RegisterDeviceCellKinds(kinds);
    RegisterMediaCellKinds(kinds);
}

// Counts the taps on the pages' header titles and connection icons, and the full-screen views
// ended; says the window is shown when a test wants slides.
class TRecordingPageHost : public IzarvoPageHost {
public:
    int headerClicks = 0;
    int statusIconClicks = 0;
    int fullScreenEnds = 0;
    bool shown = false;
    void headerClicked() override { ++headerClicks; }
    void statusIconClicked() override { ++statusIconClicks; }
    bool windowShown() const override { return shown; }
    void endFullScreen() override { ++fullScreenEnds; }
};

class TTestPageKit {
public:
    explicit TTestPageKit(IzarvoController& controller)
        : popups({dialogs, controller, theme})
        , kit {{controller, controller, controller, controller, dialogs, dialogs, pictures, popups, words,
                   scrollGuard, theme},
              parts, host}
    {
        RegisterProgramCellKinds(parts.kinds);
    }
    TTestPageKit(const TTestPageKit&) = delete;
    TTestPageKit& operator=(const TTestPageKit&) = delete;

    TzarvoTheme theme;
    TzarvoDesign design {theme};
    TFakeDialogs dialogs;
    TzarvoPictures pictures;
    // No table loaded: texts are their keys until a test loads one.
    TzarvoLanguages words;
    // The cells' pop-ups, shown through the recording dialogs.
    TCellPopups popups;
    // Of the test's own: no other test's scroll reaches its cells.
    TScrollGuard scrollGuard;
    TzarvoPageParts parts;
    TRecordingPageHost host;
    TzarvoPageKit kit;

    // What a cell or media view is handed.
    const TzarvoCellKit& cells() const { return kit; }
};

// The cell kit of a window tested alone: a test's controller, its recording dialogs (also the
// desktop) and its languages, with the program's pictures and a look of its own.
class TTestCellKit {
public:
    TTestCellKit(IzarvoController& controller, TFakeDialogs& dialogs, const TzarvoLanguages& words)
        : popups({dialogs, controller, theme})
        , kit {controller, controller, controller, controller, dialogs, dialogs, pictures, popups, words,
              scrollGuard, theme}
    {
    }
    TTestCellKit(const TTestCellKit&) = delete;
    TTestCellKit& operator=(const TTestCellKit&) = delete;

    TzarvoTheme theme;
    TzarvoDesign design {theme};
    TzarvoPictures pictures;
    TCellPopups popups;
    TScrollGuard scrollGuard;
    TzarvoCellKit kit;
};

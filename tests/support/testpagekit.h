#pragma once
// The page kit a test hands the frames, pages, cells and media views it makes: the controller's
// roles from a fake (or a test's own controller), the recording dialogs and desktop, the pictures
// (the program's unless the test points them elsewhere) and page parts the test registers its
// kinds into.
#include "pages/pagekit.h"

#include "support/fakedialogs.h"

class TTestPageKit {
public:
    explicit TTestPageKit(IzarvoController& controller)
        : kit {{controller, controller, controller, dialogs, dialogs, pictures}, parts}
    {
    }
    TTestPageKit(const TTestPageKit&) = delete;
    TTestPageKit& operator=(const TTestPageKit&) = delete;

    TFakeDialogs dialogs;
    TzarvoPictures pictures;
    TzarvoPageParts parts;
    TzarvoPageKit kit;

    // What a cell or media view is handed.
    const TzarvoCellKit& cells() const { return kit; }
};

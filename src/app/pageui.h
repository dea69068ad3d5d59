#pragma once
// The page interface as the program builds it: the parts it is made of (page kinds, cells, media
// views), the cells' pop-ups and full-screen window, and the kit every frame, page and cell is
// handed. The main window owns both for the life
// of the controller, which asks for a new page interface whenever the configuration changed.
#include "base/scrollguard.h"
#include "controller/services.h"
#include "media/camerafullscreen.h"
#include "pages/pagekit.h"

#include <functional>

class IzarvoController;

// Registers the page kinds, cells and media views the pages are built with.
using TPagePartsFiller = std::function<void(TzarvoPageParts& parts)>;

class TPageUI {
public:
    // parts: filled in by the program; statistics: the charts' registry the controller keeps
    // (none: none); images: the configuration's images, outliving this object; pages false: an
    // empty page interface on every configuration (a window tested alone); theme: the look the
    // pages are drawn in.
    TPageUI(IzarvoController& controller, IzarvoDialogs& dialogs, IzarvoDesktop& desktop,
        const TzarvoLanguages& words, IzarvoPageHost& host, TzarvoPageParts& parts,
        IzarvoStatisticsRegistry* statistics, const TLocalImages& images, bool pages,
        const TzarvoTheme& theme);
    TPageUI(const TPageUI&) = delete;
    TPageUI& operator=(const TPageUI&) = delete;

    const TzarvoPageKit& kit() const { return kit_; }
    TCellPopups& popups() { return popups_; }
    TCameraFullScreenForm& fullScreen() { return fullScreen_; }
    // What the cells of the pages and the function windows ask after a scroll.
    const TScrollGuard& scrollGuard() const { return scrollGuard_; }
    const TzarvoPageParts& parts() const { return parts_; }
    // The page interface, a child of owner, on a configuration tree and a frame tree.
    IzarvoLayout* makeLayout(QObject* owner, TzarvoPageComponent* tree, TzarvoFrameData* frames) const;

private:
    TzarvoPageParts& parts_;
    // The program's own.
    TzarvoPictures pictures_;
    TCellPopups popups_;
    TScrollGuard scrollGuard_;
    TCameraFullScreenForm fullScreen_;
    TzarvoPageKit kit_;
    bool pages_ = false;
};

// What the program builds its pages with: photo pages, the device cells and the media views.
TPagePartsFiller ProgramPageParts();

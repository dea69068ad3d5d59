#pragma once
// What the page interface is handed when the program builds it: the controller's roles, the main
// window's dialogs and desktop, and the parts the cell and media layers offer. Frames, page
// stacks and pages pass it down to every cell they make; nothing reaches these through a global.
#include "base/dialogs.h"
#include "base/scrollguard.h"
#include "base/types.h"
#include "controller/frontdoor.h"
#include "model/theme.h"
#include "pages/cellfactory.h"
#include "pages/cellkinds.h"
#include "pages/cellpopups.h"
#include "pages/photoviews.h"

#include <QHash>
#include <QImage>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QObject;
class QWidget;
class TLocalImages;
class TzarvoLanguages;
class TzarvoPageController;
struct TzarvoPageKit;

// The one window the full-screen views (camera frames, charts) show in. A view enters it with its
// way out and a relayout and moves its content into the window; whoever must end a full screen
// from outside calls exitFullScreen.
class IzarvoFullScreen {
public:
    virtual ~IzarvoFullScreen() = default;
    // Shows the window for owner (a view shown before leaves first); answers the widget to put
    // the view's content in. relayout runs on every resize while shown.
    virtual QWidget* enter(QObject* owner, std::function<void()> exitProc, std::function<void()> relayout)
        = 0;
    // Hides the window when owner is the one shown; forgets owner and its exit.
    virtual void leave(QObject* owner) = 0;
    virtual QObject* owner() const = 0;
    // A view is shown with a way to leave.
    virtual bool canExit() const = 0;
    // What the content goes in (the window itself), and its close button (kept above the content).
    virtual QWidget* contentHost() = 0;
    virtual QWidget* closeButton() const = 0;
    // Calls the shown view's way out.
    virtual void exitFullScreen() = 0;
};

// The named pictures and the folder of animated pictures that pages, cells and media views draw:
// the program's own unless a test or benchmark points them elsewhere.
struct TzarvoPictures {
    // Unset: the image cache's named pictures (TLocalImages::getResourceImage).
    std::function<QImage(const QString& name)> named;
    // Unset: ExeFolder() + "Images/".
    std::function<QString()> folder;
    // The configuration's downloaded images; none: pictures that need one are null.
    const TLocalImages* images = nullptr;

    QImage picture(const QString& name) const;
    // Ends with "/".
    QString imagesFolder() const;
};

// What a cell uses: the values it reads and writes, the function data its scene edits preview
// through, the session it reads, the energy manager, the dialogs and desktop for its questions,
// the pictures it draws, the pop-ups it opens, the words its texts are in, the guard against
// taps that end a scroll and the look it is drawn in.
// References to objects that outlive every cell.
struct TzarvoCellKit {
    IzarvoDeviceValues& values;
    IzarvoFunctionData& data;
    IzarvoSession& session;
    IzarvoFirmwareEnergy& energy;
    IzarvoDialogs& dialogs;
    IzarvoDesktop& desktop;
    const TzarvoPictures& pictures;
    TCellPopups& popups;
    const TzarvoLanguages& words;
    // Marked by the scrolling areas the cells are in: a tap just after a scroll is no choice.
    TScrollGuard& scrollGuard;
    // The look cells are drawn in.
    const TzarvoTheme& theme;
    // The registry of the charts' statistics the controller keeps; none: charts show no points.
    IzarvoStatisticsRegistry* statistics = nullptr;
    // Where camera frames and charts go full screen; none: they stay in their cells.
    IzarvoFullScreen* fullScreen = nullptr;
};

// The page kinds, cells and media views the program is built with. The app fills one in at start
// (the cell and media layers register their kinds into it) and keeps it for the program's life.
class TzarvoPageParts {
public:
    // Holds the navigation kind of the page framework from the start.
    TzarvoPageParts();
    TzarvoPageParts(const TzarvoPageParts&) = delete;
    TzarvoPageParts& operator=(const TzarvoPageParts&) = delete;

    // The component types' kinds.
    TzarvoCellKinds kinds;

    // A class with no maker is built as a plain cell showing the component's name.
    void registerCell(TCellClass cls, TCellMaker maker);
    // A class whose cells are made (kit, owner, node) and need nothing more.
    template <typename Cell> void registerCell(TCellClass cls)
    {
        registerCell(cls,
            [](const TzarvoCellKit& kit, QObject* owner, TzarvoPageComponent* pc,
                bool) -> std::unique_ptr<TzarvoBaseCell> { return std::make_unique<Cell>(kit, owner, pc); });
    }
    void unregisterCell(TCellClass cls);
    bool hasCell(TCellClass cls) const;
    const TCellMaker* cellMaker(TCellClass cls) const;

    // The small views photo icons embed, by kind; an icon with no maker for its kind keeps its size
    // and background without showing one.
    void registerPhotoView(TPhotoViewKind kind, TPhotoViewMaker maker);
    IzarvoPhotoView* makePhotoView(
        const TzarvoCellKit& kit, const TPhotoViewRequest& request, QWidget* parent) const;

    // The page of a node whose iex is 1; unset: such nodes get a list page.
    std::function<QWidget*(const TzarvoPageKit& kit, TzarvoPageController* owner, TzarvoPageComponent* pc)>
        makePhotoPage;
    // The full-screen player a classic player icon opens; unset: it opens nothing.
    TFullScreenPlayerMaker makeFullScreenPlayer;
    // The registry of the charts' statistics the controller object keeps; unset: none.
    std::function<std::unique_ptr<IzarvoStatisticsRegistry>(IzarvoDeviceValues& values)> makeStatistics;

private:
    std::map<std::string_view, TCellMaker> cells_;
    std::map<TPhotoViewKind, TPhotoViewMaker> photoViews_;
};

// Opens a link of the configuration on the desktop: http and https addresses only, anything else
// is refused and logged.
void OpenCellLink(IzarvoDesktop& desktop, const QString& text);

// What the window hosting the pages does when the user taps a page header's title or its
// connection icon.
class IzarvoPageHost {
public:
    virtual ~IzarvoPageHost() = default;
    virtual void headerClicked() = 0;
    virtual void statusIconClicked() = 0;
    // The window is up: page changes slide. A host that never shows opens pages at once.
    virtual bool windowShown() const = 0;
    // Ends a full-screen view shown over the window, if any.
    virtual void endFullScreen() = 0;
};

// The page interface's kit: what its cells are handed, the parts, and the window hosting it.
struct TzarvoPageKit : TzarvoCellKit {
    TzarvoPageParts& parts;
    IzarvoPageHost& host;
};

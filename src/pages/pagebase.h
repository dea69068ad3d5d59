#pragma once
// What list and photo pages hold and do alike, whatever widget they are: the page node, the
// background fill and picture, the three colours, the page controller that owns the page, and
// the generation that tells a loop over the page's cells or icons that the page was rebuilt or
// freed under it. The page interface calls that only pass on to each child (a list's cell, a
// photo's icon) live here; each kind answers the others itself, as what it shows differs: the
// background colour (design one gives the kinds different colours, and only cells take one),
// the visibility update, the layout, polls, status and the refresh of images.
#include "base/delayedtask.h"
#include "pages/page.h"
#include "pages/pagekit.h"
#include "pages/zwidgets.h"

#include <QImage>
#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class TzarvoPageController;

// What a page hands to each of its children in turn.
enum class TChildCall {
    FgColor,
    SpColor,
    HideWebsites,
    ShowWebsites,
    PauseDemoVideo,
    ShowDemoVideo,
    WillShow,
    WillHide,
    DidShow,
    LeaveSenders,
};

class TzarvoPageBase : public IzarvoPage {
public:
    TAlphaColor GetfgColor() const { return FfgColor; }
    TAlphaColor GetbgColor() const { return FbgColor; }
    TAlphaColor GetspColor() const { return FspColor; }
    void SetfgColor(TAlphaColor c) override;
    void SetspColor(TAlphaColor c) override;
    void doLayout(QObject* Sender) override;
    void doLayoutFR() override;
    void GotoPage(TzarvoPageComponent* pagecomponent) override;
    bool Confirm(QObject* Sender, const QString& msg) override;
    void setBGimage(const QImage& bmp, int mode) override;
    bool isVis() override;
    void HideWebsites() override;
    void ShowWebsites() override;
    void pauseDemoVideo() override;
    void showDemoVideo() override;
    void willShow() override;
    void willHide() override;
    // Each child, then the controller learns that the page opened (unless a child closed it).
    void didShow() override;
    void removeAllSenders() override;
    // Only a list marks the row of the page gone to and re-places its rows; only a photo page
    // closes its pop-up when idle. The other kind ignores these.
    void GoneToPage(TzarvoPageComponent*) override { }
    void DoRealign(QObject*) override { }
    void userActive() override { }

    TzarvoPageComponent* pc = nullptr;
    TzRectangle* BGfill = nullptr;
    TzImage* BGimage = nullptr;
    QImage BGbitmap;
    int bgImageMode = 0;
    TAlphaColor FfgColor = 0;
    TAlphaColor FbgColor = 0;
    TAlphaColor FspColor = 0;
    int pageIconColor = 0;
    TaskHandle delayedtask;
    QPointer<QObject> zOwner;
    // What the page and its cells read, write and ask through.
    const TzarvoPageKit kit;

protected:
    // page: the page widget (the deriving page itself); AOwner: the page controller; unknownBgMode:
    // how the background picture is drawn when its wrap number names no mode (none: as before).
    TzarvoPageBase(const TzarvoPageKit& kit, QWidget* page, QObject* AOwner, TzarvoPageComponent* pci,
        std::optional<TImageMode> unknownBgMode);
    ~TzarvoPageBase() override = default;

    TzarvoPageController* controller() const;
    // Lays the page out; forceRepaint: repaints it and leaves the background picture in place.
    virtual void doLayoutE(QObject* Sender, bool forceRepaint) = 0;
    // Hands call to each child in page order, colour to the colour calls; stops when the page
    // was freed or rebuilt before a child's turn.
    virtual void tellChildren(TChildCall call, TAlphaColor colour) = 0;
    // The black fill and the picture behind the page's content, made on the widget given.
    void makeBackground(QWidget* on);
    void freeBackground();
    // Tells the controller that the page with the node's number is open, when it has one.
    void reportPageOpened() const;
    // Runs op on the cell nodes of each section of the page node in turn.
    void forEachSection(const std::function<void(const QList<TzarvoPageComponent*>&)>& op) const;

    // Whether the page still stands as it was when the guard was taken: not freed, not rebuilt.
    class TPageGuard {
    public:
        explicit TPageGuard(const TzarvoPageBase* page);
        explicit operator bool() const { return page_ && base_->generation_ == at_; }

    private:
        QPointer<QWidget> page_;
        const TzarvoPageBase* base_;
        quint64 at_;
    };
    TPageGuard guard() const { return TPageGuard(this); }
    // The cells or icons go: loops guarded before stop.
    void newGeneration() { ++generation_; }
    // Runs op on each item of a copy of items; stops, answering false, when the page was freed or
    // rebuilt before an item's turn.
    template <typename T, typename F> bool forEachWhileStanding(const QList<T*>& items, F&& op) const
    {
        const TPageGuard standing = guard();
        const QList<T*> snapshot = items;
        for (T* item : snapshot) {
            if (!standing)
                return false;
            op(item);
        }
        return true;
    }

private:
    QWidget* page_;
    std::optional<TImageMode> unknownBgMode_;
    quint64 generation_ = 0;
};

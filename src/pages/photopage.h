#pragma once
// The photo page: a photo of a room or floor plan scaled to fit the page, with one icon per cell
// node placed on it. A tap on an icon acts through the node's cell, shown in a strip at the
// bottom of the page or kept hidden; pushed status and polled values reach the icons through the
// page. The page controller drives it through the page interface, as it drives a list page.
#include "base/clock.h"
#include "controller/services.h"
#include "pages/pagebase.h"
#include "pages/photoicon.h"
#include "pages/photorules.h"
#include "pages/statusroute.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class IzarvoFullScreenPlayer;
class TRoundedImage;
class TzarvoBaseCell;
class TzarvoLayout;
class TzarvoPageController;

class TzarvoPhotoPage : public TzTapTarget,
                        public TzarvoPageBase,
                        public IzarvoStatusStringReceiver,
                        public IzarvoPhotoIconHost {
    Q_OBJECT
public:
    // AOwner: the page controller.
    TzarvoPhotoPage(const TzarvoPageKit& kit, QObject* AOwner, TzarvoPageComponent* pci);
    ~TzarvoPhotoPage() override;

    QList<TzarvoPhotoIcon*> icons;
    TRoundedImage* FGimage = nullptr;
    QImage FGbitmap;
    TzRectangle* container = nullptr;
    QPointer<TzarvoBaseCell> cell;
    bool preferFS = false;
    QDateTime lastUserActive;
    TzTimer ticktimer;
    int bordertype = 3;
    TPhotoPageOptions options;

    // A connection stands (a side won the last race); unset: asks the controller object.
    std::function<bool()> connectedCheck;

    // The pop-up cell factory.
    std::unique_ptr<TzarvoBaseCell> createPopupCell(TzarvoPageComponent* node);
    void onIconClick(TzarvoPhotoIcon* pi, bool longPress) override;
    void endSonosFS();
    void bgClick();
    void Tick();
    // The full-screen player opened from this page, if any.
    IzarvoFullScreenPlayer* sfv() const;
    QWidget* sfvWidget() const { return sfvWidget_.data(); }
    // Where the photo lies now.
    const TPhotoFrame& photoFrame() const { return frame_; }
    // The strip's state: aligned to the bottom over the whole width, or placed by hand.
    bool stripAligned() const { return stripAligned_; }

    // Pushed status and the replies of the page's own reads.
    void processStatusString(const QString& id, const QString& value, int tag) override;

    // IzarvoPhotoIconHost.
    TAlphaColor pageFgColor() const override { return FfgColor; }
    TAlphaColor pageBgColor() const override { return FbgColor; }

    // IzarvoPage.
    void SetbgColor(TAlphaColor c) override;
    void iconsVisibilityUpdate() override;
    void RefreshValues(QObject* Sender) override;
    void RefreshImages() override;
    // The page asks for the full view while shown, when its node wants it.
    void willHide() override;
    void didShow() override;
    void userActive() override;
    // Also the page's own reads for its icons, and the pop-up cell's.
    void removeAllSenders() override;

    void RebuildPage();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void doLayoutE(QObject* Sender, bool forceRepaint) override;
    void tellChildren(TChildCall call, TAlphaColor colour) override;
    // Presses on the page, the photo or the background beside a small icon go to that icon.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TzarvoLayout* layout() const;
    QDateTime clock() const;
    bool connected() const;
    double scale() const;
    void closePopup();
    void showPopup(TzarvoPageComponent* node);
    void openPlayer(TzarvoPageComponent* node);
    void freeCell();
    void freeIcons();
    void placeStrip(double height);
    void repaintLater();
    TPhotoStripIn stripIn(const QString& cType) const;
    TPhotoRouteContext routeContext() const;
    mutable std::optional<std::pair<qint64, TPhotoRouteContext>> timeAt_;
    // The context of the block being delivered, made at its first line: a block's lines arrive
    // together. Shared: a line's routing may see the next block delivered meanwhile.
    std::shared_ptr<const TPhotoRouteContext> blockContext(std::uint64_t block);
    std::uint64_t contextBlock_ = 0;
    std::shared_ptr<const TPhotoRouteContext> blockContext_;
    // The node's conditions and the route take the status lines of their ids.
    void subscribeStatus();

    TPhotoFrame frame_;
    bool stripAligned_ = true;
    QList<IzarvoPhotoIconSink*> sinks_;
    TPhotoRouteIndex route_;
    TPageConditions conditions_;
    TStatusSubscription routeSub_;
    IzarvoFullScreenPlayer* sfv_ = nullptr;
    QPointer<QWidget> sfvWidget_;
    TaskHandle settle1_;
    TaskHandle settle2_;
    // The icon a press beside it went to, until its release.
    QPointer<TzarvoPhotoIcon> nearIcon_;
};

// Makes a photo page for a page controller (the page framework's hook for nodes whose iex is 1).
QWidget* MakePhotoPage(const TzarvoPageKit& kit, TzarvoPageController* owner, TzarvoPageComponent* pc);

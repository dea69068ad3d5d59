#pragma once
// One entry of a page stack: the title bar and exactly one page (a list page, or a photo page
// for a node whose iex is 1). It builds the page, colours it, polls it once when it is built,
// forwards the stack's notices and handles the back button.
#include "base/types.h"
#include "pages/pagekit.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class IzarvoPage;
class TzarvoListPage;
class TzarvoPageComponent;
class TzarvoPageHeader;
class TzarvoPages;

// The colours a page controller gives its page and title bar.
struct TPageColors {
    TAlphaColor pageFg = 0;
    TAlphaColor pageBg = 0;
    TAlphaColor pageSp = 0;
    TAlphaColor headerFg = 0;
    bool setHeaderBg = false; // classic only
    TAlphaColor headerBg = 0;
    int bgImageID = 0; // above 0: the classic background picture
    int bgImageMode = 0;
};
// From the node's colours (after fillColors) in the classic design, from the theme in design one.
TPageColors PageColorsFor(const TzarvoPageComponent& pc, const TzarvoTheme& theme);

class TzarvoPageController : public QWidget {
    Q_OBJECT
public:
    // AOwner: the page stack.
    TzarvoPageController(const TzarvoPageKit& kit, QObject* AOwner, TzarvoPageComponent* pci);
    ~TzarvoPageController() override;

    const TzarvoPageKit kit;

    bool hasFullScreenEndButton = false;
    TzarvoPageHeader* pageHeader = nullptr;
    QPointer<TzarvoListPage> listpage;
    QPointer<QWidget> photopage;
    QPointer<QObject> zOwner;
    TzarvoPageComponent* pc = nullptr;
    bool animating = false;
    // The id of the frame this page was opened for while that frame was hidden by a narrow
    // window (-1: none); the page moves there once the frame shows again.
    int heldForFrame = -1;

    IzarvoPage* getPage() const;
    TzarvoPages* stack() const;
    // The root of the configuration tree the stack's pages come from.
    TzarvoPageComponent* rootComponent() const;

    void rescale();
    void RefreshValues(QObject* Sender);
    void RefreshImages();
    bool Confirm(QObject* Sender, const QString& msg);
    void gotoPage(TzarvoPageComponent* pagecomponent);
    void back();
    void setPreferFullView(bool yn);
    void setBackButton(const QString& name);
    void doLayout(QObject* Sender);
    void doLayoutE();
    bool isVis();
    TzarvoPageHeader* getStatusIconHeader() const { return pageHeader; }

    void iconsVisibilityUpdate();
    void GoneToPage(TzarvoPageComponent* pagecomponent);
    void HideWebsites();
    void ShowWebsites();
    void pauseDemoVideo();
    void showDemoVideo();
    void willShow();
    void willHide();
    void didShow();
    void userActive();
    void removeAllSenders();
    void DoRealign(QObject* Sender);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildPage();
    void placeParts();
};

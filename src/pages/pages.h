#pragma once
// The page stack of one page frame: shows the top entry of a list of page controllers, pushes a
// new one over it with a slide from the right, pops with a slide to the right, and replaces the
// whole stack when a page is shown as a frame's first page. It moves the connection status icon
// from header to header as pages come and go.
#include "pages/frame.h"
#include "pages/pagekit.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QPropertyAnimation;
class TzarvoPageComponent;
class TzarvoPageController;
class TzarvoPageHeader;

class TzarvoPages : public QWidget, public IzarvoPageStack {
    Q_OBJECT
public:
    // AOwner: the layout. pci none: the stack shows the start cell page (a node of its own).
    TzarvoPages(const TzarvoPageKit& kit, QObject* AOwner, TzarvoPageComponent* pci,
        TzarvoPageComponent* root = nullptr);
    ~TzarvoPages() override;

    const TzarvoPageKit kit;

    bool animating = false;
    QPointer<TzarvoPageController> pageToPop;
    QList<TzarvoPageController*> pagesL;
    QPointer<QObject> zOwner;
    // Root of the configuration tree (navigation by page number searches it); not owned.
    TzarvoPageComponent* MainPageComponent = nullptr;

    void PushPage(TzarvoPageComponent* pagecomponent, bool asFirstPage) override;
    void popPage();
    void GotoPage(TzarvoPageComponent* pagecomponent);
    bool isVis(TzarvoPageController* pv);
    bool setPreferFullView(TzarvoPageController* page, bool yn);
    TzarvoPageHeader* getStatusIconHeader() const;
    TzarvoPageController* top() const { return pagesL.isEmpty() ? nullptr : pagesL.last(); }

    // To the top controller only.
    void iconsVisibilityUpdate() override;
    void willShow() override;
    void willHide() override;
    void HideWebsites() override;
    void ShowWebsites() override;
    void pauseDemoVideo() override;
    void showDemoVideo() override;
    void GoneToPage(TzarvoPageComponent* pagecomponent);
    // To every controller, top down.
    void rescale();
    void doLayoutE() override;
    // To every controller, bottom up.
    void RefreshValues(QObject* Sender) override;
    void RefreshImages() override;
    void doLayout(QObject* Sender) override;
    void FreePageToPop();
    // Shows these pages at once, without slides: the first as the stack's first page, the others
    // pushed on it in order.
    void putPages(const QList<TzarvoPageComponent*>& pcs);
    // Takes the pages from index on off the stack at once (never the first page) and shows the
    // page below them; answers their nodes, bottom up.
    QList<TzarvoPageComponent*> takePagesFrom(int index);

    QWidget* stackWidget() override { return this; }

    // Slides run only once the hosting window was shown.
    bool slidesWanted() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void outgoingEnd();
    void incomingEnd();
    QPropertyAnimation* slide(TzarvoPageController* c, int fromX, int toX);
    bool statusIconOnTop() const;
    void relayoutTop();
    // Runs every slide under way to its end.
    void finishSlides();
    template <typename F> void eachBottomUp(F&& f);

    std::unique_ptr<TzarvoPageComponent> ownNode_;
    bool instant_ = false;
};

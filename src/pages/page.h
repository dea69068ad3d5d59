#pragma once
// The interface of list and photo pages. The page controller drives its page through it, and
// cells reach the page they live on by walking up their parents to the first widget that
// implements it. Holding it does not keep a page alive: the page controller owns the page.
#include "base/types.h"

#include <QImage>
#include <QString>

class QObject;
class QWidget;
class TzarvoPageComponent;

class IzarvoPage {
public:
    virtual ~IzarvoPage() = default;

    virtual void SetfgColor(TAlphaColor c) = 0;
    virtual void SetbgColor(TAlphaColor c) = 0;
    virtual void SetspColor(TAlphaColor c) = 0;
    virtual void iconsVisibilityUpdate() = 0;
    virtual void doLayout(QObject* Sender) = 0;
    virtual void doLayoutFR() = 0;
    virtual void GotoPage(TzarvoPageComponent* pagecomponent) = 0;
    virtual void GoneToPage(TzarvoPageComponent* pagecomponent) = 0;
    virtual bool Confirm(QObject* Sender, const QString& msg) = 0;
    // The page keeps the picture; a null image clears it.
    virtual void setBGimage(const QImage& bmp, int mode) = 0;
    virtual void DoRealign(QObject* Sender) = 0;
    virtual void RefreshValues(QObject* Sender) = 0;
    virtual void RefreshImages() = 0;
    virtual void HideWebsites() = 0;
    virtual void ShowWebsites() = 0;
    virtual void pauseDemoVideo() = 0;
    virtual void showDemoVideo() = 0;
    virtual void willShow() = 0;
    virtual void willHide() = 0;
    virtual void didShow() = 0;
    virtual void userActive() = 0;
    virtual void removeAllSenders() = 0;
    virtual bool isVis() = 0;
};

// The page a tap on a navigation node opens: a "subpage" node names its page by number, searched
// from root up to 15 levels deep; any other node is that page itself. None when the number is no
// integer or names no page.
TzarvoPageComponent* NavigationTarget(TzarvoPageComponent* node, TzarvoPageComponent* root);

// The nearest ancestor of w (w itself excluded) that implements IzarvoPage, or none.
IzarvoPage* FindPageAncestor(const QWidget* w);
// o as a page, when it is one.
IzarvoPage* AsPage(QObject* o);
// The cell nodes of a section in order (getCell(0), getCell(1), ...), found in one walk: asking
// getCell for each position walks the children from the start every time.
QList<TzarvoPageComponent*> SectionCells(const TzarvoPageComponent* section);

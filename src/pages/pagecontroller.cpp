/*
 * Runs one entry of the page stack: a title bar above one list or photo page. buildPage replaces
 * the page, places it, colours it from the theme or the node, and polls its values last. Notices
 * from the stack go down to whichever page is present, while navigation, visibility and questions
 * go up through zOwner, which is looked up at each use and may be gone. A rescale makes a new
 * page, so pointers to the old one must not be kept across it.
 */
#include "pages/pagecontroller.h"

#include "base/colors.h"
#include "base/localimages.h"
#include "base/modulestate.h"
#include "controller/frontdoor.h"
#include "model/pagecomponent.h"
#include "pages/design.h"
#include "pages/layout.h"
#include "pages/listpage.h"
#include "pages/page.h"
#include "pages/pageheader.h"
#include "pages/pages.h"
#include "pages/zwidgets.h"

#include <cmath>

TPageColors PageColorsFor(const TzarvoPageComponent& pc, const TzarvoTheme& theme)
{
    TPageColors c;
    // Design one ignores the node's own colours. setHeaderBg stays false and bgImageID stays 0, so
    // neither a bar colour nor a picture is asked for.
    if (theme.designOne()) {
        c.pageFg = theme.textColor();
        c.pageBg = theme.pageColor();
        c.pageSp = theme.separatorColor();
        c.headerFg = theme.headerTextColor();
        return c;
    }
    c.pageFg = pc.hasFgColor() ? pc.foregroundColor() : 0xff000000;
    c.pageBg = pc.hasBgColor() ? pc.backgroundColor() : 0xffffffff;
    c.pageSp = pc.hasSpColor() ? pc.separatorColor() : 0xffe0e0e0;
    c.setHeaderBg = true;
    c.headerBg = pc.hasBarBgColor() ? pc.barBackgroundColor() : 0xff728ca7;
    // Without a title colour of its own the title takes the page's text colour, unless that is
    // hard to read on the bar, which runs from its colour down to black.
    c.headerFg = pc.hasBarFgColor()
        ? pc.barForegroundColor()
        : ReadableTextColor(c.pageFg,
            {LerpColor(c.headerBg, 0xff000000, 0.3), LerpColor(c.headerBg, 0xff000000, 0.5),
                LerpColor(c.headerBg, 0xff000000, 0.7)});
    c.bgImageID = pc.backgroundImageId();
    c.bgImageMode = pc.backgroundImageMode();
    return c;
}

TzarvoPageController::TzarvoPageController(
    const TzarvoPageKit& kit, QObject* AOwner, TzarvoPageComponent* pci)
    : QWidget(nullptr)
    , kit(kit)
{
    zOwner = AOwner;
    pc = pci;
    setAttribute(Qt::WA_NoSystemBackground);
    pageHeader = new TzarvoPageHeader(kit, this, pci);
    pageHeader->setParent(this);
    // The bar is 50 units high times the page scale, rounded: a scale of 1.5 gives 75 pixels.
    // placeParts later keeps this height and only changes the width.
    pageHeader->setGeometry(0, 0, width(), int(std::lround(double(kit.session.pageScale()) * 50)));
    ShowWithParent(pageHeader);
    buildPage();
}

TzarvoPageController::~TzarvoPageController()
{
    // Deleted by hand while the controller's members still exist; QWidget's destructor would free
    // the children only after those members are gone. The header is a raw pointer and has to be
    // nulled here, whereas the QPointers clear themselves.
    delete pageHeader;
    pageHeader = nullptr;
    delete photopage.data();
    delete listpage.data();
}

IzarvoPage* TzarvoPageController::getPage() const
{
    if (listpage)
        return listpage.data();
    if (photopage)
        return AsPage(photopage.data());
    return nullptr;
}

TzarvoPages* TzarvoPageController::stack() const
{
    return qobject_cast<TzarvoPages*>(zOwner);
}

TzarvoPageComponent* TzarvoPageController::rootComponent() const
{
    TzarvoPages* s = stack();
    // Without a stack there is no root, and a "subpage" node then leads nowhere.
    return s ? s->MainPageComponent : nullptr;
}

void TzarvoPageController::buildPage()
{
    // Deleting clears both QPointers, so getPage cannot return the old page while the new one is
    // being made. Without a node the controller is left with no page.
    delete photopage.data();
    delete listpage.data();
    if (!pc)
        return;
    // Has to come before PageColorsFor, which reads the colours from the node.
    pc->fillColors();
    QWidget* w = nullptr;
    if (pc->iexKind() == 1 && kit.parts.makePhotoPage)
        w = photopage = kit.parts.makePhotoPage(kit, this, pc);
    // A list page also stands in when no photo page maker is registered or the maker returns null.
    if (!w) {
        listpage = new TzarvoListPage(kit, this, pc);
        w = listpage;
    }
    w->setParent(this);
    // Placed before it is shown, so that the page appears below the bar at its proper size.
    placeParts();
    ShowWithParent(w);
    IzarvoPage* page = getPage();
    // A photo widget that does not implement IzarvoPage stays on screen but is neither coloured
    // nor polled.
    if (!page)
        return;
    const bool d1 = kit.theme.designOne();
    const TPageColors c = PageColorsFor(*pc, kit.theme);
    if (d1) {
        page->SetfgColor(c.pageFg);
        page->SetbgColor(c.pageBg);
        page->SetspColor(c.pageSp);
        pageHeader->setFgColor(c.headerFg);
    } else {
        page->SetfgColor(c.pageFg);
        pageHeader->setFgColor(c.headerFg);
        page->SetbgColor(c.pageBg);
        page->SetspColor(c.pageSp);
        pageHeader->setBgColor(c.headerBg);
        if (c.bgImageID > 0) {
            const TLocalImages* cache = kit.pictures.images;
            const QImage picture = cache ? cache->getImage(c.bgImageID, 0) : QImage();
            page->setBGimage(picture, c.bgImageMode);
            // A page without a text colour of its own: its default black must read on the picture.
            if (!pc->hasFgColor() && !picture.isNull())
                page->SetfgColor(ReadableTextColor(c.pageFg, {AverageColor(picture)}));
        }
    }
    RefreshValues(nullptr);
}

void TzarvoPageController::placeParts()
{
    const int hh = pageHeader ? pageHeader->height() : 0;
    if (pageHeader)
        pageHeader->setGeometry(0, 0, width(), hh);
    QWidget* w = listpage ? static_cast<QWidget*>(listpage.data()) : photopage.data();
    // With a bar of 50 in a height of 600 the page gets 550; in a height of 30 it gets 0 rather
    // than a negative size.
    if (w)
        w->setGeometry(0, hh, width(), std::max(0, height() - hh));
}

void TzarvoPageController::resizeEvent(QResizeEvent*)
{
    placeParts();
    doLayout(this);
}

void TzarvoPageController::rescale()
{
    if (!pageHeader || !getPage())
        return;
    // The header takes its new height first, because buildPage places the page by it. The page
    // itself is not scaled but made again.
    pageHeader->resize(width(), int(std::lround(double(kit.session.pageScale()) * 50)));
    pageHeader->rescale();
    buildPage();
}

void TzarvoPageController::RefreshValues(QObject* Sender)
{
    IzarvoPage* page = getPage();
    if (!page)
        return;
    IzarvoDeviceValues& c = kit.values;
    // If a batch is already open, the page's reads join it and whoever opened it sends it.
    // Otherwise this call opens a batch and sends it, so that the reads go out together.
    if (c.multiRequestOpen()) {
        page->RefreshValues(Sender);
        return;
    }
    c.initMultiRequest();
    page->RefreshValues(Sender);
    c.doMultiRequest();
}

void TzarvoPageController::RefreshImages()
{
    IzarvoPage* page = getPage();
    if (!page)
        return;
    page->RefreshImages();
    if (pc && pc->backgroundImageId() > 0) {
        const TLocalImages* cache = kit.pictures.images;
        // Without a picture cache a null image is passed, which clears the background.
        page->setBGimage(
            cache ? cache->getImage(pc->backgroundImageId(), 0) : QImage(), pc->backgroundImageMode());
        page->doLayout(nullptr);
    }
}

bool TzarvoPageController::Confirm(QObject* Sender, const QString& msg)
{
    const TzarvoPages* s = stack();
    const auto* l = s ? qobject_cast<const TzarvoLayout*>(s->zOwner) : nullptr;
    // The layout's own question is used only when there is a sender to ask about; otherwise the
    // general dialog asks.
    if (l && l->askAbout && Sender) {
        // The layout may go while the question is open.
        const auto ask = l->askAbout;
        return ask(Sender, msg);
    }
    return kit.dialogs.confirmQuestion(kit.words, msg);
}

void TzarvoPageController::gotoPage(TzarvoPageComponent* pagecomponent)
{
    if (TzarvoPages* s = stack())
        s->GotoPage(pagecomponent);
}

void TzarvoPageController::back()
{
    // Back has two meanings: while the full view button is shown it ends the full view and the
    // page stays; otherwise it pops the page from the stack.
    if (!hasFullScreenEndButton) {
        if (TzarvoPages* s = stack())
            s->popPage();
        return;
    }
    // Leaving the full view goes through the stack, which may free this controller.
    QPointer<TzarvoPageController> self(this);
    setPreferFullView(false);
    if (!self)
        return;
    if (pageHeader)
        pageHeader->removeBackButton();
    doLayout(nullptr);
}

void TzarvoPageController::setPreferFullView(bool yn)
{
    // The flag follows the stack's answer, not yn: the header gets its button only when the stack
    // returns true.
    hasFullScreenEndButton = false;
    TzarvoPages* s = stack();
    if (s && s->setPreferFullView(this, yn)) {
        hasFullScreenEndButton = true;
        if (pageHeader)
            pageHeader->setBackButton(QString());
    }
}

void TzarvoPageController::setBackButton(const QString& name)
{
    if (pageHeader)
        pageHeader->setBackButton(name);
}

void TzarvoPageController::doLayout(QObject* Sender)
{
    if (IzarvoPage* p = getPage())
        p->doLayout(Sender);
}

void TzarvoPageController::doLayoutE()
{
    // A forced repaint is skipped for a controller that is itself hidden.
    if (isHidden())
        return;
    if (IzarvoPage* p = getPage())
        p->doLayoutFR();
}

bool TzarvoPageController::isVis()
{
    TzarvoPages* s = stack();
    return !isHidden() && s && s->isVis(this);
}

void TzarvoPageController::iconsVisibilityUpdate()
{
    // This and the forwarders below look the page up at each call, since buildPage may have
    // replaced it; without a page the notice is dropped.
    if (IzarvoPage* p = getPage())
        p->iconsVisibilityUpdate();
}

void TzarvoPageController::GoneToPage(TzarvoPageComponent* pagecomponent)
{
    if (IzarvoPage* p = getPage())
        p->GoneToPage(pagecomponent);
}

void TzarvoPageController::HideWebsites()
{
    if (IzarvoPage* p = getPage())
        p->HideWebsites();
}

void TzarvoPageController::ShowWebsites()
{
    if (IzarvoPage* p = getPage())
        p->ShowWebsites();
}

void TzarvoPageController::pauseDemoVideo()
{
    if (IzarvoPage* p = getPage())
        p->pauseDemoVideo();
}

void TzarvoPageController::showDemoVideo()
{
    if (IzarvoPage* p = getPage())
        p->showDemoVideo();
}

void TzarvoPageController::willShow()
{
    if (IzarvoPage* p = getPage())
        p->willShow();
}

void TzarvoPageController::willHide()
{
    if (IzarvoPage* p = getPage())
        p->willHide();
}

void TzarvoPageController::didShow()
{
    if (IzarvoPage* p = getPage())
        p->didShow();
}

void TzarvoPageController::userActive()
{
    if (IzarvoPage* p = getPage())
        p->userActive();
}

void TzarvoPageController::removeAllSenders()
{
    if (IzarvoPage* p = getPage())
        p->removeAllSenders();
}

void TzarvoPageController::DoRealign(QObject* Sender)
{
    if (IzarvoPage* p = getPage())
        p->DoRealign(Sender);
}

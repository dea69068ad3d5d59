/*
 * Carries the behaviour list and photo pages share. Calls from the page controller either change
 * state kept here, such as colours and background, or go through tellChildren, which the deriving
 * page implements for its own children. Navigation and questions travel the other way, from a
 * child through the page to the controller found in zOwner. Children may free or rebuild the page
 * during such a call, so code that continues afterwards has to check first.
 */
#include "pages/pagebase.h"

#include "model/pagecomponent.h"
#include "pages/design.h"
#include "pages/pagecontroller.h"

TzarvoPageBase::TzarvoPageBase(const TzarvoPageKit& kit, QWidget* page, QObject* AOwner,
    TzarvoPageComponent* pci, std::optional<TImageMode> unknownBgMode)
    : pc(pci)
    , zOwner(AOwner)
    , kit(kit)
    , page_(page)
    , unknownBgMode_(unknownBgMode)
{
    if (pc)
        pageIconColor = pc->pageIconColor();
}

TzarvoPageBase::TPageGuard::TPageGuard(const TzarvoPageBase* page)
    : page_(page->page_)
    , base_(page)
    , at_(page->generation_)
{
}

TzarvoPageController* TzarvoPageBase::controller() const
{
    return qobject_cast<TzarvoPageController*>(zOwner);
}

void TzarvoPageBase::makeBackground(QWidget* on)
{
    BGfill = new TzRectangle(on);
    BGfill->setFill(0xFF000000);
    BGimage = new TzImage(on);
}

void TzarvoPageBase::freeBackground()
{
    // Both pointers end up null, so a later setBGimage skips the widget and a repeated call
    // deletes nothing.
    delete BGfill;
    BGfill = nullptr;
    if (BGimage)
        BGimage->setBitmap(QImage());
    delete BGimage;
    BGimage = nullptr;
    BGbitmap = QImage();
}

void TzarvoPageBase::reportPageOpened() const
{
    if (!pc)
        return;
    bool ok = false;
    // toInt gives 0 on failure, so without ok a node without a number would be reported as page 0.
    const int number = pc->nodeValue().trimmed().toInt(&ok);
    if (ok)
        kit.session.PageOpened(number);
}

void TzarvoPageBase::forEachSection(const std::function<void(const QList<TzarvoPageComponent*>&)>& op) const
{
    if (!pc)
        return;
    for (int s = 0; s < pc->getNumberOfSections(); ++s)
        if (const TzarvoPageComponent* section = pc->getSection(s))
            op(SectionCells(section));
}

void TzarvoPageBase::doLayout(QObject* Sender)
{
    doLayoutE(Sender, false);
}

void TzarvoPageBase::doLayoutFR()
{
    doLayoutE(nullptr, true);
}

void TzarvoPageBase::GotoPage(TzarvoPageComponent* pagecomponent)
{
    // A sub-page node opens the page it names by number.
    TzarvoPageController* c = controller();
    if (!c)
        return;
    if (TzarvoPageComponent* target = NavigationTarget(pagecomponent, c->rootComponent()))
        c->gotoPage(target);
}

bool TzarvoPageBase::Confirm(QObject* Sender, const QString& msg)
{
    // The owner can go while the question is open, and this page with it. After the call only
    // locals are read, and a yes counts only if the owner still exists.
    QPointer<QObject> owner = zOwner;
    TzarvoPageController* c = controller();
    if (!c)
        return false;
    const bool yes = c->Confirm(Sender, msg);
    return yes && owner;
}

void TzarvoPageBase::setBGimage(const QImage& bmp, int mode)
{
    BGbitmap = QImage();
    if (BGimage)
        BGimage->setBitmap(QImage());
    // Design one shows no background picture.
    if (kit.theme.designOne())
        return;
    // Picture and mode are kept even when there is no background widget to show them.
    BGbitmap = bmp;
    bgImageMode = mode;
    if (!BGimage)
        return;
    BGimage->setBitmap(bmp);
    // When the number names no mode and no fallback was given, the widget keeps the mode it had.
    if (const std::optional<TImageMode> m = BackgroundImageMode(mode))
        BGimage->setMode(*m);
    else if (unknownBgMode_)
        BGimage->setMode(*unknownBgMode_);
}

bool TzarvoPageBase::isVis()
{
    // isHidden tells only of the page's own hiding, so the controller is asked about the levels
    // above.
    if (page_->isHidden() || !page_->parentWidget())
        return false;
    auto* c = qobject_cast<TzarvoPageController*>(page_->parentWidget());
    return c && c->isVis();
}

void TzarvoPageBase::SetfgColor(TAlphaColor c)
{
    // Stored before the children are told, so a child that asks the page for its colour meanwhile
    // gets the new one.
    FfgColor = c;
    tellChildren(TChildCall::FgColor, c);
}

void TzarvoPageBase::SetspColor(TAlphaColor c)
{
    FspColor = c;
    tellChildren(TChildCall::SpColor, c);
}

void TzarvoPageBase::HideWebsites()
{
    tellChildren(TChildCall::HideWebsites, 0);
}

void TzarvoPageBase::ShowWebsites()
{
    tellChildren(TChildCall::ShowWebsites, 0);
}

void TzarvoPageBase::pauseDemoVideo()
{
    tellChildren(TChildCall::PauseDemoVideo, 0);
}

void TzarvoPageBase::showDemoVideo()
{
    tellChildren(TChildCall::ShowDemoVideo, 0);
}

void TzarvoPageBase::willShow()
{
    tellChildren(TChildCall::WillShow, 0);
}

void TzarvoPageBase::willHide()
{
    tellChildren(TChildCall::WillHide, 0);
}

void TzarvoPageBase::didShow()
{
    // A QPointer rather than guard(), because the guard would also fail after a rebuild.
    const QPointer<QWidget> self(page_);
    tellChildren(TChildCall::DidShow, 0);
    // A page rebuilt meanwhile was still opened.
    if (self)
        reportPageOpened();
}

void TzarvoPageBase::removeAllSenders()
{
    tellChildren(TChildCall::LeaveSenders, 0);
}

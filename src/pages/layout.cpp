#include "pages/layout.h"

#include "base/clock.h"
#include "base/delayedtask.h"
#include "base/folders.h"
#include "base/localimages.h"
#include "base/log.h"
#include "controller/frontdoor.h"
#include "model/alerts.h"
#include "model/pagecomponent.h"
#include "pages/alertframe.h"
#include "pages/frame.h"
#include "pages/listpage.h"
#include "pages/pagecontroller.h"
#include "pages/pageheader.h"
#include "pages/pages.h"
#include "pages/zwidgets.h"

#include <QRegularExpression>

#include <algorithm>

TGotoRoute GotoPageRoute(int target, bool hasSender, bool frameFoundAndVisible, bool hasFirstVisibleFrame)
{
    if (target == -1)
        return hasSender ? TGotoRoute::PushOnSender : TGotoRoute::Nothing;
    if (frameFoundAndVisible)
        return TGotoRoute::FrameWithId;
    if (hasSender)
        return TGotoRoute::PushOnSender;
    return hasFirstVisibleFrame ? TGotoRoute::FirstVisibleFrame : TGotoRoute::Nothing;
}

bool IsPlainSoundName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return plain.match(name).hasMatch();
}

namespace {

// The page frames of the tree in tree order: the order a place is saved and restored in.
void CollectPageFrames(TzarvoFrame* f, QList<TzarvoFrame*>& out)
{
    if (!f)
        return;
    if (f->frameType == QLatin1String("p"))
        out.append(f);
    for (TzarvoFrame* c : std::as_const(f->childeren))
        CollectPageFrames(c, out);
}

QList<TzarvoFrame*> PageFrames(TzarvoFrame* root)
{
    QList<TzarvoFrame*> out;
    CollectPageFrames(root, out);
    return out;
}

TPagePlace PlaceOf(const TzarvoPageController& c)
{
    TPagePlace p;
    if (c.pc) {
        p.number = c.pc->nodeValue().trimmed().toInt(&p.known);
        p.name = c.pc->name();
    }
    if (c.listpage)
        p.scroll = c.listpage->scrollPlace();
    p.heldForFrame = c.heldForFrame;
    return p;
}

} // namespace

TzarvoLayout::TzarvoLayout(
    const TzarvoPageKit& kit, QObject* AOwner, std::unique_ptr<TzarvoFrame> bFrame, TzarvoPageComponent* pci)
    : QWidget(nullptr)
    , kit(kit)
{
    zOwner = AOwner;
    MainPageComponent = pci;
    setAttribute(Qt::WA_NoSystemBackground);
    if (TStatusBus* bus = kit.session.statusBus())
        alertSink_ = bus->setAlertSink([this](const std::vector<TAlertEvent>& a) { return handleAlerts(a); });

    BGfill = new TzRectangle(this);
    BGfill->setFill(0xffffffff);
    startRefreshTimer();

    if (bFrame) {
        frame = bFrame.release();
        // Every page frame gets its page stack, starting at the page it shows first.
        frame->setLayoutRoot(this, this, MainPageComponent, [this](TzarvoFrame* f) {
            auto* stack = new TzarvoPages(this->kit, this, firstStackPage(f->framePage), MainPageComponent);
            f->setPageStack(stack, stack);
        });
        frame->setGeometry(rect());
        ShowWithParent(frame);
        if (TzarvoPages* first = frame->findFirstPages())
            kit.session.setStatusIconHeader(first->getStatusIconHeader());
        frame->InitPages();
    }
    alertframe = new TzarvoAlertFrame(kit.words, this);
    alertframe->hide();
    FGpanel = new QWidget(this);
    FGpanel->hide();
    doLayout(nullptr);
}

TzarvoLayout::~TzarvoLayout()
{
    delete FGpanel;
    FGpanel = nullptr;
    delete alertframe.data();
    if (refreshtimer)
        refreshtimer->stop();
    refreshtimer.reset();
    giveBackFullView();
    delete frame.data();
    delete BGfill;
    BGfill = nullptr;
    // No reply may reach a page of this layout once it is gone.
    kit.values.RemoveAllSenders(nullptr);
    kit.session.setStatusIconHeader(nullptr);
}

void TzarvoLayout::startRefreshTimer()
{
    refreshtimer = std::make_unique<TzTimer>();
    refreshtimer->setInterval(3000);
    connect(refreshtimer.get(), &TzTimer::timeout, this, [this] { RefreshValues(this); });
    refreshtimer->start();
}

QDateTime TzarvoLayout::clock() const
{
    return QDateTime::fromMSecsSinceEpoch(Clock().wallMs());
}

TzarvoAlerts* TzarvoLayout::alerts() const
{
    if (alertsSource)
        return alertsSource();
    return kit.session.alerts();
}

void TzarvoLayout::resizeEvent(QResizeEvent*)
{
    doLayout(this);
}

void TzarvoLayout::appWillClose()
{
    if (frame)
        frame->willHide();
}

void TzarvoLayout::changeKilledPhase(bool nkp)
{
    if (nkp == killedphase)
        return;
    if (nkp) {
        killedphase = true;
        if (refreshtimer)
            refreshtimer->stop();
        refreshtimer.reset();
        kit.values.RemoveAllSenders(nullptr);
        giveBackFullView();
        delete frame.data();
        delete alertframe.data();
        kit.session.setStatusIconHeader(nullptr);
        return;
    }
    killedphase = false;
    startRefreshTimer();
    // Rebuilds the page interface; this layout is freed on the way. A demo's pages exist only in
    // memory: the caches would put the account's pages in their place.
    IzarvoSession& c = kit.session;
    if (c.demoMode() != 0 && c.configurationTree())
        c.recreateLayout();
    else
        c.loadLayout();
}

void TzarvoLayout::doLayout(QObject*)
{
    const QRect r = rect();
    if (BGfill)
        BGfill->setGeometry(r);
    if (frame) {
        frame->setVisible(!currentFSpage);
        frame->setGeometry(r);
        frame->doLayout(this);
        // The connection icon is also the way out of a kiosk: it goes with the first page that
        // is shown when the window is too small for the frame that had it.
        if (TzarvoPages* first = frame->findFirstShownPages(); first && first->top())
            kit.session.setStatusIconHeader(first->top()->pageHeader);
    }
    if (currentFSpage) {
        currentFSpage->setGeometry(r);
        currentFSpage->doLayout(nullptr);
    }
    if (alertframe)
        alertframe->setGeometry(r);
    if (FGpanel) {
        FGpanel->setGeometry(r);
        for (QObject* o : FGpanel->children())
            if (auto* w = qobject_cast<QWidget*>(o))
                w->setGeometry(FGpanel->rect());
    } // A frame that shows again (the window grew) takes back the pages opened for it while it
    // was hidden; after the resize, so the stacks are not changed under it.
    if (frame && !heldPagesCheck_) {
        heldPagesCheck_ = true;
        QMetaObject::invokeMethod(this, &TzarvoLayout::returnHeldPages, Qt::QueuedConnection);
    }
}

TLayoutPlace TzarvoLayout::place() const
{
    TLayoutPlace out;
    for (TzarvoFrame* f : PageFrames(frame)) {
        std::vector<TPagePlace>& stack = out.stacks.emplace_back();
        if (f->page)
            for (const TzarvoPageController* c : std::as_const(f->page->pagesL))
                stack.push_back(PlaceOf(*c));
    }
    return out;
}

TzarvoPageComponent* TzarvoLayout::findPlace(const TPagePlace& p)
{
    if (!p.known || !MainPageComponent)
        return nullptr;
    const QList<TzarvoPageComponent*> path = MainPageComponent->findPage(p.number, 0, 20);
    // A number now used by another page is not the page the user had open.
    if (path.isEmpty() || path.last()->name() != p.name)
        return nullptr;
    return path.last();
}

void TzarvoLayout::restorePlace(const TLayoutPlace& place)
{
    QPointer<TzarvoLayout> self(this);
    const QList<TzarvoFrame*> frames = PageFrames(frame);
    // Pages another frame had opened as a stack's first page: their navigation cells are marked
    // again once every stack stands.
    QList<QPair<QPointer<TzarvoPages>, TzarvoPageComponent*>> opened;
    for (qsizetype i = 0; i < frames.size() && size_t(i) < place.stacks.size() && self; ++i) {
        const std::vector<TPagePlace>& saved = place.stacks[size_t(i)];
        QPointer<TzarvoPages> stack = frames[i]->page;
        // Pages still in the tree, up to the first that is gone.
        QList<TzarvoPageComponent*> pcs;
        for (const TPagePlace& p : saved) {
            TzarvoPageComponent* pc = findPlace(p);
            if (!pc)
                break;
            pcs.append(pc);
        }
        if (!stack || pcs.isEmpty())
            continue;
        const TzarvoPageController* configured = stack->pagesL.isEmpty() ? nullptr : stack->pagesL.first();
        if (configured && configured->pc != pcs.first())
            opened.append({stack, pcs.first()});
        stack->putPages(pcs);
        if (!stack)
            continue;
        for (qsizetype k = 0; k < pcs.size() && k < stack->pagesL.size(); ++k) {
            TzarvoPageController* c = stack->pagesL[k];
            if (c->pc != pcs[k])
                break;
            c->heldForFrame = saved[size_t(k)].heldForFrame;
            if (c->listpage)
                c->listpage->setScrollPlace(saved[size_t(k)].scroll);
        }
    }
    if (!self)
        return;
    for (const auto& [stack, pc] : opened)
        for (TzarvoFrame* f : PageFrames(frame))
            if (f->page && f->page != stack)
                f->page->GoneToPage(pc);
}

void TzarvoLayout::returnHeldPages()
{
    heldPagesCheck_ = false;
    for (TzarvoFrame* f : PageFrames(frame)) {
        QPointer<TzarvoPages> from = f->page;
        if (!from || !frame)
            continue;
        for (qsizetype i = 1; i < from->pagesL.size(); ++i) {
            const int id = from->pagesL[i]->heldForFrame;
            TzarvoFrame* target = id >= 0 ? frame->getFrameById(id) : nullptr;
            if (!target || !target->isVis() || !target->page || target->page == from)
                continue;
            QPointer<TzarvoPages> to = target->page;
            const QList<TzarvoPageComponent*> moved = from->takePagesFrom(int(i));
            if (to)
                to->putPages(moved);
            if (from && !moved.isEmpty())
                from->GoneToPage(moved.first());
            break;
        }
    }
}

void TzarvoLayout::doLayoutE()
{
    if (frame)
        frame->doLayoutE();
}

void TzarvoLayout::iconsVisibilityUpdate()
{
    if (frame)
        frame->iconsVisibilityUpdate();
}

void TzarvoLayout::RefreshImages()
{
    if (frame)
        frame->RefreshImages();
}

void TzarvoLayout::ShowWebsites()
{
    if (frame)
        frame->ShowWebsites();
}

void TzarvoLayout::HideWebsites()
{
    if (!frame)
        return;
    frame->HideWebsites();
    // No web view may keep the keyboard focus.
    frame->setFocus();
    frame->update();
}

void TzarvoLayout::pauseDemoVideo()
{
    if (frame)
        frame->pauseDemoVideo();
}

void TzarvoLayout::showDemoVideo()
{
    if (frame)
        frame->showDemoVideo();
}

void TzarvoLayout::RefreshValues(QObject*)
{
    kit.values.initMultiRequest();
    const bool linkWon = kit.session.linkState() == LinkState::Connected;
    if ((linkWon || kit.session.demoMode() != 0) && frame)
        frame->RefreshValues(this);
    kit.values.doMultiRequest();
}

bool TzarvoLayout::handleAlerts(const std::vector<TAlertEvent>& alerts)
{
    if (alerts.empty())
        return true;
    // An id without a definition does nothing: it is not kept track of either.
    TzarvoAlerts* defs = this->alerts();
    if (!defs)
        return true;
    // Of the lines of one id in a block only the last is handled: each showing would replace
    // the one before at once, and a flood would hold the UI thread for every one of them.
    QHash<int, size_t> last;
    QHash<int, qint64> count;
    for (size_t i = 0; i < alerts.size(); ++i) {
        last.insert(alerts[i].alertId, i);
        ++count[alerts[i].alertId];
    }
    const qint64 now = Clock().elapsedMs();
    std::vector<size_t> handled;
    for (auto it = last.cbegin(); it != last.cend(); ++it) {
        if (!defs->FindAlert(it.key()))
            continue;
        handled.push_back(it.value());
        AlertFlood& flood = alertFloods_[it.key()];
        flood.merged += count.value(it.key()) - 1;
        // One line a minute at most for a flood, not one per alert.
        if (flood.merged > 0 && (flood.loggedAt == 0 || now - flood.loggedAt >= 60000)) {
            flood.loggedAt = now;
            Log(QStringLiteral("Alert %1: %2 lines of one status block merged into the last")
                    .arg(it.key())
                    .arg(flood.merged));
            flood.merged = 0;
        }
    }
    std::sort(handled.begin(), handled.end());
    QPointer<TzarvoLayout> self(this);
    for (size_t i : handled) {
        const TAlertEvent& e = alerts[i];
        processAlert(e.alertId, e.diftime, e.value, e.snapshotId, e.camera);
        // An alert may ask for a PIN; the layout can be rebuilt while the question is open.
        if (!self)
            return false;
    }
    return true;
}

TzarvoPageComponent* TzarvoLayout::firstStackPage(int pnr)
{
    // InitPages pushes a page that exists as the stack's first page right away, which frees the
    // root page the stack would start at: the stack starts at that page, so the root page's
    // cells are not built for nothing.
    if (pnr >= 0 && MainPageComponent) {
        const QList<TzarvoPageComponent*> path = MainPageComponent->findPage(pnr, 0, 20);
        if (!path.isEmpty())
            return path.last();
    }
    return getPageComponent(pnr);
}

TzarvoPageComponent* TzarvoLayout::getPageComponent(int pnr)
{
    if (MainPageComponent && !MainPageComponent->findPage(pnr, 0, 20).isEmpty())
        return MainPageComponent;
    if (!MainPageComponent || MainPageComponent->getNumberOfSections() < 1)
        return nullptr;
    TzarvoPageComponent* section = MainPageComponent->getSection(0);
    return section && section->getNumberOfCells() > 0 ? section->getCell(0) : nullptr;
}

void TzarvoLayout::GotoPage(TzarvoPages* sender, TzarvoPageComponent* pagecomponent, int target)
{
    if (!pagecomponent)
        return;
    QPointer<TzarvoLayout> self(this);
    QPointer<TzarvoPages> from(sender);
    const QString pin = pagecomponent->getPIN();
    if (!pin.isEmpty()) {
        const bool ok = kit.dialogs.askPIN(kit.words, pin);
        // The question ran a nested event loop: the layout, its tree or the stack may be gone.
        if (!ok || !self || (sender && !from))
            return;
    }
    TzarvoFrame* f = nullptr;
    if (target != -1 && frame)
        f = frame->getFrameById(target);
    TzarvoFrame* firstVisible = (target != -1 && frame) ? frame->getFirstVisibleFrame() : nullptr;
    switch (GotoPageRoute(target, from != nullptr, f && f->isVis(), firstVisible != nullptr)) {
    case TGotoRoute::Nothing:
        break;
    case TGotoRoute::PushOnSender:
        from->PushPage(pagecomponent, false);
        // Opened here only because its own frame is hidden just now.
        if (f && from && from->top() && from->top()->pc == pagecomponent)
            from->top()->heldForFrame = f->frameId;
        break;
    case TGotoRoute::FrameWithId:
        f->gotoPage(pagecomponent, from);
        if (self && from)
            from->GoneToPage(pagecomponent);
        break;
    case TGotoRoute::FirstVisibleFrame:
        firstVisible->gotoPage(pagecomponent, nullptr);
        break;
    }
}

void TzarvoLayout::GotoPageNr(int i)
{
    if (!MainPageComponent)
        return;
    const QList<TzarvoPageComponent*> path = MainPageComponent->findPage(i, 0, 15);
    if (!path.isEmpty())
        GotoPage(nullptr, path.last(), -2);
}

void TzarvoLayout::returnToPage()
{
    if (kit.session.demoMode() != 0)
        return;
    if (frame)
        frame->InitPages();
}

void TzarvoLayout::giveBackFullView()
{
    QPointer<TzarvoPages> stack = currentFSpage;
    QPointer<QWidget> home = currentFSframe;
    currentFSpage = nullptr;
    currentFSframe = nullptr;
    if (!stack)
        return;
    if (home) {
        stack->setParent(home);
        stack->setGeometry(home->rect());
        stack->show();
    }
}

bool TzarvoLayout::setPreferFullView(TzarvoPages* page, bool yn)
{
    if (!yn) {
        if (currentFSpage) {
            giveBackFullView();
            doLayout(nullptr);
        }
        return false;
    }
    if (currentFSpage)
        giveBackFullView();
    const bool answer = frame && frame->hasMultipleFrames();
    if (!page)
        return answer;
    currentFSpage = page;
    currentFSframe = page->parentWidget();
    page->setParent(this);
    page->show();
    page->raise();
    // Alerts and full-screen views stay above the page in full view.
    if (alertframe && !alertframe->isHidden())
        alertframe->raise();
    if (FGpanel && !FGpanel->isHidden())
        FGpanel->raise();
    doLayout(nullptr);
    return answer;
}

QWidget* TzarvoLayout::getTopFrame()
{
    if (!FGpanel)
        return nullptr;
    FGpanel->setGeometry(rect());
    FGpanel->show();
    FGpanel->raise();
    return FGpanel;
}

void TzarvoLayout::hideTopFrame()
{
    if (FGpanel)
        FGpanel->hide();
}

void TzarvoLayout::processAlert(int AlertID, int, const QString& Value, int snapshotid, int snapshotcam)
{
    TzarvoAlerts* defs = alerts();
    if (!defs)
        return;
    TzarvoAlert* alert = defs->FindAlert(AlertID);
    if (!alert)
        return;
    const QDateTime t = clock();
    if (AlertSuppressed(alert->maxEvery, alert->lastDone, t))
        return;
    QPointer<TzarvoLayout> self(this);
    kit.desktop.wakeDisplay();
    const QString text = FormatAlertMessage(alert->Message, Value, t);
    // The alert ends a full-screen view first: the window the view covered comes to the front.
    kit.host.endFullScreen();
    if (!self)
        return;
    kit.desktop.bringToFront();
    if (text != QLatin1String("-")) {
        if (IsPlainSoundName(alert->Sound)) {
            if (const QString path = SoundFilePath(alert->Sound); !path.isEmpty())
                kit.desktop.playSound(path);
        } else if (!alert->Sound.isEmpty())
            Log(QStringLiteral("Alert %1: sound name refused").arg(AlertID));
    }
    TzarvoPageComponent* page = nullptr;
    if (alert->gotoPage >= 0 && MainPageComponent) {
        const QList<TzarvoPageComponent*> path = MainPageComponent->findPage(alert->gotoPage, 0, 20);
        if (!path.isEmpty())
            page = path.last();
    }
    if (alertframe) {
        if (snapshotid > 0) {
            alertframe->raise();
            alertframe->ShowMessageWI(text);
        } else if (text != QLatin1String("-") && text != QLatin1String(".")) {
            alertframe->raise();
            alertframe->ShowMessage(text);
        }
    }
    kit.session.alertShown();
    if (!self)
        return;
    alert->lastDone = t;
    if (page)
        GotoPage(nullptr, page, -2);
    if (!self)
        return;
    if (snapshotid > 0) {
        lastsnapid = snapshotid;
        snapshotfailedcount = 0;
        lastsnapshotcam = snapshotcam;
        // Alerts that follow each other within the moment share one fetch: the last one's.
        if (!snapshotDue) {
            snapshotDue = true;
            RunDelayed(200, [self] {
                if (!self)
                    return;
                self->snapshotDue = false;
                self->getSnapShotDelayed();
            });
        }
    } else {
        lastsnapid = -1;
    }
}

void TzarvoLayout::getSnapShotDelayed()
{
    // A later alert without a snapshot took the picture area away.
    if (lastsnapid <= 0)
        return;
    kit.values.getSnapShot(lastsnapid, lastsnapshotcam, QString(), this);
}

void TzarvoLayout::snapshotsucces(int snapid, const QByteArray& data)
{
    if (snapid != lastsnapid)
        return;
    const QImage img = QImage::fromData(data);
    if (img.width() > 0 && img.height() > 0) {
        if (alertframe)
            alertframe->setImage(img);
        return;
    }
    snapshotfailed(snapid);
}

void TzarvoLayout::snapshotfailed(int snapid)
{
    if (snapid != lastsnapid)
        return;
    ++snapshotfailedcount;
    if (snapshotfailedcount == 1) {
        if (alertframe)
            alertframe->setImage(TLocalImages::getResourceImage(QStringLiteral("IM411")));
        return;
    }
    // Asked again from camera 0, but not without end.
    if (snapshotfailedcount - 1 > kMaxSnapshotRetries)
        return;
    kit.values.getSnapShot(lastsnapid, 0, QString(), this);
}

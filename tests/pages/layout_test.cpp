// The layout root on a small two-frame configuration: the batched poll, pushed status and
// alerts, navigation by number and from cells (with PIN), full view and the suspended phase.
#include "base/clock.h"
#include "base/folders.h"
#include "base/log.h"
#include "model/alerts.h"
#include "pages/alertframe.h"
#include "pages/frame.h"
#include "pages/layout.h"
#include "pages/listpage.h"
#include "pages/pagecell.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pageheader.h"
#include "pages/pages.h"

#include "pages/pagestestkit.h"
#include "support/testutil.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pagestest;

namespace {

class LayoutTest : public PageKitFixture {
protected:
    // Its nodes ask the controller object, as the trees it makes do.
    std::unique_ptr<Tree> tree;
    TzarvoPageComponent *alpha = nullptr, *beta = nullptr, *gamma = nullptr, *deep = nullptr;
    RecordingMakers makers {pageParts, {kSwitchCell}, true};
    int alertsRaised = 0;
    QStringList& sounds = pageDialogs.sounds;

    void SetUp() override
    {
        PageKitFixture::SetUp();
        installPages();
        mivo->onAlert = [this] { ++alertsRaised; };
        tree = std::make_unique<Tree>(&mivo->nodeBinding());
        alpha = tree->addPage(1, QStringLiteral("Alpha"));
        beta = tree->addPage(2, QStringLiteral("Beta"));
        gamma = tree->addPage(3, QStringLiteral("Gamma"));
        deep = tree->addPage(7, QStringLiteral("Deep"), gamma);
        for (TzarvoPageComponent* p : {alpha, beta, gamma})
            Tree::addCell(
                p, QStringLiteral("switch"), p->name() + QStringLiteral(" lamp"), p->nodeValue() + "/0/1");
        Tree::addCell(alpha, QStringLiteral("subpage"), QStringLiteral("To deep"), QString(), QString(), "7");
        mivo->Alerts = std::make_unique<TzarvoAlerts>();
    }
    TzarvoAlert* defineAlert(
        int id, const QString& message, int page = -1, int every = -1, const QString& sound = {})
    {
        auto a = std::make_unique<TzarvoAlert>();
        a->ServiceID = id;
        a->Message = message;
        a->gotoPage = page;
        a->maxEvery = every;
        a->Sound = sound;
        mivo->Alerts->alerts.push_back(std::move(a));
        return mivo->Alerts->alerts.back().get();
    }
    // Two page frames side by side: 10 shows page 1 and opens its pages in 11 (the base frame);
    // 11 shows page 2.
    std::unique_ptr<TzarvoFrameData> twoFrames()
    {
        auto root = container("h", 1, 11);
        root->childeren.push_back(pageFrame(10, 1, 11));
        root->childeren.push_back(pageFrame(11, 2, -1));
        return root;
    }
    std::unique_ptr<TzarvoLayout> make(std::unique_ptr<TzarvoFrameData> frames)
    {
        auto l = std::make_unique<TzarvoLayout>(
            kit(), nullptr, TzarvoFrame::fromData(*frames), tree->root.get());
        l->resize(800, 600);
        l->show();
        return l;
    }
    static TzarvoPages* stackOf(TzarvoLayout& l, int frameId)
    {
        TzarvoFrame* f = l.frame ? l.frame->getFrameById(frameId) : nullptr;
        return f ? f->page : nullptr;
    }
    static RecordingCell* firstCell(TzarvoPages* s)
    {
        for (TzarvoBaseCell* c : s->top()->listpage->cells)
            if (auto* r = dynamic_cast<RecordingCell*>(c))
                return r;
        return nullptr;
    }
    int requests(const char* path) const
    {
        int n = 0;
        for (const SentRequest& s : con->sent)
            n += s.req->postcom == QLatin1String(path);
        return n;
    }
};

} // namespace

TEST_F(LayoutTest, StacksStartAtTheirConfiguredPages)
{
    auto l = make(twoFrames());
    ASSERT_TRUE(stackOf(*l, 10) && stackOf(*l, 11));
    EXPECT_EQ(stackOf(*l, 10)->pagesL.size(), 1);
    EXPECT_EQ(stackOf(*l, 10)->top()->pc, alpha);
    EXPECT_EQ(stackOf(*l, 11)->top()->pc, beta);
    // The first stack's title bar carries the connection status.
    EXPECT_EQ(mivo->statusIconHeader(), stackOf(*l, 10)->top()->pageHeader);
    EXPECT_EQ(l->getPageComponent(2), tree->root.get()); // the stack starts at the root page
    EXPECT_EQ(l->getPageComponent(99), alpha); // a missing page: the start page
}

TEST_F(LayoutTest, NewStacksStartAtTheFramePageItself)
{
    auto l = make(twoFrames());
    EXPECT_EQ(l->firstStackPage(2), beta);
    EXPECT_EQ(l->firstStackPage(99), alpha); // a missing page: the start page
    EXPECT_EQ(l->firstStackPage(-1), l->getPageComponent(-1));
}

TEST_F(LayoutTest, OnlyTheShownPagesAreBuiltAndReadAtStart)
{
    // The reads of the new pages, gathered instead of sent.
    mivo->initMultiRequest();
    auto l = make(twoFrames());
    QStringList read;
    for (const auto& r : mivo->gatheredReads())
        read << r->snid;
    mivo->doMultiRequest();
    // The root page lists every page: had it been built on the way, the cells of every page
    // would have been read, the page shown nowhere among them.
    read.removeDuplicates();
    read.sort();
    EXPECT_EQ(read, QStringList({"1/0/1", "2/0/1"}));
    for (int frameId : {10, 11}) {
        TzarvoPages* s = stackOf(*l, frameId);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->pagesL.size(), 1);
        EXPECT_EQ(s->top()->listpage->cells.size(), s->top()->pc->getSection(0)->getNumberOfCells());
    }
}

TEST_F(LayoutTest, PollGathersOneMultiReadForEveryPageOfEveryStack)
{
    auto l = make(twoFrames());
    stackOf(*l, 11)->PushPage(gamma, false); // covered pages are polled too
    con->status = TConnectorStatus::Connected;
    const size_t before = con->sent.size();
    l->RefreshValues(l.get());
    ASSERT_EQ(con->sent.size(), before + 1);
    TzarvoRequest* r = con->sent.back().req;
    EXPECT_EQ(r->postcom, "/iphone/mstatus");
    // Each of the three pages: its switch node's read and its cell's own.
    EXPECT_EQ(r->subrequests.size(), 6u);
    EXPECT_FALSE(mivo->MultiGetStarted);
}

TEST_F(LayoutTest, ValuesArePolledEveryThreeSecondsUntilSuspended)
{
    TManualClockScope clock;
    auto l = make(twoFrames());
    con->status = TConnectorStatus::Connected;
    clock.advance(1000); // the pages' own first reads
    const int own = requests("/iphone/mstatus");
    clock.advance(1999);
    EXPECT_EQ(requests("/iphone/mstatus"), own);
    clock.advance(1);
    EXPECT_EQ(requests("/iphone/mstatus"), own + 1);
    clock.advance(2999);
    EXPECT_EQ(requests("/iphone/mstatus"), own + 1);
    clock.advance(1);
    EXPECT_EQ(requests("/iphone/mstatus"), own + 2);
    l->changeKilledPhase(true);
    clock.advance(30'000);
    EXPECT_EQ(requests("/iphone/mstatus"), own + 2);
}

TEST_F(LayoutTest, PollWithTheLinkDownSendsNothing)
{
    auto l = make(twoFrames());
    con->status = TConnectorStatus::Disconnected;
    const size_t before = con->sent.size();
    const int polls = firstCell(stackOf(*l, 10))->polls;
    l->RefreshValues(l.get());
    EXPECT_EQ(con->sent.size(), before);
    EXPECT_FALSE(mivo->MultiGetStarted);
    EXPECT_EQ(firstCell(stackOf(*l, 10))->polls, polls);
}

TEST_F(LayoutTest, StatusBlockReachesThePagesOfItsGroupsAndRaisesAlerts)
{
    TManualClockScope clock {QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0)).toMSecsSinceEpoch()};
    defineAlert(7, QStringLiteral("Door [x] at [t]"), -1, 2, QStringLiteral("bell"));
    auto l = make(twoFrames());
    pushStatus(QStringLiteral("A 7 0 Open\r\nS 1/0/1 1.001 1\r\nS 2/0/1 1.001 0\r\n"));
    EXPECT_EQ(firstCell(stackOf(*l, 10))->status, QStringList {"S:1/0/1=1/1.001"});
    EXPECT_EQ(firstCell(stackOf(*l, 11))->status, QStringList {"S:2/0/1=0/1.001"});
    ASSERT_TRUE(l->alertframe);
    EXPECT_TRUE(l->alertframe->isVisible());
    EXPECT_EQ(l->alertframe->Mess, "Door Open at 10:00");
    EXPECT_FALSE(l->alertframe->hasimage);
    EXPECT_EQ(alertsRaised, 1);
    EXPECT_EQ(pageHost.fullScreenEnds, 1) << "an alert ends a full-screen view first";
    ASSERT_EQ(sounds.size(), 1);
    EXPECT_TRUE(sounds[0].endsWith("Sounds/bell.wav"));

    // Five minutes between two showings.
    clock.advance(299'999);
    pushStatus(QStringLiteral("A 7 0 Closed\n"));
    EXPECT_EQ(alertsRaised, 1);
    EXPECT_EQ(pageHost.fullScreenEnds, 1);
    clock.advance(1);
    pushStatus(QStringLiteral("A 7 0 Closed\n"));
    EXPECT_EQ(alertsRaised, 2);
    EXPECT_EQ(pageHost.fullScreenEnds, 2);
    EXPECT_EQ(l->alertframe->Mess, "Door Closed at 10:05");
    // An unknown alert does nothing.
    pushStatus(QStringLiteral("A 8 0 x\n"));
    EXPECT_EQ(alertsRaised, 2);
}

TEST_F(LayoutTest, AFloodOfAlertLinesIsHandledOncePerIdAndLoggedOnce)
{
    defineAlert(7, QStringLiteral("Door [x]"), -1, 0);
    defineAlert(8, QStringLiteral("Window [x]"), 2, 0);
    auto l = make(twoFrames());
    QTemporaryDir dir;
    OpenLogFile(dir.filePath(QStringLiteral("log.txt")));
    QString block;
    for (int i = 0; i < 20000; ++i)
        block += QStringLiteral("A 7 0 v%1\nA 8 0 w%1\nA 9 0 unknown\n").arg(i);
    block += QStringLiteral("S 1/0/1 1.001 1\n");
    pushStatus(block);
    CloseLogFile();
    // Each showing would replace the one before: the last line of each id counts.
    EXPECT_EQ(alertsRaised, 2);
    EXPECT_EQ(l->alertframe->Mess, "Window w19999");
    EXPECT_EQ(firstCell(stackOf(*l, 10))->status, QStringList {"S:1/0/1=1/1.001"});
    QFile log(dir.filePath(QStringLiteral("log.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count("merged"), 2);
    // The next block is handled as ever.
    pushStatus(QStringLiteral("A 7 0 again\n"));
    EXPECT_EQ(alertsRaised, 3);
    EXPECT_EQ(l->alertframe->Mess, "Door again");
}

TEST_F(LayoutTest, SilentAndSoundOnlyAlertsAndUnsafeSoundNames)
{
    defineAlert(1, QStringLiteral("-"), -1, -1, QStringLiteral("bell"));
    defineAlert(2, QStringLiteral("."), -1, -1, QStringLiteral("../../evil"));
    auto l = make(twoFrames());
    pushStatus(QStringLiteral("A 1 0\n"));
    EXPECT_TRUE(l->alertframe->isHidden());
    EXPECT_TRUE(sounds.isEmpty());
    pushStatus(QStringLiteral("A 2 0\n"));
    EXPECT_TRUE(l->alertframe->isHidden());
    EXPECT_TRUE(sounds.isEmpty()); // refused
    EXPECT_EQ(alertsRaised, 2);
    // With a snapshot even a silent alert shows the picture area.
    pushStatus(QStringLiteral("A1 1 0 55 2\n"));
    EXPECT_TRUE(l->alertframe->isVisible());
    EXPECT_TRUE(l->alertframe->hasimage);
}

TEST_F(LayoutTest, SnapshotFailuresShowNoPictureThenRetryWithABound)
{
    TManualClockScope time;
    defineAlert(7, QStringLiteral("Camera"));
    auto l = make(twoFrames());
    pushStatus(QStringLiteral("A1 7 0 55 2 Open\n"));
    EXPECT_EQ(l->lastsnapid, 55);
    EXPECT_EQ(l->lastsnapshotcam, 2);
    // Asked a moment after the alert shows.
    time.advance(199);
    EXPECT_EQ(requests("/iphone/getsnapshot"), 0);
    time.advance(1);
    ASSERT_EQ(requests("/iphone/getsnapshot"), 1);
    EXPECT_TRUE(con->sent.back().req->postbody.join("").contains("device=2"));
    EXPECT_TRUE(l->alertframe->spinnerRunning());

    l->snapshotfailed(54); // an older snapshot: ignored
    EXPECT_EQ(l->snapshotfailedcount, 0);
    l->snapshotfailed(55);
    EXPECT_FALSE(l->alertframe->spinnerRunning()); // the no-picture icon
    EXPECT_EQ(requests("/iphone/getsnapshot"), 1);
    // The link reports each fetch failed in turn.
    for (int i = 0; i < 10; ++i) {
        TzarvoRequest* r = con->sent.back().req;
        if (!mivo->isOutstanding(r))
            break;
        r->ErrorNr = 103;
        mivo->RequestFailed(r);
    }
    EXPECT_EQ(requests("/iphone/getsnapshot"), 1 + TzarvoLayout::kMaxSnapshotRetries);
    EXPECT_TRUE(con->sent.back().req->postbody.join("").contains("device=0"));

    // A picture that decodes goes to the overlay; garbage counts as a failure.
    pushStatus(QStringLiteral("A1 7 0 56\n"));
    l->snapshotsucces(56, QByteArray("no picture"));
    EXPECT_EQ(l->snapshotfailedcount, 1);
}

TEST_F(LayoutTest, AlertsInQuickSuccessionShareOneSnapshotFetchOfTheLast)
{
    TManualClockScope time;
    defineAlert(7, QStringLiteral("Camera"));
    auto l = make(twoFrames());
    // Fifty pushed blocks within a tenth of a second, each with an alert and its snapshot.
    for (int id = 1; id <= 50; ++id) {
        pushStatus(QStringLiteral("A1 7 0 %1 2 Open\n").arg(id));
        time.advance(2);
    }
    time.advance(200);
    ASSERT_EQ(requests("/iphone/getsnapshot"), 1);
    EXPECT_TRUE(con->sent.back().req->postbody.join("").contains("snapshot=50"));
    // An alert without a snapshot right after one with: its picture area is gone, nothing is fetched.
    pushStatus(QStringLiteral("A1 7 0 60 2\n"));
    pushStatus(QStringLiteral("A 7 0\n"));
    time.advance(200);
    EXPECT_EQ(requests("/iphone/getsnapshot"), 1);
    // The next alert with a snapshot is fetched again.
    pushStatus(QStringLiteral("A1 7 0 61 2\n"));
    time.advance(200);
    EXPECT_EQ(requests("/iphone/getsnapshot"), 2);
}

TEST_F(LayoutTest, AlertOpensItsPageInTheBaseFrameAfterThePIN)
{
    gamma->setOptions(QStringLiteral("PIN=1234"));
    defineAlert(7, QStringLiteral("Look"), 3);
    int asked = 0;
    bool answer = false;
    pageDialogs.answerWith = [&](const TFakeDialogs::Asked& a) {
        ++asked;
        EXPECT_EQ(a.kind, TFakeDialogs::Kind::PIN);
        EXPECT_EQ(a.message, "1234");
        return answer;
    };
    auto l = make(twoFrames());
    pushStatus(QStringLiteral("A 7 0\n"));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(stackOf(*l, 11)->top()->pc, beta); // wrong PIN: nothing opens
    answer = true;
    l->GotoPageNr(3);
    EXPECT_EQ(stackOf(*l, 11)->top()->pc, gamma);
    EXPECT_EQ(stackOf(*l, 11)->pagesL.size(), 1); // as first page
    l->GotoPageNr(7); // deeper in the tree, no PIN
    EXPECT_EQ(stackOf(*l, 11)->top()->pc, deep);
    l->GotoPageNr(42);
    EXPECT_EQ(stackOf(*l, 11)->top()->pc, deep);
}

TEST_F(LayoutTest, LayoutFreedWhileThePINIsAskedIsNotTouched)
{
    gamma->setOptions(QStringLiteral("PIN=1"));
    auto l = make(twoFrames());
    pageDialogs.answer = true;
    pageDialogs.whileOpen = [&](const TFakeDialogs::Asked&) {
        l.reset(); // an account switch while the question is open
    };
    TzarvoLayout* raw = l.get();
    raw->GotoPageNr(3);
    EXPECT_FALSE(l);
}

TEST_F(LayoutTest, StackFreedWhileThePINIsAskedIsNotTouched)
{
    gamma->setOptions(QStringLiteral("PIN=1"));
    auto l = make(twoFrames());
    TzarvoPages* s = stackOf(*l, 10);
    QPointer<TzarvoPages> guard(s);
    pageDialogs.answer = true;
    pageDialogs.whileOpen = [&](const TFakeDialogs::Asked&) {
        l->changeKilledPhase(true); // a suspend frees every stack meanwhile
    };
    l->GotoPage(s, gamma, -1);
    EXPECT_FALSE(guard);
}

TEST_F(LayoutTest, CellsOpenPagesInTheirFramesTarget)
{
    DesignScope d1(design, 1);
    TManualClockScope time; // the scroll guard
    auto l = make(twoFrames());
    TzarvoPages* left = stackOf(*l, 10);
    TzarvoPageCell* nav = nullptr;
    for (TzarvoBaseCell* c : left->top()->listpage->cells)
        if (auto* p = qobject_cast<TzarvoPageCell*>(c))
            nav = p;
    ASSERT_TRUE(nav);
    time.advance(1000);
    ASSERT_FALSE(kit().scrollGuard.scrolledRecently());
    nav->SelectCell(nullptr);
    // Frame 10 opens its pages in frame 11, as first page, found by number deep in the tree.
    EXPECT_EQ(stackOf(*l, 11)->top()->pc, deep);
    EXPECT_EQ(left->top()->pc, alpha);
    EXPECT_FALSE(nav->pageselected); // another node: the left page marks only matching cells
    left->GoneToPage(nav->pagecomponent);
    EXPECT_TRUE(nav->pageselected);
}

TEST_F(LayoutTest, GotoPageRoutes)
{
    auto root = container("h", 1, 0);
    root->childeren.push_back(pageFrame(10, 1));
    root->childeren.push_back(pageFrame(5, 2, -1, "x", 300));
    root->childeren.back()->framePm = 5000; // hidden by the responsive layout
    auto l = make(std::move(root));
    TzarvoPages* s = stackOf(*l, 10);
    l->GotoPage(s, gamma, 5);
    EXPECT_EQ(s->top()->pc, gamma); // frame 5 hidden: pushed on the sender
    EXPECT_EQ(s->pagesL.size(), 2);
    l->GotoPage(s, beta, -1);
    EXPECT_EQ(s->pagesL.size(), 3);
    l->GotoPage(nullptr, alpha, 5); // no sender: the first visible page frame
    EXPECT_EQ(s->pagesL.size(), 1);
    EXPECT_EQ(s->top()->pc, alpha);
    l->GotoPage(nullptr, alpha, -1); // nothing to push on
    EXPECT_EQ(s->pagesL.size(), 1);
}

TEST_F(LayoutTest, FullViewOfOneStack)
{
    auto l = make(twoFrames());
    TzarvoPages* s = stackOf(*l, 11);
    TzarvoPageController* top = s->top();
    top->setPreferFullView(true);
    EXPECT_TRUE(top->hasFullScreenEndButton); // two frames: the full view hides something
    ASSERT_TRUE(top->pageHeader->backButtonC);
    EXPECT_EQ(top->pageHeader->backbuttontext, "");
    EXPECT_EQ(l->currentFSpage, s);
    EXPECT_EQ(s->parentWidget(), l.get());
    EXPECT_EQ(s->geometry(), l->rect());
    EXPECT_TRUE(l->frame->isHidden());
    EXPECT_TRUE(top->isVis());
    top->back(); // ends the full view instead of popping
    EXPECT_FALSE(l->currentFSpage);
    EXPECT_EQ(s->parentWidget(), l->frame->getFrameById(11));
    EXPECT_FALSE(l->frame->isHidden());
    EXPECT_EQ(s->pagesL.size(), 1);
    EXPECT_FALSE(top->pageHeader->backButtonC);
}

TEST_F(LayoutTest, SuspendedPhaseHoldsNoPages)
{
    auto l = make(twoFrames());
    QPointer<TzarvoFrame> f = l->frame;
    l->changeKilledPhase(true);
    EXPECT_FALSE(f);
    EXPECT_FALSE(l->refreshtimer);
    EXPECT_EQ(mivo->statusIconHeader(), nullptr);
    l->changeKilledPhase(true); // once only
    pushStatus(QStringLiteral("S 5 1.001 1\n")); // reaches no pages
    l->RefreshValues(l.get());
    EXPECT_FALSE(mivo->MultiGetStarted);
}

TEST_F(LayoutTest, LeavingTheSuspendedPhaseRebuildsFromTheCaches)
{
    mivo->loadLayout();
    QPointer<QObject> first = mivo->layout->layoutObject();
    auto* l = qobject_cast<TzarvoLayout*>(first);
    ASSERT_TRUE(l);
    l->changeKilledPhase(true);
    l->changeKilledPhase(false);
    EXPECT_FALSE(first);
    ASSERT_TRUE(mivo->layout);
    EXPECT_NE(mivo->layout->layoutObject(), nullptr);
}

TEST_F(LayoutTest, TopPanelForFullScreenViews)
{
    auto l = make(twoFrames());
    QWidget* top = l->getTopFrame();
    ASSERT_TRUE(top);
    EXPECT_TRUE(top->isVisible());
    EXPECT_EQ(top->geometry(), l->rect());
    l->hideTopFrame();
    EXPECT_TRUE(top->isHidden());
}

namespace {

// Alpha gets enough cells to scroll.
void makeAlphaLong(TzarvoPageComponent* alpha)
{
    for (int i = 0; i < 30; ++i)
        Tree::addCell(alpha, QStringLiteral("switch"), QStringLiteral("Lamp %1").arg(i));
}

QList<TzarvoPageComponent*> pagesOf(TzarvoPages* s)
{
    QList<TzarvoPageComponent*> out;
    for (const TzarvoPageController* c : s->pagesL)
        out << c->pc;
    return out;
}

} // namespace

TEST_F(LayoutTest, RebuildKeepsEachFramesPagesAndScrollPlace)
{
    makeAlphaLong(alpha);
    auto l = make(twoFrames());
    TzarvoPages* left = stackOf(*l, 10);
    // Left: alpha scrolled down, gamma and deep pushed on it; right: gamma opened as first page.
    ASSERT_TRUE(testutil::waitUntil([&] { return left->top()->listpage->dodi; }));
    left->top()->listpage->verticalScrollBar()->setValue(180);
    l->GotoPage(left, gamma, -1);
    l->GotoPage(left, deep, -1);
    l->GotoPage(nullptr, gamma, 11);
    const TLayoutPlace place = l->place();

    l = make(twoFrames());
    EXPECT_EQ(pagesOf(stackOf(*l, 10)), QList<TzarvoPageComponent*>({alpha}));
    l->restorePlace(place);
    left = stackOf(*l, 10);
    EXPECT_EQ(pagesOf(left), QList<TzarvoPageComponent*>({alpha, gamma, deep}));
    EXPECT_EQ(left->top()->pageHeader->backbuttontext, gamma->name());
    EXPECT_EQ(pagesOf(stackOf(*l, 11)), QList<TzarvoPageComponent*>({gamma}));
    EXPECT_FALSE(left->animating);
    TzarvoListPage* list = left->pagesL.first()->listpage;
    EXPECT_EQ(list->scrollPlace(), 180);
    ASSERT_TRUE(testutil::waitUntil([&] { return list->dodi; }));
    EXPECT_EQ(list->verticalScrollBar()->value(), 180);

    // Pages that are gone end the stack where they were: gamma renamed, so neither it nor the
    // page above it comes back.
    gamma->setName(QStringLiteral("Gamma, renamed"));
    l = make(twoFrames());
    l->restorePlace(place);
    EXPECT_EQ(pagesOf(stackOf(*l, 10)), QList<TzarvoPageComponent*>({alpha}));
    EXPECT_EQ(pagesOf(stackOf(*l, 11)), QList<TzarvoPageComponent*>({beta}));
}

TEST_F(LayoutTest, FullScreenRescaleKeepsThePlace)
{
    // Entering full screen rescales the layout: the controller rebuilds it on the same tree.
    mivo->demo = 1;
    mivo->XMLstartFrame = twoFrames();
    mivo->basePage = std::move(tree->root);
    mivo->recreateLayout();
    auto layoutOf = [this] { return qobject_cast<TzarvoLayout*>(mivo->layout->layoutObject()); };
    ASSERT_TRUE(layoutOf());
    layoutOf()->resize(800, 600);
    layoutOf()->GotoPage(nullptr, deep, 11);
    layoutOf()->GotoPage(stackOf(*layoutOf(), 10), gamma, -1);
    QPointer<QObject> before = mivo->layout->layoutObject();
    mivo->rescaleLayout();
    EXPECT_FALSE(before);
    ASSERT_TRUE(layoutOf());
    EXPECT_EQ(pagesOf(stackOf(*layoutOf(), 10)), QList<TzarvoPageComponent*>({alpha, gamma}));
    EXPECT_EQ(pagesOf(stackOf(*layoutOf(), 11)), QList<TzarvoPageComponent*>({deep}));
    mivo->deleteLayout();
}

TEST_F(LayoutTest, PageOpenedWhileItsFrameWasHiddenMovesThereWhenTheWindowGrows)
{
    DesignScope d1(design, 1);
    // A 300 px menu frame that opens its pages in frame 11, which needs more than 300 px.
    auto root = container("h", 1, 11);
    root->childeren.push_back(pageFrame(10, 1, 11, "x", 300));
    root->childeren.push_back(pageFrame(11, 2, -1));
    root->childeren.back()->framePm = 300;
    auto l = make(std::move(root));
    TzarvoPages* left = stackOf(*l, 10);
    TzarvoPages* right = stackOf(*l, 11);
    l->resize(500, 600);
    QCoreApplication::processEvents();
    ASSERT_FALSE(l->frame->getFrameById(11)->isVis());
    l->GotoPage(left, gamma, 11);
    l->GotoPage(left, deep, -1);
    EXPECT_EQ(pagesOf(left), QList<TzarvoPageComponent*>({alpha, gamma, deep}));
    // A rebuild in between (full screen while narrow) keeps the mark.
    l->restorePlace(l->place());

    l->resize(800, 600);
    ASSERT_TRUE(testutil::waitUntil([&] { return left->pagesL.size() == 1; }));
    EXPECT_EQ(pagesOf(left), QList<TzarvoPageComponent*>({alpha}));
    EXPECT_EQ(pagesOf(right), QList<TzarvoPageComponent*>({gamma, deep}));
    EXPECT_EQ(left->top()->x(), 0);

    // Pages pushed while the frame is visible, or without a target frame, stay.
    l->GotoPage(left, beta, -1);
    l->resize(500, 600);
    l->resize(800, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(pagesOf(left), QList<TzarvoPageComponent*>({alpha, beta}));
}

TEST_F(LayoutTest, RebuildMarksTheNavigationCellOfAPageOpenedInAnotherFrame)
{
    DesignScope d1(design, 1);
    TzarvoPageComponent* eta = tree->addPage(8, QStringLiteral("Eta"), alpha);
    auto l = make(twoFrames());
    auto navTo = [](TzarvoPages* s, TzarvoPageComponent* node) -> TzarvoPageCell* {
        for (TzarvoBaseCell* c : s->top()->listpage->cells)
            if (auto* p = qobject_cast<TzarvoPageCell*>(c); p && p->pagecomponent == node)
                return p;
        return nullptr;
    };
    l->GotoPage(stackOf(*l, 10), eta, 11);
    ASSERT_TRUE(navTo(stackOf(*l, 10), eta));
    ASSERT_TRUE(navTo(stackOf(*l, 10), eta)->pageselected);
    const TLayoutPlace place = l->place();

    l = make(twoFrames());
    l->restorePlace(place);
    EXPECT_EQ(pagesOf(stackOf(*l, 11)), QList<TzarvoPageComponent*>({eta}));
    ASSERT_TRUE(navTo(stackOf(*l, 10), eta));
    EXPECT_TRUE(navTo(stackOf(*l, 10), eta)->pageselected);
}

TEST_F(LayoutTest, ConnectionIconGoesWithTheFirstPageStillShown)
{
    // The first frame needs 500 px: a narrower window hides it, and the icon (a kiosk's way out)
    // must not go with it.
    auto root = container("h", 1, 11);
    auto first = pageFrame(10, 1, 11, "x", 300);
    first->framePm = 500;
    root->childeren.push_back(std::move(first));
    root->childeren.push_back(pageFrame(11, 2, -1));
    auto l = make(std::move(root));
    ASSERT_TRUE(stackOf(*l, 10) && stackOf(*l, 11));
    const struct {
        int width;
        int frame;
    } steps[] = {{900, 10}, {400, 11}, {900, 10}};
    for (const auto& s : steps) {
        l->resize(s.width, 600);
        l->doLayout(nullptr);
        EXPECT_EQ(mivo->statusIconHeader(), stackOf(*l, s.frame)->top()->pageHeader) << s.width;
    }
    // A page pushed on the stack that has it carries it on top.
    l->resize(400, 600);
    l->doLayout(nullptr);
    stackOf(*l, 11)->GotoPage(alpha);
    l->doLayout(nullptr);
    EXPECT_EQ(mivo->statusIconHeader(), stackOf(*l, 11)->top()->pageHeader);
}

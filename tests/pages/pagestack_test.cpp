// Page stacks, page controllers and headers: pushes, pops and slides, the status icon moving
// with the top page, the back button, colours, polls and questions.
#include "pages/design.h"
#include "pages/listpage.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pageheader.h"
#include "pages/pages.h"

#include "pages/pagestestkit.h"
#include "support/testutil.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace pagestest;

namespace {

class PageStackTest : public PageKitFixture {
protected:
    Tree tree;
    TzarvoPageComponent *a = nullptr, *b = nullptr, *c = nullptr;
    RecordingMakers makers {pageParts, {kSwitchCell}, true};

    void SetUp() override
    {
        PageKitFixture::SetUp();
        installPages();
        a = tree.addPage(1, QStringLiteral("Alpha"));
        b = tree.addPage(2, QStringLiteral("Beta"));
        c = tree.addPage(3, QStringLiteral("Gamma"));
        for (TzarvoPageComponent* p : {a, b, c})
            Tree::addCell(
                p, QStringLiteral("switch"), p->name() + QStringLiteral(" lamp"), p->nodeValue() + "/0/1");
    }
    std::unique_ptr<TzarvoPages> stack(TzarvoPageComponent* first)
    {
        auto s = std::make_unique<TzarvoPages>(kit(), nullptr, first, tree.root.get());
        s->resize(400, 600);
        return s;
    }
    static RecordingCell* cellOf(TzarvoPageController* pc)
    {
        return pc && pc->listpage && !pc->listpage->cells.isEmpty()
            ? dynamic_cast<RecordingCell*>(pc->listpage->cells.last())
            : nullptr;
    }
};

} // namespace

TEST_F(PageStackTest, PushShowsBackButtonWithCoveredPageName)
{
    auto s = stack(a);
    s->PushPage(b, false);
    ASSERT_EQ(s->pagesL.size(), 2);
    TzarvoPageController* top = s->top();
    EXPECT_EQ(top->pc, b);
    EXPECT_EQ(top->x(), 0);
    ASSERT_TRUE(top->pageHeader->backButtonC);
    EXPECT_EQ(top->pageHeader->backbuttontext, "Alpha");
    // Before the main window was shown: no slide, and no didShow.
    EXPECT_FALSE(s->animating);
    EXPECT_EQ(cellOf(top)->didShows, 0);
    EXPECT_FALSE(s->pagesL.first()->pageHeader->backButtonC);
}

// The arrow is drawn 22 px; a finger beside it, or a little below it, still means back and does
// not reach the bar (whose tap opens the menu bar). Further right it is the bar's.
TEST_F(PageStackTest, BackTakesTapsBesideTheArrow)
{
    // A tap goes to the widget under the finger, as the window would send it.
    const auto tapAt = [](QWidget* w, QPoint p) {
        QWidget* under = w->childAt(p);
        QWidget* target = under ? under : w;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(w, p));
    };
    int& headerTaps = pageHost.headerClicks;
    for (int type : {1, 0}) {
        SCOPED_TRACE(type);
        design.setDesign(type, 1, false, nullptr);
        auto s = stack(a);
        s->show();
        s->PushPage(b, false);
        TzarvoPageHeader* h = s->top()->pageHeader;
        ASSERT_TRUE(h->backButtonC);
        const QRect arrow = h->backButtonC->geometry();
        if (type == 1)
            EXPECT_EQ(arrow.size(), QSize(22, 22)); // drawn as the design gives it
        for (QPoint at : {QPoint(arrow.right() + 16, arrow.center().y()),
                 QPoint(arrow.center().x(), h->height() - 3), QPoint(2, 2)}) {
            s->PushPage(b, false);
            const int depth = s->pagesL.size();
            tapAt(s->top()->pageHeader, at);
            EXPECT_EQ(s->pagesL.size(), depth - 1) << at.x() << "," << at.y();
        }
        EXPECT_EQ(headerTaps, 0);
        tapAt(s->top()->pageHeader, QPoint(s->top()->pageHeader->width() / 2, 25));
        EXPECT_EQ(headerTaps, 1);
        headerTaps = 0;
    }
    design.setDesign(0, 0, false, nullptr);
    // The rule itself: a design-one arrow at 10..31 takes up to 54; a small one at least 44.
    EXPECT_EQ(BackTapArea(QRect(10, 14, 22, 22), 50, 1), QRect(0, 0, 54, 50));
    EXPECT_EQ(BackTapArea(QRect(10, 10, 11, 11), 25, 0.5), QRect(0, 0, 44, 25));
    EXPECT_EQ(BackTapArea(QRect(10, 14, 80, 22), 50, 1), QRect(0, 0, 112, 50));
}

TEST_F(PageStackTest, PopNeedsTwoPagesAndFreesTheTop)
{
    auto s = stack(a);
    s->popPage();
    EXPECT_EQ(s->pagesL.size(), 1);
    s->PushPage(b, false);
    QPointer<TzarvoPageController> top = s->top();
    s->popPage();
    EXPECT_EQ(s->pagesL.size(), 1);
    EXPECT_FALSE(top);
    EXPECT_EQ(s->top()->pc, a);
}

TEST_F(PageStackTest, FirstPageReplacesTheStack)
{
    auto s = stack(a);
    TzarvoPageController* only = s->top();
    s->PushPage(a, true); // the same single page: nothing happens
    EXPECT_EQ(s->top(), only);
    s->PushPage(b, false);
    s->PushPage(c, true);
    ASSERT_EQ(s->pagesL.size(), 1);
    EXPECT_EQ(s->top()->pc, c);
    EXPECT_FALSE(s->top()->pageHeader->backButtonC);
    EXPECT_FALSE(s->pageToPop);
}

TEST_F(PageStackTest, StatusIconMovesWithTheTopPage)
{
    auto s = stack(a);
    TzarvoPageHeader* bottom = s->getStatusIconHeader();
    mivo->setStatusIconHeader(bottom);
    s->PushPage(b, false);
    EXPECT_EQ(mivo->statusIconHeader(), s->top()->pageHeader);
    s->popPage();
    EXPECT_EQ(mivo->statusIconHeader(), bottom);

    // A page pushed over one that does not carry the icon leaves it where it is.
    auto other = stack(c);
    other->PushPage(b, false);
    EXPECT_EQ(mivo->statusIconHeader(), bottom);
    // Freeing the header that carries it leaves the controller without one.
    s.reset();
    EXPECT_EQ(mivo->statusIconHeader(), nullptr);
}

TEST_F(PageStackTest, SlidesDropPushesAndPopsUntilTheyEnd)
{
    pageHost.shown = true;
    auto s = stack(a);
    s->show();
    s->PushPage(b, false);
    EXPECT_TRUE(s->animating);
    s->PushPage(c, false); // dropped, not queued
    s->popPage();
    EXPECT_EQ(s->pagesL.size(), 2);
    ASSERT_TRUE(testutil::waitUntil([&] { return !s->animating; }));
    EXPECT_EQ(s->top()->pc, b);
    EXPECT_EQ(s->top()->pos(), QPoint(0, 0));
    EXPECT_EQ(cellOf(s->top())->didShows, 1);
    EXPECT_EQ(s->pagesL.first()->x(), -s->width()); // the covered page stays, out of view

    QPointer<TzarvoPageController> leaving = s->top();
    s->popPage();
    EXPECT_EQ(s->pageToPop, leaving);
    ASSERT_TRUE(testutil::waitUntil([&] { return !s->animating && !leaving; }));
    EXPECT_EQ(s->top()->pc, a);
    EXPECT_EQ(s->top()->pos(), QPoint(0, 0));
}

TEST_F(PageStackTest, StatusAndPollsReachCoveredPagesNoticesOnlyTheTop)
{
    auto s = stack(a);
    s->PushPage(b, false);
    RecordingCell* covered = cellOf(s->pagesL.first());
    RecordingCell* top = cellOf(s->top());
    const int coveredShows = covered->shows, topShows = top->shows;
    pushStatus(QStringLiteral("S 1/0/1 1.001 1\nS 2/0/1 1.001 1\n"));
    EXPECT_EQ(covered->status.size(), 1);
    EXPECT_EQ(top->status.size(), 1);
    const int coveredPolls = covered->polls;
    s->RefreshValues(nullptr);
    EXPECT_EQ(covered->polls, coveredPolls + 1);
    s->willShow();
    s->HideWebsites();
    EXPECT_EQ(top->shows, topShows + 1);
    EXPECT_EQ(top->webHides, 1);
    EXPECT_EQ(covered->shows, coveredShows);
    EXPECT_EQ(covered->webHides, 0);
}

TEST_F(PageStackTest, EmptyStackShowsTheStartPage)
{
    auto s = stack(nullptr);
    ASSERT_EQ(s->pagesL.size(), 1);
    ASSERT_TRUE(s->top()->pc);
    EXPECT_EQ(s->top()->pc->componentType(), "emptystartup");
    ASSERT_TRUE(s->top()->listpage);
    EXPECT_EQ(s->top()->listpage->cells.size(), 1);
}

TEST_F(PageStackTest, ControllerPollsInsideAnOpenReadOrSendsItsOwn)
{
    const size_t before = con->sent.size();
    TzarvoPageController own(kit(), nullptr, a);
    ASSERT_EQ(con->sent.size(), before + 1); // one multi read of its own
    EXPECT_EQ(con->sent.back().req->postcom, "/iphone/mstatus");

    mivo->initMultiRequest();
    TzarvoPageController inside(kit(), nullptr, b);
    EXPECT_EQ(con->sent.size(), before + 1); // added to the open read, nothing sent
    EXPECT_FALSE(mivo->gatheredReads().empty());
    mivo->doMultiRequest();
    EXPECT_EQ(con->sent.size(), before + 2);
}

TEST_F(PageStackTest, ClassicColoursFromTheNode)
{
    TzarvoPageController plain(kit(), nullptr, a);
    EXPECT_EQ(plain.listpage->GetfgColor(), 0xff000000u);
    EXPECT_EQ(plain.listpage->GetbgColor(), 0xffffffffu);
    EXPECT_EQ(plain.listpage->GetspColor(), 0xffe0e0e0u);
    EXPECT_EQ(plain.pageHeader->bgColor(), 0xff728ca7u);
    EXPECT_EQ(plain.pageHeader->BGfill->gradientTop(), 0xff728ca7u);
    // The page's black would not read on the bar's gradient down to black: white instead.
    EXPECT_EQ(plain.pageHeader->fgColor(), 0xffffffffu);

    b->setOptions(QStringLiteral("fgBarColorR=255"));
    TzarvoPageController bar(kit(), nullptr, b);
    EXPECT_EQ(bar.listpage->GetfgColor(), 0xff000000u);
    EXPECT_EQ(bar.pageHeader->fgColor(), 0xffff0000u); // its own colour, kept
    EXPECT_EQ(bar.pageHeader->nameLabel->text(), "Beta");
}

TEST_F(PageStackTest, PhotoNodesNeedThePhotoPage)
{
    a->setIexKind(1);
    pageParts.makePhotoPage = nullptr;
    {
        TzarvoPageController noHook(kit(), nullptr, a);
        EXPECT_TRUE(noHook.listpage);
    }
    int made = 0;
    pageParts.makePhotoPage
        = [&](const TzarvoPageKit&, TzarvoPageController*, TzarvoPageComponent*) -> QWidget* {
        ++made;
        return new QWidget;
    };
    {
        TzarvoPageController photo(kit(), nullptr, a);
        EXPECT_FALSE(photo.listpage);
        EXPECT_TRUE(photo.photopage);
        b->setIexKind(2);
        TzarvoPageController list(kit(), nullptr, b);
        EXPECT_TRUE(list.listpage);
    }
    EXPECT_EQ(made, 1);
}

TEST_F(PageStackTest, RescaleBuildsAFreshPage)
{
    TzarvoPageController pc(kit(), nullptr, a);
    QPointer<TzarvoBaseCell> old = pc.listpage->cells.last();
    mivo->editAppSettings().GSF = 1.5f;
    pc.rescale();
    EXPECT_FALSE(old);
    EXPECT_EQ(pc.pageHeader->height(), 75);
    EXPECT_EQ(cellOf(&pc)->polls, 1); // polled again at once
}

TEST_F(PageStackTest, QuestionThatOutlivesItsPageAnswersNo)
{
    auto s = stack(a);
    QPointer<TzarvoBaseCell> cell = s->top()->listpage->cells.last();
    pageDialogs.answer = true;
    pageDialogs.whileOpen = [&](const TFakeDialogs::Asked&) {
        s.reset(); // an account switch while the question is open
    };
    EXPECT_FALSE(cell->Confirm(nullptr, QStringLiteral("Sure?")));
    EXPECT_FALSE(cell);
    pageDialogs.whileOpen = nullptr;

    auto t = stack(a);
    EXPECT_TRUE(t->top()->listpage->cells.last()->Confirm(nullptr, QStringLiteral("Sure?")));
    EXPECT_EQ(pageDialogs.count(TFakeDialogs::Kind::OC), 2);
}

TEST_F(PageStackTest, HeaderMakesRoomForTheStatusIcon)
{
    TzarvoPageHeader h(kit(), nullptr, a);
    h.resize(400, 50);
    h.setStatusIcon(419);
    if (h.hasStatusImage()) {
        EXPECT_EQ(h.rightBox, h.statusIcon);
        // The title ends where the icon begins.
        EXPECT_LT(h.nameLabel->width(), h.width() - h.statusIcon->width() + 1);
        EXPECT_LE(h.nameLabel->geometry().right(), h.statusIcon->geometry().left());
    }
    h.HeaderClick(nullptr);
    h.StatusIconClick(nullptr);
    EXPECT_EQ(pageHost.headerClicks, 1);
    EXPECT_EQ(pageHost.statusIconClicks, 1);
}

TEST_F(PageStackTest, APushRightAfterASlideKeepsTheNextSlideRunning)
{
    // The page that slid out is freed a moment after its slide; a push in that moment makes the
    // page on top the next to go, and it must not be freed while it slides out.
    pageHost.shown = true;
    auto s = stack(a);
    s->show();
    s->PushPage(b, true);
    ASSERT_TRUE(testutil::waitUntil([&] { return !s->animating; }));
    s->PushPage(c, true); // at once, inside the moment
    QPointer<TzarvoPageController> sliding = s->pageToPop;
    ASSERT_TRUE(sliding);
    ASSERT_TRUE(testutil::waitUntil([&] { return !s->animating; }, 3000));
    EXPECT_EQ(s->top()->pc, c);
    s->PushPage(a, true);
    EXPECT_TRUE(s->animating); // the stack still takes pushes
    ASSERT_TRUE(testutil::waitUntil([&] { return !s->animating; }, 3000));
    EXPECT_EQ(s->top()->pc, a);
}

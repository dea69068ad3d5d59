// The list page: building its cells, routing pushed status to them, polls, visibility and the
// background picture.
#include "pages/basecell.h"
#include "pages/listpage.h"
#include "pages/pageframework.h"

#include "pages/pagestestkit.h"
#include "support/pointer.h"
#include "support/testutil.h"

#include <QScrollBar>
#include <QTest>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

using namespace pagestest;

namespace {

// Each test starts from an empty page node in a tree bound to the controller object. Tests add
// their child nodes before they construct a TzarvoListPage, since the cells they check exist as
// soon as the constructor returns; a change after that needs RebuildPage or iconsVisibilityUpdate.
class ListPageTest : public PageKitFixture {
protected:
    // Its nodes ask the controller object, as the trees it makes do.
    std::unique_ptr<Tree> tree;
    TzarvoPageComponent* page = nullptr;
    // Pages built while this member lives get recording cells for the switch, web and dimmer
    // kinds. The camera kind is left out, so the camera test brings its own makers.
    RecordingMakers makers {pageParts, {kSwitchCell, kWebCell, kDimmerCell}};

    void SetUp() override
    {
        PageKitFixture::SetUp();
        installPages();
        tree = std::make_unique<Tree>(&mivo->nodeBinding());
        page = tree->addPage(1, QStringLiteral("One"));
    }
    // Gives null for a cell that is not a RecordingCell, so use it only on cells of the kinds
    // replaced by the makers.
    static RecordingCell* rec(TzarvoBaseCell* c) { return dynamic_cast<RecordingCell*>(c); }
};

} // namespace

TEST_F(ListPageTest, StatusLinesReachOnlyTheCellsOfTheirGroupInArrivalOrder)
{
    Tree::addCell(page, "switch", "A", "1/1/1");
    Tree::addCell(page, "dimmer", "B", "1/1/2");
    Tree::addCell(page, "switch", "Elsewhere", "1/1/9");
    TzarvoListPage p(kit(), nullptr, page);
    // No top spacer in the classic design, so a cell's index equals the position of its node.
    ASSERT_EQ(p.cells.size(), 3);
    // One push with several lines, of which some must be dropped: the second has no value, "A" is
    // another kind of line, and id 12 belongs to no cell here. The third node's group, 1/1/9, is
    // not mentioned at all.
    pushStatus(QStringLiteral(
        "S 1/1/1 1.001 1\r\nS 1/1/1 1.001\r\nG 1/1/2 5.001 40\r\n"
        "S 1/1/2 16.000 \"two words\"\r\nS 1/1/2 16.000 two words\r\nA 7 0 x\r\nS 12 1.001 1\r\n"));
    EXPECT_EQ(rec(p.cells[0])->status, QStringList({"S:1/1/1=1/1.001"}));
    // The dimmer takes both G and S lines of its group. A quoted value arrives whole and without
    // its quotes; the unquoted one ends at the first space, so "two words" becomes "two".
    EXPECT_EQ(rec(p.cells[1])->status,
        QStringList({"G:1/1/2=40/5.001", "S:1/1/2=two words/16.000", "S:1/1/2=two/16.000"}));
    EXPECT_TRUE(rec(p.cells[2])->status.isEmpty());
}

TEST_F(ListPageTest, StatusLineReachesThePageNodeBeforeTheCells)
{
    TzarvoPageComponent* sw = Tree::addCell(page, "switch", "A", "1/1/1");
    // The value 2 ties a state to a condition: visibility follows id 44 and enabling follows id
    // 45, neither of which is the cell's own group 1/1/1.
    sw->setRawOptions(QStringLiteral("vis=2,viscid=44,en=2,encid=45"));
    sw->initVisEn();
    // Both conditions are given a known value of 1 before the page is built, so the cell starts
    // out enabled and the later changes can come only from the pushed lines.
    sw->setValue(QStringLiteral("1"), {}, kVisibleTag);
    sw->setValue(QStringLiteral("1"), {}, kEnableTag);
    TzarvoListPage p(kit(), nullptr, page);
    ASSERT_EQ(p.cells.size(), 1);
    EXPECT_TRUE(p.cells[0]->isEnabled);
    pushStatus(QStringLiteral("S 44 1.001 0\n"));
    EXPECT_EQ(sw->visibilityValue(), 0);
    // The cell takes its enable state from its node when the condition's line reaches it: the
    // node has it by then.
    pushStatus(QStringLiteral("S 45 1.001 0\n"));
    EXPECT_FALSE(p.cells[0]->isEnabled);
    pushStatus(QStringLiteral("S 45 1.001 1\n"));
    EXPECT_TRUE(p.cells[0]->isEnabled);
}

TEST_F(ListPageTest, CellsStopReceivingWithTheirPage)
{
    Tree::addCell(page, "switch", "A", "1/1/1");
    // Taken before a page exists, so that the count after the block can show whether all the
    // subscriptions made by the pages and their cells were given back.
    const std::size_t before = mivo->statusBus()->subscriberCount();
    {
        TzarvoListPage p(kit(), nullptr, page);
        EXPECT_GT(mivo->statusBus()->subscriberCount(), before);
        // A second page over the same node has cells of its own, and one pushed line must reach
        // the cells of both.
        TzarvoListPage other(kit(), nullptr, page);
        pushStatus(QStringLiteral("S 1/1/1 1.001 1\n"));
        EXPECT_EQ(rec(p.cells[0])->status.size(), 1);
        EXPECT_EQ(rec(other.cells[0])->status.size(), 1);
        p.RebuildPage(); // the old cells go, the new ones take the next line
        pushStatus(QStringLiteral("S 1/1/1 1.001 0\n"));
        // A single entry: the cell is a new one, so the value 1 recorded by its predecessor is not
        // in its list.
        EXPECT_EQ(rec(p.cells[0])->status, QStringList({"S:1/1/1=0/1.001"}));
    }
    EXPECT_EQ(mivo->statusBus()->subscriberCount(), before);
    // Both pages are freed by now. A subscription left behind would make this line call into a
    // freed cell.
    pushStatus(QStringLiteral("S 1/1/1 1.001 1\n"));
}

TEST_F(ListPageTest, ARebuildWhileRoutingStopsTheRouting)
{
    Tree::addCell(page, "switch", "A", "1/1/1");
    Tree::addCell(page, "switch", "B", "1/1/2");
    TzarvoListPage p(kit(), nullptr, page);
    // The first cell's status rebuilds the page: the old cells are gone, nothing reaches them.
    struct Rebuilder : RecordingCell {
        using RecordingCell::RecordingCell;
        TzarvoListPage* pg = nullptr;
        // RebuildPage frees the very cell this runs in, so nothing of the cell may be used after
        // the call.
        void processStatusString(const QString&, const QString&, const QString&) override
        {
            pg->RebuildPage();
        }
    };
    // The recording maker gives way first, so that the switch kind is left to the maker registered
    // below.
    pageParts.unregisterCell(kSwitchCell);
    TzarvoListPage* target = &p;
    pageParts.registerCell(kSwitchCell,
        [target](const TzarvoCellKit& k, QObject* o, TzarvoPageComponent* pc,
            bool) -> std::unique_ptr<TzarvoBaseCell> {
            auto c = std::make_unique<Rebuilder>(k, o, pc);
            c->pg = target;
            return c;
        });
    // The page still holds the recording cells from its construction; a maker registered later
    // takes effect when the cells are built again.
    p.RebuildPage();
    // Both lines come in one push, so the cell list is replaced while there is still a line left
    // to route.
    pushStatus(QStringLiteral("S 1/1/1 1.001 1\nS 1/1/2 1.001 1\n"));
    // One cell for each node: a rebuild in the middle of routing neither doubles the list nor
    // leaves it empty.
    EXPECT_EQ(p.cells.size(), 2);
}

TEST_F(ListPageTest, ACellThatFreesItsPageEndsTheRound)
{
    // The first cell a round reaches frees the page (as a tap that closes it would); the page
    // and its other cells are gone, so the round ends there.
    static int reached = 0;
    // Static, because the cells are made by a lambda without captures and reach() has no object to
    // ask.
    static TzarvoListPage* doomed = nullptr;
    struct Closer : TzarvoBaseCell {
        using TzarvoBaseCell::TzarvoBaseCell;
        // Static on purpose of lifetime: the delete frees the page and with it the calling cell,
        // so no member may be touched afterwards. The exchange clears the pointer before the
        // delete, so a wrongly continued round would raise the count without freeing the page
        // twice.
        static void reach()
        {
            ++reached;
            delete std::exchange(doomed, nullptr);
        }
        void processStatusString(const QString&, const QString&, const QString&) override { reach(); }
        void processGroupString(const QString&, const QString&, const QString&) override { reach(); }
        // Names the node's group for S lines and for G lines, so that both the "status" and the
        // "group" round find this cell.
        void statusIds(TStatusIds& ids) const override
        {
            ids.s << pagecomponent->statusGroup();
            ids.g << pagecomponent->statusGroup();
        }
        void RefreshValues() override { reach(); }
        void RefreshImages() override { reach(); }
        void willShow() override { reach(); }
        void willHide() override { reach(); }
        void didShow() override { reach(); }
        void HideWebsites() override { reach(); }
        void ShowWebsites() override { reach(); }
        void pauseDemoVideo() override { reach(); }
        void showDemoVideo() override { reach(); }
    };
    pageParts.unregisterCell(kSwitchCell);
    pageParts.registerCell(kSwitchCell,
        [](const TzarvoCellKit& k, QObject* o, TzarvoPageComponent* pc,
            bool) -> std::unique_ptr<TzarvoBaseCell> { return std::make_unique<Closer>(k, o, pc); });
    Tree::addCell(page, "switch", "A", "1/1/1");
    Tree::addCell(page, "switch", "B", "1/1/2");
    Tree::addCell(page, "switch", "C", "1/1/3");
    // Each entry starts one kind of round over the three cells. The two push rounds carry a second
    // line for 1/1/2, so going on after the first cell would show as a count above 1.
    const std::vector<std::pair<const char*, std::function<void(TzarvoListPage*)>>> rounds = {
        {"status",
            [this](TzarvoListPage*) { pushStatus(QStringLiteral("S 1/1/1 1.001 1\nS 1/1/2 1.001 1\n")); }},
        {"group",
            [this](TzarvoListPage*) { pushStatus(QStringLiteral("G 1/1/1 1.001 1\nG 1/1/2 1.001 1\n")); }},
        {"poll", [](TzarvoListPage* p) { p->RefreshValues(nullptr); }},
        {"images", [](TzarvoListPage* p) { p->RefreshImages(); }},
        {"willShow", [](TzarvoListPage* p) { p->willShow(); }},
        {"willHide", [](TzarvoListPage* p) { p->willHide(); }},
        {"didShow", [](TzarvoListPage* p) { p->didShow(); }},
        {"hideWebsites", [](TzarvoListPage* p) { p->HideWebsites(); }},
        {"showWebsites", [](TzarvoListPage* p) { p->ShowWebsites(); }},
        {"pauseDemoVideo", [](TzarvoListPage* p) { p->pauseDemoVideo(); }},
        {"showDemoVideo", [](TzarvoListPage* p) { p->showDemoVideo(); }},
    };
    // A page freed while shown tells the controller nothing.
    con->deviceFirmware = 2005002;
    for (const auto& [name, round] : rounds) {
        SCOPED_TRACE(name);
        // A plain new, because a cell deletes the page during the round; an owning pointer or a
        // local object would free it a second time.
        auto* p = new TzarvoListPage(kit(), nullptr, page);
        ASSERT_EQ(p->cells.size(), 3);
        reached = 0;
        doomed = p;
        round(p);
        // Exactly one: 0 would mean the round never got to a cell, 2 or 3 that it went on through
        // cells already freed.
        EXPECT_EQ(reached, 1);
        EXPECT_EQ(doomed, nullptr);
        for (const SentRequest& s : con->sent)
            EXPECT_NE(s.req->postcom, QStringLiteral("/iphone/pageopen"));
        // Frees the page when a round reached no cell. After a round that worked the pointer is
        // null and this does nothing.
        delete std::exchange(doomed, nullptr);
    }
}

TEST_F(ListPageTest, EmptyStartupPageHasExactlyOneCellFromThePageNode)
{
    DesignScope d1(design, 1);
    TzarvoPageComponent empty;
    empty.setComponentType(QStringLiteral("emptystartup"));
    // The node has no children and no tree around it; the page makes its cell from the node
    // itself, and in design one it still puts no spacer above it.
    TzarvoListPage p(kit(), nullptr, &empty);
    ASSERT_EQ(p.cells.size(), 1);
    EXPECT_EQ(p.cells[0]->pagecomponent, &empty);
    EXPECT_FALSE(p.cells[0]->isTopSpacer);
    EXPECT_EQ(CellClassName(p.cells[0]->factoryEntry.cls), "TzarvoEmptyStartCell");
}

TEST_F(ListPageTest, APageNodeOfAKindThatFillsItsPageIsItsOneCell)
{
    TzarvoCellKind welcome;
    welcome.types = {QStringLiteral("welcome")};
    welcome.recipe = TitledCell(kPlainCell);
    welcome.fillsPage = true;
    ASSERT_TRUE(pageParts.kinds.add(welcome));
    // The program's start kind comes first among those that fill their page.
    EXPECT_EQ(pageParts.kinds.pageFillingType(), "emptystartup");
    // Both passes use the same children and the same title. With "welcome" the node becomes the
    // cell and the switch below it is ignored; with "page" the switch is the cell and the node's
    // title is not shown.
    for (const bool fills : {true, false}) {
        TzarvoPageComponent node;
        node.setComponentType(fills ? QStringLiteral("welcome") : QStringLiteral("page"));
        node.setName(QStringLiteral("Hello"));
        node.addChild({QStringLiteral("section")});
        Tree::addCell(&node, "switch", "A");
        TzarvoListPage p(kit(), nullptr, &node);
        ASSERT_EQ(p.cells.size(), 1) << fills;
        EXPECT_EQ(p.cells[0]->leftLabel->text(), fills ? "Hello" : "A");
        EXPECT_EQ(p.cells[0]->pagecomponent == &node, fills);
    }
}

TEST_F(ListPageTest, TopSpacerLeadsInDesignOneOnly)
{
    Tree::addCell(page, "switch", "A");
    {
        TzarvoListPage classic(kit(), nullptr, page);
        ASSERT_EQ(classic.cells.size(), 1);
        EXPECT_EQ(classic.cells[0]->leftLabel->text(), "A");
    }
    DesignScope d1(design, 1);
    // Set before the page is built, as the spacer's height is checked without any later rescaling.
    mivo->editAppSettings().GSF = 1.5f;
    TzarvoListPage p(kit(), nullptr, page);
    ASSERT_EQ(p.cells.size(), 2);
    EXPECT_TRUE(p.cells[0]->isTopSpacer);
    EXPECT_EQ(p.cells[0]->height(), 30);
    EXPECT_EQ(p.cells[0]->spColor(), 0x88888888u); // the spacer gets no separator colour
    // The colour set on the page is handed on to its ordinary cells, here the switch behind the
    // spacer.
    p.SetspColor(0xff010203);
    EXPECT_EQ(p.cells[1]->spColor(), 0xff010203u);
}

TEST_F(ListPageTest, HeaderAfterAGroupWithShadowKnowsIt)
{
    DesignScope d1(design, 1);
    Tree::addCell(page, "switch", "First");
    Tree::addCell(page, "url", "Web");
    Tree::addCell(page, "groupheader", "Next");
    TzarvoListPage p(kit(), nullptr, page);
    // Four cells from three nodes: index 0 is the spacer of design one, then the switch, the web
    // cell and the header at index 3.
    ASSERT_EQ(p.cells.size(), 4);
    EXPECT_FALSE(p.cells[1]->prevHasShadow);
    EXPECT_TRUE(p.cells[3]->isHeader);
    EXPECT_TRUE(p.cells[3]->prevHasShadow);
    // The header shows its name in capitals, though the node holds "Next".
    EXPECT_EQ(p.cells[3]->leftLabel->text(), "NEXT");
}

TEST_F(ListPageTest, PollReadsThePageNodeAndEveryCell)
{
    Tree::addCell(page, "switch", "A", "1/1/1");
    Tree::addCell(page, "switch", "B", "1/1/2");
    TzarvoListPage p(kit(), nullptr, page);
    // From here until doMultiRequest() reads are gathered, which lets the test count them.
    mivo->initMultiRequest();
    p.RefreshValues(nullptr);
    // Two switches with a group each give two reads. The recording cells add none; they only count
    // that they were polled.
    EXPECT_EQ(mivo->gatheredReads().size(), 2u); // the switch nodes' own reads
    for (TzarvoBaseCell* c : p.cells)
        EXPECT_EQ(rec(c)->polls, 1);
    // Closes the gathering opened above, so it does not stay open past the test.
    mivo->doMultiRequest();
}

TEST_F(ListPageTest, HiddenNodesLeaveNoGap)
{
    Tree::addCell(page, "switch", "A");
    TzarvoPageComponent* b = Tree::addCell(page, "switch", "B");
    Tree::addCell(page, "switch", "C");
    TzarvoListPage p(kit(), nullptr, page);
    p.resize(320, 480);
    b->setRawOptions(QStringLiteral("vis=0"));
    // Turns the raw "vis=0" into the node's state; the page looks at that state on the next
    // update.
    b->initVisEn();
    p.iconsVisibilityUpdate();
    // The hidden cell stays in the list, so indexes do not shift: C is still cells[2] and moves up
    // to the place right below A.
    EXPECT_TRUE(p.cells[1]->isHidden());
    EXPECT_EQ(p.cells[0]->y(), 0);
    EXPECT_EQ(p.cells[2]->y(), p.cells[0]->height());
    EXPECT_EQ(p.cells[2]->width(), p.viewport()->width());
}

TEST_F(ListPageTest, BackgroundPictureOnlyInTheClassicDesignAndFittedByAnUnknownMode)
{
    QImage pic(40, 20, QImage::Format_ARGB32);
    pic.fill(Qt::red);
    {
        TzarvoListPage p(kit(), nullptr, page);
        p.setBGimage(pic, 2);
        EXPECT_FALSE(p.BGbitmap.isNull());
        EXPECT_EQ(p.BGimage->mode(), TImageMode::Stretch);
        p.setBGimage(pic, 4);
        EXPECT_EQ(p.BGimage->mode(), TImageMode::Tile);
        // Mode 0 stands for a value without a mapping of its own, which falls back to Fit; 2 and 4
        // give Stretch and Tile.
        p.setBGimage(pic, 0);
        EXPECT_EQ(p.BGimage->mode(), TImageMode::Fit);
    }
    DesignScope d1(design, 1);
    TzarvoListPage p(kit(), nullptr, page);
    // The same call that took effect above leaves both the kept bitmap and the shown one empty in
    // design one.
    p.setBGimage(pic, 2);
    EXPECT_TRUE(p.BGbitmap.isNull());
    EXPECT_TRUE(p.BGimage->bitmap().isNull());
}

TEST_F(ListPageTest, NoticesReachEveryCellAndFreedCellsLeaveTheSenders)
{
    Tree::addCell(page, "switch", "A", "1/1/1");
    // Held by a pointer so that the page can be freed in mid-test, while the request is still out.
    auto p = std::make_unique<TzarvoListPage>(kit(), nullptr, page);
    p->willShow();
    p->HideWebsites();
    EXPECT_EQ(rec(p->cells[0])->shows, 1);
    EXPECT_EQ(rec(p->cells[0])->webHides, 1);
    // A read outstanding for the cell is dropped when the page goes.
    mivo->getValueForGroup(QStringLiteral("1/1/1"), p->cells[0], 0);
    ASSERT_TRUE(last());
    TzarvoRequest* r = last();
    p.reset();
    // The request outlives the page and is not removed; it merely loses its sender, so a late
    // answer has no freed cell to go to.
    EXPECT_EQ(r->sender, nullptr);
}

TEST_F(ListPageTest, OnlyCamerasReconnectOnEveryPoll)
{
    // Adds recording camera cells for this test; the fixture's makers go on serving the switch.
    RecordingMakers cameras {pageParts, {kCameraCell}};
    Tree::addCell(page, "camera", "Door");
    Tree::addCell(page, "switch", "Light");
    TzarvoListPage p(kit(), nullptr, page);
    ASSERT_EQ(p.cells.size(), 2);
    const auto connects = [&](int i) { return rec(p.cells[i])->calls.count(QStringLiteral("connect")); };
    // Cells may have connected while they were built, so the polls are measured against these
    // counts: two polls add 2 for the camera and 0 for the switch.
    const int camera = connects(0), light = connects(1);
    p.RefreshValues(nullptr);
    p.RefreshValues(nullptr);
    EXPECT_EQ(connects(0), camera + 2);
    EXPECT_EQ(connects(1), light);
}

namespace {

// A shown list of 30 switch cells, each counting the taps it accepts.
struct TappableList {
    std::unique_ptr<TzarvoListPage> page;
    int taps = 0;

    TappableList(const TzarvoPageKit& kit, TzarvoPageComponent* node)
    {
        for (int i = 0; i < 30; ++i)
            Tree::addCell(node, "switch", QStringLiteral("Lamp %1").arg(i));
        page = std::make_unique<TzarvoListPage>(kit, nullptr, node);
        // Replaces the check of every cell with a counter. The lambda holds the address of this
        // object, so a TappableList must not be copied or moved while its page lives.
        for (TzarvoBaseCell* c : page->cells)
            c->onClickCheck = [this] {
                ++taps;
                return true;
            };
        page->resize(320, 300);
        // The list must really be on screen, since the start-up that sets dodi is waited for
        // below.
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        // Past the start-up scroll mark and the guard it sets.
        EXPECT_TRUE(
            testutil::waitUntil([this] { return page->dodi && !page->kit.scrollGuard.scrolledRecently(); }));
    }
    int value() const { return page->verticalScrollBar()->value(); }
    // The point is in page coordinates and depends on the scroll position, so ask again after the
    // list has moved.
    QPoint centreOf(int cell) const
    {
        TzarvoBaseCell* c = page->cells[cell];
        return c->mapTo(page.get(), c->rect().center());
    }
};

} // namespace

TEST_F(ListPageTest, FingerDragScrollsTheListWithoutTappingACell)
{
    TappableList list(kit(), page);
    // More than two views high, so there is over one view height left to scroll and the expected
    // 100 is not cut off at the end.
    ASSERT_GT(list.page->content()->height(), 2 * list.page->viewport()->height());
    const QPoint p = list.centreOf(1);
    pointer::press(list.page.get(), p);
    for (int dy : {20, 60, 120})
        pointer::move(list.page.get(), p - QPoint(0, dy));
    pointer::release(list.page.get(), p - QPoint(0, 120));
    // The finger goes up by 120 and the list by 100: the first 20 go into starting the drag, and
    // the moves to 60 and 120 then scroll 40 and 60.
    EXPECT_EQ(list.value(), 100);
    EXPECT_EQ(list.taps, 0);
    // The guard follows the drag: a tap right after it is refused like one after a wheel scroll.
    EXPECT_TRUE(kit().scrollGuard.scrolledRecently());
    const QPoint q = list.centreOf(4);
    pointer::press(list.page.get(), q);
    pointer::release(list.page.get(), q);
    EXPECT_EQ(list.taps, 0);
    // Once the guard has run out, the same press and release at the same point is accepted, which
    // shows that the guard alone refused it before.
    ASSERT_TRUE(testutil::waitUntil([this] { return !kit().scrollGuard.scrolledRecently(); }));
    pointer::press(list.page.get(), q);
    pointer::release(list.page.get(), q);
    EXPECT_EQ(list.taps, 1);
}

TEST_F(ListPageTest, ListKeepsItsPlaceWhenTheViewChangesHeight)
{
    TappableList list(kit(), page);
    list.page->verticalScrollBar()->setValue(150);
    // A menu bar shown above the page, then taken away, then a window resized taller.
    for (int h : {276, 300, 420}) {
        list.page->resize(320, h);
        EXPECT_EQ(list.value(), 150) << h;
    }
    // Tall enough for the whole list: nothing left to scroll.
    list.page->resize(320, list.page->content()->height() + 500);
    // With the view higher than the content the scroll range is empty, so the bar can hold nothing
    // but 0.
    EXPECT_EQ(list.value(), 0);
}

TEST_F(ListPageTest, RebuiltPageReturnsToItsScrollPlaceAfterStartingUp)
{
    for (int i = 0; i < 30; ++i)
        Tree::addCell(page, "switch", QStringLiteral("Lamp %1").arg(i));
    TzarvoListPage p(kit(), nullptr, page);
    p.resize(320, 300);
    p.show();
    p.setScrollPlace(240);
    // The wanted place is reported at once, even though the start-up has yet to run and will move
    // the list.
    EXPECT_EQ(p.scrollPlace(), 240);
    // The start-up goes to the top first, then back to the place.
    ASSERT_TRUE(testutil::waitUntil([&p] { return p.dodi; }));
    EXPECT_EQ(p.verticalScrollBar()->value(), 240);
    EXPECT_EQ(p.scrollPlace(), 240);
}

// In a group where some navigation rows have an icon, the others' titles start where theirs do;
// a group without icons keeps its titles at the edge, and other rows are not moved.
TEST_F(ListPageTest, NavigationTitlesLineUpWithThoseOfRowsWithAnIcon)
{
    // Page 2 gives the navigation rows an existing page to lead to.
    tree->addPage(2, QStringLiteral("Two"));
    Tree::addCell(page, "groupheader", "Rooms");
    Tree::addCell(page, "subpage", "Garden", {}, {}, "2");
    Tree::addCell(page, "subpage", "Cameras", {}, QStringLiteral("Image=IM221"), "2");
    Tree::addCell(page, "switch", "Lamp", "1/1/1");
    Tree::addCell(page, "groupheader", "More");
    Tree::addCell(page, "subpage", "Kitchen", {}, {}, "2");
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        design.setDesign(type, 1, false, nullptr);
        TzarvoListPage list(kit(), nullptr, page);
        list.resize(400, 600);
        std::vector<TzarvoBaseCell*> rows;
        // Leaves out the headers and the spacer of design one, so both designs give the same four
        // rows: Garden, Cameras, Lamp, Kitchen.
        for (TzarvoBaseCell* c : list.cells)
            if (c->pagecomponent && !c->isTopSpacer && !c->isHeader)
                rows.push_back(c);
        ASSERT_EQ(rows.size(), 4u);
        const auto titleX = [](TzarvoBaseCell* c) { return c->leftLabel->geometry().left(); };
        ASSERT_TRUE(rows[1]->leftBox);
        EXPECT_EQ(titleX(rows[0]), titleX(rows[1]));
        // Kitchen stands under the second header, where no row has an icon, so its title stays at
        // the edge while Garden's is moved in.
        EXPECT_GT(titleX(rows[0]), titleX(rows[3]));
        EXPECT_EQ(rows[2]->titleIndent, 0); // not a navigation row
        EXPECT_EQ(rows[3]->titleIndent, 0); // a group without icons
    }
    design.setDesign(0, 0, false, nullptr);
}

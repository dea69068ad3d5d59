// The cell base class on widgets: the look without a node, the tap rules, the enable state, the
// flashes and the questions asked through the page.
#include "base/clock.h"
#include "base/delayedtask.h"
#include "pages/basecell.h"
#include "pages/design.h"
#include "pages/listpage.h"
#include "pages/pagecell.h"

#include "pages/pagestestkit.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

using namespace pagestest;

namespace {

class BaseCellTest : public PageKitFixture {
protected:
    // The scroll guard and the pause before a flash turns back are the program's clock; the
    // fades themselves are animations.
    TManualClockScope clock;
    int activity = 0;
    void SetUp() override
    {
        PageKitFixture::SetUp();
        mivo->onUserAction = [this] { ++activity; };
    }
    std::unique_ptr<TzarvoPageComponent> node(const char* type = "switch")
    {
        auto n = std::make_unique<TzarvoPageComponent>();
        n->setComponentType(QString::fromLatin1(type));
        n->setName(QStringLiteral("Lamp"));
        return n;
    }
    // Past the scroll guard (a page set up on the way scrolls it).
    void waitGuard()
    {
        for (int i = 0; i < 20 && kit().scrollGuard.scrolledRecently(); ++i)
            clock.advance(100);
        ASSERT_FALSE(kit().scrollGuard.scrolledRecently());
    }
};

} // namespace

TEST_F(BaseCellTest, WithoutNodeAlwaysClassicAtScaleOne)
{
    DesignScope d1(design, 1);
    mivo->editAppSettings().GSF = 1.5f;
    TzarvoBaseCell cell(kit(), nullptr, nullptr);
    EXPECT_TRUE(cell.forceClassic);
    EXPECT_FALSE(cell.DesignOne());
    EXPECT_DOUBLE_EQ(cell.SF, 1.0);
    EXPECT_EQ(cell.FS, theme.cellFont());
    EXPECT_EQ(cell.height(), 50);
    EXPECT_FALSE(cell.bgdesign);
    // No flash and no enable condition without a node.
    cell.DoAnimation(1);
    EXPECT_EQ(cell.flashPhase(), TzarvoBaseCell::FlashPhase::None);

    auto n = node();
    TzarvoBaseCell withNode(kit(), nullptr, n.get());
    EXPECT_TRUE(withNode.DesignOne());
    EXPECT_DOUBLE_EQ(withNode.SF, 1.5);
    EXPECT_EQ(withNode.height(), 120);
    EXPECT_TRUE(withNode.bgdesign);
}

TEST_F(BaseCellTest, TapWithinScrollGuardDoesNothing)
{
    waitGuard();
    auto n = node();
    TzarvoBaseCell cell(kit(), nullptr, n.get());
    kit().scrollGuard.mark();
    cell.SelectCell(nullptr);
    EXPECT_EQ(activity, 0);
    EXPECT_EQ(cell.flashPhase(), TzarvoBaseCell::FlashPhase::None);
    waitGuard();
    cell.SelectCell(nullptr);
    EXPECT_EQ(activity, 2); // the cell's activity and the controller's
    EXPECT_EQ(cell.flashPhase(), TzarvoBaseCell::FlashPhase::ClassicOn);
}

TEST_F(BaseCellTest, VetoStopsFlashButActivityWasReported)
{
    waitGuard();
    auto n = node();
    TzarvoBaseCell cell(kit(), nullptr, n.get());
    int asked = 0;
    cell.onClickCheck = [&] {
        ++asked;
        return false;
    };
    cell.SelectCell(nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(activity, 1);
    EXPECT_EQ(cell.flashPhase(), TzarvoBaseCell::FlashPhase::None);
}

TEST_F(BaseCellTest, DisabledCellIgnoresTapsAndDimsTitle)
{
    waitGuard();
    auto n = node();
    TzarvoBaseCell cell(kit(), nullptr, n.get());
    cell.setFGColor(0xff112233);
    EXPECT_EQ(cell.leftLabel->fontColor(), 0xff112233u);
    cell.setEnabled(false);
    EXPECT_EQ(cell.leftLabel->fontColor(), 0x7f112233u);
    cell.SelectCell(nullptr);
    EXPECT_EQ(activity, 0);
    cell.setEnabled(true);
    EXPECT_EQ(cell.leftLabel->fontColor(), 0xff112233u);

    // A cell whose foreground colour was never set keeps its title colour.
    TzarvoBaseCell plain(kit(), nullptr, n.get());
    const TAlphaColor before = plain.leftLabel->fontColor();
    plain.setEnabled(false);
    EXPECT_EQ(plain.leftLabel->fontColor(), before);
}

TEST_F(BaseCellTest, EnableConditionFollowsItsStatusLine)
{
    auto n = node();
    n->setRawOptions(QStringLiteral("en=2,encid=77"));
    n->initVisEn();
    n->setValue(QStringLiteral("1"), {}, kEnableTag);
    TzarvoBaseCell cell(kit(), nullptr, n.get());
    EXPECT_TRUE(cell.isEnabled);
    n->setValue(QStringLiteral("0"), {}, kEnableTag);
    cell.processStatusString(QStringLiteral("78"), QStringLiteral("0"), QStringLiteral("1.001"));
    EXPECT_TRUE(cell.isEnabled);
    cell.processStatusString(QStringLiteral("77"), QStringLiteral("0"), QStringLiteral("1.001"));
    EXPECT_FALSE(cell.isEnabled);
    EXPECT_TRUE(cell.doNotSelectCell);
}

TEST_F(BaseCellTest, ForegroundColourAppliesOptionsAgain)
{
    auto n = node();
    RecordingCell cell(kit(), nullptr, n.get());
    cell.setExtra(QStringLiteral("Inv"));
    cell.calls.clear();
    cell.setFGColor(0xff000000);
    EXPECT_EQ(cell.calls, QStringList {"extra:Inv"});
}

TEST_F(BaseCellTest, ClassicHeaderInvertsUnlessTheRawOptionsSayNot)
{
    auto n = node("groupheader");
    TzarvoBaseCell header(kit(), nullptr, n.get(), true);
    header.setExtra(QString());
    EXPECT_TRUE(header.isHeader);
    EXPECT_TRUE(header.headerinvers);
    EXPECT_EQ(header.height(), 35);
    header.setFGColor(0xff00ff00);
    EXPECT_EQ(header.BGfill->fill(), 0xff00ff00u); // a coloured bar
    n->setRawOptions(QStringLiteral("x=1,colorinvert=0"));
    header.setExtra(QString());
    EXPECT_FALSE(header.headerinvers);
}

TEST_F(BaseCellTest, DesignOneHeaderHeightAfterShadow)
{
    DesignScope d1(design, 1);
    auto n = node("groupheader");
    TzarvoBaseCell header(kit(), nullptr, n.get(), true);
    header.doLayout(nullptr);
    EXPECT_EQ(header.height(), 40);
    header.prevHasShadow = true;
    header.doLayout(nullptr);
    EXPECT_EQ(header.height(), 34);
    EXPECT_FALSE(header.BGfill); // removed: a header takes no taps
}

TEST_F(BaseCellTest, ClassicFlashGoesBackToTransparent)
{
    waitGuard();
    auto n = node();
    TzarvoBaseCell cell(kit(), nullptr, n.get());
    cell.DoAnimation(2);
    EXPECT_EQ(cell.flashPhase(), TzarvoBaseCell::FlashPhase::ClassicOn);
    ASSERT_TRUE(testutil::waitUntil([&] { return cell.flashPhase() == TzarvoBaseCell::FlashPhase::None; }));
    EXPECT_EQ(cell.BGfill->fill() >> 24, 0u);
}

TEST_F(BaseCellTest, DesignOneFlashTurnsBackOrStays)
{
    DesignScope d1(design, 1);
    auto n = node();
    TzarvoBaseCell cell(kit(), nullptr, n.get());
    ASSERT_TRUE(cell.bgdesign);
    cell.rightLabel->setText(QStringLiteral("21"));
    const TAlphaColor card = theme.cardColor(), select = theme.selectColor();
    ASSERT_NE(card, select);

    cell.DoAnimation(1);
    EXPECT_EQ(cell.flashPhase(), TzarvoBaseCell::FlashPhase::Forward);
    ASSERT_TRUE(testutil::waitUntil([&] { return cell.flashPhase() == TzarvoBaseCell::FlashPhase::None; }));
    EXPECT_EQ(cell.bgdesign->fill, select);
    EXPECT_EQ(cell.leftLabel->fontColor(), theme.selectedTextColor());
    // Kind 1 turns back by itself, 700 ms after the fade.
    clock.advance(699);
    EXPECT_EQ(cell.flashPhase(), TzarvoBaseCell::FlashPhase::None);
    clock.advance(1);
    EXPECT_EQ(cell.flashPhase(), TzarvoBaseCell::FlashPhase::Reverse);
    ASSERT_TRUE(testutil::waitUntil([&] { return cell.flashPhase() == TzarvoBaseCell::FlashPhase::None; }));
    EXPECT_EQ(cell.bgdesign->fill, card);
    EXPECT_EQ(cell.leftLabel->fontColor(), theme.textColor());

    // Kind 3 stays highlighted until a kind 4 runs.
    cell.DoAnimation(3);
    ASSERT_TRUE(testutil::waitUntil([&] { return cell.flashPhase() == TzarvoBaseCell::FlashPhase::None; }));
    clock.advance(60'000);
    EXPECT_EQ(cell.flashPhase(), TzarvoBaseCell::FlashPhase::None);
    EXPECT_EQ(cell.bgdesign->fill, select);
    cell.DoAnimation(4);
    ASSERT_TRUE(testutil::waitUntil([&] { return cell.flashPhase() == TzarvoBaseCell::FlashPhase::None; }));
    EXPECT_EQ(cell.bgdesign->fill, card);
}

TEST_F(BaseCellTest, DesignOneFlashTurnsBackAfterAPageOpensInAnotherFrame)
{
    DesignScope d1(design, 1);
    auto n = node();
    TzarvoBaseCell cell(kit(), nullptr, n.get());
    ASSERT_TRUE(cell.bgdesign);
    cell.DoAnimation(1);
    ASSERT_TRUE(testutil::waitUntil([&] { return cell.flashPhase() == TzarvoBaseCell::FlashPhase::None; }));
    ASSERT_EQ(cell.bgdesign->fill, theme.selectColor());
    // Opening a page in another frame cancels every cancelable delayed task; the tapped cell
    // stayed highlighted for good.
    CancelAllDelayed();
    clock.advance(700);
    EXPECT_EQ(cell.flashPhase(), TzarvoBaseCell::FlashPhase::Reverse);
    ASSERT_TRUE(testutil::waitUntil([&] { return cell.flashPhase() == TzarvoBaseCell::FlashPhase::None; }));
    EXPECT_EQ(cell.bgdesign->fill, theme.cardColor());
}

TEST_F(BaseCellTest, FlashOfAFreedCellNeverRuns)
{
    DesignScope d1(design, 1);
    auto n = node();
    auto cell = std::make_unique<TzarvoBaseCell>(kit(), nullptr, n.get());
    QPointer<TzarvoBaseCell> guard(cell.get());
    cell->DoAnimation(1);
    ASSERT_TRUE(testutil::waitUntil([&] { return cell->flashPhase() == TzarvoBaseCell::FlashPhase::None; }));
    const int pending = ActiveDelayedCount(); // the delayed reverse among them
    cell.reset();
    EXPECT_EQ(ActiveDelayedCount(), pending - 1);
    clock.advance(900);
    EXPECT_FALSE(guard);
}

TEST_F(BaseCellTest, ConfirmNeedsAPageThatCanAsk)
{
    auto n = node();
    TzarvoBaseCell orphan(kit(), nullptr, n.get());
    pageDialogs.answer = true;
    EXPECT_FALSE(orphan.Confirm(nullptr, QStringLiteral("Sure?"))); // no page owner

    Tree t;
    TzarvoPageComponent* p = t.addPage(1, QStringLiteral("One"));
    Tree::addCell(p, QStringLiteral("switch"), QStringLiteral("A"));
    // A page without a controller has nobody to ask.
    TzarvoListPage page(kit(), nullptr, p);
    ASSERT_EQ(page.cells.size(), 1);
    EXPECT_FALSE(page.cells[0]->Confirm(nullptr, QStringLiteral("Sure?")));
    EXPECT_EQ(pageDialogs.count(), 0);
}

TEST_F(BaseCellTest, IconReplacedOnTheOtherSideLeavesNoStaleBox)
{
    auto n = node();
    TzarvoBaseCell cell(kit(), nullptr, n.get());
    cell.resize(300, cell.height());
    cell.setIcon(true, 1, 0, false);
    EXPECT_TRUE(cell.leftBox == cell.iconim.get());
    cell.setIcon(false, 2, 0, false);
    EXPECT_FALSE(cell.leftBox);
    EXPECT_TRUE(cell.rightBox == cell.iconim.get());
    // The title makes room for the icon at the right.
    EXPECT_LE(cell.leftLabel->geometry().right(), cell.rightBox.geometry().left());
}

TEST_F(BaseCellTest, NavigationCellOpensEvenWithinScrollGuardButNotWhenDisabled)
{
    Tree t;
    TzarvoPageComponent* one = t.addPage(1, QStringLiteral("One"));
    t.addPage(2, QStringLiteral("Two"));
    Tree::addCell(
        one, QStringLiteral("subpage"), QStringLiteral("Go"), QString(), QString(), QStringLiteral("2"));

    // A page that records where its cells want to go.
    struct Page : TzarvoListPage {
        using TzarvoListPage::TzarvoListPage;
        QList<TzarvoPageComponent*> asked;
        void GotoPage(TzarvoPageComponent* pc) override { asked << pc; }
    } page(kit(), nullptr, one);
    ASSERT_EQ(page.cells.size(), 1);
    auto* nav = qobject_cast<TzarvoPageCell*>(page.cells[0]);
    ASSERT_TRUE(nav);
    kit().scrollGuard.mark();
    nav->SelectCell(nullptr);
    EXPECT_EQ(page.asked.size(), 1);
    EXPECT_EQ(nav->flashPhase(), TzarvoBaseCell::FlashPhase::None); // no flash within the guard
    nav->setEnabled(false);
    nav->SelectCell(nullptr);
    EXPECT_EQ(page.asked.size(), 1);
}

// A row laid out while it is still narrow (as a frame's first layout can be) gives its boxes
// less room for that moment only: once wide, the classic indicator and a left icon are their
// own size again.
TEST_F(BaseCellTest, BoxesGetTheirSizeBackWhenTheRowWidens)
{
    design.setDesign(0, 0, false, nullptr);
    auto n = node("subpage");
    TzarvoPageCell nav(kit(), nullptr, n.get());
    nav.setIcon(true, 1, 0, false);
    const QSize indicator = nav.rightImage->geometry().size();
    const QSize icon = nav.iconim->geometry().size();
    ASSERT_GT(indicator.width(), 0);
    nav.resize(70, nav.height());
    nav.doLayout(nullptr);
    ASSERT_LT(nav.rightImage->geometry().width(), indicator.width());
    nav.resize(340, nav.height());
    nav.doLayout(nullptr);
    EXPECT_EQ(nav.rightImage->geometry().size(), indicator);
    EXPECT_EQ(nav.iconim->geometry().size(), icon);
    // The indicator keeps its place at the right edge, its margins outside it.
    EXPECT_EQ(nav.rightImage->geometry().right(), 340 - 15 - 1);
}

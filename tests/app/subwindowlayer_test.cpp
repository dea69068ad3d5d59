/*
 * Runs the layer that shows boxes borrowed from other windows inside one centred panel, with a
 * dialog layer beside it in the same window. Each test opens boxes through popupWindow or
 * popupWindow2 and closes them with ClosePopupWindow, a background click or by freeing them.
 * Opening over a hosted box either stacks it or gives it back. Closing hosts the stacked one
 * again, or hides the layer when none is left. The checks follow each box's parent, since it
 * changes while the box is on loan.
 */
#include "app/dialoglayer.h"
#include "app/subwindowlayer.h"
#include "base/languages.h"
#include "pages/dragscroll.h"
#include "pages/scrollboxfix.h"

#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A window 886 x 800 with both layers; boxes come from windows of their own.
class SubWindows : public ::testing::Test {
protected:
    // The dialog layer is made after the sub-window layer and then handed to it, as its
    // constructor needs no sub-window layer. The window must be exposed before a test sends clicks
    // or checks visibility.
    void SetUp() override
    {
        window.resize(886, 800);
        layer = new TSubWindowLayer(theme, &window);
        layer->setGeometry(0, 0, 886, 800);
        dialogs = new TDialogLayer(words, theme, &window);
        dialogs->setGeometry(0, 0, 886, 800);
        layer->dialogLayer = dialogs;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The home becomes the parent, and that is where the box returns on closing. With a null home
    // nothing owns the box once it is closed, so the test must delete it.
    TScrollBoxFix* box(QWidget* home, double w, double h)
    {
        auto* b = new TScrollBoxFix(home);
        b->preferedWidth = w;
        b->preferedHeight = h;
        return b;
    }

    // The point (2, 2) is background only while the panel leaves the corner free: a 300 x 200 box
    // starts at (293, 300).
    void clickBackground() { QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(2, 2)); }

    const TzarvoLanguages words;
    const TzarvoTheme theme;
    // Members are destroyed in reverse order, so the two home windows go before the window with
    // the layers, and the words and theme outlive both layers.
    QWidget window;
    QWidget settingsWindow, popupWindow;
    TSubWindowLayer* layer = nullptr;
    TDialogLayer* dialogs = nullptr;
};

} // namespace

TEST_F(SubWindows, HostsABoxCentredAtItsPreferredSize)
{
    auto* b = box(&settingsWindow, 400, 500);
    layer->popupWindow(b);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->windowpopupitem(), b);
    EXPECT_EQ(b->parentWidget(), layer->panel());
    // Centring halves what is left over: (886 - 400) / 2 = 243 and (800 - 500) / 2 = 150.
    EXPECT_EQ(layer->panel()->geometry(), QRect(243, 150, 400, 500));
    EXPECT_EQ(b->geometry(), QRect(0, 0, 400, 500));
    EXPECT_FALSE(b->showScrollBars());
    EXPECT_EQ(layer->panel()->styleName(), "panelwindowstyle");
    EXPECT_EQ(layer->styleName(), "panelpopupbgstyle");
    layer->ClosePopupWindow();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(layer->windowpopupitem(), nullptr);
    // The box goes back to its own window.
    EXPECT_EQ(b->parentWidget(), &settingsWindow);
    EXPECT_FALSE(b->isVisible());
}

TEST_F(SubWindows, TooLargeBoxIsClampedAndScrollsByDrag)
{
    auto* b = box(&settingsWindow, 1000, 900);
    // The first flag selects the panel style, true giving panelwindowstyle. The second lets a
    // background click close the box. The third gives back the boxes already open instead of
    // stacking them.
    layer->popupWindow2(b, false, false, true);
    EXPECT_EQ(layer->panel()->geometry(), QRect(0, 0, 886, 800));
    // No desktop scroll bars: content that must scroll moves by drag.
    EXPECT_FALSE(b->showScrollBars());
    EXPECT_NE(TDragScroll::of(b), nullptr);
    EXPECT_EQ(layer->panel()->styleName(), "panelstylenb");
    // The window grows: the box gets its preferred size again, without scroll bars.
    layer->setGeometry(0, 0, 1200, 1000);
    layer->relayout();
    // The preferred size survived the clamping: (1200 - 1000) / 2 = 100 and (1000 - 900) / 2 = 50.
    EXPECT_EQ(layer->panel()->geometry(), QRect(100, 50, 1000, 900));
    EXPECT_FALSE(b->showScrollBars());
}

TEST_F(SubWindows, StackedSubWindowComesBackAtItsPreferredSize)
{
    auto* lower = box(&settingsWindow, 400, 500);
    auto* upper = box(&popupWindow, 300, 200);
    layer->popupWindow2(lower, true, false, true);
    layer->popupWindow2(upper, false, true, false);
    EXPECT_EQ(layer->popupwindowcount(), 1);
    EXPECT_FALSE(lower->isVisible());
    // A stacked box is hidden but stays a child of the panel; it returns to its own window only
    // when it is closed.
    EXPECT_EQ(lower->parentWidget(), layer->panel());
    EXPECT_EQ(layer->panel()->geometry(), QRect(293, 300, 300, 200));
    EXPECT_EQ(layer->panel()->styleName(), "panelstylenb");
    layer->ClosePopupWindow();
    EXPECT_EQ(layer->popupwindowcount(), 0);
    EXPECT_EQ(layer->windowpopupitem(), lower);
    EXPECT_TRUE(lower->isVisible());
    EXPECT_EQ(layer->panel()->geometry(), QRect(243, 150, 400, 500));
    // The style belongs to each opening, so it comes back with the box, as does the background
    // click rule.
    EXPECT_EQ(layer->panel()->styleName(), "panelwindowstyle");
    EXPECT_EQ(upper->parentWidget(), &popupWindow);
    // The lower one did not close on a background click, and still does not.
    clickBackground();
    EXPECT_EQ(layer->windowpopupitem(), lower);
    layer->ClosePopupWindow();
    EXPECT_FALSE(layer->isVisible());
}

TEST_F(SubWindows, CloseOthersGivesEveryBoxBack)
{
    auto* a = box(&settingsWindow, 400, 500);
    auto* b = box(&popupWindow, 300, 200);
    auto* c = box(nullptr, 200, 100);
    layer->popupWindow2(a, true, false, true);
    layer->popupWindow2(b, true, false, false);
    layer->popupWindow2(c, true, false, true);
    // The count covers only boxes stacked below the hosted one, so it is 0 although c is showing.
    EXPECT_EQ(layer->popupwindowcount(), 0);
    EXPECT_EQ(a->parentWidget(), &settingsWindow);
    EXPECT_EQ(b->parentWidget(), &popupWindow);
    layer->ClosePopupWindow();
    // A box without a window of its own stays with whoever made it.
    EXPECT_EQ(c->parentWidget(), nullptr);
    delete c;
}

TEST_F(SubWindows, BackgroundClickClosesOnlyWhenAsked)
{
    auto* b = box(&popupWindow, 300, 200);
    layer->popupWindow2(b, true, false, true);
    clickBackground();
    EXPECT_TRUE(layer->isVisible());
    // Opening the hosted box again needs no close first and replaces its flags.
    layer->popupWindow2(b, true, true, true);
    // A click on the panel itself is no background click.
    QTest::mouseClick(layer->panel(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(layer->isVisible());
    clickBackground();
    EXPECT_FALSE(layer->isVisible());
}

TEST_F(SubWindows, DialogStaysInFront)
{
    dialogs->showPopup("", "t", "m", "OK", "", nullptr, nullptr, false);
    auto* b = box(&popupWindow, 300, 200);
    layer->popupWindow(b);
    EXPECT_EQ(layer->styleName(), "panelpopupbgstylenv");
    // The dialog layer is the topmost child.
    EXPECT_EQ(window.children().last(), dialogs);
    dialogs->defaultClosePopup();
    layer->relayout();
    EXPECT_EQ(layer->styleName(), "panelpopupbgstyle");
}

TEST_F(SubWindows, InnerPanelClosesFirst)
{
    bool innerOpen = true;
    // Returning true means an inner panel was closed, and ClosePopupWindow then stops there.
    // Returning false lets it close the box itself.
    layer->closeInner = [&](QWidget*) {
        if (!innerOpen)
            return false;
        innerOpen = false;
        return true;
    };
    auto* b = box(&settingsWindow, 400, 500);
    layer->popupWindow(b);
    layer->ClosePopupWindow();
    EXPECT_EQ(layer->windowpopupitem(), b);
    layer->ClosePopupWindow();
    EXPECT_EQ(layer->windowpopupitem(), nullptr);
    // With a sub-window stacked below, the hosted one closes without asking.
    innerOpen = true;
    layer->popupWindow(b);
    layer->popupWindow2(box(&popupWindow, 100, 100), true, false, false);
    layer->ClosePopupWindow();
    EXPECT_EQ(layer->windowpopupitem(), b);
    // Still true, so closeInner was not called for the upper box.
    EXPECT_TRUE(innerOpen);
}

TEST_F(SubWindows, ClosingOnlyTheHostedBox)
{
    auto* a = box(&settingsWindow, 400, 500);
    auto* b = box(&popupWindow, 300, 200);
    layer->popupWindow(a);
    // Only the hosted box is accepted: b was never opened and null matches nothing, so both calls
    // leave a in place.
    layer->closepopupWindow2(b);
    EXPECT_EQ(layer->windowpopupitem(), a);
    layer->closepopupWindow2(nullptr);
    layer->closepopupWindow2(a);
    EXPECT_FALSE(layer->isVisible());
}

TEST_F(SubWindows, BoxesThatGoAwayWhileShown)
{
    // A box freed by its owner while hosted (a cell pop-up freed with its page interface): no
    // empty sub-window stays behind.
    int changes = 0;
    layer->onChanged = [&] { ++changes; };
    auto* freed = box(nullptr, 300, 200);
    layer->popupWindow(freed);
    // Opening may also report changes; from here only the deletion is counted.
    changes = 0;
    delete freed;
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(layer->windowpopupitem(), nullptr);
    EXPECT_EQ(changes, 1);
    layer->ClosePopupWindow();
    EXPECT_FALSE(layer->isVisible());

    // Freed while hosted over another: the one below comes back up. Freed while stacked below:
    // it leaves the stack.
    auto* below = box(&settingsWindow, 400, 500);
    auto* over = box(nullptr, 300, 200);
    layer->popupWindow(below);
    layer->popupWindow2(over, false, true, false);
    delete over;
    EXPECT_EQ(layer->windowpopupitem(), below);
    EXPECT_EQ(layer->popupwindowcount(), 0);
    auto* underneath = box(nullptr, 300, 200);
    layer->popupWindow(underneath);
    layer->popupWindow2(below, true, false, false);
    ASSERT_EQ(layer->popupwindowcount(), 1);
    changes = 0;
    delete underneath;
    EXPECT_EQ(layer->popupwindowcount(), 0);
    // The list holds hosted and stacked boxes alike, so the freed one must be gone from it.
    EXPECT_EQ(layer->boxes(), QList<QWidget*> {below});
    EXPECT_EQ(changes, 1);
    layer->ClosePopupWindow();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(below->parentWidget(), &settingsWindow);
    // The callback refers to a local counter, while the layer lives on until the fixture is
    // destroyed.
    layer->onChanged = nullptr;

    // The window a hosted box came from is freed: the box goes with it.
    auto home = std::make_unique<QWidget>();
    // A QPointer turns null when the box is destroyed, so the test can ask about it afterwards.
    QPointer<TScrollBoxFix> hosted = box(home.get(), 300, 200);
    layer->popupWindow(hosted);
    home.reset();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(layer->windowpopupitem(), nullptr);
    // The box is freed by a deferred delete, which has to be delivered by hand as no event loop
    // runs here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(hosted.isNull());

    // ... or while stacked below another one.
    auto home2 = std::make_unique<QWidget>();
    QPointer<TScrollBoxFix> stacked = box(home2.get(), 300, 200);
    auto* top = box(&popupWindow, 100, 100);
    layer->popupWindow(stacked);
    layer->popupWindow2(top, true, false, false);
    home2.reset();
    EXPECT_EQ(layer->popupwindowcount(), 0);
    layer->ClosePopupWindow();
    EXPECT_FALSE(layer->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(stacked.isNull());
}

TEST_F(SubWindows, ReopeningAStackedBoxTakesItOffTheStack)
{
    auto* a = box(&settingsWindow, 400, 500);
    auto* b = box(&popupWindow, 300, 200);
    layer->popupWindow(a);
    layer->popupWindow2(b, true, false, false);
    layer->popupWindow2(a, true, false, false);
    EXPECT_EQ(layer->windowpopupitem(), a);
    // Box b is now the stacked one. Had a kept its old entry too, the count would be 2 and a would
    // come up again after the last close.
    EXPECT_EQ(layer->popupwindowcount(), 1);
    layer->ClosePopupWindow();
    EXPECT_EQ(layer->windowpopupitem(), b);
    layer->ClosePopupWindow();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(a->parentWidget(), &settingsWindow);
}

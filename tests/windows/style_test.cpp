/*
 * Checks how a style number stands for a design and colour scheme, how a slider position stands
 * for a page scale, and how the style window uses both. The rule functions are tested alone; the
 * window tests run a real form against a fake controller. After FormShow they work a radio button,
 * the slider or a closing path, then read the outcome from the controller, the form's fields and a
 * count of done calls. The last test measures the laid-out window instead.
 */
#include "base/modulestate.h"
#include "model/theme.h"
#include "pages/design.h"
#include "pages/scrollboxfix.h"
#include "support/englishwords.h"
#include "support/fakecontroller.h"
#include "support/testutil.h"
#include "windows/styleform.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(StyleRules, DesignAndStyleBothWays)
{
    // Each case is design and scheme, then style. Styles 3 and 4 stand for schemes 3 and 2, so a
    // style is not simply the scheme plus one.
    const std::pair<std::pair<int, int>, int> cases[]
        = {{{0, 0}, 1}, {{1, 1}, 2}, {{1, 3}, 3}, {{1, 2}, 4}, {{1, 4}, 5}, {{1, 5}, 6}, {{1, 6}, 7}};
    for (const auto& [design, style] : cases) {
        // The previous style passed in is 1, so only the first case could also match by keeping
        // it.
        EXPECT_EQ(StyleForDesign(design.first, design.second, 1), style);
        EXPECT_EQ(DesignForStyle(style), design);
    }
    // An unknown scheme keeps the previous choice.
    EXPECT_EQ(StyleForDesign(1, 9, 6), 6);
}

TEST(StyleRules, ScaleSteps)
{
    const float steps[] = {0.5f, 0.6f, 0.8f, 1.0f, 1.2f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f};
    for (int p = 0; p <= 9; ++p) {
        EXPECT_FLOAT_EQ(ScaleForPosition(p), steps[p]);
        EXPECT_EQ(PositionForScale(steps[p]), p) << p;
    }
    // Between steps 3 (1.0) and 4 (1.2) the lower is taken; scales beyond either end clamp to
    // positions 0 and 9.
    EXPECT_EQ(PositionForScale(1.1f), 3);
    EXPECT_EQ(PositionForScale(0.3f), 0);
    EXPECT_EQ(PositionForScale(7.0f), 9);
    const TEnglishWords words;
    EXPECT_EQ(ScaleLabelText(words, 0.5f), QStringLiteral("Page scaling: 0.5"));
    EXPECT_EQ(ScaleLabelText(words, 4.0f), QStringLiteral("Page scaling: 4.0"));
}

class StyleTest : public ::testing::Test {
protected:
    TFakeController door;
    const TEnglishWords words;
    TzarvoTheme theme;
    TzarvoDesign design {theme};
    // Declared after the controller, words and design it is built with, so it is also destroyed
    // before them.
    std::unique_ptr<TStyleForm> form = std::make_unique<TStyleForm>(door, door, words, design);
    int done = 0;

    void SetUp() override
    {
        form->hooks.done = [this] { ++done; };
        // Design 1 with scheme 2 is style 4 in the table above.
        theme.setDesign(1, 2);
    }
    void TearDown() override { theme.setDesign(0, 0); }
};

TEST_F(StyleTest, OpensOnTheCurrentStyleAndAppliesItAgain)
{
    form->FormShow();
    EXPECT_TRUE(door.configWindowOpen());
    EXPECT_EQ(form->stylenr, 4);
    // The buttons are indexed from 0 and the styles from 1, so style 4 is button 3.
    EXPECT_TRUE(form->RadioButtons[3]->isChecked());
    EXPECT_EQ(form->RadioButtons[3]->text(), QStringLiteral("Kingfisher Blue"));
    form->OKButtonClick();
    EXPECT_TRUE(door.calls.contains("saveDesign 1 2 0"));
    EXPECT_FALSE(door.configWindowOpen());
    EXPECT_EQ(done, 1);
}

TEST_F(StyleTest, ARadioButtonChoosesTheAppliedStyle)
{
    form->FormShow();
    form->RadioButtons[0]->setChecked(true);
    EXPECT_EQ(form->stylenr, 1);
    form->OKButtonClick();
    EXPECT_TRUE(door.calls.contains("saveDesign 0 0 0"));
}

TEST_F(StyleTest, SliderSetsThePageScaleAndCancelKeepsIt)
{
    door.scale = 1.1f;
    form->FormShow();
    EXPECT_EQ(form->ScalingTB->value(), 3);
    form->ScalingTB->setValue(9);
    // Moving the slider sets the controller's scale at once, before either button is pressed. That
    // is why Cancel has nothing left to apply and does not put back 1.1.
    EXPECT_FLOAT_EQ(door.scale, 4.0f);
    EXPECT_EQ(form->Label8->text(), QStringLiteral("Page scaling: 4.0"));
    form->ScalingTB->setValue(0);
    EXPECT_FLOAT_EQ(door.scale, 0.5f);
    form->CancelButtonClick();
    EXPECT_FLOAT_EQ(door.scale, 0.5f);
    EXPECT_TRUE(door.calls.filter("saveDesign").isEmpty());
    EXPECT_FALSE(door.configWindowOpen());
    EXPECT_EQ(done, 1);
}

TEST_F(StyleTest, EveryClosePathEndsTheConfigurationState)
{
    // The main window hosts the box elsewhere, then gives it back (Esc, a click beside it).
    QWidget host;
    form->FormShow();
    // Leaving the form for another parent must not count as closing; only the return to the form
    // does. The box has to be back before host goes, since a QWidget deletes its children.
    form->ScrollBox->setParent(&host);
    EXPECT_EQ(done, 0);
    form->ScrollBox->setParent(form.get());
    EXPECT_FALSE(door.configWindowOpen());
    EXPECT_EQ(done, 1);
    // Reported once, however many ways it closes.
    form->CancelButtonClick();
    EXPECT_EQ(done, 1);
    // A window freed while open does not leave the reconnects paused.
    form->FormShow();
    form.reset();
    EXPECT_FALSE(door.configWindowOpen());
}

} // namespace

namespace {

TEST_F(StyleTest, ApplyAndCancelAreTouchSizedWithAGap)
{
    form->FormShow();
    form->resize(int(form->ScrollBox->preferedWidth), int(form->ScrollBox->preferedHeight));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Exposure alone does not prove that the buttons are placed, so wait up to two seconds for a
    // laid-out position before measuring.
    ASSERT_TRUE(testutil::waitUntil([&] { return form->OKButton->x() > 0; }, 2000));
    const QRect cancel = form->CancelButton->geometry(), ok = form->OKButton->geometry();
    EXPECT_GE(cancel.height(), 44);
    EXPECT_GE(ok.height(), 44);
    // QRect::right() is the last pixel inside, hence the extra 1: with right at 99 and left at
    // 108, pixels 100 to 107 are free, a gap of 8.
    EXPECT_GE(ok.left() - cancel.right() - 1, 8)
        << "Cancel ends at " << cancel.right() << ", Apply starts at " << ok.left();
    // Every style is a touch-sized row, the scale stands clear of the last one, and the
    // buttons end inside the window.
    for (QRadioButton* r : form->RadioButtons)
        EXPECT_GE(r->height(), 44) << r->objectName().toStdString();
    EXPECT_GE(form->Label8->y() - form->RadioButtons.back()->geometry().bottom(), 8);
    const QPoint bottom = form->OKButton->mapTo(form->ScrollBox, QPoint(0, form->OKButton->height()));
    EXPECT_LE(bottom.y(), form->ScrollBox->height());
}

} // namespace

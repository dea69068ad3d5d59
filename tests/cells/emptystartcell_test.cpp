// The start cell of an account without a configuration: season, sizes, greeting and buttons.
#include "base/languages.h"
#include "base/modulestate.h"
#include "cells/cellclasses.h"
#include "cells/emptystartcell.h"
#include "model/pagecomponent.h"
#include "pages/listpage.h"
#include "pages/zzbutton.h"

#include "support/fakecontroller.h"
#include "support/testutil.h"

#include <QDate>

#include <gtest/gtest.h>

TEST(EmptyStartRules, SeasonByMonth)
{
    const struct {
        QDate day;
        const char* picture;
        TAlphaColor colour;
    } cases[] = {
        {QDate(2024, 2, 28), "winter.jpeg", 0xFF4FC2E8},
        {QDate(2024, 3, 1), "lente.jpeg", 0xFFF2BDD6},
        {QDate(2024, 8, 31), "zomer.jpeg", 0xFFCC9E21},
        {QDate(2024, 9, 1), "herfst.jpeg", 0xFFB87508},
        {QDate(2024, 12, 1), "winter.jpeg", 0xFF4FC2E8},
    };
    for (const auto& c : cases) {
        const TStartSeason s = StartSeasonFor(c.day.month());
        EXPECT_EQ(s.picture, QString::fromLatin1(c.picture)) << c.day.toString().toStdString();
        EXPECT_EQ(s.colour, c.colour);
    }
}

TEST(EmptyStartRules, SizesAndPlaces)
{
    EXPECT_DOUBLE_EQ(SetupButtonWidth(200), 190);
    EXPECT_DOUBLE_EQ(SetupButtonWidth(800), 240);
    EXPECT_DOUBLE_EQ(EmptyStartHeight(std::nullopt, 1.5), 750);
    EXPECT_DOUBLE_EQ(EmptyStartHeight(200.0, 1.5), 450); // at least 300 x scale
    EXPECT_DOUBLE_EQ(EmptyStartHeight(700.0, 1), 700);

    const TEmptyStartGeometry wide = EmptyStartLayout(1200, 600);
    EXPECT_EQ(wide.background, QRectF(0, -100, 1200, 800)); // 3:2, covering, centred vertically
    const TEmptyStartGeometry tall = EmptyStartLayout(400, 600);
    EXPECT_EQ(tall.background, QRectF(-250, 0, 900, 600));
    EXPECT_EQ(tall.logo, QRectF(0, 120, 400, 200));
    EXPECT_DOUBLE_EQ(tall.greeting.height(), 100);
    EXPECT_DOUBLE_EQ(tall.greeting.width(), 250);
    // Centred between the logo's bottom (320) and the demo buttons' top (375).
    EXPECT_DOUBLE_EQ(tall.greeting.center().y(), 347.5);
    EXPECT_EQ(tall.setup, QRectF(80, 450, 240, 60));
    EXPECT_DOUBLE_EQ(tall.demo1.top(), 375);
    EXPECT_DOUBLE_EQ(tall.demo1.left(), 0);
    EXPECT_DOUBLE_EQ(tall.demo2.left(), 140);
    EXPECT_DOUBLE_EQ(tall.demo3.left(), 280);
    // Near the bottom the buttons keep their distance from it.
    const TEmptyStartGeometry low = EmptyStartLayout(800, 300);
    EXPECT_DOUBLE_EQ(low.setup.top(), 200);
    EXPECT_DOUBLE_EQ(low.demo1.top(), 130);
}

namespace {

class EmptyStartCellTest : public ::testing::Test {
protected:
    TFakeController controller;
    TzarvoPageComponent node;
    void SetUp() override
    {
        node.setComponentType(QStringLiteral("emptystartup"));
        RegisterDeviceCells();
    }
    void TearDown() override
    {
        TzarvoEmptyStartCell::Today = nullptr;
        UnregisterCellMaker(TCellClass::EmptyStart);
    }
};

} // namespace

TEST_F(EmptyStartCellTest, ListPageShowsTheCellFillingIt)
{
    TzarvoEmptyStartCell::Today = [] { return QDate(2024, 3, 1); };
    TzarvoListPage page(nullptr, &node);
    page.resize(600, 200);
    ASSERT_EQ(page.cells.size(), 1);
    auto* cell = qobject_cast<TzarvoEmptyStartCell*>(page.cells[0]);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->season.picture, "lente.jpeg");
    cell->doLayout(nullptr);
    EXPECT_EQ(cell->height(), 300); // a frame lower than 300 x scale
    EXPECT_EQ(cell->demo1->text->text(), "DEMO 1");
    EXPECT_EQ(cell->configButton->text->text(), LocalizedString("Setup").toUpper());
    EXPECT_EQ(cell->configButton->text->fontColor(), 0xFFF2BDD6u);
    EXPECT_FALSE(cell->leftLabel->isVisible());
}

TEST_F(EmptyStartCellTest, ButtonsAskForSettingsAndDemos)
{
    TzarvoEmptyStartCell cell(nullptr, &node);
    cell.configButton->onClick();
    cell.demo1->onClick();
    cell.demo2->onClick();
    cell.demo3->onClick();
    EXPECT_TRUE(controller.calls.isEmpty()); // raised once the tap has been handled
    ASSERT_TRUE(testutil::waitUntil([&] { return controller.calls.size() == 4; }));
    EXPECT_EQ(
        controller.calls, (QStringList {"GotoMenu 1", "GotoAccount -1", "GotoAccount -2", "GotoAccount -3"}));
}

TEST_F(EmptyStartCellTest, WithoutOwnerTheCellHasItsOwnHeight)
{
    controller.scale = 1.5f;
    TzarvoEmptyStartCell cell(nullptr, &node);
    EXPECT_EQ(cell.height(), 750);
    EXPECT_EQ(GreetingPictureFor("nl"), "hiuhnltext");
    EXPECT_EQ(GreetingPictureFor("de"), "hiuhentext");
    EXPECT_EQ(GreetingPictureFor("NL"), "hiuhentext");
}

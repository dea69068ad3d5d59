// The start cell of an account without a configuration: season, sizes, greeting and buttons.
#include "base/clock.h"
#include "base/colors.h"
#include "base/languages.h"
#include "base/modulestate.h"
#include "cells/cellclasses.h"
#include "cells/emptystartcell.h"
#include "model/pagecomponent.h"
#include "pages/design.h"
#include "pages/listpage.h"
#include "pages/zzbutton.h"

#include "support/fakecontroller.h"
#include "support/testpagekit.h"
#include "support/testutil.h"

#include <QApplication>
#include <QDateTime>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QTest>

#include <gtest/gtest.h>

// The rows sit at the edges of the seasons: 28 February is still winter and 1 March is spring, 31
// August is still summer and 1 September autumn. Winter runs over the turn of the year, so
// December and February have to give the same picture and colour.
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

// The setup button takes the width less 10, up to 240. A cell without a given height is 500 x
// scale high, so 750 at 1.5.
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
    // Here the height decides: 600 high means 900 wide, and the surplus of 500 is split into 250
    // on each side.
    EXPECT_EQ(tall.background, QRectF(-250, 0, 900, 600));
    // A third and a sixth of the height do not fit between 120 and the demo buttons at 375 (less
    // 10): logo and greeting shrink together to 245.
    EXPECT_EQ(tall.logo.topLeft(), QPointF(0, 120));
    EXPECT_DOUBLE_EQ(tall.logo.width(), 400);
    // The room is 375 - 10 - 120 = 245, where 200 + 100 would be needed. The shares stay two to
    // one, so the logo gets 163.3 and the greeting 81.7, which at 2.5 to 1 makes it 204.2 wide.
    EXPECT_DOUBLE_EQ(tall.logo.height() + tall.greeting.height(), 245);
    EXPECT_DOUBLE_EQ(tall.logo.height(), 2 * tall.greeting.height());
    EXPECT_DOUBLE_EQ(tall.greeting.width(), 2.5 * tall.greeting.height());
    // Centred between the logo's bottom and the demo buttons' top.
    EXPECT_DOUBLE_EQ(tall.greeting.center().y(), (tall.logo.bottom() + 375) / 2);
    EXPECT_EQ(tall.setup, QRectF(80, 450, 240, 60));
    EXPECT_DOUBLE_EQ(tall.demo1.top(), 375);
    EXPECT_DOUBLE_EQ(tall.demo1.left(), 0);
    EXPECT_DOUBLE_EQ(tall.demo2.left(), 140);
    EXPECT_DOUBLE_EQ(tall.demo3.left(), 280);
    // Near the bottom the buttons keep their distance from it.
    const TEmptyStartGeometry low = EmptyStartLayout(800, 300);
    // Three quarters of the height, as in the tall cell, would be 225. The button starts at 200
    // instead, and the demo row 70 above it.
    EXPECT_DOUBLE_EQ(low.setup.top(), 200);
    EXPECT_DOUBLE_EQ(low.demo1.top(), 130);
}

// The sizes pair narrow widths with low heights, down to 300, the least height at scale 1. There
// the parts have to shrink or move without touching, yet the buttons must keep a height of 44 for
// a finger.
TEST(EmptyStartRules, NarrowAndLowCellsKeepEverythingApartAndInside)
{
    for (const QSizeF size :
        {QSizeF(360, 300), QSizeF(360, 500), QSizeF(360, 740), QSizeF(400, 300), QSizeF(1200, 300)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        const TEmptyStartGeometry g = EmptyStartLayout(size.width(), size.height());
        const QRectF cell(QPointF(0, 0), size);
        const std::pair<const char*, QRectF> parts[] = {{"logo", g.logo}, {"greeting", g.greeting},
            {"setup", g.setup}, {"demo1", g.demo1}, {"demo2", g.demo2}, {"demo3", g.demo3}};
        for (const auto& [name, r] : parts) {
            EXPECT_TRUE(cell.contains(r)) << name;
            // Both names come from the same array, so comparing the pointers is enough to skip a
            // part against itself.
            for (const auto& [other, o] : parts)
                if (name != other)
                    EXPECT_FALSE(r.intersects(o)) << name << " overlaps " << other;
        }
        for (const QRectF& b : {g.setup, g.demo1, g.demo2, g.demo3})
            EXPECT_GE(b.height(), 44);
    }
    // At 360 the three demo buttons share the width, 10 from the edges and 10 apart.
    const TEmptyStartGeometry narrow = EmptyStartLayout(360, 740);
    // Four gaps of 10 leave 320 of the 360, so each button is 106.7 wide.
    EXPECT_DOUBLE_EQ(narrow.demo1.left(), 10);
    EXPECT_DOUBLE_EQ(narrow.demo3.right(), 350);
    EXPECT_DOUBLE_EQ(narrow.demo2.left() - narrow.demo1.right(), 10);
}

namespace {

// The cell classes are registered before a page is built, because the page makes its cell from the
// component's type. Members are constructed in the order they are declared, so controller has to
// stand before pk, which receives it.
class EmptyStartCellTest : public ::testing::Test {
protected:
    TFakeController controller;
    TTestPageKit pk {controller};
    TzarvoPageComponent node;
    void SetUp() override
    {
        node.setComponentType(QStringLiteral("emptystartup"));
        RegisterDeviceCells(pk.parts);
    }
};

} // namespace

// The clock is set to 1 March, so the season is spring whatever the day of the test run. The page
// makes the cell itself from the node, which also covers the registration.
TEST_F(EmptyStartCellTest, ListPageShowsTheCellFillingIt)
{
    TManualClockScope clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0)).toMSecsSinceEpoch());
    TzarvoListPage page(pk.kit, nullptr, &node);
    page.resize(600, 200);
    ASSERT_EQ(page.cells.size(), 1);
    auto* cell = qobject_cast<TzarvoEmptyStartCell*>(page.cells[0]);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->season.picture, "lente.jpeg");
    cell->doLayout(nullptr);
    EXPECT_EQ(cell->height(), 300); // a frame lower than 300 x scale
    EXPECT_EQ(cell->demo1->text->text(), "DEMO 1");
    EXPECT_EQ(cell->configButton->text->text(), pk.words.text("Setup").toUpper());
    // The spring colour, darkened until it reads on the white button.
    const TAlphaColor caption = cell->configButton->text->fontColor();
    // The pale pink would hardly show on white. The next check measures the contrast of the result
    // itself, so it still holds if the way of darkening changes.
    EXPECT_EQ(caption, ReadableShade(0xFFF2BDD6u, 0xFFFFFFFFu));
    EXPECT_GE(ContrastRatio(caption, 0xFFFFFFFFu), kReadableContrast);
    EXPECT_FALSE(cell->leftLabel->isVisible());
    // The white greeting would vanish on the pale spring sky: its letters are dark.
    const QImage greeting = cell->logost->bitmap();
    ASSERT_FALSE(greeting.isNull());
    // Every second pixel each way is sampled, and those that are not nearly opaque are skipped,
    // since the soft edges of letters are no measure of their colour. The count of solid pixels
    // matters too: an empty picture has no light pixels either and would pass.
    int solid = 0, light = 0;
    for (int y = 0; y < greeting.height(); y += 2)
        for (int x = 0; x < greeting.width(); x += 2) {
            const QRgb p = greeting.pixel(x, y);
            if (qAlpha(p) < 250)
                continue;
            ++solid;
            light += RelativeLuminance(p) > 0.05 ? 1 : 0;
        }
    EXPECT_GT(solid, 100);
    EXPECT_EQ(light, 0);
}

// The rectangle is the layout's 10, 312.5 and 106.7 rounded to whole pixels. The demo captions
// have to go below size 20 to fit that width, while the wider setup button keeps 20.
TEST_F(EmptyStartCellTest, NarrowCellShrinksTheDemoCaptions)
{
    TzarvoEmptyStartCell cell(pk.cells(), nullptr, &node);
    cell.resize(360, 500);
    cell.doLayout(nullptr);
    EXPECT_EQ(cell.demo1->geometry(), QRect(10, 313, 107, 50));
    EXPECT_LT(designFontSize(cell.demo1->text->labelFont()), 20);
    EXPECT_LE(QFontMetrics(cell.demo1->text->labelFont()).horizontalAdvance("DEMO 1"), cell.demo1->width());
    EXPECT_EQ(designFontSize(cell.configButton->text->labelFont()), 20);
}

// Enter and leave are sent by hand, so the test does not depend on a real pointer. Letting go
// returns to Hover and not to None, because the pointer is still over the button.
TEST_F(EmptyStartCellTest, ButtonsShowHoverAndPress)
{
    TzarvoEmptyStartCell cell(pk.cells(), nullptr, &node);
    cell.resize(800, 600);
    cell.doLayout(nullptr);
    cell.show();
    TzzButton* b = cell.demo2;
    b->onClick = [] {}; // no demo starts
    EXPECT_EQ(b->feedback(), TzzButton::Feedback::None);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(b, &enter);
    EXPECT_EQ(b->feedback(), TzzButton::Feedback::Hover);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b->feedback(), TzzButton::Feedback::Pressed);
    // The tint shows over the caption: the pressed button is darker than the idle one.
    const QImage pressed = b->grab().toImage();
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b->feedback(), TzzButton::Feedback::Hover);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_EQ(b->feedback(), TzzButton::Feedback::None);
    const QImage idle = b->grab().toImage();
    const QPoint inside(b->width() / 2, 8);
    // The same point near the top edge is compared in both pictures. The margin of 20 grey levels
    // keeps a tiny difference in drawing from counting as a tint.
    EXPECT_LT(qGray(pressed.pixel(inside)), qGray(idle.pixel(inside)) - 20);
}

// The requests run later from the event loop, so the list is empty right after the clicks and the
// test has to wait for all four. They keep the order of the clicks: menu 1 for the settings, then
// accounts -1 to -3 for the demos.
TEST_F(EmptyStartCellTest, ButtonsAskForSettingsAndDemos)
{
    TzarvoEmptyStartCell cell(pk.cells(), nullptr, &node);
    cell.configButton->onClick();
    cell.demo1->onClick();
    cell.demo2->onClick();
    cell.demo3->onClick();
    EXPECT_TRUE(controller.calls.isEmpty()); // raised once the tap has been handled
    ASSERT_TRUE(testutil::waitUntil([&] { return controller.calls.size() == 4; }));
    EXPECT_EQ(
        controller.calls, (QStringList {"GotoMenu 1", "GotoAccount -1", "GotoAccount -2", "GotoAccount -3"}));
}

// The scale is set before the cell is built, as the cell works out its height without an owner:
// 500 x 1.5 = 750.
TEST_F(EmptyStartCellTest, WithoutOwnerTheCellHasItsOwnHeight)
{
    controller.scale = 1.5f;
    TzarvoEmptyStartCell cell(pk.cells(), nullptr, &node);
    EXPECT_EQ(cell.height(), 750);
    // Each of the program's languages greets in its own words; any other in English.
    const QList<TMLang>& offered = pk.words.offered();
    // The language code goes into the picture's name, so "de" gives hiuhdetext.
    for (const char* code : {"en", "de", "fr", "nl", "it", "es", "sv", "ru"})
        EXPECT_EQ(GreetingPictureFor(offered, QLatin1String(code)),
            QStringLiteral("hiuh%1text").arg(QLatin1String(code)));
    // Codes are compared with their case, so "NL" is not taken for "nl" and gets the English
    // greeting, like a language that is not offered.
    EXPECT_EQ(GreetingPictureFor(offered, "NL"), "hiuhentext");
    EXPECT_EQ(GreetingPictureFor(offered, "pl"), "hiuhentext");
    EXPECT_EQ(GreetingPictureFor(offered, ""), "hiuhentext");
}

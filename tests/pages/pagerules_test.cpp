// The page framework's rules as pure functions: docking, alert texts and repeat limits, background
// placement, cell sizes, value types, unit codes, navigation routes and the factory table.
#include "pages/cellfactory.h"
#include "pages/cellgeometry.h"
#include "pages/dock.h"
#include "pages/layout.h"
#include "pages/listpage.h"
#include "pages/pagecell.h"
#include "pages/statusroute.h"
#include "pages/zwidgets.h"

#include <gtest/gtest.h>

TEST(Dock, OutermostFirstThenSidesThenClient)
{
    const QRectF area(0, 0, 200, 100);
    // Child order: a normal top dock listed before an outermost left one still yields to it.
    const std::vector<TDockItem> items = {
        {TDockAlign::Top, {0, 20}, {}, true},
        {TDockAlign::MostLeft, {30, 0}, {}, true},
        {TDockAlign::Right, {40, 0}, {5, 0, 5, 0}, true},
        {TDockAlign::Client, {}, {}, true},
        {TDockAlign::MostBottom, {0, 10}, {}, true},
        {TDockAlign::Left, {25, 0}, {}, false},
    };
    const auto r = ComputeDock(area, items);
    EXPECT_EQ(r[1], QRectF(0, 0, 30, 100)); // outermost docks in child order: left first
    EXPECT_EQ(r[4], QRectF(30, 90, 170, 10)); // then the bottom beside it
    EXPECT_EQ(r[0], QRectF(30, 0, 170, 20)); // top dock in what the outer docks left
    EXPECT_EQ(r[2], QRectF(155, 20, 40, 70)); // right dock with its margins
    EXPECT_EQ(r[3], QRectF(30, 20, 120, 70)); // client: the rest
    EXPECT_TRUE(r[5].isNull()); // hidden
}

TEST(Dock, NeverNegativeAndCentres)
{
    const auto r = ComputeDock(QRectF(0, 0, 50, 40),
        {
            {TDockAlign::Left, {80, 0}, {}, true},
            {TDockAlign::Client, {}, {}, true},
            {TDockAlign::Contents, {}, {1, 1, 1, 1}, true},
        });
    EXPECT_EQ(r[0].width(), 50);
    EXPECT_EQ(r[1].width(), 0);
    EXPECT_EQ(r[2], QRectF(1, 1, 48, 38));
    const auto c = ComputeDock(QRectF(0, 0, 100, 60),
        {{TDockAlign::Center, {20, 10}, {}, true}, {TDockAlign::VertCenter, {0, 10}, {}, true}});
    EXPECT_EQ(c[0], QRectF(40, 25, 20, 10));
    EXPECT_EQ(c[1], QRectF(0, 25, 100, 10));
    // Neighbours meet on whole pixels.
    EXPECT_EQ(DockPixels(QRectF(0.4, 0, 10.2, 5)), QRect(0, 0, 11, 5));
}

TEST(AlertText, Placeholders)
{
    const QDateTime t(QDate(2024, 3, 9), QTime(14, 7, 5));
    EXPECT_EQ(FormatAlertMessage("Door [x] at [t]", "Open", t), "Door Open at 14:07");
    EXPECT_EQ(FormatAlertMessage("[d]/[D] [T]", "", t), "09-03/09-03-2024 14:07:05");
    EXPECT_EQ(FormatAlertMessage("[X] stays", "Open", t), "[X] stays");
    // A value that holds a placeholder is not replaced again.
    EXPECT_EQ(FormatAlertMessage("v=[x]", "[t]", t), "v=[t]");
    EXPECT_EQ(FormatAlertMessage("[x", "v", t), "[x");
}

TEST(AlertText, RepeatLimit)
{
    const QDate d(2024, 1, 1);
    const QDateTime first(d, QTime(10, 0, 0));
    EXPECT_FALSE(AlertSuppressed(2, QDateTime(), first)); // never shown: always fires
    EXPECT_TRUE(AlertSuppressed(2, first, QDateTime(d, QTime(10, 4, 59))));
    EXPECT_FALSE(AlertSuppressed(2, first, QDateTime(d, QTime(10, 5, 0))));
    EXPECT_FALSE(AlertSuppressed(0, first, first)); // no limit
    EXPECT_FALSE(AlertSuppressed(-1, first, first));
    EXPECT_TRUE(AlertSuppressed(9, first, QDateTime(d.addDays(1), QTime(9, 59, 59))));
}

TEST(Background, Placement)
{
    // A wide picture (200 x 50) on a tall visible area (300 x 600) scrolled to 40.
    auto r = BackgroundPlacement(2, 300, 600, 300, 600, 200, 50, 40);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, QRectF(0, 40 + (600 - 75) / 2.0, 300, 75));
    // Mode 2 with a tall picture: full height, centred horizontally.
    r = BackgroundPlacement(2, 300, 600, 300, 600, 50, 200, 0);
    EXPECT_EQ(*r, QRectF((300 - 150) / 2.0, 0, 150, 600));
    // Mode 3 with the same picture (sx > sy): full width, height capped to the area.
    r = BackgroundPlacement(3, 300, 600, 300, 600, 50, 200, 0);
    EXPECT_EQ(*r, QRectF(0, 0, 300, 600));
    // Mode 3, a square picture on a wide area: full width, centred vertically.
    r = BackgroundPlacement(3, 900, 300, 900, 300, 100, 100, 20);
    EXPECT_EQ(*r, QRectF(0, 20, 900, 300));
    // Mode 3, a square picture on a tall area: full height from the left.
    r = BackgroundPlacement(3, 300, 600, 300, 600, 100, 100, 20);
    EXPECT_EQ(*r, QRectF(0, 20, 300, 600));
    // Other modes cover the page at the scroll position.
    r = BackgroundPlacement(1, 300, 600, 320, 700, 50, 200, 10);
    EXPECT_EQ(*r, QRectF(0, 10, 320, 700));
    EXPECT_FALSE(BackgroundPlacement(2, 300, 600, 300, 600, 0, 200, 0));
    EXPECT_FALSE(BackgroundPlacement(2, 0, 600, 300, 600, 10, 10, 0));
}

TEST(CellRules, Heights)
{
    const struct {
        TCellShape s;
        double create;
        std::optional<double> grouping;
        std::optional<double> layout;
    } cases[] = {
        {{false, 1.5}, 75, 75, std::nullopt},
        {{false, 1, true, true}, 35, 35, std::nullopt}, // classic header
        {{true, 1, true}, 80, 80, std::nullopt},
        {{true, 2, true, false, false, false, true}, 166, 166, std::nullopt}, // bottom shadow margin
        {{true, 1, true, true}, 50, 50, 40}, // header
        {{true, 1, true, true, false, false, false, true}, 50, 50, 34}, // header after a shadow
        {{true, 1, true, false, false, true}, 80, std::nullopt, std::nullopt}, // spacer node
        {{true, 1.5, true, false, true}, 120, 120, 30}, // top spacer
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_DOUBLE_EQ(CellCreateHeight(c.s), c.create) << i;
        EXPECT_EQ(CellGroupingHeight(c.s), c.grouping) << i;
        EXPECT_EQ(CellLayoutHeight(c.s), c.layout) << i;
    }
    TCellShape gap {true, 1.5, true};
    gap.bottomShadow = true;
    EXPECT_DOUBLE_EQ(CellBottomGap(gap, true), 51);
    EXPECT_DOUBLE_EQ(CellBottomGap(gap, false), 0);
}

TEST(CellRules, PartsOfARow)
{
    TCellLayoutIn in;
    in.shape = {true, 1.5, true};
    in.width = 400;
    in.height = 120;
    in.hasCard = true;
    in.left = {true, true, false, QSizeF(75, 75), {}};
    in.rightTextWidth = 60;
    in.leftLabelMargins = QMarginsF(5, 0, 5, 0);
    in.rightLabelMargins = QMarginsF(5, 0, 46.5, 0);
    const TCellLayoutOut o = LayoutCellParts(in);
    EXPECT_EQ(o.card, QRectF(6, 0, 388, 120));
    EXPECT_DOUBLE_EQ(o.innerHeight, 120);
    // Design one: a left image is a square of 36 x scale, centred in the inner height.
    EXPECT_EQ(o.leftBox.size(), QSizeF(54, 54));
    EXPECT_DOUBLE_EQ(o.leftBox.left(), 37.5);
    EXPECT_DOUBLE_EQ(o.leftBox.top(), (120 - 54) / 2.0);
    // On a card the separator is as wide as the card: the group's shadow runs on at its edges.
    EXPECT_EQ(o.separator, QRectF(6, 119, 388, 1));
    EXPECT_DOUBLE_EQ(o.rightLabel.right(), 400 - 46.5);

    // Classic: the title starts 15 in without a left box, at the box with one.
    TCellLayoutIn c;
    c.shape = {false, 1, true};
    c.width = 300;
    c.height = 50;
    c.leftLabelMargins = QMarginsF(15, 0, 5, 0);
    EXPECT_DOUBLE_EQ(LayoutCellParts(c).leftLabel.left(), 15);
    c.left = {true, true, false, QSizeF(50, 50), QMarginsF(5, 5, 5, 5)};
    const TCellLayoutOut co = LayoutCellParts(c);
    EXPECT_EQ(co.leftBox, QRectF(5, 5, 50, 40));
    EXPECT_DOUBLE_EQ(co.leftLabel.left(), 60);
}

TEST(CellRules, ValueTypesAndUnits)
{
    const std::pair<const char*, const char*> eis[] = {
        {"K", "20"},
        {"A.001", "10.001"},
        {"C12", "1212"},
        {"5.010", "5.010"},
        {"", ""},
        {"L.001", "L.001"},
        {"a.001", "a.001"},
    };
    for (const auto& [in, out] : eis)
        EXPECT_EQ(EISFromOption(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    EXPECT_EQ(FlashReverseDelayMs(1), 700);
    EXPECT_EQ(FlashReverseDelayMs(2), 1500);
    EXPECT_EQ(FlashReverseDelayMs(3), std::nullopt);
    EXPECT_EQ(HalfAlpha(0xff102030), 0x7f102030u);
    EXPECT_EQ(LerpColor(0x00000000, 0xff0000ff, 0.5), 0x80000080u);
}

TEST(CellRules, Stacking)
{
    const auto [ys, total] = StackRows({{true, 50, 0}, {false, 50, 0}, {true, 86, 34}, {true, 80, 0}});
    EXPECT_EQ(ys[0], 0);
    EXPECT_EQ(ys[2], 50);
    EXPECT_EQ(ys[3], 170);
    EXPECT_EQ(total, 250);
}

TEST(NavigationCell, IconOptions)
{
    const struct {
        const char* extra;
        std::optional<std::tuple<int, int, bool>> icon; // number, id, inverted
    } cases[] = {
        {"IconID=0", std::nullopt},
        {"Image=IM001", std::tuple {1, 0, false}},
        {"image=IM012,IInv=0", std::tuple {12, 0, true}},
        {"IconID=33,IInv=1", std::tuple {0, 33, true}},
        {"IconID=x", std::nullopt},
        {"Image=IMabc", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = PageCellIconFor(QString::fromLatin1(c.extra));
        ASSERT_EQ(got.has_value(), c.icon.has_value()) << c.extra;
        if (got) {
            EXPECT_EQ(got->number, std::get<0>(*c.icon)) << c.extra;
            EXPECT_EQ(got->id, std::get<1>(*c.icon)) << c.extra;
            EXPECT_EQ(got->inverted, std::get<2>(*c.icon)) << c.extra;
        }
    }
    EXPECT_EQ(PageIndicatorPicture(0), "pageiconBlauw");
    EXPECT_EQ(PageIndicatorPicture(2), "pageiconZwart");
    EXPECT_EQ(PageIndicatorPicture(3), "");
}

TEST(LayoutRules, GotoRoutes)
{
    using R = TGotoRoute;
    const struct {
        int target;
        bool sender, frameShown, firstVisible;
        R route;
    } cases[] = {
        {-1, true, true, true, R::PushOnSender},
        {-1, false, true, true, R::Nothing},
        {5, true, true, true, R::FrameWithId},
        {5, true, false, true, R::PushOnSender}, // hidden by the responsive layout
        {5, false, false, true, R::FirstVisibleFrame},
        {-2, false, false, false, R::Nothing},
        {-2, false, true, false, R::FrameWithId},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GotoPageRoute(c.target, c.sender, c.frameShown, c.firstVisible), c.route) << c.target;
    for (const char* ok : {"alarm", "Door_bell-2"})
        EXPECT_TRUE(IsPlainSoundName(QString::fromLatin1(ok))) << ok;
    for (const char* bad : {"", "../x", "a b", "C:\\w", "x.wav", "a/b"})
        EXPECT_FALSE(IsPlainSoundName(QString::fromLatin1(bad))) << bad;
}

TEST(CellLayout, TitleIndentsLineUpNavigationRowsPerGroup)
{
    const auto row = [](bool nav, bool starts, bool icon, double x) {
        return TTitleRow {nav, starts, icon, x};
    };
    const std::vector<TTitleRow> rows = {
        row(true, true, false, 25), // group 1: moves to the icon rows' title
        row(true, false, true, 71), row(false, false, false, 25), // not navigation
        row(true, true, false, 25), // group 2: no icon anywhere
        row(true, false, false, 25), row(true, true, true, 60), // group 3: only icons
    };
    EXPECT_EQ(LinedUpTitleIndents(rows), (std::vector<double> {46, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(LinedUpTitleIndents({}).empty());
}

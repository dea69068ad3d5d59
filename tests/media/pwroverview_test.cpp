// The energy-flow picture: options, the flow object, arrows, battery and texts, its layout, the
// list cell and the photo-page icon, and that no animation runs while it is hidden.
#include "base/colors.h"
#include "media/pwroverview.h"
#include "media/pwroverviewcell.h"
#include "model/theme.h"
#include "pages/photoviews.h"

#include "support/fakecontroller.h"
#include "support/testpagekit.h"
#include "webenergytestkit.h"

#include <QImageReader>
#include <QJsonObject>

#include <gtest/gtest.h>

using webenergytest::base64Json;

// An option is on only if its name matches exactly and its value is a number above zero, so 2
// counts as on, while "x" or a name without a value counts as off.
TEST(PWRFlowRules, OptionsAreCaseSensitiveAndOnAboveZero)
{
    EXPECT_EQ(ParsePWRFlowOptions("hasprod=1,hasbattery=2,wind=1"), (TPWRFlowOptions {true, true, true}));
    EXPECT_EQ(ParsePWRFlowOptions("HasProd=1,hasbattery=0"), TPWRFlowOptions {});
    EXPECT_EQ(ParsePWRFlowOptions("hasprod=x,hasprod"), TPWRFlowOptions {});
    EXPECT_EQ(ParsePWRFlowOptions("hasprod=1,hasprod=0"), TPWRFlowOptions {}); // the last item wins
}

TEST(PWRFlowRules, FlowObject)
{
    // Fields left out become 0, here C, D and E. The result lists the fields in the order A to F.
    EXPECT_EQ(
        ParsePWRFlow(base64Json({{"A", 1.2}, {"B", -0.3}, {"F", 2}})), (TPWRFlow {1.2f, -0.3f, 0, 0, 0, 2}));
    EXPECT_EQ(ParsePWRFlow(base64Json({{"A", "1.2"}, {"C", true}})), TPWRFlow {}); // no numbers: 0
    // Damaged text gives no result at all, unlike an object with unusable members, which gives
    // zeros. The cell relies on the difference to keep its last good flow.
    EXPECT_FALSE(ParsePWRFlow(QStringLiteral("eyJBIjox"))); // cut short
    EXPECT_FALSE(ParsePWRFlow(QStringLiteral("not base 64")));
    // A fixed text, so that the parser is checked against something other than the base64Json
    // helper of these tests.
    EXPECT_EQ(ParsePWRFlow(QStringLiteral("eyJBIjoxfQ==")), (TPWRFlow {1, 0, 0, 0, 0, 0}));
    // The prefix is optional, but the number must match whole: one higher is already another id.
    EXPECT_TRUE(IsPWRFlowId("cid844424930131972"));
    EXPECT_TRUE(IsPWRFlowId("844424930131972"));
    EXPECT_FALSE(IsPWRFlowId("cid844424930131973"));
}

// The signs of A and B work in opposite ways because the grid is drawn left of the house and
// production right of it. Power coming in from the grid moves right, power coming in from
// production moves left. The texts show the size without the sign, to one decimal.
TEST(PWRFlowRules, ArrowsBatteryAndTexts)
{
    const TzarvoLanguages words; // no table: the texts are their keys
    const QLocale c = QLocale::c();
    TPWRFlowLook k = PWRFlowLookFor(words, {1.2f, -0.3f, 0, 0, 0, 0.75f}, "_l", c);
    EXPECT_EQ(k.gridArrow, "pwr_arrow_toright_l.gif"); // drawn from the grid: towards the house
    EXPECT_EQ(k.gridText, "1.2 kW");
    EXPECT_EQ(k.prodArrow, "pwr_arrow_toright_l.gif"); // below 0: away from the house
    EXPECT_EQ(k.prodText, "0.3 kW");
    EXPECT_EQ(k.batteryLevel, "50%"); // no capacity
    EXPECT_EQ(k.battery, "pwr_bat_s2");
    EXPECT_TRUE(k.batteryStill);
    EXPECT_EQ(k.batteryPower, "");
    EXPECT_EQ(k.consumption, "Consumption 0.8 kW");

    k = PWRFlowLookFor(words, {-2, 3, 0, 0, 0, 0}, "_dp", c);
    EXPECT_EQ(k.gridArrow, "pwr_arrow_toleft_dp.gif");
    EXPECT_EQ(k.prodArrow, "pwr_arrow_toleft_dp.gif");
    // With no flow there is neither an arrow nor a text, rather than "0.0 kW".
    k = PWRFlowLookFor(words, {}, "_l", c);
    EXPECT_EQ(k.gridArrow, "");
    EXPECT_EQ(k.gridText, "");
    EXPECT_EQ(k.prodArrow, "");
    // The number follows the locale, hence the comma. As a float 0.05 lies slightly above one
    // twentieth, so it rounds up to 0,1.
    EXPECT_EQ(
        PWRFlowLookFor(words, {0.05f, 0, 0, 0, 0, 0}, "_l", QLocale(QLocale::German)).gridText, "0,1 kW");

    // C picks the set: above 0 the moving "r" pictures, below 0 the moving "g" ones, at 0 a still
    // "s" one. D divided by E is the level, so 20 of 80 is 25%. The moving pictures use the next
    // higher digit than the still one, r2 beside s1 at 25% and r3 beside s2 at 50%. The still
    // picture is chosen before rounding: 14.9% reads "15%" but is still s0.
    const struct {
        float C, D, E;
        const char* battery;
        const char* level;
    } bat[] = {
        {1, 20, 80, "pwr_bat_r2.gif", "25%"},
        {0, 20, 80, "pwr_bat_s1", "25%"},
        {-1, 20, 80, "pwr_bat_g2.gif", "25%"},
        {1, 5, 0, "pwr_bat_r3.gif", "50%"},
        {0, 14.9f, 100, "pwr_bat_s0", "15%"},
        {0, 15, 100, "pwr_bat_s1", "15%"},
        {0, 85, 100, "pwr_bat_s4", "85%"},
        {2, 80, 100, "pwr_bat_r4.gif", "80%"},
        {-2, 10, 100, "pwr_bat_g1.gif", "10%"},
    };
    for (const auto& b : bat) {
        k = PWRFlowLookFor(words, {0, 0, b.C, b.D, b.E, 0}, "_l", c);
        EXPECT_EQ(k.battery, QLatin1String(b.battery)) << b.C << " " << b.D << "/" << b.E;
        EXPECT_EQ(k.batteryLevel, QLatin1String(b.level));
        EXPECT_EQ(k.batteryStill, b.C == 0);
    }
    // The power text drops the sign; the direction is told by the picture alone.
    EXPECT_EQ(PWRFlowLookFor(words, {0, 0, -1.5f, 1, 1, 0}, "_l", c).batteryPower, "1.5 kW");
}

TEST(PWRFlowRules, ArrowSetByLook)
{
    // In design 1 the scheme alone decides, so the text colour is passed as 0.
    EXPECT_EQ(PWRArrowSuffix(1, 6, 0), "_dp");
    EXPECT_EQ(PWRArrowSuffix(1, 5, 0), "_dg");
    EXPECT_EQ(PWRArrowSuffix(1, 4, 0), "_d");
    for (int s : {1, 2, 3})
        EXPECT_EQ(PWRArrowSuffix(1, s, 0), "_l");
    // Classic: a light text colour picks the "_l" set, a dark one "_d".
    EXPECT_EQ(PWRArrowSuffix(0, 6, 0xFFFFFFFF), "_l");
    // Scheme 1 would mean "_l" in design 1. Here the dark text decides and the scheme is ignored,
    // just as scheme 6 is with the white text before it.
    EXPECT_EQ(PWRArrowSuffix(0, 1, 0xFF202020), "_d");
}

// Reads the real arrow files and measures each opaque pixel of each frame against the pages the
// arrow can stand on. A new scheme, card colour or arrow picture that makes an arrow hard to see
// fails here.
TEST(PWRFlowRules, EveryArrowStandsOutFromThePageItIsShownOn)
{
    // Light text stands on a dark page, dark text on a light one; design one's cards by scheme.
    const struct {
        // For design 0 the text colour picks the arrows and several page colours are tried; for
        // design 1 the scheme picks them and its own card is the page.
        int design, scheme;
        TAlphaColor fg;
        std::vector<TAlphaColor> pages;
    } looks[] = {
        {0, 1, 0xFFFFFFFF, {0xFF000000, 0xFF202020, 0xFF2A3848}},
        {0, 1, 0xFF202020, {0xFFFFFFFF, 0xFFEFEFF4}},
        {1, 1, 0, {DesignColorFor(1, 1, DesignColor::Card)}},
        {1, 2, 0, {DesignColorFor(1, 2, DesignColor::Card)}},
        {1, 3, 0, {DesignColorFor(1, 3, DesignColor::Card)}},
        {1, 4, 0, {DesignColorFor(1, 4, DesignColor::Card)}},
        {1, 5, 0, {DesignColorFor(1, 5, DesignColor::Card)}},
        {1, 6, 0, {DesignColorFor(1, 6, DesignColor::Card)}},
    };
    const QString folder = QStringLiteral(ZARVO_TEST_FIXTURES "/../../resources/Images/");
    for (const auto& l : looks) {
        const QString suffix = PWRArrowSuffix(l.design, l.scheme, l.fg);
        for (const char* way : {"toright", "toleft"}) {
            const QString file = QStringLiteral("pwr_arrow_%1%2.gif").arg(QLatin1String(way), suffix);
            SCOPED_TRACE(file.toStdString() + " design " + std::to_string(l.design) + " scheme "
                + std::to_string(l.scheme));
            QImageReader gif(folder + file);
            int frames = 0;
            // 21 is the highest contrast two colours can have, so the first pixel measured can
            // only lower it.
            double least = 21;
            // Reading past the last frame gives a null image, which ends the loop; frames then
            // holds the number of frames read.
            for (QImage f = gif.read(); !f.isNull(); f = gif.read(), ++frames) {
                f = f.convertToFormat(QImage::Format_ARGB32);
                for (int y = 0; y < f.height(); ++y)
                    for (int x = 0; x < f.width(); ++x)
                        if (qAlpha(f.pixel(x, y)) == 255)
                            for (TAlphaColor page : l.pages)
                                least = std::min(least, ContrastRatio(f.pixel(x, y), page));
            }
            // Also guards the next check: a file that cannot be read gives no frames and would
            // leave least at 21, which passes.
            EXPECT_GT(frames, 1);
            EXPECT_GE(least, 3.0);
        }
    }
}

TEST(PWRFlowRules, LayoutWithAndWithoutProduction)
{
    // The house is 180 high from y = 10, so its middle is at y = 100. The vertical places below
    // are counted from there.
    const TPWRFlowGeometry with = PWRFlowLayout(400, 200, true, 1);
    EXPECT_DOUBLE_EQ(with.house.left(), 140);
    EXPECT_DOUBLE_EQ(with.gridArrow.width(), 50);
    EXPECT_DOUBLE_EQ(with.prod.left(), 310);
    EXPECT_DOUBLE_EQ(with.house.top(), 10);
    EXPECT_DOUBLE_EQ(with.house.height(), 180);
    EXPECT_DOUBLE_EQ(with.home.width(), 48); // 0.62 x 120 = 74.4 and 48: the smaller
    EXPECT_DOUBLE_EQ(with.homeBg.width(), 48 * 1.6);
    EXPECT_EQ(with.home.center(), with.house.center());
    // 27 above the middle, at y = 73.
    EXPECT_DOUBLE_EQ(with.gridArrowLabel.top(), 10 + 90 - 27);
    // Half the home circle's background is 48 x 0.8 = 38.4, and 10 more is the gap, so the battery
    // starts at y = 148.4.
    EXPECT_DOUBLE_EQ(with.battery.top(), 10 + 90 + 48 * 0.8 + 10);
    EXPECT_DOUBLE_EQ(with.batteryLabel2.top(), with.battery.top() + 44);

    // Without production its place is given up: the house moves from 140 to 270 and the grid arrow
    // grows from 50 to 180.
    const TPWRFlowGeometry without = PWRFlowLayout(400, 200, false, 1);
    EXPECT_DOUBLE_EQ(without.house.left(), 0.675 * 400);
    EXPECT_DOUBLE_EQ(without.gridArrow.width(), 0.45 * 400);
    EXPECT_TRUE(without.prod.isEmpty());
}

namespace {

// The classic design makes the arrow set follow the text colour, so the names expected below end
// in "_d" unless a test sets a light one. The scopes come after pk because they work on its theme
// and pictures.
class PWROverviewTest : public ::testing::Test {
protected:
    TFakeController door;
    TTestPageKit pk {door};
    webenergytest::DesignScope classic {pk.theme};
    webenergytest::SourcePictures pictures {pk.pictures};
};

} // namespace

TEST_F(PWROverviewTest, CellFollowsTheFlowObjectAndKeepsTheLastGoodOne)
{
    webenergytest::PageHost host {pk};
    // The same component type as a consumer cell, but with id 0, which gives the flow picture
    // instead.
    TzarvoPageComponent* node = host.addCell("pwrelement", "Energy", "0", "hasprod=1,hasbattery=1");
    host.show();
    auto* cell = host.cell<TzarvoPWROverviewCell>(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->height(), 240);
    // Dropping the reads made while the page was shown leaves just the one from this refresh. It
    // must ask for the fixed flow id and not for the node's "0".
    door.reads.clear();
    cell->RefreshValues();
    ASSERT_EQ(door.reads.size(), 1);
    EXPECT_EQ(door.reads[0].group, "cid844424930131972");

    const QString v = base64Json({{"A", 1.2}, {"B", -0.3}, {"C", 0}, {"D", 20}, {"E", 80}});
    cell->processStatusString("844424930131972", v, "T"); // without "cid" as well
    TzarvoPWROverview* o = cell->overview;
    // The classic look's dark text: the "_d" set.
    EXPECT_EQ(o->grid_s, "pwr_arrow_toright_d.gif");
    EXPECT_EQ(o->prod_s, "pwr_arrow_toright_d.gif");
    // C is 0 and 20 of 80 is 25%, so the battery is the still s1.
    EXPECT_EQ(o->bat_s, "pwr_bat_s1");
    EXPECT_TRUE(o->gridArrowPlayer()->isRunning());
    EXPECT_EQ(o->look().gridText, "1.2 kW");
    EXPECT_EQ(node->currentSValue(), v);

    cell->setValue("cid844424930131972", QString(), QStringLiteral("%%%"), 0);
    EXPECT_EQ(node->currentSValue(), v); // a damaged value is not kept for the next start
    EXPECT_EQ(o->grid_s, "pwr_arrow_toright_d.gif");
    // The value is good and would turn the arrow left, so the unchanged arrow shows that the id
    // was checked.
    cell->setValue("1/2/3", QString(), base64Json({{"A", -1}}), 0); // another id
    EXPECT_EQ(o->grid_s, "pwr_arrow_toright_d.gif");
}

TEST_F(PWROverviewTest, CachedFlowAtCreationAndPartsTheOptionsHide)
{
    // The node is declared first so that it outlives the panel that points to it. The panel comes
    // after its parent window and is destroyed before it, so the window does not delete an object
    // on the stack.
    TzarvoPageComponent node;
    node.setComponentType(QStringLiteral("pwrelement"));
    node.setStatusGroup(QStringLiteral("0"));
    node.setCurrentSValue(base64Json({{"A", -1}, {"B", 2}, {"C", 1}, {"E", 10}, {"D", 9}}));
    QWidget window;
    TzarvoPWROverview o(pk.cells(), &node, &window);
    o.setExtra(QString()); // no production, no battery
    o.resize(400, 220);
    window.show();
    EXPECT_EQ(o.grid_s, "pwr_arrow_toleft_d.gif");
    EXPECT_EQ(o.prod_s, ""); // hidden parts play nothing
    EXPECT_EQ(o.bat_s, "");
    EXPECT_FALSE(o.productionShown());
    EXPECT_FALSE(o.batteryShown());
    // With production the house would start near 0.35 of the width, so a place beyond 0.675 shows
    // that the layout without it is in use.
    EXPECT_GT(o.housePlace().left(), 0.675 * 400);
    // The parts appear from the flow already held, without a new value. B is 2, so its arrow
    // points left; 9 of 10 is 90% and C is above 0, so the battery is r4.
    o.setExtra(QStringLiteral("hasprod=1,hasbattery=1"));
    EXPECT_EQ(o.prod_s, "pwr_arrow_toleft_d.gif");
    EXPECT_EQ(o.bat_s, "pwr_bat_r4.gif");
    EXPECT_TRUE(o.batteryShown());
}

TEST_F(PWROverviewTest, NoAnimationRunsWhileHidden)
{
    QWidget window;
    TzarvoPWROverview o(pk.cells(), nullptr, &window);
    o.setExtra(QStringLiteral("hasprod=1,hasbattery=1"));
    o.resize(400, 220);
    // A, B and C must all be other than 0: a zero flow has no arrow and a resting battery is a
    // still picture, so that player would have nothing to run.
    o.setValue(base64Json({{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 2}}));
    window.show();
    for (TzGifPlayer* p : {o.gridArrowPlayer(), o.prodArrowPlayer(), o.batteryPlayer()})
        EXPECT_TRUE(p->isRunning());
    window.hide();
    for (TzGifPlayer* p : {o.gridArrowPlayer(), o.prodArrowPlayer(), o.batteryPlayer()})
        EXPECT_FALSE(p->isRunning());
    // Counting frames over 300 ms catches a player that says it has stopped but goes on drawing.
    const quint64 frames = o.gridArrowPlayer()->framesShown();
    testutil::spin(300);
    EXPECT_EQ(o.gridArrowPlayer()->framesShown(), frames);
    window.show();
    // Showing the window again is enough to restart it; no new value is needed.
    EXPECT_TRUE(o.gridArrowPlayer()->isRunning());
}

TEST_F(PWROverviewTest, PhotoIconHostsThePanel)
{
    // Has to come before makePhotoView, which can build the panel only once its kind is registered
    // with pk.parts.
    RegisterWebEnergyCells(pk.parts);
    // Declared before the icon, so that the icon and the view it owns are gone before the node
    // they were given.
    TzarvoPageComponent node;
    node.setComponentType(QStringLiteral("pwrelement"));
    node.setStatusGroup(QStringLiteral("0"));
    QWidget icon;
    TPhotoViewRequest r;
    r.kind = TPhotoViewKind::PWROverview;
    r.pc = &node;
    IzarvoPhotoView* view = pk.parts.makePhotoView(pk.cells(), r, &icon); // a child of the icon
    ASSERT_TRUE(view);
    auto* o = qobject_cast<TzarvoPWROverview*>(view->viewWidget());
    ASSERT_TRUE(o);
    view->setExtra(QStringLiteral("hasprod=1"));
    // A light text colour turns the set from "_d" to "_l", which shows that the colour reaches the
    // panel through the view interface.
    view->setFgColor(0xFFF0F0F0);
    view->setValue(base64Json({{"A", 1}}));
    EXPECT_EQ(o->grid_s, "pwr_arrow_toright_l.gif"); // a light text colour
}

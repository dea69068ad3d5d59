// The RGB cell and the colour pop-up: the throttled multi send of the three channels with its
// trailing tick, the echo guard of reported channels, the selection types and their colour rules.
#include "base/colors.h"
#include "base/listitems.h"
#include "cells/colorwheelpopup.h"
#include "cells/rgbcell.h"
#include "cells/zslider.h"
#include "model/theme.h"
#include "pages/scrollboxfix.h"

#include "celltestkit.h"

using celltest::CellFixture;
using celltest::Node;

namespace {

// Packs the channels as opaque 0xAARRGGBB, so Rgb(200, 100, 50) is 0xffc86432. Nothing is masked
// or clamped: each argument has to lie in 0 to 255, or it spills into the neighbouring channel.
TAlphaColor Rgb(int r, int g, int b)
{
    return 0xff000000u | TAlphaColor(r) << 16 | TAlphaColor(g) << 8 | TAlphaColor(b);
}

// The St keys name the groups that report a channel, the Sg keys those a pick is sent to. The two
// sets differ, so a test can tell from the group alone which way a value went: 2/1/x comes in,
// 2/2/x goes out.
const char* kGroups = "RSt=2/1/1,GSt=2/1/2,BSt=2/1/3,RSg=2/2/1,GSg=2/2/2,BSg=2/2/3";

} // namespace

TEST(ColourRules, SaturationAndBrightness)
{
    // S is the distance between the largest and smallest channel, V the largest channel; neither
    // is a percentage. Base 200, 100, 50 has S 150 and V 200. For S 75 each channel's distance
    // from 200 is halved, giving 200, 150, 125; for V 100 all three are halved instead. With S and
    // V 255, green becomes 200 - 100 * 255 / 150 = 30 and blue -55, held at 0; scaling by 255 /
    // 200 then gives 255, 38, 0.
    struct Case {
        TAlphaColor base;
        double s, v;
        TAlphaColor want;
    };
    const Case cases[] = {
        {Rgb(200, 100, 50), 150, 200, Rgb(200, 100, 50)}, {Rgb(200, 100, 50), 75, 200, Rgb(200, 150, 125)},
        {Rgb(200, 100, 50), 150, 100, Rgb(100, 50, 25)},
        {Rgb(90, 90, 90), 200, 120, Rgb(120, 120, 120)}, // grey stays grey at the brightness
        {Rgb(200, 100, 50), 0.5, 77, Rgb(77, 77, 77)}, // no saturation
        {Rgb(0, 0, 0), 100, 50, Rgb(50, 50, 50)}, // black base: no division by zero
        {Rgb(50, 200, 100), 75, 200, Rgb(125, 200, 150)}, // green the maximal channel
        {Rgb(200, 100, 50), 255, 255, Rgb(255, 38, 0)}, // pulled below 0: clamped
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposeSatBri(c.base, c.s, c.v), c.want)
            << std::hex << c.base << " S" << c.s << " V" << c.v;
}

// Whole numbers out of range are held to 0 or 255, but a fraction or a word gives no value at all.
// A reported channel relies on that difference: "300" sets it to 255, while "12.5" leaves the old
// colour standing.
TEST(ColourRules, ChannelValues)
{
    EXPECT_EQ(RGBChannelValue(QStringLiteral("17")), 17);
    EXPECT_EQ(RGBChannelValue(QStringLiteral(" 255 ")), 255);
    EXPECT_EQ(RGBChannelValue(QStringLiteral("300")), 255);
    EXPECT_EQ(RGBChannelValue(QStringLiteral("-4")), 0);
    EXPECT_FALSE(RGBChannelValue(QStringLiteral("12.5")));
    EXPECT_FALSE(RGBChannelValue(QStringLiteral("red")));
}

TEST(ColourRules, HueRingHitTestByAlpha)
{
    const QImage ring = MakeHueRing(400);
    TzColorWheel wheel;
    wheel.setPicture(ring);
    EXPECT_FALSE(wheel.hit({200, 200})); // the hole
    EXPECT_FALSE(wheel.hit({2, 2})); // outside
    EXPECT_FALSE(wheel.hit({-1, 200}));
    // Columns run from 0 to 399, so 400 is the first position past the picture and must be refused
    // before any pixel is read.
    EXPECT_FALSE(wheel.hit({400, 200}));
    const auto right = wheel.hit({370, 200});
    ASSERT_TRUE(right);
    EXPECT_GT((*right >> 16) & 0xff, 200u); // hue 0 is red
    // The antialiased edge: alpha 10 is no pick, 11 is.
    QImage edge(4, 1, QImage::Format_ARGB32);
    // Positions are pixels of the picture, so a strip one pixel high is enough to test the alpha
    // limit. Only columns 0 and 1 are filled; a new QImage holds undefined pixels, so the other
    // two must not be probed.
    edge.setPixel(0, 0, qRgba(255, 0, 0, 10));
    edge.setPixel(1, 0, qRgba(255, 0, 0, 11));
    wheel.setPicture(edge);
    EXPECT_FALSE(wheel.hit({0, 0}));
    EXPECT_TRUE(wheel.hit({1, 0}));
}

// The fixture owns the node and each cell is built on it. Another cellWith call replaces the node,
// so a test that loops lets the previous cell go out of scope first.
class RGBCellTest : public CellFixture {
protected:
    std::unique_ptr<TzarvoRGBCell> cellWith(const QString& options)
    {
        node = Node(QStringLiteral("rgb"), options, QString(), QString());
        auto cell = make<TzarvoRGBCell>(node.get());
        clock.advance(5000); // long after the cell's first second
        return cell;
    }
    // Writes the multi send with index i as one "group eis value" string per channel, in sending
    // order. The index must exist, which is why the tests assert the number of sends before
    // calling this.
    QStringList multi(int i) const
    {
        QStringList s;
        for (const auto& x : door.multiSends.at(i))
            s << x.group + QLatin1Char(' ') + x.eis + QLatin1Char(' ') + x.value;
        return s;
    }
    // Dereferences the existing pop-up without a check, so call it only after a cell's SelectCell
    // has created one.
    TColorWheelPopupForm& popup() { return *pk.popups.existing<TColorWheelPopupForm>(); }
    std::unique_ptr<TzarvoPageComponent> node;
};

TEST_F(RGBCellTest, PicksThrottledWithATrailingSend)
{
    auto cell = cellWith(QLatin1String(kGroups));
    cell->onColorChange(Rgb(10, 20, 30));
    ASSERT_EQ(door.multiSends.size(), 1);
    EXPECT_EQ(multi(0), (QStringList {"2/2/1 5.010 10", "2/2/2 5.010 20", "2/2/3 5.010 30"}));
    clock.advance(100);
    cell->onColorChange(Rgb(40, 50, 60));
    clock.advance(100);
    cell->onColorChange(Rgb(70, 80, 90));
    // Shown at once, sent by the tick 500 to 750 ms after the first send; the second never.
    EXPECT_EQ(cell->color(), Rgb(70, 80, 90));
    clock.advance(299); // 499 ms
    EXPECT_EQ(door.multiSends.size(), 1);
    // The window is checked at both ends: nothing at 499 ms, exactly one more send by 750 ms. That
    // send carries the pick made at 200 ms, since the newer colour replaced the one from 100 ms
    // while both waited.
    clock.advance(251); // 750 ms
    ASSERT_EQ(door.multiSends.size(), 2);
    EXPECT_EQ(multi(1), (QStringList {"2/2/1 5.010 70", "2/2/2 5.010 80", "2/2/3 5.010 90"}));
    // Nothing waits: the tick stops.
    EXPECT_FALSE(cell->colortimer.isActive());
    clock.advance(5000);
    EXPECT_EQ(door.multiSends.size(), 2);
    // The node keeps the picked colour for a rebuilt page.
    EXPECT_EQ(node->currentIValue2(), 80);
    // The second cell is built on the same node while the first still lives, so its colour can
    // only have come from what the node stored.
    auto again = make<TzarvoRGBCell>(node.get());
    EXPECT_EQ(again->color(), Rgb(70, 80, 90));
}

// A channel without a send group is left out of the multi send; the others keep their order and
// values.
TEST_F(RGBCellTest, OnlyTheChannelsWithASendGroup)
{
    auto cell = cellWith(QStringLiteral("RSg=2/2/1,BSg=2/2/3"));
    cell->onColorChange(Rgb(1, 2, 3));
    ASSERT_EQ(door.multiSends.size(), 1);
    EXPECT_EQ(multi(0), (QStringList {"2/2/1 5.010 1", "2/2/3 5.010 3"}));
}

TEST_F(RGBCellTest, ReportedChannelsAfterTheEchoGuard)
{
    auto cell = cellWith(QLatin1String(kGroups));
    cell->onColorChange(Rgb(10, 20, 30));
    // The same report arrives twice, 800 ms and 1200 ms after the pick. The first is dropped, as
    // it could be an echo of an older state and would make the colour jump back; the second is
    // taken.
    clock.advance(800);
    status(*cell, QStringLiteral("2/1/1"), QStringLiteral("99"));
    EXPECT_EQ(cell->color(), Rgb(10, 20, 30));
    clock.advance(400);
    status(*cell, QStringLiteral("2/1/1"), QStringLiteral("99"));
    EXPECT_EQ(cell->color(), Rgb(99, 20, 30));
    status(*cell, QStringLiteral("2/1/3"), QStringLiteral("12.5"));
    cell->setValue(QStringLiteral("2/1/2"), QString(), QStringLiteral("x"), 1);
    EXPECT_EQ(cell->color(), Rgb(99, 20, 30));
    cell->setValue(QStringLiteral("2/1/2"), QString(), QStringLiteral("300"), 1);
    EXPECT_EQ(cell->color(), Rgb(99, 255, 30));
    EXPECT_EQ(node->currentIValue2(), 255);
    // The poll asks the three status groups with their tags.
    door.reads.clear();
    cell->RefreshValues();
    ASSERT_EQ(door.reads.size(), 3);
    EXPECT_EQ(door.reads[2].group, QStringLiteral("2/1/3"));
    // The tag is the channel's index, 0 for red to 2 for blue, in the order of the reads.
    EXPECT_EQ(door.reads[2].tag, 2);
}

TEST_F(RGBCellTest, NewStatusGroupsTakeEffectWithoutASecondSubscription)
{
    auto cell = cellWith(QLatin1String(kGroups));
    cell->subscribeStatus();
    // Feeds a raw status line through the bus rather than calling the cell, so the test covers the
    // subscription's own matching of groups.
    auto push = [this](const char* line) { door.bus.deliver(QString::fromLatin1(line)); };
    auto red = [&cell] { return int(cell->color() >> 16 & 0xff); };
    push("S 2/1/1 5.010 40\r\n");
    EXPECT_EQ(red(), 40);
    cell->setExtra(QStringLiteral("RSt=2/9/1,GSt=2/1/2,BSt=2/1/3"));
    // The old red group must now be ignored: red stays 40, and only the line for 2/9/1 changes it.
    // subscribeStatus is not called again after setExtra.
    push("S 2/1/1 5.010 50\r\n");
    EXPECT_EQ(red(), 40);
    push("S 2/9/1 5.010 60\r\n");
    EXPECT_EQ(red(), 60);
}

TEST_F(RGBCellTest, TapOpensThePopupOfItsType)
{
    struct Case {
        const char* type;
        int shown;
    };
    // The shown type is one less than rgbtype for 3 and 4; no rgbtype, or an unknown one such as
    // 9, falls back to type 1.
    const Case cases[] = {{"", 1}, {",rgbtype=3", 2}, {",rgbtype=4", 3}, {",rgbtype=9", 1}};
    for (const Case& c : cases) {
        auto cell = cellWith(QLatin1String(kGroups) + QLatin1String(c.type));
        cell->setToColor(Rgb(200, 100, 50));
        cell->SelectCell(nullptr);
        ASSERT_TRUE(pk.popups.existing<TColorWheelPopupForm>());
        EXPECT_TRUE(popup().isShown());
        EXPECT_EQ(popup().shownType, c.shown) << c.type;
        EXPECT_EQ(popup().currentColor(), Rgb(200, 100, 50));
        // Opening reports nothing.
        EXPECT_TRUE(door.multiSends.isEmpty());
        if (c.shown == 3) {
            // In type 3 the green slider holds the saturation and the alpha slider the brightness:
            // for 200, 100, 50 that is 200 - 50 = 150 and 200. Moving saturation to 75 gives 200,
            // 150, 125, as in the colour rules above.
            EXPECT_EQ(popup().greenSlider->value(), 150);
            EXPECT_EQ(popup().alphaSlider->value(), 200);
            popup().greenSlider->setValue(75);
            EXPECT_EQ(cell->color(), Rgb(200, 150, 125));
        }
        if (c.shown == 2) {
            popup().blueSlider->setValue(7);
            EXPECT_EQ(cell->color(), Rgb(200, 100, 7));
        }
        // The slider moves above did send, and the next case expects an empty list after opening.
        door.clear();
        clock.advance(2000);
    }
}

TEST_F(RGBCellTest, PopupWheelPicks)
{
    auto cell = cellWith(QLatin1String(kGroups) + QLatin1String(",rgbtype=3"));
    cell->SelectCell(nullptr);
    QList<TAlphaColor> picks;
    // Assigning the callback replaces the one in place, so from here picks are counted in this
    // list.
    popup().onColorPick = [&](TAlphaColor k) { picks << k; };
    // Type 2: exactly one colour, the pixel's.
    const QPointF at(370, 200);
    // Read the pixel before the pick, to compare with afterwards. The point lies 170 from the
    // centre at 200, 200, as do the other ring points used below.
    const TAlphaColor pixel = *popup().ColorWheelImage->hit(at);
    popup().ColorWheelImageMouseUp(at.x(), at.y());
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks[0], pixel);
    EXPECT_EQ(popup().redSlider->value(), (pixel >> 16) & 0xff);
    // The hole picks nothing.
    popup().ColorWheelImageMouseUp(200, 200);
    EXPECT_EQ(picks.size(), 1);
    // A tap (press and release on one spot) is one pick; a drag picks along the ring.
    QTest::mouseClick(popup().ColorWheelImage, Qt::LeftButton, Qt::NoModifier, QPoint(200, 30));
    // The click adds one pick, and the drag below two for its three mouse events: a release on the
    // spot last picked must not report again.
    ASSERT_EQ(picks.size(), 2);
    QTest::mousePress(popup().ColorWheelImage, Qt::LeftButton, Qt::NoModifier, QPoint(30, 200));
    QTest::mouseMove(popup().ColorWheelImage, QPoint(200, 370));
    QTest::mouseRelease(popup().ColorWheelImage, Qt::LeftButton, Qt::NoModifier, QPoint(200, 370));
    ASSERT_EQ(picks.size(), 4);
    // Cleared before the type changes, so the single pick expected at the end also proves that
    // switching types reports nothing.
    picks.clear();
    // Types 1 -> 3 -> 1 keep the current colour.
    const TAlphaColor current = popup().currentColor();
    popup().setSelectionType(1);
    popup().setSelectionType(3);
    popup().setSelectionType(1);
    EXPECT_EQ(popup().currentColor(), current);
    // Type 1: the square reports its colour when its point moves.
    popup().ColorQuad1->pickAt(QPointF(199, 100));
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(popup().currentColor(), picks.back());
}

TEST_F(RGBCellTest, AnyRGBCellGoingClosesThePopup)
{
    auto cell = cellWith(QLatin1String(kGroups));
    auto other = make<TzarvoRGBCell>(node.get());
    cell->SelectCell(nullptr);
    ASSERT_TRUE(popup().isShown());
    other.reset();
    EXPECT_FALSE(popup().isShown());
    // Closing does not unlink: the pop-up still points to its opener after another cell has closed
    // it. Only when the opener itself goes are the link and the callback dropped, so that no later
    // pick reaches a dead cell.
    EXPECT_EQ(popup().parentCell.data(), cell.get());
    cell.reset();
    EXPECT_EQ(popup().parentCell.data(), nullptr);
    EXPECT_FALSE(popup().onColorPick);
}

TEST_F(RGBCellTest, SceneRowEditsItsItemAndSendsNothing)
{
    auto cell = make<TzarvoRGBCell>(nullptr);
    SceneListItem item;
    cell->linkedObject = &item;
    cell->onColorChange(Rgb(5, 6, 7));
    EXPECT_EQ(item.rval(), 5);
    EXPECT_EQ(item.gval(), 6);
    EXPECT_EQ(item.bval(), 7);
    clock.advance(2000);
    EXPECT_TRUE(door.sends.isEmpty());
}

TEST_F(RGBCellTest, TheSwatchOfDesignOneIsASquareCentredInTheRow)
{
    pk.design.setDesign(1, 1, false, nullptr);
    auto cell = cellWith(QLatin1String(kGroups));
    for (int rowHeight : {80, 60}) {
        SCOPED_TRACE(rowHeight);
        cell->resize(cell->width(), rowHeight);
        cell->doLayout(nullptr);
        const QRect r = cell->colorR->geometry();
        EXPECT_EQ(r.size(), QSize(50, 50));
        EXPECT_GE(r.top(), 0);
        EXPECT_LE(r.bottom(), int(cell->innerHeight));
        // Compares twice the middle with the height, to stay in whole numbers. In a height of 80 a
        // centred swatch covers rows 15 to 64; QRect gives its centre as 39, so 39 * 2 + 1 = 79,
        // one off. The tolerance of 2 therefore means one pixel.
        EXPECT_LE(std::abs(r.center().y() * 2 + 1 - int(cell->innerHeight)), 2);
        EXPECT_EQ(cell->width() - 1 - r.right(), 26); // its own right margin
    }
}

TEST_F(RGBCellTest, ThePopupTakesItsLookFromItsOpener)
{
    pk.design.setDesign(1, 1, false, nullptr);
    auto pageCell = cellWith(QLatin1String(kGroups));
    auto sceneRow = make<TzarvoRGBCell>(nullptr); // a scene row: classic in every design
    ASSERT_FALSE(sceneRow->DesignOne());
    const struct {
        TzarvoRGBCell* opener;
        bool designOne;
        // The first opener comes again at the end to show that the one shared pop-up changes its
        // look and size back, not just once.
        QSize box;
    } cases[] = {
        {pageCell.get(), true, {497, 635}},
        {sceneRow.get(), false, {627, 525}},
        {pageCell.get(), true, {497, 635}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.designOne);
        c.opener->SelectCell(nullptr);
        EXPECT_EQ(popup().designOneLook, c.designOne);
        EXPECT_EQ(popup().ScrollBoxFix1->size(), c.box);
        clock.advance(1000);
    }
}

TEST_F(RGBCellTest, ModeButtonsShowTheirPicturesOnTheirDiscOrSquare)
{
    auto cell = cellWith(QLatin1String(kGroups));
    for (const bool d1 : {false, true}) {
        SCOPED_TRACE(d1 ? "design one" : "classic");
        pk.design.setDesign(d1 ? 1 : 0, 1, false, nullptr);
        cell->SelectCell(nullptr);
        ASSERT_EQ(popup().designOneLook, d1);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            QWidget* b = popup().modeButtons[i];
            const QImage shot = b->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            // Behind the picture: the disc (classic, blue when lit) or the square's fill.
            const QColor back = shot.pixelColor(shot.width() / 2, d1 ? 4 : shot.height() / 8 + 2);
            // The cell has no rgbtype, so the pop-up opens with type 1 and the first button is the
            // lit one.
            const bool lit = i == 0;
            if (!d1)
                EXPECT_EQ(back.rgb(), lit ? 0xFF00B0EEu : 0xFFFFFFFFu);
            // The picture stands out 3:1 from it somewhere in the middle.
            double best = 1;
            bool coloured = false;
            for (int y = shot.height() / 4; y < shot.height() * 3 / 4; ++y)
                for (int x = shot.width() / 4; x < shot.width() * 3 / 4; ++x) {
                    const QColor px = shot.pixelColor(x, y);
                    // Both colours are forced opaque so that the alpha of the grabbed image plays
                    // no part in the ratio. The search starts at 1, the ratio of two equal
                    // colours.
                    best = std::max(best, ContrastRatio(px.rgba() | 0xFF000000u, back.rgba() | 0xFF000000u));
                    // Finding one strongly red pixel is enough to show that the dots are drawn.
                    coloured = coloured || (px.red() > 180 && px.green() < 90 && px.blue() < 90);
                }
            EXPECT_GE(best, 3.0);
            // Design one's red/green/blue button carries its colour dots.
            if (d1)
                EXPECT_EQ(coloured, i == 2);
        }
        clock.advance(1000);
    }
}

TEST_F(RGBCellTest, TheCurrentColourIsMarkedOnTheRingAtItsHue)
{
    auto cell = cellWith(QLatin1String(kGroups) + QLatin1String(",rgbtype=4"));
    cell->SelectCell(nullptr);
    const QImage& ring = popup().ColorWheelImage->picture();
    for (const TAlphaColor c : {Rgb(255, 0, 0), Rgb(0, 200, 0), Rgb(30, 60, 220), Rgb(200, 100, 50)}) {
        SCOPED_TRACE(c);
        popup().settingColor = true;
        popup().setCurrentColor(c);
        popup().settingColor = false;
        // The marker is in the picture's own pixels, so it can index the ring image directly.
        // There is none for a colour without a hue, hence the check before it is used.
        const auto at = popup().hueMarker();
        ASSERT_TRUE(at);
        const QColor under = ring.pixelColor(at->toPoint());
        ASSERT_GT(under.alpha(), 200) << "on the ring";
        const double want = QColor::fromRgb(c).hsvHueF() * 360;
        const double got = under.hsvHueF() * 360;
        // Hue is a circle, so the shorter way round counts: 359 against 2 degrees differs by 357
        // one way and 3 the other. Red, at hue 0, needs this.
        EXPECT_LT(std::min(std::abs(want - got), 360 - std::abs(want - got)), 4.0);
    }
    // Brightness alone leaves the hue marked; a grey base marks nothing.
    popup().setSelectionType(3);
    // In type 3 this slider is the saturation, so 0 turns the composed colour grey. The marker
    // stays because it follows the base colour, which keeps its hue.
    popup().greenSlider->setValue(0);
    EXPECT_TRUE(popup().hueMarker());
    popup().settingColor = true;
    popup().setCurrentColor(Rgb(90, 90, 90));
    popup().settingColor = false;
    popup().setSelectionType(1);
    EXPECT_FALSE(popup().hueMarker());
}

// The parts a cell paints itself: where taps go, what is painted where, and the card shadow.
#include "base/clock.h"
#include "pages/basecell.h"
#include "pages/cellparts.h"
#include "pages/design.h"

#include "pages/pagestestkit.h"
#include "support/fakecontroller.h"
#include "support/testpagekit.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace pagestest;

namespace {

void tap(QWidget* w, QPoint press, QPoint release)
{
    QTest::mousePress(w, Qt::LeftButton, {}, press);
    QTest::mouseRelease(w, Qt::LeftButton, {}, release);
}

QRgb pixelAt(QWidget& w, QPoint p)
{
    return w.grab().toImage().pixel(p);
}

// A white window to paint on.
void whiteWindow(QWidget& window, int w, int h)
{
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, Qt::white);
    window.setPalette(pal);
    window.resize(w, h);
}

} // namespace

TEST(CellParts, TapsGoToTheTopmostPartThatTakesThem)
{
    TzPartHost host;
    host.resize(200, 50);
    int back = 0, icon = 0, hidden = 0, passive = 0;
    TzCellRect background(&host);
    background.setGeometry(0, 0, 200, 50);
    background.setHitTest(true);
    background.onClick = [&] { ++back; };
    TzCellImage iconPart(&host);
    iconPart.setGeometry(150, 5, 40, 40);
    iconPart.setHitTest(true);
    iconPart.onClick = [&] { ++icon; };
    TzCellRect hiddenPart(&host); // on top of the icon, but hidden
    hiddenPart.setGeometry(150, 5, 40, 40);
    hiddenPart.setHitTest(true);
    hiddenPart.onClick = [&] { ++hidden; };
    hiddenPart.hide();
    TzCellLabel label(&host); // above the background, lets taps through
    label.setGeometry(0, 0, 140, 50);
    label.onClick = [&] { ++passive; };

    struct Case {
        QPoint press, release;
        int back, icon;
    } cases[] = {
        {{20, 20}, {25, 22}, 1, 0}, // on the label: the background below takes it
        {{160, 20}, {165, 25}, 1, 1}, // the icon, not the hidden part above it
        {{160, 20}, {60, 20}, 1, 1}, // released off the part it was pressed on
        // Pressed on the background, released within it above the icon: the pressed part's tap.
        {{60, 20}, {160, 20}, 2, 1},
    };
    for (const Case& c : cases) {
        tap(&host, c.press, c.release);
        EXPECT_EQ(back, c.back) << c.press.x() << "," << c.press.y();
        EXPECT_EQ(icon, c.icon) << c.press.x() << "," << c.press.y();
    }
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(passive, 0);
    EXPECT_EQ(host.partAt({160, 20}), &iconPart);
    EXPECT_EQ(host.partAt({20, 20}), &background);
    background.setHitTest(false);
    EXPECT_EQ(host.partAt({20, 20}), nullptr);
}

TEST(CellParts, ATapMayFreeTheHostAndItsParts)
{
    auto* host = new TzPartHost;
    host->resize(100, 40);
    QPointer<TzPartHost> guard(host);
    auto* part = new TzCellRect(host);
    part->setGeometry(0, 0, 100, 40);
    part->setHitTest(true);
    part->onClick = [host, part] {
        delete part;
        delete host;
    };
    tap(host, {10, 10}, {10, 10});
    EXPECT_FALSE(guard);
}

TEST(CellParts, PartsPaintInOrderAtTheirPlaceUnlessHidden)
{
    QWidget window;
    whiteWindow(window, 120, 60);
    auto* host = new TzPartHost(&window);
    host->setGeometry(0, 0, 120, 60);
    TzCellRect under(host);
    under.setGeometry(0, 0, 60, 60);
    under.setFill(0xffff0000);
    TzCellRect over(host);
    over.setGeometry(30, 0, 60, 30);
    over.setFill(0xff0000ff);
    TzCellRect gone(host);
    gone.setGeometry(0, 40, 20, 20);
    gone.setFill(0xff00ff00);
    gone.hide();
    window.show();
    EXPECT_EQ(pixelAt(window, {10, 10}), qRgb(255, 0, 0));
    EXPECT_EQ(pixelAt(window, {40, 10}), qRgb(0, 0, 255)); // the later part lies above
    EXPECT_EQ(pixelAt(window, {40, 45}), qRgb(255, 0, 0));
    EXPECT_EQ(pixelAt(window, {10, 50}), qRgb(255, 0, 0)); // hidden: not painted
    EXPECT_EQ(pixelAt(window, {100, 50}), qRgb(255, 255, 255));
    over.move(60, 30);
    EXPECT_EQ(pixelAt(window, {40, 10}), qRgb(255, 0, 0));
    EXPECT_EQ(pixelAt(window, {70, 40}), qRgb(0, 0, 255));
}

TEST(CellParts, CardShadowIsSoftAndShared)
{
    QImage dot(21, 21, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::transparent);
    dot.setPixel(10, 10, qRgba(255, 255, 255, 255));
    QImage blurred = dot;
    BlurImage(blurred, 2);
    EXPECT_LT(qAlpha(blurred.pixel(10, 10)), 255);
    EXPECT_GT(qAlpha(blurred.pixel(10, 10)), 0);
    EXPECT_GT(qAlpha(blurred.pixel(12, 11)), 0);
    EXPECT_EQ(qAlpha(blurred.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(dot.pixel(10, 10)), 255); // the picture handed in stays

    TGroupShapeLook look;
    look.radius = 21;
    look.corners = CornerTopLeft | CornerTopRight | CornerBottomLeft | CornerBottomRight;
    const QImage a = CardShadowImage(look, QSize(200, 80), 0x40000000, 9);
    const QImage b = CardShadowImage(look, QSize(200, 80), 0x40000000, 9);
    EXPECT_EQ(a.cacheKey(), b.cacheKey()); // cards of one look share the picture
    EXPECT_NE(CardShadowImage(look, QSize(200, 80), 0x40ff0000, 9).cacheKey(), a.cacheKey());
    const int m = (a.width() - 200) / 2;
    ASSERT_GT(m, 0);
    EXPECT_EQ(a.height(), 80 + 2 * m);
    // Solid in the middle, fading out past the card's edge, nothing in the far corner.
    EXPECT_EQ(qAlpha(a.pixel(m + 100, m + 40)), 0x40);
    const int edge = qAlpha(a.pixel(m + 100, m + 80 + 1));
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 0x40);
    EXPECT_EQ(qAlpha(a.pixel(0, 0)), 0);

    // A wider card: the same ends, the same rows through its middle.
    for (TzarvoGroupShape::Kind kind : {TzarvoGroupShape::Kind::Rectangle, TzarvoGroupShape::Kind::Path}) {
        TGroupShapeLook l = look;
        l.kind = kind;
        if (kind == TzarvoGroupShape::Kind::Path) {
            restyleGroupShapeLook(l, true, true); // cut corners
            ASSERT_TRUE(l.resizeHandler);
        }
        TGroupShapeLook narrowLook = l, wideLook = l;
        fitGroupShapeLook(narrowLook, 129, 80); // made whole
        fitGroupShapeLook(wideLook, 400, 80);
        const QImage narrow = CardShadowImage(narrowLook, QSize(129, 80), 0x40000000, 9);
        const QImage wide = CardShadowImage(wideLook, QSize(400, 80), 0x40000000, 9);
        ASSERT_EQ(wide.width(), 400 + 2 * m);
        for (int y = 0; y < wide.height(); y += 3) {
            for (int x = 0; x < 70; ++x) {
                EXPECT_EQ(wide.pixel(x, y), narrow.pixel(x, y)) << x << "," << y;
                EXPECT_EQ(wide.pixel(wide.width() - 1 - x, y), narrow.pixel(narrow.width() - 1 - x, y))
                    << x << "," << y;
            }
            EXPECT_EQ(wide.pixel(wide.width() / 2, y), narrow.pixel(narrow.width() / 2, y)) << y;
        }
    }
}

TEST(CellParts, DesignOneCellPaintsItsCardAndShadowAndTakesTaps)
{
    TManualClockScope time; // the scroll guard
    TFakeController door;
    TTestPageKit pk(door);
    DesignScope d1(pk.design, 1);
    TzarvoPageComponent n;
    n.setComponentType(QStringLiteral("switch"));
    n.setName(QStringLiteral("Lamp"));
    n.setBottomShadowMargin(true);
    QWidget window;
    whiteWindow(window, 300, 120);
    auto* cell = new TzarvoBaseCell(pk.cells(), nullptr, &n);
    cell->setParent(&window);
    cell->setGeometry(0, 0, 300, cell->height());
    cell->doLayout(nullptr);
    window.show();
    ASSERT_TRUE(cell->bgdesign);
    const QRect card = cell->bgdesign->geometry();
    EXPECT_EQ(pixelAt(window, card.center()), pk.theme.cardColor() | 0xff000000u);
    // Below the card, in the cell's shadow margin: darker than the page, not the card.
    const QRgb below = pixelAt(window, {card.center().x(), card.bottom() + 2});
    EXPECT_LT(qGray(below), 255);
    EXPECT_NE(below, pk.theme.cardColor() | 0xff000000u);

    int taps = 0;
    cell->onClickCheck = [&taps] {
        ++taps;
        return false;
    };
    time.advance(1000);
    ASSERT_FALSE(pk.scrollGuard.scrolledRecently());
    tap(cell, card.center(), card.center());
    EXPECT_EQ(taps, 1);
}

// The rows of one group are one card: its shadow runs on along the card's edges past the rows'
// joins, without a notch at each row.
TEST(CellParts, AGroupsShadowRunsOnPastItsRows)
{
    TzarvoTheme theme;
    TzarvoDesign design(theme);
    DesignScope d1(design, 1);
    QWidget window;
    whiteWindow(window, 300, 180);
    struct Row {
        bool top, bottom;
    };
    const Row rows[] = {{true, false}, {false, false}, {false, true}};
    std::vector<std::unique_ptr<TzCellCard>> cards;
    for (int i = 0; i < 3; ++i) {
        auto* host = new TzPartHost(&window);
        host->setGeometry(0, 60 * i, 300, 60);
        cards.push_back(
            std::make_unique<TzCellCard>(host, *groupShapeLook(theme, rows[i].top, rows[i].bottom)));
        TzCellCard* card = cards.back().get();
        card->setFill(0xffffffff);
        card->setShadow(0xffa4a4a8, 0.3);
        card->setGeometry(6, 0, 288, rows[i].bottom ? 54 : 60);
    }
    window.show();
    const QImage shot = window.grab().toImage();
    // Just left of the card: at the joins as dark as within a row.
    const int within = qGray(shot.pixel(3, 90));
    EXPECT_LT(within, 250);
    for (int join : {59, 60, 119, 120})
        EXPECT_NEAR(qGray(shot.pixel(3, join)), within, 4) << join;
}

TEST(CellParts, OnlyHostsWithAStyleNameTakeTheStyleSheet)
{
    TzarvoTheme theme;
    TzarvoDesign design(theme);
    DesignScope d1(design, 1); // the application style sheet is set
    QWidget window;
    window.resize(100, 100);
    auto* plain = new TzPartHost(&window);
    auto* styled = new TzPartHost(&window);
    styled->setProperty("zstyle", QStringLiteral("panelstylebg"));
    window.show();
    EXPECT_TRUE(plain->testAttribute(Qt::WA_WState_Polished));
    EXPECT_TRUE(styled->testAttribute(Qt::WA_WState_Polished));
    EXPECT_FALSE(plain->testAttribute(Qt::WA_StyleSheetTarget));
    EXPECT_TRUE(styled->testAttribute(Qt::WA_StyleSheetTarget)); // its rule applies
}

// The icon row: its layout, each icon type's action, status conditions with the value store,
// pulses, and the bounds on counts, periods and links from the options.
#include "base/colors.h"
#include "base/folders.h"
#include "base/valuestore.h"
#include "cells/iconrowcell.h"

#include "celltestkit.h"

#include <QPainter>
#include <QUrl>

#include <tuple>
#include <utility>

using celltest::CellFixture;
using celltest::Node;

TEST(IconRowRules, Layout)
{
    // Three icons, the middle one hidden: two spaced as a row of two.
    const TIconRowLayout l = IconRowLayout(300, 50, 3, 2, 6, 6);
    EXPECT_DOUBLE_EQ(l.size, 38);
    EXPECT_DOUBLE_EQ(l.y, 6);
    ASSERT_EQ(l.x.size(), 2u);
    EXPECT_DOUBLE_EQ(l.x[0], 56);
    EXPECT_DOUBLE_EQ(l.x[1], 206);
    // Many icons in a narrow row: the width decides.
    EXPECT_DOUBLE_EQ(IconRowLayout(300, 50, 10, 10, 6, 6).size, (300 - 12) / 10.0 - 12);
    // No icons: nothing placed, nothing divided by zero.
    const TIconRowLayout none = IconRowLayout(300, 50, 0, 0, 6, 6);
    EXPECT_TRUE(none.x.empty());
    EXPECT_DOUBLE_EQ(none.size, 38);
}

class IconRowTest : public CellFixture {
protected:
    std::unique_ptr<TzarvoIconRowCell> row(const QString& options)
    {
        node = Node(QStringLiteral("iconrow"), options, QString(), QString());
        auto cell = make<TzarvoIconRowCell>(node.get());
        cell->resize(300, cell->height());
        cell->doLayout(nullptr);
        return cell;
    }
    static void click(TRowIcon* i) { tap(i, QPoint(2, 2)); }
    std::unique_ptr<TzarvoPageComponent> node;
};

TEST_F(IconRowTest, IconsShownOnlyWithABackground)
{
    auto cell
        = row(QStringLiteral("nroficons=3,icon0bgcu=KnL0,icon2bgcu=KnL0,icon7bgcu=KnL0,iconXbgcu=KnL0"));
    ASSERT_EQ(cell->icons.size(), 3u);
    EXPECT_FALSE(cell->icons[0]->isHidden());
    EXPECT_TRUE(cell->icons[1]->isHidden());
    EXPECT_FALSE(cell->icons[2]->isHidden());
    EXPECT_EQ(cell->icons[0]->width(), int(cell->iconsize));
    EXPECT_LT(cell->icons[0]->x(), cell->icons[2]->x());
    // The count is capped at the ten configurable icons; the row never shrinks.
    auto many = row(QStringLiteral("nroficons=100000"));
    EXPECT_EQ(many->icons.size(), 10u);
    many->setExtra(QStringLiteral("nroficons=2"));
    EXPECT_EQ(many->icons.size(), 10u);
    auto none = row(QStringLiteral("nroficons=0"));
    EXPECT_TRUE(none->icons.empty());
}

TEST_F(IconRowTest, SwitchIconsAndPulses)
{
    auto cell
        = row(QStringLiteral("nroficons=2,icon0bgcu=KnL0,icon0slgr=3/1/1,icon0sles=1.001,icon0slva=1,"
                             "icon0usgr=3/1/1,icon0uses=1.001,icon0usva=0,icon0swpuls=0,icon0swpulst=5,"
                             "icon1bgcu=KnL0,icon1slgr=3/1/2,icon1sles=1.001,icon1slva=1,icon1swpuls=0"));
    TRowIcon* pulse = cell->icons[0];
    click(pulse);
    EXPECT_EQ(sent(), QStringList {"3/1/1 1.001 1"});
    EXPECT_TRUE(pulse->FSelected);
    clock.advance(4999);
    EXPECT_EQ(sent().size(), 1);
    clock.advance(1);
    EXPECT_EQ(sent(), (QStringList {"3/1/1 1.001 1", "3/1/1 1.001 0"}));
    EXPECT_FALSE(pulse->FSelected);
    // A pulse without its period is no pulse (no zero or negative timer).
    door.clear();
    click(cell->icons[1]);
    clock.advance(60000);
    EXPECT_EQ(sent(), QStringList {"3/1/2 1.001 1"});
    EXPECT_TRUE(cell->icons[1]->FSelected);
}

TEST_F(IconRowTest, TypedIcons)
{
    // The link is hex of its UTF-8 bytes: "https://example.org/a" and "file:///bin/sh".
    const QString https = QString::fromLatin1(QByteArray("https://example.org/a").toHex());
    const QString file = QString::fromLatin1(QByteArray("file:///bin/sh").toHex());
    auto cell = row(QStringLiteral("nroficons=7,icon0bgcu=a,icon0type=se,icon0sceneid=12,"
                                   "icon1bgcu=a,icon1type=sc,icon1scv=cmd7,"
                                   "icon2bgcu=a,icon2type=gp,icon2gpv=42,"
                                   "icon3bgcu=a,icon3type=gw,icon3gwv=")
        + https + QStringLiteral(",icon4bgcu=a,icon4type=gw,icon4gwv=") + file
        + QStringLiteral(",icon5bgcu=a,icon5type=ga,icon5gav=7,icon6bgcu=a,icon6type=gm,icon6gmv=3"));
    const QList<QUrl>& opened = pk.dialogs.openedUrls;
    click(cell->icons[0]);
    click(cell->icons[1]);
    EXPECT_EQ(sent(), (QStringList {"0/0/0 5.010 12", "cmd7 x x"}));
    EXPECT_TRUE(cell->icons[0]->FSelected);
    clock.advance(1000);
    EXPECT_FALSE(cell->icons[0]->FSelected);
    EXPECT_FALSE(cell->icons[1]->FSelected);
    // A page icon stays selected until another typed icon of the row is clicked.
    click(cell->icons[2]);
    EXPECT_TRUE(cell->icons[2]->FSelected);
    clock.advance(2000);
    EXPECT_TRUE(cell->icons[2]->FSelected);
    click(cell->icons[3]);
    EXPECT_FALSE(cell->icons[2]->FSelected);
    click(cell->icons[4]);
    // Links open as web addresses only: the file link becomes a harmless http address.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.org/a")));
    EXPECT_EQ(opened[1].scheme(), QStringLiteral("http"));
    // An account beyond the list goes nowhere; a menu number is raised.
    click(cell->icons[5]);
    click(cell->icons[6]);
    EXPECT_EQ(door.calls, QStringList {"GotoMenu 3"});
}

TEST_F(IconRowTest, AccountIconsOpenAnAccountOfTheListOrADemo)
{
    door.accounts = 2;
    const struct {
        const char* value;
        const char* call; // empty: none
    } cases[] = {{"1", "GotoAccount 1"}, {"0", "GotoAccount 0"}, {"-1", "GotoAccount -1"},
        {"-3", "GotoAccount -3"}, {"2", ""}, {"-4", ""}, {"x", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        door.clear();
        auto cell
            = row(QStringLiteral("nroficons=1,icon0bgcu=a,icon0type=ga,icon0gav=") + QLatin1String(c.value));
        click(cell->icons[0]);
        EXPECT_EQ(door.calls, *c.call ? QStringList {QLatin1String(c.call)} : QStringList {});
        EXPECT_FALSE(cell->icons[0]->FSelected);
    }
}

TEST_F(IconRowTest, SceneLearnByLongPress)
{
    auto cell = row(QStringLiteral("nroficons=1,icon0bgcu=a,icon0type=se,icon0sceneid=12,icon0scenelearn=1"));
    TRowIcon* icon = cell->icons[0];
    press(icon, QPoint(2, 2));
    clock.advance(1500);
    release(icon, QPoint(2, 2));
    EXPECT_EQ(page->questions, QStringList {"Are you sure?"});
    EXPECT_EQ(door.calls, QStringList {"learnScene 12"});
    EXPECT_TRUE(door.sends.isEmpty());
}

TEST_F(IconRowTest, StatusConditionKeptInTheValueStore)
{
    const QString opts = QStringLiteral("nroficons=1,icon0bgcu=a,icon0stat=3/5/1-gt-20-f");
    auto cell = row(opts);
    TRowIcon* icon = cell->icons[0];
    status(*cell, QStringLiteral("3/5/1"), QStringLiteral("20"));
    EXPECT_FALSE(icon->FSelected);
    status(*cell, QStringLiteral("3/5/1"), QStringLiteral("20.5"));
    EXPECT_TRUE(icon->FSelected);
    EXPECT_DOUBLE_EQ(GetStatusFloat(QStringLiteral("0.3/5/1.F1")), 20.5);
    // The next start shows it before any poll.
    cell.reset();
    auto again = row(opts);
    EXPECT_TRUE(again->icons[0]->FSelected);
    door.reads.clear();
    again->RefreshValues();
    ASSERT_EQ(door.reads.size(), 1);
    EXPECT_EQ(door.reads[0].group, QStringLiteral("3/5/1"));
    struct Case {
        const char* cond;
        const char* value;
        bool selected;
    };
    const Case cases[]
        = {{"lt", "4", true}, {"lt", "5", false}, {"eq", "5", true}, {"ne", "5", false}, {"xx", "6", true}};
    for (const Case& c : cases) {
        auto r = row(
            QStringLiteral("nroficons=1,icon0bgcu=a,icon0stat=3/5/2-%1-5-i").arg(QLatin1String(c.cond)));
        status(*r, QStringLiteral("3/5/2"), QLatin1String(c.value));
        EXPECT_EQ(r->icons[0]->FSelected, c.selected) << c.cond << " " << c.value;
    }
}

TEST_F(IconRowTest, ReadOnlyAndDisabledIconsTakeNoInput)
{
    auto cell = row(
        QStringLiteral("nroficons=1,icon0bgcu=a,icon0slgr=3/1/1,icon0sles=1.001,icon0slva=1,icon0swro=0,"
                       "icon0stat=3/1/9-eq-1-i"));
    click(cell->icons[0]);
    EXPECT_TRUE(door.sends.isEmpty());
    status(*cell, QStringLiteral("3/1/9"), QStringLiteral("1"));
    EXPECT_TRUE(cell->icons[0]->FSelected);
    auto other = row(QStringLiteral("nroficons=1,icon0bgcu=a,icon0slgr=3/1/1,icon0sles=1.001,icon0slva=1"));
    other->setEnabledChanged(false);
    click(other->icons[0]);
    EXPECT_TRUE(door.sends.isEmpty());
}

// Classic: a selected icon drawn light (inverted) on a light button picture stands out from it;
// an icon that already does keeps the picture as it is.
TEST_F(IconRowTest, ClassicSelectedIconStandsOutFromItsButton)
{
    pk.design.setDesign(0, 0, false, nullptr);
    auto cell = row(QStringLiteral("nroficons=1,icon0bgcu=KnL0"));
    TRowIcon* icon = cell->icons[0];
    icon->resize(60, 60);
    // A white rounded button with see-through corners, and a white glyph (a bar) on it.
    QImage button(60, 60, QImage::Format_ARGB32);
    button.fill(Qt::transparent);
    {
        QPainter p(&button);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(0, 0, 60, 60), 12, 12);
    }
    QImage glyph(60, 60, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    QPainter(&glyph).fillRect(QRect(20, 10, 20, 40), Qt::white);
    icon->bgBmpSel = icon->bgBmpUnsel = button;
    icon->fgBmpSel = icon->fgBmpUnsel = glyph;
    icon->fginvsel = true;
    const auto shown = [icon] {
        const QImage shot = icon->grab().toImage();
        // The middle of the glyph and the button beside it, at the inner margin.
        return std::pair(shot.pixel(30, 30) | 0xff000000u, shot.pixel(10, 30) | 0xff000000u);
    };
    icon->setStatus(true);
    auto [glyphColour, buttonColour] = shown();
    EXPECT_EQ(glyphColour, 0xffffffffu);
    EXPECT_GE(ContrastRatio(glyphColour, buttonColour), kControlContrast) << std::hex << buttonColour;
    // Unselected, the icon is drawn dark: the white button stays white.
    icon->setStatus(false);
    std::tie(glyphColour, buttonColour) = shown();
    EXPECT_EQ(buttonColour, 0xffffffffu);
    EXPECT_GE(ContrastRatio(glyphColour, buttonColour), kControlContrast);
}

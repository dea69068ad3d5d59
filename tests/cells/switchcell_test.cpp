// The switch cell: its options, looks, taps, holds, the stop logic, status and the value store,
// the blinds position picture, and the cell as a scene-editor row.
#include "base/listitems.h"
#include "base/localimages.h"
#include "cells/cellpictures.h"
#include "cells/jalzpopup.h"
#include "cells/switchcell.h"
#include "cells/zslider.h"
#include "pages/scrollboxfix.h"

#include "celltestkit.h"

using celltest::CellFixture;
using celltest::Node;

namespace {

// An icon as a classic row without a colour of its own shows it: in black.
QImage icon(int n)
{
    return TintedPicture(TLocalImages::getResourceImage(TLocalImages::iconName(n)), 0xff000000);
}

bool samePixels(const QImage& a, const QImage& b)
{
    return !a.isNull()
        && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(SwitchRules, OptionsReadThreeWays)
{
    const struct {
        const char* extra;
        bool inverted, readonly, confirm, twobutton, pictures;
    } cases[] = {
        {"SW016 Inv RO", true, true, false, false, true},
        {"", false, false, false, false, false},
        // "Inv" and "RO" are substrings, also inside other keys.
        {"IInv=1", true, false, false, false, false},
        {"GROUP=1", false, true, false, false, false},
        {"confirm=0", false, false, false, false, false},
        {"confirm=1", false, false, true, false, false},
        {"confirm=yes", false, false, true, false, false},
        {"confirm", false, false, false, false, false}, // an item without a value counts for nothing
        {"confirm=1,confirm=0", false, false, false, false, false}, // the last one wins
        {"twobutton=1", false, false, false, false, false}, // only with an image set
        {"SW001,twobutton=1", false, false, false, true, true},
        {"sw001,twobutton=1", false, false, false, false, false}, // the code is compared with case
        {"SW999", false, false, false, false, true},
    };
    for (const auto& c : cases) {
        const TSwitchOptions o = ParseSwitchOptions(QString::fromLatin1(c.extra), false);
        SCOPED_TRACE(c.extra);
        EXPECT_EQ(o.inverted, c.inverted);
        EXPECT_EQ(o.readonly, c.readonly);
        EXPECT_EQ(o.confirm, c.confirm);
        EXPECT_EQ(o.twobutton, c.twobutton);
        EXPECT_EQ(o.pictures.has_value(), c.pictures);
    }
}

TEST(SwitchRules, PictureSetsPerDesign)
{
    const auto classic = SwitchPicturesFor(QStringLiteral("SW016 Inv RO"), false);
    ASSERT_TRUE(classic);
    EXPECT_EQ(classic->off.icon, 25);
    EXPECT_EQ(classic->on.icon, 26);
    const auto d1 = SwitchPicturesFor(QStringLiteral("SW016"), true);
    EXPECT_EQ(d1->off.name, QStringLiteral("d1in1069"));
    EXPECT_EQ(d1->on.name, QStringLiteral("d1in1066"));
    // A set without pictures of its own for design one keeps its icons there.
    EXPECT_EQ(SwitchPicturesFor(QStringLiteral("SW018"), true)->on.icon, 33);
    for (int n = 1; n <= 5; ++n) {
        const auto b = SwitchPicturesFor(QStringLiteral("SW0%1").arg(25 + n), false);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->positionIcon, n);
        EXPECT_EQ(b->off.name, QStringLiteral("blinds0%1-5").arg(n));
        EXPECT_EQ(b->on.name, QStringLiteral("blinds0%1-1").arg(n));
    }
    EXPECT_FALSE(SwitchPicturesFor(QStringLiteral("SW031"), false));
    EXPECT_FALSE(SwitchPicturesFor(QStringLiteral("SW0"), false));
}

TEST(SwitchRules, CustomPictures)
{
    auto custom = [](const char* extra) {
        return CustomSwitchPictures(ParseSwitchOptions(QString::fromLatin1(extra), false));
    };
    const auto both = custom("SW999,cicon1nr=001,cicon2nr=999,cicon2id=7,cicon2inv=1");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->off.icon, 1); // leading zeros allowed
    EXPECT_EQ(both->on.icon, 999);
    EXPECT_EQ(both->on.id, 7);
    EXPECT_TRUE(both->on.inverted);
    // One missing picture is replaced; both missing: no pictures at all.
    const auto one = custom("SW999,cicon1nr=none,cicon2nr=12");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->off.name, QStringLiteral("IMnone"));
    EXPECT_FALSE(custom("SW999,cicon1nr=none"));
    EXPECT_FALSE(custom("SW999,cicon1nr=abc,cicon2nr=999")); // 999 without an image id is none
}

TEST(SwitchRules, PositionIdsAndOnlypos)
{
    const struct {
        const char* extra;
        qint64 pos, tilt;
        bool onlypos;
    } cases[] = {
        {"isJalz=1,onlypos=1", 0, 0, false},
        {"isJalz=1,onlypos=1,posID=0", 0, 0, false},
        {"isJalz=1,onlypos=1,posID=4711,tiltID=4712", 4711, 4712, true},
        {"isJalz=1,onlypos=0,posID=4711", 4711, 0, false},
        {"posID=x", 0, 0, false},
    };
    for (const auto& c : cases) {
        const TSwitchOptions o = ParseSwitchOptions(QString::fromLatin1(c.extra), false);
        SCOPED_TRACE(c.extra);
        EXPECT_EQ(o.posID, c.pos);
        EXPECT_EQ(o.tiltID, c.tilt);
        EXPECT_EQ(o.onlypos, c.onlypos);
    }
}

TEST(SwitchRules, BlindsLevels)
{
    const std::pair<int, int> cases[]
        = {{100, 1}, {86, 1}, {85, 2}, {63, 2}, {62, 3}, {39, 3}, {38, 4}, {16, 4}, {15, 5}, {0, 5}};
    for (const auto& [pos, level] : cases)
        EXPECT_EQ(BlindsLevel(pos), level) << pos;
    EXPECT_EQ(BlindsPictureName(3, 2), QStringLiteral("blinds03-2"));
}

TEST(SwitchRules, SentValues)
{
    EXPECT_EQ(SwitchValue(true, false), QStringLiteral("1"));
    EXPECT_EQ(SwitchValue(true, true), QStringLiteral("0"));
    EXPECT_EQ(TwoButtonValue(1, false), QStringLiteral("1"));
    EXPECT_EQ(TwoButtonValue(2, false), QStringLiteral("0"));
    EXPECT_EQ(TwoButtonValue(1, true), QStringLiteral("0"));
    EXPECT_EQ(TwoButtonValue(2, true), QStringLiteral("1"));
}

class SwitchCell : public CellFixture {
protected:
    QPoint centre(const TzCellImage& im) const { return im.geometry().center(); }
};

TEST_F(SwitchCell, ReadOnlyInvertedPictureSet)
{
    auto node = Node(QStringLiteral("switch"), QStringLiteral("SW016 Inv RO"));
    auto cell = make<TzarvoSwitchCell>(node.get());
    EXPECT_EQ(cell->look(), TzarvoSwitchCell::Look::OnePicture);
    EXPECT_FALSE(cell->isEnabled);
    status(*cell, QStringLiteral("1/1/1"), QStringLiteral("1"));
    EXPECT_FALSE(cell->fonoff); // inverted: a "1" shows off
    EXPECT_TRUE(samePixels(cell->swImage->bitmap(), icon(25)));
    status(*cell, QStringLiteral("1/1/1"), QStringLiteral("0"));
    EXPECT_TRUE(cell->fonoff);
    EXPECT_TRUE(samePixels(cell->swImage->bitmap(), icon(26)));
    // Read-only: neither a tap on the row nor a press on the picture sends.
    tap(cell.get(), QPoint(30, 20));
    tap(cell.get(), centre(*cell->swImage));
    clock.advance(1000);
    EXPECT_TRUE(door.sends.isEmpty());
}

TEST_F(SwitchCell, ClassicPicturesTakeTheRowsTextColour)
{
    // The program's pictures are white glyphs: on a light classic page they must not vanish.
    auto node = Node(QStringLiteral("switch"), QStringLiteral("SW001"));
    auto cell = make<TzarvoSwitchCell>(node.get());
    cell->setFGColor(0xff336699);
    EXPECT_TRUE(samePixels(
        cell->swImage->bitmap(), TintedPicture(TLocalImages::getResourceImage("IM001"), 0xff336699)));
    // Design one draws them in the scheme's icon colour.
    pk.design.setDesign(1, 1, false, nullptr);
    auto d1 = make<TzarvoSwitchCell>(node.get());
    EXPECT_TRUE(samePixels(d1->swImage->bitmap(),
        TintedPicture(TLocalImages::getResourceImage("d1in2168"), pk.theme.buttonIconColor())));
}

TEST_F(SwitchCell, ToggleTapsSendAndStore)
{
    const struct {
        const char* extra;
        int stored; // the group value in the value store
        bool shownBefore;
        const char* sent;
    } cases[] = {
        {"", 0, false, "1"},
        {"", 1, true, "0"},
        {"Inv", 0, true, "1"}, // shown on: the tap shows off and sends the group value "1"
        {"Inv", 1, false, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.extra) + " stored " + std::to_string(c.stored));
        door.clear();
        auto node = Node(QStringLiteral("switch"), QString::fromLatin1(c.extra));
        node->setCurrentIValue(c.stored);
        auto cell = make<TzarvoSwitchCell>(node.get());
        EXPECT_EQ(cell->look(), TzarvoSwitchCell::Look::Toggle);
        EXPECT_EQ(cell->switchPart->isOn(), c.shownBefore);
        tap(cell.get(), QPoint(30, 20));
        ASSERT_EQ(door.sends.size(), 1);
        EXPECT_EQ(door.sends[0],
            (TFakeController::Send {
                QStringLiteral("1/1/2"), QStringLiteral("1.001"), QLatin1String(c.sent)}));
        EXPECT_EQ(cell->switchPart->isOn(), !c.shownBefore);
        EXPECT_EQ(node->currentIValue(), QString::fromLatin1(c.sent).toInt());
        EXPECT_EQ(door.userActions > 0, true);
    }
}

TEST_F(SwitchCell, StatusFollowsOnlyItsGroup)
{
    auto node = Node(QStringLiteral("switch"), QString());
    auto cell = make<TzarvoSwitchCell>(node.get());
    status(*cell, QStringLiteral("1/1/9"), QStringLiteral("1"));
    EXPECT_FALSE(cell->fonoff);
    cell->processGroupString(QStringLiteral("1/1/1"), QStringLiteral("1"), QStringLiteral("I"));
    EXPECT_FALSE(cell->fonoff); // "G" lines do not switch it
    status(*cell, QStringLiteral("1/1/1"), QStringLiteral("1"));
    EXPECT_TRUE(cell->switchPart->isOn());
    EXPECT_EQ(node->currentIValue(), 1);
    cell->setValue(QStringLiteral("1/1/1"), QString(), QStringLiteral("0"), 0);
    EXPECT_FALSE(cell->switchPart->isOn());
    EXPECT_TRUE(door.sends.isEmpty()); // status never sends
}

TEST_F(SwitchCell, InvertedStateSurvivesARebuild)
{
    auto node = Node(QStringLiteral("switch"), QStringLiteral("SW001 Inv"));
    {
        auto cell = make<TzarvoSwitchCell>(node.get());
        status(*cell, QStringLiteral("1/1/1"), QStringLiteral("0"));
        EXPECT_TRUE(cell->fonoff);
    }
    auto again = make<TzarvoSwitchCell>(node.get());
    EXPECT_TRUE(again->fonoff);
    EXPECT_TRUE(samePixels(again->swImage->bitmap(), icon(2)));
}

TEST_F(SwitchCell, ConfirmationAnswers)
{
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        door.clear();
        page->answer = yes;
        page->questions.clear();
        auto node = Node(QStringLiteral("switch"), QStringLiteral("confirm=1"));
        auto cell = make<TzarvoSwitchCell>(node.get());
        tap(cell.get(), QPoint(30, 20));
        EXPECT_EQ(page->questions, QStringList {QStringLiteral("Are you sure?")});
        EXPECT_EQ(door.sends.size(), yes ? 1 : 0);
        EXPECT_EQ(cell->switchPart->isOn(), yes);
        EXPECT_EQ(node->currentIValue(), yes ? 1 : 0);
    }
    // A picture cell asks before it flips: a no leaves it as it was.
    page->answer = false;
    door.clear();
    auto node = Node(QStringLiteral("switch"), QStringLiteral("SW001,confirm=1"), QStringLiteral("1/1/5"));
    auto cell = make<TzarvoSwitchCell>(node.get());
    tap(cell.get(), QPoint(30, 20));
    EXPECT_FALSE(cell->fonoff);
    EXPECT_TRUE(door.sends.isEmpty());
}

TEST_F(SwitchCell, CellGoneWhileAskingSendsNothing)
{
    auto node = Node(QStringLiteral("switch"), QStringLiteral("confirm=1"));
    auto cell = make<TzarvoSwitchCell>(node.get());
    page->whileAsking = [&] { cell.reset(); };
    cell->SelectCell(nullptr);
    EXPECT_FALSE(cell);
    EXPECT_TRUE(door.sends.isEmpty());
}

TEST_F(SwitchCell, StopTapWithinTwoMinutes)
{
    auto node = Node(QStringLiteral("switch"), QStringLiteral("SW026,stop=1/1/7"));
    auto cell = make<TzarvoSwitchCell>(node.get());
    tap(cell.get(), QPoint(30, 20));
    EXPECT_EQ(sent(), QStringList {QStringLiteral("1/1/2 1.001 1")});
    EXPECT_TRUE(cell->fonoff);
    clock.advance(60000);
    tap(cell.get(), QPoint(30, 20));
    EXPECT_EQ(sent().last(), QStringLiteral("1/1/7 1.001 0")); // stop, the state stays
    EXPECT_TRUE(cell->fonoff);
    // The next tap switches again and arms the stop; after two minutes it switches once more.
    tap(cell.get(), QPoint(30, 20));
    EXPECT_EQ(sent().last(), QStringLiteral("1/1/2 1.001 0"));
    clock.advance(120001);
    tap(cell.get(), QPoint(30, 20));
    EXPECT_EQ(sent().last(), QStringLiteral("1/1/2 1.001 1"));
    EXPECT_EQ(sent().size(), 4);
}

TEST_F(SwitchCell, TwoButtonsShortPressHoldAndRelease)
{
    auto node = Node(QStringLiteral("switch"), QStringLiteral("SW026,twobutton=1,stop=1/1/7"));
    auto cell = make<TzarvoSwitchCell>(node.get());
    ASSERT_EQ(cell->look(), TzarvoSwitchCell::Look::TwoButtons);
    const QPoint up = centre(*cell->swImage), down = centre(*cell->swImage2);
    // A short press steps or stops: the stop group only.
    press(cell.get(), up);
    clock.advance(300);
    release(cell.get(), up);
    EXPECT_EQ(sent(), QStringList {QStringLiteral("1/1/7 1.001 1")});
    // A hold moves: the send group once, and the release sends nothing more.
    door.clear();
    press(cell.get(), down);
    clock.advance(800);
    EXPECT_EQ(sent(), QStringList {QStringLiteral("1/1/2 1.001 0")});
    clock.advance(2000);
    release(cell.get(), down);
    EXPECT_EQ(sent().size(), 1);
    // The one long-press timer serves the next hold too.
    door.clear();
    press(cell.get(), up);
    clock.advance(799);
    EXPECT_TRUE(door.sends.isEmpty());
    clock.advance(1);
    release(cell.get(), up);
    EXPECT_EQ(sent(), QStringList {QStringLiteral("1/1/2 1.001 1")});
    // The buttons never flip the shown state: status does.
    EXPECT_FALSE(cell->fonoff);
}

TEST_F(SwitchCell, TwoButtonsWithoutStopGroupSendOnlyOnHold)
{
    auto node = Node(QStringLiteral("switch"), QStringLiteral("SW001 Inv,twobutton=1"));
    auto cell = make<TzarvoSwitchCell>(node.get());
    const QPoint up = centre(*cell->swImage);
    press(cell.get(), up);
    clock.advance(200);
    release(cell.get(), up);
    EXPECT_TRUE(door.sends.isEmpty());
    press(cell.get(), up);
    clock.advance(800);
    release(cell.get(), up);
    EXPECT_EQ(sent(), QStringList {QStringLiteral("1/1/2 1.001 0")}); // inverted: the on button sends 0
    // Classic two buttons: the title above them, the state picture below, a taller row.
    EXPECT_EQ(cell->height(), 75);
    EXPECT_TRUE(cell->topLabel->isVisible());
    EXPECT_EQ(cell->topLabel->text(), QStringLiteral("Lamp"));
}

TEST_F(SwitchCell, TwoButtonSquaresInDesignOne)
{
    pk.design.setDesign(1, 1, false, nullptr);
    auto node = Node(QStringLiteral("switch"), QStringLiteral("SW001,twobutton=1"));
    auto cell = make<TzarvoSwitchCell>(node.get());
    ASSERT_FALSE(cell->bgImage1->isHidden());
    // Two squares of 50 at the right, far enough apart and big enough for a finger.
    const QRect on = cell->bgImage2->geometry(), off = cell->bgImage1->geometry();
    EXPECT_EQ(on.size(), QSize(50, 50));
    EXPECT_GE(off.left() - on.right(), 20);
    EXPECT_LE(off.right(), cell->width() - 20);
    EXPECT_EQ(cell->bgImage1->fill(), pk.theme.buttonSelectedColor()); // off is the state
    status(*cell, QStringLiteral("1/1/1"), QStringLiteral("1"));
    EXPECT_EQ(cell->bgImage2->fill(), pk.theme.buttonSelectedColor());
    EXPECT_EQ(cell->bgImage1->fill(), pk.theme.buttonColor());
    // The title ends before the buttons.
    EXPECT_LT(cell->leftLabel->geometry().right(), on.left());
}

TEST_F(SwitchCell, BlindsOpenThePopupAndShowTheirPosition)
{
    auto node = Node(QStringLiteral("switch"), QStringLiteral("SW026,isJalz=1,posID=4711,tiltID=4712"));
    node->setCurrentIValue2(30);
    auto cell = make<TzarvoSwitchCell>(node.get());
    EXPECT_EQ(cell->look(), TzarvoSwitchCell::Look::Position);
    EXPECT_EQ(cell->pos, 30);
    // The poll reads the state, the position and the tilt.
    cell->RefreshValues();
    ASSERT_EQ(door.reads.size(), 3);
    EXPECT_EQ(door.reads[1].group, QStringLiteral("4711"));
    EXPECT_EQ(door.reads[1].tag, 1);
    EXPECT_EQ(door.reads[2].group, QStringLiteral("4712"));
    // The position picture follows the reported position, level by level.
    const struct {
        int pos, level;
    } levels[] = {{86, 1}, {100, 1}, {85, 2}, {16, 4}, {15, 5}};
    for (const auto& l : levels) {
        cell->setValue(QStringLiteral("4711"), QString(), QString::number(l.pos), 1);
        EXPECT_TRUE(samePixels(cell->swImage->bitmap(),
            TLocalImages::imageNamedOfColor(BlindsPictureName(1, l.level), 0xff000000)))
            << l.pos;
    }
    EXPECT_EQ(node->currentIValue2(), 15);
    // A tap on the row opens the pop-up instead of switching.
    tap(cell.get(), QPoint(30, 20));
    EXPECT_TRUE(door.sends.isEmpty());
    TJalzPopupForm* popup = pk.popups.existing<TJalzPopupForm>();
    ASSERT_TRUE(popup);
    ASSERT_EQ(hosted.size(), 1u);
    EXPECT_EQ(hosted[0], popup->ScrollBoxFix1);
    EXPECT_EQ(popup->parentCell.data(), cell.get());
    EXPECT_EQ(popup->title(), QStringLiteral("Lamp"));
    EXPECT_EQ(popup->TrackBar1->value(), 15);
    EXPECT_FALSE(popup->Panel2->isHidden());
    // Later values of the cell reach the open pop-up.
    cell->setValue(QStringLiteral("4711"), QString(), QStringLiteral("70"), 1);
    cell->setValue(QStringLiteral("4712"), QString(), QStringLiteral("-90"), 2);
    EXPECT_EQ(popup->TrackBar1->value(), 70);
    EXPECT_EQ(popup->Panel2->arc(), 0);
    EXPECT_TRUE(door.cidSends.isEmpty());
    // The cell going away closes its pop-up.
    cell.reset();
    EXPECT_FALSE(popup->parentCell);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0], popup->ScrollBoxFix1);
}

TEST_F(SwitchCell, PositionWithoutBlindsOnlyPolls)
{
    auto node = Node(QStringLiteral("switch"), QStringLiteral("SW026,posID=4711"));
    auto cell = make<TzarvoSwitchCell>(node.get());
    EXPECT_EQ(cell->look(), TzarvoSwitchCell::Look::OnePicture);
    cell->RefreshValues();
    EXPECT_EQ(door.reads.size(), 2);
    tap(cell.get(), QPoint(30, 20));
    EXPECT_EQ(sent(), QStringList {QStringLiteral("1/1/2 1.001 1")});
    EXPECT_FALSE(pk.popups.existing<TJalzPopupForm>());
}

TEST_F(SwitchCell, SceneRowEditsItsItemAndSendsNothing)
{
    SceneListItem item;
    item.rtype = 0;
    item.id = 12;
    auto cell = make<TzarvoSwitchCell>(nullptr);
    cell->linkedObject = &item;
    cell->preview = true;
    cell->setOnOff(item.ival() != 0);
    cell->UpdateSwitchComp();
    EXPECT_TRUE(cell->forceClassic);
    tap(cell.get(), QPoint(30, 20));
    EXPECT_EQ(item.ival(), 1);
    EXPECT_TRUE(item.changed);
    EXPECT_EQ(door.previews, QStringList {"12 0 1 0 0 0 0\n"});
    tap(cell.get(), QPoint(30, 20));
    EXPECT_EQ(item.ival(), 0);
    EXPECT_TRUE(door.sends.isEmpty());
    EXPECT_TRUE(door.cidSends.isEmpty());
}

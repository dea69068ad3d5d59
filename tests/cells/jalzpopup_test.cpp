// The shared pop-up host and the blinds pop-up: opening, links, the position slider and the tilt
// ring, for a blinds cell and for the scene editor.
#include "base/listitems.h"
#include "cells/jalzpopup.h"
#include "cells/sceneitemlist.h"
#include "cells/switchcell.h"
#include "cells/zslider.h"
#include "pages/scrollboxfix.h"

#include "celltestkit.h"

#include <cmath>

using celltest::CellFixture;
using celltest::FakeSceneList;
using celltest::Node;

namespace {

// A point of the ring's square at an angle below the horizontal and a distance from the centre.
QPointF ringPoint(const TzTiltRing& ring, double degrees, double r)
{
    const double a = degrees * M_PI / 180;
    return QPointF(ring.width() / 2.0 + r * std::cos(a), ring.height() / 2.0 + r * std::sin(a));
}

} // namespace

TEST(JalzRules, RingPoints)
{
    const struct {
        double x, y;
        TTiltPoint::Kind kind;
        double angle;
    } cases[] = {
        {185 + 165, 185, TTiltPoint::Kind::OnRing, 0},
        {185 + 116.7, 185 + 116.7, TTiltPoint::Kind::OnRing, 45},
        {185 + 101.6, 185 - 130.0, TTiltPoint::Kind::OnRing, -50}, // 50..54 degrees: held to 50
        {185 + 100, 185 + 40, TTiltPoint::Kind::OffRing, 0}, // inside the ring
        {185 + 180, 185, TTiltPoint::Kind::OffRing, 0}, // on its outer edge: off
        {185, 185 + 165, TTiltPoint::Kind::Ignored, 0}, // not in the right half
        {20, 185, TTiltPoint::Kind::Ignored, 0},
    };
    for (const auto& c : cases) {
        const TTiltPoint t = TiltPointAt(c.x, c.y, 370, 370);
        EXPECT_EQ(t.kind, c.kind) << c.x << "," << c.y;
        if (t.kind == TTiltPoint::Kind::OnRing) {
            EXPECT_NEAR(t.angle, c.angle, 0.1);
        }
    }
    EXPECT_EQ(TiltFromAngle(45), 81);
    EXPECT_EQ(TiltFromAngle(-50), -90);
    EXPECT_EQ(TiltFromAngle(60), 90);
    EXPECT_EQ(ArcFromTilt(-90), 0);
    EXPECT_EQ(ArcFromTilt(90), 100);
    EXPECT_EQ(ArcFromTilt(0), 50);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
}

class JalzPopup : public CellFixture {
protected:
    std::unique_ptr<TzarvoPageComponent> node
        = Node(QStringLiteral("switch"), QStringLiteral("SW026,isJalz=1,posID=4711,tiltID=4712"));
    std::unique_ptr<TzarvoSwitchCell> cell;

    TJalzPopupForm& openFromCell()
    {
        cell = make<TzarvoSwitchCell>(node.get());
        cell->SelectCell(nullptr);
        return *pk.popups.existing<TJalzPopupForm>();
    }
};

TEST_F(JalzPopup, ShowingAValueSendsNothing)
{
    TJalzPopupForm& f = openFromCell();
    int callbacks = 0;
    f.onJalzChange = [&](int, int) { ++callbacks; };
    cell->pos = 10;
    f.setValue(1, 40);
    EXPECT_EQ(f.TrackBar1->value(), 40);
    EXPECT_EQ(f.percentLabel->text(), QStringLiteral("40 %"));
    EXPECT_EQ(cell->pos, 10); // the parent cell is not told
    f.setValue(2, -90);
    EXPECT_EQ(f.Panel2->arc(), 0);
    f.setValue(2, 90);
    EXPECT_EQ(f.Panel2->arc(), 100);
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(door.cidSends.isEmpty());
}

TEST_F(JalzPopup, PositionGoesOutOnRelease)
{
    TJalzPopupForm& f = openFromCell();
    f.TrackBar1->pressAt(20);
    f.TrackBar1->moveTo(35);
    EXPECT_TRUE(door.cidSends.isEmpty()); // no tracking: nothing while dragging
    f.TrackBar1->release();
    ASSERT_EQ(door.cidSends.size(), 1);
    EXPECT_EQ(door.cidSends[0], (QPair<QString, qint64>(QStringLiteral("35"), 4711)));
    EXPECT_EQ(cell->pos, 35);
    EXPECT_EQ(f.percentLabel->text(), QStringLiteral("35 %"));
    EXPECT_EQ(door.calls.last(), QStringLiteral("setValueForCID 35 4711 1"));
}

TEST_F(JalzPopup, TiltOnTheRing)
{
    TJalzPopupForm& f = openFromCell();
    TzTiltRing& ring = *f.Panel2;
    const QPointF at45 = ringPoint(ring, 45, 165);
    f.Panel1MouseDown(at45);
    EXPECT_EQ(f.tilt, 81);
    EXPECT_EQ(ring.arc(), 95);
    EXPECT_EQ(cell->tilt, 81);
    EXPECT_TRUE(door.cidSends.isEmpty()); // nothing until released
    f.Panel1MouseMove(ringPoint(ring, 45, 166));
    EXPECT_TRUE(door.cidSends.isEmpty());
    f.Panel1MouseUp(ringPoint(ring, 45, 166));
    ASSERT_EQ(door.cidSends.size(), 1);
    EXPECT_EQ(door.cidSends[0], (QPair<QString, qint64>(QStringLiteral("81"), 4712)));
}

TEST_F(JalzPopup, LeavingTheRingSendsTheLastTiltOnce)
{
    TJalzPopupForm& f = openFromCell();
    TzTiltRing& ring = *f.Panel2;
    f.Panel1MouseDown(ringPoint(ring, -25, 165));
    f.Panel1MouseMove(ringPoint(ring, 0, 165));
    f.Panel1MouseMove(ringPoint(ring, 0, 185)); // outward off the ring
    ASSERT_EQ(door.cidSends.size(), 1);
    EXPECT_EQ(door.cidSends[0].first, QStringLiteral("0"));
    EXPECT_FALSE(f.mouseD);
    f.Panel1MouseUp(ringPoint(ring, 0, 190));
    EXPECT_EQ(door.cidSends.size(), 1);
    // A plain click on the slats (inside the ring) writes nothing.
    f.Panel1MouseDown(ringPoint(ring, 10, 60));
    f.Panel1MouseUp(ringPoint(ring, 10, 60));
    // The left half belongs to the slider.
    f.Panel1MouseDown(QPointF(60, 185));
    f.Panel1MouseUp(QPointF(60, 185));
    EXPECT_EQ(door.cidSends.size(), 1);
}

TEST_F(JalzPopup, WithoutTiltTheRingIsHidden)
{
    node = Node(QStringLiteral("switch"), QStringLiteral("SW026,isJalz=1,posID=4711"));
    TJalzPopupForm& f = openFromCell();
    EXPECT_TRUE(f.Panel2->isHidden());
    // The slider stands in the middle of the card.
    EXPECT_NEAR(f.TrackBar1->geometry().center().x(), f.MainPanel->width() / 2, 1);
    f.trackTilt(true, 185 + 165, 185);
    EXPECT_TRUE(door.cidSends.isEmpty());
    EXPECT_EQ(f.tilt, 0);
}

TEST_F(JalzPopup, SceneEditorOpeningGetsTheValuesNotTheOldCell)
{
    openFromCell();
    // The scene editor opens it for an item: the links of the cell's opening are gone.
    SceneListItem item;
    item.rtype = 36;
    item.options = 2;
    FakeSceneList list;
    QList<QPair<int, int>> changes;
    TJalzPopupForm& f = pk.popups.get<TJalzPopupForm>();
    f.openFor(nullptr, QStringLiteral("Living room blind"), 1, 1);
    EXPECT_FALSE(f.parentCell);
    f.parentObject = &item;
    f.parentController = &list;
    f.onJalzChange = [&](int w, int v) { changes << qMakePair(w, v); };
    f.setValue(1, 40);
    f.setValue(2, 10);
    EXPECT_EQ(f.title(), QStringLiteral("Living room blind"));
    f.TrackBar1->pressAt(60);
    f.TrackBar1->release();
    f.Panel1MouseDown(ringPoint(*f.Panel2, 45, 165));
    f.Panel1MouseUp(ringPoint(*f.Panel2, 45, 165));
    EXPECT_EQ(item.ival(), 60);
    EXPECT_EQ(item.rval(), 81);
    EXPECT_GE(list.updated.size(), 2);
    EXPECT_EQ(changes.first(), qMakePair(1, 60));
    EXPECT_EQ(changes.last(), qMakePair(2, 81));
    EXPECT_EQ(cell->pos, 0); // the cell of the earlier opening heard nothing
    EXPECT_TRUE(door.cidSends.isEmpty()); // editors send nothing to the controller
    // The list going away drops the item link with it.
    f.parentController = nullptr;
    f.TrackBar1->pressAt(70);
    f.TrackBar1->release();
    EXPECT_EQ(item.ival(), 60);
}

// One blinds pop-up for the page interface: a tap on another blinds cell takes it over, and the
// cell that opened it before reaches it no more.
TEST_F(JalzPopup, AnotherCellsTapTakesOverTheOpenPopup)
{
    TJalzPopupForm& f = openFromCell();
    cell->setValue(QStringLiteral("4711"), QString(), QStringLiteral("20"), 1);
    auto otherNode = Node(QStringLiteral("switch"), QStringLiteral("SW026,isJalz=1,posID=5711"),
        QStringLiteral("2/1/1"), QStringLiteral("2/1/2"), QString(), QStringLiteral("Blind"));
    otherNode->setCurrentIValue2(60);
    auto other = make<TzarvoSwitchCell>(otherNode.get());
    other->SelectCell(nullptr);

    EXPECT_EQ(pk.popups.existing<TJalzPopupForm>(), &f);
    ASSERT_EQ(hosted.size(), 2u);
    EXPECT_EQ(hosted[1], f.ScrollBoxFix1);
    EXPECT_EQ(f.parentCell.data(), other.get());
    EXPECT_EQ(f.title(), QStringLiteral("Blind"));
    EXPECT_EQ(f.TrackBar1->value(), 60);
    // The first cell's values stay with it; a change on the pop-up goes to the second blind.
    cell->setValue(QStringLiteral("4711"), QString(), QStringLiteral("90"), 1);
    EXPECT_EQ(f.TrackBar1->value(), 60);
    f.TrackBar1->pressAt(35);
    f.TrackBar1->release();
    ASSERT_EQ(door.cidSends.size(), 1);
    EXPECT_EQ(door.cidSends[0], (QPair<QString, qint64>(QStringLiteral("35"), 5711)));
    EXPECT_EQ(cell->pos, 90);
    // The first cell going away leaves the second one's pop-up open.
    cell.reset();
    EXPECT_TRUE(closed.empty());
    EXPECT_EQ(f.parentCell.data(), other.get());
}

TEST_F(JalzPopup, DesignLookOfTheCard)
{
    EXPECT_EQ(PopupPanelStyle(false, 4), QStringLiteral("panelstylebg"));
    EXPECT_EQ(PopupPanelStyle(true, 1), QStringLiteral("panelpopupbgstyled1"));
    EXPECT_EQ(PopupPanelStyle(true, 4), QStringLiteral("panelpopupbgstyled1dm"));
    EXPECT_EQ(PopupPanelStyle(true, 5), QStringLiteral("panelpopupbgstyled1dm5"));
    EXPECT_EQ(PopupPanelStyle(true, 6), QStringLiteral("panelpopupbgstyled1dm6"));
    EXPECT_EQ(PopupPanelStyle(true, 9), QStringLiteral("panelpopupbgstyled1"));
    pk.design.setDesign(1, 6, false, nullptr);
    TJalzPopupForm& f = openFromCell();
    EXPECT_EQ(f.MainPanel->property("zstyle").toString(), QStringLiteral("panelpopupbgstyled1dm6"));
    EXPECT_EQ(f.TrackBar1->styleName(), QStringLiteral("trackbarstyleD01XXC06"));
    EXPECT_EQ(f.ScrollBoxFix1->preferedWidth, 570);
    EXPECT_EQ(f.ScrollBoxFix1->preferedHeight, 592);
    // The slider is a finger wide.
    EXPECT_GE(f.TrackBar1->width(), 44);
}

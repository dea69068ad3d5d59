// The charging-station cell: its status id, the status object, what each status shows and the
// commands its taps and button send.
#include "media/chargercell.h"
#include "media/mediapictures.h"
#include "model/pagecomponent.h"

#include "support/fakecontroller.h"
#include "support/testpagekit.h"
#include "webenergytestkit.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

using webenergytest::base64Json;

// Station numbers are multiplied by 100 before the fixed offset is added, so neighbouring stations
// get ids 100 apart: station 7 gives 2^50 + 700 + 99 = 1125899906843423, the id the fixture tests
// below poll and feed.
TEST(ChargerRules, StatusIdIn64Bits)
{
    const struct {
        int station;
        const char* id;
    } cases[] = {
        {1, "cid1125899906842823"}, {7, "cid1125899906843423"},
        {2147483647, "cid1126114655207423"}, // 2^50 + (2^31 - 1) x 100 + 99: no 32-bit overflow
    };
    TFakeController door;
    TTestPageKit pk {door};
    for (const auto& c : cases) {
        TzarvoPageComponent node;
        node.setComponentType(QStringLiteral("ocppcharger"));
        node.setStatusGroup(QString::number(c.station));
        TzarvoOCPPChargerCell cell(pk.cells(), nullptr, &node);
        EXPECT_EQ(cell.statusId(), QLatin1String(c.id));
    }
}

TEST(ChargerRules, StatusObjectMembersOfOtherTypesCountAsMissing)
{
    // The current passes through a float, and 15.6f widened to double is not equal to 15.6. The
    // comparison is exact, so the expected value has to take the same detour.
    EXPECT_EQ(ParseChargerStatus(base64Json({{"status", 2}, {"currentCurrent", 15.6}, {"fast", true}})),
        (TChargerStatus {2, 0, double(15.6f), true}));
    // No conversion between JSON types takes place: the string "2" leaves the status at 0 and the
    // number 1 leaves fast at false, while the valid error 3 beside them is still read.
    EXPECT_EQ(ParseChargerStatus(base64Json({{"status", "2"}, {"error", 3}, {"fast", 1}})),
        (TChargerStatus {0, 3, 0, false}));
    // An empty object is a valid status with default members. That differs from the next three
    // inputs, which yield no status at all: text that is not base64, JSON that is an array, and
    // JSON that breaks off.
    EXPECT_EQ(ParseChargerStatus(base64Json({})), TChargerStatus {});
    EXPECT_FALSE(ParseChargerStatus(QStringLiteral("not base 64!")));
    EXPECT_FALSE(ParseChargerStatus(webenergytest::base64Text("[2]")));
    EXPECT_FALSE(ParseChargerStatus(webenergytest::base64Text("{\"status\":")));
}

TEST(ChargerRules, WhatEachStatusShows)
{
    // The flags stand for fast charging, its setup and unplugging, in that order, matching the
    // cell options fastcharge, fastsetup and unplug used further down.
    const TChargerOptions fast {true, true, false}, unplug {false, false, true},
        fastNoSetup {true, false, false};
    // A look lists the picture, whether it is animated, the button, and whether that button is
    // selected. Without setup a fast charge at status 2 loses both the button and its selection.
    // Values outside the known statuses, such as -1, get the same picture as 8.
    const struct {
        int status;
        bool isFast;
        TChargerOptions options;
        TChargerLook look;
    } cases[] = {
        {0, false, fast, {"ocpp04", false, TChargerButton::None, false}},
        {1, false, fast, {"ocpp01", false, TChargerButton::Fast, false}},
        {2, true, fast, {"ocpp07", true, TChargerButton::Fast, true}},
        {2, true, fastNoSetup, {"ocpp07", true, TChargerButton::None, false}},
        {3, false, fast, {"ocpp06", false, TChargerButton::Fast, false}},
        {4, false, unplug, {"ocpp06", false, TChargerButton::None, false}},
        {5, false, unplug, {"ocpp01", false, TChargerButton::Unplug, false}},
        {5, false, fast, {"ocpp01", false, TChargerButton::None, false}},
        {6, false, unplug, {"ocpp02", false, TChargerButton::None, false}},
        {7, false, fast, {"ocpp02", false, TChargerButton::None, false}},
        {8, false, fast, {"ocpp03", false, TChargerButton::None, false}},
        {-1, false, fast, {"ocpp03", false, TChargerButton::None, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChargerLookFor(c.status, c.isFast, c.options), c.look) << c.status;
    // The text rounds to the nearest whole ampere, and a slightly negative reading must come out
    // as "0 A", without a minus sign.
    EXPECT_EQ(ChargerCurrentText(15.6f), "16 A");
    EXPECT_EQ(ChargerCurrentText(15.4), "15 A");
    EXPECT_EQ(ChargerCurrentText(-0.2), "0 A");
}

TEST(ChargerRules, CommandsOfTapsButtonsAndActions)
{
    EXPECT_EQ(ChargerCommandGroup(7, TChargerCommand::FastOff), "ocpp-7-3");
    for (int s : {2, 3, 4})
        EXPECT_EQ(ChargerTapFor(s)->command, TChargerCommand::Stop);
    // Status 5 is in this group although its button may offer unplugging: the tap on the cell and
    // the button are decided separately.
    for (int s : {0, 1, 5})
        EXPECT_EQ(ChargerTapFor(s)->question, "Start charging?");
    for (int s : {6, 7, 8, 42})
        EXPECT_FALSE(ChargerTapFor(s));
    // The flag is the present state of fast charging, so a click asks for the opposite: on gives
    // FastOff, off gives FastOn.
    EXPECT_EQ(ChargerButtonCommand(TChargerButton::Fast, true), TChargerCommand::FastOff);
    EXPECT_EQ(ChargerButtonCommand(TChargerButton::Fast, false), TChargerCommand::FastOn);
    EXPECT_EQ(ChargerButtonCommand(TChargerButton::Unplug, true), TChargerCommand::Unplug);
    EXPECT_FALSE(ChargerButtonCommand(TChargerButton::None, true));
    const TChargerCommand actions[] = {TChargerCommand::Stop, TChargerCommand::Start, TChargerCommand::FastOn,
        TChargerCommand::FastOff, TChargerCommand::Unplug};
    // The action index is not the number that ends the command group. Stop is action 0 but is sent
    // to "ocpp-7-2", whereas Start is 1 in both.
    for (int a = 0; a < 5; ++a)
        EXPECT_EQ(ChargerActionCommand(a), actions[a]);
    EXPECT_FALSE(ChargerActionCommand(5));
}

namespace {

// The order of the members matters: pk is built on door, and pictures and host on pk, so each must
// be declared after what it uses. Destruction then runs in reverse.
class ChargerCellTest : public ::testing::Test {
protected:
    TFakeController door;
    TTestPageKit pk {door};
    webenergytest::SourcePictures pictures {pk.pictures};
    webenergytest::PageHost host {pk};
    QStringList questions;
    bool answer = true;

    void SetUp() override
    {
        // The answer is read when a dialog is asked, not here, so a test can change it halfway.
        // The question is recorded first, which means refused questions are counted too.
        pk.dialogs.answerWith = [this](const TFakeDialogs::Asked& a) {
            questions << a.message;
            return answer;
        };
    }

    TzarvoOCPPChargerCell* station(const QString& extra, const QString& number = QStringLiteral("7"))
    {
        host.addCell("ocppcharger", "Car port", number, extra);
        host.show();
        // Showing the page may already cause traffic. Clearing it here lets tests count exactly
        // the reads and sends they trigger themselves.
        door.clear();
        return host.cell<TzarvoOCPPChargerCell>(0);
    }
    static QString status(int s, double current = 0, bool fast = false)
    {
        return base64Json({{"status", s}, {"currentCurrent", current}, {"fast", fast}});
    }
};

} // namespace

TEST_F(ChargerCellTest, ChargingFastShowsCurrentAndSelectedButtonWhoseClickSwitchesFastOff)
{
    TzarvoOCPPChargerCell* cell = station("fastcharge=1,fastsetup=1");
    ASSERT_TRUE(cell);
    cell->RefreshValues();
    ASSERT_EQ(door.reads.size(), 1);
    EXPECT_EQ(door.reads[0].group, "cid1125899906843423");
    cell->processStatusString("cid1125899906843423", status(2, 15.6, true), "T");
    EXPECT_EQ(cell->statusPicture, "ocpp07");
    EXPECT_TRUE(cell->gif->isPlaying());
    EXPECT_EQ(cell->gif->fileName(), "ocpp07.gif");
    EXPECT_TRUE(cell->currentLabel->isVisible());
    EXPECT_EQ(cell->currentLabel->text(), "16 A");
    EXPECT_EQ(cell->currentButtonIcon, 2);
    EXPECT_TRUE(cell->buttonselected);
    cell->onButtonClick();
    ASSERT_EQ(door.sends.size(), 1);
    // The value is "1" even for switching off, because the command is carried by the last number
    // of the group.
    EXPECT_EQ(door.sends[0], (TFakeController::Send {"ocpp-7-3", "", "1"}));
    // Charging ends: the animation stops and the current goes.
    cell->processStatusString("cid1125899906843423", status(1), "T");
    EXPECT_FALSE(cell->gif->isPlaying());
    EXPECT_FALSE(cell->currentLabel->isVisible());
}

// While charging the car sits inside the ring without touching it, and the current stands above
// them, inside the row and clear of the ring; the car fills its place again once charging ends.
TEST_F(ChargerCellTest, ChargingCarClearsItsRingAndTheCurrentStaysInsideTheRow)
{
    for (bool designOne : {true, false}) {
        for (double sf : {1.0, 1.5}) {
            SCOPED_TRACE(testing::Message() << designOne << " " << sf);
            const double h = (designOne ? 80 : 50) * sf;
            const TChargerGeometry g = ChargerLayout(480, h, designOne, sf);
            // The ring's inner edge: three quarters of its radius.
            const double inner = std::min(g.status.width(), g.status.height()) / 2 * 0.75;
            const QPointF c = g.status.center();
            // The distance to a corner is what counts, not half the width: with an inner radius of
            // 15, a centred square must have sides below about 21.2.
            for (QPointF corner : {g.picture.topLeft(), g.picture.bottomRight()})
                EXPECT_LT(std::hypot(corner.x() - c.x(), corner.y() - c.y()), inner);
            EXPECT_GE(g.current.top(), 4);
            EXPECT_LE(g.current.bottom(), g.status.top() + 0.5);
            EXPECT_GE(g.current.height(), 14 * sf - 0.5);
            EXPECT_LE(g.current.right(), 480 - 22);
        }
    }
    TzarvoOCPPChargerCell* cell = station(QString());
    cell->processStatusString("cid1125899906843423", status(2, 15.6), "T");
    // The layout is computed again from the cell's own size and scale, so the check holds for
    // whichever design the theme uses and proves that the cell applies the plan tested above.
    const TChargerGeometry g
        = ChargerLayout(cell->width(), cell->innerHeight, pk.theme.designOne(), cell->SF);
    EXPECT_EQ(cell->statusicon->geometry(), g.picture.toAlignedRect());
    cell->processStatusString("cid1125899906843423", status(1), "T");
    EXPECT_EQ(cell->statusicon->geometry(), g.status.toAlignedRect());
}

TEST_F(ChargerCellTest, UnplugButtonAtStatus5)
{
    TzarvoOCPPChargerCell* cell = station("unplug=1");
    ASSERT_TRUE(cell);
    // The status is taken although "x" is not the station's id.
    cell->setValue("x", QString(), status(5), 0);
    EXPECT_EQ(cell->currentButtonIcon, 1);
    cell->onButtonClick();
    EXPECT_EQ(door.lastValueFor("ocpp-7-5"), "1");
}

TEST_F(ChargerCellTest, FastChargeWithoutSetupShowsNoButton)
{
    TzarvoOCPPChargerCell* cell = station("fastcharge=1");
    ASSERT_TRUE(cell);
    cell->setValue("x", QString(), status(2, 10, true), 0);
    EXPECT_EQ(cell->currentButtonIcon, 0);
    cell->onButtonClick();
    EXPECT_TRUE(door.sends.isEmpty());
}

TEST_F(ChargerCellTest, TapsAskBeforeStartingOrStopping)
{
    TzarvoOCPPChargerCell* cell = station("");
    ASSERT_TRUE(cell);
    cell->setValue("x", QString(), status(1), 0);
    cell->SelectCell(nullptr);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], "Start charging?");
    EXPECT_EQ(door.lastValueFor("ocpp-7-1"), "1");

    answer = false;
    cell->setValue("x", QString(), status(3), 0);
    cell->SelectCell(nullptr);
    EXPECT_EQ(questions.last(), "Stop charging?");
    // A null value means that nothing was ever sent to the stop group, so the refusal held the
    // command back.
    EXPECT_TRUE(door.lastValueFor("ocpp-7-2").isNull());

    // Status 6: nothing is asked and nothing sent.
    questions.clear();
    cell->setValue("x", QString(), status(6), 0);
    cell->SelectCell(nullptr);
    EXPECT_TRUE(questions.isEmpty());
    // The one send is still the start from the first tap.
    EXPECT_EQ(door.sends.size(), 1);
}

TEST_F(ChargerCellTest, CachedStatusShowsAtOnceAndADamagedValueIsNotCached)
{
    TzarvoPageComponent* node = host.addCell("ocppcharger", "Car port", "7", "");
    // The value must be on the node before the page is shown, which is why this test does not use
    // station().
    node->setCurrentSValue(status(6));
    host.show();
    auto* cell = host.cell<TzarvoOCPPChargerCell>(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->statusPicture, "ocpp02");
    // The two bad values fail at different stages: the first is no base64, the second decodes to
    // JSON that is no object. Neither may replace the stored status or the picture.
    cell->setValue("x", QString(), QStringLiteral("%%%"), 0);
    cell->setValue("x", QString(), webenergytest::base64Text("[1]"), 0);
    EXPECT_EQ(node->currentSValue(), status(6));
    EXPECT_EQ(cell->statusPicture, "ocpp02");
}

TEST_F(ChargerCellTest, AStationWithoutPositiveNumberNeverPollsNorSends)
{
    for (const char* number : {"0", "-3", "abc"}) {
        TzarvoPageComponent node;
        node.setComponentType(QStringLiteral("ocppcharger"));
        node.setStatusGroup(QString::fromLatin1(number));
        TzarvoOCPPChargerCell cell(pk.cells(), nullptr, &node);
        cell.RefreshValues();
        // Action 1 is Start, which a station with a valid number could send.
        cell.DoAction(1);
        EXPECT_TRUE(cell.statusId().isEmpty()) << number;
    }
    EXPECT_TRUE(door.reads.isEmpty());
    EXPECT_TRUE(door.sends.isEmpty());
}

TEST_F(ChargerCellTest, AnimationRunsOnlyWhileShown)
{
    TzarvoOCPPChargerCell* cell = station("");
    ASSERT_TRUE(cell);
    cell->setValue("x", QString(), status(2, 16), 0);
    ASSERT_TRUE(cell->gif->isPlaying());
    EXPECT_TRUE(cell->gif->isRunning());
    host.window->hide();
    EXPECT_FALSE(cell->gif->isRunning());
    // Showing the window again resumes the animation without a new status arriving.
    host.window->show();
    EXPECT_TRUE(cell->gif->isRunning());
}

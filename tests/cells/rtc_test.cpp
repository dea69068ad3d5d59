// Room-temperature controllers: the status record and its commands, the classic cell with its
// fan panel and mode row, the compact cell and the dial pop-up with its 700 ms batch.
#include "base/colors.h"
#include "base/text.h"
#include "cells/rtccell.h"
#include "cells/rtcpopup.h"
#include "cells/rtcrules.h"
#include "cells/rtcsmallcell.h"

#include "base/colors.h"
#include "pages/dragscroll.h"

#include "celltestkit.h"
#include "support/pointer.h"

#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>

#include <numbers>

using celltest::CellFixture;
using celltest::Node;

namespace {

// The bytes go into base64 as they stand, so an escape such as "\xc3\xa9" reaches the decoder as
// raw UTF-8. This is the form in which setValue takes a reply, while ApplyRTCRecord and
// setRTCstatus take the plain text.
QString Record(const char* text)
{
    return QString::fromLatin1(QByteArray(text).toBase64());
}

// Expected numbers are built with the default locale, so a test does not depend on whether the
// machine writes a decimal point or a comma.
QString Num(double v)
{
    return QLocale().toString(v, 'f', 1);
}

} // namespace

// One record is carried through the whole test, so a step relies on what the steps before it left
// in s. That is how it shows that a record is a change to the status and not a replacement of it.
TEST(RTCRules, RecordFieldsChangeOnlyWithTheirKey)
{
    TRTCStatus s;
    ApplyRTCRecord(QStringLiteral("setPoint=21.5,currentTemp=20.2,iconState=0,canOperate=1"), s);
    EXPECT_FLOAT_EQ(s.setPoint, 21.5f);
    ApplyRTCRecord(QStringLiteral("currentTemp=19.0"), s);
    EXPECT_FLOAT_EQ(s.setPoint, 21.5f);
    EXPECT_FLOAT_EQ(s.currentTemp, 19.0f);
    // Keys without regard to case, the last item wins, items without "=" are skipped.
    ApplyRTCRecord(QStringLiteral("SETPOINT=18.5,junk,setpoint=19.5"), s);
    EXPECT_FLOAT_EQ(s.setPoint, 19.5f);
    // Texts that do not convert take the defaults.
    ApplyRTCRecord(QStringLiteral("iconState=x,heatCoolState=y,setFanSpeed=z,currentTemp=w"), s);
    // The defaults are not all zero: a failed iconState gives 1, a failed fan speed -2, which is
    // shown as "-" and differs from -1 for AUTO, and a failed temperature gives -200, which lies
    // outside the range that is shown.
    EXPECT_EQ(s.iconState, 1);
    EXPECT_EQ(s.heatCoolState, 0);
    EXPECT_EQ(s.setFanSpeed, -2);
    EXPECT_FLOAT_EQ(s.currentTemp, -200);
    // Any text but "1" makes the controller read only; "1" makes it operable again.
    ApplyRTCRecord(QStringLiteral("canOperate=yes"), s);
    EXPECT_FALSE(s.canOperate);
    ApplyRTCRecord(QStringLiteral("canOperate=1"), s);
    EXPECT_TRUE(s.canOperate);
    // A reader that takes only some keys leaves the others.
    TRTCStatus c;
    // The third argument is a mask of the fields the reader wants and the result is the mask of
    // those that were set. canOperate=0 stands in the text but not in the mask, so c keeps its
    // initial true.
    const unsigned set = ApplyRTCRecord(QStringLiteral("setPoint=22,canOperate=0"), c, kRTCSetPoint);
    EXPECT_EQ(set, unsigned(kRTCSetPoint));
    EXPECT_TRUE(c.canOperate);
}

TEST(RTCRules, RepliesDecodedStrictly)
{
    EXPECT_EQ(DecodeRTCReply(Record("setPoint=21.5")), QStringLiteral("setPoint=21.5"));
    EXPECT_EQ(DecodeRTCReply(Record("x=\xc3\xa9")), QStringLiteral("x=\u00e9"));
    // In turn: nothing at all, a length that is no multiple of four, the right length with a
    // character outside the base64 alphabet, sound base64 around bytes that are no UTF-8, and a
    // text that is not ASCII.
    const char* bad[] = {"", "c2V0UG9pbn", "c2V0!G9pbnQ=", "/w==" /* a lone 0xff byte: no UTF-8 */, "é"};
    for (const char* b : bad)
        EXPECT_FALSE(DecodeRTCReply(QString::fromUtf8(b))) << b;
    // 70000 is a multiple of four and 'A' belongs to the alphabet, so neither of those two rules
    // is what refuses this text.
    EXPECT_FALSE(DecodeRTCReply(QString(70000, u'A')));
}

// A set point that is not known blanks the room temperature too, although 20.25 is a good value in
// every case. The pair is shown whole or not at all.
TEST(RTCRules, TemperatureTexts)
{
    const QString C = QStringLiteral(" °C");
    struct Case {
        const char* setPoint;
        bool known;
    };
    // The bounds are exclusive: -100 and 200 themselves count as unknown, while -99.9 and 199.9
    // are shown.
    const Case cases[] = {{"21.5", true}, {"abc", false}, {"250", false}, {"-100", false}, {"200", false},
        {"-99.9", true}, {"199.9", true}};
    for (const Case& k : cases) {
        TRTCStatus s;
        ApplyRTCRecord(QStringLiteral("currentTemp=20.25,setPoint=") + QLatin1String(k.setPoint), s);
        const QString text = RTCTemperatureText(s, true, C);
        if (k.known)
            EXPECT_EQ(
                text, Num(20.25) + C + QStringLiteral(" / ") + Num(ParseFloat(QLatin1String(k.setPoint))) + C)
                << k.setPoint;
        else
            EXPECT_EQ(text, QStringLiteral("- °C / - °C")) << k.setPoint;
    }
    // The suffix for the cells brings its own leading space, the pop-up's unit has none, so
    // neither caller has to add or trim one.
    TRTCOptions o;
    EXPECT_EQ(RTCUnitSuffix(o), C);
    EXPECT_EQ(RTCPopupUnit(o), QStringLiteral("°C"));
    o = ParseRTCOptions(QStringLiteral("CF=1"));
    EXPECT_EQ(RTCUnitSuffix(o), QStringLiteral(" °F"));
    // Without the unit the cells drop the suffix altogether, but the pop-up keeps a bare degree
    // sign.
    o = ParseRTCOptions(QStringLiteral("CF=1,showUnit=0"));
    EXPECT_EQ(RTCUnitSuffix(o), QString());
    EXPECT_EQ(RTCPopupUnit(o), QStringLiteral("°"));
}

// Mind the order of the arguments: RTCPopupFanText takes the set stage first and the current one
// second, RTCClassicFanCurrentText the current one first. A stage set by hand is shown alone in
// the pop-up, so (3, 1) gives "3", while AUTO puts the current stage before it, so (-1, 2) gives
// "2 / AUTO". 150 is out of range and gives "-".
TEST(RTCRules, FanTexts)
{
    EXPECT_EQ(RTCPopupFanText(3, 1), QStringLiteral("3"));
    EXPECT_EQ(RTCPopupFanText(-1, 2), QStringLiteral("2 / AUTO"));
    EXPECT_EQ(RTCPopupFanText(-1, -2), QStringLiteral("- / AUTO"));
    EXPECT_EQ(RTCPopupFanText(150, 2), QStringLiteral("-"));
    EXPECT_EQ(RTCFanSetText(-1), QStringLiteral("AUTO"));
    EXPECT_EQ(RTCFanCurrentText(-2), QStringLiteral("-"));
    EXPECT_EQ(RTCFanCurrentText(0), QStringLiteral("0"));
    // The classic cell's, padded to stand beside the fan picture in the middle.
    EXPECT_EQ(RTCClassicFanSetText(2), QStringLiteral("2") + QString(15, u' '));
    EXPECT_EQ(RTCClassicFanSetText(-1), QStringLiteral("AUTO") + QString(15, u' '));
    EXPECT_EQ(RTCClassicFanCurrentText(3, 1), QStringLiteral("3") + QString(12, u' '));
    // The twelve spaces between the two parts leave room for the fan picture, and the six in front
    // balance the AUTO behind it. The numbers of spaces are part of the layout, so trimming or
    // joining them would push the text under the picture.
    EXPECT_EQ(RTCClassicFanCurrentText(-2, -1),
        QString(6, u' ') + QStringLiteral("-") + QString(12, u' ') + QStringLiteral(" AUTO"));
}

// A command is the number from RTCId with a suffix put straight behind it, so a suffix has to
// begin with its comma. The poll group instead puts "rtc" before the stored text, leading space
// included.
TEST(RTCRules, CommandGroups)
{
    // The poll keeps the stored text, the command takes the integer.
    EXPECT_EQ(RTCStatusGroup(QStringLiteral(" 12")), QStringLiteral("rtc 12"));
    EXPECT_EQ(RTCCommandGroup(RTCId(QStringLiteral(" 12")), RTCSetPointStepSuffix(true)),
        QStringLiteral("rtc12,4,1,0.0"));
    // A cell without an id gets an empty group and not a bare "rtc".
    EXPECT_EQ(RTCStatusGroup(QString()), QString());
    // Button numbers are not mode numbers: the first three agree, but buttons 4 and 5 send 11 and
    // 12.
    const QString modes[] = {",1,0,0.0", ",2,0,0.0", ",3,0,0.0", ",11,0,0.0", ",12,0,0.0"};
    for (int b = 1; b <= 5; ++b)
        EXPECT_EQ(RTCModeSuffix(b), modes[b - 1]);
    // The HVAC row has its own table, in which button 1 stands for mode 6 and button 4 for mode 3.
    // The round trip in the loop makes sure that a mode the controller reports lights the same
    // button that sends it; a change to one of the two mappings needs the same change in the
    // other.
    const QString hvac[] = {",99,6,0.0", ",99,0,0.0", ",99,1,0.0", ",99,3,0.0", ",99,14,0.0", ",99,9,0.0"};
    for (int b = 1; b <= 6; ++b) {
        EXPECT_EQ(RTCHVACSuffix(b), hvac[b - 1]);
        EXPECT_EQ(HVACButtonOfMode(HVACModeOfButton(b)), b);
    }
    // The argument is the present state and the suffix asks for the change: from cooling (-1) to
    // 1, and from 0 to -1.
    EXPECT_EQ(RTCHeatCoolSuffix(-1), QStringLiteral(",6,1,0.0"));
    EXPECT_EQ(RTCHeatCoolSuffix(0), QStringLiteral(",6,-1,0.0"));
    EXPECT_EQ(RTCFanStepSuffix(false), QStringLiteral(",7,-1,0.0"));
}

// Offsets are taken from the centre with y growing downwards, so angles grow clockwise: 0° is
// right, 90° down, 270° up. The arc starts at 150° and runs 240° through the top to 30°. Straight
// up is (270 - 150) / 240 = 0.5, and 16 + 0.5 * 10 = 21. A press in the gap below, or on or
// outside the ring's bounds, gives no value.
TEST(RTCRules, DialPresses)
{
    const double r = 125;
    struct Case {
        double dx, dy;
        std::optional<float> sp;
    };
    const double s = std::sqrt(0.5);
    const Case cases[] = {
        {0, -r, 21.0f}, // straight up: the middle of 16..26
        {0, r, std::nullopt}, // the bottom gap
        {0, -0.7 * r, std::nullopt}, // on the inner bound
        {0, -1.25 * r, std::nullopt}, // on the outer bound
        {0, -1.2 * r, 21.0f}, // towards a corner of the square panel
        {-r, 0, 17.0f}, // left: f = 30/240, 17.25 to the even half
        {r, 0, 24.5f}, // right: just below 24.75 by the arc constants
        {-r * s, r * s, std::nullopt}, // 135°: in the gap, short of the 150° end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RTCDialSetPoint(c.dx, c.dy, r, 16, 26), c.sp) << c.dx << "," << c.dy;
    }
    // The lower left end is the minimum, the lower right the maximum.
    const double a = 150 * std::numbers::pi / 180 + 1e-3;
    // The extra 0.001 rad puts the press just inside the arc, so that rounding in the sine and
    // cosine cannot drop it into the gap. It moves the value by about 0.002 degrees, which
    // rounding to halves removes again.
    EXPECT_EQ(RTCDialSetPoint(r * std::cos(a), r * std::sin(a), r, 16, 26), 16.0f);
    const double b = 30 * std::numbers::pi / 180 - 1e-3;
    // The same nudge at the other end, this time backwards, because the arc ends here.
    EXPECT_EQ(RTCDialSetPoint(r * std::cos(b), r * std::sin(b), r, 16, 26), 26.0f);
    // A range without width: no division by zero, the one value.
    EXPECT_EQ(RTCDialSetPoint(0, -r, r, 20, 20), 20.0f);
    EXPECT_EQ(RTCDialFraction(20, 20, 20), 0.0);
    EXPECT_DOUBLE_EQ(RTCDialFraction(21, 16, 26), 0.5);
}

TEST(RTCRules, SetPointStepsBounded)
{
    struct Case {
        float old, target, step, min, max;
        int count;
        bool up;
    };
    // The count is the number of whole steps that fit: 1.5 / 0.5 = 3, 1.5 / 1 = 1, 0.2 / 0.5 = 0.
    // The tiny step gives 5 * 1024 = 5120, below its cap of 10240. The last case would need 16 /
    // 0.5 = 32 steps and stops at 10 / 0.5 = 20.
    const Case cases[] = {
        {21.0f, 22.5f, 0.5f, 16, 26, 3, true}, {21.0f, 22.5f, 1.0f, 16, 26, 1, true},
        {22.5f, 21.0f, 0.5f, 16, 26, 3, false}, {21.0f, 21.2f, 0.5f, 16, 26, 0, true},
        {21.0f, 22.5f, 0.0f, 16, 26, 0, true}, // no step: nothing, never a loop
        {21.0f, 22.5f, -0.5f, 16, 26, 0, true},
        {-200.0f, 22.5f, 0.5f, 16, 26, 0, true}, // the controller never reported a set point
        {21.0f, 26.0f, 1.0f / 1024, 16, 26, 5120, true}, // tiny steps: many, still bounded
        {10.0f, 26.0f, 0.5f, 16, 26, 20, true}, // capped at (max - min) / step
    };
    for (const Case& c : cases) {
        const TRTCSteps s = RTCStepsFor(c.old, c.target, c.step, c.min, c.max);
        EXPECT_EQ(s.count, c.count) << c.old << "->" << c.target << " step " << c.step;
        // With no steps to send the direction has no meaning, so it is not checked.
        if (s.count) {
            EXPECT_EQ(s.up, c.up);
        }
    }
}

TEST(RTCRules, ButtonRowsCentreTheLitButton)
{
    const double c = 100, slot = 120;
    // Buttons 2 to 6, mode 3 (cool, button 4) lit: button 4 sits in the middle.
    const auto hv = RTCHVACRowX({false, true, true, true, true, true}, 4, c, slot);
    EXPECT_FALSE(hv[0]);
    EXPECT_EQ(hv[3], c);
    EXPECT_EQ(hv[1], c - 2 * slot);
    EXPECT_EQ(hv[5], c + 2 * slot);
    // No lit button: the first shown one at the centre.
    EXPECT_EQ(RTCHVACRowX({false, true, false, false, false, true}, 0, c, slot)[1], c);
    // Mode row: comfort in the middle; off lit moves the row right by two slots with eco shown.
    const auto m3 = RTCModeRowX({true, true, true, true, true}, 3, c, slot);
    EXPECT_EQ(m3[2], c);
    EXPECT_EQ(m3[0], c - 2 * slot);
    // Off takes the centre, eco and comfort follow, and button 5 closes up to comfort because 4 is
    // hidden: 100 + 3 * 120 = 460.
    const auto m1 = RTCModeRowX({true, true, true, false, true}, 1, c, slot);
    EXPECT_EQ(m1[0], c);
    EXPECT_EQ(m1[4], c + 3 * slot); // button 5 one slot right of 3 when 4 is hidden
    // Without eco comfort moves up next to off, so the row shifts by one slot only and comfort
    // stands at 220.
    const auto m1noEco = RTCModeRowX({true, false, true, false, false}, 1, c, slot);
    EXPECT_EQ(m1noEco[0], c);
    EXPECT_EQ(m1noEco[2], c + slot);
    const auto m5 = RTCModeRowX({false, false, true, true, true}, 5, c, slot);
    EXPECT_EQ(m5[4], c);
}

TEST(RTCRules, Options)
{
    const TRTCOptions d = ParseRTCOptions(QString());
    EXPECT_TRUE(d.showMode);
    EXPECT_FLOAT_EQ(d.stepSize, 0.5f);
    EXPECT_FLOAT_EQ(d.tempMin, 16);
    EXPECT_FLOAT_EQ(d.tempMax, 26);
    // noMode counts with any value; the buttons only with "1".
    const TRTCOptions o
        = ParseRTCOptions(QStringLiteral("noMode=0,OFFbutton=true,ECObutton=2,HVAC4button=1,stepSize=1"));
    EXPECT_FALSE(o.showMode);
    EXPECT_FALSE(o.offButton);
    // ECObutton is the exception among these buttons: 2 switches it on as well, and the number is
    // kept in ecoType.
    EXPECT_TRUE(o.ecoButton);
    EXPECT_EQ(o.ecoType, 2);
    // hvacButton counts from 0, so the option HVAC4button is found at index 3.
    EXPECT_TRUE(o.hvacButton[3]);
    EXPECT_FALSE(o.hvacButton[2]);
    EXPECT_FLOAT_EQ(o.stepSize, 1);
    // A Fahrenheit controller's dial spans the comfort range in its own unit, unless the options
    // give bounds.
    const TRTCOptions f = ParseRTCOptions(QStringLiteral("CF=1"));
    EXPECT_FLOAT_EQ(f.tempMin, 61);
    EXPECT_FLOAT_EQ(f.tempMax, 79);
    // 70 lies halfway between the Fahrenheit bounds: (70 - 61) / (79 - 61) = 9 / 18.
    EXPECT_NEAR(RTCDialFraction(70, f.tempMin, f.tempMax), 0.5, 1e-6);
    const TRTCOptions given = ParseRTCOptions(QStringLiteral("CF=1,minComfTemp=50,maxComfTemp=90"));
    EXPECT_FLOAT_EQ(given.tempMin, 50);
    EXPECT_FLOAT_EQ(given.tempMax, 90);
}

// No button of a row is cut by the pop-up's edges: a row that fits moves in, one too long shrinks
// its buttons (never under 44) and spreads them, in order and apart.
TEST(RTCRules, ButtonRowsStayInsideThePanel)
{
    // Positions are left edges. A button is 80 wide before any shrinking, so taking 40 from half
    // the width centres the lit one in the panel.
    const double w = 477, c = w / 2 - 40, slot = 120;
    struct Case {
        const char* what;
        std::vector<std::optional<double>> x;
        int lit;
    };
    // The two row functions return arrays of different lengths. Both are copied into one vector
    // type so that a single table can hold them, with hidden buttons kept as empty entries at
    // their own index.
    const auto hvac = [&](std::array<bool, 6> shown, int lit) {
        const auto r = RTCHVACRowX(shown, lit, c, slot);
        return std::vector<std::optional<double>>(r.begin(), r.end());
    };
    const auto modes = [&](std::array<bool, 5> shown, int lit) {
        const auto r = RTCModeRowX(shown, lit, c, slot);
        return std::vector<std::optional<double>>(r.begin(), r.end());
    };
    const Case cases[] = {
        {"three modes, comfort lit", modes({true, true, true, false, false}, 3), 3},
        {"three modes, off lit", modes({true, true, true, false, false}, 1), 1},
        {"five modes", modes({true, true, true, true, true}, 3), 3},
        {"six HVAC, cool lit", hvac({true, true, true, true, true, true}, 4), 4},
        {"six HVAC, first lit", hvac({true, true, true, true, true, true}, 1), 1},
        {"two HVAC", hvac({false, true, false, false, false, true}, 2), 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto fit = RTCFitRow(k.x, k.lit, w);
        ASSERT_EQ(fit.size(), k.x.size());
        // Starting at -1 lets the first shown button begin at 0 and still pass the test for being
        // right of the one before.
        double lastRight = -1;
        for (size_t i = 0; i < fit.size(); ++i) {
            // Fitting may move and shrink buttons but must not show a hidden one or drop a shown
            // one. Were the two out of step, the reads below would touch an empty optional, hence
            // ASSERT.
            ASSERT_EQ(fit[i].has_value(), k.x[i].has_value()) << i;
            if (!fit[i])
                continue;
            // The lit button is given 10 more on either side, so it needs that much extra room at
            // the edges of the panel.
            const double grow = int(i) + 1 == k.lit ? 10 : 0;
            EXPECT_GE(fit[i]->size, 44);
            EXPECT_GE(fit[i]->x - grow, 0) << i;
            EXPECT_LE(fit[i]->x + fit[i]->size + grow, w) << i;
            EXPECT_GT(fit[i]->x, lastRight) << "overlaps the one before: " << i;
            lastRight = fit[i]->x + fit[i]->size;
        }
    }
    // A row that already fits is left as it is.
    const auto two = hvac({false, true, false, false, false, true}, 2);
    // Buttons 2 and 6 stand at 198.5 and 318.5, and the second ends at 398.5, well inside 477. The
    // comparison is exact because a row that fits must not even be shifted by a rounding.
    const auto kept = RTCFitRow(two, 2, w);
    EXPECT_EQ(kept[1]->x, *two[1]);
    EXPECT_EQ(kept[5]->x, *two[5]);
    EXPECT_EQ(kept[5]->size, 80);
}

// Cells talk to a recording door and run on a clock that the tests move by hand. What a cell sends
// or asks for is therefore read from door.sends and door.reads, and a delayed action happens only
// when clock.advance reaches it.
class RTCCellTest : public CellFixture {
protected:
    void SetUp() override
    {
        CellFixture::SetUp();
        pk.design.setDesign(0, 1, false, nullptr);
    }
    // The whole command is carried by the group; the address is empty and the value is a fixed
    // "x", which is checked here for every send. EXPECT is used because ASSERT returns without a
    // value and does not compile in a function that has a result.
    QStringList commands() const
    {
        QStringList s;
        for (const auto& x : door.sends) {
            EXPECT_EQ(x.eis, QString());
            EXPECT_EQ(x.value, QStringLiteral("x"));
            s << x.group;
        }
        return s;
    }
    // Counts the polls of exactly this group since door.reads was last cleared.
    int readsOf(const QString& group) const
    {
        int n = 0;
        for (const auto& r : door.reads)
            n += r.group == group ? 1 : 0;
        return n;
    }
};

TEST_F(RTCCellTest, ClassicPollsWithTheStoredIdAndCommandsWithTheNumber)
{
    auto node = Node(QStringLiteral("rtc"), QString(), QString(), QString(), QStringLiteral(" 12"));
    auto cell = make<TzarvoRTCCell>(node.get());
    cell->RefreshValues();
    EXPECT_EQ(readsOf(QStringLiteral("rtc 12")), 1);
    cell->setValue(
        QStringLiteral("rtc 12"), QString(), Record("setPoint=21.5,currentTemp=20.0,iconState=0"), 0);
    EXPECT_EQ(cell->valLabel->text(), Num(21.5) + QStringLiteral(" °C"));
    // The decoded text is stored in the node, not only in the cell, which is what lets a cell
    // built later start from it.
    EXPECT_EQ(node->sValue1(), QStringLiteral("setPoint=21.5,currentTemp=20.0,iconState=0"));
    // Button 8 is plus and 7 is minus. Both go out at once, with no batch as in the pop-up.
    cell->ButtonClick(8);
    cell->ButtonClick(7);
    EXPECT_EQ(commands(), (QStringList {QStringLiteral("rtc12,4,1,0.0"), QStringLiteral("rtc12,4,-1,0.0")}));
    // Read back 200 and 700 ms after each tap.
    door.reads.clear();
    // The two taps were made at the same moment and their reads are not merged: two reads at 200
    // ms and two more at 700 ms.
    clock.advance(200);
    EXPECT_EQ(readsOf(QStringLiteral("rtc 12")), 2);
    clock.advance(500);
    EXPECT_EQ(readsOf(QStringLiteral("rtc 12")), 4);
    // A cell that goes takes its pending reads with it.
    cell->ButtonClick(8);
    // The cell goes before any of its reads is due, and the 1000 ms below pass both delays. A
    // timer that outlived the cell would show up as a read.
    cell.reset();
    door.reads.clear();
    clock.advance(1000);
    EXPECT_TRUE(door.reads.isEmpty());
}

TEST_F(RTCCellTest, ClassicKeepsItsStateOnBadOrHiddenReplies)
{
    auto node = Node(QStringLiteral("rtc"), QStringLiteral("showCurrentTemp=1"), QString(), QString(),
        QStringLiteral("3"));
    auto cell = make<TzarvoRTCCell>(node.get());
    cell->setValue({}, {}, Record("setPoint=21.5,currentTemp=20.0"), 0);
    const QString shown = cell->valLabel->text();
    EXPECT_EQ(shown, Num(20.0) + QStringLiteral(" °C / ") + Num(21.5) + QStringLiteral(" °C"));
    cell->setValue({}, {}, QStringLiteral("%%%"), 0);
    cell->setValue({}, {}, QString(), 0);
    EXPECT_EQ(cell->valLabel->text(), shown);
    // A hidden cell drops the reply and does not catch up when it is shown again. The cell built
    // from the same node at the end proves that the dropped 25 was not stored there either.
    cell->hide();
    cell->setValue({}, {}, Record("setPoint=25"), 0);
    cell->show();
    EXPECT_EQ(cell->valLabel->text(), shown);
    // A rebuilt page shows the last known state before the first poll.
    auto again = make<TzarvoRTCCell>(node.get());
    EXPECT_EQ(again->valLabel->text(), shown);
}

TEST_F(RTCCellTest, ClassicModeRow)
{
    struct Case {
        const char* options;
        std::array<bool, 6> shown;
        bool row;
    };
    // Comfort is there by default and "true" does not count as 1. With hvaccontrol the row changes
    // over to the HVAC buttons, so comfort goes and the fourth comes. noMode removes the whole
    // row, whatever the button options say.
    const Case cases[] = {
        {"", {false, false, true, false, false, false}, true},
        {"OFFbutton=true", {false, false, true, false, false, false}, true},
        {"OFFbutton=1,ECObutton=2,Awaybutton=1,BPbutton=1", {true, true, true, true, true, false}, true},
        {"hvaccontrol=1,HVAC4button=1", {false, false, false, true, false, false}, true},
        {"noMode=0", {false, false, true, false, false, false}, false},
    };
    for (const Case& c : cases) {
        auto node = Node(
            QStringLiteral("rtc"), QLatin1String(c.options), QString(), QString(), QStringLiteral("1"));
        auto cell = make<TzarvoRTCCell>(node.get());
        for (int i = 0; i < 6; ++i) {
            // isHidden asks about the button's own state, so the check does not depend on the cell
            // being on screen. A button without width counts as not placed, even if it was never
            // hidden.
            const bool placed = !cell->buttons[i]->isHidden() && cell->buttons[i]->width() > 0;
            EXPECT_EQ(placed, c.shown[i] && c.row) << c.options << " button " << i + 1;
        }
        if (QLatin1String(c.options).isEmpty()) // one button across the whole row
            EXPECT_EQ(cell->buttons[2]->width(), cell->width());
    }
}

TEST_F(RTCCellTest, ClassicButtonsSendTheirCommands)
{
    auto node = Node(QStringLiteral("rtc"),
        QStringLiteral("OFFbutton=1,ECObutton=1,Awaybutton=1,BPbutton=1,canManualHeatCoolChange=1"),
        QString(), QString(), QStringLiteral("4"));
    auto cell = make<TzarvoRTCCell>(node.get());
    // With iconState 0 and manual change allowed, the centre button switches between heating and
    // cooling. That is why the third command below is 6,1, the opposite of the reported -1, and
    // not the comfort mode.
    cell->setValue({}, {}, Record("iconState=0,heatCoolState=-1,setPoint=21"), 0);
    for (int b = 1; b <= 5; ++b)
        cell->ButtonClick(b);
    EXPECT_EQ(commands(),
        (QStringList {"rtc4,1,0,0.0", "rtc4,2,0,0.0", "rtc4,6,1,0.0", "rtc4,11,0,0.0", "rtc4,12,0,0.0"}));
    // In a special state the centre button is comfort; read only sends nothing.
    door.clear();
    // Only iconState changes here; heatCoolState and the set point stay from the first record.
    // State 5 lights the eco button, seen by its dark disc, and turns the centre button back into
    // comfort.
    cell->setValue({}, {}, Record("iconState=5"), 0);
    EXPECT_EQ(cell->mainImageName, QStringLiteral("im474"));
    EXPECT_EQ(cell->buttons[1]->bgName, QStringLiteral("KnD1"));
    cell->ButtonClick(3);
    cell->setValue({}, {}, Record("canOperate=0"), 0);
    cell->ButtonClick(3);
    cell->ButtonClick(8);
    EXPECT_EQ(commands(), QStringList {"rtc4,3,0,0.0"});
}

TEST_F(RTCCellTest, ClassicFanPanel)
{
    auto node = Node(QStringLiteral("rtc"), QStringLiteral("FANbutton=1,heatfan=1"), QString(), QString(),
        QStringLiteral("5"));
    auto cell = make<TzarvoRTCCell>(node.get());
    // Cooling without coolfan: no fan, the panel does not open.
    cell->setValue(
        {}, {}, Record("iconState=0,heatCoolState=-1,setPoint=21,currentFanSpeed=2,setFanSpeed=-1"), 0);
    // Button 0 opens the fan panel. The option heatfan allows a fan only while heating, so the tap
    // has no effect at heatCoolState -1 and works once the next record sets it to 1.
    cell->ButtonClick(0);
    EXPECT_FALSE(cell->showfanpanel);
    EXPECT_TRUE(cell->valLabel2->isHidden());
    cell->setValue({}, {}, Record("heatCoolState=1"), 0);
    EXPECT_EQ(cell->valLabel2->text(), RTCClassicFanCurrentText(2, -1));
    cell->ButtonClick(0);
    ASSERT_TRUE(cell->showfanpanel);
    EXPECT_EQ(cell->valLabel->text(), RTCClassicFanSetText(-1));
    // While the panel is open, plus and minus step the fan (7) instead of the set point (4), and
    // the large label shows the set stage instead of the temperature.
    cell->ButtonClick(8);
    EXPECT_EQ(door.sends.back().group, QStringLiteral("rtc5,7,1,0.0"));
    // Ten seconds after the last tap the panel closes without a new status.
    clock.advance(10000);
    EXPECT_TRUE(cell->showfanpanel);
    // At exactly ten seconds the panel is still open; it closes on the 250 ms tick that finds more
    // than ten seconds gone. After that nothing is waiting and the tick stops.
    clock.advance(250);
    EXPECT_FALSE(cell->showfanpanel);
    EXPECT_FALSE(cell->ticktimer.isActive());
}

TEST_F(RTCCellTest, ClassicSpecialStateTexts)
{
    struct Case {
        const char* options;
        const char* text; // empty: hidden
    };
    // In a special state the temperatures are hidden unless asked for. The room temperature needs
    // both showCurrentTemp and showTempCA, so the last case shows nothing; the set point needs
    // only showTempSA.
    const Case cases[] = {
        {"showCurrentTemp=1,showTempCA=1", "cur"},
        {"showCurrentTemp=1,showTempCA=1,showTempSA=1", "both"},
        {"showTempSA=1", "sp"},
        {"showTempCA=1", ""},
    };
    for (const Case& c : cases) {
        auto node = Node(
            QStringLiteral("rtc"), QLatin1String(c.options), QString(), QString(), QStringLiteral("5"));
        auto cell = make<TzarvoRTCCell>(node.get());
        cell->setValue({}, {}, Record("iconState=5,setPoint=21,currentTemp=19.5"), 0);
        const QString cur = Num(19.5) + QStringLiteral(" °C"), sp = Num(21) + QStringLiteral(" °C");
        const QString want = QLatin1String(c.text) == QLatin1String("cur") ? cur
            : QLatin1String(c.text) == QLatin1String("both")               ? cur + QStringLiteral(" / ") + sp
            : QLatin1String(c.text) == QLatin1String("sp")                 ? sp
                                                                           : QString();
        EXPECT_EQ(cell->valLabel->isHidden(), want.isEmpty()) << c.options;
        if (!want.isEmpty()) {
            EXPECT_EQ(cell->valLabel->text(), want) << c.options;
        }
    }
}

TEST_F(RTCCellTest, ClassicTextsAndFanPicturesStandWhereTheLookPutsThem)
{
    for (const bool modeRow : {true, false}) {
        SCOPED_TRACE(modeRow ? "mode row" : "no mode row");
        auto node = Node(QStringLiteral("rtc"),
            QStringLiteral("FANbutton=1,heatfan=1") + QLatin1String(modeRow ? "" : ",noMode=1"), QString(),
            QString(), QStringLiteral("5"));
        auto cell = make<TzarvoRTCCell>(node.get());
        cell->setValue({}, {}, Record("iconState=0,heatCoolState=1,setPoint=21,currentFanSpeed=2"), 0);
        // Without a mode row its space is free and the contents stand 40 lower. At a height of 130
        // the large text starts at 50 or 90 and the small one at 14 or 54.
        const int h = cell->height(), w = cell->width(), down = modeRow ? 0 : 40;
        ASSERT_EQ(h, 130);
        EXPECT_EQ(cell->valLabel->geometry().top(), h - 80 + down);
        EXPECT_EQ(cell->valLabel2->geometry().top(), h - 116 + down);
        for (auto* label : {cell->valLabel.get(), cell->valLabel2.get()}) {
            EXPECT_EQ(label->geometry().left(), int(0.2 * w));
            EXPECT_EQ(label->geometry().width(), int(0.6 * w));
        }
        // The small fan picture in the middle of the small text's row, the stage before it.
        EXPECT_FALSE(cell->fanImage2->isHidden());
        // The picture is 25 wide, so half of that is taken off the middle before the cast to int
        // cuts the fraction.
        EXPECT_EQ(cell->fanImage2->picture, QRect(int(w / 2.0 - 12.5), h - 122 + down, 25, 25));
        EXPECT_TRUE(cell->valLabel2->text().startsWith(QLatin1Char('2')));
        cell->ButtonClick(0);
        EXPECT_EQ(cell->fanImage1->geometry(), QRect(w / 2, h - 90 + down, 40, 40));
    }
}

TEST_F(RTCCellTest, ClassicFanRowMovesBelowATitleThatWouldRunIntoIt)
{
    auto node = Node(QStringLiteral("rtc"), QStringLiteral("FANbutton=1,heatfan=1"), QString(), QString(),
        QStringLiteral("5"));
    node->setName(QStringLiteral("Office, fan and room temperature on the first floor"));
    auto cell = make<TzarvoRTCCell>(node.get());
    cell->setValue(
        {}, {}, Record("iconState=0,heatCoolState=1,setPoint=21,currentFanSpeed=2,setFanSpeed=-1"), 0);
    // The long name pushes the fan row down from its usual place. The picture may reach 6 pixels
    // into the title's box and the small text 2 pixels into the large one's, but no further.
    EXPECT_GE(cell->valLabel2->geometry().top(), cell->topLabel->geometry().bottom());
    EXPECT_GE(cell->fanImage2->picture.top(), cell->topLabel->geometry().bottom() - 6);
    EXPECT_LE(cell->valLabel2->geometry().bottom(), cell->valLabel->geometry().top() + 2);
}

TEST_F(RTCCellTest, ClassicReadOnlyPicturesAreGreyAndStillReadOnTheirButton)
{
    auto node = Node(QStringLiteral("rtc"), QStringLiteral("OFFbutton=1,ECObutton=1"), QString(), QString(),
        QStringLiteral("5"));
    auto cell = make<TzarvoRTCCell>(node.get());
    cell->setValue({}, {}, Record("iconState=5,canOperate=0,setPoint=21"), 0);
    // The pictures over their disc, as drawn.
    const auto over = [](TAlphaColor glyph, TAlphaColor disc) {
        const double a = (glyph >> 24) / 255.0;
        const auto mix = [&](int shift) {
            return int(std::lround(a * ((glyph >> shift) & 0xff) + (1 - a) * ((disc >> shift) & 0xff)));
        };
        return MakeAlphaColor(mix(16), mix(8), mix(0), 255);
    };
    const TAlphaColor light = 0xFFE6E9ED, lit = 0xFF4D5560; // "KnL0", "KnD1"
    // The contrasts below are worked out for fixed disc colours, so they mean something only if
    // the button really uses that disc.
    ASSERT_EQ(cell->buttons[0]->bgName, QStringLiteral("KnL0"));
    EXPECT_EQ(cell->buttons[0]->fgTint, 0xCC4D4D4Du) << "the grey of a read-only cell";
    EXPECT_GE(ContrastRatio(over(cell->buttons[0]->fgTint, light), light), 3.0);
    ASSERT_EQ(cell->buttons[1]->bgName, QStringLiteral("KnD1")); // eco is lit
    EXPECT_GE(ContrastRatio(over(cell->buttons[1]->fgTint, lit), lit), 3.0);
    // The usual grey is almost the colour of the dark disc: mixed with it, the channels come to
    // about 77, 79 and 81, and the picture would disappear. A lit read-only button therefore needs
    // a tint of its own.
    EXPECT_LT(ContrastRatio(over(0xCC4D4D4D, lit), lit), 1.5) << "why the lit one is paler";
    // Operable again: dark on the light button, white on the lit one.
    cell->setValue({}, {}, Record("canOperate=1"), 0);
    EXPECT_GE(ContrastRatio(cell->buttons[0]->fgTint, light), 4.5);
    EXPECT_EQ(cell->buttons[1]->fgTint, 0xFFFFFFFFu);
}

TEST_F(RTCCellTest, ClassicMinusAndPlusTakeAFingerEvenAtTheCellsEdge)
{
    for (const float scale : {1.0f, 0.75f}) {
        SCOPED_TRACE(scale);
        // The scale is set before the cell is made, since the cell lays out its pictures with it.
        // At 0.75 the picture shrinks to 22.5, rounded to 23, but the area that takes the tap
        // keeps at least 44.
        door.scale = scale;
        auto node = Node(QStringLiteral("rtc"), QString(), QString(), QString(), QStringLiteral("5"));
        auto cell = make<TzarvoRTCCell>(node.get());
        for (TzRTCTapImage* b : {cell->minButton.get(), cell->plusButton.get()}) {
            EXPECT_EQ(b->picture.width(), std::lround(30 * scale)) << "drawn at its size";
            EXPECT_GE(b->geometry().width(), 44);
            EXPECT_GE(b->geometry().height(), 44);
            EXPECT_TRUE(b->geometry().contains(b->picture));
            // A child widget gets no mouse events outside its parent, so near the edge the tap
            // area has to be moved inwards rather than hang over.
            EXPECT_TRUE(cell->rect().contains(b->geometry()));
        }
    }
}

TEST_F(RTCCellTest, ClassicTapRightAfterThePageMovedCountsWhileADragIsNoTap)
{
    auto node = Node(QStringLiteral("rtc"), QString(), QString(), QString(), QStringLiteral("5"));
    auto cell = make<TzarvoRTCCell>(node.get());
    cell->setValue({}, {}, Record("iconState=0,setPoint=21"), 0);
    // A page of cells that drags.
    QWidget window;
    window.resize(400, 200);
    auto* area = new QScrollArea(&window);
    area->setGeometry(0, 0, 400, 200);
    auto* content = new QWidget;
    content->resize(400, 1000);
    cell->setParent(content);
    cell->setGeometry(0, 100, 400, 130);
    // setParent hides a widget, so the cell has to be shown again in its new place.
    cell->show();
    area->setWidget(content);
    TDragScroll::enable(area, &pk.scrollGuard);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Worked out afresh at each call, because scrolling moves the button within the window.
    const auto plusAt = [&] { return cell->plusButton->picture.center() + cell->mapTo(&window, QPoint()); };
    QPoint p = plusAt();
    pointer::press(&window, p);
    // Six moves of 10 pixels carry the page up by more than a tap's wobble, so the press on plus
    // turns into a scroll and must not send.
    for (int i = 0; i < 6; ++i)
        pointer::move(&window, p -= QPoint(0, 10));
    pointer::release(&window, p);
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(door.sends.isEmpty()) << "the drag that began on plus";
    // The second tap proves something only while the guard still reports a recent scroll. This
    // makes sure that the tap falls into that time.
    ASSERT_TRUE(pk.scrollGuard.scrolledRecently());
    pointer::press(&window, plusAt());
    pointer::release(&window, plusAt());
    EXPECT_EQ(commands(), QStringList {"rtc5,4,1,0.0"});
    // The cell is owned by its smart pointer, but as a child it would also be deleted with the
    // window, which is destroyed first. Taking it out of the page prevents a double delete.
    cell->setParent(nullptr);
}

class RTCPopupTest : public RTCCellTest {
protected:
    void SetUp() override
    {
        RTCCellTest::SetUp();
        pk.design.setDesign(1, 1, false, nullptr);
    }
    // A compact cell whose pop-up is open with the controller at 21.0.
    std::unique_ptr<TzarvoRTCSmallCell> open(
        const QString& options, const char* record = "iconState=0,canOperate=1,setPoint=21.0")
    {
        node = Node(QStringLiteral("rtc"), options, QString(), QString(), QStringLiteral("7"));
        auto cell = make<TzarvoRTCSmallCell>(node.get());
        cell->setValue({}, {}, Record(record), 0);
        cell->SelectCell(nullptr);
        door.clear();
        return cell;
    }
    // Valid only after open(): it looks for a pop-up that has already been made and does not
    // create one.
    TRTCPopupForm& popup() { return *pk.popups.existing<TRTCPopupForm>(); }
    // A press on the dial at f along the arc (0 lower left, 1 lower right).
    void dialTo(double f)
    {
        // -210° is the arc's start at 150° less a full turn, so f = 0.5 gives -90°, straight up.
        // The press lies at the full radius and inside the ring; f = 0.6 gives 22.0 on the default
        // range from 16 to 26.
        const double theta = (f * 240 - 210) * std::numbers::pi / 180;
        const double r = popup().CirclePanel->width() / 2.0;
        // The handler takes coordinates from the panel's corner, so the radius is added to move
        // the origin from the centre.
        popup().Panel2MouseXY(r + r * std::cos(theta), r + r * std::sin(theta));
    }
    std::unique_ptr<TzarvoPageComponent> node;
};

// The dial runs from blue at its cold end to red at its hot end, and its rings stand out 3:1 from
// the pop-up in the light and the dark schemes; the row of six HVAC buttons lies inside the card.
TEST_F(RTCPopupTest, DialColoursAndButtonRowInEveryLook)
{
    for (int scheme : {1, 4, 5, 6}) {
        SCOPED_TRACE(scheme);
        pk.design.setDesign(1, scheme, false, nullptr);
        auto cell = open(QStringLiteral("hvaccontrol=1,HVAC1button=1,HVAC2button=1,HVAC3button=1,"
                                        "HVAC4button=1,HVAC5button=1,HVAC6button=1"),
            "iconState=0,canOperate=1,setPoint=26.0,HVACcontrolMode=3");
        TRTCPopupForm& f = popup();
        f.MainPanel->resize(f.MainPanel->size());
        f.MainPanel->show();
        // Angles as in the dial tests, clockwise from the right. The floating point rectangle
        // keeps the centre from being rounded before the offset is added.
        const auto at = [&f](double degrees, double radius) {
            const QPointF c = QRectF(f.CirclePanel->geometry()).center();
            const double a = degrees * std::numbers::pi / 180;
            return (c + QPointF(radius * std::cos(a), radius * std::sin(a))).toPoint();
        };
        QImage shot = f.MainPanel->grab().toImage();
        // The background is taken near the left edge, clear of the dial. The alpha is forced to
        // opaque so that only the colours enter the contrast.
        const TAlphaColor panel = shot.pixel(5, f.MainPanel->height() / 2) | 0xff000000u;
        // Clockwise from the lower left: just past the start, and just before the end.
        // (The knob sits at the hot end.)
        const TAlphaColor cold = shot.pixel(at(170, 100)) | 0xff000000u;
        const TAlphaColor hot = shot.pixel(at(0, 100)) | 0xff000000u;
        EXPECT_GT(cold & 0xff, (cold >> 16) & 0xff) << std::hex << "cold end " << cold;
        EXPECT_GT((hot >> 16) & 0xff, hot & 0xff) << std::hex << "hot end " << hot;
        for (TAlphaColor ring : {cold, hot})
            EXPECT_GE(ContrastRatio(ring, panel), kControlContrast) << std::hex << ring << " on " << panel;
        // At the bottom of the range the track above the set point is all there is.
        f.setRTCstatus(QStringLiteral("setPoint=16.0"));
        shot = f.MainPanel->grab().toImage();
        for (double degrees : {200.0, 270.0, 340.0}) {
            const TAlphaColor track = shot.pixel(at(degrees, 100)) | 0xff000000u;
            EXPECT_GE(ContrastRatio(track, panel), kControlContrast) << std::hex << track << " on " << panel;
        }
        int shown = 0;
        for (QWidget* b : f.Buttons) {
            if (b->isHidden())
                continue;
            ++shown;
            EXPECT_GE(b->x(), 0);
            // right() is the last column inside the button, so it may equal the panel's width less
            // one.
            EXPECT_LE(b->geometry().right(), f.ButtonsPanel->width() - 1);
            EXPECT_GE(b->width(), 44);
        }
        EXPECT_EQ(shown, 6);
        cell.reset();
    }
}

TEST_F(RTCPopupTest, DragSendsStepsAfterTheLastMove)
{
    struct Case {
        const char* options;
        int steps;
    };
    // From 21.0 to 22.5 there are three steps of 0.5 or one whole step of 1. The dial itself still
    // moves in halves, so the label shows 22.5 in every case. A step size of 0 sends nothing.
    const Case cases[] = {{"", 3}, {"stepSize=1", 1}, {"stepSize=0", 0}};
    for (const Case& c : cases) {
        auto cell = open(QLatin1String(c.options));
        ASSERT_TRUE(popup().CirclePanel->isVisible());
        dialTo(0.6); // 22.0
        clock.advance(400);
        dialTo(0.65); // 22.5
        EXPECT_EQ(popup().TempLabel2->text(), Num(22.5) + QStringLiteral("°C"));
        // Sent by the 250 ms tick once 700 ms have passed since the last movement.
        clock.advance(650);
        EXPECT_TRUE(door.sends.isEmpty()) << c.options;
        int waited = 650;
        // Small steps find the moment of sending to within 50 ms, which the checks of the later
        // reads need. The limit is the 700 ms wait plus one 250 ms tick; with no steps to send the
        // loop runs to that limit.
        while (waited < 950 && door.sends.isEmpty()) {
            clock.advance(50);
            waited += 50;
        }
        EXPECT_EQ(door.sends.size(), c.steps) << c.options;
        if (c.steps == 0) {
            door.clear();
            continue;
        }
        for (const auto& s : door.sends)
            EXPECT_EQ(s.group, QStringLiteral("rtc7,4,1,0.0"));
        // The controller is asked through the cell 100 and 500 ms later.
        door.reads.clear();
        clock.advance(100);
        EXPECT_EQ(readsOf(QStringLiteral("rtc7")), 1);
        clock.advance(400);
        EXPECT_EQ(readsOf(QStringLiteral("rtc7")), 2);
        door.clear();
    }
}

TEST_F(RTCPopupTest, NothingSentWithoutAReportedSetPoint)
{
    auto cell = open(QString(), "iconState=0,canOperate=1");
    // -200 marks a set point that was never reported. A command is a step up or down from the
    // present value, so without one there is nothing to count from and the dialled value is
    // dropped.
    popup().oldSetPoint = -200;
    dialTo(1.0);
    clock.advance(1000);
    EXPECT_TRUE(door.sends.isEmpty());
}

TEST_F(RTCPopupTest, ModesBatched)
{
    auto cell = open(QStringLiteral("OFFbutton=1,ECObutton=1"));
    popup().setRTCtoMode(1);
    EXPECT_FALSE(popup().CirclePanel->isVisible()); // off shows its state at once
    clock.advance(300);
    // The second tap comes before the first was sent and takes its place, so off never reaches the
    // controller.
    popup().setRTCtoMode(2);
    clock.advance(750);
    EXPECT_EQ(commands(), QStringList {"rtc7,2,0,0.0"});
    // A mode tap drops a pending set point.
    door.clear();
    popup().setRTCtoMode(3);
    dialTo(0.8);
    // The last action wins: the set point dialled in between is dropped and the mode is all that
    // goes out.
    popup().setRTCtoMode(3);
    clock.advance(1000);
    EXPECT_EQ(commands(), QStringList {"rtc7,3,0,0.0"});
}

TEST_F(RTCPopupTest, StatusBetweenTapAndSendIsDroppedOnce)
{
    auto cell = open(QStringLiteral("hvaccontrol=1,HVAC1button=1,HVAC2button=1,HVAC3button=1"));
    popup().setRTCtoMode(1);
    EXPECT_EQ(popup().status.iconState, 2);
    // This reply may have been on its way before the tap. If it were taken, the display would jump
    // back from the tapped mode 6 to mode 1, so one status is swallowed and the next one is
    // believed.
    cell->setValue({}, {}, Record("iconState=0,HVACcontrolMode=1"), 0);
    EXPECT_EQ(popup().status.HVACcontrol_v, 6);
    cell->setValue({}, {}, Record("iconState=0,HVACcontrolMode=1"), 0);
    EXPECT_EQ(popup().status.HVACcontrol_v, 1);
    clock.advance(1000);
    // The tapped mode is held apart from the displayed status, so it is still sent although the
    // second reply has set the display to 1.
    EXPECT_EQ(commands(), QStringList {"rtc7,99,6,0.0"});
}

TEST_F(RTCPopupTest, ReadOnlyShowsOnlyTheStatePicture)
{
    auto cell = open(QStringLiteral("FANbutton=1,heatfan=1"), "iconState=0,canOperate=0,setPoint=21");
    EXPECT_FALSE(popup().CirclePanel->isVisible());
    EXPECT_TRUE(popup().StateIcon->isVisible());
    // The handlers are called directly, past the hidden controls, so this shows that they refuse
    // by themselves on a read-only controller.
    dialTo(0.9);
    popup().setRTCtoMode(1);
    popup().FanClick(true);
    clock.advance(1000);
    EXPECT_TRUE(door.sends.isEmpty());
}

TEST_F(RTCPopupTest, FanAndHeatCoolSendAtOnce)
{
    auto cell = open(QStringLiteral("FANbutton=1,heatfan=1,canManualHeatCoolChange=1"),
        "iconState=0,canOperate=1,setPoint=21,heatCoolState=2,setFanSpeed=-1,currentFanSpeed=2");
    EXPECT_TRUE(popup().FanPanel->isVisible());
    EXPECT_EQ(popup().FanLabel->text(), QStringLiteral("2 / AUTO"));
    EXPECT_EQ(popup().heatCoolPicture, QStringLiteral("rtc032d1"));
    // The clock is not moved in this test: fan and heat/cool commands do not wait for the batch.
    // From heatCoolState 2 the change goes to -1.
    popup().FanClick(false);
    popup().HeatCoolImageClick();
    EXPECT_EQ(commands(), (QStringList {"rtc7,7,-1,0.0", "rtc7,6,-1,0.0"}));
}

TEST_F(RTCPopupTest, TickStopsWhenClosedAndNothingWaits)
{
    auto cell = open(QString());
    dialTo(0.65);
    // Closing does not stop the tick while a change is waiting. It ends only after the three steps
    // from 21.0 to 22.5 have gone out.
    popup().close();
    // What was changed just before closing still goes out.
    clock.advance(1000);
    EXPECT_EQ(door.sends.size(), 3);
    EXPECT_FALSE(popup().ticktimer.isActive());
}

// The batched send belongs to the pop-up, which sends through the controller: a set point dialled
// just before the opener went still goes out.
TEST_F(RTCPopupTest, AWaitingSetPointGoesOutAfterTheOpenerIsFreed)
{
    auto cell = open(QString());
    dialTo(0.65); // 22.5: three steps up
    // The pop-up belongs to pk.popups and not to the cell, so the reference stays good after the
    // cell is freed.
    TRTCPopupForm& f = popup();
    cell.reset();
    EXPECT_FALSE(f.isShown());
    // The pointer to the opener clears itself or is cleared when the cell goes, and the delayed
    // refreshes rely on finding it null.
    EXPECT_EQ(f.parentCell.data(), nullptr);
    clock.advance(1000);
    ASSERT_EQ(door.sends.size(), 3);
    for (const auto& s : door.sends)
        EXPECT_EQ(s.group, QStringLiteral("rtc7,4,1,0.0"));
    // The refreshes after the send find no cell and ask nothing.
    door.reads.clear();
    clock.advance(600);
    EXPECT_TRUE(door.reads.isEmpty());
}

TEST_F(RTCPopupTest, AnyCompactCellGoingClosesThePopup)
{
    auto cell = open(QString());
    auto other = make<TzarvoRTCSmallCell>(node.get());
    ASSERT_TRUE(popup().isShown());
    // This cell never opened the pop-up, yet its end closes it. Code that rebuilds one compact
    // cell must expect the pop-up of another to go as well.
    other.reset();
    EXPECT_FALSE(popup().isShown());
    EXPECT_EQ(popup().parentCell.data(), nullptr);
}

TEST_F(RTCPopupTest, CompactCellStates)
{
    struct Case {
        const char* options;
        const char* record;
        const char* picture;
        bool value;
    };
    // In state 6 the value is hidden unless showTempSA asks for it, while state 4 shows it without
    // any option. With hvaccontrol the picture follows HVACcontrolMode, although iconState is 0 in
    // both cases.
    const Case cases[] = {
        {"", "iconState=4,setPoint=21", "rtc021d1", true},
        {"", "iconState=6,setPoint=21", "rtc020d1", false},
        {"showTempSA=1", "iconState=6,setPoint=21", "rtc020d1", true},
        {"ECObutton=2", "iconState=5", "rtc023d1", false},
        {"hvaccontrol=1", "iconState=0,HVACcontrolMode=2", "rtc021d1", true},
        {"hvaccontrol=1", "iconState=0,HVACcontrolMode=3", "hvac024", true},
    };
    for (const Case& c : cases) {
        auto n = Node(
            QStringLiteral("rtc"), QLatin1String(c.options), QString(), QString(), QStringLiteral("1"));
        auto cell = make<TzarvoRTCSmallCell>(n.get());
        cell->setValue({}, {}, Record(c.record), 0);
        EXPECT_EQ(cell->mainImageName, QLatin1String(c.picture)) << c.options << " " << c.record;
        EXPECT_EQ(!cell->valLabel->isHidden(), c.value) << c.options << " " << c.record;
    }
    // Without the room temperature the set point is centred; noMode drops the picture.
    auto n
        = Node(QStringLiteral("rtc"), QStringLiteral("noMode=1"), QString(), QString(), QStringLiteral("1"));
    auto cell = make<TzarvoRTCSmallCell>(n.get());
    cell->setValue({}, {}, Record("iconState=0,setPoint=21"), 0);
    EXPECT_TRUE(cell->mainImage->isHidden());
    // The two pixels allow for the rounding of odd heights.
    EXPECT_NEAR(cell->valLabel->geometry().center().y(), cell->innerHeight / 2, 2);
}

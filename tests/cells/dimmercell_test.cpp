// The dimmer cell and the brightness and colour-temperature pop-up: options, taps, the sending
// rate while dragging, echo guards, colour temperature inline and in the pop-up, the plus/minus
// view and the value field, and the cell as a scene-editor row.
#include "base/colors.h"
#include "base/listitems.h"
#include "cells/colortemppopup.h"
#include "cells/dimmercell.h"
#include "cells/zslider.h"
#include "model/theme.h"

#include "celltestkit.h"

#include <QLineEdit>

using celltest::CellFixture;
using celltest::Node;

// Parsing an empty option string fixes the defaults that later tests lean on: a step of 10, a
// range of 2000 to 6500 K and variant 1, which leads to the pop-up rather than to a second slider
// in the cell.
TEST(DimmerRules, Options)
{
    const TDimmerOptions plain = ParseDimmerOptions(QString());
    EXPECT_EQ(plain.step, 10);
    EXPECT_EQ(plain.ctMin, 2000);
    EXPECT_EQ(plain.ctMax, 6500);
    EXPECT_EQ(plain.colorTempVariant, 1);
    EXPECT_FALSE(plain.hasIcon);

    // The bit group has to come through whole with its slashes, and the "IM" in front of the
    // picture number is dropped, so IM241 gives 241.
    const TDimmerOptions o
        = ParseDimmerOptions(QStringLiteral("Image=IM241,iinv=1,ONLYOFF=1,bitgroup=1/2/"
                                            "3,hasColorTemp=1,colorTempID=900,colortemp=2,colortempmin=2700,"
                                            "colortempmax=5000,TextTop,Extended"));
    EXPECT_TRUE(o.hasIcon);
    EXPECT_EQ(o.iconNr, 241);
    EXPECT_TRUE(o.iconInverted); // keys without regard to case
    EXPECT_TRUE(o.onlyoff);
    EXPECT_EQ(o.bitgroup, QStringLiteral("1/2/3"));
    EXPECT_TRUE(o.hasColorTemp);
    EXPECT_EQ(o.colorTempID, 900);
    EXPECT_EQ(o.colorTempVariant, 2);
    EXPECT_EQ(o.ctMin, 2700);
    EXPECT_EQ(o.ctMax, 5000);
    EXPECT_TRUE(o.textTop);
    EXPECT_TRUE(o.extended);
    // "Extended" lets a tap swap to the plus/minus view, while "OE" starts in it. The two flags
    // must stay apart because the cell handles its taps differently for each.
    EXPECT_FALSE(o.onlyext);
    // Substrings with case, anywhere.
    EXPECT_TRUE(ParseDimmerOptions(QStringLiteral("xROx")).readonly);
    EXPECT_FALSE(ParseDimmerOptions(QStringLiteral("ro")).readonly);
    EXPECT_TRUE(ParseDimmerOptions(QStringLiteral("OE")).onlyext);
    // The value counts, not the mere presence of the key.
    EXPECT_FALSE(ParseDimmerOptions(QStringLiteral("hasColorTemp=0")).hasColorTemp);
}

// A number that ends the string may be short, but one followed by another option has to be padded
// to three digits: "Step:005,Extended" gives 5, while "Step:5,Extended" falls back to 10. Letters,
// a missing key and a lower-case key give 10 as well.
TEST(DimmerRules, Step)
{
    const std::pair<const char*, int> cases[] = {{"Step:5", 5}, {"Step:5,Extended", 10}, {"Step:025", 25},
        {"Step:005,Extended", 5}, {"Step:abc", 10}, {"", 10}, {"step:5", 10}};
    for (const auto& [text, step] : cases)
        EXPECT_EQ(DimmerStep(QString::fromLatin1(text)), step) << text;
}

// The scale runs backwards: position 0 is the cold end, ctMax, and 100 the warm end, ctMin.
// Halfway between 2000 and 6500 that is 6500 - 50 x 4500 / 100 = 4250.
TEST(DimmerRules, ColourTemperatureScale)
{
    EXPECT_EQ(KelvinFromSlider(0, 2000, 6500), 6500);
    EXPECT_EQ(KelvinFromSlider(100, 2000, 6500), 2000);
    EXPECT_EQ(KelvinFromSlider(50, 2000, 6500), 4250);
    EXPECT_DOUBLE_EQ(SliderFromKelvin(6500, 2000, 6500), 0);
    EXPECT_DOUBLE_EQ(SliderFromKelvin(2000, 2000, 6500), 100);
    EXPECT_DOUBLE_EQ(SliderFromKelvin(9000, 2000, 6500), 0); // held to the slider
    // Equal ends would divide by zero: the default range stands in.
    EXPECT_EQ(KelvinFromSlider(50, 3000, 3000), 4250);
    // Both directions have to fall back to the same range, or a value turned into a position and
    // back would come out different.
    EXPECT_DOUBLE_EQ(SliderFromKelvin(4250, 3000, 3000), 50);
    // The pop-up's own fixed scale.
    EXPECT_DOUBLE_EQ(PopupSliderFromKelvin(2100), 100);
    EXPECT_DOUBLE_EQ(PopupSliderFromKelvin(6500), 0);
    // This scale spans 4400 K, so one point is 44 K and 6500 - 25 x 44 = 5400. On the cell's
    // default range the same position would be 5375, which lets the pop-up test below tell the two
    // scales apart.
    EXPECT_EQ(PopupKelvinFromSlider(25), 5400);
}

// Digits are kept in order, leading zeros dropped and the result cut to 100, so "0000150" becomes
// 150 and then 100. Text without a digit empties the field, but a lone "0" stays, so that zero can
// be typed.
TEST(DimmerRules, ValueField)
{
    const std::pair<const char*, const char*> cases[] = {{"1a2b", "12"}, {"250", "100"}, {"abc", ""},
        {"007", "7"}, {"0000150", "100"}, {"99999", "100"}, {"0", "0"}};
    for (const auto& [typed, shown] : cases)
        EXPECT_EQ(DimmerEditText(QString::fromLatin1(typed)), QString::fromLatin1(shown)) << typed;
}

// The tests compare three things: the slider, the level stored in the node and what door recorded.
// Brightness status comes in on group 1/1/1 and brightness is written to 1/1/2. The clock is
// stepped by hand, so delays can be checked to the millisecond.
class DimmerCell : public CellFixture {
protected:
    // A cell as the user meets it a moment after its page was built.
    std::unique_ptr<TzarvoDimmerCell> dimmer(const QString& extra, double stored = 0)
    {
        auto cell = freshDimmer(extra, stored);
        // A new cell shows a placeholder for 400 ms, holds back sends for half a second and
        // ignores brightness status for a second. Stepping just past the echo time puts all of
        // this behind the test, so the next tap, drag or status acts at once.
        clock.advance(kDimmerEchoMs + 1);
        return cell;
    }
    // For tests of those first moments: the clock is not advanced, so the placeholder is still
    // shown and the guards are still running.
    std::unique_ptr<TzarvoDimmerCell> freshDimmer(const QString& extra, double stored = 0)
    {
        node = Node(QStringLiteral("dimmer"), extra);
        node->setCurrentFValue(stored);
        return make<TzarvoDimmerCell>(node.get());
    }
    // Kept in the fixture so that a test can read back the level the cell wrote into it.
    std::unique_ptr<TzarvoPageComponent> node;
};

// The slider starts at 15 and takes the stored 42 after exactly 400 ms. Both changes come from the
// program, not from the user, so neither may be sent: otherwise opening a page would dim the
// lamps.
TEST_F(DimmerCell, ANewCellShowsAPlaceholderThenTheStoredLevelWithoutSending)
{
    auto cell = freshDimmer(QString(), 42);
    EXPECT_EQ(cell->slider->value(), 15);
    clock.advance(399);
    EXPECT_EQ(cell->slider->value(), 15);
    clock.advance(1);
    EXPECT_EQ(cell->slider->value(), 42);
    EXPECT_TRUE(door.sends.isEmpty());
    // Nothing ticks on a page where nothing changes.
    EXPECT_FALSE(cell->slidertimer.isActive());
    EXPECT_EQ(clock.clock().pendingTimers(), 0);
    // A cell gone before its stored level came leaves nothing behind.
    auto gone = freshDimmer(QString(), 42);
    // The delayed load has to be cancelled with the cell. A timer that still fired after 400 ms
    // would reach a deleted object.
    gone.reset();
    clock.advance(400);
    EXPECT_EQ(clock.clock().pendingTimers(), 0);
}

// For brightness, creation counts like a local change: 35 is ignored at 800 ms and taken at 1001
// ms. The colour temperature must not start guarded, because its guard lasts 30 s and the first
// value polled would be lost for that long.
TEST_F(DimmerCell, ANewCellHoldsOffBrightnessAsAfterALocalChangeButTakesTheColourTemperature)
{
    auto cell = freshDimmer(QStringLiteral("hasColorTemp=1,colorTempID=900,colortemp=2"), 10);
    status(*cell, QStringLiteral("900"), QStringLiteral("3000"));
    EXPECT_EQ(cell->CTvalue, 3000) << "the colour temperature from the first poll";
    clock.advance(800);
    status(*cell, QStringLiteral("1/1/1"), QStringLiteral("35"));
    EXPECT_EQ(cell->slider->value(), 10) << "a second from creation";
    clock.advance(201);
    status(*cell, QStringLiteral("1/1/1"), QStringLiteral("35"));
    EXPECT_EQ(cell->slider->value(), 35);

    // A change right after creation waits for the half second from creation, then goes.
    door.clear();
    // The change comes at 400 ms, too early to send. Ticks follow every 250 ms from there, so the
    // first one, at 650 ms, is past the half second and sends 70.
    auto early = freshDimmer(QString(), 0);
    clock.advance(400);
    early->slider->pressAt(70);
    early->slider->release();
    EXPECT_TRUE(door.sends.isEmpty());
    clock.advance(250); // the tick after 500 ms from creation
    EXPECT_EQ(sent(), QStringList {QStringLiteral("1/1/2 5.001 70")});
}

// The level decides the direction: 30 goes up to 100 and 51 down to 0. With onlyoff a tap sends 0
// whatever the level, even when the slider already stands at 0, so this send must not be dropped
// as unchanged.
TEST_F(DimmerCell, TapsSwitchOffOrFullyOn)
{
    const struct {
        const char* extra;
        double start;
        QStringList sent;
        double after;
    } cases[] = {
        {"", 30, {"100", "0"}, 0},
        {"", 51, {"0", "100"}, 100},
        {"onlyoff=1", 0, {"0", "0"}, 0},
        {"onlyoff=1", 80, {"0", "0"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.extra) + " at " + std::to_string(c.start));
        door.clear();
        auto cell = dimmer(QString::fromLatin1(c.extra), c.start);
        tap(cell.get(), QPoint(20, 20));
        // Two seconds keep the second tap clear of the half-second sending limit, so that both
        // values are recorded.
        clock.advance(2000);
        tap(cell.get(), QPoint(20, 20));
        QStringList values;
        for (const auto& s : door.sends) {
            EXPECT_EQ(s.group, QStringLiteral("1/1/2"));
            EXPECT_EQ(s.eis, QStringLiteral("5.001"));
            values << s.value;
        }
        EXPECT_EQ(values, c.sent);
        EXPECT_EQ(cell->slider->value(), c.after);
        // A new cell takes its level from the node, so a tap that moved the slider alone would be
        // lost when the page is built again.
        EXPECT_EQ(node->currentFValue(), c.after);
        clock.advance(2000);
    }
}

// With a bit group the tap writes a one-bit 0 or 1 there, and no percentage goes to 1/1/2. The
// cell therefore has to remember 70 itself and show it again when switched back on. The taps
// follow each other without a pause, so these sends do not wait for the sending limit.
TEST_F(DimmerCell, BitGroupTapRemembersTheLevel)
{
    auto cell = dimmer(QStringLiteral("bitgroup=1/1/9"), 70);
    tap(cell.get(), QPoint(20, 20));
    EXPECT_EQ(sent(), QStringList {QStringLiteral("1/1/9 1.001 0")});
    EXPECT_EQ(cell->slider->value(), 0);
    tap(cell.get(), QPoint(20, 20));
    EXPECT_EQ(sent().last(), QStringLiteral("1/1/9 1.001 1"));
    EXPECT_EQ(cell->slider->value(), 70);
    EXPECT_EQ(node->currentFValue(), 70);
}

// The option shuts off the tap alone. Dragging takes its own way to the send and has to keep
// working.
TEST_F(DimmerCell, NoOnOffTapDoesNothingButTheSliderStillSends)
{
    auto cell = dimmer(QStringLiteral("noonoff=1"), 20);
    tap(cell.get(), QPoint(20, 20));
    EXPECT_TRUE(door.sends.isEmpty());
    cell->slider->pressAt(60);
    cell->slider->release();
    EXPECT_EQ(sent(), QStringList {QStringLiteral("1/1/2 5.001 60")});
}

// A send needs more than 500 ms since the last one, and a waiting value is looked at on ticks 250
// ms apart. The press at 0 ms is followed by ticks at 250, 500 and 750 ms. The moves at 100, 200
// and 300 ms replace each other, so 30 and 60 are dropped and 100 goes out at 750 ms.
TEST_F(DimmerCell, DragSendsAtMostTwicePerSecondAndTheFinalValue)
{
    auto cell = dimmer(QString(), 0);
    cell->slider->pressAt(5);
    ASSERT_EQ(sent(), QStringList {QStringLiteral("1/1/2 5.001 5")}); // the first value at once
    for (double v : {30.0, 60.0, 100.0}) {
        clock.advance(100);
        cell->slider->moveTo(v);
    }
    // Letting go does not force a send, but it must not discard the waiting value either, or the
    // lamp would stay at 5 while the slider shows 100.
    cell->slider->release();
    EXPECT_EQ(door.sends.size(), 1);
    clock.advance(199); // 499 ms after the first send
    EXPECT_EQ(door.sends.size(), 1);
    clock.advance(250); // 749 ms: the tick at 500 ms was too early
    EXPECT_EQ(door.sends.size(), 1);
    clock.advance(1); // the tick at 750 ms sends the last value
    ASSERT_EQ(door.sends.size(), 2);
    EXPECT_EQ(door.sends[1].value, QStringLiteral("100"));
    EXPECT_EQ(node->currentFValue(), 100);
    // Sent: the timer stops, nothing more goes out.
    EXPECT_FALSE(cell->slidertimer.isActive());
    clock.advance(5000);
    EXPECT_EQ(door.sends.size(), 2);
}

// The press sends 40, the move to 70 leaves a change waiting, and the move back leaves nothing new
// to send. The tick has to notice this and stop the timer, which would otherwise run on for
// nothing.
TEST_F(DimmerCell, DraggedBackToTheSentValueStopsTicking)
{
    auto cell = dimmer(QString(), 0);
    cell->slider->pressAt(40);
    cell->slider->moveTo(70);
    cell->slider->moveTo(40);
    cell->slider->release();
    clock.advance(1000);
    EXPECT_EQ(door.sends.size(), 1);
    EXPECT_FALSE(cell->slidertimer.isActive());
}

// Status that arrives soon after a send may still carry the old level and would make the knob jump
// back. So 20 is ignored 800 ms after sending 60 and taken after 1200 ms. A status that is taken
// also goes into the node.
TEST_F(DimmerCell, StatusIgnoredForASecondAfterALocalSend)
{
    auto cell = dimmer(QString(), 10);
    status(*cell, QStringLiteral("1/1/1"), QStringLiteral("35"));
    EXPECT_EQ(cell->slider->value(), 35); // status right after the page is built is taken
    cell->slider->pressAt(60);
    cell->slider->release();
    clock.advance(800);
    status(*cell, QStringLiteral("1/1/1"), QStringLiteral("20"));
    EXPECT_EQ(cell->slider->value(), 60);
    clock.advance(400); // 1200 ms after the send
    status(*cell, QStringLiteral("1/1/1"), QStringLiteral("20"));
    EXPECT_EQ(cell->slider->value(), 20);
    EXPECT_EQ(node->currentFValue(), 20);
    // Status never sends, a damaged level is held to 0..100, an empty one is ignored.
    cell->setValue(QStringLiteral("1/1/1"), QString(), QStringLiteral("150"), 0);
    EXPECT_EQ(cell->slider->value(), 100);
    status(*cell, QStringLiteral("1/1/1"), QString());
    EXPECT_EQ(cell->slider->value(), 100);
    // Text that is no number reads as 0, so the slider drops from 100 to 0, whereas the empty
    // value before it changed nothing.
    status(*cell, QStringLiteral("1/1/1"), QStringLiteral("abc"));
    EXPECT_EQ(cell->slider->value(), 0);
    // The one send is the user's 60; the status values before and after it added none.
    EXPECT_EQ(door.sends.size(), 1);
}

// The tap sets 100, but a poll answered before it still says 30 and arrives 300 ms later. If only
// drags started the guard, the slider would fall back to 30.
TEST_F(DimmerCell, ATapAlsoGuardsAgainstAnOldPoll)
{
    auto cell = dimmer(QString(), 30);
    tap(cell.get(), QPoint(20, 20));
    clock.advance(300);
    cell->setValue(QStringLiteral("1/1/1"), QString(), QStringLiteral("30"), 0); // a poll on its way
    EXPECT_EQ(cell->slider->value(), 100);
}

// Variant 2 puts the colour temperature on a second slider in the cell. That slider does not
// track, so pressing at 30 and moving to 0 sends nothing until the release, which sends 6500 once,
// addressed by the number 900 instead of a group.
TEST_F(DimmerCell, InlineColourTemperature)
{
    auto cell = dimmer(QStringLiteral("hasColorTemp=1,colorTempID=900,colortemp=2"), 50);
    ASSERT_TRUE(cell->sliderCT);
    EXPECT_FALSE(cell->sliderCT->isHidden());
    EXPECT_FALSE(cell->sliderCT->hasTracking());
    EXPECT_EQ(cell->height(), 70); // a second row
    cell->sliderCT->pressAt(30);
    cell->sliderCT->moveTo(0);
    EXPECT_TRUE(door.cidSends.isEmpty());
    cell->sliderCT->release();
    ASSERT_EQ(door.cidSends.size(), 1);
    EXPECT_EQ(door.cidSends[0], (QPair<QString, qint64>(QStringLiteral("6500"), 900)));
    EXPECT_EQ(node->currentIValue2(), 6500);
    // The status of the colour temperature is ignored for 30 s after a local change.
    clock.advance(20000);
    status(*cell, QStringLiteral("900"), QStringLiteral("3000"));
    EXPECT_EQ(cell->CTvalue, 6500);
    // This makes 30001 ms since the release, just past the guard.
    clock.advance(10001);
    status(*cell, QStringLiteral("900"), QStringLiteral("2000"));
    EXPECT_EQ(cell->CTvalue, 2000);
    EXPECT_EQ(cell->sliderCT->value(), 100);
    // A refresh asks for two values. The second read carries the colour temperature's id as its
    // group and tag 1 to tell it from the brightness.
    cell->RefreshValues();
    ASSERT_EQ(door.reads.size(), 2);
    EXPECT_EQ(door.reads[1].group, QStringLiteral("900"));
    EXPECT_EQ(door.reads[1].tag, 1);
}

// The fallback has to hold on the whole way from slider to send: the middle gives 4250, although
// both ends are set to 3000.
TEST_F(DimmerCell, EqualColourTemperatureEndsFallBack)
{
    auto cell = dimmer(
        QStringLiteral("hasColorTemp=1,colorTempID=900,colortemp=2,colortempmin=3000,colortempmax=3000"));
    cell->sliderCT->pressAt(50);
    cell->sliderCT->release();
    ASSERT_EQ(door.cidSends.size(), 1);
    EXPECT_EQ(door.cidSends[0].first, QStringLiteral("4250"));
}

// One pop-up serves two users in turn. While parentCell is set, its sliders work through the cell,
// which sends the values; after openFor without a cell they report to onCTChange. Running both in
// this order shows that the link to the first user is cut.
TEST_F(DimmerCell, ColourTemperaturePopup)
{
    auto cell = dimmer(QStringLiteral("hasColorTemp=1,colorTempID=900"), 40);
    ASSERT_TRUE(cell->CTbol);
    EXPECT_FALSE(cell->CTbol->isHidden());
    status(*cell, QStringLiteral("900"), QStringLiteral("2000"));
    tap(cell.get(), QPoint(20, 20));
    EXPECT_TRUE(door.sends.isEmpty()); // the tap opens the pop-up, it does not switch
    TColorTempPopupForm* popup = pk.popups.existing<TColorTempPopupForm>();
    ASSERT_TRUE(popup);
    ASSERT_EQ(hosted.size(), 1u);
    EXPECT_EQ(popup->parentCell.data(), cell.get());
    EXPECT_EQ(popup->TrackBar1->value(), 40);
    EXPECT_EQ(popup->TrackBar2->value(), 100);
    EXPECT_EQ(popup->percentLabel->text(), QStringLiteral("40 %"));
    // The pop-up's sliders reach the cell, which mirrors and sends them.
    popup->TrackBar1->pressAt(75);
    popup->TrackBar1->release();
    EXPECT_EQ(sent(), QStringList {QStringLiteral("1/1/2 5.001 75")});
    EXPECT_EQ(cell->slider->value(), 75);
    popup->TrackBar2->pressAt(0);
    popup->TrackBar2->release();
    ASSERT_EQ(door.cidSends.size(), 1);
    EXPECT_EQ(door.cidSends[0].first, QStringLiteral("6500"));
    EXPECT_EQ(cell->CTvalue, 6500);
    // Later status of the cell is shown in the pop-up, without sending.
    clock.advance(1500);
    // The pop-up's slider counted as a local change of the cell, so the brightness guard had to
    // run out before this status could be taken.
    status(*cell, QStringLiteral("1/1/1"), QStringLiteral("20"));
    EXPECT_EQ(popup->TrackBar1->value(), 20);
    EXPECT_EQ(door.sends.size(), 1);
    // The schedule editor opens it next: only its callback hears the sliders.
    QList<QPair<int, int>> changes;
    popup->openFor(nullptr, QStringLiteral("Wake up"));
    popup->onCTChange = [&](int w, int v) { changes << qMakePair(w, v); };
    // Values set by the program have to stay silent, or loading a schedule would count as editing
    // it. Here 1 sets the brightness and 3 the kelvin value, while the callback reports 1 for
    // brightness and 2 for colour temperature.
    popup->setValue(1, 30);
    popup->setValue(3, 2100);
    // Without a cell the pop-up's own scale is in force: 2100 K is exactly 100 there, but would be
    // 97.8 on a range of 2000 to 6500.
    EXPECT_EQ(popup->TrackBar2->value(), 100);
    popup->setValue(3, 6500);
    EXPECT_EQ(popup->TrackBar2->value(), 0);
    EXPECT_TRUE(changes.isEmpty());
    popup->TrackBar2->pressAt(25);
    popup->TrackBar2->release();
    popup->TrackBar1->pressAt(55);
    popup->TrackBar1->release();
    EXPECT_EQ(changes, (QList<QPair<int, int>> {{2, 5400}, {1, 55}}));
    // Both counts are still those from the cell's turn, and its slider keeps 20, so no change
    // leaked to the former cell.
    EXPECT_EQ(door.sends.size(), 1);
    EXPECT_EQ(door.cidSends.size(), 1);
    EXPECT_EQ(cell->slider->value(), 20);
}

// The pop-up outlives the cell that opened it. The cell's end has to clear parentCell and close
// the pop-up, because the next slider change would otherwise call into a deleted cell.
TEST_F(DimmerCell, CellGoneClosesItsPopup)
{
    auto cell = dimmer(QStringLiteral("hasColorTemp=1,colorTempID=900"));
    cell->showCTpopup();
    TColorTempPopupForm* popup = pk.popups.existing<TColorTempPopupForm>();
    ASSERT_TRUE(popup);
    cell.reset();
    EXPECT_FALSE(popup->parentCell);
    ASSERT_EQ(closed.size(), 1u);
    // A slider change after that reaches no cell.
    popup->TrackBar1->pressAt(10);
    popup->TrackBar1->release();
    EXPECT_TRUE(door.sends.isEmpty());
}

// Buttons and typing both have to keep the field, the slider and the sent value in step. The
// padded step of 5 takes 50 to 55.
TEST_F(DimmerCell, PlusMinusViewAndValueField)
{
    auto cell = dimmer(QStringLiteral("Step:005,Extended"), 50);
    EXPECT_FALSE(cell->extendedViewShown());
    tap(cell.get(), QPoint(20, 20)); // "Extended": a tap swaps the views instead of switching
    ASSERT_TRUE(cell->extendedViewShown());
    EXPECT_TRUE(door.sends.isEmpty());
    EXPECT_TRUE(cell->slider->isHidden());
    ASSERT_TRUE(cell->valueedit);
    EXPECT_EQ(cell->valueedit->text(), QStringLiteral("50"));
    // Plus moves by the step and sends.
    const QPoint plus = cell->plusButton->geometry().center();
    press(cell.get(), plus);
    release(cell.get(), plus);
    EXPECT_EQ(sent(), QStringList {QStringLiteral("1/1/2 5.001 55")});
    EXPECT_EQ(cell->valueedit->text(), QStringLiteral("55"));
    // Typing keeps the digits, at most 100.
    clock.advance(600);
    cell->valueedit->setFocus();
    cell->valueedit->selectAll();
    // Each key passes the field's filter as it is typed: the letters vanish and the slider follows
    // to 12.
    QTest::keyClicks(cell->valueedit, QStringLiteral("1a2b"));
    EXPECT_EQ(cell->valueedit->text(), QStringLiteral("12"));
    EXPECT_EQ(cell->slider->value(), 12);
    cell->valueedit->selectAll();
    QTest::keyClicks(cell->valueedit, QStringLiteral("250"));
    EXPECT_EQ(cell->valueedit->text(), QStringLiteral("100"));
    clock.advance(1000);
    // Typing passes through values such as 1 and 25 on the way, and some of them may go out first,
    // so just the last send is checked.
    EXPECT_EQ(sent().last(), QStringLiteral("1/1/2 5.001 100"));
    tap(cell.get(), QPoint(20, 20));
    EXPECT_FALSE(cell->extendedViewShown());
}

// No step is given, so 10 applies and 95 + 10 = 105 has to be cut before it is sent.
TEST_F(DimmerCell, OnlyTheExtendedView)
{
    auto cell = dimmer(QStringLiteral("OE"), 95);
    EXPECT_TRUE(cell->extendedViewShown());
    const QPoint plus = cell->plusButton->geometry().center();
    tap(cell.get(), plus);
    EXPECT_EQ(sent(), QStringList {QStringLiteral("1/1/2 5.001 100")}); // held to 100
    // "OE" taps switch as a plain dimmer does.
    clock.advance(2000);
    tap(cell.get(), QPoint(20, 20));
    EXPECT_EQ(sent().last(), QStringLiteral("1/1/2 5.001 0"));
}

// Both ways in have to be shut: the tap on the cell and the slider itself. The second of waiting
// matters, because a change that was merely queued would go out in that time and show up here.
TEST_F(DimmerCell, ReadOnlyIgnoresEverything)
{
    auto cell = dimmer(QStringLiteral("RO"), 30);
    EXPECT_FALSE(cell->isEnabled);
    EXPECT_FALSE(cell->slider->isEnabled());
    tap(cell.get(), QPoint(20, 20));
    cell->slider->pressAt(80);
    cell->slider->release();
    clock.advance(1000);
    EXPECT_TRUE(door.sends.isEmpty());
    EXPECT_EQ(cell->slider->value(), 30);
}

// A scene row has no component node; linkedObject takes the edits instead of a group. An item of
// rtype 1 holds a whole number, so 44.6 is rounded to 45, and the item is marked as changed.
TEST_F(DimmerCell, SceneRowEditsItsItem)
{
    SceneListItem item;
    item.rtype = 1;
    auto cell = make<TzarvoDimmerCell>(nullptr);
    cell->linkedObject = &item;
    cell->slider->pressAt(44.6);
    cell->slider->release();
    EXPECT_EQ(item.ival(), 45);
    EXPECT_TRUE(item.changed);
    // The item is written at once, without the sending limit, so the tap can follow the drag with
    // no time between them.
    tap(cell.get(), QPoint(20, 20)); // at 45: fully on
    EXPECT_EQ(item.ival(), 100);
    // A number command keeps the exact value.
    SceneListItem command;
    command.iscommand = true;
    command.rtype = 3;
    cell->linkedObject = &command;
    cell->slider->pressAt(12.5);
    cell->slider->release();
    EXPECT_DOUBLE_EQ(command.fval(), 12.5);
    // Two seconds give a queued send time to appear, so the empty list shows that editing a scene
    // leaves the lamps alone.
    clock.advance(2000);
    EXPECT_TRUE(door.sends.isEmpty());
}

// The row has no option string, so setCTEnabled switches the colour temperature on. The pop-up
// works through the cell and the value ends in the item. Position 100 gives 2000, so the cell's
// default range applies here and not the pop-up's own, which ends at 2100.
TEST_F(DimmerCell, SceneRowWithColourTemperatureUsesThePopup)
{
    SceneListItem item;
    item.rtype = 1;
    item.options = 2;
    item.name = QStringLiteral("Dining");
    auto cell = make<TzarvoDimmerCell>(nullptr);
    cell->leftLabel->setText(item.name);
    cell->linkedObject = &item;
    cell->setCTEnabled(3000);
    EXPECT_FALSE(cell->CTbol->isHidden());
    tap(cell.get(), QPoint(20, 20));
    TColorTempPopupForm* popup = pk.popups.existing<TColorTempPopupForm>();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->title(), QStringLiteral("Dining"));
    EXPECT_EQ(popup->parentCell.data(), cell.get());
    popup->TrackBar2->pressAt(100);
    popup->TrackBar2->release();
    EXPECT_EQ(item.rval(), 2000);
    clock.advance(2000);
    EXPECT_TRUE(door.sends.isEmpty());
    EXPECT_TRUE(door.cidSends.isEmpty());
}

// With the title in a strip above, the slider can take more than half of the width. The check lets
// the label's box reach a few pixels into the slider's row. The cell writes its percentage without
// a space, unlike the pop-up.
TEST_F(DimmerCell, TitleAboveTheSlider)
{
    pk.design.setDesign(1, 1, false, nullptr);
    auto cell = dimmer(QStringLiteral("TextTop"), 64);
    EXPECT_EQ(cell->height(), 120);
    ASSERT_TRUE(cell->percentageLabel);
    EXPECT_EQ(cell->percentageLabel->text(), QStringLiteral("64%"));
    EXPECT_LT(cell->leftLabel->geometry().bottom(), cell->slider->geometry().top() + 10);
    EXPECT_GT(cell->slider->width(), cell->width() / 2);
}

// The two values have to wait separately. 6500 goes out at 0 ms, 2000 has to wait from 100 ms on,
// and 80 comes in meanwhile. If one mark served both, sending the brightness could clear it and
// the lamp would stay at 6500 K.
TEST_F(DimmerCell, AWaitingColourTemperatureStillGoesOutWhenTheBrightnessMoves)
{
    auto cell = dimmer(QStringLiteral("hasColorTemp=1,colorTempID=900,colortemp=2"), 50);
    cell->sliderCT->pressAt(0);
    cell->sliderCT->release();
    ASSERT_EQ(door.cidSends.size(), 1);
    clock.advance(100);
    // A second colour within half a second waits for the tick; the brightness moves meanwhile.
    cell->sliderCT->pressAt(100);
    cell->sliderCT->release();
    cell->slider->pressAt(80);
    cell->slider->release();
    clock.advance(1000);
    ASSERT_EQ(door.cidSends.size(), 2);
    EXPECT_EQ(door.cidSends[1], (QPair<QString, qint64>(QStringLiteral("2000"), 900)));
    EXPECT_EQ(sent(), QStringList {QStringLiteral("1/1/2 5.001 80")});
}

// A released button does not return to its first picture: it goes from minz to minbutton2 while
// pressed and then to minbutton1.
TEST_F(DimmerCell, ClassicPlusAndMinusPicturesPressedAndLetGo)
{
    auto cell = dimmer(QStringLiteral("OE"), 50);
    EXPECT_EQ(cell->minPicture, QStringLiteral("minz"));
    const QPoint minus = cell->minButton->geometry().center();
    press(cell.get(), minus);
    EXPECT_EQ(cell->minPicture, QStringLiteral("minbutton2"));
    release(cell.get(), minus);
    EXPECT_EQ(cell->minPicture, QStringLiteral("minbutton1"));
    EXPECT_EQ(cell->plusPicture, QStringLiteral("plusz")) << "the other one was not touched";
    // Under light text the released pictures would sink into the dark page.
    cell->setFGColor(0xFFFFFFFF);
    EXPECT_EQ(cell->minPicture, QStringLiteral("minw"));
    // This checks the reason, not the cell: the released picture's grey stays below 3.0 on a dark
    // page, the contrast that the slider looks further down have to reach.
    EXPECT_LT(ContrastRatio(0xFF4D4D4D, 0xFF202020), 3.0) << "the released picture's grey";
    press(cell.get(), minus);
    release(cell.get(), minus);
    // Going back to minbutton1 here would undo the picture chosen for light text.
    EXPECT_EQ(cell->minPicture, QStringLiteral("minw"));
}

// A press 21 pixels from the knob's centre still takes the knob, one at 30 does not. Taking it
// keeps the value, so a touch that misses slightly sends no new brightness; a press further off
// moves the value to that place.
TEST_F(DimmerCell, TheKnobTakesAFingerBesideItWithoutJumping)
{
    auto cell = dimmer(QString(), 50);
    TzSlider* s = cell->slider;
    const double thumb = SliderLookFor(s->styleName(), pk.theme.isDark()).thumb;
    ASSERT_LT(thumb, 44) << "drawn smaller than a finger";
    const double knob = SliderThumbCentre(50, 0, 100, s->width(), thumb);
    const struct {
        double offset;
        bool takesKnob;
    } cases[] = {{0, true}, {-10, true}, {21, true}, {-21, true}, {30, false}, {-40, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        // The case before left the slider elsewhere, so it is put back. The second lets a waiting
        // send go out, and door is cleared after that, so that a send seen later belongs to this
        // press.
        cell->sliderset(50);
        clock.advance(1000);
        door.clear();
        const QPoint at(int(std::lround(knob + c.offset)), s->height() / 2);
        QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, at);
        if (c.takesKnob) {
            EXPECT_EQ(s->value(), 50);
            EXPECT_TRUE(door.sends.isEmpty());
            // The knob follows the finger from where it was taken.
            QTest::mouseMove(s, at + QPoint(20, 0));
            // The knob's centre travels the width less one thumb, so pixels are converted over
            // that length: with 200 pixels of travel, 20 pixels are 10 points and 50 becomes 60.
            EXPECT_NEAR(s->value(), 50 + 20 * 100 / (s->width() - thumb), 0.01);
        } else {
            EXPECT_NEAR(s->value(), SliderValueAt(at.x(), 0, 100, s->width(), thumb), 0.01);
        }
        QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, s->mapFromGlobal(QCursor::pos()));
    }
    // Across the track the whole row takes the finger.
    EXPECT_GE(s->height(), 44);
}

// The expected heights follow one rule: 44, or an equal share of the room if that is smaller,
// after 30 for a title above. Two tracks in 70 get 35 each, in 120 they stay at 44 although 60
// would fit, and in 115 below a title they get (115 - 30) / 2 = 42.5.
TEST(DimmerLayoutRules, EachTrackTakesAFingersHeightWhereTheCellHasRoom)
{
    const struct {
        const char* what;
        bool designOne, textTop, ctInline;
        double h;
        double slider, sliderCT; // heights of the tracks' rows
    } cases[] = {
        {"classic", false, false, false, 50, 44, 0},
        {"design one", true, false, false, 80, 44, 0},
        {"classic, two tracks", false, false, true, 70, 35, 35},
        {"design one, two tracks", true, false, true, 120, 44, 44},
        {"classic, title above, two tracks", false, true, true, 115, 42.5, 42.5},
        {"a small cell", false, false, false, 37.5, 37.5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDimmerLayoutIn in;
        in.w = 400;
        in.h = c.h;
        in.designOne = c.designOne;
        in.textTop = c.textTop;
        in.ctInline = c.ctInline;
        in.title = QRectF(15, 0, 300, c.h);
        const TDimmerLayoutOut o = DimmerLayout(in);
        EXPECT_DOUBLE_EQ(o.slider.height(), c.slider);
        if (c.ctInline) {
            EXPECT_DOUBLE_EQ(o.sliderCT.height(), c.sliderCT);
            EXPECT_LE(o.slider.bottom(), o.sliderCT.top()) << "the rows do not overlap";
            // Below a title the first row has to clear the 30-high strip; otherwise it just has to
            // stay inside the cell.
            EXPECT_GE(o.slider.top(), c.textTop ? 30 : 0);
            EXPECT_LE(o.sliderCT.bottom(), c.h);
        }
    }
}

TEST(SliderLooks, TrackAndKnobStandOutFromTheirCard)
{
    // Design one's schemes on their own card; classic on white and on black alike.
    for (int scheme = 1; scheme <= 6; ++scheme) {
        SCOPED_TRACE(scheme);
        // Schemes 4 to 6 are asked for with the dark flag set. Each look is measured against the
        // card of the same scheme, so changing one colour without the other can fail here.
        const TSliderLook l = SliderLookFor(QStringLiteral("trackbarstyleD01C0%1").arg(scheme), scheme >= 4);
        const TAlphaColor card = DesignColorFor(1, scheme, DesignColor::Card);
        EXPECT_GE(ContrastRatio(l.grooveColor, card), 3.0);
        EXPECT_GE(ContrastRatio(l.fillColor, card), 3.0);
        EXPECT_GE(ContrastRatio(l.thumbBorder, card), 3.0);
    }
    for (const char* name : {"trackbarstyle", "trackbarstyleCT", "trackbarstyleD01CT"}) {
        SCOPED_TRACE(name);
        const TSliderLook l = SliderLookFor(QLatin1String(name), false);
        // One look has to serve light and dark pages alike, so its groove must be a middle tone:
        // too pale fails on white, too dark fails on black.
        for (TAlphaColor page : {0xFFFFFFFFu, 0xFF000000u, 0xFF212436u}) {
            EXPECT_GE(ContrastRatio(l.grooveColor, page), 3.0) << std::hex << page;
            // A fill of 0 is fully transparent, so there is nothing to measure.
            if (l.fillColor != 0)
                EXPECT_GE(ContrastRatio(l.fillColor, page), 3.0) << std::hex << page;
        }
    }
}

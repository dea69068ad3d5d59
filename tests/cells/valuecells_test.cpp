// Value displays, set points, clocks and texts: their text rules, and the cells driven by status
// lines, reads and taps through the front door's fake.
#include "base/clock.h"
#include "base/languages.h"
#include "base/modulestate.h"
#include "cells/cellclasses.h"
#include "cells/clockcell.h"
#include "cells/flextextcell.h"
#include "cells/freecontrolcell.h"
#include "cells/freevaluecell.h"
#include "model/pagecomponent.h"
#include "model/theme.h"
#include "pages/cellfactory.h"
#include "pages/flexlabel.h"
#include "pages/listpage.h"

#include "support/fakecontroller.h"
#include "support/testpagekit.h"

#include <QLocale>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A cell of a component type, built by the list page's factory with the node's options.
class ValueCells : public ::testing::Test {
protected:
    // Declared before the page kit, which takes a reference to it: members are built in this order
    // and destroyed in reverse, so the controller outlives the kit.
    TFakeController controller;
    TTestPageKit pk {controller};
    // Default construction copies the default locale in force before SetUp changes it, so TearDown
    // can put it back. That default is process-wide and would otherwise reach later tests.
    QLocale savedLocale;
    // Owns the components for the length of a test. The cells point at them through pagecomponent
    // and are locals of the test bodies, so they are gone before this vector is.
    std::vector<std::unique_ptr<TzarvoPageComponent>> nodes;

    void SetUp() override
    {
        // Has to come before the first make(), whose factory call works with the kit. The fixed US
        // locale below gives the decimal point the expected texts are written with.
        RegisterDeviceCells(pk.parts);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        QLocale::setDefault(savedLocale);
        pk.theme.setDesign(0, 1);
    }
    // The status group is the one the cell listens to and the send group the one its taps go to.
    // The options come in two texts, extra and raw, because a cell can take settings from either.
    // The returned pointer stays valid as more nodes are added: a growing vector moves the
    // unique_ptrs, not the components they own.
    TzarvoPageComponent* node(const char* type, const QString& status, const QString& extra = {},
        const QString& send = {}, const QString& raw = {})
    {
        auto n = std::make_unique<TzarvoPageComponent>();
        n->setComponentType(QString::fromLatin1(type));
        n->setName(QStringLiteral("Name"));
        n->setStatusGroup(status);
        n->setSendGroup(send);
        n->setOptions(extra);
        n->setRawOptions(raw);
        nodes.push_back(std::move(n));
        return nodes.back().get();
    }
    // The factory picks the class from the component type and returns the base type; the cast
    // checks that it is the class the test asked for. A mismatch fails the expectation with the
    // real class name and returns null, and the cell is then freed through the base pointer. The
    // width becomes 400, which the button positions further down count on, while the height stays
    // as the cell chose it.
    template <typename Cell> std::unique_ptr<Cell> make(TzarvoPageComponent* pc)
    {
        std::unique_ptr<TzarvoBaseCell> c = CreateCellFor(pk.kit, nullptr, pc, false, 0);
        auto* typed = qobject_cast<Cell*>(c.get());
        EXPECT_TRUE(typed) << c->metaObject()->className();
        c->resize(400, c->height());
        if (typed)
            c.release();
        // Ownership passes to the typed pointer only after the release above, otherwise two
        // unique_ptrs would delete the same cell.
        return std::unique_ptr<Cell>(typed);
    }
    // A status line as a page hands it to its cells.
    static void status(TzarvoBaseCell& c, const QString& group, const QString& value)
    {
        c.processStatusString(group, value, QStringLiteral("F"));
    }
};

// --- value display ---

TEST(ValueFormat, OptionsAndValuesToText)
{
    // The factor is applied first and the shift after it: 1.25 * 2 - 1 gives 1.5. A factor that is
    // no number counts as 0, so only the shift is left: 9 * 0 + 1 gives 1.00. In the units, codes
    // such as *s; and *g; stand for characters the option text does not carry directly, here a
    // blank and the degree sign, in either case of letter.
    const struct {
        const char* options;
        float value;
        const char16_t* text;
    } cases[] = {
        {"units=*S;*G;C", 21.5f, u"21.50 \u00b0C"},
        {"units=*s;kWh,factor=0.001,decimals=3", 12345, u"12.345 kWh"},
        {"factor=0,5,shift=7", 40, u"7.00"}, // the comma ends the factor: 0
        {"preunits=*e;*s;", 3.5f, u"\u20ac 3.50"},
        {"decimals=2", 1234567.89f, u"1234567.90"}, // the float is 1234567.875
        {"decimals=99", 0.125f, u"0.125000000000000"}, // held to 15
        {"decimals=-3", 2.5f, u"3"},
        {"decimals=x", 2.5f, u"2.50"}, // not an integer: stays 2
        {"factor=abc,shift=1", 9, u"1.00"},
        {"units=*s;m*3;,decimals=1,factor=2,shift=-1", 1.25f, u"1.5 m\u00b3"},
    };
    for (const auto& c : cases) {
        // A fresh format for each row, because options add up on one object, as the two calls
        // after the loop show.
        TValueFormat f;
        f.applyOptions(QString::fromLatin1(c.options));
        EXPECT_EQ(f.text(c.value, QLocale::c()), QString::fromUtf16(c.text)) << c.options;
    }
    // The locale's decimal mark; a later option text overrides only what it names.
    TValueFormat f;
    f.applyOptions(QStringLiteral("units=*s;*g;C"));
    f.applyOptions(QStringLiteral("decimals=1"));
    EXPECT_EQ(f.text(2.5f, QLocale(QLocale::German)), QStringLiteral("2,5 \u00b0C"));
}

// The humid preset supplies the percent sign and two decimals. Label and stored value are checked
// side by side because they part ways on unreadable input: the label falls back to a dash while
// the store keeps the last number.
TEST_F(ValueCells, StatusLinesShowAndStoreTheValue)
{
    auto cell = make<TzarvoFreeValueCell>(node("humid", "1/5/11"));
    status(*cell, "1/5/11", "55");
    EXPECT_EQ(cell->rightLabel->text(), QStringLiteral("55.00 %"));
    EXPECT_FLOAT_EQ(float(cell->pagecomponent->currentFValue()), 55);

    status(*cell, "1/5/12", "60"); // another group
    status(*cell, "1/5/11", ""); // nothing
    EXPECT_EQ(cell->rightLabel->text(), QStringLiteral("55.00 %"));
    // No number: no reading, shown as unknown; the last reading stays stored. Numbers with a
    // comma or blanks around them are readings.
    status(*cell, "1/5/11", "abc");
    EXPECT_EQ(cell->rightLabel->text(), QStringLiteral("- %"));
    EXPECT_FLOAT_EQ(float(cell->pagecomponent->currentFValue()), 55);
    status(*cell, "1/5/11", " 12,5 ");
    EXPECT_EQ(cell->rightLabel->text(), QStringLiteral("12.50 %"));

    // A hidden cell neither shows nor stores.
    status(*cell, "1/5/11", "70");
    // The test never calls show(), yet the cell took values up to here; it is the explicit hide()
    // that makes it ignore them.
    cell->hide();
    status(*cell, "1/5/11", "80");
    // The same check by the second way in: setValue takes the answer to a read,
    // processStatusString a status line. Neither may get 80 or 81 into the label or the store.
    cell->setValue("1/5/11", {}, "81", 0);
    EXPECT_EQ(cell->rightLabel->text(), QStringLiteral("70.00 %"));
    EXPECT_FLOAT_EQ(float(cell->pagecomponent->currentFValue()), 70);
}

TEST_F(ValueCells, CachedValueShowsWithThePresetThenOwnOptionsRule)
{
    TzarvoPageComponent* pc = node("tempc", "1/5/7", QStringLiteral("decimals=1"));
    // Stored before the cell is built, because the cell takes its first text from the component
    // while it is being constructed.
    pc->setCurrentFValue(18.25);
    auto cell = make<TzarvoFreeValueCell>(pc);
    // Shown before any poll, formatted with the preset alone.
    EXPECT_EQ(cell->rightLabel->text(), QStringLiteral("18.25 \u00b0C"));
    // The first delivered value brings in the node's own decimals=1, so the same 18.25 now reads
    // 18.3. The unit still comes from the preset, since the own options name only the decimals.
    cell->setValue("1/5/7", {}, "18.25", 0);
    EXPECT_EQ(cell->rightLabel->text(), QStringLiteral("18.3 \u00b0C"));
    EXPECT_EQ(cell->leftLabel->text(), QStringLiteral("Name"));

    // A refresh only asks; the answer comes later through setValue. Tag 0 marks the cell's main
    // group, and the set point cell numbers its further groups 1 and 2. The sender tells the
    // controller which cell asked.
    cell->RefreshValues();
    ASSERT_EQ(controller.reads.size(), 1);
    EXPECT_EQ(controller.reads[0].group, "1/5/7");
    EXPECT_EQ(controller.reads[0].tag, 0);
    EXPECT_EQ(controller.reads[0].sender, cell.get());
}

TEST_F(ValueCells, EveryPresetType)
{
    const struct {
        const char* type;
        const char16_t* text;
    } cases[] = {
        {"tempc", u"12.00 \u00b0C"},
        {"inten", u"12.00 lux"},
        {"wind", u"12.00 m/s"},
        {"press", u"12.00 pa"},
        {"humid", u"12.00 %"},
        {"freevalue", u"12.00"},
    };
    for (const auto& c : cases) {
        // The types share one group, so each new cell gets its own status line before its text is
        // read and does not depend on a value kept from the one before.
        auto cell = make<TzarvoFreeValueCell>(node(c.type, "9/9/9"));
        status(*cell, "9/9/9", "12");
        EXPECT_EQ(cell->rightLabel->text(), QString::fromUtf16(c.text)) << c.type;
    }
}

// --- set point ---

TEST(SetPointTap, Arithmetic)
{
    // One tap as plain data: the set point and the shift before it, the options, the direction,
    // and the text that goes out. An empty optional means that nothing is sent.
    struct Case {
        const char* what;
        TSetPointState from;
        TSetPointOptions o;
        bool plus;
        std::optional<QString> sent;
    };
    // In shift mode a tap sends the changed shift in place of the set point. With 6.010 whole
    // numbers go out: from 1.5 a tap up sends 3 and a tap down 1, as if from 2, and from -1.5 a
    // tap up sends 0.
    TSetPointOptions shift6010;
    shift6010.shiftMode = true;
    TSetPointOptions shift9002 = shift6010;
    shift9002.shiftValueEIS = QStringLiteral("9.002");
    shift9002.shiftValueStep = 0.5;
    // The sum is held as a float and written with 15 significant digits, so 20 + 0.1 goes out as
    // 20.1000003814697 and not as 20.1.
    TSetPointOptions tenth;
    tenth.step = 0.1;
    TSetPointOptions half;
    half.step = 0.5;
    // With factor 0 a shown value cannot be turned back into a bus value, so the tap sends nothing
    // and, as the last check of this test shows, leaves the set point at 7.
    TSetPointOptions factor0;
    factor0.factor = 0;
    // Limits in the wrong order must still give a definite result: 20 + 1 ends at the minimum, 30.
    TSetPointOptions crossed;
    crossed.minval = 30;
    crossed.maxval = 10;
    // The state holds the bus value, while step and limits work on the shown one. 100 * 0.1 - 5
    // shows 5, the tap makes it 6, and (6 + 5) / 0.1 sends 110. That this is above the default
    // maximum of 100 is right, because the shown 6 is what gets limited.
    TSetPointOptions scaled;
    scaled.factor = 0.1;
    scaled.shift = -5;
    const Case cases[] = {
        {"capped at the maximum", {99.5f, 0}, {}, true, "100"},
        {"stays at the maximum", {100, 0}, {}, true, "100"},
        {"minus", {0, 0}, {}, false, "-1"},
        {"float step", {20, 0}, tenth, true, "20.1000003814697"},
        {"half step", {21, 0}, half, true, "21.5"},
        {"shift 6.010 up", {21, 1.5}, shift6010, true, "3"},
        {"shift 6.010 down", {21, 1.5}, shift6010, false, "1"},
        {"shift 6.010 from below zero", {21, -1.5}, shift6010, true, "0"},
        {"shift 9.002 by its step", {21, 0}, shift9002, true, "0.5"},
        {"factor 0 sends nothing", {7, 0}, factor0, true, std::nullopt},
        {"minimum above maximum", {20, 0}, crossed, true, "30"},
        {"scaled back to the bus", {100, 0}, scaled, true, "110"},
    };
    for (const Case& c : cases) {
        const TSetPointTap t = SetPointTap(c.from, c.o, c.plus);
        EXPECT_EQ(t.sent, c.sent) << c.what;
    }
    // Three plus taps of a 9.002 shift: no limit, the set point itself moves within its limits.
    TSetPointState s {99.5f, 0};
    QStringList sent;
    for (int i = 0; i < 3; ++i) {
        const TSetPointTap t = SetPointTap(s, shift9002, true);
        sent << *t.sent;
        // SetPointTap changes nothing itself; the state it returns has to be fed into the next
        // tap. That is how the shift adds up to 1.5 while the set point stops at 100.
        s = t.next;
    }
    EXPECT_EQ(sent, (QStringList {"0.5", "1", "1.5"}));
    EXPECT_FLOAT_EQ(s.val, 100);
    EXPECT_FLOAT_EQ(SetPointTap({7, 0}, factor0, true).next.val, 7);
}

TEST_F(ValueCells, TempControlSendsItsTypeAndShowsDegrees)
{
    TzarvoPageComponent* pc = node("tempcontrol", "1/5/22", QString(), "1/6/22");
    // The tap needs a set point to start from, and the stored one will do: no status line arrives
    // in this test.
    pc->setCurrentFValue(21);
    auto cell = make<TzarvoFreeControlCell>(pc);
    EXPECT_EQ(cell->topLabel->text(), QStringLiteral("Name"));
    EXPECT_EQ(cell->valLabel->text(), QStringLiteral("21.00 \u00b0C"));
    // Label and store move to 22 at once, without waiting for the bus to report the new value.
    cell->PlusClick();
    ASSERT_EQ(controller.sends.size(), 1);
    EXPECT_EQ(controller.sends[0], (TFakeController::Send {"1/6/22", "9.001", "22"}));
    EXPECT_EQ(cell->valLabel->text(), QStringLiteral("22.00 \u00b0C"));
    EXPECT_FLOAT_EQ(float(pc->currentFValue()), 22);

    // An own sendEIS replaces the 9.001 that the type sends by default.
    auto own = make<TzarvoFreeControlCell>(node("tempcontrol", "1/5/24", "sendEIS=9.002", "1/6/24"));
    own->MinClick();
    EXPECT_EQ(controller.sends.last().eis, "9.002");
}

TEST_F(ValueCells, ATapRightAfterThePageMovedCounts)
{
    TzarvoPageComponent* pc = node("tempcontrol", "1/5/23", QString(), "1/6/23");
    pc->setCurrentFValue(20);
    auto cell = make<TzarvoFreeControlCell>(pc);
    // Time stands still unless advanced, so the mark set below is still recent at the tap however
    // slowly the test runs. The assertion after it makes sure the guard is really active, since
    // otherwise a counted tap would prove nothing.
    TManualClockScope clock;
    pk.scrollGuard.mark();
    ASSERT_TRUE(pk.scrollGuard.scrolledRecently());
    cell->PlusClick();
    EXPECT_EQ(controller.sends.size(), 1);
}

TEST_F(ValueCells, OldSetPointComingBackRightAfterATapIsIgnored)
{
    // Created before the cell, so that the tap and the status lines are timed by this clock.
    TManualClockScope clock;
    TzarvoPageComponent* pc = node("freecontrol", "1/5/21", QString(), "1/6/21");
    auto cell = make<TzarvoFreeControlCell>(pc);
    status(*cell, "1/5/21", "20");
    cell->PlusClick();
    EXPECT_FLOAT_EQ(cell->val, 21);
    // The bus may still repeat the set point from before the tap. 500 ms after the tap the old 20
    // is dropped and 21 stays; after 1500 ms in all the same 20 counts as a real change and is
    // shown and stored.
    clock.advance(500);
    status(*cell, "1/5/21", "20");
    EXPECT_FLOAT_EQ(cell->val, 21);
    EXPECT_EQ(cell->valLabel->text(), QStringLiteral("21.00"));
    clock.advance(1000);
    status(*cell, "1/5/21", "20");
    EXPECT_FLOAT_EQ(cell->val, 20);
    EXPECT_FLOAT_EQ(float(pc->currentFValue()), 20);
}

TEST_F(ValueCells, ActualValueAndShiftGroups)
{
    // The ct option names the group of the actual value, which is shown before the set point.
    // Units and decimals apply to both numbers. With shiftsend given, taps go to 1/6/26 and not to
    // the node's send group 1/6/25.
    auto cell = make<TzarvoFreeControlCell>(node("freecontrol", "1/5/25",
        QStringLiteral("ct=1/5/23,units=*s;*g;C,decimals=1,shiftsend=1/6/26,shiftread=1/5/26"), "1/6/25"));
    status(*cell, "1/5/25", "21");
    status(*cell, "1/5/23", "20.4");
    status(*cell, "1/5/26", "1.5");
    EXPECT_EQ(cell->valLabel->text(), QStringLiteral("20.4 \u00b0C / 21.0 \u00b0C"));
    // The shift received is the starting point: from 1.5 the plus sends 3, and the minus goes on
    // from that 3 to 2.
    cell->PlusClick();
    cell->MinClick();
    ASSERT_EQ(controller.sends.size(), 2);
    EXPECT_EQ(controller.sends[0], (TFakeController::Send {"1/6/26", "6.010", "3"}));
    EXPECT_EQ(controller.sends[1], (TFakeController::Send {"1/6/26", "6.010", "2"}));

    // One read per group, in a fixed order: set point, actual value, shift. The tag tells the
    // answers apart.
    cell->RefreshValues();
    ASSERT_EQ(controller.reads.size(), 3);
    EXPECT_EQ(controller.reads[1].group, "1/5/23");
    EXPECT_EQ(controller.reads[1].tag, 1);
    EXPECT_EQ(controller.reads[2].group, "1/5/26");
    EXPECT_EQ(controller.reads[2].tag, 2);

    // ct=0 means no actual value group, so the label shows the set point alone, without the slash.
    auto none = make<TzarvoFreeControlCell>(node("freecontrol", "1/5/30", QStringLiteral("ct=0")));
    status(*none, "1/5/30", "50");
    EXPECT_FALSE(none->hasActualValue());
    EXPECT_EQ(none->valLabel->text(), QStringLiteral("50.00"));
}

TEST_F(ValueCells, RawShiftOptionsStepWithoutLimit)
{
    // Group and step settings may be split over the two option texts: shiftsend is in the ordinary
    // options, type and step are in the raw ones. No shift has been received, so counting starts
    // at 0.
    auto cell = make<TzarvoFreeControlCell>(node("freecontrol", "1/5/27", QStringLiteral("shiftsend=1/6/28"),
        "1/6/27", QStringLiteral("shifteis=9.002,shiftstep=0.5")));
    for (int i = 0; i < 3; ++i)
        cell->PlusClick();
    QStringList sent;
    for (const auto& s : controller.sends) {
        EXPECT_EQ(s.group, "1/6/28");
        EXPECT_EQ(s.eis, "9.002");
        sent << s.value;
    }
    EXPECT_EQ(sent, (QStringList {"0.5", "1", "1.5"}));
}

TEST_F(ValueCells, TapsOnTheButtonsAndTheDisabledState)
{
    for (int design : {0, 1}) {
        pk.theme.setDesign(design, 1);
        // The controller is shared by both rounds; without this the second would also count the
        // sends of the first.
        controller.clear();
        // A group of each design's own: the value store keeps the last set point per group.
        auto cell = make<TzarvoFreeControlCell>(node(
            "freecontrol", QStringLiteral("1/5/8%1").arg(design), {}, QStringLiteral("1/6/8%1").arg(design)));
        cell->resize(400, cell->height());
        // Qt holds back resize events for a widget that is not shown, so the layout is run by hand
        // before the button positions are read.
        cell->doLayout(nullptr);
        // A finger-sized place on each button, inside the cell.
        for (auto* b : {cell->minButton.get(), cell->plusButton.get()}) {
            EXPECT_GE(b->width(), 44) << design;
            EXPECT_GE(b->height(), 44) << design;
            EXPECT_TRUE(cell->rect().contains(b->geometry())) << design;
        }
        // The clicks go to the cell and not to the button widgets, so the cell itself must work
        // out which button lies under the point. From 0, two plus taps and one minus give 1, 2, 1.
        QTest::mouseClick(cell.get(), Qt::LeftButton, {}, cell->plusButton->geometry().center());
        QTest::mouseClick(cell.get(), Qt::LeftButton, {}, cell->plusButton->geometry().center());
        QTest::mouseClick(cell.get(), Qt::LeftButton, {}, cell->minButton->geometry().center());
        QStringList sent;
        for (const auto& s : controller.sends)
            sent << s.value;
        EXPECT_EQ(sent, (QStringList {"1", "2", "1"})) << design;
        cell->setEnabled(false);
        // Called directly, past the mouse handling: the disabled state has to be checked in the
        // click method itself, and the count stays at 3.
        cell->PlusClick();
        EXPECT_EQ(controller.sends.size(), 3) << design;
    }
}

TEST_F(ValueCells, SetPointHeightsAndDesignOneActualValue)
{
    // The design is set before the cell is built because the height is fixed during construction.
    pk.theme.setDesign(1, 1);
    auto cell = make<TzarvoFreeControlCell>(node("freecontrol", "1/5/22", QStringLiteral("ct=1/5/23")));
    EXPECT_EQ(cell->height(), 120);
    cell->doLayout(nullptr);
    EXPECT_EQ(cell->height(), 120); // grown once only
    cell->updategrouping(); // the list page regroups its cells after building them
    EXPECT_EQ(cell->height(), 120);
    status(*cell, "1/5/22", "21");
    status(*cell, "1/5/23", "20.5");
    // Design one splits the two values over two labels: valLabel2 has the set point and valLabel
    // the actual value. In the classic design valLabel carries both.
    EXPECT_EQ(cell->valLabel2->text(), QStringLiteral("21.00"));
    EXPECT_EQ(cell->valLabel->text(), QStringLiteral("20.50"));
    EXPECT_FALSE(cell->valLabel->isHidden());
    EXPECT_EQ(cell->minButton->picture, QRect(25, 58, 50, 50));
    // Measured from the right edge of the 400 wide cell: 400 - 76 puts the picture at X 324, and
    // with its width of 50 it ends at 374.
    EXPECT_EQ(cell->plusButton->picture, QRect(400 - 76, 58, 50, 50));

    pk.theme.setDesign(0, 1);
    auto classic = make<TzarvoFreeControlCell>(node("freecontrol", "1/5/22"));
    EXPECT_EQ(classic->height(), 75);
}

// --- date and time ---

TEST(ClockRules, PatternsAndHeights)
{
    // The defaults show date and time with seconds in 24 hours. In the patterns mm is the month
    // and nn the minutes. The five blanks belong to the pair and go away when only one part is
    // shown.
    TClockFlags d;
    EXPECT_EQ(ClockFormatString(d), QStringLiteral("dd-mm-yyyy     hh:nn:ss"));
    TClockFlags us = d;
    us.Disp24h = false;
    us.DispSecs = false;
    us.DispDateUS = true;
    EXPECT_EQ(ClockFormatString(us), QStringLiteral("mm-dd-yyyy     h:nn ampm"));
    TClockFlags none = d;
    none.DispDate = none.DispTime = false;
    EXPECT_EQ(ClockFormatString(none), QString());
    TClockFlags timeOnly = d;
    timeOnly.DispDate = false;
    EXPECT_EQ(ClockFormatString(timeOnly), QStringLiteral("hh:nn:ss"));

    EXPECT_EQ(ClockCellHeight(false, 2, false, true, false), 50); // classic: not scaled
    EXPECT_EQ(ClockCellHeight(false, 2, true, false, false), 25);
    // The design one height of 80 at scale 1 grows with the scale: 80 * 1.5 gives 120.
    EXPECT_EQ(ClockCellHeight(true, 1.5, false, false, false), 120);
    EXPECT_EQ(ClockCellHeight(true, 1, true, true, false), 34);

    TTimeTexts dot;
    dot.separator = QStringLiteral(".");
    // The separator replaces the colon of the pattern, so hh:nn comes out as 18.05.
    EXPECT_EQ(FormatPhotoTime(1766599509, QStringLiteral("hh:nn"), dot), QStringLiteral("18.05"));
}

TEST_F(ValueCells, ClockShowsUnixSecondsInUtc)
{
    // Zero and negative seconds are valid times, not missing values: -86400 is one day before
    // 1970. 2147483648 is one more than a signed 32-bit number can hold, so the seconds must be
    // kept in a wider type. With date and time both off the label is empty.
    const struct {
        const char* options;
        const char* value;
        const char* text;
    } cases[] = {
        {"", "1766599509", "24-12-2025     18:05:09"},
        {"24h=0,secs=0,US=1", "1766599509", "12-24-2025     6:05 PM"},
        {"", "0", "01-01-1970     00:00:00"},
        {"", "-86400", "31-12-1969     00:00:00"},
        {"", "2147483648", "19-01-2038     03:14:08"},
        {"date=0,time=0", "1766599509", ""},
        {"time=0", "1766599509", "24-12-2025"},
    };
    for (const auto& c : cases) {
        auto cell = make<TzarvoClockCell>(node("time", "1/5/40", QString::fromLatin1(c.options)));
        status(*cell, "1/5/40", QString::fromLatin1(c.value));
        EXPECT_EQ(cell->rightLabel->text(), QString::fromLatin1(c.text)) << c.options << " " << c.value;
    }
}

TEST_F(ValueCells, ClockTicksOncePerSecondUntilItsEnd)
{
    // Declared before the cell so that the cell's timer is created on this clock and is gone
    // before the clock is.
    TManualClockScope clock;
    auto cell = make<TzarvoClockCell>(node("time", "1/5/46"));
    // The value kept from before counts as the first: the clock runs from its creation.
    ASSERT_NE(cell->ticktimer(), nullptr);
    status(*cell, "1/5/46", "2147483648");
    clock.advance(2000);
    EXPECT_EQ(cell->rightLabel->text(), QStringLiteral("19-01-2038     03:14:10"));
    // A new value restarts the count from itself, on the same timer.
    TzTimer* timer = cell->ticktimer();
    clock.advance(300);
    status(*cell, "1/5/46", "1766599509");
    EXPECT_EQ(cell->ticktimer(), timer);
    EXPECT_EQ(clock.clock().pendingTimers(), 1);
    // The new value is only 700 ms old, yet a second is added: the running timer keeps its beat,
    // and 300 + 700 ms complete the second begun before the value came. Restarting the timer would
    // delay this tick.
    clock.advance(700);
    EXPECT_EQ(cell->rightLabel->text(), QStringLiteral("24-12-2025     18:05:10"));
    // Deleting the cell must take its timer along, or a later tick would reach a cell that no
    // longer exists.
    cell.reset();
    EXPECT_EQ(clock.clock().pendingTimers(), 0);
}

TEST_F(ValueCells, ClockStandsStillWithoutTickAndWhileHidden)
{
    TManualClockScope clock;
    // A tick value that is not a number counts as off, like 0. Without the option the clock runs,
    // as the test before this one relies on.
    for (const char* opt : {"tick=0", "tick=yes"}) {
        auto cell = make<TzarvoClockCell>(node("time", "1/5/44", QString::fromLatin1(opt)));
        status(*cell, "1/5/44", "0");
        clock.advance(3000);
        EXPECT_EQ(cell->rightLabel->text(), QStringLiteral("01-01-1970     00:00:00")) << opt;
        EXPECT_EQ(cell->ticktimer(), nullptr) << opt;
    }
    // A hidden clock takes the value but neither shows it nor starts ticking.
    TzarvoClockCell hidden(pk.cells(), nullptr, node("time", "1/5/44"), false);
    hidden.hide();
    status(hidden, "1/5/44", "60");
    // The number is taken even while hidden, so that 60 can be shown later; the unreadable text
    // after it leaves it alone.
    EXPECT_EQ(hidden.ival, 60);
    EXPECT_EQ(hidden.ticktimer(), nullptr);
    EXPECT_EQ(hidden.rightLabel->text(), QString());
    status(hidden, "1/5/44", "not a number");
    EXPECT_EQ(hidden.ival, 60);
    hidden.show();
    // Once the cell is shown, even an unreadable status line redraws the label from the kept 60
    // seconds and starts the timer.
    status(hidden, "1/5/44", "not a number"); // changes nothing but the redraw
    EXPECT_EQ(hidden.rightLabel->text(), QStringLiteral("01-01-1970     00:01:00"));
    EXPECT_NE(hidden.ticktimer(), nullptr);
}

TEST_F(ValueCells, ClockHeightFromHalfheight)
{
    for (int design : {0, 1}) {
        pk.theme.setDesign(design, 1);
        auto low = make<TzarvoClockCell>(node("time", "1/5/45", QStringLiteral("halfheight=1")));
        // Only a number switches the low height on here; "yes" leaves the normal one. Low is half
        // of normal in both designs: 25 of 50 and 40 of 80.
        auto normal = make<TzarvoClockCell>(node("time", "1/5/45", QStringLiteral("halfheight=yes")));
        EXPECT_EQ(low->height(), design == 1 ? 40 : 25);
        EXPECT_EQ(normal->height(), design == 1 ? 80 : 50);
        low->updategrouping(); // regrouped by the list page: still low
        EXPECT_EQ(low->height(), design == 1 ? 40 : 25);
    }
}

// --- scrolling label and text cell ---

TEST(FlexLabelRules, EntitiesDecodeOnce)
{
    // The result of a decoding is not decoded again: "&amp;lt;" becomes "&lt;" and stops there,
    // where repeated replacing would end at "<". Names are case sensitive, and unknown ones stay
    // as written.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"&amp;lt;", "&lt;"},
        {"Tom &amp; Jerry", "Tom & Jerry"},
        {"&lt;b&gt;x&lt;/b&gt;", "<b>x</b>"},
        {"&quot;&apos;", "\"'"},
        {"&AMP; &unknown; &", "&AMP; &unknown; &"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlexLabelText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(FlexLabelRules, SlideBetweenTheEnds)
{
    EXPECT_EQ(FlexSlideFor(80, 100), std::nullopt);
    // The arguments are text width and label width. The text starts at X 5 and moves until its
    // right end meets the label's: 60 - 80 gives -20. That is 25 pixels in 5000 ms and the same
    // way back, so half way is 5 - 12.5, or -7.5.
    const auto s = FlexSlideFor(80, 60);
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->from, 5);
    EXPECT_DOUBLE_EQ(s->to, -20);
    EXPECT_DOUBLE_EQ(FlexSlideX(*s, 0), 5);
    EXPECT_DOUBLE_EQ(FlexSlideX(*s, 2500), -7.5); // half way, eased symmetrically
    EXPECT_DOUBLE_EQ(FlexSlideX(*s, 5000), -20);
    EXPECT_DOUBLE_EQ(FlexSlideX(*s, 7500), -7.5);
    EXPECT_DOUBLE_EQ(FlexSlideX(*s, 10000), 5);
    EXPECT_LT(FlexSlideX(*s, 500), 5 - 0.1 * 25 + 2); // eases in: slow at first
}

TEST(FlexLabel, FitsStandsStillLongerSlidesAndStops)
{
    const TzarvoTheme theme;
    QWidget host;
    // Owned by its parent, host, which deletes it.
    auto* l = new TzFlexLabel(theme, &host);
    l->FLabelx->setLabelFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    l->setText(QStringLiteral("A text of some length"));
    // Rounded up to whole pixels, so tw + 20 surely fits and tw - 20 surely does not, whatever
    // width the font gives.
    const int tw = int(std::ceil(l->textWidth()));
    // The host must be visible before the slide is checked, because the animation runs only while
    // the label can be seen.
    host.show();

    l->resize(tw + 20, 20);
    EXPECT_FALSE(l->sliding());
    EXPECT_EQ(l->FLabelx->x(), 0);
    l->centerIfFit = true;
    // centerIfFit is a plain field, so setting it changes nothing until the next layout. Centring
    // is done by alignment: the inner label takes the full width and stays at X 0.
    l->DoResize();
    EXPECT_EQ(l->FLabelx->width(), l->width());
    EXPECT_EQ(l->FLabelx->textAlign() & Qt::AlignHCenter, Qt::AlignHCenter);

    l->resize(tw - 20, 20);
    ASSERT_TRUE(l->sliding());
    EXPECT_EQ(l->animation()->state(), QAbstractAnimation::Running);
    // Jumps to the end of the way out without waiting. The tolerance of one pixel covers rounding,
    // since X is a whole number and the text width is not.
    l->animation()->setCurrentTime(TzFlexLabel::kSlideMs);
    EXPECT_NEAR(l->FLabelx->x(), -(l->textWidth() - l->width()), 1);
    l->animation()->setCurrentTime(0);
    EXPECT_EQ(l->FLabelx->x(), 5);

    // The same text at the same widths leaves the slide where it is.
    l->setText(QStringLiteral("A text of some length"));
    l->animation()->setCurrentTime(1234);
    l->setText(QStringLiteral("A text of some length"));
    // Texts are set again with each status line; restarting the slide each time would keep a long
    // text from ever reaching its end.
    EXPECT_EQ(l->animation()->currentTime(), 1234);

    // Nothing ticks for a label nobody sees.
    host.hide();
    // Hiding the host hides the label too. Paused and stopped are both accepted here; what counts
    // is that it runs again after show().
    EXPECT_NE(l->animation()->state(), QAbstractAnimation::Running);
    host.show();
    EXPECT_EQ(l->animation()->state(), QAbstractAnimation::Running);

    // Grown wide enough: still, back at X 0.
    l->centerIfFit = false;
    l->resize(tw + 50, 20);
    EXPECT_FALSE(l->sliding());
    EXPECT_EQ(l->animation()->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(l->FLabelx->x(), 0);
}

TEST(FlexCellRules, TextForAValue)
{
    // Stands in for the message a text cell shows when there is nothing to tell.
    const QString no = QStringLiteral("none");
    // With knx on, the value replaces [x], and an empty value leaves the description as it is.
    // With it off, the value is appended, and "0" gives the no-information text, as does an empty
    // value without a description. *comma* and *eqsign* stand for the two characters that separate
    // entries in an option text.
    const struct {
        const char* desc;
        bool knx;
        const char* value;
        const char* text;
    } cases[] = {
        {"Level[x]%", true, "42", "Level42%"},
        {"Level[x]%", true, "", "Level[x]%"},
        {"Washer: ", false, "ready", "Washer: ready"},
        {"Washer: ", false, "0", "none"},
        {"", false, "", "none"},
        {"", false, "abc", "abc"},
        {"A*comma* B*eqsign*[x]", true, "1", "A, B=1"},
        {"A*comma* B", false, "", "A, B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlexCellText(QString::fromLatin1(c.desc), c.knx, QString::fromLatin1(c.value), no),
            QString::fromLatin1(c.text))
            << c.desc << "|" << c.value;
}

TEST_F(ValueCells, TextCellFollowsItsGroup)
{
    auto cell
        = make<TzarvoFlexTextCell>(node("flextext", "1/5/50", QStringLiteral("desc=Level[x]%,kind=knx")));
    EXPECT_EQ(cell->FLabel->text(), QString()); // empty until the first value
    status(*cell, "1/5/50", "42");
    EXPECT_EQ(cell->FLabel->text(), QStringLiteral("Level42%"));
    status(*cell, "1/5/51", "43");
    EXPECT_EQ(cell->FLabel->text(), QStringLiteral("Level42%"));
    // The value goes through the same single decoding as the description, so one layer of the
    // entity comes off and "&lt;" is shown as text.
    status(*cell, "1/5/50", "&amp;lt;");
    EXPECT_EQ(cell->FLabel->text(), QStringLiteral("Level&lt;%"));

    // Without kind=knx the value is appended to the description, so a "0" here gives the
    // translated message in place of "Alarm: 0".
    auto plain = make<TzarvoFlexTextCell>(node("flextext", "1/5/54", QStringLiteral("desc=Alarm: ")));
    status(*plain, "1/5/54", "0");
    EXPECT_EQ(plain->FLabel->text(), pk.words.text(QStringLiteral("No information available")));
    EXPECT_TRUE(plain->leftLabel->isHidden());
}

} // namespace

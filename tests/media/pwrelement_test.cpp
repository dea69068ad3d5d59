// The energy consumer cell: the consumer JSON, the two lines and pictures it gives, the button,
// the commands and the half-hour poll.
#include "base/clock.h"
#include "media/pwrelementcell.h"
#include "model/pagecomponent.h"

#include "support/fakecontroller.h"
#include "support/testpagekit.h"
#include "webenergytestkit.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Folds one reply into a state the way a cell does over time: pass the earlier state as s to test
// what carries over, or leave it out to begin from a blank one. The json must parse as an object,
// since the result is dereferenced without a check.
TPWRConsumerState stateOf(const char* json, TPWRConsumerState s = {})
{
    ApplyPWRConsumer(s, *ParsePWRConsumer(QString::fromUtf8(json)));
    return s;
}

} // namespace

// Each row begins from a blank state, so a row shows what its own members give. Active wins over
// enabled: with both set and prio on, the look is still the active one, without a button.
TEST(PWRConsumerRules, LinesPicturesAndButtonByState)
{
    // Times are hours times 100 plus minutes: 905 is 9 and 05, shown as 09:05. A negative or
    // absent time drops the time from the line. The last two flags need enabled: the first is set
    // by allow_prio or prio, the second by prio, so a consumer that has priority keeps its button
    // even when allow_prio is false.
    const struct {
        const char* json;
        TPWRConsumerLook look;
    } cases[] = {
        {R"({"active":true,"finish_ot":905})", {"pwr_icon_active", "Turn off at  09:05", false, false}},
        {R"({"active":true,"finish_ot":-1})", {"pwr_icon_active", "Active", false, false}},
        {R"({"active":true})", {"pwr_icon_active", "Active", false, false}},
        {R"({"active":true,"enabled":true,"prio":true})", {"pwr_icon_active", "Active", false, false}},
        {R"({"enabled":true,"scheduled_ot":1730,"allow_prio":true})",
            {"pwr_icon_scheduled", "Scheduled for  17:30", true, false}},
        {R"({"enabled":true,"scheduled_ot":-5})", {"pwr_icon_scheduled", "", false, false}},
        {R"({"enabled":true,"prio":true,"allow_prio":false})", {"pwr_icon_scheduled", "", true, true}},
        {R"({"enabled":true,"allow_prio":false,"prio":false})", {"pwr_icon_scheduled", "", false, false}},
        {R"({"prio":true,"allow_prio":true})", {"", "", false, false}},
        {R"({"active":"yes","enabled":1,"finish_ot":"9:05"})", {"", "", false, false}}, // wrong types
    };
    const TzarvoLanguages words; // no table: the lines are their keys
    for (const auto& c : cases)
        EXPECT_EQ(PWRConsumerLook(words, stateOf(c.json)), c.look) << c.json;
}

TEST(PWRConsumerRules, AllowEnableKeepsItsLastValue)
{
    TPWRConsumerState s = stateOf(R"({"allow_enable":true,"enabled":true,"prio":true})");
    // Handing s back in is what makes this a follow-up reply. Without it the state would be blank
    // and allow_enable could not have survived.
    s = stateOf(R"({"enabled":false})", s);
    EXPECT_TRUE(s.allow_enable);
    EXPECT_FALSE(s.prio); // the others fall back to false
    // An explicit false still gets through; a reply that leaves the member out is what keeps the
    // old value.
    s = stateOf(R"({"allow_enable":false})", s);
    EXPECT_FALSE(s.allow_enable);
}

TEST(PWRConsumerRules, ParsingAndKinds)
{
    // Plain error text, an empty reply and an array all give no result, so a caller can tell a
    // failed reply from an object with few members.
    EXPECT_FALSE(ParsePWRConsumer(QStringLiteral("ERROR 500")));
    EXPECT_FALSE(ParsePWRConsumer(QString()));
    EXPECT_FALSE(ParsePWRConsumer(QStringLiteral("[{\"id\":1}]")));
    const auto t
        = ParsePWRConsumer(QStringLiteral(R"({"id":18446744073709,"name":"Dishwasher","subtype":3})"));
    // Has to stop the test here, because the next lines dereference t.
    ASSERT_TRUE(t);
    // The id is larger than 4294967295, so it would be cut if it passed through 32 bits anywhere.
    EXPECT_EQ(t->id, 18446744073709u);
    EXPECT_EQ(t->name, "Dishwasher");
    EXPECT_EQ(t->subtype, 3);
    // A member of the wrong type is dropped alone: the object still parses and just has no name.
    EXPECT_FALSE(ParsePWRConsumer(QStringLiteral(R"({"name":7})"))->name);
    EXPECT_EQ(PWRSubtypePicture(1), "pwr_icon_ocpp");
    EXPECT_EQ(PWRSubtypePicture(2), "pwr_icon_ocpp");
    EXPECT_EQ(PWRSubtypePicture(0), "pwr_icon_otheruser");
    EXPECT_EQ(PWRSubtypePicture(10), "pwr_icon_vacuum");
    // Subtypes on either side of 0 to 10 give no picture at all, not a default one.
    EXPECT_FALSE(PWRSubtypePicture(11));
    EXPECT_FALSE(PWRSubtypePicture(-1));
}

// The command number picks both member and value: 0 and 1 write enable, 2 and 3 write prio, and
// the odd ones write true.
TEST(PWRConsumerRules, CommandTexts)
{
    EXPECT_EQ(PWRCommand(123, 0), R"({"id":123,"enable":false})");
    EXPECT_EQ(PWRCommand(123, 1), R"({"id":123,"enable":true})");
    EXPECT_EQ(PWRCommand(123, 2), R"({"id":123,"prio":false})");
    EXPECT_EQ(PWRCommand(123, 3), R"({"id":123,"prio":true})");
    // The largest 64-bit id has to come out digit for digit. Written through a double it would be
    // rounded to 18446744073709551616.
    EXPECT_EQ(PWRCommand(18446744073709551615u, 1), R"({"id":18446744073709551615,"enable":true})");
    // Id 0 means no consumer, so there is no text to send; numbers outside 0 to 3 give none
    // either.
    EXPECT_FALSE(PWRCommand(0, 1));
    EXPECT_FALSE(PWRCommand(123, 4));
    EXPECT_FALSE(PWRCommand(123, -1));
}

TEST(PWRConsumerRules, PollGate)
{
    const double now = 45000.5;
    // The gate takes times in days, so a second is 1/86400 of one. The arguments are the last
    // poll, the present time and whether this is the first refresh.
    const double second = 1.0 / 86400;
    EXPECT_TRUE(PWRPollDue(now, now, true)); // the first refresh polls
    // Exactly 1800 s is not yet due; one second more is.
    EXPECT_FALSE(PWRPollDue(now - 1800 * second, now, false));
    EXPECT_TRUE(PWRPollDue(now - 1801 * second, now, false));
    EXPECT_TRUE(PWRPollDue(now + 7200 * second, now, false)); // a clock set back does not hold it
}

namespace {

// Member order matters: pk is built on door, and pictures and host on pk, so each must be declared
// after what it uses. Destruction then runs the other way round and nothing outlives its base.
class PWRElementCellTest : public ::testing::Test {
protected:
    // Time stands still unless a test advances it, which lets the half-hour poll be tested without
    // waiting.
    TManualClockScope clock;
    TFakeController door;
    TTestPageKit pk {door};
    webenergytest::SourcePictures pictures {pk.pictures};
    webenergytest::PageHost host {pk};

    TzarvoPWRElementCell* consumer(const QString& cached = QString())
    {
        // The last argument is the consumer id, the 123 that returns in the requests and commands.
        // The cached value has to be in the node before show(), because the cell takes its first
        // state from there.
        TzarvoPageComponent* node = host.addCell("pwrelement", "", "123");
        if (!cached.isEmpty())
            node->setCurrentSValue(cached);
        host.show();
        return host.cell<TzarvoPWRElementCell>(0);
    }
};

} // namespace

TEST_F(PWRElementCellTest, ShowsTheConsumerAndSendsItsCommands)
{
    TzarvoPWRElementCell* cell = consumer();
    ASSERT_TRUE(cell);
    // Showing the page has already sent the first poll. Clearing it leaves only the calls made by
    // the taps below.
    door.clear();
    cell->setValue("123", QString(),
        R"({"name":"Dishwasher","subtype":3,"enabled":true,"allow_enable":true,"scheduled_ot":1730,"allow_prio":true})",
        0);
    EXPECT_EQ(cell->topLabel->text(), "Dishwasher");
    EXPECT_EQ(cell->bottomLabel->text(), "Scheduled for  17:30");
    EXPECT_EQ(cell->typePicture, "pwr_icon_dishwasher");
    EXPECT_EQ(cell->statusPicture, "pwr_icon_scheduled");
    EXPECT_EQ(cell->currentButtonIcon, 1);
    EXPECT_FALSE(cell->buttonselected);

    cell->SelectCell(nullptr); // planning on: the tap switches it off
    cell->onButtonClick(); // priority off: the click asks for it
    // Comparing the whole list checks the order too, and that neither action sent anything extra.
    // The replied state has enabled true and no prio, hence enable false and prio true.
    EXPECT_EQ(door.calls,
        (QStringList {
            R"(execOnPWR 123 {"id":123,"enable":false})", R"(execOnPWR 123 {"id":123,"prio":true})"}));
    // The look changes with the reply, not with the click.
    EXPECT_FALSE(cell->buttonselected);
    // The id is accepted with the "cid" prefix as well. The reply has no allow_prio, yet prio
    // together with enabled is enough for a selected button.
    cell->setValue("cid123", QString(), R"({"enabled":true,"prio":true})", 0);
    EXPECT_TRUE(cell->buttonselected);
    EXPECT_EQ(cell->typePicture, "pwr_icon_dishwasher"); // no subtype: the picture stays
    EXPECT_EQ(cell->topLabel->text(), ""); // no name: the line is empty
}

TEST_F(PWRElementCellTest, ARunningConsumerOrADisabledCellIsNotSwitched)
{
    TzarvoPWRElementCell* cell = consumer();
    ASSERT_TRUE(cell);
    door.clear();
    // Both allow_enable and enabled are set, so active is the one thing that can stop the tap.
    cell->setValue("123", QString(), R"({"active":true,"allow_enable":true,"enabled":true})", 0);
    cell->SelectCell(nullptr);
    EXPECT_TRUE(door.calls.isEmpty());
    // Leaving out active makes it false again, so from here the tap is held back by the disabled
    // cell alone.
    cell->setValue("123", QString(), R"({"enabled":true})", 0); // allow_enable kept from before
    cell->setEnabled(false);
    cell->SelectCell(nullptr);
    EXPECT_TRUE(door.calls.isEmpty());
    cell->setEnabled(true);
    // The same tap now goes out, which shows that the silence before came from setEnabled(false)
    // and not from the state.
    cell->SelectCell(nullptr);
    EXPECT_EQ(door.calls, QStringList {R"(execOnPWR 123 {"id":123,"enable":false})"});
}

TEST_F(PWRElementCellTest, AnErrorReplyKeepsTheLastStateOnShow)
{
    const QString good = R"({"name":"Heat pump","subtype":9,"active":true,"finish_ot":1405})";
    TzarvoPWRElementCell* cell = consumer(good);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->topLabel->text(), "Heat pump"); // the cached state at creation
    EXPECT_EQ(cell->bottomLabel->text(), "Turn off at  14:05");
    cell->setValue("123", QString(), QStringLiteral("ERROR: busy"), 0);
    EXPECT_EQ(cell->topLabel->text(), "Heat pump");
    EXPECT_EQ(cell->bottomLabel->text(), "Turn off at  14:05");
    // The node must keep the good reply too: it is what a new cell starts from, and the error text
    // would leave that one empty.
    EXPECT_EQ(host.page->getSection(0)->getCell(0)->currentSValue(), good);
}

TEST_F(PWRElementCellTest, StatusLinesOfItsOwnIdOnly)
{
    TzarvoPWRElementCell* cell = consumer();
    ASSERT_TRUE(cell);
    // Near misses on each side: another number, a longer one, a foreign prefix and a shorter one.
    // A match by substring or by prefix would let some of them through.
    for (const char* id : {"124", "cid1234", "xcid123", "12"})
        cell->processStatusString(QString::fromLatin1(id), R"({"name":"other"})", "T");
    EXPECT_EQ(cell->topLabel->text(), "");
    cell->processStatusString("cid123", R"({"name":"Washer","subtype":4})", "T");
    EXPECT_EQ(cell->topLabel->text(), "Washer");
    cell->processStatusString("123", R"({"name":"Dryer","subtype":5})", "T");
    EXPECT_EQ(cell->typePicture, "pwr_icon_dryer");
}

TEST_F(PWRElementCellTest, PollsOncePerHalfHourWhileConnected)
{
    // Must be set before the page is shown, since showing it makes the first request.
    door.link = LinkState::Disconnected;
    TzarvoPWRElementCell* cell = consumer(); // the page's first refresh polls
    ASSERT_TRUE(cell);
    EXPECT_EQ(door.calls.count("getPWRjson 123"), 1);
    // The clock has not moved, so a request made without a connection does not start the half
    // hour.
    cell->RefreshValues(); // not connected: asked again at the next tick
    EXPECT_EQ(door.calls.count("getPWRjson 123"), 2);
    door.link = LinkState::Connected;
    // Sent at once as well, but now connected: the half hour counts from this request.
    cell->RefreshValues();
    EXPECT_EQ(door.calls.count("getPWRjson 123"), 3);
    for (int i = 0; i < 599; ++i) { // 3 s ticks for 1797 s
        clock.advance(3000);
        cell->RefreshValues();
    }
    EXPECT_EQ(door.calls.count("getPWRjson 123"), 3);
    // 1797 s and 6 s make 1803 s, past the 1800 s limit.
    clock.advance(6000);
    cell->RefreshValues();
    EXPECT_EQ(door.calls.count("getPWRjson 123"), 4);
}

TEST_F(PWRElementCellTest, WithoutPageNodeItNeitherPollsNorSendsUntilGivenAnId)
{
    // Without a node there is no id to ask for or to put in a command, so both calls below must
    // stay silent.
    TzarvoPWRElementCell cell(pk.cells(), nullptr, nullptr);
    EXPECT_FALSE(cell.DesignOne());
    cell.RefreshValues();
    cell.DoAction(1);
    EXPECT_TRUE(door.calls.isEmpty());
    // Set by hand, in place of the id a page node would bring. From here commands go out, but the
    // list below holds no getPWRjson request.
    cell.npcid = 55;
    cell.setValue("55", QString(), R"({"enabled":true,"allow_enable":true})", 0);
    cell.SelectCell(nullptr);
    cell.RefreshValues(); // window cells never poll
    EXPECT_EQ(door.calls, QStringList {R"(execOnPWR 55 {"id":55,"enable":false})"});
}

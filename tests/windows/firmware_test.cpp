/*
 * Drives the firmware update window against a fake controller, which records requests as text
 * while the tests emit the answers themselves. The first number of an answer names its step: 1
 * brings the installed version, 2 the available one, 3 the state of a running update; the tests
 * send negative numbers for failures. Step 2 is asked for after step 1 has answered, so the tests
 * emit them in that order. The manual clock moves when a test advances it, which makes the waits
 * between status reads exact.
 */
#include "base/clock.h"
#include "link/settings.h"
#include "model/theme.h"
#include "support/englishwords.h"
#include "support/fakecontroller.h"
#include "windows/firmwareform.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(FirmwareRules, VersionNumbersAsText)
{
    // Millions are the first part, thousands the second, the rest the third: 2003109 splits into
    // 2, 003 and 109, and leading zeros are dropped.
    EXPECT_EQ(FirmwareVersionText(2003109), QStringLiteral("2.3.109"));
    EXPECT_EQ(FirmwareVersionText(2003009), QStringLiteral("2.3.9"));
    EXPECT_EQ(FirmwareVersionText(0), QStringLiteral("0.0.0"));
}

TEST(FirmwareRules, ReplyValuesAndProgress)
{
    // The last argument matches the length of the key with its equals sign, 3 for SN= and 5 for
    // CFWV=. The XCFWV line must not count as CFWV, and the carriage return must not end up in the
    // value.
    const QString info = QStringLiteral("SN=AB12\r\nCFWV=2003109\nXCFWV=1\n");
    EXPECT_EQ(FirmwareReplyValues(info, "SN", 3), QStringList {"AB12"});
    EXPECT_EQ(FirmwareReplyValues(info, "CFWV", 5), QStringList {"2003109"});
    // One line is not searched.
    EXPECT_TRUE(FirmwareReplyValues(QStringLiteral("CFWV=2003109"), "CFWV", 5).isEmpty());
    // Zero and text that is no number both give 2, so the bar shows a little progress from the
    // start.
    EXPECT_EQ(FirmwareProgress("0"), 2);
    EXPECT_EQ(FirmwareProgress("abc"), 2);
    EXPECT_EQ(FirmwareProgress("57"), 57);
}

class FirmwareTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the clock and the door exist
    // for the form's whole life.
    TManualClockScope clock;
    TFakeController door;
    TzarvoSettings account;
    const TEnglishWords words;
    const TzarvoTheme theme;
    TFirmwareUpdateForm form {door, door, door, door, words, theme};

    void SetUp() override
    {
        account.SN = QStringLiteral("ab12");
        account.Username = QStringLiteral("anna");
        door.account = &account;
        form.show();
    }
    QString lines() const { return form.Label2->text() + " | " + form.Label3->text(); }
    // Counts the status reads, which carry a 1; the request with a 0 is the one that starts the
    // update.
    int statusReads() const { return int(door.calls.filter("getFirmwareUpdate 1").size()); }
};

TEST_F(FirmwareTest, NewerFirmwareIsOfferedWithBothVersions)
{
    EXPECT_EQ(door.calls, QStringList {"getFirmwareInfo"});
    EXPECT_EQ(form.Label2->text(), QStringLiteral("Checking for updates..."));
    emit door.firmwareEvents.firmwareResult(1, 200, QStringLiteral("SN=AB12\nCFWV=2003109\n"));
    // Differs only in case: taken, not saved.
    EXPECT_TRUE(door.calls.contains("setAccountSN AB12 0"));
    EXPECT_TRUE(door.calls.contains("getFirmwareUpdateAV ab12 anna"));
    emit door.firmwareEvents.firmwareResult(2, 200, QStringLiteral("OK\nFWVersion=2003110\n"));
    EXPECT_EQ(lines(), QStringLiteral("Current firmware version: 2.3.109 | New firmware available: 2.3.110"));
    EXPECT_FALSE(form.Button1->isHidden());
}

// Does without the fixture, whose SetUp shows the form before a test body could set the demo.
TEST(FirmwareInADemo, SaysADemoHasNoDeviceInsteadOfCheckingForEver)
{
    TManualClockScope clock;
    TFakeController door;
    door.demo = 2;
    const TEnglishWords words;
    const TzarvoTheme theme;
    TFirmwareUpdateForm form(door, door, door, door, words, theme);
    form.show();
    EXPECT_TRUE(door.calls.isEmpty());
    EXPECT_EQ(form.Label2->text(), QStringLiteral("A demo has no device to update."));
    EXPECT_TRUE(form.Button1->isHidden());
    EXPECT_FALSE(form.polling());
}

TEST_F(FirmwareTest, AvailabilityAnswers)
{
    struct Case {
        int status;
        const char* reply;
        const char* shown;
    };
    // An offered version equal to the installed one is no update, nor is a good reply without a
    // version line. A status other than 200 is a failure.
    const Case cases[] = {
        {200, "OK\nFWVersion=2003109\n", "Checking for updates successful | No new firmware available."},
        {200, "OK\nnothing\n", "Checking for updates successful | No new firmware available."},
        {500, "", "Checking for updates failed | Error during firmware update check."},
        // The web service could not be reached at all.
        {0, "", "Checking for updates failed | Error during firmware update check."},
    };
    for (const Case& c : cases) {
        form.FormShow();
        emit door.firmwareEvents.firmwareResult(1, 200, QStringLiteral("SN=ab12\nCFWV=2003109\n"));
        emit door.firmwareEvents.firmwareResult(2, c.status, QString::fromLatin1(c.reply));
        EXPECT_EQ(lines(), QString::fromLatin1(c.shown)) << c.reply;
        EXPECT_TRUE(form.Button1->isHidden());
    }
    emit door.firmwareEvents.firmwareResult(-1, 0, QString());
    EXPECT_EQ(form.Label2->text(), QStringLiteral("Checking for updates failed"));
}

TEST_F(FirmwareTest, StatusIsReadOnceASecondUntilDone)
{
    form.Button1Click();
    EXPECT_TRUE(door.calls.contains("getFirmwareUpdate 0"));
    emit door.firmwareEvents.firmwareResult(3, 200, QStringLiteral("x\nfw status 0\n"));
    EXPECT_EQ(form.ProgressBar1->value(), 2);
    EXPECT_EQ(lines(), QStringLiteral("Updating zarvo | One moment please..."));
    // The second is counted from the answer: nothing at 999 ms, the first read at 1000 ms.
    clock.advance(999);
    EXPECT_EQ(statusReads(), 0) << "never a read right after the answer";
    clock.advance(1);
    EXPECT_EQ(statusReads(), 1);
    emit door.firmwareEvents.firmwareResult(3, 200, QStringLiteral("x\nfw status 100\n"));
    EXPECT_EQ(lines(),
        QStringLiteral("Updating firmware finished | The device is rebooting, this might take a while."));
    clock.advance(10000);
    EXPECT_EQ(statusReads(), 1) << "no reads once the update is done";
    // The controller goes away to reboot.
    emit door.firmwareEvents.firmwareResult(-5, 0, QString());
    EXPECT_EQ(form.ProgressBar1->value(), 100);
}

TEST_F(FirmwareTest, AFailureBeforeProgressIsAnError)
{
    form.Button1Click();
    // The same sort of negative answer that is ignored after 100 percent counts as an error here,
    // as no progress has come in yet.
    emit door.firmwareEvents.firmwareResult(-4, 0, QString());
    EXPECT_EQ(lines(), QStringLiteral("Updating zarvo | Error during firmware update."));
    EXPECT_TRUE(form.ProgressBar1->isHidden());
}

TEST_F(FirmwareTest, ClosingStopsTheReads)
{
    form.Button1Click();
    emit door.firmwareEvents.firmwareResult(3, 200, QStringLiteral("x\nfw status 40\n"));
    EXPECT_TRUE(form.polling());
    form.Button2Click();
    EXPECT_FALSE(form.polling());
    EXPECT_TRUE(door.removedSenders.contains(&form));
    EXPECT_FALSE(door.firmwareEvents.listened(&TzarvoFirmwareResults::firmwareResult));
    // The last answer would have led to a read after one second, so five seconds show that its
    // timer is gone.
    clock.advance(5000);
    EXPECT_EQ(statusReads(), 0);
}

TEST_F(FirmwareTest, ReadsStopAfterTheBound)
{
    form.Button1Click();
    int answered = 0;
    // Each turn answers 50 percent and waits one period; the first period without a new read ends
    // the loop. The 5000 keeps the test finite should the reads go on.
    for (; answered < 5000; ++answered) {
        emit door.firmwareEvents.firmwareResult(3, 200, QStringLiteral("x\nfw status 50\n"));
        const int before = statusReads();
        clock.advance(kFirmwarePollMs);
        if (statusReads() == before)
            break;
    }
    EXPECT_LE(qint64(answered) * kFirmwarePollMs, kFirmwarePollLimitMs + kFirmwarePollMs);
    EXPECT_GT(answered, 10);
}

} // namespace

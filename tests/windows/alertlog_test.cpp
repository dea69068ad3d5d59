/*
 * Drives the alert log window through a fake controller. What the window asks for is recorded as
 * strings in door.calls, and a test answers by emitting the signals of door.results, so it decides
 * when and in which order replies come. The fixture has already opened the window once before a
 * test's body starts.
 */
#include "base/clock.h"
#include "link/settings.h"
#include "model/theme.h"
#include "support/englishwords.h"
#include "support/fakecontroller.h"
#include "windows/alertlogform.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A snapshot of 0 stands for an alert without a picture; the device 3 comes back as the second
// number of the getSnapShot call.
AlertLogItem* alert(const QString& message, int snapshot = 0)
{
    auto* a = new AlertLogItem;
    a->Message = message;
    a->When = QStringLiteral("12.03.2026 10:0%1").arg(snapshot);
    a->snapshot = snapshot;
    a->snapdevice = 3;
    return a;
}

QStringList rows(const TAlertLogForm& f)
{
    QStringList r;
    for (int i = 0; i < f.AlertsLV->count(); ++i)
        r << f.AlertsLV->item(i)->text();
    return r;
}

class AlertLogTest : public ::testing::Test {
protected:
    TFakeController door;
    TzarvoSettings account;
    const TEnglishWords words;
    const TzarvoTheme theme;
    // Declared last and so destroyed first, while the controller, words and theme it was built
    // with still exist.
    std::unique_ptr<TAlertLogForm> form;

    void SetUp() override
    {
        // Set before FormShow, which puts this time into its request.
        account.AlertSinceWhen = 1700000000;
        door.account = &account;
        form = std::make_unique<TAlertLogForm>(door, door, door, door, words, theme);
        form->FormShow();
    }
    void reply(std::initializer_list<AlertLogItem*> items)
    {
        AlertLogItemList l;
        for (AlertLogItem* a : items)
            l.emplace_back(a);
        emit door.results.alertsLoaded(l);
    }
};

TEST_F(AlertLogTest, OpeningAsksFromTheAccountsTimeAndShowsLoading)
{
    EXPECT_EQ(door.calls, QStringList {QStringLiteral("getAlertLog 1700000000")});
    EXPECT_EQ(rows(*form), QStringList {QStringLiteral("Loading...")});
    // Tapping the loading row does nothing.
    form->AlertsLVItemClick(form->AlertsLV->item(0));
    // The loading row has the index that Clear log has later, so a tap there must not store a
    // clear time.
    EXPECT_EQ(door.alertSinceWhen, 0);
}

TEST_F(AlertLogTest, RowsInTheReverseOrderOfTheReplyWithoutSorting)
{
    reply({alert("A"), alert("B"), alert("C")});
    // Clear log takes row 0 and the last item of the reply comes next: with three items, C is row
    // 1 and A is row 3.
    EXPECT_EQ(rows(*form), (QStringList {"Clear log", "C", "B", "A"}));
    // A new opening starts from loading again; a late reply still fills the list.
    form->FormShow();
    EXPECT_EQ(rows(*form), QStringList {QStringLiteral("Loading...")});
    reply({alert("D")});
    EXPECT_EQ(rows(*form), (QStringList {"Clear log", "D"}));
}

TEST_F(AlertLogTest, ClearLogKeepsOnlyItsRowAndStoresNowInUtcSeconds)
{
    // The 987 ms at the end are cut off in the stored time, which is 1'766'599'509 seconds.
    TManualClockScope clock(1'766'599'509'987);
    reply({alert("A"), alert("B")});
    form->AlertsLVItemClick(form->AlertsLV->item(0));
    EXPECT_EQ(rows(*form), QStringList {QStringLiteral("Clear log")});
    EXPECT_TRUE(form->alerts.empty());
    EXPECT_EQ(door.alertSinceWhen, 1'766'599'509);
}

TEST_F(AlertLogTest, SecondSnapshotTapBeforeTheFirstReplyShowsOnlyTheSecondPicture)
{
    reply({alert("plain"), alert("door", 11), alert("garden", 22)});
    // Rows: Clear log, garden, door, plain.
    form->AlertsLVItemClick(form->AlertsLV->item(3));
    EXPECT_TRUE(door.calls.filter("getSnapShot").isEmpty()) << "a row without a snapshot fetches nothing";
    // Row 2 is the door with snapshot 11 and row 1 the garden with 22; both are asked for before
    // either is answered.
    form->AlertsLVItemClick(form->AlertsLV->item(2));
    form->AlertsLVItemClick(form->AlertsLV->item(1));
    EXPECT_EQ(door.calls.filter("getSnapShot"), (QStringList {"getSnapShot 11 3 ", "getSnapShot 22 3 "}));
    EXPECT_FALSE(form->Panel1->isHidden());

    QImage first(4, 4, QImage::Format_RGB32), second(6, 6, QImage::Format_RGB32);
    first.fill(Qt::red);
    second.fill(Qt::blue);
    // Replies are told apart by snapshot number: 11 is no longer the one asked for last, so its
    // picture is not shown.
    emit door.results.snapShotLoaded(11, first);
    EXPECT_TRUE(form->shownSnapshot().isNull());
    EXPECT_TRUE(form->ImageLoading->isHidden());
    emit door.results.snapShotLoaded(22, second);
    EXPECT_EQ(form->shownSnapshot(), second);
    form->Image1Click();
    EXPECT_TRUE(form->Panel1->isHidden());
}

TEST_F(AlertLogTest, ASnapshotThatDoesNotComeIsToldInWords)
{
    TManualClockScope clock;
    reply({alert("door", 11), alert("garden", 22)});
    // isVisibleTo looks no higher than the panel, so the check does not depend on the window being
    // on screen.
    const auto shownMissing = [&] {
        return form->ImageMissing->isVisibleTo(form->Panel1) && !form->ImageMissing->text().isEmpty();
    };
    // A failed fetch answers without a picture.
    form->AlertsLVItemClick(form->AlertsLV->item(2));
    EXPECT_FALSE(shownMissing());
    // A null image is how a failed fetch is reported.
    emit door.results.snapShotLoaded(11, QImage());
    EXPECT_TRUE(shownMissing());
    EXPECT_TRUE(form->ImageLoading->isHidden());
    // No answer at all: said once the wait is over, and only for the snapshot asked for last.
    form->AlertsLVItemClick(form->AlertsLV->item(1));
    EXPECT_FALSE(shownMissing());
    // One millisecond short of the wait nothing is said yet; the next one ends it.
    clock.advance(TAlertLogForm::kSnapshotWaitMs - 1);
    EXPECT_FALSE(shownMissing());
    clock.advance(1);
    EXPECT_TRUE(shownMissing());
    // A picture that does come replaces the words.
    QImage picture(6, 6, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    emit door.results.snapShotLoaded(22, picture);
    EXPECT_FALSE(shownMissing());
    EXPECT_EQ(form->shownSnapshot(), picture);
}

TEST_F(AlertLogTest, ADemoSaysItKeepsNoLogInsteadOfLoadingForEver)
{
    // The opening in SetUp was not a demo and has already asked for the log; without clearing,
    // that call would be found below.
    door.calls.clear();
    door.demo = 1;
    form->FormShow();
    EXPECT_TRUE(door.calls.filter("getAlertLog").isEmpty());
    ASSERT_EQ(form->AlertsLV->count(), 1);
    EXPECT_EQ(form->AlertsLV->item(0)->text(), QStringLiteral("A demo keeps no alert log."));
    EXPECT_EQ(form->TitleLabel->text(), QStringLiteral("Alerts log"));
}

TEST_F(AlertLogTest, AFreedWindowLeavesTheResultSlots)
{
    form.reset();
    // The controller outlives the window here, so a listener left behind could still be called by
    // a later reply.
    EXPECT_FALSE(door.results.listened(&TzarvoFunctionResults::alertsLoaded));
    EXPECT_FALSE(door.results.listened(&TzarvoFunctionResults::snapShotLoaded));
}

TEST(AlertLogRules, ClearTimeIsUtcSecondsTruncated)
{
    // 999 ms are dropped, not rounded up to the next second.
    EXPECT_EQ(AlertClearTime(1'766'599'509'999), 1'766'599'509);
    EXPECT_EQ(AlertClearTime(0), 0);
}

} // namespace

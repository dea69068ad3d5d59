// The standard-schedule editor on its own: what it shows of a schedule and what it writes, and
// that it writes nothing while no schedule is open or its owner fills its controls.
#include "base/clock.h"
#include "base/languages.h"
#include "base/listitems.h"
#include "support/englishwords.h"
#include "windows/schedulerules.h"
#include "windows/schedulestandardeditor.h"

#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

class ScheduleStandardEditorTest : public ::testing::Test {
protected:
    const TEnglishWords words;
    TManualClockScope clock;
    QWidget host;
    TScheduleStandardEditor editor {words, &host};
    SchedulerListItem schedule;
    bool open = true;
    bool quiet = false;
    int changes = 0;

    void SetUp() override
    {
        editor.translate();
        editor.schedule = [this] { return open ? &schedule : nullptr; };
        editor.quiet = [this] { return quiet; };
        editor.changed = [this] { ++changes; };
        editor.addGroups({});
        host.show();
        schedule.hour = 7;
        schedule.minute = 30;
        schedule.wday = 0b0111110; // Monday to Friday
    }
};

TEST_F(ScheduleStandardEditorTest, ShowsAClockTimeOrASunOffset)
{
    editor.fill();
    EXPECT_EQ(editor.HourSB->value(), 7);
    EXPECT_EQ(editor.MinuteSB->value(), 30);
    EXPECT_TRUE(editor.HourSB->isVisible());
    EXPECT_FALSE(editor.DiffSB->isVisible());
    EXPECT_TRUE(editor.WDR[1]->isChecked());
    EXPECT_FALSE(editor.WDR[0]->isChecked());
    schedule.hour = kSunsetHour;
    schedule.minute = kSunOffsetBias - 30;
    editor.fill();
    EXPECT_FALSE(editor.HourSB->isVisible());
    EXPECT_TRUE(editor.DiffSB->isVisible());
    EXPECT_EQ(editor.offset(), -30);
    EXPECT_TRUE(editor.SpeedButtonR->isChecked());
    // Showing is no change.
    EXPECT_EQ(changes, 0);
}

TEST_F(ScheduleStandardEditorTest, ControlsWriteIntoTheOpenScheduleOnly)
{
    editor.fill();
    editor.HourSB->setValue(9);
    EXPECT_EQ(schedule.hour, 9);
    editor.WeekdayClick(0);
    EXPECT_EQ(schedule.wday & 1, 1);
    editor.TimeModeClick(1);
    EXPECT_EQ(schedule.hour, kSunriseHour);
    EXPECT_EQ(changes, 3);
    // While the owner fills its controls, or with no schedule open, nothing is written.
    quiet = true;
    editor.TimeModeClick(0);
    editor.HourSB->setValue(11);
    EXPECT_EQ(schedule.hour, 0) << "the mode itself is the user's";
    quiet = false;
    open = false;
    const int before = changes;
    editor.HourSB->setValue(12);
    editor.WeekdayClick(2);
    editor.TimeModeClick(2);
    EXPECT_EQ(changes, before);
    EXPECT_EQ(schedule.hour, 0);
}

} // namespace

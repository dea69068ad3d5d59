// The switching-time pop-up of the schedule editor on its own: which fields a time shows, and
// what the fields write back into the time.
#include "base/languages.h"
#include "base/listitems.h"
#include "support/englishwords.h"
#include "windows/scheduletimeeditor.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// Drives the pop-up's own widgets with hand-built times and compares both directions, from the
// time into the fields and from the fields into the time. The helper gives each test a schedule
// with two actions, and the fixture counts what the editor reports as a change or as accepted. The
// editor writes straight into the time object the test passed to edit(), so a test reads that
// object right after moving a field. The page is shown before each test, since isVisible() is
// false for a widget whose ancestors are hidden.
std::unique_ptr<SchedulerListItem> scheduleWithTwoActions(int stype)
{
    auto s = std::make_unique<SchedulerListItem>();
    s->stype = stype;
    for (const char* name : {"Light on", "Light off"}) {
        auto a = std::make_unique<SchedulerAction>();
        a->name = QString::fromLatin1(name);
        a->color = QStringLiteral("red");
        s->actions.push_back(std::move(a));
    }
    return s;
}

class ScheduleTimeEditorTest : public ::testing::Test {
protected:
    const TEnglishWords words;
    QWidget page;
    TScheduleTimeEditor editor {words, &page};
    int changes = 0, accepts = 0;

    void SetUp() override
    {
        editor.translate();
        editor.changed = [this] { ++changes; };
        editor.accepted = [this] { ++accepts; };
        page.resize(557, 775);
        page.show();
    }
    // Finds the label by its object name. A label that doesn't exist counts as not shown, so a
    // misspelt name fails only where the label is expected to be visible.
    bool shown(const char* labelName) const
    {
        const QLabel* l = page.findChild<QLabel*>(QLatin1String(labelName));
        return l && l->isVisible();
    }
};

TEST_F(ScheduleTimeEditorTest, TheFieldsShownFollowTheScheduleAndTheTime)
{
    struct Case {
        int stype;
        bool sunrise, sunset;
        bool weekday, clock, offset;
    };
    // Type 2 alone brings up the weekday, and either sun flag swaps the hour and minute for the
    // offset. The two choices are independent: type 2 with sunrise shows weekday and offset
    // together.
    for (const Case& c :
        {Case {1, false, false, false, true, false}, Case {2, false, false, true, true, false},
            Case {2, true, false, true, false, true}, Case {1, false, true, false, false, true}}) {
        SCOPED_TRACE(
            testing::Message() << "type " << c.stype << " sunrise " << c.sunrise << " sunset " << c.sunset);
        const auto s = scheduleWithTwoActions(c.stype);
        SchedulerTime t;
        // Actions and weekdays count from 1 in the time but from 0 in the boxes, so action 2 is
        // expected at index 1 and weekday 3 at index 2.
        t.action = 2;
        t.wday = 3;
        t.hour = 7;
        t.min = 45;
        t.sunrise = c.sunrise;
        t.sunset = c.sunset;
        t.diffmin = 30;
        editor.edit(&t, s.get());
        EXPECT_TRUE(editor.isShown());
        EXPECT_EQ(editor.ActionCB3->count(), 2);
        EXPECT_EQ(editor.ActionCB3->currentIndex(), 1);
        EXPECT_EQ(shown("WeekdayLabel"), c.weekday);
        EXPECT_EQ(editor.WeekdayCB->isVisible(), c.weekday);
        EXPECT_EQ(editor.HourSB2->isVisible(), c.clock);
        EXPECT_EQ(shown("Hour2Label"), c.clock);
        EXPECT_EQ(editor.DiffSB2->isVisible(), c.offset);
        EXPECT_EQ(editor.When2CB->currentIndex(), c.sunset ? 2 : c.sunrise ? 1 : 0);
        if (c.weekday)
            EXPECT_EQ(editor.WeekdayCB->currentIndex(), 2);
        if (c.clock) {
            EXPECT_EQ(editor.HourSB2->value(), 7);
            EXPECT_EQ(editor.MinuteSB2->value(), 45);
        } else {
            EXPECT_EQ(editor.DiffSB2->value(), 30);
        }
        // Showing a time is no change of it.
        EXPECT_EQ(changes, 0);
        // The time and the schedule end with this pass while the editor lives on, so it is closed
        // before they go.
        editor.hide();
        EXPECT_FALSE(editor.isShown());
    }
}

TEST_F(ScheduleTimeEditorTest, FieldsWriteIntoTheTimeAndOkIsReported)
{
    const auto s = scheduleWithTwoActions(2);
    SchedulerTime t;
    t.action = 1;
    t.wday = 1;
    t.hour = 6;
    editor.edit(&t, s.get());
    editor.HourSB2->setValue(21);
    editor.MinuteSB2->setValue(15);
    EXPECT_EQ(t.hour, 21);
    EXPECT_EQ(t.min, 15);
    EXPECT_EQ(changes, 2);
    // Qt emits activated only when the user picks an entry, not on setCurrentIndex(), so the test
    // emits it itself. Index 4 becomes weekday 5.
    emit editor.WeekdayCB->activated(4);
    EXPECT_EQ(t.wday, 5);
    emit editor.ActionCB3->activated(1);
    EXPECT_EQ(t.action, 2);
    // Sunset instead of a clock time: the offset takes over, stepped past 45 as the box steps.
    emit editor.When2CB->activated(2);
    EXPECT_TRUE(t.sunset);
    EXPECT_FALSE(t.sunrise);
    EXPECT_TRUE(editor.DiffSB2->isVisible());
    EXPECT_FALSE(editor.HourSB2->isVisible());
    editor.DiffSB2->setValue(30);
    // The 60 must arrive in the time and in the box alike; otherwise the user would see an offset
    // other than the stored one.
    editor.DiffSB2->setValue(45);
    EXPECT_EQ(t.diffmin, 60);
    EXPECT_EQ(editor.DiffSB2->value(), 60);
    editor.OKTimeButton->click();
    EXPECT_EQ(accepts, 1);
}

TEST_F(ScheduleTimeEditorTest, NothingToEditShowsNothing)
{
    const auto s = scheduleWithTwoActions(1);
    SchedulerTime t;
    // One missing pointer is enough to keep the pop-up closed, whichever of the two it is.
    editor.edit(nullptr, s.get());
    EXPECT_FALSE(editor.isShown());
    editor.edit(&t, nullptr);
    EXPECT_FALSE(editor.isShown());
    // A spin box moved while nothing is edited writes nowhere.
    editor.HourSB2->setValue(5);
    EXPECT_EQ(changes, 0);
}

} // namespace

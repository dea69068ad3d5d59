// The enable-condition panel of the schedule editor on its own: what each mode shows, and what
// its controls report.
#include "base/languages.h"
#include "base/listitems.h"
#include "support/englishwords.h"
#include "support/sceneitems.h"
#include "windows/scheduleenablepanel.h"
#include "windows/scheduleinputs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class ScheduleEnablePanelTest : public ::testing::Test {
protected:
    const TEnglishWords words;
    QWidget host;
    TScheduleEnablePanel panel {words, &host};
    SchedulerListItem schedule;
    QList<int> modes;
    QList<bool> inverts;
    int objectChanges = 0, dateEdits = 0;

    void SetUp() override
    {
        panel.translate();
        panel.modeChosen = [this](int m) { modes << m; };
        panel.inverted = [this](bool on) { inverts << on; };
        panel.changeObject = [this] { ++objectChanges; };
        panel.datesEdited = [this] { ++dateEdits; };
        host.show();
    }
};

TEST_F(ScheduleEnablePanelTest, EachModeShowsItsOwnControls)
{
    auto dimmer = item(13, QStringLiteral("Hall dimmer"), 1);
    // The schedule holds an object, the invert option and both dates at once, so what is shown
    // depends on the mode alone and not on missing data.
    schedule.sceneItemEnable = dimmer.get();
    schedule.enabledOptions = 1;
    schedule.fromdd = 20250301;
    schedule.todd = 20251031;
    struct Case {
        int mode;
        bool object, period;
    };
    for (const Case& c :
        {Case {0, false, false}, Case {1, false, false}, Case {2, true, false}, Case {3, false, true}}) {
        SCOPED_TRACE(c.mode);
        panel.show(c.mode, &schedule);
        EXPECT_EQ(panel.EnabledCB->currentIndex(), c.mode);
        EXPECT_EQ(panel.ObjectName->isVisible(), c.object);
        EXPECT_EQ(panel.ChangeObjectButton->isVisible(), c.object);
        EXPECT_EQ(panel.InvertCB->isVisible(), c.object);
        // The option is 1 throughout, yet the box is expected checked in mode 2 only, so the other
        // modes have to uncheck it.
        EXPECT_EQ(panel.InvertCB->isChecked(), c.object);
        EXPECT_EQ(panel.period->isVisible(), c.period);
    }
    panel.show(2, &schedule);
    EXPECT_EQ(panel.ObjectName->text(), "Hall dimmer");
    panel.show(3, &schedule);
    // Dates are stored as year, month and day in one number: 20250301 reads as day 1, month 3,
    // without leading zeros.
    EXPECT_EQ(panel.FromDD->text(), "1-3-2025");
    EXPECT_EQ(panel.ToDD->text(), "31-10-2025");
    // Without an object chosen yet the panel asks for one; showing reports nothing.
    schedule.sceneItemEnable = nullptr;
    panel.show(2, &schedule);
    EXPECT_EQ(panel.ObjectName->text(), "Select action");
    // Seven show() calls have set the mode box from code by now; none may come back as a choice of
    // the user.
    EXPECT_TRUE(modes.isEmpty());
    EXPECT_EQ(dateEdits, 0);
}

TEST_F(ScheduleEnablePanelTest, ControlsReportWhatTheUserDid)
{
    panel.show(2, &schedule);
    // activated() is Qt's signal for a choice by the user. Setting the index from code would not
    // send it, so the test does.
    emit panel.EnabledCB->activated(3);
    // This schedule has no invert option set, so the box starts unchecked and one click reports
    // true.
    panel.InvertCB->click();
    panel.ChangeObjectButton->click();
    EXPECT_EQ(modes, QList<int> {3});
    EXPECT_EQ(inverts, QList<bool> {true});
    EXPECT_EQ(objectChanges, 1);
}

} // namespace

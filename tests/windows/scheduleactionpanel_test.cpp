// The action panel of the schedule editor on its own: each kind of object shows its one value
// control, and that control writes into the fields the owner names.
#include "base/languages.h"
#include "base/listitems.h"
#include "model/theme.h"
#include "pages/cellpopups.h"
#include "support/englishwords.h"
#include "support/fakecontroller.h"
#include "support/fakedialogs.h"
#include "support/sceneitems.h"
#include "windows/scheduleactionpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ScheduleActionPanelTest : public ::testing::Test {
protected:
    const TEnglishWords words;
    TFakeController door;
    TFakeDialogs dialogs;
    const TzarvoTheme theme;
    TCellPopups popups {{dialogs, door, theme}};
    QWidget host;
    TScheduleActionPanel panel {popups, words, &host, false};
    SchedulerListItem schedule;
    bool hasTarget = true;
    bool quiet = false;
    int changes = 0, objectChanges = 0;

    void SetUp() override
    {
        // The panel asks for its fields through this callback and gets an optional: empty means
        // there is nothing to show or write. FieldsOf ties them to the schedule, so a test can
        // read there what a control wrote.
        panel.target = [this]() -> std::optional<TActionFields> {
            if (!hasTarget)
                return std::nullopt;
            return FieldsOf(schedule);
        };
        panel.quiet = [this] { return quiet; };
        panel.changed = [this] { ++changes; };
        panel.changeObject = [this] { ++objectChanges; };
        host.show();
    }
    // Puts the object and its id into the schedule together and lets the panel redraw from it; a
    // null object gives component 0.
    void show(SceneListItem* object)
    {
        schedule.sceneItem = object;
        schedule.componentID = object ? object->id : 0;
        panel.refresh();
    }
};

TEST_F(ScheduleActionPanelTest, EachObjectShowsOneValueControlThatWritesItsField)
{
    auto light = item(12, QStringLiteral("Hall light"), 0);
    show(light.get());
    EXPECT_EQ(panel.ActionName->text(), "Hall light");
    EXPECT_TRUE(panel.ActionSwitch->isVisible());
    EXPECT_FALSE(panel.ActionSlider->isVisible());
    // The value starts at 0, so one click makes it 1 and the caption follows.
    panel.ActionSwitch->click();
    EXPECT_EQ(schedule.ivalue, 1);
    EXPECT_EQ(panel.ActionSwitch->text(), "on");

    auto text = item(0, QStringLiteral("Say"), 4, true);
    schedule.commandval.clear();
    show(text.get());
    EXPECT_TRUE(panel.ActionEdit->isVisible());
    EXPECT_FALSE(panel.ActionSwitch->isVisible());
    // Keys arrive one by one and the field is written after each, so five letters give five
    // changes.
    QTest::keyClicks(panel.ActionEdit, "hello");
    EXPECT_EQ(schedule.commandval, "hello");

    auto mode = item(0, QStringLiteral("Mode"), 5, true);
    // The choices come as one comma-separated text. Index 1 is "comfort", and the text itself is
    // stored, not the index.
    mode->svalcvs = QStringLiteral("eco,comfort");
    show(mode.get());
    EXPECT_TRUE(panel.ActionCB->isVisible());
    // Setting the index from code does not make Qt send activated(), which stands for a user's
    // choice, so the test sends it by hand.
    panel.ActionCB->setCurrentIndex(1);
    emit panel.ActionCB->activated(1);
    EXPECT_EQ(schedule.commandval, "comfort");

    auto setpoint = item(16, QStringLiteral("Set point"), 32);
    show(setpoint.get());
    EXPECT_TRUE(panel.ActionSB->isVisible());
    panel.ActionSB->setValue(21.5);
    EXPECT_DOUBLE_EQ(schedule.fvalue, 21.5);

    auto dimmer = item(13, QStringLiteral("Table lamp"), 1);
    // The switch left ivalue at 1, so this refresh loads 1 into the slider; were that counted as a
    // write, the total below would be too high.
    show(dimmer.get());
    EXPECT_TRUE(panel.ActionSlider->isVisible());
    panel.ActionSlider->setValue(40);
    EXPECT_EQ(schedule.ivalue, 40);
    EXPECT_EQ(panel.ActionSliderValue->text(), "40");
    // One change for each write: a switch, five typed letters, a choice, a number and the slider.
    EXPECT_EQ(changes, 9);

    panel.ChangeActionButton->click();
    EXPECT_EQ(objectChanges, 1);
}

TEST_F(ScheduleActionPanelTest, ShowingAValueOrAQuietOwnerWritesNothing)
{
    schedule.ivalue = 1;
    auto dimmer = item(13, QStringLiteral("Table lamp"), 1);
    show(dimmer.get());
    schedule.ivalue = 70;
    // The slider goes from 1 to 70 here, and Qt reports that as a value change like any other; the
    // panel has to tell it from a user's move.
    panel.refresh();
    EXPECT_EQ(panel.ActionSlider->value(), 70);
    EXPECT_EQ(changes, 0);
    quiet = true;
    // The slider goes to 20 but the field stays at 70: quiet can be switched on after the panel is
    // drawn and still holds back the write.
    panel.ActionSlider->setValue(20);
    EXPECT_EQ(schedule.ivalue, 70);
    EXPECT_EQ(changes, 0);
    // Without fields the panel clears its texts and a control writes nowhere.
    quiet = false;
    hasTarget = false;
    panel.refresh();
    EXPECT_TRUE(panel.ActionName->text().isEmpty());
    // From 20 to 30 is a real move, so the control does signal; the write stops because target
    // returns nothing.
    panel.ActionSlider->setValue(30);
    EXPECT_EQ(changes, 0);
}

} // namespace

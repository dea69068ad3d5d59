// The action pop-up of the schedule editor on its own: what it shows of an action, and what its
// colour buttons, name and buttons do.
#include "base/languages.h"
#include "base/listitems.h"
#include "model/theme.h"
#include "pages/cellpopups.h"
#include "support/englishwords.h"
#include "support/fakecontroller.h"
#include "support/fakedialogs.h"
#include "windows/scheduleactioneditor.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The editor works with the pop-ups, words and page it is given, so these members stand before it:
// C++ builds members in declaration order and destroys them in reverse.
class ScheduleActionEditorTest : public ::testing::Test {
protected:
    const TEnglishWords words;
    TFakeController door;
    TFakeDialogs dialogs;
    const TzarvoTheme theme;
    TCellPopups popups {{dialogs, door, theme}};
    QWidget page;
    TScheduleActionEditor editor {popups, words, &page};
    SchedulerAction action;
    int changes = 0, accepts = 0, deletes = 0;

    void SetUp() override
    {
        editor.translate();
        editor.changed = [this] { ++changes; };
        editor.accepted = [this] { ++accepts; };
        editor.deleted = [this] { ++deletes; };
        page.show();
        action.name = QStringLiteral("Light on");
        action.color = QStringLiteral("blue");
    }
    // Collects every checked button rather than the first, so a test sees when two colours are
    // checked or none.
    QStringList checkedColours() const
    {
        QStringList names;
        for (QPushButton* b : editor.colourButtons)
            if (b->isChecked())
                names << b->objectName();
        return names;
    }
};

TEST_F(ScheduleActionEditorTest, ShowsTheActionAndOffersDeleteOrCancel)
{
    // The second round reuses the same editor, whose button still says "Delete" from the first, so
    // the caption has to be set anew on each edit.
    for (const bool isNew : {false, true}) {
        editor.edit(&action, isNew);
        EXPECT_TRUE(editor.isShown());
        EXPECT_EQ(editor.name(), "Light on");
        EXPECT_EQ(checkedColours(), QStringList {"Colour_blue"});
        EXPECT_EQ(editor.ActionEditDeleteButton->text(), isNew ? "Cancel" : "Delete");
        editor.hide();
        EXPECT_FALSE(editor.isShown());
    }
    // Filling the name and checking the blue button is the editor's own work, so two rounds of
    // showing count no change.
    EXPECT_EQ(changes, 0);
}

TEST_F(ScheduleActionEditorTest, AColourIsWrittenIntoTheActionAndTheButtonsReport)
{
    editor.edit(&action, false);
    // Button 3 is the green one, the same place green has in the order of new action colours: red,
    // blue, yellow, green.
    editor.colourButtons[3]->click();
    EXPECT_EQ(action.color, "green");
    EXPECT_EQ(checkedColours(), QStringList {"Colour_green"});
    EXPECT_EQ(changes, 1);
    // An object's name names only an action that has none.
    editor.nameAfter(QStringLiteral("Hall light"));
    EXPECT_EQ(editor.name(), "Light on");
    editor.ActionNameEdit->clear();
    editor.nameAfter(QStringLiteral("Hall light"));
    EXPECT_EQ(editor.name(), "Hall light");
    editor.OKActionButton->click();
    editor.ActionEditDeleteButton->click();
    EXPECT_EQ(accepts, 1);
    EXPECT_EQ(deletes, 1);
    // Once hidden, a colour button changes no action.
    editor.hide();
    // Qt lets click() work on a hidden button, so it is the editor that must let go of the action.
    editor.colourButtons[0]->click();
    EXPECT_EQ(action.color, "green");
    EXPECT_EQ(changes, 1);
}

} // namespace

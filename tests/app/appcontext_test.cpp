#include "app/appcontext.h"

#include "app/functionwindows.h"
#include "base/modulestate.h"
#include "cells/jalzpopup.h"
#include "controller/mivo.h"
#include "pages/scrollboxfix.h"
#include "support/fakedialogs.h"
#include "support/programwindow.h"
#include "support/testmivo.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The program as it is made, with doubles of the dialogs and the desktop handed to its root.
class AppContextTest : public ::testing::Test {
protected:
    TFakeDialogs dialogs;
    TFakeDialogs desktop;
    std::unique_ptr<TAppContext> program;

    void SetUp() override
    {
        QFile::remove(TMivo::settingsFilePath());
        program = std::make_unique<TAppContext>(ProgramOptions(
            QSize(1280, 900), [](QObject*) { return std::unique_ptr<TzarvoConnectorBase>(); }, {}, &desktop,
            &dialogs));
    }
    void TearDown() override { program.reset(); }
};

TEST_F(AppContextTest, EveryPartGetsTheServicesTheRootWasHanded)
{
    EXPECT_EQ(&program->dialogs(), &dialogs);
    EXPECT_EQ(&program->desktop(), &desktop);
    EXPECT_EQ(&program->controller(), program->mainWindow().controller());
    // The controller object warns and raises the window through them.
    program->controller().ResetWarnings();
    program->controller().justActive = false;
    EXPECT_TRUE(program->controller().WarningNR(TWarningNr::NotAuthorized, true));
    EXPECT_EQ(dialogs.count(TFakeDialogs::Kind::OK), 1);
    EXPECT_EQ(desktop.bringsToFront, 1);
    EXPECT_EQ(dialogs.bringsToFront, 0);
    // The cells' pop-ups show in their sub-windows.
    TJalzPopupForm& blinds = program->mainWindow().cellPopups().get<TJalzPopupForm>();
    blinds.openFor(nullptr, QStringLiteral("Blind"), 1, 0);
    ASSERT_EQ(dialogs.shownWindows.size(), 1);
    EXPECT_EQ(dialogs.shownWindows.front(), static_cast<QWidget*>(blinds.ScrollBoxFix1));
    // The function windows are made and the main window hosts their boxes.
    for (const FunctionWindow w : kFunctionWindowOrder)
        EXPECT_NE(program->functionWindows().window(w), nullptr) << functionWindowName(w);
}

TEST_F(AppContextTest, TheEndShutsDownOnceAndSavesTheSettings)
{
    EXPECT_FALSE(QFile::exists(TMivo::settingsFilePath()));
    program->shutdown();
    EXPECT_TRUE(program->mainWindow().shutdownDone());
    EXPECT_TRUE(QFile::exists(TMivo::settingsFilePath()));
    QFile::remove(TMivo::settingsFilePath());
    // Going away after an explicit shut-down runs none again.
    program.reset();
    EXPECT_FALSE(QFile::exists(TMivo::settingsFilePath()));
}

} // namespace

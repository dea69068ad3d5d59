// Every state of the settings window in both designs, light and dark: each text fits its
// control, and each state is written to build/settings-shots/ for a person to look at.
#include "base/clock.h"
#include "base/languages.h"
#include "base/modulestate.h"
#include "pages/design.h"
#include "pages/scrollboxfix.h"
#include "support/englishwords.h"
#include "support/fakecontroller.h"
#include "support/fakedialogs.h"
#include "support/textfit.h"
#include "windows/pinsetup.h"
#include "windows/settingsform.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The path starts from the program's own folder, so the pictures land in the same place whatever
// the working directory is. mkpath also creates missing parents and accepts a folder that already
// exists. A QCoreApplication must exist before the call.
QString settingsShotFolder()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../settings-shots");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

TEST(SettingsWindowLooks, EveryStateInEveryLookFits)
{
    // Time moves only through the advance calls below, so a slow machine cannot change which state
    // is pictured.
    TManualClockScope clock;
    TFakeController door;
    TFakeDialogs dialogs;
    const TEnglishWords words;
    TzarvoTheme theme;
    TzarvoDesign design(theme);
    TzarvoAccountRecord home;
    home.Accountname = "Home";
    home.Username = "anna";
    home.Password = "secret1";
    home.LocalHost = "192.168.1.20";
    home.LocalPort = 2200;
    home.RemoteHost = "home.example";
    home.profiles = {{1, "Ground floor"}, {2, QStringLiteral("\u2630 All floors")}, {3, "Garden"}};
    home.Profile = 2;
    TzarvoAccountRecord office = home;
    office.Accountname = "Office";
    // Has neither a name nor profiles, so its row needs the fallback caption and its profile list
    // is empty.
    TzarvoAccountRecord unnamed;
    unnamed.Username = "guest";
    unnamed.LocalHost = "10.0.0.5";
    door.records = {home, office, unnamed};
    door.options.Lang = words.currentCode();
    door.options.DeviceName = "Kitchen panel";
    door.options.autosnap = true;
    const QString folder = settingsShotFolder();

    struct Look {
        const char* name;
        int design, scheme;
    };
    const Look looks[] = {{"classic-light", 0, 1}, {"classic-dark", 0, 4}, {"design1-light", 1, 1},
        {"design1-dark", 1, 4}, {"design1-dark5", 1, 5}, {"design1-dark6", 1, 6}};
    for (const Look& look : looks) {
        // The look is set before the form is built, and each look gets a new form, so no state
        // carries over from the previous one.
        design.setDesign(look.design, look.scheme, false, nullptr);
        TsettingsForm form(door, door, door, dialogs, words, theme);
        form.FormShow();
        QWidget* box = form.ScrollBox;
        box->resize(627, 689);
        box->show();
        // Pending events run first so that the picture shows the finished state. The text check
        // has to follow the grab, which does the layout it measures. A clipped text does not stop
        // the run, so the picture is still saved and shows the fault.
        const auto shot = [&](const char* state) {
            QCoreApplication::processEvents();
            // Grabbing lays everything out first.
            const QPixmap picture = box->grab();
            EXPECT_EQ(ClippedTexts(box).join(" | ").toStdString(), "") << look.name << " " << state;
            picture.save(folder + QStringLiteral("/%1-%2.png").arg(look.name, state));
        };
        shot("accounts");
        form.ApplyButtonClick();
        shot("checking");
        // The replies are emitted by hand, one for each tag: the local host refuses the
        // credentials and the remote one gives no status. Both are needed before the check is
        // over.
        emit door.accountEvents.accountCheckResult(401, kLocalCheckTag, QString());
        emit door.accountEvents.accountCheckResult(0, kRemoteCheckTag, QString());
        shot("check-failed");
        clock.advance(5000);
        form.ApplyButtonClick();
        emit door.accountEvents.accountCheckResult(200, kLocalCheckTag, QString());
        emit door.accountEvents.accountCheckResult(200, kRemoteCheckTag, QString());
        shot("check-ok");
        clock.advance(5000);
        // Rows count from 0, so this is the unnamed account.
        form.settingsLV->setCurrentRow(2);
        shot("unnamed-no-profiles");
        form.PINButtonClick();
        form.pinPanel->PINEdit->setText("1234");
        form.pinPanel->SceneCB->setChecked(true);
        shot("pin-setup");
        // The first OK does not finish the PIN but opens a popup to repeat it. The popup is
        // pictured on its own because shot grabs only the scroll box.
        form.pinPanel->PINPopupOKButtonClick();
        ASSERT_TRUE(form.pinPanel->popup());
        QCoreApplication::processEvents();
        const QPixmap repeat = form.pinPanel->popup()->grab();
        EXPECT_EQ(ClippedTexts(form.pinPanel->popup()).join(" | ").toStdString(), "")
            << look.name << " pin-repeat";
        repeat.save(folder + QStringLiteral("/%1-pin-repeat.png").arg(look.name));
        // Closes the popup before the form it belongs to, which is destroyed at the end of this
        // round.
        form.pinPanel->PINPopupCancelButtonClick();
        form.CancelButtonClick();
    }
    design.setDesign(1, 1, false, nullptr);
}

// Every function window in each of the eight languages, in the states a user meets, drawn at its
// own size: no text is wider than the control that shows it. Drawings of the failures go to
// build/textfit/ for a person to look at.
#include "base/clock.h"
#include "base/languages.h"
#include "base/modulestate.h"
#include "pages/design.h"
#include "pages/scrollboxfix.h"
#include "support/fakecontroller.h"
#include "support/fakedialogs.h"
#include "support/scenewindowstates.h"
#include "support/schedulewindowstates.h"
#include "support/smallwindowstates.h"
#include "support/testpagekit.h"
#include "support/textfit.h"
#include "windows/pinsetup.h"
#include "windows/settingsform.h"

#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

const char* const kLanguages[] = {"en", "de", "fr", "nl", "it", "es", "sv", "ru"};

QString textFitShotFolder()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../textfit");
    QDir().mkpath(dir);
    return dir;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

class TextFit : public ::testing::TestWithParam<const char*> {
protected:
    TManualClockScope clock;
    TFakeController door;
    TFakeDialogs dialogs;
    // The language under test, loaded before any window is made.
    TzarvoLanguages words;
    TTestCellKit cells {door, dialogs, words};
    QStringList failures;

    void SetUp() override
    {
        ASSERT_TRUE(words.load(QString::fromLatin1(GetParam())));
        cells.design.setDesign(1, 1, false, nullptr);
    }
    // Looks at a window as it is drawn now; a window that does not fit is kept as a picture.
    void look(QWidget* w, const QString& state)
    {
        w->show();
        w->window()->show();
        settle();
        const QPixmap picture = w->grab();
        const QStringList cut = ClippedTexts(w);
        if (cut.isEmpty())
            return;
        failures << state + QStringLiteral(": ") + cut.join(QStringLiteral(" | "));
        picture.save(
            textFitShotFolder() + QStringLiteral("/%1-%2.png").arg(QLatin1String(GetParam()), state));
    }
    void lookAll(const std::vector<std::pair<QString, std::function<QWidget*()>>>& states)
    {
        for (const auto& [name, make] : states) {
            std::unique_ptr<QWidget> w(make());
            look(w.get(), name);
        }
    }
};

TEST_P(TextFit, SceneAndScheduleEditors)
{
    lookAll(SceneWindowStates(WindowServicesOf(door, dialogs, cells.kit, cells.design)));
    lookAll(ScheduleWindowStates(WindowServicesOf(door, dialogs, cells.kit, cells.design)));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n")).toStdString();
}

TEST_P(TextFit, SmallWindows)
{
    // The energy manager's page needs the browser engine; its buttons are checked with the rest.
    lookAll(SmallWindowStates(WindowServicesOf(door, dialogs, cells.kit, cells.design)));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n")).toStdString();
}

TEST_P(TextFit, SettingsWindow)
{
    TzarvoAccountRecord home;
    home.Accountname = "Home";
    home.Username = "anna";
    home.Password = "secret1";
    home.LocalHost = "192.168.1.20";
    home.RemoteHost = "home.example";
    home.profiles = {{1, "Ground floor"}, {2, "Garden"}};
    home.Profile = 2;
    door.records = {home};
    door.options.Lang = QString::fromLatin1(GetParam());
    TsettingsForm form(door, door, door, dialogs, words, cells.theme);
    form.FormShow();
    form.ScrollBox->resize(627, 689);
    look(form.ScrollBox, QStringLiteral("settings"));
    form.ApplyButtonClick();
    emit door.accountEvents.accountCheckResult(401, kLocalCheckTag, QString());
    emit door.accountEvents.accountCheckResult(0, kRemoteCheckTag, QString());
    look(form.ScrollBox, QStringLiteral("settings-check-failed"));
    clock.advance(5000);
    form.PINButtonClick();
    look(form.ScrollBox, QStringLiteral("settings-pin"));
    form.pinPanel->PINPopupCancelButtonClick();
    form.CancelButtonClick();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFit, ::testing::ValuesIn(kLanguages),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace

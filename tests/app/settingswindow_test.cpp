// The settings window in the program: the real main window and controller object, checks
// against the loopback test controller, account files on disk, and a new user's first run.
#include "app/appcontext.h"
#include "app/functionwindows.h"
#include "app/mainform.h"
#include "app/settingswindow.h"
#include "base/folders.h"
#include "base/languages.h"
#include "base/log.h"
#include "base/modulestate.h"
#include "cells/cellclasses.h"
#include "cells/emptystartcell.h"
#include "controller/accountcaches.h"
#include "controller/mivo.h"
#include "link/connectorsocket.h"
#include "link/linkconfig.h"
#include "link/linkservices.h"
#include "link/settings.h"
#include "pages/pageframework.h"
#include "pages/scrollboxfix.h"
#include "pages/zlabel.h"
#include "pages/zzbutton.h"
#include "support/codeprinters.h"
#include "support/testcontroller.h"
#include "support/testmivo.h"
#include "support/testutil.h"
#include "windows/pinsetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback port nobody listens on.
int closedPort()
{
    // The address asks for port 0, so the kernel picks a free one. The socket never listens and is
    // closed again, so a connection to that port is refused at once instead of timing out. The
    // port stays free only until some other program takes it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    // After bind the structure still holds port 0; getsockname fills in the port that was really
    // given.
    socklen_t len = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// Deletes the files directly in the data folder and leaves subfolders alone. The test run must
// have a data folder of its own, since whatever lies there is lost.
void removeUserFiles()
{
    QDir dir(AppDataFolder());
    for (const QString& f : dir.entryList(QDir::Files))
        dir.remove(f);
}

MainFormOptions programOptions()
{
    MainFormOptions o;
    // The maker's web service is never reached from a test: a closed port on loopback.
    o.linkConfig.webServiceBase = QStringLiteral("https://127.0.0.1:9");
    o.screenSize = QSize(1280, 800);
    // Quitting does nothing, so the program under test cannot end the test process.
    o.quit = [] {};
    o.pageParts = [](TzarvoPageParts& parts) {
        RegisterPageKinds(parts);
        RegisterDeviceCells(parts);
    };
    return o;
}

// The program as it starts, with the real settings window in its slot.
struct Program {
    // Owns the whole program. The three pointers below are borrowed from it and end with it.
    std::unique_ptr<TAppContext> program;
    TMainForm* form = nullptr;
    TMivo* mivo = nullptr;
    TFunctionWindows* windows = nullptr;
    Program()
    {
        // Registered before the program is built, so that the settings slot has its real window
        // when the program is made.
        RegisterSettingsWindow();
        program = std::make_unique<TAppContext>(programOptions());
        form = &program->mainWindow();
        mivo = &program->controller();
        windows = &program->functionWindows();
        form->resize(1100, 760);
        form->show();
        // An EXPECT, because a gtest ASSERT returns from its function and cannot be used in a
        // constructor. The mouse and key events of the tests need a window that is really on
        // screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    }
    // The order matters: the program is shut down, the sub-windows are released while the main
    // window still exists, and only then is everything destroyed. The registration is global and
    // is emptied last, for the next test.
    ~Program()
    {
        program->shutdown();
        form->subWindows()->releaseAll();
        program.reset();
        RegisterFunctionWindow(FunctionWindow::Settings, {});
    }
    TsettingsForm* settings() const
    {
        return dynamic_cast<TsettingsForm*>(windows->window(FunctionWindow::Settings));
    }
    bool settingsShown() const
    {
        // The layer hosts a window's scroll box and not the form object, so the scroll box is what
        // is compared.
        return form->subWindows()->windowpopupitem() == windows->scrollBox(FunctionWindow::Settings);
    }
    // Answers the dialogs of the dialog layer as they come, while anything waits in them.
    std::function<bool(TDialogLayer&)> answer;
    QTimer answerer;
    // Looks for a waiting dialog every 20 ms. The timer fires only while an event loop runs, in a
    // wait of the test or in a loop the program itself turns. A later call replaces the answer for
    // the dialogs still to come. Whatever the function captures by reference must live as long as
    // the timer runs.
    void answerDialogs(std::function<bool(TDialogLayer&)> a)
    {
        answer = std::move(a);
        answerer.setInterval(20);
        QObject::connect(&answerer, &QTimer::timeout, [this] {
            TDialogLayer* d = form ? form->dialogs() : nullptr;
            if (d && d->currentpopup() && answer)
                answer(*d);
        });
        answerer.start();
    }
};

class SettingsWindowProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallLinkServices(TLinkConfig());
        // With no files on disk the program starts as for a new user, with a single new account.
        removeUserFiles();
    }
};

// Types with key events instead of setText, so that the field reports a user's edit and the window
// notices the change. The old text is selected and deleted first; an empty text would leave the
// field cleared.
void typeInto(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

} // namespace

TEST_F(SettingsWindowProgram, CheckMatrixAgainstTheLoopbackController)
{
    TestController tc;
    Program p;
    const TzarvoLanguages& words = p.form->languages();
    const QString ok = words.text("OK");
    const QString failed = words.text("Failed");
    // The remote port is closed: the path says so, as the link found it.
    const QString refused = failed + ": " + words.text(CheckFailureKey(CheckFailure::Refused));
    struct Case {
        int localStatus;
        QString credentials, local, remote;
    };
    // A 401 is still an answer from the controller: the local path counts as good and only the
    // name and password fail. The remote path is refused in both cases, whatever the local one
    // says.
    const Case cases[] = {
        {200, ok, ok, refused},
        {401, failed, ok, refused},
    };
    // Nothing here asks a question; one that came anyway is declined rather than waited for.
    p.answerDialogs([](TDialogLayer& d) {
        d.button1()->click();
        return true;
    });
    const int deadPort = closedPort();
    p.mivo->editAccountList().front()->Username = QStringLiteral("anna");
    for (const Case& c : cases) {
        // Only the serial number request carries the status of the case; every other path answers
        // 200. The status is copied into the handler, which stays set after the round.
        tc.answerStatus = [status = c.localStatus](const QString& path, const QString&) {
            return path == QLatin1String("/iphone/serialget") ? status : 200;
        };
        TzarvoSettings& acc = *p.mivo->editAccountList().front();
        acc.appcert = tc.fingerprint(); // the controller is known: no code question
        p.form->parts()->menus()->GeneralSettingsMenuClick();
        ASSERT_TRUE(p.settingsShown());
        TsettingsForm* s = p.settings();
        typeInto(s->UsernameEdit, "anna");
        typeInto(s->PasswordEdit, "secret-pass-1");
        typeInto(s->IPEdit, QStringLiteral("127.0.0.1:%1").arg(tc.port()));
        typeInto(s->IPExternEdit, QStringLiteral("127.0.0.1:%1").arg(deadPort));
        QTest::mouseClick(s->ApplyButton, Qt::LeftButton);
        // The two paths are checked separately and may finish in either order, so the labels are
        // read only once neither result is pending.
        ASSERT_TRUE(testutil::waitUntil(
            [&] { return s->result1 != CheckPending && s->result2 != CheckPending; }, 15000))
            << c.localStatus;
        EXPECT_EQ(s->PopupPanel->credentialsResult->text(), c.credentials) << c.localStatus;
        EXPECT_EQ(s->PopupPanel->localResult->text(), c.local) << c.localStatus;
        EXPECT_EQ(s->PopupPanel->remoteResult->text(), c.remote) << c.localStatus;
        QTest::mouseClick(s->CancelButton, Qt::LeftButton);
        // The controller's flag must be down as soon as the click returns, while the window itself
        // may take a moment to leave the layer and is waited for.
        EXPECT_FALSE(p.mivo->configWindowOpen());
        ASSERT_TRUE(testutil::waitUntil([&] { return !p.settingsShown(); }, 3000));
    }
}

TEST_F(SettingsWindowProgram, EscAndTheRemovalOfAnAccountWithItsFiles)
{
    Program p;
    // Four accounts, each with its own cache file.
    p.mivo->editAccountList().clear();
    // Each file's content names the account it was made for, so a file that has moved to another
    // number can still be recognised.
    for (int i = 0; i < 4; ++i) {
        auto a = std::make_unique<TzarvoSettings>();
        a->Accountname = QStringLiteral("account %1").arg(i);
        p.mivo->editAccountList().push_back(std::move(a));
        QFile f(AccountCacheFile(TAccountCacheKind::Components, i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("caches of ") + QByteArray::number(i));
    }
    // The account list was replaced, so the current number is set to an entry that exists.
    p.mivo->setAccountNr(0);

    // Esc closes the window like Cancel: the reconnect timer works again.
    p.form->parts()->menus()->GeneralSettingsMenuClick();
    ASSERT_TRUE(p.mivo->configWindowOpen());
    QTest::keyClick(p.form, Qt::Key_Escape);
    EXPECT_TRUE(
        testutil::waitUntil([&] { return !p.mivo->configWindowOpen() && !p.mivo->configMenuOpen(); }, 2000));
    EXPECT_FALSE(p.settingsShown());

    p.answerDialogs([](TDialogLayer& d) {
        d.button1()->click(); // yes
        return true;
    });
    p.form->parts()->menus()->GeneralSettingsMenuClick();
    TsettingsForm* s = p.settings();
    // Row 2 is "account 2". Removing it moves "account 3" from index 3 to 2, and its cache file
    // must move along, because files are found by account number. Otherwise the account would read
    // the caches of the removed one.
    s->settingsLV->setCurrentRow(2);
    QTest::mouseClick(s->MinButton, Qt::LeftButton);
    // No wait stands between the click and this line, so the question must be asked and answered
    // before the click returns.
    ASSERT_EQ(p.mivo->accountList().size(), 3u);
    EXPECT_EQ(p.mivo->accountList()[2]->Accountname, "account 3");
    QFile moved(AccountCacheFile(TAccountCacheKind::Components, 2));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "caches of 3") << "the fourth keeps its caches as number 2";
    EXPECT_FALSE(QFile::exists(AccountCacheFile(TAccountCacheKind::Components, 3)));
    // The list on disk already matches the files.
    TTestMivo readBack(nullptr);
    // A second controller object reads the settings file while the program is still running, so
    // the removal must already have been written and not be left for shutdown.
    readBack.loadSettings(TMivo::settingsFilePath());
    ASSERT_EQ(readBack.accountList().size(), 3u);
    EXPECT_EQ(readBack.accountList()[2]->Accountname, "account 3");
}

TEST_F(SettingsWindowProgram, ANewUserSetsUpTheirControllerOnceAndFindsItAgain)
{
    // The controller: a profile list and a small configuration.
    TestController tc;
    tc.answer = [](const QString& path, const QString& body) -> QByteArray {
        // The profile list and the configuration are both fetched through this one path; the
        // script named in the body tells them apart.
        if (path == QLatin1String("/iphone/proxygeturl")
            && body.contains(QLatin1String("getprofilesproxy.php")))
            return "1 Home\n2 \xF0\x9F\x93\x81 Floors\n";
        // As little configuration as the test needs: start page 1 with a title and one switch. The
        // title "Living room" is what pageShows looks for later.
        if (path == QLatin1String("/iphone/proxygeturl")
            && body.contains(QLatin1String("getconfigproxy.php")))
            return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profile>\n<startpage>1</startpage>\n"
                   "<md5>firstrun</md5>\n"
                   "<frame><type>p</type><pt>r</pt><pm>0</pm><id>1</id><target>-1</target><page>1</page></"
                   "frame>\n"
                   "<component><page>1</page><order>1</order><type>page</type><desc>Living room</desc>"
                   "<statusgroup></statusgroup><sendgroup></sendgroup><value></value><extra></extra>"
                   "<rawextra></rawextra><iex>0</iex></component>\n"
                   "<component><page>1</page><order>2</order><type>switch</type><desc>Ceiling light</desc>"
                   "<statusgroup>1/1/1</statusgroup><sendgroup>1/1/2</sendgroup><value></value><extra></"
                   "extra>"
                   "<rawextra></rawextra><iex>0</iex></component>\n</profile>\n";
        if (path == QLatin1String("/iphone/serialget"))
            return "SN=4711\n";
        return {};
    };
    const QString password = QStringLiteral("first-run-pass");
    // Worked out from the test controller's fingerprint, so the answerer can type the code that
    // the certificate question expects.
    const int code = ConnectorFraming::ComputeMVC(tc.fingerprint(), TLinkConfig());
    // Both counters live outside the two program runs, so the second run can show that neither
    // question came again.
    int codeQuestions = 0;
    int profileQuestions = 0;
    QSet<int> answered;
    // The languages each program chooses at start.
    TzarvoLanguages words;
    // A separate object, chosen the same way, because the answerer is made before either program
    // and serves both.
    words.chooseAtStart();
    const auto answerer = [&](TDialogLayer& d) {
        // One answer a dialog: a click may take a moment to close it.
        if (answered.contains(d.currentpopup()->id))
            return true;
        answered.insert(d.currentpopup()->id);
        // A hidden label keeps the text of an earlier dialog.
        const auto shown = [](QLabel* l) { return l->isVisible() ? l->text() : QString(); };
        // The question may stand in either label, so both are searched as one text.
        const QString text = shown(d.label1()) + QLatin1Char('|') + shown(d.label2());
        if (text.contains(words.text("Validation code"))) {
            ++codeQuestions;
            d.edit()->setText(QString::number(code));
            d.button2()->click();
        } else if (text.contains(
                       words.text("Profile selection has changed, do you want to load this profile?"))) {
            ++profileQuestions;
            d.button1()->click();
        }
        // A dialog that matches neither question is left standing. An unexpected one then shows up
        // as a failed wait and is not clicked away unseen.
        return true;
    };
    // False as long as no page is hosted. The label must be visible too, since finding it in the
    // layout does not prove that the user sees it.
    const auto pageShows = [](TMainForm& f, const QString& title) {
        QWidget* layout = f.hostedLayout();
        if (!layout)
            return false;
        for (TzLabel* l : layout->findChildren<TzLabel*>())
            if (l->text() == title && l->isVisible())
                return true;
        return false;
    };

    {
        // The braces end this program before the second one starts, because both work on the same
        // data folder.
        Program p;
        p.answerDialogs(answerer);
        ASSERT_EQ(p.mivo->accountList().size(), 1u);
        EXPECT_EQ(p.mivo->accountList().front()->Accountname, p.form->languages().text("New account"));
        // The start page offers the set-up.
        auto* start
            = p.form->hostedLayout() ? p.form->hostedLayout()->findChild<TzarvoEmptyStartCell*>() : nullptr;
        ASSERT_TRUE(start);
        ASSERT_TRUE(testutil::waitUntil([&] { return start->configButton->isVisible(); }));
        QTest::mouseClick(start->configButton, Qt::LeftButton, {}, start->configButton->rect().center());
        ASSERT_TRUE(testutil::waitUntil([&] { return p.settingsShown(); }));
        TsettingsForm* s = p.settings();

        typeInto(s->AccountNameEdit, "Home");
        typeInto(s->UsernameEdit, "anna");
        typeInto(s->PasswordEdit, password);
        typeInto(s->IPEdit, QStringLiteral("127.0.0.1:%1").arg(tc.port()));
        QTest::mouseClick(s->ApplyButton, Qt::LeftButton);
        // The certificate question, then the check again; the remote path has no host.
        ASSERT_TRUE(testutil::waitUntil([&] { return s->result1 == CheckAnswered; }, 20000));
        // The check runs twice but asks once: the first accepted certificate is stored in the
        // account, as the next line verifies.
        EXPECT_EQ(codeQuestions, 1);
        EXPECT_EQ(p.mivo->accountList().front()->appcert.toLower(), tc.fingerprint());
        // A new user's profiles come after the check.
        ASSERT_TRUE(testutil::waitUntil([&] { return s->ProfilesLV->count() == 2; }, 10000));
        // The symbol the controller sends in front of the name is replaced by U+2630 in the list;
        // the name itself stays.
        EXPECT_EQ(s->ProfilesLV->item(1)->text(), QStringLiteral("\u2630 Floors"));
        // Row 0 is the line "1 Home", so the account must end up with profile 1.
        s->ProfilesLV->setCurrentRow(0);

        // A PIN for the scenarios.
        QTest::mouseClick(s->PINButton, Qt::LeftButton);
        TPINSetupPanel* pin = s->pinPanel;
        // The PIN is given twice, first on the keypad and then typed into the popup. The panel
        // closes when the two agree.
        for (const char* k : {"4", "3", "2", "1"})
            QTest::mouseClick(pin->pininput->key(QLatin1String(k)), Qt::LeftButton);
        pin->SceneCB->setChecked(true);
        QTest::mouseClick(pin->OKButton, Qt::LeftButton);
        ASSERT_TRUE(pin->popup() && pin->popup()->isVisible());
        QTest::keyClicks(pin->popup()->PINEdit, "4321");
        QTest::mouseClick(pin->popup()->OKButton, Qt::LeftButton);
        EXPECT_FALSE(pin->isOpen());

        QTest::mouseClick(s->OKButton, Qt::LeftButton);
        EXPECT_EQ(profileQuestions, 1);
        EXPECT_FALSE(p.mivo->configWindowOpen());
        // The configuration arrives, the start page shows, the link stands and polls.
        const bool shown
            = testutil::waitUntil([&] { return pageShows(*p.form, QStringLiteral("Living room")); }, 20000);
        // On a failure the requests, the last 3000 characters of the log and the labels with their
        // visibility are printed. The ASSERT comes after this block because it leaves the test at
        // once.
        if (!shown) {
            qWarning() << tc.requests();
            QFile lf(AppDataFolder() + QStringLiteral("log.txt"));
            if (lf.open(QIODevice::ReadOnly))
                qWarning().noquote() << QString::fromUtf8(lf.readAll()).right(3000);
            if (p.form->hostedLayout())
                for (TzLabel* l : p.form->hostedLayout()->findChildren<TzLabel*>())
                    qWarning() << "label" << l->text() << l->isVisible();
        }
        ASSERT_TRUE(shown);
        ASSERT_TRUE(testutil::waitUntil([&] { return tc.keepAlives() > 0; }, 20000));
        EXPECT_EQ(p.mivo->accountList().front()->Profile, 1);
        EXPECT_EQ(p.mivo->appSettings().SetupPIN, "4321");
    }

    // Start again: everything back, nothing asked again.
    {
        // The controller keeps counting over both runs, so the second link is proved by a rise
        // above this number; "more than 0" would already be true.
        const int keepAlives = tc.keepAlives();
        Program p;
        p.answerDialogs(answerer);
        ASSERT_EQ(p.mivo->accountList().size(), 1u);
        const TzarvoSettings& acc = *p.mivo->accountList().front();
        EXPECT_EQ(acc.Accountname, "Home");
        EXPECT_EQ(acc.Username, "anna");
        EXPECT_EQ(acc.Password, password);
        EXPECT_EQ(acc.Profile, 1);
        EXPECT_EQ(acc.appcert.toLower(), tc.fingerprint());
        EXPECT_EQ(p.mivo->appSettings().SetupPIN, "4321");
        // Only the scenarios box was ticked, so the alert setting must have stayed off.
        EXPECT_TRUE(p.mivo->appSettings().PINreqScene);
        EXPECT_FALSE(p.mivo->appSettings().PINreqAlert);
        ASSERT_TRUE(
            testutil::waitUntil([&] { return pageShows(*p.form, QStringLiteral("Living room")); }, 10000));
        ASSERT_TRUE(testutil::waitUntil([&] { return tc.keepAlives() > keepAlives; }, 20000));
        EXPECT_EQ(codeQuestions, 1);
        EXPECT_EQ(profileQuestions, 1);
    }

    QFile log(AppDataFolder() + QStringLiteral("log.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // An empty log would pass the next check without proving anything.
    EXPECT_FALSE(text.isEmpty());
    // The password was typed, sent and stored during the runs and must not turn up in the log in
    // plain text.
    EXPECT_FALSE(text.contains(password));
}

TEST_F(SettingsWindowProgram, UnappliedAccountEditsAreAskedAboutOnEveryWayOut)
{
    enum class Way { OK, Cancel, Esc };
    struct Case {
        const char* name;
        Way way;
        bool yes;
    } const cases[] = {
        {"OK, yes", Way::OK, true},
        {"OK, no", Way::OK, false},
        {"Cancel, yes", Way::Cancel, true},
        {"Cancel, no", Way::Cancel, false},
        {"Esc, yes", Way::Esc, true},
        {"Esc, no", Way::Esc, false},
    };
    Program p;
    p.mivo->editAccountList().front()->Accountname = QStringLiteral("Home");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList asked;
        // Kept apart from the case so that it can be changed later in the round; the answerer
        // reads it afresh for each dialog.
        bool answer = c.yes;
        p.answerDialogs([&](TDialogLayer& d) {
            asked << d.label2()->text();
            (answer ? d.button1() : d.button2())->click();
            return true;
        });
        p.form->parts()->menus()->GeneralSettingsMenuClick();
        ASSERT_TRUE(p.settingsShown());
        TsettingsForm* s = p.settings();
        typeInto(s->AccountNameEdit, "Holiday");
        ASSERT_TRUE(s->changed);
        switch (c.way) {
        case Way::OK:
            QTest::mouseClick(s->OKButton, Qt::LeftButton);
            break;
        case Way::Cancel:
            QTest::mouseClick(s->CancelButton, Qt::LeftButton);
            break;
        case Way::Esc:
            // The key goes to the main window, as a user's key press does while the settings are
            // hosted in it.
            QTest::keyClick(p.form, Qt::Key_Escape);
            break;
        }
        // Read with no wait after the click or key, so exactly one question must have been asked
        // and answered by the time that call returns.
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(
            asked.front().startsWith(QLatin1String("Settings have changed, are you sure to continue")))
            << asked.front().toStdString();
        // Closing without applying keeps the stored account; "no" keeps the window and the edit.
        EXPECT_EQ(p.mivo->accountList().front()->Accountname, QStringLiteral("Home"));
        // After "yes" the window must close within two seconds. After "no" the wait has to run out
        // in full, which shows that the window really stays.
        EXPECT_EQ(testutil::waitUntil([&] { return !p.settingsShown(); }, 2000), c.yes);
        if (!c.yes) {
            EXPECT_EQ(s->AccountNameEdit->text(), QStringLiteral("Holiday"));
            // Leaves the window for the next round. After "Cancel, no" the field still holds
            // "Holiday"; a second Cancel, now answered with yes, closes the window and the stored
            // name is still "Home".
            answer = true;
            QTest::mouseClick(s->CancelButton, Qt::LeftButton);
            ASSERT_TRUE(testutil::waitUntil([&] { return !p.settingsShown(); }, 3000));
        }
        // The answer function refers to this round's asked and answer, so the timer is stopped
        // before they go out of scope.
        p.answerer.stop();
    }
}

TEST_F(SettingsWindowProgram, ALanguageChosenTranslatesTheOpenWindowAtOnce)
{
    Program p;
    p.form->parts()->menus()->GeneralSettingsMenuClick();
    ASSERT_TRUE(p.settingsShown());
    TsettingsForm* s = p.settings();
    const QList<TMLang>& langs = p.form->languages().offered();
    const auto german
        = std::find_if(langs.begin(), langs.end(), [](const TMLang& l) { return l.code == "de"; });
    ASSERT_NE(german, langs.end());
    // The position in the offered list is used as the index in the box, so the box must be filled
    // in that same order.
    s->LangCB->setCurrentIndex(int(german - langs.begin()));
    ASSERT_EQ(p.form->languages().currentCode(), QStringLiteral("de"));
    // The window's own title and every label, while the main window hosts it.
    const std::pair<const char*, const char*> shown[] = {
        {"TitleLabel", "Open settings"},
        {"AccountNameEditLabel", "Account name"},
        {"IPEditLabel", "IP or host"},
        {"IPExternEditLabel", "IP or host (remote)"},
        {"DeviceNameLabel", "Device name"},
        {"LangLabel", "Language"},
    };
    // The labels are looked up by object name under the scroll box, the part that the main window
    // hosts.
    for (const auto& [name, key] : shown) {
        const auto* label = s->ScrollBox->findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), p.form->languages().text(QLatin1String(key))) << name;
        // Needed beside the check above: if a missing translation gave back its key, a label
        // showing that key would pass the first check. It works only for words whose German text
        // differs from the key.
        EXPECT_NE(label->text(), QLatin1String(key)) << name << ": no German text";
    }
    EXPECT_EQ(s->CancelButton->text(), p.form->languages().text(QStringLiteral("Cancel")));
    // Should closing raise a question, it is answered and not left open at the end of the test.
    p.answerDialogs([](TDialogLayer& d) {
        d.button1()->click();
        return true;
    });
    QTest::mouseClick(s->CancelButton, Qt::LeftButton);
}

// The settings window against the front door's fake: what it stores, what it asks the
// controller, which messages it shows and how it closes.
#include "base/clock.h"
#include "base/languages.h"
#include "base/modulestate.h"
#include "model/theme.h"
#include "pages/scrollboxfix.h"
#include "support/englishwords.h"
#include "support/fakecontroller.h"
#include "support/fakedialogs.h"
#include "windows/pinsetup.h"
#include "windows/settingsform.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

// Runs the settings form against a fake controller, which holds the records and options and logs
// calls as text, and against fake dialogs that answer as the test says. A test fills the form's
// widgets, calls a button's handler and then compares the stored records, the call log and the
// messages. Replies are emitted by the test itself as signals, after the action that makes the
// form wait for them. Delays pass only when the manual clock is advanced, so exact waiting times
// can be checked without real waiting.
TzarvoAccountRecord record(const QString& name, const QString& user = QStringLiteral("anna"))
{
    TzarvoAccountRecord r;
    r.Accountname = name;
    r.Username = user;
    r.Password = QStringLiteral("secret1");
    r.SharedKey = QStringLiteral("sk");
    r.LocalHost = QStringLiteral("10.0.0.2");
    r.RemoteHost = QStringLiteral("home.example");
    return r;
}

// Builds and opens a form on one account, "home" of user "anna", before each test. What the form
// reports through its hooks and what it asks through the dialogs is collected in the members, and
// a test that repeats an action clears them in between.
class SettingsFormTest : public ::testing::Test {
protected:
    // The first member, so manual time is in force before the form exists and until after it is
    // gone.
    TManualClockScope clock;
    TFakeController door;
    TFakeDialogs dialogs;
    const TEnglishWords words;
    const TzarvoTheme theme;
    std::unique_ptr<TsettingsForm> form;
    QStringList messages; // shown messages and questions, their text
    // The answer to each question except the one for a code, which codeEntered answers.
    bool yes = true;
    QList<int> codesAsked;
    bool codeEntered = true;
    // The results the form gave on closing, in order. Its size shows whether one closing was
    // reported more than once.
    QList<int> done;
    int loadingShown = 0, loadingHidden = 0;

    void SetUp() override
    {
        // Records and language have to be in place before makeForm(), which opens the form at once
        // and fills it from them.
        door.records = {record("home")};
        door.options.Lang = words.currentCode();
        // Only plain messages are noted here. Questions are left to answerWith, which adds their
        // text itself, so no text is listed twice.
        dialogs.whileOpen = [this](const TFakeDialogs::Asked& a) {
            if (a.kind == TFakeDialogs::Kind::OK)
                messages << a.message;
        };
        dialogs.answerWith = [this](const TFakeDialogs::Asked& a) {
            if (a.kind == TFakeDialogs::Kind::MVC) {
                codesAsked << a.code;
                return codeEntered;
            }
            messages << a.message;
            return yes;
        };
        makeForm();
    }
    // The lists and counters the hooks write to are declared after the form and would be destroyed
    // before it. Resetting it here ends the form while they still exist.
    void TearDown() override { form.reset(); }
    void makeForm()
    {
        // The one fake serves as three of the constructor's arguments, so all calls the form makes
        // through them land in one log in their true order.
        form = std::make_unique<TsettingsForm>(door, door, door, dialogs, words, theme);
        form->hooks.done = [this](int r) { done << r; };
        form->hooks.showLoadingWithText = [this](const QString&) { ++loadingShown; };
        form->hooks.hideLoading = [this] { ++loadingHidden; };
        form->FormShow();
    }
    // setText() doesn't emit textEdited, which Qt keeps for typing by the user. Without the second
    // step the form would get the text but not the signal of an edit.
    static void type(QLineEdit* e, const QString& text)
    {
        e->setText(text);
        emit e->textEdited(text);
    }
    // Gives a copy, so changing it doesn't touch the fake. Tests that alter a record assign it
    // back to door.records and then load the account again.
    TzarvoAccountRecord stored(int nr = 0) const { return door.records.at(size_t(nr)); }
    QStringList callsStarting(const QString& prefix) const
    {
        QStringList out;
        for (const QString& c : door.calls)
            if (c.startsWith(prefix))
                out << c;
        return out;
    }
    // Answers both paths, local first, without a reason text. The assertion makes sure that the
    // form is listening, as a signal without a receiver would be lost silently. When it fails, it
    // leaves only this helper and the calling test runs on.
    void results(int local, int remote)
    {
        ASSERT_TRUE(door.accountEvents.listened(&TzarvoAccountResults::accountCheckResult));
        emit door.accountEvents.accountCheckResult(local, kLocalCheckTag, QString());
        emit door.accountEvents.accountCheckResult(remote, kRemoteCheckTag, QString());
    }
};

} // namespace

TEST_F(SettingsFormTest, OpeningShowsTheCurrentAccountAndSetsTheConfigFlag)
{
    EXPECT_TRUE(door.configWindowOpen());
    EXPECT_EQ(form->settingsLV->count(), 1);
    EXPECT_EQ(form->AccountNameEdit->text(), "home");
    EXPECT_EQ(form->PasswordEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form->IPEdit->text(), "10.0.0.2");
    ASSERT_EQ(form->ProfilesLV->count(), 1);
    EXPECT_FALSE(form->ProfilesLV->item(0)->flags().testFlag(Qt::ItemIsEnabled)) << "the refresh hint only";
    // With a single account there is no row to move to in either direction.
    EXPECT_FALSE(form->UpButton->isEnabled());
    EXPECT_FALSE(form->DownButton->isEnabled());
}

TEST_F(SettingsFormTest, AddressesAreSplitAndShownBack)
{
    struct Case {
        const char* typed;
        const char* host;
        int port;
        const char* shown;
    };
    // The order counts, as each case starts from what the last one stored. The first leaves port
    // 2200, which "abc" can't replace because it isn't a number. An address with no port at all
    // goes back to 2199 instead of keeping 2200, and that port isn't shown in the edit.
    const Case cases[] = {
        {"192.168.1.20:2200", "192.168.1.20", 2200, "192.168.1.20:2200"},
        {"ctrl.local:abc", "ctrl.local", 2200, "ctrl.local:2200"}, // keeps the previous port
        {"ctrl.local", "ctrl.local", 2199, "ctrl.local"},
    };
    for (const Case& c : cases) {
        type(form->IPEdit, QString::fromUtf8(c.typed));
        form->ApplyButtonClick();
        EXPECT_EQ(stored().LocalHost, QString::fromUtf8(c.host)) << c.typed;
        EXPECT_EQ(stored().LocalPort, c.port) << c.typed;
        EXPECT_EQ(form->IPEdit->text(), QString::fromUtf8(c.shown)) << c.typed;
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SettingsFormTest, RefusedEntriesStoreNothing)
{
    struct Case {
        QLineEdit* TsettingsForm::*edit;
        const char* text;
        QString message;
    };
    // IPv6 is refused both bare and in brackets with a port. 70000 lies above 65535, the highest
    // port number. Five characters are too few for a password, while the six of "123456" are
    // accepted in the test of Apply below.
    const Case cases[] = {
        {&TsettingsForm::IPEdit, "fe80::1", AddressFaultText(words, TAddressInput::Fault::IPv6)},
        {&TsettingsForm::IPExternEdit, "[::1]:2199", AddressFaultText(words, TAddressInput::Fault::IPv6)},
        {&TsettingsForm::IPEdit, "10.0.0.9:70000", AddressFaultText(words, TAddressInput::Fault::PortRange)},
        {&TsettingsForm::PasswordEdit, "12345", words.text("Password too short.")},
    };
    for (const Case& c : cases) {
        messages.clear();
        door.calls.clear();
        // Fills the edits from the record again, so a refused text from the last case can't cause
        // the message of this one.
        form->loadAccount(0);
        // A valid change next to the faulty one. It must not be stored either: one refused field
        // holds back the whole account.
        type(form->UsernameEdit, "bert");
        type((*form).*c.edit, QString::fromUtf8(c.text));
        form->ApplyButtonClick();
        EXPECT_EQ(messages, QStringList {c.message}) << c.text;
        const TzarvoAccountRecord r = stored();
        EXPECT_EQ(r.Username, "anna") << c.text;
        EXPECT_EQ(r.Password, "secret1") << c.text;
        EXPECT_EQ(r.LocalHost, "10.0.0.2") << c.text;
        EXPECT_TRUE(callsStarting("checkAccountSettings").isEmpty()) << c.text;
    }

    // The relay needs a remote host.
    messages.clear();
    form->loadAccount(0);
    type(form->IPExternEdit, "");
    // An empty remote host is accepted as long as the relay is off, so the box has to be ticked to
    // bring up this message.
    form->ZCSCB->setChecked(true);
    form->ApplyButtonClick();
    EXPECT_EQ(messages, QStringList {words.text("For ZCS the remote host needs to be set.")});
    EXPECT_FALSE(stored().useZCS);
}

TEST_F(SettingsFormTest, ApplyStoresTheAccountAndChecksBothPaths)
{
    type(form->PasswordEdit, "123456");
    type(form->IPExternEdit, "home.example:2300");
    form->ZCSCB->setChecked(true);
    EXPECT_TRUE(form->changed);
    form->ApplyButtonClick();
    EXPECT_FALSE(form->changed);
    EXPECT_EQ(stored().Password, "123456");
    EXPECT_TRUE(stored().useZCS);
    // Each entry lists account, user, password, key, address, relay flag and check tag. The local
    // check has relay flag 0 although the relay is on, and only the remote one has 1. The port
    // 2300 is passed as part of the remote address.
    EXPECT_EQ(callsStarting("checkAccountSettings"),
        QStringList({"checkAccountSettings 0 anna 123456 sk 10.0.0.2 0 21",
            "checkAccountSettings 0 anna 123456 sk home.example:2300 1 22"}));
    EXPECT_EQ(callsStarting("getZCSinfoFromServer"), QStringList {"getZCSinfoFromServer 0"});
    // isVisibleTo() asks whether the panel would show if the scroll box did, so the answer doesn't
    // depend on the form being on the screen.
    EXPECT_TRUE(form->PopupPanel->isVisibleTo(form->ScrollBox));
    EXPECT_EQ(form->PopupPanel->Button2->text(), words.text("Cancel"));
}

TEST_F(SettingsFormTest, ANewUserNameForgetsWhatTheLastOneWasGiven)
{
    TzarvoAccountRecord r = stored();
    r.AppToken = "token";
    r.appcert = QString(64, 'a');
    r.profiles = {{1, "Home"}};
    r.AlertSinceWhen = 99;
    // The record is changed behind the form's back, so loadAccount() must follow, or Apply would
    // work from the fields filled earlier.
    door.records[0] = r;
    form->loadAccount(0);

    // The counter-check: Apply with the same user name keeps the token and the profiles, so the
    // loss further down comes from the new name alone.
    form->ApplyButtonClick();
    EXPECT_EQ(stored().AppToken, "token");
    EXPECT_EQ(stored().profiles.size(), 1);
    EXPECT_FALSE(form->doprofilesload);

    type(form->UsernameEdit, "bert");
    form->ApplyButtonClick();
    // Token, fingerprint, profiles and alert time belong to the user they were given to. Kept
    // under another name, they would be used for the wrong one.
    EXPECT_TRUE(stored().AppToken.isEmpty());
    EXPECT_TRUE(stored().appcert.isEmpty());
    EXPECT_TRUE(stored().profiles.isEmpty());
    EXPECT_EQ(stored().AlertSinceWhen, 0);
    EXPECT_TRUE(form->doprofilesload);

    // A successful check then fetches the new user's profiles.
    results(200, 0);
    // One working path is enough, here the local one with 200 while the remote has failed. The
    // request is due after 2000 ms: nothing at 1999, one call a millisecond later.
    clock.advance(1999);
    EXPECT_TRUE(callsStarting("getProfiles").isEmpty());
    clock.advance(1);
    EXPECT_EQ(callsStarting("getProfiles"), QStringList {"getProfiles 0"});
    EXPECT_EQ(loadingShown, 1);
}

TEST_F(SettingsFormTest, CheckResultsFillThePanel)
{
    const QString ok = words.text("OK");
    const QString failed = words.text("Failed");
    // A failed path says why; without a reason from the link, that it could not connect.
    const QString failedWhy = failed + ": " + words.text(CheckFailureKey(CheckFailure::Other));
    struct Case {
        int local, remote;
        QString credentials, localText, remoteText;
        bool okButton;
    };
    // Both 200 and 204 count as success. With 401 the path itself is fine and only the credentials
    // fail. When neither path answers, nothing is known about the credentials and their field
    // stays empty. One good path with accepted credentials is enough to turn the button from
    // Cancel to OK.
    const Case cases[] = {
        {200, 200, ok, ok, ok, true},
        {401, 0, failed, ok, failedWhy, false}, // the host answered, the credentials were refused
        {0, 0, "", failedWhy, failedWhy, false},
        {0, 204, ok, failedWhy, ok, true},
    };
    for (const Case& c : cases) {
        // Each pass applies again, which brings the panel back after the click at the end of the
        // last pass and starts new checks for the next results.
        form->ApplyButtonClick();
        results(c.local, c.remote);
        EXPECT_EQ(form->PopupPanel->credentialsResult->text(), c.credentials) << c.local << "/" << c.remote;
        EXPECT_EQ(form->PopupPanel->localResult->text(), c.localText) << c.local << "/" << c.remote;
        EXPECT_EQ(form->PopupPanel->remoteResult->text(), c.remoteText) << c.local << "/" << c.remote;
        EXPECT_EQ(form->PopupPanel->Button2->text(), c.okButton ? ok : words.text("Cancel"));
        EXPECT_FALSE(form->PopupPanel->activity->isVisibleTo(form->PopupPanel));
        // The results stay after the diagnosis ran, until the user sends them away.
        clock.advance(4000);
        EXPECT_TRUE(form->PopupPanel->isVisibleTo(form->ScrollBox));
        form->PopupPanel->Button2->click();
        EXPECT_FALSE(form->PopupPanel->isVisibleTo(form->ScrollBox));
    }
}

TEST_F(SettingsFormTest, APathWithoutAddressIsLeftOutAndAFailureSaysWhy)
{
    TzarvoAccountRecord r = stored();
    r.RemoteHost.clear();
    door.records[0] = r;
    form->loadAccount(0);
    form->ApplyButtonClick();
    // Only the local path is checked, and only its row is shown.
    const QStringList checks = callsStarting("checkAccountSettings");
    // Stops the test here when the count is wrong, because the next line reads the first entry.
    ASSERT_EQ(checks.size(), 1);
    EXPECT_TRUE(checks[0].endsWith(" 21")) << checks[0].toStdString();
    EXPECT_TRUE(form->PopupPanel->localResult->isVisibleTo(form->PopupPanel));
    // The row goes as a whole, value and label, so no name is left standing without a result.
    EXPECT_FALSE(form->PopupPanel->remoteResult->isVisibleTo(form->PopupPanel));
    EXPECT_FALSE(form->PopupPanel->remoteLabel->isVisibleTo(form->PopupPanel));
    // The reason as the link words it. The panel shows the text for a refused connection instead
    // of this raw line with its address.
    emit door.accountEvents.accountCheckResult(
        0, kLocalCheckTag, "cannot connect to 192.168.1.20:2199 (Connection refused)");
    EXPECT_EQ(form->PopupPanel->localResult->text(),
        words.text("Failed") + ": " + words.text(CheckFailureKey(CheckFailure::Refused)));
    EXPECT_TRUE(form->PopupPanel->remoteResult->text().isEmpty());
    // The result stays through the diagnosis; another account takes it away.
    clock.advance(5000);
    EXPECT_TRUE(form->PopupPanel->isVisibleTo(form->ScrollBox));
    // The form doesn't notice a record added straight to the fake. Init() reads the list again,
    // and only then is there a row 1 to select.
    door.records.push_back(record("office"));
    form->Init();
    form->settingsLV->setCurrentRow(1);
    EXPECT_FALSE(form->PopupPanel->isVisibleTo(form->ScrollBox));
}

TEST_F(SettingsFormTest, ARejectedCertificateAsksForTheCodeOnlyWhenThereIsOne)
{
    struct Case {
        QString appcert;
        int mvc;
        bool entered;
        QList<int> asked;
        int repeats; // further remote checks
        int manMVC;
    };
    // The four ways a rejected certificate can go. A confirmed code is kept in manMVC and the
    // remote check runs once more; a declined one leaves -1 and no repeat. Without a code there is
    // no question. With a stored fingerprint the check is repeated without asking, and manMVC
    // stays at -1.
    const Case cases[] = {
        {"", 4711, true, {4711}, 1, 4711}, {"", 4711, false, {4711}, 0, -1}, // declined: the path has failed
        {"", -1, true, {}, 0, -1}, // no code presented: nothing to confirm
        {QString(64, 'f'), 4711, true, {}, 1, -1}, // a fingerprint is known: tried once more
    };
    for (const Case& c : cases) {
        TzarvoAccountRecord r = stored();
        r.useZCS = true;
        r.appcert = c.appcert;
        r.MVC = c.mvc;
        r.manMVC = -1;
        door.records[0] = r;
        form->loadAccount(0);
        codesAsked.clear();
        codeEntered = c.entered;
        form->ApplyButtonClick();
        // Drops the two checks Apply has just started, so that what is counted below are repeats
        // only.
        door.calls.clear();
        // 88 is the result for a rejected certificate here. Events are processed before comparing,
        // so that work put off to the event loop is done as well.
        emit door.accountEvents.accountCheckResult(88, kRemoteCheckTag, QString());
        QCoreApplication::processEvents();
        EXPECT_EQ(codesAsked, c.asked) << c.mvc;
        EXPECT_EQ(stored().manMVC, c.manMVC);
        const QStringList repeats = callsStarting("checkAccountSettings");
        ASSERT_EQ(repeats.size(), c.repeats) << c.mvc;
        if (c.repeats) {
            EXPECT_TRUE(repeats[0].endsWith(" 1 22")) << "remote again, through the relay";
            // A second rejection is a failure, with no further question.
            emit door.accountEvents.accountCheckResult(88, kRemoteCheckTag, QString());
            QCoreApplication::processEvents();
            EXPECT_EQ(codesAsked, c.asked);
        }
        // All cases end with the remote path failed, whether the code was declined, there was
        // none, or the repeat was rejected too.
        EXPECT_EQ(form->result2, CheckHostFailed) << c.mvc;
        // The local answer comes last, so both paths are finished when the text is read.
        emit door.accountEvents.accountCheckResult(200, kLocalCheckTag, QString());
        EXPECT_EQ(form->PopupPanel->remoteResult->text(),
            words.text("Failed") + ": " + words.text(CheckFailureKey(CheckFailure::Certificate)));
        // Lets the waiting times of this pass run out, so that no timer started here fires in the
        // next one.
        clock.advance(5000);
    }
}

TEST_F(SettingsFormTest, RemovingTheThirdOfFourMovesItToTheEndFirst)
{
    door.records = {record("a"), record("b"), record("c"), record("d")};
    form->FormShow();
    form->settingsLV->setCurrentRow(2);
    ASSERT_EQ(form->prevIndex, 2);
    door.calls.clear();
    form->MinButtonClick();
    // Only the last account is ever taken off here: "c" changes places with "d" and then goes as
    // number 3. Each step on the records is followed by the same step on the files, or an account
    // would end up with another one's files. Saving comes last, when both agree.
    EXPECT_EQ(door.calls,
        QStringList({"swapAccounts 2 3", "switchAccountFiles 2 3", "removeAccount 3", "removeAccountFiles 3",
            "saveSettings"}));
    ASSERT_EQ(door.records.size(), 3u);
    EXPECT_EQ(stored(2).Accountname, "d");
    EXPECT_EQ(form->settingsLV->count(), 3);
    EXPECT_EQ(form->prevIndex, 0);
    EXPECT_TRUE(form->NeedToReloadLayoutAndSaveSettings);

    // Declined: nothing.
    yes = false;
    // The empty log after the refusal covers everything, including the saving and the swap that
    // would come before the removal.
    door.calls.clear();
    form->MinButtonClick();
    EXPECT_TRUE(door.calls.isEmpty());
}

TEST_F(SettingsFormTest, RemovingTheOnlyAccountLeavesANewOne)
{
    form->MinButtonClick();
    // The list never becomes empty here: a blank account takes the place of the removed one, so
    // there is still a row to show and edit.
    ASSERT_EQ(door.records.size(), 1u);
    EXPECT_EQ(stored().Accountname, words.text("New account"));
    EXPECT_TRUE(stored().Username.isEmpty());
    EXPECT_EQ(form->settingsLV->count(), 1);
}

TEST_F(SettingsFormTest, AddingAndMovingAccounts)
{
    // Stands in for the network search. Of its three values the address becomes the local host,
    // the name the remote host, and the number the local port.
    form->hooks.discovered = [] {
        return std::optional<TDiscoveredController>({"10.0.0.7", "zarvo-7", 2200});
    };
    form->PlusButtonClick();
    ASSERT_EQ(door.records.size(), 2u);
    EXPECT_EQ(form->prevIndex, 1);
    // A new account takes the controller that discovery found.
    EXPECT_EQ(stored(1).LocalHost, "10.0.0.7");
    EXPECT_EQ(stored(1).RemoteHost, "zarvo-7");
    EXPECT_EQ(stored(1).LocalPort, 2200);
    // Port 2200 is shown because it differs from 2199, the one the edit leaves out.
    EXPECT_EQ(form->IPEdit->text(), "10.0.0.7:2200");
    // The new account is the last of two rows, so it can only move up.
    EXPECT_TRUE(form->UpButton->isEnabled());
    EXPECT_FALSE(form->DownButton->isEnabled());

    door.calls.clear();
    form->UpButtonClick();
    EXPECT_EQ(door.calls, QStringList({"swapAccounts 1 0", "switchAccountFiles 1 0", "saveSettings"}));
    EXPECT_EQ(stored(0).Accountname, words.text("New account"));
    EXPECT_EQ(form->prevIndex, 0);
    // "home" was running as number 0 and is now in row 1. Without the new number the program would
    // go on with the account that took its place.
    EXPECT_EQ(door.accountnr, 1) << "the running account follows its record";

    // With unapplied edits a move asks first; no is no.
    type(form->AccountNameEdit, "typed");
    yes = false;
    door.calls.clear();
    form->DownButtonClick();
    EXPECT_TRUE(door.calls.isEmpty());
}

TEST_F(SettingsFormTest, ProfilesReplyAndLoad)
{
    form->RefreshProfilesButtonClick();
    EXPECT_EQ(callsStarting("getProfiles"), QStringList {"getProfiles 0"});
    ASSERT_TRUE(door.accountEvents.listened(&TzarvoAccountResults::profilesLoaded));
    // One profile per line, its number first and then the name. The folder sign in the second name
    // is replaced by a plainer one in the list.
    emit door.accountEvents.profilesLoaded(QStringLiteral("1 Home\n2 \U0001F4C1 Floors\n"));
    EXPECT_EQ(loadingHidden, 1);
    ASSERT_EQ(form->ProfilesLV->count(), 2);
    EXPECT_EQ(form->ProfilesLV->item(1)->text(), QStringLiteral("\u2630 Floors"));
    EXPECT_TRUE(form->profilechanged) << "no profile chosen yet: the first counts as chosen";

    form->ProfilesLV->setCurrentRow(1);
    form->LoadButtonClick();
    // The number from the reply is stored, not the row: row 1 holds profile 2. The preferred
    // design is reset along with it, as it went with the profile before.
    EXPECT_EQ(stored().Profile, 2);
    EXPECT_EQ(stored().preferedDesign, -1);
    EXPECT_EQ(done, QList<int> {SettingsLoadProfile});
    EXPECT_FALSE(door.configWindowOpen());
    EXPECT_TRUE(callsStarting("GotoAccount").isEmpty()) << "the running account";
    EXPECT_FALSE(callsStarting("saveSettings").isEmpty());
}

TEST_F(SettingsFormTest, LoadingAnotherAccountsProfileSwitchesToIt)
{
    door.records = {record("a"), record("b")};
    // The profile is already in the record, so the list can be filled without a request to the
    // controller.
    door.records[1].profiles = {{5, "Office"}};
    form->FormShow();
    form->settingsLV->setCurrentRow(1);
    EXPECT_EQ(door.accountnr, 0) << "the pages keep polling the running account while editing";
    form->LoadButtonClick();
    // Only loading moves the program to the other account. Selecting its row has left the running
    // number at 0.
    EXPECT_EQ(callsStarting("GotoAccount"), QStringList {"GotoAccount 1"});
    EXPECT_EQ(form->selectedAccount(), 1);
}

TEST_F(SettingsFormTest, PinSetUp)
{
    TzarvoPINChoice old;
    old.SetupPIN = "1111";
    old.PINreqAlert = true;
    TzarvoPINChoice sceneOnly;
    sceneOnly.SetupPIN = "1234";
    sceneOnly.PINreqScene = true;
    struct Case {
        const char* name;
        TzarvoPINChoice before;
        QString typed, repeated; // repeated empty: no repeat asked
        bool sceneBox;
        bool windowOK;
        TzarvoPINChoice after;
        QStringList messages;
    };
    // A new PIN is typed twice, and the flags are taken from the boxes. Different entries give a
    // message and leave the old choice. An emptied PIN is accepted without a repeat and takes its
    // flags with it. A cancelled window drops even a choice the panel had accepted.
    const Case cases[] = {
        {"scenarios only", {}, "1234", "1234", true, true, sceneOnly, {}},
        {"repeat differs", old, "1234", "9999", true, true, old, {words.text("PIN is not the same.")}},
        {"emptied", old, "", "", false, true, {}, {}},
        {"window cancelled", old, "1234", "1234", true, false, old, {}},
    };
    for (const Case& c : cases) {
        door.options.pin = c.before;
        messages.clear();
        done.clear();
        form->FormShow();
        form->PINButtonClick();
        TPINSetupPanel* panel = form->pinPanel;
        ASSERT_TRUE(panel->isOpen()) << c.name;
        EXPECT_EQ(panel->PINEdit->echoMode(), QLineEdit::Password);
        panel->PINEdit->setText(c.typed);
        panel->SceneCB->setChecked(c.sceneBox);
        panel->PINPopupOKButtonClick();
        if (!c.repeated.isEmpty()) {
            // The pop-up is tested for null first, since its flag can be read only when it exists.
            ASSERT_TRUE(panel->popup() && panel->popup()->visact) << c.name;
            panel->popup()->PINEdit->setText(c.repeated);
            panel->popup()->OKButtonClick();
        }
        EXPECT_EQ(messages, c.messages) << c.name;
        if (!c.messages.isEmpty()) {
            EXPECT_TRUE(panel->isOpen()) << "stays open after a mismatch";
            EXPECT_TRUE(panel->PINEdit->text().isEmpty());
            // A mismatch leaves the panel open, so it is closed by hand here and the checks below
            // hold for all four cases.
            panel->PINPopupCancelButtonClick();
        }
        EXPECT_FALSE(panel->isOpen()) << c.name;
        // The panel's OK only hands the choice to the form. It reaches the options with the
        // window's OK, which is why both are pressed in turn.
        EXPECT_EQ(door.options.pin, c.before) << "nothing stored before the window's OK: " << c.name;
        if (c.windowOK)
            form->OKClick();
        else
            form->CancelButtonClick();
        EXPECT_EQ(door.options.pin, c.after) << c.name;
    }
}

TEST_F(SettingsFormTest, PinPanelShowsFlagsOnlyWithAPin)
{
    door.options.pin.PINreqScene = true; // flags without a PIN
    form->PINButtonClick();
    EXPECT_FALSE(form->pinPanel->SceneCB->isChecked());
    // The panel takes the stored choice when it is opened, so it has to be closed before a changed
    // PIN can show.
    form->pinPanel->PINPopupCancelButtonClick();

    door.options.pin.SetupPIN = "4321";
    form->PINButtonClick();
    EXPECT_TRUE(form->pinPanel->SceneCB->isChecked());
    EXPECT_EQ(form->pinPanel->PINEdit->text(), "4321");
    // Emptying the edit unticks every box.
    form->pinPanel->PINEdit->clear();
    EXPECT_FALSE(form->pinPanel->SceneCB->isChecked());
    // Esc closes only the panel.
    EXPECT_TRUE(form->closeInnerPanel());
    EXPECT_FALSE(form->pinPanel->isOpen());
    EXPECT_TRUE(form->isOpen());
    // False tells the caller that no inner panel was left to close. The first call returned true
    // and left the window itself open.
    EXPECT_FALSE(form->closeInnerPanel());
}

TEST_F(SettingsFormTest, KeypadTypesAtTheCaret)
{
    form->PINButtonClick();
    QLineEdit* edit = form->pinPanel->PINEdit;
    edit->clear();
    for (const char* k : {"1", "2", "3"})
        form->pinPanel->pininput->key(QLatin1String(k))->click();
    // From "123" with the caret behind the 1, backspace removes the 1 and leaves "23" with the
    // caret at 0. The 9 goes in there, giving "923" and the caret at 1. Keys that worked at the
    // end of the text would give "129".
    edit->setCursorPosition(1);
    form->pinPanel->pininput->key(kBackspaceKey)->click();
    form->pinPanel->pininput->key("9")->click();
    EXPECT_EQ(edit->text(), "923");
    EXPECT_EQ(edit->cursorPosition(), 1);
}

TEST_F(SettingsFormTest, ScaleRebuildsOnceAfterTheSliderRests)
{
    door.options.GSF = 1.2f;
    form->Init();
    // A stored scale of 1.2 stands at slider position 4, and position 9 below gives 4.0, so the
    // slider's number is not the scale itself.
    EXPECT_EQ(form->ScalingTB->value(), 4);
    EXPECT_FALSE(form->ScalingTB->isVisibleTo(form->ScrollBox));

    form->ScalingTB->setValue(9);
    // The new scale is in the options at once; only the costly rebuild waits.
    EXPECT_FLOAT_EQ(door.options.GSF, 4.0f);
    clock.advance(500);
    form->ScalingTB->setValue(7);
    clock.advance(500);
    form->ScalingTB->setValue(9);
    // Each move starts the wait of 750 ms again. The moves come at 0, 500 and 1000 ms, so the
    // rebuild is due at 1750: none at 1749, one a millisecond later.
    clock.advance(749);
    EXPECT_TRUE(callsStarting("rescaleLayout").isEmpty());
    clock.advance(1);
    EXPECT_EQ(callsStarting("rescaleLayout").size(), 1);
    // A long wait afterwards shows that the timer runs once and doesn't repeat.
    clock.advance(5000);
    EXPECT_EQ(callsStarting("rescaleLayout").size(), 1);
}

TEST_F(SettingsFormTest, EveryCloseClearsTheConfigFlag)
{
    struct Case {
        const char* name;
        std::function<void(TsettingsForm&)> close;
        int result;
    };
    const Case cases[] = {
        {"OK", [](TsettingsForm& f) { f.OKClick(); }, SettingsOK},
        {"Cancel", [](TsettingsForm& f) { f.CancelButtonClick(); }, SettingsCancel},
        {"box taken away",
            [](TsettingsForm& f) {
                // As the sub-window layer hosts the box and gives it back on Esc or a click beside.
                QWidget host;
                // The box must be back at the form before host goes out of scope, because a
                // QWidget deletes its children. The events are processed so that a close put off
                // to the event loop has happened before the checks.
                f.ScrollBox->setParent(&host);
                f.ScrollBox->setParent(&f);
                QCoreApplication::processEvents();
            },
            SettingsCancel},
    };
    for (const Case& c : cases) {
        done.clear();
        form->FormShow();
        ASSERT_TRUE(door.configWindowOpen()) << c.name;
        c.close(*form);
        EXPECT_FALSE(door.configWindowOpen()) << c.name;
        EXPECT_EQ(done, QList<int> {c.result}) << c.name;
        // Once per opening.
        form->OKClick();
        form->CancelButtonClick();
        EXPECT_EQ(done.size(), 1) << c.name;
    }
}

TEST_F(SettingsFormTest, SelectedAccountOnlyWithOK)
{
    door.records = {record("a"), record("b")};
    form->FormShow();
    form->settingsLV->setCurrentRow(1);
    form->CancelButtonClick();
    // The row picked before Cancel is forgotten, and the answer is the running account again.
    EXPECT_EQ(form->selectedAccount(), 0);
    form->FormShow();
    form->settingsLV->setCurrentRow(1);
    form->OKClick();
    EXPECT_EQ(form->selectedAccount(), 1);
}

TEST_F(SettingsFormTest, WindowOptions)
{
    door.options.autosnap = true;
    door.options.autohide = true;
    door.options.DeviceName = "Panel";
    form->FormShow();
    EXPECT_TRUE(form->AutoHideCB->isEnabled());
    EXPECT_TRUE(form->AutoHideCB->isChecked());
    // Hiding depends on snapping. Taking the tick from one clears and locks the other, so OK can't
    // store hiding without snapping.
    form->SnapCB->setChecked(false);
    EXPECT_FALSE(form->AutoHideCB->isChecked());
    EXPECT_FALSE(form->AutoHideCB->isEnabled());
    form->FSButtonsCB->setChecked(true);
    form->OKClick();
    EXPECT_FALSE(door.options.autosnap);
    EXPECT_FALSE(door.options.autohide);
    EXPECT_TRUE(door.options.FSButtons);
    EXPECT_TRUE(callsStarting("SetDeviceToken").isEmpty()) << "the name did not change";

    form->FormShow();
    // Only a name that differs from the stored one makes the form announce the device again. The
    // opening before left it at "Panel" and made no such call.
    form->DeviceNameEdit->setText("Kitchen panel");
    door.calls.clear();
    form->OKClick();
    EXPECT_EQ(door.options.DeviceName, "Kitchen panel");
    EXPECT_TRUE(door.options.DeviceNameChanged);
    // last() must not be called on an empty list, so the test stops here if nothing was logged.
    ASSERT_FALSE(door.calls.isEmpty());
    EXPECT_EQ(door.calls.last(), "SetDeviceToken") << "after the settings were written";
}

TEST_F(SettingsFormTest, IntroAsAccountNameShowsTheIntroductionAgain)
{
    door.options.introdone = 1;
    form->AccountNameEdit->setText("intro");
    // setText() doesn't emit editingFinished, so the test does. The word is taken as a command:
    // the edit is emptied, and the introduction's mark goes back to 0 and is saved.
    emit form->AccountNameEdit->editingFinished();
    EXPECT_TRUE(form->AccountNameEdit->text().isEmpty());
    EXPECT_EQ(door.options.introdone, 0);
    EXPECT_FALSE(callsStarting("saveSettings").isEmpty());
}

TEST_F(SettingsFormTest, EverythingInPlaceSwitchesTheRelayOnAndChecksAgain)
{
    door.zcs.zcsinfoUS = door.zcs.zcsinfoDS = door.zcs.zcsinfoDE = true;
    door.zcs.zcsinfosuccess = door.zcs.zcsinfodone = true;
    door.zcs.zcsinfoDV = 2003200;
    form->ApplyButtonClick();
    ASSERT_TRUE(door.accountEvents.listened(&TzarvoAccountResults::zcsInfoDone));
    // The relay's information arrives before the check results, so it is there when the diagnosis
    // runs. Both paths then fail, which leaves the relay as the way out.
    emit door.accountEvents.zcsInfoDone();
    results(0, 0);
    clock.advance(4000);
    EXPECT_EQ(messages, QStringList {DiagnosisText(CheckDiagnosis::EnableZCSAndRecheck)});
    // Still the one request from the first Apply. The message comes before the second attempt,
    // which takes up to another 1500 ms to start.
    EXPECT_EQ(callsStarting("getZCSinfoFromServer").size(), 1);
    clock.advance(1500);
    EXPECT_TRUE(stored().useZCS);
    EXPECT_EQ(callsStarting("getZCSinfoFromServer").size(), 2) << "Apply ran again";
}

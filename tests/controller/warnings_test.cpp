// Numbered warnings: texts, shared once-only flags, forcing, grace period; connection failures.
#include "mivofakes.h"

#include "base/languages.h"
#include "controller/warnings.h"
#include "link/connectorapi.h"
#include "link/linkconfig.h"
#include "support/testmivo.h"
#include "support/testutil.h"

#include <QFile>

#include <optional>

namespace {

// Checks which warnings are shown, with which text, and how often. The first tests call the plain
// functions that map warning numbers and connection errors to texts, and two later ones run over
// the translated string tables. The others go through a controller with fake dialogs: a warning
// passes the grace period, the demo state and its once-only flag before a dialog counts it. Since
// these tests share one controller from start to end, the order of their calls decides which flags
// are still open.
TEST(WarningTexts, EveryNumberHasItsKeyAndOthersNone)
{
    // The texts double as lookup keys for the translations, so they are compared letter by letter,
    // odd spellings included. Changing one here or in the code would cut it off from its table
    // entries.
    const std::vector<std::pair<TWarningNr, const char*>> table = {
        {TWarningNr::InvalidCredentials, "Username, password or shared key are not valid."},
        {TWarningNr::ConnectFailed, "Could not succesfully connect to the device."},
        {TWarningNr::ConfigurationChanged, "The configuration in your zarvo is not the same as in your app."},
        {TWarningNr::NoKnx, "There was no KNX connection. Check your device."},
        {TWarningNr::NoEnOcean, "There was no enOcean connection. Check your device."},
        {TWarningNr::ProfileNotSelected,
            "This profile was not selected for a device, please check this in the configuration."},
        {TWarningNr::RequestIncomplete, "The request was not complete, check the settings."},
        {TWarningNr::RemoteAccessOnFailed, "Error enabling remote access"},
        {TWarningNr::RemoteAccessOffFailed, "Error disabling remote access"},
        {TWarningNr::NotAuthorized, "This user is not authorized for this operation."},
        {TWarningNr::RelayDeviceNotFound, "zarvo Connect Service: Could not find your zarvo."},
        {TWarningNr::RelayNoToken, "zarvo Connect Service: Could not get token, please try again later."},
        {TWarningNr::RelayNotAuthorized, "zarvo Connect Service: Not authorized."},
        {TWarningNr::RelayNoSubscription,
            "zarvo Connect Service: This service is not available for your user at this moment. (No "
            "subscription)"},
        {TWarningNr::RelayOtherDevice,
            "zarvo Connect Service: This service is not available for rhis device at this moment "
            "(subscription set "
            "for other devices)."},
        {TWarningNr::TooManyAttempts, "BruteForceProtection"},
        {TWarningNr::PresenceSimulationActive, "Presence simulation is active."},
    };
    for (const auto& [nr, key] : table) {
        SCOPED_TRACE(name(nr));
        EXPECT_EQ(WarningKey(nr, false), QString::fromUtf8(key));
    }
    // Numbers without a warning of their own give an empty key. WarningNR relies on this too:
    // number 13 shows nothing, even when forced.
    for (int nr : {0, 13, 16, 17, 18, 19, 20, 23, 25})
        EXPECT_TRUE(WarningKey(TWarningNr(nr), false).isEmpty()) << nr;
    // With the second argument set, the two warnings that can stem from a wrong password turn into
    // the short password text. Others, like the unselected profile, keep theirs.
    EXPECT_EQ(WarningKey(TWarningNr::InvalidCredentials, true), "Password too short.");
    EXPECT_EQ(WarningKey(TWarningNr::ConnectFailed, true), "Password too short.");
    EXPECT_EQ(
        WarningKey(TWarningNr::ProfileNotSelected, true), WarningKey(TWarningNr::ProfileNotSelected, false));
}

TEST(ConnectionFailedWarning, ByErrorNumberAndStatus)
{
    struct Case {
        int en, sc;
        std::optional<TWarningNr> warning;
    };
    // Status 429 wins whatever the error number is. After that, 111 picks a relay warning by
    // status and gives none for a status it does not know, such as 108. 110 gives none either, and
    // the remaining numbers, 0 and -2 among them, fall back to ConnectFailed.
    const Case cases[] = {
        {111, 98, TWarningNr::RelayNoToken},
        {111, 99, TWarningNr::RelayNoToken},
        {111, 100, TWarningNr::RelayNoToken},
        {111, 102, TWarningNr::RelayNoToken},
        {111, 103, TWarningNr::RelayNoToken},
        {111, 104, TWarningNr::RelayNoToken},
        {111, 101, TWarningNr::RelayDeviceNotFound},
        {111, 105, TWarningNr::RelayNoSubscription},
        {111, 106, TWarningNr::RelayNotAuthorized},
        {111, 107, TWarningNr::RelayOtherDevice},
        {111, 429, TWarningNr::TooManyAttempts},
        {111, 0, std::nullopt},
        {111, 108, std::nullopt},
        {110, 429, TWarningNr::TooManyAttempts},
        {110, 401, std::nullopt},
        {110, 500, std::nullopt},
        {101, 429, TWarningNr::TooManyAttempts},
        {109, 429, TWarningNr::TooManyAttempts},
        {101, 0, TWarningNr::ConnectFailed},
        {105, 0, TWarningNr::ConnectFailed},
        {0, 0, TWarningNr::ConnectFailed},
        {-2, 0, TWarningNr::ConnectFailed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectionFailedWarning(c.en, c.sc), c.warning) << c.en << " " << c.sc;
}

// The messages here are their keys: the fixture's languages have no table loaded.
class Warnings : public MivoFixture { };

// ConnectFailed, ProfileNotSelected and RemoteAccessOffFailed share one flag, and the relay
// warnings share another. The first shown of a group closes it for the rest, and forcing goes past
// the flag.
TEST_F(Warnings, SharedFlagsLetTheFirstOfAGroupThroughUntilReset)
{
    EXPECT_TRUE(mivo->WarningNR(TWarningNr::ConnectFailed, false));
    EXPECT_FALSE(mivo->WarningNR(TWarningNr::ProfileNotSelected, false));
    EXPECT_FALSE(mivo->WarningNR(TWarningNr::RemoteAccessOffFailed, false));
    EXPECT_TRUE(mivo->WarningNR(TWarningNr::RemoteAccessOffFailed, true)); // forced
    EXPECT_TRUE(mivo->WarningNR(TWarningNr::RelayDeviceNotFound, false));
    EXPECT_FALSE(mivo->WarningNR(TWarningNr::RelayOtherDevice, false));
    // NotAuthorized has no once-only flag, so it shows twice in a row without being forced.
    EXPECT_TRUE(mivo->WarningNR(TWarningNr::NotAuthorized, false));
    EXPECT_TRUE(mivo->WarningNR(TWarningNr::NotAuthorized, false));
    EXPECT_FALSE(mivo->WarningNR(TWarningNr(13), true));
    mivo->ResetWarnings();
    EXPECT_TRUE(mivo->WarningNR(TWarningNr::ProfileNotSelected, false));
    // Six were shown: ConnectFailed, the forced RemoteAccessOffFailed, RelayDeviceNotFound,
    // NotAuthorized twice, and ProfileNotSelected after the reset.
    EXPECT_EQ(dialogs.messages().size(), 6);
}

TEST_F(Warnings, TheAccountsConnectionWarningsWaitWhileADemoRuns)
{
    mivo->demo = 2;
    int waiting = 0;
    // Going through all the numbers, with the count checked below, makes a warning that joins or
    // leaves the account's group show up here.
    for (const TWarningNr nr : kWarningNrs) {
        if (!AccountConnectionWarning(nr))
            continue;
        ++waiting;
        // Forced on purpose: the demo holds these back even where a once-only flag would be passed
        // over.
        EXPECT_FALSE(mivo->WarningNR(nr, true)) << name(nr);
    }
    EXPECT_EQ(waiting, 8);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // What the demo itself raises still shows.
    EXPECT_TRUE(mivo->WarningNR(TWarningNr::NotAuthorized, false));
    // After the demo they speak again: nothing was marked as shown meanwhile.
    mivo->demo = 0;
    EXPECT_TRUE(mivo->WarningNR(TWarningNr::ConnectFailed, false));
    EXPECT_TRUE(mivo->WarningNR(TWarningNr::RelayNoToken, false));
    EXPECT_TRUE(mivo->WarningNR(TWarningNr::InvalidCredentials, false));
    // The NotAuthorized raised during the demo and the three after it. These three also show that
    // their flags are separate, since none blocks the next.
    EXPECT_EQ(dialogs.messages().size(), 4);
}

TEST_F(Warnings, TooManyAttemptsShowsOnceEvenWhenForced)
{
    mivo->supportForumAddress = "https://forum.example";
    EXPECT_TRUE(mivo->WarningNR(TWarningNr::TooManyAttempts, false));
    EXPECT_FALSE(mivo->WarningNR(TWarningNr::TooManyAttempts, true));
    // Another warning shown in between must not open the flag of TooManyAttempts again.
    mivo->WarningNR(TWarningNr::ConnectFailed, true);
    EXPECT_FALSE(mivo->WarningNR(TWarningNr::TooManyAttempts, false));
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_TRUE(dialogs.messages()[0].startsWith("There have been too many failed login attempts"));
    EXPECT_TRUE(dialogs.messages()[0].endsWith("For more information, see https://forum.example"));
}

// Without an address the closing sentence that would introduce it is dropped, so the text does not
// end by pointing at nothing.
TEST_F(Warnings, TooManyAttemptsWithoutAnAddressEndsWithoutPointingAnywhere)
{
    ASSERT_TRUE(mivo->supportForumAddress.isEmpty()); // none is known unless set
    EXPECT_TRUE(mivo->WarningNR(TWarningNr::TooManyAttempts, false));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0],
        "There have been too many failed login attempts with an incorrect password. Please wait one hour "
        "and try to log in again or contact your installer for support.");
}

TEST_F(Warnings, OnlyAShownWarningBringsTheWindowForward)
{
    // The object reaches the dialogs and the desktop it was handed, not the hooks.
    EXPECT_TRUE(mivo->WarningNR(TWarningNr::ConnectFailed, false));
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.bringsToFront, 1);
    EXPECT_FALSE(mivo->WarningNR(TWarningNr::ConnectFailed, false)); // once only
    EXPECT_EQ(dialogs.bringsToFront, 1);
    // The warning about a reply that is too large takes another way than WarningNR, but it has to
    // bring the window forward just the same.
    EXPECT_TRUE(mivo->ReplyTooLargeWarning(true, QString(), true));
    EXPECT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.bringsToFront, 2);
    mivo->justActive = true; // the grace period after activation
    EXPECT_FALSE(mivo->WarningNR(TWarningNr::NotAuthorized, true));
    EXPECT_EQ(dialogs.bringsToFront, 2);
}

// The fixture's controller was built without this address, so a second one is created with its own
// configuration.
TEST_F(Warnings, TheSupportAddressComesFromTheLinkConfiguration)
{
    TLinkConfig c;
    c.supportForumAddress = QStringLiteral("https://support.example/forum");
    TTestMivo configured(
        nullptr, [](QObject*) { return std::make_unique<FakeConnector>(); }, {}, c);
    EXPECT_EQ(configured.supportForumAddress, QStringLiteral("https://support.example/forum"));
}

TEST(TooManyAttemptsText, EveryTranslationLosesOnlyItsClosingSentenceWithoutAnAddress)
{
    // The loader reads the string tables from the source tree, so the test covers the texts
    // themselves. A file that cannot be opened gives no table, and the load below then fails.
    TzarvoLanguages words([](const QString& code) -> std::optional<QByteArray> {
        QFile f(testutil::fixturePath(QStringLiteral("../../resources/builtin/LS%1.strings").arg(code)));
        return f.open(QIODevice::ReadOnly) ? std::optional<QByteArray>(f.readAll()) : std::nullopt;
    });
    const QString key = WarningKey(TWarningNr::TooManyAttempts, false);
    for (const char* code : {"en", "de", "fr", "nl", "it", "es", "sv", "ru"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(words.load(QString::fromLatin1(code)));
        const QString full = words.text(key);
        // A missing entry returns the key itself. Without this stop, the checks below would run on
        // the bare key instead of a translation.
        ASSERT_NE(full, key);
        EXPECT_EQ(TooManyAttemptsText(full, "https://forum.example"), full + " https://forum.example");
        const QString cut = TooManyAttemptsText(full, QString());
        // One sentence less, ending where the sentence before it ends.
        EXPECT_TRUE(full.startsWith(cut));
        EXPECT_TRUE(cut.endsWith(u'.'));
        // What was cut may hold no further sentence break, so exactly one sentence went. The two
        // size limits catch a cut in the wrong place: fewer than 50 characters gone and more than
        // half of the text left.
        EXPECT_FALSE(full.mid(cut.size()).trimmed().contains(". "));
        EXPECT_LT(full.size() - cut.size(), 50);
        EXPECT_GT(cut.size(), full.size() / 2);
    }
    // A text without an earlier sentence end to cut back to comes back whole rather than empty.
    EXPECT_EQ(TooManyAttemptsText("No closing sentence", QString()), "No closing sentence");
}

TEST(RefusalReason, TheLinksWordsWithTheirNumbersInEveryLanguage)
{
    TzarvoLanguages words([](const QString& code) -> std::optional<QByteArray> {
        QFile f(testutil::fixturePath(QStringLiteral("../../resources/builtin/LS%1.strings").arg(code)));
        return f.open(QIODevice::ReadOnly) ? std::optional<QByteArray>(f.readAll()) : std::nullopt;
    });
    // Exactly as the link words them.
    const QString larger = QString::fromLatin1(kReasonReplyLarger).arg(104).arg(64);
    const QString endless = QString::fromLatin1(kReasonNoEndMarker).arg(32);
    for (const char* code : {"en", "de", "fr", "nl", "it", "es", "sv", "ru"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(words.load(QString::fromLatin1(code)));
        const QString a = LocalizedRefusalReason(words, larger);
        // A translation may place the words as its grammar wants, but swapping the two numbers
        // would turn the meaning around: 104 has to come before 64.
        EXPECT_TRUE(a.contains("104") && a.contains("64") && a.indexOf("104") < a.indexOf("64"))
            << a.toStdString();
        // A percent sign left over would mean a placeholder that was never filled.
        EXPECT_FALSE(a.contains('%'));
        const QString b = LocalizedRefusalReason(words, endless);
        EXPECT_TRUE(b.contains("32")) << b.toStdString();
        // Words the table does not know, or none: that it is too large, never English words.
        const QString generic = words.text("it is too large");
        EXPECT_EQ(LocalizedRefusalReason(words, "the moon is made of cheese"), generic);
        EXPECT_EQ(LocalizedRefusalReason(words, QString()), generic);
        // In English the translation may equal the source text, so the check that something was
        // translated covers the other languages.
        if (QLatin1String(code) != QLatin1String("en")) {
            EXPECT_NE(a, larger);
            EXPECT_NE(b, endless);
            EXPECT_NE(generic, "it is too large");
        }
    }
    ASSERT_TRUE(words.load(QStringLiteral("de")));
    EXPECT_EQ(LocalizedRefusalReason(words, larger),
        "die Antwort ist größer (104 MB) als die 64 MB, die das Programm annimmt");
    // The whole reason has to match. Known words with more behind them count as unknown and give
    // the general text, so no half-translated sentence appears.
    EXPECT_EQ(LocalizedRefusalReason(words, larger + " and more"), "sie ist zu groß");
}

TEST_F(Warnings, NothingDuringTheGracePeriod)
{
    mivo->justActive = true;
    // Forcing does not get past the grace period, neither for a warning without a flag nor for one
    // with a flag.
    EXPECT_FALSE(mivo->WarningNR(TWarningNr::NotAuthorized, true));
    EXPECT_FALSE(mivo->WarningNR(TWarningNr::ConnectFailed, true));
    EXPECT_FALSE(mivo->OtherWarning); // not shown, so not blocked later
    EXPECT_EQ(dialogs.count(), 0);
}

// Three characters count as too short, six do not. The second call is forced because the first has
// already used up the flag.
TEST_F(Warnings, ShortPasswordReplacesTheConnectionText)
{
    account().Password = "abc";
    mivo->WarningNR(TWarningNr::ConnectFailed, false);
    account().Password = "abcdef";
    mivo->WarningNR(TWarningNr::ConnectFailed, true);
    EXPECT_EQ(dialogs.messages(),
        (QStringList {"Password too short.", "Could not succesfully connect to the device."}));
}

TEST_F(Warnings, AcceptingTheChangedConfigurationShowsLoadingBeforeReloading)
{
    // The dialog is answered with yes, which is what starts the reload.
    dialogs.answer = true;
    QStringList order;
    // Records how many requests were already sent when the loading form was asked for. The
    // expected loading:0 shows that the form comes before the first request.
    mivo->onShowLoadingForm = [&] { order << QStringLiteral("loading:%1").arg(con->sent.size()); };
    EXPECT_TRUE(mivo->WarningNR(TWarningNr::ConfigurationChanged, false));
    ASSERT_EQ(dialogs.questions().size(), 1);
    EXPECT_EQ(dialogs.questions()[0],
        "The configuration in your zarvo is not the same as in your app. "
        "Load profile configuration?");
    EXPECT_EQ(order, QStringList {"loading:0"});
    // The configuration is requested first. Its sender is null, so the reply belongs to the
    // controller and not to a window.
    ASSERT_EQ(con->sent.size(), 2u);
    EXPECT_EQ(con->sent[0].req->toDo, TReplyCode::Configuration);
    EXPECT_EQ(con->sent[0].req->sender, nullptr);
}

TEST_F(Warnings, DecliningTheChangedConfigurationLoadsNothing)
{
    dialogs.answer = false;
    mivo->WarningNR(TWarningNr::ConfigurationChanged, false);
    EXPECT_TRUE(con->sent.empty());
}

// The second failure stays silent because the first one closed the flag. Activating the controller
// opens it again but also starts the grace period, so a failure is shown only after the timer has
// ended that period.
TEST_F(Warnings, FailedRaceWarnsOnceUntilReactivated)
{
    mivo->ConnectionFailed(103, 0, "Could not connect.");
    mivo->ConnectionFailed(103, 0, "Could not connect.");
    EXPECT_EQ(dialogs.messages().size(), 1);
    mivo->setActive(true);
    mivo->setActive(false);
    mivo->setActive(true);
    mivo->ConnectionFailed(103, 0, "Could not connect.");
    EXPECT_EQ(dialogs.messages().size(), 1); // inside the grace period
    mivo->onActiveTimer();
    mivo->ConnectionFailed(103, 0, "Could not connect.");
    EXPECT_EQ(dialogs.messages().size(), 2);
    // Error 110 with status 401 maps to no warning. Error 111 with status 101 has the flag of the
    // relay group, which is still open although ConnectFailed was shown just before.
    mivo->ConnectionFailed(110, 401, "Could not connect.");
    mivo->ConnectionFailed(111, 101, "Could not connect.");
    EXPECT_EQ(dialogs.messages().last(), "zarvo Connect Service: Could not find your zarvo.");
}

TEST_F(Warnings, AParsedConfigurationLetsTheOnceOnlyWarningsShowAgain)
{
    // A demo start parses its configuration without a configuration reply before it: the parse
    // itself must open the flags again, an unreadable document included.
    const QString demo = QStringLiteral(
        "<profile><component><page>1</page><order>1</order><type>page</type><desc>Home</desc></component>"
        "<frame><type>p</type><page>1</page></frame><startpage>1</startpage></profile>");
    // ConfigurationChanged asks a question, and a yes would start loading in the middle of the
    // flag checks.
    dialogs.answer = false;
    // Each of these must have a flag of its own, or the first would block the next in the loops
    // below. The parse opens them again.
    const std::vector<TWarningNr> reopened = {TWarningNr::ConnectFailed, TWarningNr::NoKnx,
        TWarningNr::NoEnOcean, TWarningNr::RelayNoToken, TWarningNr::PresenceSimulationActive};
    // The parse leaves these closed: they show before it and stay silent after it.
    const std::vector<TWarningNr> kept
        = {TWarningNr::ConfigurationChanged, TWarningNr::InvalidCredentials, TWarningNr::TooManyAttempts};
    for (const QString& document : {demo, QStringLiteral("<profile><startpage>x</startpage></profile>")}) {
        SCOPED_TRACE(document.toStdString());
        // Opens the flags closed by the previous document, including those a parse does not touch.
        // Otherwise the second round would stop at its first assertion on the kept ones.
        mivo->ResetWarnings();
        for (TWarningNr nr : reopened)
            ASSERT_TRUE(mivo->WarningNR(nr, false)) << name(nr);
        for (TWarningNr nr : kept)
            ASSERT_TRUE(mivo->WarningNR(nr, false)) << name(nr);
        mivo->demo = 1;
        mivo->parseProfileXML(document);
        // The account's connection warnings wait while the demo runs: the flags are looked at after.
        mivo->demo = 0;
        for (TWarningNr nr : reopened)
            EXPECT_TRUE(mivo->WarningNR(nr, false)) << name(nr);
        for (TWarningNr nr : kept)
            EXPECT_FALSE(mivo->WarningNR(nr, false)) << name(nr);
    }
}

TEST_F(Warnings, PersistentStartStatusesWarn)
{
    // One of these statuses raises a question. Declining it keeps a reload from mixing with the
    // calls that follow.
    dialogs.answer = false;
    mivo->ConnectionSucces(202, "Connected");
    mivo->ConnectionSucces(203, "Connected");
    mivo->ConnectionSucces(204, "Connected");
    mivo->ConnectionSucces(200, "Connected");
    // The dialogs are counted over all four calls: one question and two messages, with no check of
    // which status raised which.
    EXPECT_EQ(dialogs.questions().size(), 1);
    EXPECT_EQ(dialogs.messages().size(), 2);
}

} // namespace

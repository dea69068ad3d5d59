/*
 * Exercises the settings rules as plain function calls, with no window, controller or clock. Many
 * tests walk a table of inputs and expected results, so a new case is usually one more row, and
 * the text streamed after a comparison tells which row failed. The tests share no state, so they
 * can run alone or in any order. The connection tests follow the path of a check: a status becomes
 * a result, two results become row texts, and the same two results together with a TZCSRect become
 * a diagnosis.
 */
#include "windows/settingsrules.h"

#include "base/languages.h"
#include "support/englishwords.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(SettingsRules, AddressEdits)
{
    struct Case {
        const char* text;
        const char* host;
        // Three outcomes have to stay apart: the number that was typed, 2199 when the text has no
        // port part, and no value when the part after the colon is not a number. Folding the last
        // two together would overwrite an account's port after a typing mistake.
        std::optional<int> port;
        TAddressInput::Fault fault;
    };
    using F = TAddressInput::Fault;
    // 65535 is the last port accepted, and 0 and 65536 are out of range. "-5" is read as a number
    // and gets PortRange, unlike "abc", which only leaves the port open. Blanks around either part
    // are dropped, so " ctrl.local : 2300 " gives "ctrl.local" and 2300.
    const Case cases[] = {
        {"192.168.1.20:2200", "192.168.1.20", 2200, F::None},
        {"ctrl.local", "ctrl.local", 2199, F::None},
        {" ctrl.local : 2300 ", "ctrl.local", 2300, F::None},
        {"ctrl.local:abc", "ctrl.local", std::nullopt, F::None}, // keeps the account's port
        {"", "", 2199, F::None},
        {"ctrl.local:0", "", std::nullopt, F::PortRange},
        {"ctrl.local:65536", "", std::nullopt, F::PortRange},
        {"ctrl.local:-5", "", std::nullopt, F::PortRange},
        {"ctrl.local:65535", "ctrl.local", 65535, F::None},
        {"fe80::1", "", std::nullopt, F::IPv6}, // never split at its first ':'
        {"[::1]:2199", "", std::nullopt, F::IPv6},
        {"[::1]", "", std::nullopt, F::IPv6},
    };
    for (const Case& c : cases) {
        const TAddressInput in = ParseAddressInput(QString::fromUtf8(c.text));
        EXPECT_EQ(in.fault, c.fault) << c.text;
        // A rejected address promises nothing but its fault, so the host and port in those rows
        // are fillers and are not compared.
        if (c.fault != F::None)
            continue;
        EXPECT_EQ(in.host, QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(in.port, c.port) << c.text;
    }
    EXPECT_EQ(AddressText("192.168.1.20", 2200), "192.168.1.20:2200");
    // 2199 is left out of the text because parsing puts it back: "ctrl.local" reads as port 2199
    // again, so writing and reading agree.
    EXPECT_EQ(AddressText("ctrl.local", 2199), "ctrl.local");
    const TEnglishWords words;
    // Only the presence of a text is required; the wording may change without touching this test.
    EXPECT_FALSE(AddressFaultText(words, TAddressInput::Fault::IPv6).isEmpty());
    EXPECT_FALSE(AddressFaultText(words, TAddressInput::Fault::PortRange).isEmpty());
}

TEST(SettingsRules, PasswordsOfSixOrMore)
{
    EXPECT_FALSE(PasswordLongEnough(""));
    EXPECT_FALSE(PasswordLongEnough("12345"));
    EXPECT_TRUE(PasswordLongEnough("123456"));
}

TEST(SettingsRules, AccountRows)
{
    TzarvoAccountRecord r;
    r.Username = "anna";
    r.LocalHost = "10.0.0.2";
    r.RemoteHost = "home.example";
    // Without an account name both captions fall back on the user name, but differently: one puts
    // the user before the local host, the other puts the remote host before the user.
    EXPECT_EQ(AccountRowText(r), "anna - 10.0.0.2");
    EXPECT_EQ(AppliedRowText(r), "home.example - anna");
    // A name replaces both fallback captions completely, hosts and user included.
    r.Accountname = "Home";
    EXPECT_EQ(AccountRowText(r), "Home");
    EXPECT_EQ(AppliedRowText(r), "Home");
}

TEST(SettingsRules, ProfileReplies)
{
    // Six lines go in and three come out. "noid" has no number, "x7" is not one, and a line that
    // starts with a blank is dropped as well. A bad line is skipped without ending the list, and
    // the last line counts even without a line feed.
    const QList<TzarvoProfileItem> p = ParseProfileList(QStringLiteral(
        "1 Home\n2 \U0001F4C1 Floors \U0001F4C1\r\nnoid\nx7 Bad id\n 5 leading blank\n12 Last without LF"));
    // Stops the test on a wrong count, because p[2] below would otherwise read past the end of the
    // list.
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(p[0].Id, 1);
    EXPECT_EQ(p[0].Name, "Home");
    EXPECT_EQ(p[1].Id, 2);
    // The folder sign is replaced at both ends of the name, and the carriage return before the
    // line feed does not stay in it.
    EXPECT_EQ(p[1].Name, QStringLiteral("\u2630 Floors \u2630"));
    EXPECT_EQ(p[2].Id, 12);
    EXPECT_EQ(p[2].Name, "Last without LF");
    EXPECT_TRUE(ParseProfileList("").isEmpty());

    QString many;
    for (int i = 0; i < kMaxProfiles + 50; ++i)
        many += QStringLiteral("%1 p\n").arg(i);
    // The reply holds 50 lines more than allowed. The surplus is cut off, and the profiles up to
    // the limit are still returned.
    EXPECT_EQ(ParseProfileList(many).size(), kMaxProfiles);
}

TEST(SettingsRules, ScaleSlider)
{
    // Every step maps back to its own position.
    for (int pos = 0; pos <= 9; ++pos)
        EXPECT_EQ(SliderPositionForScale(ScaleForSliderPosition(pos)), pos) << pos;
    EXPECT_EQ(SliderPositionForScale(1.2f), 4);
    EXPECT_FLOAT_EQ(ScaleForSliderPosition(9), 4.0f);
    // Between steps: moved to a step.
    EXPECT_EQ(SliderPositionForScale(1.1f), 3);
    EXPECT_EQ(SliderPositionForScale(0.3f), 0);
    // 7.0 is larger than the scale at the last position, 4.0, and ends at that position instead of
    // running past 9.
    EXPECT_EQ(SliderPositionForScale(7.0f), 9);
    // The limit works in the other direction too: position 42 gives the scale of position 9.
    EXPECT_FLOAT_EQ(ScaleForSliderPosition(42), 4.0f);
}

TEST(SettingsRules, CheckOutcomes)
{
    EXPECT_EQ(CheckResultForStatus(200), CheckAnswered);
    // The border lies between 298 and 299, not at 300: 298 still counts as answered while 299 is a
    // failure.
    EXPECT_EQ(CheckResultForStatus(298), CheckAnswered);
    EXPECT_EQ(CheckResultForStatus(299), CheckHostFailed);
    EXPECT_EQ(CheckResultForStatus(401), CheckCredentialsRefused);
    // 0 and 88 both end as a failed host here. CheckFailureFor is what separates them later, where
    // 88 means the certificate.
    EXPECT_EQ(CheckResultForStatus(0), CheckHostFailed);
    EXPECT_EQ(CheckResultForStatus(88), CheckHostFailed);

    const TEnglishWords words;
    const QString ok = words.text("OK");
    const QString failed = words.text("Failed");
    struct Case {
        // r1 is the result of the local path and r2 that of the remote one; swapping them swaps
        // the row texts.
        int r1, r2;
        QString credentials, local, remote;
        bool buttonOK;
    };
    // A refusal of the credentials proves that the host was reached, so in the second row the
    // local text is OK although the login failed. When neither host answers, nothing is known
    // about the credentials and their text stays empty. One answered path is enough for buttonOK,
    // as the fourth row shows.
    const Case cases[] = {
        {CheckAnswered, CheckAnswered, ok, ok, ok, true},
        {CheckCredentialsRefused, CheckHostFailed, failed, ok, failed, false},
        {CheckHostFailed, CheckHostFailed, "", failed, failed, false},
        {CheckAnswered, CheckHostFailed, ok, ok, failed, true},
        {CheckHostFailed, CheckCredentialsRefused, failed, failed, ok, false},
    };
    for (const Case& c : cases) {
        const auto t = FinalCheckTexts(words, c.r1, c.r2);
        // The result is optional and is dereferenced below, so an empty one has to end the test
        // here.
        ASSERT_TRUE(t);
        EXPECT_EQ(t->credentials, c.credentials) << c.r1 << " " << c.r2;
        EXPECT_EQ(t->local, c.local) << c.r1 << " " << c.r2;
        EXPECT_EQ(t->remote, c.remote) << c.r1 << " " << c.r2;
        EXPECT_EQ(t->buttonOK, c.buttonOK);
        EXPECT_FALSE(t->busy);
    }
    // One path still pending means there is no final text at all, even though the other has
    // answered.
    EXPECT_FALSE(FinalCheckTexts(words, CheckPending, CheckAnswered));
    // A path left out has no row text.
    const auto leftOut = FinalCheckTexts(words, CheckHostFailed, CheckNotConfigured);
    ASSERT_TRUE(leftOut);
    EXPECT_EQ(leftOut->local, failed);
    EXPECT_EQ(leftOut->remote, QString());
}

TEST(SettingsRules, CheckPathsAndWhyOnePathFailed)
{
    // Each row expects at least one path to be checked. A remote address of blanks counts as
    // empty, so " " does not start a remote check.
    struct Paths {
        const char *local, *remote;
        bool checkLocal, checkRemote;
    } const paths[] = {
        {"192.168.1.20", "home.example", true, true}, {"192.168.1.20", "", true, false},
        {"", "home.example", false, true},
        {"", " ", true, false}, // neither: the local check tells that no address was given
    };
    for (const Paths& p : paths) {
        const TCheckPaths c = CheckPathsFor(QString::fromLatin1(p.local), QString::fromLatin1(p.remote));
        EXPECT_EQ(c.local, p.checkLocal) << p.local << "|" << p.remote;
        EXPECT_EQ(c.remote, p.checkRemote) << p.local << "|" << p.remote;
    }
    // The reasons as the link words them.
    struct Why {
        int status;
        const char* linkReason;
        CheckFailure failure;
    } const whys[] = {
        {401, "", CheckFailure::Credentials},
        {88, "", CheckFailure::Certificate},
        {0, "the controller's certificate does not match the one expected", CheckFailure::Certificate},
        {0, "cannot connect to 127.0.0.1:2199 (Connection refused)", CheckFailure::Refused},
        {0, "cannot connect to 10.0.0.9:2199 (connect timed out)", CheckFailure::NoAnswer},
        {0, "no answer within 10 s", CheckFailure::NoAnswer},
        {0, "cannot connect to 10.1.1.1:2199 (No route to host)", CheckFailure::NoAnswer},
        {0, "cannot connect to nohost.example:2199 (Name or service not known)", CheckFailure::HostNotFound},
        {0, "no address for this side of the account", CheckFailure::NoAddress},
        {0, "the relay refused the connection (7)", CheckFailure::Relay},
        {0, "TLS handshake failed (wrong version number)", CheckFailure::Other},
        {0, "", CheckFailure::Other},
    };
    for (const Why& w : whys)
        EXPECT_EQ(CheckFailureFor(w.status, QString::fromLatin1(w.linkReason)), w.failure) << w.linkReason;
    // Every reason is a text of the translation table, none repeats another.
    QSet<QString> keys;
    // The values are listed by hand. A new CheckFailure has to be added to this list, and the
    // count below raised with it.
    for (const auto f :
        {CheckFailure::Credentials, CheckFailure::Refused, CheckFailure::NoAnswer, CheckFailure::HostNotFound,
            CheckFailure::NoAddress, CheckFailure::Certificate, CheckFailure::Relay, CheckFailure::Other})
        keys.insert(CheckFailureKey(f));
    // The set keeps equal keys once, so two failures sharing a key would leave 7.
    EXPECT_EQ(keys.size(), 8);
}

TEST(SettingsRules, Diagnosis)
{
    // Marks the record as successful and done, so its flags count as a received answer. The rows
    // with a plain TZCSRect() stand for a check that has no such answer.
    const auto info = [](bool us, bool ds, bool de, int dv) {
        TZCSRect z;
        z.zcsinfoUS = us;
        z.zcsinfoDS = ds;
        z.zcsinfoDE = de;
        z.zcsinfoDV = dv;
        z.zcsinfosuccess = true;
        z.zcsinfodone = true;
        return z;
    };
    using D = CheckDiagnosis;
    struct Case {
        TZCSRect z;
        bool usesZCS;
        int r1, r2;
        bool refresh;
        D expected;
    };
    // The version number decides between rows two and three: 2003108 is too old, 2003109 is not.
    // Row two also asks for profiles and has an answer on the local path, yet gets FirmwareTooOld,
    // so that finding comes before a refresh. The last row asks for profiles too, but with no path
    // answered there is nothing to load them from.
    const Case cases[] = {
        {info(true, true, true, 2003109), false, CheckHostFailed, CheckHostFailed, false,
            D::EnableZCSAndRecheck},
        {info(true, true, false, 2003108), true, CheckAnswered, CheckHostFailed, true, D::FirmwareTooOld},
        {info(true, true, false, 2003109), true, CheckHostFailed, CheckHostFailed, false,
            D::OfferToAlertDevice},
        {info(true, false, false, 2003109), true, CheckHostFailed, CheckHostFailed, false,
            D::NoDeviceSubscription},
        {info(false, true, false, 2003109), true, CheckHostFailed, CheckHostFailed, false, D::NoSubscription},
        // The remote path answered: nothing about the relay; profiles when asked for.
        {info(false, false, false, 2003109), true, CheckHostFailed, CheckAnswered, true, D::RefreshProfiles},
        {TZCSRect(), true, CheckAnswered, CheckHostFailed, true, D::RefreshProfiles},
        {TZCSRect(), true, CheckAnswered, CheckHostFailed, false, D::Nothing},
        {TZCSRect(), false, CheckHostFailed, CheckHostFailed, true, D::Nothing},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(DiagnosisFor(c.z, c.usesZCS, c.r1, c.r2, c.refresh), c.expected) << "case " << i;
    }
    // Nothing and RefreshProfiles are not in this list, so no text is demanded for them.
    for (D d : {D::EnableZCSAndRecheck, D::FirmwareTooOld, D::OfferToAlertDevice, D::NoDeviceSubscription,
             D::NoSubscription})
        EXPECT_FALSE(DiagnosisText(d).isEmpty());
}

TEST(SettingsRules, PinKeypad)
{
    struct Case {
        // The second value is the caret, counted in characters from the start: 0 is before the
        // first digit, and the text's length is after the last.
        TPinEntry before;
        QString key;
        TPinEntry after;
    };
    // A digit goes in at the caret and moves it on: "13" with the caret at 1 and key 2 becomes
    // "123" with the caret at 2. Backspace takes the character before the caret, so "123" at 1
    // becomes "23" at 0. Keys that are neither leave text and caret as they were.
    const Case cases[] = {
        {{"", 0}, "1", {"1", 1}},
        {{"13", 1}, "2", {"123", 2}},
        {{"123", 3}, kBackspaceKey, {"12", 2}},
        {{"123", 1}, kBackspaceKey, {"23", 0}},
        {{"123", 0}, kBackspaceKey, {"123", 0}}, // nothing before the caret
        {{"12", 9}, "3", {"123", 3}}, // a caret past the end counts as the end
        {{"12", 1}, "x", {"12", 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PressPinKey(c.before, c.key), c.after)
            << c.before.text.toStdString() << " " << c.key.toStdString();
}

TEST(SettingsRules, PinPopupPlacement)
{
    // The popup is centred across but sits above the middle: (800 - 233) / 2 gives 283, and a
    // third of the free height, (1000 - 414) / 3, gives 195, both rounded down.
    EXPECT_EQ(PinPopupPosition(QRect(0, 0, 800, 1000), QSize(233, 414)), QPoint(283, 195));
    // The same area moved by (100, 50) moves the popup by just that much, so the area's origin
    // must be added and not taken as zero.
    EXPECT_EQ(PinPopupPosition(QRect(100, 50, 800, 1000), QSize(233, 414)), QPoint(383, 245));
}

TEST(SettingsRules, TextIsReadableInEveryLook)
{
    for (bool designOne : {false, true}) {
        for (int scheme = 1; scheme <= 6; ++scheme) {
            const TSettingsPalette p = SettingsPalette(designOne, scheme);
            // Each pair is a text colour and the background it is drawn on. A new text colour in
            // the palette is covered only once its pair is added here.
            const std::pair<TAlphaColor, TAlphaColor> pairs[] = {
                {p.text, p.window},
                {p.secondaryText, p.window},
                {p.fieldText, p.field},
                {p.buttonText, p.button},
                {p.primaryText, p.primary},
                {p.selectionText, p.selection},
                {p.failed, p.window},
            };
            for (const auto& [fg, bg] : pairs)
                EXPECT_GE(ContrastRatio(fg, bg), 4.5) << "design one " << designOne << " scheme " << scheme
                                                      << std::hex << " " << fg << " on " << bg;
            EXPECT_FALSE(SettingsStyleSheet(designOne, scheme).isEmpty());
        }
    }
    // Pins the formula that the loop relies on: white on black is (1 + 0.05) / (0 + 0.05) = 21,
    // the largest ratio possible.
    EXPECT_NEAR(ContrastRatio(0xFFFFFFFF, 0xFF000000), 21.0, 0.01);
}

// The account record in every stored version, the protected form, the address setters and the
// two web-service calls of an account.
#include "base/folders.h"
#include "base/hash.h"
#include "base/log.h"
#include "base/text.h"
#include "link/dataprotector.h"
#include "link/linkconfig.h"
#include "link/settings.h"
#include "support/testutil.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

#include <unistd.h>

namespace {

// Writes account records field by field in the stored layouts, reads them into TzarvoSettings and
// checks the result, then runs an account's two web-service calls against a replaced HTTP post and
// puts the protected form through lost, damaged and unreadable keys. These values feed
// buildRecord, whose bytes go through load; save gives the bytes of the present layout. The tests
// share process-wide state, namely the key file, the cached key and the post hook, so the fixture
// drops the cached key before each test and FakeService takes its hook out again.
struct RecordValues {
    QString name = QStringLiteral("Home");
    QString user = QStringLiteral("anna");
    QString password = QStringLiteral("pässwörd");
    QString shared = QStringLiteral("sk-123");
    QString sn = QStringLiteral("SN0042");
    QString localHost = QStringLiteral("192.168.1.20");
    QString appToken = QStringLiteral("tok-9");
    QString localPort = QStringLiteral("2199");
    QString remoteHost = QStringLiteral("home.example");
    QString remotePort = QStringLiteral("2200");
    QString returnToPage = QStringLiteral("3");
    QString returnToPageTime = QStringLiteral("90");
    QString md5 = QStringLiteral("abc123");
    QString profile = QStringLiteral("2");
    QString pwrEnabled = QStringLiteral("0");
    QString hasPwr = QStringLiteral("1");
    QString preferedDesign = QStringLiteral("5");
    QString alertSince = QStringLiteral("5000000000");
    QString cliID = QStringLiteral("777");
    QString useZCS = QStringLiteral("1");
    QString appcert = QStringLiteral("ab12");
    QString designType = QStringLiteral("2");
    QString scheme = QStringLiteral("4");
    QString dark = QStringLiteral("1");
    QList<TzarvoProfileItem> profiles = {{7, QStringLiteral("Ground floor")}, {9, QStringLiteral("Garden")}};
};

// Writes a record the way version v stored it.
QByteArray buildRecord(int v, const RecordValues& x, const QString& tag = QString())
{
    QByteArray data;
    QBuffer b(&data);
    b.open(QIODevice::WriteOnly);
    // Numbers and flags are written as text too, which lets a test put a malformed value such as
    // "21x" into a numeric field.
    auto put = [&](const QString& s) { WriteStreamString(s, b); };
    // Credentials are plain text up to version 6 and scrambled from version 7 on, with a key of
    // their own per field. The user "anna" is thus written as it is for v = 6 and as
    // ScrambleText("anna", kScrambleKeyUsername) for v = 7.
    auto secret = [&](const QString& s, quint16 key) { put(v >= 7 ? ScrambleText(s, key) : s); };
    // An explicit tag goes in front of a body still laid out for v, so a test can vary the tag
    // alone. An empty tag means "derive it": v = 3 gives "zsv3".
    put(tag.isEmpty() ? QStringLiteral("zsv%1").arg(v) : tag);
    put(x.name);
    secret(x.user, kScrambleKeyUsername);
    secret(x.password, kScrambleKeyPassword);
    secret(x.shared, kScrambleKeySharedKey);
    // Fields carry no names, so position alone tells them apart. A version 10 record goes straight
    // from the shared key to the local host; a field written for the wrong version, or out of
    // turn, would shift everything after it.
    if (v >= 11)
        secret(x.sn, kScrambleKeySN);
    secret(x.localHost, kScrambleKeyLocalHost);
    if (v >= 14)
        secret(x.appToken, kScrambleKeyAppToken);
    put(x.localPort);
    put(x.remoteHost);
    put(x.remotePort);
    if (v >= 4)
        put(x.returnToPage);
    if (v >= 8)
        put(x.returnToPageTime);
    put(x.md5);
    put(x.profile);
    if (v >= 13)
        put(x.pwrEnabled);
    // These two came with version 12 but stand after the field of version 13: the order in the
    // record does not follow the order in which versions added fields.
    if (v >= 12) {
        put(x.hasPwr);
        put(x.preferedDesign);
    }
    // Four values that RecordValues has no member for. They must be written all the same, or the
    // reader would take the next fields for them.
    if (v >= 3)
        for (int i = 0; i < 4; ++i)
            put(QStringLiteral("0"));
    if (v >= 2)
        put(x.alertSince);
    if (v >= 5)
        put(x.cliID);
    if (v >= 6)
        put(x.useZCS);
    if (v >= 9)
        put(x.appcert);
    if (v >= 10) {
        put(x.designType);
        put(x.scheme);
        put(x.dark);
    }
    // The count leads, then an id and a name for each profile. The default values give "2", "7",
    // "Ground floor", "9", "Garden".
    put(QString::number(x.profiles.size()));
    for (const auto& p : x.profiles) {
        put(QString::number(p.Id));
        put(p.Name);
    }
    return data;
}

// Takes the bytes by value because QBuffer needs an array it may modify, while callers pass
// temporaries and const data. A ZarvoReadError from the reader passes through to the caller, and
// bytes left over after the record go unnoticed here.
void load(TzarvoSettings& s, QByteArray data)
{
    QBuffer b(&data);
    b.open(QIODevice::ReadOnly);
    s.LoadFromStream(b);
}

// Unlike buildRecord this has no choice of version: it yields whatever SaveToStream writes, with
// the secret fields in protected form.
QByteArray save(const TzarvoSettings& s)
{
    QByteArray data;
    QBuffer b(&data);
    b.open(QIODevice::WriteOnly);
    s.SaveToStream(b);
    return data;
}

class AccountRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the secret service the key lives in a file the tests can remove, damage or swap.
        // The file itself stays from one test to the next, so a test that needs a fresh key has to
        // remove it first.
        DataProtector::SetUseSecretService(false);
        DataProtector::ForgetCachedKey();
    }
};

} // namespace

TEST_F(AccountRecord, EveryVersionReadsWithItsDefaults)
{
    const RecordValues x;
    // Each expectation below that depends on v repeats the threshold at which buildRecord starts
    // to write the field. For v = 7 the page is read as 3, but the page time falls back to 60,
    // since that field starts with version 8.
    for (int v = 1; v <= 14; ++v) {
        SCOPED_TRACE(v);
        TzarvoSettings s;
        s.useZCS = true; // versions before 6 leave it as it is
        // The old entry must be gone after the load: the list has to hold exactly the two profiles
        // of the record, not three.
        s.profiles = {{1, QStringLiteral("old")}};
        load(s, buildRecord(v, x));
        EXPECT_EQ(s.Accountname, x.name);
        EXPECT_EQ(s.Username, x.user);
        EXPECT_EQ(s.Password, x.password);
        EXPECT_EQ(s.SharedKey, x.shared);
        EXPECT_EQ(s.LocalHost, x.localHost);
        EXPECT_EQ(s.SN, v >= 11 ? x.sn : QString());
        EXPECT_EQ(s.AppToken, v >= 14 ? x.appToken : QString());
        EXPECT_EQ(s.LocalPort, 2199);
        EXPECT_EQ(s.RemoteHost, x.remoteHost);
        EXPECT_EQ(s.RemotePort, 2200);
        EXPECT_EQ(s.returnToPage, v >= 4 ? 3 : 0);
        EXPECT_EQ(s.returnToPageTime, v >= 8 ? 90 : 60);
        EXPECT_EQ(s.MD5, x.md5);
        EXPECT_EQ(s.Profile, 2);
        // The record says "0", so from version 13 on the flag reads false. Older records have no
        // such field, and then it counts as enabled.
        EXPECT_EQ(s.mainConfigPWREnabled, v < 13);
        EXPECT_EQ(s.deviceHasPWRSetup, v >= 12);
        EXPECT_EQ(s.preferedDesign, v >= 12 ? 5 : -2);
        EXPECT_EQ(s.AlertSinceWhen, v >= 2 ? 5000000000LL : 0);
        if (v >= 5) {
            EXPECT_EQ(s.cliID, 777);
        } else {
            EXPECT_GT(s.cliID, 0); // made up when the record has none
        }
        EXPECT_TRUE(s.useZCS);
        EXPECT_EQ(s.appcert, v >= 9 ? x.appcert : QString());
        EXPECT_EQ(s.designType, v >= 10 ? 2 : 0);
        EXPECT_EQ(s.designColorScheme, v >= 10 ? 4 : 0);
        EXPECT_EQ(s.autoDarkMode, v >= 10);
        ASSERT_EQ(s.profiles.size(), 2);
        EXPECT_EQ(s.profiles[1].Id, 9);
        EXPECT_EQ(s.profiles[1].Name, QStringLiteral("Garden"));
        // buildRecord writes nothing about a relay token, so a loaded account must be in the state
        // of one that has none yet.
        EXPECT_EQ(s.hashValidto, 0);
        EXPECT_TRUE(s.nextNewHash);
    }
}

// Records stored by earlier versions (committed bytes, not made by this build's scrambler):
// their credentials open with the scramble keys, so a changed key shows here.
TEST_F(AccountRecord, ScrambledRecordsStoredByEarlierVersionsStillRead)
{
    QFile f(testutil::fixturePath(QStringLiteral("settings/accounts_scrambled.rec")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TzarvoSettings seven, fourteen;
    // Both records stand back to back in one file. The second load starts where the first stopped,
    // and the check for the end shows that each consumed exactly its own bytes.
    seven.LoadFromStream(f);
    fourteen.LoadFromStream(f);
    EXPECT_TRUE(f.atEnd());

    EXPECT_EQ(seven.Accountname, QStringLiteral("Seven"));
    EXPECT_EQ(seven.Username, QStringLiteral("anna"));
    EXPECT_EQ(seven.Password, QString::fromUtf8("p\u00e4ssw\u00f6rd"));
    EXPECT_EQ(seven.SharedKey, QStringLiteral("sk-7"));
    EXPECT_EQ(seven.LocalHost, QStringLiteral("192.168.1.7"));
    EXPECT_EQ(seven.RemoteHost, QStringLiteral("seven.example"));
    EXPECT_EQ(seven.cliID, 707);
    EXPECT_TRUE(seven.useZCS);

    EXPECT_EQ(fourteen.Username, QStringLiteral("bert"));
    EXPECT_EQ(fourteen.Password, QString::fromUtf8("geheim\u20ac"));
    EXPECT_EQ(fourteen.SharedKey, QStringLiteral("sk-14"));
    EXPECT_EQ(fourteen.SN, QStringLiteral("SN0014"));
    EXPECT_EQ(fourteen.LocalHost, QStringLiteral("10.0.0.14"));
    EXPECT_EQ(fourteen.AppToken, QStringLiteral("tok-14"));
    EXPECT_EQ(fourteen.LocalPort, 2201);
    EXPECT_EQ(fourteen.RemotePort, 2202);
    EXPECT_EQ(fourteen.returnToPageTime, 45);
    EXPECT_EQ(fourteen.designColorScheme, 5);
    ASSERT_EQ(fourteen.profiles.size(), 1);
    EXPECT_EQ(fourteen.profiles[0].Name, QStringLiteral("Upstairs"));
}

TEST_F(AccountRecord, RelayFlagOfVersionSixAndLaterIsTrueOnlyForOne)
{
    for (const auto& [text, expected] : std::vector<std::pair<QString, bool>> {
             {QStringLiteral("1"), true}, {QStringLiteral("0"), false}, {QStringLiteral("yes"), false}}) {
        RecordValues x;
        x.useZCS = text;
        TzarvoSettings s;
        // Starting from the opposite value proves that the load sets the flag in both directions.
        // Version 6 is the first layout with this field.
        s.useZCS = !expected;
        load(s, buildRecord(6, x));
        EXPECT_EQ(s.useZCS, expected) << text.toStdString();
    }
}

TEST_F(AccountRecord, FlagsAndDesignFallbacks)
{
    RecordValues x;
    // Unexpected text falls to a different side per field: both PWR flags become true, dark mode
    // becomes false even for the word "true", and the design falls back to -2 instead of failing
    // the load as other malformed numbers do.
    x.pwrEnabled = QStringLiteral("x");
    x.hasPwr = QStringLiteral("x");
    x.preferedDesign = QStringLiteral("none");
    x.dark = QStringLiteral("true");
    TzarvoSettings s;
    load(s, buildRecord(14, x));
    EXPECT_TRUE(s.mainConfigPWREnabled);
    EXPECT_TRUE(s.deviceHasPWRSetup);
    EXPECT_EQ(s.preferedDesign, -2);
    EXPECT_FALSE(s.autoDarkMode);
}

TEST_F(AccountRecord, UnknownTagsAreRefused)
{
    // The tag must match exactly: other case, a leading zero, a blank on either side or a missing
    // number is refused. The body is a valid version 3 record each time, so nothing but the tag
    // can cause the error.
    for (const QString& tag :
        {QStringLiteral("zsv16"), QStringLiteral("zsv0"), QStringLiteral("ZSV3"), QStringLiteral("zsv03"),
            QStringLiteral("zsv"), QStringLiteral(" zsv3"), QStringLiteral("zsv3 "), QString()}) {
        TzarvoSettings s;
        try {
            // The empty entry is passed on as "x", because buildRecord would take an empty tag as
            // a request for the valid "zsv3".
            load(s, buildRecord(3, RecordValues(), tag.isEmpty() ? QStringLiteral("x") : tag));
            ADD_FAILURE() << "accepted " << tag.toStdString();
        } catch (const ZarvoReadError& e) {
            EXPECT_STREQ(e.what(), "Error in settings file") << tag.toStdString();
        }
    }
}

TEST_F(AccountRecord, MalformedNumbersAndShortRecordsFail)
{
    auto fails = [](const RecordValues& x, int v) {
        TzarvoSettings s;
        EXPECT_THROW(load(s, buildRecord(v, x)), ZarvoReadError);
    };
    RecordValues a;
    a.localPort = QStringLiteral("21x");
    fails(a, 14);
    RecordValues b;
    b.alertSince = QStringLiteral("soon");
    fails(b, 14);
    RecordValues c;
    // An empty text is no number either. Version 10 is the first layout that holds this field.
    c.designType = QStringLiteral("");
    fails(c, 10);

    TzarvoSettings s;
    // The record ends with the name of the last profile, so a cut at the tail must fail as well
    // and not pass as a shorter list.
    const QByteArray full = buildRecord(14, RecordValues());
    EXPECT_THROW(load(s, full.left(full.size() - 7)), ZarvoReadError);
}

TEST_F(AccountRecord, CurrentVersionRoundTripsAndKeepsSecretsOutOfTheFile)
{
    TzarvoSettings a;
    a.Accountname = QStringLiteral("Büro");
    a.Username = QStringLiteral("user-secret-1");
    a.Password = QStringLiteral("password-secret-2");
    a.SharedKey = QStringLiteral("shared-secret-3");
    a.SN = QStringLiteral("serial-secret-4");
    a.LocalHost = QStringLiteral("10.0.0.9");
    a.AppToken = QStringLiteral("token-secret-5");
    a.LocalPort = 2300;
    a.RemoteHost = QStringLiteral("r.example");
    a.RemotePort = 2400;
    a.returnToPage = 4;
    a.returnToPageTime = 120;
    a.MD5 = QStringLiteral("m");
    a.Profile = 3;
    a.mainConfigPWREnabled = false;
    a.deviceHasPWRSetup = true;
    a.preferedDesign = 1;
    // This value and cliID below exceed 32 bits (the largest unsigned one is 4294967295), so a
    // narrower conversion on the way out or in would show.
    a.AlertSinceWhen = 9000000000LL;
    a.cliID = 123456789012LL;
    a.useZCS = true;
    a.appcert = QStringLiteral("ff00");
    a.designType = 2;
    a.designColorScheme = 6;
    a.autoDarkMode = true;
    a.profiles = {{1, QStringLiteral("One")}};
    const QByteArray data = save(a);

    for (const char* secret : {"user-secret-1", "password-secret-2", "shared-secret-3", "serial-secret-4",
             "token-secret-5", "10.0.0.9"}) {
        const QString s = QString::fromLatin1(secret);
        const QByteArray utf16(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
        EXPECT_FALSE(data.contains(utf16)) << secret;
    }

    TzarvoSettings b;
    load(b, data);
    EXPECT_EQ(b.Accountname, a.Accountname);
    EXPECT_EQ(b.Username, a.Username);
    EXPECT_EQ(b.Password, a.Password);
    EXPECT_EQ(b.SharedKey, a.SharedKey);
    EXPECT_EQ(b.SN, a.SN);
    EXPECT_EQ(b.LocalHost, a.LocalHost);
    EXPECT_EQ(b.AppToken, a.AppToken);
    EXPECT_EQ(b.LocalPort, 2300);
    EXPECT_EQ(b.RemotePort, 2400);
    EXPECT_EQ(b.returnToPage, 4);
    EXPECT_EQ(b.returnToPageTime, 120);
    EXPECT_EQ(b.Profile, 3);
    EXPECT_FALSE(b.mainConfigPWREnabled);
    EXPECT_TRUE(b.deviceHasPWRSetup);
    EXPECT_EQ(b.preferedDesign, 1);
    EXPECT_EQ(b.AlertSinceWhen, 9000000000LL);
    EXPECT_EQ(b.cliID, 123456789012LL);
    EXPECT_TRUE(b.useZCS);
    EXPECT_EQ(b.appcert, a.appcert);
    EXPECT_EQ(b.designType, 2);
    EXPECT_EQ(b.designColorScheme, 6);
    EXPECT_TRUE(b.autoDarkMode);
    ASSERT_EQ(b.profiles.size(), 1);
    EXPECT_EQ(b.profiles[0].Name, QStringLiteral("One"));

    // And it reads again after the key was reloaded from its file.
    DataProtector::ForgetCachedKey();
    TzarvoSettings c;
    load(c, data);
    EXPECT_EQ(c.Password, a.Password);
}

TEST_F(AccountRecord, ProtectedFieldsUnderALostKeyReadEmptyAndTheRestSurvives)
{
    TzarvoSettings a;
    a.Accountname = QStringLiteral("Keep me");
    a.Password = QStringLiteral("gone");
    a.RemoteHost = QStringLiteral("r.example");
    const QByteArray data = save(a);

    QFile keyFile(DataProtector::KeyFilePath());
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    // The old key is kept here so that it can be put back further down, after the account has been
    // saved under another one.
    const QByteArray oldKey = keyFile.readAll();
    keyFile.close();
    QFile::remove(DataProtector::KeyFilePath());
    // Removing the file is not enough: the key read earlier would still be in memory and open the
    // password. Both steps together make the key truly lost.
    DataProtector::ForgetCachedKey();
    TzarvoSettings b;
    // A field that cannot be opened must not fail the whole record, or one lost key would cost the
    // user the plain fields too.
    ASSERT_NO_THROW(load(b, data));
    EXPECT_EQ(b.Accountname, QStringLiteral("Keep me"));
    EXPECT_EQ(b.RemoteHost, QStringLiteral("r.example"));
    EXPECT_TRUE(b.Password.isEmpty());

    // Saved during the run without the key, the password is kept as stored; a field set meanwhile
    // is written under the new key. Once the old key is back the password opens again.
    b.SharedKey = QStringLiteral("new-sk");
    const QByteArray resaved = save(b);
    // Putting the old key back overwrites the one made in the meantime. The resaved record holds
    // fields under both keys, so from here on exactly one of the two secrets can open.
    ASSERT_TRUE(WriteFileAtomic(DataProtector::KeyFilePath(), oldKey, true));
    DataProtector::ForgetCachedKey();
    TzarvoSettings c;
    ASSERT_NO_THROW(load(c, resaved));
    EXPECT_EQ(c.Password, QStringLiteral("gone"));
    EXPECT_TRUE(c.SharedKey.isEmpty()); // written under the key of the run that set it
}

TEST_F(AccountRecord, AddressSetters)
{
    struct Case {
        QString text;
        QString host;
        int port;
    };
    const std::vector<Case> cases = {
        {QString(), QString(), 2199},
        {QStringLiteral("box"), QStringLiteral("box"), 2199},
        {QStringLiteral("box:2300"), QStringLiteral("box"), 2300},
        {QStringLiteral("10.0.0.1:80:90"), QStringLiteral("10.0.0.1"), 2199},
        {QStringLiteral(":2300"), QStringLiteral(":2300"), 2199},
    };
    for (const Case& c : cases) {
        TzarvoSettings s;
        s.setLocal(c.text);
        s.setRemote(c.text);
        EXPECT_EQ(s.LocalHost, c.host) << c.text.toStdString();
        EXPECT_EQ(s.LocalPort, c.port) << c.text.toStdString();
        EXPECT_EQ(s.RemoteHost, c.host);
        EXPECT_EQ(s.RemotePort, c.port);
    }
}

TEST_F(AccountRecord, AnAccountIsFoundByIdUntilItIsFreedAndWaitsForItsPins)
{
    auto a = std::make_unique<TzarvoSettings>();
    const quint64 id = a->accountId();
    EXPECT_EQ(TzarvoSettings::find(id), a.get());
    auto b = std::make_unique<TzarvoSettings>();
    EXPECT_NE(b->accountId(), id);

    std::atomic<bool> pinned {false};
    std::atomic<bool> released {false};
    std::thread worker([&] {
        // The pin lives until the end of this lambda, so it goes only after released was set. That
        // order is what lets the main thread conclude from released that the free has waited.
        TzarvoSettings::Pin p = TzarvoSettings::pin(id);
        pinned.store(true);
        // Held until the account is being freed (it has left the registry), and a while
        // longer, so a free that did not wait would be over before the pin goes.
        QDeadlineTimer deadline(10000);
        while (TzarvoSettings::find(id) && !deadline.hasExpired())
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        released.store(true);
    });
    // Without this wait the account could be freed before the worker has its pin, and nothing
    // would be left to wait for.
    while (!pinned.load())
        std::this_thread::yield();
    a.reset(); // waits for the worker's pin
    EXPECT_TRUE(released.load());
    worker.join();
    EXPECT_EQ(TzarvoSettings::find(id), nullptr);
    // Pinning an id whose account is gone gives an empty pin that tests false, so callers have to
    // check it before use.
    EXPECT_FALSE(TzarvoSettings::pin(id));
}

// ---- web-service calls of an account ----

namespace {
// Stands in for the HTTP post of the whole process: it records each call and answers from a queue
// in the order of the reply() calls. Once the queue is empty, a default HttpsPostResult is
// returned. Only one should live at a time, since a second one takes over the hook and either
// destructor clears it.
struct FakeService {
    QList<QPair<QString, QByteArray>> calls;
    QList<HttpsPostResult> replies;
    FakeService()
    {
        // The hook captures this object, so it must not outlive it; the destructor therefore sets
        // an empty function.
        SetHttpsPostImpl([this](const QString& url, const QByteArray& body) {
            calls << qMakePair(url, body);
            HttpsPostResult r = replies.isEmpty() ? HttpsPostResult {} : replies.takeFirst();
            return r;
        });
    }
    ~FakeService() { SetHttpsPostImpl({}); }
    void reply(int status, const QString& text)
    {
        // The first member is true for a status below 400, and so for 0 too: the failure case with
        // status 0 is told by the status, not by this flag.
        replies << HttpsPostResult {status < 400, status, text, {}};
    }
};

// Computes the expected hash apart from the code under test: marker, counter in decimal, marker,
// then the token decoded from hex, through SHA-256 into upper-case hex. Counter 0 with "A1B2C3D4"
// hashes 7 bytes: two markers, the digit '0' and the bytes A1 B2 C3 D4. The marker is that of a
// default TLinkConfig, so a test that changes it cannot use this helper.
QString expectedHash(int counter, const QByteArray& tokenHex)
{
    const char m = TLinkConfig().relayMarker;
    return QString::fromLatin1(QCryptographicHash::hash(
        QByteArray(1, m) + QByteArray::number(counter) + QByteArray(1, m) + QByteArray::fromHex(tokenHex),
        QCryptographicHash::Sha256)
                                   .toHex()
                                   .toUpper());
}

// Far in the future on the relay service's time scale: the token is still valid.
constexpr qint64 kValidForever = std::numeric_limits<qint64>::max() / 2;
} // namespace

TEST_F(AccountRecord, RelayHashFetchesATokenAndCountsUp)
{
    TLinkConfig cfg;
    cfg.webServiceBase = QStringLiteral("https://127.0.0.1:1");
    FakeService svc;
    // Five fields parted by blanks: token, end of validity, device id, relay host and relay port.
    // The line break at the end must not get into the port.
    svc.reply(200, QStringLiteral("A1B2C3D4 12345 17 relay.example 4711\n"));
    TzarvoSettings s;
    s.cliID = 42;
    s.RemoteHost = QStringLiteral("my box");
    s.Username = QStringLiteral("a&b");
    s.Password = QStringLiteral("p=1");

    // A value no step here expects, so the 0 checked below must have been written by the call.
    int ec = 99;
    const QString first = s.getNewZCSHash(cfg, false, ec);
    EXPECT_EQ(ec, 0);
    ASSERT_EQ(svc.calls.size(), 1);
    EXPECT_EQ(svc.calls[0].first, QStringLiteral("https://127.0.0.1:1/iphone/getZCSClientToken.php"));
    // The body is form-encoded: a blank becomes "+", "&" becomes %26 and "=" becomes %3D.
    // Unencoded, the user name "a&b" would split into two parameters.
    EXPECT_EQ(svc.calls[0].second, QByteArray("clientID=42&host=my+box&username=a%26b&password=p%3D1"));
    EXPECT_EQ(s.ZCSHashID, QStringLiteral("A1B2C3D4"));
    EXPECT_EQ(s.hashValidto, 12345);
    EXPECT_EQ(s.ZCSdevID, 17);
    EXPECT_EQ(s.ZCShost, QStringLiteral("relay.example"));
    EXPECT_EQ(s.ZCSport, 4711);
    EXPECT_FALSE(s.nextNewHash);
    EXPECT_EQ(first, expectedHash(0, "A1B2C3D4"));

    // With the validity moved ahead the second call has no reason to fetch: the number of calls
    // stays at 1 and only the counter moves. The hash uses the counter before it is raised, so
    // after hashes for 0 and 1 ZCSHashVN is 2.
    s.hashValidto = kValidForever;
    const QString second = s.getNewZCSHash(cfg, false, ec);
    EXPECT_EQ(svc.calls.size(), 1);
    EXPECT_EQ(second, expectedHash(1, "A1B2C3D4"));
    EXPECT_NE(first, second);
    EXPECT_EQ(s.ZCSHashVN, 2);

    // A reply of four fields stores nothing; the hash still comes from the old token.
    svc.reply(200, QStringLiteral("FFFF 1 2 host"));
    // Here true asks for a new token although the present one is still valid. As the reply is
    // unusable, the counter runs on to 2 instead of starting over, and the call still counts as a
    // success.
    const QString third = s.getNewZCSHash(cfg, true, ec);
    EXPECT_EQ(ec, 0);
    EXPECT_EQ(s.ZCSHashID, QStringLiteral("A1B2C3D4"));
    EXPECT_EQ(third, expectedHash(2, "A1B2C3D4"));
}

TEST_F(AccountRecord, RelayHashFailures)
{
    struct Case {
        int status;
        QString text;
        int ec;
    };
    // A failed request gives 98 whatever its text says. A reply with status 200 that begins with
    // "-" carries its own error number, after a colon or a blank: "-:429" gives 429 and "- 105"
    // gives 105.
    const std::vector<Case> cases = {
        {500, QStringLiteral("oops"), 98},
        {0, QString(), 98},
        {200, QStringLiteral("-:429"), 429},
        {200, QStringLiteral("- 105"), 105},
    };
    for (const Case& c : cases) {
        FakeService svc;
        svc.reply(c.status, c.text);
        TzarvoSettings s;
        int ec = 0;
        EXPECT_TRUE(s.getNewZCSHash(TLinkConfig(), false, ec).isEmpty());
        EXPECT_EQ(ec, c.ec) << c.text.toStdString();
        // A failure must not use up a counter value, since no hash was made with it.
        EXPECT_EQ(s.ZCSHashVN, 0);
    }
    // An empty reply with 200 is a reply without fields: no token yet, so no hash.
    FakeService svc;
    svc.reply(200, QString());
    TzarvoSettings s;
    int ec = 0;
    EXPECT_TRUE(s.getNewZCSHash(TLinkConfig(), false, ec).isEmpty());
    EXPECT_EQ(ec, -1);
}

// A line that quotes a credential, of a loaded account or a fetched relay token, shows stars.
TEST_F(AccountRecord, LoadedAndFetchedSecretsAreMaskedInTheLog)
{
    RecordValues x;
    x.password = QStringLiteral("loaded-pw-1");
    x.shared = QStringLiteral("loaded-sk-2");
    x.appToken = QStringLiteral("loaded-tok-3");
    TzarvoSettings s;
    // The load and the fetch below are what make the log know these secrets, so both have to come
    // before the line is logged.
    load(s, buildRecord(14, x));
    TLinkConfig cfg;
    cfg.webServiceBase = QStringLiteral("https://127.0.0.1:1");
    FakeService svc;
    svc.reply(200, QStringLiteral("FEEDC0DE1234 12345 17 relay.example 4711\n"));
    int ec = 99;
    s.getNewZCSHash(cfg, false, ec);
    ASSERT_EQ(ec, 0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    OpenLogFile(path);
    // The user name comes from the same record but is not masked. Finding it later also proves
    // that the line reached the file, without which the checks for missing secrets would pass on
    // an empty log.
    Log(QStringLiteral("with loaded-pw-1 loaded-sk-2 loaded-tok-3 FEEDC0DE1234 anna"));
    CloseLogFile();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray c = f.readAll();
    for (const char* secret : {"loaded-pw-1", "loaded-sk-2", "loaded-tok-3", "FEEDC0DE1234"})
        EXPECT_FALSE(c.contains(secret)) << secret;
    EXPECT_TRUE(c.contains("anna"));
}

TEST_F(AccountRecord, ExpectedCertificateFetch)
{
    FakeService svc;
    const QString fp(64, QLatin1Char('a'));
    // The prefix and the line break around the fingerprint must be stripped, so that exactly the
    // 64 characters are stored.
    svc.reply(200, QStringLiteral("OK ") + fp + QStringLiteral("\r\n"));
    svc.reply(200, QStringLiteral("-1"));
    // The text begins with "OK", but the status is 404: the status counts as well, and the stored
    // certificate stays as it was.
    svc.reply(404, QStringLiteral("OK nope"));
    TzarvoSettings s;
    s.appcert = QStringLiteral("old");
    s.getNewAppCert(TLinkConfig());
    EXPECT_EQ(s.appcert, fp);
    EXPECT_TRUE(svc.calls[0].first.endsWith(QLatin1String("/iphone/getAppCert.php")));
    s.getNewAppCert(TLinkConfig());
    s.getNewAppCert(TLinkConfig());
    EXPECT_EQ(s.appcert, fp);
}

// ---- the protection itself ----

TEST_F(AccountRecord, ProtectorRoundTripsAndRefusesTamperedOrForeignData)
{
    for (const QString& t :
        {QStringLiteral("x"), QStringLiteral("ünïcødé ✓"), QString(5000, QLatin1Char('z'))}) {
        const QString p = DataProtector::Protect(t);
        EXPECT_TRUE(DataProtector::IsProtectedForm(p));
        EXPECT_EQ(DataProtector::Unprotect(p).value_or(QStringLiteral("<none>")), t);
        EXPECT_NE(DataProtector::Protect(t), p); // a fresh nonce every time
    }
    // Empty text stays empty in both directions and needs no key. An empty result is therefore
    // different from a failed one, which holds no value at all.
    EXPECT_EQ(DataProtector::Protect(QString()), QString());
    EXPECT_EQ(DataProtector::Unprotect(QString()).value(), QString());

    QString p = DataProtector::Protect(QStringLiteral("secret"));
    // The four characters skipped are the prefix "zp1:". Changing a single bit of the last byte
    // must make the whole text refused, not open to something slightly different.
    QByteArray raw = QByteArray::fromBase64(p.mid(4).toLatin1());
    raw[raw.size() - 1] = char(raw[raw.size() - 1] ^ 1);
    EXPECT_FALSE(DataProtector::Unprotect(QStringLiteral("zp1:") + QString::fromLatin1(raw.toBase64())));
    EXPECT_FALSE(DataProtector::Unprotect(QStringLiteral("zp1:!!!")));
    // Text without the prefix is refused and not handed back as if it were the plain value.
    EXPECT_FALSE(DataProtector::Unprotect(QStringLiteral("plain text")));

    // Under another master key the old form no longer opens.
    QFile::remove(DataProtector::KeyFilePath());
    DataProtector::ForgetCachedKey();
    EXPECT_FALSE(DataProtector::Unprotect(p));
}

// A key file that is there but cannot be read is never replaced by a new key: what it protects
// would not open again once it is readable.
TEST_F(AccountRecord, AnUnreadableKeyFileIsNotReplaced)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "file modes do not stop root from reading";
    QFile::remove(DataProtector::KeyFilePath());
    DataProtector::ForgetCachedKey();
    const QString p = DataProtector::Protect(QStringLiteral("v"));
    ASSERT_FALSE(p.isEmpty());
    ASSERT_TRUE(QFile::setPermissions(DataProtector::KeyFilePath(), QFileDevice::Permissions()));
    DataProtector::ForgetCachedKey();
    // With the key unreadable Protect gives an empty string for text that is not empty, so a
    // caller can tell the failure by that.
    EXPECT_TRUE(DataProtector::Protect(QStringLiteral("w")).isEmpty());
    // The mode has to be restored before the key is dropped again, as the next use reads the file.
    // That the old text then opens proves the file still holds the same key.
    ASSERT_TRUE(QFile::setPermissions(
        DataProtector::KeyFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    DataProtector::ForgetCachedKey();
    EXPECT_EQ(DataProtector::Unprotect(p).value_or(QString()), QStringLiteral("v"));
}

TEST_F(AccountRecord, KeyFileIsPrivateReusedAndADamagedOneIsKeptAside)
{
    QFile::remove(DataProtector::KeyFilePath());
    DataProtector::ForgetCachedKey();
    const QString p = DataProtector::Protect(QStringLiteral("v"));
    EXPECT_EQ(DataProtector::CurrentKeySource(), DataProtector::KeySource::KeyFile);
    const QFileInfo info(DataProtector::KeyFilePath());
    ASSERT_TRUE(info.exists());
    EXPECT_EQ(info.permissions()
            & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                | QFileDevice::WriteOther),
        QFileDevice::Permissions());
    // Forces the key to come from the file, which shows that the file is used again and not
    // replaced on each start.
    DataProtector::ForgetCachedKey();
    EXPECT_EQ(DataProtector::Unprotect(p).value_or(QString()), QStringLiteral("v"));

    ASSERT_TRUE(WriteFileAtomic(DataProtector::KeyFilePath(), "garbage", true));
    DataProtector::ForgetCachedKey();
    // This call is the first to meet the damaged file. It moves the file aside under the name
    // checked next, and from then on a new key serves, under which the old text cannot open.
    EXPECT_FALSE(DataProtector::Unprotect(p));
    EXPECT_TRUE(QFileInfo::exists(DataProtector::KeyFilePath() + QStringLiteral(".damaged")));
    EXPECT_TRUE(DataProtector::Unprotect(DataProtector::Protect(QStringLiteral("w"))).has_value());
}

TEST(LinkConfig, TheMakersAddressesComeFromTheEnvironment)
{
    const TLinkConfig defaults;
    EXPECT_TRUE(defaults.supportForumAddress.isEmpty());
    EXPECT_TRUE(defaults.accountPortalBase.endsWith(QLatin1Char('/')));
    // A default QProcessEnvironment is empty and not a copy of the process's own, so variables set
    // on the machine running the test cannot disturb the defaults.
    QProcessEnvironment env;
    EXPECT_EQ(LinkConfigFromEnvironment(env).accountPortalBase, defaults.accountPortalBase);
    env.insert(QStringLiteral("ZARVO_WEBSERVICE_BASE"), QStringLiteral("https://service.example"));
    // The blanks around the address are there on purpose: they must be trimmed off, as the check
    // below expects.
    env.insert(QStringLiteral("ZARVO_PORTAL_BASE"), QStringLiteral(" https://portal.example/ "));
    env.insert(QStringLiteral("ZARVO_SUPPORT_ADDRESS"), QStringLiteral("https://support.example/forum"));
    TLinkConfig c = LinkConfigFromEnvironment(env);
    EXPECT_EQ(c.webServiceBase, QStringLiteral("https://service.example"));
    EXPECT_EQ(c.accountPortalBase, QStringLiteral("https://portal.example/"));
    EXPECT_EQ(c.supportForumAddress, QStringLiteral("https://support.example/forum"));
    // An empty variable leaves the default.
    env.insert(QStringLiteral("ZARVO_PORTAL_BASE"), QString());
    EXPECT_EQ(LinkConfigFromEnvironment(env).accountPortalBase, defaults.accountPortalBase);
}

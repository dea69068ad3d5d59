// The settings file as the controller uses it: what it reads applied (accounts, language, page
// scale), what it holds written, damaged files kept aside, protected fields never lost.
#include "mivofakes.h"
#include "mutations.h"
#include "settingsfixtures.h"

#include "base/folders.h"
#include "base/languages.h"
#include "model/theme.h"
#include "support/oddfiles.h"
#include "support/testmivo.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <unistd.h>

#include <cmath>
#include <functional>
#include <tuple>

namespace {

// Each test here gets a fresh temporary folder and a path in it where no file exists yet. A test
// typically puts a file there, lets one controller object load and save it, and then loads the
// result into another object, so that what is compared came from the disk and not from memory.
// SetUp also turns the secret service off for the whole process, and the tests about keys rely on
// that: they work on the master key by moving or blocking the file at KeyFilePath.
class SettingsFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString fn;
    void SetUp() override
    {
        fn = dir.filePath("settings.zcf");
        DataProtector::SetUseSecretService(false);
    }
};

// The second controller shares nothing with the first but the file, so equal records mean that the
// items went through it. In between, the raw bytes are checked for what a round trip cannot show:
// the compression, the protection of the PIN and the access rights.
TEST_F(SettingsFile, SavingAndLoadingReproducesEveryItem)
{
    TTestMivo a(nullptr);
    a.loadSettings(fn); // no file: one new account
    ASSERT_EQ(a.accountList().size(), 1u);
    EXPECT_EQ(a.accountList()[0]->Accountname, "New account");
    TzarvoAppSettings& s = a.editAppSettings();
    s = fixtureApp();
    s.SetupPIN = "9876";
    // fixtureApp() brings a stored PIN that no key of this run opens. It is cleared so that the
    // record holds just the PIN set above. These changes must follow the assignment of the whole
    // record, which would overwrite them.
    s.unopenedPIN.clear();
    s.GSF = 1.5f;
    a.editAccountList().push_back(std::make_unique<TzarvoSettings>());
    a.editAccountList()[1]->Accountname = "Second";
    a.editAccountList()[1]->Password = "pw-second";
    // Selects the account just added. An index of 1 differs from the 0 a lone new account would
    // have, so the check after loading shows that the number was really read.
    a.setAccountNr(1);
    a.saveSettings(fn);

    const QByteArray raw = readFile(fn);
    // A zlib stream has two header bytes and four checksum bytes, so anything shorter than 6
    // cannot be one. The check also guards the two index accesses below.
    ASSERT_GE(raw.size(), 6);
    EXPECT_EQ(quint8(raw[0]), 0x78); // zlib header, highest level
    EXPECT_EQ(quint8(raw[1]), 0xDA);
    const auto content = ZlibDecompress(raw);
    ASSERT_TRUE(content.has_value());
    EXPECT_FALSE(content->contains(QStringLiteral("9876").toUtf8()));
    // The PIN is searched for in both encodings a string might be stored in. Four UTF-16 units
    // take 8 bytes, which on a little-endian machine are 39 00 38 00 37 00 36 00; the UTF-8 search
    // above would not match those.
    const QByteArray pinUtf16(reinterpret_cast<const char*>(u"9876"), 8);
    EXPECT_FALSE(content->contains(pinUtf16));
    EXPECT_EQ(QFileInfo(fn).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);

    TTestMivo b(nullptr);
    b.loadSettings(fn);
    EXPECT_EQ(b.appSettings(), a.appSettings());
    EXPECT_EQ(b.accountNr(), 1);
    ASSERT_EQ(b.accountList().size(), 2u);
    EXPECT_EQ(b.accountList()[1]->Accountname, "Second");
    EXPECT_EQ(b.accountList()[1]->Password, "pw-second");
    // The first controller loaded a path without a file and then saved to it. A missing file does
    // not count as damaged, so nothing is set aside.
    EXPECT_FALSE(QFile::exists(fn + ".damaged"));
}

// The committed file, written before the file had its own reader and writer, into the record
// and out of it again.
TEST_F(SettingsFile, ReadsAndWritesTheFileItAlwaysDid)
{
    const QLocale before;
    // The locale is fixed for both the load and the save, so that the text of a number such as the
    // scale 1.25 cannot vary with the machine. The earlier default is put back as soon as the save
    // is done.
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(writeFile(fn, settingsFixture("current_dot.zcf")));
    TTestMivo m(nullptr);
    m.loadSettings(fn);
    // The PIN is stored under a key this run lacks: none to use, kept as stored.
    EXPECT_EQ(m.appSettings(), fixtureApp());
    EXPECT_EQ(m.accountNr(), 1);
    ASSERT_EQ(m.accountList().size(), 2u);
    EXPECT_EQ(m.accountList()[1]->Accountname, "Cottage");

    const QString again = dir.filePath("again.zcf");
    m.saveSettings(again);
    QLocale::setDefault(before);
    // Comparing bytes covers item order, number format and compression level at once. This works
    // because the accounts in the file have no protected field set and the foreign PIN goes back
    // as it was stored; a freshly protected value could differ from run to run.
    EXPECT_EQ(readFile(again), settingsFixture("current_dot.zcf"));
}

TEST_F(SettingsFile, TheLanguageAndPageScaleChangeOnlyWhenTheFileNamesThem)
{
    // The version tags decide which items are there: V1c has neither scale nor language, V1d has a
    // scale, V1e has both. The scale "1,5" is written with a comma and must still read as 1.5. A
    // language without a table, "xx", ends as "en" in the record as well as in the user interface.
    const struct {
        const char* name;
        std::initializer_list<const char*> items;
        const char* lang; // Lang and the user-interface language afterwards
        double scale;
    } cases[] = {
        {"language with a table", {"zarvoSettingsV1e", "0", "0", "0", "400", "650", "0", "0", "1,5", "de"},
            "de", 1.5},
        {"language without a table", {"zarvoSettingsV1e", "0", "0", "0", "400", "650", "0", "0", "1", "xx"},
            "en", 1.0},
        {"no language item", {"zarvoSettingsV1d", "0", "0", "0", "400", "650", "0", "0", "2"}, "en", 2.0},
        {"no scale item", {"zarvoSettingsV1c", "0", "0", "0", "400", "650", "0", "0"}, "en", 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Items file;
        file.add(c.items);
        file.add({"0", "0"});
        ASSERT_TRUE(writeFile(fn, file.zipped()));
        TTestMivo m(nullptr);
        // The theme starts at a scale that no case expects, so a load that failed to pass the
        // scale on would show. Even the V1c file, which names no scale, brings it from 3.0 to the
        // record's 1.0.
        m.ownTheme.setScale(3.0);
        m.loadSettings(fn);
        EXPECT_EQ(m.appSettings().Lang, c.lang);
        EXPECT_EQ(m.ownWords.currentCode(), c.lang);
        EXPECT_FLOAT_EQ(m.appSettings().GSF, float(c.scale));
        EXPECT_DOUBLE_EQ(m.ownTheme.scale(), c.scale);
        // The cell font follows the scale from a design size of 16: 24 at 1.5, 32 at 2.0 and 16 at
        // 1.0.
        EXPECT_DOUBLE_EQ(designFontSize(m.ownTheme.scaledCellFont()), std::round(16.0 * c.scale));
    }
}

// A number outside the list goes to the nearest valid index: with two accounts, -3 becomes 0 and 5
// becomes 1. In a V1b file the number is the last item but one before the records, after window
// state, left, top, width and height; the account count follows it.
TEST_F(SettingsFile, AccountNumberIsKeptWithinTheList)
{
    for (const char* nr : {"-3", "5"}) {
        Items file;
        file.add({"zarvoSettingsV1b", "0", "0", "0", "400", "650", nr, "2"});
        writeOldRecord(file, 1, "a");
        writeOldRecord(file, 1, "b");
        ASSERT_TRUE(writeFile(fn, file.zipped()));
        TTestMivo m(nullptr);
        m.loadSettings(fn);
        // The conversion to QByteArray compares the text; comparing the bare pointer with a
        // literal would compare addresses.
        EXPECT_EQ(m.accountNr(), QByteArray(nr) == "-3" ? 0 : 1);
    }
}

// An older file lacks items: they keep the record's defaults, and the controller object starts
// from those.
TEST_F(SettingsFile, ItemsAnOlderFileLacksKeepTheRecordsDefaults)
{
    Items file;
    file.add({"zarvoSettingsV1b", "2", "10", "20", "800", "600", "0", "1"});
    writeOldRecord(file, 1, "a");
    ASSERT_TRUE(writeFile(fn, file.zipped()));
    TTestMivo m(nullptr);
    // The expected values come from a default-constructed record, not from a list in the test, so
    // a field added to the record later is compared too. The first comparison is made before
    // loading; after it just the five window items differ.
    TzarvoAppSettings expected;
    expected.DeviceName = m.appSettings().DeviceName; // this machine's name
    EXPECT_FALSE(expected.DeviceName.isEmpty());
    EXPECT_EQ(m.appSettings(), expected);
    m.loadSettings(fn);
    expected.WinState = 2;
    expected.WinLeft = 10;
    expected.WinTop = 20;
    expected.WinWidth = 800;
    expected.WinHeight = 600;
    EXPECT_EQ(m.appSettings(), expected);
    EXPECT_EQ(m.accountNr(), 0);
    ASSERT_EQ(m.accountList().size(), 1u);
    EXPECT_EQ(m.accountList()[0]->Accountname, "a");
}

// What the windows change through the accounts role reaches the file whole, as a new file put in
// place of the old one: whoever still reads the old one never sees half of the new.
TEST_F(SettingsFile, AnEditThroughTheAccountsRoleIsSavedWholeInPlaceOfTheOldFile)
{
    // The role's saveSettings() takes no path, so this test works on the controller's own settings
    // file and not on fn.
    const QString path = TMivo::settingsFilePath();
    TTestMivo m(nullptr);
    m.loadSettings(path);
    m.saveSettings(path);
    const QByteArray old = readFile(path);
    ASSERT_FALSE(old.isEmpty());
    const QString held = dir.filePath("held.zcf");
    // A hard link is a second name for the same file data. Had the save written into the old file,
    // the bytes under this name would change too; a new file put in its place leaves them alone.
    // Linking works only within one file system, so the temporary folder and the settings file
    // must share one.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(held).constData()), 0);

    IzarvoAccounts& role = m;
    // This is a copy: changing it does nothing to the controller until saveAccountRecord() hands
    // it back. The options below are likewise copied, changed and applied whole, which keeps the
    // fields not touched here.
    TzarvoAccountRecord home = *role.accountRecord(0);
    home.Accountname = "Home";
    home.Password = "pw-home";
    role.saveAccountRecord(0, home);
    TzarvoAccountRecord cottage;
    cottage.Accountname = "Cottage";
    // addAccount() returns the index of the new account, here 1, and that index becomes the
    // current one.
    role.setAccountNr(role.addAccount(cottage));
    TzarvoAppOptions o = role.appOptions();
    o.DeviceName = "Hall panel";
    o.DeviceNameChanged = true;
    o.GSF = 1.5f;
    role.applyAppOptions(o);
    TzarvoPINChoice pin;
    pin.SetupPIN = "1357";
    pin.PINreqScene = true;
    role.setSetupPIN(pin);
    role.saveSettings();

    EXPECT_EQ(readFile(held), old);
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList({"settings.zcf*"}, QDir::Files | QDir::Hidden),
        QStringList {"settings.zcf"}); // no temporary file left behind
    TTestMivo back(nullptr);
    back.loadSettings(path);
    EXPECT_EQ(back.appSettings(), role.appSettings());
    EXPECT_EQ(back.appSettings().SetupPIN, "1357");
    EXPECT_EQ(back.accountNr(), 1);
    ASSERT_EQ(back.accountList().size(), 2u);
    EXPECT_EQ(back.accountList()[0]->Password, "pw-home");
    EXPECT_EQ(back.accountList()[1]->Accountname, "Cottage");
}

// One kind of damage and what loading must make of it. A positive accountsKept is the exact number
// of accounts rescued, 0 means that none was and a single new account stands in, and -1 means that
// the number is left open but at least one account must be there.
struct DamagedCase {
    const char* name;
    std::function<QByteArray()> make;
    int accountsKept;
};

TEST_F(SettingsFile, AnUnreadableFileIsKeptAsideBeforeTheFirstSave)
{
    // A file of version "V1b" whose count says `count` accounts, with two records.
    auto twoRecords = [](const char* count) {
        Items file;
        // Just the count varies. "3" promises a record the stream does not have, while "2" is
        // correct, so that the truncated case is damaged by its cut alone. The account number 1
        // selects the second record, which must survive in the first case.
        file.add({"zarvoSettingsV1b", "0", "0", "0", "400", "650", "1", count});
        writeOldRecord(file, 2, "one");
        writeOldRecord(file, 2, "two");
        return file.zipped();
    };
    const std::vector<DamagedCase> cases = {
        {"three accounts, two records", [&] { return twoRecords("3"); }, 2},
        {"truncated stream",
            [&] {
                QByteArray z = twoRecords("2");
                // Nine bytes are more than the four of the zlib checksum, so compressed data is
                // lost as well. How many accounts remain depends on how far the stream can still
                // be unpacked.
                return z.left(z.size() - 9);
            },
            -1},
        {"unknown tag",
            [] {
                Items f;
                f.add({"zarvoSettingsV2", "0"});
                return f.zipped();
            },
            0},
        {"tag in other case",
            [] {
                Items f;
                f.add({"ZarvoSettingsV1b", "0"});
                return f.zipped();
            },
            0},
        {"not a zlib stream", [] { return QByteArray("plain text, not compressed"); }, 0},
        {"empty file", [] { return QByteArray(); }, 0},
        {"number that is no number",
            [] {
                Items f;
                f.add({"zarvoSettingsV1b", "x", "0", "0", "1", "1"});
                return f.zipped();
            },
            0},
        {"bad record",
            [] {
                Items f;
                f.add({"zarvoSettingsV1", "0", "1", "zsv99"});
                return f.zipped();
            },
            0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(fn);
        // The cases share one path. A copy left by the case before would break the check that
        // loading alone sets nothing aside, and would push this case's copy to a numbered name.
        QFile::remove(fn + ".damaged");
        const QByteArray original = c.make();
        ASSERT_TRUE(writeFile(fn, original));
        TTestMivo m(nullptr);
        m.loadSettings(fn);
        if (c.accountsKept > 0) {
            ASSERT_EQ(int(m.accountList().size()), c.accountsKept);
            EXPECT_EQ(m.accountList()[1]->Accountname, "two");
            EXPECT_EQ(m.accountNr(), 1);
        } else if (c.accountsKept == 0) {
            ASSERT_EQ(m.accountList().size(), 1u);
            EXPECT_EQ(m.accountList()[0]->Accountname, "New account");
        } else {
            EXPECT_GE(m.accountList().size(), 1u); // whatever the stream still held
        }
        EXPECT_FALSE(QFile::exists(fn + ".damaged")); // loading alone changes nothing
        EXPECT_EQ(readFile(fn), original);
        // The save is the step that sets the unreadable file aside, byte for byte, before a valid
        // one takes its name.
        m.saveSettings(fn);
        EXPECT_EQ(readFile(fn + ".damaged"), original);
        EXPECT_TRUE(ZlibDecompress(readFile(fn)).has_value());
        // The next save has nothing to keep aside any more.
        writeFile(fn + ".damaged", "older");
        m.saveSettings(fn);
        EXPECT_EQ(readFile(fn + ".damaged"), QByteArray("older"));
    }
}

TEST_F(SettingsFile, AnOddEntryInPlaceOfTheFileIsNotReadAndGivesWayToTheNextSave)
{
    // Opening a FIFO for reading normally waits for a writer, and reading /dev/zero never reaches
    // an end. A plain read of the path would therefore hang, which is why the load is checked for
    // returning by itself.
    for (testutil::OddEntry e : {testutil::OddEntry::Fifo, testutil::OddEntry::LinkToDevZero}) {
        SCOPED_TRACE(testutil::oddEntryName(e));
        ASSERT_TRUE(testutil::makeOddEntry(fn, e));
        TTestMivo m(nullptr);
        EXPECT_TRUE(testutil::returnsWithoutHelp({fn}, [&] { m.loadSettings(fn); }));
        ASSERT_EQ(m.accountList().size(), 1u);
        EXPECT_EQ(m.accountList()[0]->Accountname, "New account");
        // A FIFO or a device holds no accounts: nothing to keep, and the save is not held back.
        m.editAccountList()[0]->Accountname = "mine";
        m.saveSettings(fn);
        ASSERT_TRUE(QFileInfo(fn).isFile());
        // isFile() follows links, so this second check is needed to show that the link itself was
        // replaced and not written through.
        EXPECT_FALSE(QFileInfo(fn).isSymLink());
        EXPECT_FALSE(QFile::exists(fn + ".damaged"));
        TTestMivo back(nullptr);
        back.loadSettings(fn);
        ASSERT_EQ(back.accountList().size(), 1u);
        EXPECT_EQ(back.accountList()[0]->Accountname, "mine");
        QFile::remove(fn);
    }
    // Larger than any settings file: kept aside like any unreadable one.
    ASSERT_TRUE(writeFile(fn, QByteArray(kMaxSettingsFileBytes + 1, 'x')));
    TTestMivo big(nullptr);
    big.loadSettings(fn);
    EXPECT_EQ(big.accountList()[0]->Accountname, "New account");
    big.saveSettings(fn);
    EXPECT_EQ(QFileInfo(fn + ".damaged").size(), kMaxSettingsFileBytes + 1);
}

// The first copy is named ".damaged" and later ones count from 2: ".damaged.2", ".damaged.3". Each
// round uses a new controller, as a restarted program would, and writes fresh damage over the
// valid file that the round before saved.
TEST_F(SettingsFile, EveryDamagedFileIsKeptNoneReplacesAnEarlierOne)
{
    const QList<QByteArray> damaged = {"first damaged file", "second damaged file", "third damaged file"};
    for (const QByteArray& bytes : damaged) {
        ASSERT_TRUE(writeFile(fn, bytes));
        TTestMivo m(nullptr);
        m.loadSettings(fn);
        m.saveSettings(fn);
        EXPECT_TRUE(ZlibDecompress(readFile(fn)).has_value());
    }
    EXPECT_EQ(readFile(fn + ".damaged"), damaged[0]);
    EXPECT_EQ(readFile(fn + ".damaged.2"), damaged[1]);
    EXPECT_EQ(readFile(fn + ".damaged.3"), damaged[2]);
}

// With no usable key, the whole save is given up rather than written without the secret. The
// rename made during that time shows this: the file keeps its old bytes, so the next load finds
// the old account name along with the secret.
TEST_F(SettingsFile, APinOrCredentialsThatCannotBeProtectedAreNotWrittenAway)
{
    const struct {
        const char* name;
        std::function<void(TMivo&)> set;
        std::function<void(const TMivo&)> check;
    } cases[] = {
        {"credentials", [](TMivo& m) { m.editAccountList()[0]->Password = "pw-home"; },
            [](const TMivo& m) { EXPECT_EQ(m.accountList()[0]->Password, "pw-home"); }},
        {"a PIN", [](TMivo& m) { m.editAppSettings().SetupPIN = "2468"; },
            [](const TMivo& m) { EXPECT_EQ(m.appSettings().SetupPIN, "2468"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(fn);
        TTestMivo a(nullptr);
        a.loadSettings(fn);
        c.set(a);
        a.saveSettings(fn);
        const QByteArray before = readFile(fn);
        // Without this, an empty result of the first save would make the later comparison pass for
        // nothing.
        ASSERT_FALSE(before.isEmpty());
        {
            // The block limits how long the key is unusable. Its end brings the key back, which
            // the last controller needs to open the protected field.
            UnusableKey noKey;
            ASSERT_TRUE(DataProtector::Protect("x").isEmpty());
            a.editAccountList()[0]->Accountname = "Renamed";
            a.saveSettings(fn);
        }
        EXPECT_EQ(readFile(fn), before);
        TTestMivo b(nullptr);
        b.loadSettings(fn);
        EXPECT_EQ(b.accountList()[0]->Accountname, "New account");
        c.check(b);
    }
}

// A run whose key cannot open the PIN and the accounts reads them empty, and a save then keeps
// them as stored: with the key back they open again.
TEST_F(SettingsFile, APinAndCredentialsAKeyCannotOpenSurviveASave)
{
    {
        TTestMivo a(nullptr);
        a.loadSettings(fn);
        a.editAppSettings().SetupPIN = "4711";
        a.editAccountList()[0]->Password = "pw-home";
        a.saveSettings(fn);
    }
    const QString key = DataProtector::KeyFilePath();
    const QString keyAside = key + ".aside";
    // QFile::rename() does not overwrite, so a leftover from an earlier run would make the next
    // step fail.
    QFile::remove(keyAside);
    ASSERT_TRUE(QFile::rename(key, keyAside));
    // The key is also held in memory. Unless it is forgotten whenever the file is moved, the
    // process would go on using the old one and the PIN would still open.
    DataProtector::ForgetCachedKey();
    {
        TTestMivo b(nullptr);
        b.loadSettings(fn);
        EXPECT_TRUE(b.appSettings().SetupPIN.isEmpty());
        EXPECT_TRUE(b.accountList()[0]->Password.isEmpty());
        // A change that needs no key. Finding it after the last load proves that this save really
        // wrote the file, so the PIN and password were carried through it and did not survive
        // merely because nothing was written.
        b.editAppSettings().DeviceName = "Renamed";
        b.saveSettings(fn);
    }
    // A key this run may have stored in the meantime has to go first, or the rename back would be
    // refused.
    QFile::remove(key);
    ASSERT_TRUE(QFile::rename(keyAside, key));
    DataProtector::ForgetCachedKey();
    TTestMivo c(nullptr);
    c.loadSettings(fn);
    EXPECT_EQ(c.appSettings().DeviceName, "Renamed");
    EXPECT_EQ(c.appSettings().SetupPIN, "4711");
    EXPECT_EQ(c.accountList()[0]->Password, "pw-home");
}

} // namespace

namespace {

// The file to be damaged holds two accounts, a PIN and passwords, with the last account current,
// so that damage can hit protected fields and a lost account can leave the number out of range.
TEST_F(SettingsFile, DamagedCopiesNeverCrashNorLoseTheFile)
{
    TTestMivo a(nullptr);
    a.loadSettings(fn);
    a.editAppSettings().DeviceName = "Hall panel";
    a.editAppSettings().SetupPIN = "2468";
    a.editAppSettings().GSF = 1.5f;
    a.editAccountList()[0]->Accountname = "Home";
    a.editAccountList()[0]->Username = "user";
    a.editAccountList()[0]->Password = "pw-home";
    a.editAccountList().push_back(std::make_unique<TzarvoSettings>());
    a.editAccountList()[1]->Accountname = "Cottage";
    a.editAccountList()[1]->Password = "pw-cottage";
    a.setAccountNr(1);
    a.saveSettings(fn);
    const QByteArray packed = readFile(fn);
    const std::optional<QByteArray> plain = ZlibDecompress(packed);
    ASSERT_TRUE(plain.has_value());

    std::vector<Mutation> cases = Mutations(packed, 120);
    // Damage to the packed bytes mostly tests unpacking. Here the unpacked content is damaged and
    // packed again, so that the stream itself is valid and the damage reaches the code that reads
    // the items.
    for (Mutation& m : Mutations(*plain, 360, 7u))
        cases.push_back({QStringLiteral("inflated, ") + m.what, ZlibCompress(m.bytes, 9)});
    for (const Mutation& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        // Whether this copy exists after the save tells if the controller took the file for
        // damaged, so one from the case before must not remain.
        QFile::remove(fn + ".damaged");
        ASSERT_TRUE(writeFile(fn, c.bytes));
        TTestMivo m(nullptr);
        m.loadSettings(fn);
        // The list must never be empty, or no account number could satisfy the two range checks
        // that follow.
        ASSERT_FALSE(m.accountList().empty());
        EXPECT_GE(m.accountNr(), 0);
        EXPECT_LT(m.accountNr(), int(m.accountList().size()));
        m.saveSettings(fn);
        // A file that was not read whole is kept as it was; one that was is written back whole.
        if (QFile::exists(fn + ".damaged"))
            EXPECT_EQ(readFile(fn + ".damaged"), c.bytes);
        else
            EXPECT_TRUE(ZlibDecompress(c.bytes).has_value());
        TTestMivo back(nullptr);
        // Whatever the first load rescued must have been written in a readable form: loading it
        // again gives the same number of accounts.
        back.loadSettings(fn);
        EXPECT_EQ(back.accountList().size(), m.accountList().size());
    }
}

} // namespace

// The settings file: every version read, the current one written, damaged files kept aside.
#include "mivofakes.h"
#include "mutations.h"

#include "base/folders.h"
#include "base/languages.h"
#include "base/text.h"
#include "base/zlibstream.h"
#include "link/dataprotector.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>

namespace {

// A stream of stored strings.
struct Items {
    QByteArray bytes;
    QBuffer buf {&bytes};
    Items() { buf.open(QIODevice::WriteOnly); }
    Items& operator<<(const QString& s)
    {
        WriteStreamString(s, buf);
        return *this;
    }
    Items& add(std::initializer_list<const char*> texts)
    {
        for (const char* t : texts)
            WriteStreamString(QString::fromUtf8(t), buf);
        return *this;
    }
    QByteArray zipped() { return ZlibCompress(bytes, 9); }
};

// An account record of versions 1 to 6, whose fields are plain text.
void writeOldRecord(Items& out, int version, const QString& name)
{
    out << QStringLiteral("zsv%1").arg(version) << name << "u-" + name << "p-" + name << "k-" + name
        << "local-" + name << "2199"
        << "remote-" + name << "2200";
    if (version >= 4)
        out << "3"; // returnToPage
    out << "md5-" + name << "4";
    if (version >= 3)
        out.add({"0", "0", "0", "0"});
    if (version >= 2)
        out << "123";
    if (version >= 5)
        out << "456";
    if (version >= 6)
        out << "1";
    out.add({"1", "9", "Profile nine"});
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The item values a test file holds, by item number.
const std::map<int, QString> kItemText = {
    {2, "Hall panel"},
    {3, "1"},
    {4, "1"},
    {5, "2"},
    {6, "10"},
    {7, "20"},
    {8, "800"},
    {9, "600"},
    {10, "1234"},
    {11, "1"},
    {12, "0"},
    {13, "1"},
    {14, "x"},
    {15, "1"},
    {16, "1"},
    {17, "1"},
    {18, "1"},
    {19, "0"},
    {20, "1"},
    {21, "1,25"},
    {22, "de"},
};

struct VersionCase {
    const char* tag;
    std::vector<int> items;
};

std::vector<int> span(std::initializer_list<std::pair<int, int>> ranges)
{
    std::vector<int> v;
    for (auto [a, b] : ranges)
        for (int i = a; i <= b; ++i)
            v.push_back(i);
    return v;
}

class SettingsFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString fn;
    void SetUp() override
    {
        fn = dir.filePath("settings.zcf");
        SetLanguageTableSource([](const QString& code) -> std::optional<QByteArray> {
            if (code == QLatin1String("en") || code == QLatin1String("de"))
                return QByteArray("\"Warning\" = \"Warning\";\n");
            return std::nullopt;
        });
        LoadLanguage("en");
        ChangeUILanguage("en");
        DataProtector::SetUseSecretService(false);
    }
    void TearDown() override
    {
        ChangeUILanguage("en");
        SetLanguageTableSource({});
    }
};

TEST_F(SettingsFile, EveryVersionReadsItsOwnItemsAndKeepsTheRest)
{
    const std::vector<VersionCase> versions = {
        {"zarvoSettingsV1l", span({{2, 22}})},
        {"zarvoSettingsV1k", span({{4, 22}})},
        {"zarvoSettingsV1j", span({{4, 15}, {18, 22}})},
        {"zarvoSettingsV1i", span({{4, 14}, {18, 22}})},
        {"zarvoSettingsV1h", span({{5, 14}, {18, 22}})},
        {"zarvoSettingsV1g", span({{5, 13}, {18, 22}})},
        {"zarvoSettingsV1f", span({{5, 9}, {18, 22}})},
        {"zarvoSettingsV1e", span({{5, 9}, {19, 22}})},
        {"zarvoSettingsV1d", span({{5, 9}, {19, 21}})},
        {"zarvoSettingsV1c", span({{5, 9}, {19, 20}})},
        {"zarvoSettingsV1b", span({{5, 9}})},
        {"zarvoSettingsV1", {}},
    };
    int recordVersion = 0;
    for (const auto& v : versions) {
        SCOPED_TRACE(v.tag);
        Items file;
        file << QString::fromLatin1(v.tag);
        for (int item : v.items)
            file << kItemText.at(item);
        file.add({"1", "2"});
        const int r1 = recordVersion % 6 + 1, r2 = (recordVersion + 1) % 6 + 1;
        ++recordVersion;
        writeOldRecord(file, r1, "first");
        writeOldRecord(file, r2, "second");
        ASSERT_TRUE(writeFile(fn, file.zipped()));

        ChangeUILanguage("en");
        TMivo m(nullptr);
        m.PINreqFirmwareUpdate = m.PINreqPWR = true; // every version clears these two
        m.loadSettings(fn);
        auto has = [&](int item) { return std::find(v.items.begin(), v.items.end(), item) != v.items.end(); };
        EXPECT_EQ(m.DeviceName, has(2) ? QString("Hall panel") : DefaultDeviceName());
        EXPECT_EQ(m.DeviceNameChanged, has(3));
        EXPECT_EQ(m.introdone, has(4) ? 1 : 0);
        EXPECT_EQ(m.WinState, has(5) ? 2 : 0);
        EXPECT_EQ(m.WinLeft, has(6) ? 10 : -1);
        EXPECT_EQ(m.WinTop, has(7) ? 20 : -1);
        EXPECT_EQ(m.WinWidth, has(8) ? 800 : 400);
        EXPECT_EQ(m.WinHeight, has(9) ? 600 : 650);
        EXPECT_EQ(m.SetupPIN, has(10) ? QString("1234") : QString());
        EXPECT_EQ(m.PINreqScene, has(11));
        EXPECT_FALSE(m.PINreqScheduler);
        EXPECT_EQ(m.PINreqAlert, has(13));
        EXPECT_EQ(m.PINreqSimu, has(14));
        EXPECT_EQ(m.PINreqStyle, has(15));
        EXPECT_EQ(m.PINreqFirmwareUpdate, has(16));
        EXPECT_EQ(m.PINreqPWR, has(17));
        EXPECT_EQ(m.FSButtons, has(18));
        EXPECT_FALSE(m.autosnap);
        EXPECT_EQ(m.autohide, has(20));
        EXPECT_FLOAT_EQ(m.GSF, has(21) ? 1.25f : 1.0f);
        EXPECT_EQ(m.Lang, has(22) ? QString("de") : QString("en"));
        EXPECT_EQ(CurrentLanguageCode(), has(22) ? QString("de") : QString("en"));
        ASSERT_EQ(m.settings.size(), 2u);
        EXPECT_EQ(m.accountnr, 1);
        EXPECT_EQ(m.settings[0]->Accountname, "first");
        EXPECT_EQ(m.settings[1]->Username, "u-second");
        EXPECT_EQ(m.settings[1]->RemotePort, 2200);
        ASSERT_EQ(m.settings[1]->profiles.size(), 1);
        EXPECT_EQ(m.settings[1]->profiles[0].Name, "Profile nine");
    }
}

TEST_F(SettingsFile, SavingAndLoadingReproducesEveryItem)
{
    TMivo a(nullptr);
    a.loadSettings(fn); // no file: one new account
    ASSERT_EQ(a.settings.size(), 1u);
    EXPECT_EQ(a.settings[0]->Accountname, "New account");
    a.DeviceName = "Panel \u00e9";
    a.DeviceNameChanged = true;
    a.introdone = 1;
    a.WinState = 2;
    a.WinLeft = -5;
    a.WinTop = 7;
    a.WinWidth = 1024;
    a.WinHeight = 768;
    a.SetupPIN = "9876";
    a.PINreqScene = a.PINreqAlert = a.PINreqStyle = a.PINreqPWR = true;
    a.FSButtons = a.autohide = true;
    a.GSF = 1.5f;
    a.Lang = "de";
    a.settings.push_back(std::make_unique<TzarvoSettings>());
    a.settings[1]->Accountname = "Second";
    a.settings[1]->Password = "pw-second";
    a.accountnr = 1;
    a.saveSettings(fn);

    const QByteArray raw = readFile(fn);
    ASSERT_GE(raw.size(), 6);
    EXPECT_EQ(quint8(raw[0]), 0x78); // zlib header, highest level
    EXPECT_EQ(quint8(raw[1]), 0xDA);
    const auto content = ZlibDecompress(raw);
    ASSERT_TRUE(content.has_value());
    EXPECT_FALSE(content->contains(QStringLiteral("9876").toUtf8()));
    const QByteArray pinUtf16(reinterpret_cast<const char*>(u"9876"), 8);
    EXPECT_FALSE(content->contains(pinUtf16));
    EXPECT_EQ(QFileInfo(fn).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);

    TMivo b(nullptr);
    b.loadSettings(fn);
    EXPECT_EQ(b.DeviceName, a.DeviceName);
    EXPECT_TRUE(b.DeviceNameChanged);
    EXPECT_EQ(b.introdone, 1);
    EXPECT_EQ(b.WinState, 2);
    EXPECT_EQ(b.WinLeft, -5);
    EXPECT_EQ(b.WinTop, 7);
    EXPECT_EQ(b.WinWidth, 1024);
    EXPECT_EQ(b.WinHeight, 768);
    EXPECT_EQ(b.SetupPIN, "9876");
    EXPECT_TRUE(b.PINreqScene);
    EXPECT_FALSE(b.PINreqScheduler);
    EXPECT_TRUE(b.PINreqAlert);
    EXPECT_FALSE(b.PINreqSimu);
    EXPECT_TRUE(b.PINreqStyle);
    EXPECT_FALSE(b.PINreqFirmwareUpdate);
    EXPECT_TRUE(b.PINreqPWR);
    EXPECT_TRUE(b.FSButtons);
    EXPECT_FALSE(b.autosnap);
    EXPECT_TRUE(b.autohide);
    EXPECT_FLOAT_EQ(b.GSF, 1.5f);
    EXPECT_EQ(b.Lang, "de");
    EXPECT_EQ(b.accountnr, 1);
    ASSERT_EQ(b.settings.size(), 2u);
    EXPECT_EQ(b.settings[1]->Accountname, "Second");
    EXPECT_EQ(b.settings[1]->Password, "pw-second");
    EXPECT_FALSE(QFile::exists(fn + ".damaged"));
}

TEST_F(SettingsFile, CommaScaleAndEmptyPinRead)
{
    Items file;
    file.add({"zarvoSettingsV1g", "0", "0", "0", "400", "650", "", "0", "0", "0", "0", "0", "0", "1,25", "en",
        "0", "0"});
    ASSERT_TRUE(writeFile(fn, file.zipped()));
    TMivo m(nullptr);
    m.loadSettings(fn);
    EXPECT_FLOAT_EQ(m.GSF, 1.25f);
    EXPECT_TRUE(m.SetupPIN.isEmpty());
    ASSERT_EQ(m.settings.size(), 1u); // 0 accounts: one new account
    EXPECT_EQ(m.settings[0]->Accountname, "New account");
    EXPECT_EQ(m.accountnr, 0);
    EXPECT_EQ(m.WinWidth, 400);
    EXPECT_FALSE(QFile::exists(fn + ".damaged"));
}

TEST_F(SettingsFile, AScaleNoPageCanHaveReadsAsOne)
{
    const struct {
        const char* text;
        float scale;
    } cases[] = {
        {"0,5", 0.5f},
        {"4", 4.0f},
        {"x", 1.0f},
        {"0", 1.0f},
        {"-1,5", 1.0f},
        {"1e30", 1.0f},
        {"1e39", 1.0f},
    };
    for (const auto& c : cases) {
        Items file;
        file.add({"zarvoSettingsV1g", "0", "0", "0", "400", "650", "", "0", "0", "0", "0", "0", "0", c.text,
            "en", "0", "0"});
        ASSERT_TRUE(writeFile(fn, file.zipped()));
        TMivo m(nullptr);
        m.loadSettings(fn);
        EXPECT_FLOAT_EQ(m.GSF, c.scale) << c.text;
    }
}

TEST_F(SettingsFile, AccountNumberIsKeptWithinTheList)
{
    for (const char* nr : {"-3", "5"}) {
        Items file;
        file.add({"zarvoSettingsV1b", "0", "0", "0", "400", "650", nr, "2"});
        writeOldRecord(file, 1, "a");
        writeOldRecord(file, 1, "b");
        ASSERT_TRUE(writeFile(fn, file.zipped()));
        TMivo m(nullptr);
        m.loadSettings(fn);
        EXPECT_EQ(m.accountnr, QByteArray(nr) == "-3" ? 0 : 1);
    }
}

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
        QFile::remove(fn + ".damaged");
        const QByteArray original = c.make();
        ASSERT_TRUE(writeFile(fn, original));
        TMivo m(nullptr);
        m.loadSettings(fn);
        if (c.accountsKept > 0) {
            ASSERT_EQ(int(m.settings.size()), c.accountsKept);
            EXPECT_EQ(m.settings[1]->Accountname, "two");
            EXPECT_EQ(m.accountnr, 1);
        } else if (c.accountsKept == 0) {
            ASSERT_EQ(m.settings.size(), 1u);
            EXPECT_EQ(m.settings[0]->Accountname, "New account");
        } else {
            EXPECT_GE(m.settings.size(), 1u); // whatever the stream still held
        }
        EXPECT_FALSE(QFile::exists(fn + ".damaged")); // loading alone changes nothing
        EXPECT_EQ(readFile(fn), original);
        m.saveSettings(fn);
        EXPECT_EQ(readFile(fn + ".damaged"), original);
        EXPECT_TRUE(ZlibDecompress(readFile(fn)).has_value());
        // The next save has nothing to keep aside any more.
        writeFile(fn + ".damaged", "older");
        m.saveSettings(fn);
        EXPECT_EQ(readFile(fn + ".damaged"), QByteArray("older"));
    }
}

TEST_F(SettingsFile, CredentialsThatCannotBeProtectedAreNotWrittenAway)
{
    TMivo a(nullptr);
    a.loadSettings(fn);
    a.settings[0]->Username = "user";
    a.settings[0]->Password = "pw-home";
    a.saveSettings(fn);
    const QByteArray before = readFile(fn);
    ASSERT_FALSE(before.isEmpty());

    // The master key can be neither read nor stored: a folder stands where its file goes.
    const QString key = DataProtector::KeyFilePath();
    const QString keyAside = key + ".aside";
    QFile::remove(keyAside);
    ASSERT_TRUE(!QFile::exists(key) || QFile::rename(key, keyAside));
    ASSERT_TRUE(QDir().mkpath(key));
    DataProtector::ForgetCachedKey();
    ASSERT_TRUE(DataProtector::Protect("x").isEmpty());
    a.settings[0]->Accountname = "Renamed";
    a.saveSettings(fn);
    const QByteArray after = readFile(fn);
    QDir(key).removeRecursively();
    if (QFile::exists(keyAside))
        QFile::rename(keyAside, key);
    DataProtector::ForgetCachedKey();

    EXPECT_EQ(after, before);
    TMivo b(nullptr);
    b.loadSettings(fn);
    EXPECT_EQ(b.settings[0]->Password, "pw-home");
}

// A run whose key cannot open the PIN and the accounts reads them empty, and a save then keeps
// them as stored: with the key back they open again.
TEST_F(SettingsFile, APinAndCredentialsAKeyCannotOpenSurviveASave)
{
    {
        TMivo a(nullptr);
        a.loadSettings(fn);
        a.SetupPIN = "4711";
        a.settings[0]->Password = "pw-home";
        a.saveSettings(fn);
    }
    const QString key = DataProtector::KeyFilePath();
    const QString keyAside = key + ".aside";
    QFile::remove(keyAside);
    ASSERT_TRUE(QFile::rename(key, keyAside));
    DataProtector::ForgetCachedKey();
    {
        TMivo b(nullptr);
        b.loadSettings(fn);
        EXPECT_TRUE(b.SetupPIN.isEmpty());
        EXPECT_TRUE(b.settings[0]->Password.isEmpty());
        b.DeviceName = "Renamed";
        b.saveSettings(fn);
    }
    QFile::remove(key);
    ASSERT_TRUE(QFile::rename(keyAside, key));
    DataProtector::ForgetCachedKey();
    TMivo c(nullptr);
    c.loadSettings(fn);
    EXPECT_EQ(c.DeviceName, "Renamed");
    EXPECT_EQ(c.SetupPIN, "4711");
    EXPECT_EQ(c.settings[0]->Password, "pw-home");
}

TEST_F(SettingsFile, APinStoredInPlainTextByEarlierVersionsIsStillRead)
{
    Items file;
    file.add({"zarvoSettingsV1k", "0", "0", "0", "0", "400", "650", "4321"});
    for (int i = 11; i <= 15; ++i)
        file << "0";
    file.add({"0", "0", "0", "1", "en", "0", "0"});
    ASSERT_TRUE(writeFile(fn, file.zipped()));
    TMivo m(nullptr);
    m.loadSettings(fn);
    EXPECT_EQ(m.SetupPIN, "4321");
    m.saveSettings(fn);
    TMivo again(nullptr);
    again.loadSettings(fn);
    EXPECT_EQ(again.SetupPIN, "4321");
    EXPECT_FALSE(
        ZlibDecompress(readFile(fn))->contains(QByteArray(reinterpret_cast<const char*>(u"4321"), 8)));
}

} // namespace

namespace {

TEST_F(SettingsFile, DamagedCopiesNeverCrashNorLoseTheFile)
{
    TMivo a(nullptr);
    a.loadSettings(fn);
    a.DeviceName = "Hall panel";
    a.SetupPIN = "2468";
    a.GSF = 1.5f;
    a.settings[0]->Accountname = "Home";
    a.settings[0]->Username = "user";
    a.settings[0]->Password = "pw-home";
    a.settings.push_back(std::make_unique<TzarvoSettings>());
    a.settings[1]->Accountname = "Cottage";
    a.settings[1]->Password = "pw-cottage";
    a.accountnr = 1;
    a.saveSettings(fn);
    const QByteArray packed = readFile(fn);
    const std::optional<QByteArray> plain = ZlibDecompress(packed);
    ASSERT_TRUE(plain.has_value());

    std::vector<Mutation> cases = Mutations(packed, 120);
    for (Mutation& m : Mutations(*plain, 360, 7u))
        cases.push_back({QStringLiteral("inflated, ") + m.what, ZlibCompress(m.bytes, 9)});
    for (const Mutation& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        QFile::remove(fn + ".damaged");
        ASSERT_TRUE(writeFile(fn, c.bytes));
        TMivo m(nullptr);
        m.loadSettings(fn);
        ASSERT_FALSE(m.settings.empty());
        EXPECT_GE(m.accountnr, 0);
        EXPECT_LT(m.accountnr, int(m.settings.size()));
        m.saveSettings(fn);
        // A file that was not read whole is kept as it was; one that was is written back whole.
        if (QFile::exists(fn + ".damaged"))
            EXPECT_EQ(readFile(fn + ".damaged"), c.bytes);
        else
            EXPECT_TRUE(ZlibDecompress(c.bytes).has_value());
        TMivo back(nullptr);
        back.loadSettings(fn);
        EXPECT_EQ(back.settings.size(), m.settings.size());
    }
}

} // namespace

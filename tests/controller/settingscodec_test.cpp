// The settings file's bytes to a value and back, without a controller: every version read, the
// current one written as it always was, damaged files refused with a reason.
#include "mutations.h"
#include "settingsfixtures.h"

#include "controller/settingscodec.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

namespace {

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

// A version tag and the numbers of the items a file of that version holds, in file order. Items
// not listed are absent from the file, not empty.
struct VersionCase {
    const char* tag;
    std::vector<int> items;
};

// Expands ranges with both ends included: {{4, 15}, {18, 22}} gives 4 to 15 and then 18 to 22, 17
// numbers. The order given is the order in which the test writes the items.
std::vector<int> span(std::initializer_list<std::pair<int, int>> ranges)
{
    std::vector<int> v;
    for (auto [a, b] : ranges)
        for (int i = a; i <= b; ++i)
            v.push_back(i);
    return v;
}

// Swaps the default locale for the length of a block. The default is global to the program, so
// without the restore one case would change the next.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& l) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(before_); }

private:
    // A default-constructed QLocale is a copy of the current default. Members are initialised
    // before the constructor's body runs, so this holds the old locale before setDefault replaces
    // it.
    QLocale before_;
};

// Writes one and a half as 1,5, which is the difference the locale cases need.
const QLocale kCommaLocale(QLocale::German, QLocale::Germany);

// The bytes of a UTF-16 text without its terminator, for searching in inflated file content. They
// are in the machine's byte order, which must be that of the file for the search to mean anything:
// "9876" gives 8 bytes.
QByteArray utf16(const char16_t* text)
{
    return QByteArray(
        reinterpret_cast<const char*>(text), qsizetype(std::char_traits<char16_t>::length(text) * 2));
}

// A small zlib stream that inflates to size zero bytes, made without holding them.
QByteArray zeroStream(qint64 size)
{
    // The zeroed struct matters: deflateInit reads the allocator fields, and null there selects
    // zlib's own.
    z_stream zs {};
    deflateInit(&zs, 1);
    // One block of zeros is fed again and again, so memory use does not grow with the size asked
    // for.
    static const char zeros[1 << 16] = {};
    QByteArray out;
    char buf[1 << 16];
    // Runs one round more than the data needs, to finish the stream. For 200000 bytes the rounds
    // take 65536 three times, then 3392; now left is 0, so the next round has n 0, sets left to -1
    // and ends the loop after finishing.
    for (qint64 left = size; left >= 0;) {
        const uInt n = uInt(std::min<qint64>(left, sizeof zeros));
        left = n == 0 ? -1 : left - n;
        // next_in may be declared without const, but deflate does not write to its input, so the
        // cast does no harm to the constant block.
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros));
        zs.avail_in = n;
        // A completely filled buffer means deflate may hold more output, so it is called again
        // until it leaves some room.
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buf);
            zs.avail_out = sizeof buf;
            // left is already lowered here, so it is negative only in the extra round; finishing
            // any earlier would end the stream before all zeros are in.
            deflate(&zs, left < 0 ? Z_FINISH : Z_NO_FLUSH);
            out.append(buf, qsizetype(sizeof buf - zs.avail_out));
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    return out;
}

class SettingsCodec : public ::testing::Test {
protected:
    // Set before each test, so that protecting PINs and credentials does not depend on a secret
    // service running on the machine.
    void SetUp() override { DataProtector::SetUseSecretService(false); }
};

// Builds a file for each version tag, reads it over a set of start values and checks item by item
// that what the version holds comes from the file and what it lacks is kept or reset.
TEST_F(SettingsCodec, EveryVersionReadsItsOwnItemsAndKeepsTheRest)
{
    // From newest to oldest. The step from one row to the next shows which items a version added:
    // V1k lacks 2 and 3, V1j also 16 and 17, and the first version has none of them.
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
    // What the reader starts from: items a version lacks keep these.
    TzarvoAppSettings start;
    // The start values differ from the file's, so a kept item can be told from a read one:
    // introdone is 7 here and 1 in the file.
    start.DeviceName = QStringLiteral("Kept name");
    start.introdone = 7;
    start.SetupPIN = QStringLiteral("0000");
    start.PINreqFirmwareUpdate = start.PINreqPWR = true; // every version clears these two
    start.GSF = 2.0f;
    // Advances once per file and picks the form of the account records, so file versions and
    // record forms are tried in changing pairs.
    int recordVersion = 0;
    for (const auto& v : versions) {
        SCOPED_TRACE(v.tag);
        Items file;
        file << QString::fromLatin1(v.tag);
        for (int item : v.items)
            file << kItemText.at(item);
        // The current account's number and the count of accounts, items 23 and 24, stand in every
        // version, right before the records.
        file.add({"1", "2"});
        // Gives two neighbouring forms out of six: 1 and 2 for the first file, 6 and 1 for the
        // sixth. Over twelve files each form comes twice in either place.
        const int r1 = recordVersion % 6 + 1, r2 = (recordVersion + 1) % 6 + 1;
        ++recordVersion;
        writeOldRecord(file, r1, "first");
        writeOldRecord(file, r2, "second");

        const TzarvoSettingsFileRead r = DecodeSettingsFile(file.zipped(), start);
        EXPECT_EQ(r.error, QString());
        const TzarvoAppSettings& a = r.app;
        auto has = [&](int item) { return std::find(v.items.begin(), v.items.end(), item) != v.items.end(); };
        EXPECT_EQ(a.DeviceName, has(2) ? QString("Hall panel") : start.DeviceName);
        // The start value is false and the file says 1, so the flag is true exactly when the
        // version has the item. The other checks of this shape work the same way.
        EXPECT_EQ(a.DeviceNameChanged, has(3));
        EXPECT_EQ(a.introdone, has(4) ? 1 : 7);
        // The first version has no window: it gets the first-run one.
        EXPECT_EQ(a.WinState, has(5) ? 2 : 0);
        EXPECT_EQ(a.WinLeft, has(6) ? 10 : -1);
        EXPECT_EQ(a.WinTop, has(7) ? 20 : -1);
        EXPECT_EQ(a.WinWidth, has(8) ? 800 : 400);
        EXPECT_EQ(a.WinHeight, has(9) ? 600 : 650);
        EXPECT_EQ(a.SetupPIN, has(10) ? QString("1234") : start.SetupPIN);
        // The test files hold the PIN as plain text, so nothing is left over that could not be
        // opened.
        EXPECT_TRUE(a.unopenedPIN.isEmpty());
        EXPECT_EQ(a.PINreqScene, has(11));
        // Item 12 is 0 in the file and false at the start, so this must be false with or without
        // the item.
        EXPECT_FALSE(a.PINreqScheduler);
        EXPECT_EQ(a.PINreqAlert, has(13));
        // Item 14 is written as x and not 1, and still has to read as true.
        EXPECT_EQ(a.PINreqSimu, has(14));
        EXPECT_EQ(a.PINreqStyle, has(15));
        EXPECT_EQ(a.PINreqFirmwareUpdate, has(16));
        EXPECT_EQ(a.PINreqPWR, has(17));
        EXPECT_EQ(a.FSButtons, has(18));
        EXPECT_FALSE(a.autosnap);
        EXPECT_EQ(a.autohide, has(20));
        // The file's text is 1,25 with a comma; versions without the item keep the 2.0 of the
        // start values.
        EXPECT_FLOAT_EQ(a.GSF, has(21) ? 1.25f : 2.0f);
        EXPECT_EQ(r.namesLanguage, has(22));
        EXPECT_EQ(a.Lang, has(22) ? QString("de") : start.Lang);
        // The second of the two accounts is current. Reading the records correctly also proves
        // that the items before them were counted correctly, as the file has no marks between
        // them.
        EXPECT_EQ(r.accounts.current, 1);
        ASSERT_EQ(r.accounts.size(), 2u);
        EXPECT_EQ(r.accounts[0]->Accountname, "first");
        EXPECT_EQ(r.accounts[1]->Username, "u-second");
        EXPECT_EQ(r.accounts[1]->RemotePort, 2200);
        ASSERT_EQ(r.accounts[1]->profiles.size(), 1);
        EXPECT_EQ(r.accounts[1]->profiles[0].Name, "Profile nine");
    }
}

// The committed files were written by the program before the file had its own reader and
// writer; their bytes are the format.
TEST_F(SettingsCodec, WritesTheBytesTheFileAlwaysHadAndReadsThemBack)
{
    // The default locale shapes the bytes written, so each locale has its own committed file.
    const struct {
        QLocale locale;
        const char* fixture;
    } cases[] = {{QLocale::c(), "current_dot.zcf"}, {kCommaLocale, "current_comma.zcf"}};
    const auto accounts = fixtureAccounts();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QByteArray expected = settingsFixture(c.fixture);
        ASSERT_FALSE(expected.isEmpty());
        // Must be in place before the encoder runs; it ends with the loop's round, so the next
        // case starts from the old default.
        LocaleScope locale(c.locale);
        const TzarvoSettingsFileWrite written = EncodeSettingsFile(fixtureApp(), accounts);
        EXPECT_EQ(written.error, QString());
        // Compares the packed bytes, so a change in how the file is compressed can fail here just
        // as a change in its items does.
        EXPECT_EQ(written.file, expected);

        const TzarvoSettingsFileRead r = DecodeSettingsFile(expected);
        EXPECT_EQ(r.error, QString());
        EXPECT_EQ(r.app, fixtureApp()); // the PIN no key of this run opens stays as stored
        EXPECT_EQ(r.accounts.current, 1);
        ASSERT_EQ(r.accounts.size(), 2u);
        EXPECT_EQ(r.accounts[0]->profiles.size(), 2);
        // Every account item came back: written again, the bytes are the same.
        EXPECT_EQ(EncodeSettingsFile(r.app, r.accounts).file, expected);
    }
}

// Writes and reads two settings under different locales and compares them whole, so a member added
// to the settings but not to the file shows as soon as it is given a value here.
TEST_F(SettingsCodec, EveryItemSurvivesARoundTrip)
{
    // Two settings that differ in every item, so an item read into its neighbour shows.
    TzarvoAppSettings one = fixtureApp();
    // The fixture's PIN is in a stored form that cannot be opened here, so it gives way to a
    // readable one that can be followed through protection and back.
    one.SetupPIN = QStringLiteral("9876");
    one.unopenedPIN.clear();
    one.Lang = QStringLiteral("fr");
    TzarvoAppSettings other;
    other.DeviceName = QString::fromUtf8("\xe2\x82\xac \xf0\x9f\x8f\xa0 panel"); // beyond Latin-1 and the BMP
    other.introdone = 0;
    other.WinState = 1;
    other.WinLeft = 300;
    other.WinTop = -40;
    other.WinWidth = 401;
    other.WinHeight = 651;
    other.PINreqScheduler = other.PINreqSimu = other.PINreqFirmwareUpdate = other.autosnap = true;
    other.GSF = 0.5f;
    // QString counts a null string equal to an empty one, so the reader may give back either.
    other.Lang = QString();
    const struct {
        const char* name;
        // Refers to the settings above instead of copying them, so they must outlive the table.
        const TzarvoAppSettings& app;
        int current;
        QLocale locale;
    } cases[] = {{"one, comma locale", one, 1, kCommaLocale}, {"other, dot locale", other, 0, QLocale::c()}};
    auto accounts = fixtureAccounts();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocaleScope locale(c.locale);
        accounts.current = c.current;
        const TzarvoSettingsFileWrite written = EncodeSettingsFile(c.app, accounts);
        // Stops here on failure, so a missing file is not reported as a decoding fault.
        ASSERT_EQ(written.error, QString());
        const TzarvoSettingsFileRead r = DecodeSettingsFile(written.file);
        EXPECT_EQ(r.error, QString());
        EXPECT_EQ(r.app, c.app);
        EXPECT_EQ(r.accounts.current, c.current);
        EXPECT_EQ(r.accounts.size(), accounts.size());
    }
    // The search needs the inflated content; in the packed bytes the PIN would not be recognisable
    // even if it were stored openly.
    const auto content = ZlibDecompress(EncodeSettingsFile(one, accounts).file);
    ASSERT_TRUE(content.has_value());
    EXPECT_FALSE(content->contains(utf16(u"9876"))); // the PIN is stored protected
}

// A scale that cannot be read or used falls back to 1 without an error, so one bad item does not
// cost the user the whole file.
TEST_F(SettingsCodec, APageScaleNoPageCanHaveReadsAsOne)
{
    // Comma and point are both accepted, whatever the locale. 1e39 is too large for a float, while
    // 1e30 fits one and is still refused, so the range is checked as well as the conversion.
    const struct {
        const char* text;
        float scale;
    } cases[] = {
        {"0,5", 0.5f},
        {"4", 4.0f},
        {"1.75", 1.75f},
        {"x", 1.0f},
        {"", 1.0f},
        {"0", 1.0f},
        {"-1,5", 1.0f},
        {"1e30", 1.0f},
        {"1e39", 1.0f},
    };
    for (const auto& c : cases) {
        Items file;
        // After the tag come items 5 to 9 for the window, an empty PIN, three flags of items 11 to
        // 13, three of 18 to 20, the scale, the language, and account number and count. The
        // version has no items 14 to 17.
        file.add({"zarvoSettingsV1g", "0", "0", "0", "400", "650", "", "0", "0", "0", "0", "0", "0", c.text,
            "en", "0", "0"});
        const TzarvoSettingsFileRead r = DecodeSettingsFile(file.zipped());
        EXPECT_EQ(r.error, QString()) << c.text;
        EXPECT_FLOAT_EQ(r.app.GSF, c.scale) << c.text;
    }
}

TEST_F(SettingsCodec, AFileWithoutAccountsLoadsWithANewOne)
{
    Items file;
    file.add({"zarvoSettingsV1g", "0", "0", "0", "400", "650", "", "0", "0", "0", "0", "0", "0", "1,25", "en",
        "0", "0"});
    TzarvoSettingsFileRead r = DecodeSettingsFile(file.zipped());
    EXPECT_EQ(r.error, QString());
    EXPECT_FLOAT_EQ(r.app.GSF, 1.25f);
    EXPECT_TRUE(r.app.SetupPIN.isEmpty());
    // Decoding reports what the file holds, so the list stays empty; the new account comes from
    // CompleteLoadedSettings below.
    EXPECT_TRUE(r.accounts.empty());
    CompleteLoadedSettings(r);
    ASSERT_EQ(r.accounts.size(), 1u);
    EXPECT_EQ(r.accounts[0]->Accountname, "New account");
    EXPECT_EQ(r.accounts.current, 0);
    EXPECT_EQ(r.app.WinWidth, 400);
}

TEST_F(SettingsCodec, APinStoredInPlainTextByEarlierVersionsIsStoredProtectedNext)
{
    Items file;
    file.add({"zarvoSettingsV1k", "0", "0", "0", "0", "400", "650", "4321"});
    // Items 11 to 17, which the line after the PIN must fill one by one; one too few and the later
    // items would be read a place too early.
    for (int i = 11; i <= 17; ++i)
        file << "0";
    file.add({"0", "0", "0", "1", "en", "0", "0"});
    const TzarvoSettingsFileRead r = DecodeSettingsFile(file.zipped());
    EXPECT_EQ(r.error, QString());
    EXPECT_EQ(r.app.SetupPIN, "4321");
    EXPECT_TRUE(r.app.unopenedPIN.isEmpty());

    const TzarvoSettingsFileWrite written = EncodeSettingsFile(r.app, r.accounts);
    EXPECT_FALSE(ZlibDecompress(written.file)->contains(utf16(u"4321")));
    // The protected form must lead back to the same PIN, or the first save after an upgrade would
    // lock the user out.
    EXPECT_EQ(DecodeSettingsFile(written.file).app.SetupPIN, "4321");
}

// Accounts whose credentials earlier versions scrambled, in a committed file of such a version.
TEST_F(SettingsCodec, AnOldFileWithScrambledAccountsReadsAndKeepsThemWhenWritten)
{
    const TzarvoSettingsFileRead r = DecodeSettingsFile(settingsFixture("v1k_scrambled.zcf"));
    EXPECT_EQ(r.error, QString());
    // Starts from the defaults, so items not set below are expected to have their default value in
    // the old file too.
    TzarvoAppSettings expected;
    expected.introdone = 1;
    expected.WinLeft = 20;
    expected.WinTop = 30;
    expected.WinWidth = 640;
    expected.WinHeight = 480;
    expected.SetupPIN = QStringLiteral("4321");
    expected.PINreqScene = expected.PINreqAlert = expected.PINreqStyle = expected.PINreqFirmwareUpdate = true;
    expected.FSButtons = expected.autosnap = true;
    expected.GSF = 1.5f;
    expected.Lang = QStringLiteral("de");
    EXPECT_EQ(r.app, expected);
    EXPECT_EQ(r.accounts.current, 1);

    // Read, written in the current form and read again: the credentials survive the change of form.
    const TzarvoSettingsFileWrite written = EncodeSettingsFile(r.app, r.accounts);
    ASSERT_EQ(written.error, QString());
    const TzarvoSettingsFileRead again = DecodeSettingsFile(written.file);
    EXPECT_EQ(again.app, expected);
    EXPECT_EQ(again.accounts.current, 1);
    // Both reads face the same expectations, so a failure only in the second points to the writer
    // and not to the old form's reader.
    for (const TzarvoSettingsFileRead* read : {&r, &again}) {
        ASSERT_EQ(read->accounts.size(), 2u);
        const TzarvoSettings& seven = *read->accounts[0];
        EXPECT_EQ(seven.Accountname, "Seven");
        EXPECT_EQ(seven.Username, "anna");
        EXPECT_EQ(seven.Password, QString::fromUtf8("p\u00e4ssw\u00f6rd"));
        EXPECT_EQ(seven.SharedKey, "sk-7");
        EXPECT_EQ(seven.LocalHost, "192.168.1.7");
        const TzarvoSettings& fourteen = *read->accounts[1];
        EXPECT_EQ(fourteen.Username, "bert");
        // The euro sign lies outside Latin-1, so a path that narrows the text to one byte per
        // character would lose it.
        EXPECT_EQ(fourteen.Password, QString::fromUtf8("geheim\u20ac"));
        EXPECT_EQ(fourteen.SN, "SN0014");
        EXPECT_EQ(fourteen.AppToken, "tok-14");
    }
}

// Besides the reason, checks how many accounts were read before the damage, since those are kept
// beside the error.
TEST_F(SettingsCodec, DamagedFilesAreRefusedWithTheirReasonAndKeepWhatWasRead)
{
    // Writes the given items and then that many records of form 2, the first named one and the
    // others two. The count item is given separately, so a case can make it disagree with the
    // records.
    auto file = [](std::initializer_list<const char*> items, int oldRecords = 0) {
        Items f;
        f.add(items);
        for (int i = 0; i < oldRecords; ++i)
            writeOldRecord(f, 2, i == 0 ? QStringLiteral("one") : QStringLiteral("two"));
        return f.zipped();
    };
    const QByteArray twoRecords = file({"zarvoSettingsV1b", "0", "0", "0", "400", "650", "1", "2"}, 2);
    QByteArray hugeString;
    {
        Items f;
        f << QStringLiteral("zarvoSettingsV1b");
        // Raw bytes take the place of item 5, because the normal way of adding a string would
        // write a length that fits.
        f.bytes.append(QByteArray::fromHex("ffffff7f4100"));
        hugeString = f.zipped();
    }
    // Tests the helper itself on a small size first. A broken stream from it would also give
    // "Damaged stream", and the last case would then pass for the wrong reason.
    ASSERT_EQ(ZlibDecompress(zeroStream(200000)), QByteArray(200000, '\0'));
    const struct {
        const char* name;
        QByteArray bytes;
        // Only has to occur within the error text, so the wording around it may change.
        const char* reason;
        // The records before the damage must be kept: with a count of three and two records it is
        // 2, and a broken checksum at the end still leaves both. -1 leaves the number open, as a
        // shortened stream may lose any part of its end.
        int accountsRead;
    } cases[] = {
        {"count says three, two records follow",
            file({"zarvoSettingsV1b", "0", "0", "0", "400", "650", "1", "3"}, 2), "account 3 of 3", 2},
        {"stream cut short", twoRecords.left(twoRecords.size() - 9), "Damaged stream", -1},
        {"stream with a broken checksum", twoRecords.left(twoRecords.size() - 1) + "\x01", "Damaged stream",
            2},
        {"not a zlib stream", "plain text, not compressed", "Damaged stream", 0},
        {"empty file", QByteArray(), "Damaged stream", 0},
        {"unknown version", file({"zarvoSettingsV2", "0"}), "Wrong file format", 0},
        {"version in another case", file({"ZarvoSettingsV1b", "0"}), "Wrong file format", 0},
        {"window item that is no number", file({"zarvoSettingsV1b", "x", "0", "0", "1", "1"}), "item 5", 0},
        {"account number that is no number", file({"zarvoSettingsV1", "first", "0"}), "item 23", 0},
        {"negative account count", file({"zarvoSettingsV1", "0", "-1"}, 1), "item 24", 0},
        {"huge account count", file({"zarvoSettingsV1", "0", "2147483647"}, 1), "account 2 of 2147483647", 1},
        {"account count beyond an integer", file({"zarvoSettingsV1", "0", "99999999999"}), "item 24", 0},
        {"unknown account record", file({"zarvoSettingsV1", "0", "1", "zsv99"}), "account 1 of 1", 0},
        {"string longer than the file", hugeString, "item 5", 0},
        {"larger than a settings file", QByteArray(kMaxSettingsFileBytes + 1, 'x'), "larger than", 0},
        {"inflates beyond any settings file", zeroStream(65 * 1024 * 1024), "Damaged stream", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TzarvoSettingsFileRead r = DecodeSettingsFile(c.bytes);
        EXPECT_TRUE(r.error.contains(QLatin1String(c.reason))) << r.error.toStdString();
        if (c.accountsRead >= 0) {
            EXPECT_EQ(int(r.accounts.size()), c.accountsRead);
        }
        // The number alone could hide a record that was read wrongly, so the first one is looked
        // at too.
        if (c.accountsRead > 0) {
            EXPECT_EQ(r.accounts[0]->Accountname, "one");
        }
    }
}

// Feeds the reader altered copies of a good file and accepts an error or a result, but asks that
// whatever comes back can be written again.
TEST_F(SettingsCodec, DamagedCopiesNeverCrashTheReaderNorPassAsWhole)
{
    const QByteArray packed = settingsFixture("v1k_scrambled.zcf");
    const std::optional<QByteArray> plain = ZlibDecompress(packed);
    ASSERT_TRUE(plain.has_value());
    std::vector<Mutation> cases = Mutations(packed, 200);
    // Damage to packed bytes mostly stops at zlib. These copies are changed after inflating and
    // then packed again, so the stream is whole and the damage reaches the reader of items and
    // records.
    for (Mutation& m : Mutations(*plain, 600, 11u))
        cases.push_back({QStringLiteral("inflated, ") + m.what, ZlibCompress(m.bytes, 9)});
    for (const Mutation& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        const TzarvoSettingsFileRead r = DecodeSettingsFile(c.bytes);
        if (r.error.isEmpty()) {
            EXPECT_TRUE(ZlibDecompress(c.bytes).has_value()); // read whole means the stream was whole
        }
        // Whatever was read can be written and read again.
        const TzarvoSettingsFileWrite written = EncodeSettingsFile(r.app, r.accounts);
        ASSERT_EQ(written.error, QString());
        const TzarvoSettingsFileRead again = DecodeSettingsFile(written.file);
        EXPECT_EQ(again.error, QString());
        EXPECT_EQ(again.accounts.size(), r.accounts.size());
    }
}

TEST_F(SettingsCodec, ALoadEndsWithAnAccountAndANumberWithinTheList)
{
    // A number outside the list is moved to its nearest end: -3 becomes 0, and 5 with two accounts
    // becomes 1.
    const struct {
        const char* name;
        int accounts;
        int accountnr;
        int expectedNr;
    } cases[] = {
        {"no account", 0, 3, 0},
        {"number below the list", 2, -3, 0},
        {"number beyond the list", 2, 5, 1},
        {"number within the list", 3, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TzarvoSettingsRecord loaded;
        TzarvoAppSettings& app = loaded.app;
        TzarvoAccountList& accounts = loaded.accounts;
        accounts.current = c.accountnr;
        // None of the window values is a first-run one, so a reset and a window left alone look
        // different.
        app.WinState = 2;
        app.WinLeft = 10;
        app.WinTop = 20;
        app.WinWidth = 800;
        app.WinHeight = 600;
        for (int i = 0; i < c.accounts; ++i) {
            accounts.push_back(std::make_unique<TzarvoSettings>());
            accounts.back()->Accountname = QStringLiteral("account %1").arg(i);
        }
        CompleteLoadedSettings(loaded);
        EXPECT_EQ(accounts.current, c.expectedNr);
        // With accounts present the list and the window must stay as loaded; only the number may
        // be corrected.
        if (c.accounts > 0) {
            EXPECT_EQ(int(accounts.size()), c.accounts);
            EXPECT_EQ(app.WinWidth, 800);
            continue;
        }
        // With no account the load counts as a first run: one new account is added and the window
        // goes back to its first-run values.
        ASSERT_EQ(accounts.size(), 1u);
        const TzarvoSettings& fresh = *accounts[0];
        EXPECT_EQ(fresh.Accountname, "New account");
        EXPECT_TRUE(fresh.LocalHost.isEmpty());
        EXPECT_TRUE(fresh.RemoteHost.isEmpty());
        EXPECT_EQ(fresh.LocalPort, 2199);
        EXPECT_EQ(fresh.RemotePort, 2199);
        EXPECT_EQ(fresh.Profile, 0);
        // Compares the five window values in one go, in the order state, left, top, width, height.
        EXPECT_EQ(std::tuple(app.WinState, app.WinLeft, app.WinTop, app.WinWidth, app.WinHeight),
            std::tuple(0, -1, -1, 400, 650));
    }
}

// Writing must fail as a whole instead of leaving out or openly storing what cannot be protected,
// yet an unusable key must not block settings that need no protection.
TEST_F(SettingsCodec, NothingIsWrittenWhenAPinOrCredentialsCannotBeProtected)
{
    TzarvoAppSettings withPIN;
    withPIN.SetupPIN = QStringLiteral("2468");
    TzarvoAppSettings withUnopenedPIN;
    // Already in its stored form, so it is written without a key.
    withUnopenedPIN.unopenedPIN = kForeignPIN;
    TzarvoAccountList plain;
    plain.push_back(std::make_unique<TzarvoSettings>());
    plain[0]->Accountname = QStringLiteral("Home");
    TzarvoAccountList credentials;
    credentials.push_back(std::make_unique<TzarvoSettings>());
    credentials[0]->Password = QStringLiteral("pw-home");
    const struct {
        const char* name;
        // Two rows bind this to a temporary. Brace initialisation of an aggregate makes such
        // temporaries live as long as the table; giving the struct a constructor would end that
        // and leave the references dangling.
        const TzarvoAppSettings& app;
        const TzarvoAccountList& accounts;
        const char* reason; // empty: written
    } cases[] = {
        {"a PIN", withPIN, plain, "the PIN could not be protected"},
        {"credentials", TzarvoAppSettings(), credentials, "the account credentials could not be protected"},
        {"a PIN stored earlier, written back as it was", withUnopenedPIN, plain, ""},
        {"nothing to protect", TzarvoAppSettings(), plain, ""},
    };
    // Protection fails from here on; the next line makes sure of it, as otherwise the refusals
    // below would prove nothing.
    UnusableKey noKey;
    ASSERT_TRUE(DataProtector::Protect(QStringLiteral("x")).isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TzarvoSettingsFileWrite written = EncodeSettingsFile(c.app, c.accounts);
        EXPECT_EQ(written.error, QLatin1String(c.reason));
        // The file is empty exactly when a reason is expected, so an error never comes with bytes
        // that could be saved.
        EXPECT_EQ(written.file.isEmpty(), *c.reason != '\0');
        if (written.file.isEmpty())
            continue;
        const TzarvoSettingsFileRead r = DecodeSettingsFile(written.file);
        // Also read without a usable key, so the stored PIN must come back unopened and unchanged.
        EXPECT_EQ(r.app.unopenedPIN, c.app.unopenedPIN);
        EXPECT_EQ(r.accounts[0]->Accountname, "Home");
    }
}

} // namespace

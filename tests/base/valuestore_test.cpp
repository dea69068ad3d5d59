/*
 * Exercises a store of name=value entries that is held in memory and written to status.zlf in the
 * folder that DataFolder names. Tests fill it through the set calls, or write raw bytes and load
 * them, then check the getters, the count and the saved bytes. Both the store and DataFolder are
 * global, so the fixture redirects the folder before the first load and puts it back afterwards. A
 * set changes memory alone until SaveStatusCache runs, and LoadStatusCache replaces what is in
 * memory, so a save followed by a load stands in for a restart.
 */
#include "base/valuestore.h"

#include "base/modulestate.h"
#include "support/oddfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>
#include <vector>

namespace {

// Each test gets its own per-user folder and an empty store.
class ValueStore : public ::testing::Test {
protected:
    // Deleted with its contents when the fixture is destroyed, which is after TearDown has pointed
    // DataFolder elsewhere.
    QTemporaryDir dir;
    QString savedFolder;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedFolder = DataFolder;
        // Has to come before the load, which looks in whatever folder this names at that moment.
        DataFolder = dir.path() + QStringLiteral("/");
        LoadStatusCache(); // no file: empty
        // A fatal failure in SetUp keeps the test body from running, so no test starts on entries
        // left by another.
        ASSERT_EQ(StatusCacheCount(), 0);
    }
    void TearDown() override
    {
        // Folder first, then the load: the other way round would read this test's own file back
        // into the global store.
        DataFolder = savedFolder;
        LoadStatusCache();
    }
    QString path() const { return dir.path() + QStringLiteral("/status.zlf"); }
    // The file is closed on return, so a load straight after sees all the bytes. A failed ASSERT
    // leaves only this helper; the calling test goes on, marked as failed.
    void writeFile(const QByteArray& bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing or unreadable file also gives an empty array, so an empty result alone doesn't
    // tell the cases apart.
    QByteArray readFile() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(ValueStore, SetGetReplaceAndRemove)
{
    SetStatusValue(QStringLiteral("1.5/1/2.S1"), QStringLiteral("on"));
    EXPECT_EQ(GetStatusValue(QStringLiteral("1.5/1/2.S1")), QStringLiteral("on"));
    SetStatusValue(QStringLiteral("1.5/1/2.S1"), QStringLiteral("off"));
    EXPECT_EQ(GetStatusValue(QStringLiteral("1.5/1/2.S1")), QStringLiteral("off"));
    EXPECT_EQ(StatusCacheCount(), 1);
    SetStatusInt(QStringLiteral("1.5/1/2.I1"), 42);
    EXPECT_EQ(GetStatusInt(QStringLiteral("1.5/1/2.I1")), 42);
    // An empty value removes the entry: the count falls from two to the one checked below, and the
    // getters answer as for a name never set.
    SetStatusValue(QStringLiteral("1.5/1/2.I1"), QString());
    EXPECT_EQ(GetStatusValue(QStringLiteral("1.5/1/2.I1")), QString());
    EXPECT_EQ(GetStatusInt(QStringLiteral("1.5/1/2.I1")), 0);
    SetStatusValue(QStringLiteral("1.never.S1"), QString()); // adds nothing
    EXPECT_EQ(StatusCacheCount(), 1);
}

TEST_F(ValueStore, NamesIgnoreCaseAndValuesKeepEquals)
{
    SetStatusValue(QStringLiteral("2.Kitchen.S1"), QStringLiteral("a=b=c"));
    EXPECT_EQ(GetStatusValue(QStringLiteral("2.KITCHEN.s1")), QStringLiteral("a=b=c"));
    SetStatusValue(QString::fromUtf8("2.KÜCHE.S1"), QStringLiteral("x"));
    EXPECT_EQ(GetStatusValue(QString::fromUtf8("2.küche.s1")), QStringLiteral("x"));
    // A letter outside ASCII whose folded form is an ASCII letter (the Kelvin sign).
    SetStatusValue(QString::fromUtf8("2.\xe2\x84\xaa"
                                     "ey.S1"),
        QStringLiteral("k"));
    EXPECT_EQ(GetStatusValue(QStringLiteral("2.KEY.s1")), QStringLiteral("k"));
    SetStatusValue(QStringLiteral("2.key.S1"), QString());
    SetStatusValue(QStringLiteral("2.kitchen.s1"), QStringLiteral("new"));
    // The entries left are Kitchen and KÜCHE. The Kelvin sign entry went through its ASCII
    // spelling, and the lower-case kitchen replaced a value instead of adding a name.
    EXPECT_EQ(StatusCacheCount(), 2);
    SaveStatusCache();
    LoadStatusCache();
    EXPECT_EQ(GetStatusValue(QStringLiteral("2.Kitchen.S1")), QStringLiteral("new"));
}

TEST_F(ValueStore, NonNumbersReadAsZero)
{
    SetStatusValue(QStringLiteral("1.a.I1"), QStringLiteral("abc"));
    SetStatusValue(QStringLiteral("1.a.F1"), QStringLiteral("abc"));
    // Text that is no number gives the same zero as a missing name, so callers can't tell the two
    // apart by the result.
    EXPECT_EQ(GetStatusInt(QStringLiteral("1.a.I1")), 0);
    EXPECT_DOUBLE_EQ(GetStatusFloat(QStringLiteral("1.a.F1")), 0.0);
    EXPECT_DOUBLE_EQ(GetStatusFloat(QStringLiteral("1.missing.F1")), 0.0);
}

// Stored with "." and read with either mark: a locale change between runs keeps the values.
TEST_F(ValueStore, FractionsSurviveALocaleChange)
{
    // A default-built QLocale copies the current default. That default is process-wide, so it must
    // be put back for the tests that follow.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SetStatusFloat(QStringLiteral("1.t.F1"), 21.5);
    // German writes 21,5, so the point here shows that storing does not follow the default locale.
    EXPECT_EQ(GetStatusValue(QStringLiteral("1.t.F1")), QStringLiteral("21.5"));
    QLocale::setDefault(before);
    EXPECT_DOUBLE_EQ(GetStatusFloat(QStringLiteral("1.t.F1")), 21.5);
    SetStatusValue(QStringLiteral("1.old.F1"), QStringLiteral("3,25")); // written by a comma locale
    EXPECT_DOUBLE_EQ(GetStatusFloat(QStringLiteral("1.old.F1")), 3.25);
}

TEST_F(ValueStore, PruneRemovesOnlyThatAccount)
{
    // A prefix test on "1" would also take 11 and 12, and a plain text comparison would miss 01;
    // the part before the first dot has to be compared as a number.
    for (const char* n : {"1.5/1/2.I1", "11.5/1/2.I1", "12.x.S1", "1.x.S1", "01.y.S1", "abc.z.S1", "1"})
        SetStatusValue(QString::fromLatin1(n), QStringLiteral("v"));
    PruneStatusCache(1);
    EXPECT_EQ(GetStatusValue(QStringLiteral("1.5/1/2.I1")), QString());
    EXPECT_EQ(GetStatusValue(QStringLiteral("1.x.S1")), QString());
    EXPECT_EQ(GetStatusValue(QStringLiteral("01.y.S1")), QString()); // the number 1
    EXPECT_EQ(GetStatusValue(QStringLiteral("11.5/1/2.I1")), QStringLiteral("v"));
    EXPECT_EQ(GetStatusValue(QStringLiteral("12.x.S1")), QStringLiteral("v"));
    // A name that starts with no account number is skipped, not an error.
    EXPECT_EQ(GetStatusValue(QStringLiteral("abc.z.S1")), QStringLiteral("v"));
    // With no dot there is no account part, so even a bare "1" stays when account 1 is pruned.
    EXPECT_EQ(GetStatusValue(QStringLiteral("1")), QStringLiteral("v"));
    // Seven names went in and three belonged to account 1.
    EXPECT_EQ(StatusCacheCount(), 4);
}

TEST_F(ValueStore, FileIsCrLfLinesInListOrder)
{
    SetStatusValue(QStringLiteral("1.b.S1"), QStringLiteral("2"));
    SetStatusValue(QStringLiteral("1.a.S1"), QStringLiteral("1"));
    SetStatusValue(QStringLiteral("1.b.S1"), QStringLiteral("3"));
    SaveStatusCache();
    // 1.b was set again last yet stays first: replacing a value keeps the entry's place, and the
    // names are not sorted. The last line ends in CR LF too.
    EXPECT_EQ(readFile(), QByteArray("1.b.S1=3\r\n1.a.S1=1\r\n"));
}

TEST_F(ValueStore, DuplicatesAreKeptAndTheFirstIsUsed)
{
    // The two names differ only in case, so they are the same name to a lookup but still two
    // entries in the count.
    writeFile("1.a.S1=first\r\n1.A.S1=second\r\n");
    LoadStatusCache();
    EXPECT_EQ(StatusCacheCount(), 2);
    EXPECT_EQ(GetStatusValue(QStringLiteral("1.a.S1")), QStringLiteral("first"));
    SetStatusValue(QStringLiteral("1.a.S1"), QStringLiteral("changed"));
    SaveStatusCache();
    // The set changed only the entry that lookups find; the second line comes back untouched, with
    // its own spelling.
    EXPECT_EQ(readFile(), QByteArray("1.a.S1=changed\r\n1.A.S1=second\r\n"));
    // Removing the first uncovers the second, as a search from the start would.
    SetStatusValue(QStringLiteral("1.a.S1"), QString());
    EXPECT_EQ(GetStatusValue(QStringLiteral("1.a.S1")), QStringLiteral("second"));
}

TEST_F(ValueStore, KeepsTheEncodingOfTheFileItRead)
{
    struct Case {
        QByteArray bom;
        const char* name;
    };
    const QString text = QString::fromUtf8("1.ü.S1=Grüße\r\n");
    const Case cases[] = {
        {QByteArray(), "no mark, UTF-8"},
        {QByteArray("\xEF\xBB\xBF"), "UTF-8 mark"},
        {QByteArray("\xFF\xFE"), "UTF-16 mark"},
    };
    for (const Case& c : cases) {
        // UTF-16 takes two bytes for each of the 14 characters, 28 in all, while UTF-8 takes 17
        // because ü, ü and ß need two each. The UTF-16 bytes are in the machine's own order, which
        // matches the FF FE mark on little-endian hosts.
        const QByteArray body = c.bom.startsWith('\xFF')
            ? QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)
            : text.toUtf8();
        writeFile(c.bom + body);
        LoadStatusCache();
        EXPECT_EQ(GetStatusValue(QString::fromUtf8("1.Ü.S1")), QString::fromUtf8("Grüße")) << c.name;
        SaveStatusCache();
        // Compares the mark as well as the text, so the load has to remember both the encoding and
        // whether a mark was there.
        EXPECT_EQ(readFile(), c.bom + body) << c.name;
    }
}

TEST_F(ValueStore, ReadsAnyLineEndAndOddLines)
{
    // Mixes LF, a lone CR and CR LF, then adds an empty line, a line without "=" and a last line
    // with no line end.
    writeFile("1.a.S1=x\n1.b.S1=y\r1.c.S1=z\r\n\r\njunk line\r\n1.d.S1=last");
    LoadStatusCache();
    EXPECT_EQ(GetStatusValue(QStringLiteral("1.a.S1")), QStringLiteral("x"));
    EXPECT_EQ(GetStatusValue(QStringLiteral("1.b.S1")), QStringLiteral("y"));
    EXPECT_EQ(GetStatusValue(QStringLiteral("1.c.S1")), QStringLiteral("z"));
    EXPECT_EQ(GetStatusValue(QStringLiteral("1.d.S1")), QStringLiteral("last"));
    SaveStatusCache(); // a hand-written line is kept as it was
    EXPECT_TRUE(readFile().contains("junk line\r\n"));
}

TEST_F(ValueStore, MissingOrUnwritableFileIsHarmless)
{
    SetStatusValue(QStringLiteral("1.a.S1"), QStringLiteral("x"));
    // The value set above was never saved, so loading with no file must empty the store rather
    // than leave it as it was.
    LoadStatusCache(); // no file
    EXPECT_EQ(StatusCacheCount(), 0);
    SetStatusValue(QStringLiteral("1.a.S1"), QStringLiteral("x"));
    // This folder does not exist and the save must not create it. TearDown restores DataFolder
    // whatever a test sets here.
    DataFolder = dir.path() + QStringLiteral("/missing/folder/");
    SaveStatusCache(); // ignored
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/missing/folder/status.zlf")));
}

TEST_F(ValueStore, SaveReplacesTheFileAtomically)
{
    writeFile("1.old.S1=1\r\n");
    LoadStatusCache();
    SetStatusValue(QStringLiteral("1.new.S1"), QStringLiteral("2"));
    SaveStatusCache();
    // Loaded entries keep their place and a new name goes to the end.
    EXPECT_EQ(readFile(), QByteArray("1.old.S1=1\r\n1.new.S1=2\r\n"));
    const QStringList left = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_EQ(left, QStringList {QStringLiteral("status.zlf")}); // no temporary file left
}

TEST_F(ValueStore, NamesThatCannotBeReadBackAreRefused)
{
    // Written out, 1.a=b.S1=x would no longer show where the name ends, and a line break would
    // split the entry in two. Both sets are dropped without an error.
    SetStatusValue(QStringLiteral("1.a=b.S1"), QStringLiteral("x"));
    SetStatusValue(QStringLiteral("1.a\nb.S1"), QStringLiteral("x"));
    EXPECT_EQ(StatusCacheCount(), 0);
}

TEST_F(ValueStore, AValueWithALineBreakLastsOnlyForTheRun)
{
    // Such a value would come back as lines of its own: a cut value, a junk line, or another
    // name's value.
    SetStatusValue(QStringLiteral("1.a.S1"), QStringLiteral("x\r\n1.b.S1=forged"));
    // A lone CR counts as a line end on loading, so it is treated like CR LF here.
    SetStatusValue(QStringLiteral("1.c.S1"), QStringLiteral("one\rtwo"));
    // Set after 1.a on purpose: if the forged line reached the file it would stand before this
    // one, and the first of two equal names wins, so the check below would read "forged".
    SetStatusValue(QStringLiteral("1.b.S1"), QStringLiteral("kept"));
    EXPECT_EQ(GetStatusValue(QStringLiteral("1.c.S1")), QStringLiteral("one\rtwo"));
    SaveStatusCache();
    LoadStatusCache();
    EXPECT_EQ(GetStatusValue(QStringLiteral("1.b.S1")), QStringLiteral("kept"));
    EXPECT_EQ(GetStatusValue(QStringLiteral("1.a.S1")), QString());
    EXPECT_EQ(GetStatusValue(QStringLiteral("1.c.S1")), QString());
    // Entries with a line break are left out of the file whole, not cut at the break, so only 1.b
    // comes back.
    EXPECT_EQ(StatusCacheCount(), 1);
}

TEST_F(ValueStore, AFileThatCannotBeReadIsKeptAndNeverWrittenOver)
{
    struct Case {
        const char* name;
        // Makes the file unreadable after its bytes were written.
        std::function<void()> spoil;
        bool needsNonRoot;
    };
    const std::vector<Case> cases = {
        {"beyond 64 MB",
            [this] {
                // Growing the file pads it with zeros to 68157440 bytes, just over the limit of
                // 67108864. The 1.kept line is still at the front, but nothing of it may be
                // loaded.
                QFile f(path());
                ASSERT_TRUE(f.resize(65LL * 1024 * 1024));
            },
            false},
        {"no permission to read", [this] { QFile::setPermissions(path(), QFileDevice::WriteOwner); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0)
            continue; // root reads every file
        // Clears the .damaged copy of the round before, so that this round's copy can take exactly
        // that name.
        for (const QString& n : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(n));
        writeFile("1.kept.S1=mine\r\n");
        // Spoils twice: the first time to get the final content, then read permission is added so
        // the reference bytes can be taken, and the second time to make the file unreadable again
        // for the load.
        c.spoil();
        QFile::setPermissions(path(), QFile::permissions(path()) | QFileDevice::ReadOwner);
        const QByteArray original = readFile();
        c.spoil();

        LoadStatusCache();
        EXPECT_EQ(StatusCacheCount(), 0);
        EXPECT_TRUE(StatusCacheLoadProblem().contains(QLatin1String("status.zlf.damaged")));
        SetStatusValue(QStringLiteral("1.new.S1"), QStringLiteral("1"));
        SaveStatusCache();
        // Only the new entry is here; the old content is not merged in but lives on under the
        // other name.
        EXPECT_EQ(readFile(), QByteArray("1.new.S1=1\r\n"));
        const QString kept = dir.filePath(QStringLiteral("status.zlf.damaged"));
        // The copy may still lack read permission, as the original did, so it is granted before
        // opening.
        QFile::setPermissions(kept, QFileDevice::ReadOwner);
        QFile k(kept);
        ASSERT_TRUE(k.open(QIODevice::ReadOnly));
        // EXPECT_TRUE on the comparison, since EXPECT_EQ would print up to 65 MB of bytes on a
        // failure.
        EXPECT_TRUE(k.readAll() == original); // byte for byte
    }
}

} // namespace

namespace {

// Opening a FIFO for reading normally waits for a writer, and /dev/zero never reaches an end, so a
// load that simply opened and read the entry could hang or grow without limit.
TEST_F(ValueStore, AnOddEntryInPlaceOfTheFileIsNotReadAndGivesWayToTheNextSave)
{
    for (testutil::OddEntry e : {testutil::OddEntry::Fifo, testutil::OddEntry::LinkToDevZero}) {
        SCOPED_TRACE(testutil::oddEntryName(e));
        ASSERT_TRUE(testutil::makeOddEntry(path(), e));
        EXPECT_TRUE(testutil::returnsWithoutHelp({path()}, [] { LoadStatusCache(); }));
        // In the second round this also shows that the entry set in the first round was dropped by
        // the load.
        EXPECT_EQ(StatusCacheCount(), 0);
        EXPECT_TRUE(StatusCacheLoadProblem().contains(QLatin1String("not a regular file")));
        // Nothing of the user's can be in there, so nothing is kept and the save goes through.
        SetStatusValue(QStringLiteral("1.new.S1"), QStringLiteral("1"));
        SaveStatusCache();
        EXPECT_TRUE(QFileInfo(path()).isFile());
        // isFile follows links, so this separate check is what proves the link itself was replaced
        // and not written through.
        EXPECT_FALSE(QFileInfo(path()).isSymLink());
        EXPECT_EQ(readFile(), QByteArray("1.new.S1=1\r\n"));
        EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.damaged*")}, QDir::Files).isEmpty());
    }
}

} // namespace

// Keeping unreadable files as evidence, and clearing what a cut-short save left behind.
#include "base/damagedcopy.h"

#include "base/folders.h"
#include "base/modulestate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Each test gets its own temporary folder, so the numbered copies one test makes cannot take up
// slots in another.
class DamagedCopy : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        // A failed assertion here returns only from this helper. The calling test goes on, and
        // would then notice through its own checks.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray read(const QString& name) const
    {
        QFile f(path(name));
        // The marker text keeps a file that cannot be opened apart from one that is merely empty,
        // which would give an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // A new file under the same name, as an atomic save leaves it.
    void replace(const QString& name, const QByteArray& bytes) const
    {
        // Removing the name first means the next write creates a new file. Truncating in place
        // would also change a kept copy that shares the same data on disk, as a hard link does.
        QFile::remove(path(name));
        write(name, bytes);
    }
};

TEST_F(DamagedCopy, EachDamagedFileGetsANumberedCopyAndTheFirstOnesStay)
{
    const QString f = QStringLiteral("settings.zcf");
    const QStringList names = {QStringLiteral("settings.zcf.damaged"),
        QStringLiteral("settings.zcf.damaged.2"), QStringLiteral("settings.zcf.damaged.3"),
        QStringLiteral("settings.zcf.damaged.4"), QStringLiteral("settings.zcf.damaged.5")};
    // The first copy has no number and the second ends in .2, so i = 0 expects names[0] and i = 1
    // expects "settings.zcf.damaged.2". The list must hold exactly kMaxDamagedCopies names,
    // because names.last() stands for the final slot below.
    for (int i = 0; i < kMaxDamagedCopies; ++i) {
        replace(f, "broken " + QByteArray::number(i));
        const auto kept = KeepDamagedCopy(path(f));
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(*kept, path(names[i]));
        EXPECT_EQ(read(f), "broken " + QByteArray::number(i)); // the file itself stays
    }
    // Every slot taken: the earliest ones stay, the last holds the newest.
    replace(f, "broken 5");
    // With no slot free, the last one is overwritten: it goes from "broken 4" to "broken 5", while
    // "broken 0" to "broken 3" stay as they were.
    EXPECT_EQ(KeepDamagedCopy(path(f)), path(names.last()));
    for (int i = 0; i < kMaxDamagedCopies - 1; ++i)
        EXPECT_EQ(read(names[i]), "broken " + QByteArray::number(i));
    EXPECT_EQ(read(names.last()), QByteArray("broken 5"));
}

TEST_F(DamagedCopy, TheSameFileIsNotKeptTwiceAndAnAtomicSaveLeavesTheCopyAlone)
{
    write(QStringLiteral("status.zlf"), "1.a.S1=x\r\n");
    const auto first = KeepDamagedCopy(path(QStringLiteral("status.zlf")));
    const auto again = KeepDamagedCopy(path(QStringLiteral("status.zlf")));
    // Both results must hold a value before they are dereferenced in the next check.
    ASSERT_TRUE(first && again);
    EXPECT_EQ(*first, *again);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("status.zlf.damaged.2"))));
    // The save that follows replaces the name, never the bytes kept.
    ASSERT_TRUE(WriteFileAtomic(path(QStringLiteral("status.zlf")), "new"));
    EXPECT_EQ(read(QStringLiteral("status.zlf.damaged")), QByteArray("1.a.S1=x\r\n"));
}

TEST_F(DamagedCopy, NothingToKeep)
{
    // A missing file and a folder both give an empty optional instead of a copy.
    EXPECT_FALSE(KeepDamagedCopy(path(QStringLiteral("missing"))).has_value());
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    EXPECT_FALSE(KeepDamagedCopy(path(QStringLiteral("folder"))).has_value());
}

TEST_F(DamagedCopy, AFileThisProcessMayNotReadIsKeptByteForByte)
{
    // Permission bits do not stop root from reading, so the case cannot be set up under that user.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    write(QStringLiteral("status.zlf"), "secret values");
    // An empty permission set takes reading away even from the owner, so opening the file and
    // copying its bytes would fail.
    QFile::setPermissions(path(QStringLiteral("status.zlf")), QFileDevice::Permissions());
    const auto kept = KeepDamagedCopy(path(QStringLiteral("status.zlf")));
    // The copy has to be made readable before the test can compare its bytes.
    QFile::setPermissions(path(QStringLiteral("status.zlf.damaged")), QFileDevice::ReadOwner);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(read(QStringLiteral("status.zlf.damaged")), QByteArray("secret values"));
}

TEST(LeftoverTempFiles, AKilledSaveLeavesNothingBehindAfterTheNextStart)
{
    const QString folder = AppDataFolder();
    // Leftovers end in .tmp followed by exactly six letters or digits. The names in the next list
    // each miss that pattern: no suffix at all, three characters, seven characters, and six
    // characters of which one is a hyphen.
    const QStringList leftovers = {QStringLiteral("status.zlf.tmpAb12Cd"),
        QStringLiteral("settings.zcf.tmpXXyy00"), QStringLiteral("components.0.zcf.tmp9a8b7c")};
    const QStringList kept = {QStringLiteral("notes.tmp"), QStringLiteral("a.tmpABC"),
        QStringLiteral("a.tmpABCDEFG"), QStringLiteral("a.tmp-12345")};
    QDir().mkpath(folder + QStringLiteral("LImages/a0"));
    for (const QString& n : leftovers + kept
            + QStringList {
                QStringLiteral("LImages/a0/p1i5.dat.tmpQwErTy"), QStringLiteral("LImages/a0/p1i5.dat")}) {
        QFile f(folder + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The clean-up runs as part of this start-up call, so all the files must exist before it.
    InitZarvoBase();
    const QStringList left = QDir(folder).entryList(QDir::Files);
    for (const QString& n : leftovers)
        EXPECT_FALSE(left.contains(n)) << n.toStdString();
    for (const QString& n : kept)
        EXPECT_TRUE(left.contains(n)) << n.toStdString();
    // Subfolders are cleaned too: of the two files written there, only the one without the
    // temporary suffix remains.
    EXPECT_EQ(QDir(folder + QStringLiteral("LImages/a0")).entryList(QDir::Files),
        QStringList {QStringLiteral("p1i5.dat")});
}

} // namespace

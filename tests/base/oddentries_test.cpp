// Files of the per-user folder that are no regular files (a FIFO, a link to an endless device, a
// folder) or that claim a size they do not have: every reader refuses them at once instead of
// waiting in open() or reading without end.
#include "base/folders.h"
#include "base/localimages.h"
#include "base/log.h"
#include "base/typedvalue.h"
#include "support/oddfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

using testutil::OddEntry;

constexpr OddEntry kOdd[] = {OddEntry::Fifo, OddEntry::LinkToDevZero, OddEntry::Directory};

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

TEST(ReadRegularFile, ReadsRegularFilesOnlyAndNeverBeyondTheCap)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString regular = dir.filePath(QStringLiteral("regular"));
    ASSERT_TRUE(writeBytes(regular, "abc"));
    const QString linked = dir.filePath(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(regular, linked));
    const QString dangling = dir.filePath(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), dangling));

    struct Case {
        const char* name;
        QString path;
        qint64 cap;
        TFileRead status;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"a regular file", regular, 10, TFileRead::Ok, "abc"},
        {"a file of exactly the cap", regular, 3, TFileRead::Ok, "abc"},
        {"a file one byte over the cap", regular, 2, TFileRead::TooLarge, {}},
        {"a link to a regular file", linked, 10, TFileRead::Ok, "abc"},
        {"nothing there", dir.filePath(QStringLiteral("missing")), 10, TFileRead::Missing, {}},
        {"a link to nothing", dangling, 10, TFileRead::Missing, {}},
        // Claims the size 0 and has more: the cap holds while reading.
        {"a file larger than it claims", QStringLiteral("/proc/self/maps"), 16, TFileRead::TooLarge, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TFileContent r = ReadRegularFile(c.path, c.cap);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.bytes, c.bytes);
        EXPECT_EQ(r.error.isEmpty(), c.status == TFileRead::Ok || c.status == TFileRead::Missing);
    }
    // The same file under a cap it fits in is read whole.
    const TFileContent maps = ReadRegularFile(QStringLiteral("/proc/self/maps"), 16 * 1024 * 1024);
    ASSERT_EQ(maps.status, TFileRead::Ok);
    EXPECT_GT(maps.bytes.size(), 16);

    for (OddEntry e : kOdd) {
        SCOPED_TRACE(testutil::oddEntryName(e));
        const QString odd = dir.filePath(QStringLiteral("odd"));
        ASSERT_TRUE(testutil::makeOddEntry(odd, e));
        TFileContent r;
        EXPECT_TRUE(testutil::returnsWithoutHelp({odd}, [&] { r = ReadRegularFile(odd, 1 << 20); }));
        EXPECT_EQ(r.status, TFileRead::NotRegular);
        EXPECT_TRUE(r.bytes.isEmpty());
        int fd = -1;
        EXPECT_TRUE(testutil::returnsWithoutHelp({odd}, [&] { fd = OpenRegularFileForAppend(odd); }));
        EXPECT_EQ(fd, -1);
        if (fd >= 0)
            ::close(fd);
        testutil::removeOddEntry(odd);
    }
}

// Each reader of a file of ours, over an odd entry in the file's place.
TEST(OddEntries, EveryReaderRefusesThemAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Reader {
        const char* name;
        QString file;
        // Reads the file; true when the outcome is the one for an unreadable file.
        std::function<bool(const QString& path)> read;
    };
    const Reader readers[] = {
        {"a cache file", QStringLiteral("components.0.zcf"),
            [](const QString& path) {
                QByteArray values;
                QString error;
                return ReadTypedValueFile(path, values, &error) == TCacheRead::Damaged && values.isEmpty()
                    && !error.isEmpty();
            }},
        {"a stored picture", QStringLiteral("p1i7.dat"),
            [](const QString& path) {
                return !TLocalImages::readImageFile(path) && !TLocalImages::isAnimatedGif(path);
            }},
        {"the log file", QStringLiteral("log.txt"),
            [](const QString& path) {
                OpenLogFile(path);
                Log(QStringLiteral("not written anywhere"));
                CloseLogFile();
                return QFileInfo(path).size() == 0 || !QFileInfo(path).isFile();
            }},
    };
    for (const Reader& r : readers) {
        for (OddEntry e : kOdd) {
            SCOPED_TRACE(std::string(r.name) + " as " + testutil::oddEntryName(e));
            const QString path = dir.filePath(r.file);
            ASSERT_TRUE(testutil::makeOddEntry(path, e));
            bool refused = false;
            EXPECT_TRUE(testutil::returnsWithoutHelp({path}, [&] { refused = r.read(path); }));
            EXPECT_TRUE(refused);
            testutil::removeOddEntry(path);
        }
    }
}

TEST(OddEntries, AnInstallIdInPlaceOfAFifoIsMadeAndKept)
{
    const QString file = AppDataFolder() + QStringLiteral("RegID");
    QFile::remove(file);
    ASSERT_TRUE(testutil::makeOddEntry(file, OddEntry::Fifo));
    QString id;
    EXPECT_TRUE(testutil::returnsWithoutHelp({file}, [&] { id = GetInstallID(); }));
    EXPECT_TRUE(id.startsWith(u'{')) << id.toStdString();
    // The FIFO gave way to a file holding the id.
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(GetInstallID(), id);
    QFile::remove(file);
}

} // namespace

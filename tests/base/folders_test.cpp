/*
 * Exercises the file, folder, link and sound-path helpers against the real file system. The folder
 * tests work in the application data folder itself and remove or rewrite RegID and GPXF there,
 * while the atomic-write tests stay inside temporary folders. Links are checked in two stages:
 * LinkToOpen gives the decision as a value, then OpenLink runs against a fake desktop that records
 * addresses. Permission checks go through modeOf, which asks the system directly.
 */
#include "base/folders.h"

#include "base/clock.h"
#include "base/modulestate.h"
#include "base/valuestore.h"
#include "support/fakedialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

namespace {

// A failed stat gives 0, which cannot equal 0600, so a missing file fails a mode check. The mask
// drops the file type: 0100600 becomes 0600.
mode_t modeOf(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

TEST(Folders, AppDataFolderIsUnderTheDataLocationAndExists)
{
    const QString f = AppDataFolder();
    // The closing slash matters because callers append a file name directly, as the RegID and GPXF
    // tests do.
    EXPECT_TRUE(f.endsWith(QStringLiteral("/zarvo/")));
    EXPECT_TRUE(f.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    EXPECT_TRUE(QFileInfo(f).isDir());
    EXPECT_TRUE(ExeFolder().endsWith(u'/'));
}

TEST(Folders, InstallIdIsAGuidKeptPrivately)
{
    const QString file = AppDataFolder() + QStringLiteral("RegID");
    // Starting without the file forces a new id to be made; the second GetInstallID call must then
    // return that same one.
    QFile::remove(file);
    const QString id = GetInstallID();
    // The braces, the hyphens and upper-case hex digits are part of the format: 32 digits, 4
    // hyphens and 2 braces make 38 characters.
    EXPECT_TRUE(QRegularExpression(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"))
                    .match(id)
                    .hasMatch())
        << id.toStdString();
    EXPECT_EQ(GetInstallID(), id);
    EXPECT_EQ(modeOf(file), mode_t(0600));
    // An empty stored value makes a new id.
    ASSERT_TRUE(WriteFileAtomic(file, QByteArray(), true));
    const QString fresh = GetInstallID();
    // A different id here also shows that the file decides: an id remembered in memory from the
    // earlier calls would come back unchanged.
    EXPECT_NE(fresh, id);
    EXPECT_FALSE(fresh.isEmpty());
}

TEST(Folders, RandomLettersAndDeviceName)
{
    const QString r = RandomLetters(16);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-zA-Z]{16}$")).match(r).hasMatch());
    // A length of zero still yields one letter, so the result is not empty even then.
    EXPECT_EQ(RandomLetters(0).size(), 1);
    EXPECT_TRUE(DefaultDeviceName().startsWith(QStringLiteral("Linux - ")));
    QString parts[4];
    GetAppVersion(parts);
    for (const QString& p : parts)
        EXPECT_FALSE(p.isEmpty());
}

TEST(WriteFileAtomicTest, ReplacesWholeAndSetsModes)
{
    QTemporaryDir dir;
    const QString p = dir.path() + QStringLiteral("/f.bin");
    ASSERT_TRUE(WriteFileAtomic(p, QByteArray("old content")));
    // The new content is shorter on purpose: writing 3 bytes over the old 11 without truncating
    // would read back as "new content". The third argument asks for owner-only permissions.
    ASSERT_TRUE(WriteFileAtomic(p, QByteArray("new", 3), true));
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("new"));
    EXPECT_EQ(modeOf(p), mode_t(0600));
    ASSERT_TRUE(WriteFileAtomic(p, QByteArray("public")));
    // Only the owner's bits are compared, since those for group and others may depend on the
    // process umask.
    EXPECT_EQ(modeOf(p) & 0600, mode_t(0600));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("f.bin")});
}

TEST(WriteFileAtomicTest, FailureLeavesTheOldFile)
{
    QTemporaryDir dir;
    // Missing parent folders make the write fail; they are not created on the way.
    EXPECT_FALSE(WriteFileAtomic(dir.path() + QStringLiteral("/no/such/folder/f"), QByteArray("x")));
    // Target is a folder: the rename fails and nothing is left behind.
    const QString sub = dir.path() + QStringLiteral("/sub");
    QDir().mkpath(sub + QStringLiteral("/inner"));
    EXPECT_FALSE(WriteFileAtomic(sub, QByteArray("x")));
    EXPECT_TRUE(QFileInfo(sub).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

TEST(OpenLinkTest, OnlyHttpAndHttpsAddressesOpen)
{
    struct Case {
        const char* text;
        const char* url; // nullptr: refused
    };
    const Case cases[] = {
        {"www.example.org/a?b=1", "http://www.example.org/a?b=1"},
        {"HTTPS://host.example/x", "https://host.example/x"},
        {"http://192.168.1.5:8080/", "http://192.168.1.5:8080/"},
        {"open C:\\Windows\\calc.exe", nullptr},
        {"OPEN /usr/bin/xterm", nullptr},
        {"javascript:alert(1)", nullptr},
        {"", nullptr},
        {"http://", nullptr},
    };
    for (const Case& c : cases) {
        const auto url = LinkToOpen(QString::fromLatin1(c.text));
        if (!c.url) {
            EXPECT_FALSE(url.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(url.has_value()) << c.text;
        EXPECT_EQ(url->toString(), QString::fromLatin1(c.url)) << c.text;
    }

    // Other schemes are taken as a host name of a web address, never opened as themselves.
    for (const char* t : {"file:///etc/passwd", "smb://server/share", "mailto:a@b.c"}) {
        const auto url = LinkToOpen(QString::fromLatin1(t));
        // Refusal is accepted too; what must not come back is the file, smb or mailto scheme.
        if (url) {
            EXPECT_EQ(url->scheme(), QStringLiteral("http")) << t;
        }
    }

    // The first text is refused, so the fake must hold one address, the one from the second call.
    TFakeDialogs desktop;
    OpenLink(desktop, QStringLiteral("open /bin/sh"));
    OpenLink(desktop, QStringLiteral("example.org"));
    const QList<QUrl>& opened = desktop.openedUrls;
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].host(), QStringLiteral("example.org"));
}

TEST(SoundFilePathTest, UsesOnlyTheBaseName)
{
    const QString sounds = ExeFolder() + QStringLiteral("Sounds/");
    EXPECT_EQ(SoundFilePath(QStringLiteral("Bell")), sounds + QStringLiteral("Bell.wav"));
    // Both slash and backslash separate folders, although a backslash is an ordinary name
    // character on Linux. Just the last part is kept.
    EXPECT_EQ(SoundFilePath(QStringLiteral("../../etc/passwd")), sounds + QStringLiteral("passwd.wav"));
    EXPECT_EQ(SoundFilePath(QStringLiteral("..\\..\\x")), sounds + QStringLiteral("x.wav"));
    EXPECT_EQ(SoundFilePath(QStringLiteral("/")), QString());
    // The last part here is "..", which names no file, so the result is empty instead of a path
    // built from dots.
    EXPECT_EQ(SoundFilePath(QStringLiteral("a/..")), QString());
    EXPECT_EQ(SoundFilePath(QStringLiteral("sub/Gong")), sounds + QStringLiteral("Gong.wav"));
    EXPECT_EQ(SoundFilePath(QString()), QString());
}

TEST(Folders, GraphicsFixMarker)
{
    const QString marker = AppDataFolder() + QStringLiteral("GPXF");
    SetGraphicsFixMarker(true);
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("1"));
    f.close();
    SetGraphicsFixMarker(false);
    EXPECT_FALSE(QFile::exists(marker));
    SetGraphicsFixMarker(false); // absent: nothing to do
}

TEST(ModuleState, InitZarvoBaseSetsFoldersAndVersion)
{
    // This must run before DataFolder and AppVersionNumber are compared, as it fills them.
    InitZarvoBase();
    EXPECT_EQ(DataFolder, AppDataFolder());
    EXPECT_TRUE(QFileInfo(DataFolder + QStringLiteral("LImages")).isDir());
    // Version 2.3.4 would become 2003004; numbers order like versions as long as minor and patch
    // stay below 1000.
    EXPECT_EQ(
        AppVersionNumber, ZARVO_VERSION_MAJOR * 1000000 + ZARVO_VERSION_MINOR * 1000 + ZARVO_VERSION_PATCH);
}

} // namespace

/*
 * Finds the program's folders, reads and writes its small files with plain POSIX calls, and turns
 * outside text into links and sound paths of a fixed form. The install id and the graphics marker
 * are files below AppDataFolder, written through WriteFileAtomic. Failures come back as values
 * (false, -1, a status, an empty result), so a caller that ignores them carries on without notice.
 */
#include "base/folders.h"

#include "base/dialogs.h"
#include "base/log.h"
#include "base/text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString AppDataFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString path = base + QStringLiteral("/zarvo/");
    // The result is not looked at: the path is returned even when the folder could not be made,
    // and the later file call then fails.
    QDir().mkpath(path);
    return path;
}

QString ExeFolder()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

QString RandomLetters(int n)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString r;
    r.reserve(std::max(n, 1));
    // The bound is the count of letters in the array, 26 + 26 = 52, and has to change with it. An
    // n of zero or less still gives one letter.
    for (int i = 0; i < std::max(n, 1); ++i)
        r += QChar(letters[QRandomGenerator::global()->bounded(52)]);
    return r;
}

QString GetInstallID()
{
    const QString path = AppDataFolder() + QStringLiteral("RegID");
    // A missing, unreadable, oversized or blank file all lead to a new id below, which then
    // replaces the old file.
    if (const TFileContent f = ReadRegularFile(path, 4096); f.ok()) {
        const QString id = QString::fromUtf8(f.bytes).trimmed();
        if (!id.isEmpty())
            return id;
    }
    QString id = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    // Reading the text back proves it is a real, non-null GUID; otherwise 16 random letters keep
    // the substitute ids apart.
    if (id.isEmpty() || QUuid::fromString(id).isNull())
        id = QStringLiteral("UnknownWinUUID") + RandomLetters(16);
    // When the id cannot be stored, a new one is made on every call.
    WriteFileAtomic(path, id.toUtf8(), true);
    return id;
}

QString DefaultDeviceName()
{
    const QString host = QSysInfo::machineHostName();
    return QStringLiteral("Linux - ") + (host.isEmpty() ? QStringLiteral("unknown") : host);
}

// The caller's array must have room for four texts; the last is a constant "0".
void GetAppVersion(QString parts[4])
{
    parts[0] = QString::number(ZARVO_VERSION_MAJOR);
    parts[1] = QString::number(ZARVO_VERSION_MINOR);
    parts[2] = QString::number(ZARVO_VERSION_PATCH);
    parts[3] = QStringLiteral("0");
}

bool WriteFileAtomic(const QString& path, const QByteArray& data, bool privateFile)
{
    const QByteArray target = QFile::encodeName(path);
    // The temporary file lies beside the target because rename() works only within one file
    // system. mkstemp fills in the six X in place, so tmpl afterwards holds the real name.
    QByteArray tmpl = target + ".tmpXXXXXX";
    const int fd = ::mkstemp(tmpl.data()); // created with mode 0600
    if (fd < 0)
        return false;
    bool ok = true;
    if (!privateFile) {
        // The umask can only be read by setting it, so it is put back at once. With a umask of 022
        // the file gets 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ok = ::fchmod(fd, 0666 & ~mask) == 0;
    }
    const char* p = data.constData();
    qsizetype left = data.size();
    while (ok && left > 0) {
        // write() may take less than asked, so the pointer and the remainder move by what was
        // written; a call interrupted by a signal is repeated.
        const ssize_t w = ::write(fd, p, size_t(left));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        p += w;
        left -= w;
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    ok = ok && ::fsync(fd) == 0;
    // close() stands on the left so that it runs even after an earlier failure; its own error
    // counts as a failed write.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmpl.constData(), target.constData()) == 0;
    if (!ok)
        ::unlink(tmpl.constData());
    return ok;
}

TFileContent ReadRegularFile(const QString& path, qint64 maxBytes)
{
    TFileContent out;
    const QByteArray name = QFile::encodeName(path);
    // Clears the bytes as well, so a partly read file never reaches the caller with a failure
    // status.
    auto fail = [&out](TFileRead status, const QString& why) {
        out.status = status;
        out.error = why;
        out.bytes.clear();
        return out;
    };
    // Non-blocking, so a FIFO without a writer cannot hold the caller in open().
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Missing is kept apart from other errors and has no error text, so a caller can treat an
        // absent file as normal.
        if (errno == ENOENT)
            return fail(TFileRead::Missing, QString());
        return fail(TFileRead::Failed, QString::fromLocal8Bit(std::strerror(errno)));
    }
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer {fd};
    struct stat st { };
    // The check is made on the open descriptor, not the path, so the file judged is the very one
    // that is read.
    if (::fstat(fd, &st) != 0)
        return fail(TFileRead::Failed, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        return fail(TFileRead::NotRegular, QStringLiteral("not a regular file"));
    const auto tooLarge
        = [&] { return fail(TFileRead::TooLarge, QStringLiteral("larger than %1 bytes").arg(maxBytes)); };
    if (st.st_size > maxBytes)
        return tooLarge();
    // The size is only a hint: the file may grow while it is read.
    out.bytes.resize(qsizetype(std::min<qint64>(st.st_size, maxBytes) + 1));
    qsizetype got = 0;
    for (;;) {
        // The buffer has one byte more than the expected size, so an unchanged file reaches its
        // end without growing it. With maxBytes 4096, a 10-byte file starts with 11 bytes; if it
        // grows, the next size is min(11 * 2 + 4096, 4097) = 4097. Filling that last byte proves
        // the file is over the limit.
        if (got == out.bytes.size()) {
            if (got > maxBytes)
                return tooLarge();
            out.bytes.resize(qsizetype(std::min<qint64>(qint64(got) * 2 + 4096, maxBytes + 1)));
        }
        const ssize_t n = ::read(fd, out.bytes.data() + got, size_t(out.bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(TFileRead::Failed, QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxBytes)
        return tooLarge();
    // Cuts off the unused tail, which holds no file data.
    out.bytes.resize(got);
    out.status = TFileRead::Ok;
    return out;
}

int OpenRegularFileForAppend(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd
        = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    struct stat st { };
    // A FIFO that has a reader can be opened for writing, so the type still has to be checked
    // after open() succeeds.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::optional<QUrl> LinkToOpen(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1String("open "), Qt::CaseInsensitive))
        return std::nullopt;
    QString address = t;
    if (!t.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !t.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        address = QStringLiteral("http://") + t;
    // StrictMode rejects a malformed address, where the default mode would try to repair it.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

namespace {
std::optional<QUrl> CheckedLink(const QString& text)
{
    std::optional<QUrl> url = LinkToOpen(text);
    if (!url)
        Log(QStringLiteral("OpenLink refused: ") + text);
    return url;
}
} // namespace

void OpenLink(IzarvoDesktop& desktop, const QString& text)
{
    if (const std::optional<QUrl> url = CheckedLink(text))
        desktop.openUrl(*url);
}

QString SoundFilePath(const QString& name)
{
    // Only the base name counts: a sound named by outside text never reaches another folder.
    QString base = name;
    // Both kinds of slash count and the later one wins: "a/b\\c" gives "c". Without a slash both
    // searches give -1 and the name stays whole; "dir/" leaves nothing and is refused below.
    const qsizetype cut = std::max(base.lastIndexOf(u'/'), base.lastIndexOf(u'\\'));
    if (cut >= 0)
        base = base.mid(cut + 1);
    base = base.trimmed();
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..")
        || base.contains(QChar(0)))
        return {};
    return ExeFolder() + QStringLiteral("Sounds/") + base + QStringLiteral(".wav");
}

bool GraphicsFixMarkerSet()
{
    return QFileInfo::exists(AppDataFolder() + QStringLiteral("GPXF"));
}

void SetGraphicsFixMarker(bool on)
{
    const QString path = AppDataFolder() + QStringLiteral("GPXF");
    if (on) {
        // Only the file's existence carries meaning, so a marker already there is not written
        // again.
        if (!QFileInfo::exists(path))
            WriteFileAtomic(path, QByteArrayLiteral("1"));
    } else if (QFileInfo::exists(path)) {
        QFile::remove(path);
    }
}

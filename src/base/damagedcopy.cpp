/*
 * Keeps a damaged file by giving it a second name through a hard link, which needs no reading of
 * its bytes, and copies it only where linking fails. The slots are tried in order, and only when
 * none is free is the last one replaced. A separate sweep deletes leftover temporary files by
 * their name pattern.
 */
#include "base/damagedcopy.h"

#include "base/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString slotName(const QString& path, int n)
{
    return n == 1 ? path + QStringLiteral(".damaged") : path + QStringLiteral(".damaged.%1").arg(n);
}

bool sameFile(const struct stat& a, const QString& other)
{
    struct stat b { };
    // Device and inode together identify a file, so a hard link made by an earlier call is
    // recognised whatever its name.
    return ::stat(QFile::encodeName(other).constData(), &b) == 0 && a.st_dev == b.st_dev
        && a.st_ino == b.st_ino;
}

bool keepAs(const QString& path, const QString& target)
{
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(target);
    if (::link(from.constData(), to.constData()) == 0)
        return true;
    // link() never replaces a name. One taken since the caller's check ends here, before the copy
    // below could overwrite it.
    if (errno == EEXIST)
        return false;
    // A file system without hard links: a copy, when the bytes can be read.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && WriteFileAtomic(target, f.readAll(), true);
}

} // namespace

std::optional<QString> KeepDamagedCopy(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        const QString target = slotName(path, n);
        if (sameFile(st, target))
            return target;
        // exists() follows links and is false for a dangling one, so the link itself is tested
        // too.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        if (keepAs(path, target))
            return target;
    }
    // Every slot taken: the last one gives way to the newest.
    const QString last = slotName(path, kMaxDamagedCopies);
    // The name must be free before link() can take it.
    if (!QFile::remove(last))
        return std::nullopt;
    if (keepAs(path, last))
        return last;
    return std::nullopt;
}

int RemoveLeftoverTempFiles(const QString& folder)
{
    // The pattern of mkstemp's six characters after the name WriteFileAtomic gives.
    static const QRegularExpression leftover(QStringLiteral("\\.tmp[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        // "a.ini.tmpA1b2C3" matches, "a.ini.tmp" does not. A save still running has such a file
        // too, so none may be under way in this folder.
        if (leftover.match(name).hasMatch() && QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

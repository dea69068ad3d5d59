/*
 * Finds a built-in resource by its exact path first and turns to a lower-case index, filled on
 * first use, only when that misses. Both public functions share this lookup.
 */
#include "base/builtin.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <mutex>

namespace {

// Resource name (lower case) -> its path, built once from the ":/rc" folder.
const QHash<QString, QString>& resourceIndex()
{
    static QHash<QString, QString> index;
    static std::once_flag once;
    // Concurrent first callers wait here until the index is full; after that it is only read and
    // needs no lock.
    std::call_once(once, [] {
        const QDir dir(QStringLiteral(":/rc"));
        for (const QString& name : dir.entryList(QDir::Files))
            index.insert(name.toLower(), dir.filePath(name));
    });
    return index;
}

QString resourcePath(const QString& name)
{
    // A slash would reach outside the flat folder, and an empty name would test the folder itself.
    if (name.isEmpty() || name.contains(u'/'))
        return {};
    const QString exact = QStringLiteral(":/rc/") + name;
    if (QFile::exists(exact))
        return exact;
    return resourceIndex().value(name.toLower());
}

} // namespace

std::optional<QByteArray> BuiltinResource(const QString& name)
{
    const QString path = resourcePath(name);
    if (path.isEmpty())
        return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

bool BuiltinResourceExists(const QString& name)
{
    return !resourcePath(name).isEmpty();
}

/*
 * Stores an account's configuration as three compressed files and reads, swaps and deletes them.
 * Saving prepares all the data in memory, writes each part beside its target and only then renames
 * the parts into place; the account's cached status values are dropped last. Loading fills a fresh
 * set of objects and stops at the first error. The methods share the file names built by
 * AccountCacheFile and the order of kKinds.
 */
#include "controller/accountcaches.h"

#include "base/folders.h"
#include "base/typedvalue.h"
#include "base/valuestore.h"
#include "model/alerts.h"
#include "model/framedata.h"
#include "model/pagecomponent.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstdio>

#include <unistd.h>

namespace {

const char* kindName(TAccountCacheKind kind)
{
    switch (kind) {
    case TAccountCacheKind::Components:
        return "components";
    case TAccountCacheKind::Layouts:
        return "layouts";
    case TAccountCacheKind::Alerts:
        return "alerts";
    }
    return "";
}

// The order matters in WriteAccountCaches, where the data array is matched to these kinds by
// index.
constexpr std::array<TAccountCacheKind, 3> kKinds
    = {TAccountCacheKind::Components, TAccountCacheKind::Layouts, TAccountCacheKind::Alerts};

bool writeWhole(const QString& path, const QByteArray& data)
{
    // A fresh file: whatever a broken folder left under the name (a FIFO would hold the write
    // for ever) goes first.
    QFile::remove(path);
    QFile f(path);
    // NewOnly makes the open fail if something still stands under the name after the removal.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // The data is forced to disk before the caller renames the file, so the final name does not
    // come to stand for contents that exist only in memory.
    if (f.write(data) != data.size() || !f.flush() || ::fsync(f.handle()) != 0)
        return false;
    f.close();
    // Closing can fail too, so the error state is read once more afterwards.
    return f.error() == QFileDevice::NoError;
}

} // namespace

QString AccountCacheFile(TAccountCacheKind kind, int account)
{
    return AppDataFolder() + QString::fromLatin1(kindName(kind)) + QLatin1Char('.') + QString::number(account)
        + QStringLiteral(".zcf");
}

bool WriteAccountCaches(int account, const TzarvoPageComponent& tree, const TzarvoFrameData& frames,
    const TzarvoAlerts& alerts, QString* error)
{
    // Must follow the order of kKinds: tree, frames, alerts.
    const std::array<QByteArray, 3> data = {CompressTypedValues(tree.SaveToBytes()),
        CompressTypedValues(frames.SaveToBytes()), CompressTypedValues(alerts.SaveToBytes())};
    std::array<QString, 3> finals;
    std::array<QString, 3> temps;
    for (size_t i = 0; i < kKinds.size(); ++i) {
        finals[i] = AccountCacheFile(kKinds[i], account);
        temps[i] = finals[i] + QStringLiteral(".new");
    }
    auto dropTemps = [&] {
        for (const QString& t : temps)
            QFile::remove(t);
    };
    // No final name is touched until all three temporary files are complete.
    for (size_t i = 0; i < kKinds.size(); ++i) {
        if (!writeWhole(temps[i], data[i])) {
            dropTemps();
            if (error)
                *error = QStringLiteral("Could not write %1").arg(finals[i]);
            return false;
        }
    }
    for (size_t i = 0; i < kKinds.size(); ++i) {
        // rename() replaces the old file in one step.
        if (std::rename(QFile::encodeName(temps[i]).constData(), QFile::encodeName(finals[i]).constData())
            != 0) {
            dropTemps();
            if (error)
                *error = QStringLiteral("Could not replace %1").arg(finals[i]);
            return false;
        }
    }
    // Reached only after the last rename, so a failed save keeps the stored values.
    PruneStatusCache(account);
    return true;
}

// Defined here because the header only declares the classes held by the unique_ptr members, and
// destroying those needs the full types.
TAccountCaches::TAccountCaches() = default;
TAccountCaches::~TAccountCaches() = default;
TAccountCaches::TAccountCaches(TAccountCaches&&) noexcept = default;
TAccountCaches& TAccountCaches::operator=(TAccountCaches&&) noexcept = default;

TAccountCaches ReadAccountCaches(int account, IzarvoNodeBinding* binding)
{
    TAccountCaches c;
    c.tree = std::make_unique<TzarvoPageComponent>(binding);
    c.frames = std::make_unique<TzarvoFrameData>();
    c.alerts = std::make_unique<TzarvoAlerts>();
    QString error;
    bool ok = c.tree->LoadFromFile(AccountCacheFile(TAccountCacheKind::Components, account), &error);
    if (ok)
        ok = c.frames->LoadFromFile(AccountCacheFile(TAccountCacheKind::Layouts, account), &error);
    if (ok)
        ok = c.alerts->LoadFromFile(AccountCacheFile(TAccountCacheKind::Alerts, account), &error);
    // The tree and the alerts may be half filled after an error and are replaced by new ones; the
    // frames are kept as far as they were read.
    if (!ok) {
        c.tree = std::make_unique<TzarvoPageComponent>(binding);
        c.alerts = std::make_unique<TzarvoAlerts>();
        c.error = error;
    }
    return c;
}

void SwitchAccountCacheFiles(int a, int b)
{
    auto move = [](const QString& from, const QString& to) {
        // A missing file is passed over, so if only one account has a file of this kind, it simply
        // changes its number.
        if (QFileInfo::exists(from) && !QFileInfo::exists(to))
            QFile::rename(from, to);
    };
    for (TAccountCacheKind k : kKinds) {
        const QString temp = AppDataFolder() + QString::fromLatin1(kindName(k)) + QStringLiteral(".dxt");
        // With files for accounts 1 and 2, the first goes to the temporary name, the second
        // becomes 1 and the temporary one becomes 2. The order keeps each target name free.
        move(AccountCacheFile(k, a), temp);
        move(AccountCacheFile(k, b), AccountCacheFile(k, a));
        move(temp, AccountCacheFile(k, b));
    }
}

void RemoveAccountCacheFiles(int account)
{
    for (TAccountCacheKind k : kKinds)
        QFile::remove(AccountCacheFile(k, account));
}

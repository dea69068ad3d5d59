#pragma once
// The three configuration caches of an account in the per-user folder: "components.N.zcf"
// (configuration tree), "layouts.N.zcf" (frame tree) and "alerts.N.zcf" (alert definitions).
#include <QString>

#include <memory>

class TzarvoPageComponent;
class IzarvoNodeBinding;
struct TzarvoFrameData;
class TzarvoAlerts;

enum class TAccountCacheKind { Components, Layouts, Alerts };
QString AccountCacheFile(TAccountCacheKind kind, int account);

// Writes the three caches as a set: each goes to a temporary file first, and only when all
// three are written are they renamed into place. A failure leaves the previous set whole and
// tells why in error. On success the value store loses every entry of the account (the new tree
// starts from fresh current values).
bool WriteAccountCaches(int account, const TzarvoPageComponent& tree, const TzarvoFrameData& frames,
    const TzarvoAlerts& alerts, QString* error = nullptr);

struct TAccountCaches {
    TAccountCaches();
    ~TAccountCaches();
    TAccountCaches(TAccountCaches&&) noexcept;
    TAccountCaches& operator=(TAccountCaches&&) noexcept;

    // Always set. After a damaged file: an empty tree and no alerts, and the frames read so far
    // (or the default single page frame when the error came before the layouts file).
    std::unique_ptr<TzarvoPageComponent> tree;
    std::unique_ptr<TzarvoFrameData> frames;
    std::unique_ptr<TzarvoAlerts> alerts;
    // Empty when every file was missing or whole.
    QString error;
};

// Reads the caches of an account in the order components, layouts, alerts, stopping at the
// first damaged file. Missing files leave the defaults. The tree's nodes ask binding for their
// values (none: they ask nothing).
TAccountCaches ReadAccountCaches(int account, IzarvoNodeBinding* binding);

// Swaps the cache files of two account numbers through the names "components.dxt" and so on;
// each move that fails (missing source, taken target) is skipped.
void SwitchAccountCacheFiles(int a, int b);
// Deletes the three cache files of an account, each on its own, ignoring failures.
void RemoveAccountCacheFiles(int account);

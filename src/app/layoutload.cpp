/*
 * Replaces the controller's layout and returns the configuration read from the account's caches,
 * which the caller then owns. The change callback runs last, with the new layout in place but
 * before the caller receives that data.
 */
#include "app/layoutload.h"

#include "base/log.h"
#include "controller/accountcaches.h"
#include "controller/mivo.h"
#include "pages/alerts.h"
#include "pages/framedata.h"
#include "pages/layout.h"
#include "pages/pagecomponent.h"

TLoadedConfiguration::TLoadedConfiguration() = default;
// Defaulted here because unique_ptr needs complete types to delete its objects.
TLoadedConfiguration::~TLoadedConfiguration() = default;
TLoadedConfiguration::TLoadedConfiguration(TLoadedConfiguration&&) noexcept = default;
TLoadedConfiguration& TLoadedConfiguration::operator=(TLoadedConfiguration&&) noexcept = default;

TLoadedConfiguration LoadLayoutFromCaches(TMivo& mivo)
{
    mivo.setLayout(nullptr);
    TAccountCaches caches = ReadAccountCaches(mivo.accountnr);
    if (!caches.error.isEmpty())
        Log(QStringLiteral("Main.loadLayout: ") + caches.error);
    TLoadedConfiguration loaded;
    loaded.tree = std::move(caches.tree);
    loaded.frames = std::move(caches.frames);
    loaded.alerts = std::move(caches.alerts);
    mivo.setLayout(new TzarvoLayout);
    // Calls a copy, so a callback that reassigns onLayoutChanged doesn't destroy itself while
    // running.
    if (auto changed = mivo.onLayoutChanged)
        changed();
    return loaded;
}

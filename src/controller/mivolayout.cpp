// The configuration of the current account: parsed from the controller's profile, kept in the
// account's cache files, and the page interface built on it.
#include "base/delayedtask.h"
#include "base/languages.h"
#include "base/localimages.h"
#include "base/log.h"
#include "base/valuestore.h"
#include "controller/accountcaches.h"
#include "controller/mivo.h"
#include "controller/profileparser.h"
#include "link/connectorapi.h"
#include "link/settings.h"
#include "model/alerts.h"
#include "model/framedata.h"
#include "model/pagecomponent.h"
#include "model/theme.h"

void TMivo::createLayout()
{
    if (!layoutFactory)
        return;
    setLayout(layoutFactory(parent(), basePage.get(), XMLstartFrame.get()));
    if (layout && onLayoutChanged)
        onLayoutChanged();
}

void TMivo::loadLayout()
{
    deleteLayout();
    basePage.reset();
    Alerts.reset();
    XMLstartFrame.reset();
    TAccountCaches caches = ReadAccountCaches(settings_.accounts.current, &nodeBinding_);
    if (!caches.error.isEmpty())
        log(QStringLiteral("Mivo.loadLayout: ") + caches.error);
    basePage = std::move(caches.tree);
    XMLstartFrame = std::move(caches.frames);
    Alerts = std::move(caches.alerts);
    createLayout();
}

void TMivo::recreateLayout()
{
    theme_.setScaledCellFontSize(16.0 * double(settings_.app.GSF));
    // Every frame keeps the pages its user opened and where the lists were scrolled, as far as
    // the tree still holds them (entering full screen rebuilds the pages at a new scale).
    const TLayoutPlace place = layout ? layout->place() : TLayoutPlace {};
    deleteLayout();
    createLayout();
    if (layout)
        layout->restorePlace(place);
}

void TMivo::rescaleLayout()
{
    theme_.setScale(double(settings_.app.GSF));
    theme_.setScaledCellFontSize(16.0 * double(settings_.app.GSF));
    CancelAllDelayed();
    cancelAllHTTPcalls();
    // A demo's pages exist only in memory (the caches hold the real account's): rebuild those.
    if (demo != 0 && basePage) {
        recreateLayout();
        return;
    }
    // The same pages at a new scale, kept where the user had them.
    const TLayoutPlace place = layout ? layout->place() : TLayoutPlace {};
    loadLayout();
    if (layout)
        layout->restorePlace(place);
}

void TMivo::switchAccountFiles(int a, int b)
{
    if (images_)
        images_->switchAccountImages(a, b);
    SwitchAccountCacheFiles(a, b);
}

void TMivo::removeAccountFiles(int account)
{
    RemoveAccountCacheFiles(account);
}

bool TMivo::parseProfileXML(const QString& xml)
{
    // Every configuration, a demo's too, lets the once-only warnings speak again; the question
    // about a changed configuration keeps its state.
    OtherWarning = OtherWarning3 = OtherWarning4 = OtherWarning5 = OtherWarning6 = false;
    TProfileParseOptions options;
    options.demo = demo;
    options.stopDemoName = words_.text(QStringLiteral("Stop demo"));
    options.binding = &nodeBinding_;
    options.onLog = [this](const QString& line) {
        if (onLog)
            onLog(line);
    };
    TProfileParseResult r = ::parseProfileXML(xml.toUtf8(), options);
    // Alert events use the new definitions from now on, even when the rest fails.
    Alerts = std::move(r.alerts);
    if (!r.ok) {
        log(QStringLiteral("Mivo.parseProfileXML: ") + r.error);
        return false;
    }
    const bool complete = r.complete();
    // The trees replaced stay alive while the layout built on them shows them.
    if (basePage)
        retiredTrees_.push_back(std::move(basePage));
    basePage = std::move(r.basePage);
    if (r.startFrame) {
        if (XMLstartFrame)
            retiredFrames_.push_back(std::move(XMLstartFrame));
        XMLstartFrame = std::move(r.startFrame);
    }
    TzarvoSettings* acc = currentAccount();
    if (demo == 0 && acc) {
        if (images_)
            images_->processImageArray(std::move(r.images));
        if (complete) {
            settings_.app.DeviceNameChanged = true;
            SetDeviceToken();
            // The caches go as a set and the value store is pruned only once they stand; a
            // failed write keeps the account on its old checksum, caches and layout.
            QString error;
            if (!WriteAccountCaches(settings_.accounts.current, *basePage, *XMLstartFrame, *Alerts, &error)) {
                log(QStringLiteral("Mivo.parseProfileXML: caches not written: ") + error);
                dialogs_.showWarning(words_, QStringLiteral("Could not write local components file."));
                return false;
            }
            acc->MD5 = r.settings.md5;
            if (acc->preferedDesign != -2)
                acc->preferedDesign = r.settings.preferedProfile;
            acc->returnToPage = r.settings.returnpage;
            acc->returnToPageTime = r.settings.returnpageTime;
            acc->deviceHasPWRSetup = r.settings.deviceHasPWRSetup;
            acc->mainConfigPWREnabled = r.settings.mainConfigPWREnabled;
            if (acc->preferedDesign >= 0) {
                acc->designType = acc->preferedDesign / 1000;
                acc->designColorScheme = acc->preferedDesign % 1000;
                acc->autoDarkMode = true;
                theme_.setDesign(acc->designType, acc->designColorScheme);
                if (onDesignChanged)
                    onDesignChanged();
            }
            saveSettings(settingsFilePath());
        }
    }
    if (complete)
        recreateLayout();
    return true;
}

void TMivo::bindImageCache(TLocalImages& cache)
{
    images_ = &cache;
    cache.hooks.accountNr = [this] { return settings_.accounts.current; };
    cache.hooks.accountProfile = [this] {
        TzarvoSettings* acc = currentAccount();
        return acc ? acc->Profile : 0;
    };
    cache.hooks.demoMode = [this] { return demo != 0; };
    cache.hooks.getLocalImage = [this](TImageInfo* item) { getLocalImage(item); };
}

void TMivo::getLocalImage(TImageInfo* item)
{
    if (!item)
        return;
    if (item->LoadURL.isEmpty()) {
        getLocalImage(item->profile, item->identifier);
        return;
    }
    // The item may be gone when the download ends: the cache is told by identifier.
    const int identifier = item->identifier;
    // The configuration names the address: the controller's own hosts are the only local ones
    // it may reach.
    TzarvoSettings* acc = currentAccount();
    const QStringList ownHosts = acc ? acc->ownHosts() : QStringList();
    startWebCallTo(
        item->LoadURL, QByteArray(), QString(),
        [this, identifier](IzarvoWebCall*, const WebCallResult& r) {
            TLocalImages* images = images_;
            if (!images)
                return;
            if (!r.ok) {
                Log(QStringLiteral("Image %1: download failed (%2)")
                        .arg(identifier)
                        .arg(r.error.isEmpty() ? QStringLiteral("HTTP %1").arg(r.httpCode) : r.error));
                images->tryLoadNextImage();
                return;
            }
            images->parseData(identifier, r.body);
            if (layout)
                layout->RefreshImages();
        },
        &ownHosts);
}

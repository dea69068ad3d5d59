// What the settings window edits through the front door: copies of the accounts and their list
// order, the account check and the profiles of any account, and the application options.
#include "base/languages.h"
#include "base/modulestate.h"
#include "controller/mivo.h"
#include "link/connectorapi.h"
#include "link/settings.h"

namespace {

TzarvoAccountRecord recordOf(const TzarvoSettings& a)
{
    TzarvoAccountRecord r;
    r.Accountname = a.Accountname;
    r.Username = a.Username;
    r.Password = a.Password;
    r.SharedKey = a.SharedKey;
    r.LocalHost = a.LocalHost;
    r.LocalPort = a.LocalPort;
    r.RemoteHost = a.RemoteHost;
    r.RemotePort = a.RemotePort;
    r.useZCS = a.useZCS;
    r.Profile = a.Profile;
    r.profiles = a.profiles;
    r.preferedDesign = a.preferedDesign;
    r.AlertSinceWhen = a.AlertSinceWhen;
    r.AppToken = a.AppToken;
    r.appcert = a.appcert;
    r.MVC = a.MVC;
    r.manMVC = a.manMVC;
    return r;
}

void store(TzarvoSettings& a, const TzarvoAccountRecord& r)
{
    a.Accountname = r.Accountname;
    a.Username = r.Username;
    a.Password = r.Password;
    a.SharedKey = r.SharedKey;
    a.LocalHost = r.LocalHost;
    a.LocalPort = r.LocalPort;
    a.RemoteHost = r.RemoteHost;
    a.RemotePort = r.RemotePort;
    a.useZCS = r.useZCS;
    a.Profile = r.Profile;
    a.profiles = r.profiles;
    a.preferedDesign = r.preferedDesign;
    a.AlertSinceWhen = r.AlertSinceWhen;
    a.AppToken = r.AppToken;
    a.appcert = r.appcert;
    a.MVC = r.MVC;
    a.manMVC = r.manMVC;
    // Whatever the user typed is masked in the log before any request carries it.
    a.registerLogSecrets();
}

} // namespace

std::optional<TzarvoAccountRecord> TMivo::accountRecord(int nr) const
{
    if (nr < 0 || nr >= int(settings.size()))
        return std::nullopt;
    return recordOf(*settings[size_t(nr)]);
}

void TMivo::saveAccountRecord(int nr, const TzarvoAccountRecord& r)
{
    if (nr < 0 || nr >= int(settings.size()))
        return;
    store(*settings[size_t(nr)], r);
}

int TMivo::addAccount(const TzarvoAccountRecord& r)
{
    auto a = std::make_unique<TzarvoSettings>();
    store(*a, r);
    settings.push_back(std::move(a));
    return int(settings.size()) - 1;
}

void TMivo::swapAccounts(int a, int b)
{
    const int n = int(settings.size());
    if (a < 0 || b < 0 || a >= n || b >= n || a == b)
        return;
    std::swap(settings[size_t(a)], settings[size_t(b)]);
    // The pages on show are the running account's: it stays current under its new number.
    if (accountnr == a)
        accountnr = b;
    else if (accountnr == b)
        accountnr = a;
}

void TMivo::removeAccount(int nr)
{
    if (nr < 0 || nr >= int(settings.size()))
        return;
    TzarvoSettings* gone = settings[size_t(nr)].get();
    // The connector reads its account when it starts a connection: never one that is freed.
    if (zarvoConnector && zarvoConnector->settings == gone) {
        Disconnect();
        zarvoConnector->settings = nullptr;
    }
    settings.erase(settings.begin() + nr);
    if (accountnr == nr)
        accountnr = 0;
    else if (accountnr > nr)
        --accountnr;
    if (zarvoConnector && !zarvoConnector->settings)
        zarvoConnector->settings = currentAccount();
}

void TMivo::withConnectorAccount(TzarvoSettings* account, const std::function<void()>& f)
{
    if (!zarvoConnector) {
        f();
        return;
    }
    zarvoConnector->settings = account ? account : currentAccount();
    f();
    zarvoConnector->settings = currentAccount();
}

bool TMivo::checkAccountSettings(int account, const QString& UN, const QString& PW, const QString& SK,
    const QString& HT, bool useZCS, QObject* sender, int tag)
{
    if (account < 0 || account >= int(settings.size()))
        return false;
    TzarvoSettings* acc = settings[size_t(account)].get();
    return checkAccount(acc, UN, PW, SK, HT, useZCS, sender, tag, acc->appcert);
}

void TMivo::getZCSinfoFromServer(int account)
{
    if (account < 0 || account >= int(settings.size()))
        return;
    // The client id is the one of the account asked about, as it is for its relay tokens.
    const TzarvoSettings* acc = settings[size_t(account)].get();
    const int keep = accountnr;
    accountnr = account;
    getZCSinfoFromServer(*acc);
    accountnr = keep;
}

TZCSRect TMivo::zcsInfo() const
{
    return zcsInfo_;
}

void TMivo::tryEnableZCS(int account)
{
    if (account < 0 || account >= int(settings.size()))
        return;
    const int keep = accountnr;
    accountnr = account;
    tryEnableZCS();
    accountnr = keep;
}

void TMivo::getProfiles(int account, QObject* sender)
{
    if (account < 0 || account >= int(settings.size()))
        return;
    withConnectorAccount(settings[size_t(account)].get(), [this, sender] { getProfiles(sender); });
}

TzarvoAppOptions TMivo::appOptions() const
{
    TzarvoAppOptions o;
    o.Lang = Lang;
    o.GSF = GSF;
    o.autosnap = autosnap;
    o.autohide = autohide;
    o.FSButtons = FSButtons;
    o.DeviceName = DeviceName;
    o.DeviceNameChanged = DeviceNameChanged;
    o.introdone = introdone;
    o.pin.SetupPIN = SetupPIN;
    o.pin.PINreqScene = PINreqScene;
    o.pin.PINreqScheduler = PINreqScheduler;
    o.pin.PINreqAlert = PINreqAlert;
    o.pin.PINreqSimu = PINreqSimu;
    o.pin.PINreqStyle = PINreqStyle;
    o.pin.PINreqFirmwareUpdate = PINreqFirmwareUpdate;
    o.pin.PINreqPWR = PINreqPWR;
    return o;
}

void TMivo::applyAppOptions(const TzarvoAppOptions& o)
{
    if (o.Lang != Lang)
        Lang = ChangeUILanguage(o.Lang);
    GSF = o.GSF;
    autosnap = o.autosnap;
    autohide = o.autohide;
    FSButtons = o.FSButtons;
    DeviceName = o.DeviceName;
    DeviceNameChanged = o.DeviceNameChanged;
    introdone = o.introdone;
}

void TMivo::setSetupPIN(const TzarvoPINChoice& pin)
{
    SetupPIN = pin.SetupPIN;
    PINreqScene = pin.PINreqScene;
    PINreqScheduler = pin.PINreqScheduler;
    PINreqAlert = pin.PINreqAlert;
    PINreqSimu = pin.PINreqSimu;
    PINreqStyle = pin.PINreqStyle;
    PINreqFirmwareUpdate = pin.PINreqFirmwareUpdate;
    PINreqPWR = pin.PINreqPWR;
    // The user chose: a stored PIN this run could not open is not written back any more.
    unopenedPIN_.clear();
}

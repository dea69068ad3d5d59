// What the settings window edits through the front door: copies of the accounts and their list
// order, the account check and the profiles of any account, and the application options.
#include "base/languages.h"
#include "base/modulestate.h"
#include "controller/mivo.h"
#include "link/connectorapi.h"
#include "link/settings.h"

namespace {

// Lets a caller work on account data without holding a pointer into the account list: recordOf
// copies an account out and store copies the edited record back. Accounts are named by their index
// in settings_.accounts; apart from setAccountNr, the methods given a number look it up first and
// change nothing when the list has no such account. Calls about an account that need not be the
// running one switch the current number or the connector's account for the length of the call and
// then set it back.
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

// Writes the same seventeen fields that recordOf reads; a field added to one must be added to the
// other, or an edit is lost on its way back. Fields outside the record, such as MD5 and
// returnToPage, keep their values.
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
    const TzarvoSettings* a = settings_.accounts.account(nr);
    if (!a)
        return std::nullopt;
    return recordOf(*a);
}

void TMivo::saveAccountRecord(int nr, const TzarvoAccountRecord& r)
{
    if (TzarvoSettings* a = settings_.accounts.account(nr))
        store(*a, r);
}

int TMivo::addAccount(const TzarvoAccountRecord& r)
{
    auto a = std::make_unique<TzarvoSettings>();
    store(*a, r);
    settings_.accounts.push_back(std::move(a));
    // The number of the new account is its index: with two accounts in the list, the third gets 2.
    // The current account stays as it was.
    return int(settings_.accounts.size()) - 1;
}

void TMivo::setAccountNr(int nr)
{
    settings_.accounts.current = nr;
}

void TMivo::swapAccounts(int a, int b)
{
    TzarvoAccountList& list = settings_.accounts;
    if (!list.account(a) || !list.account(b) || a == b)
        return;
    // The list holds owning pointers, so only those change places and a TzarvoSettings* held by
    // the connector still names the same account. With account 0 current, swapping 0 and 2 makes 2
    // the current number.
    std::swap(list[size_t(a)], list[size_t(b)]);
    // The pages on show are the running account's: it stays current under its new number.
    if (list.current == a)
        list.current = b;
    else if (list.current == b)
        list.current = a;
}

void TMivo::removeAccount(int nr)
{
    TzarvoAccountList& list = settings_.accounts;
    TzarvoSettings* gone = list.account(nr);
    if (!gone)
        return;
    // The connector reads its account when it starts a connection: never one that is freed.
    if (zarvoConnector && zarvoConnector->settings == gone) {
        Disconnect();
        // Null marks that the connector needs a new account, which it gets at the end, once the
        // list and the current number agree again.
        zarvoConnector->settings = nullptr;
    }
    // This frees the account, so gone must not be used from here on. With current at 3, removing 1
    // leaves 2 as current; removing the current account itself falls back to 0.
    list.erase(list.begin() + nr);
    if (list.current == nr)
        list.current = 0;
    else if (list.current > nr)
        --list.current;
    if (zarvoConnector && !zarvoConnector->settings)
        zarvoConnector->settings = currentAccount();
}

void TMivo::withConnectorAccount(TzarvoSettings* account, const std::function<void()>& f)
{
    if (!zarvoConnector) {
        f();
        return;
    }
    // The connector has the given account only while f runs, so f must start its connections
    // before it returns. Afterwards the current account is put back, not whatever was set before.
    zarvoConnector->settings = account ? account : currentAccount();
    f();
    zarvoConnector->settings = currentAccount();
}

bool TMivo::checkAccountSettings(int account, const QString& UN, const QString& PW, const QString& SK,
    const QString& HT, bool useZCS, QObject* sender, int tag)
{
    TzarvoSettings* acc = settings_.accounts.account(account);
    if (!acc)
        return false;
    return checkAccount(acc, UN, PW, SK, HT, useZCS, sender, tag, acc->appcert);
}

void TMivo::getZCSinfoFromServer(int account)
{
    // The client id is the one of the account asked about, as it is for its relay tokens.
    const TzarvoSettings* acc = settings_.accounts.account(account);
    if (!acc)
        return;
    const int keep = settings_.accounts.current;
    // The overload called next also depends on the current number, so that number is lent to the
    // account for this one call.
    settings_.accounts.current = account;
    getZCSinfoFromServer(*acc);
    settings_.accounts.current = keep;
}

TZCSRect TMivo::zcsInfo() const
{
    return zcsInfo_;
}

void TMivo::tryEnableZCS(int account)
{
    if (!settings_.accounts.account(account))
        return;
    const int keep = settings_.accounts.current;
    // tryEnableZCS() takes no account and works on the current one, hence the same loan of the
    // number as in getZCSinfoFromServer.
    settings_.accounts.current = account;
    tryEnableZCS();
    settings_.accounts.current = keep;
}

void TMivo::getProfiles(int account, QObject* sender)
{
    if (TzarvoSettings* acc = settings_.accounts.account(account))
        withConnectorAccount(acc, [this, sender] { getProfiles(sender); });
}

TzarvoAppOptions TMivo::appOptions() const
{
    const TzarvoAppSettings& a = settings_.app;
    TzarvoAppOptions o;
    o.Lang = a.Lang;
    o.GSF = a.GSF;
    o.autosnap = a.autosnap;
    o.autohide = a.autohide;
    o.FSButtons = a.FSButtons;
    o.DeviceName = a.DeviceName;
    o.DeviceNameChanged = a.DeviceNameChanged;
    o.introdone = a.introdone;
    o.pin.SetupPIN = a.SetupPIN;
    o.pin.PINreqScene = a.PINreqScene;
    o.pin.PINreqScheduler = a.PINreqScheduler;
    o.pin.PINreqAlert = a.PINreqAlert;
    o.pin.PINreqSimu = a.PINreqSimu;
    o.pin.PINreqStyle = a.PINreqStyle;
    o.pin.PINreqFirmwareUpdate = a.PINreqFirmwareUpdate;
    o.pin.PINreqPWR = a.PINreqPWR;
    return o;
}

// Takes over everything appOptions hands out except o.pin: the PIN choices are stored by
// setSetupPIN alone, so changes to them in the options have no effect here.
void TMivo::applyAppOptions(const TzarvoAppOptions& o)
{
    TzarvoAppSettings& a = settings_.app;
    if (o.Lang != a.Lang)
        a.Lang = words_.change(o.Lang);
    a.GSF = o.GSF;
    a.autosnap = o.autosnap;
    a.autohide = o.autohide;
    a.FSButtons = o.FSButtons;
    a.DeviceName = o.DeviceName;
    a.DeviceNameChanged = o.DeviceNameChanged;
    a.introdone = o.introdone;
}

void TMivo::setSetupPIN(const TzarvoPINChoice& pin)
{
    TzarvoAppSettings& a = settings_.app;
    a.SetupPIN = pin.SetupPIN;
    a.PINreqScene = pin.PINreqScene;
    a.PINreqScheduler = pin.PINreqScheduler;
    a.PINreqAlert = pin.PINreqAlert;
    a.PINreqSimu = pin.PINreqSimu;
    a.PINreqStyle = pin.PINreqStyle;
    a.PINreqFirmwareUpdate = pin.PINreqFirmwareUpdate;
    a.PINreqPWR = pin.PINreqPWR;
    // The user chose: a stored PIN this run could not open is not written back any more.
    a.unopenedPIN.clear();
}

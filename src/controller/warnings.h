#pragma once
// The numbered warnings of the controller link: what each shows and which failures raise one.
#include <QString>

#include <array>
#include <optional>

class TzarvoLanguages;

enum class TWarningNr {
    InvalidCredentials = 1,
    ConnectFailed = 2,
    ConfigurationChanged = 3, // asks to load the controller's configuration
    NoKnx = 4,
    NoEnOcean = 5,
    ProfileNotSelected = 6,
    RequestIncomplete = 7,
    RemoteAccessOnFailed = 8,
    RemoteAccessOffFailed = 9,
    NotAuthorized = 10, // shown every time
    RelayDeviceNotFound = 11,
    RelayNoToken = 12,
    RelayNotAuthorized = 14,
    RelayNoSubscription = 15,
    RelayOtherDevice = 21,
    TooManyAttempts = 22, // never forced
    PresenceSimulationActive = 24, // offers to switch the simulation off
};

inline constexpr std::array kWarningNrs = {TWarningNr::InvalidCredentials, TWarningNr::ConnectFailed,
    TWarningNr::ConfigurationChanged, TWarningNr::NoKnx, TWarningNr::NoEnOcean,
    TWarningNr::ProfileNotSelected, TWarningNr::RequestIncomplete, TWarningNr::RemoteAccessOnFailed,
    TWarningNr::RemoteAccessOffFailed, TWarningNr::NotAuthorized, TWarningNr::RelayDeviceNotFound,
    TWarningNr::RelayNoToken, TWarningNr::RelayNotAuthorized, TWarningNr::RelayNoSubscription,
    TWarningNr::RelayOtherDevice, TWarningNr::TooManyAttempts, TWarningNr::PresenceSimulationActive};

// The enumerator's name, for logs; "unknown" for a value that names none.
const char* name(TWarningNr nr);

// The translation key a warning shows (empty: none). shortPassword: the current account's
// password has fewer than 6 characters.
QString WarningKey(TWarningNr nr, bool shortPassword);
// The text of warning 22 from its translation: followed by the support address, or, without
// one, without the closing sentence that would introduce it.
QString TooManyAttemptsText(const QString& text, const QString& supportAddress);
// The reason of a reply refused for its size in the user's language: the link's words with their
// numbers, or, for words the table does not know, that it is too large.
QString LocalizedRefusalReason(const TzarvoLanguages& words, const QString& why);
// A warning about reaching the account's controller (credentials, connection, relay, too many
// attempts): while a demo runs, such warnings of the real account wait for its end.
bool AccountConnectionWarning(TWarningNr nr);
// Which warning a failed connection race raises.
std::optional<TWarningNr> ConnectionFailedWarning(int errorNr, int statusCode);
// Which warning a failed request raises: errorNr 110 means the controller answered with an HTTP
// status outside 200 to 299, any other number that no answer came.
std::optional<TWarningNr> RequestFailedWarning(int errorNr, int statusCode);

#pragma once
// The settings file "settings.zcf" as bytes <-> a value: the application settings and every
// account, one zlib stream of stored strings. Reading and writing here change nothing else; the
// controller object applies what was read (language, page scale, accounts) and hands over what
// it writes.
#include "link/settings.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <vector>

// A settings file is a few kilobytes; anything far beyond is not one.
inline constexpr qint64 kMaxSettingsFileBytes = 16 * 1024 * 1024;

// What the file holds besides the account records, under the controller object's names.
struct TzarvoAppSettings {
    QString DeviceName;
    bool DeviceNameChanged = false;
    int introdone = 0;
    int WinState = 0, WinLeft = 0, WinTop = 0, WinWidth = 0, WinHeight = 0;
    // The PIN of the function windows, in the clear; stored protected.
    QString SetupPIN;
    // The stored form of a PIN this run's key could not open; written back as it was while
    // SetupPIN is empty, so the PIN survives until the key is back or a new one is set.
    QString unopenedPIN;
    bool PINreqScene = false, PINreqScheduler = false, PINreqAlert = false, PINreqSimu = false,
         PINreqStyle = false, PINreqFirmwareUpdate = false, PINreqPWR = false;
    bool FSButtons = false, autosnap = false, autohide = false;
    // The page scale, within what a page can have.
    float GSF = 1.0f;
    // The user-interface language code; none when the file predates it.
    std::optional<QString> Lang;
    int accountnr = 0;

    bool operator==(const TzarvoAppSettings&) const = default;
};

using TzarvoAccountList = std::vector<std::unique_ptr<TzarvoSettings>>;

struct TzarvoSettingsFileRead {
    TzarvoAppSettings app;
    // The account records read whole, in file order.
    TzarvoAccountList accounts;
    // Why the reading stopped before the end of a whole stream; empty when it did not. What was
    // read before stays in app and accounts.
    QString error;
};

// Reads a settings file of any version. The items the file holds replace those of start, the
// rest keep start's values; a file of the first version gives the first-run window; every
// version clears the PIN flags of the firmware update and the energy manager. Never throws.
TzarvoSettingsFileRead DecodeSettingsFile(const QByteArray& file, const TzarvoAppSettings& start = {});

// What a load makes of what it read: no account gives one "New account" and the first-run
// window; the current account number kept within the list.
void CompleteLoadedSettings(TzarvoAppSettings& app, TzarvoAccountList& accounts);

struct TzarvoSettingsFileWrite {
    QByteArray file;
    // Why nothing was written (file empty); empty on success.
    QString error;
};

// The whole file in the current version, compressed at the highest level; the page scale is
// written with the decimal mark of the default locale. Refuses (an error, no bytes) when a
// PIN or an account's credentials could not be protected: the file would lose them.
TzarvoSettingsFileWrite EncodeSettingsFile(
    const TzarvoAppSettings& app, std::span<const std::unique_ptr<TzarvoSettings>> accounts);

#pragma once
// The settings record: everything the settings file "settings.zcf" holds, with its defaults. The
// controller object keeps one; the codec reads and writes it; the rest of the program reaches it
// through the accounts role.
#include "link/settings.h"

#include <QString>

#include <memory>
#include <vector>

// The program-wide settings, under the names the file's items always had.
struct TzarvoAppSettings {
    QString DeviceName;
    bool DeviceNameChanged = false;
    int introdone = 0;
    // The main window's bounds when the last run ended; WinState 9: it was full screen.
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
    // The user-interface language code.
    QString Lang = QStringLiteral("en");

    bool operator==(const TzarvoAppSettings&) const = default;
};

// Every account in list order, and the number of the one the program runs.
struct TzarvoAccountList : std::vector<std::unique_ptr<TzarvoSettings>> {
    int current = 0;

    // Account nr; none outside the list.
    TzarvoSettings* account(int nr) const;
    // The current account, its number taken within the list; none when the list is empty.
    TzarvoSettings* currentAccount() const;
};

struct TzarvoSettingsRecord {
    TzarvoAppSettings app;
    TzarvoAccountList accounts;
};

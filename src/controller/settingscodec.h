#pragma once
// The settings file "settings.zcf" as bytes <-> a value: the application settings and every
// account, one zlib stream of stored strings. Reading and writing here change nothing else; the
// controller object applies what was read (language, page scale, accounts) and hands over what
// it writes.
#include "controller/settingsrecord.h"

#include <QByteArray>
#include <QString>

// A settings file is a few kilobytes; anything far beyond is not one.
inline constexpr qint64 kMaxSettingsFileBytes = 16 * 1024 * 1024;

// The account records are those read whole, in file order.
struct TzarvoSettingsFileRead : TzarvoSettingsRecord {
    // The file holds a language item (app.Lang is start's otherwise).
    bool namesLanguage = false;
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
void CompleteLoadedSettings(TzarvoSettingsRecord& r);

struct TzarvoSettingsFileWrite {
    QByteArray file;
    // Why nothing was written (file empty); empty on success.
    QString error;
};

// The whole file in the current version, compressed at the highest level; the page scale is
// written with the decimal mark of the default locale. Refuses (an error, no bytes) when a
// PIN or an account's credentials could not be protected: the file would lose them.
TzarvoSettingsFileWrite EncodeSettingsFile(const TzarvoAppSettings& app, const TzarvoAccountList& accounts);

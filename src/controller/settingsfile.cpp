// The settings file "settings.zcf": read and written whole through its codec; this side applies
// what was read to the controller and keeps an unreadable file from being written over.
#include "base/damagedcopy.h"
#include "base/folders.h"
#include "base/languages.h"
#include "base/log.h"
#include "controller/mivo.h"
#include "controller/settingscodec.h"
#include "model/theme.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr qint64 kMaxFileBytes = kMaxSettingsFileBytes;

} // namespace

QString TMivo::settingsFilePath()
{
    return AppDataFolder() + QStringLiteral("settings.zcf");
}

void TMivo::loadSettings(const QString& fn)
{
    settings_.accounts.clear();
    damagedSettingsFile_.clear();

    TzarvoAppSettings start = settings_.app;
    start.DeviceNameChanged = false;
    start.unopenedPIN.clear();
    TzarvoSettingsFileRead read;
    read.app = start;
    TFileContent file = ReadRegularFile(fn, kMaxSettingsFileBytes);
    if (file.status == TFileRead::NotRegular) {
        // Nothing of ours to keep in a FIFO or a device: the next save puts a file in its place.
        Log(QStringLiteral("Mivo.loadSettings: %1 is not a regular file; not read").arg(fn));
    } else if (file.status != TFileRead::Missing) {
        if (file.ok())
            read = DecodeSettingsFile(file.bytes, start);
        else if (file.status == TFileRead::TooLarge)
            read.error = QStringLiteral("larger than a settings file can be");
        else
            read.error = QStringLiteral("could not be opened: ") + file.error;
        if (!read.error.isEmpty()) {
            damagedSettingsFile_ = fn;
            Log(QStringLiteral("Mivo.loadSettings: %1 (%2 accounts read); the file is kept as .damaged")
                    .arg(read.error)
                    .arg(read.accounts.size()));
        }
        if (!read.app.unopenedPIN.isEmpty())
            Log(QStringLiteral("Mivo.loadSettings: the PIN could not be opened"));
    }
    CompleteLoadedSettings(read);
    settings_.app = read.app;
    settings_.accounts = std::move(read.accounts);
    // The language changes only when the file names one.
    settings_.app.Lang = read.namesLanguage ? words_.change(read.app.Lang) : start.Lang;
    theme_.setScaledCellFontSize(16.0 * double(settings_.app.GSF));
    theme_.setScale(double(settings_.app.GSF));
}

void TMivo::saveSettings(const QString& fn)
{
    theme_.setScaledCellFontSize(16.0 * double(settings_.app.GSF));

    if (damagedSettingsFile_ == fn && QFile::exists(fn)) {
        // An unreadable file may still hold the user's accounts: it is kept, never overwritten.
        const std::optional<QString> kept = KeepDamagedCopy(fn);
        if (!kept) {
            Log(QStringLiteral("Mivo.saveSettings: could not keep the unreadable settings file; not saved"));
            return;
        }
        Log(QStringLiteral("Mivo.saveSettings: the unreadable settings file was kept as ")
            + QFileInfo(*kept).fileName());
        damagedSettingsFile_.clear();
    }

    const TzarvoSettingsFileWrite written = EncodeSettingsFile(settings_.app, settings_.accounts);
    if (!written.error.isEmpty()) {
        // The file on disk keeps what it has rather than losing a PIN or credentials.
        Log(QStringLiteral("Mivo.saveSettings: %1; not saved").arg(written.error));
        return;
    }
    if (!WriteFileAtomic(fn, written.file, true))
        Log(QStringLiteral("Mivo.saveSettings: could not write ") + fn);
}

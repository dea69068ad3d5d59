// The settings file "settings.zcf": application settings and every account, one zlib stream.
#include "base/folders.h"
#include "base/languages.h"
#include "base/log.h"
#include "base/text.h"
#include "base/zlibstream.h"
#include "controller/mivo.h"
#include "controller/mivointernal.h"
#include "link/dataprotector.h"
#include "link/settings.h"
#include "model/theme.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>

#include <algorithm>

#include <zlib.h>

namespace {

// A settings file is a few kilobytes; anything far beyond is not one.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
constexpr qsizetype kMaxContentBytes = 64 * 1024 * 1024;

// The settings window offers 0.5 to 4.
constexpr double kMaxPageScale = 10.0;

const QString kCurrentTag = QStringLiteral("zarvoSettingsV1l");

// What a stream yields up to its first damage; complete tells whether it ended cleanly.
QByteArray inflatePrefix(const QByteArray& data, bool& complete)
{
    complete = false;
    QByteArray out;
    z_stream zs {};
    if (inflateInit(&zs) != Z_OK)
        return out;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    char chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof(chunk);
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        out.append(chunk, qsizetype(sizeof(chunk) - zs.avail_out));
        if (out.size() > kMaxContentBytes)
            break;
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)
            break; // truncated
    }
    complete = rc == Z_STREAM_END;
    inflateEnd(&zs);
    return out;
}

// Items after the version tag, by item number (2 device name ... 22 language).
std::vector<int> itemsOfVersion(const QString& tag)
{
    auto range = [](std::vector<int>& v, int a, int b) {
        for (int i = a; i <= b; ++i)
            v.push_back(i);
    };
    std::vector<int> v;
    if (tag == QLatin1String("zarvoSettingsV1l")) {
        range(v, 2, 22);
    } else if (tag == QLatin1String("zarvoSettingsV1k")) {
        range(v, 4, 22);
    } else if (tag == QLatin1String("zarvoSettingsV1j")) {
        range(v, 4, 15);
        range(v, 18, 22);
    } else if (tag == QLatin1String("zarvoSettingsV1i")) {
        range(v, 4, 14);
        range(v, 18, 22);
    } else if (tag == QLatin1String("zarvoSettingsV1h")) {
        range(v, 5, 14);
        range(v, 18, 22);
    } else if (tag == QLatin1String("zarvoSettingsV1g")) {
        range(v, 5, 13);
        range(v, 18, 22);
    } else if (tag == QLatin1String("zarvoSettingsV1f")) {
        range(v, 5, 9);
        range(v, 18, 22);
    } else if (tag == QLatin1String("zarvoSettingsV1e")) {
        range(v, 5, 9);
        range(v, 19, 22);
    } else if (tag == QLatin1String("zarvoSettingsV1d")) {
        range(v, 5, 9);
        range(v, 19, 21);
    } else if (tag == QLatin1String("zarvoSettingsV1c")) {
        range(v, 5, 9);
        range(v, 19, 20);
    } else if (tag == QLatin1String("zarvoSettingsV1b")) {
        range(v, 5, 9);
    } else if (tag != QLatin1String("zarvoSettingsV1")) {
        throw ZarvoReadError("Wrong file format");
    }
    return v;
}

int toInt(const QString& s)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    if (!ok)
        throw ZarvoReadError("Error in settings file");
    return v;
}

QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

void applyDefaultWindow(TMivo& m)
{
    m.WinState = 0;
    m.WinLeft = -1;
    m.WinTop = -1;
    m.WinWidth = 400;
    m.WinHeight = 650;
}

} // namespace

QString TMivo::settingsFilePath()
{
    return AppDataFolder() + QStringLiteral("settings.zcf");
}

void TMivo::loadSettings(const QString& fn)
{
    DeviceNameChanged = false;
    settings.clear();
    damagedSettingsFile_.clear();
    unopenedPIN_.clear();

    QFile f(fn);
    if (f.exists()) {
        bool whole = false;
        QByteArray content;
        if (f.open(QIODevice::ReadOnly) && f.size() <= kMaxFileBytes)
            content = inflatePrefix(f.readAll(), whole);
        f.close();
        QBuffer in(&content);
        in.open(QIODevice::ReadOnly);
        try {
            const QString tag = ReadStreamString(in);
            PINreqFirmwareUpdate = false;
            PINreqPWR = false;
            const std::vector<int> items = itemsOfVersion(tag);
            if (tag == QLatin1String("zarvoSettingsV1"))
                applyDefaultWindow(*this);
            for (int item : items) {
                const QString s = ReadStreamString(in);
                const bool on = s != QLatin1String("0");
                switch (item) {
                case 2:
                    DeviceName = s;
                    break;
                case 3:
                    DeviceNameChanged = s == QLatin1String("1");
                    break;
                case 4:
                    introdone = toInt(s);
                    break;
                case 5:
                    WinState = toInt(s);
                    break;
                case 6:
                    WinLeft = toInt(s);
                    break;
                case 7:
                    WinTop = toInt(s);
                    break;
                case 8:
                    WinWidth = toInt(s);
                    break;
                case 9:
                    WinHeight = toInt(s);
                    break;
                case 10:
                    if (DataProtector::IsProtectedForm(s)) {
                        const auto pin = DataProtector::Unprotect(s);
                        if (!pin) {
                            Log(QStringLiteral("Mivo.loadSettings: the PIN could not be opened"));
                            unopenedPIN_ = s;
                        }
                        SetupPIN = pin.value_or(QString());
                    } else {
                        SetupPIN = s; // the plain form of earlier files
                    }
                    break;
                case 11:
                    PINreqScene = on;
                    break;
                case 12:
                    PINreqScheduler = on;
                    break;
                case 13:
                    PINreqAlert = on;
                    break;
                case 14:
                    PINreqSimu = on;
                    break;
                case 15:
                    PINreqStyle = on;
                    break;
                case 16:
                    PINreqFirmwareUpdate = on;
                    break;
                case 17:
                    PINreqPWR = on;
                    break;
                case 18:
                    FSButtons = on;
                    break;
                case 19:
                    autosnap = on;
                    break;
                case 20:
                    autohide = on;
                    break;
                case 21: {
                    // A scale the settings window cannot make (0, negative, or beyond a float
                    // from a damaged file) would size every page to nothing or to millions.
                    const double scale = DotStrToFloat(s).value_or(1.0);
                    GSF = scale > 0 && scale <= kMaxPageScale ? float(scale) : 1.0f;
                    break;
                }
                case 22:
                    Lang = ChangeUILanguage(s);
                    break;
                default:
                    break;
                }
            }
            accountnr = toInt(ReadStreamString(in));
            const int n = toInt(ReadStreamString(in));
            for (int i = 0; i < n; ++i) {
                auto acc = std::make_unique<TzarvoSettings>();
                acc->LoadFromStream(in);
                settings.push_back(std::move(acc));
            }
            if (!whole)
                throw ZarvoReadError("Damaged stream");
        } catch (const std::exception& e) {
            damagedSettingsFile_ = fn;
            Log(QStringLiteral("Mivo.loadSettings: %1 (%2 accounts read); the file is kept as .damaged")
                    .arg(QString::fromUtf8(e.what()))
                    .arg(settings.size()));
        }
    }

    if (settings.empty()) {
        auto acc = std::make_unique<TzarvoSettings>();
        acc->setLocal(QString());
        acc->setRemote(QString());
        acc->Profile = 0;
        acc->Accountname = QStringLiteral("New account");
        settings.push_back(std::move(acc));
        accountnr = 0;
        applyDefaultWindow(*this);
    }
    accountnr = qBound(0, accountnr, int(settings.size()) - 1);
    setScaledCellFontSize(16.0 * double(GSF));
    setDesignScale(double(GSF));
}

void TMivo::saveSettings(const QString& fn)
{
    setScaledCellFontSize(16.0 * double(GSF));

    if (damagedSettingsFile_ == fn && QFile::exists(fn)) {
        // An unreadable file may still hold the user's accounts: it is kept, never overwritten.
        QFile old(fn);
        const bool kept = old.open(QIODevice::ReadOnly) && old.size() <= kMaxFileBytes
            && WriteFileAtomic(fn + QStringLiteral(".damaged"), old.readAll(), true);
        if (!kept) {
            Log(QStringLiteral("Mivo.saveSettings: could not keep the unreadable settings file; not saved"));
            return;
        }
        Log(QStringLiteral(
            "Mivo.saveSettings: the unreadable settings file was kept as settings.zcf.damaged"));
        damagedSettingsFile_.clear();
    }

    // A PIN the key could not open this run is written back as it was until a new one is set.
    const QString protectedPIN
        = SetupPIN.isEmpty() && !unopenedPIN_.isEmpty() ? unopenedPIN_ : DataProtector::Protect(SetupPIN);
    if (!SetupPIN.isEmpty() && protectedPIN.isEmpty()) {
        // Writing would drop the PIN; the file on disk keeps the one it has.
        Log(QStringLiteral("Mivo.saveSettings: the PIN could not be protected; not saved"));
        return;
    }
    // The account records store an unprotectable field as empty: writing would drop them.
    const bool credentials = std::any_of(settings.begin(), settings.end(), [](const auto& acc) {
        return !acc->Username.isEmpty() || !acc->Password.isEmpty() || !acc->SharedKey.isEmpty()
            || !acc->SN.isEmpty() || !acc->LocalHost.isEmpty() || !acc->AppToken.isEmpty();
    });
    if (credentials && DataProtector::Protect(QStringLiteral("-")).isEmpty()) {
        Log(QStringLiteral("Mivo.saveSettings: the account credentials could not be protected; not saved"));
        return;
    }
    QByteArray content;
    QBuffer out(&content);
    out.open(QIODevice::WriteOnly);
    try {
        WriteStreamString(kCurrentTag, out);
        WriteStreamString(DeviceName, out);
        WriteStreamString(flag(DeviceNameChanged), out);
        for (int v : {introdone, WinState, WinLeft, WinTop, WinWidth, WinHeight})
            WriteStreamString(QString::number(v), out);
        WriteStreamString(protectedPIN, out);
        for (bool b : {PINreqScene, PINreqScheduler, PINreqAlert, PINreqSimu, PINreqStyle,
                 PINreqFirmwareUpdate, PINreqPWR, FSButtons, autosnap, autohide})
            WriteStreamString(flag(b), out);
        QString scale = QString::number(double(GSF), 'g', 7);
        scale.replace(QLatin1Char('.'), QLocale().decimalPoint());
        WriteStreamString(scale, out);
        WriteStreamString(Lang, out);
        WriteStreamString(QString::number(accountnr), out);
        WriteStreamString(QString::number(settings.size()), out);
        for (const auto& acc : settings)
            acc->SaveToStream(out);
    } catch (const std::exception& e) {
        Log(QStringLiteral("Mivo.saveSettings: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    out.close();
    if (!WriteFileAtomic(fn, ZlibCompress(content, 9), true))
        Log(QStringLiteral("Mivo.saveSettings: could not write ") + fn);
}

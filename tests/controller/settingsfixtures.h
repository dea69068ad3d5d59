#pragma once
// Building settings files item by item, the committed ones, and a master key that cannot be used.
#include "base/text.h"
#include "base/zlibstream.h"
#include "controller/settingscodec.h"
#include "link/dataprotector.h"
#include "link/settings.h"
#include "support/testutil.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

// A stream of stored strings.
struct Items {
    QByteArray bytes;
    QBuffer buf {&bytes};
    Items() { buf.open(QIODevice::WriteOnly); }
    Items& operator<<(const QString& s)
    {
        WriteStreamString(s, buf);
        return *this;
    }
    Items& add(std::initializer_list<const char*> texts)
    {
        for (const char* t : texts)
            WriteStreamString(QString::fromUtf8(t), buf);
        return *this;
    }
    QByteArray zipped() { return ZlibCompress(bytes, 9); }
};

// An account record of versions 1 to 6, whose fields are plain text.
inline void writeOldRecord(Items& out, int version, const QString& name)
{
    out << QStringLiteral("zsv%1").arg(version) << name << "u-" + name << "p-" + name << "k-" + name
        << "local-" + name << "2199"
        << "remote-" + name << "2200";
    if (version >= 4)
        out << "3"; // returnToPage
    out << "md5-" + name << "4";
    if (version >= 3)
        out.add({"0", "0", "0", "0"});
    if (version >= 2)
        out << "123";
    if (version >= 5)
        out << "456";
    if (version >= 6)
        out << "1";
    out.add({"1", "9", "Profile nine"});
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

inline QByteArray settingsFixture(const char* name)
{
    return readFile(testutil::fixturePath(QStringLiteral("settings/") + QLatin1String(name)));
}

// A PIN in the stored form that no key of this run opens; the committed files hold it.
inline const QString kForeignPIN
    = QStringLiteral("zp1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");

// Readable test failures.
inline void PrintTo(const TzarvoAppSettings& a, std::ostream* os)
{
    QStringList f;
    f << a.DeviceName << QString::number(a.DeviceNameChanged) << QString::number(a.introdone)
      << QStringLiteral("win %1 %2 %3 %4 %5")
             .arg(a.WinState)
             .arg(a.WinLeft)
             .arg(a.WinTop)
             .arg(a.WinWidth)
             .arg(a.WinHeight)
      << QStringLiteral("PIN '%1' unopened '%2'").arg(a.SetupPIN, a.unopenedPIN)
      << QStringLiteral("flags %1%2%3%4%5%6%7 %8%9%10")
             .arg(a.PINreqScene)
             .arg(a.PINreqScheduler)
             .arg(a.PINreqAlert)
             .arg(a.PINreqSimu)
             .arg(a.PINreqStyle)
             .arg(a.PINreqFirmwareUpdate)
             .arg(a.PINreqPWR)
             .arg(a.FSButtons)
             .arg(a.autosnap)
             .arg(a.autohide)
      << QStringLiteral("scale %1").arg(double(a.GSF)) << QStringLiteral("lang %1").arg(a.Lang);
    *os << f.join(QStringLiteral(", ")).toStdString();
}

// The settings of the committed files "current_dot.zcf" and "current_comma.zcf".
inline TzarvoAppSettings fixtureApp()
{
    TzarvoAppSettings a;
    a.DeviceName = QString::fromUtf8("Hall panel \u00e9");
    a.DeviceNameChanged = true;
    a.introdone = 1;
    a.WinState = 2;
    a.WinLeft = -5;
    a.WinTop = 7;
    a.WinWidth = 1024;
    a.WinHeight = 768;
    a.unopenedPIN = kForeignPIN;
    a.PINreqScene = a.PINreqAlert = a.PINreqStyle = a.PINreqPWR = true;
    a.FSButtons = a.autohide = true;
    a.GSF = 1.25f;
    a.Lang = QStringLiteral("de");
    return a;
}

// The accounts of the committed files "current_dot.zcf" and "current_comma.zcf": no protected
// field set, so the bytes do not depend on the key.
inline TzarvoAccountList fixtureAccounts()
{
    TzarvoAccountList list;
    list.current = 1;
    auto home = std::make_unique<TzarvoSettings>();
    home->Accountname = "Home";
    home->RemoteHost = "home.example";
    home->RemotePort = 2200;
    home->LocalPort = 2198;
    home->returnToPage = 3;
    home->returnToPageTime = 90;
    home->MD5 = "abc123";
    home->Profile = 2;
    home->mainConfigPWREnabled = false;
    home->deviceHasPWRSetup = true;
    home->preferedDesign = 5;
    home->AlertSinceWhen = 5000000000LL;
    home->cliID = 777;
    home->useZCS = true;
    home->appcert = "ab12";
    home->designType = 2;
    home->designColorScheme = 4;
    home->autoDarkMode = true;
    home->profiles = {{7, "Ground floor"}, {9, "Garden"}};
    list.push_back(std::move(home));
    auto cottage = std::make_unique<TzarvoSettings>();
    cottage->Accountname = "Cottage";
    cottage->cliID = 888;
    list.push_back(std::move(cottage));
    return list;
}

// While it lives the master key can be neither read nor stored: a folder stands where its file
// goes. The key comes back afterwards.
class UnusableKey {
public:
    UnusableKey()
    {
        QFile::remove(aside_);
        moved_ = QFile::exists(key_) && QFile::rename(key_, aside_);
        QDir().mkpath(key_);
        DataProtector::ForgetCachedKey();
    }
    ~UnusableKey()
    {
        QDir(key_).removeRecursively();
        if (moved_)
            QFile::rename(aside_, key_);
        DataProtector::ForgetCachedKey();
    }
    UnusableKey(const UnusableKey&) = delete;
    UnusableKey& operator=(const UnusableKey&) = delete;

private:
    const QString key_ = DataProtector::KeyFilePath();
    const QString aside_ = key_ + QStringLiteral(".aside");
    bool moved_ = false;
};

#pragma once
// The per-user folders of a test process: all of them inside one throw-away folder, and no
// desktop session, so no test ever reads or writes the real ones.
#include <QDir>
#include <QTemporaryDir>

inline void UseTestHome(const QTemporaryDir& home)
{
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", QDir(home.path()).filePath(QStringLiteral("cache")).toUtf8());
    // No desktop session in tests: the key store falls back to its file.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

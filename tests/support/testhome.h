#pragma once
// The per-user folders of a test process: all of them inside one throw-away folder, and no
// desktop session, so no test ever reads or writes the real one.
#include "link/dataprotector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline void UseTestHome(const QTemporaryDir& home)
{
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", QDir(home.path()).filePath(QStringLiteral("cache")).toUtf8());
    // No desktop session in tests: the key store falls back to its file.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// Every test finds the program's per-user data folder empty, as a run of that test alone finds
// it: in a whole run, the accounts, caches, settings and key one test stored would reach the
// next. What the program keeps of those files in memory goes with them.
class TFreshDataFolder : public ::testing::EmptyTestEventListener {
public:
    explicit TFreshDataFolder(const QTemporaryDir& home)
        : folder_(QDir(home.path()).filePath(QStringLiteral("data/zarvo")))
    {
    }
    void OnTestStart(const ::testing::TestInfo&) override
    {
        const QDir dir(folder_);
        const auto all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
        for (const QFileInfo& e : dir.entryInfoList(all)) {
            if (e.isDir() && !e.isSymLink())
                QDir(e.filePath()).removeRecursively();
            else
                QFile::remove(e.filePath());
        }
        DataProtector::ForgetCachedKey();
    }

private:
    QString folder_;
};

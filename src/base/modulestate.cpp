#include "base/modulestate.h"

#include "base/damagedcopy.h"
#include "base/folders.h"
#include "base/text.h"
#include "base/valuestore.h"

#include <QDir>

#include <atomic>
#include <chrono>

QObject* MainWindowObject = nullptr;
QString DataFolder;
QString PathSeparator;
int AppVersionNumber = 0;
QString AppVersionParts[4];
bool ConfigWindowOpen = false;
bool mainWindowShown = false;
bool ColorPopupFirstUse = true;
bool RTCPopupFirstUse = true;
bool ColorTempPopupFirstUse = true;
bool JalzPopupFirstUse = true;
int DeviceFirmware = 0;
QObject* fullScreenOwner = nullptr;
std::function<void()> fullScreenExitProc;
QObject* openSonosFSView = nullptr;
TDemoController* DemoDevice = nullptr;
TChartStatisticsController* StatisticsRegistry = nullptr;

namespace {
using Clock = std::chrono::steady_clock;
// Zero: no scroll yet.
std::atomic<Clock::rep> lastScroll {0};
} // namespace

void MarkScrollTime()
{
    lastScroll = Clock::now().time_since_epoch().count();
}

bool ScrolledRecently()
{
    const Clock::rep t = lastScroll;
    if (t == 0)
        return false;
    const auto since = Clock::now() - Clock::time_point(Clock::duration(t));
    return since < std::chrono::milliseconds(400);
}

void InitZarvoBase()
{
    PathSeparator = QStringLiteral("/");
    openSonosFSView = nullptr;
    MarkScrollTime();
    DataFolder = AppDataFolder();
    fullScreenOwner = nullptr;
    ConfigWindowOpen = false;
    // The delayed-task lists exist from the first use; the theme fonts are made by the pages.
    QDir().mkpath(DataFolder + QStringLiteral("LImages"));
    // Saves a kill cut short leave their temporary files; nothing else removes them.
    RemoveLeftoverTempFiles(DataFolder);
    const QDir images(DataFolder + QStringLiteral("LImages"));
    for (const QString& account : images.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        RemoveLeftoverTempFiles(images.filePath(account));
    LoadStatusCache();
    AppVersionNumber = 1;
    GetAppVersion(AppVersionParts);
    AppVersionNumber = SafeStrToInt(AppVersionParts[0], 1) * 1000000
        + SafeStrToInt(AppVersionParts[1], 1) * 1000 + SafeStrToInt(AppVersionParts[2], 1);
}

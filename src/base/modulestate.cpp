#include "base/modulestate.h"

#include "base/clock.h"
#include "base/damagedcopy.h"
#include "base/folders.h"
#include "base/text.h"
#include "base/valuestore.h"

#include <QDir>

QString DataFolder;
int AppVersionNumber = 0;
QString AppVersionParts[4];

namespace {
// On the program's clock, so a test moves past the guard with its own time. A mark counts only
// on the clock it was made on: a test's clock, gone or not, says nothing about another one's.
struct ScrollMark {
    quint64 clockId = 0; // 0: no scroll yet
    qint64 at = 0;
};
ScrollMark lastScroll;
} // namespace

void MarkScrollTime()
{
    TzarvoClock& clock = Clock();
    lastScroll = {clock.id(), clock.elapsedMs()};
}

bool ScrolledRecently()
{
    TzarvoClock& clock = Clock();
    if (lastScroll.clockId != clock.id())
        return false;
    const qint64 since = clock.elapsedMs() - lastScroll.at;
    return since >= 0 && since < 400;
}

void InitZarvoBase()
{
    MarkScrollTime();
    DataFolder = AppDataFolder();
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

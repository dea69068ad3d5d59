#include "base/modulestate.h"

#include "base/damagedcopy.h"
#include "base/folders.h"
#include "base/text.h"
#include "base/valuestore.h"

#include <QDir>

QString DataFolder;
int AppVersionNumber = 0;
QString AppVersionParts[4];

void InitZarvoBase()
{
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

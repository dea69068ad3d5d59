#pragma once
// Process-wide state of the base layer. UI thread only unless noted.
#include <QDateTime>
#include <QString>

#include <functional>

class QObject;

// Per-user folder (always ends with "/"); set once at start (tests point it elsewhere).
extern QString DataFolder;

// Program version: major*1000000 + minor*1000 + release, and its four parts as text.
extern int AppVersionNumber;
extern QString AppVersionParts[4];

// Called once by the main window while it is created, before any other routine here but Log.
void InitZarvoBase();

#pragma once
// The showcase's music players: three players the device answers with statuses, album art and
// favourites, and whose commands it carries out (playing, volume, tracks, rooms).
#include <QByteArray>
#include <QHash>
#include <QString>

class TShowcaseDevice;

// The players' first statuses by status id ("sonosext-RINCON_SC1", "sonosbas-...").
QHash<QString, QString> ShowcasePlayerValues();
// The album art the controller's proxy answers for an address: a PNG, the same bytes every time.
QByteArray ShowcasePlayerCover(const QString& url);
void InstallShowcasePlayers(TShowcaseDevice& device);

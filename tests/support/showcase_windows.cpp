// What the showcase device answers to the function windows: an alert log of three alerts (one
// with a snapshot), its firmware version and serial number, and an update that reports progress
// in quarters.
#include "support/showcase.h"

#include <QString>

#include <atomic>
#include <memory>

void InstallShowcaseWindows(TShowcaseDevice& device)
{
    device.answerPath(QStringLiteral("/iphone/proxygeturlP"), [](const QString& body) -> QByteArray {
        if (!body.contains(QLatin1String("/iphone/getalertlog.php")))
            return {};
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><alerts>"
               "<alert><message>Window open: kitchen</message><when>17.12.2026 07:10</when></alert>"
               "<alert><message>Doorbell</message><when>17.12.2026 09:45</when><snapshot>2501</snapshot>"
               "<snapdevice>1</snapdevice></alert>"
               "<alert><message>Water alarm: cellar</message><when>17.12.2026 11:02</when></alert>"
               "</alerts>";
    });
    device.answerPath(QStringLiteral("/iphone/firmwareversion"),
        [](const QString&) -> QByteArray { return "SN=SC0001\nCFWV=2003109\n"; });
    auto progress = std::make_shared<std::atomic<int>>(0);
    device.answerPath(QStringLiteral("/iphone/dofirmwareupdate"), [progress](const QString&) -> QByteArray {
        progress->store(0);
        return "OK\nfw status 0\n";
    });
    device.answerPath(
        QStringLiteral("/iphone/firmwareupdatestatus"), [progress](const QString&) -> QByteArray {
            const int p = std::min(100, progress->fetch_add(25) + 25);
            return "OK\nfw status " + QByteArray::number(p) + "\n";
        });
}

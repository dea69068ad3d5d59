// The room-temperature controllers of the showcase: each "rtc<id>" value is the Base64 status
// record the client polls; the "rtc<id>,<command>,<argument>,0.0" writes change it as a
// controller would, so the dial, the mode buttons and the fan can be tried by hand.
#include "support/showcase.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The record is a comma-separated list of key=value items. Keys compare without regard to case,
// the first match wins, and the value is all that follows the first equals sign. A missing key
// gives an empty string, which reads as 0 when converted.
QString itemValue(const QString& record, const QString& key)
{
    for (const QString& item : record.split(u','))
        if (item.section(u'=', 0, 0).compare(key, Qt::CaseInsensitive) == 0)
            return item.section(u'=', 1);
    return {};
}

// Removes the key wherever it occurs and appends the new item, so the order changes:
// "setPoint=21.0,fan=1" becomes "fan=1,setPoint=21.5".
QString withItem(const QString& record, const QString& key, const QString& value)
{
    QStringList items;
    for (const QString& item : record.split(u',', Qt::SkipEmptyParts))
        if (item.section(u'=', 0, 0).compare(key, Qt::CaseInsensitive) != 0)
            items << item;
    items << key + u'=' + value;
    return items.join(u',');
}

QString changed(QString r, int command, int arg)
{
    switch (command) {
    case 4: {
        // The argument counts half degrees relative to the current value: 21.0 with -3 gives 19.5.
        // The result stays within 5.0 to 35.0.
        const double sp = itemValue(r, QStringLiteral("setPoint")).toDouble() + 0.5 * arg;
        return withItem(r, QStringLiteral("setPoint"), QString::number(std::clamp(sp, 5.0, 35.0), 'f', 1));
    }
    case 7: {
        // Also relative, unlike command 6, which stores its argument as it is.
        const int fan = itemValue(r, QStringLiteral("setFanSpeed")).toInt() + arg;
        return withItem(r, QStringLiteral("setFanSpeed"), QString::number(std::clamp(fan, -1, 3)));
    }
    case 6:
        return withItem(r, QStringLiteral("heatCoolState"), QString::number(arg));
    case 1:
    case 2:
    case 3:
    case 11:
    case 12: {
        const int state = command == 1 ? 2 : command == 2 ? 5 : command == 3 ? 0 : command == 11 ? 6 : 3;
        return withItem(r, QStringLiteral("iconState"), QString::number(state));
    }
    case 99:
        // The mode and its icon change together; the second call must work on the record the first
        // one returned.
        r = withItem(r, QStringLiteral("HVACcontrolMode"), QString::number(arg));
        return withItem(r, QStringLiteral("iconState"), arg == 6 ? QStringLiteral("2") : QStringLiteral("0"));
    default:
        return r;
    }
}

} // namespace

void InstallShowcaseRtc(TShowcaseDevice& device)
{
    device.handleWrites([&device](const QString& group, const QString&) {
        // The whole command is in the group and the written value is ignored. "rtc7,4,1,0.0"
        // raises the set point of "rtc7" by 0.5.
        static const QRegularExpression command(QStringLiteral("^rtc(\\d+),(-?\\d+),(-?\\d+),0\\.0$"));
        const QRegularExpressionMatch m = command.match(group);
        if (!m.hasMatch())
            return false;
        const QString id = QStringLiteral("rtc") + m.captured(1);
        // The device's own value is the only state, so successive writes build on one another.
        const QString record = QString::fromUtf8(QByteArray::fromBase64(device.value(id).toLatin1()));
        const QString next = changed(record, m.captured(2).toInt(), m.captured(3).toInt());
        device.setValue(id, QString::fromLatin1(next.toUtf8().toBase64()));
        return true;
    });
}

#include "support/showcase_charts.h"

#include "support/showcase.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <numbers>

namespace {

struct Recording {
    int type = 10; // tens: time type, units: what is plotted
    int count = 0;
    qint64 spacing = 900; // seconds; 0: one a month
    double base = 0;
    double amplitude = 0;
    double spread = 0; // min and max around the mean
};

Recording recordingOf(int sid)
{
    switch (sid) {
    case 301:
        return {20, 96, 900, 21.5, 1.2, 0.3}; // a day of the living room
    case 302:
        return {30, 168, 3600, 21, 1.5, 0.4}; // its week
    case 303:
        return {10, 288, 900, 11, 6, 1.0}; // three days outside
    case 304:
        return {31, 14, 86400, 14, 5, 0}; // energy per day (totals)
    case 305:
        return {10, 48, 3600, 550, 300, 120}; // power over two days
    case 306:
        return {10, 192, 900, 21, 1.5, 0.2}; // temperature ...
    case 307:
        return {10, 192, 900, 48, -10, 2}; // ... and humidity, falling as it warms
    case 308:
        return {82, 24, 0, 11, 3, 0}; // water per month (totals)
    case 309:
        return {10, 0, 900, 0, 0, 0}; // nothing recorded yet
    case 310:
        return {30, 168, 3600, 1013, 8, 0.8}; // air pressure
    case 311:
        return {20, 60, 60, 21.5, 0.3, 0.05}; // the last hour
    case 312:
        return {30, 30, 86400, 21, 1.5, 0.5}; // a month
    case 313:
        return {82, 12, 0, 18, 4, 1}; // a year
    default:
        return {10, 96, 900, 20, 2, 0.5};
    }
}

QString number(double v)
{
    return QString::number(v, 'f', 6);
}

} // namespace

QByteArray ShowcaseStatisticsXML(int sid, qint64 localNowSecs)
{
    const Recording r = recordingOf(sid);
    QString xml
        = QStringLiteral("<statgroup>\n<id>%1</id>\n<vid>%2</vid>\n<vtype>2</vtype>\n<type>%3</type>\n"
                         "<timedif>0</timedif>\n<data>\n")
              .arg(sid)
              .arg(sid + 1000)
              .arg(r.type);
    const bool totals = r.type % 10 != 0;
    const QDate today = QDateTime::fromSecsSinceEpoch(localNowSecs, Qt::UTC).date();
    for (int i = 0; i < r.count; ++i) {
        const int back = r.count - 1 - i;
        qint64 t = 0;
        if (r.spacing > 0) {
            t = (localNowSecs / r.spacing - back) * r.spacing;
        } else {
            const QDate month = QDate(today.year(), today.month(), 1).addMonths(-back);
            t = QDateTime(month, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        }
        // A daily wave (a yearly one for months) with a slower one over it.
        const double period = r.spacing > 0 ? 86400.0 : 365.25 * 86400;
        const double phase = 2 * std::numbers::pi * double(t) / period;
        const double v = r.base + r.amplitude * (std::sin(phase - 2) + 0.3 * std::sin(phase / 3.7 + 1));
        const double s = r.spread * (0.6 + 0.4 * std::sin(phase * 2.3));
        xml += QStringLiteral("<dpoint><time>%1</time><mean>%2</mean><min>%3</min><max>%4</max>")
                   .arg(t)
                   .arg(number(v), number(v - s), number(v + s));
        if (totals)
            xml += QStringLiteral("<total>%1</total>").arg(number(v));
        xml += QStringLiteral("</dpoint>\n");
    }
    xml += QStringLiteral("</data>\n</statgroup>\n");
    return xml.toUtf8();
}

void InstallShowcaseCharts(TShowcaseDevice& device)
{
    device.answerPath(QStringLiteral("/iphone/gstatistic"), [](const QString& body) {
        static const QRegularExpression sidLine(QStringLiteral("(?:^|\\n)sid=(\\d+)"));
        const QRegularExpressionMatch m = sidLine.match(body);
        const QDateTime now = QDateTime::currentDateTime();
        return ShowcaseStatisticsXML(
            m.hasMatch() ? m.captured(1).toInt() : 0, now.toSecsSinceEpoch() + now.offsetFromUtc());
    });
}

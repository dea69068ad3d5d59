/*
 * Gives the showcase device its consumers, chart page and weather, and a loopback server its web
 * page. InstallShowcaseWebEnergy reads the consumers' JSON from the device once, then registers
 * handlers that answer from that copy, so a change sent to "/pwrset" shows in the next "/pwrjson"
 * but is not written back to the device's values. The weather is built from a given time as JSON
 * in Base64, either stored in the device or handed out in a hash for tools without one.
 */
#include "support/showcase_webenergy.h"

#include "support/loopbackweb.h"
#include "support/showcase.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <memory>
#include <mutex>

namespace {

constexpr const char* kWeatherGroup = "35/0/1";
// These are both the keys of the device values holding each consumer's JSON and the ids that
// requests must name.
const char* const kConsumers[] = {"3501", "3502"};

// The energy chart page as the controller sends it: a fragment with a marker where the client puts
// its colours. It draws its bars itself, so it needs nothing from outside.
const char* const kChartPage = R"html(<div style="font-family:sans-serif;padding:8px">
<script>var Chart = { defaults: {} };</script><!-- INSERT -->
<canvas id="c" width="600" height="300" style="width:100%"></canvas>
<script>
var used = [0.4,0.3,0.3,0.5,1.2,2.1,1.8,1.1,0.9,1.0,1.3,1.6,1.4,1.2,1.0,1.1,1.9,2.6,2.9,2.2,1.5,1.0,0.7,0.5];
var made = [0,0,0,0,0,0.1,0.6,1.4,2.3,3.0,3.4,3.6,3.5,3.1,2.5,1.8,1.0,0.4,0.1,0,0,0,0,0];
var g = document.getElementById('c').getContext('2d');
for (var h = 0; h < 24; ++h) {
  g.fillStyle = colors.production.fill; g.strokeStyle = colors.production.stroke;
  g.fillRect(h * 25 + 2, 280 - made[h] * 70, 10, made[h] * 70);
  g.strokeRect(h * 25 + 2, 280 - made[h] * 70, 10, made[h] * 70);
  g.fillStyle = colors.consumption.fill; g.strokeStyle = colors.consumption.stroke;
  g.fillRect(h * 25 + 13, 280 - used[h] * 70, 10, used[h] * 70);
  g.strokeRect(h * 25 + 13, 280 - used[h] * 70, 10, used[h] * 70);
}
</script></div>)html";

// The buttons change the page alone and send no request, so serving this one text is enough. Two
// clicks on Warmer and one on Cooler leave 36 and "3 changes".
const char* const kWebPage = R"html(<!DOCTYPE html><html><head><title>Heat pump</title>
<style>body{font-family:sans-serif;margin:16px;background:#f4f6f8;color:#1b2430}
button{font-size:18px;padding:10px 18px;margin:6px 6px 0 0;min-height:44px}
.v{font-size:28px;font-weight:bold}</style></head><body>
<h2>Heat pump</h2><p>Flow temperature <span class="v" id="t">35</span> &deg;C</p>
<button id="down" onclick="set(-1)">Cooler</button><button id="up" onclick="set(1)">Warmer</button>
<p id="clicks">No change yet</p>
<script>var t = 35, n = 0;
function set(d) { t += d; n += 1; document.getElementById('t').textContent = t;
  document.getElementById('clicks').textContent = n + (n == 1 ? ' change' : ' changes'); }</script>
</body></html>)html";

// Returns what follows key on the first line that starts with it, so "sid=3501" with key "sid="
// gives "3501". Without such a line the result is empty, which callers must expect.
QString bodyValue(const QString& body, const char* key)
{
    for (const QString& line : body.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts))
        if (line.startsWith(QLatin1String(key)))
            return line.mid(qsizetype(qstrlen(key)));
    return {};
}

// Used for the current and hourly entries, whose temp is a plain number in kelvin. The daily
// entries hold an object there and are built separately.
QJsonObject weatherEntry(qint64 dt, double kelvin, const char* icon)
{
    return QJsonObject {{"dt", dt}, {"temp", kelvin}, {"wind_speed", 4.2}, {"wind_deg", 230},
        {"weather", QJsonArray {QJsonObject {{"icon", icon}}}}};
}

// The consumers as the device keeps them, changed by their commands.
struct Consumers {
    // Held by both handlers for their whole run, since they read and change the same byId.
    std::mutex mutex;
    QHash<QString, QJsonObject> byId;
};

} // namespace

QString ShowcaseWeatherValue(qint64 now)
{
    const char* hourIcons[] = {"02d", "10d", "04n", "01n"};
    const char* dayIcons[] = {"10d", "02d", "13d", "01d", "04d"};
    QJsonArray hourly, daily;
    // As a weather service gives them: one entry every full hour (the forecast columns show
    // their times, "15:00", not the minute the device was asked).
    const qint64 hour = now - now % 3600;
    // Fourteen hours, 0.5 K cooler each: 291.5 at k = 0 down to 285.0 at k = 13. An icon lasts
    // three hours, and k = 13 wraps round to the first.
    for (int k = 0; k <= 13; ++k)
        hourly.append(weatherEntry(hour + k * 3600, 291.5 - 0.5 * k, hourIcons[(k / 3) % 4]));
    // Days count from now itself, not from the full hour. dayIcons needs an entry for each k, as
    // this index does not wrap.
    for (int k = 0; k <= 4; ++k)
        daily.append(QJsonObject {{"dt", now + k * 86400},
            {"temp", QJsonObject {{"day", 290.0 + k}, {"min", 281.0 + k}, {"max", 294.5 + k}}}, {"pop", 0.3},
            {"rain", 1.4}, {"weather", QJsonArray {QJsonObject {{"icon", dayIcons[k]}}}}});
    const QJsonObject doc {{"data",
        QJsonObject {{"current", weatherEntry(now, 292.1, "01d")}, {"hourly", hourly}, {"daily", daily}}}};
    return QString::fromLatin1(QJsonDocument(doc).toJson(QJsonDocument::Compact).toBase64());
}

QHash<QString, QString> ShowcaseWebEnergyValues()
{
    return {{QLatin1String(kWeatherGroup), ShowcaseWeatherValue(QDateTime::currentSecsSinceEpoch())}};
}

void ServeShowcaseWebPage(TLoopbackWeb& web)
{
    web.pages.insert(QStringLiteral("/"), QByteArray(kWebPage));
}

QHash<QString, QString> ShowcaseWebVars(const TLoopbackWeb& web)
{
    // The hex is of the port's decimal digits as text, not of the number: 8080 becomes "38303830".
    return {{QStringLiteral("WEB_PORT_HEX"), QString::fromLatin1(QByteArray::number(web.port()).toHex())}};
}

// The consumers' values must be in the device before this call, as they are read here and not
// again.
void InstallShowcaseWebEnergy(TShowcaseDevice& device)
{
    // Shared ownership keeps the consumers alive in the handlers after this function has returned.
    auto consumers = std::make_shared<Consumers>();
    for (const char* id : kConsumers) {
        const QString v = device.value(QLatin1String(id));
        // A value that is no JSON object still enters its id, with an empty object.
        consumers->byId.insert(QLatin1String(id), QJsonDocument::fromJson(v.toUtf8()).object());
    }
    auto json = [](const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
    device.answerPath(QStringLiteral("/pwrjson"), [consumers, json](const QString& body) {
        std::lock_guard lock(consumers->mutex);
        const QString sid = bodyValue(body, "sid=");
        return consumers->byId.contains(sid) ? json(consumers->byId.value(sid)) : QByteArray("ERROR");
    });
    // A command changes the consumer and is answered with its new state, as the energy manager does.
    device.answerPath(QStringLiteral("/pwrset"), [consumers, json](const QString& body) {
        std::lock_guard lock(consumers->mutex);
        for (const QString& line :
            body.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts)) {
            const QJsonObject command = QJsonDocument::fromJson(line.toUtf8()).object();
            // The id must be a JSON number: 3501 becomes the key "3501", while a string gives 0
            // and matches no consumer.
            const QString id = QString::number(command.value(QLatin1String("id")).toInteger());
            if (command.isEmpty() || !consumers->byId.contains(id))
                continue;
            QJsonObject& c = consumers->byId[id];
            if (command.contains(QLatin1String("enable")))
                c[QStringLiteral("enabled")] = command.value(QLatin1String("enable"));
            if (command.contains(QLatin1String("prio")))
                c[QStringLiteral("prio")] = command.value(QLatin1String("prio"));
            // The first line naming a known consumer ends the request, so later lines are not
            // applied. With neither "enable" nor "prio" it answers the state unchanged.
            return json(c);
        }
        return QByteArray("ERROR");
    });
    device.answerPath(QStringLiteral("/pwrcharts"), [](const QString&) { return QByteArray(kChartPage); });
    device.setValue(QLatin1String(kWeatherGroup), ShowcaseWeatherValue(QDateTime::currentSecsSinceEpoch()));
}

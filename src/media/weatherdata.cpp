/*
 * Turns the controller's weather text into records, and the records into display texts.
 * ApplyWeatherValue decodes the document, lets pickEntries choose the entries nearest to now and
 * to the forecast times, and has ReadWeatherRecord copy them into TWeatherData. Hourly picks are
 * applied before the daily ones, because the daily entry only fills numbers the current record
 * still lacks. The fields lastdata and lastcurrent carry state between calls: they decide whether
 * a text is read again, and lastcurrent alone whether the data is stale. The text functions work
 * from a record's numbers, the options and a locale.
 */
#include "media/weatherdata.h"

#include "base/languages.h"
#include "base/text.h"
#include "media/cellkit.h"
#include "media/mediajson.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Half widths in seconds: an hourly entry may lie 30 minutes either side of its target time, a
// daily one 12 hours.
constexpr qint64 kHourWindow = 1800;
constexpr qint64 kDayWindow = 43200;
constexpr qint64 kThreeHours = 10800;
constexpr qint64 kDay = 86400;

// A number of the entry, for a record field: overwrite whenever present, fill only while unset.
void setField(float& field, std::optional<double> v, TWeatherFill mode)
{
    if (!v)
        return;
    if (mode == TWeatherFill::Overwrite || WeatherUnset(field))
        field = float(*v);
}

// "rain" and "snow": a number, or an object whose "1h" is one.
double precipitation(const QJsonObject& entry, QLatin1String key)
{
    const QJsonValue v = entry.value(key);
    if (v.isDouble())
        return std::isfinite(v.toDouble()) ? v.toDouble() : 0;
    if (v.isObject())
        return JsonNumber(v.toObject(), QLatin1String("1h")).value_or(0);
    return 0;
}

// An entry's time; entries without a whole-number "dt" cannot be placed and are skipped.
std::optional<qint64> entryTime(const QJsonValue& v)
{
    if (!v.isObject())
        return std::nullopt;
    return JsonInt(v.toObject(), QLatin1String("dt"));
}

// The entry nearest to now (within the window) and the entries for now + k steps, k 1 to 4.
struct TWeatherPick {
    std::optional<QJsonObject> nearest;
    // Seconds between now and nearest, meaningful only while nearest is set. It is negative when
    // ApplyWeatherValue seeds it with a current entry from the future.
    qint64 distance = 0;
    std::array<std::optional<QJsonObject>, 4> ahead;
};

// Entries in array order: a nearer one replaces the nearest (equal distances keep the earlier), a
// later one in a slot's window replaces the slot's.
void pickEntries(TWeatherPick& p, const QJsonArray& entries, qint64 now, qint64 window, qint64 step)
{
    for (const QJsonValue& v : entries) {
        const auto t = entryTime(v);
        if (!t)
            continue;
        const qint64 a = std::abs(now - *t);
        // The distance is compared only once a nearest exists. A seeded current entry can lose
        // here: if it is 600 s old, an hourly entry 300 s away replaces it.
        if (a <= window && (!p.nearest || a < p.distance)) {
            p.nearest = v.toObject();
            p.distance = a;
        }
        // At 10:20 slot 1 aims at 13:20 and takes the 13:00 entry, 1200 s off, but not the 14:00
        // one, 2400 s off. At 10:30 both are exactly 1800 s off and fit, so the later in the array
        // stays.
        for (int k = 1; k <= 4; ++k)
            if (std::abs(now + k * step - *t) <= window)
                p.ahead[k - 1] = v.toObject();
    }
}

int clampDecimals(int d)
{
    return std::clamp(d, 0, kWeatherMaxDecimals);
}

// A number with d digits in the locale, without grouping; a value that rounds to zero never
// shows as "-0".
QString number(double v, int d, QLocale l)
{
    // The locale is a by-value copy, so the option does not reach the caller's.
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // With one digit the limit is 0.05, so -0.04 becomes 0 before it is formatted.
    if (v < 0 && std::abs(v) < 0.5 * std::pow(10.0, -d))
        v = 0;
    return l.toString(v, 'f', d);
}

int optionInt(const QString& v, int def)
{
    return SafeStrToInt(v, def);
}

} // namespace

void ReadWeatherRecord(const QJsonObject& entry, TWeatherRec& rec, TWeatherFill mode)
{
    // Cleared in both modes, so the code left afterwards is this entry's own or empty, never one
    // from an earlier entry.
    rec.iconcode.clear();
    const std::optional<qint64> dt = JsonInt(entry, QLatin1String("dt"));
    if (mode == TWeatherFill::Overwrite || rec.ts == 0)
        rec.ts = dt.value_or(0);
    // A plain number gives only the current temperature; an object gives day, minimum and maximum.
    const QJsonValue temp = entry.value(QLatin1String("temp"));
    if (temp.isDouble()) {
        setField(rec.curtemp, JsonNumber(entry, QLatin1String("temp")), mode);
    } else if (temp.isObject()) {
        const QJsonObject t = temp.toObject();
        setField(rec.curtemp, JsonNumber(t, QLatin1String("day")), mode);
        setField(rec.mintemp, JsonNumber(t, QLatin1String("min")), mode);
        setField(rec.maxtemp, JsonNumber(t, QLatin1String("max")), mode);
    }
    setField(rec.windspeed, JsonNumber(entry, QLatin1String("wind_speed")), mode);
    setField(rec.winddegree, JsonNumber(entry, QLatin1String("wind_deg")), mode);
    setField(rec.clouds, JsonNumber(entry, QLatin1String("clouds")), mode);
    if (mode == TWeatherFill::FillUnset) {
        if (WeatherUnset(rec.rainchance)) {
            rec.rainchance = 0;
            // The chance arrives as a fraction: 0.35 is stored as 35. Without "pop" it stays 0,
            // which is shown as a value, unlike the unset -999.
            if (const auto pop = JsonNumber(entry, QLatin1String("pop")))
                rec.rainchance = float(*pop * 100);
        }
        if (WeatherUnset(rec.rainmm)) {
            rec.rainmm = float(
                precipitation(entry, QLatin1String("rain")) + precipitation(entry, QLatin1String("snow")));
        }
    }
    const QJsonValue weather = entry.value(QLatin1String("weather"));
    // Only the first element of the array supplies an icon; with an empty array or a non-object
    // there the code stays empty.
    if (weather.isArray() && !weather.toArray().isEmpty()) {
        const QJsonValue first = weather.toArray().first();
        if (first.isObject())
            rec.iconcode = JsonString(first.toObject(), QLatin1String("icon")).value_or(QString());
    }
}

bool WeatherRecentlyTaken(qint64 lastcurrent, qint64 now)
{
    const qint64 d = now - lastcurrent;
    // 179 s counts as recent, 180 s does not. A lastcurrent of 0 lies so far back on a normal
    // clock that it never does.
    return d >= 0 && d < kWeatherRereadSeconds;
}

bool WeatherStale(qint64 lastcurrent, qint64 now)
{
    // The 0 is excluded first: a panel that has not taken a current record yet shows its unset
    // texts, not the error picture.
    return lastcurrent != 0 && std::abs(now - lastcurrent) > kWeatherStaleSeconds;
}

bool ApplyWeatherValue(TWeatherData& d, const QString& j, qint64 now)
{
    // A different text has to be read at once, so the time that would hold it back is cleared
    // before the check below.
    if (j != d.lastdata)
        d.lastcurrent = 0;
    if (WeatherRecentlyTaken(d.lastcurrent, now))
        return false;
    // Remembered before decoding, so an unreadable text is kept too. As lastcurrent is still 0
    // then, the same text is tried again on the next call.
    d.lastdata = j;
    const std::optional<QJsonObject> root = DecodeBase64JsonObject(j);
    if (!root || !root->value(QLatin1String("data")).isObject())
        return true;
    const QJsonObject data = root->value(QLatin1String("data")).toObject();

    TWeatherPick hours;
    const QJsonValue current = data.value(QLatin1String("current"));
    if (const auto t = entryTime(current)) {
        // Signed: a current entry from the future always qualifies and is never replaced.
        const qint64 dist = now - *t;
        // The limit is strict here and inclusive in pickEntries: a current entry exactly 1800 s
        // old is passed over, while an hourly entry at that distance is accepted.
        if (dist < kHourWindow) {
            hours.nearest = current.toObject();
            hours.distance = dist;
        }
    }
    // Runs after the current entry is seeded, so that an hourly entry has to be strictly nearer to
    // win. A missing array reads as empty and changes nothing.
    pickEntries(hours, data.value(QLatin1String("hourly")).toArray(), now, kHourWindow, kThreeHours);
    if (hours.nearest) {
        ReadWeatherRecord(*hours.nearest, d.currentRec, TWeatherFill::Overwrite);
        // Set only when an entry near now was found. If the same text is read again later without
        // one, the old time stays and the data can age into stale.
        d.lastcurrent = now;
    }
    // A slot without a matching entry keeps the record it had.
    for (int k = 0; k < 4; ++k)
        if (hours.ahead[k])
            ReadWeatherRecord(*hours.ahead[k], d.hours[k], TWeatherFill::Overwrite);

    TWeatherPick days;
    pickEntries(days, data.value(QLatin1String("daily")).toArray(), now, kDayWindow, kDay);
    // Must follow the Overwrite pass above: the daily entry may then supply minimum and maximum,
    // which a plain "temp" number lacks, without replacing the current temperature.
    if (days.nearest)
        ReadWeatherRecord(*days.nearest, d.currentRec, TWeatherFill::FillUnset);
    for (int k = 0; k < 4; ++k)
        if (days.ahead[k])
            ReadWeatherRecord(*days.ahead[k], d.days[k], TWeatherFill::Overwrite);
    return true;
}

TWeatherOptions ParseWeatherOptions(const QString& raw)
{
    TWeatherOptions o;
    // Unknown keys are ignored, and of a repeated key the last item wins. A key that is absent
    // keeps the struct's default, which can differ from the fallback passed here: for "ifc" these
    // are 0 and 1.
    for (const auto& [k, v] : OptionItems(raw)) {
        if (k == QLatin1String("type"))
            o.wtype = optionInt(v, 1);
        else if (k == QLatin1String("ifc"))
            o.iwf = optionInt(v, 1);
        else if (k == QLatin1String("tunits"))
            o.Tunits = optionInt(v, 1);
        else if (k == QLatin1String("wunits"))
            o.Wunits = optionInt(v, 1);
        else if (k == QLatin1String("Tdecimals"))
            o.Tdecimals = optionInt(v, 0);
        else if (k == QLatin1String("Wdecimals"))
            o.Wdecimals = optionInt(v, 0);
        else if (k == QLatin1String("wind"))
            o.showextra = optionInt(v, 1);
        else if (k == QLatin1String("tap"))
            o.tapSwitch1 = optionInt(v, 1) == 1;
        else if (k == QLatin1String("tap2"))
            o.tapSwitch2 = optionInt(v, 1) == 1;
    }
    return o;
}

bool WeatherTap(TWeatherOptions& o)
{
    bool changed = false;
    auto cycle = [&changed](int& v) {
        // 1 becomes 2 and anything else becomes 1. The callers exclude 0, so a tap never adds or
        // removes the forecast row or the extra information.
        v = v == 1 ? 2 : 1;
        changed = true;
    };
    if (o.iwf != 0 && o.tapSwitch1)
        cycle(o.iwf);
    if (o.showextra != 0 && o.tapSwitch2)
        cycle(o.showextra);
    return changed;
}

int WeatherCellRows(const TWeatherOptions& o)
{
    return (o.wtype == 1 ? 1 : 2) + (o.iwf != 0 ? 1 : 0);
}

QString WeatherTemperatureText(double kelvin, const TWeatherOptions& o, const QLocale& l)
{
    if (WeatherUnset(kelvin))
        return QStringLiteral("- ");
    const int d = clampDecimals(o.Tdecimals);
    // 293.15 K is 20 Celsius, and 20 * 9 / 5 + 32 gives 68 Fahrenheit.
    const double c = kelvin - 273.15;
    if (o.Tunits == 1)
        return number(c, d, l) + QChar(0x00B0);
    if (o.Tunits == 2)
        return number(c * 9 / 5 + 32, d, l) + QChar(0x00B0);
    return number(kelvin, d, l);
}

QString WeatherWindSpeedText(double ms, const TWeatherOptions& o, const QLocale& l)
{
    // Catches the unset -999. Otherwise 10 m/s reads as 36 km/h, or as 5 Bft.
    if (ms < -1)
        return QStringLiteral("- ");
    const int d = clampDecimals(o.Wdecimals);
    if (o.Wunits == 1)
        return number(ms * 3.6, d, l) + QStringLiteral(" km/h");
    if (o.Wunits == 2)
        return QString::number(BeaufortForce(float(ms))) + QStringLiteral(" Bft");
    return number(ms, d, l) + QStringLiteral(" m/s");
}

int BeaufortForce(double ms)
{
    // Bounds in the records' 32-bit precision: 20.8 stored as a float is force 9, as written.
    static constexpr float kBelow[]
        = {0.5f, 1.5f, 3.4f, 5.5f, 8.0f, 10.8f, 13.9f, 17.2f, 20.8f, 24.5f, 28.5f, 32.7f};
    const float v = float(ms);
    // The index of the first bound above the speed is the force itself: 10 m/s is below 10.8, at
    // index 5. Anything negative gives 0, and 32.7 or more passes every bound and gives 12.
    for (int i = 0; i < int(std::size(kBelow)); ++i)
        if (v < kBelow[i])
            return i;
    return 12;
}

QString WindDirectionKey(double degrees)
{
    static const char* const kKeys[] = {"WindN", "WindNNO", "WindNO", "WindONO", "WindO", "WindOZO", "WindZO",
        "WindZZO", "WindZ", "WindZZW", "WindZW", "WindWZW", "WindW", "WindWNW", "WindNW", "WindNNW", "WindN"};
    // Each point covers 22.5 degrees centred on its direction: 340 gives 15.6 and so index 15,
    // while 350 gives 16.06 and so 16, north again.
    const double i = std::floor(degrees / 22.5 + 0.5);
    // Written as a negation so that NaN, for which every comparison is false, also ends up as
    // north before the cast to int.
    if (!(i >= 0 && i <= 16))
        return QStringLiteral("WindN");
    return QLatin1String(kKeys[int(i)]);
}

QString WindDirectionText(const TzarvoLanguages& words, double degrees)
{
    if (WeatherUnset(degrees))
        return QStringLiteral("- ");
    return words.text(WindDirectionKey(degrees));
}

QString RainAmountText(double mm, const QLocale& l)
{
    if (WeatherUnset(mm))
        return {};
    return number(mm, 0, l) + QStringLiteral(" mm");
}

QString RainChanceText(double percent, const QLocale& l)
{
    if (WeatherUnset(percent))
        return {};
    return number(percent, 0, l) + QStringLiteral(" %");
}

bool ValidWeatherIconCode(const QString& code)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    return re.match(code).hasMatch();
}

QString WeatherPictureName(const QString& code, bool dark, const std::function<bool(const QString&)>& exists)
{
    // Tested before the code becomes part of a picture name; an empty code fails too, which covers
    // records that never got an icon.
    if (!ValidWeatherIconCode(code))
        return QStringLiteral("WI_nodata");
    const QString name = QStringLiteral("WI_") + code;
    // A missing dark variant falls back to the plain picture.
    if (dark && exists(name + QStringLiteral("_dark")))
        return name + QStringLiteral("_dark");
    return exists(name) ? name : QStringLiteral("WI_nodata");
}

TWeatherColumnTexts WeatherColumnTexts(
    const TWeatherRec* rec, bool hourly, const TWeatherOptions& o, const QLocale& l)
{
    // Covers a null record and the unset time 0, so no date from 1970 is shown.
    if (!rec || rec->ts < 10000)
        return {QString(), QStringLiteral("-")};
    const QDateTime local = QDateTime::fromSecsSinceEpoch(rec->ts).toLocalTime();
    if (hourly) {
        // Hours and minutes: a locale whose short form carries seconds leaves them out.
        static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
        QString format = l.timeFormat(QLocale::ShortFormat);
        // "HH:mm:ss" becomes "HH:mm": the separator goes together with the seconds.
        format.remove(seconds);
        return {WeatherTemperatureText(rec->curtemp, o, l), l.toString(local.time(), format)};
    }
    return {WeatherTemperatureText(rec->mintemp, o, l) + QStringLiteral(" - ")
            + WeatherTemperatureText(rec->maxtemp, o, l),
        l.dayName(local.date().dayOfWeek(), QLocale::LongFormat)};
}

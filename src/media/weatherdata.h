#pragma once
// The weather value: a base-64 JSON document with the current conditions, an hourly and a daily
// forecast, read into nine records (now, in 3, 6, 9 and 12 hours, in 1 to 4 days), and the
// texts the weather panel shows for them. No widgets: the panel (weatherview.h) draws what these
// rules give.
#include <QJsonObject>
#include <QLocale>
#include <QString>

#include <array>
#include <functional>

class TzarvoLanguages;

// One weather record. Numbers below -998 are unset.
struct TWeatherRec {
    static constexpr float kUnset = -999;
    qint64 ts = 0; // unix seconds UTC; 0 = unset
    QString iconcode;
    float curtemp = kUnset; // Kelvin
    float mintemp = kUnset;
    float maxtemp = kUnset;
    float windspeed = kUnset; // m/s
    float winddegree = kUnset;
    float rainchance = kUnset; // percent
    float rainmm = kUnset;
    float clouds = kUnset; // percent, read but not shown
};
inline bool WeatherUnset(double v)
{
    return v < -998;
}

enum class TWeatherFill { Overwrite, FillUnset };
// Fills a record from one entry of the document.
void ReadWeatherRecord(const QJsonObject& entry, TWeatherRec& rec, TWeatherFill mode);

// The nine records and what the panel remembers of the last value it read.
struct TWeatherData {
    TWeatherRec currentRec;
    std::array<TWeatherRec, 4> hours; // in 3, 6, 9, 12 hours
    std::array<TWeatherRec, 4> days; // in 1 to 4 days
    QString lastdata;
    qint64 lastcurrent = 0; // unix time a current record was last taken; 0 never
};

// Seconds a taken current record keeps the same text (and the poll) from being read again.
inline constexpr qint64 kWeatherRereadSeconds = 180;
// Seconds after which the data counts as stale.
inline constexpr qint64 kWeatherStaleSeconds = 3600;

// A current record was taken less than 180 s ago. Signed: after the clock was set back the
// record's time lies ahead of now, and the data is read again rather than held for fresh.
bool WeatherRecentlyTaken(qint64 lastcurrent, qint64 now);
// More than an hour between the last current record and now, in either direction.
bool WeatherStale(qint64 lastcurrent, qint64 now);

// Reads a value text at now (unix seconds). False when the text was ignored without a redraw (the
// same text within 180 s after a current record was taken from it); true otherwise, also when
// the text was no weather document (the records then stay as they were).
bool ApplyWeatherValue(TWeatherData& d, const QString& j, qint64 now);

// The panel's display options, with their defaults.
struct TWeatherOptions {
    int wtype = 1; // 1 compact, any other value large
    int iwf = 0; // forecast row: 0 none, 1 hourly, 2 daily
    int Tunits = 1; // 1 Celsius, 2 Fahrenheit, other Kelvin
    int Wunits = 1; // 1 km/h, 2 Beaufort, other m/s
    int Tdecimals = 0;
    int Wdecimals = 0;
    int showextra = 1; // large view: 0 none, 1 wind, 2 precipitation
    bool tapSwitch1 = true; // a tap switches hourly and daily
    bool tapSwitch2 = true; // a tap switches wind and precipitation
    bool operator==(const TWeatherOptions&) const = default;
};
// The raw option text: items split at ",", each at "="; keys case-sensitive.
TWeatherOptions ParseWeatherOptions(const QString& raw);
// A tap: cycles the forecast row and the extra information where allowed. True when either changed.
bool WeatherTap(TWeatherOptions& o);
// Rows of the list cell: 1 compact or 2 large, plus 1 with a forecast row.
int WeatherCellRows(const TWeatherOptions& o);

// Digits after the decimal mark that an option may ask for.
inline constexpr int kWeatherMaxDecimals = 4;

// Texts; numbers in the locale given.
QString WeatherTemperatureText(double kelvin, const TWeatherOptions& o, const QLocale& l = QLocale());
QString WeatherWindSpeedText(double ms, const TWeatherOptions& o, const QLocale& l = QLocale());
int BeaufortForce(double ms);
// The translated compass point ("WindNNW" ...); "- " when unset.
QString WindDirectionText(const TzarvoLanguages& words, double degrees);
// The translation key of a direction (0 and 16 north; out of range: north).
QString WindDirectionKey(double degrees);
QString RainAmountText(double mm, const QLocale& l = QLocale());
QString RainChanceText(double percent, const QLocale& l = QLocale());

// Only plain icon codes name a picture: letters and digits, at most 8 of them.
bool ValidWeatherIconCode(const QString& code);
// The picture of an icon code: "WI_" + code, its "_dark" variant in a dark scheme when that
// exists, "WI_nodata" for an invalid code or a picture that does not exist.
QString WeatherPictureName(const QString& code, bool dark, const std::function<bool(const QString&)>& exists);

// The two texts of a forecast column: the value and the time (hourly, the local short time) or
// day (daily, the full weekday name of the local date). A record without time: "" and "-".
struct TWeatherColumnTexts {
    QString value;
    QString when;
    bool operator==(const TWeatherColumnTexts&) const = default;
};
TWeatherColumnTexts WeatherColumnTexts(
    const TWeatherRec* rec, bool hourly, const TWeatherOptions& o, const QLocale& l = QLocale());

// Weather: reading the value into the nine records, the texts, the options and taps, the panel's
// model and the list cell's polling.
#include "base/clock.h"
#include "media/weathercell.h"
#include "media/weatherdata.h"
#include "media/weatherview.h"
#include "model/theme.h"
#include "pages/design.h"

#include "support/englishwords.h"
#include "support/fakecontroller.h"
#include "support/testpagekit.h"
#include "webenergytestkit.h"

#include <QJsonArray>
#include <QTest>

#include <gtest/gtest.h>

using webenergytest::base64Json;

namespace {

// All times here are whole seconds, written as offsets from this one, so a limit such as half an
// hour reads directly as +1800 or +1801. The cell tests multiply it by 1000 because their clock
// counts milliseconds.
constexpr qint64 kNow = 1'000'000'000;

// The shape shared by current and hourly entries: "temp" is a plain number in kelvin. The default
// 290 is 16.85 °C, which the cell shows as 17 degrees.
QJsonObject entry(qint64 dt, double temp = 290, const char* icon = "01d")
{
    return QJsonObject {{"dt", dt}, {"temp", temp}, {"weather", QJsonArray {QJsonObject {{"icon", icon}}}}};
}

// In a day entry "temp" is an object instead of a number. The fixed precipitation members give 40
// % chance (0.4 times 100) and 3 mm (rain 1 plus snow 2), figures the tests below rely on.
QJsonObject dayEntry(qint64 dt, double day, double min, double max, const char* icon = "10d")
{
    return QJsonObject {{"dt", dt}, {"temp", QJsonObject {{"day", day}, {"min", min}, {"max", max}}},
        {"pop", 0.4}, {"rain", 1}, {"snow", 2}, {"weather", QJsonArray {QJsonObject {{"icon", icon}}}}};
}

QString doc(std::optional<QJsonObject> current, QJsonArray hourly = {}, QJsonArray daily = {})
{
    QJsonObject data;
    // Without a current entry the member is left out altogether, not written as null, while
    // "hourly" and "daily" are present even when empty.
    if (current)
        data["current"] = *current;
    data["hourly"] = hourly;
    data["daily"] = daily;
    return base64Json(QJsonObject {{"data", data}});
}

TWeatherOptions opts(const char* raw)
{
    return ParseWeatherOptions(QString::fromLatin1(raw));
}

} // namespace

TEST(WeatherSelection, CurrentEntryTakenWithinHalfAnHour)
{
    // The window is 1800 s either side of now. A current entry 2000 s old falls outside it and an
    // hourly entry at +1801 misses it by one second. Inside it the nearer entry wins, so +300
    // beats a current entry at -900; a current entry ahead of now stays even against an hourly
    // entry at exactly now.
    const struct {
        const char* what;
        std::optional<qint64> current;
        QJsonArray hourly;
        qint64 takenTs; // 0: no current record
    } cases[] = {
        {"25 min old current taken", kNow - 1500, {}, kNow - 1500},
        {"33 min old current dropped, nearest hourly taken", kNow - 2000, {entry(kNow + 600)}, kNow + 600},
        {"nothing within half an hour", kNow - 2000, {entry(kNow + 1801)}, 0},
        {"a current entry from the future is never replaced", kNow + 5000, {entry(kNow)}, kNow + 5000},
        {"an older current loses to a nearer hourly", kNow - 900, {entry(kNow + 300)}, kNow + 300},
        {"equal distances keep the earlier hourly", std::nullopt, {entry(kNow - 600), entry(kNow + 600)},
            kNow - 600},
    };
    for (const auto& c : cases) {
        TWeatherData d;
        const std::optional<QJsonObject> cur = c.current ? std::optional(entry(*c.current)) : std::nullopt;
        // True although one of the rows finds no current record: the result says that the value
        // was read, not that it held anything usable.
        EXPECT_TRUE(ApplyWeatherValue(d, doc(cur, c.hourly), kNow)) << c.what;
        EXPECT_EQ(d.currentRec.ts, c.takenTs) << c.what;
        // lastcurrent holds the moment at which a record was taken, not the record's own time, and
        // stays 0 when none was.
        EXPECT_EQ(d.lastcurrent, c.takenTs ? kNow : 0) << c.what;
    }
}

// Slot k of the hours lies (k + 1) times 3 hours ahead and takes entries up to 1800 s away; slot k
// of the days lies k + 1 days ahead and takes entries up to 12 hours away.
TEST(WeatherSelection, ForecastSlotsByWindow)
{
    TWeatherData d;
    // Measured from their slots these are +1800 (the last second that counts), +1801 (one too
    // many), and -100 and +100 around the third slot.
    const QJsonArray hourly {entry(kNow + 10800 + 1800, 280), entry(kNow + 2 * 10800 + 1801, 281),
        entry(kNow + 3 * 10800 - 100, 282), entry(kNow + 3 * 10800 + 100, 283)};
    // The second entry is 43201 s after tomorrow's slot, hence 43199 s before that of the day
    // after. It lands in days[1], where the third entry then overwrites it.
    const QJsonArray daily {dayEntry(kNow - 43200, 290, 280, 295), dayEntry(kNow + 86400 + 43201, 1, 2, 3),
        dayEntry(kNow + 2 * 86400 + 100, 291, 281, 296)};
    ApplyWeatherValue(d, doc(std::nullopt, hourly, daily), kNow);
    EXPECT_FLOAT_EQ(d.hours[0].curtemp, 280); // +3 h + 1800 still counts
    EXPECT_EQ(d.hours[1].ts, 0); // +6 h + 1801 does not
    // Both entries are 100 s from the slot, and here the tie goes to the later one; the choice of
    // the current record settles an equal distance the other way.
    EXPECT_FLOAT_EQ(d.hours[2].curtemp, 283); // a later entry in the window replaces an earlier one
    EXPECT_EQ(d.hours[3].ts, 0);
    // 12 hours before now is today's entry; its min and max fill the current record.
    EXPECT_FLOAT_EQ(d.currentRec.mintemp, 280);
    EXPECT_FLOAT_EQ(d.currentRec.maxtemp, 295);
    EXPECT_EQ(d.days[0].ts, 0); // 12 h and 1 s after tomorrow is not tomorrow
    EXPECT_FLOAT_EQ(d.days[1].maxtemp, 296); // (which is the day after)

    // A fresh record is needed, since the minimum in d is already filled and would hide whether
    // this entry was used. At 43201 s before now it is one second too old to be today's.
    TWeatherData late;
    ApplyWeatherValue(late, doc(std::nullopt, {}, {dayEntry(kNow - 43201, 290, 280, 295)}), kNow);
    EXPECT_TRUE(WeatherUnset(late.currentRec.mintemp));
}

// One record goes through three replies, so each step starts from what the previous one left
// behind. The texts differ, which keeps the 180-second rule for repeated texts out of play.
TEST(WeatherSelection, DayValuesFillOnceCurrentValuesFollowEveryReply)
{
    TWeatherData d;
    ApplyWeatherValue(d, doc(entry(kNow, 290, "02d"), {}, {dayEntry(kNow, 289, 280, 295, "10d")}), kNow);
    EXPECT_FLOAT_EQ(d.currentRec.curtemp, 290); // the current entry's, not the day's
    // The current entry carries no precipitation, so this and the chance come from the day entry.
    EXPECT_FLOAT_EQ(d.currentRec.rainmm, 3); // rain 1 + snow 2
    EXPECT_FLOAT_EQ(d.currentRec.rainchance, 40);
    EXPECT_EQ(d.currentRec.iconcode, "10d"); // the day entry's icon wins

    const qint64 later = kNow + 600;
    // Every figure differs from the first reply's, so each check shows which source won: 300
    // replaces 290, while the new minimum 270 leaves the old 280 in place.
    ApplyWeatherValue(d, doc(entry(later, 300, "02d"), {}, {dayEntry(later, 299, 270, 305, "13d")}), later);
    EXPECT_FLOAT_EQ(d.currentRec.curtemp, 300);
    EXPECT_FLOAT_EQ(d.currentRec.mintemp, 280); // filled by the first reply only
    EXPECT_FLOAT_EQ(d.currentRec.maxtemp, 295);
    EXPECT_EQ(d.currentRec.iconcode, "13d");

    ApplyWeatherValue(d, doc(entry(later + 900, 301, "04n")), later + 900);
    EXPECT_EQ(d.currentRec.iconcode, "04n"); // no day entry: the current entry's icon
}

TEST(WeatherSelection, PrecipitationForms)
{
    const struct {
        QJsonValue rain, snow;
        float mm;
    } cases[] = {
        {1, 2, 3}, {QJsonObject {{"1h", 0.5}}, QJsonObject {{"1h", 1.5}}, 2},
        {QJsonObject {{"3h", 4}}, QJsonValue(), 0}, // no "1h"
        {QStringLiteral("heavy"), 2, 2}, // a text counts as nothing
    };
    for (const auto& c : cases) {
        // A new record for each row: FillUnset keeps what is already there, so a shared one would
        // go on showing the first row's 3 mm.
        TWeatherRec r;
        QJsonObject e {{"dt", kNow}, {"rain", c.rain}};
        // QJsonValue() is null, not undefined, so the "3h" row does write a "snow" member, and
        // that null adds nothing to the sum.
        if (!c.snow.isUndefined())
            e["snow"] = c.snow;
        ReadWeatherRecord(e, r, TWeatherFill::FillUnset);
        EXPECT_FLOAT_EQ(r.rainmm, c.mm);
        // A missing "pop" reads as 0, not as unset, so the chance counts as known.
        EXPECT_FLOAT_EQ(r.rainchance, 0); // no "pop"
    }
}

TEST(WeatherSelection, MembersOfOtherTypesNeverBreakReading)
{
    TWeatherData d;
    // A good reading first, so that the checks below can tell a value that was kept from one that
    // was never set.
    ApplyWeatherValue(d, doc(entry(kNow, 290, "01d")), kNow);
    // The time is the one usable member. It is enough for the entry to be taken as the current
    // record, while the unreadable temperature leaves the earlier 290 standing.
    const QJsonObject odd {
        {"dt", kNow + 100}, {"temp", "warm"}, {"wind_speed", QJsonArray {}}, {"weather", 5}};
    const QJsonObject noTime {{"temp", 250}};
    // The lists are damaged too: an hourly entry without a time, a number and a text among the
    // entries, and a "daily" that is no list.
    const QString bad = base64Json(QJsonObject {{"data",
        QJsonObject {{"current", odd}, {"hourly", QJsonArray {noTime, 7, "x"}}, {"daily", "none"}}}});
    EXPECT_TRUE(ApplyWeatherValue(d, bad, kNow + 200));
    EXPECT_EQ(d.currentRec.ts, kNow + 100);
    EXPECT_FLOAT_EQ(d.currentRec.curtemp, 290); // "warm" is no temperature
    EXPECT_EQ(d.currentRec.iconcode, ""); // a "weather" that is no list gives no icon

    // Each text fails at a different step: the base 64 decoding, a top level that is a list, a
    // missing "data", and a "data" that is no object.
    for (const QString& text : {QStringLiteral("not base 64!"), webenergytest::base64Text("[1,2]"),
             webenergytest::base64Text("{\"nodata\":1}"), webenergytest::base64Text("{\"data\":[]}")}) {
        // Each text gets its own copy, so that damage done by one could not show up under the
        // next.
        TWeatherData e = d;
        EXPECT_TRUE(ApplyWeatherValue(e, text, kNow + 400)); // redrawn with what it held
        EXPECT_EQ(e.currentRec.ts, d.currentRec.ts);
        EXPECT_FLOAT_EQ(e.currentRec.curtemp, d.currentRec.curtemp);
    }
}

TEST(WeatherSelection, SameTextIgnoredFor180SecondsAfterACurrentRecord)
{
    TWeatherData d;
    // Kept in a variable because the rule compares texts: the same value must arrive again
    // unchanged for it to be ignored.
    const QString v = doc(entry(kNow));
    EXPECT_TRUE(ApplyWeatherValue(d, v, kNow));
    EXPECT_FALSE(ApplyWeatherValue(d, v, kNow + 179));
    EXPECT_TRUE(ApplyWeatherValue(d, v, kNow + 180));
    // Another text is read at once.
    EXPECT_TRUE(ApplyWeatherValue(d, doc(entry(kNow + 200)), kNow + 200));
    // This reply came only 20 s after the one at +180, so the wait applies to a repeated text and
    // not to new ones.
    EXPECT_EQ(d.currentRec.ts, kNow + 200);
    // A clock set back leaves the record's time ahead of now: read again, never held for fresh.
    EXPECT_TRUE(ApplyWeatherValue(d, doc(entry(kNow + 200)), kNow - 3600));
    // The arguments are the time of taking and now. Only a difference from 0 up to 179 s counts as
    // recent; a negative one does not.
    EXPECT_FALSE(WeatherRecentlyTaken(kNow, kNow - 10));
    EXPECT_TRUE(WeatherRecentlyTaken(kNow, kNow + 179));
    EXPECT_FALSE(WeatherRecentlyTaken(kNow, kNow + 180));
    // 0 means that no current record was ever taken, and that is not stale: there is no old
    // weather to warn about.
    EXPECT_FALSE(WeatherStale(0, kNow));
    // Exactly one hour is still good. The limit works in both directions, so a clock set back by
    // more than an hour makes the record stale as well.
    EXPECT_FALSE(WeatherStale(kNow, kNow + 3600));
    EXPECT_TRUE(WeatherStale(kNow, kNow + 3601));
    EXPECT_TRUE(WeatherStale(kNow, kNow - 3601));
}

TEST(WeatherTexts, Temperature)
{
    // A fixed locale keeps the decimal sign independent of the machine that runs the test.
    const QLocale c = QLocale::c();
    const struct {
        double kelvin;
        const char* options;
        const char* text;
    } cases[] = {
        {293.15f, "", "20\u00B0"},
        {293.15f, "tunits=2", "68\u00B0"},
        {293.15f, "tunits=3", "293"},
        {293.15f, "Tdecimals=1", "20.0\u00B0"},
        {293.15f, "Tdecimals=99", "20.0000\u00B0"}, // digits clamped
        {293.15f, "Tdecimals=-5", "20\u00B0"},
        {272.95f, "", "0\u00B0"}, // -0.2 rounds to 0, never "-0"
        {263.15f, "", "-10\u00B0"},
        {TWeatherRec::kUnset, "", "- "},
    };
    // The degree sign takes two bytes in the table's narrow strings, so they are read as UTF-8; as
    // Latin-1 they would give one character too many.
    for (const auto& k : cases)
        EXPECT_EQ(WeatherTemperatureText(k.kelvin, opts(k.options), c), QString::fromUtf8(k.text))
            << k.options;
    EXPECT_EQ(WeatherTemperatureText(293.15f, opts("Tdecimals=1"), QLocale(QLocale::German)), "20,0\u00B0");
}

TEST(WeatherTexts, WindAndRain)
{
    const TEnglishWords words;
    const QLocale c = QLocale::c();
    // 10 m/s times 3.6 is 36 km/h; the same speed is force 5 in the next line.
    EXPECT_EQ(WeatherWindSpeedText(10, opts(""), c), "36 km/h");
    EXPECT_EQ(WeatherWindSpeedText(10, opts("wunits=2"), c), "5 Bft");
    EXPECT_EQ(WeatherWindSpeedText(10, opts("wunits=3,Wdecimals=1"), c), "10.0 m/s");
    EXPECT_EQ(WeatherWindSpeedText(-2, opts(""), c), "- ");
    EXPECT_EQ(RainAmountText(3, c), "3 mm");
    EXPECT_EQ(RainChanceText(40, c), "40 %");
    // Unset rain gives an empty text, unlike wind and temperature, which show a dash.
    EXPECT_EQ(RainAmountText(TWeatherRec::kUnset, c), "");
    EXPECT_EQ(RainChanceText(TWeatherRec::kUnset, c), "");

    // A boundary belongs to the higher force: 0.49 is 0 and 0.5 is 1, 17.19 is 7 and 17.2 is 8.
    // From 32.7 upwards the force stays 12.
    const struct {
        float ms;
        int force;
    } bft[] = {{0, 0}, {0.49f, 0}, {0.5f, 1}, {3.4f, 3}, {17.19f, 7}, {17.2f, 8}, {20.8f, 9}, {32.69f, 11},
        {32.7f, 12}, {60, 12}};
    for (const auto& b : bft)
        EXPECT_EQ(BeaufortForce(b.ms), b.force) << b.ms;

    // Sixteen sectors of 22.5 degrees are centred on their directions, so north ends just below
    // 11.25, and 349 is already north again. Values outside the circle are not wrapped: 400 gives
    // north, although 40 would not.
    const struct {
        float degrees;
        const char* key;
    } dirs[] = {{0, "WindN"}, {11.24f, "WindN"}, {11.25f, "WindNNO"}, {90, "WindO"}, {180, "WindZ"},
        {270, "WindW"}, {348, "WindNNW"}, {349, "WindN"}, {360, "WindN"}, {-30, "WindN"}, {400, "WindN"}};
    for (const auto& d : dirs)
        EXPECT_EQ(WindDirectionKey(d.degrees), QLatin1String(d.key)) << d.degrees;
    EXPECT_EQ(WindDirectionText(words, 348), "NNW");
    // An unset direction must show as a dash and not fall into the rule above that turns values
    // off the circle into north.
    EXPECT_EQ(WindDirectionText(words, TWeatherRec::kUnset), "- ");
}

TEST(WeatherOptions, ParsedExactlyWithTheirFallbacks)
{
    TWeatherOptions def;
    EXPECT_EQ(opts(""), def);
    // The unknown word at the end must not disturb the options before it.
    TWeatherOptions o
        = opts("type=2,ifc=2,tunits=2,wunits=3,Tdecimals=1,Wdecimals=2,wind=2,tap=0,tap2=0,junk");
    EXPECT_EQ(o.wtype, 2);
    EXPECT_EQ(o.iwf, 2);
    EXPECT_EQ(o.Tunits, 2);
    EXPECT_EQ(o.Wunits, 3);
    EXPECT_EQ(o.Tdecimals, 1);
    EXPECT_EQ(o.Wdecimals, 2);
    EXPECT_EQ(o.showextra, 2);
    EXPECT_FALSE(o.tapSwitch1);
    EXPECT_FALSE(o.tapSwitch2);
    // Not a number: the table's fallback, which for "ifc" turns the row on.
    o = opts("ifc=x,type=y,tap=no,wind=?");
    // A missing "ifc" leaves the row off (0), so an unreadable one and an absent one give
    // different results.
    EXPECT_EQ(o.iwf, 1);
    EXPECT_EQ(o.wtype, 1);
    EXPECT_TRUE(o.tapSwitch1);
    EXPECT_EQ(o.showextra, 1);
    // Keys are case-sensitive.
    EXPECT_EQ(opts("IFC=1,Type=2").iwf, 0);
}

TEST(WeatherOptions, TapsCycleWhatTheOptionsAllow)
{
    // Type 2 takes two rows and the forecast adds a third. Each tap flips both settings between 1
    // and 2, so from iwf 1 and showextra 2 the first tap gives 2 and 1, and the second brings back
    // the start.
    TWeatherOptions o = opts("type=2,ifc=1,wind=2");
    EXPECT_EQ(WeatherCellRows(o), 3);
    EXPECT_TRUE(WeatherTap(o));
    EXPECT_EQ(o.iwf, 2);
    EXPECT_EQ(o.showextra, 1);
    EXPECT_TRUE(WeatherTap(o));
    EXPECT_EQ(o.iwf, 1);
    EXPECT_EQ(o.showextra, 2);

    // No "wind" is given, so showextra starts at 1 and the tap moves it to 2, while "tap=0" holds
    // the forecast still.
    o = opts("type=2,ifc=1,tap=0");
    WeatherTap(o);
    EXPECT_EQ(o.iwf, 1); // never switches the forecast
    EXPECT_EQ(o.showextra, 2);
    o = opts("type=2,ifc=1,tap2=0");
    WeatherTap(o);
    EXPECT_EQ(o.iwf, 2);
    EXPECT_EQ(o.showextra, 1); // never switches wind and rain
    o = opts("type=2,wind=0");
    // The result tells the caller whether anything changed. A 0 in either setting means off, and a
    // tap does not turn it on.
    EXPECT_FALSE(WeatherTap(o)); // no forecast row, no extra: nothing to switch
    EXPECT_EQ(o.iwf, 0);
    EXPECT_EQ(WeatherCellRows(o), 2);
    o = opts("ifc=5");
    WeatherTap(o);
    EXPECT_EQ(o.iwf, 1); // above 2 becomes 1
    EXPECT_EQ(WeatherCellRows(opts("")), 1);
}

TEST(WeatherPictures, CodesWhitelistedAndDarkVariantsWhereTheyExist)
{
    const QStringList existing {"WI_01d", "WI_02d", "WI_02d_dark", "WI_nodata"};
    // The lookup is passed in, so the naming rule can be tried against a small set of names
    // without any picture files.
    const auto exists = [&](const QString& n) { return existing.contains(n); };
    EXPECT_EQ(WeatherPictureName("01d", false, exists), "WI_01d");
    // There is no dark form of this picture, so the plain one is used even in the dark scheme.
    EXPECT_EQ(WeatherPictureName("01d", true, exists), "WI_01d");
    EXPECT_EQ(WeatherPictureName("02d", true, exists), "WI_02d_dark");
    EXPECT_EQ(WeatherPictureName("02d", false, exists), "WI_02d");
    EXPECT_EQ(WeatherPictureName("77x", false, exists), "WI_nodata");
    // The lookup claims here that every picture exists, so "WI_nodata" can only come from the
    // check of the code itself: empty, with path characters, a dot or a space, or nine characters
    // long.
    for (const char* bad : {"", "../../etc/passwd", "01d/../x", "01d.png", "01d 02d", "123456789"})
        EXPECT_EQ(WeatherPictureName(QString::fromLatin1(bad), false, [](const QString&) { return true; }),
            "WI_nodata")
            << bad;
}

TEST(WeatherPanelModel, StaleCompactLargeAndForecast)
{
    const TEnglishWords words;
    const auto exists = [](const QString& n) { return !n.endsWith(QLatin1String("_dark")); };
    const QLocale c = QLocale::c();
    TWeatherData d;
    // 293.15 K is exactly 20 °C. The others round: 280 is 6.85 and shows as 7, 295 is 21.85 and
    // shows as 22.
    QJsonObject cur = entry(kNow, 293.15, "01d");
    cur["wind_speed"] = 10;
    cur["wind_deg"] = 90;
    // The hourly entry sits exactly on the first 3-hour slot, so only column 0 has data and the
    // next one shows the form without data.
    ApplyWeatherValue(
        d, doc(cur, {entry(kNow + 10800, 280, "02n")}, {dayEntry(kNow, 290, 280, 295, "01d")}), kNow);

    TWeatherViewModel m = WeatherViewModelFor(words, d, opts("type=2,ifc=1"), kNow, false, exists, c);
    EXPECT_EQ(m.mainPicture, "WI_01d");
    EXPECT_EQ(m.currentTemp, "20\u00B0");
    EXPECT_EQ(m.currentTempMin, "7\u00B0");
    EXPECT_EQ(m.currentTempMax, "22\u00B0");
    EXPECT_TRUE(m.showVane);
    EXPECT_DOUBLE_EQ(m.vaneRotation, 90);
    EXPECT_EQ(m.windBft, "5");
    EXPECT_EQ(m.windDirection, "E");
    EXPECT_EQ(m.windSpeed, "36 km/h");
    EXPECT_TRUE(m.showForecast);
    EXPECT_EQ(m.columns[0].picture, "WI_02n");
    EXPECT_EQ(m.columns[0].texts.value, "7\u00B0");
    EXPECT_EQ(m.columns[1].picture, "WI_nodata");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(m.columns[1].texts, (TWeatherColumnTexts {"", "-"}));

    // With "wind=2" the wind fields carry rain instead: the direction holds the amount and the
    // speed the chance. The rotation must return to 0, or the rain picture would be turned by the
    // wind's 90 degrees.
    m = WeatherViewModelFor(words, d, opts("type=2,ifc=2,wind=2"), kNow, false, exists, c);
    EXPECT_FALSE(m.showBft);
    EXPECT_EQ(m.vanePicture, "WI_rain");
    EXPECT_DOUBLE_EQ(m.vaneRotation, 0);
    EXPECT_EQ(m.windDirection, "3 mm");
    EXPECT_EQ(m.windSpeed, "40 %");
    // Type "ifc=2" shows days in the columns, and the only day entry is today's, which goes to the
    // current record.
    EXPECT_EQ(m.columns[0].texts.value, ""); // no day entry for tomorrow

    m = WeatherViewModelFor(words, d, opts(""), kNow, false, exists, c);
    EXPECT_FALSE(m.showMinMax);
    EXPECT_FALSE(m.showVane);
    EXPECT_FALSE(m.showForecast);

    // An hour and more after the last current record: the error picture and no temperatures.
    m = WeatherViewModelFor(words, d, opts("type=2,ifc=1"), kNow + 3601, false, exists, c);
    EXPECT_EQ(m.mainPicture, "WI_error");
    EXPECT_TRUE(m.mainTinted);
    EXPECT_EQ(m.currentTemp, "- ");
    EXPECT_EQ(m.currentTempMax, "- ");
    EXPECT_FALSE(m.showVane);
    // The hourly record is still held, but a stale reading blanks the forecast too.
    EXPECT_EQ(m.columns[0].texts, (TWeatherColumnTexts {"", "-"}));
}

TEST(WeatherPanelLayout, RowsFitThePanel)
{
    // Large view with a forecast row in a classic cell of 3 rows of 60: the panel is 160 high.
    const TWeatherGeometry g = WeatherViewLayout(opts("type=2,ifc=1"), false, 460, 160, 1);
    // Three rows of 60 would need 180, and the panel has 160. The forecast therefore starts at
    // 120, after two full rows, and has at most 40 left.
    EXPECT_DOUBLE_EQ(g.rowHeight, 60);
    EXPECT_DOUBLE_EQ(g.forecastPanel.top(), 120);
    EXPECT_LE(g.forecastPanel.bottom(), 160); // kept inside the panel, not 50 high past it
    EXPECT_LE(g.mainIcon.bottom(), 160);
    for (int k = 0; k < 4; ++k) {
        EXPECT_LE(g.columnIcon[k].width(), 100);
        EXPECT_GE(g.columnIcon[k].left(), g.forecastPanel.left());
        // The small allowance is for rounding in the floating-point sums.
        EXPECT_LE(g.columnWhen[k].bottom(), g.forecastPanel.bottom() + 0.001);
    }
    const TWeatherGeometry compact = WeatherViewLayout(opts(""), true, 440, 60, 1);
    EXPECT_DOUBLE_EQ(compact.mainIcon.width(), 45);
    EXPECT_DOUBLE_EQ(compact.currentTemp.right(), compact.mainIcon.left() - 8);
    EXPECT_TRUE(compact.forecastPanel.isEmpty());
}

namespace {

// The order of the members matters: the page kit takes the controller, and the pictures and the
// host take the kit, so each must exist before the next. They go in reverse order, the host first
// and the clock last.
class WeatherCellTest : public ::testing::Test {
protected:
    TManualClockScope clock {kNow * 1000};
    TFakeController door;
    TTestPageKit pk {door};
    webenergytest::SourcePictures pictures {pk.pictures};
    webenergytest::PageHost host {pk};
};

} // namespace

TEST_F(WeatherCellTest, PollsOnceAfterACurrentRecordUntil180SecondsPassed)
{
    TzarvoPageComponent* node = host.addCell("weatherinfo", "Garden", "5/0/1", "", "", "type=2,ifc=1");
    host.show();
    auto* cell = host.cell<TzarvoWeatherCell>(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->height(), 3 * 60);
    // Emptied so that only the read asked for by the next call is counted, whatever showing the
    // page has requested.
    door.reads.clear();
    const QString v = doc(entry(kNow, 293.15));
    cell->RefreshValues();
    ASSERT_EQ(door.reads.size(), 1);
    EXPECT_EQ(door.reads[0].group, "5/0/1");
    cell->setValue("5/0/1", QString(), v, 0);
    EXPECT_EQ(node->currentSValue(), v);
    EXPECT_EQ(cell->weatherview->model().currentTemp, "20\u00B0");
    // A poll every 3 s asks nothing for 180 s.
    door.reads.clear();
    // 59 steps of 3 s make 177 s, still inside the wait. The step after the loop reaches exactly
    // 180, and the cell asks again.
    for (int i = 0; i < 59; ++i) {
        clock.advance(3000);
        cell->RefreshValues();
    }
    EXPECT_TRUE(door.reads.isEmpty());
    clock.advance(3000);
    cell->RefreshValues();
    EXPECT_EQ(door.reads.size(), 1);
}

TEST_F(WeatherCellTest, CachedWeatherShowsAtCreationAndADamagedValueDoesNotReplaceIt)
{
    TzarvoPageComponent* node = host.addCell("weatherinfo", "Garden", "5/0/1");
    const QString v = doc(entry(kNow, 283.15));
    // Set before the page is shown, so the cell finds the value while it is being made and needs
    // no reply from the controller.
    node->setCurrentSValue(v);
    host.show();
    auto* cell = host.cell<TzarvoWeatherCell>(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->weatherview->model().currentTemp, "10\u00B0");
    cell->processStatusString("5/0/1", "garbage", "T");
    EXPECT_EQ(node->currentSValue(), v);
    // A readable value for a different group: taken by mistake it would show 27 degrees instead of
    // 10.
    cell->processStatusString("5/0/2", doc(entry(kNow, 300)), "T"); // another group
    EXPECT_EQ(cell->weatherview->model().currentTemp, "10\u00B0");
}

TEST_F(WeatherCellTest, TapSwitchesForecastAndExtra)
{
    host.addCell("weatherinfo", "Garden", "5/0/1", "", "", "type=2,ifc=1,wind=2");
    host.show();
    auto* cell = host.cell<TzarvoWeatherCell>(0);
    ASSERT_TRUE(cell);
    TWeatherView* view = cell->weatherview;
    const QPoint centre = view->rect().center();
    QTest::mouseClick(view, Qt::LeftButton, {}, centre);
    EXPECT_EQ(view->options.iwf, 2);
    EXPECT_EQ(view->options.showextra, 1);
    QTest::mouseClick(view, Qt::LeftButton, {}, centre);
    EXPECT_EQ(view->options.iwf, 1);
    EXPECT_EQ(view->options.showextra, 2);
    // At least one user action for each of the two clicks; more are accepted.
    EXPECT_GE(door.userActions, 2);
}

TEST_F(WeatherCellTest, StaleWeatherShowsTheErrorPicture)
{
    host.addCell("weatherinfo", "Garden", "5/0/1", "", "", "type=2");
    host.show();
    auto* cell = host.cell<TzarvoWeatherCell>(0);
    ASSERT_TRUE(cell);
    // The device keeps sending the same value, whose current entry grows old.
    const QString v = doc(entry(kNow, 290));
    cell->setValue("5/0/1", QString(), v, 0);
    // After an hour the repeated text is read again, but its current entry is now more than 1800 s
    // old and is not taken. The last taking thus stays at the start, exactly 3600 s ago, which is
    // not yet stale; the next second makes it so.
    clock.advance(3600'000);
    cell->setValue("5/0/1", QString(), v, 0);
    EXPECT_EQ(cell->weatherview->model().currentTemp, "17\u00B0");
    clock.advance(1000);
    cell->setValue("5/0/1", QString(), v, 0);
    EXPECT_EQ(cell->weatherview->model().mainPicture, "WI_error");
    EXPECT_EQ(cell->weatherview->model().currentTemp, "- ");
}

TEST_F(WeatherCellTest, DarkSchemeUsesDarkVariantsWhereTheyExist)
{
    webenergytest::DesignScope dark(pk.theme, 1, 4);
    // The prefix matches both the plain and the dark name of 01d. A null image means that there is
    // no such picture.
    pk.pictures.named = [](const QString& n) {
        return n.startsWith(QLatin1String("WI_01d")) ? QImage(8, 8, QImage::Format_ARGB32) : QImage();
    };
    host.addCell("weatherinfo", "Garden", "5/0/1", "", "", "type=1");
    host.show();
    auto* cell = host.cell<TzarvoWeatherCell>(0);
    ASSERT_TRUE(cell);
    cell->setValue("5/0/1", QString(), doc(entry(kNow, 290, "01d")), 0);
    EXPECT_EQ(cell->weatherview->model().mainPicture, "WI_01d_dark");
    cell->setValue("5/0/1", QString(), doc(entry(kNow + 1, 290, "02d")), 0);
    // The lookup has no "WI_nodata" either, yet the name is still given: it is the last fallback
    // and is not itself looked up first.
    EXPECT_EQ(cell->weatherview->model().mainPicture, "WI_nodata"); // neither form exists
}

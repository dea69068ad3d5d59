// The plan of a chart, without any chart component: options, series roles and colours, the Y
// ranges and steps, the X unit and ticks.
#include "media/chartplan.h"

#include "base/colors.h"
#include "model/theme.h"
#include "support/testutil.h"

#include <QDateTime>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using testutil::hex;

// A statistic of n points an hour apart from 2024-03-04 00:00, mean running from `from` to `to`,
// min one below and max one above.
TStatisticsData series(int n, double from, double to, int stattype = 30)
{
    TStatisticsData d;
    d.header.valuetype = 2;
    d.header.stattype = stattype;
    const qint64 t0 = QDateTime(QDate(2024, 3, 4), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    for (int i = 0; i < n; ++i) {
        const double m = n > 1 ? from + (to - from) * i / (n - 1) : from;
        d.data.push_back({t0 + 3600LL * i, m, m + 1, m - 1, 10.0 * i});
    }
    std::tie(d.min, d.max) = StatisticsExtremes(d.data);
    return d;
}

TChartPlan plan(const TStatisticsData* first, const QString& options, const TStatisticsData* second = nullptr,
    int design = 0, bool dark = false)
{
    TChartInput in;
    in.first = first;
    in.second = second;
    ApplyChartOptions(in.options, options);
    in.look = ChartLookFor(design, dark ? 4 : 1, in.options.themeDark, in.options.bgStyle, 0);
    in.nowSecs = QDateTime(QDate(2024, 3, 10), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
    in.chartWidth = 600;
    in.locale = QLocale::c();
    return BuildChartPlan(in);
}

} // namespace

TEST(ChartOptions, KeysValuesAndSwitches)
{
    struct Case {
        const char* text;
        std::function<bool(const TChartOptions&)> holds;
    };
    const Case cases[] = {
        {"",
            [](const TChartOptions& o) {
                return o.factor == 1 && o.y1max == -1 && o.y1min == 0 && !o.bar && o.Y2sid == -1;
            }},
        {"theme=Dark", [](const TChartOptions& o) { return !o.themeDark; }},
        {"theme=dark", [](const TChartOptions& o) { return o.themeDark; }},
        {"bar=", [](const TChartOptions& o) { return o.bar; }},
        {"bar=yes,bar=no", [](const TChartOptions& o) { return !o.bar; }},
        {"bar=0", [](const TChartOptions& o) { return o.bar; }},
        {"Factor=3", [](const TChartOptions& o) { return o.factor == 1; }},
        {"factor=0.5,shift=-2", [](const TChartOptions& o) { return o.factor == 0.5 && o.shift == -2; }},
        {"factor=,ymax=", [](const TChartOptions& o) { return o.factor == 1 && o.y1max == -1; }},
        {"factor=2,bar,showMinMax",
            [](const TChartOptions& o) { return o.factor == 2 && !o.bar && !o.showMinMax; }},
        {"ymax=30,ymin=10,forceYas=yes",
            [](const TChartOptions& o) { return o.y1max == 30 && o.y1min == 10 && o.forceYas; }},
        {"xasType=8,bgstyle=3", [](const TChartOptions& o) { return o.xasType == 8 && o.bgStyle == 3; }},
        {"xasType=x", [](const TChartOptions& o) { return o.xasType == 1; }},
        {"2ndSID=90,use2ndYAxes=yes,Y2factor=10,Y2ymax=5,Y2showMinMax=1,Y2forceYas=no",
            [](const TChartOptions& o) {
                return o.Y2sid == 90 && o.use2ndYAxes && o.Y2factor == 10 && o.Y2ymax == 5 && o.Y2showMinMax
                    && !o.Y2forceYas;
            }},
        {"EIW=89,EID=90,EJW=94",
            [](const TChartOptions& o) {
                return o.hastoprow && o.trID1[2] == 89 && o.trID1[1] == 90 && o.trID1[0] == -1
                    && o.trID2[2] == 94;
            }},
        {"EIH=x", [](const TChartOptions& o) { return o.hastoprow && o.trID1[0] == -1; }},
    };
    for (const Case& c : cases) {
        TChartOptions o;
        ApplyChartOptions(o, QString::fromLatin1(c.text));
        EXPECT_TRUE(c.holds(o)) << c.text;
    }
    TChartOptions o;
    ApplyChartOptions(o,
        QStringLiteral("yname=%1,Y2yname=%2")
            .arg(hex("\xc2\xb0"
                     "C"),
                hex("m/s")));
    EXPECT_EQ(o.yName,
        QString::fromUtf8("\xc2\xb0"
                          "C"));
    EXPECT_EQ(o.Y2yName, QStringLiteral("m/s"));
}

TEST(ChartTypes, TimeTypeAndWhatIsPlotted)
{
    EXPECT_EQ(ChartTimeType(10, 5), 1);
    EXPECT_EQ(ChartTimeType(31, 5), 3);
    EXPECT_EQ(ChartTimeType(0, 5), 5);
    EXPECT_EQ(ChartTimeType(82, 1), 8);
    EXPECT_EQ(ChartPlotType(30), 3);
    EXPECT_EQ(ChartPlotType(31), 4);
    EXPECT_EQ(ChartPlotType(32), 5);
    EXPECT_EQ(ChartPlotType(37), 0);
}

TEST(ChartYRange, PreferredRangesStepsAndTheCommonRange)
{
    using R = std::optional<std::pair<double, double>>;
    auto near = [](R a, R b) {
        return a.has_value() == b.has_value()
            && (!a || (std::abs(a->first - b->first) < 1e-9 && std::abs(a->second - b->second) < 1e-9));
    };
    EXPECT_TRUE(near(ChartPreferredRange(std::make_pair(5.0, 5.0), -1, 0), std::make_pair(3.9, 6.1)));
    EXPECT_TRUE(near(ChartPreferredRange(std::make_pair(12.0, 20.0), 30, 10), std::make_pair(9.0, 31.0)));
    EXPECT_TRUE(near(ChartPreferredRange(std::make_pair(12.0, 40.0), 30, 10), std::make_pair(8.5, 41.5)));
    EXPECT_TRUE(near(ChartPreferredRange(std::make_pair(0.0, 20.0), -1, 0), std::make_pair(-1.0, 21.0)));
    EXPECT_TRUE(near(ChartPreferredRange(std::nullopt, 30, 10), std::make_pair(9.0, 31.0)));
    EXPECT_TRUE(near(ChartPreferredRange(std::nullopt, -1, 0), std::nullopt));

    const std::pair<double, std::optional<double>> steps[] = {{8, 5}, {0.05, 0.01}, {0.4, 0.1}, {7.9, 1},
        {80, 50}, {4000, 1000}, {39999, 5000}, {80000, 10000}, {0, {}}, {-3, {}}};
    for (const auto& [span, step] : steps)
        EXPECT_EQ(ChartYStep(span), step) << span;
    // The axis keeps a step that gives it labels; one that gives none or hundreds is replaced.
    EXPECT_EQ(ChartAxisStep(11.6, 20.4, 5.0), 5);
    EXPECT_EQ(ChartAxisStep(1000, 1100, 5000.0), 20);
    EXPECT_EQ(ChartAxisStep(0, 8000, 1.0), 2000);
    EXPECT_EQ(ChartAxisStep(0, 1, std::nullopt), 0.2);
    EXPECT_EQ(ChartAxisStep(3, 3, std::nullopt), 1);

    // Two line series preferring 0 .. 10 with data 2 .. 14: both drawn against 0 .. 14.
    const TRangeSeries line {false, 0.0, 10.0, 2.0, 14.0};
    EXPECT_EQ(CommonYRange({line, line}), std::make_pair(0.0, 14.0));
    // Unset preferred bounds: the data alone.
    EXPECT_EQ(CommonYRange({{false, {}, {}, 2.0, 14.0}}), std::make_pair(2.0, 14.0));
    // Stacked series count through their preferred bounds only.
    EXPECT_EQ(
        CommonYRange({{true, 1.0, 3.0, -50.0, 90.0}, {false, {}, {}, 2.0, 2.5}}), std::make_pair(1.0, 3.0));
    EXPECT_EQ(CommonYRange({}), std::nullopt);
}

TEST(ChartXAxis, UnitByTimeTypeAndWidth)
{
    struct Case {
        int type;
        double width;
        double days;
    };
    const Case cases[] = {
        {2, 600, 2.0 / 15},
        {8, 600, 60},
        {8, 500, 60},
        {8, 451, 60},
        {8, 450, 182},
        {8, 650, 90},
        {8, 1850, 30},
        {8, 300, 365},
        {1, 1250, 0.125},
        {1, 601, 0.25},
        {1, 600, 0.5},
        {1, 300, 1},
        {2, 3001, 1.0 / 60},
        {2, 351, 2.0 / 15},
        {2, 350, 0.25},
        {3, 701, 1},
        {3, 351, 2},
        {3, 350, 3},
        {5, 3001, 1},
        {5, 751, 4},
        {5, 300, 15},
        {0, 600, 0.5},
        {9, 600, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ChartXMajorUnitDays(c.type, c.width), c.days) << c.type << " at " << c.width;
    EXPECT_EQ(ChartXLabelFormat(1), QStringLiteral("ddd h:mm"));
    EXPECT_EQ(ChartXLabelFormat(2), QStringLiteral("h:mm"));
    EXPECT_EQ(ChartXLabelFormat(5), QStringLiteral("d MMM"));
    EXPECT_EQ(ChartXLabelFormat(8), QStringLiteral("MM yyyy"));
}

TEST(ChartXAxis, TicksOnWholeUnitsThatFitTheWidth)
{
    const QLocale c = QLocale::c();
    auto at = [](int y, int m, int d, int h = 0, int min = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC).toMSecsSinceEpoch();
    };
    // Two weeks, day and month type, 600 wide: every second midnight.
    TChartXAxisPlan x = ChartXAxis(at(2024, 3, 1, 7), at(2024, 3, 15, 5), 3, 600, c);
    EXPECT_DOUBLE_EQ(x.stepDays, 2);
    ASSERT_FALSE(x.ticks.empty());
    for (const TChartTick& t : x.ticks) {
        EXPECT_EQ(t.ms % 86400000, 0);
        EXPECT_EQ((t.ms / 86400000) % 2, 0);
        EXPECT_GE(t.ms, x.min);
        EXPECT_LE(t.ms, x.max);
    }
    EXPECT_EQ(x.ticks.front().label, QStringLiteral("2 Mar"));
    // Three days of the time of day at 600: every 3.2 hours would crowd 23 labels; coarser steps
    // keep them apart.
    x = ChartXAxis(at(2024, 3, 1), at(2024, 3, 4), 2, 600, c);
    EXPECT_DOUBLE_EQ(x.unitDays, 2.0 / 15);
    EXPECT_GT(x.stepDays, x.unitDays);
    EXPECT_LE(x.ticks.size(), size_t(600 / (4 * 7.5 + 16)));
    EXPECT_GE(x.ticks.size(), 2u);
    // One day of the time of day keeps the table's 2/15 day (steps counted from 1970, so an even
    // day starts with one).
    x = ChartXAxis(at(2024, 3, 2), at(2024, 3, 2, 23, 59), 2, 600, c);
    EXPECT_DOUBLE_EQ(x.stepDays, 2.0 / 15);
    EXPECT_EQ(x.ticks.size(), 8u);
    EXPECT_EQ(x.ticks[1].label, QStringLiteral("3:12"));
    // Months and years: ticks on the first of a month.
    x = ChartXAxis(at(2023, 1, 15), at(2024, 12, 20), 8, 600, c);
    EXPECT_DOUBLE_EQ(x.unitDays, 60);
    for (const TChartTick& t : x.ticks)
        EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(t.ms, Qt::UTC).date().day(), 1) << t.label.toStdString();
    EXPECT_EQ(x.ticks.front().label, QStringLiteral("04 2023")) << "two months would crowd, three do not";
    EXPECT_DOUBLE_EQ(x.stepDays, 90);
    // The weekday names come from the locale.
    x = ChartXAxis(at(2024, 3, 4), at(2024, 3, 5), 1, 300, QLocale(QLocale::German));
    EXPECT_EQ(x.ticks.front().label, QStringLiteral("Mo. 0:00"));
    // A range without any whole unit in it has no ticks, and a reversed one none either.
    EXPECT_TRUE(ChartXAxis(at(2024, 3, 1, 1), at(2024, 3, 1, 2), 3, 600, c).ticks.empty());
    EXPECT_TRUE(ChartXAxis(at(2024, 3, 2), at(2024, 3, 1), 3, 600, c).ticks.size() <= 1);
}

TEST(ChartXAxis, LabelsStayWholeWithinTheViewAndAreAtLeastTwo)
{
    const QLocale c = QLocale::c();
    auto at = [](int y, int m, int d, int h = 0, int min = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC).toMSecsSinceEpoch();
    };
    // A day by weekday and time: its first and last ticks lie on the plot's ends, where half of
    // each label would stand past the view without room beside the plot.
    TChartLabelRoom room;
    room.plotWidth = 600;
    TChartXAxisPlan x = ChartXAxis(at(2024, 3, 2), at(2024, 3, 3), 1, 600, c, room);
    ASSERT_GE(x.ticks.size(), 2u);
    EXPECT_EQ(x.ticks.front().ms, at(2024, 3, 2));
    EXPECT_EQ(x.ticks.back().ms, at(2024, 3, 3));
    room.leftRoom = 0;
    room.rightRoom = 8;
    x = ChartXAxis(at(2024, 3, 2), at(2024, 3, 3), 1, 600, c, room);
    ASSERT_GE(x.ticks.size(), 2u) << "a finer step than the table's half day keeps two";
    EXPECT_GT(x.ticks.front().ms, at(2024, 3, 2));
    EXPECT_LT(x.ticks.back().ms, at(2024, 3, 3));

    // Wide labels share the axis: each gets its length over the places, less the padding.
    room = {};
    room.plotWidth = 600;
    room.textWidth = [](const QString&) { return 100.0; };
    x = ChartXAxis(at(2024, 3, 1), at(2024, 3, 4), 2, 600, c, room);
    EXPECT_LE(600 / double(x.ticks.size() + 1) - 2 * kChartLabelPadding, 600.0);
    EXPECT_GE(600 / double(x.ticks.size() + 1) - 2 * kChartLabelPadding, 100 + kChartLabelMargin);
    EXPECT_GE(x.ticks.size(), 2u);

    // The table's unit leaves fewer than two ticks: a finer step that fits, its labels distinct.
    x = ChartXAxis(at(2024, 3, 1, 12), at(2024, 3, 4, 12), 5, 600, c);
    EXPECT_DOUBLE_EQ(x.unitDays, 8);
    EXPECT_LT(x.stepDays, x.unitDays);
    EXPECT_GE(x.stepDays, 1) << "\"d MMM\" names no hours";
    ASSERT_GE(x.ticks.size(), 2u);
    for (size_t i = 1; i < x.ticks.size(); ++i)
        EXPECT_NE(x.ticks[i].label, x.ticks[i - 1].label);
    // Two hours by the time of day keep a label every few minutes apart from the next.
    x = ChartXAxis(at(2024, 3, 1, 10, 10), at(2024, 3, 1, 12, 10), 2, 1200, c);
    EXPECT_GE(x.ticks.size(), 2u);
}

TEST(ChartYAxis, LabelsShowTheirStepAndFitTheHeight)
{
    struct Digits {
        double step;
        int decimals;
    };
    const Digits digits[]
        = {{5, 1}, {0.5, 1}, {0.05, 2}, {0.01, 2}, {0.125, 3}, {1000, 1}, {0, 1}, {1e-9, 6}};
    for (const Digits& d : digits)
        EXPECT_EQ(ChartLabelDecimals(d.step), d.decimals) << d.step;
    TChartLabelRoom room;
    room.plotHeight = 320;
    room.labelHeight = 22;
    EXPECT_EQ(ChartYLabelsThatFit(room), 10);
    room.plotHeight = 40;
    EXPECT_EQ(ChartYLabelsThatFit(room), 2);
    // The statistic's step, kept while its labels fit; else the next of 1, 2, 5 that does.
    EXPECT_DOUBLE_EQ(ChartAxisStep(21.27, 21.36, 0.01, 10), 0.01);
    const double coarser = ChartAxisStep(21.27, 21.36, 0.01, 4);
    EXPECT_GT(coarser, 0.01);
    EXPECT_LE(std::floor(21.36 / coarser) - std::ceil(21.27 / coarser) + 1, 4);

    // An hour of almost equal values: labels a hundredth apart read a hundredth apart.
    TStatisticsData narrow = series(5, 21.28, 21.35, 20);
    for (Tfdat& t : narrow.data)
        t.min = t.max = t.mean;
    std::tie(narrow.min, narrow.max) = StatisticsExtremes(narrow.data);
    const TChartPlan p = plan(&narrow, QString());
    EXPECT_DOUBLE_EQ(p.y1.step, 0.01);
    EXPECT_EQ(p.y1.decimals, 2);
    QStringList labels;
    for (double v = std::ceil(p.y1.min / p.y1.step - 1e-9) * p.y1.step; v <= p.y1.max + 1e-9; v += p.y1.step)
        labels << QString::number(v, 'f', p.y1.decimals);
    EXPECT_GE(labels.size(), 4);
    EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size())
        << labels.join(' ').toStdString();
}

TEST(ChartPlan, ThreePointsDrawTwoShowTheLastDay)
{
    const TStatisticsData three = series(3, 10, 12);
    TChartPlan p = plan(&three, QString());
    EXPECT_FALSE(p.empty);
    ASSERT_EQ(p.series.size(), 1u);
    EXPECT_EQ(p.series[0].values, (std::vector<double> {10, 11, 12}));
    EXPECT_EQ(p.series[0].upper.front().x(), double(three.data[0].time) * 1000);

    // Two points, also with a second statistic full of points: every series shows 0 over the
    // last day.
    const TStatisticsData two = series(2, 10, 12);
    const TStatisticsData many = series(100, 1, 5);
    p = plan(&two, QStringLiteral("2ndSID=90,showMinMax=yes"), &many);
    EXPECT_TRUE(p.empty);
    ASSERT_EQ(p.series.size(), 2u);
    const qint64 now = QDateTime(QDate(2024, 3, 10), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    for (const TChartSeriesPlan& s : p.series) {
        ASSERT_EQ(s.upper.size(), 2u);
        EXPECT_EQ(s.upper[0], QPointF(double(now - 86400000), 0));
        EXPECT_EQ(s.upper[1], QPointF(double(now), 0));
        EXPECT_TRUE(s.visible());
    }
    EXPECT_EQ(p.x.min, now - 86400000);
    EXPECT_EQ(p.x.max, now);
    EXPECT_LT(p.y1.min, 0);
    EXPECT_GT(p.y1.max, 0);
    // Nothing at all: the same.
    p = plan(nullptr, QString());
    EXPECT_TRUE(p.empty);
    EXPECT_EQ(p.series.size(), 1u);
}

TEST(ChartPlan, MinMaxBandAsLinesAndAsStackedBars)
{
    const TStatisticsData d = series(4, 10, 13);
    // Lines: invisible base, grey band, blue and red edges, the mean on top.
    TChartPlan p = plan(&d, QStringLiteral("showMinMax=yes"));
    ASSERT_EQ(p.series.size(), 5u);
    EXPECT_EQ(p.nrOfSg1, 5);
    struct Expect {
        TChartSeriesKind kind;
        TAlphaColor fill, stroke;
        double firstValue;
        int stack;
        bool carrier;
    };
    const Expect lines[] = {
        {TChartSeriesKind::StackedArea, 0, 0, 9, 1, false},
        {TChartSeriesKind::StackedArea, kChartBandColor, 0, 2, 1, false},
        {TChartSeriesKind::Line, 0, kChartMinColor, 9, 2, false},
        {TChartSeriesKind::Line, 0, kChartMaxColor, 11, 3, false},
        {TChartSeriesKind::Line, 0, 0xFF000000, 10, 4, true},
    };
    for (int i = 0; i < 5; ++i) {
        const TChartSeriesPlan& s = p.series[size_t(i)];
        EXPECT_EQ(s.role, i);
        EXPECT_EQ(s.kind, lines[i].kind) << i;
        EXPECT_EQ(s.fill, lines[i].fill) << i;
        EXPECT_EQ(s.stroke, lines[i].stroke) << i;
        EXPECT_DOUBLE_EQ(s.values[0], lines[i].firstValue) << i;
        EXPECT_EQ(s.stackGroup, lines[i].stack) << i;
        EXPECT_EQ(s.labelCarrier, lines[i].carrier) << i;
    }
    // The band stacks on its base: it spans min .. max.
    EXPECT_EQ(p.series[1].lower[0].y(), 9);
    EXPECT_EQ(p.series[1].upper[0].y(), 11);

    // Bars: invisible up to the minimum, blue up to the mean, red up to the maximum.
    p = plan(&d, QStringLiteral("showMinMax=yes,bar=yes"));
    ASSERT_EQ(p.series.size(), 3u);
    EXPECT_EQ(p.nrOfSg1, 3);
    const TAlphaColor fills[] = {0, kChartMinColor, kChartMaxColor};
    const double tops[] = {9, 10, 11};
    for (int i = 0; i < 3; ++i) {
        const TChartSeriesPlan& s = p.series[size_t(i)];
        EXPECT_EQ(s.kind, TChartSeriesKind::StackedBar);
        EXPECT_EQ(s.fill, fills[i]);
        EXPECT_EQ(s.stroke, 0u);
        EXPECT_EQ(s.stackGroup, 1);
        EXPECT_EQ(s.labelCarrier, i == 1);
        // A rectangle per point around its time: left bottom, left top, right top, right bottom.
        ASSERT_EQ(s.upper.size(), 16u);
        EXPECT_DOUBLE_EQ(s.upper[1].y(), tops[i]);
        EXPECT_DOUBLE_EQ(s.lower[1].y(), i == 0 ? 0 : tops[i - 1]);
        EXPECT_LT(s.upper[0].x(), double(d.data[0].time) * 1000);
        EXPECT_GT(s.upper[2].x(), double(d.data[0].time) * 1000);
        EXPECT_LT(s.upper[2].x(), s.upper[4].x()) << "bars of neighbouring points do not touch";
    }
    // The invisible base does not pull the axis down to 0.
    EXPECT_GT(p.y1.min, 8);
    // Plain bars start at 0.
    p = plan(&d, QStringLiteral("bar="));
    ASSERT_EQ(p.series.size(), 1u);
    EXPECT_EQ(p.series[0].fill, 0xFF000000u);
    EXPECT_LE(p.y1.min, 0);
    // A band needs the mean type: a total statistic has none.
    const TStatisticsData totals = series(4, 10, 13, 31);
    p = plan(&totals, QStringLiteral("showMinMax=yes,factor=2,shift=1"));
    ASSERT_EQ(p.series.size(), 1u);
    EXPECT_EQ(p.series[0].values, (std::vector<double> {1, 21, 41, 61}));
}

TEST(ChartPlan, YRangesAndSteps)
{
    const TStatisticsData d = series(5, 12, 20);
    // ymax 30, ymin 10 widen the automatic range, a twentieth added.
    TChartPlan p = plan(&d, QStringLiteral("ymax=30,ymin=10"));
    EXPECT_DOUBLE_EQ(p.y1.min, 9);
    EXPECT_DOUBLE_EQ(p.y1.max, 31);
    EXPECT_FALSE(p.y1.forced);
    // With forceYas exactly 10 .. 30.
    p = plan(&d, QStringLiteral("ymax=30,ymin=10,forceYas=yes"));
    EXPECT_DOUBLE_EQ(p.y1.min, 10);
    EXPECT_DOUBLE_EQ(p.y1.max, 30);
    EXPECT_TRUE(p.y1.forced);
    EXPECT_DOUBLE_EQ(p.y1.step, 5); // span 20 / 8 = 2.5 -> 5
    // forceYas without a maximum above the minimum is no range: the automatic one is drawn.
    p = plan(&d, QStringLiteral("forceYas=yes"));
    EXPECT_FALSE(p.y1.forced);
    EXPECT_LT(p.y1.min, p.y1.max);
    EXPECT_LE(p.y1.min, 12);
    EXPECT_GE(p.y1.max, 20);
    // Data 12 .. 20: span 8, step 5.
    TStatisticsData flat = series(5, 12, 20);
    for (Tfdat& t : flat.data)
        t.min = t.max = t.mean;
    std::tie(flat.min, flat.max) = StatisticsExtremes(flat.data);
    p = plan(&flat, QString());
    EXPECT_DOUBLE_EQ(p.y1.step, 5);
    EXPECT_DOUBLE_EQ(p.y1.min, 11.6);
    EXPECT_DOUBLE_EQ(p.y1.max, 20.4);
    // All values 5: 3.9 .. 6.1.
    for (Tfdat& t : flat.data)
        t.min = t.max = t.mean = 5;
    std::tie(flat.min, flat.max) = StatisticsExtremes(flat.data);
    p = plan(&flat, QString());
    EXPECT_NEAR(p.y1.min, 3.9, 1e-9);
    EXPECT_NEAR(p.y1.max, 6.1, 1e-9);
    // A factor of 1000 turns the statistic's step into far too many labels: the axis gets its own.
    p = plan(&d, QStringLiteral("factor=1000"));
    const double labels = std::floor(p.y1.max / p.y1.step) - std::ceil(p.y1.min / p.y1.step) + 1;
    EXPECT_GE(labels, 2);
    EXPECT_LE(labels, 16);
}

TEST(ChartPlan, SecondStatisticOnTheSameOrASecondAxis)
{
    const TStatisticsData a = series(10, 10, 20);
    const TStatisticsData b = series(10, 1000, 2000);
    // Same axis: one range holds both.
    TChartPlan p = plan(&a, QStringLiteral("2ndSID=90,yname=%1").arg(hex("kW")), &b);
    ASSERT_EQ(p.series.size(), 2u);
    EXPECT_FALSE(p.y2.present);
    EXPECT_EQ(p.series[1].statistic, 2);
    EXPECT_EQ(p.series[1].role, 2);
    EXPECT_EQ(p.series[1].stroke, 0xFF006400u);
    EXPECT_EQ(p.series[1].stackGroup, 11);
    EXPECT_LE(p.y1.min, 10);
    EXPECT_GE(p.y1.max, 2000);
    EXPECT_EQ(p.y1.title, QStringLiteral("kW"));
    // Second axis: each statistic against its own range and title.
    p = plan(&a, QStringLiteral("2ndSID=90,use2ndYAxes=yes,Y2yname=%1,Y2showMinMax=yes").arg(hex("W")), &b);
    ASSERT_EQ(p.series.size(), 4u);
    ASSERT_TRUE(p.y2.present);
    EXPECT_EQ(p.y2.title, QStringLiteral("W"));
    EXPECT_LT(p.y1.max, 100);
    EXPECT_GT(p.y2.min, 900);
    // The second statistic's band as lines: min, max and mean lines, no filled band.
    const int roles[] = {2, 3, 4};
    const TAlphaColor strokes[] = {kChartMinColor, kChartMaxColor, 0xFF006400};
    for (int k = 0; k < 3; ++k) {
        const TChartSeriesPlan& s = p.series[size_t(1 + k)];
        EXPECT_TRUE(s.onAxis2);
        EXPECT_EQ(s.role, roles[k]);
        EXPECT_EQ(s.kind, TChartSeriesKind::Line);
        EXPECT_EQ(s.stroke, strokes[k]);
    }
    // Forced on the second axis only.
    p = plan(&a, QStringLiteral("2ndSID=90,use2ndYAxes=yes,Y2forceYas=yes,Y2ymax=3000,Y2ymin=0"), &b);
    EXPECT_DOUBLE_EQ(p.y2.min, 0);
    EXPECT_DOUBLE_EQ(p.y2.max, 3000);
    EXPECT_FALSE(p.y1.forced);
    // Bars of both statistics stack.
    p = plan(&a, QStringLiteral("2ndSID=90,bar=yes"), &b);
    ASSERT_EQ(p.series.size(), 2u);
    EXPECT_EQ(p.series[1].stackGroup, 1);
    EXPECT_DOUBLE_EQ(p.series[1].lower[1].y(), 10);
    EXPECT_DOUBLE_EQ(p.series[1].upper[1].y(), 1010);
}

TEST(ChartPlan, ColoursFollowTheDesignAndTheTheme)
{
    const TStatisticsData a = series(5, 1, 2);
    const TStatisticsData b = series(5, 1, 2);
    const QString two = QStringLiteral("2ndSID=90");
    struct Case {
        int design;
        bool darkScheme;
        const char* options;
        TAlphaColor line1, line2, label;
    };
    const Case cases[] = {
        {0, false, "", 0xFF000000, 0xFF006400, 0xFF000000},
        {0, false, "theme=dark", 0xFFFFFFFF, 0xFF90EE90, 0xFFFFFFFF},
        {1, false, "", DesignDrawnColorFor(1, 1, DesignColor::Chart),
            DesignDrawnColorFor(1, 1, DesignColor::SecondaryText),
            DesignDrawnColorFor(1, 1, DesignColor::Label)},
        {1, true, "theme=dark", DesignDrawnColorFor(1, 4, DesignColor::Chart),
            DesignDrawnColorFor(1, 4, DesignColor::SecondaryText),
            DesignDrawnColorFor(1, 4, DesignColor::Label)},
    };
    for (const Case& c : cases) {
        const QString o = two + QLatin1Char(',') + QLatin1String(c.options);
        const TChartPlan p = plan(&a, o, &b, c.design, c.darkScheme);
        EXPECT_EQ(p.series[0].stroke, c.line1) << c.design << c.options;
        EXPECT_EQ(p.series[1].stroke, c.line2) << c.design << c.options;
        TChartOptions opts;
        ApplyChartOptions(opts, o);
        EXPECT_EQ(ChartLookFor(c.design, c.darkScheme ? 4 : 1, opts.themeDark, 0, 0).label, c.label);
    }
    // Classic background by the background style: none, half, opaque; grids on odd styles.
    EXPECT_EQ(ChartLookFor(0, 1, false, 0, 0).background, 0u);
    EXPECT_EQ(ChartLookFor(0, 1, false, 3, 0).background, 0x80FFFFFFu);
    EXPECT_EQ(ChartLookFor(0, 1, true, 4, 0).background, 0xFF111111u);
    EXPECT_TRUE(ChartLookFor(0, 1, false, 3, 0).xGrid);
    EXPECT_FALSE(ChartLookFor(0, 1, false, 4, 0).yGrid);
    // Design one: the card, horizontal grid lines only, no axis lines.
    const TChartLook d1 = ChartLookFor(1, 5, false, 0, 0);
    EXPECT_EQ(d1.background, DesignColorFor(1, 5, DesignColor::Card));
    EXPECT_TRUE(d1.yGrid);
    EXPECT_FALSE(d1.xGrid);
    EXPECT_EQ(d1.gridColor, kChartGridColor);
    EXPECT_FALSE(d1.axisLines);
    // The classic title takes the cell's colour when it has one.
    EXPECT_EQ(ChartLookFor(0, 1, false, 0, 0xFF123456).title, 0xFF123456u);
    // ... unless it would vanish on the chart's own fill: black on the dark theme's opaque fill.
    EXPECT_EQ(ChartLookFor(0, 1, true, 4, 0xFF000000).title, 0xFFFFFFFFu);
    EXPECT_EQ(ChartLookFor(0, 1, true, 0, 0xFF000000).title, 0xFF000000u);
    EXPECT_EQ(ChartLookFor(0, 1, true, 4, 0xFFFFCC00).title, 0xFFFFCC00u);
    EXPECT_NEAR(ChartContrast(0xFF000000, 0xFFFFFFFF), 21, 1e-9);
}

TEST(ChartLook, LinesStandOutFromAnOpaqueFill)
{
    struct Look {
        int design, scheme;
        bool themeDark;
        int bgStyle;
    };
    std::vector<Look> looks = {{0, 1, false, 4}, {0, 1, true, 4}};
    for (int scheme = 1; scheme <= 6; ++scheme)
        looks.push_back({1, scheme, false, 0});
    for (const Look& k : looks) {
        SCOPED_TRACE(testing::Message() << k.design << "/" << k.scheme << (k.themeDark ? " dark" : ""));
        const TChartLook l = ChartLookFor(k.design, k.scheme, k.themeDark, k.bgStyle, 0);
        ASSERT_EQ(l.background >> 24, 0xFFu);
        for (TAlphaColor line : {l.line1, l.line2, l.minColor, l.maxColor})
            EXPECT_GE(ChartContrast(line, l.background), kControlContrast) << std::hex << line;
    }
    // Blue and red as they are wherever they already stand out, and on no fill of their own.
    EXPECT_EQ(ChartLookFor(1, 1, false, 0, 0).minColor, kChartMinColor);
    EXPECT_EQ(ChartLookFor(0, 1, true, 0, 0).minColor, kChartMinColor);
    EXPECT_NE(ChartLookFor(1, 4, false, 0, 0).minColor, kChartMinColor);
}

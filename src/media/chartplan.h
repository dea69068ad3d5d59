#pragma once
// What a chart shows, worked out without any chart component: the options of a chart, the
// series it draws for one or two statistics (role, kind, colours, stacking, values), the Y axes
// with their ranges and steps, the X axis with its unit, ticks and labels. The chart view hands
// the plan to a thin drawing layer; every rule here is tested on its own.
#include "base/types.h"
#include "media/statistics.h"

#include <QLocale>
#include <QPointF>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// The periods of the period buttons, in their order.
enum class TChartPeriod { Hour, Day, Week, Month, Year };
inline constexpr int kChartPeriods = 5;

struct TChartOptions {
    double factor = 1;
    double shift = 0;
    bool themeDark = false;
    QString yName;
    int xasType = 1;
    bool forceYas = false;
    int bgStyle = 0;
    bool bar = false;
    double y1max = -1;
    double y1min = 0;
    bool showMinMax = false;
    bool use2ndYAxes = false;
    int Y2sid = -1;
    QString Y2yName;
    double Y2ymax = -1;
    double Y2ymin = 0;
    bool Y2showMinMax = false;
    double Y2factor = 1;
    double Y2shift = 0;
    bool Y2forceYas = false;
    // Statistic ids per period (hour .. year) of the first and the second statistic; -1 none.
    std::array<int, kChartPeriods> trID1 {-1, -1, -1, -1, -1};
    std::array<int, kChartPeriods> trID2 {-1, -1, -1, -1, -1};
    bool hastoprow = false;
};
// Applies an option text on top of what o holds: items separated by ",", each split at its
// first "="; items without "=" are skipped; keys compared exactly; the last item of a key wins.
void ApplyChartOptions(TChartOptions& o, const QString& e);

// The time type of a chart: the tens digit of the statistic's type; a type of 0 takes xasType.
int ChartTimeType(int statType, int xasType);
// What is plotted, from the units digit: 0 -> 3 mean (with an optional band), 1 -> 4 and
// 2 -> 5 total, anything else 0 (mean, no band).
int ChartPlotType(int statType);

// The colours and look of a chart in one design.
struct TChartLook {
    bool designOne = false;
    TAlphaColor line1 = 0; // the first statistic's lines and plain bars
    TAlphaColor line2 = 0; // the second statistic's
    TAlphaColor label = 0; // axis labels and titles
    TAlphaColor background = 0; // the chart's fill, alpha included (transparent: none)
    TAlphaColor title = 0;
    bool xGrid = false;
    bool yGrid = false;
    TAlphaColor gridColor = 0;
    bool axisLines = true;
    double labelAngle = 0;
    // The band's minimum and maximum: blue and red, lightened where the chart's fill is dark.
    TAlphaColor minColor = 0xFF0000FF;
    TAlphaColor maxColor = 0xFFFF0000;
};
inline constexpr TAlphaColor kChartMinColor = 0xFF0000FF;
inline constexpr TAlphaColor kChartMaxColor = 0xFFFF0000;
inline constexpr TAlphaColor kChartBandColor = 0x55888888;
inline constexpr TAlphaColor kChartGridColor = 0x80919191;
// The contrast ratio of two colours, 1 to 21 (alpha ignored).
double ChartContrast(TAlphaColor a, TAlphaColor b);
// designType 1: design one by colour scheme; classic: by the dark theme and the background
// style (bit 0 grid lines, the rest the background's opacity). fgColor: the classic title colour,
// unless it is unreadable on the chart's own fill.
TChartLook ChartLookFor(int designType, int scheme, bool themeDark, int bgStyle, TAlphaColor fgColor);

enum class TChartSeriesKind { Line, StackedArea, StackedBar };

struct TChartSeriesPlan {
    int statistic = 1; // 1 or 2
    int role = 0;
    TChartSeriesKind kind = TChartSeriesKind::Line;
    int stackGroup = 0;
    TAlphaColor fill = 0; // 0: none
    TAlphaColor stroke = 0; // 0: none
    bool labelCarrier = false;
    bool onAxis2 = false;
    // The plotted value of each point, before stacking.
    std::vector<double> values;
    // What is drawn, X in milliseconds: a line's points; for stacked kinds the top edge, and
    // the bottom edge in lower (bars are drawn as rectangles on the time axis).
    std::vector<QPointF> upper;
    std::vector<QPointF> lower;
    // Preferred Y bounds; a forced series keeps exactly these.
    std::optional<double> preferredMin;
    std::optional<double> preferredMax;
    bool forced = false;
    bool visible() const { return fill != 0 || stroke != 0; }
};

struct TChartAxisPlan {
    bool present = false;
    double min = 0;
    double max = 1;
    double step = 0.5; // labels and grid lines at multiples of it
    // The statistic's own step, when it has one; the axis may need a coarser one to fit.
    std::optional<double> preferredStep;
    // Digits after the decimal mark: as many as the step needs, so no two labels read alike.
    int decimals = 1;
    QString title;
    bool forced = false;
};

struct TChartTick {
    qint64 ms = 0;
    QString label;
    bool operator==(const TChartTick&) const = default;
};

struct TChartXAxisPlan {
    qint64 min = 0;
    qint64 max = 0;
    double unitDays = 0.5; // the step of the table for the chart's width
    // The step used: coarser when the table's labels would not fit beside each other, finer when
    // the table's would leave fewer than two.
    double stepDays = 0.5;
    QString format;
    std::vector<TChartTick> ticks;
};

// The room the axes' labels have. The chart component gives each label an equal share of its
// axis (the axis's length over the number of places, less a padding on each side) and cuts a
// label longer than that; a label centred near the end of the axis stands out past it.
struct TChartLabelRoom {
    // The area the series are drawn in; 0: the chart's width and a height of 300.
    double plotWidth = 0;
    double plotHeight = 0;
    // What lies beside the plot area within the chart's view, for the halves of the outer labels.
    double leftRoom = 1e9;
    double rightRoom = 1e9;
    // A label's drawn height, and the width of a text in the label font (unset: 7.5 pixels a
    // character).
    double labelHeight = 18;
    std::function<double(const QString&)> textWidth;
    double widthOf(const QString& text) const;
};
inline constexpr double kChartLabelPadding = 4;
// A little more than the text itself, so a label measured to the pixel is never cut.
inline constexpr double kChartLabelMargin = 2;

struct TChartPlan {
    int timetype = 1;
    int stattype = 0;
    int nrOfSg1 = 1;
    bool bars = false;
    // The first statistic has 2 points or fewer: every series shows 0 over the last day.
    bool empty = true;
    std::vector<TChartSeriesPlan> series;
    TChartAxisPlan y1;
    TChartAxisPlan y2; // present only with a series on the second axis
    TChartXAxisPlan x;
};

struct TChartInput {
    const TStatisticsData* first = nullptr;
    const TStatisticsData* second = nullptr; // none: no second statistic
    TChartOptions options;
    TChartLook look;
    // Now as the charts read time: the local wall clock read as if it were UTC, in seconds.
    qint64 nowSecs = 0;
    // The chart's width: the X unit's table reads it.
    double chartWidth = 600;
    TChartLabelRoom room;
    QLocale locale;
};
TChartPlan BuildChartPlan(const TChartInput& in);
// Fits the plan's axes to the room of the input again (steps, digits, X ticks); true when any
// of them changed.
bool FitChartAxes(TChartPlan& p, const TChartInput& in);

// --- the rules the plan is made of ---

// One series as the common Y range sees it.
struct TRangeSeries {
    bool stacked = false;
    std::optional<double> preferredMin;
    std::optional<double> preferredMax;
    std::optional<double> dataMin; // none: no points
    std::optional<double> dataMax;
};
// One range for every series of an axis: the widest of the preferred bounds of all and the
// data range of the series that are not stacked. None when nothing gives a bound.
std::optional<std::pair<double, double>> CommonYRange(const std::vector<TRangeSeries>& series);

// The preferred bounds of a series from its values' range (none: no points) and its axis's
// range options: widened to the options when max > min, spread to v - 1 .. v + 1 when all
// values are equal, then a twentieth of the range added on each side.
std::optional<std::pair<double, double>> ChartPreferredRange(
    std::optional<std::pair<double, double>> values, double maxOption, double minOption);

// The Y step for a span: span / 8 raised to the first of 0.01, 0.05, 0.1, 0.5, 1, 5, 10, 50,
// 100, 500, 1000, 5000 larger than it; 10000 when none is. Nothing for a span of 0 or less.
std::optional<double> ChartYStep(double span);
// A step that gives an axis from min to max between 2 and maxLabels labels (at most 16): the
// preferred one when it does, else 1, 2 or 5 times a power of ten (aiming at 5 labels, fewer
// when they would not fit).
double ChartAxisStep(double min, double max, std::optional<double> preferred, int maxLabels = 16);
// How many labels fit on a Y axis of the room's height, at least 2.
int ChartYLabelsThatFit(const TChartLabelRoom& room);
// Digits after the decimal mark that show every multiple of step apart: at least 1, at most 6.
int ChartLabelDecimals(double step);

// The X axis's major unit in days for a time type and the chart's width in pixels.
double ChartXMajorUnitDays(int timetype, double chartWidth);
// The label format of a time type (QDateTime format text).
QString ChartXLabelFormat(int timetype);
// The X axis: the range, and ticks at whole multiples of the unit (whole days, whole months
// from 28 days on) between min and max; the unit made coarser while the labels would not fit
// beside each other, finer while it leaves fewer than two ticks and finer ones fit; a tick
// whose label would stand out past the chart's view is left out.
TChartXAxisPlan ChartXAxis(qint64 minMs, qint64 maxMs, int timetype, double chartWidth, const QLocale& locale,
    const TChartLabelRoom& room = {});

/*
 * Works out what a chart draws without touching a widget. ApplyChartOptions reads the option text
 * and ChartLookFor picks the colours. BuildChartPlan turns options, colours and statistics into
 * series of points, derives the Y ranges from those series, and ends in FitChartAxes, which
 * chooses label steps and time ticks. The labels depend on the room in the view, so FitChartAxes
 * can run again on a finished plan when the sizes change, leaving series and Y ranges alone.
 * Statistics hold times in seconds, the plan in milliseconds.
 */
#include "media/chartplan.h"

#include "base/colors.h"
#include "base/text.h"
#include "model/theme.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double finiteOr(double v, double def)
{
    return std::isfinite(v) ? v : def;
}

// A switch that is on for any value but "no".
bool onUnlessNo(const QString& v)
{
    return v != QLatin1String("no");
}

constexpr double kDayMs = 86400000.0;

} // namespace

// Changes just the fields whose keys occur in the text and leaves the others as they came in, so
// several option texts can be applied one after another. Keys are compared with letter case, and
// unknown ones are passed over.
void ApplyChartOptions(TChartOptions& o, const QString& e)
{
    static const char* const periodKeys1[kChartPeriods] = {"EIH", "EID", "EIW", "EIM", "EIY"};
    static const char* const periodKeys2[kChartPeriods] = {"EJH", "EJD", "EJW", "EJM", "EJY"};
    for (const QString& item : e.split(QLatin1Char(','))) {
        // The first "=" is the divider, so a value may contain more of them. Items without one are
        // skipped.
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = item.left(eq);
        const QString value = item.mid(eq + 1);
        // A number option given without a value keeps what it had.
        auto number = [&](double& field, double def) {
            if (!value.isEmpty())
                field = finiteOr(ParseFloatDef(value, def), def);
        };
        if (key == QLatin1String("factor"))
            number(o.factor, 0);
        else if (key == QLatin1String("shift"))
            number(o.shift, 0);
        else if (key == QLatin1String("theme"))
            o.themeDark = value == QLatin1String("dark");
        else if (key == QLatin1String("yname"))
            o.yName = HexToUTF8String(value);
        else if (key == QLatin1String("xasType"))
            o.xasType = SafeStrToInt(value, 1);
        else if (key == QLatin1String("forceYas"))
            o.forceYas = onUnlessNo(value);
        else if (key == QLatin1String("bgstyle"))
            o.bgStyle = SafeStrToInt(value, 0);
        else if (key == QLatin1String("bar"))
            o.bar = onUnlessNo(value);
        else if (key == QLatin1String("ymax"))
            number(o.y1max, -1);
        else if (key == QLatin1String("ymin"))
            number(o.y1min, 0);
        else if (key == QLatin1String("showMinMax"))
            o.showMinMax = onUnlessNo(value);
        else if (key == QLatin1String("use2ndYAxes"))
            o.use2ndYAxes = onUnlessNo(value);
        else if (key == QLatin1String("2ndSID"))
            o.Y2sid = SafeStrToInt(value, -1);
        else if (key == QLatin1String("Y2yname"))
            o.Y2yName = HexToUTF8String(value);
        else if (key == QLatin1String("Y2ymax"))
            number(o.Y2ymax, -1);
        else if (key == QLatin1String("Y2ymin"))
            number(o.Y2ymin, 0);
        else if (key == QLatin1String("Y2showMinMax"))
            o.Y2showMinMax = onUnlessNo(value);
        else if (key == QLatin1String("Y2factor"))
            number(o.Y2factor, 1);
        else if (key == QLatin1String("Y2shift"))
            number(o.Y2shift, 0);
        else if (key == QLatin1String("Y2forceYas"))
            o.Y2forceYas = onUnlessNo(value);
        else {
            // A period key also turns on the top row, even when its value is no number and the id
            // becomes -1.
            for (int p = 0; p < kChartPeriods; ++p) {
                if (key == QLatin1String(periodKeys1[p])) {
                    o.trID1[p] = SafeStrToInt(value, -1);
                    o.hastoprow = true;
                } else if (key == QLatin1String(periodKeys2[p])) {
                    o.trID2[p] = SafeStrToInt(value, -1);
                    o.hastoprow = true;
                }
            }
        }
    }
}

int ChartTimeType(int statType, int xasType)
{
    // The statistic's type packs two digits: 32 means time type 3 here and, through its last digit
    // 2, plot type 5 in ChartPlotType. Type 0 carries no time type, so the option supplies it.
    return statType == 0 ? xasType : statType / 10;
}

int ChartPlotType(int statType)
{
    switch (statType % 10) {
    case 0:
        return 3;
    case 1:
        return 4;
    case 2:
        return 5;
    default:
        return 0;
    }
}

// The WCAG contrast ratio, from 1 for equal colours to 21 for black and white, in whichever order
// they are given. Alpha plays no part, so the result is meant for opaque colours.
double ChartContrast(TAlphaColor a, TAlphaColor b)
{
    auto luminance = [](TAlphaColor c) {
        auto channel = [](int v) {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(int((c >> 16) & 0xFF)) + 0.7152 * channel(int((c >> 8) & 0xFF))
            + 0.0722 * channel(int(c & 0xFF));
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

// Lines stand out 3:1 from the chart's fill: pure blue read 1.8:1 on the dark cards and 2.1:1 on
// the classic dark theme's fill. A fill of half strength or none leaves them as they are.
void bandColoursOn(TChartLook& l)
{
    // The page shows through a fill that isn't opaque, and its colour isn't known here, so there
    // is nothing to measure the contrast against.
    if (l.background >> 24 != 0xFF)
        return;
    l.minColor = ShadeToContrast(l.minColor, {l.background}, kControlContrast);
    l.maxColor = ShadeToContrast(l.maxColor, {l.background}, kControlContrast);
}

} // namespace

// Design one takes its colours from the scheme and ignores themeDark, bgStyle and fgColor. The
// classic look is built from those three and ignores the scheme.
TChartLook ChartLookFor(int designType, int scheme, bool themeDark, int bgStyle, TAlphaColor fgColor)
{
    TChartLook l;
    if (designType == 1) {
        l.designOne = true;
        l.line1 = DesignDrawnColorFor(1, scheme, DesignColor::Chart);
        l.line2 = DesignDrawnColorFor(1, scheme, DesignColor::SecondaryText);
        l.label = DesignDrawnColorFor(1, scheme, DesignColor::Label);
        l.background = DesignDrawnColorFor(1, scheme, DesignColor::Card);
        l.title = l.label;
        l.yGrid = true;
        l.gridColor = kChartGridColor;
        l.axisLines = false;
        l.labelAngle = 0;
        bandColoursOn(l);
        return l;
    }
    l.line1 = themeDark ? 0xFFFFFFFF : 0xFF000000;
    l.line2 = themeDark ? 0xFF90EE90 : 0xFF006400;
    l.label = themeDark ? 0xFFFFFFFF : 0xFF000000;
    const TAlphaColor fill = themeDark ? 0xFF111111 : 0xFFFFFFFF;
    // bgStyle holds two settings: the lowest bit turns the grid on, and the rest is the strength
    // of the fill. So 3 is a half-strength fill with a grid (3 / 2 = 1, 3 & 1 = 1), and 4 is a
    // full fill without one.
    const int opacity = bgStyle / 2;
    const TAlphaColor alpha = opacity <= 0 ? 0x00 : opacity == 1 ? 0x80 : 0xFF;
    l.background = alpha == 0 ? 0 : (fill & 0x00FFFFFF) | (alpha << 24);
    // A colour of 0 counts as none given.
    l.title = fgColor != 0 ? fgColor : l.label;
    // On a fill of its own the title must stay readable: a cell colour that vanishes on it (a
    // dark page's black on the dark theme) gives way to the label colour.
    if (alpha >= 0x80 && ChartContrast(l.title, fill) < 4.5)
        l.title = l.label;
    l.xGrid = l.yGrid = (bgStyle & 1) != 0;
    l.gridColor = themeDark ? 0xFF4A4A4A : 0xFFC8C8C8;
    l.axisLines = true;
    l.labelAngle = 45;
    // Comes after the background is settled, because the band colours are measured against it.
    bandColoursOn(l);
    return l;
}

// Finds the smallest range that holds the preferred bounds of the series and, for those that
// aren't stacked, their data too. Gives nothing when no series supplied a lower bound or none
// supplied an upper one.
std::optional<std::pair<double, double>> CommonYRange(const std::vector<TRangeSeries>& series)
{
    std::optional<double> lo, hi;
    auto lower = [&](std::optional<double> v) {
        if (v)
            lo = lo ? std::min(*lo, *v) : *v;
    };
    auto upper = [&](std::optional<double> v) {
        if (v)
            hi = hi ? std::max(*hi, *v) : *v;
    };
    for (const TRangeSeries& s : series) {
        upper(s.preferredMax);
        lower(s.preferredMin);
        if (!s.stacked) {
            upper(s.dataMax);
            lower(s.dataMin);
        }
    }
    if (!lo || !hi)
        return std::nullopt;
    return std::make_pair(*lo, *hi);
}

std::optional<std::pair<double, double>> ChartPreferredRange(
    std::optional<std::pair<double, double>> values, double maxOption, double minOption)
{
    // A maximum of -1 with a minimum of 0 fails this test and so means that no range was asked
    // for. A range that passes can widen the values' range but not narrow it: values 5 to 30 with
    // options 0 to 20 give 0 to 30, before the margin.
    const bool options = maxOption > minOption;
    if (!values && !options)
        return std::nullopt;
    double lo = values ? values->first : minOption;
    double hi = values ? values->second : maxOption;
    if (options) {
        hi = std::max(hi, maxOption);
        lo = std::min(lo, minOption);
    }
    // A flat line would leave the axis without height: 5 and 5 become 4 and 6, and the margin
    // makes that 3.9 to 6.1.
    if (hi == lo) {
        hi += 1;
        lo -= 1;
    }
    const double margin = (hi - lo) / 20;
    return std::make_pair(lo - margin, hi + margin);
}

std::optional<double> ChartYStep(double span)
{
    // Written as a negation so that NaN is turned away as well.
    if (!(span > 0))
        return std::nullopt;
    static const double ladder[] = {0.01, 0.05, 0.1, 0.5, 1, 5, 10, 50, 100, 500, 1000, 5000};
    // Takes the first step above an eighth of the span, which keeps the axis under eight steps: a
    // span of 20 gives 2.5 and so the step 5. From a span of 40000 on the answer stays at 10000,
    // and ChartAxisStep rejects it where that makes too many labels.
    const double v = span / 8;
    for (double s : ladder)
        if (s > v)
            return s;
    return 10000;
}

namespace {

// How many multiples of step lie in min .. max.
double labelCount(double min, double max, double step)
{
    // A billionth of a step as tolerance. In floating point 0.3 / 0.1 comes out just under 3, and
    // without the tolerance the label at 0.3 would not be counted.
    const double eps = step * 1e-9;
    return std::floor((max + eps) / step) - std::ceil((min - eps) / step) + 1;
}

} // namespace

// Keeps the preferred step if it puts at least two and at most maxLabels labels on the axis.
// Otherwise it picks 1, 2 or 5 times a power of ten from the span and coarsens that until the
// labels fit.
double ChartAxisStep(double min, double max, std::optional<double> preferred, int maxLabels)
{
    maxLabels = std::clamp(maxLabels, 2, 16);
    if (preferred && *preferred > 0) {
        const double n = labelCount(min, max, *preferred);
        if (n >= 2 && n <= maxLabels)
            return *preferred;
    }
    const double span = max - min;
    // An empty, reversed or infinite range would break the logarithm below, so it gets a step of
    // 1.
    if (!(span > 0) || !std::isfinite(span))
        return 1;
    // Aim at five labels, fewer where five would not fit; never so coarse that fewer than two
    // remain while two would fit.
    const double raw = span / std::min(5, std::max(1, maxLabels - 1));
    // mag is the power of ten at or just below raw, so one of its multiples in the loop reaches
    // raw. For 0 to 100 with eight labels raw is 100 / 5 = 20 and mag is 10; 1 * 10 is too small,
    // so the step becomes 2 * 10 = 20.
    double mag = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * mag;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * mag >= raw) {
            step = m * mag;
            break;
        }
    }
    // The guard ends the loop after 40 rounds even if the count can't be brought down.
    for (int guard = 0; guard < 40 && labelCount(min, max, step) > maxLabels; ++guard) {
        // The next of 1, 2, 5 times a power of ten.
        mag = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        // m is 1, 2 or 5 apart from rounding errors, and the limits 1.5 and 3.5 lie well between
        // these. A step of 20 goes to 50, and 50 goes to 100.
        const double m = step / mag;
        step = (m < 1.5 ? 2 : m < 3.5 ? 5 : 10) * mag;
    }
    return step;
}

int ChartYLabelsThatFit(const TChartLabelRoom& room)
{
    // A height that isn't positive means the plot area has not been measured, and 300 stands in
    // for it. The result is at least 2, since a single label shows no scale.
    const double height = room.plotHeight > 0 ? room.plotHeight : 300;
    const double each = std::max(1.0, room.labelHeight) + 2 * kChartLabelPadding;
    return std::max(2, int(std::floor(height / each)));
}

int ChartLabelDecimals(double step)
{
    // A step that is unusable still gets one decimal, the fewest this function returns.
    if (!(step > 0) || !std::isfinite(step))
        return 1;
    for (int d = 1; d < 6; ++d) {
        // Looks for the fewest decimals that write the step exactly. 0.25 gives 2.5 with one
        // decimal and 25 with two, so the answer is 2; a step of 5 is whole at once and gets 1.
        // The comparison is relative because the product is rarely exact.
        const double scaled = step * std::pow(10.0, d);
        if (std::round(scaled) >= 1 && std::abs(scaled - std::round(scaled)) < 1e-6 * scaled)
            return d;
    }
    return 6;
}

double TChartLabelRoom::widthOf(const QString& text) const
{
    // Without a measuring function each character counts 7.5, so "12:00" is taken as 37.5 wide.
    return textWidth ? textWidth(text) : text.size() * 7.5;
}

double ChartXMajorUnitDays(int timetype, double chartWidth)
{
    // m is how many places of 50 fit across the chart, and a wider chart gets a finer unit. The
    // units are days, so 1.0 / 60 is 24 minutes. Time type 3 on a width of 600 gives m = 12 and a
    // unit of 2 days.
    const double m = chartWidth / 50;
    switch (timetype) {
    case 1:
        return m > 24 ? 0.125 : m > 12 ? 0.25 : m > 6 ? 0.5 : 1;
    case 2:
        return m > 60 ? 1.0 / 60 : m > 30 ? 1.0 / 30 : m > 15 ? 1.0 / 15 : m > 7 ? 2.0 / 15 : 0.25;
    case 3:
        return m > 14 ? 1 : m > 7 ? 2 : 3;
    case 5:
        return m > 60 ? 1 : m > 30 ? 2 : m > 15 ? 4 : m > 7 ? 8 : 15;
    case 8:
        // Above 9 and up to 12 the unit is 60 days, as the charts have always drawn it.
        return m > 36 ? 30 : m > 18 ? 60 : m > 12 ? 90 : m > 9 ? 60 : m > 6 ? 182 : 365;
    default:
        return 0.5;
    }
}

QString ChartXLabelFormat(int timetype)
{
    switch (timetype) {
    case 1:
        return QStringLiteral("ddd h:mm");
    case 2:
        // Qt reads h as the 24-hour clock when the pattern has no "ap".
        return QStringLiteral("h:mm");
    case 3:
    case 5:
        return QStringLiteral("d MMM");
    case 8:
        return QStringLiteral("MM yyyy");
    default:
        return QStringLiteral("d MMM h:mm");
    }
}

namespace {

// Bounds the loops in tickTimes when a long range meets a fine step.
constexpr int kMaxTicks = 400;

// Puts ticks on round UTC times instead of counting from minMs, so they keep their places when the
// range slides along. Steps under a day are counted in milliseconds, steps under 28 days in whole
// days, and longer ones in calendar months.
std::vector<qint64> tickTimes(qint64 minMs, qint64 maxMs, double stepDays)
{
    std::vector<qint64> out;
    if (maxMs < minMs)
        return out;
    if (stepDays < 1) {
        // At least a minute, which also keeps the divisor below above zero. A step of 0.125 days
        // is three hours, so ticks fall on 0:00, 3:00, 6:00 and so on.
        const qint64 step = std::max<qint64>(60000, qint64(std::llround(stepDays * kDayMs)));
        // Integer division cuts off the remainder, so for times after 1970 this lands at or before
        // minMs, and one more step may be needed to get inside the range.
        qint64 t = (minMs / step) * step;
        if (t < minMs)
            t += step;
        for (; t <= maxMs && int(out.size()) < kMaxTicks; t += step)
            out.push_back(t);
    } else if (stepDays < 28) {
        const qint64 n = std::max<qint64>(1, qint64(std::llround(stepDays)));
        const qint64 day = qint64(kDayMs);
        qint64 d = minMs / day;
        if (d * day < minMs)
            ++d;
        // Days are numbered from 1 January 1970. A step of 2 therefore picks the even day numbers,
        // whichever day the range starts on.
        while (d % n != 0)
            ++d;
        for (; d * day <= maxMs && int(out.size()) < kMaxTicks; d += n)
            out.push_back(d * day);
    } else {
        // 30.4375 is the mean length of a month, 365.25 / 12. Steps of 90, 182 and 365 days come
        // out as 3, 6 and 12 months.
        const int months = std::max(1, int(std::lround(stepDays / 30.4375)));
        QDate first = QDateTime::fromMSecsSinceEpoch(minMs, Qt::UTC).date();
        first = QDate(first.year(), first.month(), 1);
        if (QDateTime(first, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() < minMs)
            first = first.addMonths(1);
        // Aligns the first tick with the calendar: with steps of three months the ticks fall on
        // January, April, July and October.
        while ((first.year() * 12 + first.month() - 1) % months != 0)
            first = first.addMonths(1);
        // addMonths follows the calendar; a fixed number of milliseconds would drift off the first
        // of the month.
        for (QDate d = first; int(out.size()) < kMaxTicks; d = d.addMonths(months)) {
            const qint64 t = QDateTime(d, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
            if (t > maxMs)
                break;
            out.push_back(t);
        }
    }
    return out;
}

} // namespace

// Starts with the usual unit for the time type, then tries coarser steps until the labels fit. If
// fewer than two ticks are left after that, it looks for a finer step that still fits. Where no
// step fits, the coarsest one tried stays.
TChartXAxisPlan ChartXAxis(qint64 minMs, qint64 maxMs, int timetype, double chartWidth, const QLocale& locale,
    const TChartLabelRoom& room)
{
    TChartXAxisPlan x;
    x.min = minMs;
    // A reversed range shrinks to a single moment at minMs.
    x.max = std::max(maxMs, minMs);
    x.unitDays = ChartXMajorUnitDays(timetype, chartWidth);
    x.format = ChartXLabelFormat(timetype);
    const double plotWidth = room.plotWidth > 0 ? room.plotWidth : chartWidth;
    // Steps to fall back on, finest first.
    static const double ladder[] = {1.0 / 60, 1.0 / 30, 1.0 / 15, 2.0 / 15, 0.125, 0.25, 0.5, 1, 2, 3, 4, 7,
        8, 14, 15, 30, 60, 90, 182, 365, 730, 1826, 3652};
    struct Candidate {
        double step = 0;
        std::vector<TChartTick> ticks;
        bool fits = false;
    };
    const double span = double(x.max - x.min);
    auto candidate = [&](double step) {
        Candidate c;
        c.step = step;
        const std::vector<qint64> times = tickTimes(x.min, x.max, step);
        // Far more ticks than any labels could share the axis: not worth naming them.
        if (double(times.size()) > plotWidth / (2 * kChartLabelPadding + kChartLabelMargin))
            return c;
        double widest = 0;
        for (qint64 t : times) {
            const QString label = locale.toString(QDateTime::fromMSecsSinceEpoch(t, Qt::UTC), x.format);
            const double w = room.widthOf(label) + kChartLabelMargin;
            // A label centred on its tick may stand out past the plot area as far as the view
            // leaves room; beyond that it would be cut at the view's edge.
            const double at = span > 0 ? double(t - x.min) / span * plotWidth : 0;
            if (at - w / 2 < -room.leftRoom || at + w / 2 > plotWidth + room.rightRoom)
                continue;
            widest = std::max(widest, w);
            c.ticks.push_back({t, label});
        }
        // Each label gets the axis's length over its places (the start counts as one), less a
        // padding on each side.
        const double share = plotWidth / double(c.ticks.size() + 1) - 2 * kChartLabelPadding;
        // Three labels on a width of 600 have 600 / 4 = 150 each, less the padding. An axis
        // without ticks counts as fitting: coarser steps would not help it, and the search for a
        // finer one below takes over.
        c.fits = c.ticks.empty() || widest <= share;
        return c;
    };
    Candidate chosen = candidate(x.unitDays);
    for (double s : ladder) {
        if (chosen.fits)
            break;
        if (s > chosen.step)
            chosen = candidate(s);
    }
    // Fewer than two ticks tell little: a finer step that fits, the coarsest of them, as long as
    // the format can name it ("d MMM" names no hours) and tells its ticks apart.
    const double finest = x.format.contains(u'h') ? 0 : x.format.contains(u'd') ? 1 : 28;
    // Compares neighbours. With "h:mm", ticks a day apart would all read 0:00 and tell the reader
    // nothing, so such a step is turned down.
    auto distinct = [](const Candidate& c) {
        for (size_t i = 1; i < c.ticks.size(); ++i)
            if (c.ticks[i].label == c.ticks[i - 1].label)
                return false;
        return true;
    };
    if (chosen.fits && chosen.ticks.size() < 2) {
        const double from = chosen.step;
        // Walks from the coarsest step towards the finest and looks at those finer than the step
        // found so far.
        for (auto it = std::rbegin(ladder); it != std::rend(ladder); ++it) {
            if (*it >= from)
                continue;
            if (*it < finest)
                break;
            Candidate c = candidate(*it);
            // A finer step would put still more labels on the same width, so the walk ends at the
            // first one that fails.
            if (!c.fits || !distinct(c))
                break;
            // Read before the move below, which may empty c.ticks. One tick replaces none, but the
            // walk goes on until a step brings two.
            const bool enough = c.ticks.size() >= 2;
            if (c.ticks.size() > chosen.ticks.size())
                chosen = std::move(c);
            if (enough)
                break;
        }
    }
    x.stepDays = chosen.step;
    x.ticks = std::move(chosen.ticks);
    return x;
}

namespace {

// The value a series plots for a point.
double plotted(const Tfdat& p, bool lines, bool band, int role, bool totals, double f, double s)
{
    // The factor is applied before the shift: factor 2, shift 1 and a mean of 10 plot as 21.
    const double main = s + f * (totals ? p.total : p.mean);
    if (!band)
        return main;
    // With a band, roles 0 and 1 are stacked to shade the area from min to max, roles 2 and 3 are
    // the lines along its edges, and role 4 is the mean.
    if (lines) {
        switch (role) {
        case 0:
        case 2:
            return s + f * p.min;
        case 1:
            // A height on top of role 0, so the shift must not be added twice. With min 2, max 8,
            // factor 2 and shift 1 the base is 5 and the height 12; their sum 17 is the shifted
            // maximum, 1 + 2 * 8.
            return f * p.max - f * p.min;
        case 3:
            return s + f * p.max;
        default:
            return main;
        }
    }
    // The bars stack so that their tops lie at min, mean and max: 2, 5 and 8 become layers of 2, 3
    // and 3.
    switch (role) {
    case 0:
        return s + f * p.min;
    case 1:
        return f * p.mean - f * p.min;
    default:
        return f * p.max - f * p.mean;
    }
}

// Gives a series its kind and colours. A colour of 0 means not drawn: role 0 of a band has neither
// fill nor stroke and merely lifts the layer above it to the minimum.
void lookOf(TChartSeriesPlan& sp, bool lines, bool band, TAlphaColor lineColour, const TChartLook& look)
{
    const int r = sp.role;
    if (lines) {
        if (!band) {
            sp.kind = TChartSeriesKind::Line;
            sp.stroke = lineColour;
            return;
        }
        sp.kind = r <= 1 ? TChartSeriesKind::StackedArea : TChartSeriesKind::Line;
        sp.fill = r == 1 ? kChartBandColor : 0;
        sp.stroke = r == 2 ? look.minColor : r == 3 ? look.maxColor : r == 4 ? lineColour : 0;
        return;
    }
    sp.kind = TChartSeriesKind::StackedBar;
    // With a band the min colour fills the bar from the minimum up to the mean, and the max colour
    // goes on from there to the maximum.
    sp.fill = !band ? lineColour : r == 1 ? look.minColor : r == 2 ? look.maxColor : 0;
}

// The settings of one statistic under common names, so that both go through the same loops. f and
// s are its factor and shift, count is the number of series it draws (0 leaves it out), and
// firstIndex is the number of its first series in the whole chart.
struct Group {
    const TStatisticsData* stat = nullptr;
    double f = 1;
    double s = 0;
    bool band = false;
    int count = 0;
    int firstIndex = 0;
    bool onAxis2 = false;
    bool forced = false;
    double maxOption = -1;
    double minOption = 0;
    TAlphaColor lineColour = 0;
    std::optional<std::pair<double, double>> preferred;
};

} // namespace

// Works in a fixed order: the settings of both groups, their series with points, the Y axes, then
// the X axis. The axes read the finished series, so they can't be moved ahead.
TChartPlan BuildChartPlan(const TChartInput& in)
{
    // Takes the place of a missing first statistic. It has no points, so the plan is marked empty
    // and gets a flat line at 0 over the last day.
    static const TStatisticsData none;
    const TChartOptions& o = in.options;
    const TStatisticsData& s1 = in.first ? *in.first : none;
    TChartPlan p;
    // Fewer than three points count as nothing to show. The first statistic decides this for the
    // whole chart.
    const bool hasPoints = s1.data.size() > 2;
    p.empty = !hasPoints;
    p.timetype = ChartTimeType(s1.header.stattype, o.xasType);
    p.stattype = ChartPlotType(s1.header.stattype);
    p.bars = o.bar;
    const bool lines = !o.bar;
    const bool totals = p.stattype == 4 || p.stattype == 5;
    // Plot types 4 and 5 draw totals; a band of min and max needs plot type 3.
    const bool bandable = hasPoints && p.stattype == 3;

    Group g[2];
    g[0].stat = &s1;
    g[0].f = o.factor;
    g[0].s = o.shift;
    g[0].band = bandable && o.showMinMax;
    // A band takes five series as lines (two for the shaded area, then min, max and mean) and
    // three as bars. Without one, a single series is enough.
    g[0].count = g[0].band ? (o.bar ? 3 : 5) : 1;
    g[0].forced = o.forceYas;
    g[0].maxOption = o.y1max;
    g[0].minOption = o.y1min;
    g[0].lineColour = in.look.line1;
    const bool second = in.second && o.Y2sid >= 0;
    g[1].stat = in.second;
    g[1].f = o.Y2factor;
    g[1].s = o.Y2shift;
    g[1].band = second && bandable && o.Y2showMinMax;
    // The second statistic gets no shaded area, so its band is three series for lines and bars
    // alike. A count of 0 keeps the loops below away from g[1].stat, which may be null.
    g[1].count = second ? (g[1].band ? 3 : 1) : 0;
    g[1].firstIndex = g[0].count;
    g[1].onAxis2 = second && o.use2ndYAxes;
    // On a shared axis the second statistic follows the range options of the first, since one axis
    // can have just one range.
    g[1].forced = g[1].onAxis2 ? o.Y2forceYas : o.forceYas;
    g[1].maxOption = g[1].onAxis2 ? o.Y2ymax : o.y1max;
    g[1].minOption = g[1].onAxis2 ? o.Y2ymin : o.y1min;
    g[1].lineColour = in.look.line2;
    p.nrOfSg1 = g[0].count;

    // The X positions: the points' times, or the last day when there is nothing to show.
    const qint64 dayAgo = (in.nowSecs - 86400) * 1000;
    const qint64 now = in.nowSecs * 1000;
    double barWidthMs = 3600000;
    if (hasPoints) {
        // Relies on the points being in order of time. Bars take 0.8 of the mean distance, which
        // leaves a gap between them: 25 hourly points span 24 hours and give bars of 24 / 25 * 0.8
        // = 0.768 hours. Without a usable span the width stays at one hour.
        const double span = double(s1.data.back().time - s1.data.front().time) * 1000;
        if (span > 0)
            barWidthMs = span / double(s1.data.size()) * 0.8;
    }

    // The height reached so far, by stack group and time. Each stacked layer starts where the one
    // before it ended, so the order in which series are built is also the order of the layers.
    QHash<int, QHash<qint64, double>> stacks;
    for (Group& gr : g) {
        if (gr.count == 0)
            continue;
        // The values' range of the group: its plotted values, with the band also min and max.
        std::optional<std::pair<double, double>> values;
        if (hasPoints) {
            for (const Tfdat& pt : gr.stat->data) {
                double lo = gr.s + gr.f * (totals ? pt.total : pt.mean);
                double hi = lo;
                if (gr.band) {
                    // A negative factor makes the scaled minimum the larger value, so both ends
                    // are compared with all the values.
                    lo = std::min({lo, gr.s + gr.f * pt.min, gr.s + gr.f * pt.max});
                    hi = std::max({hi, gr.s + gr.f * pt.min, gr.s + gr.f * pt.max});
                }
                values = values ? std::make_pair(std::min(values->first, lo), std::max(values->second, hi))
                                : std::make_pair(lo, hi);
            }
        }
        // A forced group takes its options as they are, with no margin and no check that they form
        // a range; the axis code below handles that case.
        gr.preferred = gr.forced ? std::make_optional(std::make_pair(gr.minOption, gr.maxOption))
                                 : ChartPreferredRange(values, gr.maxOption, gr.minOption);
        for (int k = 0; k < gr.count; ++k) {
            TChartSeriesPlan sp;
            const int index = gr.firstIndex + k;
            sp.statistic = &gr == &g[0] ? 1 : 2;
            // As lines, the second statistic skips roles 0 and 1, which make up the shaded area.
            // With a band its three series become roles 2, 3 and 4: min, max and mean.
            sp.role = sp.statistic == 2 && lines ? k + 2 : k;
            lookOf(sp, lines, gr.band, gr.lineColour, in.look);
            // The bars of both statistics share stack 1, so at equal times the second stands on
            // the first. Among lines just the two areas of the band are stacked; the others get
            // numbers of their own, and the added 10 sets the second statistic apart.
            if (!lines)
                sp.stackGroup = 1;
            else if (sp.statistic == 1)
                sp.stackGroup = gr.band && sp.role <= 1 ? 1 : index;
            else
                sp.stackGroup = index + 10;
            // One series of each statistic carries the labels. With a band it is the one that
            // shows the mean: the line of role 4, or the bar of role 1, whose top lies there.
            sp.labelCarrier = !gr.band || (lines ? sp.role == 4 : sp.role == 1);
            sp.onAxis2 = gr.onAxis2;
            sp.forced = gr.forced;
            if (gr.preferred) {
                sp.preferredMin = gr.preferred->first;
                sp.preferredMax = gr.preferred->second;
            }
            // Points.
            std::vector<qint64> xs;
            if (hasPoints) {
                xs.reserve(gr.stat->data.size());
                sp.values.reserve(gr.stat->data.size());
                for (const Tfdat& pt : gr.stat->data) {
                    xs.push_back(pt.time * 1000);
                    sp.values.push_back(plotted(pt, lines, gr.band, sp.role, totals, gr.f, gr.s));
                }
            } else {
                xs = {dayAgo, now};
                sp.values = {0, 0};
            }
            const size_t n = xs.size();
            if (sp.kind == TChartSeriesKind::Line) {
                sp.upper.reserve(n);
                for (size_t i = 0; i < n; ++i)
                    sp.upper.emplace_back(double(xs[i]), sp.values[i]);
            } else {
                QHash<qint64, double>& base = stacks[sp.stackGroup];
                const bool bar = sp.kind == TChartSeriesKind::StackedBar;
                const size_t per = bar ? 4 : 1;
                sp.upper.reserve(n * per);
                sp.lower.reserve(n * per);
                double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
                for (size_t i = 0; i < n; ++i) {
                    // A time seen for the first time starts at 0. The reference then stores the
                    // new top for the next layer at that time, so a base of 2 and a value of 3
                    // draw from 2 to 5 and leave 5 behind.
                    double& b = base[xs[i]];
                    const double from = b;
                    const double to = b + sp.values[i];
                    b = to;
                    lo = std::min({lo, from, to});
                    hi = std::max({hi, from, to});
                    const double x = double(xs[i]);
                    if (!bar) {
                        sp.upper.emplace_back(x, to);
                        sp.lower.emplace_back(x, from);
                        continue;
                    }
                    const double l = x - barWidthMs / 2, r = x + barWidthMs / 2;
                    // Four points trace a bar: up the left side, across the top and down the right
                    // side. The lower edge repeats the same x positions at the bar's foot, so the
                    // two lists pair up point by point.
                    sp.upper.insert(sp.upper.end(), {{l, from}, {l, to}, {r, to}, {r, from}});
                    sp.lower.insert(sp.lower.end(), {{l, from}, {l, from}, {r, from}, {r, from}});
                }
                // A stacked series counts through its preferred bounds alone: they cover what it
                // draws (an invisible base takes no part).
                if (hasPoints && !sp.forced && sp.visible() && n > 0) {
                    sp.preferredMin = std::min(sp.preferredMin.value_or(lo), lo);
                    sp.preferredMax = std::max(sp.preferredMax.value_or(hi), hi);
                }
            }
            p.series.push_back(std::move(sp));
        }
    }

    // Y axes.
    auto axis = [&](bool second) {
        TChartAxisPlan a;
        std::vector<TRangeSeries> rs;
        const Group* owner = nullptr;
        // When both statistics share the axis, the first one owns it and supplies the forced range
        // and the span for the step. An axis without an owner is returned as not present.
        for (const Group& gr : g)
            if (gr.count > 0 && gr.onAxis2 == second && !owner)
                owner = &gr;
        if (!owner)
            return a;
        a.present = true;
        a.title = second ? o.Y2yName : o.yName;
        for (const TChartSeriesPlan& sp : p.series) {
            if (sp.onAxis2 != second)
                continue;
            TRangeSeries r;
            r.stacked = sp.kind != TChartSeriesKind::Line;
            r.preferredMin = sp.preferredMin;
            r.preferredMax = sp.preferredMax;
            for (const QPointF& pt : sp.upper) {
                r.dataMin = std::min(r.dataMin.value_or(pt.y()), pt.y());
                r.dataMax = std::max(r.dataMax.value_or(pt.y()), pt.y());
            }
            rs.push_back(r);
        }
        // A fixed range only when it is one: "forceYas" without a maximum above the minimum
        // would turn the axis upside down.
        std::optional<std::pair<double, double>> range;
        if (owner->forced && owner->maxOption > owner->minOption) {
            a.forced = true;
            range = std::make_pair(owner->minOption, owner->maxOption);
        } else {
            if (owner->forced) {
                // Drawn as an automatic range after all: the preferred bounds must be the data's.
                for (TRangeSeries& r : rs)
                    r.preferredMin = r.preferredMax = std::nullopt;
            }
            range = CommonYRange(rs);
        }
        // With no range to go by, the axis runs from 0 to 1.
        a.min = range ? range->first : 0;
        a.max = range ? range->second : 1;
        // Equal limits would leave no height to draw in: 5 and 5 become 4 and 6.
        if (!(a.max > a.min)) {
            a.min -= 1;
            a.max += 1;
        }
        if (hasPoints) {
            // Outside a forced range this is the statistic's own span, without factor or shift.
            // The step is a preference, and ChartAxisStep drops it when it gives too few or too
            // many labels on the final range.
            const double span
                = a.forced ? owner->maxOption - owner->minOption : owner->stat->max - owner->stat->min;
            a.preferredStep = ChartYStep(span);
        }
        return a;
    };
    p.y1 = axis(false);
    p.y2 = axis(true);

    // X axis over every point drawn.
    qint64 xmin = dayAgo, xmax = now;
    // The first point found replaces the default range. Without this flag the last day would be
    // merged in and would stretch a chart of older data up to now.
    bool anyX = false;
    for (const TChartSeriesPlan& sp : p.series) {
        for (const QPointF& pt : sp.upper) {
            const qint64 x = qint64(pt.x());
            xmin = anyX ? std::min(xmin, x) : x;
            xmax = anyX ? std::max(xmax, x) : x;
            anyX = true;
        }
    }
    p.x.min = xmin;
    p.x.max = xmax;
    // Needs the X range set just above and the Y ranges from axis, and fills in the steps and
    // ticks.
    FitChartAxes(p, in);
    return p;
}

// Chooses steps, decimals and X ticks anew for the room given, within the ranges already in the
// plan. The result tells whether any of them changed, so a second call with the same input returns
// false.
bool FitChartAxes(TChartPlan& p, const TChartInput& in)
{
    bool changed = false;
    const int fit = ChartYLabelsThatFit(in.room);
    for (TChartAxisPlan* a : {&p.y1, &p.y2}) {
        if (!a->present)
            continue;
        const double step = ChartAxisStep(a->min, a->max, a->preferredStep, fit);
        const int decimals = ChartLabelDecimals(step);
        changed = changed || step != a->step || decimals != a->decimals;
        a->step = step;
        a->decimals = decimals;
    }
    TChartXAxisPlan x = ChartXAxis(p.x.min, p.x.max, p.timetype, in.chartWidth, in.locale, in.room);
    // The old ticks have to be compared here, before the new plan replaces them.
    changed = changed || x.stepDays != p.x.stepDays || x.ticks != p.x.ticks;
    p.x = std::move(x);
    return changed;
}

#include "media/chartview.h"

#include "base/clock.h"
#include "base/languages.h"
#include "base/localimages.h"
#include "model/theme.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPainterPath>
#include <QValueAxis>
#include <QWheelEvent>

#include <cmath>

namespace {

QColor qcolor(TAlphaColor c)
{
    return QColor::fromRgba(c);
}

QFont sharedFont(const TzarvoTheme& theme, double size)
{
    QFont f = theme.cellFont();
    setDesignFontSize(f, size);
    return f;
}

const char* const kPictures[2][kChartPeriods] = {
    {"cal-hour", "cal-day", "cal-week", "cal-month", "cal-year"},
    {"design01chartp1", "design01chartp2", "design01chartp3", "design01chartp4", "design01chartp5"},
};
const char* const kPeriodKeys[kChartPeriods] = {"Hour", "Day", "Week", "Month", "Year"};

// The chart's own view: a double click toggles the full screen, the wheel scrolls the page.
class TChartCanvas final : public QChartView {
public:
    TChartCanvas(QChart* chart, QWidget* parent, TChartView* owner)
        : QChartView(chart, parent)
        , owner_(owner)
    {
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        e->accept();
        if (owner_)
            owner_->ChartDblClick();
    }
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }

private:
    QPointer<TChartView> owner_;
};

// The panel's content: the chart area's fill, the title, the chart and the period row. It moves
// into the full-screen window and back as one piece.
class TChartContent final : public QWidget {
public:
    TChartContent(QWidget* parent, TChartView* owner)
        : QWidget(parent)
        , owner_(owner)
    {
    }
    TAlphaColor screenFill = 0; // the whole content, in the full-screen window
    TAlphaColor areaFill = 0; // the chart's area
    QRect area;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (screenFill != 0)
            p.fillRect(rect(), qcolor(screenFill));
        if (areaFill != 0)
            p.fillRect(area, qcolor(areaFill));
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        e->accept();
        if (owner_)
            owner_->ChartDblClick();
    }

private:
    QPointer<TChartView> owner_;
};

TChartContent* contentOf(QWidget* w)
{
    return static_cast<TChartContent*>(w);
}

QList<QPointF> toList(const std::vector<QPointF>& v)
{
    return QList<QPointF>(v.begin(), v.end());
}

} // namespace

// --- period buttons ---

TChartPeriodButton::TChartPeriodButton(QWidget* parent, TChartPeriod p, const TzarvoLanguages& words)
    : QAbstractButton(parent)
    , period(p)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(words.text(QString::fromLatin1(kPeriodKeys[int(p)])));
    setToolTip(accessibleName());
}

void TChartPeriodButton::setLook(
    TAlphaColor fill, TAlphaColor border, double radius, const QImage& picture, double padding)
{
    fill_ = fill;
    border_ = border;
    radius_ = radius;
    picture_ = picture;
    padding_ = padding;
    update();
}

void TChartPeriodButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(border_ != 0 ? QPen(qcolor(border_), 1) : QPen(Qt::NoPen));
    p.setBrush(fill_ != 0 ? QBrush(qcolor(fill_)) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(r, radius_, radius_);
    if (!picture_.isNull()) {
        const QRectF area = QRectF(rect()).adjusted(padding_, padding_, -padding_, -padding_);
        const QSizeF s = QSizeF(picture_.size()).scaled(area.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(area.center().x() - s.width() / 2, area.center().y() - s.height() / 2, s.width(),
                        s.height()),
            picture_);
    }
}

TChartRowLayout ChartRowLayout(
    double w, bool designOne, bool fullScreen, double scale, const std::array<bool, kChartPeriods>& periods)
{
    TChartRowLayout l;
    const double pitch = (designOne ? 60 : 50) * scale;
    double x = w - 6 * pitch;
    if (fullScreen)
        x -= 100;
    else if (!designOne)
        x -= 25;
    l.row = QRect(int(std::lround(x)), 20, int(std::lround(6 * pitch)), int(std::lround(50 * scale)));
    const int size = int(std::lround((designOne ? 46 : 40) * scale));
    const int y = designOne ? 0 : int(std::lround(5 * scale));
    int slot = 5;
    for (int p = kChartPeriods - 1; p >= 0; --p) {
        if (!periods[size_t(p)])
            continue;
        l.buttons[size_t(p)] = QRect(int(std::lround(slot * pitch)), y, size, size);
        --slot;
    }
    return l;
}

// --- the view ---

TChartView::TChartView(const TzarvoCellKit& kit, QWidget* parent, int ssid)
    : QWidget(parent)
    , sid(ssid)
    , theme_(kit.theme)
    , registry_(dynamic_cast<TChartStatisticsController*>(kit.statistics))
    , fullScreen_(kit.fullScreen)
    , words_(kit.words)
{
    setProperty("zstyle", QStringLiteral("panelstylenb"));
    content_ = new TChartContent(this, this);
    titleLabel_ = new QLabel(content_);
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titleLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    chart_ = new QChart;
    chart_->legend()->hide();
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->setBackgroundVisible(false);
    chart_->setPlotAreaBackgroundVisible(false);
    chart_->setMargins(QMargins(4, 4, 8, 4));
    chart_->setBackgroundRoundness(0);
    // Numbers as the cells show values: the user's decimal mark, no thousands separator.
    QLocale numbers;
    numbers.setNumberOptions(numbers.numberOptions() | QLocale::OmitGroupSeparator);
    chart_->setLocalizeNumbers(true);
    chart_->setLocale(numbers);
    chart_->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    chart_->legend()->setBackgroundVisible(false);
    chart_->legend()->setAlignment(Qt::AlignTop);
    chartView_ = new TChartCanvas(chart_, content_, this);
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setFrameShape(QFrame::NoFrame);
    chartView_->setStyleSheet(QStringLiteral("background: transparent"));
    chartView_->setBackgroundBrush(Qt::NoBrush);
    chartView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chartView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    x_ = new QCategoryAxis;
    x_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x_->setMinorGridLineVisible(false);
    chart_->addAxis(x_, Qt::AlignBottom);
    y1_ = new QValueAxis;
    y1_->setMinorTickCount(0);
    y1_->setTickType(QValueAxis::TicksDynamic);
    y1_->setTickAnchor(0);
    chart_->addAxis(y1_, Qt::AlignLeft);
    toprow_ = new QWidget(content_);
    for (int p = 0; p < kChartPeriods; ++p) {
        auto* b = new TChartPeriodButton(toprow_, TChartPeriod(p), words_);
        connect(b, &QAbstractButton::clicked, this, [this, p] { onButtonClick(TChartPeriod(p)); });
        buttons_[size_t(p)] = b;
    }
    toprow_->hide();
    connect(chart_, &QChart::plotAreaChanged, this, [this] { refitAxes(); });
    if (TChartStatisticsController* registry = registry_)
        stats = registry->getStatisticsData(sid, this);
    styleChart();
}

TChartView::~TChartView()
{
    // A view freed while shown full screen lets the window go first. Its content is freed where it
    // is: moving it back into a view whose parents may be half destroyed is not safe.
    if (fulls) {
        fulls = false;
        if (IzarvoFullScreen* form = fullScreen_)
            form->leave(this);
        delete content_;
        content_ = nullptr;
    }
    if (TChartStatisticsController* registry = registry_) {
        registry->removeSender(sid, this);
        if (Y2sid >= 0)
            registry->removeSender(Y2sid, this);
    }
}

void TChartView::setExtra(const QString& e)
{
    ApplyChartOptions(options, e);
    Y2sid = options.Y2sid;
    styleChart();
    updateData();
}

void TChartView::styleChart()
{
    const int design = theme_.designType();
    look_ = ChartLookFor(design, theme_.colorScheme(), options.themeDark, options.bgStyle, fgColor);
    plan_.timetype = ChartTimeType(stats ? stats->stattype() : 0, options.xasType);
    auto* c = contentOf(content_);
    if (look_.designOne) {
        QFont f = theme_.newCellFont();
        setDesignFontSize(f, 18 * theme_.scale());
        titleLabel_->setFont(f);
        titleShown_ = fulls ? title : QString();
        c->screenFill = fulls ? DesignColorFor(1, theme_.colorScheme(), DesignColor::Card) : 0;
    } else {
        titleLabel_->setFont(sharedFont(theme_, 18 * theme_.scale()));
        titleShown_ = title;
        c->screenFill = fulls ? (options.themeDark ? 0xFF000000 : 0xFFFFFFFF) : 0;
    }
    // The program's style sheet colours labels: the title's colour goes in a sheet of its own.
    titleLabel_->setStyleSheet(
        QStringLiteral("color: %1; background: transparent").arg(qcolor(look_.title).name(QColor::HexArgb)));
    fitTitle();
    c->areaFill = look_.background;
    styleButtons();
    content_->update();
}

void TChartView::fitTitle()
{
    // A title longer than its room ends in an ellipsis rather than being cut; it stands whole
    // in the tooltip.
    const QString fitted = titleLabel_->fontMetrics().elidedText(
        titleShown_, Qt::ElideRight, std::max(0, titleLabel_->width()));
    titleLabel_->setText(titleShown_.isEmpty() || fitted.isEmpty() ? titleShown_ : fitted);
    titleLabel_->setToolTip(fitted == titleShown_ ? QString() : titleShown_);
}

TChartInput TChartView::input() const
{
    TChartInput in;
    in.first = stats ? &stats->current() : nullptr;
    in.second = Y2sid >= 0 && stats2 ? &stats2->current() : nullptr;
    in.options = options;
    in.options.Y2sid = Y2sid;
    in.look = look_;
    const qint64 wall = Clock().wallMs();
    in.nowSecs = wall / 1000 + QDateTime::fromMSecsSinceEpoch(wall).offsetFromUtc();
    in.chartWidth = std::max(50, chartArea().width());
    in.room = labelRoom();
    in.locale = QLocale();
    return in;
}

TChartLabelRoom TChartView::labelRoom() const
{
    TChartLabelRoom r;
    const QFontMetricsF fm(sharedFont(theme_, 12));
    r.labelHeight = fm.height() + kChartLabelMargin;
    r.textWidth = [fm](const QString& s) { return fm.horizontalAdvance(s); };
    // A label starting left of its axis is not drawn at all; one reaching past the chart's right
    // edge is cut there.
    r.leftRoom = 0;
    const QRectF plot = chart_->plotArea();
    const double width = chart_->size().width();
    if (plot.width() > 1 && plot.height() > 1 && width > 1) {
        r.plotWidth = plot.width();
        r.plotHeight = plot.height();
        r.rightRoom = width - plot.right();
    } else {
        // Before the chart has laid itself out: about what its axes and title take.
        const QRect a = chartArea();
        const bool second = Y2sid >= 0 && options.use2ndYAxes;
        r.rightRoom = second ? 60 : 8;
        r.plotWidth = std::max(50.0, a.width() - 60 - r.rightRoom);
        r.plotHeight = std::max(50.0, a.height() - 110.0);
    }
    return r;
}

void TChartView::refitAxes()
{
    if (drawn_.empty() || refits_ >= 4)
        return;
    ++refits_;
    if (FitChartAxes(plan_, input()))
        applyAxes();
}

void TChartView::updateData()
{
    if (!stats)
        return;
    if (Y2sid >= 0 && !stats2) {
        if (TChartStatisticsController* registry = registry_)
            stats2 = registry->getStatisticsData(Y2sid, this);
    }
    plan_ = BuildChartPlan(input());
    refits_ = 0;
    applyPlan();
    doLayout();
}

void TChartView::newData()
{
    xd = 0;
    updateData();
}

void TChartView::refreshData()
{
    if (stats)
        stats->updateIfRequired();
    if (Y2sid >= 0 && !stats2) {
        if (TChartStatisticsController* registry = registry_)
            stats2 = registry->getStatisticsData(Y2sid, this);
    }
    if (stats2)
        stats2->updateIfRequired();
}

void TChartView::clearSeries()
{
    for (QAbstractSeries* s : drawn_) {
        chart_->removeSeries(s);
        delete s;
    }
    drawn_.clear();
    shape_.clear();
    xd = 0;
}

void TChartView::applyPlan()
{
    std::vector<std::pair<int, TChartSeriesKind>> shape;
    for (int i = 0; i < int(plan_.series.size()); ++i) {
        const TChartSeriesPlan& sp = plan_.series[size_t(i)];
        if (sp.visible())
            shape.emplace_back(i,
                sp.kind == TChartSeriesKind::Line ? TChartSeriesKind::Line : TChartSeriesKind::StackedArea);
    }
    if (shape != shape_)
        clearSeries();
    applyAxes();
    const bool reuse = !drawn_.empty();
    const double width = look_.designOne ? 2 : 1.5;
    for (size_t k = 0; k < shape.size(); ++k) {
        const TChartSeriesPlan& sp = plan_.series[size_t(shape[k].first)];
        QAbstractSeries* s = reuse ? drawn_[k] : nullptr;
        if (sp.kind == TChartSeriesKind::Line) {
            auto* line = s ? static_cast<QLineSeries*>(s) : new QLineSeries;
            line->setPen(QPen(qcolor(sp.stroke), width));
            line->replace(toList(sp.upper));
            s = line;
        } else {
            auto* area = static_cast<QAreaSeries*>(s);
            if (!area) {
                area = new QAreaSeries(new QLineSeries, new QLineSeries);
                area->upperSeries()->setParent(area);
                area->lowerSeries()->setParent(area);
            }
            area->upperSeries()->replace(toList(sp.upper));
            area->lowerSeries()->replace(toList(sp.lower));
            area->setBrush(sp.fill != 0 ? QBrush(qcolor(sp.fill)) : QBrush(Qt::NoBrush));
            area->setPen(sp.stroke != 0 ? QPen(qcolor(sp.stroke), width) : QPen(Qt::NoPen));
            s = area;
        }
        if (!reuse) {
            chart_->addSeries(s);
            s->attachAxis(x_);
            s->attachAxis(sp.onAxis2 && y2_ ? y2_ : y1_);
            drawn_.push_back(s);
        }
    }
    shape_ = shape;
    nameLines();
}

void TChartView::nameLines()
{
    // With two Y axes the legend says which line belongs to which: each mean line is named
    // after its axis's unit.
    const bool twoAxes = plan_.y2.present;
    QLegend* legend = chart_->legend();
    legend->setVisible(twoAxes);
    legend->setLabelColor(qcolor(look_.label));
    legend->setFont(sharedFont(theme_, 12));
    size_t k = 0;
    for (int i = 0; i < int(plan_.series.size()) && k < drawn_.size(); ++i) {
        const TChartSeriesPlan& sp = plan_.series[size_t(i)];
        if (!sp.visible())
            continue;
        QAbstractSeries* s = drawn_[k++];
        const TChartAxisPlan& axis = sp.onAxis2 ? plan_.y2 : plan_.y1;
        s->setName(!axis.title.isEmpty() ? axis.title
                : sp.onAxis2             ? words_.text(QStringLiteral("Right axis"))
                                         : words_.text(QStringLiteral("Left axis")));
        for (QLegendMarker* m : legend->markers(s))
            m->setVisible(twoAxes && sp.labelCarrier);
    }
}

void TChartView::applyAxes()
{
    const QFont labels = sharedFont(theme_, 12);
    const QFont titles = sharedFont(theme_, 16);
    const QColor label = qcolor(look_.label);
    auto style = [&](QAbstractAxis* a) {
        a->setLabelsFont(labels);
        a->setLabelsColor(label);
        a->setTitleFont(titles);
        a->setTitleBrush(label);
        a->setLineVisible(look_.axisLines);
        a->setLinePen(QPen(label, 1));
        a->setGridLinePen(QPen(qcolor(look_.gridColor), 1));
        a->setMinorGridLineVisible(false);
    };
    auto value = [&](QValueAxis* a, const TChartAxisPlan& p, bool grid) {
        style(a);
        a->setLabelFormat(QStringLiteral("%.%1f").arg(p.decimals));
        a->setGridLineVisible(grid);
        a->setTitleText(p.title);
        a->setTitleVisible(!p.title.isEmpty());
        a->setMinorTickCount(0);
        a->setTickAnchor(0);
        a->setTickInterval(p.step);
        a->setRange(p.min, p.max);
    };
    value(y1_, plan_.y1, look_.yGrid);
    if (plan_.y2.present) {
        if (!y2_) {
            // A new axis takes every series drawn so far off: the series attach again below.
            clearSeries();
            y2_ = new QValueAxis;
            y2_->setTickType(QValueAxis::TicksDynamic);
            chart_->addAxis(y2_, Qt::AlignRight);
        }
        value(y2_, plan_.y2, false);
    } else if (y2_) {
        clearSeries();
        chart_->removeAxis(y2_);
        delete y2_;
        y2_ = nullptr;
    }
    style(x_);
    x_->setGridLineVisible(look_.xGrid);
    x_->setLabelsAngle(int(look_.labelAngle));
    x_->setTitleVisible(false);
    applyXAxis();
}

void TChartView::applyXAxis()
{
    const TChartXAxisPlan& p = plan_.x;
    for (const QString& l : x_->categoriesLabels())
        x_->remove(l);
    const qint64 first = p.ticks.empty() ? p.min : std::min(p.min, p.ticks.front().ms);
    x_->setStartValue(double(first - 1));
    QSet<QString> used;
    for (const TChartTick& t : p.ticks) {
        // Labels must differ: the same time of day on two days gets an invisible mark.
        QString label = t.label;
        while (used.contains(label))
            label += QChar(0x200B);
        used.insert(label);
        x_->append(label, double(t.ms));
    }
    x_->setRange(double(p.min), double(std::max(p.max, p.min + 1)));
    xd = p.stepDays;
}

QRect TChartView::chartArea() const
{
    const double s = theme_.scale();
    const bool rowShown = options.hastoprow && (showTopRowInCell || fulls);
    const int top = look_.designOne ? (rowShown ? int(std::lround(70 * s)) : 20) : 20;
    const int bottom = look_.designOne ? 10 : 20;
    const QRect r = content_->rect();
    return QRect(20, top, std::max(0, r.width() - 40), std::max(0, r.height() - top - bottom));
}

std::optional<TChartPeriod> TChartView::currentPeriod() const
{
    for (int p = 0; p < kChartPeriods; ++p)
        if (options.trID1[size_t(p)] >= 0 && options.trID1[size_t(p)] == sid)
            return TChartPeriod(p);
    return std::nullopt;
}

void TChartView::styleButtons()
{
    const double s = theme_.scale();
    const std::optional<TChartPeriod> current = currentPeriod();
    for (TChartPeriodButton* b : buttons_) {
        const bool on = current && *current == b->period;
        const QString name = QString::fromLatin1(kPictures[look_.designOne ? 1 : 0][int(b->period)]);
        if (look_.designOne) {
            b->setLook(on ? theme_.buttonSelectedColor() : theme_.buttonColor(), 0, 5 * s,
                TLocalImages::imageNamedOfColor(
                    name, on ? theme_.buttonSelectedIconColor() : theme_.buttonIconColor()),
                2 * s);
        } else {
            b->setLook(on ? 0xFF00AFED : 0, 0xFF000000, 3 * s, TLocalImages::getResourceImage(name), 2 * s);
        }
        b->setChecked(on);
    }
}

void TChartView::doLayout()
{
    // Without period ids there is no row, whatever the host asked; the host's wish stays, so
    // options that arrive later can still bring the row.
    if (!fulls)
        content_->setGeometry(rect());
    const double s = theme_.scale();
    const QRect area = chartArea();
    auto* c = contentOf(content_);
    c->area = area;
    const int titleH = look_.designOne && !fulls ? 0 : int(std::lround(50 * s));
    const bool rowShown = options.hastoprow && (showTopRowInCell || fulls);
    int titleRight = area.right();
    if (rowShown) {
        std::array<bool, kChartPeriods> periods {};
        for (int p = 0; p < kChartPeriods; ++p)
            periods[size_t(p)] = options.trID1[size_t(p)] >= 0;
        const TChartRowLayout l = ChartRowLayout(content_->width(), look_.designOne, fulls, s, periods);
        toprow_->setGeometry(l.row);
        for (int p = 0; p < kChartPeriods; ++p) {
            TChartPeriodButton* b = buttons_[size_t(p)];
            b->setVisible(!l.buttons[size_t(p)].isEmpty());
            if (!l.buttons[size_t(p)].isEmpty())
                b->setGeometry(l.buttons[size_t(p)]);
        }
        styleButtons();
        toprow_->show();
        toprow_->raise();
        // The title stops short of the first button.
        for (const QRect& b : l.buttons)
            if (!b.isEmpty())
                titleRight = std::min(titleRight, l.row.x() + b.x() - 10);
    } else {
        toprow_->hide();
    }
    titleLabel_->setGeometry(area.x() + 10, area.y(), std::max(0, titleRight - area.x() - 10), titleH);
    fitTitle();
    titleLabel_->setVisible(titleH > 0 && !titleLabel_->text().isEmpty());
    chartView_->setGeometry(area.adjusted(0, titleH, 0, 0));
    // The X step follows the chart's width, the labels the room they have.
    refits_ = 0;
    refitAxes();
    content_->update();
}

void TChartView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    doLayout();
}

void TChartView::onButtonClick(TChartPeriod period)
{
    const int first = options.trID1[size_t(period)];
    if (first < 0)
        return;
    TChartStatisticsController* registry = registry_;
    if (registry) {
        registry->removeSender(sid, this);
        if (Y2sid >= 0)
            registry->removeSender(Y2sid, this);
    }
    sid = first;
    Y2sid = options.trID2[size_t(period)];
    stats = registry ? registry->getStatisticsData(sid, this) : nullptr;
    stats2 = registry && Y2sid >= 0 ? registry->getStatisticsData(Y2sid, this) : nullptr;
    doLayout();
    newData();
    doLayout();
}

void TChartView::ChartDblClick()
{
    IzarvoFullScreen* form = fullScreen_;
    if (!form)
        return;
    if (fulls) {
        leaveFullScreen();
        return;
    }
    fulls = true;
    QPointer<TChartView> self(this);
    QWidget* host = form->enter(
        this,
        [self] {
            if (self)
                self->endFullScreen();
        },
        [self] {
            if (self && self->fulls) {
                if (QWidget* h = self->content_->parentWidget())
                    self->content_->setGeometry(h->rect());
                self->doLayout();
            }
        });
    content_->setParent(host);
    content_->setGeometry(host->rect());
    content_->show();
    styleChart();
    doLayout();
    form->closeButton()->raise();
    TzTimer::singleShot(100, this, [this] { doLayout(); });
}

void TChartView::endFullScreen()
{
    if (fulls)
        leaveFullScreen();
}

void TChartView::leaveFullScreen()
{
    fulls = false;
    content_->setParent(this);
    content_->setGeometry(rect());
    content_->show();
    if (IzarvoFullScreen* form = fullScreen_)
        form->leave(this);
    styleChart();
    doLayout();
    update();
    TzTimer::singleShot(100, this, [this] { doLayout(); });
}

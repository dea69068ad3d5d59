#pragma once
// The panel that draws the statistics of one statistic id (optionally a second one on the same
// or a second Y axis) as lines, a min-max band or stacked bars, with a row of period buttons
// that switch both ids and a double click into the shared full-screen window. The plan
// (chartplan.h) decides what is drawn; this panel hands it to Qt Charts.
#include "base/types.h"
#include "media/chartplan.h"
#include "media/statistics.h"
#include "pages/pagekit.h"

#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <vector>

class QAbstractSeries;
class QCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QValueAxis;

// One period button: a rounded square with its picture.
class TChartPeriodButton : public QAbstractButton {
    Q_OBJECT
public:
    TChartPeriodButton(QWidget* parent, TChartPeriod period, const TzarvoLanguages& words);
    const TChartPeriod period;
    void setLook(TAlphaColor fill, TAlphaColor border, double radius, const QImage& picture, double padding);
    TAlphaColor fill() const { return fill_; }
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TAlphaColor fill_ = 0;
    TAlphaColor border_ = 0;
    double radius_ = 3;
    double padding_ = 2;
    QImage picture_;
};

// Where the period row and its buttons go, in the panel (or the full-screen window) of width w.
struct TChartRowLayout {
    QRect row;
    std::array<QRect, kChartPeriods> buttons {}; // in the row; empty: the period has no button
};
// periods: which periods have a first statistic id. inCell: shown in its cell (not full screen).
TChartRowLayout ChartRowLayout(
    double w, bool designOne, bool fullScreen, double scale, const std::array<bool, kChartPeriods>& periods);

class TChartView : public QWidget, public IzarvoChartReceiver {
    Q_OBJECT
public:
    TChartView(const TzarvoCellKit& kit, QWidget* parent, int ssid);
    ~TChartView() override;

    void setExtra(const QString& e);
    // Title, fill and border by the design and the theme.
    void styleChart();
    // Builds the chart's series from the series' points (reusing what it can).
    void updateData();
    // Told by the series after a reply.
    void newData() override;
    // The host's poll: the series' fetch rule, and the second series on its first use.
    void refreshData();
    // Places the period row and the chart and picks the X axis's step.
    void doLayout();
    // Double click: into the full-screen window and back.
    void ChartDblClick();
    void endFullScreen();
    void onButtonClick(TChartPeriod period);

    int sid = 0;
    QPointer<TChartStatistics> stats;
    int Y2sid = -1;
    QPointer<TChartStatistics> stats2;
    TChartOptions options;
    QString title;
    TAlphaColor fgColor = 0;
    // False for photo-page icons; without period ids no row shows either way.
    bool showTopRowInCell = true;
    bool fulls = false;
    // The X step last applied (days; 0 none).
    double xd = 0;

    const TChartPlan& plan() const { return plan_; }
    const TChartLook& look() const { return look_; }
    QChart* chart() const { return chart_; }
    QChartView* chartView() const { return chartView_; }
    QWidget* content() const { return content_; }
    QWidget* toprow() const { return toprow_; }
    QLabel* titleLabel() const { return titleLabel_; }
    TChartPeriodButton* button(TChartPeriod p) const { return buttons_[size_t(p)]; }
    // The drawn series in plan order (invisible ones are not drawn).
    const std::vector<QAbstractSeries*>& drawnSeries() const { return drawn_; }
    QValueAxis* yAxis() const { return y1_; }
    QValueAxis* yAxis2() const { return y2_; }
    QCategoryAxis* xAxis() const { return x_; }
    // The period whose first id is the current statistic; none when no button shows it.
    std::optional<TChartPeriod> currentPeriod() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    // The look of the kit the view was handed.
    const TzarvoTheme& theme_;
    // The statistics registry of the kit the view was handed; none: no points.
    QPointer<TChartStatisticsController> registry_;
    // Where a double click shows the chart; none: it stays in its cell.
    IzarvoFullScreen* fullScreen_ = nullptr;
    const TzarvoLanguages& words_;
    TChartInput input() const;
    // The room the labels have in the chart as it is laid out now (estimated before that).
    TChartLabelRoom labelRoom() const;
    // Steps, digits and X ticks fitted again to the chart's plot area.
    void refitAxes();
    void nameLines();
    void applyPlan();
    void applyAxes();
    void applyXAxis();
    void clearSeries();
    QRect chartArea() const;
    void leaveFullScreen();
    void styleButtons();
    void fitTitle();

    TChartPlan plan_;
    TChartLook look_;
    QWidget* content_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    // The title the label stands for; the label shows it shortened to its room.
    QString titleShown_;
    QChartView* chartView_ = nullptr;
    QChart* chart_ = nullptr;
    QWidget* toprow_ = nullptr;
    std::array<TChartPeriodButton*, kChartPeriods> buttons_ {};
    QCategoryAxis* x_ = nullptr;
    QValueAxis* y1_ = nullptr;
    QValueAxis* y2_ = nullptr;
    std::vector<QAbstractSeries*> drawn_;
    // What the drawn series are (kind and plan index), to reuse them when a plan matches.
    std::vector<std::pair<int, TChartSeriesKind>> shape_;
    // Refits since the last layout or data: the axes' labels and the plot area settle within a
    // few rounds; the bound keeps a round trip from running on.
    int refits_ = 0;
};

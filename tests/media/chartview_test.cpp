// The chart view and the graph cell against the statistics registry and the front door's fake:
// what a reply draws, the period buttons, the row's places, the full-screen window and the
// photo-page chart.
#include "base/clock.h"
#include "base/modulestate.h"
#include "media/camerafullscreen.h"
#include "media/chartcells.h"
#include "media/chartview.h"
#include "media/graphcell.h"
#include "media/statistics.h"
#include "model/pagecomponent.h"
#include "model/theme.h"
#include "pages/cellfactory.h"
#include "pages/design.h"
#include "pages/photoviews.h"
#include "support/fakecontroller.h"
#include "support/testpagekit.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>

#include <gtest/gtest.h>

namespace {

// A reply of n points an hour apart ending now, mean from `from` upwards by 1 a point.
QString replyOf(int sid, int n, double from, int type = 30)
{
    // Clock() is read on each call, so a test that moves the clock has to do so before it builds
    // the reply. The times in the XML are whole seconds.
    const qint64 now = Clock().wallMs() / 1000;
    QString xml = QStringLiteral(
        "<statgroup><id>%1</id><vid>1</vid><vtype>2</vtype><type>%2</type><timedif>0</timedif><data>")
                      .arg(sid)
                      .arg(type);
    // Point i lies n - i hours before now. With n = 48 and from = 10 the first point is 48 hours
    // back with mean 10, min 9.5 and max 10.5, and the last is one hour back with mean 57.
    for (int i = 0; i < n; ++i) {
        const double m = from + i;
        xml += QStringLiteral("<dpoint><time>%1</time><mean>%2</mean><min>%3</min><max>%4</max></dpoint>")
                   .arg(now - 3600LL * (n - i))
                   .arg(m)
                   .arg(m - 0.5)
                   .arg(m + 0.5);
    }
    return xml + QStringLiteral("</data></statgroup>");
}

class Charts : public ::testing::Test {
protected:
    // The order of these members matters: pk and registry are built on door, so door comes before
    // them and is destroyed after them. The clock scope comes first, so the rest is made and torn
    // down within it.
    TManualClockScope clock;
    TFakeController door;
    TTestPageKit pk {door};
    TChartStatisticsController registry {door};
    // Owns the components the cells are made from. It holds pointers, so a component handed out by
    // node() stays at its address when the vector grows, and it outlives the cells, which are
    // locals of the tests.
    std::vector<std::unique_ptr<TzarvoPageComponent>> nodes;

    void SetUp() override
    {
        RegisterChartCells(pk.parts);
        // The registry has to be in the kit before a cell is created; one test sets it back to
        // null to get a chart without statistics.
        pk.kit.statistics = &registry;
        // Tests start in the classic design, and the sizes they expect depend on it. A test that
        // wants design 1 has to set it before it makes its cell, because cell() does the layout at
        // once.
        pk.design.setDesign(0, 1, false, nullptr);
    }
    void TearDown() override { pk.design.setDesign(1, 1, false, nullptr); }

    // The value is the statistic id as text, "89" for sid 89, and extra is the option string with
    // the period ids and the display switches. The caller gets a borrowed pointer.
    TzarvoPageComponent* node(const QString& value, const QString& extra)
    {
        auto n = std::make_unique<TzarvoPageComponent>();
        n->setComponentType(QStringLiteral("graph"));
        n->setName(QStringLiteral("Outside temperature"));
        n->setNodeValue(value);
        n->setOptions(extra);
        nodes.push_back(std::move(n));
        return nodes.back().get();
    }
    std::unique_ptr<TzarvoGraphCell> cell(TzarvoPageComponent* pc, int width = 480)
    {
        // Goes through the same factory call for every test, so the chart is reached by its
        // component type and not constructed directly.
        std::unique_ptr<TzarvoBaseCell> made = CreateCellFor(pk.kit, nullptr, pc, false, 0);
        auto* c = qobject_cast<TzarvoGraphCell*>(made.get());
        // A fatal ASSERT cannot be used in a function that returns a value, so a wrong cell type
        // is recorded here and null is returned. In that case made still owns the object and frees
        // it.
        EXPECT_TRUE(c);
        if (!c)
            return nullptr;
        // Ownership moves from the base pointer to the typed one returned below; without the
        // release both would delete the cell.
        made.release();
        // Only the width is given from outside. The layout then works out the height from it, 360
        // for a width of 480 in the classic design.
        c->resize(width, c->height());
        c->doLayout(nullptr);
        return std::unique_ptr<TzarvoGraphCell>(c);
    }
    // Answers the requests of sid with a reply.
    void answer(int sid, const QString& xml)
    {
        // The reply goes straight into the matching series of the registry and does not pass
        // through the door. If no series has this sid nothing happens, so a test may answer an id
        // that its chart does not use.
        for (TChartStatistics* s : registry.statList())
            if (s->sid == sid)
                s->parseXMLString(xml);
    }
    // Counts over the whole life of the test. An unchanged number after a later step therefore
    // means that the step asked for nothing new.
    int requests(int sid) const
    {
        return int(std::count_if(door.statisticsRequests.begin(), door.statisticsRequests.end(),
            [sid](const auto& r) { return r.first == sid; }));
    }
};

} // namespace

TEST_F(Charts, GraphCellDrawsWhatTheReplyBrings)
{
    // EIW and EID carry the statistic ids of the week and the day. yname is the unit as UTF-8
    // bytes in hex: C2B043 is the degree sign and C that the axis title is compared with below.
    auto c = cell(node(QStringLiteral("89"), QStringLiteral("yname=C2B043,EIW=89,EID=90,showMinMax=yes")));
    TChartView* v = c->chartv;
    EXPECT_EQ(requests(89), 1);
    EXPECT_EQ(v->sid, 89);
    // Classic: three quarters as high as wide, the name as the chart's own title.
    EXPECT_EQ(c->height(), 360);
    // A margin of 10 on each side of the 480 by 360 cell leaves 460 by 340.
    EXPECT_EQ(v->geometry(), QRect(10, 10, 460, 340));
    EXPECT_EQ(v->titleLabel()->text(), QStringLiteral("Outside temperature"));
    // Before a reply: one line at 0 over the last day.
    EXPECT_TRUE(v->plan().empty);
    EXPECT_EQ(v->drawnSeries().size(), 1u);

    answer(89, replyOf(89, 48, 10));
    EXPECT_FALSE(v->plan().empty);
    // The band as lines: the grey band and three lines (the invisible base is not drawn).
    ASSERT_EQ(v->drawnSeries().size(), 4u);
    auto* band = qobject_cast<QAreaSeries*>(v->drawnSeries()[0]);
    ASSERT_TRUE(band);
    EXPECT_EQ(band->brush().color().rgba(), kChartBandColor);
    EXPECT_EQ(band->upperSeries()->count(), 48);
    auto* mean = qobject_cast<QLineSeries*>(v->drawnSeries()[3]);
    ASSERT_TRUE(mean);
    EXPECT_EQ(mean->pen().color().rgba(), 0xFF000000u);
    EXPECT_DOUBLE_EQ(mean->at(0).y(), 10);
    // The literal is split because a hex escape takes every hex digit that follows. Written in one
    // piece, the C would be read as part of the escape.
    EXPECT_EQ(v->yAxis()->titleText(),
        QString::fromUtf8("\xc2\xb0"
                          "C"));
    // The axis must take its range and tick step from the plan; a range chosen by the chart
    // library itself would drift from the labels planned for it.
    EXPECT_DOUBLE_EQ(v->yAxis()->min(), v->plan().y1.min);
    EXPECT_DOUBLE_EQ(v->yAxis()->tickInterval(), v->plan().y1.step);
    EXPECT_FALSE(v->xAxis()->categoriesLabels().isEmpty());
    EXPECT_EQ(v->yAxis()->labelFormat(), QStringLiteral("%.1f"));

    // Polls of a fresh series ask nothing.
    for (int i = 0; i < 5; ++i) {
        clock.advance(3000);
        c->RefreshValues();
    }
    EXPECT_EQ(requests(89), 1);
    // Values are not the chart's business.
    c->setValue(QStringLiteral("89"), QString(), QStringLiteral("5"), 0);
    EXPECT_EQ(v->drawnSeries().size(), 4u);
}

TEST_F(Charts, PeriodButtonsSwitchTheStatistic)
{
    // EJW gives the week a second statistic, which shows up as Y2sid 94. The day has none, so
    // switching to it must reset Y2sid to -1. The node's own value, 89, equals the week's id, so
    // the chart starts on the week.
    auto c = cell(node(QStringLiteral("89"), QStringLiteral("EIW=89,EID=90,EJW=94")));
    TChartView* v = c->chartv;
    answer(89, replyOf(89, 100, 1));
    // Only the configured periods have buttons: week in the last slot, day before it.
    EXPECT_FALSE(v->toprow()->isHidden());
    EXPECT_TRUE(v->button(TChartPeriod::Hour)->isHidden());
    EXPECT_TRUE(v->button(TChartPeriod::Year)->isHidden());
    EXPECT_FALSE(v->button(TChartPeriod::Week)->isHidden());
    EXPECT_GT(v->button(TChartPeriod::Week)->x(), v->button(TChartPeriod::Day)->x());
    EXPECT_EQ(v->currentPeriod(), TChartPeriod::Week);
    EXPECT_EQ(v->button(TChartPeriod::Week)->fill(), 0xFF00AFEDu);
    EXPECT_EQ(v->button(TChartPeriod::Day)->fill(), 0u);

    QTest::mouseClick(v->button(TChartPeriod::Day), Qt::LeftButton);
    EXPECT_EQ(v->sid, 90);
    EXPECT_EQ(v->Y2sid, -1);
    EXPECT_EQ(requests(90), 1);
    EXPECT_EQ(v->currentPeriod(), TChartPeriod::Day);
    EXPECT_EQ(v->button(TChartPeriod::Day)->fill(), 0xFF00AFEDu);
    // A new series draws when its reply comes; the old one tells this chart no more.
    EXPECT_TRUE(v->plan().empty);
    answer(90, replyOf(90, 24, 50));
    EXPECT_FALSE(v->plan().empty);
    // The day's means start at 50 and those of both replies for 89 at 1, so the first value alone
    // tells which series is drawn.
    EXPECT_DOUBLE_EQ(qobject_cast<QLineSeries*>(v->drawnSeries()[0])->at(0).y(), 50);
    answer(89, replyOf(89, 10, 1));
    EXPECT_DOUBLE_EQ(qobject_cast<QLineSeries*>(v->drawnSeries()[0])->at(0).y(), 50);
    // Back to the week: its series answered before, it shows at once without a request.
    QTest::mouseClick(v->button(TChartPeriod::Week), Qt::LeftButton);
    EXPECT_EQ(v->sid, 89);
    EXPECT_EQ(v->Y2sid, 94);
    EXPECT_EQ(requests(89), 1);
    EXPECT_EQ(requests(94), 1);
    EXPECT_FALSE(v->plan().empty);
    // The week's plan has a second series for 94 although no reply for that id has been given.
    EXPECT_EQ(v->plan().series.size(), 2u);
}

TEST_F(Charts, TwoCellsOfOneStatisticRedrawFromOneReply)
{
    auto a = cell(node(QStringLiteral("93"), QString()));
    auto b = cell(node(QStringLiteral("93"), QStringLiteral("bar=yes")));
    EXPECT_EQ(requests(93), 1);
    answer(93, replyOf(93, 30, 100));
    EXPECT_FALSE(a->chartv->plan().empty);
    EXPECT_FALSE(b->chartv->plan().empty);
    // The two cells share the data but not the way of drawing: bar=yes belongs to the second node
    // only, and its bars are drawn as area series.
    EXPECT_EQ(b->chartv->plan().series[0].kind, TChartSeriesKind::StackedBar);
    EXPECT_TRUE(qobject_cast<QAreaSeries*>(b->chartv->drawnSeries()[0]));
    // A cell that goes leaves its series.
    a.reset();
    // The shared series must stay in the registry as long as the other cell uses it; only the
    // sender count goes down.
    ASSERT_EQ(registry.statList().size(), 1u);
    EXPECT_EQ(registry.statList()[0]->senderCount(), 1);
}

TEST_F(Charts, DesignOneCellHasItsNameAboveTheCard)
{
    pk.design.setDesign(1, 1, false, nullptr);
    auto c = cell(node(QStringLiteral("89"), QStringLiteral("EIW=89,EID=90")));
    EXPECT_EQ(c->height(), 360 + 40);
    EXPECT_EQ(c->leftLabel->text(), QStringLiteral("OUTSIDE TEMPERATURE"));
    // The name takes 40 pixels above the card, so the chart starts at 40 + 10 instead of 10 and
    // keeps its size.
    EXPECT_EQ(c->chartv->geometry(), QRect(10, 50, 460, 340));
    EXPECT_TRUE(c->chartv->titleLabel()->isHidden());
    EXPECT_EQ(c->chartv->look().background, pk.theme.cardColor());
    // The chart starts below the period row.
    EXPECT_EQ(c->chartv->chartView()->y(), 70);
    EXPECT_EQ(c->chartv->button(TChartPeriod::Week)->fill(), pk.theme.buttonSelectedColor());
    EXPECT_EQ(c->chartv->button(TChartPeriod::Day)->fill(), pk.theme.buttonColor());
}

// Needs no fixture: the layout is worked out from its arguments alone, so no cell or registry is
// involved.
TEST(ChartRow, PlacesAndSlots)
{
    const std::array<bool, kChartPeriods> weekDay {false, true, true, false, false};
    const std::array<bool, kChartPeriods> all {true, true, true, true, true};
    struct Case {
        double w;
        bool d1, full;
        std::array<bool, kChartPeriods> periods;
        QRect row;
        std::array<QRect, kChartPeriods> buttons;
    };
    // Classic slots are 50 apart, at 50, 100, 150, 200 and 250, and fill from the right: with only
    // day and week set, these take 200 and 250. Design 1 steps by 60 with buttons of 46, so they
    // stand at 240 and 300. A period without an id keeps an empty rectangle. In full screen the
    // row ends 100 before the right edge, against 25 in the classic cell.
    const Case cases[] = {
        {460, false, false, weekDay, QRect(135, 20, 300, 50),
            {QRect(), QRect(200, 5, 40, 40), QRect(250, 5, 40, 40), QRect(), QRect()}},
        {460, true, false, weekDay, QRect(100, 20, 360, 50),
            {QRect(), QRect(240, 0, 46, 46), QRect(300, 0, 46, 46), QRect(), QRect()}},
        {1280, false, true, all, QRect(880, 20, 300, 50),
            {QRect(50, 5, 40, 40), QRect(100, 5, 40, 40), QRect(150, 5, 40, 40), QRect(200, 5, 40, 40),
                QRect(250, 5, 40, 40)}},
    };
    for (const Case& c : cases) {
        const TChartRowLayout l = ChartRowLayout(c.w, c.d1, c.full, 1, c.periods);
        EXPECT_EQ(l.row, c.row) << c.w << c.d1 << c.full;
        EXPECT_EQ(l.buttons, c.buttons) << c.w << c.d1 << c.full;
    }
}

TEST_F(Charts, WithoutPeriodIdsThereIsNoRow)
{
    auto c = cell(node(QStringLiteral("95"), QStringLiteral("yname=6D2F73")));
    EXPECT_TRUE(c->chartv->toprow()->isHidden());
    // Period ids that come later bring the row.
    c->setExtra(QStringLiteral("EID=95"));
    EXPECT_FALSE(c->chartv->toprow()->isHidden());
}

TEST_F(Charts, FullScreenOpensClosesAndSurvivesItsView)
{
    // Declared before the cell so that it outlives it: a chart that is freed while shown full
    // screen still has to take leave of the form.
    TCameraFullScreenForm form(pk.words);
    pk.kit.fullScreen = &form;
    auto c = cell(node(QStringLiteral("89"), QStringLiteral("EIW=89,EID=90")));
    c->show();
    TChartView* v = c->chartv;
    answer(89, replyOf(89, 30, 1));
    // A QChartView is a scroll area, which gets its mouse events through the viewport, so the
    // double click is sent there.
    QTest::mouseDClick(v->chartView()->viewport(), Qt::LeftButton);
    ASSERT_TRUE(v->fulls);
    EXPECT_EQ(form.owner(), v);
    EXPECT_TRUE(form.isVisible());
    // Only the content moves to the form. The view itself stays in its cell and remains the owner
    // the form reports to.
    EXPECT_EQ(v->content()->parentWidget(), &form);
    EXPECT_EQ(v->content()->geometry(), form.rect());
    // Full screen: the row and the title show, clear of the close button.
    EXPECT_FALSE(v->toprow()->isHidden());
    EXPECT_FALSE(v->titleLabel()->isHidden());
    EXPECT_LT(v->toprow()->geometry().right(), form.closeButton()->x());
    // Escape in the window brings it back.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(v->fulls);
    EXPECT_EQ(form.owner(), nullptr);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(v->content()->parentWidget(), v);
    EXPECT_EQ(v->content()->geometry(), v->rect());
    // The close button too, and a second double click.
    v->ChartDblClick();
    QTest::mouseClick(form.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(v->fulls);
    v->ChartDblClick();
    v->ChartDblClick();
    EXPECT_FALSE(v->fulls);
    EXPECT_FALSE(form.isVisible());

    // A view freed while shown full screen (the pages rebuilt) leaves it first; its delayed
    // layout goes with it.
    v->ChartDblClick();
    ASSERT_TRUE(v->fulls);
    // From here on v points to a freed object, and only the form may be asked.
    c.reset();
    EXPECT_EQ(form.owner(), nullptr);
    EXPECT_FALSE(form.canExit());
    EXPECT_FALSE(form.isVisible());
    // Lets time pass for anything delayed that could still reach the freed view. Leaving full
    // screen without an owner must then do nothing.
    clock.advance(500);
    form.exitFullScreen();
    // The form is a local and ends before the kit, which must not keep a pointer to it.
    pk.kit.fullScreen = nullptr;
}

TEST_F(Charts, PhotoPageChartHasNoRow)
{
    TzarvoPageComponent* pc = node(QStringLiteral("94"), QStringLiteral("EIW=94,EID=93,theme=dark"));
    TPhotoViewRequest r;
    r.kind = TPhotoViewKind::Chart;
    r.pc = pc;
    r.statisticsId = 94;
    r.title = pc->name();
    r.fgColor = 0xFFFF8800;
    // Parent of the chart made below. As a QWidget it deletes its children, so the test does not
    // free the view.
    QWidget icon;
    IzarvoPhotoView* view = pk.parts.makePhotoView(pk.cells(), r, &icon);
    ASSERT_TRUE(view);
    // The options are set before the size and the layout. They contain period ids on purpose: the
    // row has to stay hidden in spite of them.
    view->setExtra(pc->options());
    view->viewWidget()->setGeometry(0, 0, 400, 300);
    view->doLayout();
    auto* chart = dynamic_cast<TChartView*>(view);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->parentWidget(), &icon);
    EXPECT_TRUE(chart->toprow()->isHidden());
    EXPECT_EQ(chart->titleLabel()->text(), QStringLiteral("Outside temperature"));
    // The title colour comes from the request, while the white line comes from theme=dark in the
    // options.
    EXPECT_EQ(chart->look().title, 0xFFFF8800u);
    EXPECT_EQ(chart->look().line1, 0xFFFFFFFFu);
    EXPECT_EQ(requests(94), 1);
    answer(94, replyOf(94, 20, 40));
    EXPECT_FALSE(chart->plan().empty);
}

TEST_F(Charts, ACellWithoutARegistryShowsAnEmptyChart)
{
    pk.kit.statistics = nullptr;
    auto c = cell(node(QStringLiteral("89"), QStringLiteral("EIW=89")));
    EXPECT_FALSE(c->chartv->stats);
    c->RefreshValues();
    // A click on a period must also be harmless with no registry to ask.
    QTest::mouseClick(c->chartv->button(TChartPeriod::Week), Qt::LeftButton);
    EXPECT_EQ(requests(89), 0);
}

TEST_F(Charts, ATitleLongerThanItsRoomEndsInAnEllipsis)
{
    TzarvoPageComponent* n = node(QStringLiteral("89"), QStringLiteral("EIW=89,EID=90"));
    const QString longTitle
        = QStringLiteral("Température extérieure de la terrasse côté jardin, moyenne horaire");
    n->setName(longTitle);
    for (int width : {480, 1400}) {
        SCOPED_TRACE(width);
        auto c = cell(n, width);
        QLabel* t = c->chartv->titleLabel();
        // Measured with the label's own font, so the check does not depend on the fonts of the
        // machine.
        const bool fits = t->fontMetrics().horizontalAdvance(longTitle) <= t->width();
        if (fits) {
            EXPECT_EQ(t->text(), longTitle);
            EXPECT_TRUE(t->toolTip().isEmpty());
        } else {
            // The ellipsis is the single character U+2026, not three dots, and the shortened text
            // including it has to fit.
            EXPECT_TRUE(t->text().endsWith(QChar(0x2026))) << t->text().toStdString();
            EXPECT_LE(t->fontMetrics().horizontalAdvance(t->text()), t->width());
            EXPECT_EQ(t->toolTip(), longTitle);
        }
        // Pins which width takes which branch; otherwise both could end in the same one and the
        // other would go unchecked.
        EXPECT_EQ(fits, width == 1400);
    }
}

namespace {

// The chart's texts as drawn: what each label item shows and where it stands in the view.
struct DrawnText {
    QString text;
    QRectF at;
};
std::vector<DrawnText> drawnTexts(TChartView* v)
{
    std::vector<DrawnText> out;
    // Labels and axis titles are text items of the scene. Hidden and empty ones are skipped, so a
    // caller may read the first character of each text.
    for (QGraphicsItem* it : v->chartView()->scene()->items()) {
        auto* t = dynamic_cast<QGraphicsTextItem*>(it);
        if (t && t->isVisible() && !t->toPlainText().isEmpty())
            out.push_back(
                {t->toPlainText(), v->chartView()->mapFromScene(t->sceneBoundingRect()).boundingRect()});
    }
    return out;
}

// A reply of n points a quarter hour apart ending now, the means in a narrow band.
QString narrowReply(int sid, int n, double from, double by)
{
    const qint64 now = Clock().wallMs() / 1000;
    QString xml = QStringLiteral(
        "<statgroup><id>%1</id><vid>1</vid><vtype>2</vtype><type>20</type><timedif>0</timedif><data>")
                      .arg(sid);
    // Point i lies n - i quarter hours before now. Min and max equal the mean, because %2 stands
    // in all three places.
    for (int i = 0; i < n; ++i)
        xml += QStringLiteral("<dpoint><time>%1</time><mean>%2</mean><min>%2</min><max>%2</max></dpoint>")
                   .arg(now - 900LL * (n - i))
                   .arg(from + by * i, 0, 'f', 6);
    return xml + QStringLiteral("</data></statgroup>");
}

} // namespace

TEST_F(Charts, LabelsReadWholeDistinctAndInTheUsersNumbers)
{
    // The default locale belongs to the whole process, so it is kept here and put back at the end.
    // The checks in between are all non-fatal, since a fatal one would return before the restore.
    const QLocale before;
    // The replies are not affected: arg() writes numbers with a decimal point unless the marker
    // asks for the locale with %L.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        const char* what;
        const char* options;
        int type; // statistic type of the replies; 0: a narrow hour of quarter-hour means
        // The last point on a tick of its own: that label centres on the plot's right edge.
        bool endOnTick = false;
    };
    const Case cases[] = {
        {"hour of almost equal values", "yname=C2B043", 0},
        {"two days by weekday and time", "yname=C2B043", 10},
        {"two days by time of day", "yname=C2B043,showMinMax=yes", 20},
        {"two days by day and month", "yname=57,bar=yes", 30},
        {"two axes", "yname=C2B043,2ndSID=94,use2ndYAxes=yes,Y2yname=25", 10},
        {"two axes without units", "2ndSID=94,use2ndYAxes=yes", 50},
        {"days ending at midnight", "yname=C2B043", 30, true},
        {"hours ending on the hour", "yname=C2B043", 10, true},
    };
    // Two designs, eight cases and four widths give 64 charts, and the trace names the one that
    // failed.
    for (int design : {0, 1}) {
        pk.design.setDesign(design, 1, false, nullptr);
        for (const Case& c : cases) {
            for (int width : {480, 640, 900, 1240}) {
                SCOPED_TRACE(testing::Message() << "design " << design << ", " << c.what << ", " << width);
                // 2024-03-10 01:00 UTC: the last of the hourly points is at midnight.
                clock.clock().setWallMs(c.endOnTick ? 1710032400000LL : 1700000001234LL);
                // The local variable hides the fixture's method of the same name, hence this->.
                auto cell = this->cell(node(QStringLiteral("89"), QString::fromLatin1(c.options)), width);
                if (c.type == 0)
                    answer(89, narrowReply(89, 5, 21.28, 0.0175));
                else
                    answer(89, replyOf(89, 48, 1800.5, c.type));
                answer(94, replyOf(94, 48, 40, c.type == 0 ? 20 : c.type));
                cell->show();
                // The chart lays itself out in rounds; the axes follow the room each leaves them.
                for (int i = 0; i < 3; ++i) {
                    QCoreApplication::processEvents();
                    // Grabbing paints the view at once, so the layout work that painting brings is
                    // done before the next round.
                    cell->chartv->chartView()->grab();
                }
                TChartView* v = cell->chartv;
                const QRectF plot = v->chart()->plotArea();
                const QRect view = v->chartView()->rect();
                QStringList left, right, bottom;
                for (const DrawnText& t : drawnTexts(v)) {
                    // Qt Charts shortens a label that lacks room with three dots.
                    EXPECT_FALSE(t.text.contains(QLatin1String("..."))) << "cut: " << t.text.toStdString();
                    // The rectangle is rounded outwards to whole pixels, so one pixel on each side
                    // is forgiven.
                    EXPECT_TRUE(view.contains(t.at.toAlignedRect().adjusted(1, 1, -1, -1)))
                        << "past the view's edge: " << t.text.toStdString();
                    // Below the plot is tested first, so a time label that reaches out under the
                    // left or right axis still counts as a bottom label. Texts above or inside the
                    // plot go into no list.
                    if (t.at.top() >= plot.bottom())
                        bottom << t.text;
                    else if (t.at.right() <= plot.left())
                        left << t.text;
                    else if (t.at.left() >= plot.right())
                        right << t.text;
                }
                // Every axis's unit stands beside it.
                EXPECT_EQ(
                    left.count(v->plan().y1.title.isEmpty() ? QStringLiteral("\u00b0C") : v->plan().y1.title),
                    v->plan().y1.title.isEmpty() ? 0 : 1)
                    << left.join(" | ").toStdString();
                // The labels of an axis differ from each other, numbers in the user's way.
                for (QStringList* axis : {&left, &right}) {
                    QStringList numbers;
                    for (const QString& s : *axis)
                        if (s.front().isDigit())
                            numbers << s;
                    // A set drops duplicates, so the sizes are equal only when no two labels read
                    // the same.
                    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), numbers.size())
                        << numbers.join(" | ").toStdString();
                    for (const QString& n : numbers)
                        EXPECT_FALSE(n.contains(u'.')) << n.toStdString();
                    // Only the left axis is sure to exist; with a single axis the right list is
                    // empty.
                    if (axis == &left)
                        EXPECT_GE(numbers.size(), 2) << numbers.join(" | ").toStdString();
                }
                EXPECT_GE(bottom.size(), 1) << bottom.join(" | ").toStdString();
                // Two axes: the legend names each mean line after its axis.
                const bool twoAxes = v->plan().y2.present;
                EXPECT_EQ(v->chart()->legend()->isVisible(), twoAxes);
                if (twoAxes) {
                    QStringList named;
                    for (QLegendMarker* m : v->chart()->legend()->markers())
                        if (m->isVisible())
                            named << m->label();
                    // The markers are compared in order, left axis before right. Without units the
                    // axes are named by their side.
                    const QStringList expected = v->plan().y1.title.isEmpty()
                        ? QStringList {"Left axis", "Right axis"}
                        : QStringList {v->plan().y1.title, v->plan().y2.title};
                    EXPECT_EQ(named, expected);
                }
            }
        }
    }
    QLocale::setDefault(before);
}

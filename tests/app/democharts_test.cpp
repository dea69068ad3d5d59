// The graph cells of the three demos in the real main window: every one draws the demo
// statistics, and leaving the demo while a chart is full screen takes the full screen along.
// (Periods and full screen are driven with every other cell in demodevicecells_test.cpp.)
#include "app/accountswitch.h"
#include "app/menus.h"
#include "base/clock.h"
#include "base/modulestate.h"
#include "cells/cellclasses.h"
#include "controller/democontroller.h"
#include "media/camerafullscreen.h"
#include "media/camerastreams.h"
#include "media/chartview.h"
#include "media/graphcell.h"
#include "media/mediacells.h"
#include "model/pagecomponent.h"
#include "pages/layout.h"
#include "pages/listpage.h"
#include "pages/pageframework.h"
#include "support/demoprogram.h"
#include "support/testutil.h"

#include <QChartView>
#include <QValueAxis>

namespace {

struct DemoCharts {
    int demo;
    // The total over all pages of the demo, not per page.
    int graphCells;
};

class DemoGraphCells : public TDemoProgram<DemoCharts> {
protected:
    void SetUp() override { startDemo(GetParam().demo); }

    // Looks through the first section of the base page and lists the pages whose own first section
    // holds a graph component. A missing base page or section gives an empty list, not a failure,
    // so the tests have to notice that themselves.
    QList<TzarvoPageComponent*> graphPages() const
    {
        QList<TzarvoPageComponent*> out;
        TzarvoPageComponent* section = mivo->basePage ? mivo->basePage->getSection(0) : nullptr;
        for (int i = 0; section && i < section->childCount(); ++i) {
            TzarvoPageComponent* page = section->child(i);
            const TzarvoPageComponent* cells = page->getSection(0);
            for (int k = 0; cells && k < cells->getNumberOfCells(); ++k)
                if (cells->getCell(k)->componentType() == QLatin1String("graph")) {
                    out << page;
                    // One graph is enough. Without the break a page with two graphs would be
                    // listed twice, and its cells counted twice.
                    break;
                }
        }
        return out;
    }
    // Goes to the page by the number in its node value, gives the page's delayed set-up time on
    // the test clock, then collects the graph cells of the list page built for that node. The
    // result is empty if no such list page exists.
    QList<TzarvoGraphCell*> open(TzarvoPageComponent* page)
    {
        mivo->layout->GotoPageNr(page->nodeValue().toInt());
        clock.advance(500);
        QList<TzarvoGraphCell*> cells;
        for (auto* l : form->findChildren<TzarvoListPage*>())
            if (l->pc == page)
                for (TzarvoBaseCell* c : l->cells)
                    if (auto* g = qobject_cast<TzarvoGraphCell*>(c))
                        cells << g;
        return cells;
    }
    // The demo device answers statistics on its own timer, 100 ms after the request.
    static bool drawn(const TChartView* v)
    {
        // The plan stays empty until statistics have arrived, so a plan that is not empty is the
        // sign that the chart has been drawn. The result is false if that does not happen within
        // the time limit.
        return testutil::waitUntil([v] { return !v->plan().empty; }, 3000);
    }
};

} // namespace

TEST_P(DemoGraphCells, EveryGraphCellDrawsItsStatistics)
{
    int cells = 0;
    for (TzarvoPageComponent* page : graphPages()) {
        const QList<TzarvoGraphCell*> graphs = open(page);
        ASSERT_FALSE(graphs.isEmpty()) << page->name().toStdString();
        for (TzarvoGraphCell* g : graphs) {
            const std::string what
                = (page->name() + QStringLiteral(" / ") + g->pagecomponent->name()).toStdString();
            ++cells;
            TChartView* v = g->chartv;
            // Without a drawn plan the axis and tick checks below would say nothing, so the test
            // ends here.
            ASSERT_TRUE(drawn(v)) << what;
            EXPECT_FALSE(v->drawnSeries().empty()) << what;
            EXPECT_LT(v->yAxis()->min(), v->yAxis()->max()) << what;
            EXPECT_GE(v->plan().x.ticks.size(), 2u) << what;
            EXPECT_GT(v->chartView()->width(), 200) << what;
        }
    }
    // Also catches a page walk that found nothing, in which case the loop above checks no chart at
    // all.
    EXPECT_EQ(cells, GetParam().graphCells);
}

TEST_P(DemoGraphCells, LeavingTheDemoWhileAChartIsFullScreen)
{
    const QList<TzarvoPageComponent*> pages = graphPages();
    ASSERT_FALSE(pages.isEmpty());
    const QList<TzarvoGraphCell*> graphs = open(pages.front());
    ASSERT_FALSE(graphs.isEmpty());
    graphs.front()->chartv->ChartDblClick();
    // Proves that the full screen really is taken. Without it the closing checks would also pass
    // if the double click had done nothing.
    ASSERT_EQ(form->fullScreen().owner(), graphs.front()->chartv);
    // The demo ends: its pages go, the full screen with them.
    form->parts()->accounts()->GotoAccount(0);
    // The clock step runs the work that the account switch put off, and the event pass then
    // delivers what is still queued, before the end state is read.
    clock.advance(1000);
    QCoreApplication::processEvents();
    // The page that held the chart is gone, so the full screen may not keep the chart as its
    // owner.
    EXPECT_EQ(form->fullScreen().owner(), nullptr);
    EXPECT_FALSE(form->fullScreen().canExit());
    EXPECT_FALSE(form->fullScreen().isVisible());
}

// Each pair is the demo number and its graph cell count: demo 1 must show 5. The last argument
// names the runs Demo1 to Demo3, as test names must be unique.
INSTANTIATE_TEST_SUITE_P(Demos, DemoGraphCells,
    ::testing::Values(DemoCharts {1, 5}, DemoCharts {2, 6}, DemoCharts {3, 4}),
    [](const ::testing::TestParamInfo<DemoCharts>& i) { return "Demo" + std::to_string(i.param.demo); });

// The energy, charging-station, weather and web pages of the showcase in the real main window,
// connected over loopback to the showcase device: what the device holds shows, and taps reach it.
#include "app/mainform.h"
#include "app/menus.h"
#include "base/modulestate.h"
#include "cells/cellclasses.h"
#include "controller/mivo.h"
#include "link/connector.h"
#include "link/linkservices.h"
#include "link/settings.h"
#include "media/browserframe.h"
#include "media/chargercell.h"
#include "media/mediacells.h"
#include "media/pwrelementcell.h"
#include "media/pwroverview.h"
#include "media/pwroverviewcell.h"
#include "media/weathercell.h"
#include "media/weatherview.h"
#include "media/webcell.h"
#include "model/pagecomponent.h"
#include "pages/cellfactory.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pages.h"
#include "pages/scrollboxfix.h"
#include "support/deviceprogram.h"
#include "support/loopbackweb.h"
#include "support/showcase.h"
#include "support/showcase_webenergy.h"
#include "support/testutil.h"

#include <QFile>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

QVariant runJs(QWebEngineView* v, const QString& script)
{
    QVariant result;
    bool done = false;
    v->page()->runJavaScript(script, [&](const QVariant& r) {
        result = r;
        done = true;
    });
    testutil::waitUntil([&] { return done; }, 10000);
    return result;
}

// The web cell's page is served on loopback; the showcase points at it.
QHash<QString, QString> servePage(TLoopbackWeb& web)
{
    ServeShowcaseWebPage(web);
    return ShowcaseWebVars(web);
}

// Its own base, so the page server is up before the device that points at it.
struct TServedPage {
    TLoopbackWeb web;
};

class ShowcaseWebEnergy : public TServedPage, public TDeviceProgram<> {
protected:
    ShowcaseWebEnergy()
        : TDeviceProgram({.vars = servePage(web)})
    {
    }

    bool asked(const QString& path, const QString& part) const
    {
        for (const QString& r : device.requests())
            if (r.startsWith(path + u'|') && r.contains(part))
                return true;
        return false;
    }
    // A tap in the middle of a part of a cell.
    static void tap(TzarvoBaseCell* cell, const QRect& part)
    {
        QTest::mouseClick(cell, Qt::LeftButton, {}, part.center());
    }
};

TEST_F(ShowcaseWebEnergy, EnergyStationAndWeatherShowTheDeviceAndTapsReachIt)
{
    gotoPage(350);

    // The consumers ask the energy manager and show its answer.
    TzarvoPWRElementCell* dishwasher = nullptr;
    ASSERT_TRUE(testutil::waitUntil(
        [&] {
            dishwasher = shownCell<TzarvoPWRElementCell>("3501");
            return dishwasher && dishwasher->topLabel->text() == QStringLiteral("Dishwasher");
        },
        15000))
        << device.requests().join('\n').right(2000).toStdString();
    EXPECT_TRUE(asked("/pwrjson", "sid=3501"));
    EXPECT_EQ(dishwasher->bottomLabel->text(), QStringLiteral("Scheduled for  17:30"));
    ASSERT_EQ(dishwasher->currentButtonIcon, 1);
    EXPECT_FALSE(dishwasher->buttonselected);
    auto* heatPump = shownCell<TzarvoPWRElementCell>("3502");
    ASSERT_TRUE(heatPump);
    ASSERT_TRUE(testutil::waitUntil(
        [&] { return heatPump->topLabel->text() == QStringLiteral("Heat pump"); }, 15000));
    EXPECT_EQ(heatPump->bottomLabel->text(), QStringLiteral("Turn off at  09:05"));

    // Priority asked for with the button; the look follows the energy manager's reply.
    tap(dishwasher, dishwasher->button->background->geometry());
    ASSERT_TRUE(testutil::waitUntil([&] { return dishwasher->buttonselected; }, 15000))
        << device.requests().join('\n').right(2000).toStdString();
    EXPECT_TRUE(asked("/pwrset", R"({"id":3501,"prio":true})"));

    // The flows the device holds.
    auto* flow = shownCell<TzarvoPWROverviewCell>("0");
    ASSERT_TRUE(flow);
    ASSERT_TRUE(testutil::waitUntil(
        [&] { return flow->overview->look().batteryLevel == QStringLiteral("62%"); }, 15000))
        << flow->overview->look().batteryLevel.toStdString();
    EXPECT_TRUE(flow->overview->batteryShown());
    EXPECT_TRUE(flow->overview->productionShown());

    // The station charges fast; its button turns fast charging off at the device.
    TzarvoOCPPChargerCell* station = nullptr;
    ASSERT_TRUE(testutil::waitUntil(
        [&] {
            station = shownCell<TzarvoOCPPChargerCell>("7");
            return station && station->currentButtonIcon == 2;
        },
        15000));
    EXPECT_EQ(station->currentLabel->text(), QStringLiteral("16 A"));
    EXPECT_TRUE(station->buttonselected);
    tap(station, station->button->background->geometry());
    ASSERT_TRUE(
        testutil::waitUntil([&] { return device.writes().contains(QStringLiteral("ocpp-7-3=1")); }, 15000))
        << device.writes().join(',').toStdString();

    // Both weather cells show the weather of the hour.
    for (TzarvoWeatherCell* w : form->findChildren<TzarvoWeatherCell*>()) {
        if (!w->isVisible())
            continue;
        ASSERT_TRUE(
            testutil::waitUntil([&] { return !w->weatherview->model().currentTemp.isEmpty(); }, 15000));
        EXPECT_TRUE(w->weatherview->model().currentTemp.contains(QStringLiteral("19")))
            << w->weatherview->model().currentTemp.toStdString();
        // Forecast hours are full hours, as a weather service gives them.
        for (const TWeatherColumn& c : w->weatherview->model().columns)
            if (c.texts.when.contains(u':'))
                EXPECT_TRUE(c.texts.when.endsWith(QStringLiteral(":00"))) << c.texts.when.toStdString();
    }
}

TEST_F(ShowcaseWebEnergy, WebPageShowsAndTakesTaps)
{
    gotoPage(351);
    auto* cell = [&]() -> TzarvoWebCell* {
        for (auto* c : form->findChildren<TzarvoWebCell*>())
            if (c->isVisible() && c->pagecomponent
                && c->pagecomponent->componentType() == QLatin1String("url"))
                return c;
        return nullptr;
    }();
    ASSERT_TRUE(cell);
    ASSERT_TRUE(testutil::waitUntil([&] { return cell->webv->view() != nullptr; }, 15000));
    QWebEngineView* view = cell->webv->view();
    ASSERT_TRUE(testutil::waitUntil(
        [&] {
            return view->title() == QStringLiteral("Heat pump")
                && runJs(view, "document.readyState").toString() == QLatin1String("complete");
        },
        30000))
        << view->url().toString().toStdString();
    EXPECT_EQ(view->url(), QUrl(web.url("/")));

    // A tap on "Warmer" where the page drew it.
    const QVariantList r = runJs(view,
        "(function(){var b=document.getElementById('up').getBoundingClientRect();"
        "return [b.left+b.width/2, b.top+b.height/2];})()")
                               .toList();
    ASSERT_EQ(r.size(), 2);
    QWidget* target = view->focusProxy() ? view->focusProxy() : view;
    const QPoint at(int(r[0].toDouble()), int(r[1].toDouble()));
    ASSERT_TRUE(target->rect().contains(at));
    ASSERT_TRUE(testutil::waitUntil(
        [&] {
            QTest::mouseClick(target, Qt::LeftButton, {}, at);
            return testutil::waitUntil(
                [&] { return runJs(view, "document.getElementById('t').textContent").toString() != "35"; },
                1000);
        },
        15000));
    EXPECT_EQ(runJs(view, "document.getElementById('t').textContent").toString(), QStringLiteral("36"));

    // The energy chart of the same page is composed from the device's chart page.
    ASSERT_TRUE(testutil::waitUntil([&] { return asked("/pwrcharts", QString()); }, 15000));
}

TEST_F(ShowcaseWebEnergy, PhotoPageIconsHoldTheFlowAndTheWeather)
{
    gotoPage(352);
    TzarvoPWROverview* flow = nullptr;
    TWeatherView* weather = nullptr;
    ASSERT_TRUE(testutil::waitUntil(
        [&] {
            flow = nullptr;
            weather = nullptr;
            for (auto* f : form->findChildren<TzarvoPWROverview*>())
                if (f->isVisible() && !qobject_cast<TzarvoPWROverviewCell*>(f->parent()))
                    flow = f;
            for (auto* w : form->findChildren<TWeatherView*>())
                if (w->isVisible() && !qobject_cast<TzarvoWeatherCell*>(w->parent()))
                    weather = w;
            return flow && weather && flow->look().batteryLevel == QStringLiteral("62%")
                && !weather->model().currentTemp.isEmpty();
        },
        15000))
        << (flow ? flow->look().batteryLevel.toStdString() : std::string("no flow")) << " "
        << (weather ? weather->model().currentTemp.toStdString() : std::string("no weather"));
    EXPECT_TRUE(weather->model().currentTemp.contains(QStringLiteral("19")));
}

} // namespace

/*
 * Ties a weather panel to its page node and to the controller's status group. The constructor
 * feeds the panel the node's name, options and kept value, then sizes the cell by its rows.
 * RefreshValues requests the group, and replies arriving through processStatusString or setValue
 * meet in take, which updates the node and the panel. Both reply paths ignore other groups, and
 * without a page component nothing is requested or taken.
 */
#include "media/weathercell.h"

#include "base/clock.h"
#include "media/cellkit.h"
#include "media/mediajson.h"
#include "media/weatherview.h"
#include "model/pagecomponent.h"

#include <cmath>

TzarvoWeatherCell::TzarvoWeatherCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc)
    : TzarvoBaseCell(kit, AOwner, pc)
{
    BGfill->setHitTest(false);
    weatherview = new TWeatherView(kit.pictures, kit.words, kit.theme, this);
    weatherview->SF = SF;
    weatherview->onTapped = [this] { userActive(); };
    if (pc) {
        weatherview->setTitle(pc->name());
        weatherview->setExtra(pc->rawOptions());
        weatherview->setValue(pc->currentSValue());
    }
    weatherview->show();
    doLayout(nullptr);
}

TzarvoWeatherCell::~TzarvoWeatherCell()
{
    RemoveFromSenders();
}

void TzarvoWeatherCell::setFGColor(TAlphaColor colour)
{
    TzarvoBaseCell::setFGColor(colour);
    if (!weatherview)
        return;
    weatherview->fgColor = colour;
    // Refreshes the whole view and not just its colours, because updateViewData tints the error
    // picture with the text colour.
    weatherview->updateViewData();
}

void TzarvoWeatherCell::setExtra(const QString& e)
{
    TzarvoBaseCell::setExtra(e);
    if (weatherview && pagecomponent) {
        weatherview->setExtra(pagecomponent->rawOptions());
        doLayout(nullptr);
    }
}

void TzarvoWeatherCell::doLayout(QObject*)
{
    if (laying_ || !weatherview)
        return;
    // Should fitting the cell lead back into doLayout, the nested call returns at once.
    laying_ = true;
    const bool d1 = DesignOne();
    const double row = (d1 ? 80 : 60) * SF;
    FitPanelCell(
        *this, int(std::lround(WeatherCellRows(weatherview->options) * row)), weatherview, d1 ? 20 : 10);
    weatherview->Layout();
    laying_ = false;
}

void TzarvoWeatherCell::RefreshValues()
{
    TzarvoBaseCell::RefreshValues();
    if (!pagecomponent || !weatherview)
        return;
    if (WeatherRecentlyTaken(weatherview->data.lastcurrent, Clock().wallMs() / 1000))
        return;
    if (!pagecomponent->statusGroup().isEmpty())
        kit.values.getValueForGroup(pagecomponent->statusGroup(), this, 0);
}

void TzarvoWeatherCell::take(const QString& value)
{
    // Only a weather document replaces the kept one.
    if (pagecomponent && DecodeBase64JsonObject(value))
        pagecomponent->setCurrentSValue(value);
    // The panel also gets a text that is no document: ApplyWeatherValue then leaves lastcurrent at
    // 0, so the next RefreshValues asks again instead of waiting out the 180 s.
    weatherview->setValue(value);
}

void TzarvoWeatherCell::statusIds(TStatusIds& ids) const
{
    TzarvoBaseCell::statusIds(ids);
    if (pagecomponent && !pagecomponent->statusGroup().isEmpty())
        ids.s.append(pagecomponent->statusGroup());
}

void TzarvoWeatherCell::processStatusString(const QString& group, const QString& value, const QString& ttype)
{
    TzarvoBaseCell::processStatusString(group, value, ttype);
    if (pagecomponent && !pagecomponent->statusGroup().isEmpty() && group == pagecomponent->statusGroup())
        take(value);
}

void TzarvoWeatherCell::setValue(const QString& id, const QString&, const QString& value, int)
{
    if (pagecomponent && !pagecomponent->statusGroup().isEmpty() && id == pagecomponent->statusGroup())
        take(value);
}

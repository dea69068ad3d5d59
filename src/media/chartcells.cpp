/*
 * Hands the charts to the page framework: the chart kinds, the graph cell, and factories for the
 * statistics registry and for the chart view that a photo-page icon embeds. RegisterChartCells
 * makes no view or registry itself; that happens when the stored factories are called.
 */
#include "media/chartcells.h"

#include "media/chartview.h"
#include "media/graphcell.h"
#include "media/mediakinds.h"
#include "media/statistics.h"
#include "pages/pagekit.h"
#include "pages/photoviews.h"

namespace {

// The chart a photo-page icon embeds, without its period row; freed with the icon.
class TChartIconView final : public TChartView, public IzarvoPhotoView {
public:
    TChartIconView(const TzarvoCellKit& kit, QWidget* parent, const TPhotoViewRequest& r)
        : TChartView(kit, parent, r.statisticsId)
    {
        title = r.title;
        fgColor = r.fgColor;
        showTopRowInCell = false;
        if (!r.styleLookup.isEmpty())
            setProperty("zstyle", r.styleLookup);
    }
    QWidget* viewWidget() override { return this; }
    void setExtra(const QString& e) override { TChartView::setExtra(e); }
    // Colours and values that the icon passes on later have no effect; the constructor took the
    // colour from the request.
    void setFgColor(TAlphaColor) override { }
    void setValue(const QString&) override { }
    // Without the class name this would call itself without end.
    void doLayout() override { TChartView::doLayout(); }
};

} // namespace

void RegisterChartCells(TzarvoPageParts& parts)
{
    RegisterChartKinds(parts.kinds);
    parts.makeStatistics = [](IzarvoDeviceValues& values) -> std::unique_ptr<IzarvoStatisticsRegistry> {
        return std::make_unique<TChartStatisticsController>(values);
    };
    parts.registerCell<TzarvoGraphCell>(kGraphCell);
    parts.registerPhotoView(TPhotoViewKind::Chart,
        [](const TzarvoCellKit& kit, const TPhotoViewRequest& r, QWidget* parent) -> IzarvoPhotoView* {
            return new TChartIconView(kit, parent, r);
        });
}

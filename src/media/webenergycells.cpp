#include "media/webenergycells.h"

#include "controller/frontdoor.h"
#include "media/browserframe.h"
#include "media/chargercell.h"
#include "media/mediajson.h"
#include "media/pwrelementcell.h"
#include "media/pwroverview.h"
#include "media/pwroverviewcell.h"
#include "media/weathercell.h"
#include "media/weatherview.h"
#include "media/webcell.h"
#include "model/pagecomponent.h"
#include "pages/cellfactory.h"
#include "pages/photoviews.h"

namespace {

// The energy-flow picture of a photo-page icon; freed with the icon.
class TPWROverviewIconView final : public TzarvoPWROverview, public IzarvoPhotoView {
public:
    TPWROverviewIconView(TzarvoPageComponent* pc, QWidget* parent)
        : TzarvoPWROverview(pc, parent)
    {
    }
    QWidget* viewWidget() override { return this; }
    void setExtra(const QString& e) override
    {
        TzarvoPWROverview::setExtra(e);
        updateViewColors();
    }
    void setFgColor(TAlphaColor c) override
    {
        fgColor = c;
        updateViewColors();
        updateViewData();
    }
    void setValue(const QString& v) override { TzarvoPWROverview::setValue(v); }
    void doLayout() override { Layout(); }
};

// The weather panel of a photo-page icon; it keeps the node's last weather as the cell does.
class TWeatherIconView final : public TWeatherView, public IzarvoPhotoView {
public:
    TWeatherIconView(TzarvoPageComponent* pc, const QString& title, QWidget* parent)
        : TWeatherView(parent)
        , pc_(pc)
    {
        SF = Controller().pageScale();
        setTitle(title);
    }
    QWidget* viewWidget() override { return this; }
    void setExtra(const QString& e) override { TWeatherView::setExtra(e); }
    void setFgColor(TAlphaColor c) override
    {
        fgColor = c;
        updateViewData();
    }
    void setValue(const QString& v) override
    {
        if (pc_ && v != pc_->currentSValue() && DecodeBase64JsonObject(v))
            pc_->setCurrentSValue(v);
        TWeatherView::setValue(v);
    }
    void doLayout() override { Layout(); }
    qint64 lastCurrent() const override { return data.lastcurrent; }

private:
    TzarvoNodePointer pc_;
};

template <typename Cell> void registerCell(TCellClass cls)
{
    RegisterCellMaker(
        cls, [](QObject* owner, TzarvoPageComponent* pc, bool) -> std::unique_ptr<TzarvoBaseCell> {
            return std::make_unique<Cell>(owner, pc);
        });
}

} // namespace

void RegisterWebEnergyCells()
{
    RegisterWebSchemes();
    registerCell<TzarvoWebCell>(TCellClass::Web);
    registerCell<TzarvoWeatherCell>(TCellClass::Weather);
    registerCell<TzarvoOCPPChargerCell>(TCellClass::OCPPCharger);
    registerCell<TzarvoPWRElementCell>(TCellClass::PWRElement);
    registerCell<TzarvoPWROverviewCell>(TCellClass::PWROverview);
    RegisterPhotoViewMaker(
        TPhotoViewKind::PWROverview, [](const TPhotoViewRequest& r, QWidget* parent) -> IzarvoPhotoView* {
            return new TPWROverviewIconView(r.pc, parent);
        });
    RegisterPhotoViewMaker(
        TPhotoViewKind::Weather, [](const TPhotoViewRequest& r, QWidget* parent) -> IzarvoPhotoView* {
            return new TWeatherIconView(r.pc, r.title, parent);
        });
}

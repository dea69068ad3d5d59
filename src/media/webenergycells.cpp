/*
 * Connects the web, energy, charger and weather cells and two photo-page panels to the page
 * framework. The two local classes adapt existing panels to IzarvoPhotoView by passing options,
 * colour, value and layout calls on to them. RegisterWebEnergyCells enters the cell classes under
 * their kinds and supplies lambdas that build a panel for each request.
 */
#include "media/webenergycells.h"

#include "media/browserframe.h"
#include "media/chargercell.h"
#include "media/mediajson.h"
#include "media/mediakinds.h"
#include "media/pwrelementcell.h"
#include "media/pwroverview.h"
#include "media/pwroverviewcell.h"
#include "media/weathercell.h"
#include "media/weatherview.h"
#include "media/webcell.h"
#include "model/pagecomponent.h"
#include "pages/pagekit.h"
#include "pages/photoviews.h"

namespace {

// The energy-flow picture of a photo-page icon; freed with the icon.
class TPWROverviewIconView final : public TzarvoPWROverview, public IzarvoPhotoView {
public:
    TPWROverviewIconView(const TzarvoCellKit& kit, TzarvoPageComponent* pc, QWidget* parent)
        : TzarvoPWROverview(kit, pc, parent)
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
        // The update calls take no colour, so the field must be set before them.
        fgColor = c;
        updateViewColors();
        updateViewData();
    }
    // The qualified name is needed: a plain setValue would call this override again without end.
    // The same holds for setExtra.
    void setValue(const QString& v) override { TzarvoPWROverview::setValue(v); }
    void doLayout() override { Layout(); }
};

// The weather panel of a photo-page icon; it keeps the node's last weather as the cell does.
class TWeatherIconView final : public TWeatherView, public IzarvoPhotoView {
public:
    TWeatherIconView(const TzarvoCellKit& kit, TzarvoPageComponent* pc, const QString& title, QWidget* parent)
        : TWeatherView(kit.pictures, kit.words, kit.theme, parent)
        , pc_(pc)
    {
        // SF starts at 1, so the page's scale is put in before the panel gets its title.
        SF = kit.session.pageScale();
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
        // Only text that differs from the stored value and decodes to a JSON object reaches the
        // node, so a malformed value cannot replace the last good weather. The panel below gets
        // the value in either case.
        if (pc_ && v != pc_->currentSValue() && DecodeBase64JsonObject(v))
            pc_->setCurrentSValue(v);
        TWeatherView::setValue(v);
    }
    void doLayout() override { Layout(); }
    qint64 lastCurrent() const override { return data.lastcurrent; }

private:
    // May be null; setValue then only feeds the panel.
    TzarvoNodePointer pc_;
};

} // namespace

void RegisterWebEnergyCells(TzarvoPageParts& parts)
{
    RegisterWebEnergyKinds(parts.kinds);
    RegisterWebSchemes();
    parts.registerCell<TzarvoWebCell>(kWebCell);
    parts.registerCell<TzarvoWeatherCell>(kWeatherCell);
    parts.registerCell<TzarvoOCPPChargerCell>(kChargerCell);
    parts.registerCell<TzarvoPWRElementCell>(kPWRElementCell);
    parts.registerCell<TzarvoPWROverviewCell>(kPWROverviewCell);
    // The lambda captures nothing: kit, request and parent come with each call, so it holds no
    // reference that could expire before an icon is built.
    parts.registerPhotoView(TPhotoViewKind::PWROverview,
        [](const TzarvoCellKit& kit, const TPhotoViewRequest& r, QWidget* parent) -> IzarvoPhotoView* {
            return new TPWROverviewIconView(kit, r.pc, parent);
        });
    parts.registerPhotoView(TPhotoViewKind::Weather,
        [](const TzarvoCellKit& kit, const TPhotoViewRequest& r, QWidget* parent) -> IzarvoPhotoView* {
            return new TWeatherIconView(kit, r.pc, r.title, parent);
        });
}

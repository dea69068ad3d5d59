/*
 * Connects one TzarvoPWROverview to the cell framework. Flow texts come in through setValue,
 * directly or by way of processStatusString, and are passed to the overview if the id is the flow
 * object's. Options and colours are handed down in the same way, and doLayout fits the card around
 * the picture.
 */
#include "media/pwroverviewcell.h"

#include "media/cellkit.h"
#include "media/pwroverview.h"
#include "model/pagecomponent.h"

#include <cmath>

TzarvoPWROverviewCell::TzarvoPWROverviewCell(
    const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc)
    : TzarvoBaseCell(kit, AOwner, pc)
{
    BGfill->setHitTest(false);
    // overview is still null here, so a layout set off by this resize relies on the null test in
    // doLayout.
    resize(width(), int(std::lround(240 * SF)));
    overview = new TzarvoPWROverview(kit, pc, this);
    if (pc) {
        overview->setExtra(pc->options());
        overview->setValue(pc->currentSValue());
    }
    overview->show();
    doLayout(nullptr);
}

TzarvoPWROverviewCell::~TzarvoPWROverviewCell()
{
    RemoveFromSenders();
}

void TzarvoPWROverviewCell::setFGColor(TAlphaColor colour)
{
    TzarvoBaseCell::setFGColor(colour);
    if (!overview)
        return;
    // Store the colour first: both updates below read it, one for tinting and one for the arrow
    // set.
    overview->fgColor = colour;
    overview->updateViewColors();
    overview->updateViewData();
}

void TzarvoPWROverviewCell::setExtra(const QString& e)
{
    TzarvoBaseCell::setExtra(e);
    if (overview && pagecomponent) {
        overview->setExtra(pagecomponent->options());
        overview->updateViewColors();
    }
}

void TzarvoPWROverviewCell::doLayout(QObject*)
{
    // Fitting changes the cell itself; the flag ends the recursion should that lead back here.
    if (laying_)
        return;
    laying_ = true;
    // The card holds the whole picture.
    FitPanelCell(*this, int(std::lround(240 * kit.session.pageScale())), overview, DesignOne() ? 20 : 10);
    if (overview)
        overview->Layout();
    laying_ = false;
}

void TzarvoPWROverviewCell::RefreshValues()
{
    TzarvoBaseCell::RefreshValues();
    if (pagecomponent)
        kit.values.getValueForGroup(QLatin1String(kPWRFlowCid), this, 0);
}

void TzarvoPWROverviewCell::setValue(const QString& id, const QString&, const QString& value, int)
{
    // Accepts the id with and without "cid", the same two forms that statusIds adds.
    if (IsPWRFlowId(id) && overview)
        overview->setValue(value);
}

void TzarvoPWROverviewCell::statusIds(TStatusIds& ids) const
{
    TzarvoBaseCell::statusIds(ids);
    ids.s << QString::fromLatin1(kPWRFlowCid) << QString::fromLatin1(kPWRFlowId);
}

void TzarvoPWROverviewCell::processStatusString(
    const QString& group, const QString& value, const QString& ttype)
{
    TzarvoBaseCell::processStatusString(group, value, ttype);
    if (IsPWRFlowId(group))
        setValue(group, QString(), value, 0);
}

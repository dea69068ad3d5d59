/*
 * Shows one room-temperature controller as texts and a state picture. Status text comes from the
 * component's stored value or from a reply in setValue; setRTCstatus merges it into status, and
 * UpdateRTC turns status and options into texts, picture and visibility before it calls doLayout.
 * The pop-up is shared between cells and belongs to one at a time: SelectCell claims it through
 * parentCell, and setValue forwards a status to it only while this cell holds that claim.
 */
#include "cells/rtcsmallcell.h"

#include "base/colors.h"
#include "base/localimages.h"
#include "cells/cellpictures.h"
#include "cells/rtcpopup.h"
#include "model/pagecomponent.h"
#include "model/theme.h"

#include <cmath>

namespace {

// The heat/cool state and the fan stages are left out because UpdateRTC does not read them; in
// this cell's status they keep their defaults.
constexpr unsigned kCompactFields = kRTCIconState | kRTCCurrentTemp | kRTCSetPoint | kRTCHVACMode;

} // namespace

TzarvoRTCSmallCell::TzarvoRTCSmallCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc)
    : TzarvoBaseCell(kit, AOwner, pc)
{
    rightLabel->hide();
    if (pc) {
        rtcid = RTCId(pc->nodeValue());
        statusGroup_ = RTCStatusGroup(pc->nodeValue());
        leftLabel->setText(pc->name());
    }
    valLabel = std::make_unique<TzCellLabel>(this);
    valLabel->setLabelFont(kit.theme.mediumFont());
    valLabel->setTextAlign(Qt::AlignRight | Qt::AlignVCenter);
    valLabel2 = std::make_unique<TzCellLabel>(this);
    valLabel2->setLabelFont(kit.theme.valueFont());
    valLabel2->setTextAlign(Qt::AlignRight | Qt::AlignVCenter);
    valLabel2->hide();
    mainImage = std::make_unique<TzCellImage>(this);
    // The stored text is already decoded, since setValue stores it that way, so it goes straight
    // to setRTCstatus. A single character counts as no status.
    if (pc && pc->sValue1().size() > 1)
        setRTCstatus(pc->sValue1());
    // Needed also without a stored status: the set point is then still -200, outside the known
    // range, and the cell shows "-" instead of a number.
    UpdateRTC();
    setEnabledChanged(pc ? pc->isEnabled() : true);
}

TzarvoRTCSmallCell::~TzarvoRTCSmallCell()
{
    // RefreshValues registers this object as the receiver of replies, so it is withdrawn before
    // the cell is gone.
    kit.values.RemoveAllSenders(this);
    // Any compact cell that goes closes the shared pop-up, also one it does not own.
    if (TRTCPopupForm* popup = kit.popups.existing<TRTCPopupForm>()) {
        // Cut before close(), so that closing cannot reach a half-destroyed cell through
        // parentCell.
        popup->parentCell = nullptr;
        popup->close();
    }
}

void TzarvoRTCSmallCell::setFGColor(TAlphaColor colour)
{
    TzarvoBaseCell::setFGColor(colour);
    if (DesignOne() && !forceClassic) {
        valLabel->setFontColor(colour);
        valLabel2->setFontColor(kit.theme.secondaryTextColor());
    } else {
        valLabel->setFontColor(colour);
        // Light text gets the lighter grey, dark text the darker one; colour 0 takes the darker
        // grey without a lightness test.
        valLabel2->setFontColor(colour != 0 && IsLightColor(colour) ? 0xCCB3B3B3 : 0xCC4D4D4D);
    }
}

void TzarvoRTCSmallCell::setExtra(const QString& e)
{
    TzarvoBaseCell::setExtra(e);
    // Parsing starts from defaults, so the eco type is carried over by hand: with 3 set earlier,
    // an option text that names none leaves it at 3. The other options are replaced.
    const int ecoType = options.ecoType;
    options = ParseRTCOptions(e);
    if (!options.ecoTypeGiven)
        options.ecoType = ecoType;
    // Before the constructor has made the labels the options are only stored; its own UpdateRTC
    // applies them later.
    if (valLabel)
        UpdateRTC();
}

void TzarvoRTCSmallCell::setRTCstatus(const QString& s)
{
    ApplyRTCRecord(s, status, kCompactFields);
    UpdateRTC();
}

void TzarvoRTCSmallCell::UpdateRTC()
{
    const QString unit = RTCUnitSuffix(options);
    // Already scaled here, so doLayout subtracts it without px().
    rightInset_ = options.showMode ? 50 * SF : 0;
    const int st = status.iconState;
    const bool known = RTCSetPointKnown(status.setPoint);
    // In states 0 and 4 the set point shows unconditionally and the room temperature needs only
    // showCurrentTemp. In other states each also needs its own option, showTempSA or showTempCA.
    const bool normal = st == 0 || st == 4;
    mainImageName = RTCCompactStatePicture(st, options.ecoType);
    valLabel->hide();
    valLabel2->hide();
    if (!normal) {
        if (options.showTempSA) {
            valLabel->setText(RTCTempText(status.setPoint, known, unit));
            valLabel->show();
        }
    } else {
        valLabel->setText(RTCTempText(status.setPoint, known, unit));
        valLabel->show();
    }
    if ((normal && options.showCurrentTemp) || (!normal && options.showCurrentTemp && options.showTempCA)) {
        valLabel2->setText(RTCTempText(status.currentTemp, known, unit));
        valLabel2->show();
    }
    if (options.hvac) {
        const QString hvac = RTCHVACPicture(status.HVACcontrol_v);
        // An HVAC mode without a picture leaves the operating state's picture in place.
        if (!hvac.isEmpty())
            mainImageName = hvac;
    }
    QImage pic = TLocalImages::getResourceImage(mainImageName);
    // Tested on the final name, after the HVAC choice; "rtc006" keeps its own colours.
    if (mainImageName != QLatin1String("rtc006"))
        pic = TintedPicture(pic, kit.theme.accentColor());
    mainImage->setBitmap(pic);
    mainImage->setVisible(options.showMode);
    // Comes last because the layout depends on which labels are hidden and on how wide their texts
    // are.
    doLayout(nullptr);
}

void TzarvoRTCSmallCell::doLayout(QObject* Sender)
{
    TzarvoBaseCell::doLayout(Sender);
    if (!valLabel)
        return;
    auto px = [this](double v) { return int(std::lround(v * SF)); };
    const int w = width();
    const double ih = innerHeight > 0 ? innerHeight : height();
    const int side = px(50);
    mainImage->setGeometry(w - px(25) - side, int((ih - side) / 2), side, side);
    // With SF 1, width 400 and the picture shown, the picture starts at 325 and x is 400 - 130 -
    // 50 - 35 = 185, so the values end at 315, 10 before it. Without the picture x is 245 and they
    // end at 375.
    const int lw = px(130);
    // Clear of the state picture by a gap.
    const int x = int(w - lw - rightInset_ - px(rightInset_ > 0 ? 35 : 25));
    const double mid = ih / 2;
    if (!valLabel2->isHidden()) {
        valLabel2->setGeometry(x, int(mid - px(5) - px(20)), lw, px(20));
        valLabel->setGeometry(x, int(mid - px(3)), lw, px(26));
    } else {
        valLabel->setGeometry(x, int(mid - px(13)), lw, px(26));
    }
    if (!valLabel->isHidden() || !valLabel2->isHidden()) {
        // The title ends where the values' text begins.
        QFontMetrics fm(valLabel->labelFont());
        const int textW = std::max(fm.horizontalAdvance(valLabel->text()),
            QFontMetrics(valLabel2->labelFont()).horizontalAdvance(valLabel2->text()));
        const QRect t = leftLabel->geometry();
        // With the values ending at 315 and a text 60 wide, the title must end by 315 - 60 - 10 =
        // 245. It is only ever narrowed here, and never below 0.
        leftLabel->setGeometry(
            t.x(), t.y(), std::max(0, std::min(t.width(), x + lw - textW - px(10) - t.x())), t.height());
    }
}

void TzarvoRTCSmallCell::SelectCell(QObject*)
{
    if (doNotSelectCell || kit.scrollGuard.scrolledRecently())
        return;
    // baseSelect() may destroy the cell, so self is tested before any member is used again.
    QPointer<TzarvoRTCSmallCell> self(this);
    if (!baseSelect() || !self)
        return;
    TRTCPopupForm& popup = kit.popups.get<TRTCPopupForm>();
    popup.beginOpening();
    popup.setPC(pagecomponent);
    popup.host();
    popup.parentCell = this;
    // The pop-up starts from the last stored record and need not wait for the next reply; without
    // one it redraws what it holds.
    if (pagecomponent && pagecomponent->sValue1().size() > 1)
        popup.setRTCstatus(pagecomponent->sValue1());
    else
        popup.UpdateRTC();
}

void TzarvoRTCSmallCell::RefreshValues()
{
    TzarvoBaseCell::RefreshValues();
    if (!statusGroup_.isEmpty())
        kit.values.getValueForGroup(statusGroup_, this, 0);
}

void TzarvoRTCSmallCell::setValue(const QString&, const QString&, const QString& value, int)
{
    // A reply that arrives while the cell is not shown is dropped entirely, so it does not reach
    // the stored value either.
    if (!IsShownWithParent(this) || value.isEmpty())
        return;
    // A malformed reply leaves the stored record and the display as they were.
    const std::optional<QString> text = DecodeRTCReply(value);
    if (!text)
        return;
    if (pagecomponent)
        pagecomponent->setSValue1(*text);
    setRTCstatus(*text);
    TRTCPopupForm* popup = kit.popups.existing<TRTCPopupForm>();
    if (popup && popup->parentCell.data() == this)
        popup->setRTCstatus(*text);
}

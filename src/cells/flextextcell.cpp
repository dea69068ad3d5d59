/*
 * Joins a description and a value from the controller into one string and shows it on a single
 * label that spans the cell. The options fill basetext and knxtext, and a status for the
 * component's group reaches setValue while the cell is shown. There FlexCellText builds the string
 * from those two and the value, and setText hands it to the label when it differs from the last
 * one.
 */
#include "cells/flextextcell.h"

#include "base/languages.h"
#include "base/text.h"
#include "model/pagecomponent.h"
#include "pages/flexlabel.h"

QString FlexCellText(const QString& desc, bool knx, const QString& value, const QString& noInfo)
{
    // The marks are resolved before the value goes in, so a value that contains them is shown as
    // it came.
    QString d = desc;
    d.replace(QLatin1String("*comma*"), QLatin1String(","));
    d.replace(QLatin1String("*eqsign*"), QLatin1String("="));
    if (value.isEmpty())
        return desc.isEmpty() ? noInfo : d;
    if (knx)
        return d.replace(QLatin1String("[x]"), value);
    // Only the exact text "0" means no information; "0.0" is appended to the description. A
    // template has already returned above, so there a 0 takes the place of "[x]".
    if (value == QLatin1String("0"))
        return noInfo;
    return d + value;
}

TzarvoFlexTextCell::TzarvoFlexTextCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc)
    : TzarvoBaseCell(kit, AOwner, pc)
{
    leftLabel->hide();
    rightLabel->hide();
    if (pc)
        statusGroup_ = pc->statusGroup();
    FLabel = new TzFlexLabel(kit.theme, this);
    FLabel->FLabelx->setLabelFont(FS);
    FLabel->show();
    doLayout(nullptr);
}

TzarvoFlexTextCell::~TzarvoFlexTextCell() = default;

void TzarvoFlexTextCell::setFGColor(TAlphaColor colour)
{
    TzarvoBaseCell::setFGColor(colour);
    FLabel->FLabelx->setFontColor(colour);
}

void TzarvoFlexTextCell::setExtra(const QString& ee)
{
    TzarvoBaseCell::setExtra(ee);
    bool found = false;
    // A missing option keeps the earlier setting, and knxtext is only switched on here, not off.
    if (GetExtraValue(ee, QStringLiteral("kind"), &found) == QLatin1String("knx"))
        knxtext = true;
    const QString desc = GetExtraValue(ee, QStringLiteral("desc"), &found);
    if (found)
        basetext = desc;
}

void TzarvoFlexTextCell::doLayout(QObject* Sender)
{
    TzarvoBaseCell::doLayout(Sender);
    if (!FLabel)
        return;
    // The label spans the card (design one) or the row, inside the same margins as a title.
    if (DesignOne())
        FLabel->setGeometry(int(std::lround(25 * SF)), 0, std::max(0, width() - int(std::lround(55 * SF))),
            int(std::lround(innerHeight)));
    else
        FLabel->setGeometry(15, 0, std::max(0, width() - 20), height());
    FLabel->DoResize();
}

void TzarvoFlexTextCell::statusIds(TStatusIds& ids) const
{
    TzarvoBaseCell::statusIds(ids);
    if (!statusGroup_.isEmpty())
        ids.s.append(statusGroup_);
}

void TzarvoFlexTextCell::processStatusString(const QString& group, const QString& value, const QString& ttype)
{
    TzarvoBaseCell::processStatusString(group, value, ttype);
    if (!group.isEmpty() && group == statusGroup_ && IsShownWithParent(this))
        setValue(group, QString(), value, 0);
}

void TzarvoFlexTextCell::RefreshValues()
{
    TzarvoBaseCell::RefreshValues();
    kit.values.getValueForGroup(statusGroup_, this, 0);
}

void TzarvoFlexTextCell::setValue(const QString&, const QString&, const QString& value, int)
{
    setText(
        FlexCellText(basetext, knxtext, value, kit.words.text(QStringLiteral("No information available"))));
}

void TzarvoFlexTextCell::setText(const QString& svalue)
{
    // A repeated status stops here, so the label is not set again to the text it already shows.
    if (svalue == curtext)
        return;
    curtext = svalue;
    FLabel->setText(svalue);
}

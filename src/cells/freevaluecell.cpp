#include "cells/freevaluecell.h"

#include "base/text.h"
#include "model/pagecomponent.h"
#include "pages/photorules.h"

#include <algorithm>
#include <limits>

void TValueFormat::applyOptions(const QString& options)
{
    bool found = false;
    QString v = GetExtraValue(options, QStringLiteral("units"), &found);
    if (found)
        units = UnescapeUnits(v);
    v = GetExtraValue(options, QStringLiteral("preunits"), &found);
    if (found)
        preunits = UnescapeUnits(v);
    v = GetExtraValue(options, QStringLiteral("factor"), &found);
    if (found)
        factor = ParseFloat(v);
    v = GetExtraValue(options, QStringLiteral("shift"), &found);
    if (found)
        shift = ParseFloat(v);
    v = GetExtraValue(options, QStringLiteral("decimals"), &found);
    if (found) {
        constexpr qint64 kNone = std::numeric_limits<qint64>::min();
        const qint64 d = SafeStrToInt64(v, kNone);
        // A format width from the configuration is held to what a float can show.
        if (d != kNone)
            decimals = int(std::clamp<qint64>(d, 0, 15));
    }
}

QString TValueFormat::text(float value, const QLocale& locale) const
{
    const float x = float(factor * double(value) + shift);
    const QString dp = locale.decimalPoint();
    return preunits + PhotoFixedText(double(x), decimals, dp.isEmpty() ? u'.' : dp.at(0)) + units;
}

TzarvoFreeValueCell::TzarvoFreeValueCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc)
    : TzarvoBaseCell(kit, AOwner, pc)
{
    if (pc)
        statusGroup_ = pc->statusGroup();
}

void TzarvoFreeValueCell::setExtra(const QString& e)
{
    TzarvoBaseCell::setExtra(e);
    format_.applyOptions(e);
}

void TzarvoFreeValueCell::statusIds(TStatusIds& ids) const
{
    TzarvoBaseCell::statusIds(ids);
    ids.s.append(statusGroup_);
}

void TzarvoFreeValueCell::processStatusString(
    const QString& group, const QString& value, const QString& ttype)
{
    TzarvoBaseCell::processStatusString(group, value, ttype);
    // Compared first: a status block passes every line by every cell.
    if (group == statusGroup_ && IsShownWithParent(this))
        setValue(group, QString(), value, 0);
}

void TzarvoFreeValueCell::RefreshValues()
{
    TzarvoBaseCell::RefreshValues();
    kit.values.getValueForGroup(statusGroup_, this, 0);
}

void TzarvoFreeValueCell::setValue(const QString& id, const QString&, const QString& value, int)
{
    if (!IsShownWithParent(this) || value.isEmpty() || !pagecomponent || id != statusGroup_)
        return;
    // A value that is no number is no reading: it shows as unknown ("- V"), where a scaled 0
    // ("0.00 V") looked measured, and the last reading stays stored.
    const std::optional<double> number = DotStrToFloat(value.trimmed());
    QString text = format_.preunits + QStringLiteral("-") + format_.units;
    if (number) {
        const float v = float(*number);
        pagecomponent->setCurrentFValue(double(v));
        text = format_.text(v);
    }
    // The same text keeps its place: no layout pass for a repeated value.
    if (text == rightLabel->text())
        return;
    rightLabel->setText(text);
    doLayout(nullptr);
}

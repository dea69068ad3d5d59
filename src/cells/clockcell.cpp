/*
 * Shows a count of unix seconds as date and time text and advances it with a one-second timer. The
 * cell's extra settings choose the pattern and height, and status values for its group arrive in
 * setValue, which stores the count and starts or stops the timer. New values and ticks both go
 * through showTime, which touches the label only when the text differs.
 */
#include "cells/clockcell.h"

#include "base/clock.h"
#include "base/text.h"
#include "model/pagecomponent.h"
#include "pages/photorules.h"

#include <limits>

// Minutes are written nn because mm already means the month. With only the time shown, no seconds
// and a 12-hour clock, the result is "h:nn ampm".
QString ClockFormatString(const TClockFlags& f)
{
    QString s;
    if (f.DispDate)
        s += f.DispDateUS ? QLatin1String("mm-dd-yyyy") : QLatin1String("dd-mm-yyyy");
    if (f.DispTime) {
        if (f.DispDate)
            s += QLatin1String("     ");
        s += f.Disp24h ? QLatin1String("hh:") : QLatin1String("h:");
        s += QLatin1String("nn");
        if (f.DispSecs)
            s += QLatin1String(":ss");
        if (!f.Disp24h)
            s += QLatin1String(" ampm");
    }
    return s;
}

double ClockCellHeight(bool designOne, double SF, bool low, bool prevHasShadow, bool bottomShadow)
{
    if (!designOne)
        return low ? 25 : 50;
    // The shadow margin below a group's last card stays, as on every design-one cell.
    return (low ? 40 : 80) * SF - (prevHasShadow ? 6 : 0) + (bottomShadow ? 6 : 0);
}

TzarvoClockCell::TzarvoClockCell(
    const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc, bool prevHasShadow)
    : TzarvoBaseCell(kit, AOwner, pc)
{
    this->prevHasShadow = prevHasShadow;
    if (pc)
        statusGroup_ = pc->statusGroup();
    setFormatString();
}

// Defined here because the header only declares TzTimer, and unique_ptr needs the full class to
// delete it.
TzarvoClockCell::~TzarvoClockCell() = default;

void TzarvoClockCell::setExtra(const QString& e)
{
    TzarvoBaseCell::setExtra(e);
    // A key that is absent leaves its flag as it was, so a later text without it does not bring
    // the default back. The low height below differs: without its key it is off.
    auto flag = [&e](const char* key, bool& f) {
        bool found = false;
        const QString v = GetExtraValue(e, QString::fromLatin1(key), &found);
        if (found)
            f = v == QLatin1String("1");
    };
    flag("secs", flags.DispSecs);
    flag("24h", flags.Disp24h);
    flag("date", flags.DispDate);
    flag("time", flags.DispTime);
    flag("US", flags.DispDateUS);
    flag("tick", flags.tick);
    lowHeight = GetExtraValue(e, QStringLiteral("halfheight")) == QLatin1String("1");
    applyHeight();
    setFormatString();
    showTime();
    doLayout(nullptr);
}

void TzarvoClockCell::applyHeight()
{
    const double h = ClockCellHeight(
        DesignOne(), SF, lowHeight, prevHasShadow, pagecomponent && pagecomponent->hasBottomShadowMargin());
    // Compared after rounding, as the widget's height is a whole number; a fractional height would
    // otherwise force a layout each time.
    if (int(std::lround(h)) != height()) {
        resize(width(), int(std::lround(h)));
        doLayout(nullptr);
    }
}

void TzarvoClockCell::updategrouping()
{
    // The base gives a plain row's height back.
    TzarvoBaseCell::updategrouping();
    applyHeight();
}

void TzarvoClockCell::showTime()
{
    const QString t = getFormattedTime();
    if (t == rightLabel->text())
        return;
    rightLabel->setText(t);
    // A tick mostly keeps the text's width: the row is laid out only when it changes.
    if (t.isEmpty() || rightLabel->isHidden()
        || TextAutoWidth(t, rightLabel->labelFont()) != rightLabel->width())
        doLayout(nullptr);
}

void TzarvoClockCell::setFormatString()
{
    formatstring = ClockFormatString(flags);
    texts_ = LocaleTimeTexts(QLocale());
}

QString TzarvoClockCell::getFormattedTime() const
{
    return FormatPhotoTime(ival, formatstring, texts_);
}

void TzarvoClockCell::statusIds(TStatusIds& ids) const
{
    TzarvoBaseCell::statusIds(ids);
    ids.s.append(statusGroup_);
}

void TzarvoClockCell::processStatusString(const QString& group, const QString& value, const QString& ttype)
{
    TzarvoBaseCell::processStatusString(group, value, ttype);
    if (group == statusGroup_)
        setValue(group, QString(), value, 0);
}

void TzarvoClockCell::RefreshValues()
{
    TzarvoBaseCell::RefreshValues();
    kit.values.getValueForGroup(statusGroup_, this, 0);
}

void TzarvoClockCell::setValue(const QString& id, const QString&, const QString& value, int)
{
    if (id != statusGroup_)
        return;
    // The smallest 64-bit number marks text that is no number, so 0 and negative seconds remain
    // valid times. Unreadable text leaves the running count alone.
    constexpr qint64 kNone = std::numeric_limits<qint64>::min();
    const qint64 v = SafeStrToInt64(value, kNone);
    if (v != kNone)
        ival = v;
    // A hidden cell keeps the new seconds but neither updates its label nor starts or stops the
    // timer.
    if (!IsShownWithParent(this))
        return;
    showTime();
    if (!flags.tick) {
        ticktimer_.reset();
        return;
    }
    // A timer already running is left alone, so a new value corrects the count without shifting
    // the beat of the ticks.
    if (ticktimer_)
        return;
    ticktimer_ = std::make_unique<TzTimer>();
    ticktimer_->setInterval(1000);
    connect(ticktimer_.get(), &TzTimer::timeout, this, &TzarvoClockCell::onTick);
    ticktimer_->start();
}

void TzarvoClockCell::onTick()
{
    // Each timeout counts as one second, however late it comes; the next value from outside
    // removes the drift.
    ++ival;
    showTime();
}

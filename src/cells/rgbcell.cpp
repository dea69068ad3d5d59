/*
 * Keeps one colour in step between the swatch, the shared colour pop-up and the controller's three
 * channel groups. The swatch is where the cell stores its current colour: picks, reports and
 * setToColor write it through showColour, and the trailing send and the pop-up read it back with
 * color(). A pick runs from the callback set in SelectCell to onColorChange, which either sends at
 * once or leaves the colour to onColorTimer. Reports come in through processStatusString or
 * setValue and meet in channelUpdate. lastManualSend ties the two directions together, since it
 * both spaces the sends and holds off reports that follow one.
 */
#include "cells/rgbcell.h"

#include "base/listitems.h"
#include "base/text.h"
#include "cells/cellpictures.h"
#include "cells/colorwheelpopup.h"
#include "cells/dimmerrules.h"
#include "controller/frontdoor.h"
#include "model/pagecomponent.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qint64 kSendGapMs = 500;
constexpr int kTickMs = 250;
constexpr qint64 kEchoMs = 1000;

// Channel 0 is red, 1 green, 2 blue. For 0xFF336699 channel 1 shifts by 8 and gives 0x66.
int channelOf(TAlphaColor c, int ch)
{
    return int((c >> (16 - 8 * ch)) & 0xff);
}

// Replaces one byte, keeps the other two and forces the result opaque: 0xFF336699 with channel 1
// set to 0x10 becomes 0xFF331099.
TAlphaColor withChannel(TAlphaColor c, int ch, int v)
{
    const int shift = 16 - 8 * ch;
    return (c & ~(TAlphaColor(0xff) << shift)) | (TAlphaColor(v & 0xff) << shift) | 0xff000000;
}

} // namespace

void TzColorSwatch::paint(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    // A thin outline keeps a swatch in the row's own colour visible.
    p.setPen(QPen(QColor(128, 128, 128, 160), 1));
    p.setBrush(ToQColor(colour | 0xff000000));
    // The half-pixel inset keeps the outline, which is centred on the path, inside the part's
    // geometry.
    const QRectF r = QRectF(geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (radius < 0)
        p.drawEllipse(r);
    else
        p.drawRoundedRect(r, radius, radius);
}

std::optional<int> RGBChannelValue(const QString& value)
{
    bool ok = false;
    const qlonglong v = value.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Clamped while still 64 bits wide, so "300" gives 255 and "-5" gives 0. Text such as "12.5",
    // or a number too long for 64 bits, has already failed the parse.
    return int(std::clamp<qlonglong>(v, 0, 255));
}

TzarvoRGBCell::TzarvoRGBCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc)
    : TzarvoBaseCell(kit, AOwner, pc)
    , colortimer(this)
{
    // Starting the clock at creation also means that a pick within the first 500 ms is not sent
    // directly but waits for the timer.
    lastManualSend = Clock().elapsedMs();
    rightLabel->hide();
    colorC = std::make_unique<TzColorSwatch>(this);
    colorC->resize(int(std::lround(30 * SF)), int(std::lround(30 * SF)));
    colorC->dockMargins = QMarginsF(10 * SF, 10 * SF, 10 * SF, 10 * SF);
    colorR = std::make_unique<TzColorSwatch>(this);
    colorR->radius = 5 * SF;
    colorR->resize(int(std::lround(50 * SF)), int(std::lround(50 * SF)));
    colorR->dockMargins = QMarginsF(25 * SF, 0, 26 * SF, 0);
    for (TzColorSwatch* s : {colorC.get(), colorR.get()}) {
        s->setHitTest(true);
        s->onClick = [this] { SelectCell(nullptr); };
    }
    const bool d1 = DesignOne();
    (d1 ? colorC : colorR)->hide();
    // Points at the swatch that stays visible, without owning it. doLayout compares it with colorR
    // to tell which design is in use.
    rightBox = d1 ? static_cast<TzPart*>(colorR.get()) : colorC.get();
    colortimer.setInterval(kTickMs);
    connect(&colortimer, &TzTimer::timeout, this, [this] { onColorTimer(); });
    // Each value is clamped before it is shifted, as 300 in the green place would otherwise set a
    // bit of red.
    if (pc)
        showColour(0xff000000 | TAlphaColor(std::clamp(pc->currentIValue(), 0, 255)) << 16
            | TAlphaColor(std::clamp(pc->currentIValue2(), 0, 255)) << 8
            | TAlphaColor(std::clamp(pc->currentIValue3(), 0, 255)));
    doLayout(nullptr);
    setEnabledChanged(pc ? pc->isEnabled() : true);
}

TzarvoRGBCell::~TzarvoRGBCell()
{
    kit.values.RemoveAllSenders(this);
    // Any RGB cell that goes closes the shared pop-up; its own opener is forgotten.
    if (TColorWheelPopupForm* popup = kit.popups.existing<TColorWheelPopupForm>()) {
        if (popup->parentCell.data() == this) {
            popup->parentCell = nullptr;
            popup->onColorPick = nullptr;
        }
        popup->close();
    }
    // The swatches are destroyed before the base class part of the cell, so the pointer must not
    // outlive them there.
    rightBox = nullptr;
}

// The group ids are emptied first, so a key missing from the new text leaves no id from an earlier
// call.
void TzarvoRGBCell::setExtra(const QString& e)
{
    TzarvoBaseCell::setExtra(e);
    RSt = GSt = BSt = RSe = GSe = BSe = QString();
    auto text = [&](const char* key) { return GetExtraValue(e, QString::fromLatin1(key)); };
    RSt = text("RSt");
    GSt = text("GSt");
    BSt = text("BSt");
    // Has to follow the three status ids, which statusIds reads; the send ids play no part in it.
    statusIdsChanged();
    RSe = text("RSg");
    GSe = text("GSg");
    BSe = text("BSg");
    bool found = false;
    const QString type = GetExtraValue(e, QStringLiteral("rgbtype"), &found);
    // Without the key ext keeps its value; with it, any text other than "3" or "4" gives 2.
    if (found)
        ext = type == QLatin1String("3") ? 3 : type == QLatin1String("4") ? 4 : 2;
    const TDimmerOptions icon = ParseDimmerOptions(e);
    if (icon.hasIcon)
        SetCellIcon(*this, true, icon.iconNr, icon.iconId, icon.iconInverted);
    doLayout(nullptr);
}

void TzarvoRGBCell::doLayout(QObject* Sender)
{
    TzarvoBaseCell::doLayout(Sender);
    // Docking stretches the square swatch of design one over the row's height, shadow margin
    // included: it is centred in the visible part of the row instead.
    if (rightBox == colorR.get() && innerHeight > 0) {
        // The right edge found by docking is kept. With SF 1 and an inner height of 70 the side is
        // 50 and the top 10; with 44 the side shrinks to 44 and the top is 0.
        const QRect g = colorR->geometry();
        const int side = std::min(int(std::lround(50 * SF)), int(innerHeight));
        colorR->setGeometry(g.x() + g.width() - side, int(std::lround((innerHeight - side) / 2)), side, side);
    }
}

// Both swatches take the colour, the hidden one too, because color() reads colorC in either
// design.
void TzarvoRGBCell::showColour(TAlphaColor k)
{
    colorC->colour = k;
    colorR->colour = k;
    colorC->update();
    colorR->update();
}

void TzarvoRGBCell::setToColor(TAlphaColor k)
{
    showColour(k | 0xff000000);
}

void TzarvoRGBCell::SelectCell(QObject*)
{
    if (doNotSelectCell || kit.scrollGuard.scrolledRecently())
        return;
    // The cell may be destroyed while baseSelect runs, so the pointer is tested before any member
    // is used again.
    QPointer<TzarvoRGBCell> self(this);
    if (!baseSelect() || !self)
        return;
    TColorWheelPopupForm& popup = kit.popups.get<TColorWheelPopupForm>();
    popup.beginOpening();
    popup.parentCell = this;
    if (pagecomponent)
        popup.setPC(pagecomponent);
    else
        popup.setName(leftLabel->text());
    popup.SetColor(color());
    // The pop-up is shared and can outlive the cell, so the callback holds a guarded pointer and
    // drops picks once the cell is gone.
    popup.onColorPick = [self](TAlphaColor k) {
        if (self)
            self->onColorChange(k);
    };
    // The cell's own look: a scene row is classic in every design.
    popup.DesignOne = DesignOne();
    popup.SelectType = ext == 3 ? 2 : ext == 4 ? 3 : 1;
    // The pop-up starts from the light's colour (rim and sliders), which it does not report.
    popup.settingColor = true;
    popup.setCurrentColor(color());
    popup.settingColor = false;
    popup.host();
}

// Sends the channels that have a send group as one multi send, then records time and colour.
// onColorTimer compares LastValueSend with color(), so k must be opaque like the colour on the
// swatch.
void TzarvoRGBCell::sendColour(TAlphaColor k)
{
    IzarvoDeviceValues& c = kit.values;
    c.initMultiSend();
    const QString* groups[] = {&RSe, &GSe, &BSe};
    for (int ch = 0; ch < 3; ++ch)
        if (!groups[ch]->isEmpty())
            c.setValueForGroup(*groups[ch], QStringLiteral("5.010"), QString::number(channelOf(k, ch)), this);
    c.doMultiSend();
    lastManualSend = Clock().elapsedMs();
    LastValueSend = k;
}

// Shows the pick first, then passes it to the scene item, the controller and the page component.
// With picks at 0, 200 and 400 ms after a quiet spell, the first goes out at once, the others only
// mark the change, and the tick at about 750 ms sends the last.
void TzarvoRGBCell::onColorChange(TAlphaColor k)
{
    k |= 0xff000000;
    showColour(k);
    if (linkedObject) {
        linkedObject->setRval(channelOf(k, 0));
        linkedObject->setGval(channelOf(k, 1));
        linkedObject->setBval(channelOf(k, 2));
        if (preview)
            PreviewSceneItem(kit.data, *linkedObject, this);
    }
    if (donotsend)
        return;
    if (pagecomponent && Clock().elapsedMs() - lastManualSend > kSendGapMs)
        sendColour(k);
    // Set after a direct send as well; the next tick then finds the colour already sent and stops
    // the timer.
    colorchangedmanual = true;
    // The trailing send's tick runs only while a pick may still have to go out.
    if (!colortimer.isActive())
        colortimer.start();
    if (pagecomponent) {
        pagecomponent->setCurrentIValue(channelOf(k, 0));
        pagecomponent->setCurrentIValue2(channelOf(k, 1));
        pagecomponent->setCurrentIValue3(channelOf(k, 2));
    }
}

void TzarvoRGBCell::onColorTimer()
{
    if (!colorchangedmanual || !pagecomponent) {
        colorchangedmanual = false;
        colortimer.stop();
        return;
    }
    // A hidden cell keeps both the mark and the timer, so the pick can still go out on a tick
    // after the cell is shown again.
    if (!IsShownWithParent(this))
        return;
    // Before the first send LastValueSend is empty and equals no colour, so a first pick is not
    // mistaken for one already sent.
    if (LastValueSend == color()) {
        colorchangedmanual = false;
        colortimer.stop();
        return;
    }
    if (Clock().elapsedMs() - lastManualSend > kSendGapMs) {
        sendColour(color());
        colorchangedmanual = false;
        colortimer.stop();
    }
}

// Puts one reported channel into the colour and the page component, leaving the other two as they
// are. Reports that come too soon after a send are dropped, not kept for later.
void TzarvoRGBCell::channelUpdate(int ch, const QString& value)
{
    if (!IsShownWithParent(this) || !pagecomponent || value.isEmpty())
        return;
    const std::optional<int> v = RGBChannelValue(value);
    if (!v)
        return;
    // Our own send coming back, or the first second of the cell.
    if (Clock().elapsedMs() - lastManualSend <= kEchoMs)
        return;
    donotsend = true;
    showColour(withChannel(color(), ch, *v));
    if (ch == 0)
        pagecomponent->setCurrentIValue(*v);
    else if (ch == 1)
        pagecomponent->setCurrentIValue2(*v);
    else
        pagecomponent->setCurrentIValue3(*v);
    donotsend = false;
}

void TzarvoRGBCell::statusIds(TStatusIds& ids) const
{
    TzarvoBaseCell::statusIds(ids);
    for (const QString* g : {&RSt, &GSt, &BSt})
        if (!g->isEmpty())
            ids.s.append(*g);
}

void TzarvoRGBCell::processStatusString(const QString& group, const QString& value, const QString& ttype)
{
    TzarvoBaseCell::processStatusString(group, value, ttype);
    const QString* groups[] = {&RSt, &GSt, &BSt};
    // The loop does not stop at a match, so channels that share a status group all take the value.
    for (int ch = 0; ch < 3; ++ch)
        if (!groups[ch]->isEmpty() && group == *groups[ch])
            channelUpdate(ch, value);
}

void TzarvoRGBCell::RefreshValues()
{
    TzarvoBaseCell::RefreshValues();
    if (!pagecomponent)
        return;
    const QString* groups[] = {&RSt, &GSt, &BSt};
    // The channel number goes along as the tag, by which setValue knows the channel a reply
    // belongs to.
    for (int ch = 0; ch < 3; ++ch)
        if (!groups[ch]->isEmpty())
            kit.values.getValueForGroup(*groups[ch], this, ch);
}

void TzarvoRGBCell::setValue(const QString&, const QString&, const QString& value, int tag)
{
    if (tag >= 0 && tag <= 2)
        channelUpdate(tag, value);
}

/*
 * Shows a set point between a minus and a plus button and sends a new value for each tap. A tap
 * goes through step to SetPointTap, which works out the next state without touching the cell; step
 * then stores it, updates the labels and sends either the set point or a shift. Values coming back
 * are matched by group in setValue, which ignores the set point's own status for a second after a
 * tap. The page component keeps the values too, so a new cell starts from them. Both designs share
 * this path and differ in labels, pictures and layout.
 */
#include "cells/freecontrolcell.h"

#include "base/clock.h"
#include "base/colors.h"
#include "base/localimages.h"
#include "base/text.h"
#include "model/pagecomponent.h"
#include "pages/design.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// Taps on the same group's status within this time after a tap are the old value coming back.
constexpr qint64 kEchoGuardMs = 1000;
// A finger needs this much room, whatever the picture's size.
constexpr int kMinTouch = 44;

} // namespace

TSetPointTap SetPointTap(const TSetPointState& s, const TSetPointOptions& o, bool plus)
{
    TSetPointTap t;
    t.next = s;
    // The step and the limits are in shown units, so the bus value is converted first and
    // converted back below. With factor 0.5, shift 0, step 1 and a bus value of 40, the cell shows
    // 20; plus makes it 21 and the new bus value is 42.
    double d = o.factor * double(s.val) + o.shift + (plus ? o.step : -o.step);
    if (d > o.maxval)
        d = o.maxval;
    if (d < o.minval)
        d = o.minval;
    // A factor of 0 shows every bus value as the shift: no bus value belongs to a new set point.
    const bool mapsBack = o.factor != 0;
    if (mapsBack)
        t.next.val = float((d - o.shift) / o.factor);
    if (!o.shiftMode) {
        if (mapsBack)
            t.sent = FloatToDotStr(double(t.next.val));
    } else if (o.shiftValueEIS != QLatin1String("6.010")) {
        // In shift mode the set point above still moves, so the display follows the tap at once,
        // but the text sent is the shift.
        t.next.shiftval = s.shiftval + (plus ? o.shiftValueStep : -o.shiftValueStep);
        t.sent = FloatToDotStr(t.next.shiftval);
    } else {
        // This type counts in whole steps: the shift is rounded to the nearest integer, halves
        // upwards, before it moves by one. 1.4 becomes 1 and plus sends 2; -1.5 becomes -1 and
        // minus sends -2. shiftValueStep plays no part here.
        const double n = std::floor(s.shiftval + 0.5) + (plus ? 1 : -1);
        t.next.shiftval = n;
        t.sent = QString::number(qint64(n));
    }
    return t;
}

void TzSetPointButton::paint(QPainter& p)
{
    // The top byte is the alpha: a fully transparent fill, the default, draws no card behind the
    // picture.
    if ((fill >> 24) != 0) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ToQColor(fill));
        p.drawRoundedRect(QRectF(picture), radius, radius);
    }
    paintPicture(p, picture);
}

void TzSetPointButton::place(const QRect& pic, const QSize& host)
{
    picture = pic;
    // The tap area is a square around the picture's centre, cut off at the host's edges. Uniting
    // it with the picture afterwards keeps the whole picture tappable even if the cut went into
    // it. A 30 pixel picture at x 10 to 39 gets an area from x 3 to 46.
    const int side = std::max(kMinTouch, std::max(pic.width(), pic.height()));
    QRect hit(0, 0, side, side);
    hit.moveCenter(pic.center());
    hit = hit.intersected(QRect(QPoint(0, 0), host)).united(pic);
    setGeometry(hit);
}

TzarvoFreeControlCell::TzarvoFreeControlCell(
    const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc)
    : TzarvoBaseCell(kit, AOwner, pc)
{
    leftLabel->hide();
    rightLabel->hide();
    if (pc)
        statusGroup_ = pc->statusGroup();
    const bool d1 = DesignOne();
    topLabel = std::make_unique<TzCellLabel>(this);
    topLabel->setLabelFont(FS);
    topLabel->setTextAlign(d1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignHCenter | Qt::AlignVCenter);
    valLabel = std::make_unique<TzCellLabel>(this);
    valLabel2 = std::make_unique<TzCellLabel>(this);
    if (d1) {
        valLabel->setLabelFont(kit.theme.smallFont());
        valLabel->setTextAlign(Qt::AlignRight | Qt::AlignVCenter);
        valLabel->setFontColor(kit.theme.secondaryTextColor());
        valLabel2->setLabelFont(kit.theme.mediumFont());
        valLabel2->setTextAlign(Qt::AlignHCenter | Qt::AlignVCenter);
    } else {
        valLabel->setLabelFont(FS);
        valLabel->setTextAlign(Qt::AlignHCenter | Qt::AlignVCenter);
        valLabel2->hide();
    }
    // Both buttons must exist before UpdateValueText runs below, because that can call doLayout,
    // which places them.
    minButton = std::make_unique<TzSetPointButton>(this);
    plusButton = std::make_unique<TzSetPointButton>(this);
    for (TzSetPointButton* b : {minButton.get(), plusButton.get()}) {
        b->setHitTest(true);
        b->radius = 5 * SF;
    }
    minButton->onClick = [this] { MinClick(); };
    plusButton->onClick = [this] { PlusClick(); };
    restyleButtons();
    // The component's stored values are shown until the first status arrives.
    if (pc) {
        val = float(pc->currentFValue());
        ctval = float(pc->currentFValue2());
        shiftval = pc->currentFValue3();
    }
    UpdateValueText();
    if (pc)
        setEnabledChanged(pc->isEnabled());
    doLayout(nullptr);
}

TzarvoFreeControlCell::~TzarvoFreeControlCell() = default;

// A group of "0" counts as none, just like an empty one.
bool TzarvoFreeControlCell::hasActualValue() const
{
    return !CTgroup.isEmpty() && CTgroup != QLatin1String("0");
}

void TzarvoFreeControlCell::restyleButtons()
{
    const bool d1 = DesignOne();
    if (d1) {
        const QImage minus = TLocalImages::getResourceImage(QStringLiteral("design01iconmin"));
        const QImage plus = TLocalImages::getResourceImage(QStringLiteral("design01iconplus"));
        minButton->setBitmap(minus);
        plusButton->setBitmap(plus);
        // The card's colour follows the press alone, while the icon's tint puts the disabled state
        // before the pressed one.
        for (TzSetPointButton* b : {minButton.get(), plusButton.get()}) {
            b->fill = b->pressed ? kit.theme.buttonSelectedColor() : kit.theme.buttonColor();
            const TAlphaColor icon = !isEnabled ? kit.theme.disabledIconColor()
                : b->pressed                    ? kit.theme.buttonSelectedIconColor()
                                                : kit.theme.buttonIconColor();
            b->setTint(icon);
            b->update();
        }
        return;
    }
    // The classic pictures come dark or light, after the text colour.
    const bool light = FfgColor != 0 && IsLightColor(FfgColor);
    minButton->setBitmap(
        TLocalImages::getResourceImage(light ? QStringLiteral("minw") : QStringLiteral("minz")));
    plusButton->setBitmap(
        TLocalImages::getResourceImage(light ? QStringLiteral("plusw") : QStringLiteral("plusz")));
}

void TzarvoFreeControlCell::setFGColor(TAlphaColor colour)
{
    TzarvoBaseCell::setFGColor(colour);
    topLabel->setFontColor(isEnabled ? colour : HalfAlpha(colour));
    // In design one the set point in valLabel2 takes the text colour, and valLabel keeps the
    // secondary colour from the constructor. The classic design has both values in valLabel.
    if (DesignOne())
        valLabel2->setFontColor(colour);
    else
        valLabel->setFontColor(colour);
    // The classic pictures are chosen by the text colour, so a new colour can mean other pictures.
    restyleButtons();
    setEnabledChanged(isEnabled);
}

void TzarvoFreeControlCell::setExtra(const QString& e)
{
    TzarvoBaseCell::setExtra(e);
    format.applyOptions(e);
    bool found = false;
    // Each call also sets found, so the check has to follow directly, before the next option is
    // read. An option that is not given leaves the current setting as it is.
    auto text = [&](const char* key) { return GetExtraValue(e, QString::fromLatin1(key), &found); };
    QString v = text("ct");
    if (found)
        CTgroup = v;
    v = text("st");
    if (found)
        options.step = ParseFloat(v);
    v = text("minval");
    if (found)
        options.minval = ParseFloat(v);
    v = text("maxval");
    if (found)
        options.maxval = ParseFloat(v);
    v = text("sendEIS");
    if (found)
        sendEIS = v;
    v = text("shiftsend");
    if (found)
        shiftGroup = v;
    v = text("shiftread");
    if (found)
        shiftReadGroup = v;
    // Called once the groups are read, since statusIds lists CTgroup and shiftReadGroup.
    statusIdsChanged();
    if (pagecomponent) {
        // These two come from the component's raw options rather than from e; a cell without a
        // component keeps a step of 1 and type 6.010.
        const QString raw = pagecomponent->rawOptions();
        v = GetExtraValue(raw, QStringLiteral("shiftstep"), &found);
        if (found)
            options.shiftValueStep = ParseFloatDef(v, 1);
        v = GetExtraValue(raw, QStringLiteral("shifteis"), &found);
        if (found)
            options.shiftValueEIS = v;
    }
    // Shown at once in the new units: a page that gets no value yet still shows them.
    if (topLabel)
        UpdateValueText();
}

void TzarvoFreeControlCell::UpdateValueText()
{
    const QString sp = format.text(val);
    const bool actual = hasActualValue();
    if (!DesignOne()) {
        // One label holds both values, the actual one first: "20.5 / 21" is 20.5 measured and 21
        // set.
        valLabel->setText(actual ? format.text(ctval) + QStringLiteral(" / ") + sp : sp);
        return;
    }
    valLabel2->setText(sp);
    valLabel->setText(actual ? format.text(ctval) : QString());
    // True when the label's visibility is the opposite of what is wanted. Only then is a new
    // layout needed, because the title is wider while the actual value is hidden.
    if (valLabel->isHidden() == actual) {
        valLabel->setVisible(actual);
        doLayout(nullptr);
    }
}

void TzarvoFreeControlCell::doLayout(QObject* Sender)
{
    const bool d1 = DesignOne();
    // Taller than a plain row: the buttons lie below the title.
    const bool shadow = pagecomponent && pagecomponent->hasBottomShadowMargin();
    const double rowH = d1 ? 120 * SF + (shadow ? 6 : 0) : 75 * SF;
    // Compared in whole pixels, so a row that already has its height is not resized again on each
    // layout.
    if (int(std::lround(rowH)) != height())
        resize(width(), int(std::lround(rowH)));
    TzarvoBaseCell::doLayout(Sender);
    if (!topLabel)
        return;
    const int w = width();
    const int h = int(std::lround(innerHeight));
    auto px = [this](double v) { return int(std::lround(v * SF)); };
    if (d1) {
        const int side = px(50);
        minButton->place(QRect(px(25), px(58), side, side), size());
        plusButton->place(QRect(w - px(76), px(58), side, side), size());
        valLabel2->setGeometry(px(100), px(58), std::max(0, w - px(200)), side);
        valLabel->setGeometry(w - px(125), px(5), px(100), px(50));
        // The title ends before the actual value, or runs on above the plus button when there is
        // none. With SF 1 and a width of 400 it is 245 wide beside the value and 344 without it.
        const int titleRight = valLabel->isHidden() ? w - px(31) : w - px(130);
        topLabel->setGeometry(px(25), px(5), std::max(0, titleRight - px(25)), px(50));
        return;
    }
    const int side = px(30);
    const int y = (h - side) / 2;
    // The buttons are placed first because the inset below is read from their tap areas, which are
    // larger than the pictures. With SF 1 and a width of 300 the areas end at 46 and begin at 253,
    // which gives an inset of 52 and texts 196 wide.
    minButton->place(QRect(px(10), y, side, side), size());
    plusButton->place(QRect(w - px(10) - side, y, side, side), size());
    // The texts keep clear of the buttons' tap areas.
    const int inset = std::max(minButton->geometry().right(), w - plusButton->geometry().left()) + 5;
    const int tw = std::max(0, w - 2 * inset);
    topLabel->setGeometry(inset, 0, tw, h / 2);
    // The lower half takes the odd pixel, so the two labels fill the height without a gap.
    valLabel->setGeometry(inset, h / 2, tw, h - h / 2);
}

void TzarvoFreeControlCell::updategrouping()
{
    // The base gives a plain row's height back.
    TzarvoBaseCell::updategrouping();
    // Puts back the height this control needs, which doLayout works out from the design.
    doLayout(nullptr);
}

void TzarvoFreeControlCell::statusIds(TStatusIds& ids) const
{
    TzarvoBaseCell::statusIds(ids);
    ids.s.append(statusGroup_);
    if (!CTgroup.isEmpty())
        ids.s.append(CTgroup);
    if (!shiftReadGroup.isEmpty())
        ids.s.append(shiftReadGroup);
}

void TzarvoFreeControlCell::processStatusString(
    const QString& group, const QString& value, const QString& ttype)
{
    TzarvoBaseCell::processStatusString(group, value, ttype);
    // The optional groups are tested for being empty first, or a status with an empty group name
    // would match one that is not set.
    const bool mine = group == statusGroup_ || (!CTgroup.isEmpty() && group == CTgroup)
        || (!shiftReadGroup.isEmpty() && group == shiftReadGroup);
    if (mine && IsShownWithParent(this))
        setValue(group, QString(), value, 0);
}

void TzarvoFreeControlCell::RefreshValues()
{
    TzarvoBaseCell::RefreshValues();
    // The last argument numbers the three requests, but setValue ignores its tag and tells the
    // values apart by group.
    kit.values.getValueForGroup(statusGroup_, this, 0);
    if (!CTgroup.isEmpty())
        kit.values.getValueForGroup(CTgroup, this, 1);
    if (!shiftReadGroup.isEmpty())
        kit.values.getValueForGroup(shiftReadGroup, this, 2);
}

void TzarvoFreeControlCell::setValue(const QString& id, const QString&, const QString& value, int)
{
    // An empty value is no reading and must not replace the number on show.
    if (!IsShownWithParent(this) || value.isEmpty())
        return;
    const float v = float(ParseFloat(value));
    bool changed = false;
    if (id == statusGroup_ && pagecomponent) {
        // Up to and including 1000 ms after a tap the set point's status is dropped, so an old
        // value cannot undo what the user just set. It is not kept for later: the tapped value
        // stays until another status comes. The actual value and the shift are not held back.
        const bool echo = lastManualSend_ && Clock().elapsedMs() - *lastManualSend_ <= kEchoGuardMs;
        if (!echo) {
            pagecomponent->setCurrentFValue(double(v));
            val = v;
            changed = true;
        }
    }
    // Separate tests rather than a chain, so a group that serves two purposes updates both values.
    if (!CTgroup.isEmpty() && id == CTgroup) {
        if (pagecomponent)
            pagecomponent->setCurrentFValue2(double(v));
        ctval = v;
        changed = true;
    }
    if (!shiftReadGroup.isEmpty() && id == shiftReadGroup) {
        shiftval = double(v);
        if (pagecomponent)
            pagecomponent->setCurrentFValue3(double(v));
        changed = true;
    }
    if (changed)
        UpdateValueText();
}

void TzarvoFreeControlCell::setEnabledChanged(bool e)
{
    TzarvoBaseCell::setEnabledChanged(e);
    if (!topLabel)
        return;
    topLabel->setFontColor(e ? FfgColor : HalfAlpha(FfgColor));
    // Only design one colours its buttons by the enabled state; the classic pictures do not depend
    // on it.
    if (DesignOne())
        restyleButtons();
}

void TzarvoFreeControlCell::PlusClick()
{
    step(true);
}

void TzarvoFreeControlCell::MinClick()
{
    step(false);
}

void TzarvoFreeControlCell::step(bool plus)
{
    // No scroll guard: a drag of the page ends the press, so a tap that reaches here is a tap.
    if (!isEnabled)
        return;
    // Noted before anything is sent, so a status that arrives during the send is already covered
    // by the echo guard. Each tap starts the second afresh.
    lastManualSend_ = Clock().elapsedMs();
    // Works on a copy: factor and shift are taken from the display format, so a tap counts in the
    // units on show, and a shift group being set is what turns shift mode on.
    TSetPointOptions o = options;
    o.factor = format.factor;
    o.shift = format.shift;
    o.shiftMode = !shiftGroup.isEmpty();
    const TSetPointTap t = SetPointTap({val, shiftval}, o, plus);
    val = t.next.val;
    shiftval = t.next.shiftval;
    if (pagecomponent)
        pagecomponent->setCurrentFValue(double(val));
    // The new value is shown before it is sent, without waiting for the controller to confirm it.
    UpdateValueText();
    if (t.sent) {
        // Sending may lead to this cell being deleted. The guard then turns null and no member is
        // touched afterwards; this is also why the group and type are held in local variables.
        QPointer<TzarvoFreeControlCell> self(this);
        const QString group
            = o.shiftMode ? shiftGroup : (pagecomponent ? pagecomponent->sendGroup() : QString());
        const QString eis = o.shiftMode ? o.shiftValueEIS : sendEIS;
        // Without a group nothing is sent, but the tap still counts as user activity.
        if (!group.isEmpty())
            kit.values.setValueForGroup(group, eis, *t.sent, this);
        if (self)
            userActive();
    }
}

void TzarvoFreeControlCell::mousePressEvent(QMouseEvent* e)
{
    TzarvoBaseCell::mousePressEvent(e);
    // Only design one has a pressed look, so the classic design never sets the flag.
    if (!DesignOne() || !isEnabled)
        return;
    TzPart* p = partAt(e->position().toPoint());
    for (TzSetPointButton* b : {minButton.get(), plusButton.get()}) {
        if (p == b) {
            b->pressed = true;
            restyleButtons();
        }
    }
}

void TzarvoFreeControlCell::mouseReleaseEvent(QMouseEvent* e)
{
    // The position of the release is not asked for, so a press that slid off its button loses the
    // pressed look as well.
    if (minButton->pressed || plusButton->pressed) {
        minButton->pressed = plusButton->pressed = false;
        restyleButtons();
    }
    // May free the cell (a tap that rebuilds the page): nothing after it.
    TzarvoBaseCell::mouseReleaseEvent(e);
}

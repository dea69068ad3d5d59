/*
 * Shows a room controller's temperatures, state and fan stage with a row of mode buttons, and
 * turns taps into commands. A record text enters through setRTCstatus, which updates status and
 * calls UpdateRTC; that rebuilds pictures, texts and visibility from status, options and
 * showfanpanel, and ends in doLayout. The layout depends on which parts are hidden and on their
 * texts, so it has to come last. Taps arrive in ButtonClick, which leaves status alone: send
 * issues the command and asks for the record again, and the reply returns through setValue.
 * Opening the fan panel is purely local, and lastManualSend decides when it closes.
 */
#include "cells/rtccell.h"

#include "base/colors.h"
#include "base/localimages.h"
#include "cells/cellpictures.h"
#include "model/pagecomponent.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {

// The panel's age is checked at this pace, so it closes up to about a quarter of a second after
// its ten seconds are over.
constexpr int kTickMs = 250;
constexpr qint64 kFanPanelMs = 10000;
// Smallest side of a tap area, in pixels that are not multiplied by SF.
constexpr int kMinTouch = 44;
constexpr TAlphaColor kGrey = 0xCC4D4D4D;
constexpr TAlphaColor kLightGrey = 0xCCB3B3B3;
// A read-only picture on a lit (dark) button.
constexpr TAlphaColor kPaleGlyph = 0xCCD5D5D5;
constexpr TAlphaColor kDarkGlyph = 0xFF303438;

QImage picture(const QString& name)
{
    return TLocalImages::getResourceImage(name);
}

// The font at a factor of its size, whether it is set in points or in pixels.
QFont scaled(const QFont& f, double factor)
{
    // Starts from a copy so that family and weight carry over. A font of 14 pixels at 1.13 becomes
    // 16, and that at 0.7 becomes 11; the floor of 1 is there because Qt accepts only pixel sizes
    // above zero.
    QFont s = f;
    if (f.pixelSize() > 0)
        s.setPixelSize(std::max(1, int(std::lround(f.pixelSize() * factor))));
    else if (f.pointSizeF() > 0)
        s.setPointSizeF(f.pointSizeF() * factor);
    return s;
}

} // namespace

// Only the foreground is tinted, and it is done here once so that painting just draws the finished
// image.
void TzRTCButtonPart::setPictures(const QImage& bg, const QImage& fg, TAlphaColor fgTint)
{
    bg_ = bg;
    fg_ = TintedPicture(fg, fgTint);
    update();
}

void TzRTCButtonPart::paint(QPainter& p)
{
    // The round background fills the height of the slot, centred; the picture sits inside it.
    const QRect r = geometry();
    const int side = std::min(r.width(), r.height());
    QRect sq(0, 0, side, side);
    sq.moveCenter(r.center());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!bg_.isNull())
        p.drawImage(sq, bg_);
    if (!fg_.isNull()) {
        // A fifth is left free on each side: in a square of 46 the inset is 9 and the picture 28
        // wide.
        const int inset = side / 5;
        p.drawImage(sq.adjusted(inset, inset, -inset, -inset), fg_);
    }
}

// Separates what is drawn from what can be tapped: the part's geometry becomes the tap area, while
// picture keeps the smaller drawing rectangle. A picture of 25 by 25 gets an area of 44 by 44
// around its centre.
void TzRTCTapImage::place(const QRect& pic, const QSize& host)
{
    picture = pic;
    const int side = std::max(kMinTouch, std::max(pic.width(), pic.height()));
    QRect hit(0, 0, side, side);
    hit.moveCenter(pic.center());
    // At the cell's edge the area moves inwards rather than lose its size.
    hit.moveLeft(std::clamp(hit.left(), 0, std::max(0, host.width() - side)));
    // The inner max keeps the upper bound from falling below 0 in a host smaller than the area,
    // which std::clamp does not allow.
    hit.moveTop(std::clamp(hit.top(), 0, std::max(0, host.height() - side)));
    // The union keeps the whole picture inside the part even after the area was moved.
    setGeometry(hit.united(pic));
}

void TzRTCTapImage::paint(QPainter& p)
{
    // Until place has been called there is no picture rectangle, and the whole geometry is used.
    paintPicture(p, picture.isNull() ? geometry() : picture);
}

TzarvoRTCCell::TzarvoRTCCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc)
    : TzarvoBaseCell(kit, AOwner, pc)
    , ticktimer(this)
{
    leftLabel->hide();
    rightLabel->hide();
    // Until a record says otherwise the buttons work.
    status.canOperate = true;
    if (pc) {
        rtcid = RTCId(pc->nodeValue());
        statusGroup_ = RTCStatusGroup(pc->nodeValue());
    }
    topLabel = std::make_unique<TzCellLabel>(this);
    topLabel->setLabelFont(FS);
    topLabel->setTextAlign(Qt::AlignLeft | Qt::AlignVCenter);
    topLabel->setHitTest(true);
    // The title, the small text and the small fan picture all send code 0, which toggles the fan
    // panel. Codes 1 to 6 are the mode buttons, 7 is minus and 8 plus.
    topLabel->onClick = [this] { ButtonClick(0); };
    mainImage = std::make_unique<TzCellImage>(this);
    mainImage->hide();
    const QFont big = scaled(FS, 1.13);
    valLabel = std::make_unique<TzCellLabel>(this);
    valLabel->setLabelFont(big);
    valLabel->setTextAlign(Qt::AlignHCenter | Qt::AlignVCenter);
    const QFont small = scaled(big, 0.7);
    valLabel2 = std::make_unique<TzCellLabel>(this);
    valLabel2->setLabelFont(small);
    valLabel2->setTextAlign(Qt::AlignHCenter | Qt::AlignVCenter);
    valLabel2->setHitTest(true);
    valLabel2->onClick = [this] { ButtonClick(0); };
    fanImage1 = std::make_unique<TzCellImage>(this);
    fanImage1->setBitmap(picture(QStringLiteral("rtc001")));
    fanImage1->hide();
    fanImage2 = std::make_unique<TzRTCTapImage>(this);
    fanImage2->setHitTest(true);
    fanImage2->onClick = [this] { ButtonClick(0); };
    fanImage2->hide();
    minButton = std::make_unique<TzRTCTapImage>(this);
    minButton->setHitTest(true);
    minButton->onClick = [this] { ButtonClick(7); };
    plusButton = std::make_unique<TzRTCTapImage>(this);
    plusButton->setHitTest(true);
    plusButton->onClick = [this] { ButtonClick(8); };
    for (int i = 0; i < 6; ++i) {
        buttons[i] = std::make_unique<TzRTCButtonPart>(this);
        buttons[i]->setHitTest(true);
        buttons[i]->onClick = [this, i] { ButtonClick(i + 1); };
    }
    if (pc) {
        topLabel->setText(pc->name());
        // The stored record fills the cell before any reply comes in. This must wait until all
        // parts exist, since it runs through UpdateRTC and doLayout. A text of one character or
        // none is skipped.
        if (pc->sValue1().size() > 1)
            setRTCstatus(pc->sValue1());
    }
    // The tick only closes the fan panel: it runs while the panel is open.
    ticktimer.setInterval(kTickMs);
    connect(&ticktimer, &TzTimer::timeout, this, [this] { Tick(); });
    setEnabledChanged(pc ? pc->isEnabled() : true);
    doLayout(nullptr);
}

TzarvoRTCCell::~TzarvoRTCCell()
{
    kit.values.RemoveAllSenders(this);
}

TAlphaColor TzarvoRTCCell::glyphOn(const QString& bg, bool grey) const
{
    // The pictures are white: drawn white (or untinted) on the light button they would vanish
    // (1.2:1), so the light button takes a dark picture and the coloured ones a white picture.
    // Read only, the grey of the light button sinks into the dark lit one (about 1:1): a pale
    // grey there.
    const bool light = bg == QLatin1String("KnL0");
    if (grey)
        return light ? kGrey : kPaleGlyph;
    return light ? kDarkGlyph : 0xFFFFFFFF;
}

// The names are remembered so that UpdateRTC can draw the same button again in grey or on another
// background without working out its picture anew.
void TzarvoRTCCell::setButton(int i, const QString& bg, const QString& fg, bool grey)
{
    TzRTCButtonPart& b = *buttons[i];
    b.bgName = bg;
    b.fgName = fg;
    b.fgTint = glyphOn(bg, grey);
    b.setPictures(picture(bg), picture(fg), b.fgTint);
}

void TzarvoRTCCell::setFGColor(TAlphaColor colour)
{
    TzarvoBaseCell::setFGColor(colour);
    topLabel->setFontColor(colour);
    valLabel->setFontColor(colour);
    // A colour of 0 counts as not set and takes the dark variants.
    const bool light = colour != 0 && IsLightColor(colour);
    valLabel2->setFontColor(light ? kLightGrey : kGrey);
    fanImage1->setTint(colour);
    // Dark rings on a light page, white ones on a dark page (under light text).
    minButton->setBitmap(picture(light ? QStringLiteral("minw") : QStringLiteral("minz")));
    plusButton->setBitmap(picture(light ? QStringLiteral("plusw") : QStringLiteral("plusz")));
    fanImage2->setBitmap(picture(QStringLiteral("rtc001")));
    fanImage2->setTint(light ? kLightGrey : kGrey);
    // The title was just given the full colour; this dims it again if the cell is disabled.
    setEnabledChanged(isEnabled);
    // The state picture is tinted with the text colour, so it has to be rebuilt too.
    UpdateRTC();
}

void TzarvoRTCCell::setExtra(const QString& e)
{
    TzarvoBaseCell::setExtra(e);
    options = ParseRTCOptions(e);
    valLabel2->setVisible(options.fanButton);
    applyButtonPictures();
    UpdateRTC();
}

// Puts every button back to its unlit, ungreyed look and sets which ones show. UpdateRTC starts
// from this and then adds grey, lit and heat or cool pictures on top.
void TzarvoRTCCell::applyButtonPictures()
{
    static const char* modeFg[] = {"rtc008", "im474", "rtc002", "im476", "rtc004"};
    for (int i = 0; i < 6; ++i) {
        if (options.hvac) {
            buttons[i]->setVisible(options.hvacButton[i]);
            setButton(i, QStringLiteral("KnL0"), QStringLiteral("hvac02%1").arg(i + 1));
            continue;
        }
        // Outside HVAC the third button is always there and the sixth never.
        const bool shown[]
            = {options.offButton, options.ecoButton, true, options.awayButton, options.bpButton, false};
        buttons[i]->setVisible(shown[i]);
        // modeFg has five entries, so index 5 must not read from it.
        QString fg = i < 5 ? QString::fromLatin1(modeFg[i]) : QStringLiteral("rtc004");
        if (i == 1 && options.ecoType == 2)
            fg = QStringLiteral("im226");
        setButton(i, QStringLiteral("KnL0"), fg);
    }
}

void TzarvoRTCCell::setRTCstatus(const QString& s)
{
    const bool wasOperable = status.canOperate;
    // Works on a copy of the present status, so whatever ApplyRTCRecord leaves untouched carries
    // over from earlier records.
    TRTCStatus next = status;
    ApplyRTCRecord(s, next);
    status = next;
    if (wasOperable != status.canOperate)
        applyButtonPictures();
    UpdateRTC();
}

void TzarvoRTCCell::UpdateRTC()
{
    if (!topLabel)
        return;
    // Both fan pictures start hidden; only the branch for state 0 can bring one back.
    fanImage1->hide();
    fanImage2->hide();
    const QString unit = RTCUnitSuffix(options);
    showcurfan = RTCFanApplies(options, status.heatCoolState);
    const bool operable = status.canOperate;
    applyButtonPictures();
    // Greying comes after the reset and before the lit button is chosen, as each later setButton
    // call replaces the earlier look. The sixth button is left out.
    for (int i = 0; i < 6; ++i)
        if (!operable && i < 5)
            setButton(i, buttons[i]->bgName, buttons[i]->fgName, true);
    const int st = status.iconState;
    const bool known = RTCSetPointKnown(status.setPoint);
    // Any state other than 0 shows a picture in place of minus, plus and the fan text, so the set
    // point cannot be stepped from here.
    if (st != 0) {
        mainImageName = RTCClassicStatePicture(st, options.ecoType);
        mainImage->setBitmap(picture(mainImageName));
        mainImage->setTint(FfgColor != 0 ? std::optional<TAlphaColor>(FfgColor) : std::nullopt);
        mainImage->show();
        minButton->hide();
        plusButton->hide();
        valLabel->hide();
        valLabel2->hide();
        QString text;
        // Gives the current temperature, the set point, or both joined by a slash, as the options
        // ask. With neither the value label stays hidden.
        if (options.showCurrentTemp && options.showTempCA) {
            text = RTCTempText(status.currentTemp, known, unit);
            if (options.showTempSA)
                text += QStringLiteral(" / ") + RTCTempText(status.setPoint, known, unit);
        } else if (options.showTempSA) {
            text = RTCTempText(status.setPoint, known, unit);
        }
        if (!text.isEmpty()) {
            valLabel->setText(text);
            valLabel->show();
        }
        // Mode numbers count from 1, so mode 2 lights buttons[1]. Number 3 is left unlit; that
        // button carries the heat or cool picture when the state is 0.
        const int lit = RTCClassicLitMode(st);
        if (!options.hvac && lit >= 1 && lit != 3)
            setButton(lit - 1, QStringLiteral("KnD1"), buttons[lit - 1]->fgName, !operable);
    } else {
        mainImage->hide();
        mainImageName.clear();
        minButton->setVisible(operable);
        plusButton->setVisible(operable);
        // The age is tested here as well as in Tick, so a record arriving late does not draw an
        // expired panel once more. A negative lastManualSend never expires it.
        if (showfanpanel && lastManualSend >= 0 && Clock().elapsedMs() - lastManualSend > kFanPanelMs)
            showfanpanel = false;
        // If the fan no longer applies, an open panel closes, or minus and plus would go on
        // stepping the fan.
        if (!showcurfan) {
            showfanpanel = false;
            valLabel2->hide();
        }
        const QString temps = RTCTemperatureText(status, options.showCurrentTemp, unit);
        valLabel->show();
        valLabel2->setVisible(options.fanButton && showcurfan);
        // The two labels swap roles: with the panel open the large one shows the set fan stage and
        // the small one the temperatures, otherwise the other way round.
        if (showfanpanel) {
            valLabel2->setText(temps);
            valLabel->setText(RTCClassicFanSetText(status.setFanSpeed));
            fanImage1->show();
        } else {
            valLabel->setText(temps);
            fanImage2->setVisible(showcurfan);
            valLabel2->setText(RTCClassicFanCurrentText(status.currentFanSpeed, status.setFanSpeed));
        }
        if (!options.hvac) {
            TRTCPictureOnBg hc = RTCClassicHeatCool(status.heatCoolState);
            setButton(2, hc.background, hc.picture, !operable);
        }
    }
    // Runs last because it replaces the look of all six buttons: the one whose mode equals
    // HVACcontrol_v is lit, the rest are plain.
    if (options.hvac) {
        for (int i = 0; i < 6; ++i) {
            const bool lit = status.HVACcontrol_v == HVACModeOfButton(i + 1);
            setButton(i, lit ? QStringLiteral("KnD1") : QStringLiteral("KnL0"),
                QStringLiteral("hvac02%1").arg(i + 1), !operable && i < 5);
        }
    }
    if (showfanpanel)
        ticktimer.start();
    else
        ticktimer.stop();
    doLayout(nullptr);
}

void TzarvoRTCCell::doLayout(QObject* Sender)
{
    // The row sets its own height, 130 at SF 1. It resizes only when the height differs, so a
    // layout started by that resize does not ask for another.
    const int rowH = int(std::lround(130 * SF));
    if (rowH != height())
        resize(width(), rowH);
    TzarvoBaseCell::doLayout(Sender);
    if (!topLabel)
        return;
    auto px = [this](double v) { return int(std::lround(v * SF)); };
    const int w = width();
    const int h = height();
    const bool modeRow = options.showMode;
    const bool stateShown = !mainImage->isHidden();
    // Beside a state picture the title is kept to the left half; otherwise it spans the row, at SF
    // 1 and a width of 400 from 15 to 385.
    const int titleW = stateShown ? int(w / 2.0 - 27.5 * SF - 10) : w - 30;
    topLabel->setGeometry(px(15), px(4), std::max(0, titleW - px(15) + 15), px(28));
    // With a temperature to show, the picture moves to the right edge to leave the middle free;
    // alone it is centred.
    const int imgX = (options.showTempCA || options.showTempSA) ? w - px(75) : int(w / 2.0 - 27.5 * SF);
    const int labelsX = int(0.2 * w), labelsW = int(0.6 * w);
    // Without the mode row the texts move down into its space, and the state picture by half as
    // much.
    const int down = modeRow ? 0 : px(40);
    mainImage->setGeometry(imgX, h - px(110) + down / 2, px(55), px(55));
    const int mid = w / 2;
    // The value text, and the small one above it (fan stage, or the temperatures with the
    // panel), both centred: their blanks put the fan's number beside its picture.
    const QRect valRow(labelsX, h - px(80) + down, labelsW, px(30));
    QRect smallRow(labelsX, h - px(116) + down, labelsW, px(20));
    // The small row shares the title's height: a title long enough to run into its text would
    // be drawn over it, so then the row goes below the title.
    const QFontMetrics titleFont(topLabel->labelFont()), smallFont(valLabel2->labelFont());
    const int titleEnd = topLabel->geometry().left() + titleFont.horizontalAdvance(topLabel->text());
    // The left end of the small row's content: its centred text or the fan picture, whichever
    // begins first.
    const int smallStart = std::min(
        smallRow.center().x() - smallFont.horizontalAdvance(valLabel2->text()) / 2, int(mid - 12.5 * SF));
    // Both tests are needed: the texts must meet sideways and the rows overlap in height. At SF 1
    // the title ends at 31, so a small row at 14 moves to 32, while one at 54, without the mode
    // row, stays.
    if (!valLabel2->isHidden() && titleEnd + px(8) > smallStart
        && smallRow.top() < topLabel->geometry().bottom())
        smallRow.moveTop(topLabel->geometry().bottom() + 1);
    valLabel->setGeometry(valRow);
    valLabel2->setGeometry(smallRow);
    // The fan pictures go with their texts, with the mode row or without it.
    fanImage1->setGeometry(mid, h - px(90) + down, px(40), px(40));
    // Takes its height from smallRow after the possible move, so it must come after that step.
    fanImage2->place(QRect(int(mid - 12.5 * SF), smallRow.top() - px(6), px(25), px(25)), size());
    // Minus and plus at the sides, centred on the room above the mode row.
    const int bottomMargin = modeRow ? (options.fanButton ? 47 : 37) : (options.fanButton ? 7 : 2);
    const int side = px(30);
    // Level with the value text.
    const int y
        = std::clamp(valRow.center().y() - side / 2, px(8), std::max(px(8), h - px(bottomMargin) - side));
    // At SF 1 with the mode row the value text is centred at 64, which puts the 30 pixel buttons
    // at 49.
    minButton->place(QRect(px(10), y, side, side), size());
    plusButton->place(QRect(w - px(10) - side, y, side, side), size());
    int shown = 0;
    for (const auto& b : buttons)
        shown += b->isHidden() ? 0 : 1;
    // Empty rectangles take the buttons off the row without touching their visible flags, which
    // the options own. Returning here also avoids dividing by zero when none is shown.
    if (!modeRow || shown == 0) {
        for (auto& b : buttons)
            b->setGeometry(0, 0, 0, 0);
        return;
    }
    // Kept as a fraction so that rounding does not add up: three buttons in a width of 400 start
    // at 0, 133 and 266.
    const double slot = double(w) / shown;
    int k = 0;
    for (auto& b : buttons) {
        if (b->isHidden())
            continue;
        b->setGeometry(int(k * slot), h - px(50), int(slot), px(46));
        ++k;
    }
}

void TzarvoRTCCell::RefreshValues()
{
    TzarvoBaseCell::RefreshValues();
    if (!statusGroup_.isEmpty())
        kit.values.getValueForGroup(statusGroup_, this, 0);
}

// Replies for a hidden cell, empty ones and those that cannot be decoded change nothing.
void TzarvoRTCCell::setValue(const QString&, const QString&, const QString& value, int)
{
    if (!IsShownWithParent(this) || value.isEmpty())
        return;
    const std::optional<QString> text = DecodeRTCReply(value);
    if (!text)
        return;
    // Stored in the page component as well, from which a cell made later for it takes its first
    // status.
    if (pagecomponent)
        pagecomponent->setSValue1(*text);
    setRTCstatus(*text);
}

void TzarvoRTCCell::setEnabledChanged(bool e)
{
    TzarvoBaseCell::setEnabledChanged(e);
    if (topLabel && FfgColor != 0)
        topLabel->setFontColor(e ? FfgColor : HalfAlpha(FfgColor));
}

void TzarvoRTCCell::send(const QString& suffix)
{
    // The command lies in the group, built from the id and the suffix; the value is the same "x"
    // for all of them.
    kit.values.setValueForGroup(RTCCommandGroup(rtcid, suffix), QString(), QStringLiteral("x"), this);
    // Read back what the controller made of it; the reads die with the cell.
    TzTimer::singleShot(200, this, [this] { RefreshValues(); });
    // A second read catches a change that was not yet in the record at 200 ms.
    TzTimer::singleShot(700, this, [this] { RefreshValues(); });
}

void TzarvoRTCCell::ButtonClick(int k)
{
    // No scroll guard: a drag of the page ends the press (the page's drag scrolling), so a tap
    // that reaches here is a tap, also right after the page moved.
    if (!isEnabled)
        return;
    // Noted before the checks below, so every tap on an enabled cell restarts the fan panel's ten
    // seconds, including steps made inside it.
    lastManualSend = Clock().elapsedMs();
    QPointer<TzarvoRTCCell> self(this);
    userActive();
    // userActive may lead to the cell's destruction, so no member is touched before this test.
    if (!self)
        return;
    // Comes before the canOperate test: the panel can also be opened on a cell that may only be
    // read.
    if (k == 0) {
        if (options.fanButton && !valLabel2->isHidden())
            showfanpanel = !showfanpanel;
        UpdateRTC();
        return;
    }
    if (!status.canOperate)
        return;
    QString suffix;
    // Minus and plus act on whatever the large label shows, the fan stage with the panel open and
    // the set point otherwise.
    if (k == 7 || k == 8) {
        suffix = showfanpanel ? RTCFanStepSuffix(k == 8) : RTCSetPointStepSuffix(k == 8);
    } else if (options.hvac) {
        suffix = RTCHVACSuffix(k);
    } else if (k == 3 && status.iconState == 0) {
        // The third button switches heating and cooling only in state 0; in another state it falls
        // through and sends its mode like the others.
        if (!options.canManualHeatCoolChange)
            return;
        suffix = RTCHeatCoolSuffix(status.heatCoolState);
    } else if (k <= 5) {
        suffix = RTCModeSuffix(k);
    }
    // A code without a command, such as 6 outside HVAC, leaves the suffix empty and sends nothing.
    if (!suffix.isEmpty())
        send(suffix);
}

void TzarvoRTCCell::Tick()
{
    if (showfanpanel && Clock().elapsedMs() - lastManualSend > kFanPanelMs) {
        showfanpanel = false;
        // With the flag cleared, this restores the normal texts and stops the timer.
        UpdateRTC();
    }
}

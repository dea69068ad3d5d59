/*
 * Holds the tables and arithmetic behind the room-temperature controls as functions that keep
 * nothing between calls. A reply passes through DecodeRTCReply() to ApplyRTCRecord(), which
 * updates a TRTCStatus, while ParseRTCOptions() turns an options text into TRTCOptions. From those
 * values the others choose pictures, texts and the lit button, build command texts, convert
 * between dial points and set points, and place button rows. Button numbers start at 1, with 0 for
 * no lit button, and values that cannot be used come back as an empty text, an empty optional or a
 * dash.
 */
#include "cells/rtcrules.h"

#include "base/text.h"

#include <QByteArray>
#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A status record is a few hundred bytes; anything far beyond is no record.
constexpr qsizetype kMaxReplyChars = 64 * 1024;

// Only the exact text "1" switches an option on; "true" or "2" does not.
bool isOne(const QString& extra, const char* key)
{
    return GetExtraValue(extra, QString::fromLatin1(key)) == QLatin1String("1");
}

// Asks whether the key is there, whatever its value: noMode with the value 0 still hides the mode
// row.
bool has(const QString& extra, const char* key)
{
    bool found = false;
    GetExtraValue(extra, QString::fromLatin1(key), &found);
    return found;
}

} // namespace

std::optional<QString> DecodeRTCReply(const QString& value)
{
    // Padded Base64 only: a cut record is no record.
    if (value.isEmpty() || value.size() > kMaxReplyChars || value.size() % 4 != 0)
        return std::nullopt;
    // Tested before toLatin1(), whose result is undefined for characters beyond Latin-1.
    for (QChar ch : value)
        if (ch.unicode() > 0x7f)
            return std::nullopt;
    const auto decoded
        = QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Stateless makes a character cut off at the end an error instead of keeping it for a next
    // call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(*decoded);
    // The decoder converts when its result is assigned to the QString, so the error can be asked
    // for only after that.
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

// Merges a record into s, limited to the fields in take, and returns the fields it set. A missing
// key leaves the old value alone, but a key with an unreadable value sets the fallback: a set
// point of "abc" becomes -200, which RTCSetPointKnown() rejects, so a dash is shown.
unsigned ApplyRTCRecord(const QString& text, TRTCStatus& s, unsigned take)
{
    unsigned set = 0;
    auto item = [&](unsigned field, const char* key, auto apply) {
        if (!(take & field))
            return;
        bool found = false;
        const QString v = GetExtraValue(text, QString::fromLatin1(key), &found);
        if (!found)
            return;
        apply(v);
        set |= field;
    };
    auto integer = [](const QString& v, int def) { return SafeStrToInt(v.trimmed(), def); };
    auto temp = [](const QString& v) { return float(ParseFloatDef(v, -200)); };
    item(kRTCCanOperate, "canOperate", [&](const QString& v) { s.canOperate = v == QLatin1String("1"); });
    item(kRTCCurrentFan, "currentFanSpeed", [&](const QString& v) { s.currentFanSpeed = integer(v, -2); });
    item(kRTCSetFan, "setFanSpeed", [&](const QString& v) { s.setFanSpeed = integer(v, -2); });
    // The fallback 1 has no picture of its own and lights no button.
    item(kRTCIconState, "iconState", [&](const QString& v) { s.iconState = integer(v, 1); });
    item(kRTCHeatCool, "heatCoolState", [&](const QString& v) { s.heatCoolState = integer(v, 0); });
    item(kRTCHVACMode, "HVACcontrolMode", [&](const QString& v) { s.HVACcontrol_v = integer(v, 0); });
    item(kRTCCurrentTemp, "currentTemp", [&](const QString& v) { s.currentTemp = temp(v); });
    item(kRTCSetPoint, "setPoint", [&](const QString& v) { s.setPoint = temp(v); });
    return set;
}

// An empty node value gives an empty group instead of a bare "rtc".
QString RTCStatusGroup(const QString& nodeValue)
{
    return nodeValue.isEmpty() ? QString() : QStringLiteral("rtc") + nodeValue;
}

int RTCId(const QString& nodeValue)
{
    return SafeStrToInt(nodeValue, 0);
}

// The command is part of the group name: id 7 and one step up give "rtc7,4,1,0.0".
QString RTCCommandGroup(int id, const QString& suffix)
{
    return QStringLiteral("rtc") + QString::number(id) + suffix;
}

QString RTCSetPointStepSuffix(bool up)
{
    return up ? QStringLiteral(",4,1,0.0") : QStringLiteral(",4,-1,0.0");
}

QString RTCFanStepSuffix(bool up)
{
    return up ? QStringLiteral(",7,1,0.0") : QStringLiteral(",7,-1,0.0");
}

// A switch to the other side: a negative state asks for 1, zero and above for -1.
QString RTCHeatCoolSuffix(int heatCoolState)
{
    return heatCoolState < 0 ? QStringLiteral(",6,1,0.0") : QStringLiteral(",6,-1,0.0");
}

// These codes differ from the icon states: button 4 sends 11 but is lit by state 6. An unknown
// button gives an empty text, on which the pop-up sends nothing.
QString RTCModeSuffix(int button)
{
    static const int codes[] = {1, 2, 3, 11, 12};
    if (button < 1 || button > 5)
        return {};
    return QStringLiteral(",%1,0,0.0").arg(codes[button - 1]);
}

// Mode 0 is a real mode, that of button 2, so "no such button" has to be -1 and callers must test
// for below zero.
int HVACModeOfButton(int button)
{
    static const int modes[] = {6, 0, 1, 3, 14, 9};
    return button >= 1 && button <= 6 ? modes[button - 1] : -1;
}

// Searches the table of HVACModeOfButton(), so both directions stay in step. Mode 14 gives 5; an
// unlisted one such as -2 gives 0.
int HVACButtonOfMode(int mode)
{
    for (int b = 1; b <= 6; ++b)
        if (HVACModeOfButton(b) == mode)
            return b;
    return 0;
}

// Button 3 has mode 1 and gives ",99,1,0.0".
QString RTCHVACSuffix(int button)
{
    const int mode = HVACModeOfButton(button);
    return mode < 0 ? QString() : QStringLiteral(",99,%1,0.0").arg(mode);
}

// Reads the options text into a fresh TRTCOptions. Most switches are off unless set to 1; the
// unit, the mode row and the heat/cool state are shown unless the text turns them off.
TRTCOptions ParseRTCOptions(const QString& e)
{
    TRTCOptions o;
    o.offButton = isOne(e, "OFFbutton");
    bool found = false;
    const QString eco = GetExtraValue(e, QStringLiteral("ECObutton"), &found);
    o.ecoButton = eco == QLatin1String("1") || eco == QLatin1String("2");
    if (o.ecoButton) {
        o.ecoType = eco == QLatin1String("2") ? 2 : 1;
        // Tells the caller that the type comes from this text, so an earlier one need not be kept.
        o.ecoTypeGiven = true;
    }
    o.fanButton = isOne(e, "FANbutton");
    o.awayButton = isOne(e, "Awaybutton");
    o.bpButton = isOne(e, "BPbutton");
    o.heatfan = isOne(e, "heatfan");
    o.coolfan = isOne(e, "coolfan");
    o.showCurrentTemp = isOne(e, "showCurrentTemp");
    o.canManualHeatCoolChange = isOne(e, "canManualHeatCoolChange");
    o.showUnit = GetExtraValue(e, QStringLiteral("showUnit")) != QLatin1String("0");
    o.fahrenheit = isOne(e, "CF");
    o.showTempCA = isOne(e, "showTempCA");
    o.showTempSA = isOne(e, "showTempSA");
    o.showMode = !has(e, "noMode");
    o.showHeatCoolState = !has(e, "noHCS");
    o.hvac = isOne(e, "hvaccontrol");
    // The keys run from HVAC1button to HVAC6button. The temporary byte array lives until the call
    // has returned, so the pointer into it stays valid.
    for (int i = 0; i < 6; ++i)
        o.hvacButton[i] = isOne(e, QStringLiteral("HVAC%1button").arg(i + 1).toLatin1().constData());
    auto number = [&](const char* key, float def) {
        return float(ParseFloatDef(GetExtraValue(e, QString::fromLatin1(key)), def));
    };
    o.stepSize = number("stepSize", 0.5f);
    // The controller reports in the unit the option names: a Fahrenheit controller's 70 sat
    // pinned at the top of a 16..26 dial. Without bounds of its own the dial spans the same
    // comfort range in degrees Fahrenheit (16 °C is 60.8 °F, 26 °C 78.8 °F).
    o.tempMax = number("maxComfTemp", o.fahrenheit ? 79 : 26);
    o.tempMin = number("minComfTemp", o.fahrenheit ? 61 : 16);
    return o;
}

QString RTCUnitSuffix(const TRTCOptions& o)
{
    if (!o.showUnit)
        return {};
    return o.fahrenheit ? QStringLiteral(" °F") : QStringLiteral(" °C");
}

// Unlike RTCUnitSuffix() it has no leading space and keeps the degree sign when the unit is
// switched off.
QString RTCPopupUnit(const TRTCOptions& o)
{
    if (!o.showUnit)
        return QStringLiteral("°");
    return o.fahrenheit ? QStringLiteral("°F") : QStringLiteral("°C");
}

// Both bounds are excluded, which leaves out the fallback -200 and the pop-up's -101. NaN fails
// the comparison as well.
bool RTCSetPointKnown(float setPoint)
{
    return setPoint > -100 && setPoint < 200;
}

// One decimal in the default locale, so 21.5 reads "21,5" where the comma is usual. The suffix
// also follows the dash.
QString RTCTempText(float v, bool known, const QString& suffix)
{
    if (!known || !std::isfinite(v))
        return QStringLiteral("-") + suffix;
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(double(v), 'f', 1) + suffix;
}

QString RTCTemperatureText(const TRTCStatus& s, bool withCurrent, const QString& suffix)
{
    const bool known = RTCSetPointKnown(s.setPoint);
    const QString sp = RTCTempText(s.setPoint, known, suffix);
    if (!withCurrent)
        return sp;
    return RTCTempText(s.currentTemp, known, suffix) + QStringLiteral(" / ") + sp;
}

// State 0 has no picture of its own here and falls to the default; the eco type matters only for
// state 5.
QString RTCClassicStatePicture(int iconState, int ecoType)
{
    switch (iconState) {
    case 2:
        return QStringLiteral("rtc008");
    case 3:
        return QStringLiteral("rtc004");
    case 4:
        return QStringLiteral("im475");
    case 5:
        return ecoType == 2 ? QStringLiteral("im226") : QStringLiteral("im474");
    case 6:
        return QStringLiteral("im476");
    case 7:
        return QStringLiteral("rtc003");
    case 8:
        return QStringLiteral("rtc005");
    case 9:
        return QStringLiteral("rtc010");
    default:
        return QStringLiteral("rtc006");
    }
}

// Differs from the classic table in states 0 and 4, which share one picture here.
QString RTCCompactStatePicture(int iconState, int ecoType)
{
    switch (iconState) {
    case 0:
    case 4:
        return QStringLiteral("rtc021d1");
    case 2:
        return QStringLiteral("rtc008d1");
    case 3:
        return QStringLiteral("rtc004d1");
    case 5:
        return ecoType == 2 ? QStringLiteral("rtc023d1") : QStringLiteral("rtc022d1");
    case 6:
        return QStringLiteral("rtc020d1");
    case 7:
        return QStringLiteral("rtc003");
    case 8:
        return QStringLiteral("rtc005");
    case 9:
        return QStringLiteral("rtc010");
    default:
        return QStringLiteral("rtc006");
    }
}

// False for 1 and for numbers outside 0 to 9, the very states for which RTCCompactStatePicture()
// falls to its default.
bool RTCStatePictureTinted(int iconState)
{
    return iconState == 0 || iconState == 4 || (iconState >= 2 && iconState <= 9);
}

// The sign chooses the picture. The background is the same from -1 to 1 and changes from -2
// downwards and from 2 upwards.
TRTCPictureOnBg RTCClassicHeatCool(int h)
{
    if (h <= -2)
        return {QStringLiteral("rtc007"), QStringLiteral("KnB1")};
    if (h == -1)
        return {QStringLiteral("rtc007"), QStringLiteral("KnD1")};
    if (h == 0)
        return {QStringLiteral("rtc002"), QStringLiteral("KnD1")};
    if (h == 1)
        return {QStringLiteral("rtc009"), QStringLiteral("KnD1")};
    return {QStringLiteral("rtc009"), QStringLiteral("KnR1")};
}

// Here -2 and 2 are matched exactly: -3 gets the picture of -1, and 3 that of 0 and 1.
QString RTCPopupHeatCoolPicture(int h)
{
    if (h == -2)
        return QStringLiteral("rtc030d1");
    if (h < 0)
        return QStringLiteral("rtc031d1");
    if (h == 2)
        return QStringLiteral("rtc032d1");
    return QStringLiteral("rtc033d1");
}

// State 4 lights nothing here, while RTCPopupLitMode() gives it button 3.
int RTCClassicLitMode(int iconState)
{
    switch (iconState) {
    case 0:
        return 3;
    case 2:
        return 1;
    case 3:
        return 5;
    case 5:
        return 2;
    case 6:
        return 4;
    default:
        return 0;
    }
}

int RTCPopupLitMode(int iconState)
{
    return iconState == 4 ? 3 : RTCClassicLitMode(iconState);
}

QString RTCHVACPicture(int mode)
{
    const int b = HVACButtonOfMode(mode);
    return b ? QStringLiteral("hvac02%1").arg(b) : QString();
}

// A state of 0 counts as heating, so it depends on heatfan.
bool RTCFanApplies(const TRTCOptions& o, int heatCoolState)
{
    return o.fanButton && (heatCoolState < 0 ? o.coolfan : o.heatfan);
}

// At -1 the present speed stands before the word, as in "2 / AUTO", with a dash if it is -2. Other
// values outside 0 to 100 give a dash.
QString RTCPopupFanText(int setFanSpeed, int currentFanSpeed)
{
    if (setFanSpeed == -1)
        return (currentFanSpeed == -2 ? QStringLiteral("- / ")
                                      : QString::number(currentFanSpeed) + QStringLiteral(" / "))
            + QStringLiteral("AUTO");
    if (setFanSpeed >= 0 && setFanSpeed <= 100)
        return QString::number(setFanSpeed);
    return QStringLiteral("-");
}

QString RTCFanSetText(int setFanSpeed)
{
    if (setFanSpeed == -1)
        return QStringLiteral("AUTO");
    return setFanSpeed >= 0 ? QString::number(setFanSpeed) : QStringLiteral("-");
}

QString RTCFanCurrentText(int currentFanSpeed)
{
    return currentFanSpeed >= 0 ? QString::number(currentFanSpeed) : QStringLiteral("-");
}

// The trailing blanks are part of the text; a comparison with RTCFanSetText() has to allow for
// them.
QString RTCClassicFanSetText(int setFanSpeed)
{
    return RTCFanSetText(setFanSpeed) + QString(15, u' ');
}

QString RTCClassicFanCurrentText(int currentFanSpeed, int setFanSpeed)
{
    const QString text = RTCFanCurrentText(currentFanSpeed) + QString(12, u' ');
    return setFanSpeed == -1 ? QString(6, u' ') + text + QStringLiteral(" AUTO") : text;
}

// Turns a point relative to the centre, y downwards, into a set point rounded to half degrees.
// Straight up gives theta -1.571 and f 0.5, which is 21 on a dial from 16 to 26.
std::optional<float> RTCDialSetPoint(double dx, double dy, double r, float tempMin, float tempMax)
{
    const double d = std::hypot(dx, dy);
    // For r = 125 the ring takes points between 87.5 and 156.25 from the centre, a little beyond
    // its edge for the finger. Written as a negation so that NaN is refused too.
    if (!(d > 0.7 * r && d < 1.25 * r))
        return std::nullopt;
    constexpr double pi = std::numbers::pi;
    double theta;
    if (dx > 0)
        theta = std::atan(dy / dx);
    else if (dx < 0)
        theta = std::atan(dy / dx) + pi;
    else
        theta = (dy < 0 ? -1 : 1) * pi / 2;
    // Moves the jump in the angle to 2 radians, about 115°, which lies in the open bottom. Along
    // the arc theta then rises without a break from -210° to 30°.
    if (theta > 2)
        theta -= 2 * pi;
    // The start of the arc, 210°, and its sweep, 240°, in radians; they have to match the 150 and
    // 240 in TzRTCDial::rebuild().
    const double f = (theta + 3.6651914) / 4.1887902;
    if (f < 0 || f > 1)
        return std::nullopt;
    const double t = tempMin + (double(tempMax) - tempMin) * f;
    double sp = std::nearbyint(2 * t) / 2;
    const double lo = std::min(tempMin, tempMax), hi = std::max(tempMin, tempMax);
    // Rounding can leave the range: with a maximum of 25.8 the end of the arc rounds to 26 and is
    // brought back. lo and hi are sorted because clamp needs them in order.
    sp = std::clamp(sp, lo, hi);
    return float(sp);
}

// The way back from set point to arc: 21 between 16 and 26 gives 0.5. An empty range would divide
// by zero and gives 0; a set point outside the range rests at the nearer end.
double RTCDialFraction(float setPoint, float tempMin, float tempMax)
{
    const double span = double(tempMax) - tempMin;
    if (!(std::abs(span) > 1e-9) || !std::isfinite(setPoint))
        return 0;
    return std::clamp((double(setPoint) - tempMin) / span, 0.0, 1.0);
}

// Counts whole steps and drops the rest: from 21 to 21.5 with a step of 1 nothing is sent. Without
// a usable step or a known old set point the count keeps its default, as there is nothing to count
// from.
TRTCSteps RTCStepsFor(float oldSetPoint, float target, float stepSize, float tempMin, float tempMax)
{
    TRTCSteps s;
    if (!(stepSize > 0) || !RTCSetPointKnown(oldSetPoint) || !std::isfinite(target))
        return s;
    // A small tolerance: 1.5 / 0.5 must give three steps, not two.
    const double n = std::floor(std::abs(double(oldSetPoint) - target) / stepSize + 1e-6);
    // No more steps than the dial spans, 20 for 16 to 26 by 0.5. From an old set point of 40 down
    // to 26 that sends 20 instead of 28.
    const double cap = std::floor(std::abs(double(tempMax) - tempMin) / stepSize + 1e-6);
    s.count = int(std::min(n, cap));
    s.up = !(oldSetPoint > target);
    return s;
}

// Gives left edges with the lit button at c. Hidden buttons leave no gap. With all five shown,
// button 5 lit, c 198.5 and a slot of 120, the shift is -240 and the row runs from -281.5 to
// 198.5. A lit number that is not shown leaves the third button at c.
std::array<std::optional<double>, 5> RTCModeRowX(
    const std::array<bool, 5>& shown, int lit, double c, double slot)
{
    std::array<std::optional<double>, 5> x {};
    double shift = 0;
    if (lit >= 1 && lit <= 5 && shown[lit - 1]) {
        if (lit == 1)
            shift = slot + (shown[1] ? slot : 0);
        else if (lit == 2)
            shift = slot;
        else if (lit == 4)
            shift = -slot;
        else if (lit == 5)
            shift = -slot - (shown[3] ? slot : 0);
    }
    const double base = c + shift;
    x[2] = base;
    if (shown[1])
        x[1] = base - slot;
    if (shown[0])
        x[0] = base - (shown[1] ? 2 : 1) * slot;
    if (shown[3])
        x[3] = base + slot;
    if (shown[4])
        x[4] = base + (shown[3] ? 2 : 1) * slot;
    return x;
}

// Moves the row left by one slot for each shown button before the lit one. With 1, 3 and 4 shown
// and 4 lit they stand at -41.5, 78.5 and 198.5; with nothing lit the first stands at c.
std::array<std::optional<double>, 6> RTCHVACRowX(
    const std::array<bool, 6>& shown, int lit, double c, double slot)
{
    std::array<std::optional<double>, 6> x {};
    int before = 0;
    if (lit >= 1 && lit <= 6 && shown[lit - 1])
        for (int i = 0; i < lit - 1; ++i)
            before += shown[i] ? 1 : 0;
    double at = c - before * slot;
    for (int i = 0; i < 6; ++i) {
        if (!shown[i])
            continue;
        x[i] = at;
        at += slot;
    }
    return x;
}

// Fits a row into width and keeps the indexes of x, hidden buttons staying empty. The size
// returned leaves out the growth of the lit button, which the caller adds.
std::vector<std::optional<TRTCButtonPlace>> RTCFitRow(
    const std::vector<std::optional<double>>& x, int lit, double width)
{
    constexpr double kSize = 80, kLitGrow = 10, kMargin = 10, kGap = 10;
    std::vector<std::optional<TRTCButtonPlace>> out(x.size());
    double lo = 0, hi = 0;
    int shown = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        if (!x[i])
            continue;
        // The lit button counts with its enlarged size, so that it too keeps the margin.
        const double grow = int(i) + 1 == lit ? kLitGrow : 0;
        lo = shown ? std::min(lo, *x[i] - grow) : *x[i] - grow;
        hi = shown ? std::max(hi, *x[i] + kSize + grow) : *x[i] + kSize + grow;
        ++shown;
    }
    if (!shown)
        return out;
    const double room = width - 2 * kMargin;
    // At a width of 477 there is room for 457. The row at -41.5, 78.5 and 198.5 with the last one
    // lit fits and moves by 51.5 to 10, 130 and 250.
    if (hi - lo <= room) {
        // The row as it is, moved in from an edge it crosses.
        const double shift = lo < kMargin ? kMargin - lo : hi > width - kMargin ? width - kMargin - hi : 0;
        for (size_t i = 0; i < x.size(); ++i)
            if (x[i])
                out[i] = TRTCButtonPlace {*x[i] + shift, kSize};
        return out;
    }
    // Too many for the row: smaller buttons (never under a finger's 44), evenly spread, in order.
    const double size = std::max(44.0, std::min(kSize, (room - 2 * kLitGrow - (shown - 1) * kGap) / shown));
    // Five buttons on 477 get a size of 79.4 and a pitch of 89.4, starting at 20, so a lit button
    // at either end still grows only up to the margin. A single button has no pitch, which avoids
    // dividing by zero.
    const double pitch = shown > 1 ? std::min(120.0, (room - 2 * kLitGrow - size) / (shown - 1)) : 0;
    double at = (width - ((shown - 1) * pitch + size)) / 2;
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i]) {
            out[i] = TRTCButtonPlace {at, size};
            at += pitch;
        }
    return out;
}

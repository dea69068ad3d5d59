/*
 * Shows a charging station's state and turns taps into commands. A status text is decoded by
 * ParseChargerStatus, kept in state and drawn by updateCellStatus, which asks ChargerLookFor what
 * to show and ends in doLayout; new colours and options go through updateCellStatus too. A tap on
 * the cell, a tap on its button and DoAction are each mapped to an optional command, which send
 * writes to the station's command group. A station number that isn't positive turns off both
 * polling and sending.
 */
#include "media/chargercell.h"

#include "base/languages.h"
#include "base/text.h"
#include "media/cellkit.h"
#include "media/mediajson.h"
#include "media/mediapictures.h"
#include "model/pagecomponent.h"
#include "model/theme.h"
#include "pages/photorules.h"

#include <algorithm>
#include <cmath>

namespace {

QRect pixels(const QRectF& r)
{
    return r.toAlignedRect();
}

int intMember(const QJsonObject& o, const char* key)
{
    const std::optional<qint64> v = JsonInt(o, QLatin1String(key));
    // Clamped before the cast, so a number beyond the int range stops at the limit instead of
    // wrapping.
    return v ? int(std::clamp<qint64>(*v, INT_MIN, INT_MAX)) : 0;
}

} // namespace

std::optional<TChargerStatus> ParseChargerStatus(const QString& base64)
{
    const std::optional<QJsonObject> o = DecodeBase64JsonObject(base64);
    if (!o)
        return std::nullopt;
    TChargerStatus s;
    s.status = intMember(*o, "status");
    s.error = intMember(*o, "error");
    // The station reports a 32-bit float.
    s.current = float(JsonNumber(*o, QLatin1String("currentCurrent")).value_or(0));
    s.fast = JsonBool(*o, QLatin1String("fast")).value_or(false);
    return s;
}

QString ChargerCommandGroup(int station, TChargerCommand c)
{
    // Station 3 with Stop gives "ocpp-3-2".
    return QStringLiteral("ocpp-%1-%2").arg(station).arg(int(c));
}

TChargerOptions ParseChargerOptions(const QString& extra)
{
    TChargerOptions o;
    // The text must be exactly "1"; a value such as "true" leaves the option off.
    o.showfast = GetExtraValue(extra, QStringLiteral("fastcharge")) == QLatin1String("1");
    o.showunplug = GetExtraValue(extra, QStringLiteral("unplug")) == QLatin1String("1");
    o.fastsetup = GetExtraValue(extra, QStringLiteral("fastsetup")) == QLatin1String("1");
    return o;
}

TChargerLook ChargerLookFor(int status, bool fast, const TChargerOptions& o)
{
    TChargerLook l;
    switch (status) {
    case 0:
        l.picture = QStringLiteral("ocpp04");
        break;
    case 1:
    case 5:
        l.picture = QStringLiteral("ocpp01");
        break;
    case 2:
        l.picture = QStringLiteral("ocpp07");
        l.animated = true;
        break;
    case 3:
    case 4:
        l.picture = QStringLiteral("ocpp06");
        break;
    case 6:
    case 7:
        l.picture = QStringLiteral("ocpp02");
        break;
    default:
        l.picture = QStringLiteral("ocpp03");
        break;
    }
    // Fast charging needs both of its options and a status from 1 to 4, and the unplug button
    // belongs to status 5, so the two can't compete for the one button.
    if (status >= 1 && status <= 4 && o.fastsetup && o.showfast) {
        l.button = TChargerButton::Fast;
        l.buttonSelected = fast;
    } else if (status == 5 && o.showunplug) {
        l.button = TChargerButton::Unplug;
    }
    return l;
}

QString ChargerCurrentText(double ampere)
{
    if (!std::isfinite(ampere))
        return QStringLiteral("- A");
    const double r = std::round(ampere);
    // Rounding -0.3 gives negative zero, which would print as "-0"; the comparison swaps it for
    // plain 0. A current of 15.6 gives "16 A".
    return QString::number(r == 0 ? 0.0 : r, 'f', 0) + QStringLiteral(" A");
}

std::optional<TChargerTap> ChargerTapFor(int status)
{
    // Status 2 to 4 offers to stop, and 0, 1 and 5 offer to start. Other numbers, 6 and 7 among
    // them, give nothing, so SelectCell asks no question.
    if (status == 2 || status == 3 || status == 4)
        return TChargerTap {QStringLiteral("Stop charging?"), TChargerCommand::Stop};
    if (status == 0 || status == 1 || status == 5)
        return TChargerTap {QStringLiteral("Start charging?"), TChargerCommand::Start};
    return std::nullopt;
}

std::optional<TChargerCommand> ChargerButtonCommand(TChargerButton b, bool fast)
{
    if (b == TChargerButton::Unplug)
        return TChargerCommand::Unplug;
    if (b == TChargerButton::Fast)
        return fast ? TChargerCommand::FastOff : TChargerCommand::FastOn;
    return std::nullopt;
}

std::optional<TChargerCommand> ChargerActionCommand(int a)
{
    // These codes differ from the enum's numbers: 0 is Stop here but 2 in TChargerCommand. Casting
    // the code would send the wrong command.
    switch (a) {
    case 0:
        return TChargerCommand::Stop;
    case 1:
        return TChargerCommand::Start;
    case 2:
        return TChargerCommand::FastOn;
    case 3:
        return TChargerCommand::FastOff;
    case 4:
        return TChargerCommand::Unplug;
    default:
        return std::nullopt;
    }
}

// Places things from the right edge inwards. With w 400, SF 1 and the classic look the status
// starts at 400 - 22.5 - 60 = 317.5 and the button at 317.5 - 15 - 40 = 262.5.
TChargerGeometry ChargerLayout(double w, double h, bool designOne, double SF)
{
    TChargerGeometry g;
    const double sw = 60 * SF, sh = (designOne ? 40 : 30) * SF;
    g.status = QRectF(w - 22.5 - sw, (h - sh) / 2, sw, sh);
    const double b = designOne ? 45 * SF : 40;
    g.buttonBg = QRectF(g.status.left() - 15 - b, (h - b) / 2, b, b);
    // The current: its top 15 (classic 10) above the picture's as the Part places it, but at
    // least 4 inside the row and ending where the ring begins; where the row has too little
    // room above the picture for a line of text, the picture moves down below it.
    const double line = 14 * SF;
    // Design one with h 60 and SF 1: the picture is 40 high with its top at 10, which leaves 6 of
    // the 14 a line needs. It moves to min(18, 60 - 2 - 40) = 18, and the label then runs from 4
    // to 18. The button keeps its centred place.
    if (g.status.top() - 4 < line)
        g.status.moveTop(std::min(4 + line, std::max(0.0, h - 2 - sh)));
    const double top = std::max(4.0, g.status.top() - std::max(line, designOne ? 15.0 : 10.0));
    g.current = QRectF(g.status.left(), top, sw, std::max(0.0, g.status.top() - top));
    // The ring's inner edge lies at three quarters of its radius: a car of about half the ring's
    // size clears it (drawn as large as the ring, it ran over it).
    const double side = std::min(sw, sh) * 0.52;
    g.picture = QRectF(0, 0, side, side);
    g.picture.moveCenter(g.status.center());
    return g;
}

TzarvoOCPPChargerCell::TzarvoOCPPChargerCell(
    const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc)
    : TzarvoBaseCell(kit, AOwner, pc)
{
    statusiconbg = std::make_unique<TzCellImage>(this);
    statusiconbg->hide();
    statusicon = std::make_unique<TzCellImage>(this);
    button = std::make_unique<TzCellButton>(kit.pictures, this, [this] { onButtonClick(); });
    currentLabel = std::make_unique<TzCellLabel>(this);
    // Centred over the picture, away from the card's edge.
    currentLabel->setTextAlign(Qt::AlignHCenter | Qt::AlignVCenter);
    currentLabel->hide();
    // Frames are written into statusiconbg, so that image has to exist before the player is made.
    gif = new TzGifPlayer(
        kit.pictures, this, [this](const QImage& frame) { statusiconbg->setBitmap(frame); });
    extra = pc ? pc->options() : QString();
    if (pc) {
        // A status group that is no number gives -1, which statusId and send take as no station.
        ocpp_id = SafeStrToInt(pc->statusGroup(), -1);
        const QString cached = pc->currentSValue();
        // setValue keeps the last readable status in the page component, so a cell built again
        // starts from that status instead of from 0.
        if (!cached.isEmpty())
            setValue(pc->statusGroup(), QString(), cached, 0);
        setEnabledChanged(pc->isEnabled());
    }
    updateCellStatus();
    doLayout(nullptr);
}

TzarvoOCPPChargerCell::~TzarvoOCPPChargerCell()
{
    RemoveFromSenders();
}

QString TzarvoOCPPChargerCell::statusId() const
{
    return ocpp_id > 0 ? ChargerStatusId(ocpp_id) : QString();
}

TAlphaColor TzarvoOCPPChargerCell::iconColour() const
{
    return DesignOne() ? kit.theme.buttonIconColor() : FfgColor;
}

void TzarvoOCPPChargerCell::setFGColor(TAlphaColor colour)
{
    TzarvoBaseCell::setFGColor(colour);
    // The colour is part of the pictures themselves, as MediaPicture takes it as an argument, so a
    // new colour means fetching them again.
    updateCellStatus();
}

void TzarvoOCPPChargerCell::setExtra(const QString& e)
{
    TzarvoBaseCell::setExtra(e);
    options = ParseChargerOptions(e);
    updateCellStatus();
}

void TzarvoOCPPChargerCell::RefreshImages()
{
    setExtra(extra);
}

void TzarvoOCPPChargerCell::RefreshValues()
{
    TzarvoBaseCell::RefreshValues();
    if (ocpp_id > 0)
        kit.values.getValueForGroup(statusId(), this, 0);
}

void TzarvoOCPPChargerCell::statusIds(TStatusIds& ids) const
{
    TzarvoBaseCell::statusIds(ids);
    if (ocpp_id > 0)
        ids.s.append(statusId());
}

void TzarvoOCPPChargerCell::processStatusString(
    const QString& group, const QString& value, const QString& ttype)
{
    TzarvoBaseCell::processStatusString(group, value, ttype);
    if (ocpp_id > 0 && group == statusId())
        setValue(group, QString(), value, 0);
}

// The names are ignored here: processStatusString has compared the group before it calls this, and
// the constructor passes the text kept in the page component.
void TzarvoOCPPChargerCell::setValue(const QString&, const QString&, const QString& value, int)
{
    const std::optional<TChargerStatus> s = ParseChargerStatus(value);
    // An unreadable text leaves both the state and the kept text as they were, so the cell goes on
    // showing the last good status.
    if (!s)
        return;
    if (pagecomponent)
        pagecomponent->setCurrentSValue(value);
    state = *s;
    updateCellStatus();
}

void TzarvoOCPPChargerCell::updateCellStatus()
{
    const TChargerLook look = ChargerLookFor(state.status, state.fast, options);
    const TAlphaColor ic = iconColour();
    statusPicture = look.picture;
    statusicon->setBitmap(MediaPicture(kit.pictures, look.picture, ic));
    if (look.animated) {
        statusiconbg->show();
        gif->play(QStringLiteral("ocpp07.gif"));
    } else {
        // Stopping comes first, because a frame that arrived after the clearing would put a
        // picture back.
        gif->stop();
        statusiconbg->setBitmap(QImage());
        statusiconbg->hide();
    }
    // Set before setButtonIcon, which reads it for the button's colours. That method takes
    // TChargerButton's numbers: 1 for unplug, 2 for fast, and others hide the button.
    buttonselected = look.buttonSelected;
    setButtonIcon(int(look.button));
    if (look.animated) {
        QFont f = kit.theme.mediumFont();
        setDesignFontSize(f, DesignOne() ? 13 * SF : 11);
        currentLabel->setLabelFont(f);
        currentLabel->setFontColor(ic);
        currentLabel->setText(ChargerCurrentText(state.current));
        currentLabel->show();
    } else {
        currentLabel->hide();
    }
    // The layout has to come last: it reads whether the ring is hidden to size the car, and
    // currentButtonIcon to decide where the title ends.
    doLayout(nullptr);
}

void TzarvoOCPPChargerCell::setButtonIcon(int i)
{
    const TButtonColours c = ButtonColours(kit.theme, DesignOne(), buttonselected, FfgColor);
    if (i == 1 || i == 2) {
        button->showIcon(i == 1 ? QStringLiteral("ocpp08") : QStringLiteral("ocpp09"), c);
        currentButtonIcon = i;
    } else {
        button->hide();
        currentButtonIcon = 0;
    }
}

void TzarvoOCPPChargerCell::doLayout(QObject* Sender)
{
    TzarvoBaseCell::doLayout(Sender);
    // statusicon is empty until the constructor makes it; a layout before that stops after the
    // base class's share.
    if (!statusicon)
        return;
    const bool d1 = DesignOne();
    const TChargerGeometry g = ChargerLayout(width(), innerHeight, d1, SF);
    // The car fills the picture's place unless the charging ring is drawn around it.
    statusicon->setGeometry(pixels(statusiconbg->isHidden() ? g.status : g.picture));
    statusiconbg->setGeometry(pixels(g.status));
    button->place(g.buttonBg);
    currentLabel->setGeometry(pixels(g.current));
    // The title ends before the group on the right.
    const double groupLeft = currentButtonIcon > 0 ? g.buttonBg.left() : g.status.left();
    const QRect t = leftLabel->geometry();
    // Shortens the title the base layout has placed. A group starting at 262.5 and a title at x 10
    // give a width of 262 - 5 - 10 = 247.
    leftLabel->setGeometry(t.x(), t.y(), std::max(0, int(groupLeft) - 5 - t.x()), t.height());
}

void TzarvoOCPPChargerCell::SelectCell(QObject*)
{
    if (!baseSelect())
        return;
    const std::optional<TChargerTap> tap = ChargerTapFor(state.status);
    if (!tap)
        return;
    // The pointer turns null if the cell is destroyed while the question is open. The command in
    // tap was chosen from the status at the moment of the tap, and a status that arrives meanwhile
    // doesn't change it.
    QPointer<TzarvoOCPPChargerCell> self(this);
    const bool yes = Confirm(this, kit.words.text(tap->question));
    // The question keeps the interface running: the page may have been rebuilt meanwhile.
    if (self && yes)
        send(tap->command);
}

void TzarvoOCPPChargerCell::onButtonClick()
{
    if (doNotSelectCell)
        return;
    // The initial -1 is lifted to None, which yields no command. The latest reported state.fast
    // decides whether fast charging is asked to go on or off.
    if (const auto c = ChargerButtonCommand(TChargerButton(std::max(0, currentButtonIcon)), state.fast))
        send(*c);
}

void TzarvoOCPPChargerCell::DoAction(int a)
{
    if (const auto c = ChargerActionCommand(a))
        send(*c);
}

void TzarvoOCPPChargerCell::send(TChargerCommand c)
{
    // The group's name carries the command; the value is "1" whichever it is.
    if (ocpp_id > 0)
        kit.values.setValueForGroup(ChargerCommandGroup(ocpp_id, c), QString(), QStringLiteral("1"), this);
}

/*
 * Shows one energy-manager consumer and sends its planning and priority commands. Each JSON text,
 * whether cached, pushed or handed to setValue, is parsed, merged into state and turned into a
 * look, from which the pictures, labels and button are set. An accepted text is also stored in the
 * page component, so that a cell built later can start from it. RefreshValues asks the energy
 * service for a fresh text when a poll is due. Taps only send a command; state changes when the
 * next text arrives.
 */
#include "media/pwrelementcell.h"

#include "base/clock.h"
#include "base/languages.h"
#include "base/text.h"
#include "controller/frontdoor.h"
#include "media/cellkit.h"
#include "media/mediajson.h"
#include "media/mediapictures.h"
#include "model/pagecomponent.h"
#include "model/theme.h"
#include "pages/wrapcontrols.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPollSeconds = 1800;

// Numbers outside the int range are clamped instead of wrapped: 5000000000 becomes 2147483647.
std::optional<int> intValue(const QJsonObject& o, const char* key)
{
    const std::optional<qint64> v = JsonInt(o, QLatin1String(key));
    if (!v)
        return std::nullopt;
    return int(std::clamp<qint64>(*v, INT_MIN, INT_MAX));
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

} // namespace

// Text that is no JSON object gives nothing, and setValue then leaves the cell as it is. An object
// without any of the keys still gives a result, which ApplyPWRConsumer takes as a consumer that is
// neither running nor planned.
std::optional<TPWRConsumerText> ParsePWRConsumer(const QString& json)
{
    const std::optional<QJsonObject> o = ParseJsonObject(json.toUtf8());
    if (!o)
        return std::nullopt;
    TPWRConsumerText t;
    // A negative id stays unset, since the cast to quint64 would turn it into a huge number.
    if (const auto id = JsonInt(*o, QLatin1String("id")); id && *id >= 0)
        t.id = quint64(*id);
    t.name = JsonString(*o, QLatin1String("name"));
    t.subtype = intValue(*o, "subtype");
    t.active = JsonBool(*o, QLatin1String("active"));
    t.enabled = JsonBool(*o, QLatin1String("enabled"));
    t.allow_enable = JsonBool(*o, QLatin1String("allow_enable"));
    t.prio = JsonBool(*o, QLatin1String("prio"));
    t.allow_prio = JsonBool(*o, QLatin1String("allow_prio"));
    t.finish_ot = intValue(*o, "finish_ot");
    t.scheduled_ot = intValue(*o, "scheduled_ot");
    return t;
}

// A text replaces the state rather than adding to it. After a running consumer, {"enabled":true}
// alone leaves active false and finish_ot at -1, so the cell changes from running to waiting.
void ApplyPWRConsumer(TPWRConsumerState& s, const TPWRConsumerText& t)
{
    s.active = t.active.value_or(false);
    s.enabled = t.enabled.value_or(false);
    s.allow_enable = t.allow_enable.value_or(s.allow_enable);
    s.prio = t.prio.value_or(false);
    s.allow_prio = t.allow_prio.value_or(false);
    s.finish_ot = t.finish_ot.value_or(-1);
    s.scheduled_ot = t.scheduled_ot.value_or(-1);
}

std::optional<QString> PWRSubtypePicture(int subtype)
{
    static const char* const kPictures[] = {"pwr_icon_otheruser", "pwr_icon_ocpp", "pwr_icon_ocpp",
        "pwr_icon_dishwasher", "pwr_icon_washer", "pwr_icon_dryer", "pwr_icon_boiler", "pwr_icon_heater",
        "pwr_icon_cooler", "pwr_icon_pump", "pwr_icon_vacuum"};
    // The bounds must match the table: it has 11 entries, and kinds 1 and 2 share a picture.
    if (subtype < 0 || subtype > 10)
        return std::nullopt;
    return QLatin1String(kPictures[subtype]);
}

// 1405 splits into 14 and 5 and reads 14:05; 45 reads 00:45. hhmm must not be negative, which
// PWRConsumerLook checks before calling.
QString PWRTimeLine(const TzarvoLanguages& words, const QString& prefixKey, int hhmm)
{
    // The translated prefix ends in a blank and one more follows, as the line always read.
    return words.text(prefixKey) + QLatin1Char(' ') + twoDigits(hhmm / 100) + QLatin1Char(':')
        + twoDigits(hhmm % 100);
}

// Running wins over planned: with both active and enabled set, the active picture and the
// switch-off time show. A time of 0 is midnight and is shown; only negative values mean that none
// is known. With neither flag set, picture and line stay empty.
TPWRConsumerLook PWRConsumerLook(const TzarvoLanguages& words, const TPWRConsumerState& s)
{
    TPWRConsumerLook l;
    if (s.active) {
        l.statusPicture = QStringLiteral("pwr_icon_active");
        l.secondLine = s.finish_ot < 0 ? words.text(QStringLiteral("Active"))
                                       : PWRTimeLine(words, QStringLiteral("Turn off at "), s.finish_ot);
    } else if (s.enabled) {
        l.statusPicture = QStringLiteral("pwr_icon_scheduled");
        if (s.scheduled_ot >= 0)
            l.secondLine = PWRTimeLine(words, QStringLiteral("Scheduled for "), s.scheduled_ot);
    }
    // The button belongs to a consumer that waits, not to one that runs. prio alone is enough to
    // show it, so a priority already given can be withdrawn even when allow_prio is false.
    if (!s.active && s.enabled && (s.prio || s.allow_prio)) {
        l.button = true;
        l.buttonSelected = s.prio;
    }
    return l;
}

// The action is the index into the endings, so their order must stay in step with the numbers
// SelectCell and onButtonClick pass. Id 5 with action 3 gives {"id":5,"prio":true}.
std::optional<QString> PWRCommand(quint64 id, int action)
{
    static const char* const kEndings[]
        = {",\"enable\":false}", ",\"enable\":true}", ",\"prio\":false}", ",\"prio\":true}"};
    if (id == 0 || action < 0 || action > 3)
        return std::nullopt;
    return QStringLiteral("{\"id\":") + QString::number(id) + QLatin1String(kEndings[action]);
}

bool PWRPollDue(double lastDays, double nowDays, bool firsttime)
{
    // Days near 45,000 carry about a microsecond of rounding: a millisecond of slack keeps the
    // half hour from ending early.
    return firsttime || std::abs(nowDays - lastDays) * 86400.0 > kPollSeconds + 0.001;
}

// Placement runs from the right: status picture, then button, then the labels' right edge. In the
// other design with w 300, innerHeight 60 and scale 1, the status picture starts at 252 and the
// button at 197. The labels run from 60 to 192 with the button and to 247 without it. Widths are
// held at 0 or more for cells too narrow for everything.
TPWRElementGeometry PWRElementLayout(
    double w, double innerHeight, bool designOne, double SF, double scale, bool button)
{
    TPWRElementGeometry g;
    if (designOne) {
        const double s = 50 * SF;
        const double y = (innerHeight - s) / 2;
        g.type = QRectF(15, y, s, s);
        g.status = QRectF(w - 15 - s, y, s, s);
    } else {
        const double t = std::max(0.0, innerHeight - 10);
        const double s = std::max(0.0, innerHeight - 24);
        g.type = QRectF(5, 5, t, t);
        g.status = QRectF(w - 12 - s, 12, s, s);
    }
    const double b = designOne ? 45 * scale : 40;
    g.buttonBg = QRectF(g.status.left() - 15 - b, (innerHeight - b) / 2, b, b);
    const double x = (designOne ? 70 : 60) * scale;
    const double right = (button ? g.buttonBg.left() : g.status.left()) - 5;
    const double lw = std::max(0.0, right - x);
    const double lh = 20 * scale;
    const double mid = innerHeight / 2;
    g.topLabel = QRectF(x, mid - lh, lw, lh);
    g.bottomLabel = QRectF(x, mid, lw, lh);
    return g;
}

TzarvoPWRElementCell::TzarvoPWRElementCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc)
    : TzarvoBaseCell(kit, AOwner, pc)
{
    typeicon = std::make_unique<TzCellImage>(this);
    statusicon = std::make_unique<TzCellImage>(this);
    button = std::make_unique<TzCellButton>(kit.pictures, this, [this] { onButtonClick(); });
    const QFont f = kit.theme.mediumFont();
    topLabel = std::make_unique<TzCellLabel>(this);
    bottomLabel = std::make_unique<TzCellLabel>(this);
    for (TzCellLabel* l : {topLabel.get(), bottomLabel.get()}) {
        l->setLabelFont(f);
        l->setTextAlign(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (DesignOne())
        setFGColor(kit.theme.labelColor());
    if (pc) {
        // A status group that is no number, or a negative one, gives 0, which stands for no
        // consumer. npcid has to be set before the cached value is applied, because setValue drops
        // ids that do not match it.
        npcid = quint64(std::max<qint64>(0, SafeStrToInt64(pc->statusGroup(), 0)));
        const QString cached = pc->currentSValue();
        if (!cached.isEmpty())
            setValue(pc->statusGroup(), QString(), cached, 0);
        // This follows setValue because it derives buttonenabled from the icon that setValue has
        // just chosen.
        setEnabledChanged(pc->isEnabled());
    }
    doLayout(nullptr);
}

TzarvoPWRElementCell::~TzarvoPWRElementCell()
{
    RemoveFromSenders();
}

TAlphaColor TzarvoPWRElementCell::pictureColour() const
{
    return DesignOne() ? kit.theme.accentColor() : FfgColor;
}

// A consumer is addressed as its bare number or with "cid" in front: for 12, both "12" and "cid12"
// match. statusIds must list the same two forms. Without a consumer nothing matches, not even "0".
bool TzarvoPWRElementCell::isMyId(const QString& id) const
{
    if (npcid == 0)
        return false;
    const QString n = QString::number(npcid);
    return id == n || id == QStringLiteral("cid") + n;
}

void TzarvoPWRElementCell::setValue(const QString& id, const QString&, const QString& value, int)
{
    if (!isMyId(id))
        return;
    // An error reply to a command is no consumer: the last state stays on show (it was blanked
    // until the next poll, up to half an hour later).
    const std::optional<TPWRConsumerText> t = ParsePWRConsumer(value);
    if (!t)
        return;
    // The name is cleared first, so a text without one leaves the title empty. The kind's picture,
    // in contrast, stays when subtype is missing or unknown.
    topLabel->setText(QString());
    bottomLabel->setText(QString());
    if (pagecomponent)
        pagecomponent->setCurrentSValue(value);
    if (t->name)
        topLabel->setText(*t->name);
    if (t->subtype)
        if (const auto pic = PWRSubtypePicture(*t->subtype))
            typePicture = *pic;
    ApplyPWRConsumer(state, *t);
    const TPWRConsumerLook look = PWRConsumerLook(kit.words, state);
    statusPicture = look.statusPicture;
    bottomLabel->setText(look.secondLine);
    showPictures();
    if (look.button) {
        // The selection must be set before setButtonIcon, which picks its colours from it. In a
        // disabled cell the button is still shown, but onButtonClick ignores it.
        buttonselected = look.buttonSelected;
        setButtonIcon(1);
        buttonenabled = isEnabled;
    } else {
        setButtonIcon(0);
        buttonenabled = false;
    }
    // Laid out last, since showing or hiding the button changes the labels' width and the new
    // second line may need another font size.
    doLayout(nullptr);
}

void TzarvoPWRElementCell::showPictures()
{
    const TAlphaColor c = pictureColour();
    typeicon->setBitmap(typePicture.isEmpty() ? QImage() : MediaPicture(kit.pictures, typePicture, c));
    statusicon->setBitmap(statusPicture.isEmpty() ? QImage() : MediaPicture(kit.pictures, statusPicture, c));
}

// 1 shows the priority button, any other value hides it. currentButtonIcon starts at -1, so the
// first call with 0 or 1 always takes effect. The background is set even when the icon stays,
// because the selection may have changed.
void TzarvoPWRElementCell::setButtonIcon(int i)
{
    const TButtonColours c = ButtonColours(kit.theme, DesignOne(), buttonselected, FfgColor);
    button->setBackground(c.background);
    if (i == currentButtonIcon)
        return;
    if (i == 1) {
        button->showIcon(QStringLiteral("pwr_icon_prio"), c);
        currentButtonIcon = 1;
    } else {
        buttonenabled = false;
        button->hide();
        currentButtonIcon = 0;
    }
}

void TzarvoPWRElementCell::setEnabledChanged(bool e)
{
    TzarvoBaseCell::setEnabledChanged(e);
    buttonenabled = e && currentButtonIcon == 1;
    // A colour of 0 means none has been given yet, and the labels then keep their own.
    if (FfgColor != 0 && topLabel) {
        const TAlphaColor c = e ? FfgColor : HalfAlpha(FfgColor);
        topLabel->setFontColor(c);
        bottomLabel->setFontColor(c);
    }
}

void TzarvoPWRElementCell::setFGColor(TAlphaColor colour)
{
    TzarvoBaseCell::setFGColor(colour);
    if (!topLabel)
        return;
    const TAlphaColor c = isEnabled ? colour : HalfAlpha(colour);
    topLabel->setFontColor(c);
    bottomLabel->setFontColor(c);
    // The pictures and the button's icon follow the colour too: a cell built from its cached state
    // before the page gave it a colour kept white pictures on a white page.
    showPictures();
    // With the icon still on record, setButtonIcon would return early and leave it in the old
    // colour; -1 forces it through. Before the first text, shown is itself -1, so only the
    // background changes and the button is neither shown nor hidden.
    const int shown = currentButtonIcon;
    currentButtonIcon = -1;
    setButtonIcon(shown);
}

void TzarvoPWRElementCell::doLayout(QObject* Sender)
{
    TzarvoBaseCell::doLayout(Sender);
    // A layout asked for before the constructor has made the parts must stop here.
    if (!typeicon)
        return;
    const TPWRElementGeometry g = PWRElementLayout(
        width(), innerHeight, DesignOne(), SF, kit.session.pageScale(), currentButtonIcon == 1);
    typeicon->setGeometry(g.type.toAlignedRect());
    statusicon->setGeometry(g.status.toAlignedRect());
    button->place(g.buttonBg);
    topLabel->setGeometry(g.topLabel.toAlignedRect());
    bottomLabel->setGeometry(g.bottomLabel.toAlignedRect());
    // The time line of some languages runs longer than the room beside the button: a little
    // smaller rather than cut.
    bottomLabel->setLabelFont(FontToFit(topLabel->labelFont(), bottomLabel->text(), g.bottomLabel.width()));
}

void TzarvoPWRElementCell::statusIds(TStatusIds& ids) const
{
    TzarvoBaseCell::statusIds(ids);
    if (npcid != 0)
        ids.s << QString::number(npcid) << QStringLiteral("cid") + QString::number(npcid);
}

void TzarvoPWRElementCell::processStatusString(
    const QString& group, const QString& value, const QString& ttype)
{
    TzarvoBaseCell::processStatusString(group, value, ttype);
    if (isMyId(group))
        setValue(group, QString(), value, 0);
}

void TzarvoPWRElementCell::RefreshValues()
{
    TzarvoBaseCell::RefreshValues();
    if (npcid == 0 || !pagecomponent)
        return;
    // The last poll's time is kept in the page component in days, so now is converted to the same
    // unit. A new cell has firsttime set and asks at its first refresh, whatever time is stored.
    const double now = DateTimeToDays(QDateTime::fromMSecsSinceEpoch(Clock().wallMs()));
    if (!PWRPollDue(pagecomponent->currentFValue(), now, firsttime))
        return;
    if (kit.session.linkState() == LinkState::Connected) {
        // The time is noted when asking, not when the answer comes, so later refreshes do not
        // repeat the request for half an hour.
        firsttime = false;
        pagecomponent->setCurrentFValue(now);
    } else {
        // Not connected: the next tick asks again.
        firsttime = true;
        pagecomponent->setCurrentFValue(0);
    }
    kit.energy.getPWRjson(this, npcid);
}

void TzarvoPWRElementCell::SelectCell(QObject*)
{
    if (!baseSelect())
        return;
    // A running consumer cannot have its planning switched by a tap, nor can one whose
    // allow_enable is false, which is also the state before any text has come.
    if (doNotSelectCell || state.active || !state.allow_enable)
        return;
    DoAction(state.enabled ? 0 : 1);
}

void TzarvoPWRElementCell::onButtonClick()
{
    if (currentButtonIcon != 1 || !buttonenabled)
        return;
    // The command asks for the opposite of what is shown: 2 takes the priority away, 3 gives it.
    // buttonselected is left alone here, so a second tap before a new text repeats the same
    // command.
    DoAction(buttonselected ? 2 : 3);
}

void TzarvoPWRElementCell::DoAction(int a)
{
    // With npcid 0 or an action outside 0 to 3 there is no command, and nothing is sent.
    if (const auto command = PWRCommand(npcid, a))
        kit.energy.execOnPWR(this, npcid, *command);
}

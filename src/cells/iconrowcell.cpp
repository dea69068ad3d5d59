/*
 * Builds a row of icon buttons from an option text, shows which are selected and turns a click
 * into a bus value, a scene or a change of page, menu or account. setExtra creates the icons and
 * fills their fields, so it has to run before layout or status have icons to work on. Status
 * values come in through processStatusString or setValue, go to the icons with that status id, are
 * stored and pass a threshold test that ends in setStatus. Mouse input ends in IconClick, which
 * picks its action by btype and otherwise acts as a two-state switch.
 */
#include "cells/iconrowcell.h"

#include "base/colors.h"
#include "base/folders.h"
#include "base/localimages.h"
#include "base/text.h"
#include "base/valuestore.h"
#include "cells/cellpictures.h"
#include "cells/sendvaluerules.h"
#include "model/pagecomponent.h"
#include "model/theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <climits>
#include <cmath>

namespace {

// Only icons 0 to 9 can be configured.
constexpr int kMaxIcons = 10;
// A press has to last longer than this: exactly 1000 ms is still a short click.
constexpr qint64 kLongPressMs = 1000;
constexpr int kReselectMs = 1000;

} // namespace

// The side is the smaller of what height and width allow, and the visible icons are spread evenly.
// With width 300, height 60, 4 icons, 3 visible and both margins 6, the height gives 48 and the
// width 60, so the side is 48, y is 6, the gap 52 and the x values are 26, 126 and 226.
TIconRowLayout IconRowLayout(
    double width, double innerHeight, int icons, int visible, double marge, double marge2)
{
    TIconRowLayout l;
    l.size = innerHeight - 2 * marge2;
    // Divides by the configured count, hidden icons included, so the icons keep their size however
    // many of them show.
    if (icons > 0)
        l.size = std::min(l.size, (width - 2 * marge) / icons - 2 * marge);
    // A row smaller than its margins would give a negative side.
    l.size = std::max(0.0, l.size);
    l.y = (innerHeight - l.size) / 2;
    // With nothing visible the gap below would divide by zero; x stays empty.
    if (visible <= 0)
        return l;
    const double gap = (width - visible * l.size) / visible;
    for (int k = 0; k < visible; ++k)
        l.x.push_back(gap / 2 + k * (l.size + gap));
    return l;
}

TRowIcon::TRowIcon(TzarvoIconRowCell* row)
    : QWidget(row)
    , row_(row)
{
    setAttribute(Qt::WA_NoSystemBackground);
    fgmarge = row_->kit.theme.designOne() ? 8 : 4;
    // An icon starts hidden and is shown by setBGUnsel, so one configured without that background
    // takes no place in the row.
    hide();
}

TRowIcon::~TRowIcon() = default;

void TRowIcon::UserActive()
{
    if (row_)
        row_->userActive();
}

QString TRowIcon::storeName(const char* suffix) const
{
    // Account 2, status id 15 and suffix ".I1" give "2.15.I1", so accounts that use the same id
    // keep separate values.
    return QString::number(row_->kit.session.accountNr()) + QLatin1Char('.') + statusid
        + QLatin1String(suffix);
}

void TRowIcon::setBGSel(const QString& name)
{
    // Design one has one picture for both states; the tints in paintEvent tell them apart.
    bgBmpSel = row_->kit.theme.designOne()
        ? TLocalImages::getResourceImage(QStringLiteral("design01buttonbg"))
        : TLocalImages::getResourceImage(name);
    update();
}

void TRowIcon::setBGUnsel(const QString& name)
{
    bgBmpUnsel = row_->kit.theme.designOne()
        ? TLocalImages::getResourceImage(QStringLiteral("design01buttonbg"))
        : TLocalImages::getResourceImage(name);
    show();
    update();
}

void TRowIcon::setFGSel(const QString& s)
{
    // The first two parts select the picture, and a third part of "1" draws it white instead of
    // black. A text with fewer than three parts changes nothing.
    const QStringList p = s.split(QLatin1Char('-'));
    if (p.size() < 3)
        return;
    fginvsel = !row_->kit.theme.designOne() && p[2] == QLatin1String("1");
    fgBmpSel = LoadCellPicture(
        row_->kit.pictures, SafeStrToInt(p[0], -1), SafeStrToInt(p[1], -1), false, QString());
    update();
}

void TRowIcon::setFGUnsel(const QString& s, bool fgcolorinv)
{
    const QStringList p = s.split(QLatin1Char('-'));
    if (p.size() < 3)
        return;
    const int nr = SafeStrToInt(p[0], -1);
    // Picture numbers from 100 up also turn white when the caller reports a light text colour.
    // Design one takes its tints from the theme, so the flag stays off there.
    fginvunsel = !row_->kit.theme.designOne() && (p[2] == QLatin1String("1") || (nr >= 100 && fgcolorinv));
    fgBmpUnsel = LoadCellPicture(row_->kit.pictures, nr, SafeStrToInt(p[1], -1), false, QString());
    update();
}

void TRowIcon::setStat(const QString& s)
{
    const QStringList p = s.split(QLatin1Char('-'));
    if (p.size() < 4)
        return;
    // "15-gt-20-i" means: status id 15, selected when the integer value is above 20. Id, condition
    // and threshold are set before the stored value is applied, because storeName needs the id and
    // the comparison the other two. A stored 21 selects the icon at once.
    statusid = p[0];
    statuscondition = p[1];
    statusvaluetype = p[3];
    if (statusvaluetype == QLatin1String("i")) {
        statusvalueint = SafeStrToInt(p[2], 0);
        setStatusInt(GetStatusInt(storeName(".I1")));
    } else if (statusvaluetype == QLatin1String("f")) {
        statusvaluefloat = ParseFloatDef(p[2], 0);
        setStatusFloat(GetStatusFloat(storeName(".F1")));
    }
}

void TRowIcon::setStatusStr(const QString& val)
{
    // An icon without a status id would match an empty id in setValue; this return leaves its
    // state alone.
    if (statusid.isEmpty())
        return;
    if (statusvaluetype == QLatin1String("i"))
        setStatusInt(SafeStrToInt(val, 0));
    else if (statusvaluetype == QLatin1String("f"))
        setStatusFloat(ParseFloatDef(val, 0));
}

template <typename T> static bool conditionHolds(const QString& cond, T val, T threshold)
{
    if (cond == QLatin1String("gt"))
        return val > threshold;
    if (cond == QLatin1String("lt"))
        return val < threshold;
    if (cond == QLatin1String("eq"))
        return val == threshold;
    // Any other condition text, an empty one included, means "not equal".
    return val != threshold;
}

void TRowIcon::setStatusInt(int val)
{
    if (statusid.isEmpty())
        return;
    // Stored on every status value, so a later setStat with the same account and id starts from
    // it.
    SetStatusInt(storeName(".I1"), val);
    setStatus(conditionHolds(statuscondition, val, statusvalueint));
}

void TRowIcon::setStatusFloat(double val)
{
    if (statusid.isEmpty())
        return;
    SetStatusFloat(storeName(".F1"), val);
    setStatus(conditionHolds(statuscondition, val, statusvaluefloat));
}

void TRowIcon::setStatus(bool selected)
{
    // Changes the look alone and sends nothing, so status values and clicks can both end here.
    FSelected = selected;
    update();
}

void TRowIcon::setButtonEnabled(bool e)
{
    buttonEnabled = e;
    update();
}

void TRowIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const TzarvoTheme& theme = row_->kit.theme;
    const bool d1 = theme.designOne();
    const bool off = !takesInput();
    const QRectF r(rect());
    const QImage& bg = FSelected ? bgBmpSel : bgBmpUnsel;
    // Without a selected picture the unselected one is used, tinted for the selected state.
    const QImage& fg = FSelected && !fgBmpSel.isNull() ? fgBmpSel : fgBmpUnsel;
    TAlphaColor bgTint = 0, fgTint;
    if (d1) {
        bgTint = off ? (FSelected ? theme.buttonDisabledSelectedColor() : theme.buttonDisabledColor())
                     : (FSelected ? theme.buttonSelectedColor() : theme.buttonColor());
        fgTint = off ? (FSelected ? theme.disabledSelectedIconColor() : theme.disabledIconColor())
                     : (FSelected ? theme.buttonSelectedIconColor() : theme.buttonIconColor());
    } else {
        const bool inverted = FSelected ? fginvsel : fginvunsel;
        fgTint = off ? 0xFF808080 : inverted ? 0xFFFFFFFF : 0xFF000000;
        // A light icon on a light picture (demo 3's heating modes: white on the white button)
        // vanishes: the picture is drawn in a shade the icon stands out from.
        if (!off && !bg.isNull() && !fg.isNull()) {
            const TAlphaColor under = AverageColor(bg);
            if (ContrastRatio(under, fgTint) < kControlContrast)
                bgTint = ShadeToContrast(under, {fgTint}, kControlContrast);
        }
    }
    // A tint of 0 leaves the background in its own colours.
    if (!bg.isNull())
        p.drawImage(r, bgTint ? TintedPicture(bg, bgTint) : bg);
    // Design one: a small icon gets a seventh of its width as its inset.
    const double m = d1 && width() < 56 * (row_ ? row_->SF : 1) ? width() / 7.0 : fgmarge;
    if (!fg.isNull())
        p.drawImage(r.adjusted(m, m, -m, -m), TintedPicture(fg, fgTint));
}

void TRowIcon::mousePressEvent(QMouseEvent*)
{
    if (!takesInput())
        return;
    UserActive();
    // Cleared on each press, or an earlier long press would turn this click into scene learning.
    longpress = false;
    onmousedown = Clock().elapsedMs();
    ismousedown = true;
}

void TRowIcon::mouseReleaseEvent(QMouseEvent* e)
{
    if (takesInput()) {
        UserActive();
        if (ismousedown && Clock().elapsedMs() - onmousedown > kLongPressMs)
            longpress = true;
    }
    // Read before it is cleared: on an icon that takes input, a release is a click only if its
    // press still counts. A read-only or disabled icon passes its release on as well, and
    // IconClick then reports user activity and stops.
    const bool wasDown = ismousedown;
    ismousedown = false;
    if (rect().contains(e->position().toPoint()) && (wasDown || !takesInput()))
        IconClick();
}

void TRowIcon::leaveEvent(QEvent*)
{
    // The press is forgotten here, so a release that follows does not click.
    ismousedown = false;
}

void TRowIcon::startPulse(int ms)
{
    // Replacing the timer destroys one that is still running, so a new pulse restarts the period
    // instead of ending twice.
    pulstimer = std::make_unique<TzTimer>();
    pulstimer->setSingleShot(true);
    pulstimer->setInterval(ms);
    connect(pulstimer.get(), &TzTimer::timeout, this, [this] { PulsEnd(); });
    pulstimer->start();
}

void TRowIcon::doSelectup()
{
    setStatus(false);
}

void TRowIcon::IconClick()
{
    UserActive();
    if (!takesInput())
        return;
    // The calls below may end in this icon being deleted. self is null then, and the branches that
    // test it leave the members alone.
    QPointer<TRowIcon> self(this);
    const TzarvoCellKit& kit = row_->kit;
    // Shows the icon selected for one second. The icon is the timer's context object, so the
    // callback does not run once the icon is gone.
    auto commonEnding = [this] {
        setStatus(true);
        TzTimer::singleShot(kReselectMs, this, [this] { doSelectup(); });
    };
    // An icon with no btype, or one not handled in this block, goes on to the switch below.
    if (!btype.isEmpty()) {
        // A click on a typed icon first clears the navigation icons, so a page icon picked earlier
        // loses its mark.
        if (row_)
            row_->unsetAllGotoPages();
        bool ok = false;
        const int number = actionv.toInt(&ok);
        if (btype == QLatin1String("ga")) {
            // An account of the list or a demo; a number that is neither, or no number, goes
            // nowhere.
            if (!actionv.isEmpty()) {
                if (ok && IsAccountOrDemo(number, kit.session.accountCount()))
                    kit.session.GotoAccount(number);
                return;
            }
            commonEnding();
            return;
        }
        if (btype == QLatin1String("gp")) {
            if (!actionv.isEmpty() && ok)
                if (IzarvoLayout* layout = kit.session.currentLayout())
                    layout->GotoPageNr(number);
            // No timer here: the page icon stays selected until something clears it, such as the
            // next click on a typed icon.
            if (self)
                setStatus(true);
            return;
        }
        if (btype == QLatin1String("gm")) {
            if (!actionv.isEmpty() && ok)
                kit.session.GotoMenu(number);
            if (self)
                commonEnding();
            return;
        }
        if (btype == QLatin1String("gw")) {
            if (!actionv.isEmpty())
                OpenCellLink(row_->kit.desktop, actionv);
            commonEnding();
            return;
        }
        if (btype == QLatin1String("se")) {
            if (ismousedown && Clock().elapsedMs() - onmousedown > kLongPressMs)
                longpress = true;
            // Learning needs the long press, the scenelearn option and a confirmation. A long
            // press without the option sends the scene as a short one does. self is tested after
            // the dialog, since the icon may have gone while it was open.
            if (longpress && scenelearn) {
                if (!actionv.isEmpty() && row_ && row_->Confirm(row_, QStringLiteral("Are you sure?"))
                    && self)
                    kit.values.learnScene(SafeStrToInt(actionv, -1));
            } else if (!actionv.isEmpty()) {
                // A configured select group takes precedence; without one the scene number in
                // actionv goes to group 0/0/0 as type 5.010.
                if (!slgr.isEmpty())
                    kit.values.setValueForGroup(slgr, sles, slva, this);
                else
                    kit.values.setValueForGroup(
                        QStringLiteral("0/0/0"), QStringLiteral("5.010"), actionv, this);
            }
            if (!self)
                return;
            setStatus(true);
            // With a status id the next status value decides how the icon looks. Without one
            // nothing else would clear the mark, so the timer does.
            if (statusid.isEmpty())
                TzTimer::singleShot(kReselectMs, this, [this] { doSelectup(); });
            return;
        }
        if (btype == QLatin1String("sc")) {
            if (!actionv.isEmpty())
                kit.values.setValueForGroup(
                    actionv, QStringLiteral("x"), actionev.isEmpty() ? QStringLiteral("x") : actionev, this);
            if (self)
                commonEnding();
            return;
        }
    }
    // A switch, by its shown state.
    if (FSelected) {
        // A value is sent only when group, type and value are all configured; the shown state
        // flips below in either case.
        if (unsl())
            kit.values.setValueForGroup(unslgr, unsles, unslva, row_);
        if (self && puls == 1 && pulst > 0)
            startPulse(pulst);
    } else {
        if (slsl())
            kit.values.setValueForGroup(slgr, sles, slva, row_);
        // Seconds: a period that does not fit a timer is no pulse.
        if (self && puls == 0 && pulst > 0 && pulst <= INT_MAX / 1000)
            startPulse(pulst * 1000);
    }
    // Flips at once without waiting for the bus; a status value that arrives later replaces this
    // state with the result of its comparison.
    if (self)
        setStatus(!FSelected);
}

// The second half of a pulse. With puls 0 and pulst 5, a click sends the select value and shows
// the icon selected; 5000 ms later this sends the unselect value and clears it. With puls 1 the
// roles are swapped.
void TRowIcon::PulsEnd()
{
    // Stopped and not deleted, because this runs inside the timer's own timeout signal.
    if (pulstimer)
        pulstimer->stop();
    if (puls == 1) {
        if (slsl())
            row_->kit.values.setValueForGroup(slgr, sles, slva, row_);
        setStatus(true);
    } else if (puls == 0) {
        if (unsl())
            row_->kit.values.setValueForGroup(unslgr, unsles, unslva, row_);
        setStatus(false);
    }
}

TzarvoIconRowCell::TzarvoIconRowCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc)
    : TzarvoBaseCell(kit, AOwner, pc)
{
    leftLabel->hide();
    rightLabel->hide();
    if (DesignOne())
        iconmarge2 = 12 * SF;
}

TzarvoIconRowCell::~TzarvoIconRowCell()
{
    // Requests name the row as their sender and some clicks name the icon, so both are withdrawn.
    // The icons still exist here: Qt deletes child widgets later, in the base destructor.
    kit.values.RemoveAllSenders(this);
    for (TRowIcon* i : icons)
        kit.values.RemoveAllSenders(i);
}

void TzarvoIconRowCell::setExtra(const QString& e)
{
    TzarvoBaseCell::setExtra(e);
    bool found = false;
    const QString n = GetExtraValue(e, QStringLiteral("nroficons"), &found);
    if (found) {
        // Held to 0..10, and icons are only ever added: a count of 3 after 5 keeps all five. A
        // repeated call therefore reuses the icons and overwrites their fields.
        const int want = std::clamp(SafeStrToInt(n, 0), 0, kMaxIcons);
        while (int(icons.size()) < want)
            icons.push_back(new TRowIcon(this));
    }
    const bool lightText = FfgColor != 0 && IsLightColor(FfgColor);
    for (const QString& item : e.split(QLatin1Char(','))) {
        // A value ends at the next comma or equals sign, so it can contain neither. The web link
        // arrives as hex and is decoded below.
        const QStringList kv = item.split(QLatin1Char('='));
        if (kv.size() < 2)
            continue;
        const QString& key = kv[0];
        const QString& v = kv[1];
        if (!key.startsWith(QLatin1String("icon")) || key.size() < 5 || !key[4].isDigit())
            continue;
        // "icon3stat" gives index 3 and the sub-key "stat". An index without an icon is skipped,
        // which is why the count is read before this loop.
        const int d = key[4].digitValue();
        if (d >= int(icons.size()))
            continue;
        TRowIcon* i = icons[d];
        const QString sub = key.mid(5);
        if (sub == QLatin1String("bgcs"))
            i->setBGSel(v);
        else if (sub == QLatin1String("bgcu"))
            i->setBGUnsel(v);
        else if (sub == QLatin1String("icim"))
            i->setFGUnsel(v, lightText);
        else if (sub == QLatin1String("isim"))
            i->setFGSel(v);
        else if (sub == QLatin1String("stat"))
            i->setStat(v);
        else if (sub == QLatin1String("usgr"))
            i->unslgr = v;
        else if (sub == QLatin1String("uses"))
            i->unsles = v;
        else if (sub == QLatin1String("usva"))
            i->unslva = v;
        else if (sub == QLatin1String("slgr"))
            i->slgr = v;
        else if (sub == QLatin1String("sles"))
            i->sles = v;
        else if (sub == QLatin1String("slva"))
            i->slva = v;
        else if (sub == QLatin1String("type"))
            i->btype = v;
        else if (sub == QLatin1String("gpv") || sub == QLatin1String("gmv") || sub == QLatin1String("gav")
            || sub == QLatin1String("sceneid") || sub == QLatin1String("scv"))
            i->actionv = v;
        else if (sub == QLatin1String("gwv"))
            i->actionv = HexToUTF8String(v);
        else if (sub == QLatin1String("scev"))
            i->actionev = v;
        else if (sub == QLatin1String("svro") || sub == QLatin1String("swro") || sub == QLatin1String("shro"))
            i->readonly = true;
        else if (sub == QLatin1String("scenelearn")) {
            if (v == QLatin1String("1"))
                i->scenelearn = true;
        } else if (sub == QLatin1String("swpuls"))
            i->puls = SafeStrToInt(v, -1);
        else if (sub == QLatin1String("swpulst"))
            i->pulst = SafeStrToInt(v, 1);
    }
    // Comes after the loop, since new icons start out enabled and have to take over the cell's
    // state. The layout follows because the loop may have shown icons, and the status ids may have
    // changed too.
    setEnabledChanged(pagecomponent ? pagecomponent->isEnabled() : isEnabled);
    doLayout(nullptr);
    statusIdsChanged();
}

void TzarvoIconRowCell::doLayout(QObject* Sender)
{
    TzarvoBaseCell::doLayout(Sender);
    int visible = 0;
    // isHidden tells whether the icon itself was hidden. isVisible would be false for all of them
    // while the page is not on screen, and the row would be laid out as empty.
    for (TRowIcon* i : icons)
        visible += i->isHidden() ? 0 : 1;
    const double ih = innerHeight > 0 ? innerHeight : height();
    const TIconRowLayout l = IconRowLayout(width(), ih, int(icons.size()), visible, iconmarge, iconmarge2);
    iconsize = l.size;
    int k = 0;
    for (TRowIcon* i : icons) {
        if (i->isHidden())
            continue;
        const int side = int(std::lround(l.size));
        // x has one entry per visible icon, so k advances only for icons that are placed.
        i->setGeometry(int(std::lround(l.x[k])), int(std::lround(l.y)), side, side);
        ++k;
    }
}

void TzarvoIconRowCell::statusIds(TStatusIds& ids) const
{
    TzarvoBaseCell::statusIds(ids);
    for (const TRowIcon* i : icons)
        ids.s.append(i->statusid);
}

void TzarvoIconRowCell::processStatusString(const QString& group, const QString& value, const QString& ttype)
{
    TzarvoBaseCell::processStatusString(group, value, ttype);
    // A row that is not on screen ignores the value; RefreshValues can ask for it again.
    if (IsShownWithParent(this))
        setValue(group, QString(), value, 0);
}

void TzarvoIconRowCell::RefreshValues()
{
    TzarvoBaseCell::RefreshValues();
    for (TRowIcon* i : icons)
        if (!i->statusid.isEmpty())
            kit.values.getValueForGroup(i->statusid, this, 0);
}

void TzarvoIconRowCell::RefreshImages()
{
    // Running the options again reloads the pictures for the current theme, and setStat restores
    // the selected state from the stored value.
    setExtra(extra());
}

void TzarvoIconRowCell::setValue(const QString& id, const QString&, const QString& value, int)
{
    // Icons that share a status id all get the value, and each compares it with its own threshold.
    for (TRowIcon* i : icons)
        if (i->statusid == id)
            i->setStatusStr(value);
}

void TzarvoIconRowCell::setEnabledChanged(bool e)
{
    TzarvoBaseCell::setEnabledChanged(e);
    for (TRowIcon* i : icons)
        i->setButtonEnabled(e);
}

void TzarvoIconRowCell::unsetAllGotoPages()
{
    for (TRowIcon* i : icons)
        if (i->btype == QLatin1String("ga") || i->btype == QLatin1String("gp")
            || i->btype == QLatin1String("gm"))
            i->setStatus(false);
}

/*
 * Shows an on/off state as a toggle, as pictures or as two buttons, sends the user's changes to a
 * group and follows the status values that come back. setExtra reads the options, and updateImages
 * then derives the visible parts, their colours and the layout from the fields. Presses run from
 * the mouse events through buttonAt to SWMouseDown and SWMouseUp, or through SelectCell, and end
 * in DoSwitch, the hold timer or the blinds pop-up. The shared state is fonoff, the state as
 * shown; the page component holds the raw value, which is the opposite when inverted is set.
 * Questions to the user and some base calls can end with the cell destroyed, so the handlers watch
 * themselves with a QPointer before going on.
 */
#include "cells/switchcell.h"

#include "base/listitems.h"
#include "base/localimages.h"
#include "base/text.h"
#include "cells/cellpictures.h"
#include "cells/jalzpopup.h"
#include "controller/frontdoor.h"
#include "model/pagecomponent.h"
#include "model/theme.h"

#include <QMouseEvent>

namespace {

constexpr int kLongPressMs = 800;
constexpr qint64 kStopWindowMs = 120000;
// A picture is 40 px; its touch area is at least this wide and high.
constexpr int kPicture = 40;
constexpr int kTouch = 48;

// Grows the rectangle around its centre and never shrinks it: a 40 px picture at x 100 to 139 gets
// a touch area from 95 to 142.
QRect touchRect(const QRect& r)
{
    const int w = std::max(r.width(), kTouch), h = std::max(r.height(), kTouch);
    return QRect(r.center().x() - w / 2, r.center().y() - h / 2, w, h);
}

} // namespace

TzarvoSwitchCell::TzarvoSwitchCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc)
    : TzarvoBaseCell(kit, AOwner, pc)
{
    // Without a page component both groups stay empty and the state starts as off. The inversion
    // is not known yet; setExtra works fonoff out again once it has read it.
    if (pc) {
        statusGroup_ = pc->statusGroup();
        sendGroup_ = pc->sendGroup();
        fonoff = pc->currentIValue() == 1;
    }
    switchPart = std::make_unique<TzCellToggle>(this);
    switchPart->setLook(ToggleLookFor(DesignOne(), kit.theme.colorScheme()));
    // Taps on the toggle reach the cell.
    switchPart->setHitTest(false);
    // The button squares of design one lie under the pictures: parts paint in the order made.
    bgImage1 = std::make_unique<TzCellRoundRect>(this);
    bgImage2 = std::make_unique<TzCellRoundRect>(this);
    swImage2 = std::make_unique<TzCellImage>(this);
    swImage3 = std::make_unique<TzCellImage>(this);
    swImage = std::make_unique<TzCellImage>(this);
    for (TzPart* p : std::initializer_list<TzPart*> {
             bgImage1.get(), bgImage2.get(), swImage.get(), swImage2.get(), swImage3.get()})
        p->hide();
    topLabel = std::make_unique<TzCellLabel>(this);
    topLabel->setLabelFont(FS);
    topLabel->setTextAlign(Qt::AlignHCenter | Qt::AlignTop);
    topLabel->hide();
    longtimer.setSingleShot(true);
    longtimer.setInterval(kLongPressMs);
    connect(&longtimer, &TzTimer::timeout, this, [this] { LongTimerDone(); });
    rightBox = switchPart.get();
    if (pc)
        setEnabledChanged(pc->isEnabled());
    updateImages();
}

TzarvoSwitchCell::~TzarvoSwitchCell()
{
    // popup_ is a QPointer, so it reads as null when the form was destroyed first and the call is
    // skipped.
    if (TJalzPopupForm* popup = popup_)
        popup->cellGone(this);
    // rightBox points at parts owned by this class, which are destroyed before the base destructor
    // runs. Clearing the pointers keeps the base from seeing a dead part.
    leftBox = nullptr;
    rightBox = nullptr;
}

TzarvoSwitchCell::Look TzarvoSwitchCell::look() const
{
    // The order decides between options set together: without pictures it is a toggle whatever
    // else is set, and two buttons win over the position picture. Position needs a blinds cell, an
    // object id and a picture set at once.
    if (!hasPictures)
        return Look::Toggle;
    if (twobutton)
        return Look::TwoButtons;
    if (isJalz && posID > 0 && positionIcon > 0)
        return Look::Position;
    return Look::OnePicture;
}

bool TzarvoSwitchCell::twoButtonDesignOne() const
{
    return twobutton && DesignOne();
}

void TzarvoSwitchCell::setFGColor(TAlphaColor colour)
{
    TzarvoBaseCell::setFGColor(colour);
    topLabel->setFontColor(colour);
}

QImage TzarvoSwitchCell::loadPicture(const TPictureRef& r) const
{
    return LoadCellPicture(kit.pictures, r.icon, r.id, r.inverted, r.name);
}

// Takes over a new option text and rebuilds the cell from it. RefreshImages calls it again with
// the stored text, so repeating it with the same text must not lose running state such as
// justStarted. An empty text switches the stop function off and keeps the pictures, the ids and
// the read-only flag from before.
void TzarvoSwitchCell::setExtra(const QString& e)
{
    TzarvoBaseCell::setExtra(e);
    const bool d1 = DesignOne();
    const TSwitchOptions o = ParseSwitchOptions(e, d1);
    inverted = o.inverted;
    confirmb = o.confirm;
    if (!e.isEmpty()) {
        // Raw value to shown state: a raw 1 shows as on, or as off when inverted. setOnOff does
        // the reverse with the same comparison.
        if (pagecomponent)
            fonoff = (pagecomponent->currentIValue() == 1) != inverted;
        old_readonly = o.readonly;
        // A pending stop survives when the stop option and its group are unchanged. Otherwise the
        // next press could send a stop to a group that the last start had nothing to do with.
        if (!o.stop || o.stopGroup != stopJalGroup)
            justStarted = false;
        stopJal = o.stop;
        stopJalGroup = o.stopGroup;
        std::optional<TSwitchPictures> set = o.pictures;
        if (set && set->custom)
            set = CustomSwitchPictures(o);
        hasPictures = set.has_value();
        positionIcon = set ? set->positionIcon : 0;
        offImage = set ? loadPicture(set->off) : QImage();
        onImage = set ? loadPicture(set->on) : QImage();
        customPictures_ = set && set->custom && (set->off.icon == 999 || set->on.icon == 999);
        // Two buttons need pictures to press, so the option has no effect without a picture set.
        twobutton = o.twobutton && hasPictures;
        isJalz = o.isJalz;
        onlypos = o.onlypos;
        // An id missing from the text leaves the earlier id and position alone. The position comes
        // from the component, held to 0 to 100, or is 50 in a scene row.
        if (o.hasPosID) {
            posID = o.posID;
            pos = pagecomponent ? std::clamp(pagecomponent->currentIValue2(), 0, 100) : 50;
        }
        if (o.hasTiltID) {
            tiltID = o.tiltID;
            tilt = pagecomponent ? std::clamp(pagecomponent->currentIValue3(), -90, 90) : 0;
        }
    } else {
        stopJal = false;
    }
    // The classic two-button look puts the title above the buttons and the state below them.
    const bool tall = twobutton && !d1 && !(isJalz && onlypos);
    // With SF at 1.2 the tall look is 90 px high and the others 60. innerHeight has to follow the
    // new height because doLayout centres the controls on it.
    const int h = int(std::lround((tall ? 75 : 50) * SF));
    if (!d1 && height() != h) {
        resize(width(), h);
        innerHeight = h;
    }
    setEnabledChanged(isEnabled);
    updateImages();
}

void TzarvoSwitchCell::RefreshImages()
{
    setExtra(Fextra);
}

// Sets the shown state and stores its raw counterpart in the component: on with inverted set
// stores 0. It neither sends nor repaints; callers follow it with UpdateSwitchComp or
// updateImages.
void TzarvoSwitchCell::setOnOff(bool v)
{
    fonoff = v;
    if (pagecomponent)
        pagecomponent->setCurrentIValue(v != inverted ? 1 : 0);
}

void TzarvoSwitchCell::UpdateSwitchComp()
{
    switchPart->setOn(fonoff);
}

// Brings the parts in line with the fields. Visibility has to be settled first, since retint,
// doLayout and buttonAt ask which parts are hidden to tell the button squares from the other
// two-button looks.
void TzarvoSwitchCell::updateImages()
{
    const Look l = look();
    const bool d1 = DesignOne();
    switchPart->setVisible(l == Look::Toggle);
    switchPart->setOn(fonoff);
    const bool tall = l == Look::TwoButtons && !d1 && !(isJalz && onlypos);
    topLabel->setVisible(tall);
    leftLabel->setVisible(!tall);
    const bool squares = l == Look::TwoButtons && d1 && !(isJalz && onlypos);
    bgImage1->setVisible(squares);
    bgImage2->setVisible(squares);
    switch (l) {
    case Look::Toggle:
        swImage->hide();
        swImage2->hide();
        swImage3->hide();
        rightBox = switchPart.get();
        break;
    case Look::Position:
        swImage->show();
        swImage2->hide();
        swImage3->hide();
        rightBox = swImage.get();
        break;
    case Look::TwoButtons:
        if (squares) {
            swImage->show();
            swImage2->show();
            swImage3->setVisible(isJalz && posID > 0 && positionIcon > 0);
            rightBox = bgImage2.get();
        } else if (isJalz && onlypos) {
            swImage->show();
            swImage2->hide();
            swImage3->hide();
            rightBox = swImage.get();
        } else {
            swImage->show();
            swImage2->show();
            swImage3->show();
            rightBox = swImage.get();
        }
        break;
    case Look::OnePicture:
        swImage->show();
        swImage2->hide();
        swImage3->hide();
        rightBox = swImage.get();
        break;
    }
    // The position picture comes after retint because both may write to swImage: with onlypos set,
    // retint puts an ordinary picture there and updatePositionIcon replaces it. The layout is
    // last, as hidden parts do not limit the title.
    retint();
    updatePositionIcon();
    doLayout(nullptr);
}

void TzarvoSwitchCell::retint()
{
    const Look l = look();
    const bool d1 = DesignOne();
    // The program's pictures are white glyphs: the classic look draws them in the row's text colour,
    // which the page chose to stand out from its background; a downloaded picture keeps its own.
    const TAlphaColor iconColour = d1
        ? (isEnabled ? kit.theme.buttonIconColor() : kit.theme.disabledIconColor())
        : (FfgColor != 0 ? FfgColor : 0xff000000);
    // A downloaded picture keeps its colours in the classic look; design one tints it like the
    // others.
    auto tint
        = [&](const QImage& im, TAlphaColor c) { return d1 || !customPictures_ ? TintedPicture(im, c) : im; };
    if (l == Look::TwoButtons) {
        if (d1 && !bgImage1->isHidden()) {
            // The square of the current state is the selected one; its picture takes the
            // selected icon colour, or it would vanish on a square of its own colour.
            const bool on = fonoff;
            bgImage2->setFill(on ? kit.theme.buttonSelectedColor() : kit.theme.buttonColor());
            bgImage1->setFill(on ? kit.theme.buttonColor() : kit.theme.buttonSelectedColor());
            const TAlphaColor onIcon = isEnabled && on ? kit.theme.buttonSelectedIconColor() : iconColour;
            const TAlphaColor offIcon = isEnabled && !on ? kit.theme.buttonSelectedIconColor() : iconColour;
            const QString up
                = positionIcon > 0 ? BlindsPictureName(positionIcon, 1) : QStringLiteral("design01icon5");
            const QString down
                = positionIcon > 0 ? BlindsPictureName(positionIcon, 5) : QStringLiteral("design01icon6");
            swImage->setBitmap(TintedPicture(TLocalImages::getResourceImage(up), onIcon));
            swImage2->setBitmap(TintedPicture(TLocalImages::getResourceImage(down), offIcon));
        } else {
            // Inversion swaps the two pictures between the sides. The middle picture repeats the
            // side that matches the current state.
            const QImage& right = inverted ? offImage : onImage;
            const QImage& left = inverted ? onImage : offImage;
            swImage->setBitmap(tint(right, iconColour));
            swImage2->setBitmap(tint(left, iconColour));
            swImage3->setBitmap(tint(fonoff ? right : left, iconColour));
        }
    } else if (l == Look::OnePicture) {
        const QImage& wanted = fonoff ? onImage : offImage;
        // When the picture for the current state did not load, the other one is shown, so the cell
        // does not go blank as long as one of them exists.
        const QImage& shown = wanted.isNull() ? (fonoff ? offImage : onImage) : wanted;
        swImage->setBitmap(tint(shown, iconColour));
    }
}

void TzarvoSwitchCell::updatePositionIcon()
{
    if (positionIcon <= 0 || !isJalz || posID <= 0)
        return;
    // Design one with squares keeps a third picture for the position; the other looks show it in
    // swImage.
    TzCellImage* target = twoButtonDesignOne() && !onlypos ? swImage3.get() : swImage.get();
    const TAlphaColor colour = DesignOne()
        ? (isEnabled ? kit.theme.buttonIconColor() : kit.theme.disabledIconColor())
        : (FfgColor != 0 ? FfgColor : 0xff000000);
    // The cached pictures are already coloured, so a new colour empties the cache. Each of the
    // five levels is then loaded again when first needed.
    if (int(colour) != jposColour) {
        jposImages = {};
        jposColour = int(colour);
    }
    const int level = BlindsLevel(pos);
    // BlindsLevel has to stay within 1 to 5 here: level 1 uses slot 0 and level 5 the last slot.
    QImage& im = jposImages[size_t(level - 1)];
    if (im.isNull())
        im = TLocalImages::imageNamedOfColor(BlindsPictureName(positionIcon, level), colour);
    target->setBitmap(im);
}

void TzarvoSwitchCell::setEnabledChanged(bool e)
{
    // A read-only cell is passed on as disabled even when the caller enables it; the parts then
    // take their look from the resulting isEnabled.
    TzarvoBaseCell::setEnabledChanged(e && !old_readonly);
    if (switchPart) {
        switchPart->setDimmed(!isEnabled);
        retint();
        updatePositionIcon();
    }
}

void TzarvoSwitchCell::doLayout(QObject* Sender)
{
    TzarvoBaseCell::doLayout(Sender);
    if (!switchPart)
        return; // still in the base construction
    const bool d1 = DesignOne();
    const int W = width();
    const double H = innerHeight;
    const int cy = int(std::lround(H / 2));
    int leftmost = W;
    // Puts a square part on the middle line and remembers the leftmost visible one. Hidden parts
    // are placed too but leave the title its room.
    auto place = [&](TzPart* p, int x, int side) {
        p->setGeometry(x, cy - side / 2, side, side);
        if (!p->isHidden())
            leftmost = std::min(leftmost, x);
    };
    const int rightMargin = int(std::lround(d1 ? 25 * SF : 8));
    switch (look()) {
    case Look::Toggle: {
        const double s = ToggleScale(SF);
        const int w = int(std::lround(45 * s)), h = int(std::lround(20 * s));
        const int x = W - int(std::lround(d1 ? 25 * SF : 15)) - w;
        switchPart->setGeometry(x, cy - h / 2, w, h);
        leftmost = x;
        break;
    }
    case Look::OnePicture:
        place(swImage.get(), W - rightMargin - kPicture, kPicture);
        break;
    case Look::Position:
        // As big as the other pictures of the column.
        place(swImage.get(), W - rightMargin - kPicture, kPicture);
        break;
    case Look::TwoButtons:
        if (d1 && !bgImage1->isHidden()) {
            // Laid out from the right edge. With a width of 400 and SF 1, the squares are 50 px at
            // 324 and 249, their pictures 30 px at 334 and 259, and the position picture stands at
            // 199, so the title ends at 194.
            const int sq = int(std::lround(50 * SF));
            const int inner = sq - 20;
            const int x1 = W - int(std::lround(26 * SF)) - sq;
            const bool position = !swImage3->isHidden();
            const int x2 = x1 - int(std::lround(25 * SF)) - sq;
            place(bgImage1.get(), x1, sq);
            place(bgImage2.get(), x2, sq);
            bgImage1->setRadius(5 * SF);
            bgImage2->setRadius(5 * SF);
            place(swImage2.get(), x1 + 10, inner);
            place(swImage.get(), x2 + 10, inner);
            if (position)
                place(swImage3.get(), x2 - int(std::lround(20 * SF)) - inner, inner);
        } else if (isJalz && onlypos) {
            place(swImage.get(), W - rightMargin - kPicture, kPicture);
        } else {
            // Classic: off picture at the left, on picture at the right, the state below the
            // title in the middle.
            place(swImage2.get(), 7, kPicture);
            place(swImage.get(), W - 8 - kPicture, kPicture);
            swImage3->setGeometry(W / 2 - kPicture / 2, int(H) - 7 - kPicture, kPicture, kPicture);
            // Leaves the title clear of both pictures: 7 + 40 + 8 gives 55 px on each side, so 290
            // px remain of a width of 400.
            const int inset = 7 + kPicture + 8;
            topLabel->setGeometry(inset, int(std::lround(4 * SF)), std::max(0, W - 2 * inset),
                int(std::lround(H / 2 - 8 * SF)));
            topLabel->setText(leftLabel->text());
            // Placing the left picture lowered leftmost to 7, which would squeeze leftLabel to
            // nothing. That label is hidden in this look and topLabel carries its text, so the
            // limit is lifted again.
            leftmost = W;
        }
        break;
    }
    // The title ends where the controls begin.
    const QRect t = leftLabel->geometry();
    // QRect::right() is the last pixel inside, hence the + 1. The title is cut when it reaches the
    // controls and is never widened here; on a very narrow cell its width ends at 0.
    const int right = std::min(t.right() + 1, leftmost - 5);
    leftLabel->setGeometry(t.x(), t.y(), std::max(0, right - t.x()), t.height());
}

// Gives 0 for a point that is not on a button, and mousePressEvent then leaves the press to
// TzPartHost. A toggle always gives 0, as does a blinds cell with a position object and onlypos
// set, since its picture is a display and not a button.
int TzarvoSwitchCell::buttonAt(const QPoint& p) const
{
    if (!hasPictures)
        return 0;
    const Look l = look();
    const bool posNoHit = isJalz && posID > 0 && onlypos;
    if (l == Look::TwoButtons && !bgImage1->isHidden()) {
        if (bgImage2->geometry().contains(p))
            return 1;
        if (bgImage1->geometry().contains(p))
            return 2;
        return 0;
    }
    if (!swImage->isHidden() && !posNoHit && touchRect(swImage->geometry()).contains(p))
        return 1;
    if (l == Look::TwoButtons && !swImage2->isHidden() && touchRect(swImage2->geometry()).contains(p))
        return 2;
    return 0;
}

void TzarvoSwitchCell::mousePressEvent(QMouseEvent* e)
{
    const int b = e->button() == Qt::LeftButton ? buttonAt(e->position().toPoint()) : 0;
    if (b == 0) {
        pressedButton_ = 0;
        TzPartHost::mousePressEvent(e);
        return;
    }
    e->accept();
    pressedButton_ = b;
    // Stays the last step: a press on a single picture runs DoSwitch, which may ask a question
    // during which the cell can be destroyed.
    SWMouseDown(b);
}

void TzarvoSwitchCell::mouseReleaseEvent(QMouseEvent* e)
{
    if (pressedButton_ == 0 || e->button() != Qt::LeftButton) {
        TzPartHost::mouseReleaseEvent(e);
        return;
    }
    e->accept();
    // The stored button is cleared before the call, so one press gives one release. The pointer
    // position is not checked: letting go outside the button still ends the press.
    const int b = std::exchange(pressedButton_, 0);
    SWMouseUp(b);
}

void TzarvoSwitchCell::SelectCell(QObject*)
{
    QPointer<TzarvoSwitchCell> self(this);
    // baseSelect can refuse the tap or take the cell away with it; in both cases nothing further
    // may run.
    if (!baseSelect() || !self)
        return;
    if (isJalz && posID > 0)
        showJalzPopup();
    else
        DoSwitch(nullptr);
}

void TzarvoSwitchCell::send(const QString& group, const QString& value)
{
    if (pagecomponent)
        kit.values.setValueForGroup(group, QStringLiteral("1.001"), value, this);
}

void TzarvoSwitchCell::writeItem(bool on)
{
    if (!linkedObject)
        return;
    // The item is changed before the preview because the preview is handed the item itself.
    linkedObject->setIval(on ? 1 : 0);
    if (preview)
        PreviewSceneItem(kit.data, *linkedObject, this);
}

// Carries out one switch action. The toggle moves at once and goes back if the question is
// declined, while the picture looks wait for the answer before they change. The picture looks also
// handle the stop function, where a press after a start stops instead of switching.
void TzarvoSwitchCell::DoSwitch(QObject*)
{
    QPointer<TzarvoSwitchCell> self(this);
    userActive();
    if (!self || !isEnabled)
        return;
    const qint64 now = Clock().elapsedMs();
    // A start counts as running for two minutes. A press 30 s later can stop it; one after 130 s
    // is taken as a new start.
    if (justStarted && lastManual >= 0 && now - lastManual > kStopWindowMs)
        justStarted = false;
    const QString sure = QStringLiteral("Are you sure?");
    if (look() == Look::Toggle) {
        const bool old = fonoff;
        const bool wanted = !old;
        setOnOff(wanted);
        UpdateSwitchComp();
        if (confirmb) {
            const bool yes = Confirm(this, sure);
            if (!self)
                return;
            // A status read while the question was open may have moved the switch: the answer
            // is about the position the user asked for.
            setOnOff(yes ? wanted : old);
            UpdateSwitchComp();
            if (!yes)
                return;
        }
        send(sendGroup_, SwitchValue(wanted, inverted));
        writeItem(wanted);
        return;
    }
    if (confirmb) {
        const bool yes = Confirm(this, sure);
        if (!self || !yes)
            return;
    }
    // The clock is read again because the question may have stayed open for a while, and the two
    // minutes should run from the action itself.
    lastManual = Clock().elapsedMs();
    // With the stop function on, presses alternate: the first switches and sends the new state,
    // the second sends "0" to the stop group and leaves the shown state alone, the third switches
    // again.
    if (stopJal && justStarted) {
        justStarted = false;
        updateImages();
        send(stopJalGroup, QStringLiteral("0"));
        return;
    }
    justStarted = stopJal;
    setOnOff(!fonoff);
    updateImages();
    send(sendGroup_, SwitchValue(fonoff, inverted));
    writeItem(fonoff);
}

void TzarvoSwitchCell::SWMouseDown(int button)
{
    QPointer<TzarvoSwitchCell> self(this);
    userActive();
    if (!self || !isEnabled)
        return;
    if (isJalz && twobutton && onlypos && posID > 0) {
        showJalzPopup();
        return;
    }
    if (twoButtonDesignOne() && !bgImage1->isHidden()) {
        TzCellRoundRect* square = button == 1 ? bgImage2.get() : bgImage1.get();
        TzCellImage* picture = button == 1 ? swImage.get() : swImage2.get();
        // Shows the press at once by selecting the touched square, whatever the state is.
        // SWMouseUp calls retint to undo it.
        square->setFill(kit.theme.buttonSelectedColor());
        picture->setBitmap(TintedPicture(picture->bitmap(), kit.theme.buttonSelectedIconColor()));
    }
    if (twobutton) {
        // Two buttons send nothing on the press itself. The button is remembered because
        // LongTimerDone gets no argument, and longpressed is cleared so that an earlier hold
        // cannot silence this release.
        longpressed = false;
        longpress1or2 = button;
        longtimer.start();
        return;
    }
    DoSwitch(nullptr);
}

// Runs when a button has been down for 800 ms. It sends to the send group at once, and longpressed
// tells the coming release to send nothing more.
void TzarvoSwitchCell::LongTimerDone()
{
    longpressed = true;
    send(sendGroup_, TwoButtonValue(longpress1or2, inverted));
}

void TzarvoSwitchCell::SWMouseUp(int)
{
    if (!isEnabled)
        return;
    QPointer<TzarvoSwitchCell> self(this);
    userActive();
    if (!self)
        return;
    // The pressed square goes back to the look of the state.
    if (twoButtonDesignOne())
        retint();
    if (!twobutton)
        return;
    // Stopping the timer first keeps a short press from turning into a hold afterwards. Released
    // after 300 ms, the button's value goes to the stop group; released after 1000 ms, the hold
    // has already been sent. With no stop group a short press sends nothing.
    longtimer.stop();
    if (longpressed || stopJalGroup.isEmpty())
        return;
    send(stopJalGroup, TwoButtonValue(longpress1or2, inverted));
}

void TzarvoSwitchCell::showJalzPopup()
{
    TJalzPopupForm& f = kit.popups.get<TJalzPopupForm>();
    f.openFor(pagecomponent, leftLabel->text(), posID, tiltID);
    popup_ = &f;
    // setValue compares parentCell with itself to decide whether new values belong in the form.
    // Slot 1 takes the position and slot 2 the tilt, here and there alike.
    f.parentCell = this;
    f.setValue(1, pos);
    f.setValue(2, tilt);
}

// Takes a raw status: "1" is on and any other text off, before inversion. It updates the display
// and the component but sends nothing, so a status cannot trigger another write.
void TzarvoSwitchCell::statusValue(const QString& value)
{
    setOnOff((value == QLatin1String("1")) != inverted);
    UpdateSwitchComp();
    if (hasPictures)
        updateImages();
}

void TzarvoSwitchCell::statusIds(TStatusIds& ids) const
{
    TzarvoBaseCell::statusIds(ids);
    if (!statusGroup_.isEmpty())
        ids.s.append(statusGroup_);
}

void TzarvoSwitchCell::processStatusString(const QString& group, const QString& value, const QString& ttype)
{
    TzarvoBaseCell::processStatusString(group, value, ttype);
    if (!statusGroup_.isEmpty() && group == statusGroup_)
        statusValue(value);
}

void TzarvoSwitchCell::RefreshValues()
{
    TzarvoBaseCell::RefreshValues();
    if (!pagecomponent)
        return;
    kit.values.getValueForGroup(statusGroup_, this, 0);
    // The ids are asked for as decimal text, the same form setValue compares with. It tells the
    // values apart by that id and does not use the tag.
    if (posID > 0)
        kit.values.getValueForGroup(QString::number(posID), this, 1);
    if (tiltID > 0)
        kit.values.getValueForGroup(QString::number(tiltID), this, 2);
}

// Sorts an arriving value by its id: status first, then position, then tilt. Position and tilt are
// held to their ranges before being stored, so 130 becomes 100 and a tilt of -120 becomes -90, and
// they reach the pop-up just while it belongs to this cell.
void TzarvoSwitchCell::setValue(const QString& id, const QString&, const QString& value, int)
{
    if (!statusGroup_.isEmpty() && id == statusGroup_) {
        statusValue(value);
        return;
    }
    TJalzPopupForm* popup = kit.popups.existing<TJalzPopupForm>();
    const bool mine = popup && popup->parentCell.data() == this;
    if (posID > 0 && id == QString::number(posID)) {
        pos = std::clamp(SafeStrToInt(value, 0), 0, 100);
        if (pagecomponent)
            pagecomponent->setCurrentIValue2(pos);
        if (mine)
            popup->setValue(1, pos);
        // A new position can change the picture but not which parts are visible, so no new layout
        // is needed.
        updatePositionIcon();
    } else if (tiltID > 0 && id == QString::number(tiltID)) {
        tilt = std::clamp(SafeStrToInt(value, 0), -90, 90);
        if (pagecomponent)
            pagecomponent->setCurrentIValue3(tilt);
        if (mine)
            popup->setValue(2, tilt);
    }
}

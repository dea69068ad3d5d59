/*
 * Shows a controller's state, answers a touch at once and sends the command later. A record enters
 * through setRTCstatus(), which merges it into status; UpdateRTC() then derives from status and
 * options what the dial, texts, fan panel and button row show. Dial points and mode taps write the
 * hoped-for result into status, note the time and leave the sending to Tick(), while fan and
 * heat/cool taps send directly. After a command the opener cell is asked to read again, so the
 * controller's own values replace the assumed ones. The panels are laid out in FormShow() from the
 * options parsed by setPC(), so setPC() belongs before a showing.
 */
#include "cells/rtcpopup.h"

#include "base/localimages.h"
#include "cells/cellcontrols.h"
#include "cells/cellpictures.h"
#include "controller/frontdoor.h"
#include "model/pagecomponent.h"
#include "model/theme.h"
#include "pages/basecell.h"
#include "pages/dragscroll.h"
#include "pages/scrollboxfix.h"
#include "pages/zlabel.h"
#include "pages/zwidgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Tick() looks at the waiting times only this often, so a batch leaves at the first tick more than
// kBatchMs after the last change, roughly 700 to 950 ms.
constexpr int kTickMs = 250;
constexpr qint64 kBatchMs = 700;
constexpr int kPanelW = 477;
constexpr int kBoxW = 497;
constexpr int kBoxHFan = 635, kBoxH = 505;
constexpr int kDial = 250;
constexpr int kDialY = 60;
// RTCFitRow() has the same 80 built in, and the same 120 as its widest spacing; change them
// together.
constexpr double kSlot = 120; // a button of 80 and a gap of 40
constexpr TAlphaColor kGrey = 0xCC4D4D4D;

QImage picture(const QString& name)
{
    return TLocalImages::getResourceImage(name);
}

} // namespace

// Paints a pie on a transparent mask and keeps only the part of the picture under it. With y
// pointing down, 150 and a sweep of 240 run from the lower left over the top to the lower right
// and leave the bottom open. A null picture comes back null.
QImage RTCArcMasked(const QImage& pic, double startDeg, double sweepDeg)
{
    QImage out = pic.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    QImage mask(out.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    const QRectF r(0, 0, out.width(), out.height());
    {
        // The inner block ends this painter before the mask itself is drawn as a picture.
        QPainter m(&mask);
        m.setRenderHint(QPainter::Antialiasing);
        QPainterPath pie;
        pie.moveTo(r.center());
        // The path's angles run counter-clockwise; the dial's run clockwise.
        pie.arcTo(r, -startDeg, -sweepDeg);
        pie.closeSubpath();
        m.fillPath(pie, Qt::white);
    }
    QPainter p(&out);
    // DestinationIn multiplies the picture by the mask's alpha, so the antialiased edge of the pie
    // becomes a smooth cut.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, mask);
    return out;
}

TzRTCDial::TzRTCDial(QWidget* parent)
    : QWidget(parent)
{
    setProperty(kOwnsDragProperty, true);
    setAttribute(Qt::WA_NoSystemBackground);
}

// Only stores the values and asks for a paint. The pictures are built in paintEvent(), so several
// changes between two paints cost one rebuild.
void TzRTCDial::setFraction(double v, const QString& knob)
{
    if (v == v_ && knob == knob_)
        return;
    v_ = v;
    knob_ = knob;
    update();
}

void TzRTCDial::invalidate()
{
    // -2 equals neither the initial -1 nor a fraction from 0 to 1, so the next paint has to
    // rebuild.
    builtFor_ = -2;
    update();
}

// Cuts the rings at the set point. For v = 0.25 ring 3 covers 60° from 150° and ring 2 the
// remaining 180° from 210°, so the two meet exactly where the knob points.
void TzRTCDial::rebuild()
{
    ++rebuilds;
    builtFor_ = v_;
    const double v = std::clamp(v_, 0.0, 1.0);
    // The rings are masked at the size they are drawn: sharp arcs, and no scaling per paint.
    const QSize px = size() * devicePixelRatioF();
    // Scaling is the costly part and depends on the size alone, so it is repeated only when the
    // size in device pixels changes. The track shows the whole arc and needs no new cut when the
    // set point moves.
    if (base_[0].size() != px) {
        const char* names[] = {"rtcdesign01-r1", "rtcdesign01-r2", "rtcdesign01-r3"};
        for (int i = 0; i < 3; ++i)
            base_[i] = picture(QLatin1String(names[i]))
                           .scaled(px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        ring1_ = RTCArcMasked(base_[0], 150, 240);
    }
    ring2_ = RTCArcMasked(base_[1], 150 + 240 * v, 240 * (1 - v));
    ring3_ = RTCArcMasked(base_[2], 150, 240 * v);
    knobImage_ = picture(knob_);
}

void TzRTCDial::paintEvent(QPaintEvent*)
{
    if (builtFor_ != v_)
        rebuild();
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(rect());
    p.drawImage(r, ring1_);
    p.drawImage(r, ring2_);
    p.drawImage(r, ring3_);
    if (!knobImage_.isNull()) {
        // The knob picture holds the knob at the top; turned to the set point.
        p.translate(r.center());
        // The arc's middle is straight up, hence the -120: v = 0 turns the knob to the lower left,
        // 0.5 leaves it at the top, 1 turns it to the lower right. For v = 0.25 that is -60°, the
        // 210° at which the rings meet.
        p.rotate(240 * std::clamp(v_, 0.0, 1.0) - 120);
        p.translate(-r.center());
        p.drawImage(r, knobImage_);
    }
}

void TzRTCDial::mousePressEvent(QMouseEvent* e)
{
    if (onMouse)
        onMouse(e, 0);
}

void TzRTCDial::mouseMoveEvent(QMouseEvent* e)
{
    if (onMouse)
        onMouse(e, 1);
}

void TzRTCDial::mouseReleaseEvent(QMouseEvent* e)
{
    if (onMouse)
        onMouse(e, 2);
}

TzRTCPopupButton::TzRTCPopupButton(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

// The tinting is done once here, so a repaint only draws the finished picture.
void TzRTCPopupButton::setLook(const QImage& pic, TAlphaColor bg, TAlphaColor icon)
{
    picture_ = TintedPicture(pic, icon);
    background = bg;
    update();
}

void TzRTCPopupButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (lit) {
        // The lit button's soft shadow.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawRoundedRect(r.translated(0, 2), 8, 8);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(background));
    p.drawRoundedRect(r, 8, 8);
    // The picture keeps 56 % of the width at any button size, so it shrinks and grows with the
    // button.
    const double inset = r.width() * 0.22;
    p.drawImage(r.adjusted(inset, inset, -inset, -inset), picture_);
}

void TzRTCPopupButton::mousePressEvent(QMouseEvent*)
{
    if (onPress)
        onPress(true);
}

void TzRTCPopupButton::mouseReleaseEvent(QMouseEvent* e)
{
    // A handler may delete this button. The pointer is tested before rect() and onClick are
    // touched, because both belong to the object.
    QPointer<TzRTCPopupButton> self(this);
    if (onPress)
        onPress(false);
    // onPress(false) has already run, so the pressed look also ends when the finger slid off; the
    // click counts only when it is lifted inside.
    if (self && rect().contains(e->position().toPoint()) && onClick)
        onClick();
}

// Creates the child widgets once; later showings only move, restyle or hide them. FormShow() is
// called last because it touches nearly all of them.
TRTCPopupForm::TRTCPopupForm(const TCellPopupServices& services)
    : TzCellPopupForm(services.dialogs, services.theme, QSize(kBoxW, kBoxH), QSize(kPanelW, kBoxH - 30), true)
    , values_(services.values)
    , ticktimer(this)
{
    // Until a record says otherwise, taps and dial movements send nothing.
    status.canOperate = false;
    CirclePanel = new TzRTCDial(MainPanel);
    CirclePanel->setObjectName(QStringLiteral("CirclePanel"));
    CirclePanel->setGeometry((kPanelW - kDial) / 2, kDialY, kDial, kDial);
    // A press or release reports activity, a move does not. Moves count only after a press on the
    // dial, and the release passes its point on once more, so the last position is the one that
    // gets sent.
    CirclePanel->onMouse = [this](QMouseEvent* e, int kind) {
        const QPointF at = e->position();
        if (kind == 0) {
            UserActive();
            TempPanelMouseDown = true;
            Panel2MouseXY(at.x(), at.y());
        } else if (kind == 1) {
            if (TempPanelMouseDown)
                Panel2MouseXY(at.x(), at.y());
        } else {
            UserActive();
            TempPanelMouseDown = false;
            Panel2MouseXY(at.x(), at.y());
        }
    };
    auto label = [this](const char* name) {
        auto* l = new TzLabel(MainPanel);
        l->setObjectName(QLatin1String(name));
        l->setTextAlign(Qt::AlignHCenter | Qt::AlignVCenter);
        // The dial takes the presses under the texts.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        return l;
    };
    const int cx = kPanelW / 2;
    const int cy = kDialY + kDial / 2;
    TempLabel1 = label("TempLabel1");
    TempLabel1->setGeometry(cx - 90, cy - 58, 180, 30);
    TempLabel2 = label("TempLabel2");
    TempLabel2->setGeometry(cx - 100, cy - 30, 200, 56);
    // Unlike the labels this picture takes its own taps. Its far corner lies about 82 pixels from
    // the dial's centre, inside the 87.5 at which RTCDialSetPoint() starts to accept points, so it
    // covers no usable part of the ring.
    HeatCoolImage = new TzImage(MainPanel);
    HeatCoolImage->setObjectName(QStringLiteral("HeatCoolImage"));
    // The picture is 40 x 30; the tap area is a finger's size around it.
    HeatCoolImage->setGeometry(cx - 24, cy + 34, 48, 44);
    HeatCoolImage->onClick = [this] { HeatCoolImageClick(); };
    StateIcon = new TzImage(MainPanel);
    StateIcon->setObjectName(QStringLiteral("StateIcon"));
    StateIcon->setGeometry(cx - 40, cy - 40, 80, 80);
    StateIcon->hide();

    FanPanel = new QWidget(MainPanel);
    FanPanel->setObjectName(QStringLiteral("FanPanel"));
    FanPanel->setGeometry(0, kDialY + kDial + 15, kPanelW, 100);
    FanButton1 = new TzRTCPopupButton(FanPanel);
    FanButton1->setObjectName(QStringLiteral("FanButton1"));
    FanButton1->setGeometry(cx - 170, 15, 70, 70);
    FanButton2 = new TzRTCPopupButton(FanPanel);
    FanButton2->setObjectName(QStringLiteral("FanButton2"));
    FanButton2->setGeometry(cx + 100, 15, 70, 70);
    FanLabel = new TzLabel(FanPanel);
    FanLabel->setObjectName(QStringLiteral("FanLabel"));
    FanLabel->setTextAlign(Qt::AlignHCenter | Qt::AlignVCenter);
    FanLabel->setGeometry(cx - 95, 15, 190, 70);
    for (auto [b, plus] : {std::pair {FanButton1, false}, std::pair {FanButton2, true}}) {
        b->onClick = [this, plus] { FanClick(plus); };
        // Only swaps the colours while the finger is down; the command goes out in onClick, which
        // follows onPress(false).
        b->onPress = [this, b, plus](bool down) {
            if (!status.canOperate)
                return;
            const QString name = plus ? QStringLiteral("rtc035d1") : QStringLiteral("rtc036d1");
            b->setLook(picture(name), down ? theme.buttonSelectedColor() : theme.buttonColor(),
                down ? theme.buttonSelectedIconColor() : theme.buttonIconColor());
        };
    }

    ButtonsPanel = new QWidget(MainPanel);
    ButtonsPanel->setObjectName(QStringLiteral("ButtonsPanel"));
    // The HVAC row uses all six buttons, the mode row the first five. Button numbers start at 1
    // for setRTCtoMode() and the rules, array positions at 0.
    for (int i = 0; i < 6; ++i) {
        Buttons[i] = new TzRTCPopupButton(ButtonsPanel);
        Buttons[i]->setObjectName(QStringLiteral("Button%1Panel").arg(i + 1));
        Buttons[i]->onClick = [this, i] {
            UserActive();
            setRTCtoMode(i + 1);
        };
        Buttons[i]->hide();
    }
    ticktimer.setInterval(kTickMs);
    connect(&ticktimer, &TzTimer::timeout, this, [this] { Tick(); });
    FormShow();
}

// Commands were sent with this form as their sender, so it is taken out before it goes.
TRTCPopupForm::~TRTCPopupForm()
{
    values_.RemoveAllSenders(this);
}

void TRTCPopupForm::clearLinks() { }

// Takes over another component's options. With a null component the id is 0 and the options are
// the parser's defaults.
void TRTCPopupForm::setPC(TzarvoPageComponent* pci)
{
    TzCellPopupForm::setPC(pci);
    rtcid = pci ? RTCId(pci->nodeValue()) : 0;
    // An eco type is carried over when the new options name none: after ECObutton 2, options
    // without that key still show the picture of type 2.
    const TRTCOptions previous = options;
    options = ParseRTCOptions(pci ? pci->options() : QString());
    if (!options.ecoTypeGiven)
        options.ecoType = previous.ecoType;
}

// Sizes the box and its panels. With the fan panel the button row starts at 440 instead of 330;
// without the mode row the panel is 120 shorter, while the box keeps its height.
void TRTCPopupForm::placePanels()
{
    const int boxH = options.fanButton ? kBoxHFan : kBoxH;
    const int panelH = boxH - 30 - (options.showMode ? 0 : 120);
    ScrollBoxFix1->preferedWidth = kBoxW;
    ScrollBoxFix1->preferedHeight = boxH;
    ScrollBoxFix1->keepContentAtPreferedSize();
    ScrollBoxFix1->resize(kBoxW, boxH);
    MainPanel->setGeometry((kBoxW - kPanelW) / 2, 15, kPanelW, panelH);
    const int buttonsY = options.fanButton ? kDialY + kDial + 130 : kDialY + kDial + 20;
    ButtonsPanel->setGeometry(0, buttonsY, kPanelW, 110);
    ButtonsPanel->setVisible(options.showMode);
}

// Prepares each showing: layout, theme and a clean send state. A change still waiting from an
// earlier showing is dropped here, not sent.
void TRTCPopupForm::FormShow()
{
    TzCellPopupForm::FormShow();
    if (!CirclePanel)
        return;
    placePanels();
    TitleLabel->setGeometry(10, 15, kPanelW - 20, 34);
    TempLabel1->setLabelFont(theme.mediumFont());
    TempLabel1->setFontColor(theme.secondaryTextColor());
    TempLabel2->setLabelFont(theme.largeFont());
    TempLabel2->setFontColor(theme.labelColor());
    FanLabel->setLabelFont(theme.mediumFont());
    FanLabel->setFontColor(theme.labelColor());
    CirclePanel->invalidate();
    TempPanelMouseDown = false;
    sendModeAfter = 0;
    sendSetPoint = 0;
    setToMode = -1;
    // Outside the range RTCSetPointKnown() accepts, so it cannot pass for a set point.
    setToSetPoint = -101;
    // Buttons stay hidden until UpdateRTC() knows which ones the options and state call for.
    for (auto* b : Buttons)
        b->hide();
    ignoreNextStatus = false;
    // Tick() stops the timer after a closed pop-up has sent its last batch, so a showing has to
    // start it again.
    ticktimer.start();
}

// Merges one record and redraws. The first record after a mode tap is thrown away, as it may still
// carry the old mode and would undo the one just shown.
void TRTCPopupForm::setRTCstatus(const QString& s)
{
    if (ignoreNextStatus) {
        ignoreNextStatus = false;
        return;
    }
    // oldSetPoint follows the controller only. Without a set point in the record, status.setPoint
    // may be a dragged value, and taking that as the base would lose the steps still to be sent.
    if (ApplyRTCRecord(s, status) & kRTCSetPoint)
        oldSetPoint = status.setPoint;
    UpdateRTC();
}

// Redraws everything from status and options and sends nothing, so it can run after a record as
// well as after a touch.
void TRTCPopupForm::UpdateRTC()
{
    const int scheme = theme.colorScheme();
    const QString knob
        = scheme >= 4 && scheme <= 6 ? QStringLiteral("rtcdesign01-r4dm") : QStringLiteral("rtcdesign01-r4");
    CirclePanel->setFraction(RTCDialFraction(status.setPoint, options.tempMin, options.tempMax), knob);
    // q is the lit mode button 1 to 5, 0 for none, or -2 when the controller cannot be operated;
    // -2 lights nothing and greys the mode row.
    int q = RTCPopupLitMode(status.iconState);
    if (!status.canOperate)
        q = -2;
    const QString unit = RTCPopupUnit(options);
    // The set point decides for both texts: while it is unknown, the room temperature shows a dash
    // too.
    const bool known = RTCSetPointKnown(status.setPoint);
    TempLabel1->setText(options.showCurrentTemp ? RTCTempText(status.currentTemp, known, unit) : QString());
    TempLabel2->setText(RTCTempText(status.setPoint, known, unit));
    heatCoolPicture = RTCPopupHeatCoolPicture(status.heatCoolState);
    HeatCoolImage->setBitmap(TintedPicture(picture(heatCoolPicture), theme.accentColor()));
    statePicture = RTCCompactStatePicture(status.iconState, options.ecoType);
    const bool tinted = statePicture != QLatin1String("rtc006") && RTCStatePictureTinted(status.iconState);
    StateIcon->setBitmap(
        tinted ? TintedPicture(picture(statePicture), theme.accentColor()) : picture(statePicture));
    // The dial appears only for button 3, that is icon state 0 or 4 on an operable controller. In
    // other cases the state picture takes its place in the middle.
    const bool dial = q == 3;
    CirclePanel->setVisible(dial);
    TempLabel1->setVisible(dial);
    TempLabel2->setVisible(dial);
    HeatCoolImage->setVisible(dial && options.showHeatCoolState);
    StateIcon->setVisible(!dial);
    if (options.fanButton) {
        const QImage minus = picture(QStringLiteral("rtc036d1")), plus = picture(QStringLiteral("rtc035d1"));
        const TAlphaColor icon = status.canOperate ? theme.buttonIconColor() : kGrey;
        FanButton1->setLook(minus, theme.buttonColor(), icon);
        FanButton2->setLook(plus, theme.buttonColor(), icon);
        // The fan panel needs the dial as well as options that allow the fan for the present
        // heating or cooling side.
        FanPanel->setVisible(RTCFanApplies(options, status.heatCoolState) && q == 3);
        FanLabel->setText(RTCPopupFanText(status.setFanSpeed, status.currentFanSpeed));
    } else {
        FanPanel->hide();
    }
    layoutButtons(q);
    if (ScrollBoxFix1)
        ScrollBoxFix1->update();
}

// Places one row of buttons: the rules give positions with the lit button in the middle,
// RTCFitRow() moves or shrinks them to the panel, and place() applies them.
void TRTCPopupForm::layoutButtons(int q)
{
    // The left edge of an 80 wide button in the middle, 198.5 on a panel of 477.
    const double c = ButtonsPanel->width() / 2.0 - 40;
    auto place = [&](int i, std::optional<TRTCButtonPlace> at, bool lit, const QString& pic, bool grey) {
        TzRTCPopupButton* b = Buttons[i];
        if (!at) {
            b->hide();
            return;
        }
        b->lit = lit;
        b->pictureName = pic;
        // The lit button grows by 10 on each side, so its centre stays: 80 at x 198 becomes 100 at
        // x 188. RTCFitRow() reserves the same 10.
        const int size = int(std::lround(at->size)) + (lit ? 20 : 0);
        const int x = int(at->x) - (lit ? 10 : 0);
        b->setGeometry(x, (100 - size) / 2, size, size);
        const TAlphaColor bg = lit ? theme.buttonSelectedColor() : theme.buttonColor();
        const TAlphaColor icon = grey ? kGrey
            : lit                     ? theme.buttonSelectedIconColor()
                                      : theme.buttonIconColor();
        b->setLook(picture(pic), bg, icon);
        b->show();
        // The enlarged button may reach over its neighbours and has to lie on top.
        if (lit)
            b->raise();
    };
    if (options.hvac) {
        std::array<bool, 6> shown;
        for (int i = 0; i < 6; ++i)
            shown[i] = options.hvacButton[i];
        // The HVAC row is lit by the control mode, not by q. A mode without a button gives 0, and
        // -2 greys the row.
        const int lit = HVACButtonOfMode(status.HVACcontrol_v);
        const auto row = RTCHVACRowX(shown, lit, c, kSlot);
        const auto xs = RTCFitRow({row.begin(), row.end()}, lit, ButtonsPanel->width());
        for (int i = 0; i < 6; ++i)
            place(i, xs[size_t(i)], lit == i + 1, QStringLiteral("hvac02%1").arg(i + 1),
                status.HVACcontrol_v == -2);
        return;
    }
    // The order is that of the button numbers and of pics below; the third button has no option
    // and is always there.
    const std::array<bool, 5> shown
        = {options.offButton, options.ecoButton, true, options.awayButton, options.bpButton};
    const auto row = RTCModeRowX(shown, q, c, kSlot);
    const auto xs = RTCFitRow({row.begin(), row.end()}, q, ButtonsPanel->width());
    const QString pics[] = {QStringLiteral("rtc008d1"),
        options.ecoType == 2 ? QStringLiteral("rtc023d1") : QStringLiteral("rtc022d1"),
        QStringLiteral("rtc021d1"), QStringLiteral("rtc020d1"), QStringLiteral("rtc004d1")};
    for (int i = 0; i < 5; ++i)
        place(i, xs[size_t(i)], q == i + 1, pics[i], q == -2);
    Buttons[5]->hide();
}

// Turns a touch into a set point and shows it at once. A point off the ring or in the gap at the
// bottom changes nothing, so a drag that leaves the ring keeps its last value.
void TRTCPopupForm::Panel2MouseXY(double X, double Y)
{
    if (!status.canOperate)
        return;
    const double r = CirclePanel->width() / 2.0;
    const auto sp = RTCDialSetPoint(X - r, Y - r, r, options.tempMin, options.tempMax);
    if (!sp)
        return;
    status.setPoint = *sp;
    setToSetPoint = *sp;
    // Each change starts the wait anew, so a drag sends one batch after it comes to rest. At least
    // 1, because 0 means nothing is waiting.
    sendSetPoint = std::max<qint64>(1, Clock().elapsedMs());
    UpdateRTC();
}

// Shows a mode as if already set and leaves the command to Tick(). A second tap within the wait
// replaces the first, so only the last mode is sent.
void TRTCPopupForm::setRTCtoMode(int m)
{
    if (!status.canOperate)
        return;
    // A mode tap cancels a set point still waiting.
    sendSetPoint = 0;
    sendModeAfter = std::max<qint64>(1, Clock().elapsedMs());
    setToMode = m;
    if (options.hvac) {
        // Button 1 hides the dial through state 2; the other HVAC buttons bring it up through
        // state 0.
        status.iconState = m == 1 ? 2 : 0;
        status.HVACcontrol_v = HVACModeOfButton(m);
    } else {
        // The reverse of RTCClassicLitMode(): button 4 gives state 6, which lights button 4 again.
        static const int states[] = {2, 5, 0, 6, 3};
        if (m >= 1 && m <= 5)
            status.iconState = states[m - 1];
    }
    ignoreNextStatus = true;
    UpdateRTC();
    ticktimer.start();
}

// Sends one command and reads back after each of the given delays, so a slow controller's answer
// is also seen.
void TRTCPopupForm::send(const QString& suffix, std::initializer_list<int> refreshAfter)
{
    values_.setValueForGroup(RTCCommandGroup(rtcid, suffix), QString(), QStringLiteral("x"), this);
    for (int ms : refreshAfter)
        TzTimer::singleShot(ms, this, [this] { RefreshValues(); });
}

// Sends what has waited long enough: the mode first, then the set point.
void TRTCPopupForm::Tick()
{
    const qint64 now = Clock().elapsedMs();
    if (sendModeAfter && now - sendModeAfter > kBatchMs && setToMode != -1) {
        UserActive();
        const QString suffix = options.hvac ? RTCHVACSuffix(setToMode) : RTCModeSuffix(setToMode);
        // Set again, since a record read during the wait may have put back the old mode.
        if (options.hvac)
            status.HVACcontrol_v = HVACModeOfButton(setToMode);
        if (!suffix.isEmpty()) {
            values_.setValueForGroup(RTCCommandGroup(rtcid, suffix), QString(), QStringLiteral("x"), this);
            TzTimer::singleShot(500, this, [this] { RefreshValues(); });
        }
        sendModeAfter = 0;
    }
    if (sendSetPoint && now - sendSetPoint > kBatchMs) {
        UserActive();
        // Counted from the controller's last set point, not the one on the dial: from 21 to 22.5
        // with a step of 0.5 this sends three commands upwards.
        const TRTCSteps steps
            = RTCStepsFor(oldSetPoint, setToSetPoint, options.stepSize, options.tempMin, options.tempMax);
        for (int i = 0; i < steps.count; ++i)
            values_.setValueForGroup(RTCCommandGroup(rtcid, RTCSetPointStepSuffix(steps.up)), QString(),
                QStringLiteral("x"), this);
        // Also after nothing was sent: the controller's set point comes back on the dial.
        TzTimer::singleShot(100, this, [this] { RefreshValues(); });
        TzTimer::singleShot(500, this, [this] { RefreshValues(); });
        sendSetPoint = 0;
    }
    // Closed with nothing waiting: the tick has no more work until the next showing.
    if (!isShown() && !sendModeAfter && !sendSetPoint)
        ticktimer.stop();
}

// The cell does the reading and passes the record back to setRTCstatus(). Delayed refreshes may
// fire with no cell set and then do nothing.
void TRTCPopupForm::RefreshValues()
{
    if (parentCell)
        parentCell->RefreshValues();
}

void TRTCPopupForm::UserActive()
{
    if (parentCell)
        parentCell->userActive();
}

// Shows nothing in advance: the picture changes only when one of the two refreshes brings the new
// state. The tap counts as activity even if it is refused.
void TRTCPopupForm::HeatCoolImageClick()
{
    UserActive();
    if (!status.canOperate || !options.canManualHeatCoolChange)
        return;
    send(RTCHeatCoolSuffix(status.heatCoolState), {100, 500});
}

// Sends one fan step per tap without waiting, so quick taps add up at the controller.
void TRTCPopupForm::FanClick(bool plus)
{
    UserActive();
    if (!status.canOperate)
        return;
    send(RTCFanStepSuffix(plus), {100, 500});
}

/*
 * Lets the user set a position from 0 to 100 on an upright slider and a tilt from -90 to 90 on a
 * ring. User input runs through onSliderChange or trackTilt, which update the switch cell, the
 * scene item and the onJalzChange callback, whichever are set. Values from outside enter through
 * setValue, which moves the controls without reporting back. The ring only draws and forwards
 * mouse points; the form decides what they mean. openFor sets the target and its ids, and a tilt
 * id of 0 leaves the slider alone on the panel.
 */
#include "cells/jalzpopup.h"

#include "base/listitems.h"
#include "base/localimages.h"
#include "cells/cellcontrols.h"
#include "cells/sceneitemlist.h"
#include "cells/switchcell.h"
#include "cells/zslider.h"
#include "model/theme.h"
#include "pages/dragscroll.h"
#include "pages/zlabel.h"
#include "pages/zwidgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr QSize kBox(570, 592);
constexpr QSize kPanel(537, 537);
// The ring's square around the same centre as the designed 370 x 370 at (95, 95), grown so the
// thumb at the ring's ends is not cut.
constexpr int kRingSide = 410;
constexpr QPoint kRingAt(75, 75);
// The ring's line is drawn at this radius; TiltPointAt accepts points between 150 and 180 from the
// centre, a band around it.
constexpr double kArcRadius = 168.5;
constexpr double kArcStroke = 7;
// The upright slider: 305 long; as wide as a finger, its groove drawn in the middle.
constexpr int kSliderLength = 305;
constexpr int kSliderWidth = 44;
// Where the slider's centre stands when the ring shows: in the ring's unused left part.
constexpr int kSliderCentreWithTilt = 137;

} // namespace

// Sorts a point by its distance and angle from the centre. In a 410 x 410 square, (373.5, 205) is
// 168.5 to the right at angle 0, so it is on the ring. Angles grow downwards because y does. The
// left half, where the slider stands, is left out before the ring is tested.
TTiltPoint TiltPointAt(double x, double y, double w, double h)
{
    TTiltPoint t;
    if (x <= w / 2)
        return t;
    const double dx = x - w / 2, dy = y - h / 2;
    const double r = std::sqrt(dx * dx + dy * dy);
    const double a = std::atan2(dy, dx) * 180 / M_PI;
    // Four degrees beyond each end still count and are pulled back to the end: an angle of 52
    // becomes 50.
    if (r > 150 && r < 180 && a > -54 && a < 54) {
        t.kind = TTiltPoint::Kind::OnRing;
        t.angle = std::clamp(a, -50.0, 50.0);
    } else {
        t.kind = TTiltPoint::Kind::OffRing;
    }
    return t;
}

int TiltFromAngle(double angle)
{
    // The 100 degrees of the ring cover 180 degrees of tilt, hence 1.8: angle 25 gives tilt 45,
    // and angle 50 gives 90.
    return RoundHalfEven(std::clamp(angle, -50.0, 50.0) * 1.8);
}

int ArcFromTilt(int tilt)
{
    // The way back, counted from the ring's top end: tilt -90 gives 0, tilt 0 gives 50 and tilt 45
    // gives 75.
    return RoundHalfEven((tilt + 90) / 1.8);
}

// --- the ring ---

TzTiltRing::TzTiltRing(QWidget* parent)
    : QWidget(parent)
{
    setProperty(kOwnsDragProperty, true);
    setAttribute(Qt::WA_NoSystemBackground);
}

bool TzTiltRing::event(QEvent* e)
{
    return SkipStylePolish(this, e) || QWidget::event(e);
}

void TzTiltRing::setArc(int p)
{
    // Held to the ring's length, so a tilt outside -90..90 stops at an end.
    p = std::clamp(p, 0, 100);
    if (p == arc_)
        return;
    arc_ = p;
    update();
}

void TzTiltRing::setLook(
    bool designOne, TAlphaColor track, TAlphaColor value, const QImage& slat, TAlphaColor thumbBorder)
{
    designOne_ = designOne;
    track_ = track;
    value_ = value;
    slat_ = slat;
    thumbBorder_ = thumbBorder;
    update();
}

void TzTiltRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF c(width() / 2.0, height() / 2.0);
    const QRectF arcRect(c.x() - kArcRadius, c.y() - kArcRadius, 2 * kArcRadius, 2 * kArcRadius);
    // Qt counts angles counter-clockwise in 1/16 degrees; the ring runs from 50 degrees above the
    // horizontal (the top end, tilt -90) clockwise to 50 below it.
    QPen pen(ToQColor(track_), kArcStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.drawArc(arcRect, 50 * 16, -100 * 16);
    if (arc_ > 0) {
        pen.setColor(ToQColor(value_));
        p.setPen(pen);
        // One arc step is one degree, and a negative span runs clockwise: 75 ends 25 degrees below
        // the horizontal.
        p.drawArc(arcRect, 50 * 16, -arc_ * 16);
    }
    // The slats turn with the tilt, each about its own centre.
    const double slatAngle = 1.5 * arc_ - 75;
    for (int i = 0; i < 3; ++i) {
        const QPointF sc(c.x() - 10, c.y() - 35 + i * 35);
        p.save();
        p.translate(sc);
        p.rotate(slatAngle);
        if (!slat_.isNull()) {
            const double sw = 100, sh = sw * slat_.height() / std::max(1, slat_.width());
            p.drawImage(QRectF(-sw / 2, -sh / 2, sw, sh), slat_);
        }
        p.restore();
    }
    // The thumb on the ring at the value's end.
    p.save();
    p.translate(c);
    // Turning the painter puts the thumb on its x axis at the ring's radius. Arc 75 turns it 25
    // degrees clockwise, right where the value's arc ends.
    p.rotate(arc_ - 50);
    p.setPen(thumbBorder_ ? QPen(ToQColor(thumbBorder_), 1.5) : QPen(Qt::NoPen));
    p.setBrush(Qt::white);
    if (designOne_)
        p.drawRoundedRect(QRectF(kArcRadius - 25, -12.5, 50, 25), 12.5, 12.5);
    else
        p.drawEllipse(QPointF(kArcRadius, 0), 12.5, 12.5);
    p.restore();
}

void TzTiltRing::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (onPress)
        onPress(e->position());
}

void TzTiltRing::mouseMoveEvent(QMouseEvent* e)
{
    // Moves are passed on whether or not a press came first; the form ignores them unless mouseD
    // is set.
    if (onMove)
        onMove(e->position());
}

void TzTiltRing::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (onRelease)
        onRelease(e->position());
}

// --- the pop-up ---

TJalzPopupForm::TJalzPopupForm(const TCellPopupServices& services)
    : TzCellPopupForm(services.dialogs, services.theme, kBox, kPanel, false)
{
    Panel2 = new TzTiltRing(MainPanel);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(QRect(kRingAt, QSize(kRingSide, kRingSide)));
    Panel2->onPress = [this](QPointF p) { Panel1MouseDown(p); };
    Panel2->onMove = [this](QPointF p) { Panel1MouseMove(p); };
    Panel2->onRelease = [this](QPointF p) { Panel1MouseUp(p); };

    TrackBar1 = new TzSlider(theme, Qt::Vertical, MainPanel);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(0, 100);
    TrackBar1->setTracking(false);
    connect(TrackBar1, &TzSlider::valueChanged, this, [this] { onSliderChange(); });

    percentLabel = new TzLabel(MainPanel);
    percentLabel->setObjectName(QStringLiteral("percentLabel"));
    percentLabel->setTextAlign(Qt::AlignCenter);
    percentLabel->resize(100, 42);
    // Needs the ring, slider and label to exist, since it places all three. The ids of 0 keep the
    // ring hidden until openFor gives real ones.
    Init(0, 0);
    FormShow();
}

TJalzPopupForm::~TJalzPopupForm() = default;

void TJalzPopupForm::clearLinks()
{
    // With these gone, later slider or ring changes no longer reach a scene item or callback. The
    // drag flags go too, so an unfinished drag cannot carry over.
    parentObject = nullptr;
    parentController = nullptr;
    onJalzChange = nullptr;
    mouseD = false;
    ringDrag_ = false;
}

void TJalzPopupForm::openFor(TzarvoPageComponent* pci, const QString& name, qint64 posIDs, qint64 tiltIDs)
{
    beginOpening();
    if (pci)
        setPC(pci);
    else
        setName(name);
    Init(posIDs, tiltIDs);
    host();
}

void TJalzPopupForm::Init(qint64 posIDs, qint64 tiltIDs)
{
    posID = posIDs;
    tiltID = tiltIDs;
    Panel2->setVisible(tiltID != 0);
    placeControls();
}

void TJalzPopupForm::placeControls()
{
    // Without a tilt the slider moves to the middle of the panel, x 268 instead of 137. Its centre
    // is at y 290, its top at 138, and the label sits right above it at 96.
    const int cx = tiltID != 0 ? kSliderCentreWithTilt : kPanel.width() / 2;
    const int cy = kRingAt.y() + kRingSide / 2 + 10;
    TrackBar1->setGeometry(cx - kSliderWidth / 2, cy - kSliderLength / 2, kSliderWidth, kSliderLength);
    percentLabel->move(cx - percentLabel->width() / 2, TrackBar1->y() - percentLabel->height());
    Panel2->raise();
    // The slider stands inside the ring's square, so it has to be on top to receive its own mouse
    // input.
    TrackBar1->raise();
}

SceneListItem* TJalzPopupForm::sceneItem() const
{
    // The item counts only while its controller is set.
    return parentController ? parentObject : nullptr;
}

// Takes a value from outside: x 1 is the position, x 2 the tilt, and another x changes nothing.
// fromS makes onSliderChange stop before it reports, so a received value is not sent back.
void TJalzPopupForm::setValue(int x, int v)
{
    fromS = true;
    if (x == 1) {
        pos = v;
        donotsend = true;
        TrackBar1->setValue(v);
        // Set here as well, because a slider that already stands at v need not signal a change.
        percentLabel->setText(QString::number(v) + QStringLiteral(" %"));
        donotsend = false;
    } else if (x == 2) {
        tilt = v;
        setToArc(RoundHalfEven((v + 90) / 1.8));
    }
    fromS = false;
}

void TJalzPopupForm::setToArc(int p)
{
    Panel2->setArc(p);
}

void TJalzPopupForm::FormShow()
{
    TzCellPopupForm::FormShow();
    const bool d1 = designOne();
    const int scheme = theme.colorScheme();
    if (d1) {
        // A scheme outside 1..6 uses the slider style of scheme 1.
        TrackBar1->setStyleName(
            QStringLiteral("trackbarstyleD01XXC0%1").arg(scheme >= 1 && scheme <= 6 ? scheme : 1));
        const bool six = scheme == 6;
        Panel2->setLook(true, six ? 0xff727272 : 0xffa0a0a0,
            six ? theme.selectedTextColor() : theme.accentColor(),
            TLocalImages::imageNamedOfColor(QStringLiteral("lamel"), theme.accentColor()),
            theme.accentColor());
        percentLabel->setFontColor(theme.headerTextColor());
    } else {
        TrackBar1->setStyleName(QStringLiteral("trackbarstyle"));
        Panel2->setLook(
            false, 0xff6e796d, 0xffffffff, TLocalImages::getResourceImage(QStringLiteral("lamel")), 0);
        percentLabel->setFontColor(0xffffffff);
    }
    percentLabel->setLabelFont(theme.smallFont());
    placeControls();
    setToArc(ArcFromTilt(tilt));
    fromS = false;
}

void TJalzPopupForm::onSliderChange()
{
    pos = RoundHalfEven(TrackBar1->value());
    percentLabel->setText(QString::number(pos) + QStringLiteral(" %"));
    // Position and label are already up to date here; what follows is for changes made by the
    // user.
    if (fromS)
        return;
    if (auto* cell = qobject_cast<TzarvoSwitchCell*>(parentCell.data())) {
        cell->pos = pos;
        cell->updatePositionIcon();
        if (!donotsend)
            cell->kit.values.setValueForCID(QString::number(pos), posID, 1, this);
    }
    if (SceneListItem* item = sceneItem()) {
        item->setIval(pos);
        if (auto* list = dynamic_cast<IzarvoSceneItemList*>(parentController.data()))
            list->SceneUpdateJalzItem(item);
    }
    if (onJalzChange)
        onJalzChange(1, pos);
}

// The cell, the scene item and the callback follow the tilt throughout a drag; send only decides
// whether the value also goes to the bus.
void TJalzPopupForm::tiltChanged(bool send)
{
    if (auto* cell = qobject_cast<TzarvoSwitchCell*>(parentCell.data())) {
        cell->tilt = tilt;
        if (send)
            cell->kit.values.setValueForCID(QString::number(tilt), tiltID, 1, this);
    }
    if (SceneListItem* item = sceneItem()) {
        item->setRval(tilt);
        if (auto* list = dynamic_cast<IzarvoSceneItemList*>(parentController.data()))
            list->SceneUpdateJalzItem(item);
    }
    if (onJalzChange)
        onJalzChange(2, tilt);
}

void TJalzPopupForm::trackTilt(bool released, double X, double Y)
{
    if (Panel2->isHidden())
        return;
    const TTiltPoint t = TiltPointAt(X, Y, Panel2->width(), Panel2->height());
    switch (t.kind) {
    case TTiltPoint::Kind::Ignored:
        return;
    case TTiltPoint::Kind::OnRing:
        // The tilt is taken from the angle and not from the rounded arc, which has coarser steps.
        // Angle 10.3 gives arc 60 and tilt 19, while going back from arc 60 would give 18.
        setToArc(RoundHalfEven(t.angle + 50));
        tilt = TiltFromAngle(t.angle);
        // While the button is down the tilt is only shown, and ringDrag_ notes that it is still to
        // be sent. A release on the ring sends it and clears the note.
        ringDrag_ = !released;
        tiltChanged(released);
        return;
    case TTiltPoint::Kind::OffRing:
        // Leaving the ring ends the drag and sends its last tilt, once. A press or release off
        // the ring that follows no drag on it changes nothing.
        mouseD = false;
        if (!ringDrag_)
            return;
        ringDrag_ = false;
        tiltChanged(true);
        return;
    }
}

void TJalzPopupForm::Panel1MouseDown(QPointF p)
{
    // trackTilt clears mouseD again when the press is off the ring in the right half, so sliding
    // onto the ring from there does not start a drag.
    mouseD = true;
    ringDrag_ = false;
    trackTilt(false, p.x(), p.y());
}

void TJalzPopupForm::Panel1MouseMove(QPointF p)
{
    if (mouseD)
        trackTilt(false, p.x(), p.y());
}

void TJalzPopupForm::Panel1MouseUp(QPointF p)
{
    // Copied before it is cleared. If leaving the ring already ended the drag, this is false and
    // the release does not send the tilt a second time.
    const bool dragging = mouseD;
    mouseD = false;
    if (dragging)
        trackTilt(true, p.x(), p.y());
    ringDrag_ = false;
}

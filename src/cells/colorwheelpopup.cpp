/*
 * Lets the user choose a colour on a hue ring, together with a saturation and lightness square,
 * red, green and blue sliders, or saturation and brightness sliders. The callbacks set in the
 * constructor turn picks and slider moves into a colour and hand it to setCurrentColor, which
 * updates the marks and calls onColorPick. shownType decides what a pick on the ring means, and
 * FbaseColor keeps the hue that the saturation and brightness sliders work from. While
 * settingColor is raised, slider changes made by the code are not taken for the user's.
 */
#include "cells/colorwheelpopup.h"

#include "base/colors.h"
#include "base/localimages.h"
#include "cells/cellpictures.h"
#include "cells/zslider.h"
#include "model/theme.h"
#include "pages/basecell.h"
#include "pages/dragscroll.h"
#include "pages/scrollboxfix.h"
#include "pages/zlabel.h"
#include "pages/zwidgets.h"

#include <QConicalGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Pixel sizes that depend on each other: the ring's hole has a radius of 150, and the 200-pixel
// square centred in it reaches about 141 at its corners, so it fits without covering the ring.
constexpr int kWheel = 400;
constexpr int kQuad = 200;
constexpr int kInnerW = 417;
constexpr double kRingOuter = 190, kRingInner = 150;

// Shift 24 reads alpha, 16 red, 8 green and 0 blue.
int channel(TAlphaColor c, int shift)
{
    return int((c >> shift) & 0xff);
}

TAlphaColor compose(int a, int r, int g, int b)
{
    // Without the clamp a value above 255 or below 0 would spill into the neighbouring channels.
    auto clamp = [](int v) { return TAlphaColor(std::clamp(v, 0, 255)); };
    return clamp(a) << 24 | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

QImage picture(const QString& name)
{
    return TLocalImages::getResourceImage(name);
}

// A mode button of either look. Classic: three stacked pictures, a disc tinted white (blue when
// lit), a white ring and the mode's picture in its own colours. Design one: a rounded square with
// the mode's picture tinted, and on the red/green/blue button its colour dots untinted on top.
class TzRGBModeButton : public QWidget {
public:
    explicit TzRGBModeButton(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_NoSystemBackground);
    }
    std::function<void()> onClick;
    bool lit = false;
    bool designOne = false;
    QImage glyph;
    QImage overlay; // design one, drawn as it is
    TAlphaColor bg = 0, icon = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (designOne) {
            p.setPen(Qt::NoPen);
            p.setBrush(ToQColor(bg));
            p.drawRoundedRect(r, 15, 15);
            // The glyph keeps a quarter of the width free on each side, and the overlay uses the
            // same rectangle so that the two line up.
            const double inset = r.width() * 0.25;
            const QRectF in = r.adjusted(inset, inset, -inset, -inset);
            p.drawImage(in, TintedPicture(glyph, icon));
            if (!overlay.isNull())
                p.drawImage(in, overlay);
            return;
        }
        p.drawImage(r, TintedPicture(picture(QStringLiteral("rgbmode0b")), lit ? 0xFF00B0EE : 0xFFFFFFFF));
        p.drawImage(r, picture(QStringLiteral("rgbmode0a")));
        p.drawImage(r, glyph);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A click counts on release and only inside the button, so sliding off before letting go
        // cancels it.
        if (rect().contains(e->position().toPoint()) && onClick)
            onClick();
    }
};

// A channel circle of type 2: the channel's pure colour at the strength of its value.
class TzChannelCircle : public QWidget {
public:
    explicit TzChannelCircle(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_NoSystemBackground);
    }
    QColor colour;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        p.setBrush(colour);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

} // namespace

// Gives the base colour a new spread between its largest and smallest channel, s, and then a new
// largest channel, v, both on a scale of 0..255. Base 255, 128, 0 with s 100 and v 200: k is 100 /
// 255, the pulled channels become 255, 205.2, 155, and scaling by 200 / 255 and cutting gives 200,
// 160, 121. The result is opaque whatever the base's alpha.
TAlphaColor ComposeSatBri(TAlphaColor base, double s, double v)
{
    const int R = channel(base, 16), G = channel(base, 8), B = channel(base, 0);
    double r = R, g = G, b = B;
    // A grey base has no hue to spread, so the result is a grey of level v. This test also keeps
    // the divisions below from having a zero divisor, as M is then greater than m and so above 0.
    if (s < 1 || (R == G && G == B)) {
        const int x = int(std::floor(v));
        return compose(255, x, x, x);
    }
    const int M = std::max({R, G, B}), m = std::min({R, G, B});
    // A wanted spread wider than the base's makes k exceed 1. A channel may then fall below zero,
    // which compose cuts to 0.
    const double k = s / (M - m);
    // The maximal channel keeps M; the others are pulled towards it.
    const int maxChannel = R == M ? 0 : G != M ? 2 : 1;
    // When two channels share the maximum, the second is pulled too, but its distance to M is zero
    // and it stays there.
    auto pull = [&](double c) { return M - (M - c) * k; };
    if (maxChannel != 0)
        r = pull(r);
    if (maxChannel != 1)
        g = pull(g);
    if (maxChannel != 2)
        b = pull(b);
    // Multiplied before dividing: the maximal channel becomes exactly V.
    auto scale = [&](double c) { return int(std::floor(c * v / M)); };
    return compose(255, scale(r), scale(g), scale(b));
}

QImage MakeHueRing(int side)
{
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(side / 2.0, side / 2.0);
    // The radii are meant for a side of 400; other sides scale them in proportion.
    const double scale = side / double(kWheel);
    QPainterPath ring;
    ring.addEllipse(c, kRingOuter * scale, kRingOuter * scale);
    ring.addEllipse(c, kRingInner * scale, kRingInner * scale);
    // Odd-even filling leaves the middle transparent, which is how hit later tells the hole from
    // the ring.
    ring.setFillRule(Qt::OddEvenFill);
    QConicalGradient hue(c, 0);
    // Seven stops, one every 60 degrees; the last wraps to hue 0, so the ring closes in red
    // without a seam.
    for (int i = 0; i <= 6; ++i)
        hue.setColorAt(i / 6.0, QColor::fromHsvF(std::fmod(i / 6.0, 1.0), 1, 1));
    p.fillPath(ring, hue);
    // Paler towards the inside of the ring: saturation across its width.
    QRadialGradient pale(c, kRingOuter * scale);
    // The white is strongest at the inner edge, 150 / 190 of the gradient's radius, and gone at
    // the outer edge.
    pale.setColorAt(kRingInner / kRingOuter, QColor(255, 255, 255, 190));
    pale.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillPath(ring, pale);
    return img;
}

TzColorWheel::TzColorWheel(QWidget* parent)
    : QWidget(parent)
{
    setProperty(kOwnsDragProperty, true);
    setAttribute(Qt::WA_NoSystemBackground);
}

void TzColorWheel::setPicture(const QImage& p)
{
    picture_ = p.convertToFormat(QImage::Format_ARGB32);
    update();
}

// Reads the colour from the picture itself, so the point has to be in the widget's own pixels; the
// picture is drawn unscaled at 0, 0. Nothing is returned outside it or where it is nearly
// transparent, which covers the hole, the corners and the faintest edge pixels.
std::optional<TAlphaColor> TzColorWheel::hit(const QPointF& at) const
{
    const int x = int(std::lround(at.x())), y = int(std::lround(at.y()));
    if (x < 0 || y < 0 || x >= picture_.width() || y >= picture_.height())
        return std::nullopt;
    const QRgb px = picture_.pixel(x, y);
    if (qAlpha(px) <= 10)
        return std::nullopt;
    return TAlphaColor(px);
}

void TzColorWheel::setRim(TAlphaColor c)
{
    if (rim_ == c)
        return;
    rim_ = c;
    update();
}

void TzColorWheel::setMarkedColor(TAlphaColor c)
{
    const QColor q = ToQColor(c | 0xff000000);
    std::optional<double> hue;
    // Greys have no hue and get no mark. Only the hue is kept, so a change of brightness alone
    // causes no repaint.
    if (q.hsvSaturationF() > 0 && q.hsvHueF() >= 0)
        hue = q.hsvHueF();
    if (hue == markedHue_)
        return;
    markedHue_ = hue;
    update();
}

std::optional<QPointF> TzColorWheel::marker() const
{
    if (!markedHue_)
        return std::nullopt;
    // The ring's hues run counter-clockwise from three o'clock; the mark sits mid-ring.
    const double angle = *markedHue_ * 2 * std::numbers::pi;
    // Radius 170 is the middle of the ring. Green has hue 1/3, so 120 degrees: on a wheel of 400
    // the mark is at x 200 - 85 = 115 and y 200 - 147 = 53. The sine is subtracted because y grows
    // downwards.
    const double r = (kRingOuter + kRingInner) / 2;
    return QPointF(width() / 2.0 + r * std::cos(angle), height() / 2.0 - r * std::sin(angle));
}

void TzColorWheel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(width() / 2.0, height() / 2.0);
    // The current colour as a rim around the ring.
    p.setPen(QPen(ToQColor(rim_ | 0xff000000), 8));
    p.setBrush(Qt::NoBrush);
    // The rim's middle lies at radius 195 and the pen is 8 wide, so it covers 191 to 199: just
    // outside the ring and still within the 400-pixel widget.
    p.drawEllipse(c, kRingOuter + 5, kRingOuter + 5);
    p.drawImage(0, 0, picture_);
    if (const auto at = marker()) {
        // White in dark, so it stands out from every hue of the ring.
        p.setPen(QPen(QColor(0, 0, 0, 200), 5));
        p.drawEllipse(*at, 11, 11);
        p.setPen(QPen(Qt::white, 3));
        p.drawEllipse(*at, 11, 11);
    }
}

void TzColorWheel::pickAt(const QPointF& at)
{
    const auto c = hit(at);
    // A drag that stays on one colour reports it once. Points off the ring are ignored and leave
    // the last pick as it was.
    if (!c || c == lastPick_)
        return;
    lastPick_ = c;
    if (onPick)
        onPick(*c);
}

void TzColorWheel::mousePressEvent(QMouseEvent* e)
{
    down_ = true;
    // Forgotten at each press, so tapping the same colour again is reported again.
    lastPick_.reset();
    pickAt(e->position());
}

void TzColorWheel::mouseMoveEvent(QMouseEvent* e)
{
    if (down_)
        pickAt(e->position());
}

void TzColorWheel::mouseReleaseEvent(QMouseEvent* e)
{
    // The release picks too, for a last movement that brought no move event; an unchanged colour
    // is filtered out in pickAt.
    if (down_)
        pickAt(e->position());
    down_ = false;
}

TzColorQuad::TzColorQuad(QWidget* parent)
    : QWidget(parent)
{
    setProperty(kOwnsDragProperty, true);
    setAttribute(Qt::WA_NoSystemBackground);
}

void TzColorQuad::setHue(const QColor& c)
{
    const double h = c.hslHueF();
    // Qt gives greys a hue of -1. The previous hue stays then, so the square does not jump to
    // another colour when the saturation reaches zero.
    if (h >= 0)
        hue_ = h;
    update();
}

void TzColorQuad::setColor(const QColor& c)
{
    setHue(c);
    // Sets the position without calling onColorChange, which is kept for picks made on the square
    // itself.
    sat_ = std::max(0.0, double(c.hslSaturationF()));
    light_ = std::max(0.0, double(c.lightnessF()));
    update();
}

QColor TzColorQuad::color() const
{
    return QColor::fromHslF(float(hue_), float(sat_), float(light_));
}

void TzColorQuad::pickAt(const QPointF& at)
{
    const QColor before = color();
    // Left to right is saturation 0 to 1, top to bottom lightness 1 to 0. In a 200-pixel square x
    // 199 gives exactly 1, and a drag beyond an edge stays on it. The lower bound of 1 avoids
    // dividing by zero in a square one pixel wide.
    sat_ = std::clamp(at.x() / std::max(1, width() - 1), 0.0, 1.0);
    light_ = std::clamp(1 - at.y() / std::max(1, height() - 1), 0.0, 1.0);
    update();
    const QColor now = color();
    // Compared as colours, not positions: along the top edge every saturation is white, so moving
    // there reports nothing.
    if (now != before && onColorChange)
        onColorChange(now);
}

void TzColorQuad::paintEvent(QPaintEvent*)
{
    // The gradients depend on hue and size alone, so dragging the mark reuses the picture and only
    // the circles are drawn anew.
    if (cacheHue_ != hue_ || cache_.size() != size()) {
        // Two gradients: saturation across, lightness down.
        cache_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        QPainter c(&cache_);
        QLinearGradient across(0, 0, width(), 0);
        across.setColorAt(0, QColor::fromHslF(float(hue_), 0, 0.5f));
        across.setColorAt(1, QColor::fromHslF(float(hue_), 1, 0.5f));
        c.fillRect(rect(), across);
        // White fades out down to half height and black grows below it. Over the row of half
        // lightness this gives the same colours that color() computes, so the pixel under the mark
        // matches the pick.
        QLinearGradient down(0, 0, 0, height());
        down.setColorAt(0, QColor(255, 255, 255, 255));
        down.setColorAt(0.5, QColor(255, 255, 255, 0));
        down.setColorAt(0.5, QColor(0, 0, 0, 0));
        down.setColorAt(1, QColor(0, 0, 0, 255));
        c.fillRect(rect(), down);
        cacheHue_ = hue_;
    }
    QPainter p(this);
    p.drawImage(0, 0, cache_);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF at(sat_ * (width() - 1), (1 - light_) * (height() - 1));
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(at, 7, 7);
    p.setPen(QPen(QColor(0, 0, 0, 140), 1));
    p.drawEllipse(at, 9, 9);
}

void TzColorQuad::mousePressEvent(QMouseEvent* e)
{
    pickAt(e->position());
}

void TzColorQuad::mouseMoveEvent(QMouseEvent* e)
{
    pickAt(e->position());
}

// The sizes given to the base are those of the classic look; FormShow sets the sizes for the
// design in force.
TColorWheelPopupForm::TColorWheelPopupForm(const TCellPopupServices& services)
    : TzCellPopupForm(services.dialogs, services.theme, QSize(627, 525), QSize(617, 505), false)
{
    innerPanel = new QWidget(MainPanel);
    innerPanel->setObjectName(QStringLiteral("innerPanel"));
    ColorWheelImage = new TzColorWheel(innerPanel);
    ColorWheelImage->setObjectName(QStringLiteral("ColorWheelImage"));
    ColorWheelImage->setGeometry((kInnerW - kWheel) / 2, 0, kWheel, kWheel);
    ColorWheelImage->setPicture(MakeHueRing(kWheel));
    ColorWheelImage->onPick = [this](TAlphaColor c) {
        UserActive();
        if (shownType == 1) {
            // The ring gives only the hue here; saturation and lightness stay where the square has
            // them. If the square stands on white or a grey, the colour does not change and
            // nothing is reported.
            ColorQuad1->setHue(ToQColor(c));
            const TAlphaColor q = FromQColor(ColorQuad1->color());
            if (q != FcurrentColor)
                setCurrentColor(q);
        } else if (shownType == 2) {
            // Moving the sliders would report up to four half-changed colours. The flag holds them
            // back and is lowered before setCurrentColor, so the finished colour is reported once.
            settingColor = true;
            ColorQuad1->setHue(ToQColor(c));
            setSliders(c);
            settingColor = false;
            setCurrentColor(c);
        } else {
            // The pick becomes the new base, and the saturation and brightness already set on the
            // sliders are applied to it.
            FbaseColor = c;
            sliderChanged();
        }
    };
    const int cx = (kInnerW - kWheel) / 2 + kWheel / 2;
    ColorQuad1 = new TzColorQuad(innerPanel);
    ColorQuad1->setObjectName(QStringLiteral("ColorQuad1"));
    ColorQuad1->setGeometry(cx - kQuad / 2, kWheel / 2 - kQuad / 2, kQuad, kQuad);
    ColorQuad1->onColorChange = [this](const QColor& c) {
        UserActive();
        const TAlphaColor v = FromQColor(c);
        if (v != FcurrentColor)
            setCurrentColor(v);
    };
    auto slider = [this](const char* name) {
        auto* s = new TzSlider(theme, Qt::Horizontal, innerPanel);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, 255);
        s->setTracking(true);
        connect(s, &TzSlider::valueChanged, this, [this] { sliderChanged(); });
        return s;
    };
    redSlider = slider("redSlider");
    greenSlider = slider("greenSlider");
    blueSlider = slider("blueSlider");
    alphaSlider = slider("alphaSlider");
    for (int i = 0; i < 4; ++i) {
        auto* circle = new TzChannelCircle(innerPanel);
        circle->resize(25, 25);
        channelCircles[i] = circle;
    }
    static const char* names[] = {"LeftButtonPanel", "CenterButtonPanel", "RightButtonPanel"};
    // The types in button order, left to right. styleModeButtons maps the type back to a button
    // and has to follow the same order.
    static const int types[] = {1, 3, 2};
    for (int i = 0; i < 3; ++i) {
        auto* b = new TzRGBModeButton(MainPanel);
        b->setObjectName(QLatin1String(names[i]));
        // Changing the mode reports no colour: setSelectionType moves the sliders only with
        // settingColor raised.
        b->onClick = [this, i] { setSelectionType(types[i]); };
        modeButtons[i] = b;
    }
    FormShow();
}

TColorWheelPopupForm::~TColorWheelPopupForm() = default;

void TColorWheelPopupForm::clearLinks()
{
    onColorPick = nullptr;
}

void TColorWheelPopupForm::FormShow()
{
    TzCellPopupForm::FormShow();
    if (!innerPanel)
        return;
    designOneLook = designOne();
    // Design one is tall, with the mode buttons below the wheel; the classic look is wide, with
    // the buttons in a column on the left.
    const QSize box = designOneLook ? QSize(497, 635) : QSize(627, 525);
    const QSize panel = designOneLook ? QSize(477, 605) : QSize(617, 505);
    ScrollBoxFix1->preferedWidth = box.width();
    ScrollBoxFix1->preferedHeight = box.height();
    ScrollBoxFix1->keepContentAtPreferedSize();
    ScrollBoxFix1->resize(box);
    MainPanel->setGeometry((box.width() - panel.width()) / 2, (box.height() - panel.height()) / 2,
        panel.width(), panel.height());
    TitleLabel->setGeometry(10, 12, panel.width() - 20, 34);
    // The classic offset of 100 clears the column of buttons, which ends at 80. In design one 30 +
    // 417 leaves the same margin of 30 on the right of the 477-pixel card.
    innerPanel->setGeometry(designOneLook ? 30 : 100, 55, kInnerW, designOneLook ? 540 : 440);
    // A tap on a mode button changes shownType but not SelectType, so each showing starts again in
    // the mode of SelectType. This comes last because the buttons are placed from the panel's
    // width set above.
    setSelectionType(SelectType);
}

void TColorWheelPopupForm::SetColor(TAlphaColor c)
{
    settingColor = true;
    // Only the square and, outside mode 3, the base follow. The current colour, the rim and the
    // sliders stay as they are, and onColorPick is not called.
    ColorQuad1->setColor(ToQColor(c));
    if (shownType != 3)
        FbaseColor = c;
    settingColor = false;
}

void TColorWheelPopupForm::setCurrentColor(TAlphaColor v)
{
    FcurrentColor = v;
    // In mode 3 the base must survive its own results: with saturation at 0 the colour is grey,
    // and moving the slider back could not restore the hue if the grey had become the base.
    if (shownType != 3)
        FbaseColor = v;
    ColorWheelImage->setRim(v);
    // A grey from the saturation slider keeps the hue it was taken from marked.
    ColorWheelImage->setMarkedColor(shownType == 3 && ToQColor(v).hsvSaturation() == 0 ? FbaseColor : v);
    // In mode 1 the square is where the colour comes from; feeding the rounded colour back would
    // let its hue drift.
    if (shownType != 1)
        ColorQuad1->setHue(ToQColor(v));
    const QColor pure[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 255)};
    const int strengths[] = {channel(v, 16), channel(v, 8), channel(v, 0), channel(v, 24)};
    for (int i = 0; i < 4; ++i) {
        QColor col = pure[i];
        // The channel's value becomes the alpha of its pure colour: red 128 shows as
        // half-transparent red and red 0 as an empty circle.
        col.setAlpha(strengths[i]);
        static_cast<TzChannelCircle*>(channelCircles[i])->colour = col;
        channelCircles[i]->update();
    }
    if (!settingColor && onColorPick) {
        // Called through a copy, as the callback may replace or clear onColorPick while it runs.
        const auto pick = onColorPick;
        pick(v);
    }
    if (ScrollBoxFix1)
        ScrollBoxFix1->update();
}

void TColorWheelPopupForm::setSliders(TAlphaColor c)
{
    // Restored rather than lowered, because a ring pick in mode 2 calls this with the flag already
    // raised and still needs it afterwards.
    const bool was = settingColor;
    settingColor = true;
    if (shownType == 2) {
        redSlider->setValue(channel(c, 16));
        greenSlider->setValue(channel(c, 8));
        blueSlider->setValue(channel(c, 0));
        alphaSlider->setValue(channel(c, 24));
    } else if (shownType == 3) {
        const int R = channel(c, 16), G = channel(c, 8), B = channel(c, 0);
        // Mode 3 borrows two sliders: green holds the spread of the channels and alpha the largest
        // one. For 200, 160, 121 they stand at 79 and 200, and ComposeSatBri turns these back into
        // the same colour.
        greenSlider->setValue(std::max({R, G, B}) - std::min({R, G, B}));
        alphaSlider->setValue(std::max({R, G, B}));
    }
    settingColor = was;
}

void TColorWheelPopupForm::setSelectionType(int st)
{
    // A number outside 1..3 counts as mode 1.
    shownType = st >= 1 && st <= 3 ? st : 1;
    const int cx = (kInnerW - kWheel) / 2 + kWheel / 2;
    ColorQuad1->setVisible(shownType == 1);
    // The square lies over the middle of the wheel and has to be on top to be seen and to get the
    // presses.
    if (shownType == 1)
        ColorQuad1->raise();
    // All sliders and circles are hidden first, so each mode below only has to show what it uses.
    for (QWidget* w : {static_cast<QWidget*>(redSlider), static_cast<QWidget*>(greenSlider),
             static_cast<QWidget*>(blueSlider), static_cast<QWidget*>(alphaSlider)})
        w->hide();
    for (QWidget* c : channelCircles)
        c->hide();
    const int sliderH = 44;
    if (shownType == 2) {
        const QString styles[] = {QStringLiteral("trackbarstyleD01Red"),
            QStringLiteral("trackbarstyleD01Green"), QStringLiteral("trackbarstyleD01Blue")};
        TzSlider* s[] = {redSlider, greenSlider, blueSlider};
        for (int i = 0; i < 3; ++i) {
            // The rows start at 130, 180 and 230. Their farthest corner is 128 across and 74 down
            // from the centre, about 148 away, so the sliders stay inside the ring's hole of
            // radius 150.
            const int y = kWheel / 2 - 70 + i * 50;
            channelCircles[i]->move(cx - 130, y + (sliderH - 25) / 2);
            channelCircles[i]->show();
            s[i]->setGeometry(cx - 97, y, 225, sliderH);
            s[i]->setStyleName(designOneLook ? styles[i] : QStringLiteral("trackbarstyle"));
            s[i]->show();
        }
        setSliders(FcurrentColor);
    } else if (shownType == 3) {
        // The base and the sliders start from the same colour, so the first move continues from
        // what is shown. If that colour is grey, the saturation slider has no effect until a hue
        // is picked on the ring.
        FbaseColor = FcurrentColor;
        const int scheme = theme.colorScheme();
        greenSlider->setGeometry(cx - 137, kWheel / 2 - 50, 275, sliderH);
        alphaSlider->setGeometry(cx - 137, kWheel / 2 + 6, 275, sliderH);
        greenSlider->setStyleName(
            designOneLook ? QStringLiteral("trackbarstyleD01Sat") : QStringLiteral("trackbarstyle"));
        alphaSlider->setStyleName(designOneLook
                ? QStringLiteral("trackbarstyleD01C0%1").arg(scheme >= 1 && scheme <= 6 ? scheme : 1)
                : QStringLiteral("trackbarstyle"));
        greenSlider->show();
        alphaSlider->show();
        setSliders(FcurrentColor);
    }
    styleModeButtons();
    ColorWheelImage->setRim(FcurrentColor);
    ColorWheelImage->setMarkedColor(FcurrentColor);
}

void TColorWheelPopupForm::styleModeButtons()
{
    // Left type 1, centre type 3, right type 2.
    const int litIndex = shownType == 1 ? 0 : shownType == 3 ? 1 : 2;
    static const char* classic[] = {"rgbmode1", "rgbmode2", "rgbmode3"};
    static const char* d1[] = {"rgbmode1d1", "rgbmode2d1", "rgbmode0d1"};
    const int w = MainPanel->width();
    for (int i = 0; i < 3; ++i) {
        auto* b = static_cast<TzRGBModeButton*>(modeButtons[i]);
        b->designOne = designOneLook;
        b->lit = i == litIndex;
        if (designOneLook) {
            b->glyph = picture(QLatin1String(d1[i]));
            // The third button is drawn from two pictures: the first takes the icon colour, the
            // second keeps its own colours on top.
            b->overlay = i == 2 ? picture(QStringLiteral("rgbmode3d1")) : QImage();
            // The schemes' own button colours put the picture at about 2:1 on its square.
            b->icon = b->lit
                ? theme.buttonSelectedIconColor()
                : (ShadeToContrast(theme.buttonIconColor(), {theme.buttonColor()}, kControlContrast)
                    | 0xff000000u);
            // The icon has to be set before this: on the lit button the square is shaded against
            // the icon, while on the others the icon is shaded against the square.
            b->bg = b->lit
                ? (ShadeToContrast(theme.buttonSelectedColor(), {b->icon}, kControlContrast) | 0xff000000u)
                : theme.buttonColor();
            const int side = b->lit ? 100 : 80;
            // The smaller buttons start 10 lower, so all three share a middle line: 475 + 50 and
            // 485 + 40 are both 525.
            const int y = 55 + 420 + (b->lit ? 0 : 10);
            const int x = i == 0 ? 30 : i == 1 ? (w - side) / 2 : w - 30 - side;
            b->setGeometry(x, y, side, side);
        } else {
            b->glyph = picture(QLatin1String(classic[i]));
            // The classic column has its tops at 150, 230 and 310, leaving 30 between buttons of
            // 50.
            b->setGeometry(30, 150 + i * 80, 50, 50);
        }
        b->update();
    }
}

void TColorWheelPopupForm::UserActive()
{
    if (parentCell)
        parentCell->userActive();
}

void TColorWheelPopupForm::ColorWheelImageMouseUp(double X, double Y)
{
    // A hit goes straight to onPick, past the repeat filter of pickAt, and onPick reports the
    // activity itself. A miss still counts as activity but changes no colour.
    if (const auto c = ColorWheelImage->hit(QPointF(X, Y)); c && ColorWheelImage->onPick)
        ColorWheelImage->onPick(*c);
    else
        UserActive();
}

void TColorWheelPopupForm::sliderChanged()
{
    // Stops here when setSliders or a ring pick moved the slider, as the caller then deals with
    // the colour.
    if (settingColor)
        return;
    UserActive();
    if (shownType == 2) {
        // Rounded to whole channel values first, so a movement too small to change one is not
        // reported.
        const TAlphaColor c
            = compose(int(std::lround(alphaSlider->value())), int(std::lround(redSlider->value())),
                int(std::lround(greenSlider->value())), int(std::lround(blueSlider->value())));
        if (c != FcurrentColor)
            setCurrentColor(c);
    } else if (shownType == 3) {
        // Composed from the fixed base each time and not from the last result, so rounding losses
        // do not add up during a drag.
        setCurrentColor(ComposeSatBri(FbaseColor, greenSlider->value(), alphaSlider->value()));
    }
}

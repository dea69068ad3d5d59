/*
 * Turns a design and colour scheme into a palette, and the palette into one style sheet that is
 * tied to a window's content root by its object name. The contrast helpers come first in that
 * path: they shift a fill or a text in small steps until the pair reads, so most colours reach the
 * sheet ready to format. The remaining functions build the scroll box, its page and its
 * drag-scrolled middle, realign the box, and report its return to its home widget. A root needs
 * its object name before ApplyWindowLook runs, because the name is read at that moment.
 */
#include "windows/windowlook.h"

#include "base/clock.h"
#include "base/colors.h"
#include "model/theme.h"
#include "pages/dragscroll.h"
#include "pages/scrollboxfix.h"
#include "windows/settingsrules.h"

#include <QColor>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

namespace {

// The fixed 1 selects design one, so this lookup serves just that branch of WindowPalette; the
// classic look has its colours written out.
TAlphaColor design(int scheme, DesignColor role)
{
    return DesignColorFor(1, scheme, role);
}

} // namespace

TAlphaColor ReadableBackground(TAlphaColor background, TAlphaColor text)
{
    QColor c = QColor::fromRgba(background);
    // The text stays fixed, so its luminance decides which way the background moves: white text
    // darkens it, black text lightens it.
    const bool lightText = RelativeLuminance(text) > 0.5;
    // The loop aims at 4.6, slightly above the 4.5 that the other helpers accept, which leaves
    // room for rounding to 8-bit channels. A background that already passes comes back unchanged,
    // and the count of 40 ends the search if the ratio is not reached.
    for (int i = 0; i < 40 && ContrastRatio(c.rgba(), text) < 4.6; ++i)
        c = lightText ? c.darker(108) : c.lighter(108);
    return c.rgba();
}

TAlphaColor ReadableText(TAlphaColor text, TAlphaColor background)
{
    const QColor bg = QColor::fromRgba(background);
    QColor t = QColor::fromRgba(text);
    // A translucent text is judged by the colour the eye gets, its blend with the background.
    // White with alpha 128 on black gives 255 * 128 / 255 = 128 in each channel, a mid grey, and
    // not white.
    const auto shown = [&bg](const QColor& c) {
        const double a = c.alphaF();
        return qRgb(qRound(c.red() * a + bg.red() * (1 - a)), qRound(c.green() * a + bg.green() * (1 - a)),
            qRound(c.blue() * a + bg.blue() * (1 - a)));
    };
    if (ContrastRatio(shown(t), background) >= 4.5)
        return text;
    // From here on the text is opaque, so the ratio measured in the loop is that of the colour as
    // drawn.
    t.setAlpha(255);
    // 0.18 is about the luminance at which black and white text contrast equally: the square root
    // of 1.05 * 0.05, less 0.05, is 0.179. Below it, lightening the text has more room than
    // darkening it.
    const bool lighten = RelativeLuminance(background) < 0.18;
    for (int i = 0; i < 60 && ContrastRatio(t.rgba(), background) < 4.6; ++i) {
        // Adding a fixed 8 also lifts black, which QColor::lighter would leave black because it
        // multiplies. At most 32 steps take a channel from 0 to 255, well within the 60 allowed.
        if (lighten)
            t = QColor(std::min(255, t.red() + 8), std::min(255, t.green() + 8), std::min(255, t.blue() + 8));
        else
            t = t.darker(110);
    }
    return t.rgba();
}

TReadableButton ReadableButton(TAlphaColor fill, TAlphaColor text)
{
    if (ContrastRatio(fill, text) >= 4.5)
        return {fill, text};
    // A caption lighter than its fill keeps its colour and the fill gives way, so white captions
    // stay white on a coloured button.
    if (RelativeLuminance(text) > RelativeLuminance(fill))
        return {ReadableBackground(fill, text), text};
    // Here the fill is at least as light as the caption, so the fill stays and the caption moves.
    return {fill, ReadableText(text, fill)};
}

QString CssColour(TAlphaColor c)
{
    const QColor q = QColor::fromRgba(c);
    // The hex form carries no alpha, so it is used for opaque colours alone: 0xff2dbecd becomes
    // "#2dbecd", while 0x80ffffff becomes "rgba(255, 255, 255, 128)".
    if (q.alpha() == 255)
        return q.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(q.red()).arg(q.green()).arg(q.blue()).arg(q.alpha());
}

TWindowPalette WindowPalette(bool designOne, int scheme)
{
    if (!designOne) {
        // White on this turquoise has a contrast of only about 2.2:1, so the classic accent is
        // darkened too before it carries a caption.
        const TAlphaColor primary = ReadableBackground(0xff2dbecd, 0xffffffff);
        // The values fill TWindowPalette by position; reordering its members would silently swap
        // colours here.
        return {0xfff7f7fa, 0xff303438, 0xff5a6068, 0xffffffff, 0xff303438, 0xffc8cdd2, 0xffffffff,
            0xff303438, primary, 0xffffffff};
    }
    // A scheme outside 1 to 6 falls back to the first. Schemes 4 to 6 count as dark and take the
    // other set of fixed greys below.
    const int s = scheme >= 1 && scheme <= 6 ? scheme : 1;
    const bool dark = s >= 4;
    TWindowPalette p {};
    p.window = design(s, DesignColor::Card);
    p.text = design(s, DesignColor::Text);
    p.secondaryText = dark ? 0xffc4c8d8 : 0xff5f6368;
    p.list = design(s, DesignColor::Page);
    p.listText = p.text;
    p.border = dark ? 0xff10101c : 0xffd5dadf;
    p.button = dark ? design(s, DesignColor::ButtonDisabled) : 0xffefeff4;
    p.buttonText = p.text;
    p.primaryText = 0xffffffff;
    // primaryText has to be set before this line, since the accent is adjusted against it.
    p.primary = ReadableBackground(design(s, DesignColor::Accent), p.primaryText);
    return p;
}

QString WindowStyleSheet(const QString& root, const TWindowPalette& p, bool designOne)
{
    const QString r = QLatin1Char('#') + root;
    const QString radius = designOne ? QStringLiteral("10px") : QStringLiteral("4px");
    QString s;
    s += QStringLiteral("%1 { background: %2; }\n").arg(r, CssColour(p.window));
    s += QStringLiteral("%1 QLabel, %1 QRadioButton, %1 QCheckBox { color: %2; background: transparent; }\n")
             .arg(r, CssColour(p.text));
    // The property selector outweighs the plain QLabel rule above, so the secondary colour wins.
    // Qt evaluates the property when it polishes the widget; a role set later needs a repolish to
    // show.
    s += QStringLiteral("%1 QLabel[role=\"secondary\"] { color: %2; }\n").arg(r, CssColour(p.secondaryText));
    s += QStringLiteral("%1 QLabel[role=\"heading\"] { font-weight: bold; }\n").arg(r);
    s += QStringLiteral("%1 QFrame[role=\"list\"], %1 QListWidget { background: %2; color: %3; border: 1px "
                        "solid %4; border-radius: %5; }\n")
             .arg(r, CssColour(p.list), CssColour(p.listText), CssColour(p.border), radius);
    s += QStringLiteral(
        "%1 QPushButton { background: %2; color: %3; border: 1px solid %4; border-radius: %5; "
        "padding: 0px 14px; min-height: 44px; min-width: 80px; }\n")
             .arg(r, CssColour(p.button), CssColour(p.buttonText), CssColour(p.border), radius);
    // Hover, then press, each a step darker.
    s += QStringLiteral("%1 QPushButton:hover { background: %2; }\n")
             .arg(r, CssColour(QColor::fromRgba(p.button).darker(106).rgba()));
    // A pressed button is usually hovered as well and both rules weigh the same, so the pressed
    // rule must come after the hover rule to win.
    s += QStringLiteral("%1 QPushButton:pressed { background: %2; }\n")
             .arg(r, CssColour(QColor::fromRgba(p.button).darker(115).rgba()));
    // This rule weighs as much as the plain hover and pressed rules, so its later place keeps
    // primary buttons from taking the plain fills.
    s += QStringLiteral("%1 QPushButton[role=\"primary\"] { background: %2; color: %3; border: none; }\n")
             .arg(r, CssColour(p.primary), CssColour(p.primaryText));
    s += QStringLiteral("%1 QPushButton[role=\"primary\"]:hover { background: %2; }\n")
             .arg(r, CssColour(QColor::fromRgba(p.primary).darker(110).rgba()));
    s += QStringLiteral("%1 QPushButton[role=\"primary\"]:pressed { background: %2; }\n")
             .arg(r, CssColour(QColor::fromRgba(p.primary).darker(120).rgba()));
    // Marks of chosen controls: the accent of the buttons, lightened where it sinks into a dark
    // window (2.6:1 to 3:1 in the dark schemes).
    const TAlphaColor mark = ShadeToContrast(p.primary, {p.window}, kControlContrast);
    s += QStringLiteral("%1 QRadioButton, %1 QCheckBox { min-height: 44px; spacing: 10px; }\n").arg(r);
    s += QStringLiteral("%1 QRadioButton::indicator, %1 QCheckBox::indicator { width: 20px; height: 20px; "
                        "border: 2px solid %2; background: %3; }\n")
             .arg(r, CssColour(p.secondaryText), CssColour(p.window));
    // The indicator is 20 px plus a 2 px border on both sides, 24 px across, so a radius of 12
    // makes it a circle.
    s += QStringLiteral("%1 QRadioButton::indicator { border-radius: 12px; }\n").arg(r);
    s += QStringLiteral("%1 QCheckBox::indicator { border-radius: 4px; }\n").arg(r);
    // The gradient draws the mark without an image: solid to 55% of the radius, then a short blend
    // into the window colour by 65%, which gives a soft-edged dot.
    s += QStringLiteral("%1 QRadioButton::indicator:checked, %1 QCheckBox::indicator:checked { border: 2px "
                        "solid %2; background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, "
                        "stop:0 %2, stop:0.55 %2, stop:0.65 %3, stop:1 %3); }\n")
             .arg(r, CssColour(mark), CssColour(p.window));
    // Tracks carry the range and the rest of a progress: they stand out 3:1, unlike the borders.
    const TAlphaColor track = ShadeToContrast(p.border, {p.window}, kControlContrast);
    s += QStringLiteral(
        "%1 QSlider::groove:horizontal { height: 6px; border-radius: 3px; background: %2; }\n")
             .arg(r, CssColour(track));
    s += QStringLiteral("%1 QSlider::sub-page:horizontal { border-radius: 3px; background: %2; }\n")
             .arg(r, CssColour(mark));
    // The handle is 28 px high on a 6 px groove, so it must overhang by (28 - 6) / 2 = 11 px above
    // and below; the negative margin has to follow when either height changes.
    s += QStringLiteral("%1 QSlider::handle:horizontal { width: 28px; height: 28px; margin: -11px 0; "
                        "border-radius: 14px; background: #ffffff; border: 1px solid %2; }\n")
             .arg(r, CssColour(mark));
    s += QStringLiteral("%1 QSlider { min-height: 44px; }\n").arg(r);
    // The transparent text colour hides the percentage that the bar would print.
    s += QStringLiteral(
        "%1 QProgressBar { background: %2; border: none; border-radius: 6px; max-height: 12px; "
        "color: transparent; }\n")
             .arg(r, CssColour(track));
    s += QStringLiteral("%1 QProgressBar::chunk { background: %2; border-radius: 6px; }\n")
             .arg(r, CssColour(p.primary));
    return s;
}

void ApplyWindowLook(const TzarvoTheme& theme, QWidget* root)
{
    if (!root)
        return;
    const bool designOne = theme.designOne();
    // A QWidget subclass paints a style sheet background only with this attribute set.
    root->setAttribute(Qt::WA_StyledBackground);
    root->setStyleSheet(
        WindowStyleSheet(root->objectName(), WindowPalette(designOne, theme.colorScheme()), designOne));
}

TScrollBoxFix* MakeHostedBox(QWidget* owner, int width, int height, TScrollGuard* guard)
{
    auto* box = new TScrollBoxFix(owner, guard);
    box->setObjectName(QStringLiteral("ScrollBox"));
    box->preferedWidth = width;
    box->preferedHeight = height;
    box->resize(width, height);
    return box;
}

// Call this once per box: Qt lets a widget have one layout, and a second on the same content would
// be refused.
QWidget* AddBoxPage(TScrollBoxFix* box, const QString& name)
{
    auto* page = new QWidget(box->content());
    page->setObjectName(name);
    auto* host = new QVBoxLayout(box->content());
    host->setContentsMargins(0, 0, 0, 0);
    host->addWidget(page);
    return page;
}

QScrollArea* DragScrolledMiddle(QWidget* parent, QWidget* content, TScrollGuard* guard)
{
    auto* area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("middle"));
    area->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the width of the area and grow with its height, instead of keeping
    // its own size.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    // The window's own background shows through.
    area->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget, which turns the automatic background fill of its widget on.
    content->setAutoFillBackground(false);
    TDragScroll::enable(area, guard, Qt::Vertical);
    return area;
}

void RealignHostedBox(TScrollBoxFix* box, QObject* context)
{
    // The box can be deleted before a timer fires, so the lambda holds a QPointer, which turns
    // null then, and not the bare pointer it was given.
    const auto realign = [box = QPointer<TScrollBoxFix>(box)] {
        if (!box)
            return;
        if (QWidget* content = box->content())
            content->updateGeometry();
        box->updateGeometry();
        box->update();
    };
    realign();
    TzTimer::singleShot(200, context, realign);
    TzTimer::singleShot(400, context, realign);
}

// The watch is a child of home and is deleted with it, so the caller need not keep a pointer to
// it.
TBoxReturnWatch::TBoxReturnWatch(QWidget* box, QWidget* home, std::function<void()> returned)
    : QObject(home)
    , box_(box)
    , home_(home)
    , returned_(std::move(returned))
{
    box->installEventFilter(this);
}

bool TBoxReturnWatch::eventFilter(QObject* watched, QEvent* e)
{
    // Qt sends ParentChange after the move, so parentWidget() already names the new parent. A move
    // from home to another host therefore does not match, and only the way back calls returned.
    if (watched == box_ && e->type() == QEvent::ParentChange && box_->parentWidget() == home_ && returned_)
        returned_();
    return false;
}

/*
 * Shows a dimmable light as a row with a slider and, by option, a minus/value/plus view and a
 * colour temperature as a second slider or a dot. Slider changes run through onSliderChange to
 * brightnessChanged or colorTempChanged, which send at once if the last send is old enough and
 * otherwise leave the newest value to a timer. Values from the controller come in through
 * statusValue, which ignores them for a while after a local change. donotsend lets a change run
 * its course without sending, while immediatereturn stops the handlers altogether.
 */
#include "cells/dimmercell.h"

#include "base/colors.h"
#include "base/listitems.h"
#include "base/localimages.h"
#include "base/text.h"
#include "cells/cellpictures.h"
#include "cells/cellpopup.h"
#include "cells/colortemppopup.h"
#include "cells/zslider.h"
#include "controller/frontdoor.h"
#include "model/pagecomponent.h"
#include "model/theme.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <cmath>

namespace {

constexpr double kTouch = 44;

double round0(double v)
{
    return std::nearbyint(v);
}

QString percentText(double v)
{
    return QString::number(int(round0(v))) + QLatin1Char('%');
}

// Enter leaves the value field.
class EnterLeaves : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key, so the field itself does not see Enter; other events pass
    // on. Nothing needs sending at this point, as each edit has already moved the slider.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                if (auto* w = qobject_cast<QWidget*>(o))
                    w->clearFocus();
                return true;
            }
        }
        return false;
    }
};

} // namespace

// For the classic design at SF 1, text on top plus an inline colour slider gives 50 + 25 + 40 =
// 115; without the text it is 50 + 20 = 70. The shadow's 6 is added unscaled.
double DimmerHeight(bool designOne, double SF, bool textTopOrBottom, bool ctInline, bool bottomShadow)
{
    double h = (designOne ? 80 : 50) * SF;
    if (textTopOrBottom)
        h += (designOne ? 40 : 25) * SF;
    if (ctInline)
        h += (designOne || textTopOrBottom ? 40 : 20) * SF;
    if (designOne && bottomShadow)
        h += 6;
    return h;
}

// Works from its input alone and touches no widget. Rectangles that do not apply stay null, and
// doLayout relies on that to hide the percentage. The title gets the width that the other parts
// leave.
TDimmerLayoutOut DimmerLayout(const TDimmerLayoutIn& in)
{
    TDimmerLayoutOut o;
    const double SF = in.SF, w = in.w, h = in.h;
    const bool d1 = in.designOne;
    const bool tb = in.textTop || in.textBottom;
    o.title = in.title;
    double right = w; // the title ends before this
    // The slider rows: one, or two with the inline colour-temperature slider. Each takes a
    // finger's height where the cell has room (the track is drawn in its middle), and the two
    // share the room fairly where it has not.
    const double room = in.textTop || in.textBottom ? h - (d1 ? 50 : 30) * SF : h;
    // A classic row 70 high with two sliders gives each min(44, 35) = 35. The gap between their
    // centres is then max(28, 35) = 35, so they fill 0..35 and 35..70 without overlapping. A
    // single slider has a gap of 0 and sits on the centre.
    const double rowH = std::min(kTouch, in.ctInline ? room / 2 : room);
    const double gap = in.ctInline ? std::max((d1 ? 44 : 28) * SF, rowH) : 0;
    auto rows = [&](double x, double width, double centre) {
        o.slider = QRectF(x, centre - gap / 2 - rowH / 2, width, rowH);
        if (in.ctInline)
            o.sliderCT = QRectF(x, centre + gap / 2 - rowH / 2, width, rowH);
    };
    if (!tb) {
        const double rm = (d1 ? 20 : 5) * SF;
        const double sw = 0.375 * w;
        const double sx = w - rm - sw;
        if (in.extendedView) {
            // Placed from the right edge inwards. Classic example with w 400 and SF 1: plus starts
            // at 400 - 10 - 40 = 350, the field at 350 - 6 - 60 = 284 and minus at 284 - 6 - 40 =
            // 238, which becomes the title's limit.
            const double sq = d1 ? 50 * SF : 40;
            const double ew = 60 * SF, eh = (d1 ? 32 : 24) * SF;
            const double px = w - (d1 ? 25 * SF : 10) - sq;
            const double ex = px - (d1 ? 12 : 6) * SF - ew;
            const double mx = ex - (d1 ? 12 : 6) * SF - sq;
            o.plus = QRectF(px, h / 2 - sq / 2, sq, sq);
            o.edit = QRectF(ex, h / 2 - eh / 2, ew, eh);
            o.minus = QRectF(mx, h / 2 - sq / 2, sq, sq);
            right = mx;
        } else {
            right = sx;
        }
        rows(sx, sw, h / 2);
        if (in.ctDot) {
            const double d = 20 * SF;
            o.dot = QRectF(right - 8 * SF - d, h / 2 - gap / 2 - d / 2, d, d);
            right = o.dot.left();
        }
    } else {
        // Classic example with h 75 and SF 1: the title strip takes 30 and the slider area 45.
        // With text on top the slider's centre is 30 + 22.5 = 52.5; with text at the bottom it is
        // 22.5 and the title starts at 45.
        const double titleH = (d1 ? 50 : 30) * SF;
        const double inset = (d1 ? 18 : 10) * SF;
        const double sliderArea = h - titleH;
        const double titleY = in.textTop ? 0 : h - titleH;
        const double centre = in.textTop ? titleH + sliderArea / 2 : sliderArea / 2;
        rows(inset, w - 2 * inset, centre);
        o.title = QRectF(in.title.left(), titleY, in.title.width(), titleH);
        if (d1) {
            const double pw = 70 * SF;
            o.percent = QRectF(w - 25 * SF - pw, titleY, pw, titleH);
            right = o.percent.left();
        }
        if (in.ctDot) {
            const double d = 20 * SF;
            o.dot = QRectF(right - 8 * SF - d, titleY + titleH / 2 - d / 2, d, d);
            right = o.dot.left();
        }
    }
    // The title is only cut, not widened, and keeps 5 clear of its neighbour. The outer max stops
    // its width from going negative in a very narrow cell.
    o.title.setRight(std::max(o.title.left(), std::min(o.title.right(), right - 5)));
    return o;
}

TzarvoDimmerCell::TzarvoDimmerCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc)
    : TzarvoBaseCell(kit, AOwner, pc)
{
    if (pc) {
        statusGroup_ = pc->statusGroup();
        sendGroup_ = pc->sendGroup();
    }
    sliderScale = DesignOne() ? 0.8 * SF : SF;
    slider = new TzSlider(kit.theme, Qt::Horizontal, this);
    slider->setObjectName(QStringLiteral("slider"));
    slider->setRange(0, 100);
    slider->setLookScale(sliderScale);
    connect(slider, &TzSlider::valueChanged, this, [this] { onSliderChange(slider); });
    ShowWithParent(slider);
    slidertimer.setInterval(kDimmerTickMs);
    connect(&slidertimer, &TzTimer::timeout, this, [this] { onSliderTimer(); });
    rightBox = slider;
    // The brightness is held off from the start as after a local change: a poll later shows the
    // controller's level. The colour temperature is not: held off for half a minute, a page
    // would show a colour the light does not have for that long each time it opens.
    lastManualSend = Clock().elapsedMs();
    if (pc) {
        // A placeholder until the page has settled, then the last known brightness; neither is
        // sent.
        sliderset(kDimmerPlaceholder);
        // The page component is looked up when the timer fires, not now, since it may be gone by
        // then.
        TzTimer::singleShot(kDimmerPlaceholderMs, this, [this] {
            if (pagecomponent)
                sliderset(round0(pagecomponent->currentFValue()));
        });
        setEnabledChanged(pc->isEnabled());
    }
    // Needed for a cell without a page component, which has not been through setEnabledChanged
    // above and so has no slider style yet.
    applySliderStyles();
    doLayout(nullptr);
}

TzarvoDimmerCell::~TzarvoDimmerCell()
{
    if (TColorTempPopupForm* popup = popup_)
        popup->cellGone(this);
    leftBox = nullptr;
    rightBox = nullptr;
}

bool TzarvoDimmerCell::elapsedSince(qint64 at, qint64 ms) const
{
    // A negative time stands for no send so far and counts as elapsed. The comparison is strict:
    // exactly ms is still too early.
    return at < 0 || Clock().elapsedMs() - at > ms;
}

bool TzarvoDimmerCell::popupIsMine() const
{
    const TColorTempPopupForm* p = kit.popups.existing<TColorTempPopupForm>();
    return p && p->parentCell.data() == this;
}

// Moves the slider on the program's behalf. With donotsend up, brightnessChanged still updates the
// text and a linked scene item but returns before it sends. The text is then written once more
// from the slider's own value, which covers the case where the slider reports no change.
void TzarvoDimmerCell::sliderset(double v)
{
    donotsend = true;
    slider->setValue(v);
    donotsend = false;
    showValueText(slider->value());
}

void TzarvoDimmerCell::showValueText(double v)
{
    if (percentageLabel)
        percentageLabel->setText(percentText(v));
    if (valueedit) {
        immediatereturn = true;
        valueedit->setText(QString::number(int(round0(v))));
        immediatereturn = false;
    }
}

void TzarvoDimmerCell::applySliderStyles()
{
    const bool d1 = DesignOne();
    const int scheme = kit.theme.colorScheme();
    if (d1)
        slider->setStyleName(isEnabled
                ? QStringLiteral("trackbarstyleD01C0%1").arg(scheme >= 1 && scheme <= 6 ? scheme : 1)
                : QStringLiteral("trackbarstyleD01C00"));
    else
        slider->setStyleName(QStringLiteral("trackbarstyle"));
    if (sliderCT)
        sliderCT->setStyleName(d1 ? QStringLiteral("trackbarstyleD01CT") : QStringLiteral("trackbarstyleCT"));
}

void TzarvoDimmerCell::setFGColor(TAlphaColor colour)
{
    TzarvoBaseCell::setFGColor(colour);
    if (!DesignOne() && valueedit) {
        QPalette p = valueedit->palette();
        p.setColor(QPalette::Text, ToQColor(colour));
        valueedit->setPalette(p);
    }
    updatePlusMinusLook(0);
}

// Runs again on regrouping, so it must bear repetition: parts are made only when missing, and
// their visibility is set each time. A bitgroup stays when the new string lacks one, while options
// such as the step and the read-only flag are taken over as parsed.
void TzarvoDimmerCell::setExtra(const QString& e)
{
    TzarvoBaseCell::setExtra(e);
    if (!slider)
        return;
    const TDimmerOptions o = ParseDimmerOptions(e);
    if (o.hasIcon)
        SetCellIcon(*this, true, o.iconNr, o.iconId, o.iconInverted);
    onlyoff = o.onlyoff;
    noonoff = o.noonoff;
    old_readonly = o.readonly;
    TextTop = o.textTop;
    TextBottom = o.textBottom;
    textCenter_ = o.textCenter;
    textRight_ = o.textRight;
    // Only ever set: the scene editor sets "extended" on rows it makes.
    extended = extended || o.extended;
    onlyext = onlyext || o.onlyext;
    if (!o.bitgroup.isEmpty())
        bitgroup = o.bitgroup;
    buttonstep = o.step;
    hasColorTemp = o.hasColorTemp;
    colorTempID = o.colorTempID;
    colorTempIDText_ = colorTempID > 0 ? QString::number(colorTempID) : QString();
    statusIdsChanged();
    colorTempVariant = o.colorTempVariant;
    CTminvalueK = o.ctMin;
    CTmaxvalueK = o.ctMax;
    const bool d1 = DesignOne();
    // Variant 2 puts a second slider in the row; the other variants show a dot and open the pop-up
    // on a tap.
    const bool ctInline = hasColorTemp && colorTempVariant == 2;
    if (TextTop || TextBottom) {
        rightBox = nullptr;
        if (d1 && !percentageLabel) {
            percentageLabel = std::make_unique<TzCellLabel>(this);
            percentageLabel->setLabelFont(kit.theme.valueFont());
            percentageLabel->setTextAlign(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    leftLabel->setTextAlign((textCenter_         ? Qt::AlignHCenter
                                    : textRight_ ? Qt::AlignRight
                                                 : Qt::AlignLeft)
        | Qt::AlignVCenter);
    if (hasColorTemp) {
        if (pagecomponent)
            CTvalue = pagecomponent->currentIValue2();
        if (ctInline) {
            if (!sliderCT) {
                sliderCT = new TzSlider(kit.theme, Qt::Horizontal, this);
                sliderCT->setObjectName(QStringLiteral("sliderCT"));
                sliderCT->setRange(0, 100);
                sliderCT->setTracking(false);
                sliderCT->setLookScale(sliderScale);
                connect(sliderCT, &TzSlider::valueChanged, this, [this] { onSliderChange(sliderCT); });
                ShowWithParent(sliderCT);
            }
            donotsend = true;
            sliderCT->setValue(SliderFromKelvin(CTvalue, CTminvalueK, CTmaxvalueK));
            donotsend = false;
        } else if (!CTbol) {
            CTbol = std::make_unique<TzCellRoundRect>(this);
        }
        updateCTbol();
    }
    if (sliderCT)
        sliderCT->setVisible(ctInline);
    if (CTbol)
        CTbol->setVisible(hasColorTemp && !ctInline);
    if (onlyext || extended) {
        // plusButton stands for the whole group: the four parts and the value field are made
        // together, so methods such as updatePlusMinusLook and doLayout test just this pointer
        // before using them.
        if (!plusButton) {
            minbuttonbg = std::make_unique<TzCellRoundRect>(this);
            plusbuttonbg = std::make_unique<TzCellRoundRect>(this);
            minButton = std::make_unique<TzCellImage>(this);
            plusButton = std::make_unique<TzCellImage>(this);
            makeValueEdit();
        }
        // With onlyext the view is always open; otherwise the present state is kept, so new
        // options do not close a view the user opened.
        setExtendedView(onlyext || extview_);
    }
    const int h = int(std::lround(DimmerHeight(
        d1, SF, TextTop || TextBottom, ctInline, pagecomponent && pagecomponent->hasBottomShadowMargin())));
    if (h != height())
        resize(width(), h);
    setEnabledChanged(isEnabled);
    showValueText(slider->value());
    doLayout(nullptr);
}

void TzarvoDimmerCell::makeValueEdit()
{
    valueedit = new QLineEdit(this);
    valueedit->setObjectName(QStringLiteral("valueedit"));
    valueedit->setAlignment(Qt::AlignCenter);
    valueedit->setMaxLength(8);
    const bool d1 = DesignOne();
    valueedit->setProperty("zstyle", d1 ? QStringLiteral("editD01style") : QStringLiteral("editstyle"));
    QFont f = d1 ? kit.theme.valueFont() : FS;
    setDesignFontSize(f, (d1 ? 14 : 12) * SF);
    valueedit->setFont(f);
    valueedit->installEventFilter(new EnterLeaves(valueedit));
    connect(valueedit, &QLineEdit::textEdited, this, [this] { onEditChange(); });
    valueedit->hide();
}

void TzarvoDimmerCell::setExtendedView(bool on)
{
    extview_ = on && (extended || onlyext) && plusButton;
    slider->setVisible(!extview_ && IsShownWithParent(this));
    if (!extview_)
        ShowWithParent(slider);
    if (plusButton) {
        for (TzPart* p : std::initializer_list<TzPart*> {
                 minbuttonbg.get(), plusbuttonbg.get(), minButton.get(), plusButton.get()})
            p->setVisible(extview_);
        // The loop above has set all four parts alike; the backgrounds belong to design one and
        // are taken away again in the classic look.
        minbuttonbg->setVisible(extview_ && DesignOne());
        plusbuttonbg->setVisible(extview_ && DesignOne());
        if (extview_)
            ShowWithParent(valueedit);
        else
            valueedit->hide();
        updatePlusMinusLook(0);
    }
    if (!TextTop && !TextBottom)
        rightBox = extview_ ? nullptr : slider;
    showValueText(slider->value());
    doLayout(nullptr);
}

// pressed is 0 for none, 1 for minus and 2 for plus. Design one tints a picture and fills the
// background behind it; the classic look swaps whole pictures instead.
void TzarvoDimmerCell::updatePlusMinusLook(int pressed)
{
    if (!plusButton)
        return;
    const bool d1 = DesignOne();
    if (d1) {
        for (int b : {1, 2}) {
            const bool down = pressed == b;
            TzCellRoundRect* bg = b == 1 ? minbuttonbg.get() : plusbuttonbg.get();
            TzCellImage* im = b == 1 ? minButton.get() : plusButton.get();
            bg->setFill(down ? kit.theme.buttonSelectedColor() : kit.theme.buttonColor());
            const TAlphaColor c = !isEnabled ? kit.theme.disabledIconColor()
                : down                       ? kit.theme.buttonSelectedIconColor()
                                             : kit.theme.buttonIconColor();
            im->setBitmap(
                TintedPicture(TLocalImages::getResourceImage(b == 1 ? QStringLiteral("design01iconmin")
                                                                    : QStringLiteral("design01iconplus")),
                    c));
        }
        return;
    }
    const bool light = IsLightColor(FfgColor);
    auto picture = [&](int b) {
        if (pressed == b)
            return b == 1 ? QStringLiteral("minbutton2") : QStringLiteral("plusbutton2");
        // The released pictures are dark: under light text (a dark page) they would read about
        // 2:1, so the light ones stay.
        if (light)
            return b == 1 ? QStringLiteral("minw") : QStringLiteral("plusw");
        if (released_[b - 1])
            return b == 1 ? QStringLiteral("minbutton1") : QStringLiteral("plusbutton1");
        return b == 1 ? QStringLiteral("minz") : QStringLiteral("plusz");
    };
    minPicture = picture(1);
    plusPicture = picture(2);
    minButton->setBitmap(TLocalImages::getResourceImage(minPicture));
    plusButton->setBitmap(TLocalImages::getResourceImage(plusPicture));
}

void TzarvoDimmerCell::updategrouping()
{
    TzarvoBaseCell::updategrouping();
    setExtra(Fextra);
}

void TzarvoDimmerCell::setEnabledChanged(bool e)
{
    // A read-only dimmer stays disabled whatever the caller asks. The lines below therefore use
    // isEnabled, the combined result, and not the argument.
    TzarvoBaseCell::setEnabledChanged(e && !old_readonly);
    if (!slider)
        return;
    slider->setEnabled(isEnabled);
    if (sliderCT)
        sliderCT->setEnabled(isEnabled);
    if (valueedit)
        valueedit->setEnabled(isEnabled);
    applySliderStyles();
    updatePlusMinusLook(0);
}

void TzarvoDimmerCell::doLayout(QObject* Sender)
{
    // The base class must lay out first: the title's rectangle is read back below and can only be
    // cut, so without a fresh one it could shrink from pass to pass and not grow again.
    TzarvoBaseCell::doLayout(Sender);
    if (!slider)
        return; // still in the base construction
    TDimmerLayoutIn in;
    in.w = width();
    in.h = innerHeight;
    in.SF = SF;
    in.designOne = DesignOne();
    in.textTop = TextTop;
    in.textBottom = TextBottom;
    // isHidden asks whether the slider itself was hidden. isVisible would also be false on a page
    // not yet shown, and the row would then be laid out for one slider.
    in.ctInline = sliderCT && !sliderCT->isHidden();
    in.ctDot = CTbol && !CTbol->isHidden();
    in.extendedView = extview_;
    in.title = QRectF(leftLabel->geometry());
    const TDimmerLayoutOut o = DimmerLayout(in);
    slider->setGeometry(DockPixels(o.slider));
    if (sliderCT)
        sliderCT->setGeometry(DockPixels(o.sliderCT));
    leftLabel->setGeometry(DockPixels(o.title));
    if (percentageLabel) {
        percentageLabel->setVisible(!o.percent.isNull());
        percentageLabel->setGeometry(DockPixels(o.percent));
        percentageLabel->setFontColor(kit.theme.textColor());
    }
    if (CTbol) {
        CTbol->setGeometry(DockPixels(o.dot));
        CTbol->setRadius(o.dot.width() / 2);
    }
    if (plusButton) {
        minbuttonbg->setGeometry(DockPixels(o.minus));
        plusbuttonbg->setGeometry(DockPixels(o.plus));
        minbuttonbg->setRadius(5 * SF);
        plusbuttonbg->setRadius(5 * SF);
        const int m = DesignOne() ? int(std::lround(10 * SF)) : 0;
        minButton->setGeometry(DockPixels(o.minus).adjusted(m, m, -m, -m));
        plusButton->setGeometry(DockPixels(o.plus).adjusted(m, m, -m, -m));
        valueedit->setGeometry(DockPixels(o.edit));
    }
}

void TzarvoDimmerCell::setCTEnabled(int ctv)
{
    CTvalue = ctv;
    hasColorTemp = true;
    statusIdsChanged();
    if (!CTbol)
        CTbol = std::make_unique<TzCellRoundRect>(this);
    CTbol->show();
    if (sliderCT) {
        // immediatereturn and not donotsend: under donotsend colorTempChanged would still run and
        // work CTvalue out again from the slider position, which could replace the exact kelvin
        // value just given.
        immediatereturn = true;
        sliderCT->setValue(SliderFromKelvin(ctv, CTminvalueK, CTmaxvalueK));
        immediatereturn = false;
    }
    updateCTbol();
    doLayout(nullptr);
}

void TzarvoDimmerCell::updateCTbol()
{
    // Equal bounds mean that no usable range is set, so the colour is worked out for 2000 to 6500
    // instead.
    if (CTbol)
        CTbol->setFill(ColorTempToRGB(CTvalue, CTminvalueK == CTmaxvalueK ? 2000 : CTminvalueK,
            CTminvalueK == CTmaxvalueK ? 6500 : CTmaxvalueK));
}

void TzarvoDimmerCell::showCTpopup()
{
    TColorTempPopupForm& f = kit.popups.get<TColorTempPopupForm>();
    f.openFor(pagecomponent, leftLabel->text());
    popup_ = &f;
    f.parentCell = this;
    f.setValue(1, RoundHalfEven(slider->value()));
    f.setValue(
        2, RoundHalfEven(sliderCT ? sliderCT->value() : SliderFromKelvin(CTvalue, CTminvalueK, CTmaxvalueK)));
}

void TzarvoDimmerCell::onSliderChange(QObject* Sender)
{
    if (immediatereturn)
        return;
    TColorTempPopupForm* popup = kit.popups.existing<TColorTempPopupForm>();
    const bool fromPopup = popup && (Sender == popup->TrackBar1 || Sender == popup->TrackBar2);
    if (Sender == slider || (fromPopup && Sender == popup->TrackBar1)) {
        double v = slider->value();
        if (fromPopup) {
            // The pop-up's position is copied to the row's own slider with the handler stopped;
            // otherwise the copy would come back here as a change of its own and be handled twice.
            // The value is then read back from the slider, so both agree.
            immediatereturn = true;
            slider->setValue(popup->TrackBar1->value());
            immediatereturn = false;
            v = slider->value();
        }
        brightnessChanged(v);
    } else if ((sliderCT && Sender == sliderCT) || (fromPopup && Sender == popup->TrackBar2)) {
        double s = sliderCT ? sliderCT->value() : 0;
        if (fromPopup) {
            s = popup->TrackBar2->value();
            if (sliderCT) {
                immediatereturn = true;
                sliderCT->setValue(s);
                immediatereturn = false;
            }
        }
        colorTempChanged(s);
    }
}

void TzarvoDimmerCell::sendBrightness(double v)
{
    // The controller gets a whole percentage, but LastValueSend keeps the unrounded value because
    // the timer compares it with the slider's: 42.4 goes out as "42" and is remembered as 42.4.
    if (pagecomponent)
        kit.values.setValueForGroup(
            sendGroup_, QStringLiteral("5.001"), QString::number(int(round0(v))), this);
    lastManualSend = Clock().elapsedMs();
    LastValueSend = v;
}

void TzarvoDimmerCell::startTicking()
{
    // A running timer is left alone, so a steady drag does not keep pushing the next tick away.
    if (!slidertimer.isActive())
        slidertimer.start();
}

void TzarvoDimmerCell::brightnessChanged(double v)
{
    showValueText(v);
    // The scene item is updated before the checks on enabled and donotsend, so it follows changes
    // made by the program too. Commands with an rtype other than 2 keep the exact value; the rest
    // get a rounded one.
    if (SceneListItem* item = linkedObject) {
        if (!item->iscommand || item->rtype == 2)
            item->setIval(int(round0(v)));
        else
            item->setFval(v);
        if (preview)
            PreviewSceneItem(kit.data, *item, this);
    }
    if (!isEnabled || donotsend)
        return;
    // userActive can lead to the deletion of this cell, so no member may be touched after it until
    // the guarded pointer has been checked. The same pattern recurs in the other input handlers.
    QPointer<TzarvoDimmerCell> self(this);
    userActive();
    if (!self)
        return;
    // The first move of a drag is sent at once. Moves within the gap after it only raise the flag,
    // and the timer sends the position found once the gap is over. The flag is raised after a
    // direct send as well; the tick then finds the value unchanged and just clears it.
    if (pagecomponent && elapsedSince(lastManualSend, kDimmerSendGapMs))
        sendBrightness(v);
    sliderchangedmanual = true;
    startTicking();
    if (pagecomponent)
        pagecomponent->setCurrentFValue(v);
}

void TzarvoDimmerCell::colorTempChanged(double s)
{
    // Unlike brightnessChanged, this leaves first when disabled, so a linked scene item is not
    // changed either.
    if (!isEnabled)
        return;
    QPointer<TzarvoDimmerCell> self(this);
    userActive();
    if (!self)
        return;
    CTvalue = KelvinFromSlider(s, CTminvalueK, CTmaxvalueK);
    if (!donotsend && pagecomponent && elapsedSince(lastManualSendCT, kDimmerSendGapMs)) {
        kit.values.setValueForCID(QString::number(CTvalue), colorTempID, 1, this);
        lastManualSendCT = Clock().elapsedMs();
        LastValueSendCT = CTvalue;
    }
    if (!donotsend) {
        sliderchangedmanualCT = true;
        startTicking();
    }
    if (pagecomponent)
        pagecomponent->setCurrentIValue2(CTvalue);
    if (SceneListItem* item = linkedObject) {
        item->setRval(CTvalue);
        if (preview)
            PreviewSceneItem(kit.data, *item, this);
    }
    updateCTbol();
}

void TzarvoDimmerCell::onSliderTimer()
{
    // While the cell is disabled or out of view the flags stay up and the timer keeps running, so
    // a waiting change goes out once the cell is back.
    if (isEnabled && isVis()) {
        const double v = slider->value();
        if (sliderchangedmanual && elapsedSince(lastManualSend, kDimmerSendGapMs)) {
            // Nothing new to send (dragged back to the value sent): the change is done.
            if (v != LastValueSend && pagecomponent)
                sendBrightness(v);
            sliderchangedmanual = false;
        }
        if (sliderchangedmanualCT && elapsedSince(lastManualSendCT, kDimmerSendGapMs)) {
            // The position comes from the pop-up if this cell owns it, then from the inline
            // slider, and last from the stored kelvin value. Kelvin values are compared below,
            // since two close positions can give the same one.
            const double s = popupIsMine() ? kit.popups.existing<TColorTempPopupForm>()->TrackBar2->value()
                : sliderCT                 ? sliderCT->value()
                                           : SliderFromKelvin(CTvalue, CTminvalueK, CTmaxvalueK);
            const int k = KelvinFromSlider(s, CTminvalueK, CTmaxvalueK);
            if (k != LastValueSendCT && pagecomponent) {
                kit.values.setValueForCID(QString::number(k), colorTempID, 1, this);
                lastManualSendCT = Clock().elapsedMs();
                LastValueSendCT = k;
            }
            sliderchangedmanualCT = false;
        }
    }
    // The timer runs only while a change waits: an idle page has no ticks.
    if (!sliderchangedmanual && !sliderchangedmanualCT)
        slidertimer.stop();
}

// A tap does one of three things, tested in this order: open the colour temperature pop-up, switch
// the light, or open and close the extended view. With onlyext the view cannot close, so the tap
// switches.
void TzarvoDimmerCell::SelectCell(QObject*)
{
    QPointer<TzarvoDimmerCell> self(this);
    if (!baseSelect() || !self)
        return;
    if (!isEnabled || noonoff)
        return;
    if (hasColorTemp && colorTempVariant != 2) {
        showCTpopup();
        return;
    }
    if (!extended || onlyext) {
        const double now = slider->value();
        donotsend = true;
        if (bitgroup.isEmpty()) {
            // Above 50 goes off and 50 or less goes to full, so 51 gives 0 and 50 gives 100; with
            // onlyoff the result is always 0. The send below is direct and does not wait for the
            // gap.
            slider->setValue(now > 50 || onlyoff ? 0 : 100);
            donotsend = false;
            if (pagecomponent) {
                sendBrightness(slider->value());
                pagecomponent->setCurrentFValue(slider->value());
            }
        } else {
            QString bit;
            // With a bit group any level above 0 counts as on. A tap at 70 stores 70, moves to 0
            // and sends "0"; the next tap restores 70 and sends "1". With onlyoff a tap at 0
            // leaves bit empty, so nothing is sent.
            if (now > 0) {
                prevvalue = now;
                slider->setValue(0);
                bit = QStringLiteral("0");
            } else if (!onlyoff) {
                slider->setValue(prevvalue);
                bit = QStringLiteral("1");
            }
            donotsend = false;
            if (!bit.isEmpty() && pagecomponent) {
                kit.values.setValueForGroup(bitgroup, QStringLiteral("1.001"), bit, this);
                // A poll on its way must not put the old level back.
                lastManualSend = Clock().elapsedMs();
                LastValueSend = slider->value();
                pagecomponent->setCurrentFValue(slider->value());
            }
        }
        return;
    }
    setExtendedView(!extview_);
}

void TzarvoDimmerCell::onPlusButtonDown()
{
    updatePlusMinusLook(2);
    // Moving the slider is enough: its change signal runs the usual path, which updates the field
    // and sends. The step is capped at the end of the range, so 95 with a step of 10 gives 100.
    // When disabled only the look changes.
    if (isEnabled)
        slider->setValue(std::min(100.0, slider->value() + buttonstep));
}

void TzarvoDimmerCell::onPlusButtonUp()
{
    released_[1] = true;
    updatePlusMinusLook(0);
}

void TzarvoDimmerCell::onMinButtonDown()
{
    updatePlusMinusLook(1);
    if (isEnabled)
        slider->setValue(std::max(0.0, slider->value() - buttonstep));
}

void TzarvoDimmerCell::onMinButtonUp()
{
    released_[0] = true;
    updatePlusMinusLook(0);
}

void TzarvoDimmerCell::onEditChange()
{
    if (immediatereturn || !valueedit)
        return;
    QPointer<TzarvoDimmerCell> self(this);
    userActive();
    if (!self)
        return;
    const QString t = DimmerEditText(valueedit->text());
    immediatereturn = true;
    valueedit->setText(t);
    immediatereturn = false;
    // An emptied field leaves the slider where it is, so the user can clear it and type a new
    // number without the light going to 0 in between.
    if (t.isEmpty())
        return;
    slider->setValue(t.toInt());
    if (percentageLabel)
        percentageLabel->setText(percentText(t.toInt()));
}

void TzarvoDimmerCell::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    pressedButton_ = 0;
    if (e->button() == Qt::LeftButton && extview_ && plusButton) {
        // Picture and background count as one area, so in design one a press on the margin around
        // the picture works too.
        if (minButton->geometry().united(minbuttonbg->geometry()).contains(p))
            pressedButton_ = 1;
        else if (plusButton->geometry().united(plusbuttonbg->geometry()).contains(p))
            pressedButton_ = 2;
    }
    if (pressedButton_ == 0) {
        TzPartHost::mousePressEvent(e);
        return;
    }
    e->accept();
    QPointer<TzarvoDimmerCell> self(this);
    userActive();
    if (!self)
        return;
    if (pressedButton_ == 1)
        onMinButtonDown();
    else
        onPlusButtonDown();
}

void TzarvoDimmerCell::mouseReleaseEvent(QMouseEvent* e)
{
    // The press decides which button is released, not the position now, so the pressed look goes
    // away even if the pointer has left the button. Releases of other presses go to the base
    // class, which got those presses as well.
    const int b = std::exchange(pressedButton_, 0);
    if (b == 0) {
        TzPartHost::mouseReleaseEvent(e);
        return;
    }
    e->accept();
    if (b == 1)
        onMinButtonUp();
    else
        onPlusButtonUp();
}

void TzarvoDimmerCell::statusValue(const QString& id, const QString& value)
{
    if (!pagecomponent || value.isEmpty() || !IsShownWithParent(this))
        return;
    const double v = ParseFloat(value);
    // Within the echo time after a local send the reported level may still be the old one, and
    // taking it would make the slider jump back. The colour temperature below has its own send
    // time and its own delay, so the two do not block each other.
    if (!statusGroup_.isEmpty() && id == statusGroup_ && elapsedSince(lastManualSend, kDimmerEchoMs)) {
        // A level outside 0..100 from a damaged reply is held to the slider's range.
        sliderset(std::clamp(v, 0.0, 100.0));
        pagecomponent->setCurrentFValue(slider->value());
        if (popupIsMine())
            kit.popups.existing<TColorTempPopupForm>()->setValue(1, RoundHalfEven(slider->value()));
    }
    if (hasColorTemp && !colorTempIDText_.isEmpty() && id == colorTempIDText_
        && elapsedSince(lastManualSendCT, kDimmerEchoCTMs)) {
        CTvalue = int(round0(v));
        const double s = SliderFromKelvin(CTvalue, CTminvalueK, CTmaxvalueK);
        if (sliderCT) {
            donotsend = true;
            sliderCT->setValue(s);
            donotsend = false;
        }
        pagecomponent->setCurrentIValue2(CTvalue);
        if (popupIsMine())
            kit.popups.existing<TColorTempPopupForm>()->setValue(2, RoundHalfEven(s));
        updateCTbol();
    }
}

void TzarvoDimmerCell::statusIds(TStatusIds& ids) const
{
    // These must be the same ids that statusValue compares with; one left out here would not be
    // asked for.
    TzarvoBaseCell::statusIds(ids);
    if (!statusGroup_.isEmpty())
        ids.s.append(statusGroup_);
    if (hasColorTemp && !colorTempIDText_.isEmpty())
        ids.s.append(colorTempIDText_);
}

void TzarvoDimmerCell::processStatusString(const QString& group, const QString& value, const QString& ttype)
{
    TzarvoBaseCell::processStatusString(group, value, ttype);
    statusValue(group, value);
}

void TzarvoDimmerCell::setValue(const QString& id, const QString&, const QString& value, int)
{
    // Answers to RefreshValues arrive here and join the path of the polled values. The id alone
    // tells brightness from colour temperature, so the number given with the request is not
    // needed.
    statusValue(id, value);
}

void TzarvoDimmerCell::RefreshValues()
{
    TzarvoBaseCell::RefreshValues();
    if (!pagecomponent)
        return;
    kit.values.getValueForGroup(statusGroup_, this, 0);
    if (hasColorTemp && colorTempID > 0)
        kit.values.getValueForGroup(colorTempIDText_, this, 1);
}

/*
 * Draws one node of a photo page as a widget and turns pointer input on it into taps and long
 * presses for the host page. The constructor settles the node's traits, then builds the embedded
 * view, the pictures and the text in that order. Afterwards values arrive through the setters,
 * which change the cached text, picture or colours and ask for a repaint. The page sets lenX and
 * calls placeAt before doLayout, because the layout, the painting and the hit tests work from the
 * rectangle stored in logical_. That rectangle is in page coordinates, while the widget itself can
 * be larger to hold a dimmer's level indicator.
 */
#include "pages/photoicon.h"

#include "base/languages.h"
#include "base/localimages.h"
#include "base/modulestate.h"
#include "base/text.h"
#include "model/pagecomponent.h"
#include "pages/design.h"
#include "pages/flexlabel.h"
#include "pages/imageview.h"
#include "pages/photoviews.h"

#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The top byte is alpha: 0xB3 is 179 of 255, about 70 %, so the picture below still shows through
// the level.
constexpr TAlphaColor kDimColor = 0xB3F3C50F;
constexpr TAlphaColor kWhite = 0xFFFFFFFF;

// The plate reaches this far beyond its text on either side; the text keeps it inside the icon.
constexpr int kPlatePad = 5;

QPainterPath roundedPlate(const QRectF& text)
{
    QPainterPath path;
    path.addRoundedRect(text.adjusted(-kPlatePad, -1, kPlatePad, 1), 4, 4);
    return path;
}

// Where a text that may lie on a plate is drawn: in from the icon's sides by the plate's reach,
// so the plate is not cut at the icon's edge.
QRect plateText(const QRect& icon, bool plate)
{
    return plate ? icon.adjusted(kPlatePad, 0, -kPlatePad, 0) : icon;
}

// 3:1 against white and against the light schemes' button colour.
constexpr TAlphaColor kLightButtonRim = 0xFF80858F;

QColor qcolor(TAlphaColor c)
{
    // fromRgba keeps the alpha byte; building a QColor straight from the number would make it
    // opaque.
    return QColor::fromRgba(c);
}

// A dimmer's level is a percentage; a pushed value outside it would draw past the icon.
int dimLevel(double v)
{
    // Fractions round down: 57.9 gives 57, -3 gives 0 and 130 gives 100. NaN is caught first
    // because clamping does not remove it and converting it to int is undefined.
    return std::isnan(v) ? 0 : int(std::clamp(std::floor(v), 0.0, 100.0));
}

// Tints b in colour; the classic design's theme colours are 0 and leave the picture alone.
void tint(QImage& b, TAlphaColor colour)
{
    if (colour != 0 && !b.isNull())
        TLocalImages::colorBitmap(b, colour);
}

QImage named(const TzarvoPictures& pictures, const QString& name)
{
    return pictures.picture(name);
}

// A numbered icon; number 999 is an icon picture of the image cache.
QImage numbered(const TzarvoPictures& pictures, int nr, int id, bool invert)
{
    // The cache gets the invert flag itself, so this branch returns before the inversion below.
    // Without a cache or a positive id the result is a null image, which paints nothing.
    if (nr == 999) {
        const TLocalImages* cache = pictures.images;
        return cache && id > 0 ? cache->getIcon(nr, id, invert) : QImage();
    }
    QImage b;
    // Numbers outside 1 to 998 leave the image null, and the callers use that to choose a
    // fallback.
    if (nr >= 1 && nr <= 998)
        b = named(pictures, TLocalImages::iconName(nr));
    if (invert)
        TLocalImages::invertBitmap(b);
    return b;
}

TAlphaColor nodeFgColor(const TzarvoPageComponent* n)
{
    // Opaque black stands in when there is no node or it sets no foreground colour.
    return n && n->hasFgColor() ? n->foregroundColor() : 0xFF000000;
}

} // namespace

// The order of the steps matters: the traits come first because the view, pictures and text depend
// on them, and the pictures come before the RGB colour because setBGRGBColor tints and shows the
// off picture.
TzarvoPhotoIcon::TzarvoPhotoIcon(const TzarvoPageKit& kit, QWidget* parent, IzarvoPhotoIconHost* host,
    TzarvoPageComponent* pci, double isize, double ifontsize, TzarvoPageComponent* defaults)
    : QWidget(parent)
    , kit(kit)
    , pc(pci)
    , host_(host)
{
    const bool d1 = designOne();
    const TPhotoKind& kind = kit.parts.kinds.photo(pc ? pc->componentType() : QString());
    designOnePicture_ = kind.designOnePicture;
    std::optional<TAlphaColor> stored;
    if (pc && kind.rgbColour) {
        rgbr = pc->currentIValue();
        rgbg = pc->currentIValue2();
        rgbb = pc->currentIValue3();
        // Packs the node's three channels without an alpha byte, so 255, 128, 0 becomes
        // 0x00FF8000. setBGRGBColor later builds the opaque colour that is painted.
        stored
            = (TAlphaColor(rgbr & 0xFF) << 16) | (TAlphaColor(rgbg & 0xFF) << 8) | TAlphaColor(rgbb & 0xFF);
    }
    if (pc) {
        traits = PhotoIconTraitsFor(kind, *pc, defaults, isize, ifontsize, kit.theme.designType(),
            double(kit.session.pageScale()), stored);
        route_ = PhotoRouteInfoFor(kind, *pc);
    }
    const bool isRGB = traits.rgbColour;
    // The theme's button colour replaces the node's own here, except on an RGB icon, whose
    // background is the value it shows.
    if (d1 && !isRGB) {
        traits.color = kit.theme.buttonColor();
        traits.halfColor = PhotoHalfColor(traits.color);
    }
    bgColor_ = traits.color;
    bgHalf_ = traits.halfColor;
    bgGradient_ = !d1;
    if (traits.hasdimstatus && pc)
        dimstatus = dimLevel(pc->currentFValue());

    // The card is a child widget that paints the background itself. It is lowered beneath its
    // siblings and lets the mouse through, so presses still reach the icon.
    if (traits.bgtype == 3 && d1) {
        card_ = createGroupShape(kit.theme, this, true, true);
        if (card_) {
            card_->setFill(kit.theme.cardColor());
            card_->setAttribute(Qt::WA_TransparentForMouseEvents);
            card_->lower();
        }
    }
    makeView(defaults);
    makePictures(defaults);
    if (isRGB)
        setBGRGBColor(rgbr, rgbg, rgbb);

    if (traits.istext) {
        if (d1) {
            // A first size only: with a fontsize of 50 it is 17 here and 15 in the classic branch.
            // doLayout replaces it once the photo's width is known.
            font_ = kit.theme.photoIconFont();
            setDesignFontSize(font_, traits.fontsize * 34 / 100);
            textColor_ = kWhite;
            textShadow_ = true;
        } else {
            font_ = QFont();
            setDesignFontSize(font_, traits.fontsize * 30 / 100);
            textColor_ = traits.textColor.value_or(nodeFgColor(defaults));
        }
        if (traits.text == TPhotoText::Flex) {
            // A long text slides instead of running past the icon.
            flex_ = new TzFlexLabel(kit.theme, this);
            flex_->FLabelx->setLabelFont(font_);
            flex_->FLabelx->setFontColor(textColor_);
            if (textShadow_) {
                auto* shadow = new QGraphicsDropShadowEffect(flex_->FLabelx);
                shadow->setColor(qcolor(kit.theme.photoShadowColor()));
                shadow->setOffset(0.7, 0.7);
                shadow->setBlurRadius(2);
                flex_->FLabelx->setGraphicsEffect(shadow);
            }
            flex_->show();
        }
        // lenX is still 0 and logical_ still null at this point, so setText stores the text
        // without trying to resize the icon.
        setText(traits.baseText);
        if (pc)
            setFValue(pc->currentFValue());
        // Counts seconds locally between the values that setIValue delivers.
        if (traits.text == TPhotoText::Time && traits.timetick) {
            timeticker_ = std::make_unique<TzTimer>();
            timeticker_->setInterval(1000);
            connect(timeticker_.get(), &TzTimer::timeout, this, [this] { tickTime(); });
            timeticker_->start();
        }
    } else {
        showPicture(fgicon0_);
    }
    // Runs after showPicture on purpose: a static icon shows its label alone, so the pictures
    // prepared earlier are dropped. Without an image id it shows no picture at all.
    if (traits.picture == TPhotoPicture::Static) {
        fgicon0_ = QImage();
        shown_ = QImage();
        const QString id = pc ? pc->getExtraValue(QStringLiteral("fgImageID"), true) : QString();
        if (!id.isEmpty()) {
            staticImage_ = new QLabel(this);
            staticImage_->setScaledContents(true);
            staticImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
            setImageToImage(staticImage_, SafeStrToInt(id, 0), 0, kit.pictures.images);
            staticImage_->show();
        }
    }
}

TzarvoPhotoIcon::~TzarvoPhotoIcon()
{
    if (longtimer_)
        longtimer_->stop();
    if (timeticker_)
        timeticker_->stop();
    // The QPointer turns null if the widget has already gone, and deleting null does nothing.
    // view_ is a plain pointer and is cleared so that it cannot be used after this.
    delete viewWidget_.data();
    view_ = nullptr;
}

bool TzarvoPhotoIcon::designOne() const
{
    return kit.theme.designOne();
}

void TzarvoPhotoIcon::makeView(TzarvoPageComponent* defaults)
{
    // A node is required because the request and the calls below read from it. Without a view,
    // view_ stays null, and the value methods test for that.
    if (traits.view == TPhotoViewKind::None || !pc)
        return;
    TPhotoViewRequest r;
    r.kind = traits.view;
    r.pc = pc;
    r.fgColor = host_ ? host_->pageFgColor() : 0;
    if (traits.view == TPhotoViewKind::Chart) {
        r.statisticsId = SafeStrToInt(pc->nodeValue(), 0);
        r.title = pc->name();
        r.styleLookup = PhotoChartStyleLookup(kit.theme.designType(), kit.theme.colorScheme());
        // A chart takes its own colour or the page node's instead of the host's. It must be in the
        // request, since setFgColor is not called for charts below.
        r.fgColor = traits.chartColor.value_or(nodeFgColor(defaults));
    } else if (traits.view == TPhotoViewKind::Weather) {
        r.title = pc->name();
    }
    view_ = kit.parts.makePhotoView(kit, r, this);
    if (!view_)
        return;
    viewWidget_ = view_->viewWidget();
    if (traits.view == TPhotoViewKind::Weather) {
        view_->setExtra(pc->rawOptions());
        view_->setValue(pc->currentSValue());
    } else {
        view_->setExtra(pc->options());
    }
    if (traits.view != TPhotoViewKind::Camera && traits.view != TPhotoViewKind::Chart)
        view_->setFgColor(r.fgColor);
    if (viewWidget_)
        viewWidget_->show();
}

QImage TzarvoPhotoIcon::picture(const TPhotoPicRef& ref) const
{
    // A name found here settles the picture, and the reference's id and inversion are then
    // ignored. Otherwise the numbered icon is used.
    if (designOne() && designOnePicture_) {
        if (auto name = designOnePicture_(pc ? pc->options() : QString(), ref.nr))
            return named(kit.pictures, *name);
    }
    return numbered(kit.pictures, ref.nr, ref.id, ref.inv == 1);
}

void TzarvoPhotoIcon::makePictures(TzarvoPageComponent* defaults)
{
    const bool d1 = designOne();
    // These views fill the icon themselves, so both pictures stay null.
    if (traits.view == TPhotoViewKind::SonosCompact || traits.view == TPhotoViewKind::Weather
        || traits.view == TPhotoViewKind::PWROverview)
        return;
    if (traits.pic0)
        fgicon0_ = picture(*traits.pic0);
    if (traits.pic1)
        fgicon1_ = picture(*traits.pic1);
    if (d1) {
        // The borrowed copy is made before tinting, so that the off picture gets the normal icon
        // colour and the on picture the selected one.
        if (fgicon0_.isNull() && !fgicon1_.isNull())
            fgicon0_ = fgicon1_.copy();
        tint(fgicon0_, kit.theme.buttonIconColor());
        tint(fgicon1_, kit.theme.buttonSelectedIconColor());
    }
    if (traits.picture == TPhotoPicture::IconRow && fgicon0_.isNull()) {
        const TAlphaColor fg = nodeFgColor(defaults);
        const int r = int((fg >> 16) & 0xFF), g = int((fg >> 8) & 0xFF), b = int(fg & 0xFF);
        // One strong channel is enough: 0xFF2060A0 sums to only 288, but its blue of 160 exceeds
        // 150, so it counts as light. The result is kept because setOnOff2 inverts its pictures by
        // it as well.
        islight = r + g + b > 384 || r > 150 || g > 150 || b > 150 || traits.witLight;
        fgicon0_ = numbered(kit.pictures, 475, 0, islight);
        tint(fgicon0_, kit.theme.buttonIconColor());
    }
    if (traits.picture == TPhotoPicture::Thermostat) {
        // Replaces whatever the references gave. It is a placeholder for both states until
        // setIValue picks the picture for the thermostat's state.
        fgicon0_ = named(kit.pictures, QStringLiteral("rtc002"));
        if (traits.whiteicon)
            tint(fgicon0_, kWhite);
        if (d1)
            tint(fgicon0_, kit.theme.buttonIconColor());
        fgicon1_ = fgicon0_;
    }
    // Last fallback for an icon with only an on picture: the off state shows the same one.
    if (fgicon0_.isNull() && !fgicon1_.isNull())
        fgicon0_ = fgicon1_;
}

void TzarvoPhotoIcon::tintOffRGB()
{
    if (!designOne())
        return;
    // The channels sum to at most 765. 255, 255, 128 makes 638 and counts as bright, while 255,
    // 255, 127 makes 637 and gets a white picture.
    const bool bright = rgbr + rgbg + rgbb > 637.5;
    tint(fgicon0_, bright ? kit.theme.buttonIconColor() : kWhite);
}

void TzarvoPhotoIcon::showPicture(const QImage& b)
{
    // shown_ is what paintEvent draws, so a null image clears the picture but leaves the
    // background.
    shown_ = b;
    update();
}

void TzarvoPhotoIcon::setText(const QString& t)
{
    // Repeated values end here, which spares the sliding label a restart and the icon a repaint.
    if (text_ == t)
        return;
    const qsizetype oldLength = text_.size();
    text_ = t;
    if (flex_)
        flex_->setText(t);
    // A text icon is as wide as its text: a new length moves its free edge at once rather than
    // at the page's next layout.
    const TPhotoIconGeom g = geometry();
    if (g.istext && !g.isTime && g.sizex <= 0 && lenX > 0 && t.size() != oldLength && !logical_.isNull()) {
        // With lenX 800 and fontsize 50 each character gets 10 pixels, so six characters make 60.
        // A right-aligned text keeps its right edge and grows to the left.
        const double w = lenX * g.fontsize / 4000 * double(t.size());
        QRectF r = logical_;
        if (g.alignright)
            r.setLeft(r.right() - w);
        else
            r.setWidth(w);
        placeAt(r);
    }
    update();
}

// Margins that paintEvent's indicators must stay within, or the widget's edge cuts them off. For
// an icon 100 wide the unit is 5, giving 15 at the left, top and right and 25 at the bottom.
QMarginsF TzarvoPhotoIcon::overdraw() const
{
    if (!traits.hasdimstatus)
        return {};
    // The level pie (classic circle) and bar reach beyond the icon.
    const double m = logical_.width() / 20;
    return QMarginsF(3 * m, 3 * m, 3 * m, 5 * m);
}

void TzarvoPhotoIcon::placeAt(const QRectF& rect)
{
    QRectF r = rect;
    // A sliding text ends inside the page's edge: what lies beyond it slides into view.
    constexpr double kEdgeGap = 8;
    // In a parent 400 wide, a right edge at 450 is pulled back to 392. The test on the left edge
    // keeps the width from turning negative when the text starts beyond that limit.
    if (flex_ && parentWidget() && r.right() > parentWidget()->width() - kEdgeGap
        && r.left() < parentWidget()->width() - kEdgeGap)
        r.setRight(parentWidget()->width() - kEdgeGap);
    // Must be stored before the calls below, since overdraw and innerRect both read it.
    logical_ = r;
    const QRectF outer = r.marginsAdded(overdraw());
    const int x = int(std::lround(outer.left()));
    const int y = int(std::lround(outer.top()));
    // The edges are rounded, not the width: 10.4 to 30.8 becomes 10 to 31, a width of 21. Icons
    // that share an edge on the page therefore still meet.
    setGeometry(x, y, std::max(0, int(std::lround(outer.right())) - x),
        std::max(0, int(std::lround(outer.bottom())) - y));
    // A text icon that grew with its text takes its sliding label along.
    if (flex_) {
        flex_->setGeometry(plateText(innerRect(), hasPlate()));
        flex_->DoResize();
    }
}

bool TzarvoPhotoIcon::hasPlate() const
{
    // Other backgrounds already set the text off, and coloured text is drawn without a plate.
    return traits.istext && traits.bgtype == 0 && textColor_ == kWhite;
}

QRect TzarvoPhotoIcon::innerRect() const
{
    const QMarginsF od = overdraw();
    // In widget coordinates, for placing child widgets. It starts at 0, 0 unless the icon has a
    // dimmer level.
    return QRect(int(std::lround(od.left())), int(std::lround(od.top())), int(std::lround(logical_.width())),
        int(std::lround(logical_.height())));
}

// Hides QWidget::geometry() for this class; the widget's own rectangle needs the qualified name.
// The length is that of the text now shown, so the page's layout agrees with the width setText
// computes.
TPhotoIconGeom TzarvoPhotoIcon::geometry() const
{
    TPhotoIconGeom g;
    g.istext = traits.istext;
    g.isTime = traits.text == TPhotoText::Time;
    g.alignright = traits.alignright;
    g.sizeset = traits.sizeset;
    g.absoluteSize = traits.absoluteSize;
    g.posx = traits.posx;
    g.posy = traits.posy;
    g.poss = traits.poss;
    g.fontsize = traits.fontsize;
    g.sizex = traits.sizex;
    g.sizey = traits.sizey;
    g.textLength = int(text_.size());
    return g;
}

// Needs lenX and placeAt first: the children are placed from logical_ and the font is sized from
// lenX.
void TzarvoPhotoIcon::doLayout()
{
    const bool d1 = designOne();
    const QRect inner = innerRect();
    if (card_)
        card_->setGeometry(inner);
    if (view_ && viewWidget_) {
        const TAlphaColor fg = host_ ? host_->pageFgColor() : 0;
        switch (traits.view) {
        case TPhotoViewKind::PWROverview:
            viewWidget_->setGeometry(inner.adjusted(10, 10, -10, -10));
            view_->setFgColor(fg);
            break;
        case TPhotoViewKind::SonosCompact:
        case TPhotoViewKind::Weather:
            viewWidget_->setGeometry(inner);
            if (!d1)
                view_->setFgColor(fg);
            break;
        default:
            viewWidget_->setGeometry(inner);
            break;
        }
        view_->doLayout();
        if (traits.view == TPhotoViewKind::Weather)
            view_->doLayout();
    }
    if (staticImage_) {
        const double m = logical_.width() / 20;
        staticImage_->setGeometry(inner.adjusted(int(m), int(m), -int(m), -int(m)));
    }
    // Done before the label is handled, so that the label and paintEvent use the same font.
    if (traits.istext)
        setDesignFontSize(font_, PhotoIconFontSize(lenX, traits.fontsize));
    if (flex_) {
        // Compared before the new font is set, as afterwards the two would be equal and the text
        // would not be measured again.
        const bool fontChanged = flex_->FLabelx->labelFont() != font_;
        flex_->FLabelx->setLabelFont(font_);
        flex_->setGeometry(plateText(inner, hasPlate()));
        if (fontChanged) {
            // Measured again in the new size.
            flex_->setText(QString());
            flex_->setText(text_);
        } else {
            flex_->DoResize();
        }
    }
    update();
}

void TzarvoPhotoIcon::setFValue(double fvalue)
{
    if (!traits.istext)
        return;
    // A fixed text wins over the value, so such an icon keeps its caption whatever arrives.
    if (!traits.baseText.isEmpty()) {
        setText(traits.baseText);
        return;
    }
    const QString dp = QLocale().decimalPoint();
    // No result leaves the present text standing.
    if (auto t = PhotoValueText(traits, fvalue, dp.isEmpty() ? u'.' : dp.at(0)))
        setText(*t);
}

// What the number means depends on the icon: seconds for a clock text, a state for a thermostat,
// or one channel for an RGB icon. Other icons ignore it.
void TzarvoPhotoIcon::setIValue(int ivalue, int tag)
{
    if (traits.text == TPhotoText::Time) {
        timevalue = ivalue;
        setText(FormatPhotoTime(timevalue, traits.timeformat));
    } else if (traits.picture == TPhotoPicture::Thermostat) {
        if (tag == 99)
            rtc_iconstate = ivalue;
        else if (tag == 98)
            rtc_heatcoolstate = ivalue;
        // Both states choose the picture together, so each is remembered and a message for one
        // reuses the last value of the other.
        const TPhotoRTCPicture p = PhotoRTCPicture(rtc_iconstate, rtc_heatcoolstate, traits.showEcoType);
        QImage b = named(kit.pictures, p.name);
        if (p.tinted) {
            if (traits.whiteicon)
                tint(b, kWhite);
            if (designOne())
                tint(b, kit.theme.buttonIconColor());
        }
        fgicon1_ = b;
        showPicture(fgicon1_);
    } else if (traits.rgbColour) {
        if (tag == 0)
            rgbr = ivalue;
        else if (tag == 1)
            rgbg = ivalue;
        else if (tag == 2)
            rgbb = ivalue;
        // Each message carries one channel: 128 with tag 1 turns 255, 0, 0 into 255, 128, 0.
        setBGRGBColor(rgbr, rgbg, rgbb);
    }
}

void TzarvoPhotoIcon::setBGRGBColor(int r, int g, int b)
{
    // The node keeps the colour too, and the constructor reads it back, so a new icon for the same
    // node starts with the last colour.
    if (pc) {
        pc->setCurrentIValue(r);
        pc->setCurrentIValue2(g);
        pc->setCurrentIValue3(b);
    }
    rgbr = r;
    rgbg = g;
    rgbb = b;
    if (traits.bgtype == 1 || traits.bgtype == 2) {
        // Only the low byte of each channel is painted, so 256 would show as 0. The alpha is set
        // to opaque.
        bgColor_ = 0xFF000000 | (TAlphaColor(r & 0xFF) << 16) | (TAlphaColor(g & 0xFF) << 8)
            | TAlphaColor(b & 0xFF);
        bgHalf_ = PhotoHalfColor(bgColor_);
    }
    if (designOne()) {
        tintOffRGB();
        showPicture(fgicon0_);
    }
    update();
}

void TzarvoPhotoIcon::setOnOff(bool on)
{
    onoff = on;
    showPicture(on ? fgicon1_ : fgicon0_);
    // Only the plain colour changes, because this design fills without the gradient that would
    // need bgHalf_.
    if (designOne() && traits.bgtype == 1)
        bgColor_ = on ? kit.theme.buttonSelectedColor() : kit.theme.buttonColor();
    update();
}

void TzarvoPhotoIcon::setOnOff2(bool on, int nr)
{
    // Only the state that turns on brings a picture; a state turning off leaves the shown one
    // until another takes over.
    if (!on)
        return;
    fgicon1_ = numbered(kit.pictures, nr, 0, islight);
    if (designOne())
        tint(fgicon1_, kit.theme.buttonIconColor());
    showPicture(fgicon1_);
}

void TzarvoPhotoIcon::setDimTo(int v)
{
    dimstatus = dimLevel(v);
    update();
}

void TzarvoPhotoIcon::setStringValue(const QString& s)
{
    if (traits.text == TPhotoText::Flex) {
        setText(PhotoFlexText(
            traits.baseText, traits.knxtext, s, kit.words.text(QStringLiteral("No information available"))));
    } else if (traits.view == TPhotoViewKind::Weather) {
        // The embedded weather panel takes the value the page routes here.
        if (view_)
            view_->setValue(s);
    } else if (traits.picture == TPhotoPicture::AlbumCover) {
        // The same address again is ignored, so repeated status messages do not fetch the cover
        // anew.
        if (s == traits.units)
            return;
        // The album cover's last address lives in `units`.
        traits.units = s;
        // Anything shorter than eight characters counts as no cover and clears the picture. For a
        // longer address the old cover stays until the new image arrives.
        if (s.size() >= 8) {
            kit.values.getSonosImage(s, this);
        } else {
            fgicon0_ = QImage();
            showPicture(QImage());
        }
    }
}

void TzarvoPhotoIcon::parseImage(const QByteArray& data)
{
    shown_ = QImage();
    // Empty or undecodable data gives a null image, so the picture disappears. It is stored as the
    // off picture, which setOnOff(false) shows again.
    fgicon0_ = data.isEmpty() ? QImage() : QImage::fromData(data);
    showPicture(fgicon0_);
}

void TzarvoPhotoIcon::tickTime()
{
    if (!traits.timetick)
        return;
    // Carries on from the last value setIValue stored, which overwrites any drift of the local
    // count.
    ++timevalue;
    setText(FormatPhotoTime(timevalue, traits.timeformat));
}

// The result tells the caller whether this icon took the value; false means it has no such view.
bool TzarvoPhotoIcon::pwrOverviewValue(const QString& value)
{
    if (traits.view != TPhotoViewKind::PWROverview || !view_)
        return false;
    view_->setValue(value);
    return true;
}

bool TzarvoPhotoIcon::sonosCompactValue(const QString& value)
{
    if (traits.view != TPhotoViewKind::SonosCompact || !view_)
        return false;
    view_->setValue(value);
    return true;
}

void TzarvoPhotoIcon::willHide()
{
    if (view_ && traits.view == TPhotoViewKind::Camera)
        view_->willHide();
    if (longtimer_)
        longtimer_->stop();
    // Only the constructor starts this timer, so after hiding the clock text changes only through
    // setIValue.
    if (timeticker_)
        timeticker_->stop();
}

void TzarvoPhotoIcon::IconLongClick()
{
    if (longtimer_)
        longtimer_->stop();
    if (!mdown)
        return;
    // Cleared before the host is told, so that the release that follows is not reported as a tap
    // as well. The timer is stopped above because it would otherwise fire again while the finger
    // stays down.
    mdown = false;
    if (host_)
        host_->onIconClick(this, true);
}

void TzarvoPhotoIcon::IconMouseLeave()
{
    mdown = false;
    if (longtimer_)
        longtimer_->stop();
}

void TzarvoPhotoIcon::mousePressEvent(QMouseEvent* e)
{
    const QPointF p
        = e->position() + QPointF(logical_.left() - overdraw().left(), logical_.top() - overdraw().top());
    // Presses on the overdrawn level indicators belong to what lies below.
    if (e->button() != Qt::LeftButton || !logical_.contains(p)) {
        e->ignore();
        return;
    }
    e->accept();
    pressFromPage();
}

void TzarvoPhotoIcon::pressFromPage()
{
    mdown = true;
    if (!longtimer_) {
        longtimer_ = std::make_unique<TzTimer>();
        longtimer_->setInterval(1000);
        connect(longtimer_.get(), &TzTimer::timeout, this, [this] { IconLongClick(); });
    }
    // Restarted for each press, so a long press needs a full second from this one.
    longtimer_->start();
}

void TzarvoPhotoIcon::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    releaseFromPage();
}

void TzarvoPhotoIcon::releaseFromPage()
{
    // A long press or a finger that left the icon has already cleared mdown, so its release
    // reports nothing.
    if (!mdown)
        return;
    if (longtimer_)
        longtimer_->stop();
    mdown = false;
    if (host_)
        host_->onIconClick(this, false);
}

void TzarvoPhotoIcon::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF p
        = e->position() + QPointF(logical_.left() - overdraw().left(), logical_.top() - overdraw().top());
    // Sliding off cancels both tap and long press; coming back does not revive them without a new
    // press.
    if (mdown && !logical_.contains(p))
        IconMouseLeave();
}

void TzarvoPhotoIcon::leaveEvent(QEvent*)
{
    IconMouseLeave();
}

namespace {

// Black at 60 %: white text on it reads at 4.5:1 or more over any photo, even a white one.
constexpr QRgb kTextPlate = 0x99000000;

} // namespace

void TzarvoPhotoIcon::paintEvent(QPaintEvent*)
{
    const bool d1 = designOne();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QMarginsF od = overdraw();
    // From here 0, 0 is the icon's own corner, and the overdraw lies at negative coordinates and
    // beyond w and h.
    p.translate(od.left(), od.top());
    const double w = logical_.width();
    const double h = logical_.height();
    const QRectF R(0, 0, w, h);
    const double m = w / 20;

    auto fillShape = [&](const QPainterPath& path) {
        if (bgGradient_) {
            // A soft shadow, then the diagonal gradient.
            p.fillPath(path.translated(1.5, 1.5), QColor(0, 0, 0, 50));
            QLinearGradient g(R.topLeft(), R.bottomRight());
            g.setColorAt(0, qcolor(bgColor_));
            g.setColorAt(1, qcolor(bgHalf_));
            p.fillPath(path, g);
        } else {
            p.fillPath(path, qcolor(bgColor_));
        }
    };
    QPainterPath shape;
    switch (traits.bgtype) {
    case 2:
        shape.addEllipse(R);
        fillShape(shape);
        if (traits.hasdimstatus && dimstatus > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(qcolor(kDimColor));
            // Angles are in sixteenths of a degree and negative ones run clockwise. The pie starts
            // at about seven o'clock and takes 3 degrees per percent: 50 sweeps 150 degrees and
            // 100 sweeps 300, ending near five o'clock.
            p.drawPie(QRectF(-3 * m, -3 * m, 26 * m, 26 * m), -120 * 16, -3 * dimstatus * 16);
        }
        break;
    case 3:
        if (!card_)
            p.fillRect(R, qcolor(host_ ? host_->pageBgColor() : 0));
        break;
    case 0:
    case 1:
        if (traits.bgtype == 1) {
            shape.addRoundedRect(R, d1 ? 5 : 3, d1 ? 5 : 3);
            fillShape(shape);
        } else if (!d1 && traits.whitePanel) {
            p.fillRect(R, Qt::white);
        }
        if (traits.hasdimstatus && dimstatus > 0)
            p.fillRect(QRectF(-2 * m, 21 * m, 24 * m * dimstatus / 100, 4 * m), qcolor(kDimColor));
        break;
    default:
        break;
    }
    // The light schemes' pale buttons would melt into a pale plan: a grey rim sets them off.
    if (d1 && !kit.theme.isDark() && (traits.bgtype == 1 || traits.bgtype == 2) && !shape.isEmpty()) {
        QPainterPath rim;
        const QRectF inside = R.adjusted(1, 1, -1, -1);
        if (traits.bgtype == 2)
            rim.addEllipse(inside);
        else
            rim.addRoundedRect(inside, 4, 4);
        p.strokePath(rim, QPen(QColor::fromRgba(kLightButtonRim), 2));
    }

    if (!traits.istext && !shown_.isNull() && !staticImage_) {
        const QRectF area = R.adjusted(m, m, -m, -m);
        // Fits the picture inside a margin without distorting it: 48 by 24 in an area of 90 by 90
        // becomes 90 by 45, centred.
        const QSizeF s = QSizeF(shown_.size()).scaled(area.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(area.center().x() - s.width() / 2, area.center().y() - s.height() / 2, s.width(),
                        s.height()),
            shown_);
    }
    // White text straight on the photo reads only where the photo is dark: a dark plate lies
    // under it, so it reads on a pale plan or across a wall as well.
    const bool plate = hasPlate();
    // The label is a child and paints after its parent, so the plate ends up below it. Its
    // geometry is in widget coordinates and is shifted back because the painter has been
    // translated.
    if (plate && flex_ && flex_->isVisible())
        p.fillPath(roundedPlate(QRectF(flex_->geometry()).translated(-od.left(), -od.top())),
            QColor::fromRgba(kTextPlate));
    if (traits.istext && !text_.isEmpty() && !flex_) {
        p.setFont(font_);
        const int flags = int(traits.alignright ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        // The plate's room comes out of the icon only where the text still fits beside it.
        const bool room = QFontMetricsF(font_).horizontalAdvance(text_) + 2 * kPlatePad <= R.width();
        const QRectF T = plate && room ? R.adjusted(kPlatePad, 0, -kPlatePad, 0) : R;
        if (plate)
            p.fillPath(roundedPlate(QFontMetricsF(font_).boundingRect(T, flags, text_)),
                QColor::fromRgba(kTextPlate));
        // The shadow must be drawn before the text, or it would cover it.
        if (textShadow_) {
            p.setPen(qcolor(kit.theme.photoShadowColor()));
            p.drawText(T.translated(0.7, 0.7), flags, text_);
        }
        p.setPen(qcolor(textColor_));
        p.drawText(T, flags, text_);
    }
}

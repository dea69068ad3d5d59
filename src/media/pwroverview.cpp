/*
 * Turns the controller's base64 flow text into a drawn picture of grid, house, battery and
 * production. The free functions do the work without a widget: one parses the text, one picks
 * arrow files and label texts, one computes rectangles. TzarvoPWROverview keeps the parsed flow
 * and options and feeds them through those functions in updateViewData, which ends in Layout.
 * Colours take a separate path through updateViewColors, so a change of foreground colour needs
 * both calls. Three GIF players draw into the two arrow images and the battery image.
 */
#include "media/pwroverview.h"

#include "base/colors.h"
#include "base/languages.h"
#include "base/text.h"
#include "media/cellkit.h"
#include "media/mediajson.h"
#include "media/mediapictures.h"
#include "model/pagecomponent.h"
#include "model/theme.h"
#include "pages/zwidgets.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

// One decimal in the locale's own style but without thousands separators: 1234.5 gives "1234.5 kW"
// in English and "1234,5 kW" in German.
QString kw(double v, const QLocale& l)
{
    QLocale n = l;
    n.setNumberOptions(QLocale::OmitGroupSeparator);
    return n.toString(v, 'f', 1) + QStringLiteral(" kW");
}

// A box of fw x fh made square with the smaller side, centred in the part.
QRectF centredSquare(const QRectF& part, double fw, double fh)
{
    // The outer max keeps the side from going negative. An empty part gives an empty square at its
    // centre.
    const double s = std::max(0.0, std::min(fw, fh));
    return QRectF(part.center().x() - s / 2, part.center().y() - s / 2, s, s);
}

// Rounds outwards to the smallest whole-pixel rectangle that contains r, so nothing is cut off: a
// left edge of 10.4 and a width of 20.2 become 10 and 21.
QRect px(const QRectF& r)
{
    return r.toAlignedRect();
}

} // namespace

bool IsPWRFlowId(const QString& id)
{
    return id == QLatin1String(kPWRFlowCid) || id == QLatin1String(kPWRFlowId);
}

TPWRFlowOptions ParsePWRFlowOptions(const QString& extra)
{
    TPWRFlowOptions o;
    for (const auto& [key, value] : OptionItems(extra)) {
        // "hasbattery=1,wind=0" switches the battery on and the turbine off. Text that is no
        // number falls back to 0 and so means off. If a key comes twice the later item decides,
        // and unknown keys are passed over.
        const bool on = SafeStrToInt(value, 0) > 0;
        if (key == QLatin1String("wind"))
            o.hasWind = on;
        else if (key == QLatin1String("hasprod"))
            o.hasProd = on;
        else if (key == QLatin1String("hasbattery"))
            o.hasBat = on;
    }
    return o;
}

std::optional<TPWRFlow> ParsePWRFlow(const QString& base64)
{
    const std::optional<QJsonObject> o = DecodeBase64JsonObject(base64);
    // An undecodable text gives nullopt, which setValue tells apart from a flow whose keys are
    // missing and read as 0.
    if (!o)
        return std::nullopt;
    auto v = [&o](const char* k) { return float(JsonNumber(*o, QLatin1String(k)).value_or(0)); };
    // The values are matched to the fields by position, so this order must follow the declaration
    // order in TPWRFlow.
    return TPWRFlow {v("A"), v("B"), v("C"), v("D"), v("E"), v("F")};
}

double PWRBatteryLevel(const TPWRFlow& f)
{
    return f.E > 0 ? double(f.D) * 100 / double(f.E) : 50;
}

// Design type 1 picks the set by colour scheme alone and ignores fgColor; the other design types
// ignore the scheme and go by how light fgColor is.
QString PWRArrowSuffix(int designType, int scheme, TAlphaColor fgColor)
{
    if (designType == 1) {
        switch (scheme) {
        case 6:
            return QStringLiteral("_dp");
        case 5:
            return QStringLiteral("_dg");
        case 4:
            return QStringLiteral("_d");
        default:
            return QStringLiteral("_l");
        }
    }
    // Both sets are drawn in tones that stand out on a light and on a dark page.
    return IsLightColor(fgColor) ? QStringLiteral("_l") : QStringLiteral("_d");
}

TPWRFlowLook PWRFlowLookFor(
    const TzarvoLanguages& words, const TPWRFlow& f, const QString& suffix, const QLocale& l)
{
    TPWRFlowLook k;
    // The grid stands left of the house and production right of it, so a positive value needs
    // opposite arrows to point at the house: right for A, left for B.
    const QString right = QStringLiteral("pwr_arrow_toright") + suffix + QStringLiteral(".gif");
    const QString left = QStringLiteral("pwr_arrow_toleft") + suffix + QStringLiteral(".gif");
    if (f.A > 0)
        k.gridArrow = right;
    else if (f.A < 0)
        k.gridArrow = left;
    if (f.B > 0)
        k.prodArrow = left;
    else if (f.B < 0)
        k.prodArrow = right;
    // The sign is dropped because the arrow already tells the direction: A = -2.5 gives the left
    // arrow and "2.5 kW". At exactly 0 both arrow and text stay empty.
    if (f.A != 0)
        k.gridText = kw(std::abs(f.A), l);
    if (f.B != 0)
        k.prodText = kw(std::abs(f.B), l);
    const double level = PWRBatteryLevel(f);
    if (f.C != 0) {
        // A working battery has four animated steps and a resting one five still pictures, so the
        // limits differ. With D = 3.5 and E = 10 the level is 35: step 2 here, step 1 in the still
        // set. An unknown capacity counts as 50 and gives step 3 or 2.
        const int step = level < 25 ? 1 : level < 50 ? 2 : level < 75 ? 3 : 4;
        k.battery = QStringLiteral("pwr_bat_%1%2.gif").arg(QChar(f.C > 0 ? u'r' : u'g')).arg(step);
        k.batteryPower = kw(std::abs(f.C), l);
    } else {
        const int step = level < 15 ? 0 : level < 38 ? 1 : level < 62 ? 2 : level < 85 ? 3 : 4;
        k.battery = QStringLiteral("pwr_bat_s%1").arg(step);
        k.batteryStill = true;
    }
    QLocale n = l;
    n.setNumberOptions(QLocale::OmitGroupSeparator);
    k.batteryLevel = n.toString(level, 'f', 0) + QLatin1Char('%');
    k.consumption = words.text(QStringLiteral("Consumption")) + QLatin1Char(' ') + kw(f.F, l);
    return k;
}

// Splits the panel into columns by fractions of w. With production they add up to 1: for w = 400
// the grid takes 0 to 90, its arrow to 140, the house to 260, the production arrow to 310 and
// production the rest. Without it the grid arrow widens to 0.45 and the two production columns
// stay empty rectangles, whose parts Layout hides.
TPWRFlowGeometry PWRFlowLayout(double w, double h, bool hasProd, double scale)
{
    TPWRFlowGeometry g;
    const double top = 0.05 * h, band = 0.9 * h;
    g.grid = QRectF(0, top, 0.225 * w, band);
    if (hasProd) {
        g.gridArrow = QRectF(0.225 * w, top, 0.125 * w, band);
        g.house = QRectF(0.35 * w, top, 0.3 * w, band);
        g.prodArrow = QRectF(0.65 * w, top, 0.125 * w, band);
        g.prod = QRectF(0.775 * w, top, 0.225 * w, band);
    } else {
        g.gridArrow = QRectF(0.225 * w, top, 0.45 * w, band);
        g.house = QRectF(0.675 * w, top, 0.3 * w, band);
    }
    // The consumption row has fixed sizes that ignore scale. In a panel 400 wide the label runs
    // from 55.5 to 395.5; below 60 its width stops at 0 instead of going negative.
    g.useRow = QRectF(8, 5, w, 30);
    g.usePicture = QRectF(g.useRow.left(), g.useRow.top(), 30, 30);
    g.useLabel = QRectF(g.useRow.left() + 47.5, g.useRow.top(), std::max(0.0, g.useRow.width() - 60), 30);

    // The picture takes 62 percent of the column until the scaled 48 caps it: a column 120 wide
    // allows 74.4, so at scale 1 the side is 48. The background is 1.6 times that, 76.8, around
    // the same centre.
    g.home = centredSquare(g.house, 0.62 * g.house.width(), 48 * scale);
    g.homeBg = QRectF(g.home.center().x() - g.home.width() * 0.8, g.home.center().y() - g.home.height() * 0.8,
        g.home.width() * 1.6, g.home.height() * 1.6);
    g.gridPicture = centredSquare(g.grid, 0.7 * g.grid.width(), 48 * scale);
    g.prodPicture = centredSquare(g.prod, 0.7 * g.prod.width(), 48 * scale);
    auto arrow = [scale](const QRectF& part, QRectF& picture, QRectF& label) {
        picture = centredSquare(part, 0.9 * part.width(), 30 * scale);
        // The label ends 13 above the middle line of the arrow, whatever the scale.
        label = QRectF(part.left(), part.top() + part.height() / 2 - 27, part.width(), 14);
    };
    arrow(g.gridArrow, g.gridArrowPicture, g.gridArrowLabel);
    arrow(g.prodArrow, g.prodArrowPicture, g.prodArrowLabel);
    // The battery hangs 10 below the house background, so homeBg must be computed first. With h =
    // 240, scale 1 and a background of 76.8, that is 12 + 108 + 38.4 + 10 = 168.4.
    const double batteryTop = g.house.top() + g.house.height() / 2 + g.homeBg.height() / 2 + 10;
    g.battery = QRectF(g.house.left(), batteryTop, g.house.width(), 0.3 * g.house.height());
    g.batteryPicture = QRectF(g.battery.left(), g.battery.top(), g.battery.width(), 28);
    g.batteryLabel1 = QRectF(g.battery.left(), g.battery.top() + 27, g.battery.width(), 15);
    g.batteryLabel2 = QRectF(g.battery.left(), g.battery.top() + 44, g.battery.width(), 15);
    return g;
}

TzarvoPWROverview::TzarvoPWROverview(const TzarvoCellKit& kit, TzarvoPageComponent* pc, QWidget* parent)
    : TzPartHost(parent)
    , kit(kit)
    , pageComponent(pc)
{
    setObjectName(QStringLiteral("panelstylenb"));
    // A picture only: taps go to what hosts it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Images, labels and players must exist before setValue below, because it runs updateViewData,
    // which touches them.
    auto image = [this] { return std::make_unique<TzCellImage>(this); };
    homebg = image();
    homefg = image();
    gridiv = image();
    gridarrowiv = image();
    prodarrowiv = image();
    prodiv = image();
    bativ = image();
    useiv = image();
    auto label = [this, &kit](double size, Qt::Alignment a) {
        auto l = std::make_unique<TzCellLabel>(this);
        QFont f = kit.theme.newCellFont();
        // Size 0 keeps the theme's own cell font size, as the consumption label does.
        if (size > 0)
            setDesignFontSize(f, size);
        l->setLabelFont(f);
        l->setTextAlign(a | Qt::AlignVCenter);
        return l;
    };
    gridarrowlabel = label(12, Qt::AlignHCenter);
    prodarrowlabel = label(12, Qt::AlignHCenter);
    batlabel1 = label(11, Qt::AlignHCenter);
    batlabel2 = label(12, Qt::AlignHCenter);
    useLabel = label(0, Qt::AlignLeft);
    gridarrowgif
        = new TzGifPlayer(kit.pictures, this, [this](const QImage& f) { gridarrowiv->setBitmap(f); });
    prodarrowgif
        = new TzGifPlayer(kit.pictures, this, [this](const QImage& f) { prodarrowiv->setBitmap(f); });
    batgif = new TzGifPlayer(kit.pictures, this, [this](const QImage& f) { bativ->setBitmap(f); });
    // Starts from the node's kept text, so the last known flow shows before a new value arrives.
    if (pc && !pc->currentSValue().isEmpty())
        setValue(pc->currentSValue());
    updateViewColors();
}

TzarvoPWROverview::~TzarvoPWROverview()
{
    // The players stop before the images they draw into go.
    for (TzGifPlayer* p : {gridarrowgif, prodarrowgif, batgif})
        p->stop();
}

TAlphaColor TzarvoPWROverview::pictureColour() const
{
    return kit.theme.designOne() ? kit.theme.accentColor() : fgColor;
}

TAlphaColor TzarvoPWROverview::textColour() const
{
    return kit.theme.designOne() ? kit.theme.labelColor() : fgColor;
}

// Updates texts, animations and visibility. The turbine or solar picture is chosen in
// updateViewColors, so a caller that changes "wind" calls that too, as the cell's setExtra does.
void TzarvoPWROverview::setExtra(const QString& e)
{
    options = ParsePWRFlowOptions(e);
    updateViewData();
}

void TzarvoPWROverview::setValue(const QString& j)
{
    const std::optional<TPWRFlow> f = ParsePWRFlow(j);
    // Only a text that is a flow replaces the kept one: a damaged value would otherwise leave
    // zeros for the next start.
    if (f) {
        // The raw text is stored, not the parsed numbers, so the constructor can read it back
        // through the same parser.
        if (pageComponent)
            pageComponent->setCurrentSValue(j);
        flow = *f;
    }
    updateViewData();
}

void TzarvoPWROverview::updateViewColors()
{
    const TAlphaColor pc = pictureColour(), tc = textColour();
    // A colour of 0 is passed on as 0 and skips HalfAlpha.
    homebg->setBitmap(MediaPicture(kit.pictures, QStringLiteral("pwr_home_bg"), pc ? HalfAlpha(pc) : 0));
    homefg->setBitmap(MediaPicture(kit.pictures, QStringLiteral("pwr_home"), pc));
    useiv->setBitmap(MediaPicture(kit.pictures, QStringLiteral("pwr_usage"), pc));
    gridiv->setBitmap(MediaPicture(kit.pictures, QStringLiteral("pwr_grid"), pc));
    prodiv->setBitmap(MediaPicture(kit.pictures,
        options.hasWind ? QStringLiteral("pwr_prod_turbine") : QStringLiteral("pwr_prod_solar"), pc));
    for (TzCellLabel* l :
        {gridarrowlabel.get(), prodarrowlabel.get(), batlabel1.get(), batlabel2.get(), useLabel.get()})
        l->setFontColor(tc);
}

// Switches one of the three images to a GIF, a still picture or nothing. The grid_s, prod_s and
// bat_s strings remember the file shown.
void TzarvoPWROverview::setGifImage(const QString& fn, Animated im, bool gif, TAlphaColor c)
{
    QString& shown = im == Animated::Grid ? grid_s : im == Animated::Prod ? prod_s : bat_s;
    TzCellImage* image = im == Animated::Grid ? gridarrowiv.get()
        : im == Animated::Prod                ? prodarrowiv.get()
                                              : bativ.get();
    TzGifPlayer* player = im == Animated::Grid ? gridarrowgif : im == Animated::Prod ? prodarrowgif : batgif;
    // Values arrive again and again; without this return each one would start a running animation
    // afresh.
    if (fn == shown)
        return;
    if (gif) {
        // Clears the old picture so it does not stay up until the first frame of the new GIF.
        image->setBitmap(QImage());
        player->play(fn);
    } else {
        // The player stops first, otherwise its next frame would paint over the still picture.
        player->stop();
        image->setBitmap(fn.isEmpty() ? QImage() : MediaPicture(kit.pictures, fn, c));
    }
    shown = fn;
}

void TzarvoPWROverview::updateViewData()
{
    // The arrow set depends on fgColor, so a new foreground colour can change the file names and
    // thereby swap the GIFs.
    const QString suffix = PWRArrowSuffix(kit.theme.designType(), kit.theme.colorScheme(), fgColor);
    look_ = PWRFlowLookFor(kit.words, flow, suffix);
    setGifImage(look_.gridArrow, Animated::Grid, !look_.gridArrow.isEmpty(), 0);
    // Parts the options hide play nothing.
    const QString prod = options.hasProd ? look_.prodArrow : QString();
    setGifImage(prod, Animated::Prod, !prod.isEmpty(), 0);
    const QString battery = options.hasBat ? look_.battery : QString();
    // An empty name takes the still branch of setGifImage, which stops the player and clears the
    // image.
    setGifImage(battery, Animated::Battery, !battery.isEmpty() && !look_.batteryStill, pictureColour());
    gridarrowlabel->setText(look_.gridText);
    prodarrowlabel->setText(look_.prodText);
    batlabel1->setText(look_.batteryLevel);
    batlabel2->setText(look_.batteryPower);
    useLabel->setText(look_.consumption);
    Layout();
}

// Only places and shows parts, reading no flow values, so a resize can call it alone. Visibility
// follows the options here, which is why updateViewData ends with it.
void TzarvoPWROverview::Layout()
{
    const TPWRFlowGeometry g = PWRFlowLayout(width(), height(), options.hasProd, kit.session.pageScale());
    gridiv->setGeometry(px(g.gridPicture));
    gridarrowiv->setGeometry(px(g.gridArrowPicture));
    gridarrowlabel->setGeometry(px(g.gridArrowLabel));
    homebg->setGeometry(px(g.homeBg));
    homefg->setGeometry(px(g.home));
    prodarrowiv->setGeometry(px(g.prodArrowPicture));
    prodarrowlabel->setGeometry(px(g.prodArrowLabel));
    prodiv->setGeometry(px(g.prodPicture));
    for (TzPart* p : {static_cast<TzPart*>(prodarrowiv.get()), static_cast<TzPart*>(prodarrowlabel.get()),
             static_cast<TzPart*>(prodiv.get())})
        p->setVisible(options.hasProd);
    bativ->setGeometry(px(g.batteryPicture));
    batlabel1->setGeometry(px(g.batteryLabel1));
    batlabel2->setGeometry(px(g.batteryLabel2));
    for (TzPart* p : {static_cast<TzPart*>(bativ.get()), static_cast<TzPart*>(batlabel1.get()),
             static_cast<TzPart*>(batlabel2.get())})
        p->setVisible(options.hasBat);
    useiv->setGeometry(px(g.usePicture));
    useLabel->setGeometry(px(g.useLabel));
    update();
}

void TzarvoPWROverview::resizeEvent(QResizeEvent* e)
{
    TzPartHost::resizeEvent(e);
    Layout();
}

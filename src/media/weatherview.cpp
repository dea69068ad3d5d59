/*
 * Draws the weather panel in two independent steps, content and geometry. WeatherViewModelFor
 * turns records and options into texts, picture names and visibility flags, which updateViewData
 * copies into the parts before updateViewColors sets fonts and colours. WeatherViewLayout computes
 * rectangles from options and size, and Layout assigns them. New values need only the first step,
 * a resize only the second, and a tap that changes the options runs both. The stored model_ is
 * shared between updateViewData and updateViewColors, so it has to be filled before colours are
 * applied.
 */
#include "media/weatherview.h"

#include "base/clock.h"
#include "base/colors.h"
#include "media/mediapictures.h"
#include "model/theme.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

// The wind vane: a picture turned about its centre.
class TzRotatedImage : public TzCellImage {
public:
    using TzCellImage::TzCellImage;
    // Degrees, clockwise as QPainter turns; 0 paints the picture unturned.
    double angle = 0;
    void paint(QPainter& p) override
    {
        if (angle == 0) {
            TzCellImage::paint(p);
            return;
        }
        p.save();
        const QPointF c = QRectF(geometry()).center();
        // Moves the origin to the centre, turns, and moves it back, so the base class can paint at
        // its usual geometry and the picture still turns about its own middle.
        p.translate(c);
        p.rotate(angle);
        p.translate(-c);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        TzCellImage::paint(p);
        // Without this, parts painted later with the same painter would be turned as well.
        p.restore();
    }
};

namespace {

QRect px(const QRectF& r)
{
    // Rounds outwards to whole pixels, so a part is never smaller than its computed rectangle. A
    // default QRectF gives an empty one.
    return r.toAlignedRect();
}

} // namespace

TWeatherViewModel WeatherViewModelFor(const TzarvoLanguages& words, const TWeatherData& d,
    const TWeatherOptions& o, qint64 now, bool dark, const std::function<bool(const QString&)>& pictureExists,
    const QLocale& l)
{
    TWeatherViewModel m;
    m.showForecast = o.iwf == 1 || o.iwf == 2;
    m.showMinMax = o.wtype != 1;
    const bool hourly = o.iwf == 1;
    // Stale data returns early: old readings are replaced by dashes and the error picture, the
    // only one marked for tinting. The flags set above still hold, so the forecast row and the
    // minimum and maximum keep their places.
    if (WeatherStale(d.lastcurrent, now)) {
        m.mainPicture = QStringLiteral("WI_error");
        m.mainTinted = true;
        m.currentTemp = m.currentTempMin = m.currentTempMax = QStringLiteral("- ");
        for (TWeatherColumn& c : m.columns)
            c = {QStringLiteral("WI_nodata"), WeatherColumnTexts(nullptr, hourly, o, l)};
        return m;
    }
    const TWeatherRec& cur = d.currentRec;
    m.mainPicture = WeatherPictureName(cur.iconcode, dark, pictureExists);
    if (o.wtype == 1) {
        m.currentTemp = WeatherTemperatureText(cur.curtemp, o, l);
    } else if (o.wtype == 2) {
        m.currentTemp = WeatherTemperatureText(cur.curtemp, o, l);
        m.currentTempMin = WeatherTemperatureText(cur.mintemp, o, l);
        m.currentTempMax = WeatherTemperatureText(cur.maxtemp, o, l);
        // The unset -999 fails this test, so without a wind direction neither vane nor texts are
        // switched on.
        if (o.showextra == 1 && cur.winddegree > -360) {
            m.showVane = m.showBft = true;
            m.vaneRotation = cur.winddegree;
            m.windBft = QString::number(BeaufortForce(cur.windspeed));
            m.windDirection = WindDirectionText(words, cur.winddegree);
            m.windSpeed = WeatherWindSpeedText(cur.windspeed, o, l);
        } else if (o.showextra == 2 && cur.rainmm > -360) {
            // Precipitation reuses the wind parts: the amount goes into the direction label and
            // the chance into the speed label. No force is set, so nothing is written over the
            // rain picture.
            m.showVane = true;
            m.windDirection = RainAmountText(cur.rainmm, l);
            m.windSpeed = RainChanceText(cur.rainchance, l);
        }
    }
    m.vanePicture = o.showextra == 2 ? QStringLiteral("WI_rain") : QStringLiteral("WI_wind");
    for (int k = 0; k < 4; ++k) {
        // Whatever is not hourly reads the daily records, also while the forecast row is hidden.
        const TWeatherRec& r = hourly ? d.hours[k] : d.days[k];
        m.columns[k]
            = {WeatherPictureName(r.iconcode, dark, pictureExists), WeatherColumnTexts(&r, hourly, o, l)};
    }
    return m;
}

TWeatherGeometry WeatherViewLayout(const TWeatherOptions& o, bool designOne, double w, double H, double SF)
{
    TWeatherGeometry g;
    const double h = (designOne ? 80 : 60) * SF;
    g.rowHeight = h;
    // The usable right edge, from which most parts are measured. With w 400 and SF 1 it is 378.2.
    const double gw = w - 6.8 * SF - 15;
    double rowsBottom = h;
    if (o.wtype == 1) {
        g.title = QRectF(6, 0, std::max(0.0, gw - 140), h);
        const double s = (designOne ? 45 : 36) * SF;
        g.mainIcon = QRectF(gw - s + (designOne ? 0 : 10), (h - s) / 2 - (designOne ? 0 : 5), s, s);
        // For design one at that width the icon is 45 wide and starts at 333.2. The temperature
        // box starts 63 before it and is 55 wide, which leaves a gap of 8.
        g.currentTemp = QRectF(g.mainIcon.left() - 63, 0, 55, h);
    } else {
        // The large view takes two rows, so a forecast starts below the second one.
        rowsBottom = 2 * h;
        // Fitted into its box, and kept inside the panel.
        g.mainIcon
            = QRectF(6, h / 4, std::max(0.0, gw - 1.5 * h), std::max(0.0, std::min(1.5 * h, H - h / 4)));
        g.currentTemp = QRectF(gw - (designOne ? 1.5 : 1.7) * h, h / 3, h, 0.8 * h);
        g.currentTempMax = QRectF(gw - 0.8 * h, 0.39 * h, 0.7 * h, 0.4 * h);
        g.currentTempMin = QRectF(gw - 0.8 * h, 0.73 * h, 0.7 * h, 0.4 * h);
        g.minmaxSeparator = QRectF(gw - 0.4 * h, (designOne ? 0.75 : 0.72) * h, 0.28 * h, 2);
        if (o.showextra != 0) {
            g.vane = designOne ? QRectF(gw - 1.2 * h, 1.3 * h, 0.3 * h, 0.3 * h)
                               : QRectF(gw - 1.3 * h, 1.2 * h, 0.45 * h, 0.45 * h);
            // The same rectangle on purpose: the centred force number lies on the vane.
            g.windBft = g.vane;
            const double tx = gw - 0.8 * h;
            // The texts run to 2 before the panel's edge, and a very narrow panel gives width 0,
            // not a negative one.
            const double tw = std::max(0.0, w - tx - 2);
            g.windDirection = QRectF(tx, (designOne ? 1.2 : 1.15) * h, tw, 0.25 * h);
            g.windSpeed = QRectF(tx, 1.4 * h, tw, 0.25 * h);
        }
    }
    if (o.iwf == 1 || o.iwf == 2) {
        // The row as high as the panel leaves it: the cell is 20 lower than its rows.
        const double y = rowsBottom;
        // With h 80, a compact view and H 140, the row starts at 80 and gets min(70, 60) = 60. A
        // panel that ends above the row gives 0.
        const double ph = std::max(0.0, std::min(h - 10, H - y));
        g.forecastSeparator = QRectF(11, y - 10, std::max(0.0, gw - 12), 1);
        g.forecastPanel = QRectF(8, y, std::max(0.0, gw), ph);
        const double q = g.forecastPanel.width() / 4;
        // Columns leave 5 between them and stop growing at 100: a panel 378.2 wide has quarters of
        // 94.55 and columns of 89.55. In wider quarters they stay centred.
        const double cw = std::max(0.0, std::min(q - 5, 100.0));
        for (int k = 0; k < 4; ++k) {
            const double x = g.forecastPanel.left() + k * q + (q - cw) / 2;
            // The icon takes the upper half of the row, the value and the time a quarter each.
            g.columnIcon[k] = QRectF(x, y, cw, ph / 2);
            g.columnValue[k] = QRectF(x, y + ph / 2, cw, ph / 4);
            g.columnWhen[k] = QRectF(x, y + ph * 3 / 4, cw, ph / 4);
        }
    }
    return g;
}

TWeatherView::TWeatherView(
    const TzarvoPictures& pictures, const TzarvoLanguages& words, const TzarvoTheme& theme, QWidget* parent)
    : TzPartHost(parent)
    , pictures_(pictures)
    , words_(words)
    , theme_(theme)
{
    setObjectName(QStringLiteral("panelstylenb"));
    tapArea_ = std::make_unique<TzCellRect>(this);
    tapArea_->setFill(0);
    // One invisible area takes the taps for the whole panel; Layout stretches it over the full
    // size.
    tapArea_->setHitTest(true);
    tapArea_->onClick = [this] { SelectClick(); };
    mainIcon_ = std::make_unique<TzCellImage>(this);
    auto label = [this](Qt::Alignment a) {
        auto l = std::make_unique<TzCellLabel>(this);
        l->setTextAlign(a | Qt::AlignVCenter);
        // Labels start hidden, and updateViewData shows those the options and data call for.
        l->hide();
        return l;
    };
    shortTextLabel_ = label(Qt::AlignLeft);
    currentTemp_ = label(Qt::AlignRight);
    currentTempMin_ = label(Qt::AlignRight);
    currentTempMax_ = label(Qt::AlignRight);
    minmaxSeperator_ = std::make_unique<TzCellRect>(this);
    minmaxSeperator_->hide();
    windvaan_ = std::make_unique<TzRotatedImage>(this);
    windvaan_->hide();
    windBft_ = label(Qt::AlignHCenter);
    windDirection_ = label(Qt::AlignLeft);
    windSpeed_ = label(Qt::AlignLeft);
    forecastSeperator_ = std::make_unique<TzCellImage>(this);
    forecastSeperator_->setMode(TImageMode::Stretch);
    forecastSeperator_->hide();
    for (int k = 0; k < 4; ++k) {
        icons_[k] = std::make_unique<TzCellImage>(this);
        icons_[k]->hide();
        values_[k] = label(Qt::AlignHCenter);
        whens_[k] = label(Qt::AlignHCenter);
    }
}

// Defaulted here and not in the header, because TzRotatedImage is a complete type only in this
// file and its owner has to be able to delete it.
TWeatherView::~TWeatherView() = default;

void TWeatherView::setTitle(const QString& t)
{
    shortTextLabel_->setText(t);
}

void TWeatherView::setExtra(const QString& e)
{
    // Replaces the options as a whole, so a choice made by tapping is lost. Positions are not
    // recomputed here: a caller that changes the row count has to lay out afterwards, as the cell
    // does.
    options = ParseWeatherOptions(e);
    updateViewData();
}

void TWeatherView::setValue(const QString& j)
{
    // False means the same text came again within the reread time, so the parts already show it.
    if (ApplyWeatherValue(data, j, Clock().wallMs() / 1000))
        updateViewData();
}

void TWeatherView::SelectClick()
{
    // Reported for every tap, also when the options do not allow it to switch anything.
    if (onTapped)
        onTapped();
    if (WeatherTap(options)) {
        updateViewData();
        // The row count cannot change through a tap, so laying out inside the present size is
        // enough and the cell need not be resized.
        Layout();
    }
}

TAlphaColor TWeatherView::textColour() const
{
    return theme_.designOne() ? theme_.labelColor() : fgColor;
}

void TWeatherView::updateViewData()
{
    // The staleness test uses the time of this call, so the error picture appears at the first
    // refresh after the hour has passed, not by itself.
    model_ = WeatherViewModelFor(words_, data, options, Clock().wallMs() / 1000, theme_.isDark(),
        [this](const QString& name) { return MediaPictureExists(pictures_, name); });
    const TWeatherViewModel& m = model_;
    // Only a tinted picture gets the text colour; 0 is passed for the normal weather pictures.
    mainIcon_->setBitmap(MediaPicture(pictures_, m.mainPicture, m.mainTinted ? textColour() : 0));
    const bool compact = options.wtype == 1;
    shortTextLabel_->setVisible(compact);
    currentTemp_->setText(m.currentTemp);
    currentTemp_->show();
    currentTempMin_->setText(m.currentTempMin);
    currentTempMax_->setText(m.currentTempMax);
    for (TzPart* p : {static_cast<TzPart*>(currentTempMin_.get()),
             static_cast<TzPart*>(currentTempMax_.get()), static_cast<TzPart*>(minmaxSeperator_.get())})
        p->setVisible(m.showMinMax);
    // The angle is set before updateViewColors, whose closing update requests the repaint.
    windvaan_->angle = m.vaneRotation;
    windvaan_->setVisible(m.showVane);
    windBft_->setText(m.windBft);
    windBft_->setVisible(m.showBft);
    windDirection_->setText(m.windDirection);
    windSpeed_->setText(m.windSpeed);
    windDirection_->setVisible(m.showVane);
    windSpeed_->setVisible(m.showVane);
    forecastSeperator_->setVisible(m.showForecast);
    for (int k = 0; k < 4; ++k) {
        icons_[k]->setBitmap(MediaPicture(pictures_, m.columns[k].picture));
        values_[k]->setText(m.columns[k].texts.value);
        whens_[k]->setText(m.columns[k].texts.when);
        icons_[k]->setVisible(m.showForecast);
        values_[k]->setVisible(m.showForecast);
        whens_[k]->setVisible(m.showForecast);
    }
    // Comes last because it picks the vane picture and the temperature font from the model and
    // options just applied.
    updateViewColors();
}

void TWeatherView::updateViewColors()
{
    const bool d1 = theme_.designOne();
    const TAlphaColor tc = textColour();
    // The stale model returns before naming a vane picture, so an empty name falls back to the
    // wind picture.
    windvaan_->setBitmap(MediaPicture(
        pictures_, model_.vanePicture.isEmpty() ? QStringLiteral("WI_wind") : model_.vanePicture, tc));
    forecastSeperator_->setBitmap(MediaPicture(pictures_, QStringLiteral("WI_lijn"), tc));
    shortTextLabel_->setLabelFont(theme_.newCellFont());
    const bool compact = options.wtype == 1;
    currentTemp_->setLabelFont(compact ? theme_.mediumRegularFont() : theme_.hugeFont());
    currentTempMin_->setLabelFont(theme_.mediumFont());
    currentTempMax_->setLabelFont(theme_.mediumFont());
    windBft_->setLabelFont(theme_.smallerFont());
    const QFont small = d1 ? theme_.valueFont() : theme_.smallFont();
    windDirection_->setLabelFont(small);
    windSpeed_->setLabelFont(small);
    for (int k = 0; k < 4; ++k) {
        values_[k]->setLabelFont(small);
        whens_[k]->setLabelFont(theme_.tinyFont());
    }
    for (TzCellLabel* l : {shortTextLabel_.get(), currentTemp_.get(), currentTempMin_.get(),
             currentTempMax_.get(), windDirection_.get(), windSpeed_.get()})
        l->setFontColor(tc);
    // The force stands on the vane, which has the text colour: it takes the opposite one.
    windBft_->setFontColor(IsLightColor(tc) ? 0xFF000000 : 0xFFFFFFFF);
    for (int k = 0; k < 4; ++k) {
        values_[k]->setFontColor(tc);
        whens_[k]->setFontColor(tc);
    }
    minmaxSeperator_->setFill(tc);
    update();
}

void TWeatherView::Layout()
{
    // Uses SF as it is now, so a new scale takes effect only at the next layout.
    const TWeatherGeometry g = WeatherViewLayout(options, theme_.designOne(), width(), height(), SF);
    tapArea_->setGeometry(rect());
    shortTextLabel_->setGeometry(px(g.title));
    mainIcon_->setGeometry(px(g.mainIcon));
    currentTemp_->setGeometry(px(g.currentTemp));
    currentTempMin_->setGeometry(px(g.currentTempMin));
    currentTempMax_->setGeometry(px(g.currentTempMax));
    minmaxSeperator_->setGeometry(px(g.minmaxSeparator));
    windvaan_->setGeometry(px(g.vane));
    windBft_->setGeometry(px(g.windBft));
    windDirection_->setGeometry(px(g.windDirection));
    windSpeed_->setGeometry(px(g.windSpeed));
    forecastSeperator_->setGeometry(px(g.forecastSeparator));
    // Hidden parts are placed too, so a later updateViewData can show them without a new layout as
    // long as options and size stay the same.
    for (int k = 0; k < 4; ++k) {
        icons_[k]->setGeometry(px(g.columnIcon[k]));
        values_[k]->setGeometry(px(g.columnValue[k]));
        whens_[k]->setGeometry(px(g.columnWhen[k]));
    }
    update();
}

void TWeatherView::resizeEvent(QResizeEvent* e)
{
    TzPartHost::resizeEvent(e);
    // The rectangles depend on width and height, so each new size needs them computed again; texts
    // and pictures stay as they are.
    Layout();
}

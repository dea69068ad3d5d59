#pragma once
// The weather panel: the weather picture with the current temperature, in the large view also the
// day's minimum and maximum with the wind or the precipitation, and optionally four forecast
// columns, hourly or daily. A tap switches the forecast and the extra information where the
// options allow. Hosted by the weather cell and by photo-page icons.
#include "media/weatherdata.h"
#include "pages/cellparts.h"
#include "pages/pagekit.h"

#include <QLocale>

#include <array>
#include <functional>
#include <memory>

// What the panel shows, from the records, the options and the time.
struct TWeatherColumn {
    QString picture;
    TWeatherColumnTexts texts;
    bool operator==(const TWeatherColumn&) const = default;
};
struct TWeatherViewModel {
    QString mainPicture;
    bool mainTinted = false; // the stale-data picture takes the text colour
    QString currentTemp, currentTempMin, currentTempMax;
    bool showMinMax = false;
    bool showVane = false;
    QString vanePicture; // "WI_wind" or "WI_rain"
    double vaneRotation = 0; // degrees
    bool showBft = false;
    QString windBft, windDirection, windSpeed;
    bool showForecast = false;
    std::array<TWeatherColumn, 4> columns;
    bool operator==(const TWeatherViewModel&) const = default;
};
TWeatherViewModel WeatherViewModelFor(const TzarvoLanguages& words, const TWeatherData& d,
    const TWeatherOptions& o, qint64 now, bool dark, const std::function<bool(const QString&)>& pictureExists,
    const QLocale& l = QLocale());

// Where the parts go in a panel of w x h.
struct TWeatherGeometry {
    double rowHeight = 0;
    QRectF title, mainIcon, currentTemp, currentTempMin, currentTempMax, minmaxSeparator;
    QRectF vane, windBft, windDirection, windSpeed;
    QRectF forecastSeparator, forecastPanel;
    std::array<QRectF, 4> columnIcon, columnValue, columnWhen;
};
TWeatherGeometry WeatherViewLayout(const TWeatherOptions& o, bool designOne, double w, double h, double SF);

class TzRotatedImage;

class TWeatherView : public TzPartHost {
    Q_OBJECT
public:
    TWeatherView(const TzarvoPictures& pictures, const TzarvoLanguages& words, const TzarvoTheme& theme,
        QWidget* parent = nullptr);
    ~TWeatherView() override;

    void setExtra(const QString& e);
    void setValue(const QString& j);
    void updateViewData();
    void updateViewColors();
    void Layout();
    void SelectClick();
    void setTitle(const QString& t);

    TAlphaColor fgColor = 0;
    double SF = 1;
    TWeatherData data;
    TWeatherOptions options;
    const TWeatherViewModel& model() const { return model_; }
    // A tap on the panel also tells this (the cell reports user activity).
    std::function<void()> onTapped;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    const TzarvoPictures& pictures_;
    const TzarvoLanguages& words_;
    const TzarvoTheme& theme_;
    TAlphaColor textColour() const;
    std::unique_ptr<TzCellRect> tapArea_;
    std::unique_ptr<TzCellImage> mainIcon_;
    std::unique_ptr<TzCellLabel> shortTextLabel_, currentTemp_, currentTempMin_, currentTempMax_;
    std::unique_ptr<TzCellRect> minmaxSeperator_;
    std::unique_ptr<TzRotatedImage> windvaan_;
    std::unique_ptr<TzCellLabel> windBft_, windDirection_, windSpeed_;
    std::unique_ptr<TzCellImage> forecastSeperator_;
    std::array<std::unique_ptr<TzCellImage>, 4> icons_;
    std::array<std::unique_ptr<TzCellLabel>, 4> values_, whens_;
    TWeatherViewModel model_;
};

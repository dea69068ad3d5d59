#pragma once
// The energy-flow picture: the grid at the left, the house with its battery in the middle, the own
// production at the right, animated arrows showing which way each flow runs with its power in
// kW, the battery level and the house's consumption. One panel, hosted by a list cell
// (TzarvoPWROverviewCell) or a photo-page icon.
#include "base/types.h"
#include "pages/cellparts.h"
#include "pages/pagekit.h"

#include <QLocale>
#include <QString>

#include <memory>
#include <optional>

class TzarvoPageComponent;
class TzGifPlayer;

// The controller object that carries the flows (3 x 2^48 + 4), with and without "cid".
inline constexpr const char* kPWRFlowCid = "cid844424930131972";
inline constexpr const char* kPWRFlowId = "844424930131972";
bool IsPWRFlowId(const QString& id);

struct TPWRFlowOptions {
    bool hasBat = false; // "hasbattery"
    bool hasProd = false; // "hasprod"
    bool hasWind = false; // "wind": a wind turbine, else solar panels
    bool operator==(const TPWRFlowOptions&) const = default;
};
// Items split at "," and "="; keys case-sensitive; on when the number is above 0.
TPWRFlowOptions ParsePWRFlowOptions(const QString& extra);

// The six flows; a missing key or one that is no number counts as 0.
struct TPWRFlow {
    float A = 0; // grid: above 0 drawn from it, below 0 fed into it
    float B = 0; // production: above 0 delivered to the house
    float C = 0; // battery power: its sign picks charging or discharging
    float D = 0; // battery content
    float E = 0; // battery capacity
    float F = 0; // the house's consumption
    bool operator==(const TPWRFlow&) const = default;
};
std::optional<TPWRFlow> ParsePWRFlow(const QString& base64);
// Percent: D x 100 / E when E is above 0, else 50.
double PWRBatteryLevel(const TPWRFlow& f);

// The arrow set of a look: "_l", "_d", "_dg" or "_dp".
QString PWRArrowSuffix(int designType, int scheme, TAlphaColor fgColor);

// What the three animated images show and the texts.
struct TPWRFlowLook {
    QString gridArrow; // GIF file, empty: none
    QString prodArrow;
    QString battery; // a GIF file, or a still picture when batteryStill
    bool batteryStill = false;
    QString gridText, prodText, batteryLevel, batteryPower, consumption;
    bool operator==(const TPWRFlowLook&) const = default;
};
TPWRFlowLook PWRFlowLookFor(
    const TzarvoLanguages& words, const TPWRFlow& f, const QString& suffix, const QLocale& l = QLocale());

// Where the parts go in a panel of w x h.
struct TPWRFlowGeometry {
    QRectF grid, gridArrow, house, prodArrow, prod;
    QRectF gridPicture, gridArrowPicture, gridArrowLabel;
    QRectF homeBg, home;
    QRectF prodArrowPicture, prodArrowLabel, prodPicture;
    QRectF battery, batteryPicture, batteryLabel1, batteryLabel2;
    QRectF useRow, usePicture, useLabel;
};
TPWRFlowGeometry PWRFlowLayout(double w, double h, bool hasProd, double scale);

class TzarvoPWROverview : public TzPartHost {
    Q_OBJECT
public:
    // pc: the node whose cached status text it starts from and keeps; may be none.
    TzarvoPWROverview(const TzarvoCellKit& kit, TzarvoPageComponent* pc, QWidget* parent = nullptr);
    ~TzarvoPWROverview() override;

    // What the view reads, writes and asks through.
    const TzarvoCellKit kit;

    void setExtra(const QString& e);
    void setValue(const QString& j);
    void updateViewData();
    void updateViewColors();
    void Layout();

    TzarvoPageComponent* pageComponent = nullptr;
    TAlphaColor fgColor = 0;
    TPWRFlowOptions options;
    TPWRFlow flow;
    // What is shown on the three animated images (tests and the benchmark).
    QString grid_s, prod_s, bat_s;
    const TPWRFlowLook& look() const { return look_; }
    TzGifPlayer* gridArrowPlayer() const { return gridarrowgif; }
    TzGifPlayer* prodArrowPlayer() const { return prodarrowgif; }
    TzGifPlayer* batteryPlayer() const { return batgif; }
    bool batteryShown() const { return !bativ->isHidden(); }
    bool productionShown() const { return !prodiv->isHidden(); }
    QRect housePlace() const { return homefg->geometry(); }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    enum class Animated { Grid, Prod, Battery };
    void setGifImage(const QString& fn, Animated im, bool gif, TAlphaColor c);
    TAlphaColor pictureColour() const;
    TAlphaColor textColour() const;

    std::unique_ptr<TzCellImage> gridiv, gridarrowiv, homebg, homefg, prodarrowiv, prodiv, bativ, useiv;
    std::unique_ptr<TzCellLabel> gridarrowlabel, prodarrowlabel, batlabel1, batlabel2, useLabel;
    TzGifPlayer* gridarrowgif = nullptr;
    TzGifPlayer* prodarrowgif = nullptr;
    TzGifPlayer* batgif = nullptr;
    TPWRFlowLook look_;
};

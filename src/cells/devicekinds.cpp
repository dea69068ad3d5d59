/*
 * Fills the registry of cell kinds, one entry per group of component types. An entry joins the
 * type names with up to three things: a function giving the recipe of the page cell, one for the
 * pop-up's cell, and the photo icon's behaviour. The helpers at the top build the parts that
 * recur, and the registration then adjusts single fields before handing an entry over. The recipe
 * functions run later, when a cell is made, so they read the node's options and design type at
 * that time.
 */
#include "cells/devicekinds.h"

#include "pages/cellkinds.h"

#include <initializer_list>
#include <utility>

namespace {

using TPictureTable = std::initializer_list<std::pair<int, const char*>>;

// A linear search in which the first match wins. No match gives an empty optional, so the caller
// can go on to another table. The name is copied into the result, as the table itself lives only
// as long as the calling expression.
std::optional<QString> pick(TPictureTable table, int n)
{
    for (const auto& [k, name] : table)
        if (k == n)
            return QString::fromLatin1(name);
    return std::nullopt;
}

// Design one draws the blinds and sockets of some switch types with pictures of their own.
std::optional<QString> switchPicture(const QString& extra, int nr)
{
    if (!extra.startsWith(QLatin1String("SW0")))
        return std::nullopt;
    // These numbers mean the same for each SW0 type, so they are tried before the tables of single
    // types. With "SW003" and 4 nothing matches here, and the table below gives d1in2423.
    if (auto p
        = pick({{1, "d1in2168"}, {2, "d1in2095"}, {25, "d1in1069"}, {26, "d1in1066"}, {27, "d1in2671"},
                   {28, "d1in2673"}, {34, "d1in2411"}, {35, "d1in2410"}, {36, "d1in2317"}, {37, "d1in2304"}},
            nr))
        return p;
    // From here on one number can stand for different pictures: 4 is d1in2424 for SW004 but
    // d1in2423 for SW003. A matching prefix ends the search even when its table lacks the number.
    if (extra.startsWith(QLatin1String("SW002")))
        return pick({{3, "d1in2424"}, {5, "d1in2423"}}, nr);
    if (extra.startsWith(QLatin1String("SW003")))
        return pick({{3, "d1in2424"}, {4, "d1in2423"}}, nr);
    if (extra.startsWith(QLatin1String("SW004")))
        return pick({{4, "d1in2424"}, {5, "d1in2423"}}, nr);
    if (extra.startsWith(QLatin1String("SW005")))
        return pick({{6, "d1in2686"}, {7, "d1in2688"}}, nr);
    if (extra.startsWith(QLatin1String("SW008")))
        return pick({{9, "d1in2690"}, {0, "d1in2691"}}, nr);
    return std::nullopt;
}

// A value row: its name, the kind's units (the node's own options for a free value) and the
// cached value.
std::function<TCellRecipe(const TCellKindIn&)> valueCell(const QString& units)
{
    // The units are captured by value because the returned function outlives this call. The test
    // is for a null string, not an empty one: QString() selects the node's options, while "" would
    // be passed on as it is.
    return [units](const TCellKindIn& in) {
        return TCellRecipe {kFreeValueCell,
            {CellStep(TCellStepKind::Title), ExtraStep(units.isNull() ? in.extra : units),
                CellStep(TCellStepKind::FirstValueF1)}};
    };
}

TPhotoKind fixedText(int decimals, const QString& unit, TPhotoRouteKind route = TPhotoRouteKind::Number)
{
    TPhotoKind p;
    p.text = TPhotoText::Fixed;
    p.decimals = decimals;
    p.unit = unit;
    p.route = route;
    return p;
}

TPhotoKind routed(TPhotoRouteKind route, bool popup = false)
{
    TPhotoKind p;
    p.route = route;
    p.popup = popup;
    return p;
}

QString celsius()
{
    // The leading space is part of the unit, as in the other photo units here. The escape keeps
    // the degree sign independent of the source file's encoding.
    return QStringLiteral(" \u00B0C");
}

} // namespace

bool RegisterDeviceCellKinds(TzarvoCellKinds& kinds)
{
    bool all = true;
    // The registration stands left of the && so that it runs even after an earlier one failed. The
    // other way round, the first failure would skip all later kinds.
    auto add = [&](TzarvoCellKind k) { all = kinds.add(std::move(k)) && all; };

    {
        TzarvoCellKind start {{QStringLiteral("emptystartup")}, BareCell(kEmptyStartCell), {}, {}};
        start.fillsPage = true;
        add(std::move(start));
    }

    // Switches and blinds, dimmers, send-value buttons.
    {
        TPhotoKind p = routed(TPhotoRouteKind::Switch, true);
        p.strip = TPhotoStripKind::Position;
        p.designOnePicture = switchPicture;
        add({{QStringLiteral("switch")}, TitledCell(kSwitchCell), {}, p});
    }
    {
        TPhotoKind p = routed(TPhotoRouteKind::Dimmer, true);
        p.strip = TPhotoStripKind::ColourTemperature;
        p.dimLevel = true;
        p.designOnePicture = [](const QString&, int nr) {
            return pick({{1, "d1in2168"}, {2, "d1in2095"}}, nr);
        };
        add({{QStringLiteral("dimmer")}, TitledCell(kDimmerCell), {}, p});
    }
    {
        TPhotoKind p = routed(TPhotoRouteKind::None, true);
        p.longPress = true;
        add({{QStringLiteral("sendvalue")}, TitledCell(kSendValueCell), {}, p});
    }
    // Photo-page buttons of scenes and commands: a plain cell in the strip.
    add({{QStringLiteral("scene"), QStringLiteral("sendcommand")}, {}, {},
        routed(TPhotoRouteKind::None, true)});

    // Values.
    {
        TPhotoKind p = routed(TPhotoRouteKind::Number);
        p.text = TPhotoText::Scaled;
        add({{QStringLiteral("freevalue")}, valueCell(QString()), {}, p});
    }
    {
        TPhotoKind p = fixedText(1, celsius());
        p.decimalsOption = true;
        // The pop-up of a temperature is a plain row; the value row belongs to "tempcx" there.
        add({{QStringLiteral("tempc")}, valueCell(QStringLiteral("units=*s;*g;C")), PlainPopupCell, p});
        // This type has no page recipe, only a pop-up one. The lambda is there to wrap the recipe
        // in the optional that a pop-up function returns.
        add({{QStringLiteral("tempcx")}, {},
            [](const TCellKindIn& in) -> std::optional<TCellRecipe> {
                return valueCell(QStringLiteral("units=*s;*g;C"))(in);
            },
            {}});
    }
    // The unit is given twice in each of these rows, in the cell's options and in the photo text,
    // so a change has to be made in both.
    add({{QStringLiteral("inten")}, valueCell(QStringLiteral("units=*s;lux")), {},
        fixedText(0, QStringLiteral(" lux"))});
    add({{QStringLiteral("wind")}, valueCell(QStringLiteral("units=*s;m/s")), {},
        fixedText(1, QStringLiteral(" m/s"))});
    add({{QStringLiteral("press")}, valueCell(QStringLiteral("units=*s;pa")), {},
        fixedText(0, QStringLiteral(" Pa"))});
    add({{QStringLiteral("humid")}, valueCell(QStringLiteral("units=*s;*p;")), {},
        fixedText(1, QStringLiteral(" %"))});

    // Clocks and texts.
    {
        TPhotoKind p = routed(TPhotoRouteKind::Time);
        p.text = TPhotoText::Time;
        add({{QStringLiteral("time")},
            [](const TCellKindIn& in) {
                return TCellRecipe {kClockCell,
                    {CellStep(TCellStepKind::Title), ExtraStep(in.extra),
                        CellStep(TCellStepKind::FirstValueI1)}};
            },
            {}, p});
    }
    {
        TPhotoKind p = routed(TPhotoRouteKind::Text);
        p.text = TPhotoText::Flex;
        add({{QStringLiteral("flextext")}, ExtraCell(kFlexTextCell), {}, p});
    }
    {
        TPhotoKind p;
        p.text = TPhotoText::Label;
        add({{QStringLiteral("text")}, {}, {}, p});
    }
    {
        TzarvoCellKind header {{QStringLiteral("groupheader")},
            [](const TCellKindIn&) {
                return TCellRecipe {kPlainCell, {CellStep(TCellStepKind::HeaderTitle)}};
            },
            PlainPopupCell, {}};
        header.header = true;
        add(std::move(header));
    }
    {
        TPhotoKind p;
        p.picture = TPhotoPicture::Static;
        p.isIcon = false;
        p.noBackground = true;
        add({{QStringLiteral("staticimage")}, {}, {}, p});
    }

    // Set points.
    {
        TPhotoKind p = routed(TPhotoRouteKind::SetPoint, true);
        p.strip = TPhotoStripKind::SetPoint;
        p.text = TPhotoText::Scaled;
        add({{QStringLiteral("freecontrol")},
            [](const TCellKindIn& in) {
                return TCellRecipe {
                    kFreeControlCell, {CellStep(TCellStepKind::TopLabelTitle), ExtraStep(in.extra)}};
            },
            {}, p});
    }
    {
        TPhotoKind p = fixedText(1, celsius(), TPhotoRouteKind::SetPoint);
        p.decimalsOption = true;
        p.popup = true;
        p.strip = TPhotoStripKind::SetPoint;
        add({{QStringLiteral("tempcontrol")},
            [](const TCellKindIn& in) {
                // Two option steps follow each other, the node's own and then a fixed string for
                // degrees, which lets a temperature set point share the free control's cell class.
                return TCellRecipe {kFreeControlCell,
                    {CellStep(TCellStepKind::TopLabelTitle), ExtraStep(in.extra),
                        ExtraStep(
                            QStringLiteral("units=*s;*g;C,factor=1,shift=0,decimals=2,sendEIS=9.001"))}};
            },
            {}, p});
    }

    // Icon rows, coloured light, thermostats.
    {
        TPhotoKind p = routed(TPhotoRouteKind::IconRow, true);
        p.picture = TPhotoPicture::IconRow;
        add({{QStringLiteral("iconrow")}, ExtraCell(kIconRowCell), {}, p});
    }
    {
        TPhotoKind p = routed(TPhotoRouteKind::RGB, true);
        p.rgbColour = true;
        add({{QStringLiteral("rgb")},
            [](const TCellKindIn& in) {
                return TCellRecipe {kRGBCell, {CellStep(TCellStepKind::Title), ExtraStep(in.extra)}};
            },
            {}, p});
    }
    {
        TPhotoKind p = routed(TPhotoRouteKind::RTC, true);
        p.strip = TPhotoStripKind::Thermostat;
        p.picture = TPhotoPicture::Thermostat;
        add({{QStringLiteral("rtc")},
            [](const TCellKindIn& in) {
                // Design type 1 gets the small cell and any other value the large one. The recipe
                // has no title step, unlike the coloured light's.
                return TCellRecipe {in.designType == 1 ? kRTCSmallCell : kRTCCell, {ExtraStep(in.extra)}};
            },
            {}, p});
    }
    return all;
}

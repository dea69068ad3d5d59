/*
 * Describes, for each media component type, which list cell and popup it gets and how its photo
 * icon behaves. Each register function fills in these descriptions and adds them to the shared
 * table, where lambdas decide at layout time from the component's options or status group. A
 * failed addition is remembered in the result but does not keep the remaining types from being
 * added.
 */
#include "media/mediakinds.h"

#include "base/text.h"
#include "model/pagecomponent.h"
#include "pages/cellkinds.h"

namespace {

// The option may stand anywhere in the text, among others.
bool compactPlayer(const QString& options)
{
    return options.contains(QLatin1String("compactplayer=1"));
}

// An energy element with a numeric, non-zero status group is one element; any other shows the
// whole flow, or its chart when asked for one.
TCellRecipe energyCell(const TCellKindIn& in)
{
    if (SafeStrToInt64(in.statusgroup, 0) != 0)
        return {kPWRElementCell, {}};
    if (!in.extra.contains(QLatin1String("showchart=")))
        return {kPWROverviewCell, {}};
    // The highest phase is tested first, so it wins when the text names several; without a phase
    // option the value stays 0.
    int phase = 0;
    if (in.extra.contains(QLatin1String("phase=3")))
        phase = 3;
    else if (in.extra.contains(QLatin1String("phase=2")))
        phase = 2;
    else if (in.extra.contains(QLatin1String("phase=1")))
        phase = 1;
    // The step's last value tells the two chart forms apart: it is true for "showchart=2" and
    // false for any other showchart text.
    return {kWebCell,
        {HeightRatioStep(0.72),
            TCellStep {TCellStepKind::PWRChart, {}, double(phase),
                in.extra.contains(QLatin1String("showchart=2"))}}};
}

TPhotoKind viewOf(TPhotoViewKind view, TPhotoRouteKind route = TPhotoRouteKind::None)
{
    // The view is wrapped in a function because the table asks per component; here the answer is
    // the same for each of them.
    TPhotoKind p;
    p.view = [view](const TzarvoPageComponent&) { return view; };
    p.route = route;
    return p;
}

} // namespace

namespace {

struct TKindAdder {
    TzarvoCellKinds& kinds;
    bool all = true;
    // The addition stands before the && so that it still runs after an earlier failure. Swapping
    // the operands would skip the remaining types once one was refused.
    void operator()(TzarvoCellKind k) { all = kinds.add(std::move(k)) && all; }
};

} // namespace

bool RegisterWebEnergyKinds(TzarvoCellKinds& kinds)
{
    TKindAdder add {kinds};
    {
        TPhotoKind p;
        p.noBackground = true;
        p.whitePanel = true;
        add({{QStringLiteral("url")},
            [](const TCellKindIn& in) {
                // The value is the height in thousandths of the width: "750" gives a ratio of
                // 0.75, and a value that is no number gives 0.6.
                return TCellRecipe {kWebCell, {HeightRatioStep(SafeStrToInt(in.value, 600) / 1000.0)}};
            },
            {}, p});
    }
    add({{QStringLiteral("weatherinfo")}, BareCell(kWeatherCell), PlainPopupCell,
        viewOf(TPhotoViewKind::Weather, TPhotoRouteKind::Weather)});
    {
        TPhotoKind p;
        p.popup = true;
        p.noSwitch = true;
        p.route = TPhotoRouteKind::Charger;
        add({{QStringLiteral("ocppcharger")}, TitledCell(kChargerCell), {}, p});
    }
    {
        TPhotoKind p;
        p.popup = true;
        p.noSwitch = true;
        p.route = TPhotoRouteKind::PWR;
        p.view = [](const TzarvoPageComponent& n) {
            // The same test as in energyCell: a zero or non-numeric status group means the whole
            // flow, which the icon draws itself. A single element has no embedded view. The two
            // tests must stay alike, or list and photo would show different things.
            return SafeStrToInt64(n.statusGroup(), 0) == 0 ? TPhotoViewKind::PWROverview
                                                           : TPhotoViewKind::None;
        };
        add({{QStringLiteral("pwrelement")}, energyCell,
            [](const TCellKindIn&) -> std::optional<TCellRecipe> {
                // The popup is the element cell whatever the status group or chart option says,
                // unlike the list cell.
                return TCellRecipe {kPWRElementCell, {}};
            },
            p});
    }
    return add.all;
}

bool RegisterChartKinds(TzarvoCellKinds& kinds)
{
    TPhotoKind p = viewOf(TPhotoViewKind::Chart);
    p.whitePanel = true;
    return kinds.add({{QStringLiteral("graph")}, ExtraCell(kGraphCell), {}, p});
}

bool RegisterPlayerKinds(TzarvoCellKinds& kinds)
{
    TKindAdder add {kinds};
    {
        TPhotoKind p;
        p.popup = true;
        p.strip = TPhotoStripKind::Player;
        p.player = true;
        p.view = [](const TzarvoPageComponent& n) {
            // The popup maker below tests the same option, so a component has either the player in
            // its icon or a popup player, not both.
            return compactPlayer(n.options()) ? TPhotoViewKind::SonosCompact : TPhotoViewKind::None;
        };
        add({{QStringLiteral("sonos")}, ExtraCell(kSonosCell),
            [](const TCellKindIn& in) -> std::optional<TCellRecipe> {
                // The compact player on the photo is the whole player.
                if (compactPlayer(in.extra))
                    return std::nullopt;
                return TCellRecipe {kSonosCell, {ExtraStep(in.extra)}};
            },
            p});
    }
    {
        TPhotoKind p;
        p.route = TPhotoRouteKind::Text;
        p.picture = TPhotoPicture::AlbumCover;
        p.isIcon = false;
        p.noBackground = true;
        add({{QStringLiteral("albumcover")}, BareCell(kImageCell), PlainPopupCell, p});
    }
    return add.all;
}

bool RegisterCameraKinds(TzarvoCellKinds& kinds)
{
    return kinds.add({{QStringLiteral("camera")},
        [](const TCellKindIn& in) {
            return TCellRecipe {kCameraCell, {ExtraStep(in.extra), CellStep(TCellStepKind::Connect)}};
        },
        {}, viewOf(TPhotoViewKind::Camera)});
}

bool RegisterMediaCellKinds(TzarvoCellKinds& kinds)
{
    // Each result goes into its own variable first. Chaining the calls with && would leave the
    // later modules unregistered after one failure.
    const bool camera = RegisterCameraKinds(kinds);
    const bool web = RegisterWebEnergyKinds(kinds);
    const bool chart = RegisterChartKinds(kinds);
    const bool player = RegisterPlayerKinds(kinds);
    return camera && web && chart && player;
}

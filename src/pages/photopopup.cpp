#include "pages/photopopup.h"

#include "base/text.h"
#include "model/pagecomponent.h"
#include "pages/basecell.h"
#include "pages/design.h"

std::optional<TCellRecipe> PopupCellRecipeFor(
    const QString& t, int designType, const QString& extra, const QString& value)
{
    TCellRecipe r;
    auto& s = r.steps;
    auto step = [&](TCellStepKind k) { s.push_back(TCellStep {k, {}, 0, false}); };
    auto extraStep = [&](const QString& text) {
        s.push_back(TCellStep {TCellStepKind::Extra, text, 0, false});
    };
    auto valueCell = [&](const QString& preset) {
        r.cls = TCellClass::FreeValue;
        step(TCellStepKind::Title);
        extraStep(preset);
        step(TCellStepKind::FirstValueF1);
    };
    auto is = [&](const char* name) { return t == QLatin1String(name); };
    if (is("page") || is("subpage")) {
        r.cls = TCellClass::PageCell;
        step(TCellStepKind::IndiColor);
        step(TCellStepKind::Title);
    } else if (is("switch") || is("dimmer") || is("sendvalue")) {
        r.cls = is("switch") ? TCellClass::Switch : is("dimmer") ? TCellClass::Dimmer : TCellClass::SendValue;
        step(TCellStepKind::Title);
    } else if (is("url")) {
        r.cls = TCellClass::Web;
        s.push_back(TCellStep {TCellStepKind::HeightRatio, {}, SafeStrToInt(value, 600) / 1000.0, false});
    } else if (is("freevalue")) {
        valueCell(extra);
    } else if (is("tempcx")) {
        valueCell(QStringLiteral("units=*s;*g;C"));
    } else if (is("inten")) {
        valueCell(QStringLiteral("units=*s;lux"));
    } else if (is("wind")) {
        valueCell(QStringLiteral("units=*s;m/s"));
    } else if (is("press")) {
        valueCell(QStringLiteral("units=*s;pa"));
    } else if (is("humid")) {
        valueCell(QStringLiteral("units=*s;*p;"));
    } else if (is("time")) {
        r.cls = TCellClass::Clock;
        step(TCellStepKind::Title);
        extraStep(extra);
        step(TCellStepKind::FirstValueI1);
    } else if (is("freecontrol") || is("tempcontrol")) {
        r.cls = TCellClass::FreeControl;
        step(TCellStepKind::TopLabelTitle);
        extraStep(extra);
        if (is("tempcontrol"))
            extraStep(QStringLiteral("units=*s;*g;C,factor=1,shift=0,decimals=2,sendEIS=9.001"));
    } else if (is("camera")) {
        r.cls = TCellClass::Camera;
        extraStep(extra);
        step(TCellStepKind::Connect);
    } else if (is("iconrow") || is("flextext") || is("graph")) {
        r.cls = is("iconrow") ? TCellClass::IconRow
            : is("flextext")  ? TCellClass::FlexText
                              : TCellClass::Graph;
        extraStep(extra);
    } else if (is("rgb")) {
        r.cls = TCellClass::RGB;
        step(TCellStepKind::Title);
        extraStep(extra);
    } else if (is("pwrelement")) {
        r.cls = TCellClass::PWRElement;
    } else if (is("ocppcharger")) {
        r.cls = TCellClass::OCPPCharger;
        step(TCellStepKind::Title);
    } else if (is("rtc")) {
        r.cls = designType == 1 ? TCellClass::RTCSmall : TCellClass::RTC;
        extraStep(extra);
    } else if (is("sonos")) {
        if (extra.contains(QLatin1String("compactplayer=1")))
            return std::nullopt;
        r.cls = TCellClass::Sonos;
        extraStep(extra);
    } else if (is("emptystartup")) {
        r.cls = TCellClass::EmptyStart;
    } else {
        r.cls = TCellClass::Plain;
    }
    return r;
}

std::unique_ptr<TzarvoBaseCell> CreatePopupCellFor(
    const TzarvoPageKit& kit, QObject* owner, TzarvoPageComponent* pc, TAlphaColor fgColor, int pageIconColor)
{
    if (!pc)
        return nullptr;
    const std::optional<TCellRecipe> r
        = PopupCellRecipeFor(pc->componentType(), getDesignType(), pc->options(), pc->nodeValue());
    if (!r)
        return nullptr;
    // The clock cell of a pop-up never follows a shadowed cell.
    std::unique_ptr<TzarvoBaseCell> cell = BuildCell(kit, owner, pc, *r, false, pageIconColor);
    cell->setFGColor(fgColor);
    cell->setExtra(pc->options());
    return cell;
}

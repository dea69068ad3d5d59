#include "pages/cellfactory.h"

#include "base/text.h"
#include "model/pagecomponent.h"
#include "pages/basecell.h"
#include "pages/design.h"
#include "pages/pagecell.h"
#include "pages/pagekit.h"

#include <QHash>
#include <QLocale>

namespace {

// The user's decimal mark, no digit grouping, up to 15 significant digits.
QString LocaleFloatText(double v)
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'g', 15);
}

TCellStep step(TCellStepKind k)
{
    return TCellStep {k, {}, 0, false};
}

TCellStep extraStep(const QString& text)
{
    return TCellStep {TCellStepKind::Extra, text, 0, false};
}

} // namespace

QString CellClassName(TCellClass c)
{
    switch (c) {
    case TCellClass::Plain:
        return QStringLiteral("TzarvoBaseCell");
    case TCellClass::PageCell:
        return QStringLiteral("TzarvoPageCell");
    case TCellClass::Switch:
        return QStringLiteral("TzarvoSwitchCell");
    case TCellClass::Dimmer:
        return QStringLiteral("TzarvoDimmerCell");
    case TCellClass::SendValue:
        return QStringLiteral("TzarvoSendValueCell");
    case TCellClass::Web:
        return QStringLiteral("TzarvoWebCell");
    case TCellClass::FreeValue:
        return QStringLiteral("TzarvoFreeValueCell");
    case TCellClass::Clock:
        return QStringLiteral("TzarvoClockCell");
    case TCellClass::FreeControl:
        return QStringLiteral("TzarvoFreeControlCell");
    case TCellClass::Camera:
        return QStringLiteral("TzarvoCameraCell");
    case TCellClass::IconRow:
        return QStringLiteral("TzarvoIconRowCell");
    case TCellClass::FlexText:
        return QStringLiteral("TzarvoFlexTextCell");
    case TCellClass::RGB:
        return QStringLiteral("TzarvoRGBCell");
    case TCellClass::Graph:
        return QStringLiteral("TzarvoGraphCell");
    case TCellClass::Sonos:
        return QStringLiteral("TzarvoSonosCell");
    case TCellClass::RTCSmall:
        return QStringLiteral("TzarvoRTCSmallCell");
    case TCellClass::RTC:
        return QStringLiteral("TzarvoRTCCell");
    case TCellClass::Image:
        return QStringLiteral("TzarvoImageCell");
    case TCellClass::Weather:
        return QStringLiteral("TzarvoWeatherCell");
    case TCellClass::OCPPCharger:
        return QStringLiteral("TzarvoOCPPChargerCell");
    case TCellClass::PWRElement:
        return QStringLiteral("TzarvoPWRElementCell");
    case TCellClass::PWROverview:
        return QStringLiteral("TzarvoPWROverviewCell");
    case TCellClass::EmptyStart:
        return QStringLiteral("TzarvoEmptyStartCell");
    }
    return {};
}

TCellRecipe CellRecipeFor(
    const QString& t, int designType, const QString& statusgroup, const QString& extra, const QString& value)
{
    TCellRecipe r;
    auto& s = r.steps;
    auto valueCell = [&](const QString& preset) {
        r.cls = TCellClass::FreeValue;
        s.push_back(step(TCellStepKind::Title));
        s.push_back(extraStep(preset));
        s.push_back(step(TCellStepKind::FirstValueF1));
    };
    if (t == QLatin1String("page") || t == QLatin1String("subpage")) {
        r.cls = TCellClass::PageCell;
        s.push_back(step(TCellStepKind::IndiColor));
        s.push_back(step(TCellStepKind::Title));
    } else if (t == QLatin1String("switch")) {
        r.cls = TCellClass::Switch;
        s.push_back(step(TCellStepKind::Title));
    } else if (t == QLatin1String("dimmer")) {
        r.cls = TCellClass::Dimmer;
        s.push_back(step(TCellStepKind::Title));
    } else if (t == QLatin1String("sendvalue")) {
        r.cls = TCellClass::SendValue;
        s.push_back(step(TCellStepKind::Title));
    } else if (t == QLatin1String("url")) {
        r.cls = TCellClass::Web;
        s.push_back(TCellStep {TCellStepKind::HeightRatio, {}, SafeStrToInt(value, 600) / 1000.0, false});
    } else if (t == QLatin1String("freevalue")) {
        valueCell(extra);
    } else if (t == QLatin1String("tempc")) {
        valueCell(QStringLiteral("units=*s;*g;C"));
    } else if (t == QLatin1String("inten")) {
        valueCell(QStringLiteral("units=*s;lux"));
    } else if (t == QLatin1String("wind")) {
        valueCell(QStringLiteral("units=*s;m/s"));
    } else if (t == QLatin1String("press")) {
        valueCell(QStringLiteral("units=*s;pa"));
    } else if (t == QLatin1String("humid")) {
        valueCell(QStringLiteral("units=*s;*p;"));
    } else if (t == QLatin1String("time")) {
        r.cls = TCellClass::Clock;
        s.push_back(step(TCellStepKind::Title));
        s.push_back(extraStep(extra));
        s.push_back(step(TCellStepKind::FirstValueI1));
    } else if (t == QLatin1String("freecontrol") || t == QLatin1String("tempcontrol")) {
        r.cls = TCellClass::FreeControl;
        s.push_back(step(TCellStepKind::TopLabelTitle));
        s.push_back(extraStep(extra));
        if (t == QLatin1String("tempcontrol"))
            s.push_back(extraStep(QStringLiteral("units=*s;*g;C,factor=1,shift=0,decimals=2,sendEIS=9.001")));
    } else if (t == QLatin1String("camera")) {
        r.cls = TCellClass::Camera;
        s.push_back(extraStep(extra));
        s.push_back(step(TCellStepKind::Connect));
    } else if (t == QLatin1String("iconrow")) {
        r.cls = TCellClass::IconRow;
        s.push_back(extraStep(extra));
    } else if (t == QLatin1String("flextext")) {
        r.cls = TCellClass::FlexText;
        s.push_back(extraStep(extra));
    } else if (t == QLatin1String("rgb")) {
        r.cls = TCellClass::RGB;
        s.push_back(step(TCellStepKind::Title));
        s.push_back(extraStep(extra));
    } else if (t == QLatin1String("graph")) {
        r.cls = TCellClass::Graph;
        s.push_back(extraStep(extra));
    } else if (t == QLatin1String("sonos")) {
        r.cls = TCellClass::Sonos;
        s.push_back(extraStep(extra));
    } else if (t == QLatin1String("rtc")) {
        r.cls = designType == 1 ? TCellClass::RTCSmall : TCellClass::RTC;
        s.push_back(extraStep(extra));
    } else if (t == QLatin1String("albumcover")) {
        r.cls = TCellClass::Image;
    } else if (t == QLatin1String("weatherinfo")) {
        r.cls = TCellClass::Weather;
    } else if (t == QLatin1String("ocppcharger")) {
        r.cls = TCellClass::OCPPCharger;
        s.push_back(step(TCellStepKind::Title));
    } else if (t == QLatin1String("pwrelement")) {
        if (SafeStrToInt64(statusgroup, 0) != 0) {
            r.cls = TCellClass::PWRElement;
        } else if (extra.contains(QLatin1String("showchart="))) {
            r.cls = TCellClass::Web;
            s.push_back(TCellStep {TCellStepKind::HeightRatio, {}, 0.72, false});
            int phase = 0;
            if (extra.contains(QLatin1String("phase=3")))
                phase = 3;
            else if (extra.contains(QLatin1String("phase=2")))
                phase = 2;
            else if (extra.contains(QLatin1String("phase=1")))
                phase = 1;
            s.push_back(TCellStep {
                TCellStepKind::PWRChart, {}, double(phase), extra.contains(QLatin1String("showchart=2"))});
        } else {
            r.cls = TCellClass::PWROverview;
        }
    } else if (t == QLatin1String("emptystartup")) {
        r.cls = TCellClass::EmptyStart;
    } else if (t == QLatin1String("groupheader")) {
        r.cls = TCellClass::Plain;
        s.push_back(step(TCellStepKind::HeaderTitle));
    } else {
        r.cls = TCellClass::Plain;
    }
    s.push_back(extraStep(extra));
    return r;
}

std::unique_ptr<TzarvoBaseCell> CreateCellFor(
    const TzarvoPageKit& kit, QObject* owner, TzarvoPageComponent* pc, bool prevHasShadow, int pageIconColor)
{
    const TCellRecipe r = CellRecipeFor(pc ? pc->componentType() : QString(), getDesignType(),
        pc ? pc->statusGroup() : QString(), pc ? pc->options() : QString(), pc ? pc->nodeValue() : QString());
    return BuildCell(kit, owner, pc, r, prevHasShadow, pageIconColor);
}

std::unique_ptr<TzarvoBaseCell> BuildCell(const TzarvoPageKit& kit, QObject* owner, TzarvoPageComponent* pc,
    const TCellRecipe& r, bool prevHasShadow, int pageIconColor)
{
    std::unique_ptr<TzarvoBaseCell> cell;
    bool stand_in = false;
    if (r.cls == TCellClass::PageCell) {
        cell = std::make_unique<TzarvoPageCell>(kit, owner, pc);
    } else if (r.cls != TCellClass::Plain) {
        if (const TCellMaker* make = kit.parts.cellMaker(r.cls))
            cell = (*make)(kit, owner, pc, prevHasShadow);
        stand_in = cell == nullptr;
    }
    if (!cell)
        cell = std::make_unique<TzarvoBaseCell>(kit, owner, pc);
    cell->setProperty("cellClass", CellClassName(r.cls));
    cell->factoryEntry.cls = r.cls;
    // A class not built yet stands in as a plain row showing the component's name; the steps
    // still run, and those of the missing class find no hook and do nothing.
    if (stand_in && pc)
        cell->leftLabel->setText(pc->name());
    const TCellExtras& x = cell->factoryEntry;
    for (const TCellStep& s : r.steps) {
        switch (s.kind) {
        case TCellStepKind::Title:
            if (pc)
                cell->leftLabel->setText(pc->name());
            break;
        case TCellStepKind::TopLabelTitle:
            if (x.setTopLabel && pc)
                x.setTopLabel(pc->name());
            break;
        case TCellStepKind::HeaderTitle:
            if (pc)
                cell->leftLabel->setText(QLocale().toUpper(pc->name()));
            cell->prevHasShadow = prevHasShadow;
            cell->isHeader = true;
            break;
        case TCellStepKind::IndiColor:
            if (auto* p = qobject_cast<TzarvoPageCell*>(cell.get()))
                p->setIndiColor(pageIconColor);
            break;
        case TCellStepKind::Extra:
            cell->setExtra(s.text);
            break;
        case TCellStepKind::FirstValueF1:
            if (pc)
                cell->setValue(pc->statusGroup(), QString(), LocaleFloatText(pc->currentFValue()), 0);
            break;
        case TCellStepKind::FirstValueI1:
            if (pc)
                cell->setValue(pc->statusGroup(), QString(), QString::number(pc->currentIValue()), 0);
            break;
        case TCellStepKind::HeightRatio:
            if (x.setHeightRatio)
                x.setHeightRatio(s.number);
            break;
        case TCellStepKind::PWRChart:
            if (x.setAsPWRChart)
                x.setAsPWRChart(s.flag, int(s.number));
            break;
        case TCellStepKind::Connect:
            if (x.Connect)
                x.Connect();
            break;
        }
    }
    return cell;
}

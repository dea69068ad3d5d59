/*
 * Turns a page node into a finished cell in two stages: a recipe, plain data naming a class and an
 * ordered list of steps, and a build that constructs the class and runs those steps on it.
 * CreateCellFor reads the node's texts, gets the recipe from the kind registry and passes it to
 * BuildCell, which also takes a recipe made elsewhere. Optional abilities of a cell are reached
 * through the hooks in its factoryEntry, so construction has to come before the first step.
 */
#include "pages/cellfactory.h"

#include "base/text.h"
#include "model/pagecomponent.h"
#include "pages/basecell.h"
#include "pages/cellkinds.h"
#include "pages/design.h"
#include "pages/pagecell.h"
#include "pages/pagekit.h"

#include <QHash>
#include <QLocale>

namespace {

// The user's decimal mark, no digit grouping, up to 15 significant digits.
QString LocaleFloatText(double v)
{
    // The option is set on a local object, so the default locale keeps its grouping elsewhere.
    // Fifteen digits drop binary noise: 0.1 + 0.2 gives 0.3 with the locale's mark, while 1e20
    // turns to exponent form.
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'g', 15);
}

} // namespace

QString CellClassName(TCellClass c)
{
    return c.isPlain() ? QStringLiteral("TzarvoBaseCell")
                       : QString::fromLatin1(c.key().data(), qsizetype(c.key().size()));
}

TCellStep CellStep(TCellStepKind k)
{
    return TCellStep {k, {}, 0, false};
}

TCellStep ExtraStep(const QString& text)
{
    return TCellStep {TCellStepKind::Extra, text, 0, false};
}

TCellStep HeightRatioStep(double xy)
{
    return TCellStep {TCellStepKind::HeightRatio, {}, xy, false};
}

TCellRecipe CellRecipeFor(const TzarvoCellKinds& kinds, const TCellKindIn& in)
{
    TCellRecipe r;
    const TzarvoCellKind* k = kinds.find(in.type);
    if (k && k->recipe)
        r = k->recipe(in);
    // Set after the recipe has run, because the assignment above replaces the whole record; the
    // kind's flag wins over a header value set by the recipe.
    r.header = k && k->header;
    r.steps.push_back(ExtraStep(in.extra));
    return r;
}

std::unique_ptr<TzarvoBaseCell> CreateCellFor(
    const TzarvoPageKit& kit, QObject* owner, TzarvoPageComponent* pc, bool prevHasShadow, int pageIconColor)
{
    const QString type = pc ? pc->componentType() : QString();
    const QString group = pc ? pc->statusGroup() : QString();
    const QString extra = pc ? pc->options() : QString();
    const QString value = pc ? pc->nodeValue() : QString();
    // The input struct holds references, so the texts are locals that outlive this call; without a
    // node they are all empty.
    const TCellRecipe r = CellRecipeFor(kit.parts.kinds, {type, kit.theme.designType(), group, extra, value});
    return BuildCell(kit, owner, pc, r, prevHasShadow, pageIconColor);
}

std::unique_ptr<TzarvoBaseCell> BuildCell(const TzarvoPageKit& kit, QObject* owner, TzarvoPageComponent* pc,
    const TCellRecipe& r, bool prevHasShadow, int pageIconColor)
{
    std::unique_ptr<TzarvoBaseCell> cell;
    bool stand_in = false;
    if (r.cls == kPageCell) {
        cell = std::make_unique<TzarvoPageCell>(kit, owner, pc);
    } else if (!r.cls.isPlain()) {
        if (const TCellMaker* make = kit.parts.cellMaker(r.cls))
            cell = (*make)(kit, owner, pc, prevHasShadow);
        stand_in = cell == nullptr;
    }
    if (!cell)
        cell = std::make_unique<TzarvoBaseCell>(kit, owner, pc, r.header);
    // Kept as the class itself: a named property per cell made page building measurably dearer.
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
        // Goes by the cell's real type instead of a hook, so a cell of another class skips the
        // step.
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
            cell->factoryEntry.connects = true;
            if (x.Connect)
                x.Connect();
            break;
        }
    }
    return cell;
}

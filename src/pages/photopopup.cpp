/*
 * Makes the cell a photo icon acts through: PopupCellRecipeFor picks a recipe by component type,
 * and CreatePopupCellFor builds it, then sets colour and options.
 */
#include "pages/photopopup.h"

#include "model/pagecomponent.h"
#include "pages/basecell.h"
#include "pages/cellkinds.h"
#include "pages/design.h"

std::optional<TCellRecipe> PopupCellRecipeFor(const TzarvoCellKinds& kinds, const TCellKindIn& in)
{
    const TzarvoCellKind* k = kinds.find(in.type);
    // An unknown type gets an empty recipe rather than nothing, so a cell is still built for it.
    if (!k)
        return TCellRecipe {};
    // The pop-up recipe goes before the list recipe. Either may return nothing, which means no
    // cell.
    std::optional<TCellRecipe> r = k->popupRecipe ? k->popupRecipe(in)
        : k->recipe                               ? k->recipe(in)
                                                  : TCellRecipe {};
    if (r)
        r->header = k->header;
    return r;
}

std::unique_ptr<TzarvoBaseCell> CreatePopupCellFor(
    const TzarvoPageKit& kit, QObject* owner, TzarvoPageComponent* pc, TAlphaColor fgColor, int pageIconColor)
{
    if (!pc)
        return nullptr;
    const QString type = pc->componentType();
    const QString group = pc->statusGroup();
    const QString extra = pc->options();
    const QString value = pc->nodeValue();
    const std::optional<TCellRecipe> r
        = PopupCellRecipeFor(kit.parts.kinds, {type, kit.theme.designType(), group, extra, value});
    if (!r)
        return nullptr;
    // The clock cell of a pop-up never follows a shadowed cell.
    std::unique_ptr<TzarvoBaseCell> cell = BuildCell(kit, owner, pc, *r, false, pageIconColor);
    cell->setFGColor(fgColor);
    cell->setExtra(pc->options());
    return cell;
}

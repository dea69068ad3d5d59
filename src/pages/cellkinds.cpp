/*
 * Keeps the registered kinds in a list and finds them by component type through a hash of pointers
 * into that list; the helpers at the end make the small recipe functions a kind can carry.
 */
#include "pages/cellkinds.h"

bool TzarvoCellKinds::add(TzarvoCellKind kind)
{
    if (kind.types.isEmpty())
        return false;
    // All types are checked before anything is stored, so a refused kind leaves no trace; the
    // count catches a type listed twice in one kind.
    for (const QString& t : std::as_const(kind.types))
        if (byType_.contains(t) || kind.types.count(t) > 1)
            return false;
    // A deque leaves its elements in place when it grows at the end, so the pointers in byType_
    // stay valid.
    const TzarvoCellKind& kept = kinds_.emplace_back(std::move(kind));
    for (const QString& t : kept.types)
        byType_.insert(t, &kept);
    return true;
}

const TzarvoCellKind* TzarvoCellKinds::find(const QString& type) const
{
    return byType_.value(type, nullptr);
}

const TPhotoKind& TzarvoCellKinds::photo(const QString& type) const
{
    const TzarvoCellKind* k = find(type);
    return k ? k->photo : none_;
}

QString TzarvoCellKinds::pageFillingType() const
{
    for (const TzarvoCellKind& k : kinds_)
        if (k.fillsPage)
            return k.types.first();
    return QString();
}

std::function<TCellRecipe(const TCellKindIn&)> TitledCell(TCellClass cls)
{
    // The class is captured by value, as the function outlives this call.
    return [cls](const TCellKindIn&) { return TCellRecipe {cls, {CellStep(TCellStepKind::Title)}}; };
}

std::function<TCellRecipe(const TCellKindIn&)> ExtraCell(TCellClass cls)
{
    return [cls](const TCellKindIn& in) { return TCellRecipe {cls, {ExtraStep(in.extra)}}; };
}

std::function<TCellRecipe(const TCellKindIn&)> BareCell(TCellClass cls)
{
    return [cls](const TCellKindIn&) { return TCellRecipe {cls, {}}; };
}

std::optional<TCellRecipe> PlainPopupCell(const TCellKindIn&)
{
    return TCellRecipe {};
}

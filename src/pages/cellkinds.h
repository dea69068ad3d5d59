#pragma once
// The cell kinds the pages are built with: each kind names the component types it takes, how a
// list page and a photo page's pop-up make its cell, and how its photo icon behaves. The cell and
// media layers register their kinds; the app hands the registry to the pages in the page parts
// (pagekit.h). A type no kind claims gets a plain cell.
#include "pages/cellfactory.h"
#include "pages/photokind.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <QLatin1String>

#include <deque>
#include <functional>
#include <optional>

// The page framework's own kind, the navigation row: a "page" node opens itself, a "subpage"
// node the page it names by number.
inline constexpr QLatin1String kPageType("page");
inline constexpr QLatin1String kSubpageType("subpage");

struct TzarvoCellKind {
    // The component types, compared exactly.
    QStringList types;
    // The list page's class and steps, without the option text every cell gets last; unset: a
    // plain cell.
    std::function<TCellRecipe(const TCellKindIn& in)> recipe;
    // The cell of a photo page's pop-up; nothing: the node gets no cell. Unset: as on the list page.
    std::function<std::optional<TCellRecipe>(const TCellKindIn& in)> popupRecipe;
    TPhotoKind photo;
    // Its plain cell is a group header from the start, in the list and in a pop-up.
    bool header = false;
    // A page node of the kind shows itself as its one cell: the page there is before any
    // configuration.
    bool fillsPage = false;
};

class TzarvoCellKinds {
public:
    TzarvoCellKinds() = default;
    TzarvoCellKinds(const TzarvoCellKinds&) = delete;
    TzarvoCellKinds& operator=(const TzarvoCellKinds&) = delete;

    // False, and nothing of the kind is kept, when it claims no type or a type another kind holds.
    bool add(TzarvoCellKind kind);
    const TzarvoCellKind* find(const QString& type) const;
    // The photo behaviour of a type; an unclaimed type's icon is a plain picture.
    const TPhotoKind& photo(const QString& type) const;
    // The type of a page that fills itself (the first kind that does); empty when none does.
    QString pageFillingType() const;
    // Every kind, in the order they were added.
    const std::deque<TzarvoCellKind>& kinds() const { return kinds_; }

private:
    std::deque<TzarvoCellKind> kinds_;
    QHash<QString, const TzarvoCellKind*> byType_;
    TPhotoKind none_;
};

// Recipes the kinds share. The titled class: the left label shows the node's name.
std::function<TCellRecipe(const TCellKindIn&)> TitledCell(TCellClass cls);
// The class, then the node's option text.
std::function<TCellRecipe(const TCellKindIn&)> ExtraCell(TCellClass cls);
// The class alone.
std::function<TCellRecipe(const TCellKindIn&)> BareCell(TCellClass cls);
// A pop-up cell that is a plain cell.
std::optional<TCellRecipe> PlainPopupCell(const TCellKindIn& in);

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

#include <deque>
#include <functional>
#include <optional>

struct TzarvoCellKind {
    // The component types, compared exactly.
    QStringList types;
    // The list page's class and steps, without the option text every cell gets last; unset: a
    // plain cell.
    std::function<TCellRecipe(const TCellKindIn& in)> recipe;
    // The cell of a photo page's pop-up; nothing: the node gets no cell. Unset: as on the list page.
    std::function<std::optional<TCellRecipe>(const TCellKindIn& in)> popupRecipe;
    TPhotoKind photo;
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

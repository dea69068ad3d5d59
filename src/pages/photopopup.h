#pragma once
// The cells a photo page makes for its icons: which cell class a component type gets there (its
// kind's pop-up recipe, most often the list page's) and the operations of some cells that the
// page calls directly.
#include "base/types.h"
#include "pages/cellfactory.h"

#include <optional>

class QObject;
class TzarvoBaseCell;
class TzarvoPageComponent;
class TzarvoCellKinds;
struct TzarvoPageKit;

// The recipe of a node's pop-up cell, without the colour and option text that every pop-up cell
// gets last; nothing when the node gets no cell (a compact player).
std::optional<TCellRecipe> PopupCellRecipeFor(const TzarvoCellKinds& kinds, const TCellKindIn& in);

// Builds the pop-up cell of a node (owner: the page); then the page's foreground colour and the
// node's option text. None when the node gets no cell.
std::unique_ptr<TzarvoBaseCell> CreatePopupCellFor(const TzarvoPageKit& kit, QObject* owner,
    TzarvoPageComponent* pc, TAlphaColor fgColor, int pageIconColor);

// A set-point cell redraws its value text (design one, after it was shown in the strip).
class IzarvoValueTextCell {
public:
    virtual ~IzarvoValueTextCell() = default;
    virtual void UpdateValueText() = 0;
};

// A cell with an action of its own for a long press (the send-value cell: scene learning).
class IzarvoLongClickCell {
public:
    virtual ~IzarvoLongClickCell() = default;
    virtual void longClickAction() = 0;
};

#pragma once
// What the scenario editor and presence simulation share beyond the item list: the look of the
// lists and the fold-out add panel, and hosting and freeing an item list.
#include "base/types.h"

#include <QPointer>
#include <QString>

class QFrame;
class QPushButton;
class QWidget;
class TzarvoSceneController;
struct TzarvoCellKit;

// The item lists hold white rows: they sit on a dark card in every design.
QString SceneListStyleSheet();

// The fold-out panel at the right edge: a "+" button that toggles it and the panel for the add
// list (hidden while folded).
struct TAddPanel {
    QFrame* panel = nullptr;
    QPushButton* label = nullptr;
    QWidget* items = nullptr;
};
TAddPanel MakeAddPanel(QWidget* page);
inline constexpr int kAddPanelFolded = 33;
inline constexpr int kAddPanelOpen = 340;
// Places the panel beside its list area (in the page's coordinates), folded or open.
void PlaceAddPanel(const TAddPanel& p, QWidget* listArea, int rightMargin);

// A list over items in host (whose layout takes it).
TzarvoSceneController* HostSceneList(
    const TzarvoCellKit& kit, QWidget* host, SceneItemList* items, bool partList);
// Takes the rows off at once and frees the list later: the caller frees the items next.
void FreeSceneList(QPointer<TzarvoSceneController>& list);

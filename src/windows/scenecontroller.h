#pragma once
// The editable list of scene items: in editor mode each item gets a row that edits its value
// (the device cells made without a page component, or a text, choice or pick row); in part-list
// mode each row is a choice handed to the owner, and a command group opens as a nested list
// with a Back row. Used by the scenario editor, the schedule editor and presence simulation.
//
// The owner keeps the item lists; the list owns only its rows. Rows are freed with deleteLater:
// a row's tap may run an owner's handler that rebuilds the list, and the row must outlive its
// own handler. Owners that change the list from such a handler ask for RebuildLater.
#include "base/types.h"
#include "cells/sceneitemlist.h"
#include "pages/pagecell.h"
#include "pages/pagekit.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <memory>
#include <vector>

class SceneListItem;
class TJalzPopupForm;
class TzarvoBaseCell;

class TzarvoSceneController : public QScrollArea, public IzarvoSceneItemList, public IzarvoPageCellList {
    Q_OBJECT
public:
    // kit: what the rows are handed; list: the top-level items, owned by the caller, alive as long
    // as the list.
    TzarvoSceneController(const TzarvoCellKit& kit, QWidget* AOwner, SceneItemList* list, bool isPartList);
    ~TzarvoSceneController() override;

    // Frees the rows (later) and builds them again from currentitems.
    void Rebuild();
    // The same from the event loop: for owners called from a row's own handler.
    void RebuildLater(int ms = 0);
    // The owner is about to free the lists: the rows go and the list shows nothing more.
    void detachLists();
    void doLayout(QObject* Sender);
    void setToMainItem();
    void goBackList();
    // A command group's row was tapped: its commands are shown, with a Back row.
    // Command-group rows are navigation cells of the page framework; their taps come here.
    void SelectedPageCell(QObject* sender) override;

    SceneListItem* deleteItem() const { return deleteItem_; }
    // Clears the red row; nil also ends delete mode.
    void setDeleteItem(SceneListItem* item);

    // The row of one item (without owner); none when the item gets no row.
    std::unique_ptr<TzarvoBaseCell> CreateCell(SceneListItem* sli);
    // A blinds row was tapped: the blinds pop-up edits its item.
    void SceneItemSelected(SceneListItem* item);
    void SceneUpdateJalzItem(SceneListItem* item) override;
    void cellMouseEnter(TzarvoBaseCell* row);
    // The tap veto of every row: in delete mode a tap deletes the marked item instead.
    bool deleteCheck();

    SceneItemList* const items;
    SceneItemList* currentitems;
    std::vector<SceneItemList*> previousLists;
    bool addBack = false;
    const bool partlist;
    QList<QPointer<TzarvoBaseCell>> cells;
    TAlphaColor fgColor = 0xFFFFFFFF;
    bool preview = false;
    bool allowdelete = false;
    bool candelete = false;
    QPointer<TzarvoBaseCell> prevDelCell;
    SSIProc onDeleteItem;
    // Delete mode ended from within the list (the owner's button follows).
    TNProc onDeleteModeEnded;

    // The Back row's item (owned here, one for the list's life).
    SceneListItem* backItem() const { return backItem_.get(); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // What the rows read, write and ask through.
    const TzarvoCellKit& kit_;
    // The blinds pop-up this list opened: a list freed later must not reach its kit any more.
    QPointer<TJalzPopupForm> blindsPopup_;
    void freeRows();
    // Unmarks the red row; delete mode stays as it is.
    void clearMark();
    void placeRows();
    std::unique_ptr<TzarvoBaseCell> editorRow(SceneListItem* sli);
    std::unique_ptr<TzarvoBaseCell> partListRow(SceneListItem* sli);

    QWidget* content_ = nullptr;
    SceneListItem* deleteItem_ = nullptr;
    std::unique_ptr<SceneListItem> backItem_;
    bool rebuildQueued_ = false;
    bool detached_ = false;
};

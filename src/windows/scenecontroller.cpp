/*
 * Shows a scene list as a scrollable column of cells, either as parts to pick or as rows that edit
 * each item's values. Rebuild turns the current list into rows through CreateCell, and placeRows
 * stacks them. Opening a group, going back or returning to the main list changes which list is
 * current and rebuilds. In delete mode, hovering or pressing marks a row, and its click goes to
 * deleteCheck instead of the row's own action. Lists and items are held by plain pointer, so the
 * owner calls detachLists before freeing them while this object lives on.
 */
#include "windows/scenecontroller.h"

#include "base/clock.h"
#include "base/colors.h"
#include "base/languages.h"
#include "base/listitems.h"
#include "cells/devicekinds.h"
#include "cells/dimmercell.h"
#include "cells/jalzpopup.h"
#include "cells/rgbcell.h"
#include "cells/sendvaluecell.h"
#include "cells/switchcell.h"
#include "cells/zslider.h"
#include "pages/dragscroll.h"
#include "pages/pagecell.h"
#include "windows/scenerows.h"
#include "windows/scenerules.h"

#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>

namespace {

constexpr TAlphaColor kDeleteRed = 0xFFFF0000;
constexpr TAlphaColor kNoFill = 0;
constexpr int kGroupOpenDelayMs = 250;
constexpr int kBlindsRebuildDelayMs = 250;

// Builds the comma-separated choices for modes 0 to 4. The editor row names its current mode
// through the same HVACModeName call, so the selected text matches one of these entries.
QString hvacChoices(const TzarvoLanguages& words)
{
    QStringList modes;
    for (int m = 0; m <= 4; ++m)
        modes << HVACModeName(words, m);
    return modes.join(u',');
}

} // namespace

// Both list pointers start on the same list, and goBackList later compares them to tell whether
// the top level is reached. Rebuild comes last because it needs content_ and backItem_ in place.
TzarvoSceneController::TzarvoSceneController(
    const TzarvoCellKit& kit, QWidget* AOwner, SceneItemList* list, bool isPartList)
    : QScrollArea(AOwner)
    , items(list)
    , currentitems(list)
    , partlist(isPartList)
    , kit_(kit)
{
    setObjectName(QStringLiteral("sceneitemlist"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content keeps the size placeRows gives it, so that function must run after each change
    // of rows or width.
    setWidgetResizable(false);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("sceneitemrows"));
    setWidget(content_);
    // A wall panel has no wheel: a finger (or a held mouse button) drags the list, as on pages.
    TDragScroll::enable(this, &kit_.scrollGuard);
    backItem_ = std::make_unique<SceneListItem>();
    // Type -1 with id 0 is the pair partListRow tests for to give this entry a plain row.
    backItem_->rtype = -1;
    backItem_->id = 0;
    Rebuild();
}

TzarvoSceneController::~TzarvoSceneController()
{
    // The blinds pop-up keeps a plain link to an item of this list.
    if (TJalzPopupForm* popup = blindsPopup_) {
        // The pop-up is shared, so another list may have taken it over since; its links are
        // cleared only while they still point here.
        if (popup->parentController == this) {
            popup->parentObject = nullptr;
            popup->parentController = nullptr;
        }
    }
    freeRows();
}

// Retires the rows without destroying them at once, since a rebuild may start inside a row's own
// click handler. The list is emptied first, so anything triggered while the rows are hidden and
// unparented finds none of them in cells.
void TzarvoSceneController::freeRows()
{
    if (prevDelCell && prevDelCell->BGfill)
        prevDelCell->BGfill->setFill(kNoFill);
    prevDelCell = nullptr;
    for (const QPointer<TzarvoBaseCell>& row : std::exchange(cells, {})) {
        if (!row)
            continue;
        // A row waiting to be freed edits nothing more: its item may go before it does.
        row->linkedObject = nullptr;
        // Refuses a click that still reaches the row before its deferred deletion.
        row->onClickCheck = [] { return false; };
        row->removeEventFilter(this);
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
}

// Cuts every tie to the lists and callbacks for good. The flag is set first, so a rebuild timer
// still running finds it and returns without touching the old items.
void TzarvoSceneController::detachLists()
{
    detached_ = true;
    onPartSelectItem = nullptr;
    onDeleteItem = nullptr;
    onDeleteModeEnded = nullptr;
    deleteItem_ = nullptr;
    candelete = false;
    currentitems = nullptr;
    previousLists.clear();
    addBack = false;
    freeRows();
    placeRows();
}

void TzarvoSceneController::Rebuild()
{
    rebuildQueued_ = false;
    if (detached_)
        return;
    // Holds back painting so the empty state between old and new rows is not drawn.
    setUpdatesEnabled(false);
    freeRows();
    std::vector<SceneListItem*> shown;
    if (addBack) {
        backItem_->name = kit_.words.text(QStringLiteral("Back..."));
        shown.push_back(backItem_.get());
    }
    if (currentitems)
        for (const auto& item : *currentitems)
            shown.push_back(item.get());
    for (SceneListItem* item : shown) {
        std::unique_ptr<TzarvoBaseCell> made = item ? CreateCell(item) : nullptr;
        // An item without a cell, such as a command of an unknown type, is left out: three items
        // with one of those give two rows, plus the back row if shown.
        if (!made)
            continue;
        // From here the row belongs to content_, its Qt parent; cells only watches it.
        TzarvoBaseCell* row = made.release();
        row->setParent(content_);
        row->installEventFilter(this);
        row->onClickCheck = [this] { return deleteCheck(); };
        row->show();
        cells.append(row);
    }
    placeRows();
    setUpdatesEnabled(true);
}

void TzarvoSceneController::RebuildLater(int ms)
{
    // Several immediate requests in one event collapse into a single rebuild. A request with a
    // delay always starts its own timer, even if another is pending.
    if (rebuildQueued_ && ms == 0)
        return;
    rebuildQueued_ = true;
    TzTimer::singleShot(ms, this, [this] { Rebuild(); });
}

void TzarvoSceneController::placeRows()
{
    const int w = viewport()->width();
    int y = 0;
    for (const QPointer<TzarvoBaseCell>& row : std::as_const(cells)) {
        if (!row)
            continue;
        row->setGeometry(0, y, w, row->height());
        row->doLayout(nullptr);
        // The height is read again after doLayout, which may change it. Rows of 40 and 60 pixels
        // land at 0 and 40, and the content becomes 100 high.
        y += row->height();
    }
    content_->resize(w, y);
}

void TzarvoSceneController::doLayout(QObject*)
{
    placeRows();
}

void TzarvoSceneController::resizeEvent(QResizeEvent* e)
{
    QScrollArea::resizeEvent(e);
    placeRows();
}

void TzarvoSceneController::setToMainItem()
{
    if (detached_)
        return;
    addBack = false;
    currentitems = items;
    previousLists.clear();
    Rebuild();
}

// Steps up one level. From main into A and then B the stack holds main and A; the first call shows
// A with the back row kept, the second shows main without it.
void TzarvoSceneController::goBackList()
{
    if (!previousLists.empty()) {
        currentitems = previousLists.back();
        previousLists.pop_back();
    }
    addBack = currentitems != items;
    Rebuild();
}

// Descends into the row's group. The current list changes at once, while the old rows stay visible
// until the delayed rebuild.
void TzarvoSceneController::SelectedPageCell(QObject* sender)
{
    auto* row = qobject_cast<TzarvoBaseCell*>(sender);
    SceneListItem* group = row ? row->linkedObject : nullptr;
    if (!group)
        return;
    addBack = true;
    previousLists.push_back(currentitems);
    currentitems = &group->subs;
    TzTimer::singleShot(kGroupOpenDelayMs, this, [this] { Rebuild(); });
}

void TzarvoSceneController::clearMark()
{
    deleteItem_ = nullptr;
    if (prevDelCell && prevDelCell->BGfill)
        prevDelCell->BGfill->setFill(kNoFill);
    prevDelCell = nullptr;
}

// Marks an item for deletion, or ends delete mode when given null. The exchange clears the flag
// before the callback, so the end is reported once and only if the mode was on.
void TzarvoSceneController::setDeleteItem(SceneListItem* item)
{
    clearMark();
    deleteItem_ = item;
    if (!item && std::exchange(candelete, false) && onDeleteModeEnded)
        onDeleteModeEnded();
}

void TzarvoSceneController::cellMouseEnter(TzarvoBaseCell* row)
{
    if (!candelete || !row || row == prevDelCell)
        return;
    // Must run before prevDelCell is set, because it clears the previous mark and that pointer
    // with it.
    setDeleteItem(row->linkedObject);
    prevDelCell = row;
    if (row->BGfill)
        row->BGfill->setFill(kDeleteRed);
}

// Answers whether a row's click may go ahead; false means it was used up as a deletion.
bool TzarvoSceneController::deleteCheck()
{
    if (!candelete || !deleteItem_)
        return true;
    // Item and callback are copied first, since the handler may call detachLists, which resets
    // both members.
    SceneListItem* item = deleteItem_;
    if (const SSIProc remove = onDeleteItem)
        remove(item);
    // Delete mode stays on for the next row.
    clearMark();
    return false;
}

bool TzarvoSceneController::eventFilter(QObject* o, QEvent* e)
{
    // A finger has no hover: the press marks the row before its tap is judged.
    if (e->type() == QEvent::Enter || e->type() == QEvent::MouseButtonPress)
        if (auto* row = qobject_cast<TzarvoBaseCell*>(o); row && cells.contains(row))
            cellMouseEnter(row);
    return QScrollArea::eventFilter(o, e);
}

std::unique_ptr<TzarvoBaseCell> TzarvoSceneController::CreateCell(SceneListItem* sli)
{
    std::unique_ptr<TzarvoBaseCell> row = partlist ? partListRow(sli) : editorRow(sli);
    if (row)
        row->setFGColor(fgColor);
    return row;
}

std::unique_ptr<TzarvoBaseCell> TzarvoSceneController::partListRow(SceneListItem* sli)
{
    // Groups are tested first because the next condition accepts every command. A command of type
    // 1 opens a sublist, one of type 3 gets a plain row, and a non-command of type -1 with id 7
    // falls through to the part cell.
    if (sli->iscommand && sli->rtype == 1) {
        auto row = std::make_unique<TzarvoPageCell>(kit_, nullptr, nullptr);
        row->linkedParent = this;
        row->linkedObject = sli;
        row->leftLabel->setText(sli->name);
        return row;
    }
    if (sli->iscommand || (sli->rtype == -1 && sli->id == 0)) {
        auto row = std::make_unique<TzarvoSendValueCell>(kit_, nullptr, nullptr);
        row->linkedParent = this;
        row->linkedObject = sli;
        row->leftLabel->setText(sli->name);
        return row;
    }
    auto row = std::make_unique<TzarvoPartCell>(kit_, nullptr);
    row->linkedParent = this;
    row->linkedObject = sli;
    row->topLabel->setText(sli->name);
    row->bottomLabel->setText(PartRowKindText(kit_.words, *sli));
    return row;
}

// Builds the row that edits one item. Cells are filled with values first and linked to the item at
// the end; branches that return early set their own link and get no preview flag.
std::unique_ptr<TzarvoBaseCell> TzarvoSceneController::editorRow(SceneListItem* sli)
{
    const auto titled = [sli](auto row) {
        row->leftLabel->setText(sli->name);
        return row;
    };
    const auto dimmer = [&](double lo, double hi, double at) {
        auto row = titled(std::make_unique<TzarvoDimmerCell>(kit_, nullptr, nullptr));
        row->extended = true;
        row->setExtra(QString());
        // Equal limits leave the slider's own range alone, as the dimmer part does by passing 0
        // and 0. A command with limits 10 and 30 gets exactly that range before its position is
        // set.
        if (lo < hi)
            row->slider->setRange(lo, hi);
        // Positioned before it is linked: showing the value writes nothing back.
        row->sliderset(at);
        return row;
    };
    // Rows with nothing to edit still carry their item: delete mode takes it from the row.
    const auto nameOnly = [&] {
        auto row = titled(std::make_unique<TzarvoSendValueCell>(kit_, nullptr, nullptr));
        row->linkedObject = sli;
        return row;
    };
    std::unique_ptr<TzarvoBaseCell> row;
    if (sli->iscommand) {
        switch (sli->rtype) {
        case 0:
        case 1:
            return nameOnly();
        case 2:
            row = dimmer(sli->ivalmin, sli->ivalmax, sli->ival());
            break;
        case 3:
            row = dimmer(sli->fvalmin, sli->fvalmax, sli->fval());
            break;
        case 4: {
            auto text = titled(std::make_unique<TzarvoEditTextCell>(kit_, nullptr, false));
            text->valueEdit->setText(sli->sval());
            row = std::move(text);
            break;
        }
        case 5: {
            auto choice = titled(std::make_unique<TzarvoEditTextCell>(kit_, nullptr, true));
            choice->setCSV(sli->svalcvs, sli->sval());
            row = std::move(choice);
            break;
        }
        default:
            return nullptr;
        }
    } else {
        switch (sli->rtype) {
        case -1:
        case -2:
            // A scenario part the user added can be taken out again.
            return nameOnly();
        case 0: {
            auto sw = titled(std::make_unique<TzarvoSwitchCell>(kit_, nullptr, nullptr));
            sw->setOnOff(sli->ival() != 0);
            sw->UpdateSwitchComp();
            row = std::move(sw);
            break;
        }
        case 1: {
            auto dm = dimmer(0, 0, sli->ival());
            // Bit 2 of options switches on the second value, taken from rval: options 3 has it,
            // options 1 does not.
            if (sli->options & 2)
                dm->setCTEnabled(sli->rval());
            row = std::move(dm);
            break;
        }
        case 2:
        case 3:
        case 4:
        case -5:
        case -6:
        case -7:
        case -8: {
            auto sv = std::make_unique<TzarvoSendValueCell>(kit_, nullptr, nullptr);
            // Negative types put the command type's name before the item's own, so an item called
            // Hall reads as that type name followed by " - Hall".
            sv->leftLabel->setText(sli->rtype < 0
                    ? CommandTypeName(kit_.words, sli->rtype) + QStringLiteral(" - ") + sli->name
                    : sli->name);
            sv->linkedObject = sli;
            return sv;
        }
        case 5: {
            row = titled(std::make_unique<TzarvoRGBCell>(kit_, nullptr, nullptr));
            row->factoryEntry.cls = kRGBCell;
            if (auto* rgb = qobject_cast<TzarvoRGBCell*>(row.get()))
                rgb->setToColor(MakeAlphaColor(sli->rval(), sli->gval(), sli->bval(), 255));
            break;
        }
        case 31: {
            auto mode = titled(std::make_unique<TzarvoEditTextCell>(kit_, nullptr, true));
            mode->setCSV(hvacChoices(kit_.words), HVACModeName(kit_.words, sli->ival()));
            row = std::move(mode);
            break;
        }
        case 32: {
            auto temp = titled(std::make_unique<TzarvoEditTextCell>(kit_, nullptr, false));
            temp->setNumberEntry();
            // Uses the default locale's decimal sign, so 21.5 appears as 21,5 under a German one.
            temp->valueEdit->setText(QLocale().toString(sli->fval()));
            row = std::move(temp);
            break;
        }
        case 36: {
            auto blinds = titled(std::make_unique<TzarvoSendValueCell>(kit_, nullptr, nullptr));
            blinds->linkedParent = this;
            blinds->linkedObject = sli;
            blinds->rightLabel->setText(BlindsRowText(*sli));
            // Values are edited in the pop-up, not in the row, so selecting the row has to lead to
            // SceneItemSelected.
            onPartSelectItem = [this](SceneListItem* item) { SceneItemSelected(item); };
            return blinds;
        }
        default: {
            auto plain = titled(std::make_unique<TzarvoBaseCell>(kit_, nullptr, nullptr));
            plain->linkedObject = sli;
            return plain;
        }
        }
    }
    row->linkedObject = sli;
    row->preview = preview;
    return row;
}

// Opens the shared pop-up for a blinds item and ignores other types. The links set here are the
// ones the destructor clears again.
void TzarvoSceneController::SceneItemSelected(SceneListItem* item)
{
    if (!item || item->rtype != 36)
        return;
    TJalzPopupForm& popup = kit_.popups.get<TJalzPopupForm>();
    popup.openFor(nullptr, item->name, 1, (item->options & 2) ? 1 : 0);
    blindsPopup_ = &popup;
    popup.parentObject = item;
    popup.parentController = this;
    popup.setValue(1, item->ival());
    popup.setValue(2, item->rval());
}

void TzarvoSceneController::SceneUpdateJalzItem(SceneListItem*)
{
    // The row's text was fixed when it was built, so a changed item shows only after a rebuild.
    RebuildLater(kBlindsRebuildDelayMs);
}

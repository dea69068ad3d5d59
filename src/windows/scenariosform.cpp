// The scenario editor: construction, opening, replies and the user's actions.
#include "windows/scenariosform.h"

#include "base/clock.h"
#include "base/languages.h"
#include "base/listitems.h"
#include "base/request.h"
#include "base/text.h"
#include "model/theme.h"
#include "pages/scrollboxfix.h"
#include "pages/wrapcontrols.h"
#include "windows/scenecontroller.h"
#include "windows/scenerules.h"
#include "windows/scenewindowkit.h"
#include "windows/settingsrules.h"
#include "windows/windowlook.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScroller>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kDesignWidth = 663;
constexpr int kDesignHeight = 584;
constexpr int kGoBackDelayMs = 100;
constexpr int kRebuildTablesDelayMs = 500;
// Each row of the scene list carries the scene's id here, or -1 for the loading row, and "1" under
// the next role when the scene may be deleted.
constexpr int kTagRole = Qt::UserRole;
constexpr int kDetailRole = Qt::UserRole + 1;

QPushButton* button(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}
} // namespace

TScenariosForm::TScenariosForm(IzarvoDeviceValues& values, IzarvoFunctionData& data, IzarvoSession& session,
    IzarvoDialogs& dialogs, const TzarvoCellKit& cells, QWidget* parent)
    : QWidget(parent)
    , values_(values)
    , data_(data)
    , session_(session)
    , dialogs_(dialogs)
    , cells_(cells)
{
    setObjectName(QStringLiteral("scenarios"));
    setWindowTitle(QStringLiteral("zarvo"));
    ScrollBox = MakeHostedBox(this, kDesignWidth, kDesignHeight, &cells_.scrollGuard);
    // Value reads are made in the name of this listener, not of the form, so they can be told
    // apart and are withdrawn separately in the destructor.
    svl = new TSetValueListener(this);
    QPointer<TScenariosForm> self(this);
    svl->setValue = [self](const QString& id, const QString& eis, const QString& value, int tag) {
        if (self)
            self->setScenarioValue(id, eis, value, tag);
    };
    svl->allSet = [self] {
        if (self)
            self->setScenarioValueDone();
    };
    buildControls();
}

TScenariosForm::~TScenariosForm()
{
    values_.RemoveAllSenders(this);
    values_.RemoveAllSenders(svl);
    // The lists go before the items they show.
    delete scon.data();
    delete scdi.data();
}

// Builds the page once. The columns and buttons sit in layouts, while the add panel and the rename
// shade float above them and are placed by hand, from eventFilter and the methods that show them.
void TScenariosForm::buildControls()
{
    auto* page = AddBoxPage(ScrollBox, QStringLiteral("scenariocontent"));
    page->setAttribute(Qt::WA_StyledBackground);

    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(16, 12, 16, 12);
    root->setSpacing(8);
    auto* title = new QLabel(page);
    title->setObjectName(QStringLiteral("TitleLabel"));
    title->setProperty("role", QStringLiteral("heading"));
    root->addWidget(title);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(14);
    root->addLayout(columns, 1);

    auto* left = new QVBoxLayout;
    ScenariosLV = new QListWidget(page);
    ScenariosLV->setObjectName(QStringLiteral("ScenariosLV"));
    ScenariosLV->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QScroller::grabGesture(ScenariosLV->viewport(), QScroller::LeftMouseButtonGesture);
    ScenariosLV->setFixedWidth(225);
    ScenariosLV->viewport()->installEventFilter(this);
    left->addWidget(ScenariosLV, 1);
    auto* sceneButtons = new QHBoxLayout;
    AddSceneButton = button(page, "AddSceneButton");
    DeleteSceneButton = button(page, "DeleteSceneButton");
    sceneButtons->addWidget(AddSceneButton);
    sceneButtons->addWidget(DeleteSceneButton);
    left->addLayout(sceneButtons);
    columns->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* detailRow = new QHBoxLayout;
    SceneDetail = new QWidget(page);
    SceneDetail->setObjectName(QStringLiteral("SceneDetail"));
    SceneDetail->setAttribute(Qt::WA_StyledBackground);
    auto* detailLayout = new QVBoxLayout(SceneDetail);
    detailLayout->setContentsMargins(0, 4, 0, 4);
    detailRow->addWidget(SceneDetail, 1);
    // Room for the folded add panel at the right edge.
    detailRow->addSpacing(kAddPanelFolded + 6);
    right->addLayout(detailRow, 1);
    // Longer captions than the English ones go on in a second row instead of being cut.
    auto* itemButtons = new TzFlowLayout;
    DeleteButton = button(page, "DeleteButton");
    // The checked state stands for delete mode, so code that ends the mode also has to uncheck the
    // button.
    DeleteButton->setCheckable(true);
    GetCurrentSettingsButton = button(page, "GetCurrentSettingsButton");
    PreviewCB = new TzWrapCheckBox(page);
    PreviewCB->setObjectName(QStringLiteral("PreviewCB"));
    itemButtons->addWidget(DeleteButton);
    itemButtons->addWidget(GetCurrentSettingsButton);
    itemButtons->addWidget(PreviewCB);
    right->addLayout(itemButtons);
    columns->addLayout(right, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    CancelButton = button(page, "CancelButton");
    OKButton = button(page, "OKButton");
    OKButton->setProperty("role", QStringLiteral("primary"));
    for (QPushButton* b : {CancelButton, OKButton}) {
        b->setMinimumWidth(110);
        bottom->addWidget(b);
    }
    root->addLayout(bottom);

    const TAddPanel add = MakeAddPanel(page);
    AddPanel = add.panel;
    Label1 = add.label;
    AddItemPanel = add.items;

    SceneRenameBGPanel = new QWidget(page);
    SceneRenameBGPanel->setObjectName(QStringLiteral("SceneRenameBGPanel"));
    SceneRenameBGPanel->setProperty("role", QStringLiteral("shade"));
    SceneRenameBGPanel->setAttribute(Qt::WA_StyledBackground);
    auto* shade = new QVBoxLayout(SceneRenameBGPanel);
    auto* panel4 = new QFrame(SceneRenameBGPanel);
    panel4->setObjectName(QStringLiteral("Panel4"));
    panel4->setProperty("role", QStringLiteral("panel"));
    panel4->setFixedWidth(300);
    auto* renameLayout = new QVBoxLayout(panel4);
    renameLayout->setContentsMargins(16, 12, 16, 12);
    auto* label2 = new QLabel(panel4);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setProperty("role", QStringLiteral("heading"));
    renameLayout->addWidget(label2);
    RenameEdit = new QLineEdit(panel4);
    RenameEdit->setObjectName(QStringLiteral("RenameEdit"));
    renameLayout->addWidget(RenameEdit);
    auto* renameButtons = new QHBoxLayout;
    Button1 = button(panel4, "Button1");
    Button2 = button(panel4, "Button2");
    Button2->setProperty("role", QStringLiteral("primary"));
    renameButtons->addWidget(Button1);
    renameButtons->addWidget(Button2);
    renameLayout->addLayout(renameButtons);
    shade->addWidget(panel4, 0, Qt::AlignCenter);
    SceneRenameBGPanel->hide();
    // The page's resize moves the floating panels, so the filter is installed after they exist.
    page->installEventFilter(this);

    // Code that changes the rows itself blocks this signal; otherwise it would ask about unsaved
    // changes or request a scene.
    connect(ScenariosLV, &QListWidget::currentRowChanged, this, [this] { ScenariosLVChange(); });
    connect(ScenariosLV, &QListWidget::itemDoubleClicked, this, [this] { StartRename(); });
    connect(AddSceneButton, &QPushButton::clicked, this, &TScenariosForm::AddSceneButtonClick);
    connect(DeleteSceneButton, &QPushButton::clicked, this, &TScenariosForm::DeleteSceneButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TScenariosForm::DeleteButtonClick);
    connect(GetCurrentSettingsButton, &QPushButton::clicked, this,
        &TScenariosForm::GetCurrentSettingsButtonClick);
    // clicked, unlike toggled, is emitted for the user's clicks and not for setChecked, so
    // resetting the box from code sends no previews.
    connect(PreviewCB, &QCheckBox::clicked, this, &TScenariosForm::PreviewCBChange);
    connect(CancelButton, &QPushButton::clicked, this, &TScenariosForm::CancelButtonClick);
    connect(OKButton, &QPushButton::clicked, this, &TScenariosForm::OKButtonClick);
    connect(Label1, &QPushButton::clicked, this, &TScenariosForm::AddPanelClick);
    // The rename panel's Cancel shares the window's slot, which closes the rename panel first when
    // it is open.
    connect(Button1, &QPushButton::clicked, this, &TScenariosForm::CancelButtonClick);
    connect(Button2, &QPushButton::clicked, this, &TScenariosForm::Button2Click);
    // The button follows the name rule as the user types; Enter below relies on that state instead
    // of testing the name again.
    connect(RenameEdit, &QLineEdit::textChanged, this,
        [this](const QString& t) { Button2->setEnabled(AcceptedSceneName(t).has_value()); });
    connect(RenameEdit, &QLineEdit::returnPressed, this, [this] {
        if (Button2->isEnabled())
            Button2Click();
    });
}

void TScenariosForm::translate()
{
    const auto ls = [this](const char* key) { return cells_.words.text(QLatin1String(key)); };
    if (auto* t = ScrollBox->findChild<QLabel*>(QStringLiteral("TitleLabel")))
        t->setText(ls("Scenarios"));
    if (auto* l = ScrollBox->findChild<QLabel*>(QStringLiteral("Label2")))
        l->setText(ls("Rename scenario"));
    AddSceneButton->setText(ls("Add"));
    DeleteSceneButton->setText(ls("Delete"));
    DeleteButton->setText(ls("Delete parts"));
    GetCurrentSettingsButton->setText(ls("Get current settings"));
    PreviewCB->setText(ls("Live preview"));
    CancelButton->setText(ls("Cancel"));
    OKButton->setText(ls("OK"));
    Button1->setText(ls("Cancel"));
    Button2->setText(ls("OK"));
    // The style is rebuilt along with the words, so each Init picks up the current design and
    // colour scheme.
    if (auto* page = ScrollBox->content()->findChild<QWidget*>(QStringLiteral("scenariocontent")))
        page->setStyleSheet(WindowStyleSheet(QStringLiteral("#scenariocontent"), cells_.theme.designOne(),
                                cells_.theme.colorScheme())
            + SceneListStyleSheet());
}

bool TScenariosForm::eventFilter(QObject* o, QEvent* e)
{
    // A right click renames the current row. The event is passed on afterwards, so the list still
    // handles the release itself.
    if (o == ScenariosLV->viewport() && e->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton)
        StartRename();
    if (e->type() == QEvent::Resize
        && o == ScrollBox->content()->findChild<QWidget*>(QStringLiteral("scenariocontent"))) {
        placeAddPanel();
        // The shade is in no layout and must be stretched over the page at each resize.
        SceneRenameBGPanel->setGeometry(static_cast<QWidget*>(o)->rect());
    }
    return QWidget::eventFilter(o, e);
}

void TScenariosForm::placeAddPanel()
{
    PlaceAddPanel({AddPanel, Label1, AddItemPanel}, SceneDetail, 16);
    // An open rename panel has to stay above the add panel.
    if (!SceneRenameBGPanel->isHidden())
        SceneRenameBGPanel->raise();
}

// Starts an opening from nothing: the state is emptied, a loading row is shown, and the command
// list and scene list are requested. The two replies may come in either order.
void TScenariosForm::Init()
{
    open_ = true;
    // Counts changes of what is being edited. A method that asks the user something compares it
    // before and after, to notice that the scene was replaced while the question was open.
    ++generation_;
    translate();
    delchanged = false;
    // The id of the scene being edited, -1 for none, or -2 while a new scene has been asked for
    // and has no id yet.
    currentSceneEdit = -1;
    sceneidloaded = -1;
    commandsLoaded = false;
    // The list widgets work on pointers into these containers, so they are freed before the items
    // are cleared.
    freeListViews();
    eml.clear();
    dml.clear();
    scl.clear();
    dropped_.clear();
    DeleteButton->setChecked(false);
    setPreviewBox(false);
    SceneRenameBGPanel->hide();
    ShowAddPanel(false);
    {
        const QSignalBlocker block(ScenariosLV);
        ScenariosLV->clear();
        auto* loading = new QListWidgetItem(cells_.words.text(QStringLiteral("Loading scenarios...")));
        loading->setData(kTagRole, -1);
        // Enabled but not selectable, so the loading row cannot be picked as a scene.
        loading->setFlags(Qt::ItemIsEnabled);
        ScenariosLV->addItem(loading);
        ScenariosLV->setCurrentRow(-1);
    }
    AddSceneButton->setEnabled(false);
    DeleteSceneButton->setEnabled(false);
    // Bound before the requests, so a reply given during the call is not missed.
    bindEvents();
    data_.getCommands(this);
    data_.getScenes(this);
}

void TScenariosForm::bindEvents()
{
    using R = TzarvoFunctionResults;
    R* r = &data_.functionResults();
    // The lists arrive by non-const reference, and some handlers move the items out of them.
    // Replies that come after the window was closed are dropped by the open_ test.
    results_.set(r, &R::scenesListLoaded, [this](SceneItemList& l, bool canadd) {
        if (open_)
            UpdateScenesList(l, canadd);
    });
    results_.set(r, &R::commandsLoaded, [this](SceneItemList& l) {
        if (open_)
            CommandsLoaded(l);
    });
    results_.set(r, &R::sceneItemsLoaded, [this](int sid, SceneItemList& en, SceneItemList& dis) {
        if (open_)
            SceneDetailsLoaded(sid, en, dis);
    });
    results_.set(r, &R::sceneAdded, [this](int nid, const QString& name) {
        if (open_)
            SceneAdded(nid, name);
    });
    results_.set(r, &R::sceneAddRefused, [this] {
        if (open_)
            SceneAddRefused();
    });
}

void TScenariosForm::InitDelayed()
{
    const auto realign = [this] {
        ScrollBox->updateGeometry();
        placeAddPanel();
        ScrollBox->update();
    };
    // Runs at once and again after 200 and 400 ms, so that a size which settles late is followed
    // too.
    realign();
    TzTimer::singleShot(200, this, realign);
    TzTimer::singleShot(400, this, realign);
}

// Removes both lists and leaves the form without an editor. The placeholder item goes after the
// list that shows it.
void TScenariosForm::freeListViews()
{
    FreeSceneList(scon);
    FreeSceneList(scdi);
    placeholder_.clear();
    // No list, no delete mode.
    DeleteButton->setChecked(false);
}

void TScenariosForm::showPlaceholder()
{
    freeListViews();
    auto loading = std::make_unique<SceneListItem>();
    loading->rtype = -1;
    loading->name = cells_.words.text(QStringLiteral("Loading scenario..."));
    placeholder_.push_back(std::move(loading));
    // This list shows one row from placeholder_ and not the scene's items, so eml can be filled
    // while it is up.
    scon = HostSceneList(cells_, SceneDetail, &placeholder_, false);
}

void TScenariosForm::deleteModeOff()
{
    if (scon)
        scon->setDeleteItem(nullptr);
    DeleteButton->setChecked(false);
}

void TScenariosForm::setPreviewBox(bool on)
{
    // Blocked so that code setting the box is not taken for a click by the user.
    const QSignalBlocker block(PreviewCB);
    PreviewCB->setChecked(on);
    // Preview reaches the list just when it is a finished editor, which BuildEditors marks with
    // allowdelete.
    if (scon)
        scon->preview = on && scon->allowdelete;
}

bool TScenariosForm::haschanged() const
{
    // A removed item is no longer in eml to carry its own changed flag, so deletions are
    // remembered separately.
    if (delchanged)
        return true;
    for (const auto& i : eml)
        if (i && i->changed)
            return true;
    return false;
}

void TScenariosForm::UpdateScenesList(SceneItemList& newlist, bool canadd)
{
    canaddscene = canadd;
    AddSceneButton->setEnabled(canadd);
    DeleteSceneButton->setEnabled(false);
    deleteModeOff();
    setPreviewBox(false);
    // The rows are added in sorted order, since the list widget is not asked to sort.
    SortSceneItems(newlist);
    const QSignalBlocker block(ScenariosLV);
    ScenariosLV->clear();
    for (const auto& s : newlist) {
        if (!s)
            continue;
        auto* row = new QListWidgetItem(s->name);
        row->setData(kTagRole, s->id);
        row->setData(kDetailRole, s->candelete ? QStringLiteral("1") : QString());
        ScenariosLV->addItem(row);
        // Selects the row of the scene still being edited. The blocker above keeps this from
        // counting as a new choice.
        if (s->id == currentSceneEdit)
            ScenariosLV->setCurrentItem(row);
    }
}

void TScenariosForm::CommandsLoaded(SceneItemList& newcommands)
{
    ++generation_;
    scl = std::move(newcommands);
    newcommands.clear();
    commandsLoaded = true;
    // The editor needs both the commands and the scene's items. Whichever reply comes second
    // builds it; here the scene came first.
    if (sceneidloaded >= 0)
        BuildEditors();
}

void TScenariosForm::SceneDetailsLoaded(int sceneid, SceneItemList& enabled, SceneItemList& disabled)
{
    // A reply for a scene the user has already left is ignored, or its items would appear under
    // another name.
    if (sceneid != currentSceneEdit)
        return;
    ++generation_;
    sceneidloaded = sceneid;
    // The loading row stays until the command tree is in too.
    showPlaceholder();
    // The items are moved out of the sender's list, which is then cleared, so it holds no emptied
    // pointers.
    eml = std::move(enabled);
    enabled.clear();
    dml = std::move(disabled);
    disabled.clear();
    dropped_.clear();
    if (commandsLoaded)
        BuildEditors();
}

// Returns true when the caller may go on, whether there was nothing to save, the changes were
// saved, or the user refused. False means the form died or the scene changed during the question,
// and the caller must stop.
bool TScenariosForm::askToSaveChanges()
{
    if (!haschanged())
        return true;
    const quint64 before = generation_;
    QPointer<TScenariosForm> self(this);
    const bool yes
        = dialogs_.confirmWarning(cells_.words, QStringLiteral("Scenario has changed, save the changed?"));
    // The answer concerned a scene that is no longer the one in eml, so it must not save the new
    // one.
    if (!self || generation_ != before)
        return false;
    if (yes)
        SaveScene();
    return true;
}

void TScenariosForm::ScenariosLVChange()
{
    ShowAddPanel(false);
    deleteModeOff();
    setPreviewBox(false);
    QPointer<TScenariosForm> self(this);
    if (!askToSaveChanges() || !self)
        return;
    sceneidloaded = -1;
    DeleteSceneButton->setEnabled(false);
    QListWidgetItem* row = ScenariosLV->currentItem();
    if (!row)
        return;
    // A negative id belongs to the loading row, which has no scene to open.
    const int tag = row->data(kTagRole).toInt();
    if (tag < 0)
        return;
    DeleteSceneButton->setEnabled(row->data(kDetailRole).toString() == QLatin1String("1"));
    // The scene is already the one being edited, so it is not requested again.
    if (tag == currentSceneEdit)
        return;
    ++generation_;
    // The changes were saved or refused: the new scene starts unchanged.
    eml.clear();
    dml.clear();
    delchanged = false;
    showPlaceholder();
    data_.getScene(tag, this);
    currentSceneEdit = tag;
}

// Turns the loaded scene and the commands into the two lists: scon shows the scene's items from
// eml, and scdi shows in the add panel what can still be added, from dml.
void TScenariosForm::BuildEditors()
{
    if (sceneidloaded != currentSceneEdit)
        return;
    ++generation_;
    deleteModeOff();
    setPreviewBox(false);
    freeListViews();
    MergeSceneCommands(eml, scl);
    // Merging the commands is preparation and not an edit, so the flags are cleared after it;
    // otherwise a scene just opened would ask to be saved.
    for (const auto& i : eml)
        i->changed = false;
    delchanged = false;
    SortSceneItems(eml);
    scon = HostSceneList(cells_, SceneDetail, &eml, false);
    scon->allowdelete = true;
    scon->onDeleteItem = [this](SceneListItem* item) { SceneItemDelete(item); };
    scon->onDeleteModeEnded = [this] { DeleteButton->setChecked(false); };
    SceneItemList commands;
    // The commands are cloned, so scl stays whole for the next scene that is opened.
    for (const auto& c : scl)
        if (c)
            commands.push_back(CloneSceneItem(*c));
    // The parts not in this scene join the commands, and the combined list then takes the place of
    // dml.
    for (auto& p : dml)
        commands.push_back(std::move(p));
    dml = std::move(commands);
    SortSceneItems(dml);
    scdi = HostSceneList(cells_, AddItemPanel, &dml, true);
    scdi->onPartSelectItem = [this](SceneListItem* item) { SceneItemAdded(item); };
}

void TScenariosForm::ShowAddPanel(bool show)
{
    if (show) {
        deleteModeOff();
        AddItemPanel->show();
        if (scdi) {
            // An opened panel starts at its top level, not in the sub-list where it was last left.
            scdi->setToMainItem();
            scdi->doLayout(nullptr);
        }
    } else {
        AddItemPanel->hide();
    }
    placeAddPanel();
}

void TScenariosForm::AddPanelClick()
{
    // A panel narrower than 50 pixels counts as folded, so a click opens it; otherwise the click
    // folds it.
    ShowAddPanel(AddPanel->width() < 50);
}

void TScenariosForm::SceneItemAdded(SceneListItem* item)
{
    if (scon)
        scon->setDeleteItem(nullptr);
    if (!item || !scdi)
        return;
    // Only the list's own Back row goes back: a scenario part has the same kind.
    if (item == scdi->backItem()) {
        QPointer<TzarvoSceneController> list = scdi;
        // Going back waits 100 ms instead of happening inside the click on the row that called
        // this. The guarded pointer covers the list being replaced meanwhile.
        TzTimer::singleShot(kGoBackDelayMs, list, [list] { list->goBackList(); });
        return;
    }
    SceneListItem* added = nullptr;
    // A part can be in the scene once, so it moves from dml to eml. A command stays in the add
    // list and a new item is made from it, so it can be added again.
    if (!item->iscommand) {
        const auto it
            = std::find_if(dml.begin(), dml.end(), [item](const auto& p) { return p.get() == item; });
        if (it == dml.end())
            return;
        item->changed = true;
        // Moving the owner leaves the item at its address, so item remains valid after dml lets go
        // of its entry.
        eml.push_back(std::move(*it));
        dml.erase(it);
        added = item;
        if (scdi)
            scdi->RebuildLater();
    } else {
        eml.push_back(SceneItemFromCommand(*item));
        // The pointer is taken before sorting, while the new item is known to be last. Sorting
        // moves the owners and not the items, so the pointer stays good.
        added = eml.back().get();
        SortSceneItems(eml);
    }
    if (scon)
        scon->RebuildLater();
    ShowAddPanel(false);
    // A live preview covers an item from the moment it is added.
    if (PreviewCB->isChecked())
        PreviewSceneItem(data_, *added, this);
}

void TScenariosForm::SceneItemDelete(SceneListItem* item)
{
    const auto it = std::find_if(eml.begin(), eml.end(), [item](const auto& p) { return p.get() == item; });
    if (it == eml.end())
        return;
    // A deleted part goes back to the add list. A command is still offered there, so its item is
    // just kept in dropped_ until the tables are rebuilt, because the list may still refer to it.
    if (item->iscommand)
        dropped_.push_back(std::move(*it));
    else
        dml.push_back(std::move(*it));
    eml.erase(it);
    delchanged = true;
    // The rebuild comes 500 ms later, not from within the list's own delete callback.
    TzTimer::singleShot(kRebuildTablesDelayMs, this, [this] { RebuildTables(); });
}

void TScenariosForm::RebuildTables()
{
    if (scon)
        scon->Rebuild();
    if (scdi)
        scdi->Rebuild();
    // Emptied after the rebuild, when the rows that used these items have been replaced.
    dropped_.clear();
}

void TScenariosForm::DeleteButtonClick()
{
    ShowAddPanel(false);
    if (!scon) {
        DeleteButton->setChecked(false);
        return;
    }
    // Delete mode needs a finished editor; with the loading row shown the button springs back.
    scon->candelete = scon->allowdelete && DeleteButton->isChecked();
    if (!scon->candelete) {
        DeleteButton->setChecked(false);
        scon->setDeleteItem(nullptr);
    }
}

void TScenariosForm::PreviewCBChange()
{
    ShowAddPanel(false);
    if (!scon || !scon->allowdelete) {
        setPreviewBox(false);
        return;
    }
    scon->preview = PreviewCB->isChecked();
    // Switching the preview on sends the whole scene at once; later additions are sent one by one
    // from SceneItemAdded.
    if (scon->preview)
        for (const auto& i : eml)
            PreviewSceneItem(data_, *i, this);
    scon->Rebuild();
}

void TScenariosForm::GetCurrentSettingsButtonClick()
{
    ShowAddPanel(false);
    if (!scon || !scon->allowdelete)
        return;
    // The reads between this call and doMultiRequest are gathered into one request. Their answers
    // come to setScenarioValue through svl.
    values_.initMultiRequest();
    for (const auto& i : eml) {
        if (i->rtype < 0 || i->rtype > 99)
            continue;
        if (i->rtype == 36) {
            // This type reads up to two groups: gval, or the id when gval is below 1, and fval
            // when it is above 0. With id 12, gval 0 and fval 45 it reads 12 and 45.
            values_.getValueForGroup(QString::number(i->gval() >= 1 ? i->gval() : i->id), svl, 0);
            if (i->fval() > 0)
                values_.getValueForGroup(QString::number(std::lround(i->fval())), svl, 0);
        } else {
            values_.getValueForGroup(QString::number(i->id), svl, 0);
        }
    }
    values_.doMultiRequest();
}

void TScenariosForm::setScenarioValue(const QString& id, const QString&, const QString& value, int)
{
    bool ok = false;
    const int rid = id.trimmed().toInt(&ok);
    // An id that is not a whole number cannot belong to an item.
    if (!ok)
        return;
    bool isInt = false;
    const int iv = value.trimmed().toInt(&isInt);
    // The loop goes on after a match, since several items can use the same group and each needs
    // the value.
    for (const auto& i : eml) {
        if (i->rtype < 0 || i->rtype > 99)
            continue;
        if (i->rtype == 36) {
            // Must mirror the choice made when the reads were sent. With id 12, gval 0 and fval
            // 45, an answer for 45 sets rval and one for 12 sets ival.
            const int posId = i->gval() >= 1 ? i->gval() : i->id;
            if (i->fval() > 0 && rid == std::lround(i->fval())) {
                if (isInt)
                    i->setRval(iv);
            } else if (rid == posId && isInt) {
                i->setIval(iv);
            }
            continue;
        }
        if (rid != i->id)
            continue;
        // These types hold whole numbers; a text that does not parse as one leaves the old value
        // in place.
        if (i->rtype == 0 || i->rtype == 1 || i->rtype == 31) {
            if (isInt)
                i->setIval(iv);
        } else if (i->rtype == 32) {
            i->setFval(ParseFloat(value));
        }
    }
    // The demo device answers each read alone and never says the last one came.
    if (scon && session_.demoMode() != 0)
        scon->RebuildLater();
}

void TScenariosForm::setScenarioValueDone()
{
    // The rows are rebuilt once for the whole set of answers.
    if (scon)
        scon->RebuildLater();
    ShowAddPanel(false);
}

// Sends the scene as it stands in eml. The change flags are left set, so a caller either clears
// eml or closes the window afterwards.
void TScenariosForm::SaveScene()
{
    deleteModeOff();
    std::vector<const SceneListItem*> items;
    for (const auto& i : eml)
        items.push_back(i.get());
    data_.saveScene(SceneRecord(currentSceneEdit, items), this);
}

void TScenariosForm::OKButtonClick()
{
    QPointer<TScenariosForm> self(this);
    // Refusing to save still closes the window; it stays open when the scene changed during the
    // question.
    if (!askToSaveChanges() || !self)
        return;
    finish();
}

void TScenariosForm::CancelButtonClick()
{
    // With the rename panel open, Cancel closes that panel alone. A second Cancel leaves the
    // window, without asking about changes.
    if (!SceneRenameBGPanel->isHidden()) {
        SceneRenameBGPanel->hide();
        return;
    }
    finish();
}

// Returns whether the key was used. One press closes one level: the rename panel first, then the
// window.
bool TScenariosForm::escapePressed()
{
    if (!open_)
        return false;
    if (!closeInnerPanel())
        CancelButtonClick();
    return true;
}

bool TScenariosForm::closeInnerPanel()
{
    if (SceneRenameBGPanel->isHidden())
        return false;
    SceneRenameBGPanel->hide();
    return true;
}

// The common end of OK and Cancel. The links are cut before the hook, which comes last because the
// owner may react by closing or reusing the form.
void TScenariosForm::finish()
{
    open_ = false;
    results_.clear();
    ShowAddPanel(false);
    SceneRenameBGPanel->hide();
    if (hooks.done)
        hooks.done();
}

void TScenariosForm::AddSceneButtonClick()
{
    QPointer<TScenariosForm> self(this);
    if (!askToSaveChanges() || !self)
        return;
    ++generation_;
    eml.clear();
    dml.clear();
    delchanged = false;
    showPlaceholder();
    // SceneAdded and SceneAddRefused act only on this value, so an answer that arrives after the
    // user picked another scene is ignored.
    currentSceneEdit = -2;
    data_.addScene(this);
}

void TScenariosForm::SceneAdded(int nid, const QString& Name)
{
    if (currentSceneEdit != -2)
        return;
    // An id of 0 or below is treated as a refusal.
    if (nid <= 0) {
        SceneAddRefused();
        return;
    }
    auto* row = new QListWidgetItem(Name);
    row->setData(kTagRole, nid);
    row->setData(kDetailRole, QStringLiteral("1"));
    {
        // Without the blocker, selecting the new row would run ScenariosLVChange, which would
        // request the scene as well.
        const QSignalBlocker block(ScenariosLV);
        ScenariosLV->addItem(row);
        ScenariosLV->setCurrentItem(row);
    }
    DeleteSceneButton->setEnabled(true);
    // Set before the request, since SceneDetailsLoaded accepts items for the current scene only.
    currentSceneEdit = nid;
    data_.getScene(nid, this);
}

void TScenariosForm::SceneAddRefused()
{
    if (currentSceneEdit != -2)
        return;
    ++generation_;
    freeListViews();
    currentSceneEdit = -1;
    sceneidloaded = -1;
    DeleteSceneButton->setEnabled(false);
    {
        const QSignalBlocker block(ScenariosLV);
        // No row stays selected, so choosing the earlier scene again counts as a change and loads
        // it.
        ScenariosLV->setCurrentRow(-1);
    }
    dialogs_.showWarning(cells_.words, QStringLiteral("The scenario could not be added."));
}

void TScenariosForm::StartRename()
{
    QListWidgetItem* row = ScenariosLV->currentItem();
    if (!row || row->data(kTagRole).toInt() < 0)
        return;
    // The id is stored, because the selection or the rows may change while the panel is open.
    renameid = row->data(kTagRole).toInt();
    RenameEdit->setText(row->text());
    Button2->setEnabled(AcceptedSceneName(row->text()).has_value());
    SceneRenameBGPanel->setGeometry(SceneRenameBGPanel->parentWidget()->rect());
    SceneRenameBGPanel->show();
    SceneRenameBGPanel->raise();
    RenameEdit->setFocus();
    RenameEdit->selectAll();
}

void TScenariosForm::Button2Click()
{
    const std::optional<QString> name = AcceptedSceneName(RenameEdit->text());
    if (!name)
        return;
    data_.renameScene(renameid, *name, this);
    // The rows are renamed at once, without waiting for a reply. They are found by id and keep
    // their places, as the list is not sorted again.
    for (int r = 0; r < ScenariosLV->count(); ++r)
        if (ScenariosLV->item(r)->data(kTagRole).toInt() == renameid)
            ScenariosLV->item(r)->setText(*name);
    SceneRenameBGPanel->hide();
}

void TScenariosForm::DeleteSceneButtonClick()
{
    const int sid = currentSceneEdit;
    QListWidgetItem* row = ScenariosLV->currentItem();
    // The selected row must be the scene being edited; with a scene still being added, or none
    // chosen, there is nothing to delete.
    if (!row || sid < 0 || row->data(kTagRole).toInt() != sid)
        return;
    const quint64 before = generation_;
    QPointer<TScenariosForm> self(this);
    const bool yes = dialogs_.confirmWarning(cells_.words, QStringLiteral("Are you sure?"));
    // Beyond a plain No, the deletion is dropped when the scene was reloaded or changed while the
    // question was open.
    if (!self || !yes || generation_ != before || currentSceneEdit != sid)
        return;
    deleteModeOff();
    ShowAddPanel(false);
    ++generation_;
    // With currentSceneEdit set to -1 below, this 0 matches no scene, so commands arriving later
    // build no editor.
    sceneidloaded = 0;
    freeListViews();
    // The deleted scene's items go too: nothing is left to ask about or save.
    eml.clear();
    dml.clear();
    delchanged = false;
    data_.deleteScene(sid, this);
    DeleteSceneButton->setEnabled(false);
    const QSignalBlocker block(ScenariosLV);
    // takeItem hands the row over to the caller, so it is deleted here. The blocker keeps the
    // shift to a neighbouring row from opening that scene.
    delete ScenariosLV->takeItem(ScenariosLV->row(row));
    ScenariosLV->setCurrentRow(-1);
    currentSceneEdit = -1;
}

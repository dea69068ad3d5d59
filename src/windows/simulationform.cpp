/*
 * Edits which parts take part in the controller's presence simulation and switches its status.
 * Init empties the form and asks for two lists, which may arrive in either order; load1 and load2
 * hold CompleteLoaded back until both are in. It moves the participating parts from parts to eml,
 * and from then on a tap on a row carries an item from one list to the other. The status button
 * sends its change at once, while the list goes out only on OK and only when changed is set.
 */
#include "windows/simulationform.h"

#include "base/clock.h"
#include "base/languages.h"
#include "base/listitems.h"
#include "base/localimages.h"
#include "model/theme.h"
#include "pages/scrollboxfix.h"
#include "windows/scenecontroller.h"
#include "windows/scenerules.h"
#include "windows/scenewindowkit.h"
#include "windows/settingsrules.h"
#include "windows/windowlook.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kDesignWidth = 403;
constexpr int kDesignHeight = 505;

// Statuses 1 and 3 share the play picture and 2 gets the recording one; any other number, 0
// included, falls back to the stop picture.
QString statusPicture(int status)
{
    switch (status) {
    case 1:
    case 3:
        return QStringLiteral("play");
    case 2:
        return QStringLiteral("rec");
    default:
        return QStringLiteral("stop");
    }
}

} // namespace

TSimulationForm::TSimulationForm(IzarvoDeviceValues& values, IzarvoFunctionData& data, IzarvoDialogs& dialogs,
    const TzarvoCellKit& cells, QWidget* parent)
    : QWidget(parent)
    , values_(values)
    , data_(data)
    , dialogs_(dialogs)
    , cells_(cells)
{
    setObjectName(QStringLiteral("presence simulation"));
    setWindowTitle(QStringLiteral("zarvo"));
    ScrollBox = MakeHostedBox(this, kDesignWidth, kDesignHeight, &cells_.scrollGuard);
    buildControls();
}

// The list controllers were given pointers to eml and parts, so they are deleted here while these
// members still exist; child objects left to the QWidget base would go only after them. Without
// lists the QPointers are null, and deleting null does nothing.
TSimulationForm::~TSimulationForm()
{
    values_.RemoveAllSenders(this);
    delete scon.data();
    delete scdi.data();
}

void TSimulationForm::buildControls()
{
    auto* page = AddBoxPage(ScrollBox, QStringLiteral("simulationcontent"));
    page->setAttribute(Qt::WA_StyledBackground);
    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(9, 10, 9, 12);
    root->setSpacing(8);
    auto* title = new QLabel(page);
    title->setObjectName(QStringLiteral("TitleLabel"));
    title->setProperty("role", QStringLiteral("heading"));
    root->addWidget(title);
    StatusButton = new QPushButton(page);
    StatusButton->setObjectName(QStringLiteral("StatusButton"));
    StatusButton->setMinimumHeight(44);
    StatusButton->setIconSize(QSize(28, 28));
    root->addWidget(StatusButton);
    auto* detailRow = new QHBoxLayout;
    SimuDetail = new QWidget(page);
    SimuDetail->setObjectName(QStringLiteral("SimuDetail"));
    SimuDetail->setAttribute(Qt::WA_StyledBackground);
    auto* detail = new QVBoxLayout(SimuDetail);
    detail->setContentsMargins(0, 4, 0, 4);
    detailRow->addWidget(SimuDetail, 1);
    // AddPanel is in no layout, so this row leaves the folded panel's width plus 6 pixels free
    // beside the list.
    detailRow->addSpacing(kAddPanelFolded + 6);
    root->addLayout(detailRow, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    CancelButton = new QPushButton(page);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    OKButton = new QPushButton(page);
    OKButton->setObjectName(QStringLiteral("OKButton"));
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
    page->installEventFilter(this);

    connect(StatusButton, &QPushButton::clicked, this, &TSimulationForm::StatusButtonClick);
    connect(Label1, &QPushButton::clicked, this, &TSimulationForm::AddPanelClick);
    connect(OKButton, &QPushButton::clicked, this, &TSimulationForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TSimulationForm::CancelButtonClick);
}

bool TSimulationForm::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::Resize)
        placeAddPanel();
    return QWidget::eventFilter(o, e);
}

void TSimulationForm::placeAddPanel()
{
    PlaceAddPanel({AddPanel, Label1, AddItemPanel}, SimuDetail, 9);
}

void TSimulationForm::freeListViews()
{
    FreeSceneList(scon);
    FreeSceneList(scdi);
}

void TSimulationForm::Init()
{
    open_ = true;
    changed = false;
    readonly = false;
    if (auto* t = ScrollBox->findChild<QLabel*>(QStringLiteral("TitleLabel")))
        t->setText(cells_.words.text(QStringLiteral("Presence simulation")));
    OKButton->setText(cells_.words.text(QStringLiteral("OK")));
    CancelButton->setText(cells_.words.text(QStringLiteral("Cancel")));
    if (auto* page = ScrollBox->content()->findChild<QWidget*>(QStringLiteral("simulationcontent")))
        page->setStyleSheet(WindowStyleSheet(QStringLiteral("#simulationcontent"), cells_.theme.designOne(),
                                cells_.theme.colorScheme())
            + SceneListStyleSheet());
    ShowAddPanel(false);
    freeListViews();
    parts.clear();
    eml.clear();
    simuparts.clear();
    simustatus = 0;
    UpdateStatus();
    load1 = false;
    load2 = false;
    using R = TzarvoFunctionResults;
    R* r = &data_.functionResults();
    // Each handler is set before its request, so an answer given during the call itself is not
    // missed. The open_ test drops an answer that comes after finish.
    results_.set(r, &R::partsItemsLoaded, [this](SceneItemList& l) {
        if (open_)
            PartsLoaded(l);
    });
    data_.getScheduleParts(this);
    results_.set(r, &R::simuItemsLoaded, [this](bool access, SceneItemList& l, bool ro, int status) {
        if (open_)
            SimuLoaded(access, l, ro, status);
    });
    data_.getSimulation(this);
}

// Aligns now and again after 200 and 400 ms, so that sizes which settle only after the window is
// shown are picked up too.
void TSimulationForm::InitDelayed()
{
    const auto realign = [this] {
        ScrollBox->updateGeometry();
        placeAddPanel();
        ScrollBox->update();
    };
    realign();
    TzTimer::singleShot(200, this, realign);
    TzTimer::singleShot(400, this, realign);
}

// Without access load1 stays false, so the arrival of the parts does not go on to build the lists
// and no rows appear.
void TSimulationForm::SimuLoaded(bool access, SceneItemList& newparts, bool ro, int curstatus)
{
    if (!access) {
        dialogs_.showWarning(cells_.words, QStringLiteral("No access"));
        return;
    }
    simustatus = curstatus;
    readonly = ro;
    UpdateStatus();
    simuparts = std::move(newparts);
    newparts.clear();
    load1 = true;
    if (load2)
        CompleteLoaded();
}

void TSimulationForm::PartsLoaded(SceneItemList& newparts)
{
    parts = std::move(newparts);
    newparts.clear();
    load2 = true;
    if (load1)
        CompleteLoaded();
}

// simuparts supplies only ids; the items shown come out of parts. With parts 4, 7 and 9 and a
// simulation of 7 and 12, eml gets 7, parts keeps 4 and 9, and 12 is passed over because no part
// has that id. The old list views go first, as they point at the lists refilled here.
void TSimulationForm::CompleteLoaded()
{
    changed = false;
    freeListViews();
    eml.clear();
    for (const auto& sim : simuparts) {
        if (!sim)
            continue;
        // The last part with the id, as the controller's list may repeat one.
        auto it = std::find_if(
            parts.rbegin(), parts.rend(), [&](const auto& p) { return p && p->id == sim->id; });
        if (it == parts.rend())
            continue;
        eml.push_back(std::move(*it));
        // The base() of a reverse iterator is one element further on. For the middle of three
        // parts, it.base() is the third, while std::next(it).base() is the middle one itself, the
        // entry just emptied.
        parts.erase(std::next(it).base());
    }
    // Comes after the matching, so a negative rtype only keeps a part out of the add panel; one
    // that already takes part stays in eml.
    std::erase_if(parts, [](const auto& p) { return !p || p->rtype < 0; });
    SortSceneItems(eml);
    SortSceneItems(parts);
    scon = HostSceneList(cells_, SimuDetail, &eml, true);
    scon->onPartSelectItem = [this](SceneListItem* item) { SimuItemRemove(item); };
    scdi = HostSceneList(cells_, AddItemPanel, &parts, true);
    scdi->onPartSelectItem = [this](SceneListItem* item) { SimuItemAdded(item); };
}

// Searches only from, comparing addresses. The list entry is moved, not the item itself, so the
// pointer stays valid for the caller.
bool TSimulationForm::moveItem(SceneListItem* item, SceneItemList& from, SceneItemList& to)
{
    const auto it = std::find_if(from.begin(), from.end(), [item](const auto& p) { return p.get() == item; });
    if (it == from.end())
        return false;
    item->changed = true;
    to.push_back(std::move(*it));
    from.erase(it);
    SortSceneItems(to);
    return true;
}

void TSimulationForm::SimuItemAdded(SceneListItem* item)
{
    if (readonly) {
        dialogs_.showWarning(cells_.words, QStringLiteral("No access"));
        return;
    }
    changed = true;
    if (scon)
        scon->setDeleteItem(nullptr);
    if (!item || !moveItem(item, parts, eml))
        return;
    // Called from a row of the list: the lists are rebuilt once the tap is over.
    if (scon)
        scon->RebuildLater();
    if (scdi)
        scdi->RebuildLater();
    ShowAddPanel(false);
}

void TSimulationForm::SimuItemRemove(SceneListItem* item)
{
    if (readonly) {
        dialogs_.showWarning(cells_.words, QStringLiteral("No access"));
        return;
    }
    changed = true;
    if (scon)
        scon->setDeleteItem(nullptr);
    if (!item || !moveItem(item, eml, parts))
        return;
    if (scon)
        scon->RebuildLater();
    if (scdi)
        scdi->RebuildLater();
    ShowAddPanel(false);
}

// The new status goes to the controller right away and the button shows it without waiting for an
// answer. Cancel does not take it back.
void TSimulationForm::StatusButtonClick()
{
    if (readonly) {
        dialogs_.showWarning(cells_.words, QStringLiteral("No access"));
        return;
    }
    simustatus = NextSimulationStatus(simustatus);
    data_.setSimulationStatus(simustatus, this);
    UpdateStatus();
}

void TSimulationForm::UpdateStatus()
{
    StatusButton->setText(cells_.words.text(SimulationStatusKey(simustatus)));
    const QImage picture = TLocalImages::getResourceImage(statusPicture(simustatus));
    StatusButton->setIcon(picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
}

void TSimulationForm::AddPanelClick()
{
    // No flag is kept for the panel's state: a width below 50 pixels counts as folded and the
    // click opens it, from 50 on the click folds it.
    ShowAddPanel(AddPanel->width() < 50);
}

void TSimulationForm::ShowAddPanel(bool show)
{
    AddItemPanel->setVisible(show);
    placeAddPanel();
}

void TSimulationForm::OKButtonClick()
{
    // ids only borrows the items, which stay in eml. An unchanged list is not sent, yet the window
    // still closes as confirmed.
    if (changed) {
        std::vector<const SceneListItem*> ids;
        for (const auto& p : eml)
            ids.push_back(p.get());
        data_.saveSimulation(SimulationRecord(ids), this);
    }
    finish(true);
}

void TSimulationForm::CancelButtonClick()
{
    finish(false);
}

// open_ is cleared and the result links are cut before done is called, so answers still on their
// way do not reach a closed form and the owner finds it already closed.
void TSimulationForm::finish(bool ok)
{
    open_ = false;
    results_.clear();
    ShowAddPanel(false);
    if (hooks.done)
        hooks.done(ok);
}

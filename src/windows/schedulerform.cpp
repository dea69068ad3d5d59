// The schedule editor: construction, loading, the list, and what its parts' reports do.
#include "windows/schedulerform.h"

#include "base/clock.h"
#include "base/colors.h"
#include "base/languages.h"
#include "base/localimages.h"
#include "base/text.h"
#include "model/theme.h"
#include "pages/scrollboxfix.h"
#include "pages/wrapcontrols.h"
#include "windows/calview.h"
#include "windows/scenecontroller.h"
#include "windows/scenerules.h"
#include "windows/scenewindowkit.h"
#include "windows/scheduleactioneditor.h"
#include "windows/scheduleactionpanel.h"
#include "windows/schedulecalendareditor.h"
#include "windows/scheduleenablepanel.h"
#include "windows/scheduleinputs.h"
#include "windows/schedulekit.h"
#include "windows/schedulestandardeditor.h"
#include "windows/scheduletimeeditor.h"
#include "windows/settingsrules.h"
#include "windows/windowlook.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScroller>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace schedulekit;

namespace {

// The size handed to MakeHostedBox for the form's content.
constexpr int kDesignWidth = 557;
constexpr int kDesignHeight = 775;
// The wait between sending a saved schedule and asking for the schedules again.
constexpr int kReloadDelayMs = 1000;
constexpr int kGoBackDelayMs = 100;
// Holds the schedule's nr, by which SchedulersLVChange finds the entry in schl; the loading row
// holds -1.
constexpr int kTagRole = Qt::UserRole;
constexpr int kAddRowRole = Qt::UserRole + 1;
// The height a row has at least: one line, or two with its detail.
constexpr int kRowLeastHeightRole = Qt::UserRole + 2;

// The year comes from the program's own Clock, the same source the date field uses for today.
int currentYear()
{
    return QDateTime::fromMSecsSinceEpoch(Clock().wallMs()).date().year();
}

// What the shared window look leaves out: pressed tabs and mode buttons on the accent, and spin
// boxes with a finger-sized minus at the left and plus at the right (the platform's arrows were
// about 10 px high).
QString ScheduleControlsStyleSheet(bool designOne, int scheme)
{
    const TSettingsPalette p = SettingsPalette(designOne, scheme);
    QString s;
    // The style sheet's min-height leaves out the border: 42 pixels plus a 1 pixel border above
    // and below make the 44 of kTargetHeight.
    s += QStringLiteral(
        "#schedulercontent QSpinBox { background: %1; color: %2; border: 1px solid %3; border-radius: 6px; "
        "min-height: %4px; }\n")
             .arg(CssColour(p.field), CssColour(p.fieldText), CssColour(p.fieldBorder))
             .arg(kTargetHeight - 2);
    // The buttons are placed from the border edge, so their 44 pixels fill the field's full
    // height. TTouchSpinBox reads these rectangles back from the style to place its signs.
    s += QStringLiteral("#schedulercontent QSpinBox::down-button { subcontrol-origin: border; "
                        "subcontrol-position: center left; "
                        "width: %1px; height: %1px; border: none; border-right: 1px solid %2; }\n"
                        "#schedulercontent QSpinBox::up-button { subcontrol-origin: border; "
                        "subcontrol-position: center right; "
                        "width: %1px; height: %1px; border: none; border-left: 1px solid %2; }\n")
             .arg(kTargetHeight)
             .arg(CssColour(p.fieldBorder));
    s += QStringLiteral("#schedulercontent QSpinBox::up-button:pressed, #schedulercontent "
                        "QSpinBox::down-button:pressed { background: %1; }\n")
             .arg(CssColour(p.primary));
    s += QStringLiteral(
        "#schedulercontent QPushButton:checked { background: %1; color: %2; border: 1px solid %1; "
        "font-weight: bold; }\n")
             .arg(CssColour(p.primary), CssColour(p.primaryText));
    s += QStringLiteral(
        "#schedulercontent QFrame[role=\"group\"] { border: 1px solid %1; border-radius: 6px; }\n")
             .arg(CssColour(p.fieldBorder));
    return s;
}

} // namespace

// Only builds the widgets. Texts, style and data come with Init, which can run again on the same
// form.
TSchedulerForm::TSchedulerForm(IzarvoDeviceValues& values, IzarvoFunctionData& data, IzarvoDialogs& dialogs,
    const TzarvoCellKit& cells, QWidget* parent)
    : QWidget(parent)
    , values_(values)
    , data_(data)
    , dialogs_(dialogs)
    , cells_(cells)
{
    setObjectName(QStringLiteral("scheduler"));
    setWindowTitle(QStringLiteral("zarvo"));
    ScrollBox = MakeHostedBox(this, kDesignWidth, kDesignHeight, &cells_.scrollGuard);
    buildControls();
}

TSchedulerForm::~TSchedulerForm()
{
    // Comes first, so that the device values no longer hold this form as a sender while its parts
    // go.
    values_.RemoveAllSenders(this);
    // The links go first, then the lists that show the items, then the items.
    calendar->clearBlocks();
    selectSli.reset();
    selectAction.reset();
    schl.clear();
    // As child widgets these would otherwise be deleted by QWidget's destructor, which runs after
    // the members scl and cpe that they show are gone.
    delete scdi.data();
    delete scde.data();
}

// --- construction ---

void TSchedulerForm::buildControls()
{
    auto* page = AddBoxPage(ScrollBox, QStringLiteral("schedulercontent"));
    page->setAttribute(Qt::WA_StyledBackground);
    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(12, 10, 12, 12);
    root->setSpacing(8);
    auto* title = label(page, "TitleLabel");
    title->setProperty("role", QStringLiteral("heading"));
    root->addWidget(title);

    body = new QStackedWidget(page);
    SchedulersLV = new QListWidget(body);
    SchedulersLV->setObjectName(QStringLiteral("SchedulersLV"));
    SchedulersLV->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QScroller::grabGesture(SchedulersLV->viewport(), QScroller::LeftMouseButtonGesture);
    // eventFilter refits the rows when the viewport gets another width, since wrapped texts then
    // need another height.
    SchedulersLV->viewport()->installEventFilter(this);
    body->addWidget(SchedulersLV);

    DetailPanel = new QWidget(body);
    DetailPanel->setObjectName(QStringLiteral("DetailPanel"));
    auto* detail = new QVBoxLayout(DetailPanel);
    detail->setContentsMargins(0, 0, 0, 0);
    detail->setSpacing(6);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(label(DetailPanel, "NameLabel"));
    NameEdit = new QLineEdit(DetailPanel);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setMinimumHeight(kTargetHeight);
    nameRow->addWidget(NameEdit, 1);
    detail->addLayout(nameRow);
    // The three kinds go on in a second row where a language's names need it.
    auto* typeRow = new TzFlowLayout(nullptr, 24);
    auto* types = new QButtonGroup(this);
    RadioButton1 = new QRadioButton(DetailPanel);
    RadioButton2 = new QRadioButton(DetailPanel);
    RadioButton3 = new QRadioButton(DetailPanel);
    // The button ids run 0, 1, 2 and are used directly as the schedule's stype in TypeChange.
    int id = 0;
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3}) {
        r->setMinimumHeight(kTargetHeight);
        types->addButton(r, id++);
        typeRow->addWidget(r);
    }
    detail->addLayout(typeRow);
    detailStack = new QStackedWidget(DetailPanel);
    standard = new TScheduleStandardEditor(cells_.words, detailStack);
    // The editor asks for the schedule each time instead of keeping a pointer, because selectSli
    // is replaced whenever another row is opened.
    standard->schedule = [this] { return selectSli.get(); };
    // While initselect is set the form is filling the controls itself, and their signals must not
    // count as edits.
    standard->quiet = [this] { return initselect; };
    standard->changed = [this] { Setchanged(true); };
    DetailPanelStandard = standard->panel;
    enable1 = makeEnablePanel(DetailPanelStandard);
    action1 = new TScheduleActionPanel(cells_.popups, cells_.words, DetailPanelStandard, false);
    wireActionPanel(action1);
    standard->addGroups({enable1->panel, action1->panel});
    calendar = new TScheduleCalendarEditor(detailStack, this, cells_.words);
    DetailPanelDayWeek = calendar->panel;
    enable2 = makeEnablePanel(DetailPanelDayWeek);
    calendar->setEnablePanel(enable2->panel);
    // The calendar only reports taps; the form holds the edited action or time and decides what
    // becomes of it.
    calendar->actionClicked = [this](int row) { ActionsLBItemClick(row); };
    calendar->timeClicked = [this](int t) { TimeClick(t); };
    calendar->timeItemClicked = [this](SchedulerTime* st) { TimeItemClick(st); };
    calendar->addTime = [this] { PopupAddItem(); };
    calendar->changeTime = [this] { PopupChangeItem(); };
    calendar->deleteTime = [this] { PopupDeleteItem(); };
    detailStack->addWidget(DetailPanelStandard);
    detailStack->addWidget(DetailPanelDayWeek);
    // The schedule's controls scroll by drag in a low window; name, type and the buttons stay.
    detail->addWidget(DragScrolledMiddle(DetailPanel, detailStack, &cells_.scrollGuard), 1);
    body->addWidget(DetailPanel);
    root->addWidget(body, 1);

    auto* bottom = new QHBoxLayout;
    DeleteButton = button(page, "DeleteButton");
    bottom->addWidget(DeleteButton);
    bottom->addStretch(1);
    CancelButton = button(page, "CancelButton");
    OKButton = button(page, "OKButton");
    OKButton->setProperty("role", QStringLiteral("primary"));
    for (QPushButton* b : {DeleteButton, CancelButton, OKButton}) {
        b->setMinimumWidth(110);
        // DeleteButton is already in the row, left of the stretch; adding it again would move it
        // to the right.
        if (b != DeleteButton)
            bottom->addWidget(b);
    }
    root->addLayout(bottom);

    // The two picker panels are children of the page outside its layout: placeOverlays gives them
    // their place. Widgets made after them, such as the pop-up editors, lie above them until
    // showPicker raises a picker.
    SelectItemPanel = new QFrame(page);
    SelectItemPanel->setObjectName(QStringLiteral("SelectItemPanel"));
    SelectItemPanelEN = new QFrame(page);
    SelectItemPanelEN->setObjectName(QStringLiteral("SelectItemPanelEN"));
    for (QWidget* p : {SelectItemPanel, SelectItemPanelEN}) {
        p->setProperty("role", QStringLiteral("panel"));
        p->setAttribute(Qt::WA_StyledBackground);
        auto* l = new QVBoxLayout(p);
        l->setContentsMargins(4, 4, 4, 4);
        p->resize(312, 450);
        p->hide();
    }
    actionEditor = new TScheduleActionEditor(cells_.popups, cells_.words, page);
    action2 = actionEditor->actionPanel;
    // Both action panels get the same callbacks; actionTarget decides at the time of use where
    // their changes go.
    wireActionPanel(action2);
    actionEditor->changed = [this] { Setchanged(true); };
    actionEditor->accepted = [this] { OKActionButtonClick(); };
    actionEditor->deleted = [this] { ActionEditDeleteButtonClick(); };
    timeEditor = new TScheduleTimeEditor(cells_.words, page);
    timeEditor->changed = [this] { Setchanged(true); };
    timeEditor->accepted = [this] { OKTimeButtonClick(); };
    page->installEventFilter(this);

    connect(SchedulersLV, &QListWidget::currentRowChanged, this, [this] { SchedulersLVChange(); });
    // idClicked follows a user's click but not setChecked, so the form can set the radio buttons
    // without calling TypeChange.
    connect(types, &QButtonGroup::idClicked, this, &TSchedulerForm::TypeChange);
    connect(NameEdit, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (selectSli && !initselect) {
            selectSli->name = t;
            Setchanged(true);
        }
    });
    connect(DeleteButton, &QPushButton::clicked, this, &TSchedulerForm::DeleteButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TSchedulerForm::CancelButtonClick);
    connect(OKButton, &QPushButton::clicked, this, &TSchedulerForm::OKButtonClick);
}

// Runs on every Init, so a changed language or theme is taken up when the window opens again. The
// texts are set before the loop at the end, which reserves room for the captions as they then
// stand.
void TSchedulerForm::translate()
{
    // The title and name labels have no member of their own and are found by object name.
    if (auto* t = ScrollBox->findChild<QLabel*>(QStringLiteral("TitleLabel")))
        t->setText(ls(cells_.words, "Scheduler"));
    if (auto* name = ScrollBox->findChild<QLabel*>(QStringLiteral("NameLabel")))
        name->setText(ls(cells_.words, "Name"));
    RadioButton1->setText(ls(cells_.words, "Standard scheduler"));
    RadioButton2->setText(ls(cells_.words, "Day scheduler"));
    RadioButton3->setText(ls(cells_.words, "Week scheduler"));
    standard->translate();
    for (TScheduleEnablePanel* e : {enable1, enable2})
        e->translate();
    action1->translate();
    timeEditor->translate();
    actionEditor->translate();
    DeleteButton->setText(ls(cells_.words, "Delete"));
    CancelButton->setText(ls(cells_.words, "Cancel"));
    OKButton->setText(ls(cells_.words, "OK"));
    calendar->translate();
    // The schedule's own rules come last: where selectors weigh the same, a later rule of a style
    // sheet wins.
    if (auto* page = ScrollBox->content()->findChild<QWidget*>(QStringLiteral("schedulercontent")))
        page->setStyleSheet(WindowStyleSheet(QStringLiteral("#schedulercontent"), cells_.theme.designOne(),
                                cells_.theme.colorScheme())
            + SceneListStyleSheet()
            + ScheduleControlsStyleSheet(cells_.theme.designOne(), cells_.theme.colorScheme()));
    // A pressed tab or mode button writes its caption in bold: it keeps the room for that.
    for (QPushButton* b : ScrollBox->findChildren<QPushButton*>())
        if (b->isCheckable())
            ReserveBoldCaption(b);
}

bool TSchedulerForm::eventFilter(QObject* o, QEvent* e)
{
    // Returning false lets the viewport handle its resize as usual; the filter only listens.
    if (e->type() == QEvent::Resize && o == SchedulersLV->viewport()) {
        fitListRows();
        return false;
    }
    // The other watched object is the page, whose overlays lie outside the layout and have to
    // follow its size by hand.
    if (e->type() == QEvent::Resize)
        placeOverlays();
    return QWidget::eventFilter(o, e);
}

void TSchedulerForm::placeOverlays()
{
    auto* page = ScrollBox->content()->findChild<QWidget*>(QStringLiteral("schedulercontent"));
    if (!page)
        return;
    for (QWidget* w : {actionEditor->panel(), timeEditor->panel()})
        w->setGeometry(page->rect());
    // The pickers start 24 pixels down and keep 8 free below: a page 775 high leaves 743, so 450
    // holds, while one 400 high gives 368.
    const int h = std::min(450, page->height() - 24 - 8);
    SelectItemPanel->setGeometry(8, 24, 312, h);
    // Starts at 230 unless that would cross the right edge: a page 557 wide allows 237, so 230
    // holds, while one 500 wide moves the panel to 180.
    SelectItemPanelEN->setGeometry(std::min(230, page->width() - 312 - 8), 24, 312, h);
}

// --- opening and loading ---

void TSchedulerForm::Init()
{
    open_ = true;
    // askToSave and DeleteButtonClick compare this number before and after their question to
    // notice that the window was opened again meanwhile.
    ++generation_;
    translate();
    fchanged = false;
    // The edit and the picker lists hold pointers into the lists cleared below, so both are
    // dropped before them.
    closeDetail();
    freePickers();
    // The schedules link into the command tree and the parts: they go first.
    schl.clear();
    cpe.clear();
    scl.clear();
    cpl.clear();
    {
        // Without the blocker, clearing the list would call SchedulersLVChange in the middle of
        // the reset.
        const QSignalBlocker block(SchedulersLV);
        SchedulersLV->clear();
        auto* loading = new QListWidgetItem(ls(cells_.words, "Loading scheduler..."));
        loading->setData(kTagRole, -1);
        loading->setFlags(Qt::ItemIsEnabled);
        SchedulersLV->addItem(loading);
        SchedulersLV->setCurrentRow(-1);
    }
    // The flags are reset and the handlers bound before the requests go out, so that an answer
    // arriving at once is still counted.
    load1 = load2 = load3 = false;
    bindEvents();
    data_.getCommands(this);
    data_.getSchedulers(this);
    data_.getScheduleParts(this);
}

void TSchedulerForm::bindEvents()
{
    using R = TzarvoFunctionResults;
    R* r = &data_.functionResults();
    // The open_ test drops an answer that comes after the window was closed.
    results_.set(r, &R::schedulersLoaded, [this](SchedulerItemList& l) {
        if (open_)
            SchedulersLoaded(l);
    });
    results_.set(r, &R::commandsLoaded, [this](SceneItemList& l) {
        if (open_)
            CommandsLoaded(l);
    });
    results_.set(r, &R::partsItemsLoaded, [this](SceneItemList& l) {
        if (open_)
            PartsLoaded(l);
    });
}

// Aligns the box and its overlays at once and again after 200 and 400 ms, so that sizes which
// settle a little later are taken up as well.
void TSchedulerForm::InitDelayed()
{
    const auto realign = [this] {
        ScrollBox->updateGeometry();
        placeOverlays();
        ScrollBox->update();
    };
    realign();
    TzTimer::singleShot(200, this, realign);
    TzTimer::singleShot(400, this, realign);
}

// The picker lists show the items of scl and cpe, so this has to run before those are cleared or
// refilled.
void TSchedulerForm::freePickers()
{
    FreeSceneList(scdi);
    FreeSceneList(scde);
    SelectItemPanel->hide();
    SelectItemPanelEN->hide();
}

// Takes over a list of schedules, on the first load as well as on a reload after saving. The
// entries are moved out of newList, which ends up empty.
void TSchedulerForm::SchedulersLoaded(SchedulerItemList& newList)
{
    // An empty answer changes nothing: load1 stays as it was, so on a first load the loading row
    // remains.
    if (newList.empty())
        return;
    // Read before sorting, which may bring another entry to the front.
    if (newList.front())
        addnotallowed = newList.front()->addnotallowed;
    SortSchedules(newList);
    schl.clear();
    bool first = true;
    for (auto& s : newList) {
        if (!s)
            continue;
        // The settings shared by the schedules are taken from the first entry that is not null.
        // This comes before the stype test, so an entry with stype -1 can supply them although it
        // is not listed.
        if (first) {
            weeknday = s->weeknday;
            sunenabled = s->sunenabled;
            sunrisetime = s->sunrisetime;
            sunsettime = s->sunsettime;
            first = false;
        }
        NormaliseLoadedTime(*s);
        if (s->stype != -1)
            schl.push_back(std::move(s));
    }
    newList.clear();
    // Whichever of the three answers comes last completes the load. If commands and parts are
    // there already, the schedules do it here; otherwise CommandsLoaded or PartsLoaded does. A
    // later list of schedules takes the lighter path below.
    if (!load1) {
        load1 = true;
        if (load2 && load3)
            CompleteLoaded(true);
    } else if (load2 && load3) {
        CompleteLoaded(false);
        // The rows carry the controller's numbers now: a schedule saved as new opens and
        // deletes by the number the controller gave it.
        if (!selectSli)
            RebuildList(true);
    }
}

// Stores the commands and completes the load if schedules and parts are there. The argument is a
// reference to the sender's list; moving from it and clearing it leaves that list empty.
void TSchedulerForm::CommandsLoaded(SceneItemList& newcommands)
{
    scl = std::move(newcommands);
    newcommands.clear();
    load2 = true;
    if (load1 && load3)
        CompleteLoaded(true);
}

void TSchedulerForm::PartsLoaded(SceneItemList& newparts)
{
    cpl = std::move(newparts);
    newparts.clear();
    load3 = true;
    if (load1 && load2)
        CompleteLoaded(true);
}

// Links the schedules to the objects they name. With doall it also builds the items of both
// pickers and the visible list; a mere reload of schedules passes false and keeps the pickers,
// with the edit's pointers into them.
void TSchedulerForm::CompleteLoaded(bool doall)
{
    // The old picker lists still show scl and cpe, which are changed below.
    if (doall)
        freePickers();
    std::vector<SceneListItem*> parts;
    for (const auto& p : cpl)
        parts.push_back(p.get());
    // Needed on a reload too, because schl then holds new schedule objects.
    for (auto& s : schl)
        LinkSchedule(*s, scl, parts);
    if (!doall)
        return;
    // An entry of the form's own, which offers sending the time and date among the actions.
    auto send = std::make_unique<SceneListItem>();
    send->rtype = -2;
    send->name = ls(cells_.words, "Send time/date");
    scl.push_back(std::move(send));
    cpe.clear();
    for (const auto& p : cpl) {
        if (!p)
            continue;
        // The action picker gets copies: scl owns its items, and cpl keeps the originals that the
        // schedules were linked against.
        scl.push_back(CloneSceneItem(*p));
        // Parts of the other types can be picked for an action but not as an enable condition.
        if (p->rtype == 0 || p->rtype == 1)
            cpe.push_back(CloneSceneItem(*p));
    }
    SortScheduleItems(cpe);
    SortScheduleItems(scl);
    // Hosted after sorting, when the lists have their final content. The form keeps owning the
    // items; the picker gets the list's address.
    scdi = HostSceneList(cells_, SelectItemPanel, &scl, true);
    scdi->onPartSelectItem = [this](SceneListItem* item) { ActionItemSelect(item); };
    scde = HostSceneList(cells_, SelectItemPanelEN, &cpe, true);
    scde->onPartSelectItem = [this](SceneListItem* item) { EnableItemSelect(item); };
    RebuildList(false);
}

// The delayed call from Save may come after the window was closed, hence the test.
void TSchedulerForm::ReloadSchedulers()
{
    if (open_)
        data_.getSchedulers(this);
}

// --- list ---

void TSchedulerForm::RebuildList(bool keepSelection)
{
    const int selected = SchedulersLV->currentRow();
    // The signals stay blocked to the end, so neither clearing the list nor restoring the row
    // opens a schedule or drops the open edit.
    const QSignalBlocker block(SchedulersLV);
    SchedulersLV->clear();
    const TWindowPalette palette = WindowPalette(cells_.theme.designOne(), cells_.theme.colorScheme());
    const auto addRow = [&](const QString& text, const QString& detail, TAlphaColor colour, int tag,
                            bool add) {
        auto* row = new QListWidgetItem;
        row->setData(kTagRole, tag);
        row->setData(kAddRowRole, add);
        // Kept apart from the size hint, because fitListRows overwrites the hint and still needs
        // the least height at the next width.
        row->setData(kRowLeastHeightRole, detail.isEmpty() ? 48 : 66);
        row->setSizeHint(QSize(0, detail.isEmpty() ? 48 : 66));
        SchedulersLV->addItem(row);
        auto* cell = new QWidget;
        // Lets taps and drags pass through the labels to the list below, which does the selecting
        // and scrolling.
        cell->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* lines = new QVBoxLayout(cell);
        lines->setContentsMargins(10, 4, 10, 4);
        lines->setSpacing(0);
        auto* top = new QLabel(text);
        top->setTextFormat(Qt::PlainText);
        // A description longer than the row (the time words of some languages) goes on in a
        // second line; the row grows with it.
        top->setWordWrap(true);
        QFont f = top->font();
        f.setPixelSize(16);
        top->setFont(f);
        top->setStyleSheet(QStringLiteral("color: %1").arg(CssColour(ReadableText(colour, palette.list))));
        lines->addWidget(top);
        if (!detail.isEmpty()) {
            auto* bottom = new QLabel(detail);
            bottom->setTextFormat(Qt::PlainText);
            bottom->setStyleSheet(QStringLiteral("color: %1")
                                      .arg(CssColour(ReadableText(palette.secondaryText, palette.list))));
            lines->addWidget(bottom);
        }
        SchedulersLV->setItemWidget(row, cell);
    };
    const int year = currentYear();
    // Standard schedules get a second line with their detail; day and week schedules stay on one.
    for (const auto& s : schl)
        addRow(s->getDescString(cells_.words, 1, year),
            s->stype == 0 ? s->getDescString(cells_.words, 2, year) : QString(), s->getDescColor(), s->nr,
            false);
    if (!addnotallowed)
        addRow(ls(cells_.words, "Add schedule"), QString(), palette.listText, kNewScheduleNr, true);
    // The rows need their widgets before the wrapped height can be measured.
    fitListRows();
    if (keepSelection && selected >= 0 && selected < SchedulersLV->count())
        SchedulersLV->setCurrentRow(selected);
}

void TSchedulerForm::fitListRows()
{
    const int width = SchedulersLV->viewport()->width();
    for (int i = 0; i < SchedulersLV->count(); ++i) {
        QListWidgetItem* row = SchedulersLV->item(i);
        QWidget* cell = SchedulersLV->itemWidget(row);
        if (!cell || !cell->layout())
            continue;
        const int least = row->data(kRowLeastHeightRole).toInt();
        // A text that needs 70 pixels makes a row of 48 grow to 70; one that needs 30 leaves it at
        // 48.
        row->setSizeHint(QSize(0, std::max(least, cell->layout()->totalHeightForWidth(width))));
    }
}

// Sets the mark that makes closing ask for saving. It also hides both pickers whatever v is, which
// is how a picker closes after an item was chosen.
void TSchedulerForm::Setchanged(bool v)
{
    fchanged = v;
    SelectItemPanel->hide();
    SelectItemPanelEN->hide();
}

// Asks whether to save the edit. True means the caller may go on, for yes as well as for no; false
// means the form is gone or the edit asked about no longer exists, and the caller has to stop.
bool TSchedulerForm::askToSave()
{
    const quint64 before = generation_;
    QPointer<TSchedulerForm> self(this);
    // While the question is open, row changes and the OK, Cancel and Delete buttons are ignored.
    WarningMessageQAsked = true;
    const bool yes
        = dialogs_.confirmWarning(cells_.words, QStringLiteral("Schedule has changed, save the changed?"));
    // The form may have been deleted during the question; no member may be touched then.
    if (!self)
        return false;
    WarningMessageQAsked = false;
    // The window may have been opened again meanwhile: its lists and the edit are new then.
    if (generation_ != before || !selectSli)
        return false;
    if (yes)
        Save();
    return true;
}

// Opens the schedule of the current row. An unsaved edit is settled first; then a copy of the
// list's entry is made and the controls are filled from it.
void TSchedulerForm::SchedulersLVChange()
{
    timesrebuild = true;
    calendar->scrollToMorningNext();
    // Before the first schedules arrive there is only the loading row, which opens nothing.
    if (WarningMessageQAsked || !load1)
        return;
    // At this point the current row is already the new one. If the user saves, RebuildList(true)
    // keeps that row, and the code below opens it.
    if (fchanged && selectSli && !askToSave())
        return;
    QListWidgetItem* row = SchedulersLV->currentItem();
    selectSli.reset();
    selectAction.reset();
    popupTimeEditItem = nullptr;
    calendar->clearBlocks();
    if (!row) {
        closeDetail();
        return;
    }
    const int tag = row->data(kTagRole).toInt();
    // A new schedule is not in schl yet; it gets its real number in Save. The shared sun and week
    // settings are copied in because no controller entry supplies them.
    if (row->data(kAddRowRole).toBool()) {
        selectSli = std::make_unique<SchedulerListItem>();
        selectSli->nr = kNewScheduleNr;
        selectSli->componentID = -2;
        selectSli->sunenabled = sunenabled;
        selectSli->weeknday = weeknday;
        selectIsNew = true;
    } else if (tag != -1) {
        // Searches from the end, so if two entries had the same nr the later one would open.
        for (auto it = schl.rbegin(); it != schl.rend(); ++it) {
            if ((*it)->nr == tag) {
                selectSli = std::make_unique<SchedulerListItem>();
                // The edit works on a copy, so the list's entry stays untouched until Save and
                // dropping the edit is enough to cancel.
                selectSli->CopyFrom(**it);
                break;
            }
        }
        selectIsNew = false;
    }
    // Reached for the loading row or for a number that is no longer in schl.
    if (!selectSli) {
        closeDetail();
        return;
    }
    // Held until the controls are filled: their handlers test it and would otherwise write
    // half-filled values back or mark the schedule as changed.
    initselect = true;
    // With 0 no day bit would be set; 127 sets the seven lowest bits.
    if (selectSli->wday == 0)
        selectSli->wday = 127;
    standard->fill();
    updateActionPanel();
    fillEnable();
    UpdateActionList();
    const int type = selectSli->stype;
    {
        QRadioButton* radios[] = {RadioButton1, RadioButton2, RadioButton3};
        // The clamp keeps an unexpected stype from reaching outside the array of three.
        radios[std::clamp(type, 0, 2)]->setChecked(true);
    }
    if (type == 1 || type == 2)
        showCalendar();
    else
        detailStack->setCurrentWidget(DetailPanelStandard);
    NameEdit->setText(selectSli->name);
    standard->setSunEnabled(sunenabled);
    RadioButton2->setEnabled(weeknday);
    RadioButton3->setEnabled(weeknday);
    body->setCurrentWidget(DetailPanel);
    DeleteButton->show();
    // A new schedule exists only in the edit, so there is nothing to delete yet.
    DeleteButton->setEnabled(!selectIsNew);
    initselect = false;
    // Follows the filling, so a mark set on the way does not count as the user's change.
    fchanged = false;
}

// Drops the edit with its pop-ups and returns to the list, without asking or saving; callers
// settle unsaved changes first.
void TSchedulerForm::closeDetail()
{
    // The blocks point at times owned by selectSli, so they go before it.
    calendar->clearBlocks();
    selectSli.reset();
    selectAction.reset();
    newTime.reset();
    popupTimeEditItem = nullptr;
    selectIsNew = false;
    actionEditor->hide();
    timeEditor->hide();
    SelectItemPanel->hide();
    SelectItemPanelEN->hide();
    {
        const QSignalBlocker block(SchedulersLV);
        // With no current row, tapping the same schedule again counts as a row change and opens
        // it. The blocker keeps this reset itself from calling SchedulersLVChange.
        SchedulersLV->setCurrentRow(-1);
    }
    body->setCurrentWidget(SchedulersLV);
    DeleteButton->hide();
    fchanged = false;
}

// Tells whether the key was used. An open picker is closed first; otherwise the key acts like
// Cancel, which steps back one level at a time.
bool TSchedulerForm::escapePressed()
{
    if (!open_)
        return false;
    if (!SelectItemPanel->isHidden() || !SelectItemPanelEN->isHidden()) {
        SelectItemPanel->hide();
        SelectItemPanelEN->hide();
        return true;
    }
    CancelButtonClick();
    return true;
}

// Closes one level inside the window, if a schedule is open. False leaves closing the window
// itself to the caller.
bool TSchedulerForm::closeInnerPanel()
{
    if (!selectSli)
        return false;
    CancelButtonClick();
    return true;
}

// --- standard schedule ---

void TSchedulerForm::showCalendar()
{
    detailStack->setCurrentWidget(DetailPanelDayWeek);
    calendar->showTimes(selectSli.get(), sunrisetime, sunsettime);
    if (selectSli)
        timesrebuild = false;
}

// Changes the kind of the open schedule. ChangeScheduleType adapts the data; the matching editor
// is then filled and shown.
void TSchedulerForm::TypeChange(int newType)
{
    if (!selectSli || initselect)
        return;
    const int current = selectSli->stype;
    QRadioButton* radios[] = {RadioButton1, RadioButton2, RadioButton3};
    // The click has already moved the radio button, so a refused type has to be set back. Day and
    // week schedules need weeknday.
    if (newType == current || (newType != 0 && !weeknday)) {
        radios[std::clamp(current, 0, 2)]->setChecked(true);
        return;
    }
    // popupTimeEditItem points into the schedule's times, so it is handed over to be changed along
    // with them.
    ChangeScheduleType(*selectSli, newType, &popupTimeEditItem);
    timesrebuild = true;
    if (newType == 0) {
        // Filling the standard controls from the changed schedule must not be taken for edits.
        initselect = true;
        standard->fill();
        updateActionPanel();
        initselect = false;
        detailStack->setCurrentWidget(DetailPanelStandard);
    } else {
        calendar->scrollToMorningNext();
        UpdateActionList();
        showCalendar();
    }
    fillEnable();
    Setchanged(true);
}

// --- enable condition ---

void TSchedulerForm::showEnableMode(int entry)
{
    // Both panels are updated, also the hidden one, so a change of type shows the same condition.
    for (TScheduleEnablePanel* e : {enable1, enable2})
        e->show(entry, selectSli.get());
}

TScheduleEnablePanel* TSchedulerForm::makeEnablePanel(QWidget* parent)
{
    auto* e = new TScheduleEnablePanel(cells_.words, parent);
    e->modeChosen = [this](int mode) { EnabledCBChange(mode); };
    e->inverted = [this](bool on) { InvertCBChange(on); };
    e->changeObject = [this] { ChangeObjectClick(); };
    e->datesEdited = [this] {
        if (!initselect)
            Setchanged(true);
    };
    return e;
}

// Turns the stored condition into the entry of the selection box. A linked object decides first,
// whatever enabled holds; after that 3 gives the period, 1 gives entry 0 and other values give
// entry 1.
void TSchedulerForm::fillEnable()
{
    const SchedulerListItem& s = *selectSli;
    if (s.sceneItemEnable)
        showEnableMode(2);
    else if (s.enabled == 3)
        showEnableMode(3);
    else
        showEnableMode(s.enabled == 1 ? 0 : 1);
}

void TSchedulerForm::EnabledCBChange(int entry)
{
    if (!selectSli || initselect)
        return;
    SchedulerListItem& s = *selectSli;
    switch (entry) {
    case 0:
    case 1:
        // Entry and stored value run opposite ways: entry 0 stores 1 and entry 1 stores 0.
        s.enabled = entry == 0 ? 1 : 0;
        s.enabledComponent = -1;
        s.enabledOptions = 0;
        s.sceneItemEnable = nullptr;
        break;
    case 2:
        s.enabled = 2;
        // No object has been picked yet; EnableItemSelect fills in its id later. An object linked
        // earlier is kept.
        if (!s.sceneItemEnable)
            s.enabledComponent = -1;
        break;
    case 3:
        s.enabled = 3;
        // The period stores -2 here, which tells it apart from the -1 that means no object.
        s.enabledComponent = -2;
        s.enabledOptions = 0;
        s.sceneItemEnable = nullptr;
        break;
    default:
        return;
    }
    showEnableMode(entry);
    Setchanged(true);
}

void TSchedulerForm::InvertCBChange(bool on)
{
    if (!selectSli)
        return;
    selectSli->enabledOptions = on ? 1 : 0;
    // Brings the other panel's box into step. A check box that already has the state sends no
    // toggle, so this does not go round in circles.
    for (TScheduleEnablePanel* e : {enable1, enable2})
        e->InvertCB->setChecked(on);
    Setchanged(true);
}

void TSchedulerForm::showPicker(QWidget* host, bool show)
{
    host->setVisible(show);
    // Raised because the pop-up editors were made later and would cover it.
    if (show)
        host->raise();
}

// Shows the action picker at its top level, or hides it if it is open, so the same button opens
// and closes it. The other picker is closed first, as the two overlap.
void TSchedulerForm::ChangeActionClick()
{
    if (!scdi)
        return;
    SelectItemPanelEN->hide();
    scdi->setToMainItem();
    placeOverlays();
    showPicker(SelectItemPanel, SelectItemPanel->isHidden());
}

void TSchedulerForm::ChangeObjectClick()
{
    if (!scde)
        return;
    SelectItemPanel->hide();
    scde->setToMainItem();
    placeOverlays();
    showPicker(SelectItemPanelEN, SelectItemPanelEN->isHidden());
}

// Makes the picked item the enable condition, or steps the picker back one level if the Back row
// was tapped.
void TSchedulerForm::EnableItemSelect(SceneListItem* item)
{
    if (!item || !selectSli)
        return;
    if (item->rtype == -1 && item->id == 0) {
        // The Back row: its own list is rebuilt once the tap is over.
        if (scde)
            TzTimer::singleShot(kGoBackDelayMs, scde.data(), [list = scde] {
                if (list)
                    list->goBackList();
            });
        return;
    }
    // A plain pointer to an item the edit does not own. The edit therefore has to be dropped
    // before the picker's items are, as Init does.
    selectSli->sceneItemEnable = item;
    selectSli->enabledComponent = item->id;
    // A newly picked object starts without inversion.
    selectSli->enabledOptions = 0;
    selectSli->enabled = 2;
    showEnableMode(2);
    // Also closes the picker.
    Setchanged(true);
}

void TSchedulerForm::ActionItemSelect(SceneListItem* item)
{
    const auto target = actionTarget();
    if (!item || !target)
        return;
    // False means the item is not one to store; the picker then goes back a level after a short
    // delay, once the tap on its row is over. The captured pointer is tested because the list may
    // be freed by then.
    if (!ApplyPickedItem(*target, *item)) {
        if (scdi)
            TzTimer::singleShot(kGoBackDelayMs, scdi.data(), [list = scdi] {
                if (list)
                    list->goBackList();
            });
        return;
    }
    // An open action may take its name from the object; the editor decides that.
    if (selectAction)
        actionEditor->nameAfter(item->name);
    updateActionPanel();
    Setchanged(true);
}

// --- action panel ---

std::optional<TActionFields> TSchedulerForm::actionTarget()
{
    if (selectAction && actionEditor->isShown())
        return FieldsOf(*selectAction);
    if (selectSli)
        return FieldsOf(*selectSli);
    return std::nullopt;
}

void TSchedulerForm::updateActionPanel()
{
    // Both tests are needed: selectAction may be set before the pop-up is shown, and the panel to
    // refresh must be the visible one.
    const bool inPopup = selectAction && actionEditor->isShown();
    (inPopup ? action2 : action1)->refresh();
}

void TSchedulerForm::wireActionPanel(TScheduleActionPanel* a)
{
    // Both panels write into whatever the editor shows: the open action, or the schedule.
    a->target = [this] { return actionTarget(); };
    a->quiet = [this] { return initselect; };
    a->changed = [this] { Setchanged(true); };
    a->changeObject = [this] { ChangeActionClick(); };
}

void TSchedulerForm::SceneUpdateJalzItem(SceneListItem*) { }

// --- day and week schedules: actions ---

void TSchedulerForm::UpdateActionList()
{
    calendar->listActions(selectSli.get());
}

// Opens the pop-up for an action. The rows below count are existing actions; a row beyond them
// adds one, as long as kMaxActions is not reached.
void TSchedulerForm::ActionsLBItemClick(int row)
{
    if (!selectSli || row < 0)
        return;
    const int count = int(selectSli->actions.size());
    selectAction = std::make_unique<SchedulerAction>();
    if (row < count) {
        // Edited as a copy that OKActionButtonClick writes back.
        selectAction->CopyFrom(*selectSli->actions[size_t(row)]);
        selectActionIndex = row;
    } else if (count < kMaxActions) {
        // The numbers start at 1: with two actions present the new one gets nr 3. The index -1
        // marks it as not yet in the list.
        selectAction->nr = count + 1;
        selectAction->color = NewActionColor(count);
        selectActionIndex = -1;
    } else {
        selectAction.reset();
        return;
    }
    placeOverlays();
    actionEditor->edit(selectAction.get(), selectActionIndex < 0);
    updateActionPanel();
}

void TSchedulerForm::closeActionPopup()
{
    actionEditor->hide();
    SelectItemPanel->hide();
}

// Takes the pop-up's copy into the schedule: a new action is appended, an existing one is
// overwritten in its place.
void TSchedulerForm::OKActionButtonClick()
{
    if (!selectAction || !selectSli)
        return;
    // Without an object or scene there is nothing to store, and the pop-up stays open.
    if (selectAction->componentID == 0 && selectAction->sceneID == 0)
        return;
    closeActionPopup();
    if (selectAction->name != actionEditor->name()) {
        selectAction->name = actionEditor->name();
        Setchanged(true);
    }
    if (selectActionIndex < 0) {
        // A new action whose componentID is still -3 is dropped without a message.
        if (selectAction->componentID != -3) {
            // The id is worked out before the action joins the list, so its own old value plays no
            // part.
            selectAction->aid = NextActionId(*selectSli);
            selectSli->actions.push_back(std::move(selectAction));
            Setchanged(true);
        }
    } else if (selectActionIndex < int(selectSli->actions.size())) {
        selectSli->actions[size_t(selectActionIndex)]->CopyFrom(*selectAction);
    }
    selectAction.reset();
    selectActionIndex = -1;
    UpdateActionList();
    timesrebuild = true;
    showCalendar();
}

// Removes the edited action, or just discards one that was never added: its index is -1, so the
// schedule stays as it is.
void TSchedulerForm::ActionEditDeleteButtonClick()
{
    if (!selectSli)
        return;
    closeActionPopup();
    if (selectAction && selectActionIndex >= 0 && selectActionIndex < int(selectSli->actions.size())) {
        // The times of the removed action go with it; the calendar's blocks point at them.
        calendar->clearBlocks();
        // Removing the action may destroy this time. The pointer is then only compared with those
        // left, not followed, and cleared if it is not among them.
        const SchedulerTime* edited = popupTimeEditItem;
        RemoveActionAt(*selectSli, selectActionIndex);
        if (edited && std::none_of(selectSli->times.begin(), selectSli->times.end(), [edited](const auto& t) {
                return t.get() == edited;
            }))
            popupTimeEditItem = nullptr;
        Setchanged(true);
    }
    selectAction.reset();
    selectActionIndex = -1;
    UpdateActionList();
    // The calendar shows the actions with their times, so it has to be drawn again after the
    // action list.
    timesrebuild = true;
    showCalendar();
}

// --- day and week schedules: times ---

void TSchedulerForm::TimeClick(int t)
{
    if (!selectSli)
        return;
    popupTimeEditTime = t;
    popupTimeEditItem = nullptr;
    calendar->offerMenu(false);
}

void TSchedulerForm::TimeItemClick(SchedulerTime* st)
{
    if (!selectSli || !st)
        return;
    popupTimeEditItem = st;
    const int day = selectSli->stype == 2 ? st->wday : 0;
    // Puts the time in the same form as an empty cell: day 3 at 15 hours gives 315. A day schedule
    // uses day 0, which leaves just the hour.
    popupTimeEditTime = day * 100 + std::clamp(st->hour, 0, 23);
    calendar->offerMenu(true);
}

void TSchedulerForm::PopupAddItem()
{
    calendar->hideMenu();
    if (!selectSli)
        return;
    newTime = std::make_unique<SchedulerTime>();
    // Stays -1 until OKTimeButtonClick accepts the time and gives it a number.
    newTime->sdid = -1;
    // Actions are counted from 1 here, so 1 preselects the first; 0 means none, and such a time is
    // not kept on OK.
    newTime->action = selectSli->actions.empty() ? 0 : 1;
    // 315 gives day 3, and an hour of 15 in the next line. The clamp holds a week schedule's day
    // within 1 to 7.
    newTime->wday = selectSli->stype == 2 ? std::clamp(popupTimeEditTime / 100, 1, 7) : 0;
    newTime->hour = std::clamp(popupTimeEditTime % 100, 0, 23);
    newTime->min = 0;
    popupTimeIsNew_ = true;
    ShowTimeEditPopup();
}

// Edits the time in place inside the schedule, unlike an action, which is edited as a copy.
// Changes made in the pop-up are therefore already in the edit before OK.
void TSchedulerForm::PopupChangeItem()
{
    calendar->hideMenu();
    if (!popupTimeEditItem)
        return;
    newTime.reset();
    popupTimeIsNew_ = false;
    ShowTimeEditPopup();
}

void TSchedulerForm::PopupDeleteItem()
{
    calendar->hideMenu();
    if (!selectSli || !popupTimeEditItem)
        return;
    // The blocks point at the times, so they go before one is destroyed.
    calendar->clearBlocks();
    const SchedulerTime* gone = popupTimeEditItem;
    std::erase_if(selectSli->times, [gone](const auto& t) { return t.get() == gone; });
    popupTimeEditItem = nullptr;
    Setchanged(true);
    showCalendar();
}

SchedulerTime* TSchedulerForm::editedTime() const
{
    // A new time lives in newTime until it is accepted; an existing one stays in the schedule's
    // list.
    return popupTimeIsNew_ ? newTime.get() : popupTimeEditItem;
}

void TSchedulerForm::ShowTimeEditPopup()
{
    placeOverlays();
    timeEditor->edit(editedTime(), selectSli.get());
}

void TSchedulerForm::hideTimePopup()
{
    timeEditor->hide();
}

// Ends the time pop-up: adds a new time, or removes an existing one that was left without an
// action. Cancel comes here too, so closing the pop-up accepts it.
void TSchedulerForm::OKTimeButtonClick()
{
    hideTimePopup();
    if (!selectSli)
        return;
    // Done before the times are changed and shown again, since the blocks point at them.
    calendar->clearBlocks();
    if (popupTimeIsNew_) {
        if (newTime && newTime->action > 0) {
            newTime->sdid = NextTimeId(*selectSli);
            selectSli->times.push_back(std::move(newTime));
        }
        newTime.reset();
    } else if (popupTimeEditItem && popupTimeEditItem->action <= 0) {
        const SchedulerTime* gone = popupTimeEditItem;
        std::erase_if(selectSli->times, [gone](const auto& t) { return t.get() == gone; });
    }
    popupTimeIsNew_ = false;
    popupTimeEditItem = nullptr;
    Setchanged(true);
    showCalendar();
}

// --- ending ---

void TSchedulerForm::Save()
{
    if (!selectSli)
        return;
    SchedulerListItem& s = *selectSli;
    // The two enable panels hold separate date fields; the one belonging to the shown type has the
    // dates the user saw.
    const TScheduleEnablePanel* e = s.stype == 0 ? enable1 : enable2;
    PrepareScheduleForSave(s, standard->offset(), e->FromDD->text(), e->ToDD->text());
    if (selectIsNew) {
        // Chosen before the copy joins schl. After a later reload the controller's own number
        // replaces it.
        s.nr = NewScheduleNr(schl);
        s.sunenabled = sunenabled;
        // The list keeps its own copy: the edit is discarded when the detail closes.
        auto copy = std::make_unique<SchedulerListItem>();
        copy->CopyFrom(s);
        schl.push_back(std::move(copy));
        // A second save of the same edit then updates the entry instead of adding another.
        selectIsNew = false;
    } else {
        for (auto& entry : schl)
            if (entry->nr == s.nr)
                entry->CopyFrom(s);
    }
    data_.saveScheduler(ScheduleRecord(s, currentYear()), this);
    // Reads the schedules back after a second, which brings the numbers the controller gave.
    TzTimer::singleShot(kReloadDelayMs, this, [this] { ReloadSchedulers(); });
    RebuildList(true);
    fchanged = false;
}

// Accepts one level: an open pop-up first, then the schedule, which is saved only if changed, and
// with no schedule open the whole window.
void TSchedulerForm::OKButtonClick()
{
    if (WarningMessageQAsked)
        return;
    if (selectSli) {
        if (actionEditor->isShown() || timeEditor->isShown()) {
            // For an open pop-up Cancel also accepts, so both buttons share that path.
            CancelButtonClick();
            return;
        }
        if (fchanged)
            Save();
        closeDetail();
        return;
    }
    finish(true);
}

// Steps back one level: time pop-up, action pop-up, schedule, window. Unsaved changes are asked
// about only when the schedule itself closes.
void TSchedulerForm::CancelButtonClick()
{
    if (WarningMessageQAsked)
        return;
    if (timeEditor->isShown()) {
        OKTimeButtonClick();
        return;
    }
    if (actionEditor->isShown()) {
        // An action with an object or scene is kept; one without is removed, as it would do
        // nothing.
        if (selectAction && (selectAction->componentID != 0 || selectAction->sceneID != 0))
            OKActionButtonClick();
        else
            ActionEditDeleteButtonClick();
        return;
    }
    if (selectSli) {
        if (fchanged && !askToSave())
            return;
        closeDetail();
        return;
    }
    finish(false);
}

// Deletes the open schedule after a question, both in schl and at the controller.
void TSchedulerForm::DeleteButtonClick()
{
    if (WarningMessageQAsked || !selectSli)
        return;
    const quint64 before = generation_;
    QPointer<TSchedulerForm> self(this);
    WarningMessageQAsked = true;
    const bool yes = dialogs_.confirmWarning(cells_.words, QStringLiteral("Are you sure?"));
    if (!self)
        return;
    WarningMessageQAsked = false;
    // After a new Init, or with the edit gone, the answer no longer belongs to what is shown.
    if (generation_ != before || !selectSli)
        return;
    if (!yes)
        return;
    const int selected = SchedulersLV->currentRow();
    if (!selectIsNew) {
        // Copied out because closeDetail destroys selectSli.
        const int nr = selectSli->nr;
        std::erase_if(schl, [nr](const auto& s) { return s->nr == nr; });
        data_.saveScheduler(ScheduleDeleteRecord(nr), this);
    }
    closeDetail();
    // No row is current after this, so choosing one below counts as a change and opens its
    // schedule.
    RebuildList(false);
    // The row that took the deleted one's place opens next, unless it is the "Add schedule" row.
    if (!schl.empty() && selected >= 0 && selected < int(schl.size()))
        SchedulersLV->setCurrentRow(selected);
    fchanged = false;
}

void TSchedulerForm::finish(bool ok)
{
    // Cleared first, so that answers and delayed reloads still on their way are ignored.
    open_ = false;
    results_.clear();
    closeDetail();
    // Runs last, so the owner is told once the form is back at rest, and nothing here uses the
    // form afterwards.
    if (hooks.done)
        hooks.done(ok);
}

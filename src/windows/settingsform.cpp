// The settings window: construction, captions, opening and the account list.
#include "windows/settingsform.h"

#include "base/folders.h"
#include "base/languages.h"
#include "base/valuestore.h"
#include "model/theme.h"
#include "pages/scrollboxfix.h"
#include "pages/wrapcontrols.h"
#include "windows/pinsetup.h"
#include "windows/windowlook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScroller>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The size handed to MakeHostedBox when the box is created.
constexpr int kDesignWidth = 627;
constexpr int kDesignHeight = 689;

// Wraps its text, so a long translation takes a second line instead of widening the column.
QLabel* fieldLabel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setWordWrap(true);
    return l;
}

// The object name matters beyond styling: buildControls derives the name of the field's label from
// it.
QLineEdit* fieldEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Lists scroll by dragging too: a wall panel has no wheel.
void dragScrolls(QListWidget* list)
{
    // Scrolling by whole rows would make a drag jump.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The gesture is taken from the viewport, since that is the widget that receives the presses,
    // and it works with the left mouse button as well as with touch.
    QScroller::grabGesture(list->viewport(), QScroller::LeftMouseButtonGesture);
}

} // namespace

// Builds the panel once and leaves it hidden; each check fills it again. The result labels and the
// button start without text, because ApplyButtonClick and finishCheck write them.
TCheckPanel::TCheckPanel(const TzarvoLanguages& words, QWidget* parent)
    : QFrame(parent)
    , words_(words)
{
    setObjectName(QStringLiteral("PopupPanel"));
    setProperty("role", QStringLiteral("panel"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(8);
    title = new QLabel(this);
    title->setProperty("role", QStringLiteral("heading"));
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    credentialsResult = new QLabel(this);
    credentialsResult->setObjectName(QStringLiteral("credentialsResult"));
    credentialsResult->setAlignment(Qt::AlignCenter);
    v->addWidget(credentialsResult);
    checking = new QLabel(this);
    checking->setAlignment(Qt::AlignCenter);
    v->addWidget(checking);
    activity = new QProgressBar(this);
    // An equal minimum and maximum makes Qt show a moving bar without a percentage, as the length
    // of a check is not known.
    activity->setRange(0, 0);
    activity->setTextVisible(false);
    activity->setMaximumHeight(8);
    v->addWidget(activity);
    auto* grid = new QGridLayout;
    localLabel = new QLabel(this);
    localResult = new QLabel(this);
    localResult->setObjectName(QStringLiteral("localResult"));
    remoteLabel = new QLabel(this);
    remoteResult = new QLabel(this);
    remoteResult->setObjectName(QStringLiteral("remoteResult"));
    // A failure says why: the result may take two lines.
    for (QLabel* r : {localResult, remoteResult}) {
        r->setWordWrap(true);
        r->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A wrapping label can be squeezed very narrow; this keeps enough width for a reason to
        // stay readable.
        r->setMinimumWidth(180);
    }
    grid->addWidget(localLabel, 0, 0, Qt::AlignTop);
    grid->addWidget(localResult, 0, 1);
    grid->addWidget(remoteLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(remoteResult, 1, 1);
    grid->setColumnStretch(1, 1);
    v->addLayout(grid);
    Button2 = button(this, "Button2");
    Button2->setProperty("role", QStringLiteral("primary"));
    v->addWidget(Button2);
    // Comes after the labels are created, because it writes to them.
    translate();
    hide();
}

// Sets the fixed captions only. Results and the button text belong to the running check and are
// not touched, so a change of language leaves them as they are.
void TCheckPanel::translate()
{
    title->setText(words_.text(QStringLiteral("Credentials")));
    checking->setText(words_.text(QStringLiteral("Checking settings ...")));
    localLabel->setText(words_.text(QStringLiteral("Local host")));
    remoteLabel->setText(words_.text(QStringLiteral("Remote host")));
}

// Hides caption and result together; the grid gives hidden widgets no room, so the row of a path
// without an address closes up.
void TCheckPanel::showPaths(bool local, bool remote)
{
    localLabel->setVisible(local);
    localResult->setVisible(local);
    remoteLabel->setVisible(remote);
    remoteResult->setVisible(remote);
}

// Covers the bar and its caption only; the button stays usable so the panel can be closed during a
// check.
void TCheckPanel::setBusy(bool busy)
{
    activity->setVisible(busy);
    checking->setVisible(busy);
}

// The box and timers come first, then the controls, then their values through Init. The creating
// flag is up for the whole of it.
TsettingsForm::TsettingsForm(IzarvoDeviceValues& values, IzarvoSession& session, IzarvoAccounts& accounts,
    IzarvoDialogs& dialogs, const TzarvoLanguages& words, const TzarvoTheme& theme, QWidget* parent)
    : QWidget(parent)
    , theme_(theme)
    , values_(values)
    , session_(session)
    , accounts_(accounts)
    , dialogs_(dialogs)
    , words_(words)
{
    creating = true;
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("zarvo"));
    // The controls live in this box rather than directly in the form, and the main window can host
    // the box. Lookups by name therefore start at ScrollBox.
    ScrollBox = MakeHostedBox(this, kDesignWidth, kDesignHeight);
    ScrollBox->installEventFilter(this);
    checktimer = new TzTimer(this);
    // Fires once for each start, so one check leads to one diagnosis.
    checktimer->setSingleShot(true);
    connect(checktimer, &TzTimer::timeout, this, &TsettingsForm::ChecksDone);
    scalechangetimer = new TzTimer(this);
    scalechangetimer->setSingleShot(true);
    scalechangetimer->setInterval(750);
    connect(scalechangetimer, &TzTimer::timeout, this, [this] {
        // A timeout without a pending request does nothing. The flag is cleared before the call,
        // so a request made during the rescaling is not lost.
        if (!recreatelayout)
            return;
        recreatelayout = false;
        session_.rescaleLayout();
    });
    buildControls();
    Init();
    creating = false;
}

// A form destroyed while still open has to take back the open mark that FormShow set.
TsettingsForm::~TsettingsForm()
{
    if (open_)
        accounts_.setConfigWindowOpen(false);
    values_.RemoveAllSenders(this);
}

// Creates the controls first and connects them at the end, so building them runs no handler.
// Captions stay empty here, apart from the four signs of the order buttons; initLanguage fills
// them in by object name.
void TsettingsForm::buildControls()
{
    auto* page = AddBoxPage(ScrollBox, QStringLiteral("settingscontent"));
    // A plain widget paints a background from a style sheet only with this attribute; restyle sets
    // that sheet on this page.
    page->setAttribute(Qt::WA_StyledBackground);

    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(14, 10, 14, 12);
    root->setSpacing(8);
    auto* title = new QLabel(page);
    title->setObjectName(QStringLiteral("TitleLabel"));
    title->setProperty("role", QStringLiteral("heading"));
    root->addWidget(title);
    // The two columns scroll by drag when the window is lower than they want; the title and the
    // buttons stay in view.
    auto* middle = new QWidget;
    middle->setObjectName(QStringLiteral("settingscolumns"));
    auto* columns = new QHBoxLayout(middle);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(16);
    // The stretch of 1 gives the columns the height that the title and the bottom buttons leave
    // over.
    root->addWidget(DragScrolledMiddle(page, middle), 1);

    // Left: accounts, their order, the profiles.
    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    settingsLV = new QListWidget(page);
    settingsLV->setObjectName(QStringLiteral("settingsLV"));
    dragScrolls(settingsLV);
    // Stretch 5 here and 4 for the profiles divide the height left for both lists: of 900 pixels
    // about 500 go to the accounts and 400 to the profiles.
    left->addWidget(settingsLV, 5);
    auto* order = new QHBoxLayout;
    PlusButton = button(page, "PlusButton", QStringLiteral("+"));
    MinButton = button(page, "MinButton", QStringLiteral("-"));
    UpButton = button(page, "UpButton", QStringLiteral("\u2191"));
    DownButton = button(page, "DownButton", QStringLiteral("\u2193"));
    for (QPushButton* b : {PlusButton, MinButton, UpButton, DownButton}) {
        // Large enough to be hit with a finger.
        b->setMinimumSize(44, 44);
        order->addWidget(b);
    }
    left->addLayout(order);
    ProfilesLV = new QListWidget(page);
    ProfilesLV->setObjectName(QStringLiteral("ProfilesLV"));
    dragScrolls(ProfilesLV);
    left->addWidget(ProfilesLV, 4);
    RefreshProfilesButton = button(page, "RefreshProfilesButton");
    LoadButton = button(page, "LoadButton");
    left->addWidget(RefreshProfilesButton);
    left->addWidget(LoadButton);
    SnapCB = new TzWrapCheckBox(page);
    SnapCB->setObjectName(QStringLiteral("SnapCB"));
    AutoHideCB = new TzWrapCheckBox(page);
    AutoHideCB->setObjectName(QStringLiteral("AutoHideCB"));
    left->addWidget(SnapCB);
    left->addWidget(AutoHideCB);
    // Together with the 55 of the right column this splits the width 45 to 55.
    columns->addLayout(left, 45);

    // Right: the account editor, then the application options.
    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    auto* form = new QFormLayout;
    form->setSpacing(6);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    AccountNameEdit = fieldEdit(page, "AccountNameEdit");
    UsernameEdit = fieldEdit(page, "UsernameEdit");
    PasswordEdit = fieldEdit(page, "PasswordEdit");
    PasswordEdit->setEchoMode(QLineEdit::Password);
    IPEdit = fieldEdit(page, "IPEdit");
    IPExternEdit = fieldEdit(page, "IPExternEdit");
    SharedKeyEdit = fieldEdit(page, "SharedKeyEdit");
    SharedKeyEdit->setEchoMode(QLineEdit::Password);
    for (QLineEdit* e : {AccountNameEdit, UsernameEdit, PasswordEdit, IPEdit, IPExternEdit, SharedKeyEdit}) {
        auto* l = fieldLabel(page);
        // IPEdit gets a label called IPEditLabel, and initLanguage looks for exactly that name. If
        // a field is renamed on one side only, its caption silently stays empty.
        l->setObjectName(e->objectName() + QStringLiteral("Label"));
        l->setBuddy(e);
        form->addRow(l, e);
    }
    auto* zcsLabel = fieldLabel(page);
    // Labels of controls outside the loop get their names by hand; they too must match the table
    // in initLanguage.
    zcsLabel->setObjectName(QStringLiteral("ZCSLabel"));
    ZCSCB = new TzWrapCheckBox(page);
    ZCSCB->setObjectName(QStringLiteral("ZCSCB"));
    form->addRow(zcsLabel, ZCSCB);
    right->addLayout(form);
    ApplyButton = button(page, "ApplyButton");
    ApplyButton->setProperty("role", QStringLiteral("primary"));
    right->addWidget(ApplyButton);
    right->addSpacing(8);

    auto* options = new QFormLayout;
    options->setSpacing(6);
    options->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    LangCB = new QComboBox(page);
    LangCB->setObjectName(QStringLiteral("LangCB"));
    auto* langLabel = fieldLabel(page);
    langLabel->setObjectName(QStringLiteral("LangLabel"));
    options->addRow(langLabel, LangCB);
    DeviceNameEdit = fieldEdit(page, "DeviceNameEdit");
    auto* deviceLabel = fieldLabel(page);
    deviceLabel->setObjectName(QStringLiteral("DeviceNameLabel"));
    options->addRow(deviceLabel, DeviceNameEdit);
    right->addLayout(options);
    FSButtonsCB = new TzWrapCheckBox(page);
    FSButtonsCB->setObjectName(QStringLiteral("FSButtonsCB"));
    GraphicsFixCB = new TzWrapCheckBox(page);
    GraphicsFixCB->setObjectName(QStringLiteral("GraphicsFixCB"));
    right->addWidget(FSButtonsCB);
    right->addWidget(GraphicsFixCB);
    PINButton = button(page, "PINButton");
    right->addWidget(PINButton);
    // The page scale is set in the design-style window; the slider here stays hidden.
    ScalingTB = new QSlider(Qt::Horizontal, page);
    ScalingTB->setObjectName(QStringLiteral("ScalingTB"));
    // Ten positions, 0 to 9; Init converts the stored scale to one of them.
    ScalingTB->setRange(0, 9);
    // Without tracking, a drag reports its value only on release, not for each position passed.
    ScalingTB->setTracking(false);
    ScalingTB->hide();
    right->addStretch(1);
    columns->addLayout(right, 55);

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

    // Both panels belong to no layout and float over the page. Being created after the other
    // controls, they lie above them.
    PopupPanel = new TCheckPanel(words_, page);
    pinPanel = new TPINSetupPanel(dialogs_, words_, theme_, page);
    page->installEventFilter(this);

    // This signal also comes when code moves the row, so such code either blocks signals or sets
    // donotchange.
    connect(settingsLV, &QListWidget::currentRowChanged, this, &TsettingsForm::settingsLVChange);
    for (QLineEdit* e : {AccountNameEdit, UsernameEdit, PasswordEdit, IPEdit, IPExternEdit, SharedKeyEdit}) {
        // textEdited comes only from typing, unlike textChanged. The setText calls in loadAccount
        // therefore do not mark the account as changed.
        connect(e, &QLineEdit::textEdited, this, &TsettingsForm::updateChanged);
        // Enter goes on to the next control.
        connect(
            e, &QLineEdit::returnPressed, this, [e] { e->nextInFocusChain()->setFocus(Qt::TabFocusReason); });
    }
    connect(AccountNameEdit, &QLineEdit::editingFinished, this, &TsettingsForm::AccountNameEditChange);
    // toggled also fires on setChecked, so loadAccount has to block the signals of this box while
    // it fills it.
    connect(ZCSCB, &QCheckBox::toggled, this, &TsettingsForm::updateChanged);
    connect(ApplyButton, &QPushButton::clicked, this, &TsettingsForm::ApplyButtonClick);
    connect(PlusButton, &QPushButton::clicked, this, &TsettingsForm::PlusButtonClick);
    connect(MinButton, &QPushButton::clicked, this, &TsettingsForm::MinButtonClick);
    connect(UpButton, &QPushButton::clicked, this, &TsettingsForm::UpButtonClick);
    connect(DownButton, &QPushButton::clicked, this, &TsettingsForm::DownButtonClick);
    connect(RefreshProfilesButton, &QPushButton::clicked, this, &TsettingsForm::RefreshProfilesButtonClick);
    connect(LoadButton, &QPushButton::clicked, this, &TsettingsForm::LoadButtonClick);
    // Counts as a choice only when the user moves the row. Filling the list sets lvupdating, and
    // clearing it can report row -1.
    connect(ProfilesLV, &QListWidget::currentRowChanged, this, [this](int row) {
        if (lvupdating || row < 0)
            return;
        profilechanged = true;
        PruneStatusCache(prevIndex);
    });
    connect(PopupPanel->Button2, &QPushButton::clicked, this, &TsettingsForm::Button2Click);
    connect(LangCB, qOverload<int>(&QComboBox::currentIndexChanged), this, &TsettingsForm::LangCBChange);
    connect(SnapCB, &QCheckBox::toggled, this, &TsettingsForm::SnapCBChange);
    connect(ScalingTB, &QSlider::valueChanged, this, &TsettingsForm::ScalingTBChange);
    connect(PINButton, &QPushButton::clicked, this, &TsettingsForm::PINButtonClick);
    connect(OKButton, &QPushButton::clicked, this, &TsettingsForm::OKClick);
    connect(CancelButton, &QPushButton::clicked, this, &TsettingsForm::CancelButtonClick);
    // The PIN choice is only held here. The next FormShow drops it if it is still waiting.
    pinPanel->onChosen = [this](const TzarvoPINChoice& c) { stagedPIN = c; };
}

// The sheet is set on the page, not on the form, so it also reaches the controls and both panels
// while the main window hosts the box.
void TsettingsForm::restyle()
{
    if (auto* page = ScrollBox->content()->findChild<QWidget*>(QStringLiteral("settingscontent")))
        page->setStyleSheet(SettingsStyleSheet(theme_.designOne(), theme_.colorScheme()));
}

// Can run any number of times, as each caption is looked up and set afresh. The panels translate
// themselves.
void TsettingsForm::initLanguage()
{
    const auto ls = [this](const char* key) { return words_.text(QLatin1String(key)); };
    // While the main window hosts the box, the labels are found through it, not through the form.
    if (auto* t = ScrollBox->findChild<QLabel*>(QStringLiteral("TitleLabel")))
        t->setText(ls("Open settings"));
    const std::pair<const char*, const char*> labels[] = {
        {"AccountNameEditLabel", "Account name"},
        {"UsernameEditLabel", "Username"},
        {"PasswordEditLabel", "Password"},
        {"IPEditLabel", "IP or host"},
        {"IPExternEditLabel", "IP or host (remote)"},
        {"SharedKeyEditLabel", "Shared key"},
        {"ZCSLabel", "zarvo Connect service"},
        {"LangLabel", "Language"},
        {"DeviceNameLabel", "Device name"},
    };
    // A label that is not found is skipped without a message.
    for (const auto& [name, key] : labels)
        if (auto* l = ScrollBox->findChild<QLabel*>(QLatin1String(name)))
            l->setText(ls(key));
    ZCSCB->setText(ls("Enabled"));
    ApplyButton->setText(ls("Apply"));
    RefreshProfilesButton->setText(ls("Refresh profile list"));
    LoadButton->setText(ls("Load profile"));
    SnapCB->setText(ls("Snap to sides"));
    AutoHideCB->setText(ls("Auto hide"));
    FSButtonsCB->setText(ls("Show system icons (fullscreen mode)"));
    GraphicsFixCB->setText(ls("Graphics fix"));
    PINButton->setText(ls("PIN setup"));
    OKButton->setText(ls("OK"));
    CancelButton->setText(ls("Cancel"));
    PopupPanel->translate();
    pinPanel->translate();
    // A single row that is not enabled is the placeholder from fillProfiles. Real profiles are
    // enabled, so an account with just one profile keeps its name here.
    if (ProfilesLV->count() == 1 && !(ProfilesLV->item(0)->flags() & Qt::ItemIsEnabled))
        ProfilesLV->item(0)->setText(ls("Please refresh the profile list"));
}

// Brings captions, style, account list and options up to date. It runs at construction and again
// at each FormShow, so it must not look like input from the user where that would have effects.
void TsettingsForm::Init()
{
    initLanguage();
    restyle();
    fillAccountList();
    const TzarvoAppOptions o = accounts_.appOptions();
    GraphicsFixCB->setChecked(GraphicsFixMarkerSet());
    DeviceNameEdit->setText(o.DeviceName);
    {
        // Without the block, SnapCBChange would run as if the user had switched the option.
        const QSignalBlocker block(SnapCB);
        SnapCB->setChecked(o.autosnap);
    }
    FSButtonsCB->setChecked(o.FSButtons);
    // Auto hide depends on snapping: a stored autohide with autosnap off shows as unchecked and
    // disabled.
    AutoHideCB->setChecked(o.autosnap && o.autohide);
    AutoHideCB->setEnabled(o.autosnap);
    // Lasts to the end of the method and keeps ScalingTBChange from running for a value that was
    // merely read.
    const QSignalBlocker block(ScalingTB);
    ScalingTB->setValue(SliderPositionForScale(o.GSF));
}

// Rebuilds the rows with signals blocked, as clearing and adding move the current row. Nothing
// usable is selected afterwards, so those who call it during use follow up with selectRow.
void TsettingsForm::fillAccountList()
{
    const QSignalBlocker block(settingsLV);
    settingsLV->clear();
    const int n = session_.accountCount();
    for (int i = 0; i < n; ++i) {
        const auto r = accounts_.accountRecord(i);
        // An account without a record still gets an empty row. List rows and account numbers must
        // stay equal, because the row is used as the account index throughout.
        settingsLV->addItem(r ? AccountRowText(*r) : QString());
    }
}

// Starts each opening from a clean state: language list, staged PIN, flags and panels are reset
// before the account is loaded. The result is SettingsCancel until something else is chosen.
void TsettingsForm::FormShow()
{
    // Clearing, filling and selecting can all emit currentIndexChanged, which is connected to
    // LangCBChange; the flag marks these changes as not made by the user.
    initlang = true;
    LangCB->clear();
    const QString current = accounts_.appOptions().Lang;
    // A stored language that is not among those offered falls back to the first entry.
    int selected = 0;
    const QList<TMLang>& langs = words_.offered();
    for (int i = 0; i < langs.size(); ++i) {
        LangCB->addItem(langs[i].name);
        if (langs[i].code == current)
            selected = i;
    }
    LangCB->setCurrentIndex(selected);
    initlang = false;

    stagedPIN.reset();
    modalResult = SettingsCancel;
    changed = false;
    profilechanged = false;
    pinPanel->hide();
    PopupPanel->hide();
    Init();
    accounts_.setConfigWindowOpen(true);
    open_ = true;
    ++openings_;
    openedAccount_ = session_.accountNr();
    // Opens on the account in use, held within the list: account 4 with three rows selects row 2.
    selectRow(qBound(0, openedAccount_, settingsLV->count() - 1));
}

void TsettingsForm::FormHide()
{
    accounts_.setConfigWindowOpen(false);
}

// Lays the box out at once and again after 200 and 400 milliseconds. The box is held by a guarded
// pointer, because it may be gone when a later run comes.
void TsettingsForm::InitDelayed()
{
    const auto realign = [box = QPointer<TScrollBoxFix>(ScrollBox)] {
        if (!box)
            return;
        box->updateGeometry();
        box->update();
    };
    realign();
    TzTimer::singleShot(200, this, realign);
    TzTimer::singleShot(400, this, realign);
}

// Moves the selection without asking about changes, then loads the account itself. The explicit
// load is needed because the handler is muted, and because Qt sends no signal when the row was
// already current.
void TsettingsForm::selectRow(int row)
{
    // The earlier value is put back rather than false, so a caller that had already muted the
    // handler keeps it muted.
    const bool keep = donotchange;
    donotchange = true;
    settingsLV->setCurrentRow(row);
    donotchange = keep;
    loadAccount(row);
}

// True means go on, and without pending edits no question appears. The form can be destroyed while
// the question is open, so callers hold a QPointer and test it before touching a member.
bool TsettingsForm::confirmDiscard()
{
    return !changed
        || dialogs_.confirmWarning(words_,
            QStringLiteral(
                "Settings have changed, are you sure to continue without applying these changed?"));
}

// By the time this runs the list has already moved, so a refusal has to move it back to prevIndex.
// That move is muted, or it would bring up the same question again.
void TsettingsForm::settingsLVChange(int row)
{
    if (donotchange || row < 0)
        return;
    QPointer<TsettingsForm> self(this);
    if (!confirmDiscard()) {
        if (!self)
            return;
        donotchange = true;
        settingsLV->setCurrentRow(prevIndex);
        donotchange = false;
        return;
    }
    if (!self)
        return;
    // The last check's results belong to the account it checked.
    if (row != prevIndex)
        PopupPanel->hide();
    loadAccount(row);
}

// Makes the row the current account and fills the fields from its stored record; edits not yet
// applied are lost. Buttons and later replies then act on prevIndex. Without a record everything
// stays as it was.
void TsettingsForm::loadAccount(int row)
{
    auto rec = accounts_.accountRecord(row);
    if (!rec)
        return;
    prevIndex = row;
    changed = false;
    profilechanged = false;
    // A new account with no address takes the controller that discovery found.
    if (rec->LocalHost.isEmpty() && rec->RemoteHost.isEmpty() && hooks.discovered) {
        // The found address serves as local host and the found name as remote host, with one port
        // for both. It is saved at once, so the fields match the record and do not count as
        // edited.
        if (const auto found = hooks.discovered()) {
            rec->LocalHost = found->host;
            rec->RemoteHost = found->name;
            rec->LocalPort = found->port;
            rec->RemotePort = found->port;
            accounts_.saveAccountRecord(row, *rec);
        }
    }
    AccountNameEdit->setText(rec->Accountname);
    UsernameEdit->setText(rec->Username);
    PasswordEdit->setText(rec->Password);
    SharedKeyEdit->setText(rec->SharedKey);
    {
        // The box would otherwise trigger updateChanged at a moment when IPs1 and IPs2 still hold
        // the addresses of the account shown before.
        const QSignalBlocker block(ZCSCB);
        ZCSCB->setChecked(rec->useZCS);
    }
    // The addresses are kept as the text shown in the fields. updateChanged compares text with
    // text, so it need not take host and port apart.
    IPs1 = AddressText(rec->LocalHost, rec->LocalPort);
    IPs2 = AddressText(rec->RemoteHost, rec->RemotePort);
    IPEdit->setText(IPs1);
    IPExternEdit->setText(IPs2);
    // The first account cannot go up nor the last down: with three rows, row 2 gives 2 < 2 and
    // disables the down button.
    UpButton->setEnabled(row > 0);
    DownButton->setEnabled(row < settingsLV->count() - 1);
    fillProfiles(*rec);
}

// Fills the list while lvupdating mutes its row handler; otherwise showing an account would count
// as choosing a profile.
void TsettingsForm::fillProfiles(const TzarvoAccountRecord& r)
{
    lvupdating = true;
    ProfilesLV->clear();
    if (r.profiles.isEmpty()) {
        auto* item = new QListWidgetItem(words_.text(QStringLiteral("Please refresh the profile list")));
        // Without flags the hint can be neither selected nor used, and initLanguage recognises it
        // by that.
        item->setFlags(Qt::NoItemFlags);
        ProfilesLV->addItem(item);
    } else {
        // Row 0 stands when no Id matches. With Ids 4, 7 and 9 and a stored Profile of 7, row 1 is
        // selected.
        int selected = 0;
        for (int i = 0; i < r.profiles.size(); ++i) {
            ProfilesLV->addItem(ProfileRowText(r.profiles[i].Name));
            if (r.profiles[i].Id == r.Profile)
                selected = i;
        }
        ProfilesLV->setCurrentRow(selected);
    }
    lvupdating = false;
}

// Compares all fields anew on each edit instead of just setting the flag, so typing the stored
// value back clears it again. The name, keys and ZCS are held against the record, the addresses
// against the texts shown at loading.
void TsettingsForm::updateChanged()
{
    const auto rec = accounts_.accountRecord(prevIndex);
    if (!rec)
        return;
    changed = AccountNameEdit->text() != rec->Accountname || UsernameEdit->text() != rec->Username
        || PasswordEdit->text() != rec->Password || SharedKeyEdit->text() != rec->SharedKey
        || IPEdit->text() != IPs1 || IPExternEdit->text() != IPs2 || ZCSCB->isChecked() != rec->useZCS;
}

// Sets nothing but the name. While both hosts are empty, loadAccount can fill in a discovered
// controller.
TzarvoAccountRecord TsettingsForm::newAccountRecord() const
{
    TzarvoAccountRecord r;
    r.Accountname = words_.text(QStringLiteral("New account"));
    return r;
}

// The list is rebuilt before the selection, since the new row must exist to be selected. Selecting
// it loads the account and may fill in its address.
void TsettingsForm::PlusButtonClick()
{
    QPointer<TsettingsForm> self(this);
    if (!confirmDiscard() || !self)
        return;
    const int row = accounts_.addAccount(newAccountRecord());
    // The edits were given up in the question, and loading the new account would overwrite them
    // anyway.
    changed = false;
    fillAccountList();
    selectRow(row);
    NeedToReloadLayoutAndSaveSettings = true;
}

// Asks only about the removal and not about pending edits, which go with the account. Afterwards
// the first account is shown.
void TsettingsForm::MinButtonClick()
{
    const int n = session_.accountCount();
    if (n <= 0)
        return;
    QPointer<TsettingsForm> self(this);
    if (!dialogs_.confirmWarning(words_, QStringLiteral("Are you sure you want to remove this account?"))
        || !self)
        return;
    // With four accounts and row 1 chosen, the loop swaps 1 with 2 and 2 with 3, leaving last at
    // 3. The others keep their order, and only the final place is removed.
    int last = qBound(0, prevIndex, n - 1);
    if (n > 1) {
        // To the end one place at a time, its cache files along; then gone with its files.
        for (; last < n - 1; ++last) {
            accounts_.swapAccounts(last, last + 1);
            accounts_.switchAccountFiles(last, last + 1);
            PruneStatusCache(last);
            PruneStatusCache(last + 1);
        }
        accounts_.removeAccount(last);
        accounts_.removeAccountFiles(last);
    } else {
        // The only account is replaced by a fresh one, so the list is not left empty and row 0 can
        // still be selected.
        PruneStatusCache(0);
        accounts_.removeAccount(0);
        accounts_.removeAccountFiles(0);
        accounts_.addAccount(newAccountRecord());
    }
    // The list on disk must match the cache files that moved.
    accounts_.saveSettings();
    changed = false;
    fillAccountList();
    selectRow(0);
    NeedToReloadLayoutAndSaveSettings = true;
}

// Moves the current account one place, -1 for up and +1 for down. prevIndex is read after the
// question, because other events may have run meanwhile, and a target outside the list changes
// nothing.
void TsettingsForm::swapWithNeighbour(int delta)
{
    QPointer<TsettingsForm> self(this);
    if (!confirmDiscard() || !self)
        return;
    const int from = prevIndex;
    const int to = from + delta;
    if (to < 0 || to >= session_.accountCount())
        return;
    // Record and files are swapped as a pair, with the same two indexes. Doing only one would
    // leave an account with the cache files of its neighbour.
    accounts_.swapAccounts(from, to);
    accounts_.switchAccountFiles(from, to);
    // Cache files travel with their account; remembered values do not.
    PruneStatusCache(from);
    PruneStatusCache(to);
    // Saved straight away, so the stored order agrees with the files already swapped.
    accounts_.saveSettings();
    changed = false;
    fillAccountList();
    // The selection follows the account: moved up from row 2, it is selected again at row 1, and
    // the next press carries the same account further.
    selectRow(to);
    NeedToReloadLayoutAndSaveSettings = true;
}

void TsettingsForm::UpButtonClick()
{
    swapWithNeighbour(-1);
}

void TsettingsForm::DownButtonClick()
{
    swapWithNeighbour(+1);
}

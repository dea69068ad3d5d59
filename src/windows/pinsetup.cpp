/*
 * Lets the user choose a PIN and tick what it is required for, then has the PIN typed again before
 * handing the choice over. PINButtonClick fills and shows the panel; OK either reports an empty
 * choice at once or opens the repeat pop-up and returns, and repeatDone carries on when that
 * pop-up finishes. onChosen runs only for an empty PIN or a matching repeat, with the panel
 * already hidden. lastkeyenter, kept by the event filter, decides what applyKey does.
 */
#include "windows/pinsetup.h"

#include "base/languages.h"
#include "windows/pinpopup.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPINSetupPanel::TPINSetupPanel(
    IzarvoDialogs& dialogs, const TzarvoLanguages& words, const TzarvoTheme& theme, QWidget* parent)
    : QWidget(parent)
    , theme_(theme)
    , dialogs_(dialogs)
    , words_(words)
{
    setObjectName(QStringLiteral("PINpopupPanelBG"));
    setProperty("role", QStringLiteral("shade"));
    setAttribute(Qt::WA_StyledBackground);
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setProperty("role", QStringLiteral("panel"));
    auto* v = new QVBoxLayout(Panel2);
    v->setContentsMargins(18, 14, 18, 14);
    v->setSpacing(6);
    PINLabel = new QLabel(Panel2);
    PINLabel->setProperty("role", QStringLiteral("heading"));
    PINLabel->setAlignment(Qt::AlignCenter);
    v->addWidget(PINLabel);
    PINEdit = MakePinEdit(Panel2);
    PINEdit->setObjectName(QStringLiteral("PINEdit"));
    // The filter sees key presses before the edit does, which lets it note the last key and take
    // Enter for itself.
    PINEdit->installEventFilter(this);
    v->addWidget(PINEdit);
    pininput = new TPinPad(PINEdit, Panel2);
    v->addWidget(pininput, 0, Qt::AlignHCenter);
    const auto box = [&](const char* name) {
        auto* b = new QCheckBox(Panel2);
        b->setObjectName(QLatin1String(name));
        b->setMinimumHeight(28);
        v->addWidget(b);
        return b;
    };
    SceneCB = box("SceneCB");
    SchedulerCB = box("SchedulerCB");
    AlertCB = box("AlertCB");
    SimuCB = box("SimuCB");
    StyleCB = box("StyleCB");
    FirmwareCB = box("FirmwareCB");
    PWRCB = box("PWRCB");
    auto* buttons = new QHBoxLayout;
    CancelButton = new QPushButton(Panel2);
    CancelButton->setObjectName(QStringLiteral("PINCancelButton"));
    OKButton = new QPushButton(Panel2);
    OKButton->setObjectName(QStringLiteral("PINOKButton"));
    OKButton->setProperty("role", QStringLiteral("primary"));
    buttons->addWidget(CancelButton);
    buttons->addWidget(OKButton);
    v->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &TPINSetupPanel::PINPopupOKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TPINSetupPanel::PINPopupCancelButtonClick);
    // An emptied PIN asks for nothing.
    connect(PINEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Clearing the edit from code counts too: a failed repeat empties it and so unticks the
        // boxes as well.
        if (t.isEmpty())
            for (QCheckBox* b : boxes())
                b->setChecked(false);
    });
    translate();
    hide();
}

std::array<QCheckBox*, 7> TPINSetupPanel::boxes() const
{
    // The order must match the flags array in PINButtonClick, which pairs the two by index.
    return {SceneCB, SchedulerCB, AlertCB, SimuCB, StyleCB, FirmwareCB, PWRCB};
}

void TPINSetupPanel::translate()
{
    PINLabel->setText(words_.text(QStringLiteral("PIN")));
    SceneCB->setText(words_.text(QStringLiteral("Required for scenarios")));
    SchedulerCB->setText(words_.text(QStringLiteral("Required for scheduler")));
    AlertCB->setText(words_.text(QStringLiteral("Required for alerts")));
    SimuCB->setText(words_.text(QStringLiteral("Required for simulation")));
    StyleCB->setText(words_.text(QStringLiteral("Required for style")));
    FirmwareCB->setText(words_.text(QStringLiteral("Update device firmware")));
    PWRCB->setText(words_.text(QStringLiteral("PWR")));
    OKButton->setText(words_.text(QStringLiteral("OK")));
    CancelButton->setText(words_.text(QStringLiteral("Cancel")));
}

void TPINSetupPanel::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The frame takes its size hint, at least 260 wide and at most the panel's own size. With a
    // hint of 230 x 520 in an 800 x 600 panel it becomes 260 x 520 at x 270, y 40.
    const QSize want = Panel2->sizeHint().expandedTo(QSize(260, 0)).boundedTo(size());
    Panel2->setGeometry(QRect(QPoint((width() - want.width()) / 2, (height() - want.height()) / 2), want));
}

void TPINSetupPanel::PINButtonClick(const TzarvoPINChoice& choice)
{
    // The text is set before the boxes, since an empty text unticks them through textChanged.
    PINEdit->setText(choice.SetupPIN);
    const bool withPIN = !choice.SetupPIN.isEmpty();
    const std::array<bool, 7> flags {choice.PINreqScene, choice.PINreqScheduler, choice.PINreqAlert,
        choice.PINreqSimu, choice.PINreqStyle, choice.PINreqFirmwareUpdate, choice.PINreqPWR};
    const auto b = boxes();
    for (size_t i = 0; i < b.size(); ++i)
        b[i]->setChecked(withPIN && flags[i]);
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    show();
    raise();
    // An earlier repeat may have left the inner frame hidden.
    Panel2->show();
    PINEdit->setFocus();
    // Until a key is pressed in the edit, applyKey therefore means Cancel.
    lastkeyenter = false;
}

void TPINSetupPanel::PINPopupOKButtonClick()
{
    if (!isOpen())
        return;
    const QString typed = PINEdit->text();
    // No PIN needs no repeat: a default-built choice is reported straight away.
    if (typed.isEmpty()) {
        hide();
        if (onChosen)
            onChosen(TzarvoPINChoice {});
        return;
    }
    if (!popup_)
        popup_ = new TPINPopupForm(words_, theme_, window());
    popup_->PIN = typed;
    // The frame makes way for the pop-up while the shade stays; repeatDone or Cancel shows it
    // again.
    Panel2->hide();
    QPointer<TPINSetupPanel> self(this);
    QPointer<TPINPopupForm> popup(popup_);
    // The pop-up is reused, so the link from an earlier repeat is cut first; otherwise one answer
    // would be handled twice, once with an old PIN.
    disconnect(popup_, &QDialog::finished, this, nullptr);
    connect(popup_, &QDialog::finished, this, [self, typed](int result) {
        if (self)
            self->repeatDone(result, typed);
    });
    popup_->ShowModalT(words_.text(QStringLiteral("Please repeat PIN")));
}

void TPINSetupPanel::repeatDone(int result, const QString& typed)
{
    if (popup_)
        disconnect(popup_, &QDialog::finished, this, nullptr);
    // Restored whatever the result, even when the panel itself was closed in the meantime.
    Panel2->show();
    lastkeyenter = false;
    if (!isOpen())
        return;
    // A wrong repeat and the pop-up's own Cancel both arrive as 2, so both clear the PIN and show
    // the warning.
    if (result != 1) {
        PINEdit->clear();
        dialogs_.showWarning(words_, QStringLiteral("PIN is not the same."));
        return;
    }
    TzarvoPINChoice c;
    // The PIN comes from the text that was repeated, not from the edit.
    c.SetupPIN = typed;
    c.PINreqScene = SceneCB->isChecked();
    c.PINreqScheduler = SchedulerCB->isChecked();
    c.PINreqAlert = AlertCB->isChecked();
    c.PINreqSimu = SimuCB->isChecked();
    c.PINreqStyle = StyleCB->isChecked();
    c.PINreqFirmwareUpdate = FirmwareCB->isChecked();
    c.PINreqPWR = PWRCB->isChecked();
    hide();
    if (onChosen)
        onChosen(c);
}

void TPINSetupPanel::PINPopupCancelButtonClick()
{
    // Closing the panel also ends a repeat under way, without its "not the same" warning.
    if (popup_) {
        // Cut before the pop-up is cancelled, because its finished() is emitted inside that call
        // and would run repeatDone.
        disconnect(popup_, &QDialog::finished, this, nullptr);
        if (popup_->visact)
            popup_->CancelButtonClick();
    }
    Panel2->show();
    hide();
}

void TPINSetupPanel::applyKey()
{
    if (!isOpen())
        return;
    if (popup_ && popup_->visact)
        popup_->OKButtonClick();
    else if (lastkeyenter)
        PINPopupOKButtonClick();
    else
        PINPopupCancelButtonClick();
}

bool TPINSetupPanel::eventFilter(QObject* o, QEvent* e)
{
    if (o == PINEdit && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Each key press in the edit renews the flag, so a digit typed after Enter turns applyKey
        // back to Cancel.
        lastkeyenter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (lastkeyenter) {
            applyKey();
            // Enter is consumed here, so it does not travel on to the edit or to a default button
            // of the window.
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

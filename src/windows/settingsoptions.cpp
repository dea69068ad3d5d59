// The settings window: application options, the PIN set-up and every way the window closes.
#include "windows/settingsform.h"

#include "base/folders.h"
#include "base/languages.h"
#include "pages/scrollboxfix.h"
#include "windows/pinsetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

void TsettingsForm::LangCBChange(int index)
{
    // The initlang flag mutes this handler, and a combo box reports index -1 when it has no
    // current item.
    if (initlang || index < 0)
        return;
    const QList<TMLang>& langs = words_.offered();
    if (langs.isEmpty())
        return;
    const QString name = LangCB->itemText(index);
    // The row is matched by its shown name, and a name that matches none of the offered languages
    // falls back to the first of them.
    QString code = langs.first().code;
    for (const TMLang& l : langs)
        if (l.name == name)
            code = l.code;
    TzarvoAppOptions o = accounts_.appOptions();
    o.Lang = code;
    accounts_.applyAppOptions(o);
    initLanguage();
}

void TsettingsForm::SnapCBChange()
{
    // Hiding at a side needs the window at a side.
    if (!SnapCB->isChecked())
        AutoHideCB->setChecked(false);
    AutoHideCB->setEnabled(SnapCB->isChecked());
}

void TsettingsForm::ScalingTBChange(int position)
{
    TzarvoAppOptions o = accounts_.appOptions();
    const float scale = ScaleForSliderPosition(position);
    // The comparison is exact: a stored scale between two steps, say 1.1, counts as a change even
    // when the slider reports position 3 (1.0).
    if (o.GSF != scale) {
        o.GSF = scale;
        accounts_.applyAppOptions(o);
        recreatelayout = true;
    }
    {
        // The slider is set from the stored scale, and setValue would emit valueChanged in the
        // middle of this change if the signals were not blocked.
        const QSignalBlocker block(ScalingTB);
        ScalingTB->setValue(SliderPositionForScale(accounts_.appOptions().GSF));
    }
    // Rebuilding every page is slow: once, when the slider has rested.
    if (!creating)
        scalechangetimer->start();
}

void TsettingsForm::AccountNameEditChange()
{
    // The exact text "intro", in lower case, is a command: it resets introdone and saves at once,
    // without waiting for OK. Clearing the field may bring the handler back here, where the empty
    // text makes it return.
    if (AccountNameEdit->text() != QLatin1String("intro"))
        return;
    AccountNameEdit->clear();
    updateChanged();
    TzarvoAppOptions o = accounts_.appOptions();
    o.introdone = 0;
    accounts_.applyAppOptions(o);
    accounts_.saveSettings();
}

void TsettingsForm::PINButtonClick()
{
    // A PIN staged earlier in this opening comes before the stored one, so the panel continues
    // from the latest choice.
    pinPanel->PINButtonClick(stagedPIN ? *stagedPIN : accounts_.appOptions().pin);
}

void TsettingsForm::storeWindowOptions()
{
    TzarvoAppOptions o = accounts_.appOptions();
    o.autosnap = SnapCB->isChecked();
    o.FSButtons = FSButtonsCB->isChecked();
    o.autohide = SnapCB->isChecked() && AutoHideCB->isChecked();
    accounts_.applyAppOptions(o);
    // The copy o was taken with the earlier PIN in it, so the staged PIN is handed over after that
    // copy has been applied.
    if (stagedPIN) {
        accounts_.setSetupPIN(*stagedPIN);
        stagedPIN.reset();
    }
}

void TsettingsForm::OKClick()
{
    if (!open_)
        return;
    // While the PIN set-up lies open, OK belongs to it and the window stays open.
    if (pinPanel->isOpen()) {
        pinPanel->applyKey();
        return;
    }
    // The question may run its own event loop, in which this window can be closed or deleted;
    // guard is tested before open_ because a deleted window has no members to read.
    QPointer<TsettingsForm> guard(this);
    if (!confirmDiscard() || !guard || !open_)
        return;
    SetGraphicsFixMarker(GraphicsFixCB->isChecked());
    modalResult = SettingsOK;
    TzarvoAppOptions o = accounts_.appOptions();
    // Remembered here because the new name is applied just below, after which the comparison would
    // find no difference.
    const bool nameChanged = DeviceNameEdit->text() != o.DeviceName;
    if (nameChanged) {
        o.DeviceName = DeviceNameEdit->text();
        o.DeviceNameChanged = true;
        accounts_.applyAppOptions(o);
    }
    storeWindowOptions();
    accounts_.saveSettings();
    QPointer<TsettingsForm> self(this);
    if (profilechanged
        && dialogs_.confirmWarning(
            words_, QStringLiteral("Profile selection has changed, do you want to load this profile?"))) {
        if (!self)
            return;
        LoadButtonClick();
    }
    if (!self)
        return;
    // If loading the profile has closed the window already, open_ is false and that result stands.
    if (open_)
        finish(SettingsOK);
    // Registered under the new name only when it changed now.
    if (nameChanged)
        accounts_.SetDeviceToken();
}

void TsettingsForm::CancelButtonClick()
{
    if (!open_)
        return;
    QPointer<TsettingsForm> self(this);
    if (!confirmDiscard() || !self || !open_)
        return;
    stagedPIN.reset();
    finish(SettingsCancel);
}

void TsettingsForm::finish(int result)
{
    if (!open_)
        return;
    // Cleared before anything else, so that a nested call from the steps below returns at the test
    // above and the hook runs once.
    open_ = false;
    modalResult = result;
    FormHide();
    if (pinPanel->isOpen())
        pinPanel->PINPopupCancelButtonClick();
    stagedPIN.reset();
    PopupPanel->hide();
    checktimer->stop();
    // Late answers of this window's requests change nothing once it is closed.
    results_.clear();
    if (hooks.done)
        hooks.done(result);
}

void TsettingsForm::boxLeftTheWindow()
{
    // Esc, a click beside the window or the main window's own close took the box away: the
    // window closes as by Cancel, after the sub-window layer has finished its close.
    accounts_.setConfigWindowOpen(false);
    // Dropped at once and not left to the delayed finish, which is skipped when the window has
    // been opened again by then.
    stagedPIN.reset();
    // Not the opening that follows, should the window be opened again before this runs.
    QTimer::singleShot(0, this, [this, opening = openings_] {
        if (opening == openings_)
            finish(SettingsCancel);
    });
}

int TsettingsForm::selectedAccount() const
{
    if (modalResult == SettingsOK || modalResult == SettingsLoadProfile)
        return prevIndex;
    return session_.accountNr();
}

bool TsettingsForm::escapePressed()
{
    if (closeInnerPanel())
        return true;
    if (PopupPanel->isVisible()) {
        Button2Click();
        return true;
    }
    QPointer<TsettingsForm> self(this);
    const bool discard = confirmDiscard();
    // A window deleted during the question also counts as handled.
    return !self || !discard;
}

bool TsettingsForm::closeInnerPanel()
{
    if (!pinPanel->isOpen())
        return false;
    pinPanel->PINPopupCancelButtonClick();
    return true;
}

bool TsettingsForm::eventFilter(QObject* o, QEvent* e)
{
    // ParentChange arrives after the move, so a parent equal to this window means the box has come
    // back from its host; after an ordinary finish open_ is false and the move is ignored.
    if (o == ScrollBox && e->type() == QEvent::ParentChange && open_ && ScrollBox->parentWidget() == this)
        boxLeftTheWindow();
    if (e->type() == QEvent::Resize
        && o == ScrollBox->content()->findChild<QWidget*>(QStringLiteral("settingscontent"))) {
        auto* page = static_cast<QWidget*>(o);
        pinPanel->setGeometry(page->rect());
        placeCheckPanel();
    }
    return QWidget::eventFilter(o, e);
}

void TsettingsForm::placeCheckPanel()
{
    const auto* page = PopupPanel->parentWidget();
    if (!page)
        return;
    // As wide as its texts want, and tall enough for the reasons that wrap.
    if (QLayout* l = PopupPanel->layout()) {
        l->invalidate();
        l->activate();
    }
    // The inner min keeps the lower bound from exceeding the upper one, which std::clamp requires:
    // a hint of 300 gives 360 on a page 800 wide, but 320 on a page 320 wide.
    const int w = std::clamp(PopupPanel->sizeHint().width(), std::min(360, page->width()), page->width());
    const int h
        = PopupPanel->hasHeightForWidth() ? PopupPanel->heightForWidth(w) : PopupPanel->sizeHint().height();
    const QSize want = QSize(w, h).boundedTo(page->size());
    PopupPanel->setGeometry(
        QRect(QPoint((page->width() - want.width()) / 2, (page->height() - want.height()) / 2), want));
}

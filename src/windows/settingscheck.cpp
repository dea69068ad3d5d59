// The settings window: Apply, the account check with its certificate question and relay
// diagnosis, and the profiles.
#include "windows/settingsform.h"

#include "base/delayedtask.h"
#include "base/languages.h"
#include "base/localimages.h"
#include "base/valuestore.h"
#include "windows/pinsetup.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace {

// A text that begins with the translated word "Failed" gives the label the role "failed", which
// style rules can match; any other text, the empty one included, clears the role. A reason added
// after that word, as finishCheck does, does not change the match.
void showResult(const TzarvoLanguages& words, QLabel* label, const QString& text)
{
    label->setText(text);
    const bool failed = text.startsWith(words.text(QStringLiteral("Failed")));
    // A label that never had a role reads as an empty string here, so a first plain text leaves
    // early. Only a real change of role pays for the restyling below.
    if (label->property("role").toString() == (failed ? QLatin1String("failed") : QLatin1String("")))
        return;
    label->setProperty("role", failed ? QStringLiteral("failed") : QString());
    // Qt does not apply property selectors of a style sheet again when a property changes. Taking
    // the style off and putting it on again does.
    label->style()->unpolish(label);
    label->style()->polish(label);
}

} // namespace

// Checks the entries, stores them, loads the fields again from the stored record and then starts
// one check for each path that has an address. The answers arrive later in CheckResult. It also
// runs without a click, from RefreshProfilesButtonClick and enableZCSAndRecheck.
void TsettingsForm::ApplyButtonClick()
{
    // While the PIN panel is open the button serves that panel, and the account stays untouched.
    if (pinPanel->isOpen()) {
        pinPanel->applyKey();
        return;
    }
    auto rec = accounts_.accountRecord(prevIndex);
    if (!rec)
        return;
    // Each path may be tried once more after status 88. The second try clears its flag, so a path
    // that keeps answering 88 ends instead of looping.
    checktwiceL = true;
    checktwiceR = true;
    // Taken before the record is overwritten below, because afterwards the old name is gone.
    const bool usernameChanged = UsernameEdit->text() != rec->Username;
    // Everything is checked before anything is stored: a refused entry changes nothing.
    const TAddressInput local = ParseAddressInput(IPEdit->text());
    const TAddressInput remote = ParseAddressInput(IPExternEdit->text());
    for (const TAddressInput* a : {&local, &remote}) {
        if (a->fault != TAddressInput::Fault::None) {
            dialogs_.popupOK(words_.text(QStringLiteral("Warning")), AddressFaultText(words_, a->fault));
            return;
        }
    }
    if (!PasswordLongEnough(PasswordEdit->text())) {
        dialogs_.showWarning(words_, QStringLiteral("Password too short."));
        return;
    }
    if (ZCSCB->isChecked() && remote.host.isEmpty()) {
        dialogs_.popupOK(words_.text(QStringLiteral("Warning")),
            words_.text(QStringLiteral("For ZCS the remote host needs to be set.")));
        return;
    }
    rec->Accountname = AccountNameEdit->text();
    rec->Username = UsernameEdit->text();
    rec->Password = PasswordEdit->text();
    rec->SharedKey = SharedKeyEdit->text();
    rec->useZCS = ZCSCB->isChecked();
    rec->LocalHost = local.host;
    // An entry without a port keeps the stored one: with 8080 stored, a bare host name leaves 8080
    // in place.
    rec->LocalPort = local.port.value_or(rec->LocalPort);
    rec->RemoteHost = remote.host;
    rec->RemotePort = remote.port.value_or(rec->RemotePort);
    // Handed to DiagnosisFor in ChecksDone; only a changed user name turns it on.
    doprofilesload = false;
    if (usernameChanged) {
        // Another user of the controller: nothing the last one was given still holds.
        rec->AppToken.clear();
        rec->appcert.clear();
        rec->profiles.clear();
        TLocalImages::ClearImagesOfAccount(prevIndex);
        rec->AlertSinceWhen = 0;
        doprofilesload = true;
    }
    accounts_.saveAccountRecord(prevIndex, *rec);

    // Emptied first, so the diagnosis cannot use the answer that belonged to an earlier check. The
    // handler is set before the request goes out.
    myZCSinfo = TZCSRect();
    results_.set(&accounts_.accountResults(), &TzarvoAccountResults::zcsInfoDone, [this] { DoneZCSinfo(); });
    accounts_.getZCSinfoFromServer(prevIndex);

    changed = false;
    if (QListWidgetItem* item = settingsLV->item(prevIndex))
        item->setText(AppliedRowText(*rec));
    // loadAccount clears profilechanged and selects the stored profile again, so a row picked but
    // not yet loaded is remembered here and put back afterwards. With a new user name the profile
    // list was just emptied and the old row means nothing.
    const bool keepProfileChoice = profilechanged;
    const int profileRow = ProfilesLV->currentRow();
    loadAccount(prevIndex);
    if (keepProfileChoice && !usernameChanged) {
        // Keeps the row handler of ProfilesLV from treating this as a choice by the user.
        lvupdating = true;
        ProfilesLV->setCurrentRow(profileRow);
        lvupdating = false;
        profilechanged = true;
    }
    PruneStatusCache(prevIndex);

    // A path without an address is left out, not reported as failed.
    const TCheckPaths paths = CheckPathsFor(rec->LocalHost, rec->RemoteHost);
    // Both results are set before either check starts. startCheck can finish a path at once, and
    // finishCheck then reads both; a value left from the last run would end the check too early.
    result1 = paths.local ? CheckPending : CheckNotConfigured;
    result2 = paths.remote ? CheckPending : CheckNotConfigured;
    diagnosed_ = false;
    for (QLabel* l : {PopupPanel->credentialsResult, PopupPanel->localResult, PopupPanel->remoteResult})
        showResult(words_, l, QString());
    PopupPanel->showPaths(paths.local, paths.remote);
    PopupPanel->Button2->setText(words_.text(QStringLiteral("Cancel")));
    PopupPanel->setBusy(true);
    placeCheckPanel();
    PopupPanel->show();
    PopupPanel->raise();
    results_.set(&accounts_.accountResults(), &TzarvoAccountResults::accountCheckResult,
        [this](int status, int tag, const QString& why) { CheckResult(status, tag, why); });
    if (paths.local)
        startCheck(kLocalCheckTag);
    if (paths.remote)
        startCheck(kRemoteCheckTag);
}

// Sends the check of one path from the stored record, not from the edit fields, so whoever calls
// it must have saved first.
void TsettingsForm::startCheck(int tag)
{
    const auto rec = accounts_.accountRecord(prevIndex);
    if (!rec)
        return;
    const bool local = tag == kLocalCheckTag;
    const QString host
        = local ? AddressText(rec->LocalHost, rec->LocalPort) : AddressText(rec->RemoteHost, rec->RemotePort);
    // The local path is checked with ZCS off, whatever the account says; only the remote path
    // follows the setting.
    const bool sent = accounts_.checkAccountSettings(prevIndex, rec->Username, rec->Password, rec->SharedKey,
        host, local ? false : rec->useZCS, this, tag);
    // A check that was not sent is finished here with status 0, so its path does not stay pending
    // and keep the panel busy.
    if (!sent)
        finishCheck(tag, 0, host.isEmpty() ? QStringLiteral("no address") : QString());
}

// Sorts an answer into three ways: ask the user for the code, try once more, or finish the path.
// Only status 88 with its retry unused can take the first two; everything else goes straight to
// finishCheck.
void TsettingsForm::CheckResult(int status, int tag, const QString& why)
{
    bool& once = tag == kLocalCheckTag ? checktwiceL : checktwiceR;
    if (status == 88 && once) {
        const auto rec = accounts_.accountRecord(prevIndex);
        // An appcert shorter than 3 counts as none. With one present, status 88 simply repeats the
        // check once.
        if (rec && rec->appcert.size() < 3) {
            // Nothing expected yet: the user confirms the controller by the code its web
            // interface shows; without a code there is nothing to confirm.
            if (rec->MVC >= 0) {
                // Not inside the reply's dispatch: the question waits in a loop of its own.
                QTimer::singleShot(0, this, [this, tag] { askValidationCode(tag); });
                return;
            }
            finishCheck(tag, status, why);
            return;
        }
        once = false;
        startCheck(tag);
        return;
    }
    finishCheck(tag, status, why);
}

// Runs from the event loop some time after the answer, so the record is read again and the code
// may be gone by now. Each way out, except when the form itself is gone, either finishes the path
// or starts it again.
void TsettingsForm::askValidationCode(int tag)
{
    const int account = prevIndex;
    const auto rec = accounts_.accountRecord(account);
    if (!rec || rec->MVC < 0) {
        finishCheck(tag, 88, QString());
        return;
    }
    const int code = rec->MVC;
    // The question runs while other events are handled, so the form may be destroyed or another
    // account chosen before it returns. Both are checked before a member is used for the result.
    QPointer<TsettingsForm> self(this);
    const bool entered = dialogs_.popupMVC(words_.text(QStringLiteral("Validation code")),
        words_.text(QStringLiteral("Found on web interface of device")), code);
    if (!self)
        return;
    // Read anew, so that saving does not put back values that changed while the question was open.
    auto fresh = accounts_.accountRecord(account);
    if (!entered || !fresh || account != prevIndex) {
        // A declined code ends this path as failed instead of leaving the check waiting.
        finishCheck(tag, 88, QString());
        return;
    }
    // The confirmed code is saved before startCheck, which reads the record again. The retry flag
    // goes down as well, so another 88 finishes the path rather than asking twice.
    fresh->manMVC = code;
    accounts_.saveAccountRecord(account, *fresh);
    (tag == kLocalCheckTag ? checktwiceL : checktwiceR) = false;
    startCheck(tag);
}

// Records the outcome of one path and shows what is known so far. An answered path shows OK at
// once, while the closing texts wait until FinalCheckTexts returns a value for the two results
// together.
void TsettingsForm::finishCheck(int tag, int status, const QString& why)
{
    const bool local = tag == kLocalCheckTag;
    int& result = local ? result1 : result2;
    result = CheckResultForStatus(status);
    (local ? failure1_ : failure2_) = CheckFailureFor(status, why);
    const QString ok = words_.text(QStringLiteral("OK"));
    if (result == CheckAnswered) {
        showResult(words_, PopupPanel->credentialsResult, ok);
        showResult(words_, local ? PopupPanel->localResult : PopupPanel->remoteResult, ok);
        PopupPanel->Button2->setText(local ? QStringLiteral("OK") : ok);
        // The diagnosis need not wait for the slower path: it follows 2 seconds after an answer.
        checktimer->start(2000);
    }
    // Without a value there is more to come, and the panel stays busy.
    const auto final = FinalCheckTexts(words_, result1, result2);
    if (!final)
        return;
    PopupPanel->setBusy(false);
    if (final->buttonOK)
        PopupPanel->Button2->setText(ok);
    if (!final->credentials.isEmpty())
        showResult(words_, PopupPanel->credentialsResult, final->credentials);
    // A failed path says why, as the link found it.
    const auto withReason = [this](const QString& text, int result, CheckFailure why) {
        return result == CheckHostFailed ? text + QStringLiteral(": ") + words_.text(CheckFailureKey(why))
                                         : text;
    };
    showResult(words_, PopupPanel->localResult, withReason(final->local, result1, failure1_));
    showResult(words_, PopupPanel->remoteResult, withReason(final->remote, result2, failure2_));
    placeCheckPanel();
    // A timer already running from an answered path is left alone. If local answers and remote
    // fails one second later, ChecksDone still comes 2 seconds after the answer; if both fail, it
    // comes 4 seconds after the last failure.
    if (!checktimer->isActive())
        checktimer->start(4000);
}

// Keeps the answer for ChecksDone. If it has not come when the timer fires, the diagnosis works
// with the empty value set by ApplyButtonClick.
void TsettingsForm::DoneZCSinfo()
{
    myZCSinfo = accounts_.zcsInfo();
}

// Runs when checktimer fires and acts on what the two results and the ZCS answer say together. At
// that moment one path may still be pending.
void TsettingsForm::ChecksDone()
{
    // The results stay until the user has read them (the panel's button, Esc, another account).
    checktimer->stop();
    // Set before a dialog can open, so that Button2Click does not load the profiles a second time.
    diagnosed_ = true;
    const auto rec = accounts_.accountRecord(prevIndex);
    const CheckDiagnosis d = DiagnosisFor(myZCSinfo, rec && rec->useZCS, result1, result2, doprofilesload);
    const QString title = QStringLiteral("Checking...");
    switch (d) {
    case CheckDiagnosis::EnableZCSAndRecheck:
        dialogs_.popupOK(title, DiagnosisText(d));
        // A timer, not a wait: the window stays alive and responsive meanwhile.
        TzTimer::singleShot(1500, this, [this] { enableZCSAndRecheck(); });
        break;
    case CheckDiagnosis::FirmwareTooOld:
    case CheckDiagnosis::NoDeviceSubscription:
    case CheckDiagnosis::NoSubscription:
        dialogs_.popupOK(title, DiagnosisText(d));
        break;
    case CheckDiagnosis::OfferToAlertDevice: {
        QPointer<TsettingsForm> self(this);
        // Held before the question, as prevIndex can move while it is open; the offer concerns the
        // account that was checked.
        const int account = prevIndex;
        if (dialogs_.popupYN(title, DiagnosisText(d)) && self)
            accounts_.tryEnableZCS(account);
        break;
    }
    case CheckDiagnosis::RefreshProfiles:
        RefreshProfilesButtonClick();
        break;
    case CheckDiagnosis::Nothing:
        break;
    }
}

// Goes through the check box because ApplyButtonClick takes the ZCS setting from there. When the
// window is no longer open after the delay, nothing is changed.
void TsettingsForm::enableZCSAndRecheck()
{
    dialogs_.closeDefaultPopup();
    if (!open_)
        return;
    ZCSCB->setChecked(true);
    ApplyButtonClick();
}

// Hides the panel without stopping a check under way. If a path has already answered, the profiles
// are loaded now instead of waiting for the timer.
void TsettingsForm::Button2Click()
{
    PopupPanel->hide();
    // The diagnosis still follows when the check timer fires; one that ran refreshed already
    // where it had to.
    if (!diagnosed_ && (result1 == CheckAnswered || result2 == CheckAnswered))
        RefreshProfilesButtonClick();
}

// Offers to apply pending edits first. After a no, the list is still fetched for the stored
// account, and ProfilesLoaded then fills the fields from the record again.
void TsettingsForm::RefreshProfilesButtonClick()
{
    QPointer<TsettingsForm> self(this);
    if (changed
        && dialogs_.confirmWarning(
            words_, QStringLiteral("Settings have changed, do you want to save these changes?"))) {
        if (!self)
            return;
        ApplyButtonClick();
    }
    if (!self)
        return;
    accounts_.ResetWarnings();
    results_.set(&accounts_.accountResults(), &TzarvoAccountResults::profilesLoaded,
        [this](const QString& text) { ProfilesLoaded(text); });
    accounts_.getProfiles(prevIndex, this);
    if (hooks.showLoadingWithText)
        hooks.showLoadingWithText(
            words_.text(QStringLiteral("Loading profiles, one moment please")) + QStringLiteral(" . . ."));
}

// The list is saved before loadAccount, which reads the record back to fill the window.
void TsettingsForm::ProfilesLoaded(const QString& text)
{
    auto rec = accounts_.accountRecord(prevIndex);
    if (!rec)
        return;
    rec->profiles = ParseProfileList(text);
    accounts_.saveAccountRecord(prevIndex, *rec);
    if (hooks.hideLoading)
        hooks.hideLoading();
    loadAccount(prevIndex);
    // Without a chosen profile the first one offered counts as chosen.
    if (rec->Profile <= 0 && !rec->profiles.isEmpty()) {
        // Must follow loadAccount, which clears this flag. The row selected there is 0 when no
        // profile matches.
        profilechanged = true;
        PruneStatusCache(prevIndex);
    }
}

// Makes the selected profile the account's own and ends the window with SettingsLoadProfile. The
// row is checked against the record, not the list: the placeholder of an empty list is row 0, and
// 0 >= 0 turns it away.
void TsettingsForm::LoadButtonClick()
{
    auto rec = accounts_.accountRecord(prevIndex);
    const int row = ProfilesLV->currentRow();
    if (!rec || row < 0 || row >= rec->profiles.size())
        return;
    profilechanged = false;
    rec->Profile = rec->profiles[row].Id;
    rec->preferedDesign = -1;
    accounts_.saveAccountRecord(prevIndex, *rec);
    storeWindowOptions();
    accounts_.ResetWarnings();
    // Delayed tasks and open HTTP calls still belong to the account in use, so they are cancelled
    // before the session moves. Demo mode is left the same way, even when the account number is
    // equal.
    if (prevIndex != session_.accountNr() || session_.demoMode() != 0) {
        CancelAllDelayed();
        accounts_.cancelAllHTTPcalls();
        session_.GotoAccount(prevIndex);
    }
    accounts_.saveSettings();
    finish(SettingsLoadProfile);
}

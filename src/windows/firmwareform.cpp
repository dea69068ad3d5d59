/*
 * Drives the update dialog as a chain of asynchronous answers handled in fwResult. Showing the
 * form asks for the firmware information; that answer sets currentfw and asks for the available
 * version, and the comparison of the two decides whether the update button appears. The button
 * requests the update, and each good answer below 100 percent arms a single-shot timer for the
 * next status read. Closing clears open_, stops the timer and drops the result link, so the chain
 * cannot go on behind a closed window.
 */
#include "windows/firmwareform.h"

#include "base/clock.h"
#include "base/languages.h"
#include "controller/frontdoor.h"
#include "link/settings.h"
#include "windows/windowlook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString ls(const TzarvoLanguages& words, const char* key)
{
    return words.text(QString::fromLatin1(key));
}

// Uses the last entry of the list. The fallback serves only an empty list; an entry that is not a
// number gives 0.
int firstNumber(const QStringList& values, int fallback)
{
    if (values.isEmpty())
        return fallback;
    bool ok = false;
    const int v = values.last().trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

QString FirmwareVersionText(int v)
{
    // 12003045 becomes "12.3.45"; the parts are not padded with zeros.
    return QStringLiteral("%1.%2.%3").arg(v / 1000000).arg((v / 1000) % 1000).arg(v % 1000);
}

QStringList FirmwareReplyValues(const QString& text, const QString& key, int offset)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList values;
    if (lines.size() <= 1)
        return values;
    for (QString line : lines) {
        // Lines may end in CR LF; the CR left by the split would otherwise stay at the end of the
        // value.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A case-sensitive test of the line's start. With key "SN" and offset 3, a line "SN:123"
        // gives "123"; the character after the key is skipped without being checked.
        if (line.startsWith(key))
            values << line.mid(offset);
    }
    return values;
}

int FirmwareProgress(const QString& value)
{
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    // The result is at least 2, so a statusint above 0 tells fwResult that a status line has been
    // read. Values above 100 pass unchanged.
    return ok && v >= 1 ? v : 2;
}

TFirmwareUpdateForm::TFirmwareUpdateForm(IzarvoDeviceValues& values, IzarvoSession& session,
    IzarvoAccounts& accounts, IzarvoFirmwareEnergy& firmware, const TzarvoLanguages& words,
    const TzarvoTheme& theme, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , theme_(theme)
    , values_(values)
    , session_(session)
    , accounts_(accounts)
    , firmware_(firmware)
    , words_(words)
{
    setObjectName(QStringLiteral("firmwareupdate"));
    setWindowTitle(QStringLiteral("zarvo"));
    setMinimumWidth(420);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 14, 16, 14);
    root->setSpacing(8);
    Label1 = new QLabel(this);
    Label1->setProperty("role", QStringLiteral("heading"));
    Label2 = new QLabel(this);
    Label3 = new QLabel(this);
    Label3->setProperty("role", QStringLiteral("secondary"));
    for (QLabel* l : {Label1, Label2, Label3}) {
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        root->addWidget(l);
    }
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    root->addWidget(ProgressBar1);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setProperty("role", QStringLiteral("primary"));
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    root->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TFirmwareUpdateForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFirmwareUpdateForm::Button2Click);

    poll_ = new TzTimer(this);
    // Single shot, so the next read is armed only after an answer has arrived, and slow answers do
    // not pile up requests.
    poll_->setSingleShot(true);
    poll_->setInterval(kFirmwarePollMs);
    connect(poll_, &TzTimer::timeout, this, [this] {
        // Past the limit the tick ends without a read, and with no new answer nothing arms the
        // timer again.
        if (Clock().elapsedMs() - pollStart_ > kFirmwarePollLimitMs)
            return;
        firmware_.getFirmwareUpdate(this, true);
    });
}

TFirmwareUpdateForm::~TFirmwareUpdateForm()
{
    stopPolling();
}

bool TFirmwareUpdateForm::polling() const
{
    return poll_->isActive();
}

void TFirmwareUpdateForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TFirmwareUpdateForm::FormShow()
{
    ApplyWindowLook(theme_, this);
    // The form can be shown again, so numbers from an earlier check must not enter the new
    // comparison.
    currentfw = availablefw = statusint = 0;
    // The button stays hidden until fwResult has found a newer version.
    Button1->hide();
    ProgressBar1->hide();
    Label1->setText(ls(words_, "Update device firmware"));
    Button1->setText(ls(words_, "Update firmware"));
    Button2->setText(ls(words_, "Close"));
    Label2->setText(ls(words_, "Checking for updates..."));
    Label3->clear();
    adjustSize();
    // A demo has no device: nothing would ever answer the check.
    if (session_.demoMode() != 0) {
        Label2->setText(ls(words_, "A demo has no device to update."));
        return;
    }
    open_ = true;
    // Linked before the request below goes out, so that its answer finds a handler.
    results_.set(&firmware_.firmwareResults(), &TzarvoFirmwareResults::firmwareResult,
        [this](int error, int status, const QString& text) { fwResult(error, status, text); });
    firmware_.getFirmwareInfo(this);
}

void TFirmwareUpdateForm::setLines(const char* line2, const char* line3)
{
    Label2->setText(ls(words_, line2));
    Label3->setText(ls(words_, line3));
}

void TFirmwareUpdateForm::fwResult(int error, int status, const QString& text)
{
    switch (error) {
    case 1: {
        const TzarvoSettings* account = session_.currentAccount();
        for (const QString& sn : FirmwareReplyValues(text, QStringLiteral("SN"), 3)) {
            // Differences in letter case do not count as a change; with no current account, each
            // serial number does.
            const bool changed = !account || account->SN.compare(sn, Qt::CaseInsensitive) != 0;
            accounts_.setAccountSN(sn, changed);
        }
        const QStringList current = FirmwareReplyValues(text, QStringLiteral("CFWV"), 5);
        // Without a version line currentfw keeps its value, 0 after FormShow, and the availability
        // answer then offers no update.
        if (!current.isEmpty())
            currentfw = firstNumber(current, currentfw);
        // Read again after the serial numbers were stored, so the request uses the account as it
        // stands now.
        account = session_.currentAccount();
        if (account && account->SN.size() > 1)
            firmware_.getFirmwareUpdateAV(account->SN, account->Username, this);
        return;
    }
    case 2:
        if (status != 200) {
            setLines("Checking for updates failed", "Error during firmware update check...");
            return;
        }
        availablefw = firstNumber(FirmwareReplyValues(text, QStringLiteral("FWVersion"), 10), 0);
        // A missing or unreadable number on either side counts as no update. With 2001003
        // installed, 2001004 is offered, while 2001003 or 2001002 is not.
        if (availablefw < 1 || currentfw < 1 || currentfw >= availablefw) {
            setLines("Checking for updates success", "No new firmware available.");
        } else {
            Label2->setText(
                ls(words_, "Current firmware version:") + QLatin1Char(' ') + FirmwareVersionText(currentfw));
            Label3->setText(
                ls(words_, "New firmware available:") + QLatin1Char(' ') + FirmwareVersionText(availablefw));
            Button1->show();
        }
        adjustSize();
        return;
    case 3:
        // The key ends in its own space, so offset 10 starts right at the number: "fw status 37"
        // gives 37. With several such lines the last one wins, and with none statusint keeps its
        // value. The check of open_ keeps an answer that arrives after closing from arming the
        // timer again.
        if (status == 200) {
            for (const QString& v : FirmwareReplyValues(text, QStringLiteral("fw status "), 10))
                statusint = FirmwareProgress(v);
            // The controller is busy flashing: one read a second, none once it is done.
            if (statusint < 100 && open_)
                poll_->start();
            else
                stopPolling();
            showProgress();
            return;
        }
        // A status other than 200 is handled like a failed start or read.
        [[fallthrough]];
    case -4:
    case -5:
        stopPolling();
        // Button1Click set statusint to 0 and a parsed status makes it at least 2, so below 1
        // means that no progress was seen and the update did not start.
        if (statusint < 1) {
            setLines("Updating zarvo", "Error during firmware update.");
            ProgressBar1->hide();
        } else {
            // After progress, a failing read is the controller rebooting into the new firmware.
            setLines("Updating zarvo", "The device is rebooting, this might take a while.");
            ProgressBar1->setValue(100);
        }
        return;
    case -1:
        setLines("Checking for updates failed",
            "Your device firmware is too old to support updates throught the app.");
        adjustSize();
        return;
    default:
        return;
    }
}

void TFirmwareUpdateForm::showProgress()
{
    // At 0 neither branch runs, which leaves the "Requesting update" text in place.
    if (statusint >= 1 && statusint <= 99) {
        ProgressBar1->setValue(statusint);
        setLines("Updating zarvo", "One moment please...");
    } else if (statusint >= 100) {
        ProgressBar1->setValue(100);
        setLines("Updating firmware finished", "The device is rebooting, this might take a while.");
    }
}

void TFirmwareUpdateForm::Button1Click()
{
    // Progress left from an earlier attempt would make a failed start look like a reboot.
    statusint = 0;
    Button1->hide();
    setLines("Requesting update", "One moment please...");
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    // The polling limit counts from this click, not from the opening of the window.
    pollStart_ = Clock().elapsedMs();
    // False asks for the update itself; the timer's status reads pass true.
    firmware_.getFirmwareUpdate(this, false);
}

void TFirmwareUpdateForm::Button2Click()
{
    // 2 is neither QDialog::Accepted nor QDialog::Rejected.
    done(2);
}

void TFirmwareUpdateForm::stopPolling()
{
    poll_->stop();
}

void TFirmwareUpdateForm::done(int r)
{
    // Closing ends the reads: answers still on their way are dropped.
    open_ = false;
    // The dialog's own reject, for example on Esc, also arrives here through QDialog, so the
    // clean-up is not tied to Button2. It comes before the base call, which hides the window and
    // reports the result.
    stopPolling();
    values_.RemoveAllSenders(this);
    results_.clear();
    QDialog::done(r);
}

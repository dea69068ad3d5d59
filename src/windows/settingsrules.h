#pragma once
// The settings window's rules without widgets: addresses, passwords, profile lists, the page
// scale slider, the account check's outcome and diagnosis, the PIN keypad and the look.
#include "base/colors.h"
#include "controller/frontdoor.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class TzarvoLanguages;

inline constexpr int kStandardControllerPort = 2199;

// An address edit: "host" or "host:port". Controllers are reached over IPv4 or by name.
struct TAddressInput {
    enum class Fault {
        None,
        IPv6, // more than one ':' or a bracketed address: never split at its first ':'
        PortRange, // a number outside 1-65535
    };
    QString host;
    // The port given; none when the text after ':' is no number (the account keeps its port).
    std::optional<int> port;
    Fault fault = Fault::None;
};
TAddressInput ParseAddressInput(const QString& text);
// The edit's text for a host and port: the port only when it is not 2199.
QString AddressText(const QString& host, int port);
// The message for a refused address, translated.
QString AddressFaultText(const TzarvoLanguages& words, TAddressInput::Fault fault);

// Passwords of 5 characters or fewer are refused.
bool PasswordLongEnough(const QString& password);

// Row of the account list: the name; without one the user name, " - " and the local host.
QString AccountRowText(const TzarvoAccountRecord& r);
// The row after Apply: the name; without one the remote host, " - " and the user name.
QString AppliedRowText(const TzarvoAccountRecord& r);

// The controller's profile reply: one "id name" a line, ended by LF. Lines without a blank or
// without a numeric id are skipped; at most kMaxProfiles are taken.
inline constexpr int kMaxProfiles = 1000;
QList<TzarvoProfileItem> ParseProfileList(const QString& text);
// A profile name as the list shows it: every "📁" becomes "☰".
QString ProfileRowText(const QString& name);

// The hidden page-scale slider: positions 0 to 9.
float ScaleForSliderPosition(int position);
int SliderPositionForScale(float scale);

// The two checks of an account: local (tag 21) and remote (tag 22).
inline constexpr int kLocalCheckTag = 21;
inline constexpr int kRemoteCheckTag = 22;
enum CheckResult : int {
    CheckPending = -1,
    CheckAnswered = 1,
    CheckHostFailed = -2,
    CheckCredentialsRefused = -3,
    // No address entered for this path (while the other has one): it is not checked.
    CheckNotConfigured = -4,
};
// What a finished check (certificate repeats done) says: 200-298 answered, 401 refused
// credentials, anything else the host failed.
CheckResult CheckResultForStatus(int status);
// Which paths an Apply checks: one without an address is left out, unless neither has one (the
// local check then tells that no address was given).
struct TCheckPaths {
    bool local = true;
    bool remote = true;
};
TCheckPaths CheckPathsFor(const QString& localHost, const QString& remoteHost);

// Why a path failed, from the status and the reason the link logged.
enum class CheckFailure {
    Credentials,
    Refused,
    NoAnswer,
    HostNotFound,
    NoAddress,
    Certificate,
    Relay,
    Other
};
CheckFailure CheckFailureFor(int status, const QString& linkReason);
// Its translation key.
QString CheckFailureKey(CheckFailure f);

// The check panel's texts once results arrive.
struct TCheckPanelTexts {
    QString credentials;
    QString local;
    QString remote;
    bool busy = true;
    bool buttonOK = false; // else "Cancel"
};
// Both results in (neither pending): the texts they leave; otherwise nothing. A path left out
// gets no text.
std::optional<TCheckPanelTexts> FinalCheckTexts(const TzarvoLanguages& words, int result1, int result2);

// What follows the account check when its timer fires.
enum class CheckDiagnosis {
    Nothing,
    EnableZCSAndRecheck, // everything is in place but the account does not use the relay
    FirmwareTooOld,
    OfferToAlertDevice,
    NoDeviceSubscription,
    NoSubscription,
    RefreshProfiles,
};
CheckDiagnosis DiagnosisFor(
    const TZCSRect& info, bool accountUsesZCS, int result1, int result2, bool refreshProfiles);
// The relay needs at least this firmware.
inline constexpr int kMinZCSFirmware = 2003109;
// The diagnosis texts (shown as they stand, under the title "Checking...").
QString DiagnosisText(CheckDiagnosis d);

// One key of a PIN keypad on an edit's text and caret.
struct TPinEntry {
    QString text;
    int caret = 0;
    bool operator==(const TPinEntry&) const = default;
};
inline const QString kBackspaceKey = QStringLiteral("\u232B");
TPinEntry PressPinKey(const TPinEntry& e, const QString& key);

// The PIN pop-up: centred across the main window, its top a third of the height left over
// below the main window's top.
QPoint PinPopupPosition(const QRect& mainWindow, const QSize& popup);

// Colours of the window in one look, as 0xAARRGGBB.
struct TSettingsPalette {
    TAlphaColor window, text, secondaryText, field, fieldText, fieldBorder, button, buttonText, primary,
        primaryText, selection, selectionText, failed;
};
TSettingsPalette SettingsPalette(bool designOne, int scheme);
// The window's style sheet for a look.
QString SettingsStyleSheet(bool designOne, int scheme);
// The same look for another function window whose content widget is root ("#name").
QString WindowStyleSheet(const QString& root, bool designOne, int scheme);

// The numbered warnings: once-only flags shared by groups of numbers, forcing, grace period.
#include "base/folders.h"
#include "base/languages.h"
#include "base/modulestate.h"
#include "controller/mivo.h"
#include "controller/mivointernal.h"
#include "link/connectorapi.h"
#include "link/settings.h"

#include <QRegularExpression>

namespace {

// Maps failed connections and requests to warning numbers, picks the text for a number and decides
// whether the user sees it. ConnectionFailedWarning and RequestFailedWarning turn an error number
// and a status code into a TWarningNr or nothing. WarningNR takes such a number, checks the grace
// period, the demo and the once-only flag, then shows a dialog. ReplyTooLargeWarning builds its
// own text but shares the OtherWarning flag with several numbers. The code here sets flags and
// never clears them, so a shown warning silences its group unless a later one is forced.
const char kBruteForceEnglish[]
    = "There have been too many failed login attempts with an incorrect password. Please wait one hour and "
      "try "
      "to log in again or contact your installer for support. For more information, see";

} // namespace

// Gives the plain name used in the log lines. The switch has no default, so a compiler that checks
// enum switches can point out a number added without a name; a value outside the enum gives
// "unknown".
const char* name(TWarningNr nr)
{
    switch (nr) {
    case TWarningNr::InvalidCredentials:
        return "InvalidCredentials";
    case TWarningNr::ConnectFailed:
        return "ConnectFailed";
    case TWarningNr::ConfigurationChanged:
        return "ConfigurationChanged";
    case TWarningNr::NoKnx:
        return "NoKnx";
    case TWarningNr::NoEnOcean:
        return "NoEnOcean";
    case TWarningNr::ProfileNotSelected:
        return "ProfileNotSelected";
    case TWarningNr::RequestIncomplete:
        return "RequestIncomplete";
    case TWarningNr::RemoteAccessOnFailed:
        return "RemoteAccessOnFailed";
    case TWarningNr::RemoteAccessOffFailed:
        return "RemoteAccessOffFailed";
    case TWarningNr::NotAuthorized:
        return "NotAuthorized";
    case TWarningNr::RelayDeviceNotFound:
        return "RelayDeviceNotFound";
    case TWarningNr::RelayNoToken:
        return "RelayNoToken";
    case TWarningNr::RelayNotAuthorized:
        return "RelayNotAuthorized";
    case TWarningNr::RelayNoSubscription:
        return "RelayNoSubscription";
    case TWarningNr::RelayOtherDevice:
        return "RelayOtherDevice";
    case TWarningNr::TooManyAttempts:
        return "TooManyAttempts";
    case TWarningNr::PresenceSimulationActive:
        return "PresenceSimulationActive";
    }
    return "unknown";
}

// The keys are translation keys and stay exactly as they are, spelling included.
QString WarningKey(TWarningNr nr, bool shortPassword)
{
    // shortPassword changes the text of the first two numbers only: the message then blames the
    // password instead of the login or the connection. A value outside the enum gives an empty
    // string.
    switch (nr) {
    case TWarningNr::InvalidCredentials:
        return shortPassword ? QStringLiteral("Password too short.")
                             : QStringLiteral("Username, password or shared key are not valid.");
    case TWarningNr::ConnectFailed:
        return shortPassword ? QStringLiteral("Password too short.")
                             : QStringLiteral("Could not succesfully connect to the device.");
    case TWarningNr::ConfigurationChanged:
        return QStringLiteral("The configuration in your zarvo is not the same as in your app.");
    case TWarningNr::NoKnx:
        return QStringLiteral("There was no KNX connection. Check your device.");
    case TWarningNr::NoEnOcean:
        return QStringLiteral("There was no enOcean connection. Check your device.");
    case TWarningNr::ProfileNotSelected:
        return QStringLiteral(
            "This profile was not selected for a device, please check this in the configuration.");
    case TWarningNr::RequestIncomplete:
        return QStringLiteral("The request was not complete, check the settings.");
    case TWarningNr::RemoteAccessOnFailed:
        return QStringLiteral("Error enabling remote access");
    case TWarningNr::RemoteAccessOffFailed:
        return QStringLiteral("Error disabling remote access");
    case TWarningNr::NotAuthorized:
        return QStringLiteral("This user is not authorized for this operation.");
    case TWarningNr::RelayDeviceNotFound:
        return QStringLiteral("zarvo Connect Service: Could not find your zarvo.");
    case TWarningNr::RelayNoToken:
        return QStringLiteral("zarvo Connect Service: Could not get token, please try again later.");
    case TWarningNr::RelayNotAuthorized:
        return QStringLiteral("zarvo Connect Service: Not authorized.");
    case TWarningNr::RelayNoSubscription:
        return QStringLiteral("zarvo Connect Service: This service is not available for your user at this "
                              "moment. (No subscription)");
    case TWarningNr::RelayOtherDevice:
        return QStringLiteral(
            "zarvo Connect Service: This service is not available for rhis device at this moment "
            "(subscription set for other devices).");
    case TWarningNr::TooManyAttempts:
        // This key is no readable sentence. WarningNR recognises a missing translation by getting
        // this same key back.
        return QStringLiteral("BruteForceProtection");
    case TWarningNr::PresenceSimulationActive:
        return QStringLiteral("Presence simulation is active.");
    }
    return QString();
}

// WarningNR holds these numbers back during the demo. Because of the default, a new number counts
// as unrelated to the account's link until it is listed here, and would show during the demo.
bool AccountConnectionWarning(TWarningNr nr)
{
    switch (nr) {
    case TWarningNr::InvalidCredentials:
    case TWarningNr::ConnectFailed:
    case TWarningNr::RelayDeviceNotFound:
    case TWarningNr::RelayNoToken:
    case TWarningNr::RelayNotAuthorized:
    case TWarningNr::RelayNoSubscription:
    case TWarningNr::RelayOtherDevice:
    case TWarningNr::TooManyAttempts:
        return true;
    default:
        return false;
    }
}

std::optional<TWarningNr> ConnectionFailedWarning(int errorNr, int statusCode)
{
    // With error 111 the status code alone decides, and a code not listed gives no warning rather
    // than ConnectFailed.
    if (errorNr == 111) {
        switch (statusCode) {
        case 98:
        case 99:
        case 100:
        case 102:
        case 103:
        case 104:
            return TWarningNr::RelayNoToken;
        case 101:
            return TWarningNr::RelayDeviceNotFound;
        case 105:
            return TWarningNr::RelayNoSubscription;
        case 106:
            return TWarningNr::RelayNotAuthorized;
        case 107:
            return TWarningNr::RelayOtherDevice;
        case 429:
            return TWarningNr::TooManyAttempts;
        default:
            return std::nullopt;
        }
    }
    // 429 is tested before error 110, so 110 with 429 still gives TooManyAttempts, while 110 with
    // 401 gives nothing. Other error numbers, such as 5 with status 0, end as ConnectFailed.
    if (statusCode == 429)
        return TWarningNr::TooManyAttempts;
    if (errorNr == 110)
        return std::nullopt;
    return TWarningNr::ConnectFailed;
}

std::optional<TWarningNr> RequestFailedWarning(int errorNr, int statusCode)
{
    // Here the status code counts only with error 110: 110 with 404 gives ProfileNotSelected, but
    // 111 with 404 gives ConnectFailed.
    if (errorNr != 110)
        return TWarningNr::ConnectFailed;
    switch (statusCode) {
    case 401:
        return TWarningNr::InvalidCredentials;
    case 404:
        return TWarningNr::ProfileNotSelected;
    case 406:
    case 407:
        return TWarningNr::RequestIncomplete;
    case 408:
        return TWarningNr::NotAuthorized;
    default:
        return std::nullopt;
    }
}

QString TooManyAttemptsText(const QString& text, const QString& supportAddress)
{
    if (!supportAddress.isEmpty())
        return text + QLatin1Char(' ') + supportAddress;
    // No address is known: a closing "For more information, see" would point at nothing, so
    // the text ends with the sentence before it (in every language it is the last one).
    const QString t = text.trimmed();
    // Trimming first keeps a final full stop with a space after it from being taken as the
    // sentence break. In "Wait. For more, see" the break is at index 4, and left(5) keeps "Wait."
    // with its full stop. A text without a break comes back whole.
    const qsizetype end = t.lastIndexOf(QStringLiteral(". "));
    return end < 0 ? t : t.left(end + 1);
}

// The reason arrives in English with its numbers already filled in, so it cannot be looked up as a
// translation key. Each known reason is turned into a pattern instead, and the numbers it captures
// go into the translated template. For a template "%1 of %2", the text "10 of 20" captures 10 and
// 20.
QString LocalizedRefusalReason(const TzarvoLanguages& words, const QString& why)
{
    const QRegularExpression slot(QStringLiteral("%\\d"));
    for (const char* reason : {kReasonReplyLarger, kReasonNoEndMarker}) {
        // The reason as a pattern: each %N stands for a whole number.
        const QString english = QString::fromLatin1(reason);
        QString pattern;
        qsizetype from = 0;
        for (auto it = slot.globalMatch(english); it.hasNext();) {
            const auto m = it.next();
            // The fixed text is escaped so that dots or brackets in a reason match literally.
            pattern += QRegularExpression::escape(english.mid(from, m.capturedStart() - from))
                + QStringLiteral("(\\d+)");
            from = m.capturedEnd();
        }
        pattern += QRegularExpression::escape(english.mid(from));
        // The whole text must match: a reason with extra words around a known one is passed over,
        // since those words would be lost in the translation.
        const auto m = QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(why);
        if (!m.hasMatch())
            continue;
        QString text = words.text(english);
        // Captures are numbered by their position in the English template, while arg() fills the
        // lowest %N still left. The English slots must therefore stand in rising order without
        // repeats; a translation may move them freely.
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            text = text.arg(m.captured(i));
        return text;
    }
    // An empty or unrecognised reason ends here, with the general wording.
    return words.text(QStringLiteral("it is too large"));
}

namespace {

// The once-only flag a warning shares with the others of its group.
bool TMivo::*flagOf(TWarningNr nr)
{
    // The result is a pointer to member, so WarningNR can test and set the flag after one lookup.
    // Sharing works across numbers: once ConnectFailed was shown, an unforced RequestIncomplete
    // stays silent, as both use OtherWarning.
    switch (nr) {
    case TWarningNr::InvalidCredentials:
        return &TMivo::UPSKStatusWarning;
    case TWarningNr::ConnectFailed:
    case TWarningNr::ProfileNotSelected:
    case TWarningNr::RequestIncomplete:
    case TWarningNr::RemoteAccessOnFailed:
    case TWarningNr::RemoteAccessOffFailed:
        return &TMivo::OtherWarning;
    case TWarningNr::ConfigurationChanged:
        return &TMivo::OtherWarning2;
    case TWarningNr::NoKnx:
        return &TMivo::OtherWarning3;
    case TWarningNr::NoEnOcean:
        return &TMivo::OtherWarning4;
    case TWarningNr::RelayDeviceNotFound:
    case TWarningNr::RelayNoToken:
    case TWarningNr::RelayNotAuthorized:
    case TWarningNr::RelayNoSubscription:
    case TWarningNr::RelayOtherDevice:
        return &TMivo::OtherWarning5;
    case TWarningNr::TooManyAttempts:
        return &TMivo::UPSKStatusWarning3;
    case TWarningNr::PresenceSimulationActive:
        return &TMivo::OtherWarning6;
    case TWarningNr::NotAuthorized:
        // Without a flag there is no once-only rule: WarningNR shows this number on every call
        // outside the grace period.
        return nullptr;
    }
    return nullptr;
}

} // namespace

bool TMivo::ReplyTooLargeWarning(bool configuration, const QString& why, bool alwaysshow)
{
    // alwaysshow overrides the flag but not the grace period. Returning before the flag is set
    // keeps the warning available for a later call.
    if (justActive || (OtherWarning && !alwaysshow))
        return false;
    // Set before the dialog opens, so a second failure reported while it is open finds the flag
    // set.
    OtherWarning = true;
    const QString head = configuration ? QStringLiteral("The configuration could not be loaded:")
                                       : QStringLiteral("The reply of the device could not be loaded:");
    // The log line stays in English whatever the user's language; the dialog gets the translated
    // head and reason.
    log(QStringLiteral("Mivo.Warning ") + head + QLatin1Char(' ')
        + (why.isEmpty() ? QStringLiteral("it is too large") : why));
    dialogs_.showWarning(words_,
        words_.text(head) + QLatin1Char(' ') + LocalizedRefusalReason(words_, why) + QLatin1Char('.'));
    desktop_.bringToFront();
    return true;
}

// Returns true when a dialog was shown and false when the warning was held back. alwaysshow
// bypasses the once-only flag, but neither the grace period nor the demo.
bool TMivo::WarningNR(TWarningNr i, bool alwaysshow)
{
    if (justActive)
        return false;
    // The demo is what the user looks at; the account's own link is tried again, and warns
    // again, when the demo ends. Nothing is marked as shown meanwhile.
    if (demo != 0 && AccountConnectionWarning(i)) {
        log(QStringLiteral("Mivo.WarningNR ") + QLatin1String(name(i))
            + QStringLiteral(" waits for the demo's end"));
        return false;
    }
    bool TMivo::*const flag = flagOf(i);
    // Forcing is dropped for this number, so it shows only while its flag is clear, however often
    // a caller asks for it.
    if (i == TWarningNr::TooManyAttempts)
        alwaysshow = false;
    // Numbers without a warning show nothing.
    const bool shown = i == TWarningNr::NotAuthorized || (flag && (alwaysshow || !(this->*flag)));
    if (shown) {
        // A forced warning marks its flag too, so it also silences later unforced ones of its
        // group.
        if (flag)
            this->*flag = true;
        log(QStringLiteral("Mivo.WarningNR ") + QLatin1String(name(i)));
        TzarvoSettings* acc = currentAccount();
        // Without a current account the normal text is used. A password of size 5 counts as short,
        // one of size 6 does not.
        const bool shortPassword = acc && acc->Password.size() < 6;
        switch (i) {
        case TWarningNr::ConfigurationChanged:
            if (dialogs_.confirmWarning(words_,
                    words_.text(WarningKey(i, false)) + QLatin1Char(' ')
                        + words_.text(QStringLiteral("Load profile configuration?")))) {
                // The loading form is optional, and is asked for before the reload starts.
                if (onShowLoadingForm)
                    onShowLoadingForm();
                reloadConfigProxy(nullptr);
            }
            break;
        case TWarningNr::TooManyAttempts: {
            QString text = words_.text(WarningKey(i, false));
            // Getting the key back means the language has no translation; the built-in English
            // text then replaces it, so the user does not see the bare key.
            if (text == WarningKey(i, false))
                text = QString::fromLatin1(kBruteForceEnglish);
            dialogs_.showWarning(words_, TooManyAttemptsText(text, supportForumAddress));
            break;
        }
        case TWarningNr::PresenceSimulationActive:
            // The simulation is turned off only when the question returns true; otherwise it keeps
            // running.
            if (dialogs_.askWithButtons(words_, WarningKey(i, false), QStringLiteral("Warning"),
                    QStringLiteral("Turn off"), QStringLiteral("Close")))
                setSimulationStatus(-2, nullptr);
            break;
        default:
            dialogs_.showWarning(words_, WarningKey(i, shortPassword));
            break;
        }
        // Only a warning shown comes to the front: failing reconnects every 2 s must not pull
        // the window over whatever the user looks at.
        desktop_.bringToFront();
    }
    return shown;
}

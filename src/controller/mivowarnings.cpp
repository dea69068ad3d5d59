// The numbered warnings: once-only flags shared by groups of numbers, forcing, grace period.
#include "base/dialoghooks.h"
#include "base/folders.h"
#include "base/languages.h"
#include "base/modulestate.h"
#include "controller/mivo.h"
#include "controller/mivointernal.h"
#include "link/settings.h"

namespace {

const char kBruteForceEnglish[]
    = "There have been too many failed login attempts with an incorrect password. Please wait one hour and "
      "try "
      "to log in again or contact your installer for support. For more information, see";

} // namespace

// The keys are translation keys and stay exactly as they are, spelling included.
QString WarningKey(int nr, bool shortPassword)
{
    switch (nr) {
    case 1:
        return shortPassword ? QStringLiteral("Password too short.")
                             : QStringLiteral("Username, password or shared key are not valid.");
    case 2:
        return shortPassword ? QStringLiteral("Password too short.")
                             : QStringLiteral("Could not succesfully connect to the device.");
    case 3:
        return QStringLiteral("The configuration in your zarvo is not the same as in your app.");
    case 4:
        return QStringLiteral("There was no KNX connection. Check your device.");
    case 5:
        return QStringLiteral("There was no enOcean connection. Check your device.");
    case 6:
        return QStringLiteral(
            "This profile was not selected for a device, please check this in the configuration.");
    case 7:
        return QStringLiteral("The request was not complete, check the settings.");
    case 8:
        return QStringLiteral("Error enabling remote access");
    case 9:
        return QStringLiteral("Error disabling remote access");
    case 10:
        return QStringLiteral("This user is not authorized for this operation.");
    case 11:
        return QStringLiteral("zarvo Connect Service: Could not find your zarvo.");
    case 12:
        return QStringLiteral("zarvo Connect Service: Could not get token, please try again later.");
    case 14:
        return QStringLiteral("zarvo Connect Service: Not authorized.");
    case 15:
        return QStringLiteral("zarvo Connect Service: This service is not available for your user at this "
                              "moment. (No subscription)");
    case 21:
        return QStringLiteral(
            "zarvo Connect Service: This service is not available for rhis device at this moment "
            "(subscription set for other devices).");
    case 22:
        return QStringLiteral("BruteForceProtection");
    case 24:
        return QStringLiteral("Presence simulation is active.");
    default:
        return QString();
    }
}

bool TMivo::WarningNR(int i, bool alwaysshow)
{
    if (justActive)
        return false;
    bool* flag = nullptr;
    switch (i) {
    case 1:
        flag = &UPSKStatusWarning;
        break;
    case 2:
    case 6:
    case 7:
    case 8:
    case 9:
        flag = &OtherWarning;
        break;
    case 3:
        flag = &OtherWarning2;
        break;
    case 4:
        flag = &OtherWarning3;
        break;
    case 5:
        flag = &OtherWarning4;
        break;
    case 11:
    case 12:
    case 14:
    case 15:
    case 21:
        flag = &OtherWarning5;
        break;
    case 22:
        flag = &UPSKStatusWarning3;
        alwaysshow = false;
        break;
    case 24:
        flag = &OtherWarning6;
        break;
    default:
        break;
    }
    bool shown = false;
    if (i == 10) {
        ShowWarning(WarningKey(10, false));
        shown = true;
    } else if (flag && (alwaysshow || !*flag)) {
        *flag = true;
        shown = true;
        TzarvoSettings* acc = currentAccount();
        const bool shortPassword = acc && acc->Password.size() < 6;
        switch (i) {
        case 3:
            if (ConfirmWarning(LocalizedString(WarningKey(3, false)) + QLatin1Char(' ')
                    + LocalizedString(QStringLiteral("Load profile configuration?")))) {
                if (onShowLoadingForm)
                    onShowLoadingForm();
                reloadConfigProxy(nullptr);
            }
            break;
        case 22: {
            QString text = LocalizedString(WarningKey(22, false));
            if (text == WarningKey(22, false))
                text = QString::fromLatin1(kBruteForceEnglish);
            if (!supportForumAddress.isEmpty())
                text += QLatin1Char(' ') + supportForumAddress;
            ShowWarning(text);
            break;
        }
        case 24:
            if (AskWithButtons(WarningKey(24, false), QStringLiteral("Warning"), QStringLiteral("Turn off"),
                    QStringLiteral("Close")))
                setSimulationStatus(-2, nullptr);
            break;
        default:
            ShowWarning(WarningKey(i, shortPassword));
            break;
        }
    }
    if (MainWindowObject)
        BringAppToFront();
    return shown;
}

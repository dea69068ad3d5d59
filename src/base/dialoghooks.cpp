/*
 * Passes questions and messages through global function objects, so the code that asks needs no
 * knowledge of the window that answers. The warning and confirm helpers translate their texts
 * first and then go through ShowTitledMessage, AskYesNo or AskOkCancel, which pass on what they
 * are given as it is. A hook is tested before it is called, because calling an empty std::function
 * throws. No lock guards the hooks, so binding, clearing and calling them must not overlap on
 * different threads.
 */
#include "base/dialoghooks.h"

#include "base/languages.h"

std::function<void(const QString&, const QString&)> PopupOKHook;
std::function<bool(const QString&, const QString&)> PopupYNHook;
std::function<bool(const QString&, const QString&)> PopupOCHook;
std::function<bool(const QString&, const QString&, const QString&, const QString&)> PopupOC2Hook;
std::function<bool(const QString&, const QString&)> PopupPINHook;
std::function<bool(const QString&, const QString&, int)> PopupMVCHook;
std::function<void()> DefaultClosePopupHook;
std::function<void(QWidget*, bool, bool, bool)> PopupWindowHook;
std::function<void(QWidget*)> ClosePopupWindowHook;

void ShowWarning(const QString& message)
{
    ShowTitledMessage(LocalizedString(QStringLiteral("Warning")), LocalizedString(message));
}

bool ConfirmWarning(const QString& message)
{
    return AskYesNo(LocalizedString(QStringLiteral("Warning")), LocalizedString(message));
}

bool ConfirmQuestion(const QString& message)
{
    return AskOkCancel(LocalizedString(QStringLiteral("Confirm")), LocalizedString(message));
}

bool AskWithButtons(const QString& message, const QString& title, const QString& first, const QString& second)
{
    // Tested before the four lookups, so an unbound hook costs no translation. The hook takes the
    // title first, this function the message.
    if (!PopupOC2Hook)
        return false;
    const QString c1 = LocalizedString(first);
    const QString c2 = LocalizedString(second);
    const QString m = LocalizedString(message);
    const QString t = LocalizedString(title);
    return PopupOC2Hook(t, m, c1, c2);
}

bool AskPIN(const QString& pin)
{
    if (!PopupPINHook)
        return false;
    // Only the title is translated; the pin is data and goes through unchanged.
    return PopupPINHook(LocalizedString(QStringLiteral("Authentication required")), pin);
}

void ShowTitledMessage(const QString& title, const QString& message)
{
    if (PopupOKHook)
        PopupOKHook(title, message);
}

bool AskYesNo(const QString& title, const QString& message)
{
    return PopupYNHook ? PopupYNHook(title, message) : false;
}

bool AskOkCancel(const QString& title, const QString& message)
{
    return PopupOCHook ? PopupOCHook(title, message) : false;
}

void ClearDialogHooks()
{
    // Assigning nullptr also destroys the stored callable with whatever it captured. A hook added
    // to this group has to be cleared here too, or it could still call into a window that is gone.
    PopupOKHook = nullptr;
    PopupYNHook = nullptr;
    PopupOCHook = nullptr;
    PopupOC2Hook = nullptr;
    PopupPINHook = nullptr;
    PopupMVCHook = nullptr;
    DefaultClosePopupHook = nullptr;
    PopupWindowHook = nullptr;
    ClosePopupWindowHook = nullptr;
}

#include "base/dialogs.h"

#include "base/languages.h"

void IzarvoDialogs::showWarning(const QString& message)
{
    popupOK(LocalizedString(QStringLiteral("Warning")), LocalizedString(message));
}

bool IzarvoDialogs::confirmWarning(const QString& message)
{
    return popupYN(LocalizedString(QStringLiteral("Warning")), LocalizedString(message));
}

bool IzarvoDialogs::confirmQuestion(const QString& message)
{
    return popupOC(LocalizedString(QStringLiteral("Confirm")), LocalizedString(message));
}

bool IzarvoDialogs::askWithButtons(
    const QString& message, const QString& title, const QString& first, const QString& second)
{
    return popupOC2(
        LocalizedString(title), LocalizedString(message), LocalizedString(first), LocalizedString(second));
}

bool IzarvoDialogs::askPIN(const QString& pin)
{
    return popupPIN(LocalizedString(QStringLiteral("Authentication required")), pin);
}

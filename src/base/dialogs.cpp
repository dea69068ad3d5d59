/*
 * Translates the texts of the usual questions with the table it is given and passes them to the
 * virtual popup methods, whose answer is returned unchanged. The implementing class therefore gets
 * finished texts and must not translate them again.
 */
#include "base/dialogs.h"

#include "base/languages.h"

void IzarvoDialogs::showWarning(const TzarvoLanguages& words, const QString& message)
{
    popupOK(words.text(QStringLiteral("Warning")), words.text(message));
}

bool IzarvoDialogs::confirmWarning(const TzarvoLanguages& words, const QString& message)
{
    return popupYN(words.text(QStringLiteral("Warning")), words.text(message));
}

bool IzarvoDialogs::confirmQuestion(const TzarvoLanguages& words, const QString& message)
{
    return popupOC(words.text(QStringLiteral("Confirm")), words.text(message));
}

bool IzarvoDialogs::askWithButtons(const TzarvoLanguages& words, const QString& message, const QString& title,
    const QString& first, const QString& second)
{
    // The popup takes the title before the message, the reverse of this method's own parameters.
    return popupOC2(words.text(title), words.text(message), words.text(first), words.text(second));
}

bool IzarvoDialogs::askPIN(const TzarvoLanguages& words, const QString& pin)
{
    return popupPIN(words.text(QStringLiteral("Authentication required")), pin);
}

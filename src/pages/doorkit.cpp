/*
 * Passes dialog, sound, display and link calls on to program-wide hooks, so a cell's code need not
 * know which window answers it. Each hook is looked up and tested at the moment of the call, so
 * one set later takes effect without rebuilding the kit. An unset hook turns a plain call into a
 * no-op and a question into false.
 */
#include "pages/doorkit.h"

#include "base/dialoghooks.h"
#include "base/folders.h"

#include <QDesktopServices>
#include <QUrl>

// roles_ is passed three times because it implements all three role interfaces; this object is
// passed for the parts it implements itself.
TzarvoDoorKit::TzarvoDoorKit()
    : kit_ {roles_, roles_, roles_, *this, *this, pictures_}
{
}

void TzarvoDoorKit::popupOK(const QString& title, const QString& message)
{
    if (PopupOKHook)
        PopupOKHook(title, message);
}

bool TzarvoDoorKit::popupYN(const QString& title, const QString& message)
{
    // Without a hook the answer is false, which the caller can't tell from a user's refusal.
    return PopupYNHook && PopupYNHook(title, message);
}

bool TzarvoDoorKit::popupOC(const QString& title, const QString& message)
{
    return PopupOCHook && PopupOCHook(title, message);
}

bool TzarvoDoorKit::popupOC2(
    const QString& title, const QString& message, const QString& first, const QString& second)
{
    return PopupOC2Hook && PopupOC2Hook(title, message, first, second);
}

bool TzarvoDoorKit::popupPIN(const QString& title, const QString& pin)
{
    return PopupPINHook && PopupPINHook(title, pin);
}

bool TzarvoDoorKit::popupMVC(const QString& title, const QString& message, int code)
{
    return PopupMVCHook && PopupMVCHook(title, message, code);
}

void TzarvoDoorKit::closeDefaultPopup()
{
    if (DefaultClosePopupHook)
        DefaultClosePopupHook();
}

void TzarvoDoorKit::popupWindow(QWidget* box, bool panelBackground, bool backgroundCloses, bool closeOthers)
{
    if (PopupWindowHook)
        PopupWindowHook(box, panelBackground, backgroundCloses, closeOthers);
}

void TzarvoDoorKit::closePopupWindow(QWidget* box)
{
    if (ClosePopupWindowHook)
        ClosePopupWindowHook(box);
}

void TzarvoDoorKit::playSound(const QString& path)
{
    if (PlaySoundHook)
        PlaySoundHook(path);
}

void TzarvoDoorKit::wakeDisplay()
{
    WakeDisplay();
}

void TzarvoDoorKit::bringToFront()
{
    BringAppToFront();
}

void TzarvoDoorKit::headerClicked()
{
    if (onHeaderClick)
        onHeaderClick();
}

void TzarvoDoorKit::statusIconClicked()
{
    if (onStatusIconClick)
        onStatusIconClick();
}

bool TzarvoDoorKit::openUrl(const QUrl& url)
{
    // Unlike the dialogs, this has a fallback: with no hook the system's own handler opens the
    // address. A hook's false is returned as it is and doesn't trigger the fallback.
    return OpenUrlHook ? OpenUrlHook(url) : QDesktopServices::openUrl(url);
}

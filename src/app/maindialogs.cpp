/*
 * Passes dialog and sub-window requests to the main window's two layers, and handles sound,
 * display wake-up, raising the window and links through Qt. The window and layers are held by
 * guarded pointers, so a call that needs one tests it first: if it is gone, popups with a result
 * return false and the others do nothing. Waking the display and opening a link depend on none of
 * them.
 */
#include "app/maindialogs.h"

#include "app/dialoglayer.h"
#include "app/subwindowlayer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QSoundEffect>
#include <QUrl>
#include <QWidget>

TMainDialogs::TMainDialogs(
    QWidget* window, TDialogLayer* dialogs, TSubWindowLayer* subWindows, std::function<bool()> inFront)
    : window_(window)
    , dialogs_(dialogs)
    , subWindows_(subWindows)
    , inFront_(std::move(inFront))
{
}

void TMainDialogs::popupOK(const QString& title, const QString& message)
{
    if (dialogs_)
        dialogs_->popupOK(title, message);
}

bool TMainDialogs::popupYN(const QString& title, const QString& message)
{
    return dialogs_ && dialogs_->popupYN(title, message);
}

bool TMainDialogs::popupOC(const QString& title, const QString& message)
{
    return dialogs_ && dialogs_->popupOC(title, message);
}

bool TMainDialogs::popupOC2(
    const QString& title, const QString& message, const QString& first, const QString& second)
{
    return dialogs_ && dialogs_->popupOC2(title, message, first, second);
}

bool TMainDialogs::popupPIN(const QString& title, const QString& pin)
{
    return dialogs_ && dialogs_->popupPIN(title, pin);
}

bool TMainDialogs::popupMVC(const QString& title, const QString& message, int code)
{
    return dialogs_ && dialogs_->popupMVC(title, message, code);
}

void TMainDialogs::closeDefaultPopup()
{
    if (dialogs_)
        dialogs_->defaultClosePopup();
}

void TMainDialogs::popupWindow(QWidget* box, bool panelBackground, bool backgroundCloses, bool closeOthers)
{
    if (subWindows_)
        subWindows_->popupWindow2(box, panelBackground, backgroundCloses, closeOthers);
}

void TMainDialogs::closePopupWindow(QWidget* box)
{
    if (subWindows_)
        subWindows_->closepopupWindow2(box);
}

void TMainDialogs::playSound(const QString& path)
{
    if (!window_)
        return;
    // The object name finds the player made by an earlier call, so one player is reused and a new
    // sound replaces its source.
    auto* player = window_->findChild<QSoundEffect*>(QStringLiteral("soundplayer"));
    if (!player) {
        // The window is the parent and deletes the player with itself.
        player = new QSoundEffect(window_);
        player->setObjectName(QStringLiteral("soundplayer"));
    }
    player->setSource(QUrl::fromLocalFile(path));
    player->play();
}

void TMainDialogs::wakeDisplay()
{
    // No session bus: nothing to tell.
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // send() doesn't wait for a reply, so a desktop without this service can't hold up the caller.
    bus.send(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("SimulateUserActivity")));
}

void TMainDialogs::bringToFront()
{
    // An empty inFront_ counts as nothing in front, so the window is still raised.
    if (!window_ || (inFront_ && inFront_()))
        return;
    // Raising doesn't restore a minimised window, so that comes first; one that isn't minimised
    // keeps its state, such as maximised.
    if (window_->isMinimized())
        window_->showNormal();
    window_->raise();
    window_->activateWindow();
}

bool TMainDialogs::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

#pragma once
// The main window's in-window dialogs and the desktop's services, as the objects that use them
// are handed them when they are made. The main window implements both; tests use a double
// (tests/support/fakedialogs.h).
#include <QString>

class QUrl;
class TzarvoLanguages;
class QWidget;

class IzarvoDialogs {
public:
    virtual ~IzarvoDialogs() = default;

    // --- what the main window's dialog layer shows; texts are already translated ---
    virtual void popupOK(const QString& title, const QString& message) = 0;
    virtual bool popupYN(const QString& title, const QString& message) = 0;
    virtual bool popupOC(const QString& title, const QString& message) = 0;
    virtual bool popupOC2(
        const QString& title, const QString& message, const QString& first, const QString& second)
        = 0;
    virtual bool popupPIN(const QString& title, const QString& pin) = 0;
    virtual bool popupMVC(const QString& title, const QString& message, int code) = 0;
    // Closes the dialog that is shown, as its default button would.
    virtual void closeDefaultPopup() = 0;
    // Shows a scroll box (TScrollBoxFix) in a sub-window, and takes it away again.
    virtual void popupWindow(QWidget* box, bool panelBackground, bool backgroundCloses, bool closeOthers) = 0;
    virtual void closePopupWindow(QWidget* box) = 0;

    // --- the usual questions, by translation key, in the words given ---
    void showWarning(const TzarvoLanguages& words, const QString& message);
    bool confirmWarning(const TzarvoLanguages& words, const QString& message);
    bool confirmQuestion(const TzarvoLanguages& words, const QString& message);
    bool askWithButtons(const TzarvoLanguages& words, const QString& message, const QString& title,
        const QString& first, const QString& second);
    bool askPIN(const TzarvoLanguages& words, const QString& pin);
};

class IzarvoDesktop {
public:
    virtual ~IzarvoDesktop() = default;
    // Plays a sound file; any error is ignored.
    virtual void playSound(const QString& path) = 0;
    // Counts as user activity for the desktop's screen saver.
    virtual void wakeDisplay() = 0;
    // Raises the main window unless a window the user opened is in front.
    virtual void bringToFront() = 0;
    // Opens a checked http or https address in the desktop's browser.
    virtual bool openUrl(const QUrl& url) = 0;
};

// Both, as an object that shows warnings and opens links is handed them.
struct TzarvoDialogServices {
    IzarvoDialogs& dialogs;
    IzarvoDesktop& desktop;
};

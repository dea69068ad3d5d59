#pragma once
// The main window's dialog and sub-window layers and the desktop's services, as the objects made
// by the program are handed them.
#include "base/dialogs.h"

#include <QPointer>

#include <functional>

class QWidget;
class TDialogLayer;
class TSubWindowLayer;

class TMainDialogs final : public IzarvoDialogs, public IzarvoDesktop {
public:
    // window: the main window, parent of the sound player. inFront: a window the user opened is
    // in front of it (nothing raises the main window then).
    TMainDialogs(
        QWidget* window, TDialogLayer* dialogs, TSubWindowLayer* subWindows, std::function<bool()> inFront);

    void popupOK(const QString& title, const QString& message) override;
    bool popupYN(const QString& title, const QString& message) override;
    bool popupOC(const QString& title, const QString& message) override;
    bool popupOC2(
        const QString& title, const QString& message, const QString& first, const QString& second) override;
    bool popupPIN(const QString& title, const QString& pin) override;
    bool popupMVC(const QString& title, const QString& message, int code) override;
    void closeDefaultPopup() override;
    void popupWindow(QWidget* box, bool panelBackground, bool backgroundCloses, bool closeOthers) override;
    void closePopupWindow(QWidget* box) override;

    void playSound(const QString& path) override;
    void wakeDisplay() override;
    void bringToFront() override;
    bool openUrl(const QUrl& url) override;

private:
    // The layers die with the main window; a question asked while it goes answers false.
    QPointer<QWidget> window_;
    QPointer<TDialogLayer> dialogs_;
    QPointer<TSubWindowLayer> subWindows_;
    std::function<bool()> inFront_;
};

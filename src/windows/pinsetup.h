#pragma once
// The settings window's PIN set-up: a shade over the window holding the PIN edit, the keypad,
// the seven "required for" boxes and OK / Cancel. A typed PIN is asked a second time in the
// PIN pop-up; the choice goes to the window, which keeps it until its own OK.
#include "controller/frontdoor.h"
#include "windows/pinpopup.h"
#include "windows/windowservices.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TzarvoLanguages;

class TPINSetupPanel : public QWidget {
    Q_OBJECT
public:
    TPINSetupPanel(
        IzarvoDialogs& dialogs, const TzarvoLanguages& words, const TzarvoTheme& theme, QWidget* parent);

    // A confirmed choice (a PIN repeated correctly, or no PIN).
    std::function<void(const TzarvoPINChoice&)> onChosen;

    // "PIN setup": shows the panel with choice's PIN in the (masked) edit; the boxes show the
    // flags only when a PIN is set.
    void PINButtonClick(const TzarvoPINChoice& choice);
    void PINPopupOKButtonClick();
    void PINPopupCancelButtonClick();
    // Apply or Enter while the panel is open: the pop-up's OK while it shows, else the panel's
    // OK after an Enter in the PIN edit, else its Cancel.
    void applyKey();
    bool isOpen() const { return !isHidden(); }
    void translate();

    QFrame* Panel2 = nullptr;
    QLabel* PINLabel = nullptr;
    QLineEdit* PINEdit = nullptr;
    TPinPad* pininput = nullptr;
    QCheckBox *SceneCB = nullptr, *SchedulerCB = nullptr, *AlertCB = nullptr, *SimuCB = nullptr,
              *StyleCB = nullptr, *FirmwareCB = nullptr, *PWRCB = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    bool lastkeyenter = false;
    // The repeat pop-up, made on first use.
    TPINPopupForm* popup() const { return popup_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    const TzarvoTheme& theme_;
    IzarvoDialogs& dialogs_;
    const TzarvoLanguages& words_;
    std::array<QCheckBox*, 7> boxes() const;
    void repeatDone(int result, const QString& typed);
    QPointer<TPINPopupForm> popup_;
};

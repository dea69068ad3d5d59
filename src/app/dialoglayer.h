#pragma once
// The dialog layer of the main window: messages, questions, PIN and code entry and the loading
// dialog, one at a time over the pages. Questions that wait for an answer keep the user
// interface running, each in an event loop of its own.
#include "app/popupqueue.h"
#include "app/styledpanel.h"

#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QEventLoop;
class QLabel;
class QLineEdit;
class QPushButton;
class TzarvoLanguages;

class TDialogLayer : public TStyledPanel {
    Q_OBJECT
public:
    // words: what the texts shown are translated with.
    TDialogLayer(const TzarvoLanguages& words, const TzarvoTheme& theme, QWidget* parent);
    ~TDialogLayer() override;

    int showPopupEx(const QString& bigl, const QString& l1, const QString& l2, const QString& b1,
        const QString& b2, TNProc b1p, TNProc b2p, bool ontop, const QString& pin);
    int showPopup(const QString& bigl, const QString& l1, const QString& l2, const QString& b1,
        const QString& b2, TNProc b1p, TNProc b2p, bool ontop);
    void closePopup(int nr);
    void defaultClosePopup();
    void popupbutton1Click();
    void popupbutton2Click();
    // A tap on pad key index (0..8 the digits 1..9, 9 the 0, 10 the backspace key).
    void Label1Click(int index);

    void popupOK(const QString& title, const QString& mess);
    bool popupOC(const QString& title, const QString& mess);
    // The next question is about subject: when subject goes while it is open, it closes and
    // answers false. Set just before asking; the question takes it.
    void setNextQuestionSubject(QObject* subject) { nextSubject_ = subject; }
    bool popupOC2(const QString& title, const QString& mess, const QString& but1, const QString& but2);
    bool popupYN(const QString& title, const QString& mess);
    bool popupPIN(const QString& title, const QString& pin);
    bool popupMVC(const QString& title, const QString& mess, int code);

    void ShowLoadingWithText(const QString& mess);
    void ShowLoadingForm();
    void HideLoadingForm();

    // Esc or Enter for the shown dialog, wherever in the window the key was typed; true while a
    // dialog is shown, so the key never reaches what lies beneath it. Esc answers with the
    // dialog's cancelling button, Enter with its default one (OK of a PIN or code entry).
    bool handleKey(int key);
    // The button Esc presses: Cancel of a PIN or code entry, else the second button, else the
    // only one; 0 for a dialog without buttons.
    static int escapeButton(const TPopupRec& rec);

    // The shown dialog again at its own height (the window was resized).
    void relayout();
    // Every waiting question returns false (shut-down); their dialogs close.
    void cancelQuestions();

    // The window whose size the box takes when the layer is too small for it.
    std::function<QSize()> windowSize;
    // A dialog was queued; the queue became empty again (web cells and demo videos).
    TNProc onDialogQueued;
    TNProc onQueueEmpty;
    // Before a code-entry dialog: silences the warnings that share its flag.
    TNProc onCodeEntry;

    int lastOKPopupID = 0;
    int loadingID = 0;
    bool mvcpopup = false;

    const TPopupQueue& queue() const { return popuprs_; }
    const TPopupRec* currentpopup() const { return popuprs_.current(); }
    int waitingQuestions() const { return static_cast<int>(pending_.size()); }
    // The box shakes off a wrong PIN before the question gives its answer.
    bool shaking() const { return shaking_; }
    static constexpr int kShakeMs = 450;

    // The parts, for the main window's key handling and for tests.
    QWidget* box() const { return popuppanel_; }
    QLabel* bigLabel() const { return popupbiglabel_; }
    QLabel* label1() const { return popuplabel1_; }
    QLabel* label2() const { return popuplabel2_; }
    QPushButton* button1() const { return popupbutton1_; }
    QPushButton* button2() const { return popupbutton2_; }
    QLineEdit* edit() const { return popupedit1_; }
    QWidget* pad() const { return pininput_; }
    QPushButton* padKey(int index) const { return padKeys_.at(static_cast<std::size_t>(index)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const TzarvoLanguages& words_;
    struct Pending;
    void present(const TPopupRec& rec);
    void applyGeometry();
    // checkEntry: the second button with an entry other than pin shakes the box first.
    int ask(const QString& l1, const QString& l2, const QString& b1, const QString& b2, const QString& pin,
        QString* entry, bool checkEntry = false);
    void shake(std::function<void()> done);

    TPopupQueue popuprs_;
    int presentedHeight_ = 0;
    bool shaking_ = false;
    // The PIN or code entry whose digits the edit holds.
    int pinEntryId_ = 0;
    std::vector<std::shared_ptr<Pending>> pending_;
    QPointer<QObject> nextSubject_;

    TStyledPanel* popuppanel_ = nullptr;
    QLabel* popupbiglabel_ = nullptr;
    QLabel* popuplabel1_ = nullptr;
    QLabel* popuplabel2_ = nullptr;
    QPushButton* popupbutton1_ = nullptr;
    QPushButton* popupbutton2_ = nullptr;
    QLineEdit* popupedit1_ = nullptr;
    QWidget* pininput_ = nullptr;
    std::array<QPushButton*, 11> padKeys_ {};
};

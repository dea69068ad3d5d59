#pragma once
// The PIN keypad shared by the settings window's PIN set-up and the PIN pop-up, and the
// pop-up in which a new PIN is typed a second time.
#include <QDialog>
#include <QWidget>

class QLabel;
class TzarvoTheme;
class QLineEdit;
class QPushButton;
class TzarvoLanguages;

// Keys 1 to 9, 0 and "⌫" working on one edit at its caret.
class TPinPad : public QWidget {
    Q_OBJECT
public:
    TPinPad(QLineEdit* edit, QWidget* parent = nullptr);
    QPushButton* key(const QString& text) const;

private:
    void press(const QString& key);
    QLineEdit* edit_;
};

// A masked edit that takes digits only.
QLineEdit* MakePinEdit(QWidget* parent);

class TPINPopupForm : public QDialog {
    Q_OBJECT
public:
    TPINPopupForm(const TzarvoLanguages& words, const TzarvoTheme& theme, QWidget* parent);

    // The PIN the entry must equal.
    QString PIN;
    // True while the pop-up is shown.
    bool visact = false;

    // Shows the pop-up with text as its prompt, placed over the main window; finished()
    // reports 1 when the entry equalled PIN, 2 otherwise.
    void ShowModalT(const QString& text);
    void OKButtonClick();
    void CancelButtonClick();

    QLabel* PINlabel = nullptr;
    QLineEdit* PINEdit = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    TPinPad* pininput = nullptr;

private:
    const TzarvoLanguages& words_;
    const TzarvoTheme& theme_;
    void translate();
    void finishWith(int result);
};

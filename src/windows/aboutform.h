#pragma once
// The about window: the program's logo and its version.
#include <QDialog>
#include <QString>

class QLabel;
class TzarvoTheme;
class QPushButton;
class TzarvoLanguages;

// The version line: the translated lead text, then major.minor.release (no build number).
QString AboutVersionText(const TzarvoLanguages& words, const QString parts[4]);

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(const TzarvoLanguages& words, const TzarvoTheme& theme, QWidget* parent = nullptr);

    void FormShow();

    QLabel* Title = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    const TzarvoLanguages& words_;
    const TzarvoTheme& theme_;
};

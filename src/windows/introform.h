#pragma once
// The first-run introduction: four pages, each a title, a picture, a text, a button and four
// page dots. The last page's button closes it and, when the program is already set up, opens
// the design-style window. Its content is one scroll box that the main window hosts.
#include "base/types.h"
#include "windows/windowservices.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class TScrollBoxFix;
class TzarvoLanguages;

// What one page shows.
struct TIntroPage {
    QString panelStyle;
    QString titleKey, textKey, buttonKey;
    QString picture;
    TAlphaColor titleColour, textColour, buttonFill, buttonTextColour;
    std::array<TAlphaColor, 4> dots;
};
// Page p (1 to 4; others give page 1); the last button's text depends on hasbeensetup.
TIntroPage IntroPageFor(int p, bool hasbeensetup);
// The colour the page dots are drawn in: the current page's dot colour, shaded until it stands
// out 3:1 from the page's panel. (The design's pale dots read 1.1:1 to 1.6:1 there, the current
// one hardly apart from the others.) The current dot is filled, the others are rings.
TAlphaColor IntroDotMark(const TIntroPage& page);
// The program already has a configured account: two or more accounts, or a first one with a
// user name.
bool IntroHasBeenSetUp(int accountCount, const QString& firstUserName);

class TIntroButton;

class TIntroForm : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // The last page closed a set-up program's introduction: the design window follows.
        std::function<void()> showDesign;
    };

    TIntroForm(IzarvoSession& session, IzarvoDialogs& dialogs, const TzarvoLanguages& words,
        QWidget* parent = nullptr);

    Hooks hooks;
    TScrollBoxFix* ScrollBoxFix1 = nullptr;
    int currentpage = 1;
    bool hasbeensetup = false;

    void FormShow();
    void setToPage(int p);
    void buttonTextClick();
    void InitDelayed();

    QWidget* Panel1 = nullptr;
    QLabel* text1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* text2 = nullptr;
    TIntroButton* buttonRect = nullptr;
    std::array<QWidget*, 4> circles {};
    // What is shown (tests): the button's caption and the dots' colours.
    QString buttonText() const;
    std::array<TAlphaColor, 4> dotColours() const { return dots_; }

private:
    IzarvoSession& session_;
    IzarvoDialogs& dialogs_;
    const TzarvoLanguages& words_;
    std::array<TAlphaColor, 4> dots_ {};
};

// The rounded button with a soft shadow; its caption takes the clicks.
class TIntroButton : public QWidget {
    Q_OBJECT
public:
    explicit TIntroButton(QWidget* parent = nullptr);
    void setLook(const QString& text, TAlphaColor fill, TAlphaColor textColour, const QFont& font);
    QString text() const { return text_; }
    QSize sizeHint() const override { return {200, 40}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString text_;
    TAlphaColor fill_ = 0xffffffff;
    TAlphaColor textColour_ = 0xff000000;
    QFont font_;
};

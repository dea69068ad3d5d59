/*
 * Builds a frameless dialog of fixed size once and fills in its words each time it is shown. The
 * constructor creates the widgets without captions; showEvent calls FormShow, which applies the
 * theme's look and sets the texts, so a language changed between two showings is picked up. Words
 * and theme are held by reference and must outlive the window.
 */
#include "windows/aboutform.h"

#include "base/languages.h"
#include "base/localimages.h"
#include "base/modulestate.h"
#include "windows/windowlook.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString AboutVersionText(const TzarvoLanguages& words, const QString parts[4])
{
    // Only the first three parts are used: 2, 5, 1 and 77 end the line with 2.5.1.
    return words.text(QStringLiteral("zarvo application for Windows (32bit) version ")) + parts[0]
        + QLatin1Char('.') + parts[1] + QLatin1Char('.') + parts[2];
}

TAboutForm::TAboutForm(const TzarvoLanguages& words, const TzarvoTheme& theme, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , words_(words)
    , theme_(theme)
{
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("zarvo"));
    setFixedWidth(423);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 10, 16, 14);
    root->setSpacing(6);
    // Titled like the other windows.
    Title = new QLabel(this);
    Title->setObjectName(QStringLiteral("TitleLabel"));
    Title->setProperty("role", QStringLiteral("heading"));
    root->addWidget(Title);
    Image1 = new QLabel(this);
    // The logo leaves the title its room in the window's 255 pixels.
    Image1->setFixedHeight(116);
    Image1->setAlignment(Qt::AlignCenter);
    const QImage logo = TLocalImages::getResourceImage(QStringLiteral("logo"));
    // 380 x 112 fits the 391 pixels between the side margins (423 - 32) and the label's height of
    // 116. Without a logo the label stays empty but keeps its height.
    if (!logo.isNull())
        Image1->setPixmap(
            QPixmap::fromImage(logo.scaled(380, 112, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Label2->setProperty("role", QStringLiteral("secondary"));
    for (QLabel* l : {Label1, Label2}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        // Translated text is shown literally, even if it contains something that looks like
        // markup.
        l->setTextFormat(Qt::PlainText);
    }
    Button1 = new QPushButton(this);
    Button1->setProperty("role", QStringLiteral("primary"));
    // Enter presses this button and so closes the window.
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    root->addWidget(Image1);
    root->addWidget(Label1);
    root->addWidget(Label2);
    // Takes up the spare height, which keeps the button at the bottom.
    root->addStretch(1);
    root->addWidget(Button1, 0, Qt::AlignHCenter);
}

void TAboutForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TAboutForm::FormShow()
{
    ApplyWindowLook(theme_, this);
    Label1->setText(AboutVersionText(words_, AppVersionParts));
    // qVersion() names the Qt library loaded at run time, not the one compiled against.
    Label2->setText(QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion())));
    Button1->setText(words_.text(QStringLiteral("OK")));
    Title->setText(words_.text(QStringLiteral("About")));
    // The height stays the same whatever the length of the translated texts.
    setFixedHeight(255);
}

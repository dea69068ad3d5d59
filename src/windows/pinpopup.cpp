/*
 * Builds a masked digit edit, a clickable keypad that works on it, and a modal pop-up that
 * compares an entry with an expected PIN. A key click runs through press(), which hands the edit's
 * text and caret to PressPinKey and writes the result back. The caller sets PIN before ShowModalT,
 * which returns at once; the answer comes later through finished(). OK and Cancel act only while
 * visact is true, and both end in finishWith.
 */
#include "windows/pinpopup.h"

#include "base/languages.h"
#include "model/theme.h"
#include "windows/settingsrules.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QFont keyFont()
{
    QFont f = makeDesignFont(QStringLiteral("Calibri"), QFont::Normal, 30);
    f.setPixelSize(30);
    return f;
}

} // namespace

QLineEdit* MakePinEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setEchoMode(QLineEdit::Password);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->setContextMenuPolicy(Qt::NoContextMenu);
    e->setAlignment(Qt::AlignCenter);
    return e;
}

TPinPad::TPinPad(QLineEdit* edit, QWidget* parent)
    : QWidget(parent)
    , edit_(edit)
{
    setObjectName(QStringLiteral("pininput"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(3);
    const QFont font = keyFont();
    const auto add = [&](const QString& text, int row, int col, int span) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QStringLiteral("pinkey") + text);
        b->setFont(font);
        // The keys take no focus, so the caret and the physical keyboard stay with the edit while
        // the mouse is used.
        b->setFocusPolicy(Qt::NoFocus);
        // A key spanning two columns also covers the gap between them: span 2 gives 57 * 2 + 3 * 1
        // = 117 pixels. The 3 repeats the grid spacing, so the two must change together.
        b->setMinimumSize(57 * span + 3 * (span - 1), row == 3 ? 49 : 57);
        grid->addWidget(b, row, col, 1, span);
        connect(b, &QPushButton::clicked, this, [this, text] { press(text); });
    };
    for (int i = 0; i < 9; ++i)
        add(QString::number(i + 1), i / 3, i % 3, 1);
    add(QStringLiteral("0"), 3, 0, 2);
    add(kBackspaceKey, 3, 2, 1);
}

QPushButton* TPinPad::key(const QString& text) const
{
    // Finds a key by the object name given to it in the constructor; the result is null when no
    // key carries that text.
    return findChild<QPushButton*>(QStringLiteral("pinkey") + text);
}

void TPinPad::press(const QString& key)
{
    if (!edit_)
        return;
    const TPinEntry after = PressPinKey({edit_->text(), edit_->cursorPosition()}, key);
    edit_->setText(after.text);
    // setText moves the caret to the end, so the computed caret is set after it; otherwise a
    // change in the middle of the PIN would lose its place.
    edit_->setCursorPosition(after.caret);
    edit_->setFocus();
}

TPINPopupForm::TPINPopupForm(const TzarvoLanguages& words, const TzarvoTheme& theme, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , words_(words)
    , theme_(theme)
{
    setObjectName(QStringLiteral("PINPopupForm"));
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    setFixedSize(233, 414);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("settingscontent"));
    panel->setProperty("role", QStringLiteral("panel"));
    outer->addWidget(panel);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(8);
    PINlabel = new QLabel(panel);
    PINlabel->setTextFormat(Qt::PlainText);
    PINlabel->setAlignment(Qt::AlignCenter);
    PINlabel->setWordWrap(true);
    v->addWidget(PINlabel);
    PINEdit = MakePinEdit(panel);
    v->addWidget(PINEdit);
    pininput = new TPinPad(PINEdit, panel);
    v->addWidget(pininput, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    CancelButton = new QPushButton(panel);
    OKButton = new QPushButton(panel);
    OKButton->setProperty("role", QStringLiteral("primary"));
    OKButton->setDefault(true);
    buttons->addWidget(CancelButton);
    buttons->addWidget(OKButton);
    v->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &TPINPopupForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TPINPopupForm::CancelButtonClick);
    // Enter in the edit and a click on OK lead to the same slot; its visact check lets the first
    // finish the pop-up and ignores a second.
    connect(PINEdit, &QLineEdit::returnPressed, this, &TPINPopupForm::OKButtonClick);
    translate();
}

void TPINPopupForm::translate()
{
    CancelButton->setText(words_.text(QStringLiteral("Cancel")));
    OKButton->setText(words_.text(QStringLiteral("OK")));
    // The word fills in just for an empty label, so a prompt set by ShowModalT survives the
    // translate() call that follows it.
    if (PINlabel->text().isEmpty())
        PINlabel->setText(words_.text(QStringLiteral("PIN")));
}

void TPINPopupForm::ShowModalT(const QString& text)
{
    visact = true;
    PINlabel->setText(text);
    translate();
    setStyleSheet(SettingsStyleSheet(theme_.designOne(), theme_.colorScheme()));
    PINEdit->clear();
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect frame(main->mapToGlobal(QPoint(0, 0)), main->size());
        move(PinPopupPosition(frame, size()));
    }
    // Not a nested loop: the caller continues from finished().
    open();
    PINEdit->setFocus();
}

void TPINPopupForm::finishWith(int result)
{
    // Cleared before done(), because done() emits finished() and its receivers must already see
    // the pop-up as answered.
    visact = false;
    done(result);
}

void TPINPopupForm::OKButtonClick()
{
    if (!visact)
        return;
    // With PIN 1234 an entry of 1234 reports 1 and 123 reports 2, the same number Cancel reports.
    finishWith(PINEdit->text() == PIN ? 1 : 2);
}

void TPINPopupForm::CancelButtonClick()
{
    if (!visact)
        return;
    finishWith(2);
}

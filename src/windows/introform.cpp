/*
 * Shows the introduction with one set of widgets, built in the constructor and refilled for each
 * page. IntroPageFor describes a page as text keys, a picture name and colours; setToPage turns
 * that into labels, a button and dots, and adjusts the colours for contrast. FormShow settles
 * hasbeensetup before it shows page 1, because the last page's caption and the way out depend on
 * it. The button steps forward to page 4, then has the popup closed and, in a program already set
 * up, queues the showDesign hook.
 */
#include "windows/introform.h"

#include "base/colors.h"
#include "base/languages.h"
#include "base/localimages.h"
#include "controller/frontdoor.h"
#include "link/settings.h"
#include "model/theme.h"
#include "pages/scrollboxfix.h"
#include "windows/windowlook.h"

#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 500;
// The lightest colour of each panel style: what the texts must be readable on.
constexpr TAlphaColor kPanelWhite = 0xffffffff;
constexpr TAlphaColor kPanelTeal = 0xff117a85;

const QString kFamily = QStringLiteral("SF Pro Display");

// The largest pixel size up to size at which text fits the label's box.
void fitText(QLabel* label, QFont font, int size)
{
    // Tries sizes downwards and stops at the first that fits. The smallest tried is 11, and the
    // label gets that size even if the text is still too large.
    for (; size > 10; --size) {
        setDesignFontSize(font, size);
        // The box is as wide as the label but 10000 high, so the wrapped text shows its full
        // height. The width is tested too, because a single long word cannot wrap and may stick
        // out sideways. The label needs its text and geometry before this.
        const QRect need = QFontMetrics(font).boundingRect(
            QRect(0, 0, label->width(), 10000), Qt::TextWordWrap | Qt::AlignHCenter, label->text());
        if (need.height() <= label->height() && need.width() <= label->width())
            break;
    }
    label->setFont(font);
}

void setTextColour(QLabel* label, TAlphaColor c)
{
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(CssColour(c)));
}

} // namespace

TIntroPage IntroPageFor(int p, bool hasbeensetup)
{
    // Colours are alpha first: soft is white at 0xD9 of 0xFF, about 85 percent opaque. off1 is the
    // pale dot for the white first page, off the one for the teal pages.
    constexpr TAlphaColor dark = 0xFF4A4A4A, white = 0xFFFFFFFF, soft = 0xD9FFFFFF, teal = 0xFF2DBECD;
    constexpr TAlphaColor on = 0xFF96D6DE, off1 = 0xFFECF8F9, off = 0xFF41C5D2;
    const QString next = QStringLiteral("intro_text009");
    switch (p) {
    // In each page's dots exactly one colour occurs once, at the page's own position. IntroDotMark
    // finds the current dot by that, so a new page must keep to it.
    case 2:
        return {QStringLiteral("panelpopupbgstyled1introx"), QStringLiteral("intro_text003"),
            QStringLiteral("intro_text004"), next, QStringLiteral("intro2"), white, soft, white, teal,
            {off, on, off, off}};
    case 3:
        return {QStringLiteral("panelpopupbgstyled1introx"), QStringLiteral("intro_text005"),
            QStringLiteral("intro_text006"), next, QStringLiteral("intro3"), white, soft, white, teal,
            {off, off, on, off}};
    case 4:
        return {QStringLiteral("panelpopupbgstyled1introx"), QStringLiteral("intro_text007"),
            QStringLiteral("intro_text008"),
            hasbeensetup ? QStringLiteral("intro_text010") : QStringLiteral("intro_text011"),
            QStringLiteral("intro4"), white, soft, white, teal, {off, off, off, on}};
    // Page 1 differs from the rest: dark texts on a white panel and a teal button with a white
    // caption, where the others have a white button with a teal caption.
    default:
        return {QStringLiteral("panelpopupbgstyled1"), QStringLiteral("intro_text001"),
            QStringLiteral("intro_text002"), next, QStringLiteral("intro1"), dark, dark, teal, white,
            {on, off1, off1, off1}};
    }
}

TAlphaColor IntroDotMark(const TIntroPage& page)
{
    // The panels behind the dots: white, or the teal gradient of "panelpopupbgstyled1introx".
    const bool teal = page.panelStyle == QLatin1String("panelpopupbgstyled1introx");
    // The current page's dot is the one of its own colour.
    TAlphaColor current = page.dots[0];
    // On page 2 the dots are off, on, off, off: off is counted three times and on once, so on is
    // taken. If no colour occurred just once, the first dot's colour would stay.
    for (TAlphaColor d : page.dots)
        if (std::count(page.dots.begin(), page.dots.end(), d) == 1)
            current = d;
    // On teal, both colours of the gradient are passed, so the contrast is judged against its
    // lighter and its darker end.
    return teal ? ShadeToContrast(current, {0xFF117A85, 0xFF0E6A74}, kControlContrast)
                : ShadeToContrast(current, {0xFFFFFFFF}, kControlContrast);
}

bool IntroHasBeenSetUp(int accountCount, const QString& firstUserName)
{
    // One account with an empty user name does not count as set up, while two accounts do whatever
    // their names. With no account the result is false.
    return accountCount >= 2 || (accountCount == 1 && !firstUserName.isEmpty());
}

// --- the button ---

TIntroButton::TIntroButton(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("buttonRect"));
    // Lets the button take focus by Tab as well as by click; keyPressEvent depends on it.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0.7, 0.7);
    shadow->setBlurRadius(4);
    shadow->setColor(QColor(0, 0, 0, 128));
    // The widget takes ownership of the effect and deletes it.
    setGraphicsEffect(shadow);
}

void TIntroButton::setLook(const QString& text, TAlphaColor fill, TAlphaColor textColour, const QFont& font)
{
    text_ = text;
    fill_ = fill;
    textColour_ = textColour;
    font_ = font;
    // The caption is painted by hand, so a screen reader learns it only through the accessible
    // name.
    setAccessibleName(text);
    update();
}

void TIntroButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(fill_));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -1.5, -1.5), 11, 11);
    p.setPen(QColor::fromRgba(textColour_));
    p.setFont(font_);
    p.drawText(rect(), Qt::AlignCenter, text_);
}

void TIntroButton::mouseReleaseEvent(QMouseEvent* e)
{
    // Qt sends the release to the widget that got the press, even when the pointer has left it.
    // The position test lets the user cancel by sliding off the button.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

void TIntroButton::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    // Other keys go to the base class, which ignores them so that a parent can handle them.
    QWidget::keyPressEvent(e);
}

// --- the window ---

TIntroForm::TIntroForm(
    IzarvoSession& session, IzarvoDialogs& dialogs, const TzarvoLanguages& words, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , dialogs_(dialogs)
    , words_(words)
{
    setObjectName(QStringLiteral("intro"));
    setWindowTitle(QStringLiteral("zarvo"));
    resize(kWidth, kHeight);
    ScrollBoxFix1 = new TScrollBoxFix(this);
    ScrollBoxFix1->setObjectName(QStringLiteral("ScrollBoxFix1"));
    ScrollBoxFix1->setProperty("zstyle", QStringLiteral("panelstylenb"));
    ScrollBoxFix1->preferedWidth = kWidth;
    ScrollBoxFix1->preferedHeight = kHeight;
    ScrollBoxFix1->resize(kWidth, kHeight);

    QWidget* content = ScrollBoxFix1->content();
    content->setObjectName(QStringLiteral("introcontent"));
    content->setAttribute(Qt::WA_StyledBackground);
    // The rule names the object, so the transparent background does not spread to the child
    // widgets.
    content->setStyleSheet(QStringLiteral("#introcontent { background: transparent; }"));
    Panel1 = new QWidget(content);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAttribute(Qt::WA_StyledBackground);
    Panel1->setGeometry(0, 0, kWidth, kHeight);

    text1 = new QLabel(Panel1);
    text1->setObjectName(QStringLiteral("text1"));
    text1->setGeometry(30, 20, kWidth - 60, 60);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(30, 90, 240, 240);
    text2 = new QLabel(Panel1);
    text2->setObjectName(QStringLiteral("text2"));
    text2->setGeometry(30, 340, kWidth - 60, 60);
    for (QLabel* l : {text1, text2, Image1}) {
        l->setAlignment(Qt::AlignCenter);
        // Translated texts are shown literally, even if they contain something that looks like
        // markup.
        l->setTextFormat(Qt::PlainText);
    }
    text1->setWordWrap(true);
    text2->setWordWrap(true);
    buttonRect = new TIntroButton(Panel1);
    buttonRect->setGeometry(50, 410, kWidth - 100, 40);
    connect(buttonRect, &TIntroButton::clicked, this, &TIntroForm::buttonTextClick);
    auto* Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // The strip starts at 455, just below the button, which ends at 450, and leaves 15 pixels free
    // at the bottom.
    Panel2->setGeometry(0, kHeight - 15 - 30, kWidth, 30);
    for (int i = 0; i < 4; ++i) {
        circles[std::size_t(i)] = new QWidget(Panel2);
        circles[std::size_t(i)]->setObjectName(QStringLiteral("Circle%1").arg(i + 1));
        // Dots 12 wide in steps of 18 start at 122, 140, 158 and 176, with gaps of 6.
        circles[std::size_t(i)]->setGeometry(122 + i * 18, 9, 12, 12);
        circles[std::size_t(i)]->setAttribute(Qt::WA_StyledBackground);
    }
}

void TIntroForm::FormShow()
{
    // The size is set anew on each showing, which undoes a resize made since the last one.
    resize(kWidth, kHeight);
    ScrollBoxFix1->preferedWidth = kWidth;
    ScrollBoxFix1->preferedHeight = kHeight;
    ScrollBoxFix1->resize(kWidth, kHeight);
    Panel1->setProperty("zstyle", QStringLiteral("panelpopupbgstyled1"));
    const int count = session_.accountCount();
    const TzarvoSettings* account = session_.currentAccount();
    // A missing account is passed as an empty user name, which matters only when the count is 1.
    hasbeensetup = IntroHasBeenSetUp(count, account ? account->Username : QString());
    setToPage(1);
}

void TIntroForm::setToPage(int p)
{
    // Page numbers out of range go to the nearest page: 0 shows page 1 and 9 shows page 4.
    currentpage = std::clamp(p, 1, 4);
    const TIntroPage page = IntroPageFor(currentpage, hasbeensetup);
    // Has to agree with the panelStyle that IntroPageFor gives: white for page 1, teal for the
    // others. The text colours below are checked against it.
    const TAlphaColor panel = currentpage == 1 ? kPanelWhite : kPanelTeal;
    Panel1->setProperty("zstyle", page.panelStyle);
    // The style sheet follows a changed property only when told.
    Panel1->style()->unpolish(Panel1);
    Panel1->style()->polish(Panel1);

    text1->setText(words_.text(page.titleKey));
    text2->setText(words_.text(page.textKey));
    // Comes after setText, because fitText measures the text the label holds. Each page starts
    // again from the full size, so a long text on one page does not shrink the next.
    fitText(text1, makeDesignFont(kFamily, QFont::DemiBold, 20), 20);
    fitText(text2, makeDesignFont(kFamily, QFont::Normal, 14), 14);
    setTextColour(text1, ReadableText(page.titleColour, panel));
    setTextColour(text2, ReadableText(page.textColour, panel));

    const QImage picture = TLocalImages::getResourceImage(page.picture);
    // Without a picture the label is emptied, or it would keep the one from the previous page.
    if (picture.isNull())
        Image1->clear();
    else
        Image1->setPixmap(
            QPixmap::fromImage(picture.scaled(240, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation)));

    // A caption must be readable on its button whatever the colours asked for.
    const QString caption = QLocale().toUpper(words_.text(page.buttonKey));
    const TReadableButton colours = ReadableButton(page.buttonFill, page.buttonTextColour);
    buttonRect->setLook(caption, colours.fill, colours.text, makeDesignFont(kFamily, QFont::DemiBold, 14));

    // Keeps the page's own dot colours for dotColours(); the circles are drawn in the shaded mark
    // instead.
    dots_ = page.dots;
    const QString mark = CssColour(IntroDotMark(page));
    // The radius of 6 is half the dot's width of 12, which makes the square widget a circle. The
    // ring has the same colour on each dot, and only the current one is filled.
    for (int i = 0; i < 4; ++i)
        circles[std::size_t(i)]->setStyleSheet(
            QStringLiteral("background: %1; border: 2px solid %2; border-radius: 6px;")
                .arg(i + 1 == currentpage ? mark : QStringLiteral("transparent"), mark));
}

QString TIntroForm::buttonText() const
{
    return buttonRect->text();
}

void TIntroForm::buttonTextClick()
{
    if (currentpage < 4) {
        setToPage(currentpage + 1);
        return;
    }
    // The popup is closed whether or not the program is set up; only the design window depends on
    // that.
    dialogs_.closePopupWindow(ScrollBoxFix1);
    if (!hasbeensetup)
        return;
    // The design window opens once this tap has been handled (its PIN question may wait).
    QTimer::singleShot(0, this, [this] {
        // The hook is looked at when the timer fires, not at the tap, and calling an empty
        // std::function would throw. With this as the timer's context, the call is dropped if the
        // form is destroyed first.
        if (hooks.showDesign)
            hooks.showDesign();
    });
}

void TIntroForm::InitDelayed()
{
    RealignHostedBox(ScrollBoxFix1, this);
}

/*
 * Walks through the four introduction pages with their one button and checks what the last tap
 * does. The page rules are plain functions of the page number; the form is driven through FormShow
 * and buttonTextClick, with the fake door supplying the account and the number of accounts.
 * Closing goes through the dialogs' closeWindow and the design window through a hook, and the test
 * counts both. Texts are checked in eight languages, and the page dots both in a grabbed picture
 * and by their contrast.
 */
#include "base/colors.h"
#include "base/languages.h"
#include "link/settings.h"
#include "support/englishwords.h"
#include "support/fakecontroller.h"
#include "support/fakedialogs.h"
#include "support/testutil.h"
#include "windows/introform.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(IntroRules, SetUpMeansTwoAccountsOrAUserName)
{
    // A single account without a user name is not enough; a second account or a name is, each on
    // its own.
    EXPECT_FALSE(IntroHasBeenSetUp(0, QString()));
    EXPECT_FALSE(IntroHasBeenSetUp(1, QString()));
    EXPECT_TRUE(IntroHasBeenSetUp(1, QStringLiteral("anna")));
    EXPECT_TRUE(IntroHasBeenSetUp(2, QString()));
}

// The first two fields set up the account state, the last two are what page 4 must then show and
// do.
struct IntroCase {
    int accounts;
    const char* user;
    const char* lastButton;
    bool opensDesign;
};

class IntroFinalButton : public ::testing::TestWithParam<IntroCase> { };

TEST_P(IntroFinalButton, FollowsTheAccountState)
{
    const IntroCase c = GetParam();
    TFakeController door;
    TFakeDialogs dialogs;
    TzarvoSettings account;
    account.Username = QString::fromLatin1(c.user);
    door.account = &account;
    door.accounts = c.accounts;
    int closed = 0, designs = 0;
    // Replaces the closing by a count, so the same form can be shown again at the end of the test.
    dialogs.closeWindow = [&](QWidget*) { ++closed; };

    const TEnglishWords words;
    TIntroForm form(door, dialogs, words);
    form.hooks.showDesign = [&] { ++designs; };
    form.FormShow();
    EXPECT_EQ(form.currentpage, 1);
    EXPECT_EQ(form.buttonText(), QStringLiteral("NEXT"));
    // Three taps lead from page 1 to page 4. The colours are indexed from 0, so page 2 has its dot
    // at index 1.
    for (int p = 2; p <= 4; ++p) {
        form.buttonTextClick();
        EXPECT_EQ(form.currentpage, p);
        EXPECT_EQ(form.dotColours()[std::size_t(p - 1)], 0xFF96D6DEu) << "page " << p;
    }
    EXPECT_EQ(form.buttonText(), QString::fromLatin1(c.lastButton));
    // On page 4 the tap closes the window instead of turning the page.
    form.buttonTextClick();
    EXPECT_EQ(closed, 1);
    // The design window opens once the tap has been handled.
    ASSERT_TRUE(testutil::flushPosted());
    EXPECT_EQ(designs, c.opensDesign ? 1 : 0);
    // Every showing starts at page 1 again.
    form.FormShow();
    EXPECT_EQ(form.currentpage, 1);
}

// The first case is the one state that does not count as set up: its button reads BEGIN and no
// design window follows. The other two reach the set-up state by a name and by a second account.
INSTANTIATE_TEST_SUITE_P(Accounts, IntroFinalButton,
    ::testing::Values(IntroCase {1, "", "BEGIN", false}, IntroCase {1, "anna", "CHOOSE STYLE", true},
        IntroCase {2, "", "CHOOSE STYLE", true}));

TEST(IntroRules, PagesAfterTheFirstAreTealWithWhiteButtons)
{
    const TIntroPage first = IntroPageFor(1, false);
    EXPECT_EQ(first.panelStyle, QStringLiteral("panelpopupbgstyled1"));
    EXPECT_EQ(first.buttonFill, 0xFF2DBECDu);
    for (int p = 2; p <= 4; ++p) {
        const TIntroPage page = IntroPageFor(p, true);
        EXPECT_EQ(page.panelStyle, QStringLiteral("panelpopupbgstyled1introx"));
        EXPECT_EQ(page.buttonFill, 0xFFFFFFFFu);
        EXPECT_EQ(page.picture, QStringLiteral("intro%1").arg(p));
    }
    EXPECT_EQ(IntroPageFor(4, false).buttonKey, QStringLiteral("intro_text011"));
}

TEST(IntroTexts, TitlesAndTextsStartAsTheTableWritesThem)
{
    // Identifier keys start with a small letter; their texts are sentences all the same.
    TFakeController door;
    TFakeDialogs dialogs;
    TzarvoSettings account;
    door.account = &account;
    door.accounts = 1;
    struct Case {
        const char* code;
        const char* firstTitle;
    };
    // Where no title is given, the start of the texts is still checked on all four pages.
    const Case cases[] = {{"de", "Willkommen in Ihrem Smart Home"},
        {"fr", "Bienvenue dans votre maison intelligente"}, {"ru", nullptr}, {"nl", nullptr}, {"it", nullptr},
        {"es", nullptr}, {"sv", nullptr}, {"en", "Welcome to your smart home"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TzarvoLanguages words;
        ASSERT_TRUE(words.load(QString::fromLatin1(c.code)));
        TIntroForm form(door, dialogs, words);
        form.FormShow();
        if (c.firstTitle)
            EXPECT_EQ(form.text1->text(), QString::fromUtf8(c.firstTitle));
        for (int p = 1; p <= 4; ++p) {
            form.setToPage(p);
            for (const QLabel* l : {form.text1, form.text2}) {
                // Stops the test on an empty text, since the next check reads its first character.
                // The name zarvo is the one permitted small start.
                ASSERT_FALSE(l->text().isEmpty());
                EXPECT_TRUE(l->text()[0].isUpper() || l->text().startsWith(QLatin1String("zarvo")))
                    << "page " << p << ": " << l->text().toStdString();
            }
        }
    }
}

// The current page's dot is filled, the others are rings of the same colour.
TEST(IntroRules, CurrentDotFilledOthersRings)
{
    TFakeController door;
    TFakeDialogs dialogs;
    const TEnglishWords words;
    TIntroForm form(door, dialogs, words);
    form.FormShow();
    for (int p = 1; p <= 2; ++p) {
        if (p == 2)
            form.buttonTextClick();
        QWidget* row = form.circles[0]->parentWidget();
        // The row needs a size and a shown window before its dots have their places and can be
        // grabbed.
        row->window()->resize(600, 600);
        row->window()->show();
        const QImage shot = row->grab().toImage();
        const TAlphaColor mark = IntroDotMark(IntroPageFor(p, false));
        for (int i = 0; i < 4; ++i) {
            // The dot's geometry is relative to the row, and so is the grabbed picture, so the
            // centre needs no mapping.
            const QPoint centre = form.circles[size_t(i)]->geometry().center();
            const TAlphaColor at = shot.pixel(centre) | 0xff000000u;
            // A ring leaves its centre in another colour, so the mark may be found at the centre
            // of the current page's dot alone. Both sides are made opaque to compare the colour
            // without its alpha.
            EXPECT_EQ(at == (mark | 0xff000000u), i + 1 == p)
                << "page " << p << " dot " << i + 1 << std::hex << " " << at;
        }
    }
}

// The page dots stand out 3:1 from their panel, white or teal at either end of its gradient.
TEST(IntroRules, PageDotsStandOutFromTheirPanel)
{
    for (int p = 1; p <= 4; ++p) {
        // The mark is worked out for each page, as one that stands out from white need not do so
        // on teal.
        const TAlphaColor mark = IntroDotMark(IntroPageFor(p, false));
        const auto panels = p == 1 ? std::vector<TAlphaColor> {0xFFFFFFFF}
                                   : std::vector<TAlphaColor> {0xFF117A85, 0xFF0E6A74};
        for (TAlphaColor panel : panels)
            EXPECT_GE(ContrastRatio(mark, panel), kControlContrast)
                << "page " << p << std::hex << " " << mark;
    }
}

} // namespace

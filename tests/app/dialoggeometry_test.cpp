/*
 * Checks the dialogs' layout arithmetic and PIN pad editing with fixed numbers, using plain
 * rectangles and strings, so no window has to be shown. A box height follows from the second text,
 * the box is centred from that height, and the buttons, edit and pad are then placed inside the
 * box. Pad keys are handled by index, which gives both their rectangle and their digit. The last
 * tests place whole windows on a screen, where frame and screen edges count too.
 */
#include "app/dialoggeometry.h"

#include <gtest/gtest.h>

using namespace dialoggeometry;

// The box grows by 17 above 70 characters and again at 140: 70 gives 120, 71 gives 137, 140 gives
// 154. The text gets what is left after 80, so 137 leaves 57. A PIN box stays at 378, where a
// short text keeps 40 and a long one gets 298.
TEST(DialogGeometry, BoxHeightBySecondText)
{
    struct Case {
        int length;
        bool pin;
        int height;
        int labelHeight;
    } cases[] = {
        {0, false, 120, 40},
        {70, false, 120, 40},
        {71, false, 137, 57},
        {139, false, 137, 57},
        {140, false, 154, 74},
        {3, true, 378, 40},
        {200, true, 378, 298},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const QString l2(c.length, QLatin1Char('a'));
        const int h = boxHeight(l2, c.pin);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(secondLabelHeight(l2, h), c.labelHeight);
    }
}

TEST(DialogGeometry, BoxCentredAndClampedToWindow)
{
    const QSize window(886, 822);
    // Centred in the layer: (886 - 300) / 2 = 293 and (800 - 120) / 2 = 340. The window only
    // limits the size, so a box larger than its layer gets a negative offset, as in (250 - 260) /
    // 2 = -5.
    EXPECT_EQ(boxRect(QSize(886, 800), 120, window), QRect(293, 340, 300, 120));
    // A layer narrower than the box: the box takes the window's width.
    EXPECT_EQ(boxRect(QSize(250, 800), 120, QSize(260, 822)), QRect(-5, 340, 260, 120));
    // A layer lower than a PIN box: the box takes the window's height.
    EXPECT_EQ(boxRect(QSize(886, 300), 378, QSize(886, 320)), QRect(293, -10, 300, 320));
}

TEST(DialogGeometry, ButtonsAroundTheCentre)
{
    EXPECT_EQ(shownBoxHeight("", false), 120 + kButtonRoom);
    EXPECT_EQ(shownBoxHeight("", true), 378 + kButtonRoom);
    const QSize box(300, shownBoxHeight("", false));
    const auto both = buttonRects(box, true, true);
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. The buttons end at
    // 140 and start at 160, 10 either side of the centre at 150.
    EXPECT_EQ(both.first.right() + 1, 140);
    EXPECT_EQ(both.second.left(), 160);
    // 10 free below the buttons, and below the second text (40 + 40).
    EXPECT_EQ(both.first.bottom() + 1, box.height() - 10);
    EXPECT_GE(both.first.top(), 80);
    EXPECT_EQ(both.first.size(), kButtonSize);
    const auto one = buttonRects(box, false, true);
    EXPECT_EQ(one.second.left(), 150 - kButtonSize.width() / 2);
}

TEST(DialogGeometry, PadCentredBelowTheEdit)
{
    const QSize box(300, shownBoxHeight("", true));
    // (300 - 177) / 2 is 61.5, cut to 61.
    EXPECT_EQ(padRect(box), QRect(61, 104, 177, 229));
    EXPECT_EQ(editRect(box).top(), 72);
    EXPECT_LT(editRect(box).bottom(), padRect(box).top());
    EXPECT_LT(padRect(box).bottom(), buttonRects(box, true, true).first.top());
}

TEST(DialogGeometry, PadKeys)
{
    // Keys are 57 wide with a gap of 3, so they repeat each 60. Key 9 spans two columns, 57 + 3 +
    // 57 = 117, in a last row that is only 49 high.
    EXPECT_EQ(padKeyRect(0), QRect(0, 0, 57, 57));
    EXPECT_EQ(padKeyRect(4), QRect(60, 60, 57, 57));
    EXPECT_EQ(padKeyRect(8), QRect(120, 120, 57, 57));
    EXPECT_EQ(padKeyRect(9), QRect(0, 180, 117, 49));
    EXPECT_EQ(padKeyRect(kBackspaceKey), QRect(120, 180, 57, 49));
    EXPECT_EQ(padKeyDigit(0), QChar(u'1'));
    EXPECT_EQ(padKeyDigit(8), QChar(u'9'));
    EXPECT_EQ(padKeyDigit(9), QChar(u'0'));
    EXPECT_TRUE(padKeyDigit(kBackspaceKey).isNull());
    // Every key lies inside the pad.
    for (int i = 0; i < kPadKeys; ++i)
        EXPECT_TRUE(QRect(QPoint(0, 0), kPadSize).contains(padKeyRect(i))) << i;
}

TEST(DialogGeometry, PadEditing)
{
    struct Case {
        const char* text;
        int caret;
        int key;
        const char* result;
        int newCaret;
    } cases[] = {
        {"", 0, 0, "1", 1}, {"12", 2, 9, "120", 3}, {"12", 1, 2, "132", 2}, {"12", 0, 4, "512", 1},
        {"123", 3, kBackspaceKey, "12", 2}, {"123", 1, kBackspaceKey, "23", 0},
        {"123", 0, kBackspaceKey, "123", 0}, {"", 0, kBackspaceKey, "", 0},
        {"12", 9, 0, "121", 3}, // a caret past the end counts as the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The key is an index, not a digit: key 2 types "3", so "12" with the caret at 1 becomes
        // "132" and the caret moves to 2. Backspace removes the character before the caret and
        // does nothing at 0.
        const auto r = padKeyEdit(QString::fromLatin1(c.text), c.caret, c.key);
        EXPECT_EQ(r.text, QString::fromLatin1(c.result));
        EXPECT_EQ(r.caret, c.newCaret);
    }
}

TEST(DialogGeometry, CodeFromEntry)
{
    // -1 means no usable number and so stays distinct from an entered 0. Other characters are
    // skipped, and a number too large for a 32-bit int also gives -1.
    EXPECT_EQ(codeFromEntry(""), -1);
    EXPECT_EQ(codeFromEntry("abc"), -1);
    EXPECT_EQ(codeFromEntry("0"), 0);
    EXPECT_EQ(codeFromEntry("12-34 5"), 12345);
    EXPECT_EQ(codeFromEntry("99999999999999"), -1);
}

TEST(DialogGeometry, SubWindowPanel)
{
    const auto fits = subWindowPanel(QSizeF(400, 500), QSize(886, 800));
    EXPECT_EQ(fits.panel, QRect(243, 150, 400, 500));
    EXPECT_FALSE(fits.clamped);
    const auto wide = subWindowPanel(QSizeF(1000, 500), QSize(886, 800));
    EXPECT_EQ(wide.panel, QRect(0, 150, 886, 500));
    EXPECT_TRUE(wide.clamped);
    const auto high = subWindowPanel(QSizeF(400, 900), QSize(886, 800));
    EXPECT_EQ(high.panel, QRect(243, 0, 400, 800));
    EXPECT_TRUE(high.clamped);
}

TEST(DialogGeometry, WindowFitsTheAvailableAreaWithItsFrame)
{
    const QMargins frame(2, 30, 2, 4);
    struct Case {
        const char* what;
        QSize client;
        QRect available;
        QRect expected;
    };
    const Case cases[] = {
        // 886 x 800 plus a title bar on a 1280 x 800 screen with a 24 px panel at the top.
        {"too tall", {886, 800}, {0, 24, 1280, 776}, {197, 54, 886, 742}},
        {"fits as it is", {886, 800}, {0, 0, 1920, 1080}, {517, 153, 886, 800}},
        {"too wide and tall", {886, 800}, {0, 0, 800, 600}, {2, 30, 796, 566}},
        {"second screen to the right", {400, 300}, {1920, 0, 1280, 1024}, {2360, 375, 400, 300}},
        {"no room at all", {886, 800}, {0, 0, 3, 20}, {1, 23, 1, 1}},
    };
    for (const Case& c : cases) {
        // The frame is taken off before centring. For the too tall window 776 - 30 - 4 = 742
        // remains, and x is (1280 - 890) / 2 + 2 = 197. Without room the client keeps 1 x 1, which
        // cannot fit with its frame, so that case skips the containment check.
        const QRect r = dialoggeometry::fitClientRect(c.client, frame, c.available);
        EXPECT_EQ(r, c.expected) << c.what;
        if (c.available.width() > 10)
            EXPECT_TRUE(c.available.contains(r.marginsAdded(frame))) << c.what;
    }
}

TEST(DialogGeometry, ModalWindowCentredOverItsOwner)
{
    const QRect screen(0, 0, 1280, 800);
    struct Case {
        const char* what;
        QRect owner;
        QSize frame;
        QPoint expected;
    };
    const Case cases[] = {
        {"centred", {100, 50, 886, 742}, {400, 300}, {342, 270}},
        {"owner at the right edge", {1000, 0, 886, 742}, {400, 300}, {880, 220}},
        {"owner above the top", {200, -300, 600, 500}, {300, 200}, {349, 0}},
        {"larger than the screen", {0, 0, 1280, 800}, {1500, 900}, {0, 0}},
    };
    // The middle is QRect::center(), which rounds down: (100 + 985) / 2 = 542, less 200 gives 342.
    // The result is then kept on the screen, 1280 - 400 = 880 at the right edge, and a frame
    // larger than the screen starts at its top left corner.
    for (const Case& c : cases)
        EXPECT_EQ(dialoggeometry::centredOver(c.owner, c.frame, screen), c.expected) << c.what;
}

// Reading pushed status text: list lines, photo lines and alert lines, each by its own rules.
#include "model/statuslines.h"

#include <gtest/gtest.h>

TEST(StatusLines, TokensAndKinds)
{
    // Of these ten lines five are kept. A status line needs a first token of exactly S or G and at
    // least four tokens, so "S 12 1.001" falls out for its length and "SS 1 2 3" for its kind.
    // Quotes are taken off before the kind is compared, which lets the line starting with a quoted
    // S through.
    const QString block
        = QStringLiteral("#\r\nS 12 1.001 1\r\nG 1/2/3 5.001 40\nS 12 1.001\nS 5 16.000 \"two words\"\n"
                         "S 5 16.000 two words\nA 7 0\nX 1 2 3\nSS 1 2 3\n\"S\" 9 1 q\n");
    const auto l = ParseStatusLines(block);
    // An assertion that stops the test, because the checks below index up to l[4].
    ASSERT_EQ(l.size(), 5u);
    auto text = [](const TStatusLine& s) {
        return QStringLiteral("%1:%2|%3|%4").arg(s.kind == TStatusKind::S ? "S" : "G", s.id, s.type, s.value);
    };
    EXPECT_EQ(text(l[0]), "S:12|1.001|1");
    EXPECT_EQ(text(l[1]), "G:1/2/3|5.001|40");
    EXPECT_EQ(text(l[2]), "S:5|16.000|two words"); // quoted: whole
    EXPECT_EQ(text(l[3]), "S:5|16.000|two"); // unquoted: cut at the blank
    EXPECT_EQ(text(l[4]), "S:9|1|q");
}

TEST(AlertLines, TokenCounts)
{
    using E = TAlertEvent;
    // The token count decides what an A1 line's tokens mean. With five, as in "A1 7 0 55 Open",
    // the last is the text and the camera stays 0; with six, the fifth is the camera and the sixth
    // the text. Without a fourth token that field is -1, but one that is no integer drops the
    // line.
    const struct {
        const char* line;
        std::optional<E> expected;
    } cases[] = {
        {"A 7 0", E {7, 0, "", -1, 0}},
        {"A 7 0 Open", E {7, 0, "Open", -1, 0}},
        {"A 7 0 Open more", E {7, 0, "Open", -1, 0}},
        {"A1 7 0 55 2 Open", E {7, 0, "Open", 55, 2}},
        {"A1 7 0 55 Open", E {7, 0, "Open", 55, 0}},
        {"A1 7 0 55", E {7, 0, "", 55, 0}},
        {"A1 7 0", E {7, 0, "", -1, 0}},
        {"A1 7 0 55 x Open", E {7, 0, "Open", 55, 0}}, // camera defaults to 0
        {"A 7 3 \"door open\"", E {7, 3, "door open", -1, 0}},
        {"A 7", std::nullopt},
        {"A1 7", std::nullopt},
        {"A", std::nullopt},
        {"A x 0 v", std::nullopt}, // no integer id: the line is skipped
        {"A1 7 0 snap", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseAlertLine(QString::fromLatin1(c.line)), c.expected) << c.line;
    // A bad line leaves the others of the block.
    const auto all = ParseAlertLines(QStringLiteral("A x 0\nS 1 2 3\nA 8 0 v\n"));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].alertId, 8);
}

TEST(PhotoStatusLines, OnlySLinesWithTheirWholeValue)
{
    // An empty want list means the text yields no line: unusable lines are left out without an
    // error.
    struct Case {
        const char* what;
        QString text;
        std::vector<TPhotoStatusLine> want;
    } cases[] = {
        {"value of several tokens joined by single blanks", QStringLiteral("S 1/2/3 16.001 door open\n"),
            {{"1/2/3", "16.001", "door open"}}},
        {"CR LF lines leave no CR in the value", QStringLiteral("S 1/1/1 1.001 1\r\nS 1/1/2 1.001 0\r\n"),
            {{"1/1/1", "1.001", "1"}, {"1/1/2", "1.001", "0"}}},
        {"lone CR ends a line too", QStringLiteral("S a t 1\rS b t 2"), {{"a", "t", "1"}, {"b", "t", "2"}}},
        {"three tokens change nothing", QStringLiteral("S 1/2/3 1.001\n"), {}},
        {"G and alert lines are not the photo page's", QStringLiteral("G 1/2/3 1.001 1\nA 5 0 x\nSX 1 2 3\n"),
            {}},
        {"a quoted token keeps its blanks", QStringLiteral("S 1/2/3 16.001 \"a  b\" c\n"),
            {{"1/2/3", "16.001", "a  b c"}}},
        {"empty text", QString(), {}},
    };
    for (const Case& c : cases) {
        const std::vector<TPhotoStatusLine> got = ParsePhotoStatusLines(c.text);
        EXPECT_EQ(got, c.want) << c.what;
    }
}

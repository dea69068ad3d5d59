// Pushed status waiting for a busy UI thread: state values merge, events never do, and the
// whole stays under its cap.
#include "link/statusbacklog.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusBacklog, StateLinesKeepTheirLatestValueEventsStayInOrder)
{
    struct Case {
        const char* name;
        QStringList blocks;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"one id many times: the latest value in the first place",
            {QStringLiteral("S 1/1/1 1.001 0\r\nS 1/1/2 1.001 0\r\nS 1/1/1 1.001 1"),
                QStringLiteral("S 1/1/1 1.001 0")},
            QStringLiteral("S 1/1/1 1.001 0\nS 1/1/2 1.001 0")},
        {"alert lines are never merged, also with the same id",
            {QStringLiteral("A 7 0 Open\nS 5 1.001 1\nA 7 0 Open"),
                QStringLiteral("A1 7 0 55 2\nA 7 0 Open")},
            QStringLiteral("A 7 0 Open\nS 5 1.001 1\nA 7 0 Open\nA1 7 0 55 2\nA 7 0 Open")},
        {"S and G lines and value types are apart",
            {QStringLiteral("S 5 1.001 1\nG 5 1.001 2\nS 5 5.001 3\nS 5 1.001 4")},
            QStringLiteral("S 5 1.001 4\nG 5 1.001 2\nS 5 5.001 3")},
        {"a value with blanks is the rest of the line",
            {QStringLiteral("S 9 16.001 door open\nS 9 16.001 door shut")},
            QStringLiteral("S 9 16.001 door shut")},
        {"lines the key rules cannot judge are kept as they are",
            {QStringLiteral("S \"a b\" 1.001 1\nS \"a b\" 1.001 2\nS  5 1.001 1\nS  5 1.001 2\nS 5 1.001\nS "
                            "5 1.001\nX y")},
            QStringLiteral("S \"a b\" 1.001 1\nS \"a b\" 1.001 2\nS  5 1.001 1\nS  5 1.001 2\nS 5 1.001\nS 5 "
                           "1.001\nX y")},
        {"empty lines go", {QStringLiteral("\r\n\r\nS 1 1.001 1\r\n\r\n")}, QStringLiteral("S 1 1.001 1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStatusBacklog b;
        for (const QString& block : c.blocks)
            b.add(block);
        EXPECT_EQ(b.take(), c.expected);
        EXPECT_TRUE(b.empty());
        EXPECT_EQ(b.chars(), 0);
        EXPECT_FALSE(b.takeDropped().any());
    }
}

TEST(StatusBacklog, AMillionLinesOfOneIdTakeOneLine)
{
    QString block;
    for (int i = 0; i < 1000000; ++i)
        block += QStringLiteral("S 1/1/1 1.001 %1\n").arg(i % 10);
    TStatusBacklog b;
    b.add(block);
    EXPECT_EQ(b.lineCount(), 1);
    EXPECT_EQ(b.take(), QStringLiteral("S 1/1/1 1.001 9"));
}

TEST(StatusBacklog, PastTheCapNewLinesAreDroppedAndCounted)
{
    TStatusBacklog b(64);
    b.add(
        QStringLiteral("S 1 1.001 1\nS 2 1.001 1\nA 7 0 x\nS 3 1.001 1\nS 4 1.001 1\nA 8 0 yy\nS 5 1.001 1"));
    EXPECT_LE(b.chars(), 64);
    // A value of a line already waiting is still taken when it fits.
    b.add(QStringLiteral("S 1 1.001 0"));
    const TStatusBacklog::Dropped d = b.takeDropped();
    EXPECT_EQ(d.stateLines, 1);
    EXPECT_EQ(d.otherLines, 1);
    EXPECT_EQ(b.take(), QStringLiteral("S 1 1.001 0\nS 2 1.001 1\nA 7 0 x\nS 3 1.001 1\nS 4 1.001 1"));
    EXPECT_FALSE(b.takeDropped().any());
    // Once taken, there is room again.
    b.add(QStringLiteral("A 9 0 z"));
    EXPECT_EQ(b.take(), QStringLiteral("A 9 0 z"));
}

// Taken in slices, as a busy UI thread takes a large backlog: the lines come in their order,
// whole, and a later value of an id still waiting merges into its place, while one of an id
// already taken waits as a new line.
TEST(StatusBacklog, SlicesComeInOrderAndLaterValuesMergeOnlyWithLinesStillWaiting)
{
    TStatusBacklog b;
    b.add(QStringLiteral("S 1 1.001 a\nA 7 0 x\nS 2 1.001 b\nS 3 1.001 c\nS 4 1.001 d"));
    const qsizetype all = b.chars();
    // "S 1 1.001 a" and "A 7 0 x" with their line ends: 20 characters.
    EXPECT_EQ(b.take(20), QStringLiteral("S 1 1.001 a\nA 7 0 x"));
    EXPECT_EQ(b.chars(), all - 20);
    b.add(QStringLiteral("S 1 1.001 A\nS 3 1.001 C"));
    // A line longer than the slice still goes, alone.
    EXPECT_EQ(b.take(3), QStringLiteral("S 2 1.001 b"));
    EXPECT_EQ(b.take(24), QStringLiteral("S 3 1.001 C\nS 4 1.001 d"));
    b.add(QStringLiteral("S 1 1.001 B"));
    EXPECT_EQ(b.lineCount(), 1);
    EXPECT_EQ(b.take(1000), QStringLiteral("S 1 1.001 B"));
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.chars(), 0);

    // Many slices of a large backlog give what one take gives.
    QString block;
    for (int i = 0; i < 20000; ++i)
        block += QStringLiteral("S 1/1/%1 1.001 %2\nA %1 0 e\n").arg(i % 5000).arg(i);
    TStatusBacklog whole;
    whole.add(block);
    TStatusBacklog sliced;
    sliced.add(block);
    QStringList slices;
    while (!sliced.empty()) {
        slices << sliced.take(4096);
        EXPECT_LE(slices.back().size(), 4096);
    }
    EXPECT_EQ(slices.join(u'\n'), whole.take());
    EXPECT_EQ(sliced.chars(), 0);
}

} // namespace

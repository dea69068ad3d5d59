/*
 * Checks the dialog interface through a fake that records each pop-up and answers it as the test
 * decides. The usual questions take a language table, translate their texts with it and end in one
 * of the basic pop-ups, and a table of cases compares the kind and texts that arrive there. A
 * second test covers the fake itself: its recording order, its per-question answers and the way it
 * sorts messages from questions. No global state is involved, as the fake and the language table
 * belong to the fixture.
 */
#include "base/dialogs.h"

#include "langtable.h"
#include "support/fakedialogs.h"

#include <gtest/gtest.h>

namespace {

using Kind = TFakeDialogs::Kind;

class DialogService : public ::testing::Test {
protected:
    TFakeDialogs fake;
    // Calls go through the interface, while the results are read from the fake behind it.
    IzarvoDialogs& dialogs = fake;
    TzarvoLanguages words {testlang::germanAndEnglish()};
    // A fatal failure in SetUp skips the test body, so no case runs without the German words.
    void SetUp() override { ASSERT_TRUE(words.load(QStringLiteral("de"))); }
};

// The usual questions translate their key, title and buttons; a text without a table entry stays.
TEST_F(DialogService, UsualQuestionsTranslateTheirKeysAndTitles)
{
    struct Case {
        const char* name;
        // Plain messages return nothing, so their lambdas use the comma operator to yield true
        // after the call.
        std::function<bool()> ask; // answers the question's result (plain messages: true)
        Kind kind;
        QString title;
        QString message;
        QString first;
        QString second;
    };
    const Case cases[] {
        {"warning", [this] { return dialogs.showWarning(words, QStringLiteral("Connection lost")), true; },
            Kind::OK, QStringLiteral("Warnung"), QStringLiteral("Verbindung verloren"), {}, {}},
        {"warning without entry",
            [this] { return dialogs.showWarning(words, QStringLiteral("Controller 12 not found")), true; },
            Kind::OK, QStringLiteral("Warnung"), QStringLiteral("Controller 12 not found"), {}, {}},
        {"confirm warning",
            [this] { return dialogs.confirmWarning(words, QStringLiteral("Connection lost")); }, Kind::YN,
            QStringLiteral("Warnung"), QStringLiteral("Verbindung verloren"), {}, {}},
        {"confirm question",
            [this] { return dialogs.confirmQuestion(words, QStringLiteral("Connection lost")); }, Kind::OC,
            QString::fromUtf8("Bestätigen"), QStringLiteral("Verbindung verloren"), {}, {}},
        {"PIN", [this] { return dialogs.askPIN(words, QStringLiteral("4711")); }, Kind::PIN,
            QStringLiteral("Anmeldung erforderlich"), QStringLiteral("4711"), {}, {}},
        {"two buttons",
            [this] {
                return dialogs.askWithButtons(words, QStringLiteral("Presence simulation is active."),
                    QStringLiteral("Warning"), QStringLiteral("Turn off"), QStringLiteral("Close"));
            },
            Kind::OC2, QStringLiteral("Warnung"), QStringLiteral("Anwesenheitssimulation ist aktiv."),
            QStringLiteral("Ausschalten"), QString::fromUtf8("Schließen")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both answers are tried, so a question that returned a constant would fail in one of the
        // rounds.
        for (const bool answer : {true, false}) {
            // Earlier records have to go first, as each round expects exactly one pop-up.
            fake.clear();
            fake.answer = answer;
            const bool got = c.ask();
            ASSERT_EQ(fake.count(), 1);
            // The count check above guarantees there is a record to dereference.
            const TFakeDialogs::Asked& a = *fake.last();
            EXPECT_EQ(a.kind, c.kind);
            EXPECT_EQ(a.title, c.title);
            EXPECT_EQ(a.message, c.message);
            EXPECT_EQ(a.first, c.first);
            EXPECT_EQ(a.second, c.second);
            // A plain message expects true in both rounds; the other kinds expect the fake's
            // answer, so a YN case with answer false must return false.
            EXPECT_EQ(got, c.kind == Kind::OK || answer);
        }
    }
}

TEST_F(DialogService, FakeRecordsInOrderAndAnswersPerQuestion)
{
    // The callback decides each question by its text: "yes please" gives true, while "no thanks"
    // and "m" give false.
    fake.answerWith = [](const TFakeDialogs::Asked& a) { return a.message == QStringLiteral("yes please"); };
    dialogs.popupOK(QStringLiteral("t"), QStringLiteral("first"));
    EXPECT_TRUE(dialogs.popupYN(QStringLiteral("t"), QStringLiteral("yes please")));
    EXPECT_FALSE(dialogs.popupOC(QStringLiteral("t"), QStringLiteral("no thanks")));
    EXPECT_FALSE(dialogs.popupMVC(QStringLiteral("t"), QStringLiteral("m"), 3));
    // The plain message is listed apart from the questions, and the MVC pop-up appears in neither
    // list, so it is checked by its kind and its code 3.
    EXPECT_EQ(fake.messages(), QStringList {QStringLiteral("first")});
    EXPECT_EQ(fake.questions(), (QStringList {QStringLiteral("yes please"), QStringLiteral("no thanks")}));
    EXPECT_EQ(fake.count(Kind::MVC), 1);
    EXPECT_EQ(fake.last()->code, 3);
}

} // namespace

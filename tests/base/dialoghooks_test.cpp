/*
 * Checks the free dialog functions, which pass their texts to global, replaceable hooks and return
 * what the hook answers. The fixture clears the hooks and switches to German around each test,
 * since both are shared by the whole process. Tests that need answers call bindAll, whose hooks
 * write each call to a list as one line of text, so a comparison covers the hook chosen, the
 * argument order and the translation together.
 */
#include "base/dialoghooks.h"

#include "langtable.h"

#include <gtest/gtest.h>

namespace {

class DialogHooks : public ::testing::Test {
protected:
    QStringList calls;
    void SetUp() override
    {
        ClearDialogHooks();
        testlang::useGerman();
    }
    void TearDown() override
    {
        // The bound hooks capture this fixture, so they must be gone before it is destroyed; a
        // later call would otherwise use a dead object.
        ClearDialogHooks();
        testlang::reset();
    }
    // Each recorder joins its kind and arguments with bars, title first, as in
    // "YN|Warnung|Verbindung verloren". All the hooks that return a value give the same fixed
    // answer.
    void bindAll(bool answer)
    {
        PopupOKHook
            = [this](const QString& t, const QString& m) { calls << QStringLiteral("OK|%1|%2").arg(t, m); };
        PopupYNHook = [this, answer](const QString& t, const QString& m) {
            calls << QStringLiteral("YN|%1|%2").arg(t, m);
            return answer;
        };
        PopupOCHook = [this, answer](const QString& t, const QString& m) {
            calls << QStringLiteral("OC|%1|%2").arg(t, m);
            return answer;
        };
        PopupOC2Hook
            = [this, answer](const QString& t, const QString& m, const QString& a, const QString& b) {
                  calls << QStringLiteral("OC2|%1|%2|%3|%4").arg(t, m, a, b);
                  return answer;
              };
        PopupPINHook = [this, answer](const QString& t, const QString& pin) {
            calls << QStringLiteral("PIN|%1|%2").arg(t, pin);
            return answer;
        };
    }
};

TEST_F(DialogHooks, UnboundQuestionsAnswerFalseAndShowNothing)
{
    // Nothing is bound here, so the two plain messages must simply return and each question must
    // come back as false.
    ShowWarning(QStringLiteral("Connection lost"));
    ShowTitledMessage(QStringLiteral("t"), QStringLiteral("m"));
    EXPECT_FALSE(ConfirmWarning(QStringLiteral("x")));
    EXPECT_FALSE(ConfirmQuestion(QStringLiteral("x")));
    EXPECT_FALSE(
        AskWithButtons(QStringLiteral("m"), QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_FALSE(AskPIN(QStringLiteral("1234")));
    EXPECT_FALSE(AskYesNo(QStringLiteral("t"), QStringLiteral("m")));
    EXPECT_FALSE(AskOkCancel(QStringLiteral("t"), QStringLiteral("m")));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(DialogHooks, WrappersTranslateOnlyWhereTheyShould)
{
    bindAll(true);
    ShowWarning(QStringLiteral("Connection lost"));
    // This text has no table entry: it passes through unchanged, while the title is still
    // translated.
    ShowWarning(QStringLiteral("Controller 12 not found"));
    EXPECT_TRUE(ConfirmWarning(QStringLiteral("Connection lost")));
    EXPECT_TRUE(ConfirmQuestion(QStringLiteral("Connection lost")));
    EXPECT_TRUE(AskYesNo(QStringLiteral("Warning"), QStringLiteral("Connection lost")));
    EXPECT_TRUE(AskOkCancel(QStringLiteral("Warning"), QStringLiteral("Connection lost")));
    ShowTitledMessage(QStringLiteral("Warning"), QStringLiteral("Connection lost"));
    EXPECT_TRUE(AskPIN(QStringLiteral("4711")));
    // The message comes before the title here, but the hook receives the title first, as the last
    // expected line shows.
    EXPECT_TRUE(AskWithButtons(QStringLiteral("Presence simulation is active."), QStringLiteral("Warning"),
        QStringLiteral("Turn off"), QStringLiteral("Close")));
    // The entries follow the order of the calls above. ConfirmWarning arrives at the YN hook and
    // ConfirmQuestion at the OC hook with a different title, while AskYesNo, AskOkCancel and
    // ShowTitledMessage hand their texts on untouched.
    const QStringList expected {
        QStringLiteral("OK|Warnung|Verbindung verloren"),
        QStringLiteral("OK|Warnung|Controller 12 not found"),
        QStringLiteral("YN|Warnung|Verbindung verloren"),
        QString::fromUtf8("OC|Bestätigen|Verbindung verloren"),
        QStringLiteral("YN|Warning|Connection lost"), // untranslated
        QStringLiteral("OC|Warning|Connection lost"),
        QStringLiteral("OK|Warning|Connection lost"),
        QStringLiteral("PIN|Anmeldung erforderlich|4711"),
        QString::fromUtf8("OC2|Warnung|Anwesenheitssimulation ist aktiv.|Ausschalten|Schließen"),
    };
    EXPECT_EQ(calls, expected);
}

TEST_F(DialogHooks, AnswersComeFromTheHooks)
{
    bindAll(false);
    EXPECT_FALSE(ConfirmWarning(QStringLiteral("x")));
    EXPECT_FALSE(
        AskWithButtons(QStringLiteral("m"), QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_FALSE(AskPIN(QStringLiteral("1")));
    // Unbound hooks also give false, so the three recorded calls prove that these answers really
    // came from the hooks.
    EXPECT_EQ(calls.size(), 3);
}

} // namespace

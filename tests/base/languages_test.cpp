#include "base/languages.h"

#include "langtable.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

class Languages : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(words.load(QStringLiteral("de"))); }
    TzarvoLanguages words {testlang::germanAndEnglish()};
};

TEST_F(Languages, LookupFollowsTheFirstLetterRule)
{
    struct Case {
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"Warning", "Warnung"},
        {"WARNING", "Warnung"}, // not in this spelling: found without case
        {"warning", "warnung"}, // ... and then the first letter follows the key's
        {"ok", "prima"}, // the table has both spellings: each finds its own
        {"OK", "Okay"},
        {"Ok", "Prima"}, // neither spelling: the later entry, first letter as the key's
        {"on", "ein"},
        {"ON", "Ein"},
        {"Cyr", "\xd0\xb4\xd0\xb0"}, // a Cyrillic first letter keeps its case
        {"Not in table", "Not in table"},
        {"not in table", "not in table"},
        {"Refresh", "Refresh"}, // written without blanks around "=": ignored
        {"Removed", "Removed"}, // an empty value removes the entry
        {"a=b", "a=b"}, // a key holding "=" cannot be found
        {"Last", "ohne Zeilenende"}, // last line without line end still read; as written
        {"", ""},
        {"Two lines", "Zeile eins\n\rZeile zwei"}, // backslash-n: LF then CR
        {"Key with \\n", "Key with \n\r"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(words.text(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected)) << c.key;
}

TEST_F(Languages, SameLettersInOtherCase)
{
    TzarvoLanguages xx {testlang::tables({{QStringLiteral("xx"), QByteArray("\"OK\" = \"Okay\";\r\n")}})};
    ASSERT_TRUE(xx.load(QStringLiteral("xx")));
    EXPECT_EQ(xx.text(QStringLiteral("ok")), QStringLiteral("okay"));
    EXPECT_EQ(xx.text(QStringLiteral("OK")), QStringLiteral("Okay"));
}

TEST_F(Languages, ATextFoundAsAskedStandsAsTheTableWritesIt)
{
    // The first-letter rule is for a key met in another spelling; a text found as asked keeps
    // its own first letter: German nouns, a brand written small, identifier keys.
    TzarvoLanguages xx {testlang::tables({{QStringLiteral("xx"),
        QByteArray("\"hour\" = \"Stunde\";\r\n"
                   "\"Updating zarvo\" = \"zarvo wird aktualisiert\";\r\n"
                   "\"intro_text001\" = \"Willkommen\";\r\n"
                   "\"to\" = \"auf\";\r\n"
                   "\"To\" = \"Bis\";\r\n"
                   "\"Gone\" = \"weg\";\r\n"
                   "\"gone\" = \"fort\";\r\n"
                   "\"GONE\" = \"\";\r\n")}})};
    ASSERT_TRUE(xx.load(QStringLiteral("xx")));
    struct Case {
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"hour", "Stunde"},
        {"Hour", "Stunde"},
        {"Updating zarvo", "zarvo wird aktualisiert"},
        {"intro_text001", "Willkommen"},
        {"Intro_text001", "Willkommen"},
        {"to", "auf"},
        {"To", "Bis"},
        {"tO", "bis"}, // neither spelling: the later entry, first letter as the key's
        {"Gone", "Gone"}, // an empty value removes the key in every spelling
        {"gone", "gone"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xx.text(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected)) << c.key;
    // Qt's own lookups see the same entries.
    EXPECT_EQ(QCoreApplication::translate("ctx", "To"), QStringLiteral("Bis"));
    EXPECT_EQ(QCoreApplication::translate("ctx", "to"), QStringLiteral("auf"));
    EXPECT_EQ(QCoreApplication::translate("ctx", "gone"), QStringLiteral("gone"));
}

TEST_F(Languages, MissingTableGivesFalseAndAnEmptyTable)
{
    EXPECT_FALSE(words.load(QStringLiteral("pl")));
    EXPECT_EQ(words.text(QStringLiteral("Warning")), QStringLiteral("Warning"));
}

TEST_F(Languages, SystemLanguageWithoutTableFallsBackToEnglish)
{
    EXPECT_EQ(words.chooseAtStartFor(QStringLiteral("pl")), QStringLiteral("en"));
    EXPECT_EQ(words.currentCode(), QStringLiteral("en"));
    EXPECT_EQ(words.text(QStringLiteral("langcode")), QStringLiteral("en"));
    EXPECT_EQ(words.chooseAtStartFor(QStringLiteral("de-AT")), QStringLiteral("de"));
    EXPECT_EQ(words.text(QStringLiteral("Warning")), QStringLiteral("Warnung"));
}

TEST_F(Languages, LaterChangeKeepsTheCurrentTableWhenTheNewOneIsMissing)
{
    words.chooseAtStartFor(QStringLiteral("de"));
    EXPECT_EQ(words.change(QStringLiteral("sv")), QStringLiteral("de"));
    EXPECT_EQ(words.text(QStringLiteral("Warning")), QStringLiteral("Warnung"));
    EXPECT_EQ(words.change(QStringLiteral("en")), QStringLiteral("en"));
    EXPECT_EQ(words.currentCode(), QStringLiteral("en"));
}

TEST(LanguagesObject, EachKeepsItsOwnTableAndQtForgetsAGoneOne)
{
    TzarvoLanguages none {testlang::tables({})};
    EXPECT_EQ(none.currentCode(), QStringLiteral("en"));
    {
        TzarvoLanguages german {testlang::germanAndEnglish()};
        ASSERT_TRUE(german.load(QStringLiteral("de")));
        EXPECT_EQ(german.text(QStringLiteral("Warning")), QStringLiteral("Warnung"));
        // Another object has no table: its texts stay their keys.
        EXPECT_EQ(none.text(QStringLiteral("Warning")), QStringLiteral("Warning"));
        EXPECT_FALSE(none.load(QStringLiteral("de")));
        EXPECT_EQ(german.text(QStringLiteral("Warning")), QStringLiteral("Warnung"));
        EXPECT_EQ(QCoreApplication::translate("ctx", "Warning"), QStringLiteral("Warnung"));
    }
    // The gone object's table no longer answers Qt's lookups.
    EXPECT_EQ(QCoreApplication::translate("ctx", "Warning"), QStringLiteral("Warning"));
}

TEST_F(Languages, QtTranslationsUseTheTable)
{
    EXPECT_EQ(QCoreApplication::translate("ctx", "Warning"), QStringLiteral("Warnung"));
    EXPECT_EQ(QCoreApplication::translate("ctx", "Untranslated"), QStringLiteral("Untranslated"));
}

TEST_F(Languages, LanguageListInOrder)
{
    const TzarvoLanguages fresh;
    const QList<TMLang>& l = fresh.offered();
    ASSERT_EQ(l.size(), 8);
    const char* codes[] = {"en", "de", "fr", "nl", "it", "es", "sv", "ru"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(l[i].code, QString::fromLatin1(codes[i]));
    EXPECT_EQ(l[2].name, QString::fromUtf8("Français"));
    EXPECT_EQ(l[7].name, QString::fromUtf8("русский"));
}

TEST_F(Languages, NameTables)
{
    EXPECT_EQ(CommandTypeName(words, 36), QStringLiteral("Rollladen"));
    EXPECT_EQ(CommandTypeName(words, 3), QStringLiteral("Send value"));
    EXPECT_EQ(CommandTypeName(words, -6), QStringLiteral("Start script"));
    EXPECT_EQ(CommandTypeName(words, 6), QString());
    EXPECT_EQ(HVACModeName(words, 2), QStringLiteral("Standby"));
    EXPECT_EQ(HVACModeName(words, 0), QStringLiteral("HVAC mode 0"));
    EXPECT_EQ(HVACModeName(words, 5), QString());
    EXPECT_EQ(MonthShortName(words, 12), QStringLiteral("Dez"));
    EXPECT_EQ(MonthShortName(words, 1), QStringLiteral("Jan"));
    EXPECT_EQ(MonthShortName(words, 13), QStringLiteral("*"));
    EXPECT_EQ(DayShortName(words, 1), QStringLiteral("So"));
    EXPECT_EQ(DayShortName(words, 2), QStringLiteral("Mo"));
    EXPECT_EQ(DayShortName(words, 7), QStringLiteral("Sat"));
    EXPECT_EQ(DayShortName(words, 0), QStringLiteral("*"));
}

TEST_F(Languages, SunOffsets)
{
    struct Case {
        int b;
        const char* text;
    };
    const Case cases[] = {
        {98, " -30 Min."},
        {143, " +15 Min."},
        {128, " +/- 0 Min."},
        {8, " -2 Stunden"},
        {68, " -1 Stunde"},
        {188, " +1 Stunde"},
        {248, " +2 Stunden"},
        {0, " -128 Min."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SunOffsetText(words, c.b), QString::fromUtf8(c.text)) << c.b;
}

} // namespace

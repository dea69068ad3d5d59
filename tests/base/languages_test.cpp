#include "base/languages.h"

#include "langtable.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

class Languages : public ::testing::Test {
protected:
    void SetUp() override { testlang::useGerman(); }
    void TearDown() override { testlang::reset(); }
};

TEST_F(Languages, LookupFollowsTheFirstLetterRule)
{
    struct Case {
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"Warning", "Warnung"},
        {"WARNING", "Warnung"}, // keys compare without case
        {"warning", "warnung"}, // lower-case key: lower-case first letter
        {"ok", "prima"}, // "ok" = "prima" was the later entry for the same key
        {"OK", "Prima"},
        {"Cyr", "\xd0\xb4\xd0\xb0"}, // a Cyrillic first letter keeps its case
        {"Not in table", "Not in table"},
        {"not in table", "not in table"},
        {"Refresh", "Refresh"}, // written without blanks around "=": ignored
        {"Removed", "Removed"}, // an empty value removes the entry
        {"a=b", "a=b"}, // a key holding "=" cannot be found
        {"Last", "Ohne Zeilenende"}, // last line without line end still read
        {"", ""},
        {"Two lines", "Zeile eins\n\rZeile zwei"}, // backslash-n: LF then CR
        {"Key with \\n", "Key with \n\r"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalizedString(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected)) << c.key;
}

TEST_F(Languages, SameLettersInOtherCase)
{
    testlang::useTables({{QStringLiteral("xx"), QByteArray("\"OK\" = \"Okay\";\r\n")}});
    ASSERT_TRUE(LoadLanguage(QStringLiteral("xx")));
    EXPECT_EQ(LocalizedString(QStringLiteral("ok")), QStringLiteral("okay"));
    EXPECT_EQ(LocalizedString(QStringLiteral("OK")), QStringLiteral("Okay"));
}

TEST_F(Languages, MissingTableGivesFalseAndAnEmptyTable)
{
    EXPECT_FALSE(LoadLanguage(QStringLiteral("pl")));
    EXPECT_EQ(LocalizedString(QStringLiteral("Warning")), QStringLiteral("Warning"));
}

TEST_F(Languages, SystemLanguageWithoutTableFallsBackToEnglish)
{
    EXPECT_EQ(InitUILanguageFor(QStringLiteral("pl")), QStringLiteral("en"));
    EXPECT_EQ(CurrentLanguageCode(), QStringLiteral("en"));
    EXPECT_EQ(LocalizedString(QStringLiteral("langcode")), QStringLiteral("en"));
    EXPECT_EQ(InitUILanguageFor(QStringLiteral("de-AT")), QStringLiteral("de"));
    EXPECT_EQ(LocalizedString(QStringLiteral("Warning")), QStringLiteral("Warnung"));
}

TEST_F(Languages, LaterChangeKeepsTheCurrentTableWhenTheNewOneIsMissing)
{
    InitUILanguageFor(QStringLiteral("de"));
    EXPECT_EQ(ChangeUILanguage(QStringLiteral("sv")), QStringLiteral("de"));
    EXPECT_EQ(LocalizedString(QStringLiteral("Warning")), QStringLiteral("Warnung"));
    EXPECT_EQ(ChangeUILanguage(QStringLiteral("en")), QStringLiteral("en"));
    EXPECT_EQ(CurrentLanguageCode(), QStringLiteral("en"));
}

TEST_F(Languages, QtTranslationsUseTheTable)
{
    EXPECT_EQ(QCoreApplication::translate("ctx", "Warning"), QStringLiteral("Warnung"));
    EXPECT_EQ(QCoreApplication::translate("ctx", "Untranslated"), QStringLiteral("Untranslated"));
}

TEST_F(Languages, LanguageListInOrder)
{
    InitLanguageList();
    const QList<TMLang>& l = LanguageList();
    ASSERT_EQ(l.size(), 8);
    const char* codes[] = {"en", "de", "fr", "nl", "it", "es", "sv", "ru"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(l[i].code, QString::fromLatin1(codes[i]));
    EXPECT_EQ(l[2].name, QString::fromUtf8("Français"));
    EXPECT_EQ(l[7].name, QString::fromUtf8("русский"));
}

TEST_F(Languages, NameTables)
{
    EXPECT_EQ(CommandTypeName(36), QStringLiteral("Rollladen"));
    EXPECT_EQ(CommandTypeName(3), QStringLiteral("Send value"));
    EXPECT_EQ(CommandTypeName(-6), QStringLiteral("Start script"));
    EXPECT_EQ(CommandTypeName(6), QString());
    EXPECT_EQ(HVACModeName(2), QStringLiteral("Standby"));
    EXPECT_EQ(HVACModeName(0), QStringLiteral("HVAC mode 0"));
    EXPECT_EQ(HVACModeName(5), QString());
    EXPECT_EQ(MonthShortName(12), QStringLiteral("Dez"));
    EXPECT_EQ(MonthShortName(1), QStringLiteral("Jan"));
    EXPECT_EQ(MonthShortName(13), QStringLiteral("*"));
    EXPECT_EQ(DayShortName(1), QStringLiteral("So"));
    EXPECT_EQ(DayShortName(2), QStringLiteral("Mo"));
    EXPECT_EQ(DayShortName(7), QStringLiteral("Sat"));
    EXPECT_EQ(DayShortName(0), QStringLiteral("*"));
}

TEST_F(Languages, SunOffsets)
{
    struct Case {
        int b;
        const char* text;
    };
    const Case cases[] = {
        {98, " -30 min."},
        {143, " +15 min."},
        {128, " +/- 0 min."},
        {8, " -2 stunden"},
        {68, " -1 stunde"},
        {188, " +1 stunde"},
        {248, " +2 stunden"},
        {0, " -128 min."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SunOffsetText(c.b), QString::fromUtf8(c.text)) << c.b;
}

} // namespace

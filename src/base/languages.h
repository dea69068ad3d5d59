#pragma once
// The translation table of the program's own texts, the offered languages and the fixed name
// tables of the scene and schedule editors. Tables are the built-in resources "LS" + code,
// lines of "key" = "value"; (a backslash-n inside stands for a line break).
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct TMLang {
    QString code;
    QString name;
};

// Loads the table of a language; false (and an empty table) when there is none. Qt's own texts
// follow into the same language where Qt has them.
bool LoadLanguage(const QString& code);
// The translation of a key; a missing key gives the key. A key is found as written; one the
// table has only in another case is found without case, and then the first letter of the
// result follows the case of the key's first letter (ASCII letters only).
QString LocalizedString(const QString& key);
// Chooses the language at start: the system's UI language, "en" when it has no table.
QString InitUILanguage();
// The same with the system's language code given (tests, and callers that know it).
QString InitUILanguageFor(const QString& systemCode);
// A later change of language: the new code when its table loads, else the current one again.
// Returns the code in use afterwards.
QString ChangeUILanguage(const QString& code);
// The code of the table in use ("en" until one was chosen).
QString CurrentLanguageCode();

void InitLanguageList();
// The offered languages, in the settings window's order (filled by InitLanguageList).
const QList<TMLang>& LanguageList();

QString CommandTypeName(int type);
QString HVACModeName(int mode);
QString MonthShortName(int month);
// 1 = Sunday .. 7 = Saturday.
QString DayShortName(int day);
// Offset of a sunrise or sunset time from its offset byte (minutes = b - 128).
QString SunOffsetText(int b);

// Where tables come from; unset: BuiltinResource("LS" + code). Tests point it at their own
// small tables.
using LanguageTableSource = std::function<std::optional<QByteArray>(const QString& code)>;
void SetLanguageTableSource(LanguageTableSource source);

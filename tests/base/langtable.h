/*
 * Provides translation tables as bytes in memory and a function that looks them up by language
 * code, so tests know what each lookup should find. germanAndEnglish puts the two fixed tables
 * into a map, and tables wraps that map in the callable which a languages object asks when it
 * loads a code.
 */
#pragma once
// Small translation tables for tests, in the built-in tables' format, and the sources a test
// hands its own languages object.
#include "base/languages.h"

#include <QByteArray>
#include <QMap>

namespace testlang {

// The irregular entries are deliberate: mixed line ends, an entry without blanks around "=", OK in
// two spellings, a key that contains "=", a later empty value for "Removed" and a last line
// without a line end. Tests depend on them, so tidying the table would break expectations
// elsewhere.
inline QByteArray germanTable()
{
    return QByteArray("\xEF\xBB\xBF"
                      "/* test table */\r\n"
                      "// comment line\r\n"
                      "\r\n"
                      "\"Warning\" = \"Warnung\";\r\n"
                      "\"Confirm\" = \"Bestätigen\";\r\n"
                      "\"Authentication required\" = \"Anmeldung erforderlich\";\r\n"
                      "\"Connection lost\" = \"Verbindung verloren\";\r\n"
                      "\"OK\" = \"Okay\";\r\n"
                      "\"ok\" = \"prima\";\r\n"
                      "\"Refresh\"=\"Aktualisieren\";\r\n"
                      "\"Two lines\" = \"Zeile eins\\nZeile zwei\";\r\n"
                      "\"Cyr\" = \"\xd0\xb4\xd0\xb0\";\r\n"
                      "\"Removed\" = \"weg\";\n"
                      "\"Removed\" = \"\";\r"
                      "\"mins\" = \"Min.\";\r\n"
                      "\"hour\" = \"Stunde\";\r\n"
                      "\"hours\" = \"Stunden\";\r\n"
                      "\"Mon\" = \"Mo\";\r\n"
                      "\"Sun\" = \"So\";\r\n"
                      "\"Dec\" = \"Dez\";\r\n"
                      "\"Shutter\" = \"Rollladen\";\r\n"
                      "\"HVAC mode 2\" = \"Standby\";\r\n"
                      "\"a=b\" = \"never found\";\r\n"
                      "\"Turn off\" = \"Ausschalten\";\r\n"
                      "\"Close\" = \"Schließen\";\r\n"
                      "\"Presence simulation is active.\" = \"Anwesenheitssimulation ist aktiv.\";\r\n"
                      "\"Change action\" = \"Aktion ändern\";\r\n"
                      "\"Sunrise\" = \"Sonnenaufgang\";\r\n"
                      "\"Scenario\" = \"Szenario\";\r\n"
                      "\"Set switch\" = \"Schalter setzen\";\r\n"
                      "\"on\" = \"ein\";\r\n"
                      "\"to\" = \"auf\";\r\n"
                      "\"Day scheduler\" = \"Tagesplan\";\r\n"
                      "\"Last\" = \"ohne Zeilenende\";");
}

inline QByteArray englishTable()
{
    // A hex escape takes in as many hex digits as follow it. Here the escaped quote ends \xBF; a
    // letter from a to f directly after it would be swallowed.
    return QByteArray("\xEF\xBB\xBF\"langcode\" = \"en\";\r\n\"Warning\" = \"Warning\";\r\n");
}

// Serves the given tables by code; other codes have none.
inline TzarvoLanguages::TableSource tables(QMap<QString, QByteArray> tables)
{
    // The map is captured by value, so the returned function stays usable after this call has
    // ended.
    return [tables](const QString& code) -> std::optional<QByteArray> {
        auto it = tables.constFind(code);
        // A missing code gives no value, which a caller can tell apart from a table that is
        // present but empty.
        if (it == tables.constEnd())
            return std::nullopt;
        return *it;
    };
}

// The German and the English test tables ("de", "en").
inline TzarvoLanguages::TableSource germanAndEnglish()
{
    return tables({{QStringLiteral("de"), germanTable()}, {QStringLiteral("en"), englishTable()}});
}

} // namespace testlang

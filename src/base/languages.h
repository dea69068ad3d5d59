#pragma once
// The translation table of the program's own texts, the offered languages and the fixed name
// tables of the scene and schedule editors. Tables are the built-in resources "LS" + code,
// lines of "key" = "value"; (a backslash-n inside stands for a line break).
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>

class QTranslator;

struct TMLang {
    QString code;
    QString name;
};

// The program's languages: the table in use, its code and the offered list. The program makes
// one and hands it to whatever shows its texts; a test makes its own over its small tables.
// Texts are read from any thread; the language changes on the UI thread.
class TzarvoLanguages {
public:
    // Where tables come from, by code; none: no table for that code.
    using TableSource = std::function<std::optional<QByteArray>(const QString& code)>;

    // source unset: the built-in resources ("LS" + code). No table is loaded yet: every text is
    // its key and the code is "en".
    explicit TzarvoLanguages(TableSource source = {});
    ~TzarvoLanguages();
    TzarvoLanguages(const TzarvoLanguages&) = delete;
    TzarvoLanguages& operator=(const TzarvoLanguages&) = delete;

    // Loads the table of a language; false (and an empty table) when there is none. Qt's own
    // texts follow into the same language where Qt has them.
    bool load(const QString& code);
    // The translation of a key; a missing key gives the key. A key is found as written; one the
    // table has only in another case is found without case, and then the first letter of the
    // result follows the case of the key's first letter (ASCII letters only).
    QString text(const QString& key) const;
    // Chooses the language at start: the system's UI language, "en" when it has no table.
    QString chooseAtStart();
    // The same with the system's language code given (tests, and callers that know it).
    QString chooseAtStartFor(const QString& systemCode);
    // A later change of language: the new code when its table loads, else the current one again.
    // Returns the code in use afterwards.
    QString change(const QString& code);
    // The code of the table in use ("en" until one was chosen).
    QString currentCode() const;
    // The offered languages, in the settings window's order.
    const QList<TMLang>& offered() const { return offered_; }

private:
    // A key is found as written first; only a key the table lacks in that spelling is looked up
    // without case, so "To" and "to" can mean different words.
    struct Table {
        QHash<QString, QString> exact;
        // Case-folded key -> the value of the last entry of that key in any case.
        QHash<QString, QString> folded;
    };
    class TableTranslator;

    bool hasEntry(const QString& key) const;
    void installTranslators(const QString& code);

    const TableSource source_;
    const QList<TMLang> offered_;
    mutable std::shared_mutex lock_;
    Table table_;
    QString current_ = QStringLiteral("en");
    // Qt's own texts (a text field's context menu, standard buttons) in the table's language, and
    // the table handed to Qt's tr() lookups; installed with the first table, removed at the end.
    std::unique_ptr<QTranslator> qtTexts_;
    std::unique_ptr<QTranslator> tableTexts_;
};

QString CommandTypeName(const TzarvoLanguages& words, int type);
QString HVACModeName(const TzarvoLanguages& words, int mode);
QString MonthShortName(const TzarvoLanguages& words, int month);
// 1 = Sunday .. 7 = Saturday.
QString DayShortName(const TzarvoLanguages& words, int day);
// Offset of a sunrise or sunset time from its offset byte (minutes = b - 128).
QString SunOffsetText(const TzarvoLanguages& words, int b);

/*
 * Holds the word table of one language and answers lookups by key, first as spelled and then
 * without regard to case; a key without an entry is its own text. load() parses a table and swaps
 * it in under the lock, then sets up the translators that serve Qt's tr(). The choose and change
 * methods call load() and record the language that resulted. Readers take the lock shared, so
 * texts can be fetched from several threads. The free functions at the end map numbers to keys and
 * look these up.
 */
#include "base/languages.h"

#include "base/builtin.h"
#include "base/text.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <mutex>

namespace {

bool isAsciiLower(QChar c)
{
    return c.unicode() >= 'a' && c.unicode() <= 'z';
}

bool isAsciiUpper(QChar c)
{
    return c.unicode() >= 'A' && c.unicode() <= 'Z';
}

// Fills exact and folded (see TzarvoLanguages::Table) from a table's text.
void parseTable(const QByteArray& data, QHash<QString, QString>& exact, QHash<QString, QString>& folded)
{
    QString text = QString::fromUtf8(data);
    // A byte order mark would otherwise count as the first character of the first line and shift
    // its key.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringView seq = u"\" = \"";
    for (const QStringView line : SplitTextLines(text)) {
        const qsizetype at = line.indexOf(seq);
        if (at < 0)
            continue;
        // In the line "Hour" = "Stunde"; the separator is found at 5, so the key is the 4
        // characters from 1 on. The rest is Stunde"; and loses its last two characters, whatever
        // they are, to give the value.
        const QStringView key = at >= 1 ? line.mid(1, at - 1) : QStringView();
        const QStringView rest = line.mid(at + seq.size());
        const QStringView value = rest.size() > 2 ? rest.left(rest.size() - 2) : QStringView();
        // The table's name part ends at the first "=", so such a key can never be found.
        if (key.contains(u'='))
            continue;
        const QString foldedKey = key.toString().toCaseFolded();
        if (value.isEmpty()) {
            // Removes the key in every spelling, as a lookup without case would have seen it.
            folded.remove(foldedKey);
            // Several spellings can share one folded key, so the whole exact table is searched;
            // erase() returns the next entry, which keeps the iterator valid.
            for (auto it = exact.begin(); it != exact.end();)
                it = it.key().toCaseFolded() == foldedKey ? exact.erase(it) : std::next(it);
        } else {
            // A later line replaces an earlier one. "Hour" and "hour" stay apart in exact but
            // share one entry in folded, where the last one stands.
            exact.insert(key.toString(), value.toString());
            folded.insert(foldedKey, value.toString());
        }
    }
}

QList<TMLang> offeredLanguages()
{
    return {
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("nl"), QStringLiteral("Nederlands")},
        {QStringLiteral("it"), QStringLiteral("Italiano")},
        {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("sv"), QStringLiteral("Svenska")},
        {QStringLiteral("ru"), QStringLiteral("русский")},
    };
}

} // namespace

// Hands the table to Qt's own tr() lookups; texts without an entry stay as they are.
class TzarvoLanguages::TableTranslator : public QTranslator {
public:
    // Keeps a reference, so the words must outlive the translator; lookups read whatever table is
    // loaded at that moment.
    explicit TableTranslator(const TzarvoLanguages& words)
        : words_(words)
    {
    }
    // Nothing is ever loaded into the base class, which would therefore report itself empty.
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* sourceText, const char*, int) const override
    {
        if (!sourceText)
            return {};
        const QString key = QString::fromUtf8(sourceText);
        // A null string makes Qt ask the next translator. text() alone would return the key for a
        // missing entry, and that would end the search.
        return words_.hasEntry(key) ? words_.text(key) : QString();
    }

private:
    const TzarvoLanguages& words_;
};

TzarvoLanguages::TzarvoLanguages(TableSource source)
    : source_(std::move(source))
    , offered_(offeredLanguages())
{
}

// The translators leave Qt's list as they go.
TzarvoLanguages::~TzarvoLanguages() = default;

bool TzarvoLanguages::hasEntry(const QString& key) const
{
    std::shared_lock g(lock_);
    return table_.exact.contains(key) || table_.folded.contains(key.toCaseFolded());
}

// Our table answers first; what it lacks comes from Qt's translations of the same language.
void TzarvoLanguages::installTranslators(const QString& code)
{
    if (!QCoreApplication::instance())
        return;
    // Qt asks the translator installed last first, so this one has to go in before the table's.
    if (!qtTexts_) {
        qtTexts_ = std::make_unique<QTranslator>();
        QCoreApplication::installTranslator(qtTexts_.get());
    }
    // A language Qt has no translations for leaves Qt's texts in English: a failed load leaves
    // the translator empty.
    (void)qtTexts_->load(QLocale(code), QStringLiteral("qt"), QStringLiteral("_"),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Installed once: it reads the live table, so a change of language needs no new one.
    if (tableTexts_)
        return;
    tableTexts_ = std::make_unique<TableTranslator>(*this);
    QCoreApplication::installTranslator(tableTexts_.get());
}

bool TzarvoLanguages::load(const QString& code)
{
    {
        // Emptied before the source is asked, so after a failed load every text is its own key
        // until another load succeeds.
        std::unique_lock g(lock_);
        table_ = {};
    }
    const std::optional<QByteArray> data
        = source_ ? source_(code) : BuiltinResource(QStringLiteral("LS") + code);
    if (!data)
        return false;
    // Parsed into a local table without the lock, so readers wait only for the move.
    Table table;
    parseTable(*data, table.exact, table.folded);
    {
        std::unique_lock g(lock_);
        table_ = std::move(table);
    }
    // Called with the lock released: installing a translator makes Qt announce a language change,
    // and whoever reacts by asking for texts takes the lock again.
    installTranslators(code);
    return true;
}

QString TzarvoLanguages::text(const QString& key) const
{
    QString r = key;
    bool spelledAsAsked = false;
    {
        std::shared_lock g(lock_);
        if (auto it = table_.exact.constFind(key); it != table_.exact.constEnd()) {
            r = *it;
            spelledAsAsked = true;
        } else if (auto f = table_.folded.constFind(key.toCaseFolded()); f != table_.folded.constEnd()) {
            r = *f;
        }
    }
    // The first letter follows the key only when the entry was found under another spelling: a
    // text found as asked stands as the table writes it ("zarvo", "Stunde", "Welcome").
    if (!spelledAsAsked && !key.isEmpty() && !r.isEmpty()) {
        // If only "Hour" = "Stunde" is in the table, the key "hour" gives "stunde"; with only
        // "hour" = "stunde", the key "Hour" gives "Stunde". Upper and lower case lie 32 apart in
        // ASCII; other first letters, such as umlauts, stay as they are.
        if (isAsciiLower(key[0])) {
            if (isAsciiUpper(r[0]))
                r[0] = QChar(r[0].unicode() + 32);
        } else if (isAsciiLower(r[0])) {
            r[0] = QChar(r[0].unicode() - 32);
        }
    }
    // The table writes a line break as a backslash and an n; it becomes a line feed followed by a
    // carriage return.
    if (r.contains(QLatin1String("\\n")))
        r.replace(QLatin1String("\\n"), QLatin1String("\n\r"));
    return r;
}

QString TzarvoLanguages::chooseAtStartFor(const QString& systemCode)
{
    QString code = systemCode.left(2).toLower();
    if (code.size() != 2)
        code = QStringLiteral("en");
    // English is recorded as current even if its table fails to load too; the keys then serve as
    // the texts.
    if (!load(code)) {
        load(QStringLiteral("en"));
        code = QStringLiteral("en");
    }
    // Taken only after load(), which locks for itself.
    std::unique_lock g(lock_);
    current_ = code;
    return code;
}

QString TzarvoLanguages::chooseAtStart()
{
    const QStringList ui = QLocale::system().uiLanguages();
    QString code = ui.isEmpty() ? QString() : ui.first();
    code = code.section(u'-', 0, 0).section(u'_', 0, 0);
    // A three-letter code must not reach the cut to two letters in chooseAtStartFor: "fil-PH"
    // would become "fi", another language. It gives "en" instead.
    return chooseAtStartFor(code.size() == 2 ? code : QStringLiteral("en"));
}

QString TzarvoLanguages::change(const QString& code)
{
    if (load(code)) {
        std::unique_lock g(lock_);
        current_ = code;
        return code;
    }
    // The failed load has emptied the table, so the language still recorded as current is loaded
    // again. The returned code tells the caller which one is in force.
    const QString current = currentCode();
    load(current);
    return current;
}

QString TzarvoLanguages::currentCode() const
{
    std::shared_lock g(lock_);
    return current_;
}

QString CommandTypeName(const TzarvoLanguages& words, int type)
{
    const char* key = nullptr;
    switch (type) {
    case 0:
        key = "Switch";
        break;
    case 1:
        key = "Dimmer";
        break;
    case 2:
    case 3:
    case 4:
        key = "Send value";
        break;
    case 5:
        key = "Color control";
        break;
    case -1:
        key = "Scenario";
        break;
    case -5:
        key = "Script";
        break;
    case -6:
        key = "Start script";
        break;
    case -7:
        key = "Restart script";
        break;
    case -8:
        key = "Stop script";
        break;
    case 31:
        key = "HVAC mode";
        break;
    case 32:
        key = "Temperature";
        break;
    case 36:
        key = "Shutter";
        break;
    default:
        // An unknown type gives an empty text, not a key.
        return {};
    }
    return words.text(QString::fromLatin1(key));
}

QString HVACModeName(const TzarvoLanguages& words, int mode)
{
    if (mode < 0 || mode > 4)
        return {};
    // Looks up the keys "HVAC mode 0" to "HVAC mode 4".
    return words.text(QStringLiteral("HVAC mode %1").arg(mode));
}

QString MonthShortName(const TzarvoLanguages& words, int month)
{
    static const char* const names[]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Months count from 1, so 12 reads names[11]; a number outside the range gives the entry for
    // "*".
    if (month < 1 || month > 12)
        return words.text(QStringLiteral("*"));
    return words.text(QString::fromLatin1(names[month - 1]));
}

QString DayShortName(const TzarvoLanguages& words, int day)
{
    // Day 1 is Sunday, unlike Qt's dayOfWeek(), where 1 is Monday.
    static const char* const names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    if (day < 1 || day > 7)
        return words.text(QStringLiteral("*"));
    return words.text(QString::fromLatin1(names[day - 1]));
}

QString SunOffsetText(const TzarvoLanguages& words, int b)
{
    // b is an offset in minutes plus 128. The four cases are whole hours: 8 - 128 = -120, 68 gives
    // -60, 188 gives +60 and 248 gives +120.
    switch (b) {
    case 8:
        return QStringLiteral(" -2 ") + words.text(QStringLiteral("hours"));
    case 68:
        return QStringLiteral(" -1 ") + words.text(QStringLiteral("hour"));
    case 188:
        return QStringLiteral(" +1 ") + words.text(QStringLiteral("hour"));
    case 248:
        return QStringLiteral(" +2 ") + words.text(QStringLiteral("hours"));
    default:
        break;
    }
    const QString mins = words.text(QStringLiteral("mins"));
    const int offset = b - 128;
    // A negative number brings its own minus sign, a positive one needs the plus written out: 98
    // gives " -30 " and 158 gives " +30 ".
    if (b < 128)
        return QStringLiteral(" %1 ").arg(offset) + mins;
    if (b > 128)
        return QStringLiteral(" +%1 ").arg(offset) + mins;
    return QStringLiteral(" +/- 0 ") + mins;
}

#include "base/languages.h"

#include "base/builtin.h"
#include "base/text.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <mutex>
#include <shared_mutex>

namespace {

// The entries of one table. A key is found as written first; only a key the table lacks in
// that spelling is looked up without case, so "To" and "to" can mean different words.
struct LanguageTable {
    QHash<QString, QString> exact;
    // Case-folded key -> the value of the last entry of that key in any case.
    QHash<QString, QString> folded;

    bool isEmpty() const { return exact.isEmpty(); }
    void clear()
    {
        exact.clear();
        folded.clear();
    }
};

struct LanguageState {
    std::shared_mutex lock;
    LanguageTable table;
    bool tableExists = false;
    QString current = QStringLiteral("en");
    QList<TMLang> languages;
    LanguageTableSource source;
    bool translatorInstalled = false;
    // Qt's own texts (a text field's context menu, standard buttons) in the table's language.
    QPointer<QTranslator> qtTexts;
};

LanguageState& ls()
{
    static LanguageState s;
    return s;
}

bool isAsciiLower(QChar c)
{
    return c.unicode() >= 'a' && c.unicode() <= 'z';
}

bool isAsciiUpper(QChar c)
{
    return c.unicode() >= 'A' && c.unicode() <= 'Z';
}

// Hands our table to Qt's own tr() lookups; texts without an entry stay as they are.
class TableTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* sourceText, const char*, int) const override
    {
        if (!sourceText)
            return {};
        const QString key = QString::fromUtf8(sourceText);
        {
            LanguageState& s = ls();
            std::shared_lock g(s.lock);
            if (!s.table.exact.contains(key) && !s.table.folded.contains(key.toCaseFolded()))
                return {};
        }
        return LocalizedString(key);
    }
};

// Our table answers first; what it lacks comes from Qt's translations of the same language.
void installTranslators(const QString& code)
{
    LanguageState& s = ls();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (!s.qtTexts) {
        s.qtTexts = new QTranslator(app);
        QCoreApplication::installTranslator(s.qtTexts);
    }
    // A language Qt has no translations for leaves Qt's texts in English: a failed load leaves
    // the translator empty.
    (void)s.qtTexts->load(QLocale(code), QStringLiteral("qt"), QStringLiteral("_"),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (s.translatorInstalled)
        return;
    s.translatorInstalled = true;
    QCoreApplication::installTranslator(new TableTranslator(app));
}

void parseTable(const QByteArray& data, LanguageTable& table)
{
    QString text = QString::fromUtf8(data);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    static const QString seq = QStringLiteral("\" = \"");
    for (const QStringView line : SplitTextLines(text)) {
        const qsizetype at = line.indexOf(seq);
        if (at < 0)
            continue;
        const QStringView key = at >= 1 ? line.mid(1, at - 1) : QStringView();
        const QStringView rest = line.mid(at + seq.size());
        const QStringView value = rest.size() > 2 ? rest.left(rest.size() - 2) : QStringView();
        // The table's name part ends at the first "=", so such a key can never be found.
        if (key.contains(u'='))
            continue;
        const QString folded = key.toString().toCaseFolded();
        if (value.isEmpty()) {
            // Removes the key in every spelling, as a lookup without case would have seen it.
            table.folded.remove(folded);
            for (auto it = table.exact.begin(); it != table.exact.end();)
                it = it.key().toCaseFolded() == folded ? table.exact.erase(it) : std::next(it);
        } else {
            table.exact.insert(key.toString(), value.toString());
            table.folded.insert(folded, value.toString());
        }
    }
}

} // namespace

void SetLanguageTableSource(LanguageTableSource source)
{
    LanguageState& s = ls();
    std::unique_lock g(s.lock);
    s.source = std::move(source);
}

bool LoadLanguage(const QString& code)
{
    LanguageState& s = ls();
    LanguageTableSource source;
    {
        std::unique_lock g(s.lock);
        s.table.clear();
        s.tableExists = true;
        source = s.source;
    }
    const std::optional<QByteArray> data
        = source ? source(code) : BuiltinResource(QStringLiteral("LS") + code);
    if (!data)
        return false;
    LanguageTable table;
    parseTable(*data, table);
    {
        std::unique_lock g(s.lock);
        s.table = std::move(table);
    }
    installTranslators(code);
    return true;
}

QString LocalizedString(const QString& key)
{
    QString r = key;
    bool spelledAsAsked = false;
    {
        LanguageState& s = ls();
        std::shared_lock g(s.lock);
        if (s.tableExists && !s.table.isEmpty()) {
            if (auto it = s.table.exact.constFind(key); it != s.table.exact.constEnd()) {
                r = *it;
                spelledAsAsked = true;
            } else if (auto f = s.table.folded.constFind(key.toCaseFolded());
                       f != s.table.folded.constEnd()) {
                r = *f;
            }
        }
    }
    // The first letter follows the key only when the entry was found under another spelling: a
    // text found as asked stands as the table writes it ("zarvo", "Stunde", "Welcome").
    if (!spelledAsAsked && !key.isEmpty() && !r.isEmpty()) {
        if (isAsciiLower(key[0])) {
            if (isAsciiUpper(r[0]))
                r[0] = QChar(r[0].unicode() + 32);
        } else if (isAsciiLower(r[0])) {
            r[0] = QChar(r[0].unicode() - 32);
        }
    }
    if (r.contains(QLatin1String("\\n")))
        r.replace(QLatin1String("\\n"), QLatin1String("\n\r"));
    return r;
}

QString InitUILanguageFor(const QString& systemCode)
{
    QString code = systemCode.left(2).toLower();
    if (code.size() != 2)
        code = QStringLiteral("en");
    if (!LoadLanguage(code)) {
        LoadLanguage(QStringLiteral("en"));
        code = QStringLiteral("en");
    }
    LanguageState& s = ls();
    std::unique_lock g(s.lock);
    s.current = code;
    return code;
}

QString InitUILanguage()
{
    const QStringList ui = QLocale::system().uiLanguages();
    QString code = ui.isEmpty() ? QString() : ui.first();
    code = code.section(u'-', 0, 0).section(u'_', 0, 0);
    return InitUILanguageFor(code.size() == 2 ? code : QStringLiteral("en"));
}

QString ChangeUILanguage(const QString& code)
{
    LanguageState& s = ls();
    if (LoadLanguage(code)) {
        std::unique_lock g(s.lock);
        s.current = code;
        return code;
    }
    const QString current = CurrentLanguageCode();
    LoadLanguage(current);
    return current;
}

QString CurrentLanguageCode()
{
    LanguageState& s = ls();
    std::shared_lock g(s.lock);
    return s.current;
}

void InitLanguageList()
{
    LanguageState& s = ls();
    std::unique_lock g(s.lock);
    s.languages = {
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

const QList<TMLang>& LanguageList()
{
    return ls().languages;
}

QString CommandTypeName(int type)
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
        return {};
    }
    return LocalizedString(QString::fromLatin1(key));
}

QString HVACModeName(int mode)
{
    if (mode < 0 || mode > 4)
        return {};
    return LocalizedString(QStringLiteral("HVAC mode %1").arg(mode));
}

QString MonthShortName(int month)
{
    static const char* const names[]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (month < 1 || month > 12)
        return LocalizedString(QStringLiteral("*"));
    return LocalizedString(QString::fromLatin1(names[month - 1]));
}

QString DayShortName(int day)
{
    static const char* const names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    if (day < 1 || day > 7)
        return LocalizedString(QStringLiteral("*"));
    return LocalizedString(QString::fromLatin1(names[day - 1]));
}

QString SunOffsetText(int b)
{
    switch (b) {
    case 8:
        return QStringLiteral(" -2 ") + LocalizedString(QStringLiteral("hours"));
    case 68:
        return QStringLiteral(" -1 ") + LocalizedString(QStringLiteral("hour"));
    case 188:
        return QStringLiteral(" +1 ") + LocalizedString(QStringLiteral("hour"));
    case 248:
        return QStringLiteral(" +2 ") + LocalizedString(QStringLiteral("hours"));
    default:
        break;
    }
    const QString mins = LocalizedString(QStringLiteral("mins"));
    const int offset = b - 128;
    if (b < 128)
        return QStringLiteral(" %1 ").arg(offset) + mins;
    if (b > 128)
        return QStringLiteral(" +%1 ").arg(offset) + mins;
    return QStringLiteral(" +/- 0 ") + mins;
}

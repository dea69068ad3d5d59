#include "base/languages.h"

#include "base/builtin.h"
#include "base/text.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QTranslator>

#include <mutex>
#include <shared_mutex>

namespace {

struct LanguageState {
    std::shared_mutex lock;
    // Case-folded key -> value.
    QHash<QString, QString> table;
    bool tableExists = false;
    QString current = QStringLiteral("en");
    QList<TMLang> languages;
    LanguageTableSource source;
    bool translatorInstalled = false;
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
            if (!s.table.contains(key.toCaseFolded()))
                return {};
        }
        return LocalizedString(key);
    }
};

void installTranslator()
{
    LanguageState& s = ls();
    QCoreApplication* app = QCoreApplication::instance();
    if (s.translatorInstalled || !app)
        return;
    s.translatorInstalled = true;
    QCoreApplication::installTranslator(new TableTranslator(app));
}

void parseTable(const QByteArray& data, QHash<QString, QString>& table)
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
        if (value.isEmpty())
            table.remove(folded);
        else
            table.insert(folded, value.toString());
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
    QHash<QString, QString> table;
    parseTable(*data, table);
    {
        std::unique_lock g(s.lock);
        s.table = std::move(table);
    }
    installTranslator();
    return true;
}

QString LocalizedString(const QString& key)
{
    QString r = key;
    {
        LanguageState& s = ls();
        std::shared_lock g(s.lock);
        if (s.tableExists && !s.table.isEmpty()) {
            auto it = s.table.constFind(key.toCaseFolded());
            if (it != s.table.constEnd())
                r = *it;
        }
    }
    if (!key.isEmpty() && !r.isEmpty()) {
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

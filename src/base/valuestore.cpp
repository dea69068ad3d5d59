#include "base/valuestore.h"

#include "base/damagedcopy.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/modulestate.h"
#include "base/text.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QVarLengthArray>

#include <list>

// The store keeps the lines in file order (new names go to the end), and an index from the
// case-insensitive name to the lines holding it, so a get or set costs the same with ten
// thousand names as with ten.
namespace {

struct Line {
    QString name; // the whole line when it has no "="
    QString value;
    bool hasSep = true;
};

// A name compared and hashed without case, as QString::compare(CaseInsensitive) does.
struct FoldedName {
    QString s;
    bool operator==(const FoldedName& o) const
    {
        return s.size() == o.s.size()
            && (s.constData() == o.s.constData() || s.compare(o.s, Qt::CaseInsensitive) == 0);
    }
};

size_t qHash(const FoldedName& k, size_t seed = 0)
{
    size_t h = seed ^ 0x9E3779B97F4A7C15ull;
    const QChar* p = k.s.constData();
    const qsizetype n = k.s.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i].unicode();
        if (c < 0x80) {
            // ASCII folds to lower case, as toCaseFolded gives.
            if (c >= u'A' && c <= u'Z')
                c += 0x20;
        } else {
            if (QChar::isHighSurrogate(c) && i + 1 < n && p[i + 1].isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), p[++i].unicode());
            c = QChar::toCaseFolded(c);
        }
        h = (h ^ c) * 0x100000001B3ull;
    }
    return h;
}

enum class StoreEncoding { Plain, Utf8Bom, Utf16LE, Utf16BE };

struct Store {
    std::list<Line> lines;
    // The file was there but could not be read: why, and whether a save may write over it (it
    // was kept aside, or it holds nothing of ours).
    QString loadProblem;
    bool saveMayReplace = false;
    QHash<FoldedName, QVarLengthArray<std::list<Line>::iterator, 1>> index;
    StoreEncoding encoding = StoreEncoding::Plain;

    void clear()
    {
        lines.clear();
        index.clear();
    }

    void append(Line l)
    {
        lines.push_back(std::move(l));
        auto it = std::prev(lines.end());
        if (it->hasSep)
            index[FoldedName {it->name}].append(it);
    }

    void erase(std::list<Line>::iterator it)
    {
        if (it->hasSep) {
            auto found = index.find(FoldedName {it->name});
            if (found != index.end()) {
                auto& v = found.value();
                for (qsizetype i = 0; i < v.size(); ++i) {
                    if (v[i] == it) {
                        v.remove(i);
                        break;
                    }
                }
                if (v.isEmpty())
                    index.erase(found);
            }
        }
        lines.erase(it);
    }

    std::list<Line>::iterator first(const QString& name)
    {
        auto found = index.constFind(FoldedName {name});
        if (found == index.constEnd() || found->isEmpty())
            return lines.end();
        return found->front();
    }
};

Store& store()
{
    static Store s;
    return s;
}

QString storePath()
{
    QString folder = DataFolder.isEmpty() ? AppDataFolder() : DataFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("status.zlf");
}

constexpr qint64 kMaxStoreFile = 64 * 1024 * 1024;

} // namespace

void LoadStatusCache()
{
    Store& s = store();
    s.clear();
    s.encoding = StoreEncoding::Plain;
    s.loadProblem.clear();
    s.saveMayReplace = false;
    TFileContent file = ReadRegularFile(storePath(), kMaxStoreFile);
    if (file.status == TFileRead::Missing)
        return;
    if (file.status == TFileRead::NotRegular) {
        // A FIFO or a device holds no values of ours: the next save puts a file in its place.
        s.loadProblem = QStringLiteral("Value store: status.zlf is not a regular file; not read");
        s.saveMayReplace = true;
        Log(s.loadProblem);
        return;
    }
    const QByteArray raw = std::move(file.bytes);
    if (!file.ok()) {
        const QString problem = file.status == TFileRead::TooLarge
            ? QStringLiteral("larger than %1 MB").arg(kMaxStoreFile / (1024 * 1024))
            : file.error;
        // The user's values may still be in there: the file is kept before anything is written.
        const std::optional<QString> kept = KeepDamagedCopy(storePath());
        s.saveMayReplace = kept.has_value();
        s.loadProblem = QStringLiteral("Value store: status.zlf could not be read (%1); ").arg(problem)
            + (kept ? QStringLiteral("kept as %1").arg(QFileInfo(*kept).fileName())
                    : QStringLiteral("it could not be kept aside and is not written over"));
        Log(s.loadProblem);
        return;
    }
    QString text;
    if (raw.startsWith("\xEF\xBB\xBF")) {
        s.encoding = StoreEncoding::Utf8Bom;
        text = QString::fromUtf8(raw.mid(3));
    } else if (raw.startsWith("\xFF\xFE")) {
        s.encoding = StoreEncoding::Utf16LE;
        QStringDecoder d(QStringConverter::Utf16LE);
        text = d(raw.mid(2));
    } else if (raw.startsWith("\xFE\xFF")) {
        s.encoding = StoreEncoding::Utf16BE;
        QStringDecoder d(QStringConverter::Utf16BE);
        text = d(raw.mid(2));
    } else {
        // Without a mark the file is in the system's 8-bit code page, UTF-8 here; a file that
        // is no valid UTF-8 (copied from elsewhere) is read byte by byte.
        QStringDecoder d(QStringConverter::Utf8);
        text = d(raw);
        if (d.hasError())
            text = QString::fromLatin1(raw);
    }
    for (const QStringView line : SplitTextLines(text)) {
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            s.append(Line {line.toString(), QString(), false});
        else
            s.append(Line {line.left(eq).toString(), line.mid(eq + 1).toString(), true});
    }
}

QString StatusCacheLoadProblem()
{
    return store().loadProblem;
}

void SaveStatusCache()
{
    Store& s = store();
    if (!s.loadProblem.isEmpty() && !s.saveMayReplace && QFileInfo::exists(storePath())) {
        Log(QStringLiteral("Value store: not saved over the unreadable status.zlf"));
        return;
    }
    QString text;
    for (const Line& l : s.lines) {
        // A value with a line break would come back as lines of its own (a cut value, a junk
        // line or another name's value): it serves this run only.
        if (l.hasSep && (l.value.contains(u'\r') || l.value.contains(u'\n')))
            continue;
        text += l.name;
        if (l.hasSep) {
            text += u'=';
            text += l.value;
        }
        text += QStringLiteral("\r\n");
    }
    QByteArray out;
    switch (s.encoding) {
    case StoreEncoding::Plain:
        out = text.toUtf8();
        break;
    case StoreEncoding::Utf8Bom:
        out = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        break;
    case StoreEncoding::Utf16LE: {
        QStringEncoder e(QStringConverter::Utf16LE);
        out = QByteArray("\xFF\xFE") + QByteArray(e(text));
        break;
    }
    case StoreEncoding::Utf16BE: {
        QStringEncoder e(QStringConverter::Utf16BE);
        out = QByteArray("\xFE\xFF") + QByteArray(e(text));
        break;
    }
    }
    WriteFileAtomic(storePath(), out);
}

void PruneStatusCache(int account)
{
    Store& s = store();
    for (auto it = s.lines.begin(); it != s.lines.end();) {
        const qsizetype dot = it->name.indexOf(u'.');
        bool ok = false;
        const int nr = dot > 0 ? QStringView(it->name).left(dot).toInt(&ok, 10) : 0;
        // A name that starts with no account number (edited by hand) belongs to no account.
        if (it->hasSep && ok && nr == account) {
            auto gone = it++;
            s.erase(gone);
        } else {
            ++it;
        }
    }
}

void ClearStatusValues(int account, std::initializer_list<const char*> suffixes)
{
    Store& s = store();
    const QString prefix = QString::number(account) + QLatin1Char('.');
    for (auto it = s.lines.begin(); it != s.lines.end();) {
        bool hit = false;
        if (it->hasSep && it->name.startsWith(prefix))
            for (const char* suffix : suffixes)
                hit = hit || it->name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
        if (hit) {
            auto gone = it++;
            s.erase(gone);
        } else {
            ++it;
        }
    }
}

QString GetStatusValue(const QString& name)
{
    Store& s = store();
    auto it = s.first(name);
    return it == s.lines.end() ? QString() : it->value;
}

void SetStatusValue(const QString& name, const QString& value)
{
    // A name holding "=" or a line break could not be read back as the same line.
    if (name.isEmpty() || name.contains(u'=') || name.contains(u'\r') || name.contains(u'\n'))
        return;
    Store& s = store();
    auto it = s.first(name);
    if (value.isEmpty()) {
        if (it != s.lines.end())
            s.erase(it);
        return;
    }
    if (it != s.lines.end())
        it->value = value;
    else
        s.append(Line {name, value, true});
}

int GetStatusInt(const QString& name)
{
    return SafeStrToInt(GetStatusValue(name), 0);
}

double GetStatusFloat(const QString& name)
{
    return ParseFloatDef(GetStatusValue(name), 0.0);
}

void SetStatusInt(const QString& name, int value)
{
    SetStatusValue(name, QString::number(value));
}

void SetStatusFloat(const QString& name, double value)
{
    // Always with ".", read back with either mark: a change of the system's locale between
    // runs must not turn stored values into 0.
    SetStatusValue(name, FloatToDotStr(value));
}

int StatusCacheCount()
{
    return int(store().lines.size());
}

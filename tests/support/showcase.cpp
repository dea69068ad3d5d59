/*
 * Assembles a profile from XML fragments and plays the device that serves it. Placeholders are
 * substituted, the fragments joined and an MD5 filled in; TShowcaseDevice then reads its checksum,
 * first values and follower groups back out of that text. Requests arrive in answer(): reads are
 * served from the value table, while writes go through write(), which updates the table and pushes
 * telegram and status lines. The table, the write record and the registered handlers are guarded
 * by mutex_, which is released before a handler is called.
 */
#include "support/showcase.h"
#include "support/showcase_players.h"

#include "link/settings.h"
#include "support/showcase_charts.h"
#include "support/showcase_webenergy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Stands in the profile while the checksum is computed, then gives way to the filled element.
const QString kChecksumSlot = QStringLiteral("<md5></md5>");

// A file that cannot be opened gives an empty text, which ShowcaseFragmentProfileXML turns into an
// empty profile.
QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Values go in unescaped, so they must be valid XML where their placeholder stands. The hash has
// no fixed order, so a value should not contain a placeholder itself.
QString substitute(QString text, const QHash<QString, QString>& vars)
{
    for (auto it = vars.constBegin(); it != vars.constEnd(); ++it)
        text.replace(QStringLiteral("{{") + it.key() + QStringLiteral("}}"), it.value());
    return text;
}

// The fragment without its XML declaration, to go inside the profile.
QString fragmentBody(const QString& text)
{
    // An XML declaration is allowed only at the very start of a document, so one left in a joined
    // fragment would stop the parser. Trimming first lets the pattern anchor at the start.
    static const QRegularExpression decl(QStringLiteral("^\\s*<\\?xml[^>]*\\?>"));
    return text.trimmed().remove(decl).trimmed();
}

QString component(int page, int order, const QString& type, const QString& desc, const QString& value)
{
    // The three texts go into one arg() call, so a "%5" inside a description is not taken for a
    // place marker. Only desc is escaped; type and value must already be valid XML text.
    return QStringLiteral("<component><page>%1</page><order>%2</order><type>%3</type><desc>%4</desc>"
                          "<statusgroup></statusgroup><sendgroup></sendgroup><value>%5</value>"
                          "<extra></extra><rawextra></rawextra><iex>0</iex></component>\n")
        .arg(page)
        .arg(order)
        .arg(type, desc.toHtmlEscaped(), value);
}

// The lines of a request body ("key=value"), split at CR LF.
QStringList bodyLines(const QString& body)
{
    // A lone LF also ends a line, and empty lines are dropped.
    return body.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
}

// The key includes its equals sign: "id=7" with "id=" gives "7". A line that starts otherwise
// gives a null string.
QString lineValue(const QString& line, const char* key)
{
    const QLatin1String k(key);
    return line.startsWith(k) ? line.mid(k.size()) : QString();
}

// Tries the narrowest type first: "60" gives I, "21.5" gives F, and anything else, including an
// empty value, gives T.
QString statusType(const QString& value)
{
    bool ok = false;
    value.toLongLong(&ok);
    if (ok)
        return QStringLiteral("I");
    value.toDouble(&ok);
    return ok ? QStringLiteral("F") : QStringLiteral("T");
}

// Spaces separate the fields of a status line, so a value containing one is quoted to stay a
// single field.
QString statusValue(const QString& value)
{
    return value.contains(u' ') ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

} // namespace

QString ShowcaseFragmentFolder()
{
    // Read at each call, so the variable can redirect the folder at run time; unset or empty, it
    // leaves the folder compiled in.
    const QByteArray env = qgetenv("ZARVO_SHOWCASE_DIR");
    return env.isEmpty() ? QStringLiteral(ZARVO_SHOWCASE_DIR) : QString::fromLocal8Bit(env);
}

QStringList ShowcaseFragmentFiles()
{
    const QDir dir(ShowcaseFragmentFolder());
    QStringList files;
    for (const QString& name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

// Tracks the element depth so that only direct children of a component count. The decision waits
// for the component's end tag, so page and type may come in either order. Broken XML ends the loop
// and gives 0 unless a page was found before the error.
int ShowcaseFirstPage(const QString& fragmentXML)
{
    QXmlStreamReader r(fragmentXML);
    int depth = 0;
    int componentDepth = -1;
    QString page, type;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            if (r.name() == QLatin1String("component")) {
                componentDepth = depth;
                page.clear();
                type.clear();
            } else if (componentDepth > 0 && depth == componentDepth + 1) {
                if (r.name() == QLatin1String("page"))
                    page = r.readElementText(), --depth;
                else if (r.name() == QLatin1String("type"))
                    type = r.readElementText(), --depth;
            }
        } else if (t == QXmlStreamReader::EndElement) {
            if (depth == componentDepth) {
                componentDepth = -1;
                if (type == QLatin1String("page"))
                    return page.toInt();
            }
            --depth;
        }
    }
    return 0;
}

QHash<QString, QString> ShowcaseDeviceValues(const QString& profileXML)
{
    QHash<QString, QString> values;
    QXmlStreamReader r(profileXML);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("devicevalue")) {
            const QString group = r.attributes().value(QLatin1String("group")).toString();
            // An empty element is an empty value the device answers, not a missing one.
            const QString v = r.readElementText();
            // answer() treats a null string as an unknown group and leaves it out of the reply. A
            // group listed twice keeps its last value.
            values.insert(group, v.isNull() ? QString(QLatin1String("")) : v);
        }
    }
    return values;
}

QString ShowcaseChecksum(const QString& profileXML)
{
    static const QRegularExpression md5(QStringLiteral("<md5>([^<]*)</md5>"));
    return md5.match(profileXML).captured(1);
}

namespace {

// A profile of one page frame showing startPage, over components (whole fragments or loose
// components), with its checksum.
QString profileAround(int startPage, const QString& components, const QHash<QString, QString>& vars)
{
    QString head = QStringLiteral("<startpage>%1</startpage>\n").arg(startPage);
    // The pages go back to the start page after a minute without use unless told otherwise (-1:
    // never), so that a page can be watched for longer.
    if (const QString back = vars.value(QStringLiteral("RETURNPAGE")); !back.isEmpty())
        head += QStringLiteral("<returnpage>") + back.toHtmlEscaped() + QStringLiteral("</returnpage>\n");
    // The arg() call applies to the frame literal alone, so percent signs in the components are
    // left untouched.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profile>\n") + head
        + kChecksumSlot
        + QStringLiteral("\n<frame><type>p</type><id>1</id><target>-1</target><page>%1</page></frame>\n")
              .arg(startPage)
        + components + QStringLiteral("</profile>\n");
    // The sum covers the text with the empty slot still in it, so checking it means emptying the
    // element first. Any change in the fragments or the substituted values gives another checksum.
    const QByteArray sum = QCryptographicHash::hash(xml.toUtf8(), QCryptographicHash::Md5).toHex();
    xml.replace(kChecksumSlot, QStringLiteral("<md5>") + QString::fromLatin1(sum) + QStringLiteral("</md5>"));
    return xml;
}

} // namespace

QString ShowcaseProfileXML(const QHash<QString, QString>& vars)
{
    QString start = component(1, 1, QStringLiteral("page"), QStringLiteral("Showcase"), QString());
    QString body;
    int order = 2;
    for (const QString& file : ShowcaseFragmentFiles()) {
        // Substitution comes before the page lookup, so a page number may itself come from a
        // placeholder.
        const QString text = fragmentBody(substitute(readText(file), vars));
        // Page 1 is the start page built here and 0 means no page was found, so neither gets a
        // link. The fragment's text is added all the same.
        if (const int first = ShowcaseFirstPage(text); first > 1)
            start += component(1, order++, QStringLiteral("subpage"), QString(), QString::number(first));
        body += text + QLatin1Char('\n');
    }
    return profileAround(1, start + body, vars);
}

QString ShowcaseFragmentProfileXML(const QString& fileName, const QHash<QString, QString>& vars)
{
    const QString text
        = fragmentBody(substitute(readText(QDir(ShowcaseFragmentFolder()).filePath(fileName)), vars));
    if (text.isEmpty())
        return {};
    return profileAround(ShowcaseFirstPage(text), text + QLatin1Char('\n'), vars);
}

// The profile must be complete before the checksum, the values and the followers are read from it,
// and all of these are ready before the controller gets its callbacks.
TShowcaseDevice::TShowcaseDevice(const QHash<QString, QString>& vars, const QString& fragment)
    : controller_(std::make_unique<TestController>())
    , profile_(fragment.isEmpty() ? ShowcaseProfileXML(vars) : ShowcaseFragmentProfileXML(fragment, vars))
{
    checksum_ = ShowcaseChecksum(profile_);
    values_ = ShowcaseDeviceValues(profile_);
    // What follows a write, from the profile itself.
    QXmlStreamReader r(profile_);
    QString status, send;
    bool inComponent = false;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const QStringView n = r.name();
            if (n == QLatin1String("component")) {
                inComponent = true;
                status.clear();
                send.clear();
            } else if (inComponent && n == QLatin1String("statusgroup")) {
                status = r.readElementText();
            } else if (inComponent && n == QLatin1String("sendgroup")) {
                send = r.readElementText();
            }
        } else if (t == QXmlStreamReader::EndElement && r.name() == QLatin1String("component")) {
            inComponent = false;
            // With send group 1/1/1 and status group 1/1/2, a write to 1/1/1 also sets 1/1/2.
            // Equal groups are skipped because statusGroupsOfWrite adds the written group itself,
            // and the contains test keeps components sharing both groups from doubling the status.
            if (!send.isEmpty() && !status.isEmpty() && send != status && !followers_[send].contains(status))
                followers_[send] << status;
        }
    }
    controller_->answer = [this](const QString& path, const QString& body) { return answer(path, body); };
    controller_->answerStatus = [this](const QString&, const QString& body) {
        // A request that names another configuration is told so, as a controller does.
        for (const QString& line : bodyLines(body)) {
            // The first md5 line decides; a request without one gets 200.
            if (line.startsWith(QLatin1String("md5=")))
                return line.mid(4) == checksum_ ? 200 : 202;
        }
        return 200;
    };
    // Device behaviour of each topic: one line each.
    InstallShowcaseCharts(*this);
    InstallShowcaseWebEnergy(*this);
    InstallShowcasePlayers(*this);
    InstallShowcaseWindows(*this);
    InstallShowcaseRtc(*this);
    InstallShowcaseScenes(*this);
    InstallShowcaseSchedules(*this);
}

TShowcaseDevice::~TShowcaseDevice()
{
    // The device's thread calls back into this object: it stops first.
    controller_.reset();
}

// Changes this one group: followers keep their values, and nothing is added to the write record.
void TShowcaseDevice::setValue(const QString& group, const QString& value)
{
    {
        std::lock_guard lock(mutex_);
        values_.insert(group, value);
    }
    push({QStringLiteral("S %1 %2 %3").arg(group, statusType(value), statusValue(value))});
}

QString TShowcaseDevice::value(const QString& group) const
{
    std::lock_guard lock(mutex_);
    return values_.value(group);
}

QStringList TShowcaseDevice::writes() const
{
    std::lock_guard lock(mutex_);
    return writes_;
}

void TShowcaseDevice::answerPath(const QString& path, std::function<QByteArray(const QString&)> answer)
{
    // A second answer for the same path replaces the first.
    std::lock_guard lock(mutex_);
    extra_.insert(path, std::move(answer));
}

void TShowcaseDevice::handleWrites(std::function<bool(const QString&, const QString&)> handler)
{
    std::lock_guard lock(mutex_);
    // Handlers are asked in the order they were added, and the first to return true ends the
    // search.
    writeHandlers_.push_back(std::move(handler));
}

std::unique_ptr<TzarvoSettings> TShowcaseDevice::account() const
{
    auto a = std::make_unique<TzarvoSettings>();
    a->Accountname = QStringLiteral("Showcase");
    // The port and the fingerprint come from the running controller, so the record fits this
    // device object only.
    a->setLocal(QStringLiteral("127.0.0.1:%1").arg(port()));
    a->Username = QStringLiteral("showcase");
    a->Password = QStringLiteral("showcase");
    a->SharedKey = QStringLiteral("showcase");
    a->appcert = fingerprint();
    return a;
}

QStringList TShowcaseDevice::statusGroupsOfWrite(const QString& group) const
{
    std::lock_guard lock(mutex_);
    return QStringList {group} + followers_.value(group);
}

void TShowcaseDevice::push(const QStringList& lines)
{
    controller_->push((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

void TShowcaseDevice::write(const QString& group, const QString& eis, const QString& value)
{
    std::vector<std::function<bool(const QString&, const QString&)>> handlers;
    {
        std::lock_guard lock(mutex_);
        // The handlers run from a copy, without the lock: one that calls value() or setValue()
        // would otherwise lock the same mutex twice and hang.
        handlers = writeHandlers_;
    }
    for (const auto& handler : handlers) {
        if (handler(group, value)) {
            std::lock_guard lock(mutex_);
            // The value table stays as it was; a handler that wants the new value seen has to set
            // it itself.
            writes_ << group + QLatin1Char('=') + value;
            return;
        }
    }
    // Called before the lock below because it takes the mutex itself.
    const QStringList groups = statusGroupsOfWrite(group);
    {
        std::lock_guard lock(mutex_);
        writes_ << group + QLatin1Char('=') + value;
        for (const QString& g : groups)
            values_.insert(g, value);
    }
    // The bus telegram, then the status of every object that follows it.
    QStringList lines {
        QStringLiteral("G %1 %2 %3").arg(group, eis.isEmpty() ? statusType(value) : eis, statusValue(value))};
    // Writing 1 to 1/1/1 without an eis, with follower 1/1/2, pushes "G 1/1/1 I 1", "S 1/1/1 I 1"
    // and "S 1/1/2 I 1". A given eis replaces the type in the G line only.
    for (const QString& g : groups)
        lines << QStringLiteral("S %1 %2 %3").arg(g, statusType(value), statusValue(value));
    push(lines);
}

QByteArray TShowcaseDevice::answer(const QString& path, const QString& body)
{
    std::function<QByteArray(const QString&)> extra;
    {
        std::lock_guard lock(mutex_);
        // Copied out under the lock and called after it, so the function may use the device's own
        // methods.
        extra = extra_.value(path);
    }
    if (extra)
        return extra(body);
    const QStringList lines = bodyLines(body);
    if (path == QLatin1String("/iphone/proxygeturl")) {
        if (body.contains(QLatin1String("getconfigproxy.php")))
            return profile_.toUtf8();
        if (body.contains(QLatin1String("getprofilesproxy.php")))
            return "0 Showcase\r\n";
        return {};
    }
    if (path == QLatin1String("/iphone/status") || path == QLatin1String("/iphone/mstatus")) {
        // The single form returns at the first id that has a value; the multiple form gathers a
        // record for each. Ids without a value are left out, so the reply can be empty.
        const bool single = path == QLatin1String("/iphone/status");
        QByteArray reply;
        for (const QString& line : lines) {
            const QString id = lineValue(line, "id=");
            if (id.isEmpty() || id == QLatin1String("0"))
                continue;
            const QString v = value(id);
            if (v.isNull())
                continue;
            if (single)
                return ("statusgroup:" + id + "\nvalue: " + v + "\n").toUtf8();
            reply += ("id: " + id + "\r\nvalue: " + v + "\r\n").toUtf8();
        }
        return reply;
    }
    if (path == QLatin1String("/iphone/send") || path == QLatin1String("/iphone/msend")) {
        QString group, eis;
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("group="))) {
                group = lineValue(line, "group=");
                // Forgets the eis of the previous group, so an eis line counts only when it stands
                // between its group and value lines.
                eis.clear();
            } else if (line.startsWith(QLatin1String("eis="))) {
                eis = lineValue(line, "eis=");
            } else if (line.startsWith(QLatin1String("value=")) && !group.isEmpty()) {
                write(group, eis, lineValue(line, "value="));
                // Each group line serves one value; a further value line without a new group is
                // ignored.
                group.clear();
            } else if (line.startsWith(QLatin1String("cid="))) {
                // "cid=N,type=t,value=V": an object written by its id.
                const QStringList parts = line.split(u',');
                // The tail is joined again so that commas in the value survive:
                // "cid=7,type=t,value=1,2" gives "1,2". With fewer than three parts the value is
                // null.
                const QString v
                    = parts.size() >= 3 ? lineValue(parts.mid(2).join(u','), "value=") : QString();
                // Objects share the table with the groups under a prefixed key, so id 7 is stored
                // as "cid7", the id a status request must name to read it.
                write(QStringLiteral("cid") + lineValue(parts.value(0), "cid="), QString(), v);
            }
        }
        // The reply to a write is empty; its effect reaches the client through the pushed lines.
        return {};
    }
    return {};
}

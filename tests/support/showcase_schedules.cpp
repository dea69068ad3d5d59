// The showcase device's schedules: kept as a controller keeps them, standard, day and week
// schedules with their actions and times, so the schedule editor runs end to end. A saved record
// is stored as the schedules reply will show it; a new one (negative number) gets the next free
// number; a delete record removes its schedule.
#include "support/showcase.h"

#include <QMap>
#include <QRegularExpression>

#include <memory>
#include <mutex>

namespace {

struct ScheduleState {
    std::mutex mutex;
    QMap<int, QString> records; // by number: the schedule element of the reply
};

// A standard schedule at sunset +30 on weekdays switching the terrace light on, and a week plan
// of the hall light with two actions.
const char* const kInitial[] = {
    "<schedule><nr>3</nr><type>0</type><name>Terrace evening</name><enabled>1</enabled>"
    "<enabledComponent>-1</enabledComponent><enabledComponentOptions>0</enabledComponentOptions>"
    "<year>0</year><month>0</month><day>0</day><wday>62</wday><hour>254</hour><minute>158</minute>"
    "<sceneID>0</sceneID><componentID>1104</componentID><ivalue>1</ivalue><fvalue>0</fvalue>"
    "<rvalue>0</rvalue><gvalue>0</gvalue><bvalue>0</bvalue><command></command></schedule>",
    "<schedule><nr>4</nr><type>2</type><name>Hall week</name><enabled>1</enabled>"
    "<enabledComponent>-1</enabledComponent><enabledComponentOptions>0</enabledComponentOptions>"
    "<year>0</year><month>0</month><day>0</day><wday>127</wday><hour>255</hour><minute>255</minute>"
    "<sceneID>0</sceneID><componentID>-2</componentID><ivalue>0</ivalue><fvalue>0</fvalue>"
    "<rvalue>0</rvalue><gvalue>0</gvalue><bvalue>0</bvalue><command></command>"
    "<actions><action><nr>1</nr><id>1</id><name>Hall on</name><color>yellow</color><sceneID>0</sceneID>"
    "<componentID>1101</componentID><ivalue>1</ivalue><fvalue>0</fvalue><rvalue>0</rvalue><gvalue>0</gvalue>"
    "<bvalue>0</bvalue><command></command></action>"
    "<action><nr>2</nr><id>2</id><name>Hall off</name><color>blue</color><sceneID>0</sceneID>"
    "<componentID>1101</componentID><ivalue>0</ivalue><fvalue>0</fvalue><rvalue>0</rvalue><gvalue>0</gvalue>"
    "<bvalue>0</bvalue><command></command></action></actions>"
    "<times><time><sdid>1</sdid><action>1</action><wday>1</wday><hour>6</hour><min>30</min></time>"
    "<time><sdid>2</sdid><action>2</action><wday>1</wday><hour>8</hour><min>0</min></time>"
    "<time><sdid>3</sdid><action>1</action><wday>5</wday><hour>18</hour><min>0</min><sunset></sunset>"
    "<diffmin>-30</diffmin></time></times></schedule>",
};

int numberIn(const QString& record)
{
    static const QRegularExpression nr(QStringLiteral("<nr>(-?\\d+)</nr>"));
    const auto m = nr.match(record);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The stored form of a store record: its number, and the period under the reply's names.
QString stored(QString record, int nr)
{
    static const QRegularExpression first(QStringLiteral("<nr>-?\\d+</nr>"));
    const auto m = first.match(record);
    record.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("<nr>%1</nr>").arg(nr));
    static const QRegularExpression enabled(QStringLiteral("<enabled>(\\d+)</enabled>"));
    const bool period = enabled.match(record).captured(1) == QLatin1String("3");
    static const QRegularExpression bounds(
        QStringLiteral("<enabled(From|To)>(\\d+)</enabled(?:From|To)>\\n?"));
    QString out;
    qsizetype at = 0;
    for (auto it = bounds.globalMatch(record); it.hasNext();) {
        const auto b = it.next();
        out += record.mid(at, b.capturedStart() - at);
        if (period)
            out += QStringLiteral("<%1dd>%2</%1dd>")
                       .arg(b.captured(1) == QLatin1String("From") ? QStringLiteral("from")
                                                                   : QStringLiteral("to"))
                       .arg(b.captured(2));
        at = b.capturedEnd();
    }
    return out + record.mid(at);
}

} // namespace

void InstallShowcaseSchedules(TShowcaseDevice& device)
{
    auto state = std::make_shared<ScheduleState>();
    for (const char* r : kInitial) {
        const QString record = QString::fromUtf8(r);
        state->records.insert(numberIn(record), record);
    }
    device.answerPath(QStringLiteral("/iphone/gschedule"), [state](const QString&) {
        std::lock_guard lock(state->mutex);
        QString s = QStringLiteral(
            "<schedules><sun></sun><sunrisetime>630</sunrisetime><sunsettime>1945</sunsettime>");
        for (const QString& r : state->records)
            s += r;
        return (s + QStringLiteral("</schedules>")).toUtf8();
    });
    device.answerPath(QStringLiteral("/iphone/sschedule"), [state](const QString& body) {
        const qsizetype start = body.indexOf(QLatin1String("<schedule>"));
        if (start < 0)
            return QByteArray("ERROR");
        const QString record = body.mid(start);
        const int nr = numberIn(record);
        std::lock_guard lock(state->mutex);
        if (record.contains(QLatin1String("<delete></delete>"))) {
            state->records.remove(nr);
            return QByteArray("OK");
        }
        int number = nr;
        if (nr < 0) {
            number = 2;
            while (state->records.contains(number))
                ++number;
        }
        state->records.insert(number, stored(record, number));
        return QByteArray("OK");
    });
}

#include "pages/photoroute.h"

#include "base/text.h"
#include "pages/pagecomponent.h"
#include "pages/photorules.h"

#include <QByteArray>

#include <optional>

namespace {

bool isOneOf(const QString& t, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (t == QLatin1String(n))
            return true;
    return false;
}

// Seconds since a time kept as days in a node's current value.
double secondsSince(double days, const QDateTime& now)
{
    return (DateTimeToDays(now) - days) * 86400.0;
}

void routeIconRow(
    IzarvoPhotoIconSink& icon, const TzarvoPageComponent& node, const QString& id, const QString& value)
{
    const int n = SafeStrToInt(node.getExtraValue(QStringLiteral("nroficons")), 0);
    for (int i = 0; i < n; ++i) {
        const QString stat = node.getExtraValue(QStringLiteral("icon%1stat").arg(i));
        const QString icim = node.getExtraValue(QStringLiteral("icon%1icim").arg(i));
        if (stat.isEmpty() || icim.isEmpty())
            continue;
        const QStringList sp = SplitDelimited(u'-', stat);
        const QStringList ip = SplitDelimited(u'-', icim);
        if (sp.size() < 4 || ip.size() < 3 || sp[0] != id || sp[1] != QLatin1String("eq"))
            continue;
        const int nr = SafeStrToInt(ip[0], 0);
        if (sp[3] == QLatin1String("i"))
            icon.setOnOff2(SafeStrToInt(sp[2], 0) == SafeStrToInt(value, 1), nr);
        else if (sp[3] == QLatin1String("f"))
            icon.setOnOff2(ParseFloatDef(sp[2], 0) == ParseFloatDef(value, 1), nr);
    }
}

void routePWRElement(IzarvoPhotoIconSink& icon, TzarvoPageComponent& node, const QString& id,
    const QString& value, const TPhotoRouteContext& ctx)
{
    if ((id == QLatin1String(kPWROverviewCid) || id == QLatin1String(kPWROverviewId))
        && icon.pwrOverviewValue(value))
        return;
    const qint64 sid = SafeStrToInt64(node.statusgroup, 0);
    if (sid == 0)
        return;
    if (secondsSince(node.currentFValue(), ctx.now) <= 1800 && !icon.firstTime())
        return;
    if (ctx.connected) {
        icon.setFirstTime(false);
        node.setCurrentFValue(DateTimeToDays(ctx.now));
    } else {
        icon.setFirstTime(true);
        node.setCurrentFValue(0);
    }
    if (ctx.getPWRjson)
        ctx.getPWRjson(&node, quint64(sid));
}

void routeOne(IzarvoPhotoIconSink& icon, TzarvoPageComponent& node, const QString& id, const QString& value,
    int tag, const TPhotoRouteContext& ctx)
{
    const QString& t = node.cType;
    const bool matches = node.statusgroup == id;
    if (t == QLatin1String("sonos")) {
        const QString udn = node.getExtraValue(QStringLiteral("udn"), true);
        if (!udn.isEmpty() && id.contains(udn) && !id.contains(QLatin1String("UPNPuuid"))) {
            const std::optional<QByteArray> json = PhotoDecodeBase64(value);
            if (json) {
                const QString text = QString::fromUtf8(*json);
                if (ctx.playerJson && !text.isEmpty())
                    ctx.playerJson(text);
                icon.sonosCompactValue(value);
            }
        }
    }
    if (t == QLatin1String("switch")) {
        if (matches && tag == 0)
            icon.setOnOff(value == QLatin1String("1"));
    } else if (t == QLatin1String("dimmer")) {
        if (matches && tag == 0) {
            const int v = SafeStrToInt(value, 0);
            icon.setOnOff(v > 0);
            node.setCurrentFValue(v);
            icon.setDimTo(v);
        }
    } else if (isOneOf(t, {"tempc", "humid", "inten", "press", "wind", "freevalue"})) {
        if (matches && tag == 0)
            icon.setFValue(ParseFloatDef(value, 0));
    } else if (t == QLatin1String("time")) {
        if (matches && tag == 0)
            icon.setIValue(SafeStrToInt(value, 0), 0);
    } else if (isOneOf(t, {"flextext", "albumcover", "weatherinfo"})) {
        if (matches && tag == 0)
            icon.setStringValue(value);
    } else if (t == QLatin1String("ocppcharger")) {
        const int n = SafeStrToInt(node.statusgroup, -1);
        if (n >= 1 && id == ChargerStatusId(n))
            node.setCurrentSValue(value);
    } else if (t == QLatin1String("pwrelement")) {
        routePWRElement(icon, node, id, value, ctx);
    } else if (t == QLatin1String("tempcontrol") || t == QLatin1String("freecontrol")) {
        const double f = ParseFloatDef(value, 0);
        if (tag == 0 && matches)
            icon.setFValue(f);
        else if (tag == 1 && id == node.getExtraValue(QStringLiteral("ct")))
            node.setCurrentFValue2(f);
    } else if (t == QLatin1String("rgb")) {
        static const char* const keys[] = {"RSt", "GSt", "BSt"};
        if (tag >= 0 && tag <= 2 && id == node.getExtraValue(QString::fromLatin1(keys[tag])))
            icon.setIValue(SafeStrToInt(value, 0), tag);
    } else if (t == QLatin1String("rtc")) {
        if (id != QLatin1String("rtc") + node.value)
            return;
        const std::optional<QByteArray> bytes = PhotoDecodeBase64(value);
        if (!bytes)
            return;
        const QString text = QString::fromUtf8(*bytes);
        node.FSValue1 = text;
        bool found = false;
        const QString st = GetExtraValue(text, QStringLiteral("iconState"), &found);
        if (found)
            icon.setIValue(SafeStrToInt(st, 1), 99);
        const QString hc = GetExtraValue(text, QStringLiteral("heatCoolState"), &found);
        if (found)
            icon.setIValue(SafeStrToInt(hc, 1), 98);
    } else if (t == QLatin1String("iconrow")) {
        routeIconRow(icon, node, id, value);
    }
}

} // namespace

std::vector<TPhotoStatusLine> ParsePhotoStatusLines(const QString& S)
{
    std::vector<TPhotoStatusLine> out;
    QStringList tokens;
    for (QStringView line : SplitTextLines(S)) {
        if (!line.startsWith(u'S') && !line.startsWith(u'"'))
            continue;
        SplitDelimited(u' ', line.toString(), tokens);
        if (tokens.size() <= 3 || tokens[0] != QLatin1String("S"))
            continue;
        TPhotoStatusLine l;
        l.id = tokens[1];
        l.type = tokens[2];
        l.value = tokens[3];
        for (qsizetype i = 4; i < tokens.size(); ++i) {
            l.value += u' ';
            l.value += tokens[i];
        }
        out.push_back(std::move(l));
    }
    return out;
}

std::optional<QByteArray> PhotoDecodeBase64(const QString& text)
{
    const QByteArray::FromBase64Result r
        = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return std::nullopt;
    return r.decoded;
}

void RoutePhotoValue(const QList<IzarvoPhotoIconSink*>& icons, const QString& id, const QString& value,
    int tag, const TPhotoRouteContext& ctx)
{
    for (IzarvoPhotoIconSink* icon : icons) {
        TzarvoPageComponent* node = icon ? icon->iconNode() : nullptr;
        if (node)
            routeOne(*icon, *node, id, value, tag, ctx);
    }
}

TPhotoPoll PhotoIconPoll(
    const TzarvoPageComponent& node, const QDateTime& now, bool weatherView, qint64 weatherLastCurrent)
{
    TPhotoPoll p;
    auto read = [&](const QString& id, int tag = 0) {
        if (!id.isEmpty())
            p.reads.push_back({id, tag});
    };
    const QString& t = node.cType;
    const QString& g = node.statusgroup;
    if (t == QLatin1String("sonos")) {
        const QString udn = node.getExtraValue(QStringLiteral("udn"), true);
        if (!udn.isEmpty())
            read(QStringLiteral("sonosext-") + udn);
    } else if (isOneOf(t,
                   {"switch", "dimmer", "tempc", "humid", "press", "inten", "wind", "freevalue", "time",
                       "flextext", "albumcover"})) {
        read(g);
    } else if (t == QLatin1String("pwrelement")) {
        const qint64 sid = SafeStrToInt64(g, 0);
        if (sid == 0)
            read(QLatin1String(kPWROverviewCid));
        else if (secondsSince(node.currentFValue(), now) > 1800) {
            p.fetchPWR = true;
            p.sid = quint64(sid);
        }
    } else if (t == QLatin1String("weatherinfo")) {
        if (weatherView && now.toSecsSinceEpoch() - weatherLastCurrent >= 180)
            read(g);
    } else if (t == QLatin1String("ocppcharger")) {
        const int n = SafeStrToInt(g, -1);
        if (n > 0)
            read(ChargerStatusId(n));
    } else if (t == QLatin1String("tempcontrol") || t == QLatin1String("freecontrol")) {
        read(g);
        const QString ct = node.getExtraValue(QStringLiteral("ct"));
        if (!ct.isEmpty() && ct != QLatin1String("0"))
            read(ct, 1);
    } else if (t == QLatin1String("rgb")) {
        static const char* const keys[] = {"RSt", "GSt", "BSt"};
        for (int i = 0; i < 3; ++i) {
            const QString k = node.getExtraValue(QString::fromLatin1(keys[i]));
            if (!k.isEmpty() && k != QLatin1String("0"))
                read(k, i);
        }
    } else if (t == QLatin1String("rtc")) {
        if (!node.value.isEmpty())
            read(QStringLiteral("rtc") + node.value);
    } else if (t == QLatin1String("iconrow")) {
        const int n = SafeStrToInt(node.getExtraValue(QStringLiteral("nroficons")), 0);
        for (int i = 0; i < n; ++i) {
            const QStringList sp
                = SplitDelimited(u'-', node.getExtraValue(QStringLiteral("icon%1stat").arg(i)));
            if (sp.size() > 3 && !sp[0].isEmpty())
                read(sp[0], i);
        }
    }
    return p;
}

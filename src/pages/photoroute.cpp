/*
 * Matches an incoming id, value and tag against what an icon follows, and turns a match into
 * setter calls on the icon or writes to its node. PhotoRouteInfoFor condenses a node's options
 * into a record, so that routing need not parse them again. RoutePhotoValue walks a whole icon
 * list and TPhotoRouteIndex looks candidates up by id; both end in routeOne, which holds the
 * matching rules. PhotoIconPoll works the other way and lists the ids to request, with tags that
 * must agree with those routeOne tests. The index must be built before it routes.
 */
#include "pages/photoroute.h"

#include "base/text.h"
#include "model/pagecomponent.h"
#include "pages/photokind.h"
#include "pages/photorules.h"

#include <QByteArray>

#include <algorithm>

#include <optional>

namespace {

// Icons of a row past the option text's entries cannot be configured: a damaged count
// ("nroficons=2000000000") must not make every route and poll walk billions of them.
int iconRowCount(const TzarvoPageComponent& node)
{
    const int n = SafeStrToInt(node.getExtraValue(QStringLiteral("nroficons")), 0);
    // A text with k commas has k + 1 entries, so the two texts together hold at most their commas
    // plus 2: with 3 commas in each, the cap is 8. A negative count passes through and makes the
    // callers' loops run zero times.
    const qsizetype entries = node.options().count(u',') + node.rawOptions().count(u',') + 2;
    return int(std::min<qsizetype>(n, entries));
}

// Seconds since a time kept as days in a node's current value.
double secondsSince(double days, const QDateTime& now)
{
    // Half a day gives 43200.
    return (DateTimeToDays(now) - days) * 86400.0;
}

// Runs for a value of any id: its arrival is the occasion to check whether the element's data is
// due, and the id matters only for the overview.
void routePWRElement(IzarvoPhotoIconSink& icon, TzarvoPageComponent& node, const TPhotoRouteInfo& info,
    const QString& id, const QString& value, const TPhotoRouteContext& ctx)
{
    // An icon with an overview view consumes the value here. One without it gets false and goes on
    // as a plain element.
    if ((id == QLatin1String(kPWROverviewCid) || id == QLatin1String(kPWROverviewId))
        && icon.pwrOverviewValue(value))
        return;
    if (info.pwrSid == 0)
        return;
    // Limits requests to one per 1800 seconds, unless firstTime asks for one at once.
    if ((ctx.nowDays - node.currentFValue()) * 86400.0 <= 1800 && !icon.firstTime())
        return;
    // The time is stored before the request goes out, so values arriving while the reply is
    // pending do not ask again. Without a connection the flag and the zero time keep the element
    // due for the next value.
    if (ctx.connected) {
        icon.setFirstTime(false);
        node.setCurrentFValue(ctx.nowDays);
    } else {
        icon.setFirstTime(true);
        node.setCurrentFValue(0);
    }
    if (ctx.getPWRjson)
        ctx.getPWRjson(&node, quint64(info.pwrSid));
}

// The udn may sit anywhere inside the id, so a player cannot be found by an exact id lookup.
// PhotoIconPoll requests such an id by putting a prefix before the udn.
void routeSonos(IzarvoPhotoIconSink& icon, const TPhotoRouteInfo& info, const QString& id,
    const QString& value, const TPhotoRouteContext& ctx)
{
    if (info.udn.isEmpty() || !id.contains(info.udn) || id.contains(QLatin1String("UPNPuuid")))
        return;
    const std::optional<QByteArray> json = PhotoDecodeBase64(value);
    if (!json)
        return;
    const QString text = QString::fromUtf8(*json);
    // The open player gets the decoded JSON, the compact view the Base64 text as it came. Text
    // that fails to decode has already left the function and reaches neither.
    if (ctx.playerJson && !text.isEmpty())
        ctx.playerJson(text);
    icon.sonosCompactValue(value);
}

void routeOne(IzarvoPhotoIconSink& icon, TzarvoPageComponent& node, const QString& id, const QString& value,
    int tag, const TPhotoRouteContext& ctx)
{
    const TPhotoRouteInfo& info = icon.routeInfo();
    // The kind switch still runs after this, so a player node can react both by its udn and by its
    // group.
    if (!info.udn.isEmpty())
        routeSonos(icon, info, id, value, ctx);
    const bool matches = info.group == id;
    switch (info.kind) {
    case TPhotoRouteKind::None:
        break;
    case TPhotoRouteKind::Switch:
        if (matches && tag == 0)
            icon.setOnOff(value == QLatin1String("1"));
        break;
    case TPhotoRouteKind::Dimmer:
        // "40" switches the icon on at level 40, while 0 or unreadable text switches it off. The
        // node keeps the level too.
        if (matches && tag == 0) {
            const int v = SafeStrToInt(value, 0);
            icon.setOnOff(v > 0);
            node.setCurrentFValue(v);
            icon.setDimTo(v);
        }
        break;
    case TPhotoRouteKind::Number:
        if (matches && tag == 0)
            icon.setFValue(ParseFloatDef(value, 0));
        break;
    case TPhotoRouteKind::Time:
        if (matches && tag == 0)
            icon.setIValue(SafeStrToInt(value, 0), 0);
        break;
    case TPhotoRouteKind::Text:
    case TPhotoRouteKind::Weather:
        if (matches && tag == 0)
            icon.setStringValue(value);
        break;
    case TPhotoRouteKind::Charger:
        if (!info.chargerId.isEmpty() && id == info.chargerId)
            node.setCurrentSValue(value);
        break;
    case TPhotoRouteKind::PWR:
        routePWRElement(icon, node, info, id, value, ctx);
        break;
    case TPhotoRouteKind::SetPoint:
        // Tag 0 carries the set-point and tag 1 the actual value, as PhotoIconPoll requests them.
        // The tag keeps them apart even if both use one id.
        if (tag == 0 && matches)
            icon.setFValue(ParseFloatDef(value, 0));
        else if (tag == 1 && id == info.ct)
            node.setCurrentFValue2(ParseFloatDef(value, 0));
        break;
    case TPhotoRouteKind::RGB:
        // The range check must come first because tag indexes rgb, which has three entries.
        if (tag >= 0 && tag <= 2 && id == info.rgb[tag])
            icon.setIValue(SafeStrToInt(value, 0), tag);
        break;
    case TPhotoRouteKind::RTC: {
        if (id != info.rtcId)
            break;
        const std::optional<QByteArray> bytes = PhotoDecodeBase64(value);
        if (!bytes)
            break;
        const QString text = QString::fromUtf8(*bytes);
        // The node keeps the whole text, while the icon gets two numbers from it under tags 99 and
        // 98, which differ from the colour channel tags 0 to 2. A key that is not found leaves the
        // icon's state alone.
        node.setSValue1(text);
        bool found = false;
        const QString st = GetExtraValue(text, QStringLiteral("iconState"), &found);
        if (found)
            icon.setIValue(SafeStrToInt(st, 1), 99);
        const QString hc = GetExtraValue(text, QStringLiteral("heatCoolState"), &found);
        if (found)
            icon.setIValue(SafeStrToInt(hc, 1), 98);
        break;
    }
    case TPhotoRouteKind::IconRow:
        // The loop does not stop at a hit, because several items may follow one id: with items for
        // 0 and 1, a value of 1 turns the first off and the second on.
        for (const TPhotoIconRowItem& item : info.rowItems) {
            if (item.id != id)
                continue;
            // Floats are compared exactly, so an item for 21.5 is on for "21.5" and off for
            // "21.49". Unreadable text counts as 1.
            if (item.isFloat)
                icon.setOnOff2(item.fvalue == ParseFloatDef(value, 1), item.nr);
            else
                icon.setOnOff2(item.ivalue == SafeStrToInt(value, 1), item.nr);
        }
        break;
    }
}

} // namespace

// Fields a kind does not use stay empty or 0, and routing relies on that: an empty udn, for
// example, means the node is no player.
TPhotoRouteInfo PhotoRouteInfoFor(const TPhotoKind& kind, const TzarvoPageComponent& node)
{
    TPhotoRouteInfo r;
    r.kind = kind.route;
    r.group = node.statusGroup();
    if (kind.player)
        r.udn = node.getExtraValue(QStringLiteral("udn"), true);
    switch (r.kind) {
    case TPhotoRouteKind::Charger: {
        // The fallback -1 makes a group that is no number fail the test below, so chargerId stays
        // empty and routeOne ignores the value.
        const int n = SafeStrToInt(node.statusGroup(), -1);
        if (n >= 1)
            r.chargerId = ChargerStatusId(n);
        break;
    }
    case TPhotoRouteKind::PWR:
        r.pwrSid = SafeStrToInt64(node.statusGroup(), 0);
        break;
    case TPhotoRouteKind::SetPoint:
        r.ct = node.getExtraValue(QStringLiteral("ct"));
        break;
    case TPhotoRouteKind::RGB:
        r.rgb[0] = node.getExtraValue(QStringLiteral("RSt"));
        r.rgb[1] = node.getExtraValue(QStringLiteral("GSt"));
        r.rgb[2] = node.getExtraValue(QStringLiteral("BSt"));
        break;
    case TPhotoRouteKind::RTC:
        r.rtcId = QStringLiteral("rtc") + node.nodeValue();
        break;
    case TPhotoRouteKind::IconRow: {
        const int n = iconRowCount(node);
        for (int i = 0; i < n; ++i) {
            const QString stat = node.getExtraValue(QStringLiteral("icon%1stat").arg(i));
            const QString icim = node.getExtraValue(QStringLiteral("icon%1icim").arg(i));
            if (stat.isEmpty() || icim.isEmpty())
                continue;
            // The state text holds id, operator, value and type; the picture text starts with the
            // icon number. So "12-eq-1-i" with "4-7-9" gives an item that turns icon 4 on while id
            // 12 has the value 1. Rows with too few parts, another operator or another type are
            // dropped.
            const QStringList sp = SplitDelimited(u'-', stat);
            const QStringList ip = SplitDelimited(u'-', icim);
            if (sp.size() < 4 || ip.size() < 3 || sp[1] != QLatin1String("eq"))
                continue;
            TPhotoIconRowItem item;
            item.id = sp[0];
            item.nr = SafeStrToInt(ip[0], 0);
            if (sp[3] == QLatin1String("i")) {
                item.ivalue = SafeStrToInt(sp[2], 0);
            } else if (sp[3] == QLatin1String("f")) {
                item.isFloat = true;
                item.fvalue = ParseFloatDef(sp[2], 0);
            } else {
                continue;
            }
            r.rowItems.push_back(std::move(item));
        }
        break;
    }
    default:
        break;
    }
    return r;
}

// Callbacks stay unset and connected stays false until the caller fills them in. Routing tests a
// callback before calling it.
TPhotoRouteContext PhotoRouteContextAt(const QDateTime& now)
{
    TPhotoRouteContext ctx;
    ctx.now = now;
    ctx.nowDays = DateTimeToDays(now);
    return ctx;
}

// Empty text decodes successfully to an empty array, so callers must tell that apart from nullopt.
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

void TPhotoRouteIndex::clear()
{
    icons_.clear();
    byId_.clear();
    always_.clear();
}

// Stores list positions and reads routeInfo once, so a change to the list or to an icon's route
// needs a new build. Positions are added in rising order, which the duplicate check and route
// depend on.
void TPhotoRouteIndex::build(const QList<IzarvoPhotoIconSink*>& icons)
{
    clear();
    icons_ = icons;
    for (int i = 0; i < int(icons.size()); ++i) {
        IzarvoPhotoIconSink* icon = icons[i];
        if (!icon || !icon->iconNode())
            continue;
        const TPhotoRouteInfo& r = icon->routeInfo();
        // Neither sort can be filed under an exact id. The continue keeps them out of byId_, so no
        // position ends up in both lists.
        if (r.kind == TPhotoRouteKind::PWR || !r.udn.isEmpty()) {
            always_.push_back(i);
            continue;
        }
        QList<QString> ids;
        switch (r.kind) {
        case TPhotoRouteKind::None:
            break;
        case TPhotoRouteKind::Charger:
            ids << r.chargerId;
            break;
        case TPhotoRouteKind::SetPoint:
            ids << r.group << r.ct;
            break;
        case TPhotoRouteKind::RGB:
            ids << r.rgb[0] << r.rgb[1] << r.rgb[2];
            break;
        case TPhotoRouteKind::RTC:
            ids << r.rtcId;
            break;
        case TPhotoRouteKind::IconRow:
            for (const TPhotoIconRowItem& item : r.rowItems)
                ids << item.id;
            break;
        default:
            ids << r.group;
            break;
        }
        for (const QString& id : std::as_const(ids)) {
            std::vector<int>& at = byId_[id];
            // An icon that names one id twice, such as one group for red and green, must be
            // visited once. As positions only rise, comparing with the last is enough.
            if (at.empty() || at.back() != i)
                at.push_back(i);
        }
    }
}

void TPhotoRouteIndex::route(const QString& id, const QString& value, int tag, const TPhotoRouteContext& ctx)
{
    const auto it = byId_.constFind(id);
    const std::vector<int>* hits = it == byId_.constEnd() ? nullptr : &*it;
    if (!hits && always_.empty())
        return;
    // List order across the icons of this id and those that take every id.
    std::vector<int> order;
    order.reserve((hits ? hits->size() : 0) + always_.size());
    if (hits)
        order = *hits;
    order.insert(order.end(), always_.begin(), always_.end());
    // Both lists are sorted and share no position: hits 1, 4 joined with 2 become 1, 2, 4. Without
    // hits, always_ is already in order.
    if (hits && !always_.empty())
        std::sort(order.begin(), order.end());
    for (int i : order) {
        IzarvoPhotoIconSink* icon = icons_[i];
        // The node is asked for again because an icon may have lost it since build.
        if (TzarvoPageComponent* node = icon->iconNode())
            routeOne(*icon, *node, id, value, tag, ctx);
    }
}

TPhotoPoll PhotoIconPoll(const TPhotoRouteInfo& info, const TzarvoPageComponent& node, const QDateTime& now,
    bool weatherView, qint64 weatherLastCurrent)
{
    TPhotoPoll p;
    // Drops empty ids, so the cases below can pass on an unset group unchecked.
    auto read = [&](const QString& id, int tag = 0) {
        if (!id.isEmpty())
            p.reads.push_back({id, tag});
    };
    const QString g = node.statusGroup();
    // A player asks for its own data alone, whatever its kind.
    if (!info.udn.isEmpty()) {
        read(QStringLiteral("sonosext-") + info.udn);
        return p;
    }
    switch (info.kind) {
    case TPhotoRouteKind::None:
        break;
    case TPhotoRouteKind::Switch:
    case TPhotoRouteKind::Dimmer:
    case TPhotoRouteKind::Number:
    case TPhotoRouteKind::Time:
    case TPhotoRouteKind::Text:
        read(g);
        break;
    case TPhotoRouteKind::PWR: {
        const qint64 sid = SafeStrToInt64(g, 0);
        // A group that gives no number selects the overview data. Otherwise the element is due
        // after the same 1800 seconds that routePWRElement uses.
        if (sid == 0)
            read(QLatin1String(kPWROverviewCid));
        else if (secondsSince(node.currentFValue(), now) > 1800) {
            p.fetchPWR = true;
            p.sid = quint64(sid);
        }
        break;
    }
    case TPhotoRouteKind::Weather:
        // A view without a record passes 0 and is due at once.
        if (weatherView && now.toSecsSinceEpoch() - weatherLastCurrent >= 180)
            read(g);
        break;
    case TPhotoRouteKind::Charger: {
        const int n = SafeStrToInt(g, -1);
        if (n > 0)
            read(ChargerStatusId(n));
        break;
    }
    case TPhotoRouteKind::SetPoint: {
        read(g);
        const QString ct = node.getExtraValue(QStringLiteral("ct"));
        // "0" counts as no group, like an empty text. Tag 1 leads the reply to the actual value in
        // routeOne.
        if (!ct.isEmpty() && ct != QLatin1String("0"))
            read(ct, 1);
        break;
    }
    case TPhotoRouteKind::RGB: {
        static const char* const keys[] = {"RSt", "GSt", "BSt"};
        for (int i = 0; i < 3; ++i) {
            const QString k = node.getExtraValue(QString::fromLatin1(keys[i]));
            // The channel number travels as the tag that routeOne uses to index rgb.
            if (!k.isEmpty() && k != QLatin1String("0"))
                read(k, i);
        }
        break;
    }
    case TPhotoRouteKind::RTC:
        if (!node.nodeValue().isEmpty())
            read(QStringLiteral("rtc") + node.nodeValue());
        break;
    case TPhotoRouteKind::IconRow: {
        const int n = iconRowCount(node);
        for (int i = 0; i < n; ++i) {
            // Two rows on one id give two reads. The tag is the row number, which routeOne ignores
            // for icon rows.
            const QStringList sp
                = SplitDelimited(u'-', node.getExtraValue(QStringLiteral("icon%1stat").arg(i)));
            if (sp.size() > 3 && !sp[0].isEmpty())
                read(sp[0], i);
        }
        break;
    }
    }
    return p;
}

/*
 * Reads player statuses into the state the views draw, and builds the command texts they send
 * back. Compact and list views hand in base64 text, which is decoded, parsed and applied; the
 * full-screen path takes JSON text and also fills its model with lines, picture address, position,
 * favourites and rooms. Both apply a status step by step and stop at the first required field that
 * is missing, keeping what was taken before it; the result tells the view which parts came
 * through. For a short time after a command the echo guard keeps an older status from overwriting
 * what the view shows. The clock is passed in, never read here.
 */
#include "media/playerstatus.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace {

// Separates the player id from the command in a group text, so neither may contain it.
const QChar kSection(0x00A7);

// A field the status must carry: a member of a top-level object with the right JSON type.
// Anything else (missing, another type, the parent missing or no object) is nothing.
std::optional<QJsonValue> field(const QJsonObject& root, QLatin1String object, QLatin1String key)
{
    const QJsonValue parent = root.value(object);
    if (!parent.isObject())
        return std::nullopt;
    const QJsonValue v = parent.toObject().value(key);
    // A JSON null still passes here; the typed readers below refuse it.
    if (v.isUndefined())
        return std::nullopt;
    return v;
}

// An empty string counts as present; callers that need content test for that themselves.
std::optional<QString> text(const QJsonObject& root, QLatin1String object, QLatin1String key)
{
    const auto v = field(root, object, key);
    if (!v || !v->isString())
        return std::nullopt;
    return v->toString();
}

// No conversion: a 1 or the string "true" gives nothing.
std::optional<bool> boolean(const QJsonObject& root, QLatin1String object, QLatin1String key)
{
    const auto v = field(root, object, key);
    if (!v || !v->isBool())
        return std::nullopt;
    return v->toBool();
}

// A JSON number as a whole number in lo..hi (rounded, then kept inside).
std::optional<qint64> wholeNumber(const QJsonValue& v, qint64 lo, qint64 hi)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d))
        return std::nullopt;
    // The inner clamp comes before the cast because converting a double outside the range of
    // qint64 is undefined. The outer one holds the limits exactly, even where a double cannot. For
    // a volume, 100.6 rounds to 101 and becomes 100.
    return std::clamp<qint64>(qint64(std::clamp(std::round(d), double(lo), double(hi))), lo, hi);
}

std::optional<qint64> number(
    const QJsonObject& root, QLatin1String object, QLatin1String key, qint64 lo, qint64 hi)
{
    const auto v = field(root, object, key);
    return v ? wholeNumber(*v, lo, hi) : std::nullopt;
}

// Play positions beyond a year are no track.
constexpr qint64 kMaxTrackMs = 366LL * 24 * 3600 * 1000;

// Empty text, broken JSON and a top-level array all give nothing.
std::optional<QJsonObject> parseObject(const QString& json)
{
    QJsonParseError e {};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &e);
    if (e.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Step 6 of every view: flags, online, mute and volume. False when a field is missing.
bool takeBase(TPlayerState& s, const QJsonObject& root)
{
    const auto flags = text(root, QLatin1String("base"), QLatin1String("status"));
    if (!flags)
        return false;
    // A readable status without this field counts as online. It is set before the later checks, so
    // a missing mute or volume still leaves the player online with the new flags.
    s.online = boolean(root, QLatin1String("base"), QLatin1String("online")).value_or(true);
    // The result is not looked at: a flags text that is too short leaves the old flags, and mute
    // and volume are still read.
    ApplyPlayerFlags(s, *flags);
    const auto muted = boolean(root, QLatin1String("base"), QLatin1String("muted"));
    if (!muted)
        return false;
    s.muted = *muted;
    const auto volume = number(root, QLatin1String("base"), QLatin1String("volume"), 0, 100);
    if (!volume)
        return false;
    s.volume = int(*volume);
    return true;
}

std::optional<QString> entryText(const QJsonObject& o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

std::optional<bool> entryBool(const QJsonObject& o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    return v.isBool() ? std::optional<bool>(v.toBool()) : std::nullopt;
}

// All or nothing: one bad entry refuses the whole list, and the caller then keeps the list it had.
std::optional<std::vector<TPlayerFavourite>> readFavourites(const QJsonArray& a)
{
    std::vector<TPlayerFavourite> out;
    out.reserve(size_t(a.size()));
    for (const QJsonValue& e : a) {
        if (!e.isObject())
            return std::nullopt;
        const QJsonObject o = e.toObject();
        const auto icon = entryText(o, QLatin1String("icon"));
        const auto name = entryText(o, QLatin1String("name"));
        const auto iid = entryText(o, QLatin1String("iid"));
        const auto com = entryText(o, QLatin1String("com"));
        if (!icon || !name || !iid || !com)
            return std::nullopt;
        // An unknown icon word is no error; the entry is kept with kind 0.
        const int kind = *icon == QLatin1String("fav") ? 1 : *icon == QLatin1String("pl") ? 2 : 0;
        out.push_back({kind, *name, *iid, *com});
    }
    return out;
}

// All or nothing like the favourites. The order of the status is kept except for the player's own
// room.
std::optional<std::vector<TPlayerRoom>> readRooms(const QJsonArray& a, const QString& udn)
{
    std::vector<TPlayerRoom> out;
    out.reserve(size_t(a.size()));
    for (const QJsonValue& e : a) {
        if (!e.isObject())
            return std::nullopt;
        const QJsonObject o = e.toObject();
        const auto name = entryText(o, QLatin1String("device_name"));
        const auto id = entryText(o, QLatin1String("device_id"));
        const auto inc = entryBool(o, QLatin1String("inc"));
        const auto mute = entryBool(o, QLatin1String("device_mute"));
        const auto vol = wholeNumber(o.value(QLatin1String("device_volume")), 0, 100);
        if (!name || !id || !inc || !mute || !vol)
            return std::nullopt;
        TPlayerRoom r {*name, *id, *inc, *mute, int(*vol), false};
        // The player's own room leads the list.
        if (!udn.isEmpty() && r.deviceId == udn) {
            // The front insert and the flag belong together. With an empty udn no room is marked,
            // so a room with an empty id cannot match by accident.
            r.first = true;
            out.insert(out.begin(), std::move(r));
        } else {
            out.push_back(std::move(r));
        }
    }
    return out;
}

bool holdsUnsafe(const QString& s)
{
    return !PlayerRequestTextSafe(s);
}

} // namespace

bool PlayerRequestTextSafe(const QString& s)
{
    return !s.contains(u'\r') && !s.contains(u'\n') && !s.contains(kSection);
}

QString PlayerExtStatusId(const QString& udn)
{
    return QStringLiteral("sonosext-") + udn;
}

QString PlayerBasStatusId(const QString& udn)
{
    return QStringLiteral("sonosbas-") + udn;
}

// Looks for the udn anywhere in the id, so the extended and the basic id both match. The empty udn
// is ruled out first because every string contains it.
bool PlayerStatusIdMatches(const QString& id, const QString& udn)
{
    return !udn.isEmpty() && id.contains(udn);
}

// A plain text search, done without parsing: the key must be written with the colon directly after
// the closing quote.
bool IsExtendedPlayerStatus(const QString& decoded)
{
    return decoded.contains(QLatin1String("\"ext\":"));
}

std::optional<QString> DecodePlayerStatus(const QString& base64)
{
    // The length is checked before decoding, so an oversized value costs no work.
    if (base64.isEmpty() || base64.size() > kPlayerStatusMaxChars)
        return std::nullopt;
    // One character outside the base64 alphabet refuses the whole value instead of being skipped.
    const QByteArray::FromBase64Result r
        = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return std::nullopt;
    return QString::fromUtf8(*r);
}

// Id "A1" and command "PLAY" give "execcommandSONOSA1§PLAY". A part with a line break or the
// separator is refused, not escaped, since it would change how the text splits.
std::optional<QString> PlayerCommandGroup(const QString& playerId, const QString& command)
{
    if (holdsUnsafe(playerId) || holdsUnsafe(command))
        return std::nullopt;
    return QStringLiteral("execcommandSONOS") + playerId + kSection + command;
}

QString PlayerCommandWord(TPlayerCommand c)
{
    switch (c) {
    case TPlayerCommand::Play:
        return QStringLiteral("PLAY");
    case TPlayerCommand::Pause:
        return QStringLiteral("PAUSE");
    case TPlayerCommand::Previous:
        return QStringLiteral("PREVIOUS");
    case TPlayerCommand::Next:
        return QStringLiteral("NEXT");
    case TPlayerCommand::Mute:
        return QStringLiteral("MUTE");
    case TPlayerCommand::Unmute:
        return QStringLiteral("UNMUTE");
    case TPlayerCommand::Volume:
        return QStringLiteral("SVOLUME");
    case TPlayerCommand::Shuffle:
        return QStringLiteral("SHUFFLE");
    case TPlayerCommand::Repeat:
        return QStringLiteral("REPEAT");
    case TPlayerCommand::Seek:
        return QStringLiteral("SEEK");
    }
    return {};
}

namespace {

// The builders below all end here, so a refused id or command reaches the caller as nothing to
// send.
std::optional<TPlayerSend> sendTo(const QString& id, const QString& command, const QString& value)
{
    const std::optional<QString> g = PlayerCommandGroup(id, command);
    if (!g)
        return std::nullopt;
    return TPlayerSend {*g, value};
}

} // namespace

std::optional<TPlayerSend> PlayerSend(const QString& udn, TPlayerCommand c, const QString& value)
{
    return sendTo(udn, PlayerCommandWord(c), value);
}

// Addressed to the player itself; com "F" with iid "7" becomes the command "F7X".
std::optional<TPlayerSend> PlayerFavouriteSend(const QString& udn, const QString& com, const QString& iid)
{
    // Each part is checked on its own: a "§" split across them is still refused.
    if (holdsUnsafe(com) || holdsUnsafe(iid))
        return std::nullopt;
    return sendTo(udn, com + iid + QLatin1Char('X'), QStringLiteral("x"));
}

// Addressed to the room's own device id, unlike the group change below, which goes to the player
// and carries the room's id inside the command.
std::optional<TPlayerSend> PlayerRoomMuteSend(const QString& deviceId, bool mute)
{
    return sendTo(
        deviceId, mute ? QStringLiteral("DEVICEMUTE") : QStringLiteral("DEVICEUNMUTE"), QStringLiteral("x"));
}

std::optional<TPlayerSend> PlayerRoomVolumeSend(const QString& deviceId, int volume)
{
    return sendTo(deviceId, QStringLiteral("DEVICESVOLUME"), QString::number(std::clamp(volume, 0, 100)));
}

std::optional<TPlayerSend> PlayerRoomGroupSend(const QString& udn, const QString& deviceId, bool add)
{
    if (holdsUnsafe(deviceId))
        return std::nullopt;
    return sendTo(udn,
        (add ? QStringLiteral("ADDDEVICETOMYGROUP") : QStringLiteral("REMOVEDEVICEFROMMYGROUP")) + deviceId,
        QStringLiteral("x"));
}

QString PlayerShuffleValue(bool on)
{
    return on ? QStringLiteral("Shuffle") : QStringLiteral("No shuffle");
}

// Steps 0, 1, 2 and back to 0; a value outside that range, such as -1 or 5, also restarts at 0.
int NextPlayerRepeat(int repeati)
{
    return repeati >= 0 && repeati < 2 ? repeati + 1 : 0;
}

// The numbers are those ApplyPlayerFlags stores: 1 for all, 2 for one, otherwise off.
QString PlayerRepeatValue(int repeati)
{
    switch (repeati) {
    case 1:
        return QStringLiteral("Repeat all");
    case 2:
        return QStringLiteral("Repeat one");
    default:
        return QStringLiteral("No repeat");
    }
}

// Each position is one flag and case matters. A text starting "Xx-X1-x" means playing, previous
// allowed, next not, shuffle on, repeat one, seek allowed; position 5 is not read.
bool ApplyPlayerFlags(TPlayerState& s, const QString& flags)
{
    // The indexes below reach 6, so the required length must stay at 7 or more. A shorter text
    // changes nothing.
    if (flags.size() < kPlayerFlagsLength)
        return false;
    s.s7 = flags;
    s.playing = flags[0] == u'X';
    s.can_prev = flags[1] == u'x';
    s.can_next = flags[2] == u'x';
    const QChar sh = flags[3];
    // Upper case is on, lower case is available but off. With any other character the button is
    // unavailable and the last shuffle value stays; repeat works the same way.
    s.can_shuffle = sh == u'X' || sh == u'x';
    if (s.can_shuffle)
        s.shuffle = sh == u'X';
    const QChar rp = flags[4];
    s.can_repeat = rp == u'X' || rp == u'1' || rp == u'x';
    if (rp == u'X')
        s.repeati = 1;
    else if (rp == u'1')
        s.repeati = 2;
    else if (rp == u'x')
        s.repeati = 0;
    s.can_seek = flags[6] == u'x';
    return true;
}

bool PlayerEchoGuardHolds(const TPlayerState& s, qint64 nowMs)
{
    // The absolute difference lets the guard end when the clock is set back far, instead of
    // holding until it catches up. Without a command sent there is no guard.
    return s.lastManualSend && std::abs(nowMs - *s.lastManualSend) <= kPlayerEchoGuardMs;
}

TPlayerApplied ApplyPlayerStatus(TPlayerState& s, TPlayerViewKind kind, const QString& base64, qint64 nowMs)
{
    TPlayerApplied r;
    if (base64.isEmpty())
        return r;
    // Kept from before any change, because the guard below has to put it back.
    const bool onlineBefore = s.online;
    const std::optional<QString> decoded = DecodePlayerStatus(base64);
    // The compact player counts any value it could not read as a player out of reach.
    if (kind == TPlayerViewKind::Compact)
        s.online = false;
    if (!decoded)
        return r;
    r.decoded = decoded;
    const std::optional<QJsonObject> root = parseObject(*decoded);
    if (!root)
        return r;
    // Offline until takeBase proves otherwise, so each early return below, apart from the guard's,
    // leaves the player offline.
    s.online = false;
    if (IsExtendedPlayerStatus(*decoded))
        s.extStatus = *decoded;
    else
        s.basStatus = *decoded;
    if (kind == TPlayerViewKind::ListCell) {
        QString title;
        // The first text that is not empty wins, and later keys are then not required. A key
        // missing before that ends the whole status, without a title.
        for (const char* key : {"tx1", "tx2", "tx3"}) {
            const auto t = text(*root, QLatin1String("meta"), QLatin1String(key));
            if (!t)
                return r;
            title = PlayerMetaText(*t);
            if (!title.isEmpty())
                break;
        }
        r.title = title;
    }
    if (PlayerEchoGuardHolds(s, nowMs)) {
        // The old state coming back after a command: the view keeps showing what it shows.
        s.online = onlineBefore;
        return r;
    }
    r.stateTaken = takeBase(s, *root);
    return r;
}

QString PlayerMetaText(const QString& t)
{
    QString out = t;
    out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    return out;
}

// With tx1 "A", tx2 "B" and tx3 "C" the lines are A and C; without tx1 they are C and B; with tx2
// alone, B and an empty line.
TPlayerLines PlayerFullScreenLines(const QString& tx1, const QString& tx2, const QString& tx3)
{
    if (!tx1.isEmpty())
        return {tx1, tx3.isEmpty() ? tx2 : tx3};
    if (!tx3.isEmpty())
        return {tx3, tx2};
    return {tx2, QString()};
}

TPlayerFullApplied ApplyPlayerFullStatus(
    TPlayerState& s, TPlayerFullModel& m, const QString& json, qint64 nowMs)
{
    TPlayerFullApplied r;
    const bool onlineBefore = s.online;
    // What was playing before this status, for the position below.
    const bool wasPlaying = s.playing;
    // The counted position and the old lines must be copied before they are overwritten; they
    // decide at the end whether the shown time may stay.
    const qint64 counted = m.seekCurPos;
    const qint64 countedMax = m.seekMaxPos;
    const QString wasLine1 = m.line1, wasLine2 = m.line2;
    s.online = false;
    if (json.isEmpty())
        return r;
    const std::optional<QJsonObject> root = parseObject(json);
    if (!root)
        return r;
    const auto tx1 = text(*root, QLatin1String("meta"), QLatin1String("tx1"));
    const auto tx3 = tx1 ? text(*root, QLatin1String("meta"), QLatin1String("tx3")) : std::nullopt;
    // Each lookup runs only if the one before succeeded, so the single test of tx2 covers all
    // three.
    const auto tx2 = tx3 ? text(*root, QLatin1String("meta"), QLatin1String("tx2")) : std::nullopt;
    if (!tx2)
        return r;
    const TPlayerLines lines
        = PlayerFullScreenLines(PlayerMetaText(*tx1), PlayerMetaText(*tx2), PlayerMetaText(*tx3));
    m.line1 = lines.line1;
    m.line2 = lines.line2;
    r.linesTaken = true;
    const auto img = text(*root, QLatin1String("meta"), QLatin1String("img"));
    if (!img)
        return r;
    // An address that could add a line to the request is not fetched (nor remembered).
    if (!img->isEmpty() && *img != m.imgurl && PlayerRequestTextSafe(*img)) {
        // Remembered so that the next status with the same address does not ask for the picture
        // again. An empty address leaves the old one in place.
        m.imgurl = *img;
        if (img->size() > 7)
            r.askImage = *img;
    }
    // Lines and picture are already taken here, so they change even while the guard holds;
    // position, flags, mute and volume wait.
    if (PlayerEchoGuardHolds(s, nowMs)) {
        s.online = onlineBefore;
        return r;
    }
    const auto pos = number(*root, QLatin1String("meta"), QLatin1String("curpos"), 0, kMaxTrackMs);
    if (!pos)
        return r;
    m.seekCurPos = *pos;
    const auto duration = number(*root, QLatin1String("meta"), QLatin1String("duration"), 0, kMaxTrackMs);
    if (!duration)
        return r;
    m.seekMaxPos = *duration;
    // A position past the end is cut to the duration, which keeps the remaining time from going
    // negative.
    m.seekCurPos = std::min(m.seekCurPos, m.seekMaxPos);
    if (!takeBase(s, *root))
        return r;
    // No track id is compared: equal duration and equal lines count as the same track.
    const bool sameTrack = m.seekMaxPos == countedMax && m.line1 == wasLine1 && m.line2 == wasLine2;
    // Has to follow takeBase, which sets the new s.playing; the position is held only if the
    // player was playing before and still is.
    m.seekCurPos = PlayerPositionShown(counted, m.seekCurPos, wasPlaying && s.playing && sameTrack);
    r.stateTaken = true;
    const auto group = text(*root, QLatin1String("meta"), QLatin1String("group_name"));
    if (!group)
        return r;
    m.groupName = *group;
    r.groupTaken = true;
    const QJsonValue ext = root->value(QLatin1String("ext"));
    if (!ext.isObject())
        return r;
    const QJsonValue pl = ext.toObject().value(QLatin1String("plinfo"));
    if (pl.isArray()) {
        // An unreadable favourites list ends the status before the rooms are read; a missing one
        // does not.
        if (auto favs = readFavourites(pl.toArray())) {
            m.favourites = std::move(*favs);
            r.favouritesTaken = true;
        } else {
            return r;
        }
    }
    const QJsonValue gr = ext.toObject().value(QLatin1String("grinfo"));
    if (gr.isArray()) {
        if (auto rooms = readRooms(gr.toArray(), s.UDN)) {
            m.rooms = std::move(*rooms);
            r.roomsTaken = true;
        }
    }
    return r;
}

// A report up to 3000 ms behind the running count is treated as late, so the time does not jump
// back. Counted 62000 with 60500 reported shows 62000; with 50000 reported it shows 50000. Reports
// ahead are taken as they are.
qint64 PlayerPositionShown(qint64 counted, qint64 reported, bool playingOn)
{
    constexpr qint64 kLag = 3000;
    if (playingOn && reported < counted && counted - reported <= kLag)
        return counted;
    return reported;
}

// Part seconds are dropped and negative times show as zero: 65000 gives "1:05", 3725000 gives
// "1:02:05".
QString PlayerTimeText(qint64 ms)
{
    ms = std::max<qint64>(ms, 0);
    const qint64 h = ms / 3600000;
    const qint64 m = (ms / 60000) % 60;
    const qint64 s = (ms / 1000) % 60;
    if (h == 0)
        return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

QString PlayerRemainingText(qint64 ms)
{
    return QStringLiteral("- ") + PlayerTimeText(ms);
}

double PlayerSeekFraction(qint64 pos, qint64 duration)
{
    // Without a known duration the bar stays empty, and the division by zero is avoided.
    if (duration <= 0)
        return 0;
    return std::clamp(double(pos) / double(duration), 0.0, 1.0);
}

std::optional<qint64> PlayerSeekTarget(qint64 duration, bool canSeek, double x, double trackWidth)
{
    // Written as a negated comparison so that a width that is not a number is refused too. A
    // duration of 99 ms or less offers nothing to seek in.
    if (!canSeek || duration <= 99 || !(trackWidth > 0) || !std::isfinite(x))
        return std::nullopt;
    // A finger beyond either end seeks to that end. At x = 80 on a 320 track, 240000 ms gives
    // 60000.
    const double f = std::clamp(x, 0.0, trackWidth) / trackWidth;
    return qint64(std::llround(double(duration) * f));
}

int PlayerSliderVolume(double v)
{
    // Rounding an infinite or undefined value has no defined result, so it becomes 0 first.
    // Otherwise 37.5 gives 38 and 120 gives 100.
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp<long long>(std::llround(v), 0, 100));
}

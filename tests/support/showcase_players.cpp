/*
 * Keeps three in-memory music players, serves their state as device values and changes it when
 * commands are written to the device. A write is parsed by command(), which alters one entry of
 * the player map; values() then rebuilds the statuses and the changed ones go back to the device.
 * Each status is JSON in Base64, in a full and a short form. Album art takes a separate path: the
 * address in a status is sent back to the image proxy, which draws a picture from a hash of that
 * address. The player map is shared between threads, so the write handler holds its lock while it
 * uses the map.
 */
#include "support/showcase_players.h"

#include "support/showcase.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace {

const QString kPrefix = QStringLiteral("execcommandSONOS");
// Ends the player id and begins the command name within a write's group.
const QChar kSection(0x00A7);

struct TTrack {
    const char* title;
    const char* artist;
    const char* album;
    // Milliseconds, the same unit as TPlayer::pos; 4000000 is 1 h 6 min 40 s.
    qint64 ms;
};
// The order is the playing order: NEXT and PREVIOUS step through these indexes, and the status
// flags tell from the index whether a neighbour exists.
const TTrack kTracks[] = {
    {"Harbour Lights at Dawn (Extended Version)", "The Lantern Quartet", "Night Ferries", 384000},
    {"Small Hours", "Mira Okafor", "Paper Moons", 215000},
    {"Copper & Rain", "Northfield Brass", "Weathervanes", 4000000},
};

// One row of the "plinfo" list in the full status; the fields are sent unchanged under these same
// names.
struct TFavourite {
    const char* icon;
    const char* name;
    const char* iid;
    const char* com;
};
const TFavourite kFavourites[] = {
    {"fav", "Morning radio", "FV:2/11", "FAV"},
    {"fav", "Jazz classics", "FV:2/12", "FAV"},
    {"pl", "Dinner party", "SQ:4", "PL"},
    {"pl", "Workout mix", "SQ:7", "PL"},
    {"fav", "Rainy day piano", "FV:2/15", "FAV"},
};

struct TPlayer {
    QString udn;
    QString room;
    bool online = true;
    bool playing = false;
    bool muted = false;
    int volume = 30;
    bool shuffle = false;
    int repeat = 0; // 0 off, 1 all, 2 one
    int track = 0;
    // Milliseconds into the track. It does not advance while playing; only commands change it.
    qint64 pos = 0;
    bool inLivingRoomGroup = false;
};

// The players and what their commands did; reached from the device's thread and the caller's.
struct TPlayers {
    // The methods do not take this lock themselves. Whoever shares the object must hold it around
    // command() and values() together, so that the values belong to that command.
    std::mutex lock;
    std::map<QString, TPlayer> byUdn;

    TPlayers()
    {
        TPlayer living {QStringLiteral("RINCON_SC1"), QStringLiteral("Living room")};
        living.playing = true;
        living.volume = 35;
        living.pos = 131000;
        living.inLivingRoomGroup = true;
        TPlayer kitchen {QStringLiteral("RINCON_SC2"), QStringLiteral("Kitchen")};
        kitchen.muted = true;
        kitchen.volume = 12;
        kitchen.track = 2;
        // 3725000 ms is 1:02:05, inside the 4000000 ms of track 2.
        kitchen.pos = 3725000;
        kitchen.shuffle = true;
        kitchen.repeat = 2;
        TPlayer garage {QStringLiteral("RINCON_SC3"), QStringLiteral("Garage")};
        garage.online = false;
        // The map gets copies, so the players must be fully set up before this loop.
        for (TPlayer* p : {&living, &kitchen, &garage})
            byUdn.emplace(p->udn, *p);
    }

    // The name shown for a player's group: its room alone, or the room and the number of other
    // members. With the kitchen added, the living room reads "Living room + 1".
    QString groupName(const TPlayer& p) const
    {
        if (!p.inLivingRoomGroup)
            return p.room;
        // Starts at -1 because the loop also counts p itself.
        int others = -1;
        for (const auto& [udn, q] : byUdn)
            others += q.inLivingRoomGroup ? 1 : 0;
        return others > 0 ? QStringLiteral("%1 + %2").arg(p.room).arg(others) : p.room;
    }

    // The address of a player's album art, one per track.
    static QString coverAddress(const TPlayer& p)
    {
        // The track number ends the address, so a track change gives a new address and with it a
        // new picture. The player id keeps two players on the same track apart.
        return QStringLiteral("http://127.0.0.1:1400/getaa?s=1&u=") + p.udn + QString::number(p.track);
    }

    // Builds one player's status; ext adds the favourites and the room list. The result is plain
    // JSON, which values() encodes.
    QJsonObject status(const TPlayer& p, bool ext) const
    {
        const TTrack& t = kTracks[p.track % std::size(kTracks)];
        // Seven characters by position: playing, previous track available, next available,
        // shuffle, repeat, then two fixed ones. The living room starts as "X-xxx-x" and the
        // kitchen, paused on the last track with shuffle and repeat one, as "-x-X1-x".
        const QString flags = QString(QChar(p.playing ? 'X' : '-')) + QChar(p.track > 0 ? 'x' : '-')
            + QChar(p.track + 1 < int(std::size(kTracks)) ? 'x' : '-') + QChar(p.shuffle ? 'X' : 'x')
            + QChar(p.repeat == 1   ? 'X'
                    : p.repeat == 2 ? '1'
                                    : 'x')
            + QChar('-') + QChar('x');
        QJsonObject meta {{"tx1", QString::fromUtf8(t.title)}, {"tx2", QString::fromUtf8(t.artist)},
            {"tx3", QString::fromUtf8(t.album)}, {"img", coverAddress(p)}, {"curpos", p.pos},
            {"duration", t.ms}, {"group_name", groupName(p)}};
        QJsonObject base {{"status", flags}, {"muted", p.muted}, {"volume", p.volume}};
        // The key is present only for an offline player; a reader has to take its absence as
        // online.
        if (!p.online)
            base.insert("online", false);
        QJsonObject o {{"meta", meta}, {"base", base}};
        if (!ext)
            return o;
        QJsonArray pl;
        for (const TFavourite& f : kFavourites)
            pl.append(QJsonObject {{"icon", f.icon}, {"name", f.name}, {"iid", f.iid}, {"com", f.com}});
        QJsonArray gr;
        // The list holds all players, p included. "inc" is true only when both p and the listed
        // player are in the group, so a player outside it sees false even on its own row.
        for (const auto& [udn, q] : byUdn) {
            gr.append(QJsonObject {{"device_name", q.room}, {"device_id", udn},
                {"inc", q.inLivingRoomGroup && p.inLivingRoomGroup}, {"device_mute", q.muted},
                {"device_volume", q.volume}});
        }
        o.insert("ext", QJsonObject {{"plinfo", pl}, {"grinfo", gr}});
        return o;
    }

    // Base64 output is plain ASCII, so the Latin-1 conversion loses nothing, while the JSON inside
    // stays UTF-8.
    static QString encoded(const QJsonObject& o)
    {
        return QString::fromLatin1(QJsonDocument(o).toJson(QJsonDocument::Compact).toBase64());
    }

    // Two entries per player and one for the album art, seven in all. The whole set is rebuilt on
    // each call, and the write handler compares it with what the device holds.
    QHash<QString, QString> values() const
    {
        QHash<QString, QString> out;
        for (const auto& [udn, p] : byUdn) {
            out.insert(QStringLiteral("sonosext-") + udn, encoded(status(p, true)));
            out.insert(QStringLiteral("sonosbas-") + udn, encoded(status(p, false)));
        }
        // The album-art group follows the living room's track, as the player's own status does.
        if (const auto it = byUdn.find(QStringLiteral("RINCON_SC1")); it != byUdn.end())
            out.insert(QStringLiteral("4/0/1"), coverAddress(it->second));
        return out;
    }

    // Carries out one command; false when the group names no player of ours.
    bool command(const QString& group, const QString& value)
    {
        const qsizetype at = group.indexOf(kSection);
        if (!group.startsWith(kPrefix) || at < 0)
            return false;
        // For "execcommandSONOSRINCON_SC1§NEXT" the prefix is 16 long and the section sign is at
        // 26, which leaves the ten characters "RINCON_SC1" as the id and "NEXT" as the command.
        const QString id = group.mid(kPrefix.size(), at - kPrefix.size());
        const QString c = group.mid(at + 1);
        auto it = byUdn.find(id);
        if (it == byUdn.end())
            return true; // a player we do not know: taken and ignored, as a controller would
        // A reference into the map, so the changes below are kept.
        TPlayer& p = it->second;
        const int last = int(std::size(kTracks)) - 1;
        if (c == QLatin1String("PLAY") || c == QLatin1String("PAUSE")) {
            p.playing = c == QLatin1String("PLAY");
        } else if (c == QLatin1String("NEXT") || c == QLatin1String("PREVIOUS")) {
            // Stops at both ends instead of wrapping: NEXT on track 2 stays on track 2, but the
            // position still returns to 0.
            p.track = std::clamp(p.track + (c == QLatin1String("NEXT") ? 1 : -1), 0, last);
            p.pos = 0;
        } else if (c == QLatin1String("MUTE") || c == QLatin1String("DEVICEMUTE")) {
            p.muted = true;
        } else if (c == QLatin1String("UNMUTE") || c == QLatin1String("DEVICEUNMUTE")) {
            p.muted = false;
        } else if (c == QLatin1String("SVOLUME") || c == QLatin1String("DEVICESVOLUME")) {
            // Text that is not a number converts to 0 and so sets the volume to 0; 130 becomes
            // 100.
            p.volume = std::clamp(value.toInt(), 0, 100);
        } else if (c == QLatin1String("SHUFFLE")) {
            p.shuffle = value == QLatin1String("Shuffle");
        } else if (c == QLatin1String("REPEAT")) {
            // The mode arrives as display text; a value other than these two turns repeat off.
            p.repeat = value == QLatin1String("Repeat all") ? 1
                : value == QLatin1String("Repeat one")      ? 2
                                                            : 0;
        } else if (c == QLatin1String("SEEK")) {
            p.pos = std::max<qint64>(0, value.toLongLong());
        } else if (c.startsWith(QLatin1String("ADDDEVICETOMYGROUP"))
            || c.startsWith(QLatin1String("REMOVEDEVICEFROMMYGROUP"))) {
            const bool add = c.startsWith(QLatin1String("ADD"));
            // 18 and 23 are the lengths of the two command names. What follows is a player id,
            // despite the variable's name, since it is looked up in byUdn.
            const QString room = c.mid(add ? 18 : 23);
            if (auto r = byUdn.find(room); r != byUdn.end())
                r->second.inLivingRoomGroup = add;
        } else if (c.endsWith(QLatin1Char('X'))) {
            // A favourite or playlist starts from its first track.
            p.track = 0;
            p.pos = 0;
            p.playing = true;
        }
        // A command that matched no branch also ends here: it changes nothing but still counts as
        // handled.
        return true;
    }
};

QImage coverPicture(const QString& url)
{
    // Colours from the address, so each track has its own cover.
    const QByteArray h = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5);
    // The cast makes the hash byte 0 to 255 even where char is signed, and the scaling keeps the
    // hue within 0 to 359. A byte of 128 gives hue 180.
    const QColor a = QColor::fromHsv(quint8(h[0]) * 359 / 255, 170, 220);
    // The second hue lies 140 degrees further round the circle; the modulo brings 300 + 140 back
    // to 80.
    const QColor b = QColor::fromHsv((quint8(h[0]) * 359 / 255 + 140) % 360, 200, 90);
    const int side = 600;
    QImage img(side, side, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, side, side);
    bg.setColorAt(0, a);
    bg.setColorAt(1, b);
    p.fillRect(img.rect(), bg);
    // A record in its sleeve: rings and a label, drawn sharp to show scaling faults.
    const QPointF c(side * 0.58, side * 0.55);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 24));
    p.drawEllipse(c, side * 0.36, side * 0.36);
    p.setBrush(Qt::NoBrush);
    // The radii run from 0.16 to 0.336 of the side, which keeps the rings between the label (0.12)
    // and the record's edge (0.36).
    for (int i = 0; i < 12; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 28 + (i % 3) * 10), 1.2));
        p.drawEllipse(c, side * (0.16 + i * 0.016), side * (0.16 + i * 0.016));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(a.lighter(120));
    p.drawEllipse(c, side * 0.12, side * 0.12);
    p.setBrush(QColor(20, 20, 24));
    p.drawEllipse(c, side * 0.012, side * 0.012);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRect(QRectF(side * 0.08, side * 0.08, side * 0.3, side * 0.03));
    p.drawRect(QRectF(side * 0.08, side * 0.13, side * 0.18, side * 0.03));
    return img;
}

} // namespace

QHash<QString, QString> ShowcasePlayerValues()
{
    return TPlayers().values();
}

// Draws a picture on the first request for an address and answers later ones from the cache.
QByteArray ShowcasePlayerCover(const QString& url)
{
    static std::mutex lock;
    static QHash<QString, QByteArray> made;
    // Held while drawing too, so two threads asking for the same new address do not both draw it.
    std::lock_guard guard(lock);
    if (auto it = made.constFind(url); it != made.constEnd())
        return *it;
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    coverPicture(url).save(&buf, "PNG");
    made.insert(url, bytes);
    return bytes;
}

void InstallShowcasePlayers(TShowcaseDevice& device)
{
    // Shared with the write handler, which keeps the players alive after this function returns.
    auto players = std::make_shared<TPlayers>();
    for (auto [id, v] : players->values().asKeyValueRange())
        device.setValue(id, v);
    device.answerPath(QStringLiteral("/iphone/proxysonosimage"),
        [](const QString& body) { return ShowcasePlayerCover(body.trimmed()); });
    // The handler keeps this bare pointer, so the device must still exist whenever a write is
    // handled.
    TShowcaseDevice* d = &device;
    device.handleWrites([players, d](const QString& group, const QString& value) {
        QHash<QString, QString> now;
        {
            // Covers the command and the snapshot only. The device is updated after the lock is
            // released, so its calls never run while the players are locked.
            std::lock_guard guard(players->lock);
            if (!players->command(group, value))
                return false;
            now = players->values();
        }
        // A controller tells the new state of every player at once (rooms change the others).
        for (auto [id, v] : now.asKeyValueRange()) {
            // Only values that differ are set. Pausing the kitchen touches its two statuses, while
            // adding it to the group also changes the living room's name and room list.
            if (d->value(id) != v)
                d->setValue(id, v);
        }
        return true;
    });
}

#pragma once
// The music players' rules without widgets: the status ids a view reads, the status value (base 64
// of a JSON object) and the order its fields are applied in, the flags string, the 1 s echo guard
// after a command, the command groups, the time texts and the seek and volume arithmetic. The
// compact player, the list cell and the full-screen player keep a TPlayerState each and draw it.
#include <QString>

#include <optional>
#include <vector>

// --- ids ---

QString PlayerExtStatusId(const QString& udn); // "sonosext-" + udn: meta, base and ext
QString PlayerBasStatusId(const QString& udn); // "sonosbas-" + udn: meta and base
// A pushed status line belongs to the player when its id holds the player's id; a player without
// an id owns no line (an empty id would be found in every one).
bool PlayerStatusIdMatches(const QString& id, const QString& udn);
// A decoded status holding the characters "ext": is an extended one.
bool IsExtendedPlayerStatus(const QString& decoded);

// Status values above this many characters are refused before decoding: a real one is a few kB.
inline constexpr qsizetype kPlayerStatusMaxChars = 1 << 20;
// The UTF-8 text of a base-64 value (standard alphabet, strict); nothing for an empty value, a
// value above the bound or one that is no base 64.
std::optional<QString> DecodePlayerStatus(const QString& base64);

// A text taken from outside may go into a request body: no CR, no LF, no "§".
bool PlayerRequestTextSafe(const QString& s);

// --- commands ---

// What one command writes: the group and its value.
struct TPlayerSend {
    QString group;
    QString value;
    bool operator==(const TPlayerSend&) const = default;
};

// "execcommandSONOS" + id + "§" + command. Nothing when the id or the command holds a CR, a LF or
// a "§": ids, names and item ids come from the player's status and must not add a body line or
// name another command. An empty id is sent as it is (the controller answers it).
std::optional<QString> PlayerCommandGroup(const QString& playerId, const QString& command);

enum class TPlayerCommand { Play, Pause, Previous, Next, Mute, Unmute, Volume, Shuffle, Repeat, Seek };
// "PLAY", "PAUSE", "PREVIOUS", "NEXT", "MUTE", "UNMUTE", "SVOLUME", "SHUFFLE", "REPEAT", "SEEK".
QString PlayerCommandWord(TPlayerCommand c);
std::optional<TPlayerSend> PlayerSend(
    const QString& udn, TPlayerCommand c, const QString& value = QStringLiteral("x"));
// A favourite or playlist: the entry's command word and item id written together, closed by "X".
std::optional<TPlayerSend> PlayerFavouriteSend(const QString& udn, const QString& com, const QString& iid);
// A room's own mute and volume name the room's player.
std::optional<TPlayerSend> PlayerRoomMuteSend(const QString& deviceId, bool mute);
std::optional<TPlayerSend> PlayerRoomVolumeSend(const QString& deviceId, int volume);
// Adding and removing name this player first and the room last.
std::optional<TPlayerSend> PlayerRoomGroupSend(const QString& udn, const QString& deviceId, bool add);

// "Shuffle" / "No shuffle" for the new state.
QString PlayerShuffleValue(bool on);
// Repeat modes: 0 off, 1 all, 2 one; a tap goes 0 -> 1 -> 2 -> 0.
int NextPlayerRepeat(int repeati);
QString PlayerRepeatValue(int repeati); // "No repeat", "Repeat all", "Repeat one"

// --- state ---

// What every player view keeps of its player. Times are Clock().elapsedMs() values.
struct TPlayerState {
    QString UDN;
    QString s7; // the last flags string applied
    bool playing = false;
    bool can_prev = false;
    bool can_next = false;
    bool can_shuffle = false;
    bool shuffle = false;
    bool can_repeat = false;
    int repeati = 0;
    bool can_seek = false;
    bool muted = false;
    int volume = 10;
    bool online = false;
    bool updatingstatus = false;
    // The view's last command; none: statuses are never held back.
    std::optional<qint64> lastManualSend;
    QString extStatus; // the last extended and basic status, decoded
    QString basStatus;
};

inline constexpr qint64 kPlayerEchoGuardMs = 1000;
inline constexpr int kPlayerFlagsLength = 7;
// Applies a flags string: position 1 playing, 2 previous, 3 next, 4 shuffle, 5 repeat, 7 seek.
// Six characters or fewer change nothing (false).
bool ApplyPlayerFlags(TPlayerState& s, const QString& flags);
// Within 1000 ms of the view's last command a status is the old state coming back.
bool PlayerEchoGuardHolds(const TPlayerState& s, qint64 nowMs);

// The compact player and the list cell apply a status alike, with small differences.
enum class TPlayerViewKind { Compact, ListCell };
struct TPlayerApplied {
    // The value decoded; the list cell hands it to its open full-screen player.
    std::optional<QString> decoded;
    // The list cell's title: set when the status got that far.
    std::optional<QString> title;
    // Online, flags, mute and volume were all taken (not held back by the echo guard, none missing).
    bool stateTaken = false;
};
// One status value (base 64) as the view receives it, applied to s in the fields' order; a field
// missing or of another JSON type ends the handling, keeping what was applied before it.
TPlayerApplied ApplyPlayerStatus(TPlayerState& s, TPlayerViewKind kind, const QString& base64, qint64 nowMs);

// --- the full-screen player's own part of a status ---

struct TPlayerFavourite {
    int icon = 0; // 1 favourite, 2 playlist, 0 no picture
    QString name;
    QString iid;
    QString com;
    bool operator==(const TPlayerFavourite&) const = default;
};
struct TPlayerRoom {
    QString name;
    QString deviceId;
    bool inGroup = false;
    bool muted = false;
    int volume = 0;
    bool first = false; // the player's own room
    bool operator==(const TPlayerRoom&) const = default;
};
struct TPlayerFullModel {
    QString line1;
    QString line2;
    QString imgurl; // the album art last asked for
    qint64 seekCurPos = 0;
    qint64 seekMaxPos = 0;
    QString groupName;
    std::vector<TPlayerFavourite> favourites;
    std::vector<TPlayerRoom> rooms;
};
struct TPlayerFullApplied {
    bool linesTaken = false;
    std::optional<QString> askImage; // the art to fetch now
    bool stateTaken = false; // position, flags, mute, volume
    bool groupTaken = false;
    bool favouritesTaken = false;
    bool roomsTaken = false;
};
// One decoded status applied by the full-screen player: it goes offline first, then takes the
// lines, the art address, and (unless the echo guard holds) position, duration, flags, mute,
// volume, group name, favourites and rooms. A list is replaced only when all its entries read.
TPlayerFullApplied ApplyPlayerFullStatus(
    TPlayerState& s, TPlayerFullModel& m, const QString& json, qint64 nowMs);

// The two lines from "meta.tx1", "meta.tx2" and "meta.tx3" ("&quot;" already replaced).
struct TPlayerLines {
    QString line1;
    QString line2;
    bool operator==(const TPlayerLines&) const = default;
};
TPlayerLines PlayerFullScreenLines(const QString& tx1, const QString& tx2, const QString& tx3);
// The entity "&quot;" as a double-quote character.
QString PlayerMetaText(const QString& t);

// --- time and sliders ---

// The position to show after a status: the view counts a playing track on by itself, and the
// controller's report lags that by up to its poll. While the same track plays on (playingOn), a
// report at most 3 s behind the counted position keeps the counted one, so the time never steps
// back (2:13 -> 2:12); one further back (a seek), ahead, or for a new or stopped track is taken.
qint64 PlayerPositionShown(qint64 counted, qint64 reported, bool playingOn);
// "m:ss" below an hour, "h:mm:ss" from an hour on; negative times show as 0.
QString PlayerTimeText(qint64 ms);
// The remaining time: "- " and the same format.
QString PlayerRemainingText(qint64 ms);
// Position over duration, kept in 0..1; 0 for a duration of 0 or less.
double PlayerSeekFraction(qint64 pos, qint64 duration);
// The position a tap at x on a track of the given width asks for; nothing when seeking is not
// allowed, the duration is 99 ms or less or the track has no width yet.
std::optional<qint64> PlayerSeekTarget(qint64 duration, bool canSeek, double x, double trackWidth);
// A slider value as the whole volume sent (0..100).
int PlayerSliderVolume(double v);

// The players' rules without widgets: flags, the order a status is applied in and where it stops,
// the echo guard, the command groups byte for byte, time texts and the seek and volume arithmetic.
#include "media/playerstatus.h"
#include "support/testutil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A status as the controller sends it: meta, base and optionally ext.
QJsonObject status(const QString& flags = QStringLiteral("X-x-x-x"))
{
    // The empty img means that no art is asked for unless a test sets one. An online member is
    // left out, which counts as online, and the default flags mean playing, next allowed, repeat
    // available but off, and seeking allowed.
    QJsonObject meta {{"tx1", "Title"}, {"tx2", "Artist"}, {"tx3", "Album"}, {"img", ""}, {"curpos", 1000},
        {"duration", 200000}, {"group_name", "Living room"}};
    QJsonObject base {{"status", flags}, {"muted", false}, {"volume", 35}};
    return QJsonObject {{"meta", meta}, {"base", base}};
}

using testutil::b64;
using testutil::json;

// Changes one member of meta or base.
QJsonObject with(QJsonObject o, const char* object, const char* key, const QJsonValue& v)
{
    QJsonObject inner = o.value(QLatin1String(object)).toObject();
    // An undefined value stands for a missing member. It lets the tables below express "field
    // absent" in the same column as a changed value.
    if (v.isUndefined())
        inner.remove(QLatin1String(key));
    else
        inner.insert(QLatin1String(key), v);
    o.insert(QLatin1String(object), inner);
    return o;
}

// A player with an id and all flags off. Since nothing plays at the start, a later playing == true
// proves that the flags of a status were taken. Expected volumes of 10 in the tables are this
// starting value, left untouched.
TPlayerState fresh()
{
    TPlayerState s;
    s.UDN = QStringLiteral("RINCON_1");
    ApplyPlayerFlags(s, QStringLiteral("-------"));
    return s;
}

} // namespace

TEST(PlayerFlags, EachPositionByTheTable)
{
    // Position 1 is X for playing, 2 and 3 are x when previous and next are allowed. Position 4 is
    // x for shuffle off and X for on, position 5 is x for repeat off, X for all and 1 for one, and
    // position 7 is x when seeking is allowed. Any other character in 4 or 5 makes that mode
    // unavailable. In repeati, 0 is off, 1 is all and 2 is one.
    struct Case {
        const char* flags;
        bool playing, prev, next, canShuffle, shuffle, canRepeat;
        int repeati;
        bool seek;
    };
    const Case cases[] = {
        {"-------", false, false, false, false, false, false, 0, false},
        // Position 4 "-" no shuffle, position 5 "1" repeat one, position 7 seeking.
        {"X-x-1-x", true, false, true, false, false, true, 2, true},
        // The same characters with "1" in position 4: no shuffle and no repeat at all.
        {"X-x1--x", true, false, true, false, false, false, 0, true},
        {"-xxXX-x", false, true, true, true, true, true, 1, true},
        {"Xxxxx--", true, true, true, true, false, true, 0, false},
        // Case counts: "x" is not playing, "X" does not allow previous or next.
        {"xXX?y-X", false, false, false, false, false, false, 0, false},
        // Longer strings: the first seven characters count.
        {"XxxXX-xEXTRA", true, true, true, true, true, true, 1, true},
    };
    for (const Case& c : cases) {
        // Each row needs a new state, because a mode that is unavailable keeps its former value
        // and would carry over from the row before.
        TPlayerState s = fresh();
        ASSERT_TRUE(ApplyPlayerFlags(s, QString::fromLatin1(c.flags))) << c.flags;
        EXPECT_EQ(s.playing, c.playing) << c.flags;
        EXPECT_EQ(s.can_prev, c.prev) << c.flags;
        EXPECT_EQ(s.can_next, c.next) << c.flags;
        EXPECT_EQ(s.can_shuffle, c.canShuffle) << c.flags;
        EXPECT_EQ(s.shuffle, c.shuffle) << c.flags;
        EXPECT_EQ(s.can_repeat, c.canRepeat) << c.flags;
        EXPECT_EQ(s.repeati, c.repeati) << c.flags;
        EXPECT_EQ(s.can_seek, c.seek) << c.flags;
        // The string is stored as it came, including whatever follows the seventh character,
        // although only seven are evaluated.
        EXPECT_EQ(s.s7, QString::fromLatin1(c.flags));
    }
}

TEST(PlayerFlags, ShortStringsChangeNothingAndUnavailableModesKeepTheirState)
{
    TPlayerState s = fresh();
    // Sets shuffle on and repeat one, so that both the short strings and the loss of the modes
    // have something they could wrongly reset.
    ApplyPlayerFlags(s, QStringLiteral("XxxX1-x"));
    const TPlayerState before = s;
    // The last string has six characters that would each be valid and would turn repeat one into
    // repeat all. It is refused as a whole, so nothing is applied up to the point where it ends.
    for (const char* f : {"", "X", "------", "XxxXX-"}) {
        EXPECT_FALSE(ApplyPlayerFlags(s, QString::fromLatin1(f))) << f;
        EXPECT_EQ(s.s7, before.s7);
        EXPECT_EQ(s.playing, before.playing);
        EXPECT_EQ(s.repeati, before.repeati);
        EXPECT_EQ(s.shuffle, before.shuffle);
    }
    // Shuffle and repeat becoming unavailable hide the buttons but keep the last known modes.
    ApplyPlayerFlags(s, QStringLiteral("X------"));
    EXPECT_FALSE(s.can_shuffle);
    EXPECT_TRUE(s.shuffle);
    EXPECT_FALSE(s.can_repeat);
    EXPECT_EQ(s.repeati, 2);
}

TEST(PlayerStatus, BaseFieldsOnlineAndWhereAMissingFieldStops)
{
    // The fields are taken in the order flags, mute, volume, and the first missing one ends it.
    // Without mute the volume is therefore not taken either, though it is there, while the flags
    // already applied remain. The online member is judged apart: false marks the player offline
    // but still lets the other fields through.
    struct Case {
        const char* what;
        QJsonObject status;
        bool online;
        bool playing; // flags applied
        bool muted;
        int volume;
    };
    // Mute and volume differ from the starting values false and 10, so each row shows which of
    // them was taken.
    const QJsonObject ok = with(with(status(), "base", "muted", true), "base", "volume", 60);
    // A volume outside the range is brought to the nearer end, 150 to 100 and -4 to 0, and a
    // fraction is rounded, 33.6 to 34. A number sent as text is not converted but counts as
    // missing.
    const Case cases[] = {
        {"no online field counts as online", ok, true, true, true, 60},
        {"online false", with(ok, "base", "online", false), false, true, true, 60},
        {"online true", with(ok, "base", "online", true), true, true, true, 60},
        {"online of another type counts as absent", with(ok, "base", "online", "no"), true, true, true, 60},
        {"no flags: nothing taken, shown offline", with(ok, "base", "status", QJsonValue::Undefined), false,
            false, false, 10},
        {"flags of another type", with(ok, "base", "status", 7), false, false, false, 10},
        {"no mute: flags stay, mute and volume not taken", with(ok, "base", "muted", QJsonValue::Undefined),
            true, true, false, 10},
        {"volume as text is missing", with(ok, "base", "volume", "60"), true, true, true, 10},
        {"volume above 100", with(ok, "base", "volume", 150), true, true, true, 100},
        {"volume below 0", with(ok, "base", "volume", -4), true, true, true, 0},
        {"fractional volume", with(ok, "base", "volume", 33.6), true, true, true, 34},
    };
    for (const Case& c : cases) {
        // Both kinds share these rules for base; they differ in how they treat the title and
        // values that cannot be read.
        for (TPlayerViewKind kind : {TPlayerViewKind::Compact, TPlayerViewKind::ListCell}) {
            TPlayerState s = fresh();
            ApplyPlayerStatus(s, kind, b64(c.status), 10'000);
            EXPECT_EQ(s.online, c.online) << c.what;
            EXPECT_EQ(s.playing, c.playing) << c.what;
            EXPECT_EQ(s.muted, c.muted) << c.what;
            EXPECT_EQ(s.volume, c.volume) << c.what;
        }
    }
}

// An empty value says nothing and changes neither player. A value that cannot be decoded to a JSON
// object takes the compact player offline, while the list cell keeps its last state. An object
// without base is readable but incomplete, and that takes both offline.
TEST(PlayerStatus, UnreadableValuesSetOnlyTheCompactPlayerOffline)
{
    struct Case {
        const char* what;
        QString value;
        bool compactOnline;
        bool listOnline;
    };
    const Case cases[] = {
        {"empty", QString(), true, true},
        {"no base 64", QStringLiteral("not*base64!"), false, true},
        {"base 64 of no JSON", QString::fromLatin1(QByteArray("hello").toBase64()), false, true},
        {"a JSON array", QString::fromLatin1(QByteArray("[1,2]").toBase64()), false, true},
        {"an object without base", QString::fromLatin1(QByteArray("{\"meta\":{}}").toBase64()), false, false},
    };
    for (const Case& c : cases) {
        TPlayerState compact = fresh();
        // Both start online, so going offline is an effect of the value and not the starting
        // state.
        compact.online = true;
        TPlayerState list = compact;
        ApplyPlayerStatus(compact, TPlayerViewKind::Compact, c.value, 10'000);
        ApplyPlayerStatus(list, TPlayerViewKind::ListCell, c.value, 10'000);
        EXPECT_EQ(compact.online, c.compactOnline) << c.what;
        EXPECT_EQ(list.online, c.listOnline) << c.what;
    }
    // Oversized values are not even decoded.
    EXPECT_FALSE(DecodePlayerStatus(QString(kPlayerStatusMaxChars + 4, u'A')));
    // Decoding yields plain text and does not ask whether it is JSON; that is decided later, when
    // the status is applied.
    EXPECT_EQ(DecodePlayerStatus(QStringLiteral("aGk=")), QStringLiteral("hi"));
}

TEST(PlayerStatus, EchoGuardHoldsBackTheStateForOneSecondAfterACommand)
{
    const QString muted = b64(with(status(), "base", "muted", false));
    struct Case {
        qint64 after;
        bool applied;
    };
    // The limit belongs to the window: 1000 ms after the command the status is still held back,
    // and at 1001 ms it is taken.
    for (const Case& c : {Case {0, false}, Case {500, false}, Case {1000, false}, Case {1001, true}}) {
        TPlayerState s = fresh();
        s.online = true;
        // The state on screen and the status disagree on purpose. If muted becomes false, the
        // reported state has won.
        s.muted = true; // the user just muted
        s.lastManualSend = 5'000;
        const TPlayerApplied a = ApplyPlayerStatus(s, TPlayerViewKind::ListCell, muted, 5'000 + c.after);
        EXPECT_EQ(!s.muted, c.applied) << c.after;
        EXPECT_EQ(a.stateTaken, c.applied) << c.after;
        // Held back or not, the player stays online and the title is taken.
        EXPECT_TRUE(s.online) << c.after;
        EXPECT_EQ(a.title, QStringLiteral("Title"));
    }
    // A view that never sent anything takes every status.
    TPlayerState s = fresh();
    // Tested at time 0, where an unset send time could be mistaken for a command sent just now. A
    // player that has sent nothing must not hold anything back.
    EXPECT_FALSE(PlayerEchoGuardHolds(s, 0));
}

TEST(PlayerStatus, ListCellTitleIsTheFirstNonEmptyLineReadInOrder)
{
    // The expected title has three outcomes: a text, an empty text when all three lines were read
    // and had nothing, and no value when a line was missing. The last means that handling stopped,
    // so the caller must not clear its label as it would for an empty title.
    struct Case {
        QJsonValue tx1, tx2, tx3;
        std::optional<QString> title;
    };
    const QJsonValue none = QJsonValue::Undefined;
    // Reading stops at the first line with text. Only a line that is actually reached can
    // therefore be missing, and a number such as 5 counts as missing. Encoded quotes are turned
    // into plain ones.
    const Case cases[] = {
        // Later lines are not read once one has text: missing ones do not matter.
        {"Song", none, none, QStringLiteral("Song")},
        {"", "Artist", none, QStringLiteral("Artist")},
        {"", "", "Album", QStringLiteral("Album")},
        {"", "", "", QString()},
        {"Say &quot;hi&quot;", none, none, QStringLiteral("Say \"hi\"")},
        // The first line read that is missing ends the handling: no title, no state.
        {none, "Artist", "Album", std::nullopt},
        {"", none, "Album", std::nullopt},
        {"", 5, "Album", std::nullopt},
    };
    for (const Case& c : cases) {
        QJsonObject st
            = with(with(with(status(), "meta", "tx1", c.tx1), "meta", "tx2", c.tx2), "meta", "tx3", c.tx3);
        TPlayerState s = fresh();
        const TPlayerApplied a = ApplyPlayerStatus(s, TPlayerViewKind::ListCell, b64(st), 10'000);
        EXPECT_EQ(a.title, c.title) << json(st).toStdString();
        // The title is read before the state, so a status that fails on its lines leaves the
        // player offline even though its base is complete.
        EXPECT_EQ(s.online, c.title.has_value());
    }
    // The compact player shows no title.
    TPlayerState s = fresh();
    EXPECT_FALSE(ApplyPlayerStatus(s, TPlayerViewKind::Compact, b64(status()), 10'000).title);
}

TEST(PlayerStatus, ExtendedAndBasicTextsAreKeptApart)
{
    TPlayerState s = fresh();
    QJsonObject ext = status();
    // An empty list is enough, as the presence of ext makes a status extended and not what is in
    // it.
    ext.insert("ext", QJsonObject {{"plinfo", QJsonArray()}});
    ApplyPlayerStatus(s, TPlayerViewKind::ListCell, b64(ext), 10'000);
    EXPECT_EQ(s.extStatus, json(ext));
    EXPECT_TRUE(s.basStatus.isEmpty());
    // A basic status replaces only the basic text. The extended one has to survive, because a
    // full-screen player opened later takes its favourites and rooms from it. What is stored is
    // the decoded JSON, not the base 64.
    ApplyPlayerStatus(s, TPlayerViewKind::ListCell, b64(status()), 10'000);
    EXPECT_EQ(s.basStatus, json(status()));
    EXPECT_EQ(s.extStatus, json(ext));
    EXPECT_TRUE(IsExtendedPlayerStatus(QStringLiteral("{\"ext\":{}}")));
    // The word ext as a value does not count; it has to be a member of the status object.
    EXPECT_FALSE(IsExtendedPlayerStatus(QStringLiteral("{\"meta\":{\"tx1\":\"ext\"}}")));
}

TEST(PlayerStatusIds, NamesAndMatching)
{
    EXPECT_EQ(PlayerExtStatusId(QStringLiteral("RINCON_1")), QStringLiteral("sonosext-RINCON_1"));
    EXPECT_EQ(PlayerBasStatusId(QStringLiteral("RINCON_1")), QStringLiteral("sonosbas-RINCON_1"));
    EXPECT_TRUE(PlayerStatusIdMatches(QStringLiteral("sonosbas-RINCON_1"), QStringLiteral("RINCON_1")));
    // The id only has to occur somewhere in the name, without a fixed prefix or end.
    EXPECT_TRUE(PlayerStatusIdMatches(QStringLiteral("xRINCON_1y"), QStringLiteral("RINCON_1")));
    EXPECT_FALSE(PlayerStatusIdMatches(QStringLiteral("sonosext-RINCON_2"), QStringLiteral("RINCON_1")));
    // A player without an id owns no line.
    EXPECT_FALSE(PlayerStatusIdMatches(QStringLiteral("1/1/1"), QString()));
}

TEST(PlayerCommands, GroupsAndValuesByteForByte)
{
    const QString udn = QStringLiteral("RINCON_1");
    struct Case {
        // The functions return an optional, because texts that come from a status can be refused.
        // The test below covers the refusals.
        std::optional<TPlayerSend> send;
        QByteArray group;
        const char* value;
    };
    // The section sign is given as its two UTF-8 bytes, C2 A7. Where a literal is split after it,
    // the split can matter: a hex escape takes in every hex digit that follows, so DEVICEMUTE,
    // ADDDEVICE, FV: and 34X written directly behind \xA7 would change the byte or not compile.
    // Keep the split when adding a command that starts with A to F or a digit.
    const Case cases[] = {
        {PlayerSend(udn, TPlayerCommand::Play), "execcommandSONOSRINCON_1\xC2\xA7PLAY", "x"},
        {PlayerSend(udn, TPlayerCommand::Pause), "execcommandSONOSRINCON_1\xC2\xA7PAUSE", "x"},
        {PlayerSend(udn, TPlayerCommand::Previous), "execcommandSONOSRINCON_1\xC2\xA7PREVIOUS", "x"},
        {PlayerSend(udn, TPlayerCommand::Next), "execcommandSONOSRINCON_1\xC2\xA7NEXT", "x"},
        {PlayerSend(udn, TPlayerCommand::Mute), "execcommandSONOSRINCON_1\xC2\xA7MUTE", "x"},
        {PlayerSend(udn, TPlayerCommand::Unmute), "execcommandSONOSRINCON_1\xC2\xA7UNMUTE", "x"},
        {PlayerSend(udn, TPlayerCommand::Volume, QStringLiteral("42")),
            "execcommandSONOSRINCON_1\xC2\xA7SVOLUME", "42"},
        {PlayerSend(udn, TPlayerCommand::Shuffle, PlayerShuffleValue(true)),
            "execcommandSONOSRINCON_1\xC2\xA7SHUFFLE", "Shuffle"},
        {PlayerSend(udn, TPlayerCommand::Shuffle, PlayerShuffleValue(false)),
            "execcommandSONOSRINCON_1\xC2\xA7SHUFFLE", "No shuffle"},
        {PlayerSend(udn, TPlayerCommand::Seek, QStringLiteral("61000")),
            "execcommandSONOSRINCON_1\xC2\xA7SEEK", "61000"},
        // A favourite: the entry's command word and item id with nothing between, and a capital X.
        {PlayerFavouriteSend(udn, QStringLiteral("FV:2/"), QStringLiteral("34")),
            "execcommandSONOSRINCON_1\xC2\xA7"
            "FV:2/34X",
            "x"},
        {PlayerFavouriteSend(udn, QString(), QStringLiteral("34")),
            "execcommandSONOSRINCON_1\xC2\xA7"
            "34X",
            "x"},
        // Rooms: mute and volume name the room; adding and removing name this player first.
        {PlayerRoomMuteSend(QStringLiteral("RINCON_2"), true),
            "execcommandSONOSRINCON_2\xC2\xA7"
            "DEVICEMUTE",
            "x"},
        {PlayerRoomMuteSend(QStringLiteral("RINCON_2"), false),
            "execcommandSONOSRINCON_2\xC2\xA7"
            "DEVICEUNMUTE",
            "x"},
        {PlayerRoomVolumeSend(QStringLiteral("RINCON_2"), 17),
            "execcommandSONOSRINCON_2\xC2\xA7"
            "DEVICESVOLUME",
            "17"},
        {PlayerRoomGroupSend(udn, QStringLiteral("RINCON_2"), true),
            "execcommandSONOSRINCON_1\xC2\xA7"
            "ADDDEVICETOMYGROUPRINCON_2",
            "x"},
        {PlayerRoomGroupSend(udn, QStringLiteral("RINCON_2"), false),
            "execcommandSONOSRINCON_1\xC2\xA7"
            "REMOVEDEVICEFROMMYGROUPRINCON_2",
            "x"},
        // Without a player id the section sign follows the prefix directly.
        {PlayerSend(QString(), TPlayerCommand::Play), "execcommandSONOS\xC2\xA7PLAY", "x"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.send) << c.group.constData();
        // Compared as UTF-8 bytes and not as QString, since the bytes are what has to be right for
        // the section sign.
        EXPECT_EQ(c.send->group.toUtf8(), c.group);
        EXPECT_EQ(c.send->value, QString::fromLatin1(c.value));
    }
}

TEST(PlayerCommands, TextsFromTheStatusThatCouldChangeTheRequestAreRefused)
{
    // The group and value end up in a request made of lines, and the section sign separates the id
    // from the command. A line break would start a further request line, and a section sign would
    // move the point where the command begins, so a text with either is refused in any place it
    // can take.
    const QString udn = QStringLiteral("RINCON_1");
    const QString bad[] = {QStringLiteral("a\r\nvalue=1"), QStringLiteral("a\nb"), QStringLiteral("a\rb"),
        QStringLiteral("RINCON_9\u00A7PLAY")};
    // Every text is tried in each role: command word and item id of a favourite, room id for mute,
    // volume and grouping, and player id. A refusal gives no value, so the caller has nothing to
    // send.
    for (const QString& b : bad) {
        EXPECT_FALSE(PlayerFavouriteSend(udn, b, QStringLiteral("1")));
        EXPECT_FALSE(PlayerFavouriteSend(udn, QStringLiteral("FV:"), b));
        EXPECT_FALSE(PlayerRoomMuteSend(b, true));
        EXPECT_FALSE(PlayerRoomVolumeSend(b, 3));
        EXPECT_FALSE(PlayerRoomGroupSend(udn, b, true));
        EXPECT_FALSE(PlayerSend(b, TPlayerCommand::Play));
        EXPECT_FALSE(PlayerRequestTextSafe(b));
    }
    // A "§" made of the two parts of a favourite is still each part's own text: refused above.
    EXPECT_TRUE(PlayerRequestTextSafe(QStringLiteral("http://host/art?id=1&x=2")));
}

TEST(PlayerCommands, RepeatCyclesOffAllOneOff)
{
    // The mode goes 0, 1, 2 and back to 0. The step comes before the text, so the value sent names
    // the new mode and not the one being left.
    int r = 0;
    QStringList sent;
    for (int i = 0; i < 4; ++i) {
        r = NextPlayerRepeat(r);
        sent << PlayerRepeatValue(r);
    }
    EXPECT_EQ(sent, (QStringList {"Repeat all", "Repeat one", "No repeat", "Repeat all"}));
    // A mode outside 0 to 2 does not go on counting but returns to off.
    EXPECT_EQ(NextPlayerRepeat(7), 0);
}

TEST(PlayerFullStatus, LinesFromTheThreeTexts)
{
    // With a first text, the second line is the album, or the artist if there is no album. Without
    // one, the album is followed by the artist, and if the album is empty too, the artist moves
    // up, so the first line is empty only when all three are.
    struct Case {
        const char *tx1, *tx2, *tx3, *line1, *line2;
    };
    const Case cases[] = {
        {"Song", "Artist", "Album", "Song", "Album"},
        {"Song", "Artist", "", "Song", "Artist"},
        {"Song", "", "", "Song", ""},
        // An empty first line: the third line, then the second.
        {"", "Artist", "Album", "Album", "Artist"},
        {"", "", "Album", "Album", ""},
        {"", "Radio", "", "Radio", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        const TPlayerLines l = PlayerFullScreenLines(
            QString::fromLatin1(c.tx1), QString::fromLatin1(c.tx2), QString::fromLatin1(c.tx3));
        EXPECT_EQ(l, (TPlayerLines {QString::fromLatin1(c.line1), QString::fromLatin1(c.line2)}))
            << c.tx1 << "|" << c.tx2 << "|" << c.tx3;
    }
}

// The fields are taken in steps: the three lines, the art address, position and duration, the
// state, and last the group name. Each step keeps what the earlier ones stored, so a missing img
// leaves new lines on an offline player, while a missing group name leaves a player that is online
// with its old group name.
TEST(PlayerFullStatus, AppliesInOrderAndStopsAtTheFirstMissingField)
{
    const QJsonValue none = QJsonValue::Undefined;
    struct Case {
        const char* what;
        QJsonObject status;
        bool lines, online, state, group;
    };
    const QJsonObject ok = status();
    const Case cases[] = {
        {"whole", ok, true, true, true, true},
        {"no tx3: nothing, offline", with(ok, "meta", "tx3", none), false, false, false, false},
        {"no img: lines only, offline", with(ok, "meta", "img", none), true, false, false, false},
        {"no duration: offline", with(ok, "meta", "duration", none), true, false, false, false},
        {"no group name: the state stays", with(ok, "meta", "group_name", none), true, true, true, false},
    };
    for (const Case& c : cases) {
        TPlayerState s = fresh();
        s.online = true;
        TPlayerFullModel m;
        // A recognisable old value shows whether the last step was reached, which an empty name
        // would not.
        m.groupName = QStringLiteral("before");
        const TPlayerFullApplied a = ApplyPlayerFullStatus(s, m, json(c.status), 10'000);
        EXPECT_EQ(a.linesTaken, c.lines) << c.what;
        EXPECT_EQ(s.online, c.online) << c.what;
        EXPECT_EQ(a.stateTaken, c.state) << c.what;
        // The default flags mean playing and fresh() starts without, so playing is true exactly
        // when the state was taken.
        EXPECT_EQ(s.playing, c.state) << c.what;
        EXPECT_EQ(m.groupName, c.group ? QStringLiteral("Living room") : QStringLiteral("before")) << c.what;
    }
    // Even an empty text counts as a player out of reach.
    TPlayerState s = fresh();
    s.online = true;
    TPlayerFullModel m;
    // This differs from the list cell, for which an empty value changes nothing.
    ApplyPlayerFullStatus(s, m, QString(), 0);
    EXPECT_FALSE(s.online);
}

TEST(PlayerFullStatus, ArtIsAskedOncePerAddressAndOnlyForAUsableOne)
{
    TPlayerState s = fresh();
    TPlayerFullModel m;
    // All calls share one state and one model, so each result depends on the address remembered
    // from the calls before it.
    auto apply = [&](const QString& img) {
        return ApplyPlayerFullStatus(s, m, json(with(status(), "meta", "img", img)), 10'000).askImage;
    };
    EXPECT_EQ(apply(QStringLiteral("http://h/a.jpg")), QStringLiteral("http://h/a.jpg"));
    EXPECT_FALSE(apply(QStringLiteral("http://h/a.jpg")));
    EXPECT_EQ(apply(QStringLiteral("http://h/b.jpg")), QStringLiteral("http://h/b.jpg"));
    // An empty address keeps the one asked for; seven characters are remembered but not fetched.
    EXPECT_FALSE(apply(QString()));
    EXPECT_EQ(m.imgurl, QStringLiteral("http://h/b.jpg"));
    EXPECT_FALSE(apply(QStringLiteral("http://")));
    EXPECT_EQ(m.imgurl, QStringLiteral("http://"));
    // An address that would add a request line is neither fetched nor remembered.
    EXPECT_FALSE(apply(QStringLiteral("http://h/c.jpg\r\nmd5=0")));
    EXPECT_EQ(m.imgurl, QStringLiteral("http://"));
}

TEST(PlayerFullStatus, EchoGuardKeepsOnlineAndPositionButTakesLinesAndArt)
{
    TPlayerState s = fresh();
    s.online = true;
    s.lastManualSend = 1'000;
    TPlayerFullModel m;
    const QJsonObject st
        = with(with(status("-------"), "meta", "img", "http://h/a.jpg"), "meta", "curpos", 5000);
    // 500 ms after the command, so inside the window. Lines and art do not depend on what the user
    // tapped and are taken; flags and position could be from before the tap and are held back,
    // which leaves the position at 0.
    const TPlayerFullApplied a = ApplyPlayerFullStatus(s, m, json(st), 1'500);
    EXPECT_TRUE(s.online);
    EXPECT_TRUE(a.linesTaken);
    EXPECT_EQ(a.askImage, QStringLiteral("http://h/a.jpg"));
    EXPECT_FALSE(a.stateTaken);
    EXPECT_EQ(m.seekCurPos, 0);
    // A position past the end stops at the end.
    const TPlayerFullApplied b = ApplyPlayerFullStatus(s, m, json(with(st, "meta", "curpos", 900000)), 2'001);
    EXPECT_TRUE(b.stateTaken);
    EXPECT_EQ(m.seekCurPos, 200000);
    EXPECT_EQ(m.seekMaxPos, 200000);
}

TEST(PlayerFullStatus, FavouritesAndRoomsOwnRoomFirst)
{
    QJsonObject st = status();
    // The icon word becomes a number: fav is 1, pl is 2 and anything else is 0. The favourites
    // keep the order in which they were sent.
    const QJsonArray pl {QJsonObject {{"icon", "fav"}, {"name", "Radio"}, {"iid", "1"}, {"com", "FV:"}},
        QJsonObject {{"icon", "pl"}, {"name", "Mix"}, {"iid", "2"}, {"com", "PL:"}},
        QJsonObject {{"icon", "other"}, {"name", "Line in"}, {"iid", "3"}, {"com", ""}}};
    auto room = [](const char* name, const char* id, bool inc) {
        return QJsonObject {{"device_name", name}, {"device_id", id}, {"inc", inc}, {"device_mute", false},
            {"device_volume", 20}};
    };
    // The own room, found by its device_id being equal to the player's id, comes last here. It is
    // moved to the front, and the other rooms follow in their original order.
    const QJsonArray gr {
        room("Kitchen", "RINCON_2", true), room("Bath", "RINCON_3", false), room("Living", "RINCON_1", true)};
    st.insert("ext", QJsonObject {{"plinfo", pl}, {"grinfo", gr}});
    TPlayerState s = fresh();
    TPlayerFullModel m;
    const TPlayerFullApplied a = ApplyPlayerFullStatus(s, m, json(st), 10'000);
    ASSERT_TRUE(a.favouritesTaken);
    ASSERT_TRUE(a.roomsTaken);
    ASSERT_EQ(m.favourites.size(), 3u);
    EXPECT_EQ(m.favourites[0], (TPlayerFavourite {1, "Radio", "1", "FV:"}));
    EXPECT_EQ(m.favourites[1].icon, 2);
    EXPECT_EQ(m.favourites[2].icon, 0);
    ASSERT_EQ(m.rooms.size(), 3u);
    EXPECT_EQ(m.rooms[0].deviceId, QStringLiteral("RINCON_1"));
    EXPECT_TRUE(m.rooms[0].first);
    EXPECT_EQ(m.rooms[1].name, QStringLiteral("Kitchen"));
    EXPECT_EQ(m.rooms[2].name, QStringLiteral("Bath"));
    EXPECT_FALSE(m.rooms[1].first);

    // A status without ext, or with a broken entry, leaves both lists as they were.
    ApplyPlayerFullStatus(s, m, json(status()), 10'000);
    EXPECT_EQ(m.favourites.size(), 3u);
    // One entry without iid and com is enough to refuse the whole list. The three good entries in
    // it are not taken either, and the old list stays instead of a partial one.
    QJsonArray broken = pl;
    broken.append(QJsonObject {{"icon", "fav"}, {"name", "No id"}});
    st.insert("ext", QJsonObject {{"plinfo", broken}});
    EXPECT_FALSE(ApplyPlayerFullStatus(s, m, json(st), 10'000).favouritesTaken);
    EXPECT_EQ(m.favourites.size(), 3u);

    // Without a player id no room is the own one.
    TPlayerState anon = fresh();
    anon.UDN.clear();
    st.insert("ext", QJsonObject {{"grinfo", QJsonArray {room("Nameless", "", true)}}});
    TPlayerFullModel m2;
    ApplyPlayerFullStatus(anon, m2, json(st), 10'000);
    ASSERT_EQ(m2.rooms.size(), 1u);
    EXPECT_FALSE(m2.rooms[0].first);
}

TEST(PlayerTime, TextsOfElapsedAndRemainingTime)
{
    struct Case {
        qint64 ms;
        const char* text;
    };
    // Milliseconds are cut to whole seconds, not rounded, so 59999 still reads 0:59. Hours appear
    // only from 3600000 ms on, and only then do the minutes get two digits: 3725000 ms is 3725 s,
    // or 1:02:05. Negative times read 0:00.
    const Case cases[] = {
        {0, "0:00"},
        {999, "0:00"},
        {59'999, "0:59"},
        {60'000, "1:00"},
        {275'000, "4:35"},
        {3'599'999, "59:59"},
        {3'600'000, "1:00:00"},
        {3'725'000, "1:02:05"},
        {36'000'000, "10:00:00"},
        {-5'000, "0:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayerTimeText(c.ms), QString::fromLatin1(c.text)) << c.ms;
    // The remaining time is the difference in milliseconds, 275000 here, put through the same text
    // rules with a minus sign and a space in front.
    EXPECT_EQ(PlayerRemainingText(4'000'000 - 3'725'000), QStringLiteral("- 4:35"));
    EXPECT_EQ(PlayerRemainingText(0), QStringLiteral("- 0:00"));
    EXPECT_EQ(PlayerRemainingText(3'725'000), QStringLiteral("- 1:02:05"));
}

TEST(PlayerTime, PositionNeverStepsBackWhileTheTrackPlaysOn)
{
    struct Case {
        qint64 counted, reported;
        bool playingOn;
        // Being up to and including 3000 ms behind counts as lag and keeps the counted time:
        // 133000 against 130000 stays. At 129999 the gap is 3001 ms and the reported position is
        // shown. The rule applies only backwards and only while the same track plays on.
        qint64 shown;
    } cases[] = {
        {133000, 132000, true, 133000}, // the controller's lag: the counted time stays
        {133000, 130000, true, 133000}, // up to 3 s
        {133000, 129999, true, 129999}, // further back: a seek
        {133000, 140000, true, 140000}, // ahead: taken
        {133000, 132000, false, 132000}, // paused, stopped or another track: taken
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayerPositionShown(c.counted, c.reported, c.playingOn), c.shown)
            << c.counted << " " << c.reported << " " << c.playingOn;
}

TEST(PlayerSeek, FractionAndTargetNeverDivideByNothing)
{
    // 3725000 / 4000000 is 0.93125. A duration of zero or less gives 0 before any division, and
    // results outside 0 to 1 are cut to the nearer end.
    EXPECT_DOUBLE_EQ(PlayerSeekFraction(3'725'000, 4'000'000), 0.93125);
    EXPECT_DOUBLE_EQ(PlayerSeekFraction(5, 0), 0);
    EXPECT_DOUBLE_EQ(PlayerSeekFraction(5, -10), 0);
    EXPECT_DOUBLE_EQ(PlayerSeekFraction(50, 10), 1);
    EXPECT_DOUBLE_EQ(PlayerSeekFraction(-50, 10), 0);

    struct Case {
        qint64 duration;
        bool canSeek;
        double x, width;
        std::optional<qint64> target;
    };
    // Every comparison with NaN is false, so a range check alone would let it through, and
    // converting it to an integer is undefined. It needs its own test.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The target is the duration times x / width, with the fraction held between 0 and 1: 50 of
    // 100 in 200000 ms gives 100000, and 130 of 100 gives the end. No value means that nothing may
    // be sent, which differs from 0, a valid seek to the start. Durations count from 100 ms up.
    const Case cases[] = {
        {200'000, true, 50, 100, 100'000},
        {200'000, true, 0, 100, 0},
        {200'000, true, 130, 100, 200'000}, // released past the end of the track
        {200'000, true, -3, 100, 0},
        {100, true, 50, 100, 50},
        {99, true, 50, 100, std::nullopt},
        {0, true, 50, 100, std::nullopt},
        {200'000, false, 50, 100, std::nullopt},
        {200'000, true, 50, 0, std::nullopt}, // a track not laid out yet
        {200'000, true, nan, 100, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayerSeekTarget(c.duration, c.canSeek, c.x, c.width), c.target)
            << c.duration << " " << c.x << "/" << c.width;
}

TEST(PlayerVolume, SliderValuesBecomeWholeVolumes)
{
    // Values are rounded to the nearest whole number with halves going up, and then held between 0
    // and 100. NaN gives 0, the quiet end of the range.
    EXPECT_EQ(PlayerSliderVolume(49.5), 50);
    EXPECT_EQ(PlayerSliderVolume(49.4), 49);
    EXPECT_EQ(PlayerSliderVolume(100.4), 100);
    EXPECT_EQ(PlayerSliderVolume(250), 100);
    EXPECT_EQ(PlayerSliderVolume(-3), 0);
    EXPECT_EQ(PlayerSliderVolume(std::nan("")), 0);
}

// The player views as a user meets them: the compact player, the player list cell, the full-screen
// player and the album-cover cell, driven by statuses and taps against the fake controller, on a
// manual clock for the echo guard, the seek timer and the delayed free.
#include "base/clock.h"
#include "base/delayedtask.h"
#include "media/camerastreams.h"
#include "media/mediacells.h"
#include "media/playercontrols.h"
#include "media/playerwidgets.h"
#include "media/sonoscell.h"
#include "media/sonoscompact.h"
#include "media/sonosfsview.h"
#include "media/sonosimagecell.h"
#include "model/pagecomponent.h"
#include "model/theme.h"
#include "pages/cellfactory.h"
#include "pages/flexlabel.h"
#include "pages/layout.h"
#include "pages/zlabel.h"
#include "support/fakecontroller.h"
#include "support/testpagekit.h"
#include "support/testutil.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSlider>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The same id serves as the player's own id in the node options and as the Kitchen's device_id in
// extended(), and that match is what makes Kitchen the own room in the full-screen tests.
const QString kUdn = QStringLiteral("RINCON_1");
const QString kSection = QString(QChar(0x00A7));

// Builds the group text a command is expected under, so group("MUTE") gives
// execcommandSONOSRINCON_1§MUTE. The second parameter is for commands addressed to another room's
// device instead of this player.
QString group(const QString& command, const QString& id = kUdn)
{
    return QStringLiteral("execcommandSONOS") + id + kSection + command;
}

// The flags are read by position, so "X------" means playing with nothing else allowed. There is
// no online member, and its absence counts as online. The position of 3725000 ms in a track of
// 4000000 ms reads 1:02:05 elapsed and 4:35 remaining, and the encoded quotes in tx1 let tests see
// that titles are decoded.
QJsonObject statusObject(const QString& flags, bool muted = false, int volume = 30)
{
    QJsonObject meta {{"tx1", "Song &quot;One&quot;"}, {"tx2", "Artist"}, {"tx3", "Album"},
        {"img", "http://10.0.0.9/art/1.jpg"}, {"curpos", 3725000}, {"duration", 4000000},
        {"group_name", "Kitchen + 1"}};
    QJsonObject base {{"status", flags}, {"muted", muted}, {"volume", volume}};
    return QJsonObject {{"meta", meta}, {"base", base}};
}

// Takes the object by value, so the caller's basic status stays without ext. The own room is put
// second in grinfo on purpose: a view that kept the incoming order would fail the tests that
// expect it first.
QJsonObject extended(QJsonObject o)
{
    // A favourite's command is com, then iid, then a capital X, so the second entry here is sent
    // as PLP:2X.
    const QJsonArray pl {QJsonObject {{"icon", "fav"}, {"name", "Radio"}, {"iid", "R:1"}, {"com", "FAV"}},
        QJsonObject {{"icon", "pl"}, {"name", "Party"}, {"iid", "P:2"}, {"com", "PL"}}};
    const QJsonArray gr {QJsonObject {{"device_name", "Bath"}, {"device_id", "RINCON_2"}, {"inc", false},
                             {"device_mute", false}, {"device_volume", 20}},
        QJsonObject {{"device_name", "Kitchen"}, {"device_id", kUdn}, {"inc", true}, {"device_mute", false},
            {"device_volume", 40}}};
    o.insert("ext", QJsonObject {{"plinfo", pl}, {"grinfo", gr}});
    return o;
}

using testutil::b64;
using testutil::json;

// Encodes a real square picture in memory, so that parseImage() gets bytes it can decode and the
// side length can be recognised afterwards in the size of the shown picture.
QByteArray png(int side)
{
    QImage img(side, side, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Members of the derived fixtures and locals of a test are destroyed before the members here, so
// the views go away while the nodes, the clock and the controller they were made with still exist.
// A view moved into this base would have to be declared after nodes to keep that order.
class Players : public ::testing::Test {
protected:
    TFakeController door;
    TTestPageKit pk {door};
    TManualClockScope clock;
    // Owns what node() returns. The vector may move its unique_ptrs as it grows, but the
    // components themselves stay at their addresses, so the raw pointers given to views remain
    // valid until the test ends.
    std::vector<std::unique_ptr<TzarvoPageComponent>> nodes;

    void SetUp() override
    {
        pk.theme.setDesign(0, 1);
        RegisterMediaCells(pk.parts, TCameraStreams::Create());
        // Statuses that come in the first second after a view is made are held back.
        clock.advance(5000);
    }
    void TearDown() override { pk.theme.setDesign(0, 1); }

    // Makes a configured component. The options are one comma-separated string of key=value pairs,
    // such as udn=RINCON_1,en=0, and type, name, options and status group are all set before
    // initVisEn() is called. The fixture keeps ownership, so callers must not delete the result.
    TzarvoPageComponent* node(const char* type, const QString& extra, const QString& status = {})
    {
        auto n = std::make_unique<TzarvoPageComponent>();
        n->setComponentType(QString::fromLatin1(type));
        n->setName(QStringLiteral("Kitchen"));
        n->setOptions(extra);
        n->setStatusGroup(status);
        n->initVisEn();
        nodes.push_back(std::move(n));
        return nodes.back().get();
    }
    // Flattens the recorded sends to "group=value" in the order they were made, so a single
    // comparison checks number, order and content. It does not clear the record: a test that looks
    // at a later step calls door.sends.clear() first.
    QStringList groups() const
    {
        QStringList out;
        for (const auto& s : door.sends)
            out << s.group + QLatin1Char('=') + s.value;
        return out;
    }
};

// --- compact player ---

class Compact : public Players {
protected:
    void SetUp() override
    {
        Players::SetUp();
        host.resize(300, 160);
        player = new TzarvoSonosCompact(pk.cells(), &host, node("sonos", "compactplayer=1,udn=" + kUdn));
        player->resize(300, 145);
        host.show();
        // The base fixture's wait came before this player existed. These 1500 ms are longer than
        // the 1000 ms for which a view can hold statuses back, so the first setValue() of a test
        // is taken.
        clock.advance(1500);
    }
    QWidget host;
    // Not owned through this pointer: the player is made as a child of host, and host deletes it.
    TzarvoSonosCompact* player = nullptr;
};

// Tests that a tap changes the local state at once and starts a one-second window in which
// reported states are ignored. The mute picture shows the present state, sonosspeaker with sound
// and sonosmute without, so it tells which side won at each step.
TEST_F(Compact, MuteTwiceWithinTheGuardSendsBothAndTheEchoDoesNotFlipTheImage)
{
    player->setValue(b64(statusObject("X------")));
    ASSERT_TRUE(player->state.online);
    ASSERT_FALSE(player->offlineView->isVisible());
    EXPECT_EQ(player->controls->muteButton->pictureName(), "sonosspeaker");

    player->controls->onMuteButtonClick();
    EXPECT_EQ(player->controls->muteButton->pictureName(), "sonosmute");
    clock.advance(500);
    // The player's state from before the tap comes back: not shown.
    player->setValue(b64(statusObject("X------", false)));
    EXPECT_EQ(player->controls->muteButton->pictureName(), "sonosmute");
    // The second tap goes by the state on screen, which is muted, and therefore sends UNMUTE. Had
    // the late status been taken, the player would have counted as unmuted and MUTE would have
    // gone out twice.
    player->controls->onMuteButtonClick();
    EXPECT_EQ(groups(), QStringList({group("MUTE") + "=x", group("UNMUTE") + "=x"}));
    EXPECT_EQ(player->controls->muteButton->pictureName(), "sonosspeaker");

    // 1001 ms after the last tap the player's word counts again.
    clock.advance(1000);
    // Exactly 1000 ms after the second tap the window still holds: the status says muted, yet the
    // speaker picture stays. One millisecond later the same status is taken, so the limit itself
    // belongs to the window.
    player->setValue(b64(statusObject("X------", true)));
    EXPECT_EQ(player->controls->muteButton->pictureName(), "sonosspeaker");
    clock.advance(1);
    player->setValue(b64(statusObject("X------", true)));
    EXPECT_EQ(player->controls->muteButton->pictureName(), "sonosmute");
}

// The guard holds back only what comes in, not what the user sends. The tap on play opens the
// window, and 200 ms later a slider change to 64 must still go out as SVOLUME.
TEST_F(Compact, WithinTheGuardTheSliderStillSendsTheVolume)
{
    player->setValue(b64(statusObject("X------", false, 30)));
    EXPECT_EQ(player->controls->slider->value(), 30);
    player->controls->onPlayButtonClick();
    clock.advance(200);
    player->setValue(b64(statusObject("X------", false, 30)));
    door.sends.clear();
    player->controls->slider->setValue(64);
    EXPECT_EQ(groups(), QStringList({group("SVOLUME") + "=64"}));
    // A status moving the slider sends nothing.
    clock.advance(2000);
    door.sends.clear();
    // With the window over, the status moves the slider from 64 to 12. That raises the same value
    // change as a drag, so the view has to tell its own update from the user's; otherwise each
    // reported volume would be sent back to the player.
    player->setValue(b64(statusObject("X------", false, 12)));
    EXPECT_EQ(player->controls->slider->value(), 12);
    EXPECT_TRUE(door.sends.isEmpty());
}

TEST_F(Compact, UnreadableValuesAndADisabledNodeKeepTheCover)
{
    // Three ways to be unreadable: no base 64, JSON that is an array instead of an object, and a
    // base object without flags. Each round first applies a good status, so the cover is seen to
    // come back and not merely to have stayed.
    for (const QString& bad : {QStringLiteral("%%%"), QString::fromLatin1(QByteArray("[1,2]").toBase64()),
             b64(QJsonObject {{"base", QJsonObject {{"online", false}}}})}) {
        player->setValue(b64(statusObject("X------")));
        // isHidden() reports the cover's own hidden flag, whereas isVisible() would also depend on
        // the parents being shown.
        ASSERT_TRUE(player->offlineView->isHidden());
        player->setValue(bad);
        EXPECT_FALSE(player->offlineView->isHidden()) << bad.toStdString();
        EXPECT_FALSE(player->state.online);
    }
    // A player reporting itself offline is covered; the cover takes the taps.
    QJsonObject off = statusObject("X------");
    // toObject() returns a copy, so the nested object is taken out, changed and put back. Changing
    // the copy alone would leave the status as it was. The other tests that edit meta, base or ext
    // follow the same pattern.
    QJsonObject base = off["base"].toObject();
    base["online"] = false;
    off["base"] = base;
    player->setValue(b64(off));
    EXPECT_FALSE(player->offlineView->isHidden());

    // Disabled by its options, as a configuration disables it.
    auto* pc = node("sonos", "udn=" + kUdn + ",en=0");
    auto* disabled = new TzarvoSonosCompact(pk.cells(), &host, pc);
    disabled->show();
    clock.advance(1500);
    disabled->setValue(b64(statusObject("X------")));
    // The status is taken in although the player stays covered. Being online and being enabled are
    // separate conditions, and the cover goes only when both hold.
    EXPECT_TRUE(disabled->state.online);
    EXPECT_FALSE(disabled->offlineView->isHidden());
}

// Changing the colour redraws the buttons, which must keep the pictures chosen by the last status.
// The play button shows what a tap would do, hence pause while playing, while the mute button
// shows the state the player is in.
TEST_F(Compact, RecolouringWhilePlayingKeepsThePauseImage)
{
    player->setValue(b64(statusObject("X------", true)));
    player->setFGColor(0xFFFF0000);
    EXPECT_EQ(player->controls->playButton->pictureName(), "sonospause");
    EXPECT_EQ(player->controls->muteButton->pictureName(), "sonosmute");
    EXPECT_EQ(player->controls->playButton->tint(), 0xFFFF0000u);
}

// The status would put a configured player online and playing. Without a node there is no
// configuration to apply it to, so the state keeps its starting values and the cover stays.
TEST_F(Compact, WithoutANodeNothingIsApplied)
{
    auto* bare = new TzarvoSonosCompact(pk.cells(), &host, nullptr);
    bare->show();
    bare->setValue(b64(statusObject("X------")));
    EXPECT_FALSE(bare->state.online);
    EXPECT_FALSE(bare->state.playing);
    EXPECT_FALSE(bare->offlineView->isHidden());
}

// --- player list cell ---

class ListCell : public Players {
protected:
    void SetUp() override
    {
        Players::SetUp();
        layout = std::make_unique<TzarvoLayout>(pk.kit);
        layout->resize(800, 600);
        // The controller gets a plain pointer to the layout, whose top frame later becomes the
        // parent of the full-screen player. It has to be set before a test opens one.
        door.layout = layout.get();
        cell.reset(new TzarvoSonosCell(pk.cells(), nullptr, node("sonos", "udn=" + kUdn)));
        cell->resize(400, cell->height());
        cell->show();
        clock.advance(1500);
    }
    // The order matters. Freeing the cell closes an open full-screen player, whose own deletion is
    // delayed; advancing the clock lets that deletion run while layout and controller are still
    // alive. The controller's pointer is cleared before the layout goes, so it never points to a
    // freed one.
    void TearDown() override
    {
        cell.reset();
        // The full-screen players closed by a test are freed now.
        clock.advance(5000);
        door.layout = nullptr;
        layout.reset();
        Players::TearDown();
    }
    std::unique_ptr<TzarvoLayout> layout;
    std::unique_ptr<TzarvoSonosCell> cell;
};

TEST_F(ListCell, PlayPauseShowsTheOtherImageAtOnceAndRepeatCycles)
{
    // By position these flags mean playing, previous and next allowed, no shuffle, repeat
    // available but off, and seeking allowed.
    cell->setValue({}, {}, b64(statusObject("Xxx-x-x")), 0);
    ASSERT_TRUE(cell->state.playing);
    EXPECT_EQ(cell->musicLabel->text(), "Song \"One\"");
    // No time passes between the taps and no status arrives, so each one works from the state the
    // previous tap left: PAUSE and then PLAY, and for repeat from off to all, one and off again.
    cell->controls->onPlayButtonClick();
    EXPECT_EQ(cell->controls->playButton->pictureName(), "sonosplay");
    cell->controls->onPlayButtonClick();
    EXPECT_EQ(cell->controls->playButton->pictureName(), "sonospause");
    cell->controls->onRepeatButtonClick();
    cell->controls->onRepeatButtonClick();
    cell->controls->onRepeatButtonClick();
    EXPECT_EQ(groups(),
        QStringList({group("PAUSE") + "=x", group("PLAY") + "=x", group("REPEAT") + "=Repeat all",
            group("REPEAT") + "=Repeat one", group("REPEAT") + "=No repeat"}));
    // Shuffle is not available in these flags: the button is hidden and sends nothing.
    EXPECT_TRUE(cell->controls->shuffleButton->isHidden());
    door.sends.clear();
    // Calls the handler directly, past the hidden button, to show that the handler itself checks
    // the flag and does not rely on the button being out of reach.
    cell->controls->onShuffleButtonClick();
    EXPECT_TRUE(door.sends.isEmpty());
}

// Only the third flag is set, so next is allowed and previous is not. A refused button is dimmed
// to half opacity rather than hidden, so it can still be tapped, and the handler has to drop the
// command: two taps give one send.
TEST_F(ListCell, PreviousAndNextOnlyWhenTheFlagsAllowThem)
{
    cell->setValue({}, {}, b64(statusObject("X-x----")), 0);
    EXPECT_EQ(cell->controls->prevButton->opacity(), 0.5);
    EXPECT_EQ(cell->controls->nextButton->opacity(), 1.0);
    cell->controls->onPrevButtonClick();
    cell->controls->onNextButtonClick();
    EXPECT_EQ(groups(), QStringList({group("NEXT") + "=x"}));
}

TEST_F(ListCell, PushedLinesApplyOnlyWhenTheirIdHoldsThePlayersId)
{
    cell->processStatusString(QStringLiteral("sonosbas-RINCON_7"), b64(statusObject("X------")), "T");
    EXPECT_FALSE(cell->state.online);
    // The id may stand anywhere in the line's name, here with text before and after it. The first
    // line named RINCON_7 and left the cell offline.
    cell->processStatusString(QStringLiteral("x-sonosbas-") + kUdn + "-y", b64(statusObject("X------")), "T");
    EXPECT_TRUE(cell->state.online);
    EXPECT_TRUE(cell->state.playing);

    // A cell without a player id takes no line (an empty id is in every one).
    std::unique_ptr<TzarvoSonosCell> bare(new TzarvoSonosCell(pk.cells(), nullptr, node("sonos", QString())));
    bare->show();
    clock.advance(1500);
    bare->processStatusString(QStringLiteral("sonosbas-RINCON_7"), b64(statusObject("X------")), "T");
    EXPECT_FALSE(bare->state.online);
    door.reads.clear();
    // With no player id there is no status name to ask for either, so a refresh makes no read at
    // all.
    bare->RefreshValues();
    EXPECT_TRUE(door.reads.isEmpty());
}

// The extended status carries the favourites and rooms that the full-screen player needs. A basic
// status does not satisfy the cell, so the next refresh asks for sonosext again; only after an
// extended one has been stored does it turn to sonosbas.
TEST_F(ListCell, ReadsTheExtendedStatusUntilOneCame)
{
    cell->RefreshValues();
    ASSERT_FALSE(door.reads.isEmpty());
    EXPECT_EQ(door.reads.back().group, "sonosext-" + kUdn);
    cell->setValue({}, {}, b64(statusObject("X------")), 0);
    cell->RefreshValues();
    EXPECT_EQ(door.reads.back().group, "sonosext-" + kUdn);
    cell->setValue({}, {}, b64(extended(statusObject("X------"))), 0);
    cell->RefreshValues();
    EXPECT_EQ(door.reads.back().group, "sonosbas-" + kUdn);
}

TEST_F(ListCell, FullScreenShowsTheStoredStatusAndClosingThenFreeingTheCellFreesItOnce)
{
    cell->setValue({}, {}, b64(extended(statusObject("X-x-1-x"))), 0);
    cell->onFSButtonClick();
    ASSERT_TRUE(cell->sfv);
    // A guarded pointer of the test's own, since the cell drops its pointer on closing. It turns
    // null by itself when the view is deleted, which lets the test find out when that happens.
    QPointer<TSonosFSView> v = cell->sfv.data();
    EXPECT_EQ(v->parentWidget(), layout->getTopFrame());
    // Favourites and rooms before any new status; own room first.
    ASSERT_EQ(v->favpl.size(), 2u);
    ASSERT_EQ(v->groups.size(), 2u);
    EXPECT_EQ(v->groups[0]->room.deviceId, kUdn);
    EXPECT_EQ(v->musicLabel1->text(), "Song \"One\"");
    EXPECT_EQ(v->musicLabel2->text(), "Album");
    // 3725000 ms are 3725 s, that is 1 h 2 min 5 s. The remaining 275000 ms are 275 s, or 4:35.
    EXPECT_EQ(v->seekLabel1->text(), "1:02:05");
    EXPECT_EQ(v->seekLabel2->text(), "- 4:35");
    EXPECT_TRUE(door.calls.contains("getSonosImage http://10.0.0.9/art/1.jpg"));

    // Statuses the cell receives go to the open player too.
    cell->setValue({}, {}, b64(statusObject("-------", true, 70)), 0);
    EXPECT_FALSE(v->state.playing);
    EXPECT_EQ(v->controls->slider->value(), 70);

    // Closing separates three things: the cell forgets the view, the view leaves the top frame,
    // and its deletion follows later. It must not be deleted at once, because the exit handler
    // that started all this is still running inside it.
    v->onExitButtonClick();
    EXPECT_FALSE(cell->sfv);
    EXPECT_TRUE(v);
    EXPECT_EQ(v->parentWidget(), nullptr);
    clock.advance(1000);
    // The cell goes away midway through the delay. It must neither take the view with it nor stop
    // the pending deletion: the view is still there now and gone one second later.
    cell.reset();
    EXPECT_TRUE(v);
    clock.advance(1000);
    EXPECT_FALSE(v);
}

// Here nobody taps exit. The cell's destructor has to close the open view itself, or the view
// would stay in the layout with callbacks into a cell that no longer exists. After that the same
// delayed deletion applies.
TEST_F(ListCell, FreeingTheCellClosesItsFullScreenPlayer)
{
    cell->onFSButtonClick();
    QPointer<TSonosFSView> v = cell->sfv.data();
    ASSERT_TRUE(v);
    cell.reset();
    EXPECT_TRUE(v);
    EXPECT_EQ(v->parentWidget(), nullptr);
    clock.advance(2000);
    EXPECT_FALSE(v);
}

// --- full-screen player ---

class FullScreen : public Players {
protected:
    void SetUp() override
    {
        Players::SetUp();
        top.resize(800, 700);
        TFullScreenPlayerRequest r;
        r.UDN = kUdn;
        // The three callbacks are the view's way back to whoever opened it. The fixture only
        // counts them, so tests can check that the view closes, reports activity and asks for
        // values exactly when it should.
        r.endSonosFS = [this] { ++ends; };
        r.userActive = [this] { ++active; };
        r.RefreshValues = [this] { ++refreshes; };
        view = static_cast<TSonosFSView*>(MakeFullScreenPlayer(pk.cells(), r, &top));
        top.show();
    }
    // Hands over plain JSON text. The cells receive base 64 and decode it first, but the
    // full-screen player works on the decoded text.
    void apply(const QJsonObject& o) { view->processJson(json(o)); }
    QWidget top;
    TSonosFSView* view = nullptr;
    int ends = 0;
    int active = 0;
    int refreshes = 0;
};

TEST_F(FullScreen, TimesFollowPositionAndDurationAndThePositionRunsWhilePlaying)
{
    QJsonObject o = statusObject("X-----x");
    QJsonObject meta = o["meta"].toObject();
    // Starts 1500 ms before the end: 3998500 ms reads 1:06:38, one second later 3999500 ms reads
    // 1:06:39, and the next tick would reach 4000500 ms but is cut to the duration, 1:06:40.
    meta["curpos"] = 3998500;
    o["meta"] = meta;
    apply(o);
    EXPECT_EQ(view->seekLabel1->text(), "1:06:38");
    // Neither the status nor the ticking counts as a user: the panel may still go idle.
    EXPECT_EQ(active, 0);
    clock.advance(1000);
    EXPECT_EQ(view->seekLabel1->text(), "1:06:39");
    clock.advance(1000);
    // It stops at the duration.
    EXPECT_EQ(view->seekLabel1->text(), "1:06:40");
    EXPECT_EQ(view->seekLabel2->text(), "- 0:00");
    EXPECT_DOUBLE_EQ(view->seekImage->fraction(), 1.0);
    EXPECT_EQ(active, 0);

    // A duration of 0, for a source without a known length, must give a fraction of 0 and not a
    // division by zero.
    meta["duration"] = 0;
    meta["curpos"] = 0;
    o["meta"] = meta;
    apply(o);
    EXPECT_EQ(view->seekLabel1->text(), "0:00");
    EXPECT_EQ(view->seekLabel2->text(), "- 0:00");
    EXPECT_DOUBLE_EQ(view->seekImage->fraction(), 0.0);
}

// The view counts a playing track on each second; the next status, a second behind that count,
// does not set the time back. A new track, a seek and a pause are shown as reported.
TEST_F(FullScreen, ElapsedTimeNeverStepsBackBetweenStatuses)
{
    QJsonObject o = statusObject("X-----x");
    QJsonObject meta = o["meta"].toObject();
    // Sends a status with the given position and flags. It works on the captured meta, so a title
    // changed by the test stays changed in all later calls.
    const auto at = [&](qint64 pos, const char* flags = "X-----x") {
        meta["curpos"] = double(pos);
        o["meta"] = meta;
        QJsonObject base = o["base"].toObject();
        base["status"] = QString::fromLatin1(flags);
        o["base"] = base;
        apply(o);
    };
    at(130000);
    EXPECT_EQ(view->seekLabel1->text(), "2:10");
    clock.advance(3000);
    EXPECT_EQ(view->seekLabel1->text(), "2:13");
    at(132000); // the controller's position, sampled a moment before
    EXPECT_EQ(view->seekLabel1->text(), "2:13");
    clock.advance(1000);
    EXPECT_EQ(view->seekLabel1->text(), "2:14");
    at(60000); // a seek back
    EXPECT_EQ(view->seekLabel1->text(), "1:00");
    // Only 1000 ms behind the shown 1:00, which would be put down to lag while playing. Because
    // the player is now paused, the reported position is shown all the same.
    at(59000, "------x"); // paused: as reported
    EXPECT_EQ(view->seekLabel1->text(), "0:59");
    at(61000);
    clock.advance(2000);
    meta["tx1"] = QStringLiteral("Another song"); // a new track starts over
    at(1000);
    EXPECT_EQ(view->seekLabel1->text(), "0:01");
}

TEST_F(FullScreen, SeekSendsThePositionUnderTheFingerOnlyWhenItMay)
{
    QJsonObject o = statusObject("X-----x");
    apply(o);
    const int w = view->seekImage->width();
    ASSERT_GT(w, 0);
    // Real division keeps the fraction exact for any pixel width. A quarter of 4000000 ms is
    // 1000000 ms, or 16:40, and the label shows it at once without waiting for a status.
    view->seekMouseUp(w / 4.0);
    EXPECT_EQ(groups(), QStringList({group("SEEK") + "=1000000"}));
    EXPECT_EQ(view->seekLabel1->text(), "16:40");

    struct Case {
        const char* what;
        const char* flags;
        int duration;
    };
    // One case per condition: 99 ms is just below the shortest duration that can be sought in, and
    // the second set of flags lacks the x in position seven.
    const Case cases[] = {{"duration 99", "X-----x", 99}, {"seeking not allowed", "X------", 4000000}};
    for (const Case& c : cases) {
        QJsonObject meta = o["meta"].toObject();
        meta["duration"] = c.duration;
        QJsonObject s = o;
        s["meta"] = meta;
        QJsonObject base = s["base"].toObject();
        base["status"] = QString::fromLatin1(c.flags);
        s["base"] = base;
        apply(s);
        door.sends.clear();
        view->seekMouseUp(w / 2.0);
        EXPECT_TRUE(door.sends.isEmpty()) << c.what;
    }
}

// With a first text the lines are the title and the album. Without it the album moves up and the
// artist takes the second line.
TEST_F(FullScreen, LinesWhenTheFirstIsEmpty)
{
    QJsonObject o = statusObject("X------");
    QJsonObject meta = o["meta"].toObject();
    meta["tx1"] = "";
    o["meta"] = meta;
    apply(o);
    EXPECT_EQ(view->musicLabel1->text(), "Album");
    EXPECT_EQ(view->musicLabel2->text(), "Artist");
}

TEST_F(FullScreen, AMissingLineLeavesItOfflineAndCoveredButTheExitWorks)
{
    QJsonObject o = statusObject("X------");
    QJsonObject meta = o["meta"].toObject();
    meta.remove("tx3");
    o["meta"] = meta;
    apply(o);
    EXPECT_FALSE(view->state.online);
    EXPECT_FALSE(view->offlineView1->isHidden());
    EXPECT_FALSE(view->offlineView2->isHidden());
    // The exit has to work while both covers are up, or an unreachable player would leave the user
    // stuck in the full-screen view.
    view->onExitButtonClick();
    EXPECT_EQ(ends, 1);
    apply(statusObject("X------"));
    EXPECT_TRUE(view->offlineView1->isHidden());
}

TEST_F(FullScreen, FavouriteTapSendsItsGroupAndClosesThePanel)
{
    apply(extended(statusObject("X------")));
    view->onFavPLButtonClick();
    EXPECT_TRUE(view->favouritesOpen());
    EXPECT_FALSE(view->popupPanel2->isHidden());
    ASSERT_EQ(view->favpl.size(), 2u);
    view->favpl[1]->onClickItem();
    EXPECT_EQ(groups(), QStringList({group("PLP:2X") + "=x"}));
    EXPECT_FALSE(view->favouritesOpen());
    // Opening the rooms closes the favourites, and the other way round.
    view->onFavPLButtonClick();
    view->onRoomButtonClick();
    EXPECT_TRUE(view->roomsOpen());
    EXPECT_FALSE(view->favouritesOpen());
    // Puts the slide at 300 ms by hand, as no event loop runs here. The panel is hidden only when
    // its slide has ended; until then it counts as closed but is still on screen.
    view->favouritesSlide->setCurrentTime(300);
    EXPECT_TRUE(view->popupPanel2->isHidden());
}

// An open panel covers the view to its bottom edge: below a short list no strip of the album
// art (nor of the titles) shows.
TEST_F(FullScreen, OpenPanelsCoverTheArtBelowTheirRows)
{
    apply(extended(statusObject("X------")));
    QImage red(300, 300, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    red.save(&buf, "PNG");
    view->parseImage(png);
    ASSERT_FALSE(view->metaImage->isHidden());
    const QRect art = view->metaImage->geometry();
    // Ends the slide at once, lets waiting layout and paint events run, and then draws the view
    // with its children into an image. The panel must start at the top left corner and take the
    // full width.
    const auto shows = [this](QWidget* panel, QPropertyAnimation* slide) {
        slide->setCurrentTime(slide->duration());
        QCoreApplication::processEvents();
        EXPECT_EQ(panel->geometry(), QRect(0, 0, view->width(), panel->height()));
        return view->grab().toImage();
    };
    view->onFavPLButtonClick();
    // A condition for the pixel check: the last row has to end well above the sampled point.
    // Otherwise the pixel could belong to a row and would prove nothing about the area below the
    // list.
    ASSERT_LT(view->favpl.back()->geometry().bottom() + 50, art.bottom() - 10);
    QImage shot = shows(view->popupPanel2, view->favouritesSlide);
    // The art is plain red, so any gap in the panel would show as red instead of the background
    // colour. Setting the alpha bits makes the comparison depend on the colour alone.
    EXPECT_EQ(shot.pixel(art.center().x(), art.bottom() - 5) | 0xff000000u, view->colours.bg1)
        << "favourites";
    view->onRoomButtonClick();
    shot = shows(view->popupPanel1, view->roomsSlide);
    EXPECT_EQ(shot.pixel(art.center().x(), art.bottom() - 5) | 0xff000000u, view->colours.bg1) << "rooms";
}

TEST_F(FullScreen, RoomsOwnRoomFirstAndItsCheckDoesNothing)
{
    apply(extended(statusObject("X------")));
    ASSERT_EQ(view->groups.size(), 2u);
    TgroupItem* own = view->groups[0];
    TgroupItem* bath = view->groups[1];
    EXPECT_TRUE(own->room.first);
    EXPECT_EQ(own->incButton->tint(), 0xFFBBBBBBu);
    // A player cannot leave its own group, so this tap neither sends a command nor asks for new
    // values.
    own->onClickEnable();
    EXPECT_TRUE(door.sends.isEmpty());
    EXPECT_EQ(refreshes, 0);

    // The row flips its own state before any status confirms it. That is why the second tap
    // further down sends REMOVE instead of a second ADD. Both name this player first and append
    // the room's id to the command word.
    bath->onClickEnable();
    EXPECT_TRUE(bath->room.inGroup);
    EXPECT_EQ(groups(), QStringList({group("ADDDEVICETOMYGROUPRINCON_2") + "=x"}));
    EXPECT_EQ(refreshes, 1);
    door.sends.clear();
    // The slider placed on the known volume sends nothing; a new value names the room.
    bath->vslider->setValue(20);
    EXPECT_TRUE(door.sends.isEmpty());
    // Volume and mute go to the room's own id, unlike adding and removing, which go to the player
    // whose group changes.
    bath->vslider->setValue(55);
    bath->onClickMute();
    bath->onClickEnable();
    EXPECT_EQ(groups(),
        QStringList({group("DEVICESVOLUME", "RINCON_2") + "=55", group("DEVICEMUTE", "RINCON_2") + "=x",
            group("REMOVEDEVICEFROMMYGROUPRINCON_2") + "=x"}));
}

TEST_F(FullScreen, AStatusRebuildsTheRowsAndOnlyWhenItCarriesThem)
{
    apply(extended(statusObject("X------")));
    ASSERT_EQ(view->favpl.size(), 2u);
    // A basic status leaves the lists as they were.
    apply(statusObject("X------"));
    EXPECT_EQ(view->favpl.size(), 2u);
    EXPECT_EQ(view->groups.size(), 2u);
    QJsonObject o = extended(statusObject("X------"));
    QJsonObject ext = o["ext"].toObject();
    // The ext object now has favourites but no rooms. Each list is replaced on its own: one row
    // remains of the two favourites, and both rooms stay. An unknown icon word gives icon 0.
    ext["plinfo"] = QJsonArray {QJsonObject {{"icon", "x"}, {"name", "Only"}, {"iid", "1"}, {"com", "C"}}};
    ext.remove("grinfo");
    o["ext"] = ext;
    apply(o);
    ASSERT_EQ(view->favpl.size(), 1u);
    EXPECT_EQ(view->favpl[0]->entry.icon, 0);
    EXPECT_EQ(view->groups.size(), 2u);
}

TEST_F(FullScreen, ArtReplacesThePictureAndBadBytesKeepIt)
{
    view->parseImage(png(32));
    EXPECT_EQ(view->metaImage->picture().size(), QSize(32, 32));
    // Bytes that cannot be decoded leave the old picture in place, so a failed transfer does not
    // blank the cover.
    view->parseImage(QByteArray("no picture"));
    EXPECT_EQ(view->metaImage->picture().size(), QSize(32, 32));
    // The same address again is not fetched again.
    apply(statusObject("X------"));
    apply(statusObject("X------"));
    EXPECT_EQ(door.calls.count("getSonosImage http://10.0.0.9/art/1.jpg"), 1);
}

// --- album-cover cell ---

TEST_F(Players, AlbumCoverFetchesOncePerAddressAndKeepsThePictureOnBadBytes)
{
    std::unique_ptr<TzarvoBaseCell> made
        = CreateCellFor(pk.kit, nullptr, node("albumcover", QString(), QStringLiteral("4/1/9")), false, 0);
    auto* cell = qobject_cast<TzarvoImageCell*>(made.get());
    ASSERT_TRUE(cell);
    // This cell reads the status group set on its node, not a name derived from a player id.
    cell->RefreshValues();
    ASSERT_FALSE(door.reads.isEmpty());
    EXPECT_EQ(door.reads.back().group, "4/1/9");

    const QString url = QStringLiteral("http://a/b.jpg");
    cell->setValue({}, {}, url, 0);
    cell->setValue({}, {}, url, 0);
    EXPECT_EQ(door.calls.count("getSonosImage " + url), 1);
    cell->parseImage(png(16));
    EXPECT_FALSE(cell->image->picture().isNull());
    cell->parseImage(QByteArray("\x89PNG broken"));
    EXPECT_FALSE(cell->image->picture().isNull());

    // Seven characters are too short to be an address. The picture is cleared and the earlier
    // address forgotten, which is why the same address is fetched again right afterwards and its
    // count rises to 2.
    cell->setValue({}, {}, QStringLiteral("1234567"), 0);
    EXPECT_TRUE(cell->image->picture().isNull());
    cell->setValue({}, {}, url, 0);
    EXPECT_EQ(door.calls.count("getSonosImage " + url), 2);
    // An address that would add a line to the request is not asked for.
    cell->setValue({}, {}, QStringLiteral("http://a/\r\nx.jpg"), 0);
    // Counts the requests for every address, so a request with a shortened or altered form of the
    // refused address would be noticed too.
    EXPECT_EQ(door.calls.filter("getSonosImage").size(), 2);
}

} // namespace

// Replies and failures by reply code, twins, sender detachment and the release of requests.
#include "mivofakes.h"

#include "base/languages.h"
#include "base/localimages.h"
#include "base/log.h"
#include "base/valuestore.h"
#include "controller/replytable.h"
#include "model/pagecomponent.h"

#include "support/testmivo.h"
#include "support/testutil.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <set>
#include <string>

namespace {

// The tests share one pattern: a call on mivo creates a request, last() or con->sent picks it up,
// and answer() or fail() completes it by hand. What was shown to the user is then read from the
// fake dialogs. Time moves only when a test moves it, which the tests about freeing completed
// requests depend on.
class ReplyDispatch : public MivoFixture {
protected:
    // Installed as a member, so the manual clock covers the whole body of a test.
    TManualClockScope clock {1'700'000'000'000};
    // The warnings are compared untranslated: the fixture's languages have no table loaded.
};

// The reply to a single read is cut by position, not by its labels: the id starts after 12
// characters of the first line and the value after 7 of the second. A reply too short for that
// delivers nothing.
TEST_F(ReplyDispatch, SingleReadReachesCellsAndPhotoPagesOnlyInTheExpectedShape)
{
    FakeCell cell;
    FakePhotoPage photo;
    struct Case {
        const char* reply;
        const char* expected; // empty: nothing delivered
    };
    // "statusgroup:" is 12 characters and "value: " is 7, so the first case gives 1/1/1 and 21.5;
    // the second has other letters of the same length and gives X and V. The number after the
    // slash is the tag of the call, 4.
    const Case cases[] = {
        {"statusgroup:1/1/1\nvalue: 21.5\n", "1/1/1=21.5/4"},
        {"abcdefghijklX\nabcdefgV\nrest", "X=V/4"},
        {"abcdefghijkl\nabcdefgV\n", ""}, // first line of exactly 12 characters
        {"abcdefghijklX\nabcdefg\n", "X=/4"}, // 8 characters with the line feed: an empty value
        {"abcdefghijklX\nabcdefg", ""}, // 7 characters: too short
        {"no line feed at all", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // The casts give the list one element type. A cell and a photo page are different
        // receivers and must see the same result.
        for (QObject* receiver : {static_cast<QObject*>(&cell), static_cast<QObject*>(&photo)}) {
            cell.got.clear();
            photo.got.clear();
            mivo->getValueForGroup("1/1/1", receiver, 4);
            answer(last(), 200, QString::fromLatin1(c.reply));
            const QStringList& got = receiver == &cell ? cell.got : photo.got;
            if (*c.expected)
                EXPECT_EQ(got, QStringList {QString::fromLatin1(c.expected)});
            else
                EXPECT_TRUE(got.isEmpty()) << got.join(',').toStdString();
        }
    }
}

// Reads made between initMultiRequest and doMultiRequest travel in one request. Its reply is a
// list of id and value lines, and a value goes to all readers that asked for its id, with the tag
// each of them gave.
TEST_F(ReplyDispatch, MultiReadDeliversEachValueToEveryReaderOfItsId)
{
    FakeCell a, b;
    TzarvoPageComponent node;
    node.setComponentType("flextext");
    FakePhotoPage photo;
    // A listener hears its values one by one through setValue and is then told through allSet that
    // the reply is finished.
    TSetValueListener listener;
    QStringList heard;
    int allSet = 0;
    listener.setValue = [&](const QString& id, const QString&, const QString& v, int tag) {
        heard << QStringLiteral("%1=%2/%3").arg(id, v).arg(tag);
    };
    listener.allSet = [&] { ++allSet; };

    mivo->initMultiRequest();
    mivo->getValueForGroup("1/1/1", &a, 1);
    mivo->getValueForGroup("1/1/2", &b, 2);
    mivo->getValueForGroup("1/1/1", &b, 3);
    // A node is named by an object and an id instead of a receiver of its own.
    mivo->getValueForNode("1/1/1", node.senderObject(), node.senderId(), 4);
    mivo->getValueForGroup("1/1/2", &listener, 5);
    // This group is missing from the reply, so its reader hears nothing.
    mivo->getValueForGroup("9/9/9", &photo, 6);
    mivo->doMultiRequest();
    // The first value has no id line before it and is passed over, both kinds of line end are
    // accepted, and 5/5/5 was asked for by nobody.
    answer(last(), 200, "value: 7\nid: 1/1/1\r\nvalue: 1\r\nid: 1/1/2\nvalue: 0\nid: 5/5/5\nvalue: x\n");
    EXPECT_EQ(a.got, QStringList {"1/1/1=1/1"});
    // The values arrive in the order of the reply: 1/1/1 comes first although this cell asked for
    // 1/1/2 first.
    EXPECT_EQ(b.got, (QStringList {"1/1/1=1/3", "1/1/2=0/2"}));
    EXPECT_EQ(node.currentSValue(), "1");
    EXPECT_EQ(heard, QStringList {"1/1/2=0/5"});
    // The call comes once for the reply, not once for a value.
    EXPECT_EQ(allSet, 1);
    EXPECT_TRUE(photo.got.isEmpty());
}

// The end of a reply is told only to a listener that received something from it; here the reply
// holds another group than the one asked for.
TEST_F(ReplyDispatch, MultiReadWithoutListenerValueCallsNoAllSet)
{
    TSetValueListener listener;
    int allSet = 0;
    listener.allSet = [&] { ++allSet; };
    mivo->initMultiRequest();
    mivo->getValueForGroup("1/1/1", &listener, 0);
    mivo->doMultiRequest();
    answer(last(), 200, "id: 2/2/2\nvalue: 1\n");
    EXPECT_EQ(allSet, 0);
}

// A receiver can withdraw from the reads it has started. They stay on their way, but their answers
// no longer reach it, and other readers in the same gathered request are not affected.
TEST_F(ReplyDispatch, RemoveAllSendersDetachesSingleAndGatheredReads)
{
    FakeCell cell, other;
    mivo->getValueForGroup("1/1/1", &cell, 0);
    // Kept because last() moves on with the next request.
    TzarvoRequest* r1 = last();
    mivo->getValueForGroup("1/1/2", &cell, 0);
    TzarvoRequest* r2 = last();
    mivo->initMultiRequest();
    mivo->getValueForGroup("1/1/3", &cell, 0);
    mivo->getValueForGroup("1/1/3", &other, 0);
    mivo->doMultiRequest();
    TzarvoRequest* multi = last();
    mivo->RemoveAllSenders(&cell);
    // The checks look at different marks of the same detachment: the sender is cleared, the
    // request is told to return nothing, and in the gathered one just the part of this cell is
    // cleared.
    EXPECT_EQ(r1->sender, nullptr);
    EXPECT_FALSE(r2->doReturn);
    EXPECT_EQ(multi->subrequests[0]->sender, nullptr);
    EXPECT_EQ(multi->subrequests[1]->sender, &other);
    // The withdrawn requests are still answered, as the controller knows nothing of the
    // withdrawal.
    answer(r1, 200, "abcdefghijklX\nabcdefgVZ\n");
    answer(multi, 200, "id: 1/1/3\nvalue: 5\n");
    EXPECT_TRUE(cell.got.isEmpty());
    EXPECT_EQ(other.got, QStringList {"1/1/3=5/0"});
}

// A receiver may be destroyed without withdrawing first. The requests notice its end and clear
// their sender, so a late reply has nowhere to go.
TEST_F(ReplyDispatch, AFreedSenderNeverGetsItsReply)
{
    auto cell = std::make_unique<FakeCell>();
    mivo->getValueForGroup("1/1/1", cell.get(), 0);
    TzarvoRequest* single = last();
    mivo->initMultiRequest();
    mivo->getValueForGroup("1/1/1", cell.get(), 0);
    mivo->doMultiRequest();
    TzarvoRequest* multi = last();
    cell.reset(); // without telling the controller object
    EXPECT_EQ(single->sender, nullptr);
    EXPECT_EQ(multi->subrequests[0]->sender, nullptr);
    // Nothing is left to compare here; the point is that these replies do not reach for the freed
    // cell.
    answer(single, 200, "abcdefghijklX\nabcdefgVZ\n");
    answer(multi, 200, "id: 1/1/1\nvalue: 5\n");
}

// The receivers of one reply are called in turn, and any of them may destroy another. The sender
// has to be looked at again right before its own delivery.
TEST_F(ReplyDispatch, ASenderFreedWhileAMultiReadIsDeliveredGetsNothingMore)
{
    auto victim = std::make_unique<FakeCell>();
    // Stands for a page that removes another cell when its value arrives: it frees the victim from
    // within the delivery.
    struct Killer : QObject, IzarvoValueReceiver {
        std::unique_ptr<FakeCell>* victim;
        void setValue(const QString&, const QString&, const QString&, int) override { victim->reset(); }
    } killer;
    killer.victim = &victim;
    mivo->initMultiRequest();
    mivo->getValueForGroup("1/1/1", &killer, 0);
    // The victim asks for the same id, so it can go while the value of that id is being handed
    // out.
    mivo->getValueForGroup("1/1/1", victim.get(), 0);
    mivo->doMultiRequest();
    answer(last(), 200, "id: 1/1/1\nvalue: 5\n");
    // Shows that the first receiver was called and the situation really came up.
    EXPECT_EQ(victim, nullptr);
}

TEST_F(ReplyDispatch, ASenderFreedWhileAWarningOfItsReplyWaitsGetsNothing)
{
    // The warnings of a reply wait in an event loop of their own, where the page that asked may
    // be rebuilt.
    auto cell = std::make_unique<FakeCell>();
    std::unique_ptr<FakePhotoPage> photo;
    // Runs while a fake dialog is open. The question about status 202 takes away the cell, the one
    // about a running simulation takes away the photo page.
    dialogs.whileOpen = [&](const TFakeDialogs::Asked& a) {
        if (a.kind == TFakeDialogs::Kind::YN)
            cell.reset();
        if (a.kind == TFakeDialogs::Kind::OC2)
            photo.reset();
    };
    mivo->getValueForGroup("1/1/1", cell.get(), 0);
    answer(last(), 202, "abcdefghijklX\nabcdefgVZ\n");
    // The cell went while the question was open, so the value had nobody left to go to.
    EXPECT_EQ(cell, nullptr);
    photo = std::make_unique<FakePhotoPage>();
    mivo->getValueForGroup("1/1/2", photo.get(), 0);
    TzarvoRequest* r = last();
    // Set on the waiting request so that its answer brings up the simulation question.
    r->simuPlayback = true;
    answer(r, 200, "abcdefghijklX\nabcdefgVZ\n");
    EXPECT_EQ(photo, nullptr);
}

// Status 202 leads to the question whether to reload. It is held back shortly after activation,
// while a configuration menu is open and for configuration images, and it is asked once.
TEST_F(ReplyDispatch, Status202AsksToReloadOnceOutsideGraceAndConfigMenus)
{
    QObject s;
    // A plain object as sender is enough, as the question depends on the status and not on the
    // value.
    auto read202 = [&] {
        mivo->getValueForGroup("1/1/1", &s, 0);
        answer(last(), 202, QString());
    };
    // While justActive is set, a 202 asks nothing.
    mivo->justActive = true;
    read202();
    EXPECT_EQ(dialogs.questions().size(), 0);
    mivo->justActive = false;
    mivo->setConfigMenuOpen(true);
    read202();
    EXPECT_EQ(dialogs.questions().size(), 0);
    mivo->setConfigMenuOpen(false);
    // An image request that answers 202 does not ask, even though the two other obstacles are gone
    // by now.
    mivo->getLocalImage(1, 1);
    answer(last(), 202, QString());
    EXPECT_EQ(dialogs.questions().size(), 0);
    // The first read with nothing in its way asks; the next one finds the question already asked.
    read202();
    EXPECT_EQ(dialogs.questions().size(), 1);
    read202();
    EXPECT_EQ(dialogs.questions().size(), 1);
}

// The two warnings are counted apart: the 204 still warns after a 203, while the second 203 is
// silent.
TEST_F(ReplyDispatch, NoKnxAndNoEnOceanWarnOnce)
{
    QObject s;
    mivo->getScenes(&s);
    answer(last(), 203, QString());
    mivo->getScenes(&s);
    answer(last(), 204, QString());
    mivo->getScenes(&s);
    answer(last(), 203, QString());
    EXPECT_EQ(dialogs.messages(),
        (QStringList {"There was no KNX connection. Check your device.",
            "There was no enOcean connection. Check your device."}));
}

TEST_F(ReplyDispatch, PresenceSimulationPlaybackAsksToTurnItOff)
{
    // The fake user accepts the question, which here means choosing to turn the simulation off.
    dialogs.answer = true;
    QObject s;
    mivo->getScenes(&s);
    last()->simuPlayback = true;
    answer(last(), 200, QString());
    ASSERT_EQ(dialogs.questions().size(), 1);
    EXPECT_EQ(dialogs.questions()[0], "Presence simulation is active.|Warning|Turn off|Close");
    // The last request is no longer the scene list but the one sent because the question was
    // accepted.
    EXPECT_EQ(last()->postcom, "/iphone/setsimulationstatus");
    EXPECT_EQ(last()->postbody.front(), "md5=abc\r\n\r\nstatus=-2\r\n");
}

// In these cases error 110 leaves the choice of warning to the HTTP status, while error 103 gives
// the general connection warning. Some kinds of request keep quiet where others warn.
TEST_F(ReplyDispatch, FailureWarningsByErrorAndStatus)
{
    struct Case {
        TReplyCode toDo;
        int errorNr;
        int status;
        QString message; // empty: none
    };
    // Shared by the expectation below; an empty text in a case means that no dialog may appear.
    const QString connect = "Could not succesfully connect to the device.";
    const std::vector<Case> cases = {
        {TReplyCode::SceneList, 110, 401, "Username, password or shared key are not valid."},
        {TReplyCode::SceneList, 110, 404,
            "This profile was not selected for a device, please check this in the configuration."},
        {TReplyCode::AlbumArt, 110, 404, ""},
        {TReplyCode::SceneList, 110, 406, "The request was not complete, check the settings."},
        {TReplyCode::SceneList, 110, 407, "The request was not complete, check the settings."},
        {TReplyCode::SceneList, 110, 408, "This user is not authorized for this operation."},
        {TReplyCode::SceneList, 110, 500, ""},
        {TReplyCode::SceneList, 103, 0, connect},
        {TReplyCode::AccountCheck, 101, 0, ""},
    };
    QObject s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Warnings are shown once until they are reset. Without this the case for 407 would stay
        // silent, as 406 has already shown the same text.
        mivo->ResetWarnings();
        dialogs.clear();
        // The kind of a request follows from the call that creates it, so the case's code picks
        // the call.
        if (c.toDo == TReplyCode::AlbumArt)
            mivo->getSonosImage("u", &s);
        else if (c.toDo == TReplyCode::AccountCheck)
            mivo->checkAccountSettings("u", "p", "k", "h", false, &s, 0, QString());
        else
            mivo->getScenes(&s);
        fail(last(), c.errorNr, c.status);
        // Compares the whole list, so a second dialog for the same failure would be noticed too.
        EXPECT_EQ(dialogs.messages(), c.message.isEmpty() ? QStringList {} : QStringList {c.message});
    }
}

// A reply given up for its size must not be reported as a failed connection, as the device was
// reached. The reason travels in the request's error text and ends up in both the dialog and the
// log.
TEST_F(ReplyDispatch, AReplyRefusedForItsSizeTellsTheReasonNotAConnectionFailure)
{
    const QString why = "the reply is larger (104 MB) than the 64 MB the program accepts";
    QTemporaryDir dir;
    const QString logPath = dir.filePath("log.txt");
    OpenLogFile(logPath);

    // The local side reached the controller and refused its 104 MB configuration; the remote
    // side could not connect at all: the pair tells the refusal, forced.
    mivo->OtherWarning = true;
    // Sends the request twice, first to the local address and then to the remote one. The two are
    // twins, and a failure is reported for the pair.
    mivo->reloadConfigProxy(nullptr);
    TzarvoRequest* local = con->sent[0].req;
    local->errorText = why;
    fail(local, kErrReplyTooLarge, 200);
    // The first failure is held back while the twin may still succeed.
    EXPECT_TRUE(dialogs.messages().isEmpty());
    fail(con->sent[1].req, 101, 0);
    // The twin failed later and for another reason, yet the refusal is the one told, as it
    // explains more than a missing connection.
    EXPECT_EQ(dialogs.messages(), QStringList {"The configuration could not be loaded: " + why + "."});

    // Any other reply: its own words, once-only like the connection warning.
    dialogs.clear();
    mivo->ResetWarnings();
    QObject s;
    // Fails twice with the same reason, and the list below still holds one message.
    for (int i = 0; i < 2; ++i) {
        mivo->getScenes(&s);
        last()->errorText = why;
        fail(last(), kErrReplyTooLarge, 200);
    }
    EXPECT_EQ(dialogs.messages(), QStringList {"The reply of the device could not be loaded: " + why + "."});
    // Closed before it is read back, so that the lines have been written out.
    CloseLogFile();

    QFile f(logPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(log.contains("Mivo.Warning The configuration could not be loaded: " + why))
        << log.toStdString();
    // The refusal must not be logged as a failed connection either.
    EXPECT_FALSE(log.contains("ConnectFailed")) << log.toStdString();
}

// Message and reason are translated separately and then joined, so neither part stays in English.
TEST_F(ReplyDispatch, AReplyRefusedForItsSizeIsToldInTheUsersLanguage)
{
    ASSERT_TRUE(words.load(QStringLiteral("de")));
    QObject s;
    mivo->getScenes(&s);
    // The reason arrives with its number, 32, already filled in. The translation still has to
    // recognise it and carry the number over into the German sentence.
    last()->errorText = QString::fromLatin1(kReasonNoEndMarker).arg(32);
    fail(last(), kErrReplyTooLarge, 200);
    EXPECT_EQ(dialogs.messages(),
        QStringList {
            "Die Antwort des Geräts konnte nicht geladen werden: der Controller hat mehr als 32 MB ohne "
            "Endekennung gesendet."});
}

TEST_F(ReplyDispatch, ConfigurationTwinsReportThePairsFailureOnce)
{
    int failedLoads = 0;
    // Counts pairs that failed, not single requests: the count rises by one when the second twin
    // has failed.
    mivo->onLoadProfileFailed = [&] { ++failedLoads; };
    const QString invalid = "Username, password or shared key are not valid.";

    // Local transport error, remote 401: one forced warning 1.
    mivo->OtherWarning = true;
    mivo->reloadConfigProxy(nullptr);
    TzarvoRequest* local = con->sent[0].req;
    TzarvoRequest* remote = con->sent[1].req;
    // Nothing may be shown or counted yet, since the remote twin is still out.
    fail(local, 103, 0);
    EXPECT_EQ(failedLoads, 0);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    mivo->UPSKStatusWarning = true; // forced: shows even with its flag set
    fail(remote, 110, 401);
    // The 401 of the remote side tells more than the transport error of the local one, so it
    // supplies the text.
    EXPECT_EQ(dialogs.messages(), QStringList {invalid});
    EXPECT_EQ(failedLoads, 1);

    // Local 401, remote transport error: the remote failure takes over the local status.
    dialogs.clear();
    mivo->reloadConfigProxy(nullptr);
    // The order is turned round here: the failure with the useful status comes first and must be
    // remembered until its twin has failed as well.
    fail(con->sent[2].req, 110, 401);
    fail(con->sent[3].req, 103, 0);
    EXPECT_EQ(dialogs.messages(), QStringList {invalid});
    EXPECT_EQ(failedLoads, 2);
}

// Success of one twin settles the pair, whichever of the two it is. The first half lets the local
// side succeed, the second half the remote one.
TEST_F(ReplyDispatch, OnceOneTwinSucceededTheOthersFailureIsSilent)
{
    int failedLoads = 0;
    mivo->onLoadProfileFailed = [&] { ++failedLoads; };
    QStringList profiles;
    QObject::connect(&mivo->accountResults_, &TzarvoAccountResults::profilesLoaded,
        [&](const QString& t) { profiles << t; });

    mivo->reloadConfigProxy(nullptr);
    answer(con->sent[0].req, 200, "<config/>");
    EXPECT_TRUE(mivo->justActive); // a new grace period starts with a configuration
    // Ends the grace period by hand, so that it cannot be the reason for the silence checked
    // below.
    mivo->justActive = false;
    fail(con->sent[1].req, 103, 0);
    EXPECT_EQ(failedLoads, 0);
    EXPECT_TRUE(dialogs.messages().isEmpty());

    mivo->getProfiles(nullptr);
    // The pair of the profile list is 2 and 3 in the order of sending; here the second is answered
    // first. A 401 on the other would warn on its own but must not do so now.
    answer(con->sent[3].req, 200, "p1");
    fail(con->sent[2].req, 110, 401);
    EXPECT_EQ(profiles, QStringList {"p1"});
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ReplyDispatch, ATwinFailingWhileTheOthersWarningWaitsIsSilent)
{
    // A warning of the answered twin waits in an event loop of its own, where the other fails.
    mivo->getProfiles(nullptr);
    TzarvoRequest* remote = con->sent[1].req;
    bool failedRemote = false;
    dialogs.whileOpen = [&](const TFakeDialogs::Asked&) {
        // The exchange makes this happen once, even if another dialog opens while the remote
        // request fails.
        if (!std::exchange(failedRemote, true))
            fail(remote, 103, 0);
    };
    // Status 203 brings up a warning before the reply is dealt with. During that wait the remote
    // twin fails, and it has to see that its partner was answered.
    answer(con->sent[0].req, 203, "p1");
    EXPECT_TRUE(failedRemote);
    EXPECT_EQ(dialogs.messages(), QStringList {"There was no KNX connection. Check your device."});
}

// The first answer does not cancel the twin, and the second list is passed on like the first, so a
// receiver must be ready for two.
TEST_F(ReplyDispatch, BothProfileTwinsAnsweringDeliverBothLists)
{
    QStringList profiles;
    QObject::connect(&mivo->accountResults_, &TzarvoAccountResults::profilesLoaded,
        [&](const QString& t) { profiles << t; });
    mivo->getProfiles(nullptr);
    answer(con->sent[0].req, 200, "a");
    answer(con->sent[1].req, 200, "b");
    EXPECT_EQ(profiles, (QStringList {"a", "b"}));
}

// The loading form stays while either twin can still bring the list, and is hidden when the second
// one fails.
TEST_F(ReplyDispatch, ProfileListFailureHidesTheLoadingForm)
{
    int hides = 0;
    mivo->onHideLoadingForm = [&] { ++hides; };
    mivo->getProfiles(nullptr);
    fail(con->sent[0].req, 103, 0);
    EXPECT_EQ(hides, 0); // its twin is still on its way
    fail(con->sent[1].req, 103, 0);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(dialogs.messages(), QStringList {"Could not succesfully connect to the device."});
}

// One signal carries all firmware results, and its first number tells them apart. Replies give a
// positive code and failures a negative one, with different codes for information and for the two
// kinds of update.
TEST_F(ReplyDispatch, FirmwareRepliesAndFailuresReachTheFirmwareWindow)
{
    QStringList results;
    QObject::connect(&mivo->firmwareResults_, &TzarvoFirmwareResults::firmwareResult,
        [&](int code, int status, const QString& text) {
            results << QStringLiteral("%1 %2 %3").arg(code).arg(status).arg(text);
        });
    FakeWindow w;
    mivo->getFirmwareInfo(&w);
    answer(last(), 200, "2006001");
    mivo->getFirmwareInfo(&w);
    fail(last(), 110, 500);
    mivo->getFirmwareUpdate(&w, false);
    fail(last(), 110, 501);
    mivo->getFirmwareUpdate(&w, true);
    fail(last(), 103, 0);
    mivo->getFirmwareUpdate(&w, true);
    answer(last(), 200, "50");
    // The third number is the reply text, so failures end in a blank. The two failed updates
    // differ in the flag passed to the call: false gives -4 and true gives -5. Without an HTTP
    // answer the status is 0.
    EXPECT_EQ(results, (QStringList {"1 200 2006001", "-1 500 ", "-4 501 ", "-5 0 ", "3 200 50"}));
}

// The way a reply takes depends on who asked. A web cell, an element and a node get it directly,
// while a window gets a signal that names it as the sender.
TEST_F(ReplyDispatch, EnergyManagerRepliesGoToTheirReceivers)
{
    QStringList page, json;
    FakeWindow w;
    QObject::connect(&mivo->firmwareResults_, &TzarvoFirmwareResults::energyPageLoaded,
        [&](QObject* sender, const QString& t) {
            // The signal is shared, so a window has to compare the sender before it takes the
            // text.
            if (sender == &w)
                page << t;
        });
    QObject::connect(&mivo->firmwareResults_, &TzarvoFirmwareResults::energyJsonLoaded,
        [&](QObject* sender, const QString& t) {
            if (sender == &w)
                json << t;
        });
    FakeWebCell web;
    FakePWRElement element;
    // For a node the reply becomes its current text value, reached through its sender object and
    // id.
    TzarvoPageComponent node;
    node.setComponentType("pwrelement");
    mivo->getPWRhtml(&web, false, 0, 1);
    answer(last(), 200, "<html/>");
    mivo->getPWRhtml(&w, false, 0, 1);
    answer(last(), 200, "<p/>");
    mivo->getPWRhtml(&w, false, 0, 1);
    // A page that failed to load still sends the signal, with an empty text, so the window is not
    // left waiting.
    fail(last(), 103, 0);
    mivo->getPWRjson(&w, 0);
    answer(last(), 200, "[1]");
    mivo->getPWRjson(&element, 5);
    answer(last(), 200, "{}");
    mivo->getPWRjsonForNode(node.senderObject(), node.senderId(), 5);
    answer(last(), 200, "{n}");
    mivo->execOnPWR(&element, 6, "on");
    answer(last(), 200, "{e}");
    EXPECT_EQ(web.html, QStringList {"<html/>"});
    EXPECT_EQ(page, (QStringList {"<p/>", ""}));
    EXPECT_EQ(json, QStringList {"[1]"});
    // Reading and executing come back the same way, as the number given in the call and the reply
    // text, with tag 0.
    EXPECT_EQ(element.got, (QStringList {"5={}/0", "6={e}/0"}));
    EXPECT_EQ(node.currentSValue(), "{n}");
}

// The receiver hears of success and failure through separate calls, so a chart can stop waiting in
// both cases.
TEST_F(ReplyDispatch, StatisticsRepliesAndFailures)
{
    FakeStatistics st;
    mivo->getStatistics(3, &st);
    answer(last(), 200, "<stat/>");
    mivo->getStatistics(3, &st);
    fail(last(), 103, 0);
    EXPECT_EQ(st.xml, QStringList {"<stat/>"});
    EXPECT_EQ(st.failed, 1);
}

// The warning about remote access answers something the user just did, so it is shown even when
// the flag for other warnings is already set.
TEST_F(ReplyDispatch, RemoteAccessFailureForcesItsWarning)
{
    int hides = 0;
    mivo->onHideLoadingForm = [&] { ++hides; };
    mivo->OtherWarning = true;
    mivo->enableRemoteAccess();
    fail(last(), 103, 0);
    mivo->disableRemoteAccess();
    fail(last(), 110, 500);
    mivo->enableRemoteAccess();
    answer(last(), 200, QString());
    // The loading form is hidden after success as well as after either failure.
    EXPECT_EQ(hides, 3);
    EXPECT_EQ(
        dialogs.messages(), (QStringList {"Error enabling remote access", "Error disabling remote access"}));
}

// Success and failure use separate signals, and the failure carries the HTTP status, 403, instead
// of the error number 110.
TEST_F(ReplyDispatch, SonosTokenSignals)
{
    QStringList got;
    QObject::connect(&mivo->accountResults_, &TzarvoAccountResults::sonosTokenReceived,
        [&](const QString& t) { got << t; });
    QObject::connect(&mivo->accountResults_, &TzarvoAccountResults::sonosTokenFailed,
        [&](int c) { got << QString::number(c); });
    QObject s;
    mivo->getAccessToken(&s, "sonos", 1);
    answer(last(), 200, "tok");
    mivo->getAccessToken(&s, "sonos", 1);
    fail(last(), 110, 403);
    // The last argument differs from the calls above, and with it the token does not raise the
    // signal; the text other must not show up below.
    mivo->getAccessToken(&s, "sonos", 2);
    answer(last(), 200, "other");
    EXPECT_EQ(got, (QStringList {"tok", "403"}));
}

// The result of a check goes to its caller as status and tag, for a reply and a failure alike. No
// dialog appears, as the window that runs the check shows the outcome.
TEST_F(ReplyDispatch, AccountCheckReportsReplyAndFailureWithoutWarning)
{
    QStringList results;
    QObject::connect(&mivo->accountResults_, &TzarvoAccountResults::accountCheckResult,
        [&](int status, int tag, const QString&) {
            results << QStringLiteral("%1/%2").arg(status).arg(tag);
        });
    mivo->checkAccountSettings("u", "p", "k", "10.0.0.1", false, nullptr, 5, QString());
    answer(last(), 200, "SN");
    mivo->checkAccountSettings("u", "p", "k", "10.0.0.1", false, nullptr, 6, QString());
    // The status 88 is what gets reported here, and not the error number 101.
    fail(last(), 101, 88);
    EXPECT_EQ(results, (QStringList {"200/5", "88/6"}));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// With a layout as the asker, the layout is told whether the image arrived. Without an asker, a
// signal carries the image, and a failure is told by a null image under the same id.
TEST_F(ReplyDispatch, SnapshotsGoToTheLayoutOrTheSnapshotEvent)
{
    FakeLayout layout;
    QList<int> loaded;
    QList<bool> hadImage;
    QObject::connect(
        &mivo->functionResults_, &TzarvoFunctionResults::snapShotLoaded, [&](int id, const QImage& img) {
            loaded << id;
            hadImage << !img.isNull();
        });
    // A real picture is encoded, because the receiver of the signal checks that the bytes decode
    // to an image.
    QImage px(2, 2, QImage::Format_ARGB32);
    px.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    px.save(&buf, "PNG");

    mivo->getSnapShot(5, 1, QString(), &layout);
    // answer() passes only text, so the image bytes are put on the request beforehand.
    last()->requestData = png;
    answer(last(), 200, QString());
    mivo->getSnapShot(6, 1, QString(), &layout);
    fail(last(), 103, 0);
    mivo->getSnapShot(7, 1, QString(), nullptr);
    last()->requestData = png;
    answer(last(), 200, QString());
    mivo->getSnapShot(8, 1, QString(), nullptr);
    fail(last(), 103, 0);
    EXPECT_EQ(layout.snapOk, QList<int> {5});
    EXPECT_EQ(layout.snapFailed, QList<int> {6});
    EXPECT_EQ(loaded, (QList<int> {7, 8}));
    EXPECT_EQ(hadImage, (QList<bool> {true, false}));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// At most two snapshots are fetched at once. Of the wishes that have to wait, one is kept for each
// asker, and a newer one replaces it, so a burst of alerts does not build up a queue.
TEST_F(ReplyDispatch, AlertSnapshotsGoOutAFewAtATimeAndOnlyTheNewestWishOfAnAskerWaits)
{
    FakeLayout layout;
    // The ids of the snapshot requests in the order they were sent, completed ones included.
    auto sent = [&] {
        QList<int> ids;
        for (const SentRequest& s : con->sent)
            if (s.req->toDo == TReplyCode::AlertSnapshot)
                ids << s.req->nid;
        return ids;
    };
    // Finds a snapshot request by its id, since several are open at once and last() would not do.
    auto request = [&](int id) {
        for (const SentRequest& s : con->sent)
            if (s.req->toDo == TReplyCode::AlertSnapshot && s.req->nid == id)
                return s.req;
        return static_cast<TzarvoRequest*>(nullptr);
    };
    // Fifty alerts, each with a snapshot, while the controller is slow to answer.
    for (int id = 1; id <= 50; ++id)
        mivo->getSnapShot(id, 1, QString(), &layout);
    ASSERT_EQ(TMivo::kMaxSnapshotFetches, 2);
    EXPECT_EQ(sent(), (QList<int> {1, 2}));
    // The same snapshot again while it is on its way: nothing more.
    mivo->getSnapShot(2, 1, QString(), &layout);
    // The alert log's wish waits beside the layout's.
    mivo->getSnapShot(7, 0, QString(), nullptr);
    EXPECT_EQ(sent().size(), 2);

    // An answer frees a connection: the layout's newest wish goes, not the 47 before it.
    answer(request(1), 200, QString());
    // Requests 2 and 50 are now out, and the wish of the alert log for 7 still waits.
    EXPECT_EQ(sent(), (QList<int> {1, 2, 50}));
    EXPECT_EQ(layout.snapOk, QList<int> {1});
    // A failure frees one too: the alert log's wish.
    fail(request(2), 103, 0);
    // The layout has nothing waiting any more, so the freed connection goes to 7.
    EXPECT_EQ(sent(), (QList<int> {1, 2, 50, 7}));

    // An asker that goes takes its waiting wish with it.
    {
        FakeLayout gone;
        mivo->getSnapShot(9, 1, QString(), &gone);
    }
    // 50 and 7 occupy both connections, so this wish waits. When 50 is answered, 11 goes out and
    // not 9, whose asker is gone.
    mivo->getSnapShot(11, 1, QString(), &layout);
    answer(request(50), 200, QString());
    EXPECT_EQ(sent(), (QList<int> {1, 2, 50, 7, 11}));
    answer(request(7), 200, QString());
    answer(request(11), 200, QString());
    // No further request follows: the ids from 3 to 49 that were replaced while waiting are not
    // fetched later, apart from 7 and 11, which were asked for again.
    EXPECT_EQ(sent().size(), 5);
    EXPECT_EQ(mivo->outstandingCount(), 0);
}

// The sender has to be able to receive images. A plain object as sender is passed over without
// harm to the request.
TEST_F(ReplyDispatch, AlbumArtGoesToImageReceiversOnly)
{
    FakeImageReceiver icon;
    QObject plain;
    mivo->getSonosImage("u", &icon);
    last()->requestData = "img";
    answer(last(), 200, QString());
    mivo->getSonosImage("u", &plain);
    answer(last(), 200, QString());
    EXPECT_EQ(icon.images, QList<QByteArray> {"img"});
}

// A configuration image may be in use anywhere on the page, so the layout is told to refresh
// instead of a single cell.
TEST_F(ReplyDispatch, ConfigurationImageRefreshesTheLayout)
{
    auto* layout = new FakeLayout; // owned by the controller object from setLayout on
    mivo->setLayout(layout);
    mivo->getLocalImage(1, 9);
    answer(last(), 200, QString());
    EXPECT_EQ(layout->imageRefreshes, 1);
}

TEST_F(ReplyDispatch, ConfigurationImagesGoToTheCacheBoundToTheController)
{
    TLocalImages cache;
    mivo->bindImageCache(cache);
    // Two images are listed, so the test can see the second being asked for after the first
    // failed.
    for (const int id : {9, 10}) {
        auto item = std::make_unique<TImageInfo>();
        item->identifier = id;
        item->profile = 7;
        item->itype = 1;
        cache.info.push_back(std::move(item));
    }
    // The cache asks the controller for one download at a time; a failed one moves on.
    cache.tryLoadNextImage();
    // One request although two images are waiting: the next goes out when this one has ended.
    ASSERT_EQ(con->sent.size(), 1u);
    EXPECT_EQ(last()->nid, 9);
    fail(last(), 1, 500);
    ASSERT_EQ(con->sent.size(), 2u);
    EXPECT_EQ(last()->nid, 10);
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QBuffer png;
    ASSERT_TRUE(png.open(QIODevice::WriteOnly) && picture.save(&png, "PNG"));
    last()->requestData = png.data();
    answer(last(), 200, QString());
    ASSERT_TRUE(cache.findImageInfo(10));
    EXPECT_TRUE(cache.findImageInfo(10)->loaded);
    EXPECT_EQ(cache.getImage(10, 1).size(), QSize(4, 4));
    // The failed image stays in the list without being marked as loaded.
    EXPECT_FALSE(cache.findImageInfo(9)->loaded);
}

// Completed requests stay for 21 seconds and are then removed when some other request completes;
// no timer does it. Hence the count is checked after a completion and not after the clock has
// moved.
TEST_F(ReplyDispatch, CompletedRequestsAreFreedByALaterCompletionAfter21Seconds)
{
    QObject s;
    mivo->getScenes(&s);
    answer(last(), 200, QString());
    EXPECT_EQ(mivo->completedCount(), 1);
    EXPECT_EQ(mivo->outstandingCount(), 0);
    // One millisecond short of the limit, the first request has to survive the second completion.
    clock.advance(20'999);
    mivo->getScenes(&s);
    answer(last(), 200, QString());
    EXPECT_EQ(mivo->completedCount(), 2);
    clock.advance(1);
    mivo->getScenes(&s);
    // A failure completes a request too, so it triggers the removal: the first one goes and this
    // one comes, which leaves two.
    fail(last(), 103, 0);
    EXPECT_EQ(mivo->completedCount(), 2); // the first one is gone
}

// Completed requests are looked at oldest first and the look stops at the first young one; the
// wall clock set back must not keep the ones before or after the change for ever.
TEST_F(ReplyDispatch, CompletedRequestsAreFreedAfterTheWallClockWasSetBack)
{
    QObject s;
    auto complete = [&] {
        mivo->getScenes(&s);
        answer(last(), 200, QString());
    };
    complete(); // A
    // The wall clock goes back 10 s, so B gets an earlier completion time than A although it
    // completes later.
    clock.clock().setWallMs(clock.clock().wallMs() - 10'000);
    complete(); // B, completed "before" A
    clock.advance(15'000);
    complete(); // C: A is 5 s old, B 15 s
    EXPECT_EQ(mivo->completedCount(), 3);
    clock.advance(6'000);
    complete(); // D: A 11 s, B 21 s old
    clock.advance(10'000);
    complete(); // E: A 21 s, B 31 s, C 16 s old: A and B go
    // C, D and E are left.
    EXPECT_EQ(mivo->completedCount(), 3);
    clock.advance(30'000);
    complete(); // only this one stays
    EXPECT_EQ(mivo->completedCount(), 1);
    // Set back by more than the 21 s: what was completed waits until the new time reaches it.
    clock.clock().setWallMs(clock.clock().wallMs() - 3'600'000);
    complete();
    clock.advance(60'000);
    complete();
    // The request completed in between is 60 s old and gone. The one from before the change lies
    // almost an hour ahead and stays beside the newest.
    EXPECT_EQ(mivo->completedCount(), 2);
    clock.advance(3'600'000);
    complete();
    // The hour has passed for it as well, so the newest is alone again.
    EXPECT_EQ(mivo->completedCount(), 1);
}

// A completed request waits its 21 s without what its reply brought: a reply of many megabytes is
// not held after it was delivered.
TEST_F(ReplyDispatch, ACompletedRequestKeepsNoReply)
{
    FakeStatistics st;
    mivo->getStatistics(3, &st);
    // The pointer stays usable after the answer, because the clock stands still and a completed
    // request is not freed before its time.
    TzarvoRequest* r = last();
    r->requestData = QByteArray(1024, 'x');
    answer(r, 200, QStringLiteral("<stat>%1</stat>").arg(QString(1024 * 1024, u'1')));
    ASSERT_EQ(st.xml.size(), 1);
    // The tags around the digits add 13 characters: 6 for the opening one and 7 for the closing
    // one.
    EXPECT_EQ(st.xml.front().size(), 1024 * 1024 + 13);
    ASSERT_EQ(mivo->completedCount(), 1);
    EXPECT_TRUE(r->requestResultString.isEmpty());
    // An emptied string may keep its buffer; a capacity of 0 shows that the memory was given back.
    EXPECT_EQ(r->requestResultString.capacity(), 0);
    EXPECT_TRUE(r->requestData.isEmpty());
}

// Twins refer to each other, and one may be freed while the other is still out. The second must
// then complete and be freed without following a link to the first.
TEST_F(ReplyDispatch, FreeingACompletedTwinNeverTouchesTheOther)
{
    mivo->getProfiles(nullptr);
    answer(con->sent[0].req, 200, "a");
    clock.advance(30'000);
    fail(con->sent[1].req, 103, 0); // frees the first; the second keeps no link
    clock.advance(30'000);
    QObject s;
    mivo->getScenes(&s);
    answer(last(), 200, QString()); // frees the second
    // What is left is the scene request; both twins are gone, one removed by the other's failure
    // and one by this reply.
    EXPECT_EQ(mivo->completedCount(), 1);
}

// A connection that ends returns the requests it did not carry out. That is no failure the user
// should hear of, so there is no dialog and no failed load, but the requests are still booked as
// completed.
TEST_F(ReplyDispatch, RequestsHandedBackByAnEndingConnectionAreReleasedSilently)
{
    int failedLoads = 0;
    mivo->onLoadProfileFailed = [&] { ++failedLoads; };
    QObject s;
    mivo->getValueForGroup("1/1/1", &s, 0);
    fail(last(), kErrRequestHandedBack, 0);
    mivo->reloadConfigProxy(nullptr);
    // The value read was sent first, so the configuration twins are 1 and 2.
    fail(con->sent[1].req, kErrRequestHandedBack, 0);
    fail(con->sent[2].req, kErrRequestHandedBack, 0);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(failedLoads, 0);
    EXPECT_EQ(mivo->outstandingCount(), 0);
    EXPECT_EQ(mivo->completedCount(), 3);
}

TEST_F(ReplyDispatch, CancelledWebCallsReportNothing)
{
    mivo->cancelAllHTTPcalls();
    EXPECT_TRUE(mivo->httpcalls.empty());
}

} // namespace

namespace {

// The replies of the function windows, which are parsed into items and handed over by signal. It
// needs no manual clock, as none of these tests depends on elapsed time.
class FunctionWindowReplies : public MivoFixture { };

// Lists are parsed before they are signalled, so a window deals with items and never with XML. A
// reply that cannot be parsed brings no items.
TEST_F(FunctionWindowReplies, ParsedListsGoToTheWindowThatHandlesThem)
{
    QStringList scenes;
    bool canAdd = false;
    QObject::connect(&mivo->functionResults_, &TzarvoFunctionResults::scenesListLoaded,
        [&](SceneItemList& l, bool canadd) {
            for (const auto& i : l)
                scenes << i->name;
            canAdd = canadd;
        });
    QObject window;
    mivo->getScenes(&window);
    answer(last(), 200,
        "<scenes><scene><id>1</id><name>Evening</name><candelete/></scene><allownewscenes/></scenes>");
    EXPECT_EQ(scenes, QStringList {"Evening"});
    // The permission to add scenes comes from the presence of the empty element allownewscenes.
    EXPECT_TRUE(canAdd);

    scenes.clear();
    mivo->getScenes(&window);
    // A scene without an id could not be addressed later, so its name must not appear.
    answer(last(), 200, "<scenes><scene><name>no id</name></scene></scenes>"); // rejected
    mivo->getScenes(&window);
    answer(last(), 200, "<scenes><scene"); // not well-formed
    EXPECT_TRUE(scenes.isEmpty());

    int added = 0;
    QString addedName;
    QObject::connect(
        &mivo->functionResults_, &TzarvoFunctionResults::sceneAdded, [&](int id, const QString& name) {
            added = id;
            addedName = name;
        });
    mivo->addScene(&window);
    answer(last(), 200, "<newscene><id>12</id><name>New</name></newscene>");
    EXPECT_EQ(added, 12);
    EXPECT_EQ(addedName, "New");
}

// Adding a scene ends in one of two signals, added or refused, so the window that waits for the
// outcome gets one even when the reply is useless.
TEST_F(FunctionWindowReplies, AnAddThatMakesNoSceneIsRefusedAloud)
{
    int added = 0;
    int refused = 0;
    QObject::connect(
        &mivo->functionResults_, &TzarvoFunctionResults::sceneAdded, [&](int, const QString&) { ++added; });
    QObject::connect(&mivo->functionResults_, &TzarvoFunctionResults::sceneAddRefused, [&] { ++refused; });
    QObject window;
    // The id is what makes an answer usable: a missing one and a 0 are refused alike, and the id
    // of a scenedetail does not stand in for that of a new scene.
    const char* replies[] = {
        "", // empty
        "<newscene><id>12</id>", // not well-formed
        "<scenedetail><id>3</id></scenedetail>", // no new scene
        "<newscene><name>No id</name></newscene>", // nothing to load
        "<newscene><id>0</id></newscene>",
    };
    for (const char* reply : replies) {
        mivo->addScene(&window);
        answer(last(), 200, QString::fromLatin1(reply));
    }
    EXPECT_EQ(refused, int(std::size(replies)));
    // A failed request: the window hears it besides the numbered warning.
    mivo->addScene(&window);
    // A request that fails outright gives the same signal as an unusable reply, hence one more
    // than the number of replies.
    fail(last(), 101, 0);
    EXPECT_EQ(refused, int(std::size(replies)) + 1);
    EXPECT_EQ(added, 0);
    mivo->addScene(&window);
    // The new scene may be wrapped in another element and is still found.
    answer(last(), 200, "<scenedetail><newscene><id>12</id><name>New</name></newscene></scenedetail>");
    EXPECT_EQ(added, 1);
    EXPECT_EQ(refused, int(std::size(replies)) + 1);
}

// The lists are passed by reference and own their items. A receiver takes an item by moving it
// out, and what it leaves behind is destroyed with the reply, so a plain pointer into the list
// would not last.
TEST_F(FunctionWindowReplies, AReceiverKeepsTheItemsItMovesOut)
{
    // A command tree: the window keeps one group with its commands; the rest goes with the reply.
    std::unique_ptr<SceneListItem> kept;
    size_t offered = 0;
    QObject::connect(&mivo->functionResults_, &TzarvoFunctionResults::commandsLoaded, [&](SceneItemList& l) {
        offered = l.size();
        // Leaves an empty pointer at the front of the list, which the code that owns the list has
        // to tolerate afterwards.
        kept = std::move(l.front());
    });
    QObject window;
    mivo->getCommands(&window);
    answer(last(), 200,
        "<COMMANDS><COMMAND><CID>A</CID><DESC>Audio</DESC><TYPE>1</TYPE><COMMANDS>"
        "<COMMAND><CID>A1</CID><DESC>Volume</DESC><TYPE>2</TYPE><VALUE>30</VALUE></COMMAND>"
        "<COMMAND><CID>A2</CID><DESC>Mute</DESC><TYPE>0</TYPE></COMMAND></COMMANDS></COMMAND>"
        "<COMMAND><CID>B</CID><DESC>Blinds</DESC><TYPE>0</TYPE></COMMAND></COMMANDS>");
    EXPECT_EQ(offered, 2u);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->subs.size(), 2u);
    EXPECT_EQ(kept->subs[0]->name, "Volume");
    EXPECT_EQ(kept->subs[0]->ival(), 30);
    // The group owns its commands, so they moved with it, and their link to the parent still
    // points to the same object.
    EXPECT_EQ(kept->subs[1]->parent, kept.get());
    kept->subs[1]->setIval(1); // still the window's to edit

    // A scene's detail: one part kept from each list, the others left behind.
    std::vector<std::unique_ptr<SceneListItem>> parts;
    QObject::connect(&mivo->functionResults_, &TzarvoFunctionResults::sceneItemsLoaded,
        [&](int, SceneItemList& enabled, SceneItemList& disabled) {
            // Spots and Fan are enabled, Pump and Heater are not. The last of the first list and
            // the first of the second are taken, which gives Fan and Pump.
            parts.push_back(std::move(enabled.back()));
            parts.push_back(std::move(disabled.front()));
        });
    mivo->getScene(5, &window);
    answer(last(), 200,
        "<scenedetail><id>5</id><components>"
        "<component><id>1</id><name>Spots</name><type>1</type><enabled>1</enabled></component>"
        "<component><id>2</id><name>Fan</name><type>0</type><enabled>1</enabled></component>"
        "<component><id>3</id><name>Pump</name><type>0</type><enabled>0</enabled></component>"
        "<component><id>4</id><name>Heater</name><type>0</type><enabled>0</enabled></component>"
        "</components></scenedetail>");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->name, "Fan");
    EXPECT_EQ(parts[1]->name, "Pump");
}

// In demo mode no request is sent; the list is made up locally but reaches the window through the
// same signal.
TEST_F(FunctionWindowReplies, DemoScenesArriveThroughTheSameParser)
{
    mivo->demo = 1;
    int lists = 0;
    QObject::connect(&mivo->functionResults_, &TzarvoFunctionResults::scenesListLoaded,
        [&](SceneItemList& l, bool) { lists += l.empty() ? 0 : 1; });
    QObject window;
    mivo->getScenes(&window);
    // The demo answer does not have to arrive within the call, so the test waits for it.
    EXPECT_TRUE(testutil::waitUntil([&] { return lists == 1; }));
    EXPECT_TRUE(con->sent.empty());
}

} // namespace

// A node asks under the object of its tree plus an id. Once the tree is freed, a reply must find
// neither the old node nor one in the same place of another tree.
TEST_F(ReplyDispatch, NodeReadsReachTheirNodeOnlyWhileItsTreeLives)
{
    auto tree = std::make_unique<TzarvoPageComponent>();
    TzarvoPageComponent* lamp = tree->addChild({"switch", "Lamp", "1/1/1"});
    // Another tree with a node in the same place, following another group.
    TzarvoPageComponent other;
    TzarvoPageComponent* twin = other.addChild({"switch", "Twin", "2/2/2"});
    // Both nodes have the same index, so a lookup by place alone would confuse them.
    ASSERT_EQ(lamp->index(), twin->index());
    // Object and id must belong together: the id of one tree finds nothing in the other, and
    // neither does an unknown id or a missing object.
    EXPECT_EQ(TzarvoPageComponent::fromSender(other.senderObject(), lamp->senderId()), nullptr);
    EXPECT_EQ(TzarvoPageComponent::fromSender(lamp->senderObject(), lamp->senderId() + 5), nullptr);
    EXPECT_EQ(TzarvoPageComponent::fromSender(nullptr, lamp->senderId()), nullptr);

    mivo->initMultiRequest();
    mivo->getValueForNode("1/1/1", lamp->senderObject(), lamp->senderId(), 0);
    mivo->doMultiRequest();
    answer(last(), 200, "id: 1/1/1\nvalue: 1\n");
    EXPECT_EQ(lamp->currentIValue(), 1);

    // A read still out when its tree is freed: the reply finds no node, and no other tree's.
    mivo->initMultiRequest();
    mivo->getValueForNode("1/1/1", lamp->senderObject(), lamp->senderId(), 0);
    // A second read in the same request shows that the loss of one tree does not stop delivery to
    // the other.
    mivo->getValueForNode("2/2/2", twin->senderObject(), twin->senderId(), 0);
    mivo->doMultiRequest();
    TzarvoRequest* pending = last();
    tree.reset();
    answer(pending, 200, "id: 1/1/1\nvalue: 0\nid: 2/2/2\nvalue: 9\n");
    EXPECT_EQ(twin->currentIValue(), 9);
    // The store still holds the 1 from the first reply. The 0 meant for the freed node was not
    // written, not even under its group.
    EXPECT_EQ(GetStatusInt(QStringLiteral("0.1/1/1.I1")), 1);
}

namespace {

// A registry of chart statistics whose series read values; freed with the controller object.
class ReadingRegistry : public QObject, public IzarvoStatisticsRegistry {
public:
    // A child of the registry, so it is destroyed with it and not before.
    QObject* series = new QObject(this);
    void resetLoad() override { }
};

TEST(ControllerObjectEnd, SendersFreedAfterItsOwnStateAreNotTrackedAnyMore)
{
    // Run under AddressSanitizer or valgrind: the series' end used to update the set of watched
    // senders after that set was freed.
    auto mivo
        = std::make_unique<TTestMivo>(nullptr, [](QObject*) { return std::make_unique<FakeConnector>(); });
    auto registry = std::make_unique<ReadingRegistry>();
    // Clears itself when the object is destroyed, which lets the test check the end of the series
    // without owning it.
    QPointer<QObject> series = registry->series;
    mivo->setStatisticsRegistry(std::move(registry));
    ASSERT_TRUE(series);
    // The read makes the series a watched sender, and it is left unanswered so that it is still
    // watched when the controller object ends.
    mivo->getValueForGroup(QStringLiteral("1/1/1"), series, 0);
    mivo.reset();
    EXPECT_FALSE(series);
}

// Dispatch looks up its handling by code, so a missing row would leave a reply without any and a
// double one would hide the other.
TEST(ReplyTable, EveryReplyCodeHasExactlyOneRow)
{
    for (TReplyCode code : kReplyCodes) {
        SCOPED_TRACE(name(code));
        const auto rows = ReplyTable();
        EXPECT_EQ(
            std::count_if(rows.begin(), rows.end(), [code](const TReplyRow& r) { return r.code == code; }),
            1);
        const TReplyRow* row = FindReplyRow(code);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->code, code);
    }
    // One row for each listed code and equal totals together mean that no row is left over.
    EXPECT_EQ(ReplyTable().size(), kReplyCodes.size()) << "a row for a code that is not listed";
    // 13 is no listed code, and the lookup answers null instead of some default row.
    EXPECT_EQ(FindReplyRow(TReplyCode(13)), nullptr);
}

// Guards combinations in the table that would have no effect: a step given without a handler, or a
// handler placed at a step that a silent failure does not reach.
TEST(ReplyTable, AFailureStepIsOnlyGivenWithItsHandler)
{
    for (const TReplyRow& row : ReplyTable()) {
        SCOPED_TRACE(name(row.code));
        if (!row.failure) {
            EXPECT_EQ(row.failureStep, TFailureStep::AfterWarnings) << "a step for no handling";
        }
        // A handler at the step First runs before the warnings are considered, so it may go with
        // silent failures; a later one may not.
        if (row.failure && row.failureStep != TFailureStep::First) {
            EXPECT_NE(row.warnings, TFailureWarnings::Silent) << "a silent failure never reaches that step";
        }
    }
}

// The names appear in logs and test output, where two codes with one name could not be told apart.
// An unnamed code comes back as "unknown", so that counts as a gap here.
template <class Code, size_t N> void expectNamesUniqueAndNonEmpty(const std::array<Code, N>& codes)
{
    std::set<std::string> seen;
    for (Code c : codes) {
        const std::string n = name(c);
        EXPECT_FALSE(n.empty()) << int(c);
        EXPECT_NE(n, "unknown") << int(c);
        // The second part of insert's result is false when the name was already there.
        EXPECT_TRUE(seen.insert(n).second) << n << " names two codes";
    }
}

TEST(CodeNames, AreUniqueAndNonEmpty)
{
    expectNamesUniqueAndNonEmpty(kReplyCodes);
    expectNamesUniqueAndNonEmpty(kWarningNrs);
    // These states are listed by hand, so a state added to one of the enums has to be added here
    // to be checked.
    expectNamesUniqueAndNonEmpty(std::array {TConnectorStatus::Starting, TConnectorStatus::Connecting,
        TConnectorStatus::Connected, TConnectorStatus::Disconnected});
    expectNamesUniqueAndNonEmpty(std::array {TConnectionStatus::None, TConnectionStatus::Idle,
        TConnectionStatus::Connecting, TConnectionStatus::Lost, TConnectionStatus::Connected});
    EXPECT_STREQ(name(TReplyCode(13)), "unknown");
    EXPECT_STREQ(name(TWarningNr(13)), "unknown");
}

// Works from the names back to the lists: whatever number has a name must also be listed. The
// numbers tried run from -1 to 99, so a code outside that range needs wider bounds.
TEST(CodeNames, EveryNamedCodeIsListed)
{
    // The lists drive the table check above; a code added to its enum but not to its list would
    // slip past it.
    for (int i = -1; i < 100; ++i) {
        if (std::string(name(TReplyCode(i))) != "unknown") {
            EXPECT_NE(std::find(kReplyCodes.begin(), kReplyCodes.end(), TReplyCode(i)), kReplyCodes.end())
                << i;
        }
        if (std::string(name(TWarningNr(i))) != "unknown") {
            EXPECT_NE(std::find(kWarningNrs.begin(), kWarningNrs.end(), TWarningNr(i)), kWarningNrs.end())
                << i;
        }
    }
}

} // namespace

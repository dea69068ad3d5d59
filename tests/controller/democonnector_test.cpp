// The demo device on the wire: requests as the controller object writes them go in, and out come
// the reply texts a controller sends, after the delays the device keeps, or the request goes back
// unanswered, or on to the account's own link.
#include "mivofakes.h"

#include "base/clock.h"
#include "controller/democonnector.h"

#include <QLocale>

#include <memory>
#include <optional>
#include <vector>

namespace {

// Nearly all bodies below open with this line; only the proxy requests go without it.
const QString M = QStringLiteral("md5=abc\r\n");
const QString Decl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

// The demo device with its account's link, every outcome and pushed line recorded.
struct Wire {
    // Declared ahead of the demo device, so the manual clock is in place before the device is
    // built and is still there while the device is destroyed.
    TManualClockScope clock; // the device answers and pushes on the program's clock
    FakeConnector account;
    // Read by the link callback each time the device asks, so a test can clear it after
    // construction and the next request finds no link.
    bool linked = true;
    TDemoConnector demo;
    // Owns every request until the Wire goes. Outcomes and tests hold raw pointers, which stay
    // valid when the vector grows because only the unique_ptrs move.
    std::vector<std::unique_ptr<TzarvoRequest>> requests;
    // One finished request, in the order the callbacks ran. The text stays empty for a request
    // handed back.
    struct Outcome {
        TzarvoRequest* r;
        bool answered;
        QString text;
    };
    std::vector<Outcome> outcomes;
    QStringList pushed;

    // The callbacks capture this, so a Wire has to stay where it was built. Keys come back
    // unchanged from the second one, which keeps expected texts independent of any lookup.
    Wire()
        : demo([this] { return linked ? &account : nullptr; }, [](const QString& k) { return k; },
            [](const QString& name) -> std::optional<QByteArray> {
                // The only recording there is; any other name yields nullopt, which is how the
                // statistics case without a recording gets its request handed back. The text
                // closes a statgroup it never opens: the opening tag and the head fields that the
                // statistics case expects come from the device.
                if (name == QLatin1String("DEMOSTATS3"))
                    return QByteArray("<data></data></statgroup>");
                return std::nullopt;
            })
    {
        // A fixed locale keeps number formatting the same on every machine, such as the point in
        // "S 1 F 0.5".
        demo.device().locale = QLocale::c();
        // The status code is checked here, so every answer in every test has to carry 200 without
        // the test saying so.
        demo.onRequestSucces = [this](TzarvoRequest* r) {
            EXPECT_EQ(r->statusCode, 200);
            outcomes.push_back({r, true, r->requestResultString});
        };
        // Handing back is reported as a failure with this one error number; a failure for another
        // reason fails the test even if the outcome count is right.
        demo.onRequestFailed = [this](TzarvoRequest* r) {
            EXPECT_EQ(r->ErrorNr, kErrRequestHandedBack);
            outcomes.push_back({r, false, {}});
        };
        demo.onStatusData = [this](const QString& s) { pushed << s; };
    }
    // Stores the request before passing it on, because the device may answer or hand back inside
    // the Request call, and the callbacks then already record the pointer. The Wire keeps
    // ownership of what is returned.
    TzarvoRequest* send(const QString& path, const QString& body)
    {
        auto r = std::make_unique<TzarvoRequest>();
        r->postcom = path;
        r->postbody = QStringList {body};
        requests.push_back(std::move(r));
        demo.Request(requests.back().get(), false);
        return requests.back().get();
    }
};

// One row of the table: a request and what has to become of it. The defaults describe an outcome
// that is there when send returns, with an empty reply, no pushed lines, in demo 1.
struct Exchange {
    const char* name;
    const char* path;
    QString body;
    // ToAccount means no outcome at all on the device's side: the request must turn up in the
    // account's sent list instead.
    enum Outcome { Answered, HandedBack, ToAccount } outcome;
    int afterMs = 0; // when the outcome comes
    QString reply = {}; // Answered: the whole reply, or (whole false) a part of it
    bool whole = true;
    // Compared as a whole list, so order counts, and an empty list means nothing may have been
    // pushed by then.
    QStringList pushed = {}; // the status lines that follow, 100 ms after the request
    int demo = 1;
};

TEST(DemoConnector, AnswersRequestsAsAControllerDoes)
{
    using E = Exchange;
    // The letter in a pushed line follows the slot, not the eis sent: group 1/3/30 gives "S 22 I
    // 37" with eis 5.001 and "S 22 I 1" with eis 1, while 0/0/8 with eis 5.001 gives "S 1 F 0.5".
    // A write the slot can't take, such as "on" to an integer, is still answered with an empty
    // reply but pushes nothing. Missing statistics are handed back only after the 100 ms delay, a
    // bad scene number at once.
    const std::vector<Exchange> cases = {
        {"integer slot read", "/iphone/status", M + "id=85\r\n", E::Answered, 0,
            "statusgroup:85\nvalue: 140\n"},
        {"float slot read", "/iphone/status", M + "id=60\r\n", E::Answered, 0,
            "statusgroup:60\nvalue: 9139\n"},
        {"slot without type", "/iphone/status", M + "id=24\r\n", E::Answered, 0, "statusgroup:24\nvalue: \n"},
        {"group address read", "/iphone/status", M + "id=3/1/0\r\n", E::HandedBack},
        {"slot beyond the last", "/iphone/status", M + "id=101\r\n", E::HandedBack},
        {"write to a group", "/iphone/send", M + "group=1/3/30\r\neis=5.001\r\nvalue=37\r\n", E::Answered, 0,
            "", true, {"S 22 I 37\n"}},
        {"text to an integer slot", "/iphone/send", M + "group=1/3/30\r\neis=5.001\r\nvalue=on\r\n",
            E::Answered, 0, "", true, {}},
        {"scene group in demo 1", "/iphone/send", M + "group=3/1/0\r\neis=1\r\nvalue=3\r\n", E::Answered, 0,
            "", true, {"S 23 I 3\n"}},
        {"scene group in demo 3", "/iphone/send", M + "group=3/1/0\r\neis=1\r\nvalue=3\r\n", E::Answered, 0,
            "", true, {"S 23 I 47\n", "S 3 F 40\n", "S 1 F 40\n", "S 9 F 0\n", "S 75 I 0\n"}, 3},
        {"write by object id", "/iphone/send", M + "cid=12,type=i,value=5\r\n", E::Answered, 0, "", true, {}},
        {"several writes at once", "/iphone/msend",
            M + "group=1/3/30\r\neis=1\r\nvalue=1\r\ngroup=0/0/8\r\neis=5.001\r\nvalue=0.5\r\nEND\r\n",
            E::Answered, 0, "", true, {"S 22 I 1\n", "S 1 F 0.5\n"}},
        {"scene list", "/iphone/scenes", M, E::Answered, 500, "<scenes>\n<scene><id>23</id>", false},
        {"scene detail", "/iphone/gscene", M + "sid=24\r\n", E::Answered, 300,
            "<scenedetail>\n<id>24</id>\n<components>", false},
        {"detail of no scene", "/iphone/gscene", M + "sid=99\r\n", E::HandedBack},
        {"detail without a number", "/iphone/gscene", M + "sid=x\r\n", E::HandedBack},
        {"scene saved", "/iphone/sscene", M + "<scene><id>23</id><component><id>2</id><ivalue>80</ivalue>",
            E::Answered, 0, ""},
        {"commands", "/iphone/gcommands", M, E::Answered, 300, Decl + "<COMMANDS></COMMANDS>"},
        {"schedules", "/iphone/gschedule", M, E::Answered, 300,
            Decl + "<schedules><sun></sun>\n<schedule><nr>0", false},
        {"schedule actions", "/iphone/gschactions", M, E::Answered, 300,
            "<scheduleactions>\n<action><id>4</id>", false},
        {"schedule saved", "/iphone/sschedule", M + "<nr>0</nr><delete>", E::Answered, 0, ""},
        {"statistics", "/iphone/gstatistic", M + "sid=93\r\n\r\n", E::Answered, 100,
            "<statgroup>\n<id>93</id>\n<vid>566</vid>\n<vtype>2</vtype>\n<type>10</type>\n", false},
        {"statistics without a recording", "/iphone/gstatistic", M + "sid=1\r\n\r\n", E::HandedBack, 100},
        // No part of a demo.
        {"multi read", "/iphone/mstatus", M + "id=1\r\nid=0\r\n", E::HandedBack},
        {"scene learnt", "/iphone/lscene", M + "sid=4\r\n", E::HandedBack},
        {"scene deleted", "/iphone/deletescene", M + "sid=4\r\n", E::HandedBack},
        {"scene renamed", "/iphone/renamescene", M + "sid=4\r\nname=N\r\n", E::HandedBack},
        {"scene added", "/iphone/addscene", M + "\r\n", E::HandedBack},
        {"scene preview", "/iphone/previewscenario", M + "a\r\nEND\n", E::HandedBack},
        {"page opened", "/iphone/pageopen", M + "pageopened=7,3\r\n", E::HandedBack},
        {"simulation", "/iphone/gsimulation", M, E::HandedBack},
        {"simulation saved", "/iphone/ssimulation", M + "\r\n<sim/>", E::HandedBack},
        {"simulation status", "/iphone/setsimulationstatus", M + "\r\nstatus=1\r\n", E::HandedBack},
        {"remote access on", "/iphone/enableremoteaccess", M + "\r\n", E::HandedBack},
        {"remote access off", "/iphone/disableremoteaccess", M + "\r\n", E::HandedBack},
        {"firmware version", "/iphone/firmwareversion", M, E::HandedBack},
        {"firmware status", "/iphone/firmwareupdatestatus", M, E::HandedBack},
        {"firmware update", "/iphone/dofirmwareupdate", M, E::HandedBack},
        {"snapshot", "/iphone/getsnapshot", M + "snapshot=1\r\ndevice=2\r\n\r\n", E::HandedBack},
        {"configuration", "/iphone/proxygeturl",
            "\r\n/iphone/getconfigproxy.php?Profile=7&DevType=Desktop&appv=3&DeviceToken=x\r\n\r\n",
            E::HandedBack},
        {"profiles", "/iphone/proxygeturl", "\r\n/iphone/getprofilesproxy.php\r\n\r\n", E::HandedBack},
        {"alert log", "/iphone/proxygeturlP", "\r\n/iphone/getalertlog.php\r\nProfile=7&Fromwhere=0\r\n\r\n",
            E::HandedBack},
        // The account's own.
        {"energy page", "/pwrcharts", M + "sum=1,lang=en,phase=2,chart=1\r\n", E::ToAccount},
        {"energy values", "/pwrjson", M + "sid=77\r\n", E::ToAccount},
        {"energy command", "/pwrset", M + "enable=1\r\n", E::ToAccount},
        {"access token", "/acctoken", M + "tokentype=4\r\n", E::ToAccount},
        {"album art", "/iphone/proxysonosimage", "\r\n\r\nhttp://x/a.jpg\r\n", E::ToAccount},
        {"configuration picture", "/iphone/proxygeturlP",
            "\r\n/iphone/getImage.php\r\nProfile=7&imageID=1\r\n", E::ToAccount},
        {"device registration", "/iphone/proxygeturlP", "\r\n/iphone/setDeviceToken.php\r\nName=x\r\n\r\n",
            E::ToAccount},
    };
    for (const Exchange& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh device per row, so a scene saved or an answer pending in one row can't affect
        // the next.
        Wire w;
        w.demo.demo = c.demo;
        TzarvoRequest* r = w.send(QLatin1String(c.path), c.body);
        // Pins the delay to the millisecond: for 500, nothing may have come at 499 and the outcome
        // must be there at 500. Rows with 0 skip this, so their outcome must have come within
        // send.
        if (c.afterMs > 0) {
            w.clock.advance(c.afterMs - 1);
            EXPECT_TRUE(w.outcomes.empty());
            w.clock.advance(1);
        }
        // The very same request object has to reach the account, not a copy. The ASSERT guards
        // front() on an empty list, and its failure ends the whole test, leaving later rows unrun.
        if (c.outcome == Exchange::ToAccount) {
            EXPECT_TRUE(w.outcomes.empty());
            ASSERT_EQ(w.account.sent.size(), 1u);
            EXPECT_EQ(w.account.sent.front().req, r);
            continue;
        }
        EXPECT_TRUE(w.account.sent.empty());
        ASSERT_EQ(w.outcomes.size(), 1u);
        EXPECT_EQ(w.outcomes.front().r, r);
        EXPECT_EQ(w.outcomes.front().answered, c.outcome == Exchange::Answered);
        // Rows handed back pass here with both texts empty. Long replies are matched by a telling
        // part only.
        if (c.whole)
            EXPECT_EQ(w.outcomes.front().text, c.reply);
        else
            EXPECT_TRUE(w.outcomes.front().text.contains(c.reply)) << w.outcomes.front().text.toStdString();
        w.clock.advance(TDemoController::PushDelayMs);
        EXPECT_EQ(w.pushed, c.pushed);
    }
}

TEST(DemoConnector, ASecondRequestOfAKindBeforeTheAnswerReplacesTheFirst)
{
    Wire w;
    TzarvoRequest* first = w.send(QStringLiteral("/iphone/scenes"), M);
    w.clock.advance(200);
    TzarvoRequest* second = w.send(QStringLiteral("/iphone/scenes"), M);
    // The first request is handed back inside the second send, before the clock moves again.
    ASSERT_EQ(w.outcomes.size(), 1u);
    EXPECT_EQ(w.outcomes[0].r, first);
    EXPECT_FALSE(w.outcomes[0].answered);
    // The device's timer started over with the second request: one answer, 500 ms after it.
    w.clock.advance(499);
    EXPECT_EQ(w.outcomes.size(), 1u);
    // A long jump, so a leftover timer of the first request would show up as an extra outcome.
    w.clock.advance(10'000);
    ASSERT_EQ(w.outcomes.size(), 2u);
    EXPECT_EQ(w.outcomes[1].r, second);
    EXPECT_TRUE(w.outcomes[1].answered);
    // An answered request is done with: the next one of the kind waits alone.
    TzarvoRequest* third = w.send(QStringLiteral("/iphone/scenes"), M);
    EXPECT_EQ(w.outcomes.size(), 2u);
    w.clock.advance(500);
    ASSERT_EQ(w.outcomes.size(), 3u);
    EXPECT_EQ(w.outcomes[2].r, third);
}

TEST(DemoConnector, KindsWaitForTheirAnswersSideBySide)
{
    Wire w;
    TzarvoRequest* list = w.send(QStringLiteral("/iphone/scenes"), M);
    TzarvoRequest* detail = w.send(QStringLiteral("/iphone/gscene"), M + "sid=23\r\n");
    TzarvoRequest* chart = w.send(QStringLiteral("/iphone/gstatistic"), M + "sid=93\r\n\r\n");
    // One step covers all three delays, 100, 300 and 500 ms, so the outcomes arrive in the reverse
    // of the order sent.
    w.clock.advance(500);
    ASSERT_EQ(w.outcomes.size(), 3u);
    EXPECT_EQ(w.outcomes[0].r, chart);
    EXPECT_EQ(w.outcomes[1].r, detail);
    EXPECT_TRUE(w.outcomes[1].text.contains(QLatin1String("<id>23</id>")));
    EXPECT_EQ(w.outcomes[2].r, list);
    for (const auto& o : w.outcomes)
        EXPECT_TRUE(o.answered);
}

TEST(DemoConnector, TheAccountsOwnRequestsWithoutALinkGoBackUnanswered)
{
    Wire w;
    w.linked = false;
    TzarvoRequest* r = w.send(QStringLiteral("/pwrjson"), M + "sid=77\r\n");
    // No clock step is needed: the request comes back within send.
    ASSERT_EQ(w.outcomes.size(), 1u);
    EXPECT_EQ(w.outcomes[0].r, r);
    EXPECT_FALSE(w.outcomes[0].answered);
}

TEST(DemoConnector, ASavedSceneIsWhatTheNextDetailAndCallShow)
{
    Wire w;
    w.send(QStringLiteral("/iphone/sscene"),
        M
            + "<scene>\r\n<id>23</id>\r\n<component><id>2</id><name>x</name><ivalue>80</ivalue></"
              "component>\r\n");
    w.send(QStringLiteral("/iphone/gscene"), M + "sid=23\r\n");
    w.clock.advance(300);
    // The save is answered at once and is outcome 0; the detail follows after 300 ms as outcome 1.
    ASSERT_EQ(w.outcomes.size(), 2u);
    const QString detail = w.outcomes[1].text;
    // Only the value 80 is taken from the saved text. The name sent was "x", yet the detail shows
    // the device's own name for the slot.
    EXPECT_TRUE(detail.contains(QLatin1String("<id>2</id><name>DM Spots fireplace</name><type>1</type>"
                                              "<enabled>1</enabled><ivalue>80</ivalue>")))
        << detail.toStdString();
    // A part the saved scene left out is still listed, but as not enabled.
    EXPECT_TRUE(detail.contains(QLatin1String("<id>4</id><name>DM Spots bookcase</name><type>1</type>"
                                              "<enabled>0</enabled>")));
    // The scene button: only its one part follows.
    w.send(QStringLiteral("/iphone/send"), M + "group=0/0/0\r\neis=1\r\nvalue=23\r\n");
    w.clock.advance(TDemoController::PushDelayMs);
    // The scene's slot 23 reports first, then slot 2 with the saved 80, sent as a float although
    // it was saved as an ivalue. Parts that are not enabled, such as 4, push nothing.
    EXPECT_EQ(w.pushed, (QStringList {"S 23 I 23\n", "S 2 F 80\n"}));
}

} // namespace

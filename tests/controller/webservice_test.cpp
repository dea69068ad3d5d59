// Calls to the maker's web service, the account check and the certificate question.
#include "mivofakes.h"

#include "base/hash.h"
#include "link/linkconfig.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include "support/testutil.h"

namespace {

// Checks how replies of the web service are read, what the controller sends there, and how it
// recovers from a rejected certificate. The first tests call the parsers directly. The others
// build a controller whose web calls and connector are fakes: a method starts a call, the test
// inspects what was recorded and then ends the call by hand through finish. Startup already makes
// one call, so tests that count calls by index clear the list first. The certificate tests also
// replace the blocking post function and move a manual clock.
TEST(StartupMessage, ReadsTheFlatObject)
{
    struct Case {
        const char* body;
        bool shown;
        const char* title;
        const char* message;
        const char* button;
        const char* link;
    };
    const Case cases[] = {
        {R"({"title":"T","message":"M"})", true, "T", "M", "", ""},
        {R"({"title":"Update","message":"New version","buttontitle":"Get it","buttonlink":"https://x.example/a"})",
            true, "Update", "New version", "Get it", "https://x.example/a"},
        {R"({"message":"M","title":"T"})", false, "", "", "", ""}, // title must come first
        {R"({"title":"T"})", false, "", "", "", ""},
        {R"({"title":"","message":"M"})", false, "", "", "", ""},
        {"no json at all, but a comma", false, "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto m = ParseStartupMessage(QString::fromUtf8(c.body));
        // Stops before the fields are compared when the outcome differs, since reading an empty
        // optional would be undefined.
        ASSERT_EQ(m.has_value(), c.shown);
        if (!m)
            continue;
        EXPECT_EQ(m->title, c.title);
        EXPECT_EQ(m->message, c.message);
        EXPECT_EQ(m->buttonTitle, c.button);
        EXPECT_EQ(m->buttonLink, c.link);
    }
}

TEST(ZCSInfoReply, FourPartsSetFlagsAndVersion)
{
    struct Case {
        const char* body;
        bool success, us, ds, de;
        int dv;
    };
    // A version that is not a number, as in the third case, spoils the success flag, but the three
    // switches before it are already taken over and the version stays at 1. With fewer than four
    // parts nothing is taken over. A trailing space does no harm.
    const Case cases[] = {
        {"SU SD 1 12", true, true, true, true, 12},
        {"NU ND 0 7 ", true, false, false, false, 7},
        {"SU SD 1 x", false, true, true, true, 1},
        {"SU", false, false, false, false, 1},
        {"", false, false, false, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // A fresh record for each case, so that values left by the one before cannot pass as
        // defaults.
        TZCSRect info;
        EXPECT_EQ(ParseZCSInfo(QString::fromLatin1(c.body), info), c.success);
        EXPECT_EQ(info.zcsinfosuccess, c.success);
        EXPECT_EQ(info.zcsinfoUS, c.us);
        EXPECT_EQ(info.zcsinfoDS, c.ds);
        EXPECT_EQ(info.zcsinfoDE, c.de);
        EXPECT_EQ(info.zcsinfoDV, c.dv);
    }
}

TEST(AccountAddress, HostAndPort)
{
    // Without a colon the port is 2199. Spaces around the number are accepted, but a colon with no
    // number behind it makes the whole address invalid instead of falling back to that port.
    EXPECT_EQ(SplitHostPort("10.0.0.5"), std::make_pair(QString("10.0.0.5"), 2199));
    EXPECT_EQ(SplitHostPort("10.0.0.5:2300"), std::make_pair(QString("10.0.0.5"), 2300));
    EXPECT_EQ(SplitHostPort("host: 81 "), std::make_pair(QString("host"), 81));
    EXPECT_FALSE(SplitHostPort("host:abc").has_value());
    EXPECT_FALSE(SplitHostPort("host:").has_value());
}

// A web call that records its request and is answered by the test.
struct FakeCall : IzarvoWebCall {
    QString url, method;
    QByteArray body;
    bool cancelled = false;
    std::function<void()> onDestroyed;
    ~FakeCall() override
    {
        // Lets a test see the moment the object is freed, which a plain pointer to it could not
        // tell.
        if (onDestroyed)
            onDestroyed();
    }
    // Just takes notes. Nothing finishes until the test calls onFinished, so a test decides when
    // and in what order replies arrive.
    void start(const QString& u, const QByteArray& b, const QString& m) override
    {
        url = u;
        body = b;
        method = m;
    }
    void cancel() override { cancelled = true; }
};

class WebService : public MivoFixture {
protected:
    TManualClockScope clock {1'700'000'000'000};
    // Plain pointers to calls the controller owns. One may be used only until the controller has
    // freed it, which happens some time after it finished or was cancelled.
    std::vector<FakeCall*> calls;

    // Builds its own controller in place of the fixture's, because the service address and both
    // factories have to be there at creation. The first web call is already made inside the
    // constructor, before the account below exists.
    void SetUp() override
    {
        TLinkConfig cfg;
        cfg.webServiceBase = "https://127.0.0.1:1";
        mivo = std::make_unique<TMivo>(
            nullptr, dialogs.services(), words, cfg, theme,
            [this](QObject*) {
                auto c = std::make_unique<FakeConnector>();
                // The connector belongs to the controller. The fixture keeps a plain pointer so
                // that tests can look at what was sent.
                con = c.get();
                return c;
            },
            [this](QObject*) {
                auto c = std::make_unique<FakeCall>();
                calls.push_back(c.get());
                return c;
            });
        auto acc = std::make_unique<TzarvoSettings>();
        acc->LocalHost = "127.0.0.1";
        acc->Username = "user";
        acc->Password = "secret1";
        acc->RemoteHost = "dev.example";
        acc->cliID = 42;
        mivo->editAccountList().push_back(std::move(acc));
    }
    // Ends a call as the network would. Text alone also fills the raw bytes, while bytes given
    // with an empty text stand for a binary reply such as an image.
    void finish(FakeCall* c, bool ok, int http, const QString& text, const QByteArray& body = {})
    {
        WebCallResult r;
        r.ok = ok;
        r.httpCode = http;
        r.bodyText = !text.isEmpty();
        r.text = text;
        r.body = body.isEmpty() ? text.toUtf8() : body;
        // A cancelled call has lost its handler, so finishing one stops here instead of calling an
        // empty function.
        ASSERT_TRUE(c->onFinished);
        c->onFinished(c, r);
    }
};

TEST_F(WebService, StartupMessageIsAskedForAtCreation)
{
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->method, "GET");
    EXPECT_EQ(calls[0]->url,
        QStringLiteral("https://127.0.0.1:1/iphone/windowscheck.php?cv=%1&os=win&lang=en")
            .arg(AppVersionNumber));
    EXPECT_EQ(mivo->httpcalls.size(), 1u);
}

TEST_F(WebService, StartupMessageShowsOrAsksAndOpensOnlyWebLinks)
{
    struct Case {
        const char* name;
        bool ok;
        int http;
        QString body;
        bool answer;
        QStringList messages, questions;
        QList<QUrl> opened;
    };
    const QString withButton = R"({"title":"T","message":"M","buttontitle":"B","buttonlink":"%1"})";
    // A message without a button is shown plainly, and one with a button becomes a question. The
    // link opens only after a yes and only if it is a web address: the file link is asked about
    // but not opened. A failed call shows nothing, even with a valid body.
    const std::vector<Case> cases = {
        {"message", true, 200, R"({"title":"T","message":"M"})", false, {"M"}, {}, {}},
        {"failed call", false, 500, R"({"title":"T","message":"M"})", false, {}, {}, {}},
        {"short", true, 200, R"({"a":1,2})", false, {}, {}, {}},
        {"button", true, 200, withButton.arg("https://x.example"), true, {}, {"M|T|B|Cancel"},
            {QUrl("https://x.example")}},
        {"button declined", true, 200, withButton.arg("https://x.example"), false, {}, {"M|T|B|Cancel"}, {}},
        {"button with file link", true, 200, withButton.arg("file:///etc/passwd"), true, {}, {"M|T|B|Cancel"},
            {}},
    };
    // The object reaches the dialogs and the desktop it was handed, not the hooks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        dialogs.answer = c.answer;
        calls.clear();
        mivo->getWindowsMessageFromServer();
        ASSERT_EQ(calls.size(), 1u);
        finish(calls[0], c.ok, c.http, c.body);
        EXPECT_EQ(dialogs.messages(), c.messages);
        EXPECT_EQ(dialogs.questions(), c.questions);
        EXPECT_EQ(dialogs.openedUrls, c.opened);
    }
    // Finished calls leave the list later, from the event loop, so it has to run before they are
    // counted.
    testutil::spin(20);
    EXPECT_EQ(mivo->httpcalls.size(), 1u); // only the call made at creation is left
}

TEST_F(WebService, FormBodiesAreEncodedWhateverTheirSource)
{
    QStringList results;
    QObject::connect(&mivo->firmwareResults_, &TzarvoFirmwareResults::firmwareResult,
        [&](int code, int status, const QString& t) {
            results << QStringLiteral("%1 %2 %3").arg(code).arg(status).arg(t);
        });
    // Drops the startup call from the list, so the indexes below begin at the first call made
    // here.
    calls.clear();
    mivo->editAppSettings().Lang = "en";
    mivo->getFirmwareUpdateAV("SN 1&x=2", "user name", nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->url, "https://127.0.0.1:1/iphone/fwavailable.php");
    // A space becomes a plus, and the ampersand and equals sign in the serial number become %26
    // and %3D. Left as they are, they would split it and add a field named x.
    EXPECT_EQ(calls[0]->body, "username=user+name&SN=SN+1%26x%3D2&lang=en");
    EXPECT_TRUE(calls[0]->method.isEmpty());
    finish(calls[0], true, 200, "1.2.3");
    mivo->getFirmwareUpdateAV("1", "u", nullptr);
    finish(calls[1], false, 500, "an error page");
    mivo->getFirmwareUpdateAV("1", "u", nullptr);
    finish(calls[2], false, 0, QString());
    // Failures reach the window too, without the error page, so it stops waiting.
    EXPECT_EQ(results, (QStringList {"2 200 1.2.3", "2 500 ", "2 0 "}));

    mivo->getSnapShot(4, 2, "ac&de", nullptr);
    EXPECT_EQ(calls[3]->body, "snapac=ac%26de&version=3&snapshot=4&device=2");
    // The snapshot number is also kept on the call itself, which ties the later reply to the
    // snapshot it was asked for.
    EXPECT_EQ(calls[3]->sid, 4);
}

TEST_F(WebService, SnapshotByAccessCode)
{
    QList<int> ids;
    QList<bool> images;
    QObject::connect(
        &mivo->functionResults_, &TzarvoFunctionResults::snapShotLoaded, [&](int id, const QImage& img) {
            ids << id;
            images << !img.isNull();
        });
    // A real picture of one pixel, encoded as PNG, so that the decoding is covered as well.
    QImage px(1, 1, QImage::Format_RGB32);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    px.save(&buf, "PNG");
    calls.clear();
    mivo->getSnapShot(4, 2, "code", nullptr);
    mivo->getSnapShot(5, 2, "code", nullptr);
    mivo->getSnapShot(6, 2, "code", nullptr);
    finish(calls[0], true, 200, QString(), png);
    finish(calls[1], true, 200, QString());
    finish(calls[2], false, 404, QString());
    // A successful call without usable bytes still reports its number, with a null image. The
    // failed call reports nothing, so 6 is missing.
    EXPECT_EQ(ids, (QList<int> {4, 5}));
    EXPECT_EQ(images, (QList<bool> {true, false}));
    // In a demo no request goes out, and the number of calls stays at three.
    mivo->demo = 1;
    mivo->getSnapShot(7, 2, "code", nullptr);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(WebService, RelayInformationForTheEditedAccount)
{
    int done = 0;
    QObject::connect(&mivo->accountResults_, &TzarvoAccountResults::zcsInfoDone, [&] { ++done; });
    // Host, name and password come from the edited account, but its client number was not set
    // here: the 42 in the body is that of the stored account.
    TzarvoSettings edited;
    edited.RemoteHost = "other host";
    edited.Username = "a+b";
    edited.Password = "p&w";
    calls.clear();
    mivo->getZCSinfoFromServer(edited);
    EXPECT_FALSE(mivo->zcsInfo().zcsinfodone);
    EXPECT_EQ(calls[0]->url, "https://127.0.0.1:1/iphone/getZCSClientInfo.php");
    EXPECT_EQ(calls[0]->body, "clientID=42&host=other+host&username=a%2Bb&password=p%26w");
    finish(calls[0], true, 200, "SU SD 1 12");
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(mivo->zcsInfo().zcsinfodone);
    EXPECT_TRUE(mivo->zcsInfo().zcsinfosuccess);
    EXPECT_EQ(mivo->zcsInfo().zcsinfoDV, 12);

    // A new question forgets the last answer until it has its own.
    mivo->getZCSinfoFromServer(edited);
    EXPECT_FALSE(mivo->zcsInfo().zcsinfodone);
    finish(calls[1], true, 200, "SU");
    // A reply that cannot be read still counts as an answer. The signal comes and done is set, and
    // just the success flag tells it apart.
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(mivo->zcsInfo().zcsinfodone);
    EXPECT_FALSE(mivo->zcsInfo().zcsinfosuccess);
    EXPECT_TRUE(mivo->zcsInfo().zcsinfoUS == false);

    mivo->getZCSinfoFromServer(edited);
    // The text would parse, but the call failed. No signal is sent and done stays false, as if no
    // answer had come.
    finish(calls[2], false, 500, "SU SD 1 12");
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(mivo->zcsInfo().zcsinfodone);

    // Takes no account, so its fields come from the stored one and not from the edited one above.
    mivo->tryEnableZCS();
    EXPECT_EQ(calls[3]->url, "https://127.0.0.1:1/iphone/tryZCSClientEnable.php");
    EXPECT_EQ(calls[3]->body, "clientID=42&host=dev.example&username=user&password=secret1");
}

TEST_F(WebService, CancelledCallsNeverReport)
{
    mivo->getFirmwareUpdateAV("1", "u", nullptr);
    FakeCall* c = calls.back();
    mivo->cancelAllHTTPcalls();
    // The call can still be read here although it has left the list: cancelling takes away its
    // handler at once and puts off the freeing.
    EXPECT_TRUE(c->cancelled);
    EXPECT_TRUE(mivo->httpcalls.empty());
    EXPECT_FALSE(c->onFinished);
}

TEST_F(WebService, ACallOutlivesItsReportWhenADialogThereCancelsEveryCall)
{
    // The startup message's question waits in an event loop of its own, where a delayed rescale
    // cancels every call and the freeing of cancelled calls comes due.
    FakeCall* c = calls.back();
    bool reporting = false, freed = false, freedWhileReporting = false;
    // The handler writes to variables of this test, so the call must be gone before the test ends.
    // The wait at the end sees to that.
    c->onDestroyed = [&] {
        freed = true;
        freedWhileReporting = reporting;
    };
    int asked = 0;
    // Runs while the question is open, that is, still inside onFinished of the very call being
    // cancelled. Processing events here gives a pending deletion its chance to strike too early.
    dialogs.whileOpen = [&](const TFakeDialogs::Asked&) {
        ++asked;
        mivo->cancelAllHTTPcalls();
        QCoreApplication::processEvents();
    };
    // Marks the time in which the call's own code is still on the stack. Being freed then would
    // mean returning into a deleted object.
    reporting = true;
    finish(c, true, 200, R"({"title":"T","message":"M","buttontitle":"B","buttonlink":"https://x.example"})");
    reporting = false;
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(freedWhileReporting);
    EXPECT_TRUE(mivo->httpcalls.empty());
    EXPECT_TRUE(testutil::waitUntil([&] { return freed; }));
}

TEST_F(WebService, AccountCheckGoesToTheGivenAddressWithTheCheckedAccountsFingerprint)
{
    // The stored account gets another fingerprint than the one passed in, so the check below shows
    // which of them was sent.
    account().appcert = QString(64, 'a');
    // Any value but zero would do: it makes the reset to 0 visible.
    mivo->lastCertLoad = 5;
    EXPECT_TRUE(
        mivo->checkAccountSettings("u1", "p1", "k1", "10.1.2.3:2300", true, nullptr, 9, QString(64, 'b')));
    ASSERT_EQ(con->sent.size(), 1u);
    const SentRequest& s = con->sent[0];
    EXPECT_EQ(s.side, 3);
    EXPECT_EQ(s.host, "10.1.2.3");
    EXPECT_EQ(s.port, 2300);
    EXPECT_EQ(s.cert, QString(64, 'b'));
    EXPECT_EQ(s.req->postcom, "/iphone/serialget");
    EXPECT_EQ(s.req->postver, 3);
    EXPECT_EQ(s.req->postbody, QStringList {"username=u1\r\npassword=p1\r\nsk=k1\r\nversion=3\r\n\r\n"});
    EXPECT_EQ(s.req->toDo, TReplyCode::AccountCheck);
    EXPECT_EQ(s.req->tag, 9);
    EXPECT_EQ(mivo->lastCertLoad, 0);
    EXPECT_EQ(con->settings, &account());

    mivo->checkAccountSettings("u1", "p1", "k1", "10.1.2.3", false, nullptr, 9, QString());
    EXPECT_EQ(con->sent.back().port, 2199);
    // An address with an unreadable port is refused before anything is sent, so the count stays at
    // two.
    EXPECT_FALSE(mivo->checkAccountSettings("u1", "p1", "k1", "10.1.2.3:x", false, nullptr, 9, QString()));
    EXPECT_EQ(con->sent.size(), 2u);
}

class CertificateQuestion : public WebService {
protected:
    int fetches = 0;
    void SetUp() override
    {
        WebService::SetUp();
        // Replaces the post function for the whole program. The lambda holds a pointer to this
        // fixture, which is why TearDown has to take it out again.
        SetHttpsPostImpl([this](const QString& url, const QByteArray&) {
            HttpsPostResult r;
            if (url.endsWith("/iphone/getAppCert.php")) {
                ++fetches;
                r.ok = true;
                r.status = 200;
                r.text = "OK " + QString(64, 'c');
            }
            return r;
        });
        account().MVC = 1234567;
    }
    void TearDown() override
    {
        SetHttpsPostImpl({});
        WebService::TearDown();
    }
    // A rejection as the connection thread reports it, then the UI thread's turn.
    void reject()
    {
        mivo->getDeviceAppCert();
        // Nothing may have been asked or fetched by the time the call returns, so the sums from
        // before and after must match. The work belongs to the event loop that runs next.
        EXPECT_EQ(dialogs.count(TFakeDialogs::Kind::MVC) + fetches, asked_ + fetched_)
            << "work ran inside the hand-over";
        testutil::spin(20);
        asked_ = dialogs.count(TFakeDialogs::Kind::MVC);
        fetched_ = fetches;
    }
    // The totals at the end of the previous rejection, against which the next one is compared.
    int asked_ = 0, fetched_ = 0;
};

TEST_F(CertificateQuestion, FetchesAtMostOncePer15MinutesAndAsksForTheCodeBetween)
{
    // The first rejection fetches a fingerprint, stores it in the account and in the settings
    // file, and reconnects.
    reject();
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(account().appcert, QString(64, 'c'));
    EXPECT_EQ(con->reconnects, 1);
    EXPECT_TRUE(QFile::exists(TMivo::settingsFilePath()));
    // Five seconds after the fetch a rejection is ignored: no new fetch and no question yet.
    clock.advance(5'000);
    reject();
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(dialogs.count(TFakeDialogs::Kind::MVC), 0);
    // Now a minute has passed since the fetch. That is too soon for another fetch but late enough
    // to ask the user for the code.
    clock.advance(55'000);
    dialogs.answer = false;
    reject();
    EXPECT_EQ(dialogs.count(TFakeDialogs::Kind::MVC), 1);
    EXPECT_EQ(dialogs.messages(), QStringList {"Could not validate device"});
    // A declined question leaves no code behind and does not reconnect. The next rejection may ask
    // again at once, and accepting then stores the code and brings the second reconnect.
    EXPECT_EQ(account().manMVC, -1);
    dialogs.answer = true;
    reject();
    EXPECT_EQ(account().manMVC, 1234567);
    EXPECT_EQ(con->reconnects, 2);
    // Twenty more minutes put the clock 21 minutes past the first fetch, so the 15 minutes are
    // over and a fetch takes the place of the question.
    clock.advance(20 * 60'000);
    reject();
    EXPECT_EQ(fetches, 2);
}

TEST_F(CertificateQuestion, WithoutACodeARejectionWithinTheWindowDoesNothing)
{
    // With -1 there is no code to compare an answer with. The same minute that leads to a question
    // in the test above therefore passes without one.
    account().MVC = -1;
    reject();
    clock.advance(60'000);
    reject();
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(dialogs.count(TFakeDialogs::Kind::MVC), 0);
}

} // namespace

// Every request builder: path, version, body bytes, reply code and how it is sent.
#include "mivofakes.h"

#include "base/folders.h"
#include "controller/democonnector.h"
#include "pages/design.h"
#include "support/testmivo.h"

#include <QUrl>

#include <functional>

namespace {

// Calls the controller object's request builders and compares path, version, body, reply code and
// sending mode of what reaches the connector with expected values. A table holds one call per row;
// one test plays it through the fixture's fake connector and another through the demo connector,
// and both use the same check, so the two ways cannot drift apart. The remaining tests cover what
// a row cannot show: local and remote twins, gathered reads and writes, refused values, the
// firmware limit and the cases where nothing may be sent. Expected bodies rest on an account with
// MD5 abc and Profile 7.
const QString M = QStringLiteral("md5=abc\r\n");

// Rows fill this by position, so a new member has to go at the end with a default, or the existing
// rows shift.
struct BuilderCase {
    const char* name;
    // Gets the object under test and a sender as arguments and captures nothing, so the same row
    // can run against any TMivo.
    std::function<void(TMivo&, QObject*)> build;
    QString path;
    int ver;
    int subver;
    // The whole body as one string, line ends included; a missing or extra \r\n fails the row.
    QString body;
    TReplyCode toDo;
    // Stands for the persistent flag given to the connector along with the request, which is not a
    // field of the request itself.
    enum Mode { Persistent, OneShot } mode;
    // To reach hasSender a row has to spell this one out too, which is why some rows end in "true,
    // false".
    bool doReturn = true;
    // False where the builder takes no sender, as in learnScene; the request's sender must then be
    // null although the test offers one.
    bool hasSender = true;
};

class RequestBuilders : public MivoFixture { };

// Builds the table on the first call and returns the same one afterwards, so both tests that walk
// it see identical rows.
const std::vector<BuilderCase>& builderCases()
{
    // setValueForCID turns its third argument into a type letter, 1 into i, 2 into f and 3 into s;
    // with 4 no value line is written and the body is M alone. getPWRjson has two rows because id
    // 77 goes out persistent and id 0 one-shot. The numbers 5000000000 and 9000000000 do not fit
    // in 32 bits, so a builder that narrows them fails its row.
    static const std::vector<BuilderCase> cases = {
        {"getValueForGroup", [](TMivo& m, QObject* s) { m.getValueForGroup("1/1/1", s, 3); },
            "/iphone/status", 2, -1, M + "id=1/1/1\r\n", TReplyCode::SingleRead, BuilderCase::Persistent},
        {"setValueForGroup", [](TMivo& m, QObject* s) { m.setValueForGroup("1/2/3", "1", "on", s); },
            "/iphone/send", 2, -1, M + "group=1/2/3\r\neis=1\r\nvalue=on\r\n", TReplyCode::ValueWrite,
            BuilderCase::Persistent},
        {"setValueForCID i", [](TMivo& m, QObject* s) { m.setValueForCID("5", 12, 1, s); }, "/iphone/send", 2,
            -1, M + "cid=12,type=i,value=5\r\n", TReplyCode::ValueWrite, BuilderCase::Persistent},
        {"setValueForCID f", [](TMivo& m, QObject* s) { m.setValueForCID("21.5", 12, 2, s); }, "/iphone/send",
            2, -1, M + "cid=12,type=f,value=21.5\r\n", TReplyCode::ValueWrite, BuilderCase::Persistent},
        {"setValueForCID s", [](TMivo& m, QObject* s) { m.setValueForCID("x y", 9000000000LL, 3, s); },
            "/iphone/send", 2, -1, M + "cid=9000000000,type=s,value=x y\r\n", TReplyCode::ValueWrite,
            BuilderCase::Persistent},
        {"setValueForCID other", [](TMivo& m, QObject* s) { m.setValueForCID("5", 12, 4, s); },
            "/iphone/send", 2, -1, M, TReplyCode::ValueWrite, BuilderCase::Persistent},
        {"getPWRhtml", [](TMivo& m, QObject* s) { m.getPWRhtml(s, true, 2, 1); }, "/pwrcharts", 2, -1,
            M + "sum=1,lang=langcode,phase=2,chart=1\r\n", TReplyCode::EnergyChartPage, BuilderCase::OneShot},
        {"getPWRjson", [](TMivo& m, QObject* s) { m.getPWRjson(s, 77); }, "/pwrjson", 2, -1, M + "sid=77\r\n",
            TReplyCode::EnergyJson, BuilderCase::Persistent},
        {"getPWRjson 0", [](TMivo& m, QObject* s) { m.getPWRjson(s, 0); }, "/pwrjson", 2, -1, M + "sid=0\r\n",
            TReplyCode::EnergyJson, BuilderCase::OneShot},
        {"execOnPWR", [](TMivo& m, QObject* s) { m.execOnPWR(s, 5, "enable=1"); }, "/pwrset", 2, -1,
            M + "enable=1\r\n", TReplyCode::EnergyCommand, BuilderCase::OneShot},
        {"getAccessToken", [](TMivo& m, QObject* s) { m.getAccessToken(s, "sonos", 1); }, "/acctoken", 2, -1,
            M + "tokentype=sonos\r\n", TReplyCode::AccessToken, BuilderCase::OneShot},
        {"getAlertLog", [](TMivo& m, QObject* s) { m.getAlertLog(s, 5000000000LL); }, "/iphone/proxygeturlP",
            3, -1, "\r\n/iphone/getalertlog.php\r\nProfile=7&Fromwhere=5000000000\r\n\r\n",
            TReplyCode::AlertLog, BuilderCase::OneShot},
        {"getSnapShot", [](TMivo& m, QObject* s) { m.getSnapShot(11, 2, QString(), s); },
            "/iphone/getsnapshot", 3, -1, M + "snapshot=11\r\ndevice=2\r\n\r\n", TReplyCode::AlertSnapshot,
            BuilderCase::OneShot},
        {"getFirmwareInfo", [](TMivo& m, QObject* s) { m.getFirmwareInfo(s); }, "/iphone/firmwareversion", 2,
            -1, M, TReplyCode::FirmwareVersion, BuilderCase::OneShot},
        {"getFirmwareUpdate status", [](TMivo& m, QObject* s) { m.getFirmwareUpdate(s, true); },
            "/iphone/firmwareupdatestatus", 2, -1, M, TReplyCode::FirmwareUpdateStatus, BuilderCase::OneShot},
        {"getFirmwareUpdate start", [](TMivo& m, QObject* s) { m.getFirmwareUpdate(s, false); },
            "/iphone/dofirmwareupdate", 2, -1, M, TReplyCode::FirmwareUpdateStart, BuilderCase::OneShot},
        {"getScenes", [](TMivo& m, QObject* s) { m.getScenes(s); }, "/iphone/scenes", 2, -1, M,
            TReplyCode::SceneList, BuilderCase::OneShot},
        {"getScene", [](TMivo& m, QObject* s) { m.getScene(4, s); }, "/iphone/gscene", 3, 3, M + "sid=4\r\n",
            TReplyCode::SceneDetail, BuilderCase::OneShot},
        {"learnScene", [](TMivo& m, QObject*) { m.learnScene(4); }, "/iphone/lscene", 3, 2, M + "sid=4\r\n",
            TReplyCode::SceneLearn, BuilderCase::OneShot, false, false},
        {"deleteScene", [](TMivo& m, QObject* s) { m.deleteScene(4, s); }, "/iphone/deletescene", 3, 2,
            M + "sid=4\r\n", TReplyCode::SceneDelete, BuilderCase::OneShot},
        {"renameScene", [](TMivo& m, QObject* s) { m.renameScene(4, "Night", s); }, "/iphone/renamescene", 3,
            2, M + "sid=4\r\nname=Night\r\n", TReplyCode::SceneRename, BuilderCase::OneShot},
        {"addScene", [](TMivo& m, QObject* s) { m.addScene(s); }, "/iphone/addscene", 3, 2, M + "\r\n",
            TReplyCode::NewScene, BuilderCase::OneShot},
        {"saveScene", [](TMivo& m, QObject* s) { m.saveScene("<scene>\r\n<id>3</id>\r\n", s); },
            "/iphone/sscene", 2, -1, M + "<scene>\r\n<id>3</id>\r\n", TReplyCode::SceneSave,
            BuilderCase::OneShot},
        {"previewComponents", [](TMivo& m, QObject* s) { m.previewComponents("a\r\nb\r\n", s); },
            "/iphone/previewscenario", 2, -1, M + "a\r\nb\r\nEND\n", TReplyCode::SceneSave,
            BuilderCase::Persistent},
        {"getCommands", [](TMivo& m, QObject* s) { m.getCommands(s); }, "/iphone/gcommands", 2, -1, M,
            TReplyCode::CommandTree, BuilderCase::OneShot},
        {"getSchedulers", [](TMivo& m, QObject* s) { m.getSchedulers(s); }, "/iphone/gschedule", 3, 3, M,
            TReplyCode::Schedules, BuilderCase::OneShot},
        {"getScheduleParts", [](TMivo& m, QObject* s) { m.getScheduleParts(s); }, "/iphone/gschactions", 2,
            -1, M, TReplyCode::ScheduleActions, BuilderCase::OneShot},
        {"saveScheduler", [](TMivo& m, QObject* s) { m.saveScheduler("<nr>1</nr>\r\n", s); },
            "/iphone/sschedule", 2, -1, M + "<nr>1</nr>\r\n", TReplyCode::ScheduleSave, BuilderCase::OneShot},
        {"getSimulation", [](TMivo& m, QObject* s) { m.getSimulation(s); }, "/iphone/gsimulation", 3, -1, M,
            TReplyCode::PresenceSimulation, BuilderCase::OneShot},
        {"saveSimulation", [](TMivo& m, QObject* s) { m.saveSimulation("<sim/>", s); }, "/iphone/ssimulation",
            3, -1, M + "\r\n<sim/>", TReplyCode::SimulationSet, BuilderCase::OneShot, false},
        {"setSimulationStatus", [](TMivo& m, QObject* s) { m.setSimulationStatus(-2, s); },
            "/iphone/setsimulationstatus", 3, -1, M + "\r\nstatus=-2\r\n", TReplyCode::SimulationSet,
            BuilderCase::OneShot, false},
        {"getStatistics", [](TMivo& m, QObject* s) { m.getStatistics(31, s); }, "/iphone/gstatistic", 3, -1,
            M + "sid=31\r\n\r\n", TReplyCode::Statistics, BuilderCase::OneShot},
        {"enableRemoteAccess", [](TMivo& m, QObject*) { m.enableRemoteAccess(); },
            "/iphone/enableremoteaccess", 3, -1, M + "\r\n", TReplyCode::RemoteAccessOn, BuilderCase::OneShot,
            true, false},
        {"disableRemoteAccess", [](TMivo& m, QObject*) { m.disableRemoteAccess(); },
            "/iphone/disableremoteaccess", 3, -1, M + "\r\n", TReplyCode::RemoteAccessOff,
            BuilderCase::OneShot, true, false},
        {"getLocalImage", [](TMivo& m, QObject*) { m.getLocalImage(7, 123); }, "/iphone/proxygeturlP", 3, -1,
            "\r\n/iphone/getImage.php\r\nProfile=7&imageID=123\r\n", TReplyCode::ConfigImage,
            BuilderCase::OneShot, true, false},
        {"getSonosImage", [](TMivo& m, QObject* s) { m.getSonosImage("http://x/a.jpg", s); },
            "/iphone/proxysonosimage", 3, 3, "\r\n\r\nhttp://x/a.jpg\r\n", TReplyCode::AlbumArt,
            BuilderCase::OneShot},
    };
    return cases;
}

// Compares one request with its row. The checks are EXPECTs, so one run shows all the fields that
// differ; the caller sets a trace with the row's name, as the messages here do not carry it.
void expectBuilt(const BuilderCase& c, const TzarvoRequest& r, bool persistent, QObject* sender)
{
    EXPECT_EQ(r.postcom, c.path);
    EXPECT_EQ(r.postver, c.ver);
    EXPECT_EQ(r.postsubver, c.subver);
    // The list must have exactly one entry, so a builder that splits its body over several strings
    // fails even if the joined text is right.
    EXPECT_EQ(r.postbody, QStringList {c.body});
    EXPECT_EQ(r.toDo, c.toDo);
    EXPECT_EQ(r.doReturn, c.doReturn);
    EXPECT_EQ(r.sender, c.hasSender ? sender : nullptr);
    EXPECT_EQ(persistent, c.mode == BuilderCase::Persistent);
}

// One TMivo serves all rows, so this also shows that no builder leaves a state behind that changes
// the next one's request.
TEST_F(RequestBuilders, EveryBuilderSendsItsPathVersionBodyAndCode)
{
    QObject sender;
    for (const auto& c : builderCases()) {
        SCOPED_TRACE(c.name);
        // The connector's list grows from row to row, so each row is judged by the growth and not
        // by the size.
        const size_t before = con->sent.size();
        c.build(*mivo, &sender);
        // Has to be an ASSERT: if nothing was sent, back() below would give the previous row's
        // request, or read an empty list on the first row.
        ASSERT_EQ(con->sent.size(), before + 1);
        const SentRequest& s = con->sent.back();
        expectBuilt(c, *s.req, s.persistent, &sender);
        // Side 0 is the plain case; the twin requests tested further down use 1 for local and 2
        // for remote.
        EXPECT_EQ(s.side, 0);
        // No reply is played back here, so the request must still be waiting on the list.
        EXPECT_TRUE(mivo->isOutstanding(s.req));
    }
}

// A request leaves the lists of the object that made it, whatever other controller objects were
// made and freed meanwhile (tests and the settings window read settings files with their own).
TEST_F(RequestBuilders, AFreedRequestLeavesTheListsOfTheObjectThatMadeIt)
{
    mivo->getAlertLog(nullptr, 0);
    ASSERT_EQ(con->sent.size(), 1u);
    EXPECT_EQ(mivo->outstandingCount(), 1);
    {
        // Made and destroyed while the request is still waiting. If requests found their lists
        // through something shared that the newest object takes over, the delete below would miss
        // mivo's lists.
        TTestMivo other(nullptr);
    }
    TzarvoRequest* r = con->sent[0].req;
    // The link has to outlast the other object. After this, the delete is the one thing that can
    // take the request off mivo's lists, since no method that changes them is called.
    EXPECT_NE(r->keeper, nullptr);
    delete r;
    EXPECT_EQ(mivo->outstandingCount(), 0);
    EXPECT_FALSE(mivo->isOutstanding(r));
}

// The demo device's connector, telling each request it is handed as it arrives.
class SeenDemoConnector : public TDemoConnector {
public:
    using TDemoConnector::TDemoConnector;
    // Must be set before the first request arrives: RequestEx calls it unchecked, and an empty
    // std::function throws.
    std::function<void(TzarvoRequest*, bool persistent, int side)> seen;
    void RequestEx(TzarvoRequest* r, bool persistifconnected, int localremote) override
    {
        // Called ahead of the base class, so the check sees the request as the builder left it,
        // before the demo device acts on it.
        seen(r, persistifconnected, localremote);
        TDemoConnector::RequestEx(r, persistifconnected, localremote);
    }
};

// The builders write the same request in a demo as outside one; only where it goes differs.
TEST(RequestBuildersInADemo, BuildWhatTheyBuildOutsideADemoForTheDemoDevice)
{
    // Filled in by the connector factory below and null until that runs. This and the other locals
    // the lambdas capture by reference are declared before mivo, so they are destroyed after it.
    FakeConnector* link = nullptr;
    int handed = 0;
    // The row the connector's hook compares with. The hook runs inside the builder call, so this
    // is set before each build.
    const BuilderCase* current = nullptr;
    QObject sender;
    TFakeDialogs dialogs;
    TzarvoLanguages words;
    TzarvoTheme theme;
    TMivo mivo(
        nullptr, {dialogs, dialogs}, words, TLinkConfig(), theme,
        [&](QObject*) {
            // The plain pointer is kept before ownership moves to the caller, since the test later
            // reads what arrived at this connector.
            auto c = std::make_unique<FakeConnector>();
            link = c.get();
            return c;
        },
        {},
        [&](std::function<TzarvoConnectorBase*()> accountLink) {
            // accountLink is passed on to the demo connector, which uses it to reach the account's
            // own connector for requests it does not answer itself.
            auto d = std::make_unique<SeenDemoConnector>(std::move(accountLink));
            d->seen = [&](TzarvoRequest* r, bool persistent, int side) {
                // Counted before the checks, so the loop below can tell a row that arrived with
                // wrong fields from one that did not arrive.
                ++handed;
                SCOPED_TRACE(current->name);
                expectBuilt(*current, *r, persistent, &sender);
                EXPECT_EQ(side, 0);
            };
            return d;
        });
    auto acc = std::make_unique<TzarvoSettings>();
    // Gives the bodies the same md5 line as M.
    acc->MD5 = QStringLiteral("abc");
    // getAlertLog takes no profile argument, so the 7 in its expected body can come only from
    // here.
    acc->Profile = 7;
    mivo.editAccountList().push_back(std::move(acc));
    mivo.demo = 2;
    for (const auto& c : builderCases()) {
        // An alert's snapshot stays out of a demo before any request is made: its other way
        // is a call to the web service, which no connector carries.
        if (c.toDo == TReplyCode::AlertSnapshot)
            continue;
        current = &c;
        const int before = handed;
        c.build(mivo, &sender);
        // Without this count a row whose request does not reach the demo connector would pass
        // unnoticed, because its checks run in the hook.
        EXPECT_EQ(handed, before + 1) << c.name;
    }
    // What the demo device leaves to the account went on to the account's link unchanged.
    ASSERT_TRUE(link);
    for (const SentRequest& s : link->sent)
        EXPECT_EQ(TDemoConnector::routeOf(*s.req), TDemoConnector::Route::Account)
            << s.req->postcom.toStdString();
    // Pins how many rows go on to the account. Adding a row with such a request means raising this
    // number; if it changes otherwise, a request has changed its route.
    EXPECT_EQ(link->sent.size(), 7u);
}

// Checks the fields that stay on the request for the reply's handling, beside what is written into
// the body.
TEST_F(RequestBuilders, TagsAndIdsTravelWithTheRequest)
{
    QObject s;
    mivo->getValueForGroup("2/2/2", &s, 9);
    EXPECT_EQ(last()->tag, 9);
    // The largest unsigned 64-bit value: treated as signed anywhere on the way, it would come out
    // as -1 in snid or in the body.
    mivo->getPWRjson(&s, 18446744073709551615ULL);
    EXPECT_EQ(last()->snid, "18446744073709551615");
    EXPECT_EQ(last()->postbody.front(), M + "sid=18446744073709551615\r\n");
    mivo->getAccessToken(&s, "sonos", 1);
    // The number 1 travels only here; the body of this request has just the tokentype line, as its
    // table row shows.
    EXPECT_EQ(last()->snid, "1");
    mivo->getSnapShot(11, 2, QString(), &s);
    // Of the two numbers passed, 11 and 2, the snapshot's is kept and not the device's.
    EXPECT_EQ(last()->nid, 11);
    mivo->getLocalImage(7, 123);
    // Here it is the second argument, the image, that is kept; the profile 7 is only in the body.
    EXPECT_EQ(last()->nid, 123);
}

// Both calls put two requests on the wire for one question, linked to each other so that handling
// one can find the other.
TEST_F(RequestBuilders, ConfigurationAndProfileRequestsGoOutAsTwinsLocalThenRemote)
{
    QObject s;
    // All three start set, so a flag that is cleared too early or not at all shows in the checks.
    mivo->UPSKStatusWarning = mivo->UPSKStatusWarning3 = mivo->OtherWarning = true;
    mivo->reloadConfigProxy(&s);
    EXPECT_FALSE(mivo->UPSKStatusWarning);
    EXPECT_FALSE(mivo->UPSKStatusWarning3);
    EXPECT_TRUE(mivo->OtherWarning); // only the profile list clears the others
    ASSERT_EQ(con->sent.size(), 2u);
    // The install id is fetched and percent-encoded here as well, so the expected text holds
    // whatever id the running machine has.
    const QString config = "\r\n/iphone/getconfigproxy.php?Profile=7&DevType=Desktop&appv=3&DeviceToken="
        + QString::fromLatin1(QUrl::toPercentEncoding(GetInstallID())) + "\r\n\r\n";
    for (int i = 0; i < 2; ++i) {
        // Index 0 must be side 1, local, and index 1 side 2, remote; the order of sending is part
        // of the check.
        EXPECT_EQ(con->sent[i].side, i + 1);
        EXPECT_EQ(con->sent[i].req->postcom, "/iphone/proxygeturl");
        EXPECT_EQ(con->sent[i].req->postver, 3);
        EXPECT_EQ(con->sent[i].req->postbody, QStringList {config});
        EXPECT_EQ(con->sent[i].req->toDo, TReplyCode::Configuration);
    }
    // The link has to run both ways, since either of the two may be answered first.
    EXPECT_EQ(con->sent[0].req->relatedRequest, con->sent[1].req);
    EXPECT_EQ(con->sent[1].req->relatedRequest, con->sent[0].req);

    mivo->getProfiles(&s);
    EXPECT_FALSE(mivo->OtherWarning);
    // Entries 0 and 1 are still the configuration twins, so the profile list's pair is at 2 and 3.
    ASSERT_EQ(con->sent.size(), 4u);
    EXPECT_EQ(con->sent[2].req->postbody, QStringList {"\r\n/iphone/getprofilesproxy.php\r\n\r\n"});
    EXPECT_EQ(con->sent[3].req->toDo, TReplyCode::ProfileList);
    EXPECT_EQ(con->sent[2].side, 1);
    EXPECT_EQ(con->sent[3].side, 2);
}

// With the local half impossible from the start, the remote half alone has to carry the load.
TEST_F(RequestBuilders, ConfigurationWithoutLocalHostFailsLocallyAndStillAsksRemote)
{
    // Makes the fake connector behave as if the account had no local host.
    con->localMissing = true;
    int failedLoads = 0;
    mivo->onLoadProfileFailed = [&] { ++failedLoads; };
    mivo->reloadConfigProxy(nullptr);
    ASSERT_EQ(con->sent.size(), 1u);
    EXPECT_EQ(con->sent[0].side, 2);
    // The link to the local half must be gone, or the remote reply would follow a pointer to a
    // request that is no longer waiting.
    EXPECT_EQ(con->sent[0].req->relatedRequest, nullptr);
    EXPECT_EQ(dialogs.count(), 0);
    // One failed half is not yet a failed load: no dialog and no callback may come while the
    // remote request is still open.
    EXPECT_EQ(failedLoads, 0);
    EXPECT_EQ(mivo->outstandingCount(), 1);
}

// Like the configuration this goes out twice, but here each side is told on its own and neither
// request knows of the other.
TEST_F(RequestBuilders, DeviceRegistrationGoesToBothSidesAsSeparateRequests)
{
    mivo->editAppSettings().DeviceName = "Kitchen panel";
    mivo->editAppSettings().DeviceNameChanged = true;
    // The two numbers come back as ds=1 and dsc=5 in the expected body.
    theme.setDesign(1, 5);
    mivo->SetDeviceToken();
    ASSERT_EQ(con->sent.size(), 2u);
    // The arg calls bind to the last literal only, so they fill its %1 and %2 and leave the %20 in
    // the name and the escapes in the install id alone. Moved to the whole sum, they would take
    // those for placeholders.
    const QString body = "\r\n/iphone/setDeviceToken.php\r\nName=Kitchen%20panel&Lang=en&Token="
        + QString::fromLatin1(QUrl::toPercentEncoding(GetInstallID()))
        + QStringLiteral("&DeviceType=3&pid=7&ds=%1&dsc=%2&dm=0&ovrn=1\r\n\r\n").arg(1).arg(5);
    EXPECT_EQ(con->sent[0].req->postbody, QStringList {body});
    EXPECT_EQ(con->sent[0].side, 1);
    EXPECT_EQ(con->sent[1].side, 2);
    EXPECT_EQ(con->sent[0].req->relatedRequest, nullptr);
    EXPECT_EQ(con->sent[0].req->toDo, TReplyCode::DeviceRegistration);
}

TEST_F(RequestBuilders, QueryValuesCannotAddParameters)
{
    // The & and = must arrive as %26 and %3D, so the text stays one Name value and Lang is still
    // the next parameter.
    mivo->editAppSettings().DeviceName = "a&Token=evil";
    mivo->SetDeviceToken();
    ASSERT_FALSE(con->sent.empty());
    EXPECT_TRUE(con->sent[0].req->postbody.front().contains("Name=a%26Token%3Devil&Lang="));
}

// Bodies are lines of key=value, so a break inside a value would start a line of its own: the
// first call would ask for 9/9/9 as well. The calls cover \r\n, a lone \n and a lone \r, in
// addresses and in values.
TEST_F(RequestBuilders, LineBreaksInSingleLineValuesAreRefused)
{
    QObject s;
    mivo->getValueForGroup("1/1/1\r\nid=9/9/9", &s, 0);
    mivo->setValueForGroup("1/1/1", "1", "on\r\ngroup=0/0/1", &s);
    mivo->setValueForGroup("1/1/1\n", "1", "on", &s);
    mivo->setValueForCID("1\n", 3, 1, &s);
    mivo->renameScene(1, "a\rb", &s);
    mivo->execOnPWR(&s, 1, "x\ny");
    EXPECT_TRUE(con->sent.empty());
    // Refused requests must not stay on the waiting list either, as no reply would ever take them
    // off.
    EXPECT_EQ(mivo->outstandingCount(), 0);
    // Records that are multi-line by design pass.
    mivo->saveScene("<a>\r\n<b>\r\n", &s);
    EXPECT_EQ(con->sent.size(), 1u);
}

// Between initMultiRequest and doMultiRequest a read is stored instead of sent; doMultiRequest
// then sends one request that holds them all.
TEST_F(RequestBuilders, MultiReadGathersReadsUntilItIsSent)
{
    FakeCell a, b;
    mivo->initMultiRequest();
    mivo->getValueForGroup("1/1/1", &a, 1);
    mivo->getValueForGroup("1/1/2", &b, 2);
    // Asks for the same address as the first read but for another cell. It must not be merged,
    // because each read keeps its own sender and tag.
    mivo->getValueForGroup("1/1/1", &b, 3);
    EXPECT_TRUE(con->sent.empty());
    // Gathered reads do not count as waiting; only the combined request will.
    EXPECT_EQ(mivo->outstandingCount(), 0);
    mivo->initMultiRequest(); // single-level: nothing lost
    EXPECT_EQ(mivo->gatheredReads().size(), 3u);
    mivo->doMultiRequest();
    ASSERT_EQ(con->sent.size(), 1u);
    TzarvoRequest* r = con->sent[0].req;
    EXPECT_EQ(r->postcom, "/iphone/mstatus");
    // Addresses stand in the order they were asked for, the repeated one included, and id=0 closes
    // the list.
    EXPECT_EQ(r->postbody, QStringList {M + "id=1/1/1\r\nid=1/1/2\r\nid=1/1/1\r\nid=0\r\n"});
    EXPECT_EQ(r->toDo, TReplyCode::MultiRead);
    // The combined request belongs to no single cell; the reads it stands for are kept as its
    // subrequests.
    EXPECT_EQ(r->sender, nullptr);
    EXPECT_TRUE(con->sent[0].persistent);
    // Subrequest n matches id line n of the body, so the order of the two must stay the same.
    ASSERT_EQ(r->subrequests.size(), 3u);
    EXPECT_EQ(r->subrequests[1]->snid, "1/1/2");
    EXPECT_EQ(r->subrequests[2]->tag, 3);
    EXPECT_TRUE(mivo->gatheredReads().empty());
    EXPECT_FALSE(mivo->MultiGetStarted);
}

// Neither a call without an open gathering nor one with nothing gathered may send, and the second
// still has to close the gathering.
TEST_F(RequestBuilders, EmptyMultiReadSendsNothing)
{
    mivo->doMultiRequest(); // not open
    mivo->initMultiRequest();
    mivo->doMultiRequest();
    EXPECT_TRUE(con->sent.empty());
    EXPECT_FALSE(mivo->MultiGetStarted);
}

// The same scheme for writes, with one difference to reads: sending an open but empty gathering
// still produces a request.
TEST_F(RequestBuilders, MultiSendGathersWritesAndEndsWithEND)
{
    mivo->initMultiSend();
    mivo->setValueForGroup("1/1/1", "5", "10", nullptr);
    mivo->setValueForCID("21.5", 12, 2, nullptr);
    EXPECT_TRUE(con->sent.empty());
    mivo->doMultiSend();
    ASSERT_EQ(con->sent.size(), 1u);
    EXPECT_EQ(last()->postcom, "/iphone/msend");
    // Each write adds the lines it would send alone, three for a group and one for a CID. The md5
    // line stands once at the top and END closes the body.
    EXPECT_EQ(last()->postbody,
        QStringList {M + "group=1/1/1\r\neis=5\r\nvalue=10\r\ncid=12,type=f,value=21.5\r\nEND\r\n"});
    EXPECT_EQ(last()->toDo, TReplyCode::ValueWrite);
    // An empty multi send still goes out.
    mivo->initMultiSend();
    mivo->doMultiSend();
    ASSERT_EQ(con->sent.size(), 2u);
    EXPECT_EQ(last()->postbody, QStringList {M + "END\r\n"});
    mivo->doMultiSend(); // not open
    EXPECT_EQ(con->sent.size(), 2u);
}

TEST_F(RequestBuilders, PageOpenedNeedsNewerFirmware)
{
    // One below the lowest version that takes the message, so the two halves of the test sit on
    // either side of the limit.
    con->deviceFirmware = 2005001;
    mivo->PageOpened(3);
    EXPECT_TRUE(con->sent.empty());
    con->deviceFirmware = 2005002;
    mivo->PageOpened(3);
    ASSERT_EQ(con->sent.size(), 1u);
    EXPECT_EQ(last()->postbody, QStringList {M + "pageopened=7,3\r\n"});
    EXPECT_EQ(last()->toDo, TReplyCode::PageOpened);
    EXPECT_FALSE(last()->doReturn);
}

// Here con is the account's own connector, so an empty list means the demo kept the request away
// from the controller, not that no request was made.
TEST_F(RequestBuilders, DemoModeSendsNothingToTheController)
{
    mivo->demo = 1;
    QObject s;
    mivo->getValueForGroup("0/0/8", &s, 0);
    mivo->setValueForGroup("0/0/8", "1", "1", &s);
    mivo->setValueForCID("1", 1, 1, &s);
    mivo->initMultiRequest();
    // In a demo the gathering must not even open, or later reads would be stored and wait for a
    // send.
    EXPECT_FALSE(mivo->MultiGetStarted);
    mivo->reloadConfigProxy(&s);
    mivo->getProfiles(&s);
    mivo->getScenes(&s);
    mivo->learnScene(1);
    mivo->getFirmwareInfo(&s);
    mivo->enableRemoteAccess();
    mivo->getSnapShot(1, 1, QString(), &s);
    mivo->PageOpened(1);
    EXPECT_TRUE(con->sent.empty());
    // Requests the demo device cannot answer still reach the controller.
    mivo->getPWRjson(&s, 1);
    mivo->getSonosImage("u", &s);
    // Two in all, since nothing was sent before these calls.
    EXPECT_EQ(con->sent.size(), 2u);
}

TEST(RequestBuildersNoConnector, BuildNothingWithoutAConnector)
{
    TTestMivo m(nullptr);
    // With an account present, the missing connector is the one thing left that can stop these
    // calls.
    m.editAccountList().push_back(std::make_unique<TzarvoSettings>());
    QObject s;
    m.getValueForGroup("1/1/1", &s, 0);
    m.reloadConfigProxy(&s);
    m.getScenes(&s);
    // Nothing may be put on the waiting list, because without a connector no reply could take it
    // off again.
    EXPECT_EQ(m.outstandingCount(), 0);
}

} // namespace

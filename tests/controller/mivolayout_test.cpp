// A configuration reply applied: trees replaced, caches written, account updated, page interface
// rebuilt; the page interface loaded back from the caches.
#include "mivofakes.h"

#include "base/valuestore.h"
#include "controller/accountcaches.h"
#include "model/alerts.h"
#include "model/framedata.h"
#include "model/pagecomponent.h"

#include <QDir>
#include <QFile>

namespace {

// One page holding one switch. The tests look for its checksum "feed" and its return time of 90.
// Neighbouring literals are joined, so the closing tag split over two of them is still one tag.
const QString kLayoutProfile = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><profile><components>"
    "<component><page>1</page><order>0</order><type>page</type><desc>Home</desc><statusgroup></statusgroup>"
    "<sendgroup></sendgroup><value>1</value><extra></extra><rawextra></rawextra><iex>0</iex></component>"
    "<component><page>1</page><order>1</order><type>switch</type><desc>Lamp</desc><statusgroup>1/1/1"
    "</statusgroup><sendgroup>1/1/2</sendgroup><value></value><extra></extra><rawextra></rawextra><iex>0</"
    "iex>"
    "</component></components><frame><type>p</type><page>1</page></frame><startpage>1</startpage>"
    "<md5>feed</md5><returnpage>1</returnpage><returnpagetime>90</returnpagetime></profile>");

class ConfigurationLoad : public MivoFixture {
protected:
    int layoutsMade = 0;
    int layoutChanged = 0;
    void SetUp() override
    {
        // The base creates the controller object, so it must run before the factory and the
        // callback are attached to it.
        MivoFixture::SetUp();
        mivo->layoutFactory
            = [this](QObject*, TzarvoPageComponent* tree, TzarvoFrameData* frames) -> IzarvoLayout* {
            ++layoutsMade;
            // The factory is handed the controller object's own trees, not copies, so they must
            // already be in place when a layout is built.
            EXPECT_EQ(tree, mivo->basePage.get());
            EXPECT_EQ(frames, mivo->XMLstartFrame.get());
            return new FakeLayout; // owned by the controller object
        };
        mivo->onLayoutChanged = [this] { ++layoutChanged; };
        // Cache files stay on disk after a test, and a leftover for account 0 would give the test
        // without caches a page to load.
        RemoveAccountCacheFiles(0);
    }
};

TEST_F(ConfigurationLoad, ACompleteConfigurationIsKeptWrittenAndShown)
{
    mivo->reloadConfigProxy(nullptr);
    answer(con->sent[0].req, 200, kLayoutProfile);
    ASSERT_NE(mivo->basePage, nullptr);
    ASSERT_NE(mivo->XMLstartFrame, nullptr);
    ASSERT_NE(mivo->Alerts, nullptr);
    EXPECT_EQ(mivo->basePage->binding(), &mivo->nodeBinding());
    EXPECT_EQ(layoutsMade, 1);
    EXPECT_EQ(layoutChanged, 1);
    EXPECT_NE(mivo->layout, nullptr);
    // The fixture's account starts with "abc", so this value can only have come from the reply.
    EXPECT_EQ(account().MD5, "feed");
    EXPECT_EQ(account().returnToPageTime, 90);
    EXPECT_TRUE(mivo->appSettings().DeviceNameChanged);
    EXPECT_TRUE(QFile::exists(AccountCacheFile(TAccountCacheKind::Components, 0)));
    EXPECT_TRUE(QFile::exists(AccountCacheFile(TAccountCacheKind::Layouts, 0)));
    EXPECT_TRUE(QFile::exists(TMivo::settingsFilePath()));
    // The device registration went to both sides after the twins.
    ASSERT_EQ(con->sent.size(), 4u);
    // Indexes 0 and 1 are the twin configuration requests, so the registrations start at 2.
    EXPECT_EQ(con->sent[2].req->toDo, TReplyCode::DeviceRegistration);

    // Read back from the caches: the same page interface.
    mivo->basePage.reset();
    // The tree was dropped first, so a tree found below must have been built by this call.
    mivo->loadLayout();
    ASSERT_NE(mivo->basePage, nullptr);
    EXPECT_FALSE(mivo->basePage->childCount() == 0);
    EXPECT_EQ(mivo->basePage->binding(), &mivo->nodeBinding());
    EXPECT_EQ(layoutsMade, 2);
}

TEST_F(ConfigurationLoad, AnUnreadableConfigurationChangesNothingButTheAlerts)
{
    mivo->reloadConfigProxy(nullptr);
    answer(con->sent[0].req, 200, kLayoutProfile);
    TzarvoPageComponent* tree = mivo->basePage.get();
    // The second twin is still unanswered and gets a reply that breaks off inside a component,
    // after the first one has been applied.
    answer(con->sent[1].req, 200, "<profile><components><component><page>x");
    EXPECT_EQ(mivo->basePage.get(), tree);
    EXPECT_NE(mivo->Alerts, nullptr);
    EXPECT_EQ(layoutsMade, 1);
    EXPECT_EQ(account().MD5, "feed");
}

TEST_F(ConfigurationLoad, ACacheWriteFailureKeepsTheOldChecksumLayoutAndValues)
{
    mivo->reloadConfigProxy(nullptr);
    answer(con->sent[0].req, 200, kLayoutProfile);
    ASSERT_EQ(layoutsMade, 1);
    // A marker value: a load that cleared the status values before its caches were written would
    // lose it.
    SetStatusValue(QStringLiteral("0.1/1/1.S1"), QStringLiteral("kept"));

    // A folder where the alerts cache's temporary file should go makes that write fail.
    const QString blocker = AccountCacheFile(TAccountCacheKind::Alerts, 0) + QStringLiteral(".new");
    // The extra level x keeps the blocking folder from being empty, so a plain removal of an empty
    // folder cannot clear it out of the way.
    ASSERT_TRUE(QDir().mkpath(blocker + QStringLiteral("/x")));
    QString changed = kLayoutProfile;
    // Only the checksum differs, so the account's MD5 tells which of the two configurations is in
    // force.
    changed.replace(QStringLiteral("<md5>feed</md5>"), QStringLiteral("<md5>beef</md5>"));
    answer(con->sent[1].req, 200, changed);
    // Removed before the checks, so the folder does not stay behind and block cache writes in
    // later tests.
    QDir(blocker).removeRecursively();

    // Requests carry this checksum, so it has to keep naming the configuration still in use, not
    // "beef".
    EXPECT_EQ(account().MD5, "feed");
    EXPECT_EQ(layoutsMade, 1);
    EXPECT_EQ(GetStatusValue(QStringLiteral("0.1/1/1.S1")), QStringLiteral("kept"));
    EXPECT_EQ(dialogs.messages(), QStringList {QStringLiteral("Could not write local components file.")});
}

TEST_F(ConfigurationLoad, RescalingADemoRebuildsTheDemoNotTheAccountsCachedPages)
{
    // The real account has cached pages.
    mivo->reloadConfigProxy(nullptr);
    answer(con->sent[0].req, 200, kLayoutProfile);
    ASSERT_EQ(layoutsMade, 1);

    mivo->demo = 1;
    ASSERT_TRUE(mivo->parseProfileXML(kLayoutProfile));
    TzarvoPageComponent* demoTree = mivo->basePage.get();
    // Counted after the parse, so a layout made by the parse itself is not taken for the one from
    // rescaling.
    const int before = layoutsMade;
    mivo->rescaleLayout();
    // Loading the account's caches would have put another tree in place; the same address shows
    // that the demo's tree was used again.
    EXPECT_EQ(mivo->basePage.get(), demoTree);
    EXPECT_EQ(layoutsMade, before + 1);
}

TEST_F(ConfigurationLoad, AnAccountWithoutCachesGetsAnEmptyTree)
{
    // SetUp removed the cache files, so nothing can be read here, yet both trees must exist
    // because the factory is still called with them.
    mivo->loadLayout();
    ASSERT_NE(mivo->basePage, nullptr);
    ASSERT_NE(mivo->XMLstartFrame, nullptr);
    EXPECT_EQ(layoutsMade, 1);
}

} // namespace

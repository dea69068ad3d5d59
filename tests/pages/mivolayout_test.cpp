// The controller object's layout load from the account caches, the cache file moves, the
// rescaling and the image fetch of the image cache.
#include "base/folders.h"
#include "base/localimages.h"
#include "controller/accountcaches.h"
#include "pages/alerts.h"
#include "pages/design.h"
#include "pages/frame.h"
#include "pages/layout.h"
#include "pages/listpage.h"
#include "pages/pagecontroller.h"
#include "pages/pages.h"

#include "pages/pagestestkit.h"
#include "support/testutil.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

using namespace pagestest;

namespace {

// Stands in for a web call without using the network: it keeps the address and notes a cancel. No
// answer comes by itself; a test delivers one by calling onFinished with a result it has filled
// in.
class FakeWebCall : public IzarvoWebCall {
public:
    QString url;
    bool cancelled = false;
    void start(const QString& u, const QByteArray&, const QString&) override { url = u; }
    void cancel() override { cancelled = true; }
};

// Runs a real TMivo whose two factories hand out fakes, so tests see what would be sent and answer
// it themselves. The fakes belong to the controller object; the fixture keeps plain pointers to
// them.
class MivoLayoutTest : public ::testing::Test {
protected:
    FakeConnector* con = nullptr;
    std::unique_ptr<TMivo> mivo;
    // In the order they were made, not owned. An entry is not taken out when its call ends, so use
    // it only while the call is alive.
    std::vector<FakeWebCall*> calls;
    int layoutsMade = 0;

    void SetUp() override
    {
        mivo = std::make_unique<TMivo>(
            nullptr,
            [this](QObject*) {
                auto c = std::make_unique<FakeConnector>();
                con = c.get();
                return c;
            },
            [this](QObject*) {
                auto c = std::make_unique<FakeWebCall>();
                calls.push_back(c.get());
                return c;
            });
        Mivo = mivo.get();
        mivo->settings.push_back(std::make_unique<TzarvoSettings>());
        mivo->onLayoutChanged = [this] { ++layoutsMade; };
        // The controller object's own start-up call is not an image.
        calls.clear();
        // Empties the outstanding calls too, so that a test can count httpcalls from zero.
        mivo->cancelAllHTTPcalls();
    }
    void TearDown() override
    {
        // The global pointer stays set while the controller object is destroyed and is cleared
        // only afterwards.
        mivo.reset();
        Mivo = nullptr;
    }
    TzarvoLayout* layout() const
    {
        return mivo->layout ? qobject_cast<TzarvoLayout*>(mivo->layout->layoutObject()) : nullptr;
    }
    // Follows layout, frame, first pages and top page, giving null where a link is missing; tests
    // assert the result before they use it.
    TzarvoPageComponent* firstTopPage() const
    {
        TzarvoLayout* l = layout();
        TzarvoPages* s = l && l->frame ? l->frame->findFirstPages() : nullptr;
        return s && s->top() ? s->top()->pc : nullptr;
    }
    static bool exists(const char* kind, int account)
    {
        return QFile::exists(
            AppDataFolder() + QStringLiteral("%1.%2.zcf").arg(QLatin1String(kind)).arg(account));
    }
    // A configuration of one page with a switch, its frame and one alert, cached for account.
    static void writeCaches(int account)
    {
        Tree t;
        TzarvoPageComponent* p = t.addPage(1, QStringLiteral("Home"));
        Tree::addCell(p, QStringLiteral("switch"), QStringLiteral("Lamp"), QStringLiteral("1/1/1"));
        TzarvoAlerts alerts;
        alerts.alerts.push_back(std::make_unique<TzarvoAlert>());
        alerts.alerts.back()->ServiceID = 4;
        // A failed assertion here leaves this helper only; the calling test goes on.
        ASSERT_TRUE(WriteAccountCaches(account, *t.root, *pageFrame(1, 1), alerts));
    }
    // A real, readable picture, so an image that is refused was refused for another reason than
    // its data.
    static QByteArray png()
    {
        QImage img(4, 4, QImage::Format_ARGB32);
        img.fill(Qt::blue);
        QByteArray b;
        QBuffer buf(&b);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        return b;
    }
};

} // namespace

TEST_F(MivoLayoutTest, AccountWithoutFilesShowsTheStartCell)
{
    mivo->accountnr = 41;
    mivo->loadLayout();
    ASSERT_TRUE(layout());
    EXPECT_EQ(layoutsMade, 1);
    ASSERT_TRUE(mivo->basePageComponent());
    // Without files the trees are empty but present: callers get a base component without children
    // and an alert list without entries, not null.
    EXPECT_TRUE(mivo->basePageComponent()->childeren.isEmpty());
    ASSERT_TRUE(mivo->Alerts);
    EXPECT_TRUE(mivo->Alerts->alerts.empty());
    ASSERT_TRUE(firstTopPage());
    EXPECT_EQ(firstTopPage()->cType, "emptystartup");
}

TEST_F(MivoLayoutTest, DamagedCacheIsTreatedAsMissing)
{
    writeCaches(42);
    // Only the components file is overwritten; the alerts file still holds its alert. The empty
    // alert list below shows that one damaged cache discards the whole set.
    QFile f(AppDataFolder() + QStringLiteral("components.42.zcf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("\x78\x9c not a stream");
    f.close();
    mivo->accountnr = 42;
    mivo->loadLayout();
    ASSERT_TRUE(firstTopPage());
    EXPECT_EQ(firstTopPage()->cType, "emptystartup");
    EXPECT_TRUE(mivo->Alerts->alerts.empty());
    // Removes what the test wrote, and checks that the damaged file goes as well.
    mivo->removeAccountFiles(42);
    EXPECT_FALSE(exists("components", 42));
    EXPECT_FALSE(exists("alerts", 42));
}

TEST_F(MivoLayoutTest, LoadBuildsTheCachedConfigurationAndReplacesTheOldLayout)
{
    writeCaches(43);
    mivo->accountnr = 43;
    mivo->loadLayout();
    // A QPointer turns null when its object is deleted, which proves below that the old interface
    // is gone and not just replaced.
    QPointer<QObject> first = mivo->layout->layoutObject();
    ASSERT_TRUE(firstTopPage());
    EXPECT_EQ(firstTopPage()->Name, "Home");
    ASSERT_TRUE(mivo->Alerts->FindAlert(4));
    mivo->recreateLayout(); // the same trees, a new interface
    EXPECT_FALSE(first);
    // One notice for the load and one for the recreation.
    EXPECT_EQ(layoutsMade, 2);
    EXPECT_EQ(firstTopPage()->Name, "Home");
    mivo->removeAccountFiles(43);
}

TEST_F(MivoLayoutTest, SwitchingAccountFilesMovesEveryKind)
{
    writeCaches(50);
    // Clears the target first, so files found there later can only have come from the move.
    mivo->removeAccountFiles(51);
    mivo->switchAccountFiles(50, 51);
    for (const char* kind : {"components", "layouts", "alerts"}) {
        EXPECT_FALSE(exists(kind, 50)) << kind;
        EXPECT_TRUE(exists(kind, 51)) << kind;
    }
    mivo->removeAccountFiles(51);
}

TEST_F(MivoLayoutTest, RescaleSetsTheScaledFont)
{
    mivo->accountnr = 44;
    mivo->GSF = 1.5f;
    mivo->rescaleLayout();
    EXPECT_DOUBLE_EQ(designFontSize(scaledCellFont()), 24);
    EXPECT_TRUE(layout());
    // The scaled font is reached through a free function, not through this controller object, so
    // the scale is put back for the tests that follow.
    mivo->GSF = 1.0f;
    mivo->rescaleLayout();
}

TEST_F(MivoLayoutTest, ImageFetchGoesOnAfterAFailedDownload)
{
    TLocalImages cache;
    mivo->accountnr = 45;
    // Without the hooks the cache would not reach the controller object, whose web call factory
    // fills the list of calls.
    mivo->bindModelHooks();
    auto item = [](int id, const char* url) {
        auto i = std::make_unique<TImageInfo>();
        i->identifier = id;
        i->itype = 0;
        i->LoadURL = QString::fromLatin1(url);
        return i;
    };
    cache.info.push_back(item(1, "http://127.0.0.1:9/missing.png"));
    cache.info.push_back(item(2, "file:///etc/passwd"));
    cache.info.push_back(item(3, "https://127.0.0.1:9/b.png"));
    // Starts a single fetch, for item 1; the others wait until it has ended.
    cache.tryLoadNextImage();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->url, "http://127.0.0.1:9/missing.png");
    ASSERT_EQ(mivo->httpcalls.size(), 1u);

    // An error page is not stored, and the next fetchable image is asked for.
    WebCallResult fail;
    fail.ok = false;
    fail.httpCode = 404;
    // The body is a valid picture, so it must be the failed result that keeps it from being
    // stored, not an error in reading it.
    fail.body = png();
    calls[0]->onFinished(calls[0], fail);
    EXPECT_FALSE(cache.findImageInfo(1)->loaded);
    // Ending one call starts the next: the search passes item 2 and goes on to item 3.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1]->url, "https://127.0.0.1:9/b.png"); // the file address was skipped

    WebCallResult ok;
    ok.ok = true;
    ok.httpCode = 200;
    ok.body = png();
    calls[1]->onFinished(calls[1], ok);
    EXPECT_TRUE(cache.findImageInfo(3)->loaded);
    EXPECT_FALSE(cache.getImage(3, 0).isNull());
    // Nothing is outstanding after the last image, so the failed item 1 is not asked for again at
    // once.
    EXPECT_TRUE(mivo->httpcalls.empty());
    cache.ClearImagesOfAccount(45);
}

TEST_F(MivoLayoutTest, ImageWithoutAddressGoesThroughTheController)
{
    TLocalImages cache;
    mivo->bindModelHooks();
    auto i = std::make_unique<TImageInfo>();
    i->identifier = 12;
    i->profile = 3;
    // Kept because the cache takes over the ownership in the next line.
    TImageInfo* raw = i.get();
    cache.info.push_back(std::move(i));
    mivo->getLocalImage(raw);
    ASSERT_FALSE(con->sent.empty());
    // With no address of its own the image is asked for by its identifier through the connector,
    // and no web call is made.
    EXPECT_EQ(con->sent.back().req->postcom, "/iphone/proxygeturlP");
    EXPECT_EQ(con->sent.back().req->nid, 12);
    EXPECT_TRUE(calls.empty());
}

TEST_F(MivoLayoutTest, NodeConditionReadReachesTheNode)
{
    mivo->bindModelHooks();
    TzarvoPageComponent node;
    node.cType = QStringLiteral("switch");
    node.en = 2;
    node.encid = 99;
    mivo->initMultiRequest();
    // The question itself queues the read of condition 99; until the answer is there the node
    // counts as disabled.
    EXPECT_FALSE(node.isEnabled()); // not known yet: asked for
    mivo->doMultiRequest();
    ASSERT_FALSE(con->sent.empty());
    TzarvoRequest* r = con->sent.back().req;
    r->statusCode = 200;
    // The id in the answer matches encid, which is how the value 1 finds its way to this node.
    r->requestResultString = QStringLiteral("id: 99\nvalue: 1\n");
    mivo->RequestSucces(r);
    EXPECT_TRUE(node.isEnabled());
}

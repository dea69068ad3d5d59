// The page framework bound to the controller object: the page interface it builds from the
// account caches, and the condition reads of the configuration tree.
#include "base/colors.h"
#include "base/folders.h"
#include "controller/accountcaches.h"
#include "model/alerts.h"
#include "pages/frame.h"
#include "pages/layout.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pageheader.h"
#include "pages/pages.h"

#include "pages/pagestestkit.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace pagestest;

namespace {

class PageFramework : public PageKitFixture {
protected:
    int layoutsMade = 0;

    void SetUp() override
    {
        PageKitFixture::SetUp();
        installPages();
        mivo->onLayoutChanged = [this] { ++layoutsMade; };
    }
    TzarvoLayout* layout() const
    {
        return mivo->layout ? qobject_cast<TzarvoLayout*>(mivo->layout->layoutObject()) : nullptr;
    }
    TzarvoPageComponent* firstTopPage() const
    {
        TzarvoLayout* l = layout();
        TzarvoPages* s = l && l->frame ? l->frame->findFirstPages() : nullptr;
        return s && s->top() ? s->top()->pc : nullptr;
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
        ASSERT_TRUE(WriteAccountCaches(account, *t.root, *pageFrame(1, 1), alerts));
    }
};

} // namespace

TEST_F(PageFramework, AccountWithoutFilesShowsTheStartCell)
{
    mivo->setAccountNr(41);
    mivo->loadLayout();
    ASSERT_TRUE(layout());
    EXPECT_EQ(layoutsMade, 1);
    ASSERT_TRUE(firstTopPage());
    EXPECT_EQ(firstTopPage()->componentType(), "emptystartup");
    EXPECT_EQ(mivo->statusIconHeader(),
        static_cast<IzarvoStatusIconHeader*>(layout()->frame->findFirstPages()->top()->pageHeader));
}

TEST_F(PageFramework, DamagedCacheShowsTheSameAsNone)
{
    writeCaches(42);
    QFile f(AppDataFolder() + QStringLiteral("components.42.zcf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("\x78\x9c not a stream");
    f.close();
    mivo->setAccountNr(42);
    mivo->loadLayout();
    ASSERT_TRUE(firstTopPage());
    EXPECT_EQ(firstTopPage()->componentType(), "emptystartup");
    RemoveAccountCacheFiles(42);
}

TEST_F(PageFramework, PushedStatusOfTheSourceInUseReachesThePages)
{
    RecordingMakers makers {pageParts, {kSwitchCell}};
    writeCaches(43);
    mivo->setAccountNr(43);
    mivo->loadLayout();
    TzarvoPages* s = layout() && layout()->frame ? layout()->frame->findFirstPages() : nullptr;
    ASSERT_TRUE(s && s->top() && s->top()->listpage && !s->top()->listpage->cells.isEmpty());
    auto* lamp = dynamic_cast<RecordingCell*>(s->top()->listpage->cells.last());
    ASSERT_NE(lamp, nullptr);
    mivo->ProcessStatusData(QStringLiteral("S 1/1/1 1.001 1\r\n"));
    mivo->ProcessStatusDataDemo(QStringLiteral("S 1/1/1 1.001 2\r\n"));
    mivo->demo = 1;
    mivo->ProcessStatusData(QStringLiteral("S 1/1/1 1.001 3\r\n"));
    mivo->ProcessStatusDataDemo(QStringLiteral("S 1/1/1 1.001 4\r\n"));
    mivo->demo = 0;
    EXPECT_EQ(lamp->status, QStringList({"S:1/1/1=1/1.001", "S:1/1/1=4/1.001"}));
}

TEST_F(PageFramework, CachedConfigurationIsShownAndRebuilt)
{
    writeCaches(43);
    mivo->setAccountNr(43);
    mivo->loadLayout();
    QPointer<QObject> first = mivo->layout->layoutObject();
    ASSERT_TRUE(firstTopPage());
    EXPECT_EQ(firstTopPage()->name(), "Home");
    // The alert definitions of the caches reach the layout.
    mivo->ProcessStatusData(QStringLiteral("A 4 0\n"));
    mivo->recreateLayout(); // the same trees, a new interface
    EXPECT_FALSE(first);
    EXPECT_EQ(layoutsMade, 2);
    EXPECT_EQ(firstTopPage()->name(), "Home");
    // The controller object frees the interface before the trees it shows.
    mivo->deleteLayout();
    mivo->basePage.reset();
    RemoveAccountCacheFiles(43);
}

TEST_F(PageFramework, NodeConditionReadReachesTheNode)
{
    TzarvoPageComponent node {&mivo->nodeBinding()};
    node.setComponentType(QStringLiteral("switch"));
    node.setRawOptions(QStringLiteral("en=2,encid=99"));
    node.initVisEn();
    mivo->initMultiRequest();
    EXPECT_FALSE(node.isEnabled()); // not known yet: asked for
    mivo->doMultiRequest();
    ASSERT_TRUE(last());
    answer(last(), 200, QStringLiteral("id: 99\nvalue: 1\n"));
    EXPECT_TRUE(node.isEnabled());
}

// Classic pages whose configuration names no text colour: the title and the page's text take
// black, unless it would be hard to read on the actual bar or picture.
TEST(ClassicPageColors, TextWithoutAColourOfItsOwnReadsOnItsBackground)
{
    Tree tree;
    struct Case {
        const char* extra;
        TAlphaColor headerFg;
    } cases[] = {
        // The default bar runs from a mid blue down to black: a white title.
        {"", 0xffffffff},
        // A dark brown bar: white as well.
        {"bgBarColorR=60,bgBarColorG=44,bgBarColorB=30", 0xffffffff},
        // A title colour of its own is kept, readable or not.
        {"fgBarColorR=0,fgBarColorG=0,fgBarColorB=0", 0xff000000},
        // Without a title colour the page's own text colour is the choice where it reads.
        {"fgColorR=255,fgColorG=255,fgColorB=0", 0xffffff00},
    };
    int n = 10;
    for (const Case& c : cases) {
        TzarvoPageComponent* page = tree.addPage(n++, QStringLiteral("P"));
        page->setOptions(QString::fromLatin1(c.extra));
        page->fillColors();
        EXPECT_EQ(PageColorsFor(*page, TzarvoTheme {}).headerFg, c.headerFg) << c.extra;
    }
    QImage navy(40, 30, QImage::Format_ARGB32);
    navy.fill(QColor(0x1b, 0x24, 0x40));
    EXPECT_EQ(AverageColor(navy), 0xff1b2440u);
    EXPECT_EQ(ReadableTextColor(0xff000000, {AverageColor(navy)}), 0xffffffffu);
    EXPECT_EQ(AverageColor(QImage()), 0u);
}

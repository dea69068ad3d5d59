/*
 * Checks the switch between accounts and built-in demos, and the way from a Sonos token reply to
 * the portal page in the browser. The AccountRules tests feed plain functions from tables. The
 * others start the program on a fake link and watch it through recorders: design changes,
 * requested resources, layout changes and what the connector sent. The fixtures fill in their
 * options before the base SetUp makes the program, and install the recorders before the form is
 * shown.
 */
#include "app/accountswitch.h"
#include "app/menus.h"
#include "base/builtin.h"
#include "base/folders.h"
#include "base/languages.h"
#include "link/linkconfig.h"
#include "model/pagecomponent.h"
#include "support/fakedialogs.h"
#include "support/program.h"
#include "support/testutil.h"

#include <QAction>
#include <QLabel>
#include <gtest/gtest.h>

TEST(AccountRules, DemoResourcesAndDesigns)
{
    EXPECT_EQ(DemoResourceName(1, "en"), "Demo1en");
    EXPECT_EQ(DemoResourceName(3, "sv"), "Demo3sv");
    // Each demo needs a configuration in all eight languages; a missing one would quietly show as
    // English through the fallback tested further down.
    for (int demo = 1; demo <= kDemoCount; ++demo)
        for (const char* lang : {"de", "en", "es", "fr", "it", "nl", "ru", "sv"})
            EXPECT_TRUE(BuiltinResourceExists(DemoResourceName(demo, lang))) << demo << lang;
    // Demo number, design type and colour scheme. DemosStartSwitchAndEnd expects the same three
    // designs from the running program.
    const std::tuple<int, int, int> designs[] = {{1, 1, 4}, {2, 1, 1}, {3, 0, 0}};
    for (const auto& [demo, type, scheme] : designs) {
        EXPECT_EQ(DemoDesignFor(demo).type, type) << demo;
        EXPECT_EQ(DemoDesignFor(demo).scheme, scheme) << demo;
    }
}

TEST(AccountRules, SonosTokenOfAReply)
{
    // The token is the second line, and only after a first line of OK. Carriage returns are
    // dropped wherever they stand, so "ab\rc" gives "abc", while spaces are kept. A second line
    // that is empty after this gives no token even if a third follows, and "No access" is refused
    // as a token.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"OK\nabc123", QString("abc123")},
        {"OK\r\nabc123\r\n", QString("abc123")},
        {"OK\nab\rc\nignored", QString("abc")},
        {"OK\n a b ", QString(" a b ")},
        {"abc123", std::nullopt},
        {"OK\n", std::nullopt},
        {"OK\n\r\nmore", std::nullopt},
        {"", std::nullopt},
        {"Invalid request\nabc", std::nullopt},
        {"OK\nNo access", std::nullopt},
    };
    for (const auto& [reply, token] : cases)
        EXPECT_EQ(SonosTokenFromReply(QString::fromLatin1(reply)), token) << reply;
}

TEST(AccountRules, SonosPortalAddressFromAToken)
{
    const auto url = [](const char* base, const char* token, const char* lang) {
        const auto u = SonosPortalAddress(
            QString::fromLatin1(base), QString::fromLatin1(token), QString::fromLatin1(lang));
        // FullyEncoded keeps the percent escapes in the text, so the comparisons see exactly what
        // would be sent.
        return u ? u->toString(QUrl::FullyEncoded) : QStringLiteral("none");
    };
    EXPECT_EQ(url("https://portal.example.test/", "abc", "en"),
        "https://portal.example.test/webapi.php?type=31&token=abc&lang=en");
    // The token is one query value: nothing in it can add or change a key.
    EXPECT_EQ(url("https://portal.example.test/", "a b+c/=&lang=xx#f", "de"),
        "https://portal.example.test/webapi.php?type=31&token=a%20b%2Bc%2F%3D%26lang%3Dxx%23f&lang=de");
    // A base without a final slash keeps its last path part: "/app" leads to "/app/webapi.php" and
    // is not replaced by it.
    EXPECT_EQ(url("https://portal.example.test/app", "t", "sv"),
        "https://portal.example.test/app/webapi.php?type=31&token=t&lang=sv");
    EXPECT_EQ(
        url("http://127.0.0.1:8080/", "t", "en"), "http://127.0.0.1:8080/webapi.php?type=31&token=t&lang=en");
    // An empty base, a scheme other than http or https, and a bare word without a scheme give no
    // address.
    EXPECT_EQ(url("", "t", "en"), "none");
    EXPECT_EQ(url("ftp://portal.example.test/", "t", "en"), "none");
    EXPECT_EQ(url("portal", "t", "en"), "none");
}

namespace {

// One recorded setDesign call; the defaulted comparison lets EXPECT_EQ match all three values at
// once.
struct Design {
    int type, scheme;
    bool autoDark;
    bool operator==(const Design&) const = default;
};

// Runs the program on a fake link with one account and records what the switch asks of its
// surroundings.
class AccountSwitchTest : public TProgram<> {
protected:
    AccountSwitchTest()
        : TProgram(FakeLinkProgram())
    {
    }
    TAccountSwitch* accounts = nullptr;
    TMainMenus* menus = nullptr;
    QList<Design> designs;
    QStringList resourcesAsked;
    std::function<std::optional<QByteArray>(const QString&)> resource
        = [](const QString& name) { return BuiltinResource(name); };
    int layouts = 0;

    void SetUp() override
    {
        // The base has to run first: form and mivo, used below, exist only after it.
        TProgram::SetUp();
        accounts = form->parts()->accounts();
        menus = form->parts()->menus();
        TAccountSwitch::Hooks& h = accounts->hooks();
        h.setDesign = [this](int type, int scheme, bool autoDark) {
            designs << Design {type, scheme, autoDark};
        };
        // The hook looks up the resource member at each call, so a test can swap the source after
        // SetUp and still have the names recorded.
        h.resource = [this](const QString& name) {
            resourcesAsked << name;
            return resource(name);
        };
        // The handler already in place is kept and called after the count; replacing it would cut
        // off whatever the program does on a layout change.
        auto hostLayout = mivo->onLayoutChanged;
        mivo->onLayoutChanged = [this, hostLayout] {
            ++layouts;
            if (hostLayout)
                hostLayout();
        };
        // Type 1 with scheme 3 matches none of the demo designs (1/4, 1/1 and 0/0), so a later {1,
        // 3, false} can only mean that the account's own look came back.
        account().designType = 1;
        account().designColorScheme = 3;
        showForm();
    }
    // Any page with children counts. This tells a demo from the account only because the fixture's
    // account shows no pages of its own.
    bool demoPages() const { return mivo->basePage && mivo->basePage->childCount() > 0; }
    // A write reaches the controller's connector (not the demo device).
    bool writeReachesController()
    {
        // Compares counts, since the start of the program may already have sent requests.
        const std::size_t before = con->sent.size();
        mivo->setValueForGroup(
            QStringLiteral("1/1/1"), QStringLiteral("1.001"), QStringLiteral("1"), nullptr);
        return con->sent.size() > before;
    }
};

} // namespace

TEST_F(AccountSwitchTest, DemosStartSwitchAndEnd)
{
    ASSERT_FALSE(demoPages());
    // Negative numbers stand for demos, so -1 starts demo 1; numbers from 0 up are places in the
    // account list.
    accounts->GotoAccount(-1);
    EXPECT_EQ(mivo->demo, 1);
    EXPECT_TRUE(demoPages());
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(designs.last(), (Design {1, 4, false}));
    EXPECT_FALSE(menus->item(MenuItem::AlertLog)->isEnabled());
    EXPECT_EQ(menus->item(MenuItem::StartDemo1)->text(), form->languages().text("End demo 1"));
    // The same write that goes out after the demo must not reach the real connection while the
    // demo runs.
    EXPECT_FALSE(writeReachesController());

    // Goes straight from one demo to the next: the first menu item must return to its start text
    // while the second offers the end.
    accounts->GotoAccount(-2);
    EXPECT_EQ(mivo->demo, 2);
    EXPECT_EQ(designs.last(), (Design {1, 1, false}));
    EXPECT_EQ(menus->item(MenuItem::StartDemo1)->text(), form->languages().text("Start demo 1"));
    EXPECT_EQ(menus->item(MenuItem::StartDemo2)->text(), form->languages().text("End demo 2"));
    accounts->GotoAccount(-3);
    EXPECT_EQ(designs.last(), (Design {0, 0, false}));

    // The demo item ends it: the account comes back with its design, connection and pages.
    const int reconnects = con->reconnects;
    menus->zarvoMenuClick();
    // Demo 3 is running, so its start item now works as the way out.
    menus->item(MenuItem::StartDemo3)->trigger();
    EXPECT_EQ(mivo->demo, 0);
    EXPECT_EQ(mivo->accountNr(), 0);
    EXPECT_EQ(designs.last(), (Design {1, 3, false}));
    // Coming back to the account reconnects exactly once.
    EXPECT_EQ(con->reconnects, reconnects + 1);
    EXPECT_FALSE(demoPages());
    EXPECT_TRUE(menus->item(MenuItem::AlertLog)->isEnabled());
    EXPECT_TRUE(writeReachesController());
}

TEST_F(AccountSwitchTest, LeavingADemoForANumberWithoutAccountStillRestoresTheAccount)
{
    accounts->GotoAccount(-1);
    ASSERT_TRUE(demoPages());
    // A cell asks for an account that does not exist.
    accounts->GotoAccount(7);
    EXPECT_EQ(mivo->demo, 0);
    // The return goes to account 0, which was current beneath the demo, and not to the 7 that was
    // asked for.
    EXPECT_EQ(mivo->accountNr(), 0);
    EXPECT_FALSE(demoPages());
    EXPECT_TRUE(writeReachesController());

    // Without a demo such a number changes nothing; nor does a demo that does not exist.
    const int reconnects = con->reconnects;
    const int before = layouts;
    accounts->GotoAccount(7);
    accounts->GotoAccount(-4);
    EXPECT_EQ(mivo->demo, 0);
    EXPECT_EQ(con->reconnects, reconnects);
    EXPECT_EQ(layouts, before);
}

TEST_F(AccountSwitchTest, LeavingADemoWithoutDisplayLeavesNoDemoPages)
{
    accounts->GotoAccount(-2);
    ASSERT_TRUE(demoPages());
    // accountNr() still names the account beneath the demo, so this asks for the number already
    // current. The running demo is what makes the call do something; without one, the next test
    // shows that such a request changes nothing.
    accounts->GotoAccountEx1(mivo->accountNr(), true);
    EXPECT_EQ(mivo->demo, 0);
    // The caller loads the layout; until then no demo cell remains to poll or write.
    EXPECT_EQ(mivo->layout, nullptr);
}

TEST_F(AccountSwitchTest, TheCurrentAccountWithoutDemoChangesNothing)
{
    const int reconnects = con->reconnects;
    accounts->GotoAccount(0);
    EXPECT_EQ(con->reconnects, reconnects);
    // The recorder was installed before the form was shown, so an empty list also proves that the
    // start itself set no design.
    EXPECT_TRUE(designs.isEmpty());
    EXPECT_FALSE(form->dialogs()->isVisible());
}

TEST_F(AccountSwitchTest, SwitchingToAnotherAccount)
{
    auto second = LoopbackAccount("second");
    second->designType = 0;
    second->designColorScheme = 2;
    // The new account lands at index 1, and its design 0/2 differs from the first account's 1/3,
    // so the two cannot be confused below.
    mivo->editAccountList().push_back(std::move(second));
    const int reconnects = con->reconnects;
    const int before = layouts;
    accounts->GotoAccount(1);
    EXPECT_EQ(mivo->accountNr(), 1);
    EXPECT_EQ(designs.last(), (Design {0, 2, false}));
    EXPECT_EQ(con->reconnects, reconnects + 1);
    // At least one layout change is required; the exact number is left open here, unlike at the
    // start of a demo.
    EXPECT_GT(layouts, before);
    EXPECT_TRUE(mivo->active);
}

TEST_F(AccountSwitchTest, DemoLanguageAndItsEnglishFallback)
{
    mivo->editAppSettings().Lang = "sv";
    accounts->GotoAccount(-3);
    // The Swedish resource exists, so the list must hold one name: English is not asked for in
    // advance.
    EXPECT_EQ(resourcesAsked, QStringList({"Demo3sv"}));
    EXPECT_EQ(mivo->demo, 3);

    resourcesAsked.clear();
    mivo->editAppSettings().Lang = "pt";
    accounts->GotoAccount(-2);
    // No Portuguese demo is built in, so the order matters: the user's language first, then
    // English.
    EXPECT_EQ(resourcesAsked, QStringList({"Demo2pt", "Demo2en"}));
    EXPECT_EQ(mivo->demo, 2);
    EXPECT_TRUE(demoPages());
}

TEST_F(AccountSwitchTest, DemoModeOnlyWithAConfigurationThatGivesPages)
{
    // Three ways to fail, each a stage further: no resource at all, text that does not parse, and
    // valid XML that yields no pages.
    const std::pair<const char*, std::optional<QByteArray>> cases[] = {
        {"missing", std::nullopt},
        {"not XML", QByteArray("<profile><unclosed")},
        {"no pages", QByteArray("<?xml version=\"1.0\"?><profile></profile>")},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        resource = [&](const QString&) { return text; };
        const int before = layouts;
        // The pointer is kept to show that the old layout stays in place, not merely that an equal
        // one was built again.
        IzarvoLayout* layout = mivo->layout;
        accounts->GotoAccount(-1);
        EXPECT_EQ(mivo->demo, 0);
        EXPECT_EQ(layouts, before);
        EXPECT_EQ(mivo->layout, layout);
        // The list is not cleared between the cases, so this also covers the earlier ones.
        EXPECT_TRUE(designs.isEmpty());
        EXPECT_TRUE(menus->item(MenuItem::AlertLog)->isEnabled());
        EXPECT_TRUE(writeReachesController());
    }
}

namespace {

// Adds a fake desktop that records opened addresses in place of starting a browser.
class SonosLinkTest : public AccountSwitchTest {
protected:
    TFakeDialogs fakeDesktop;
    const QList<QUrl>& opened = fakeDesktop.openedUrls;
    // The maker's account portal the controller object is made with.
    QString portal = QStringLiteral("https://127.0.0.1:9/portal/");
    void SetUp() override
    {
        // Both options must be set before the base SetUp, which makes the program from them.
        options.desktop = &fakeDesktop;
        options.linkConfig.accountPortalBase = portal;
        AccountSwitchTest::SetUp();
    }
    QString message() const { return form->dialogs()->label2()->text(); }
};

// A portal address that is no web address.
class PortalNotOnTheWebTest : public SonosLinkTest {
protected:
    // The constructor runs before SetUp copies portal into the options; a change made in the test
    // body would come too late.
    PortalNotOnTheWebTest() { portal = QStringLiteral("file:///etc/"); }
};

} // namespace

TEST_F(SonosLinkTest, TokenOpensThePortal)
{
    menus->item(MenuItem::SonosAuth)->trigger();
    ASSERT_FALSE(con->sent.empty());
    TzarvoRequest* req = con->sent.back().req;
    EXPECT_EQ(req->postcom, "/acctoken");
    EXPECT_TRUE(req->postbody.join(QString()).contains("tokentype=4"));
    EXPECT_EQ(message(), form->languages().text("One moment please..."));
    // The waiting message is remembered by its id, which ties the pending request to the pop-up on
    // screen.
    EXPECT_EQ(accounts->loadtokenID, form->dialogs()->currentpopup()->id);

    // The reply is handed in directly, as the fake link gives none here. Its line ends must
    // vanish, and "+" and "/" must arrive escaped: "tok+en/1" becomes "tok%2Ben%2F1".
    accounts->SonosAuthTokenSucces("OK\r\ntok+en/1\r\n");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded),
        "https://127.0.0.1:9/portal/webapi.php?type=31&token=tok%2Ben%2F1&lang="
            + form->languages().currentCode());
    EXPECT_FALSE(form->dialogs()->isVisible());
}

TEST_F(SonosLinkTest, ErrorRepliesShowAMessageAndNoBrowser)
{
    // The reply and the text key of its message. A first line of "No access" has a message of its
    // own; the other bad replies share the general one.
    const std::pair<const char*, const char*> cases[] = {
        {"one line only", "Error occured when retrieving access token."},
        {"Invalid request\nabc", "Error occured when retrieving access token."},
        {"No access\nabc", "You do not have access for this action"},
        {"OK\n\r\n", "Error occured when retrieving access token."},
    };
    for (const auto& [reply, key] : cases) {
        SCOPED_TRACE(reply);
        // Each round starts with a fresh request, so the reply meets a waiting message as it would
        // in use.
        accounts->SonosAuthMenuClick();
        accounts->SonosAuthTokenSucces(QString::fromLatin1(reply));
        EXPECT_EQ(message(), form->languages().text(QString::fromLatin1(key)));
        form->dialogs()->defaultClosePopup();
        EXPECT_FALSE(form->dialogs()->isVisible());
    }
    accounts->SonosAuthMenuClick();
    accounts->SonosAuthTokenFailed(500);
    EXPECT_EQ(message(), form->languages().text("Error occured when retrieving access token."));
    form->dialogs()->defaultClosePopup();
    // Checked once at the end, because the list of opened addresses grows over all the rounds.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(PortalNotOnTheWebTest, ATokenShowsTheErrorAndNoBrowser)
{
    accounts->SonosAuthMenuClick();
    accounts->SonosAuthTokenFailed(500);
    form->dialogs()->defaultClosePopup();
    // The reply is well formed and would open the portal in the tests above; here the file: base
    // is what keeps the browser closed.
    accounts->SonosAuthTokenSucces("OK\nabc");
    EXPECT_EQ(message(), form->languages().text("Error occured when retrieving access token."));
    EXPECT_TRUE(opened.isEmpty());
}

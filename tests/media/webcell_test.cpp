// Web cells and the browser frame: sizes, the address choice, the energy chart page, which
// navigations pass, and the real browser engine against pages served on loopback.
#include "base/text.h"
#include "media/browserframe.h"
#include "media/webcell.h"
#include "model/theme.h"
#include "pages/listpage.h"
#include "pages/zwidgets.h"

#include "support/fakecontroller.h"
#include "support/loopbackweb.h"
#include "support/testpagekit.h"
#include "support/testutil.h"
#include "webenergytestkit.h"

#include <QLineEdit>
#include <QQuickWindow>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using testutil::hex;

// Runs a script in the page and waits for its result.
QVariant runJs(QWebEngineView* v, const QString& script)
{
    QVariant result;
    bool done = false;
    v->page()->runJavaScript(script, [&](const QVariant& r) {
        result = r;
        done = true;
    });
    testutil::waitUntil([&] { return done; }, 10000);
    return result;
}

} // namespace

TEST(WebCellRules, SizesFromRatioAndLimits)
{
    const struct {
        double w, xy;
        int maxw, maxh;
        double height;
        QRectF view;
    } cases[] = {
        {1000, 0.75, -1, -1, 755, {10, 10, 980, 735}},
        {1000, 0.6, 600, -1, 608, {200, 10, 600, 588}},
        {1000, 0.6, 2000, -1, 608, {10, 10, 980, 588}}, // wider than the cell: no limit
        {1000, 0.6, -1, 300, 320, {10, 10, 980, 300}},
        {1000, 0.6, -1, 900, 608, {10, 10, 980, 588}}, // higher than the ratio gives: no limit
        {10, 0.6, -1, -1, 20, {10, 10, 0, 0}},
    };
    for (const auto& c : cases) {
        const TWebCellGeometry g = WebCellLayout(c.w, c.xy, c.maxw, c.maxh);
        EXPECT_DOUBLE_EQ(g.height, c.height) << c.w << " " << c.maxw << " " << c.maxh;
        EXPECT_EQ(g.view, c.view);
    }
    // The same input gives the same size every time: the height of the last layout plays no part.
    EXPECT_EQ(WebCellLayout(1000, 0.6, -1, 300).height, WebCellLayout(1000, 0.6, -1, 300).height);
}

TEST(WebCellRules, AddressByConnectionPath)
{
    EXPECT_EQ(ChooseWebAddress("http://in", "http://ex", true), "http://in");
    EXPECT_EQ(ChooseWebAddress("http://in", "http://ex", false), "http://ex");
    EXPECT_EQ(ChooseWebAddress("", "http://ex", true), "http://ex");
    EXPECT_EQ(ChooseWebAddress("http://in", "", false), "http://in");
    EXPECT_EQ(ChooseWebAddress("", "", true), "");
}

TEST(WebCellRules, ChartPageComposition)
{
    const QString page = ComposePWRChartPage("<div>a</div><!-- INSERT --><p/><!-- INSERT -->", false);
    EXPECT_TRUE(page.startsWith("<HTML><BODY><meta name=\"viewport\" content=\"width=device-width, "
                                "shrink-to-fit=YES\"><div>a</div>"));
    EXPECT_TRUE(page.endsWith("</BODY></HTML>"));
    EXPECT_EQ(page.count(PWRColourScript(false)), 2);
    EXPECT_FALSE(page.contains("<!-- INSERT -->"));
    EXPECT_EQ(ComposePWRChartPage("<p>x</p>", true),
        "<HTML><BODY><meta name=\"viewport\" content=\"width=device-width, shrink-to-fit=YES\"><p>x</p>"
        "</BODY></HTML>");
    const QString dark = PWRColourScript(true), light = PWRColourScript(false);
    EXPECT_TRUE(dark.startsWith(
        "<style>body {  }; </style><script>\nconst colors = { production: { fill: '#285728'"));
    EXPECT_TRUE(light.startsWith(
        "<style>body { }; </style><script>\nconst colors = { production: { fill: '#A2D6A2'"));
    EXPECT_TRUE(dark.contains("Chart.defaults.color = colors.chart.color;</script>"));
    EXPECT_FALSE(light.contains("Chart.defaults"));
    EXPECT_TRUE(light.contains("tariff: { fill: '#A2D6A200', stroke: '#000000', }"));
    EXPECT_TRUE(dark.contains("annotation2: { stroke: '#774444', text: '#bbbbbb'"));
    EXPECT_TRUE(PWRLoadingPage().contains("lds-ring"));
}

TEST(WebNavigation, OnlyWebPagesAndTheFramesOwnText)
{
    const struct {
        const char* url;
        bool main, own, allowed;
    } cases[] = {
        {"http://192.168.1.10/status", true, false, true},
        {"https://device.local/", true, false, true},
        {"HTTPS://device.local/", false, false, true},
        {"http:///nohost", true, false, false},
        {"file:///etc/passwd", true, false, false},
        {"file:///etc/passwd", true, true, false},
        {"javascript:alert(1)", true, false, false},
        {"data:text/html,<b>x</b>", true, false, false},
        {"data:text/html,<b>x</b>", true, true, true},
        {"data:text/html,<b>x</b>", false, true, false},
        {"zarvo-page:/page/1", true, true, true},
        {"zarvo-page:/page/1", true, false, false},
        {"about:blank", false, false, true},
        {"about:blank", true, false, false},
        {"chrome://settings", true, false, false},
        {"ftp://host/file", true, false, false},
        {"mailto:a@b.c", true, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebNavigationAllowed(QUrl(QString::fromLatin1(c.url)), c.main, c.own), c.allowed) << c.url;

    EXPECT_EQ(WebAddressToLoad("http://127.0.0.1:8080/a"), QUrl("http://127.0.0.1:8080/a"));
    EXPECT_EQ(WebAddressToLoad(" 192.168.1.10/cam "), QUrl("http://192.168.1.10/cam"));
    for (const char* bad :
        {"file:///etc/passwd", "javascript:alert(1)", "open /usr/bin/xterm", "ftp://h/x", ""})
        EXPECT_FALSE(WebAddressToLoad(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(PageTextNeedsScheme(1000));
    EXPECT_FALSE(PageTextNeedsScheme(1'500'000));
    EXPECT_TRUE(PageTextNeedsScheme(1'600'000));
}

namespace {

class WebCellTest : public ::testing::Test {
protected:
    TFakeController door;
    TTestPageKit pk {door};
    webenergytest::PageHost host {pk};
};

} // namespace

TEST_F(WebCellTest, HeightFromTheNodeValue)
{
    host.addCell("url", "Page", "", "", "750");
    host.addCell("url", "Page", "", "", "abc");
    host.show(500);
    auto* a = host.cell<TzarvoWebCell>(0);
    auto* b = host.cell<TzarvoWebCell>(1);
    ASSERT_TRUE(a && b);
    EXPECT_DOUBLE_EQ(a->xy, 0.75);
    EXPECT_DOUBLE_EQ(b->xy, 0.6);
    EXPECT_EQ(a->webv->height(), int(std::lround(0.75 * a->webv->width())));
    EXPECT_EQ(a->height(), a->webv->height() + 20);
}

TEST_F(WebCellTest, AddressChosenOnceAtTheFirstPoll)
{
    door.local = false;
    host.addCell(
        "url", "Page", "", "url=" + hex("http://127.0.0.1:9/in") + ",urlex=" + hex("http://127.0.0.1:9/ex"));
    host.show();
    auto* cell = host.cell<TzarvoWebCell>(0);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->extra().isEmpty()); // the addresses are not kept in the base cell
    EXPECT_EQ(cell->webv->FHomepage, "http://127.0.0.1:9/ex");
    EXPECT_TRUE(cell->webv->browserCreated());
    door.local = true;
    cell->RefreshValues();
    EXPECT_EQ(cell->webv->FHomepage, "http://127.0.0.1:9/ex");
}

TEST_F(WebCellTest, HiddenWhileCoveredOrPushedAway)
{
    host.addCell("url", "Page", "", "url=" + hex("http://127.0.0.1:9/"));
    host.show();
    auto* cell = host.cell<TzarvoWebCell>(0);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->webv->isVisible());
    host.stack->HideWebsites();
    EXPECT_FALSE(cell->webv->isVisible());
    cell->doLayout(nullptr); // a layout while covered keeps it hidden
    EXPECT_FALSE(cell->webv->isVisible());
    host.stack->ShowWebsites();
    EXPECT_TRUE(cell->webv->isVisible());
    cell->willHide();
    EXPECT_FALSE(cell->webv->isVisible());
    cell->doLayout(nullptr);
    EXPECT_TRUE(cell->webv->isVisible());
}

TEST_F(WebCellTest, EnergyChartPageRequestedOnceAndKeptAcrossSchemeChanges)
{
    host.addCell("pwrelement", "Chart", "0", "showchart=2,phase=2");
    host.show();
    auto* cell = host.cell<TzarvoWebCell>(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(door.calls.filter("getPWRhtml"), QStringList {"getPWRhtml 0 2 2"});
    EXPECT_DOUBLE_EQ(cell->xy, 0.72);
    EXPECT_EQ(cell->webv->currentPageText(), PWRLoadingPage());
    cell->PWRHTMLLoaded("<canvas></canvas><!-- INSERT -->");
    const QString shown = cell->webv->currentPageText();
    EXPECT_EQ(shown, ComposePWRChartPage("<canvas></canvas><!-- INSERT -->", false));
    {
        webenergytest::DesignScope dark(pk.theme, 1, 4);
        cell->RefreshValues();
        cell->doLayout(nullptr);
        EXPECT_EQ(cell->webv->currentPageText(), shown);
    }
    EXPECT_EQ(door.calls.filter("getPWRhtml").size(), 1);

    const struct {
        const char* extra;
        const char* call;
    } phases[] = {{"showchart=1", "getPWRhtml 1 0 1"}, {"showchart=2,phase=3", "getPWRhtml 0 3 2"},
        {"showchart=1,phase=1", "getPWRhtml 0 1 1"}};
    for (const auto& p : phases) {
        webenergytest::PageHost other {pk};
        other.addCell("pwrelement", "Chart", "", QString::fromLatin1(p.extra));
        door.calls.clear();
        other.show();
        EXPECT_EQ(door.calls.filter("getPWRhtml"), QStringList {QString::fromLatin1(p.call)}) << p.extra;
    }
}

TEST(WebDrawing, PagesDrawInSoftwareFromTheEnginesFirstUse)
{
    // Qt falls back to software by itself only where the platform has no GL (as here, once a
    // view exists); on a desktop the choice must be made before the first view.
    WebProfile();
    EXPECT_EQ(QQuickWindow::sceneGraphBackend(), QLatin1String("software"));
}

// The browser engine itself, on Qt's offscreen platform.
class WebEngineSmoke : public ::testing::Test {
protected:
    TFakeController door;
    TTestPageKit pk {door};
    TLoopbackWeb web;
    webenergytest::PageHost host {pk};

    TzarvoWebCell* showPage(const QString& path)
    {
        host.addCell("url", "Device", "", "url=" + hex(web.url(path)), "700");
        host.show();
        auto* cell = host.cell<TzarvoWebCell>(0);
        if (!cell || !testutil::waitUntil([&] { return cell->webv->view() != nullptr; }))
            return nullptr;
        QWebEngineView* view = cell->webv->view();
        const bool loaded = testutil::waitUntil(
            [&] {
                return view->url() == QUrl(web.url(path))
                    && runJs(view, "document.readyState").toString() == QLatin1String("complete");
            },
            30000);
        return loaded ? cell : nullptr;
    }
};

TEST_F(WebEngineSmoke, LocalPageLoadsLinksToNewWindowsAndFilesDoNothing)
{
    web.pages["/"] = R"(<html><body><h1 id="t">Device</h1>
        <a id="blank" href="/second" target="_blank">new window</a>
        <a id="file" href="file:///etc/hostname">file</a>
        <a id="plain" href="/second">in place</a>
        <script>document.title = 'loaded ' + (1 + 1);</script></body></html>)";
    web.pages["/second"] = "<html><head><title>second</title></head><body>second</body></html>";
    TzarvoWebCell* cell = showPage("/");
    ASSERT_TRUE(cell);
    QWebEngineView* view = cell->webv->view();
    ASSERT_TRUE(view);
    EXPECT_TRUE(WebEngineStarted());
    EXPECT_EQ(view->title(), "loaded 2"); // the page's script ran
    EXPECT_TRUE(view->page()->profile()->isOffTheRecord());

    runJs(view, "document.getElementById('blank').click()");
    EXPECT_EQ(runJs(view, "window.open('/second') === null").toBool(), true);
    runJs(view, "document.getElementById('file').click()");
    testutil::spin(500);
    EXPECT_EQ(view->url(), QUrl(web.url("/")));
    EXPECT_FALSE(web.requested.contains("/second"));

    runJs(view, "document.getElementById('plain').click()");
    ASSERT_TRUE(testutil::waitUntil([&] { return view->title() == "second"; }, 15000));
    EXPECT_EQ(view->url(), QUrl(web.url("/second")));
    // No bridge to the program is offered to the page.
    EXPECT_EQ(runJs(view, "typeof qt === 'undefined' && typeof QWebChannel === 'undefined'").toBool(), true);
}

TEST_F(WebEngineSmoke, PageShowsInAWindowThatStaysPaintedAsAPicture)
{
    web.pages["/"] = R"(<html><body style="margin:0;background:#ff0000"></body></html>)";
    TzarvoWebCell* cell = showPage("/");
    ASSERT_TRUE(cell);
    QWebEngineView* view = cell->webv->view();
    QWidget* window = view->window();
    // A view drawn on the graphics device would make the window compose all of itself again
    // for every change anywhere in it, such as an animation beside the page.
    ASSERT_TRUE(window->windowHandle());
    EXPECT_EQ(window->windowHandle()->surfaceType(), QSurface::RasterSurface);
    // The page itself shows where the view is.
    const QPoint middle = view->mapTo(window, view->rect().center());
    EXPECT_TRUE(testutil::waitUntil(
        [&] { return window->grab().toImage().pixel(middle) == qRgb(255, 0, 0); }, 15000));
}

TEST_F(WebEngineSmoke, NavigationToOtherSchemesIsRefused)
{
    web.pages["/"] = "<html><body>start</body></html>";
    TzarvoWebCell* cell = showPage("/");
    ASSERT_TRUE(cell);
    QWebEngineView* view = cell->webv->view();
    for (const char* target : {"file:///etc/hostname", "data:text/html,<title>evil</title>"}) {
        runJs(view, QStringLiteral("location.href = '%1'").arg(QLatin1String(target)));
        testutil::spin(300);
        EXPECT_EQ(view->url(), QUrl(web.url("/"))) << target;
    }
    view->page()->load(QUrl("file:///etc/hostname"));
    testutil::spin(300);
    EXPECT_EQ(view->url(), QUrl(web.url("/")));
    EXPECT_FALSE(cell->webv->refused().isEmpty());
}

TEST_F(WebEngineSmoke, TabStaysInThePage)
{
    web.pages["/"] = R"(<html><body><input id="a"><input id="b"></body></html>)";
    TzarvoWebCell* cell = showPage("/");
    ASSERT_TRUE(cell);
    // A control of the window after the web view, where the focus would go next.
    auto* after = new QLineEdit(host.window.get());
    after->show();
    QWebEngineView* view = cell->webv->view();
    view->setFocus();
    QWidget* target = view->focusProxy() ? view->focusProxy() : view;
    ASSERT_TRUE(testutil::waitUntil([&] { return target->hasFocus(); }, 5000));
    // A tap on the page gives it the keyboard, and the first field has the focus.
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
    runJs(view, "document.getElementById('a').focus()");
    ASSERT_TRUE(testutil::waitUntil(
        [&] { return runJs(view, "document.activeElement && document.activeElement.id").toString() == "a"; },
        5000));
    // The renderer takes keys a moment after it got the focus: Tab again until it arrives. Were
    // Tab to leave the page, the focus would be in the window's next control by then.
    const auto active
        = [&] { return runJs(view, "document.activeElement && document.activeElement.id").toString(); };
    bool moved = false;
    for (int i = 0; i < 10 && !moved && !after->hasFocus(); ++i) {
        QTest::keyClick(target, Qt::Key_Tab);
        moved = testutil::waitUntil([&] { return active() == "b"; }, 500);
    }
    ASSERT_TRUE(moved);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(target, Qt::Key_Tab);
    testutil::spin(300);
    EXPECT_FALSE(after->hasFocus());
    EXPECT_TRUE(target->hasFocus());
}

TEST_F(WebEngineSmoke, OnlyTheWebCellsInSightMakeTheirViewsOthersWhenScrolledTo)
{
    web.pages["/"] = "<html><body>Device</body></html>";
    for (int i = 0; i < 20; ++i)
        host.addCell("url", "Device", "", "url=" + hex(web.url("/")), "600");
    host.show();
    QList<TzarvoWebCell*> cells;
    for (int i = 0; i < 20; ++i)
        cells << host.cell<TzarvoWebCell>(i);
    ASSERT_FALSE(cells.contains(nullptr));
    // Every cell has its view exactly when it can be seen.
    auto viewsAsSeen = [&] {
        return std::all_of(cells.begin(), cells.end(),
            [](TzarvoWebCell* c) { return (c->webv->view() != nullptr) == WidgetCanBeSeen(c->webv); });
    };
    auto views = [&] {
        return std::count_if(cells.begin(), cells.end(), [](TzarvoWebCell* c) { return c->webv->view(); });
    };
    // The page's first layout puts it back at the top: a scroll before it would be undone.
    ASSERT_TRUE(testutil::waitUntil([&] { return host.list()->dodi && views() > 0 && viewsAsSeen(); }));
    EXPECT_LE(views(), 4);
    EXPECT_TRUE(cells.first()->webv->view());
    // At the end of the list: the last cells make theirs, those scrolled past in between none.
    // The page's delayed start puts it back at the top, so the user scrolls after it.
    ASSERT_TRUE(testutil::waitUntil([&] { return host.list()->dodi; }));
    QScrollBar* bar = host.list()->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_TRUE(testutil::waitUntil([&] { return cells.last()->webv->view() != nullptr; }));
    EXPECT_TRUE(cells.first()->webv->view()); // kept while its page stands
    EXPECT_FALSE(cells[10]->webv->view());
    EXPECT_LE(views(), 8);
}

// A page text past what setHtml takes arrives whole through the page-text scheme. The bulk is
// the least that needs the scheme, in a block the engine keeps as text but never lays out.
TEST_F(WebEngineSmoke, LargePageTextGoesThroughTheScheme)
{
    const qsizetype bulk = kSetHtmlLimit * 3 / 4;
    const QString big = "<html><head><title>big</title></head><body><script type=\"text/plain\" id=\"bulk\">"
        + QString(bulk, u'x') + "</script><p id=\"end\">end</p></body></html>";
    ASSERT_TRUE(PageTextNeedsScheme(big.toUtf8().size()));
    TBrowserFrame frame;
    frame.resize(400, 300);
    QSignalSpy loaded(&frame, &TBrowserFrame::loadFinished);
    frame.CreateBrowser();
    frame.loadPageText(big);
    EXPECT_FALSE(frame.view()); // not shown yet: no browser
    frame.show();
    // A ceiling only: the load's end is the signal.
    ASSERT_TRUE(testutil::waitUntil([&] { return !loaded.isEmpty(); }, 60000));
    EXPECT_TRUE(loaded.last().value(0).toBool());
    QWebEngineView* view = frame.view();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->url().scheme(), QLatin1String(kPageTextScheme));
    EXPECT_EQ(view->title(), "big");
    EXPECT_EQ(
        runJs(view,
            "document.getElementById('bulk').text.length + ' ' + document.getElementById('end').textContent")
            .toString(),
        QStringLiteral("%1 end").arg(bulk));
}

// The camera view: route and address rules, the pan/tilt/zoom template expander, click-to-
// centre, position replies, and the view's commands against a loopback camera.
#include "base/clock.h"
#include "base/dialoghooks.h"
#include "base/log.h"
#include "cameratestkit.h"
#include "link/httpcall.h"
#include "link/settings.h"
#include "media/camerastreams.h"
#include "media/cameraview.h"
#include "media/mjpegdecoder.h"
#include "media/rtspplayer.h"
#include "support/fakecontroller.h"
#include "support/testpagekit.h"
#include "support/testutil.h"

#include <QFile>
#include <QLocale>
#include <QPalette>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QWindow>

#include <clocale>

#include <gtest/gtest.h>

using testutil::spin;
using testutil::waitUntil;

TEST(CameraRoute, LocalExternalAndRelay)
{
    struct Case {
        const char* url;
        const char* urlex;
        bool local, accountZCS, EnaZCS, neverZCS;
        const char* base;
        bool relay;
    };
    const Case cases[] = {
        {"http://in", "http://out", true, true, false, false, "http://in", false},
        // From outside through the relay, the relay reaches the camera's local address.
        {"http://in", "http://out", false, true, false, false, "http://in", true},
        {"http://in", "http://out", false, false, false, false, "http://out", false},
        // After the relay answered "#", and with "ZCS=0": the external address directly.
        {"http://in", "http://out", false, true, true, false, "http://out", false},
        {"http://in", "http://out", false, true, false, true, "http://out", false},
        // One address only: that one, never the relay.
        {"", "http://out", false, true, false, false, "http://out", false},
        {"", "http://out", true, true, false, false, "http://out", false},
        {"http://in", "", false, true, false, false, "http://in", false},
    };
    for (const Case& c : cases) {
        TCameraRouteIn in;
        in.url = QString::fromLatin1(c.url);
        in.urlex = QString::fromLatin1(c.urlex);
        in.connectionLocal = c.local;
        in.accountUseZCS = c.accountZCS;
        in.EnaZCS = c.EnaZCS;
        in.neverZCS = c.neverZCS;
        const TCameraRoute r = CameraBaseURL(in);
        EXPECT_EQ(r.base, QString::fromLatin1(c.base)) << c.url << "|" << c.urlex << c.local;
        EXPECT_EQ(r.useZCS, c.relay) << c.url << "|" << c.urlex << c.local;
    }
    EXPECT_EQ(CameraRTSPURL(QStringLiteral("a"), QStringLiteral("b"), true), QStringLiteral("a"));
    EXPECT_EQ(CameraRTSPURL(QStringLiteral("a"), QStringLiteral("b"), false), QStringLiteral("b"));
    EXPECT_EQ(CameraRTSPURL(QString(), QStringLiteral("b"), true), QStringLiteral("b"));
    EXPECT_EQ(CameraRTSPURL(QStringLiteral("a"), QString(), false), QStringLiteral("a"));
}

TEST(PTZTemplate, ExpandsFloatPlaceholdersWithADotOnAnyLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char* savedC = std::setlocale(LC_NUMERIC, nullptr);
    const std::string savedCText = savedC ? savedC : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    struct Case {
        const char* tmpl;
        int count;
        const char* out;
    };
    const std::array<double, 3> v {10, -5, 0};
    const Case cases[] = {
        {"/ptz?p=%.1f&t=%.1f&z=%.1f", 3, "/ptz?p=10.0&t=-5.0&z=0.0"},
        {"%2:.0f/%0:.2f/%f", 3, "0/10.00/-5.00"},
        {"[%6.1f|%-6.1f]", 3, "[  10.0|-5.0  ]"},
        {"%n", 1, "10.00"},
        {"%e", 1, "1.00000000000000E+001"},
        {"%.3e", 1, "1.00E+001"},
        {"%g%%", 1, "10%"},
        {"%F", 1, "10.00"},
    };
    for (const Case& c : cases) {
        const auto s = FormatPTZTemplate(QString::fromLatin1(c.tmpl), v, c.count);
        ASSERT_TRUE(s.has_value()) << c.tmpl;
        EXPECT_EQ(*s, QString::fromLatin1(c.out)) << c.tmpl;
    }
    EXPECT_EQ(
        *FormatPTZTemplate(QStringLiteral("%n"), {1234567.891, 0, 0}, 1), QStringLiteral("1,234,567.89"));
    // Anything printf would read past its arguments with is refused.
    for (const char* bad :
        {"%d", "%s", "%x", "%p", "%.1f%.1f", "%3:f", "%*f", "%", "%99999f", "%.1f %n%n%n"}) {
        const int count = QByteArray(bad) == "%.1f%.1f" ? 1 : QByteArray(bad) == "%.1f %n%n%n" ? 3 : 3;
        EXPECT_FALSE(FormatPTZTemplate(QString::fromLatin1(bad), v, count).has_value()) << bad;
    }
    std::setlocale(LC_NUMERIC, savedCText.c_str());
    QLocale::setDefault(saved);
}

TEST(CameraPicture, CentreClickAndPlacement)
{
    // The middle of a 320 x 240 camera picture shown at 640 x 480.
    const QRectF shown = CameraPictureRect(QSizeF(640, 480), QSize(320, 240));
    EXPECT_EQ(shown, QRectF(0, 0, 640, 480));
    EXPECT_EQ(CenterClickPoint(QPointF(320, 240), shown, QSize(320, 240)), QPoint(160, 120));
    EXPECT_EQ(CenterPathFor(QStringLiteral("/c?x=[x]&y=[y]&again=[x]"), QPoint(160, 120)),
        QStringLiteral("/c?x=160&y=120&again=160"));
    // Letterboxed: a wide view centres the picture; clicks beside it send nothing.
    const QRectF wide = CameraPictureRect(QSizeF(800, 300), QSize(320, 240));
    EXPECT_EQ(wide, QRectF(200, 0, 400, 300));
    EXPECT_EQ(CenterClickPoint(QPointF(100, 150), wide, QSize(640, 480)), std::nullopt);
    EXPECT_EQ(CenterClickPoint(QPointF(600, 300), wide, QSize(640, 480)), QPoint(640, 480));
    const QRectF tall = CameraPictureRect(QSizeF(300, 800), QSize(320, 240));
    EXPECT_DOUBLE_EQ(tall.height(), 225);
    EXPECT_DOUBLE_EQ(tall.y(), (800 - 225) / 2.0);
    // Before a picture or a layout there is nothing to divide by.
    EXPECT_EQ(CenterClickPoint(QPointF(1, 1), QRectF(), QSize(320, 240)), std::nullopt);
    EXPECT_EQ(CenterClickPoint(QPointF(1, 1), shown, QSize()), std::nullopt);

    EXPECT_EQ(ParseCameraSize(QStringLiteral("640x480"), QSize(1, 1)), QSize(640, 480));
    EXPECT_EQ(ParseCameraSize(QStringLiteral("640"), QSize(1, 1)), QSize(1, 1));
    EXPECT_EQ(ParseCameraSize(QStringLiteral("ax?"), QSize(1, 1)), QSize(320, 240));

    const TCameraSliderGeometry d1 = CameraSliderGeometry(true, QSize(400, 300));
    EXPECT_EQ(d1.zoom.topLeft(), QPoint(75, 20));
    EXPECT_EQ(d1.zoom.width(), 250);
    EXPECT_EQ(d1.tilt.topLeft(), QPoint(355, 50));
    EXPECT_EQ(d1.tilt.height(), 200);
    EXPECT_EQ(d1.pan.topLeft(), QPoint(75, 225));
    const TCameraSliderGeometry cl = CameraSliderGeometry(false, QSize(400, 300));
    EXPECT_EQ(cl.zoom, QRect(5, 2, 385, 20));
    EXPECT_EQ(cl.tilt, QRect(380, 20, 20, 260));
    EXPECT_EQ(cl.pan, QRect(5, 280, 385, 20));
}

TEST(CameraPosition, RepliesInEachMakersForm)
{
    TPTZReadRules rules;
    struct Case {
        const char* body;
        bool inv;
        int form;
        std::optional<double> pan, tilt, zoom;
    };
    const Case cases[] = {
        {"pan=12.5\ntilt=-3\nzoom=7\nPAN=20", false, 1, 20, -3, 7},
        {"status.AbsPosition[0]=12345\nstatus.AbsPosition[1]=-500\nstatus.AbsPosition[2]=30", false, 2,
            123.45, -5, 3},
        {"status.Postion[0]=10\nstatus.Postion[1]=20\nstatus.Postion[2]=64", false, 3, 10, 20, 43},
        // Tilt inverted within its range; zoom held to its range.
        {"status.Postion[0]=0\nstatus.Postion[1]=20\nstatus.Postion[2]=500", true, 3, 0, -20, 100},
        {"<PTZStatus><AbsoluteHigh>\n<elevation>450</elevation>\n<azimuth>900</azimuth>\n"
         "<absoluteZoom>10</absoluteZoom>\n</AbsoluteHigh></PTZStatus>",
            false, 4, 900, 450, 10},
        {"tilt=4", false, 1, std::nullopt, 4, std::nullopt},
        {"nothing here", false, 0, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        rules.tiltInv = c.inv;
        const TPTZPosition p = ParsePTZPosition(QString::fromLatin1(c.body), rules);
        EXPECT_EQ(p.form, c.form) << c.body;
        EXPECT_EQ(p.read, c.form != 0) << c.body;
        EXPECT_EQ(p.pan, c.pan) << c.body;
        EXPECT_EQ(p.tilt, c.tilt) << c.body;
        EXPECT_EQ(p.zoom, c.zoom) << c.body;
    }
}

namespace {

class View : public ::testing::Test {
protected:
    void SetUp() override
    {
        MJPEGLimits().readTimeoutMs = 500;
        view = std::make_unique<TCameraView>(pk.cells(), streams);
        view->resize(640, 480);
    }
    void TearDown() override
    {
        view.reset();
        MJPEGLimits() = TMJPEGLimits {};
    }
    // A camera answering commands with text, recording them.
    std::unique_ptr<linktest::HttpServer> commands(QByteArray reply = "OK")
    {
        return std::make_unique<linktest::HttpServer>([reply](const linktest::HttpRequest&, int) {
            return linktest::HttpReply(200, "OK", reply,
                {"Content-Type: text/plain", "Content-Length: " + QByteArray::number(reply.size())});
        });
    }
    TFakeController door;
    TTestPageKit pk {door};
    cameratest::ControllerHere here {door};
    std::shared_ptr<TCameraStreams> streams = TCameraStreams::Create();
    std::unique_ptr<TCameraView> view;
};

} // namespace

TEST_F(View, PTZCommandsUseTheCombinedTemplateWithTiltInvertedUnderAGermanLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto cam = commands();
    view->setUrl(cam->url(QString()));
    view->setUsername(QStringLiteral("ptzuser"));
    view->setPassword(QStringLiteral("ptzpass"));
    view->ptzpath = QStringLiteral("/ptz?p=%.1f&t=%.1f&z=%.1f");
    view->ptzpayload = QStringLiteral("pan=%.1f");
    view->ptzmethod = QStringLiteral("PUT");
    view->tiltInv = true;
    view->setPan(10);
    view->setTilt(5);
    view->setZoom(0);
    EXPECT_EQ(cam->requests().size(), 0);
    view->onPanChange();
    ASSERT_TRUE(waitUntil([&] { return cam->requests().size() == 1; }));
    const linktest::HttpRequest r = cam->requests().at(0);
    EXPECT_EQ(r.requestLine, QByteArray("PUT /ptz?p=10.0&t=-5.0&z=0.0 HTTP/1.1"));
    EXPECT_EQ(r.body, QByteArray("pan=10.0"));
    EXPECT_EQ(r.header("Authorization"), "Basic " + QByteArray("ptzuser:ptzpass").toBase64());
    QLocale::setDefault(saved);

    // A method that is no plain word, and a template printf would misread, send nothing.
    view->ptzmethod = QStringLiteral("GET /x HTTP/1.1\r\nX:");
    view->onPanChange();
    view->ptzmethod.clear();
    view->ptzpath = QStringLiteral("/ptz?p=%s");
    view->onPanChange();
    spin(100);
    EXPECT_EQ(cam->requests().size(), 1);
}

TEST_F(View, SinglePathsSendTheChangedValueAndOnlyTheirSlidersShow)
{
    TManualClockScope clock;
    auto cam = commands();
    view->setUrl(cam->url(QString()));
    view->Fpanpath = QStringLiteral("/pan?v=%.0f");
    view->Ftiltpath = QStringLiteral("/tilt?v=%.0f");
    view->tiltInv = true; // never applied to a single path
    view->tiltSlider()->setValue(100 * 100 - 30 * 100 + -100 * 100); // shows tilt 30
    ASSERT_TRUE(waitUntil([&] { return cam->requests().size() == 1; }));
    EXPECT_EQ(cam->requests().at(0).requestLine, QByteArray("GET /tilt?v=30 HTTP/1.1"));

    view->MouseClick();
    EXPECT_TRUE(view->controlsShown());
    EXPECT_TRUE(view->panSlider()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->tiltSlider()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->zoomSlider()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->selectIcon()->isVisibleTo(view.get()));
    // The controls hide once 4 whole seconds pass without use.
    clock.advance(3900);
    EXPECT_TRUE(view->controlsShown());
    clock.advance(200);
    EXPECT_FALSE(view->controlsShown());
    EXPECT_FALSE(view->panSlider()->isVisibleTo(view.get()));

    // With only the combined template no slider is ever shown.
    TCameraView only(pk.cells(), streams);
    only.ptzpath = QStringLiteral("/ptz?%f%f%f");
    only.allowselect = true;
    only.MouseClick();
    EXPECT_TRUE(only.controlsShown());
    EXPECT_FALSE(only.panSlider()->isVisibleTo(&only));
    EXPECT_FALSE(only.tiltSlider()->isVisibleTo(&only));
    EXPECT_FALSE(only.zoomSlider()->isVisibleTo(&only));
    EXPECT_TRUE(only.selectIcon()->isVisibleTo(&only));
}

TEST_F(View, ASecondClickWithTheControlsShownCentresTheCamera)
{
    TManualClockScope clock;
    auto cam = commands();
    view->setUrl(cam->url(QString()));
    view->Fcenterpath = QStringLiteral("/center?x=[x]&y=[y]");
    view->setCsize(QStringLiteral("320x240"));
    view->onFrame(QImage(320, 240, QImage::Format_RGB32));
    view->ViewMouseUp(QPointF(320, 240));
    clock.advance(1000); // a tap acts once it cannot be the first of a double tap
    EXPECT_TRUE(view->controlsShown());
    clock.advance(1000);
    view->ViewMouseUp(QPointF(320, 240));
    clock.advance(1000);
    ASSERT_TRUE(waitUntil([&] { return cam->requests().size() == 1; }));
    EXPECT_EQ(cam->requests().at(0).requestLine, QByteArray("GET /center?x=160&y=120 HTTP/1.1"));
    // A double click toggles full screen and cancels the pending tap.
    int toggles = 0;
    view->onDoubleClick = [&](TCameraView*) { ++toggles; };
    view->ViewMouseUp(QPointF(10, 10));
    view->MouseDblClick();
    clock.advance(2000);
    EXPECT_EQ(toggles, 1);
    spin(100);
    EXPECT_EQ(cam->requests().size(), 1);
}

TEST_F(View, ThePositionIsReadUntilKnownAndThenNoLongerPolled)
{
    TManualClockScope clock;
    std::atomic<int> asked {0};
    linktest::HttpServer cam([&](const linktest::HttpRequest& r, int) {
        if (!r.requestLine.contains("/info"))
            return linktest::HttpReply(404, "Not Found", {}, {"Content-Length: 0"});
        // The first two answers carry no position, then the camera's form 3.
        const QByteArray body
            = ++asked <= 2 ? QByteArray("busy") : QByteArray("status.Postion[0]=1\nstatus.Postion[2]=64\n");
        return linktest::HttpReply(200, "OK", body,
            {"Content-Type: text/plain", "Content-Length: " + QByteArray::number(body.size())});
    });
    view->setUrl(cam.url(QString()));
    view->Finfopath = QStringLiteral("/info");
    view->Connect();
    ASSERT_TRUE(waitUntil([&] { return asked == 1; }));
    spin(50);
    for (int n = 2; n <= 3; ++n) {
        clock.advance(3000);
        ASSERT_TRUE(waitUntil([&] { return asked == n; })) << n;
        spin(50);
    }
    ASSERT_TRUE(waitUntil([&] { return view->ptzdone; }));
    EXPECT_DOUBLE_EQ(view->zoom(), 43);
    clock.advance(30000);
    spin(100);
    EXPECT_EQ(asked.load(), 3);
}

TEST_F(View, ADemoViewNeverContactsACameraAndShowsItsStandIn)
{
    TManualClockScope clock;
    cameratest::FakeCamera cam(cameratest::FakeCamera::Stream(cameratest::Jpeg(Qt::red)));
    view->setUrl(cam.url());
    view->Finfopath = QStringLiteral("/info");
    view->demonr = 2;
    view->show();
    view->Connect();
    clock.advance(10000);
    spin(150);
    EXPECT_EQ(cam.connections(), 0);
    EXPECT_EQ(view->decoder()->connectionCount(), 0);
    ASSERT_FALSE(view->picture().isNull());
    EXPECT_TRUE(view->demoRunning());
    view->pauseDemoVideo();
    EXPECT_FALSE(view->demoRunning());
}

TEST_F(View, RelayRefusalSwitchesToTheExternalAddressAndWarningsShowOnce)
{
    auto account = std::make_unique<TzarvoSettings>();
    account->useZCS = true;
    door.account = account.get();
    door.local = false;
    view->setUrl(QStringLiteral("http://in"));
    view->setUrlex(QStringLiteral("http://out"));
    EXPECT_TRUE(view->route().useZCS);
    EXPECT_EQ(view->route().base, QStringLiteral("http://in"));
    TMJPEGDecoder* before = view->decoder();
    view->onFailed(kMJPEGRelayRefused);
    EXPECT_TRUE(view->EnaZCS);
    EXPECT_FALSE(view->route().useZCS);
    EXPECT_EQ(view->route().base, QStringLiteral("http://out"));
    // The reader is swapped from the event loop, not inside its own report.
    EXPECT_EQ(view->decoder(), before);
    ASSERT_TRUE(waitUntil([&] { return view->decoder() != before; }));

    const auto warnings = [&] { return pk.dialogs.messages(TFakeDialogs::Kind::OK); };
    for (int i = 0; i < 3; ++i)
        view->onFailed(kMJPEGAuthFailed);
    view->onFailed(kMJPEGRelayHashFailed);
    EXPECT_EQ(warnings().size(), 2);
    view->onFrame(QImage(4, 4, QImage::Format_RGB32));
    view->onFailed(kMJPEGAuthFailed);
    EXPECT_EQ(warnings().size(), 3);
    view->warning = false;
    view->onFrame(QImage(4, 4, QImage::Format_RGB32));
    view->onFailed(kMJPEGAuthFailed);
    EXPECT_EQ(warnings().size(), 3);
    door.account = nullptr;
}

TEST_F(View, CommandCredentialsDoNotFollowARedirectToAnotherServer)
{
    linktest::HttpServer other([](const linktest::HttpRequest&, int) {
        return linktest::HttpReply(200, "OK", "x", {"Content-Type: text/plain", "Content-Length: 1"});
    });
    linktest::HttpServer cam([&](const linktest::HttpRequest&, int) {
        return linktest::HttpReply(302, "Found", {},
            {"Location: " + other.url(QStringLiteral("/moved")).toLatin1(), "Content-Length: 0"});
    });
    view->setUrl(cam.url(QString()));
    view->setUsername(QStringLiteral("camuser"));
    view->setPassword(QStringLiteral("campass"));
    view->Fpanpath = QStringLiteral("/pan?%.0f");
    view->onPanChange();
    ASSERT_TRUE(waitUntil([&] { return other.requests().size() == 1; }));
    EXPECT_FALSE(cam.requests().at(0).header("Authorization").isEmpty());
    EXPECT_TRUE(other.requests().at(0).header("Authorization").isEmpty());
}

TEST_F(View, ACentreClickCountsInTheCamerasOwnPixelsWhateverSizeThePictureArrivedIn)
{
    TManualClockScope clock;
    auto cam = commands();
    view->setUrl(cam->url(QString()));
    view->Fcenterpath = QStringLiteral("/center?x=[x]&y=[y]");
    view->setCsize(QStringLiteral("1600x1200"));
    // Decoded at a quarter of the camera's size.
    view->onFrame(QImage(400, 300, QImage::Format_RGB32), QSize(1600, 1200));
    EXPECT_EQ(view->pictureSourceSize(), QSize(1600, 1200));
    view->ViewMouseUp(QPointF(320, 240));
    clock.advance(1000);
    clock.advance(1000);
    view->ViewMouseUp(QPointF(320, 240));
    clock.advance(1000);
    ASSERT_TRUE(waitUntil([&] { return cam->requests().size() == 1; }));
    EXPECT_EQ(cam->requests().at(0).requestLine, QByteArray("GET /center?x=800&y=600 HTTP/1.1"));
}

// What the window shows after each new picture (only the changed parts are repainted), with
// square and rounded corners, a picture that fills the view and one with black bars beside it.
TEST_F(View, EachPictureReachesTheWindowUpToItsCornersAndTheBarsBesideItStayBlack)
{
    const QColor behind(0, 160, 0);
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette pal = page.palette();
    pal.setColor(QPalette::Window, behind);
    page.setPalette(pal);
    page.resize(320, 240);
    auto* view = new TCameraView(pk.cells(), streams, &page);
    auto shown = [&](QPoint at) {
        QCoreApplication::sendPostedEvents();
        return page.screen()->grabWindow(page.winId()).toImage().pixelColor(at).rgb();
    };
    auto picture = [](QColor c, QSize size) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(c);
        return img;
    };
    struct Case {
        double radius;
        const char* csize;
        // Where the picture shows, where black, and where what lies behind the view.
        QList<QPoint> picture, black, background;
    };
    const Case cases[] = {
        {0, "320x240", {{0, 0}, {319, 239}, {160, 120}}, {}, {}},
        {21, "320x240", {{10, 10}, {309, 229}, {0, 120}, {160, 0}, {160, 120}}, {}, {{0, 0}, {319, 239}}},
        {0, "160x240", {{80, 0}, {239, 239}}, {{0, 0}, {79, 120}, {240, 120}}, {}},
        {21, "160x240", {{80, 0}, {239, 239}}, {{10, 10}, {79, 120}, {309, 229}}, {{0, 0}, {319, 239}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << ", " << c.csize);
        view->setGeometry(page.rect());
        view->setCsize(QString::fromLatin1(c.csize));
        view->setCornerClip(QRectF(page.rect()), c.radius);
        page.show();
        ASSERT_TRUE(waitUntil([&] { return page.windowHandle()->isExposed(); }));
        const QSize size = ParseCameraSize(QString::fromLatin1(c.csize), QSize());
        for (const QColor& colour : {QColor(Qt::red), QColor(Qt::blue)}) {
            view->onFrame(picture(colour, size));
            for (QPoint at : c.picture)
                EXPECT_EQ(shown(at), colour.rgb()) << at.x() << "," << at.y();
            for (QPoint at : c.black)
                EXPECT_EQ(shown(at), QColor(Qt::black).rgb()) << at.x() << "," << at.y();
            for (QPoint at : c.background)
                EXPECT_EQ(shown(at), behind.rgb()) << at.x() << "," << at.y();
        }
        // Back to no picture: the stand-in on black.
        view->onFrame(QImage());
        EXPECT_EQ(shown(QPoint(80, 30)), QColor(Qt::black).rgb());
    }
}

TEST_F(View, CameraCommandsAndRTSPAddressesKeepToTheConfigurationAddressRule)
{
    QTemporaryDir logDir;
    ASSERT_TRUE(logDir.isValid());
    OpenLogFile(logDir.filePath(QStringLiteral("log.txt")));
    auto cam = commands();
    view->Finfopath = QStringLiteral("/info");
    auto asked = [&] {
        int n = 0;
        for (const linktest::HttpRequest& r : cam->requests())
            n += r.requestLine.startsWith("GET /info ") ? 1 : 0;
        return n;
    };
    auto commandsDone = [&] { return view->findChildren<THTTPcall*>().isEmpty(); };
    // A name of this machine that is not the controller's: the position request never goes out.
    here.account.LocalHost = QStringLiteral("box.example");
    view->setUrl(QStringLiteral("http://localhost:%1").arg(cam->port()));
    view->Connect();
    ASSERT_TRUE(waitUntil(commandsDone));
    EXPECT_TRUE(cam->requests().isEmpty()); // the stream neither
    // The controller's own host: it does.
    here.account.LocalHost = QStringLiteral("localhost");
    view->firstConnect = true;
    view->decoder()->Disconnect();
    view->Connect();
    ASSERT_TRUE(waitUntil([&] { return asked() == 1; }));

    // An RTSP camera: only rtsp addresses, judged on the address they resolve to.
    auto logged = [&](const char* text) {
        QFile f(logDir.filePath(QStringLiteral("log.txt")));
        return f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).contains(QLatin1String(text));
    };
    TCameraView rtsp(pk.cells(), streams);
    rtsp.resize(320, 240);
    rtsp.show();
    rtsp.setRTSPurl(QStringLiteral("http://127.0.0.1:%1/live").arg(cam->port()));
    rtsp.Connect();
    ASSERT_TRUE(waitUntil([&] { return logged("RTSP stream refused: the address is not rtsp"); }));
    EXPECT_EQ(rtsp.rtspPlayer(), nullptr);
    rtsp.setRTSPurl(QStringLiteral("rtsp://2130706433:%1/live").arg(cam->port()));
    here.account.LocalHost = QStringLiteral("box.example");
    rtsp.Connect();
    ASSERT_TRUE(waitUntil([&] { return logged("RTSP stream failed. (address: address refused)"); }));
    EXPECT_EQ(rtsp.rtspPlayer(), nullptr);
    EXPECT_EQ(asked(), 1);
    CloseLogFile();
}

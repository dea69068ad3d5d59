// The camera view's commands against a loopback camera (its rules: camerarules_test.cpp).
#include "base/clock.h"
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

namespace {

// Drives a camera view through its public methods and checks what a loopback HTTP server receives
// or what the view then shows. A test sets the address and path templates first, then triggers a
// command, a click or a connect, and waits in the event loop for the request to arrive. Where
// timers matter, a manual clock replaces waiting, so the test decides when taps, polls and hiding
// happen. The fixture supplies the front door, page kit and stream threads that the view works
// with, and shortens the process-wide read timeout for each test.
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
        // The view goes first, while the shortened timeout still holds for its reader and the
        // objects it was built on are alive.
        view.reset();
        MJPEGLimits() = TMJPEGLimits {};
    }
    // A camera answering commands with text, recording them.
    std::unique_ptr<linktest::HttpServer> commands(QByteArray reply = "OK")
    {
        // The reply is captured by value because the handler runs after this function has
        // returned.
        return std::make_unique<linktest::HttpServer>([reply](const linktest::HttpRequest&, int) {
            return linktest::HttpReply(200, "OK", reply,
                {"Content-Type: text/plain", "Content-Length: " + QByteArray::number(reply.size())});
        });
    }
    TFakeController door;
    TTestPageKit pk {door};
    // Makes the loopback address the controller's own host, without which the address rule would
    // refuse the test cameras.
    cameratest::ControllerHere here {door};
    std::shared_ptr<TCameraStreams> streams = TCameraStreams::Create();
    // Declared last so that it is destroyed before the kit and the streams it uses.
    std::unique_ptr<TCameraView> view;
};

} // namespace

TEST_F(View, PTZCommandsUseTheCombinedTemplateWithTiltInvertedUnderAGermanLocale)
{
    const QLocale saved;
    // German writes 10,0, so a template filled by locale would show up in the request line below.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto cam = commands();
    view->setUrl(cam->url(QString()));
    view->setUsername(QStringLiteral("ptzuser"));
    view->setPassword(QStringLiteral("ptzpass"));
    // The three placeholders take pan, tilt and zoom in that order; the payload has a single one
    // and so gets the pan.
    view->ptzpath = QStringLiteral("/ptz?p=%.1f&t=%.1f&z=%.1f");
    view->ptzpayload = QStringLiteral("pan=%.1f");
    view->ptzmethod = QStringLiteral("PUT");
    view->tiltInv = true;
    view->setPan(10);
    view->setTilt(5);
    view->setZoom(0);
    // Setting the values sends nothing by itself; onPanChange sends all three in one request.
    EXPECT_EQ(cam->requests().size(), 0);
    view->onPanChange();
    ASSERT_TRUE(waitUntil([&] { return cam->requests().size() == 1; }));
    const linktest::HttpRequest r = cam->requests().at(0);
    // Tilt 5 goes out as -5.0 because tiltInv applies to the combined template.
    EXPECT_EQ(r.requestLine, QByteArray("PUT /ptz?p=10.0&t=-5.0&z=0.0 HTTP/1.1"));
    EXPECT_EQ(r.body, QByteArray("pan=10.0"));
    EXPECT_EQ(r.header("Authorization"), "Basic " + QByteArray("ptzuser:ptzpass").toBase64());
    QLocale::setDefault(saved);

    // A method that is no plain word, and a template printf would misread, send nothing.
    view->ptzmethod = QStringLiteral("GET /x HTTP/1.1\r\nX:");
    view->onPanChange();
    // Clears the bad method so that the next refusal can come only from the template.
    view->ptzmethod.clear();
    view->ptzpath = QStringLiteral("/ptz?p=%s");
    view->onPanChange();
    // A refused command leaves nothing to wait for, so this gives a wrongly sent one time to
    // arrive.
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
    // The tilt slider counts in hundredths and runs upside down over -100 to 100: 10000 - 3000 -
    // 10000 = -3000 stands for tilt 30. Setting the value sends the command, as a user's drag
    // would.
    view->tiltSlider()->setValue(100 * 100 - 30 * 100 + -100 * 100); // shows tilt 30
    ASSERT_TRUE(waitUntil([&] { return cam->requests().size() == 1; }));
    EXPECT_EQ(cam->requests().at(0).requestLine, QByteArray("GET /tilt?v=30 HTTP/1.1"));

    view->MouseClick();
    EXPECT_TRUE(view->controlsShown());
    // isVisibleTo asks whether the slider would show if the view did; the view itself is never
    // shown here.
    EXPECT_TRUE(view->panSlider()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->tiltSlider()->isVisibleTo(view.get()));
    // No zoom path is set, so there is nothing for this slider to send.
    EXPECT_FALSE(view->zoomSlider()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->selectIcon()->isVisibleTo(view.get()));
    // The controls hide once 4 whole seconds pass without use.
    clock.advance(3900);
    EXPECT_TRUE(view->controlsShown());
    // 4100 ms in all, just past the limit.
    clock.advance(200);
    EXPECT_FALSE(view->controlsShown());
    EXPECT_FALSE(view->panSlider()->isVisibleTo(view.get()));

    // With only the combined template no slider is ever shown.
    TCameraView only(pk.cells(), streams);
    only.ptzpath = QStringLiteral("/ptz?%f%f%f");
    only.allowselect = true;
    only.MouseClick();
    // The controls count as shown even when no slider is among them.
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
    // A click can be mapped only once there is a picture.
    view->onFrame(QImage(320, 240, QImage::Format_RGB32));
    view->ViewMouseUp(QPointF(320, 240));
    clock.advance(1000); // a tap acts once it cannot be the first of a double tap
    EXPECT_TRUE(view->controlsShown());
    // Keeps the second tap from pairing with the first as a double tap, yet stays within the 4
    // seconds after which the controls would hide and the tap would merely show them again.
    clock.advance(1000);
    view->ViewMouseUp(QPointF(320, 240));
    clock.advance(1000);
    ASSERT_TRUE(waitUntil([&] { return cam->requests().size() == 1; }));
    // The view is twice the camera's size, so 320 / 640 * 320 = 160 and 240 / 480 * 240 = 120.
    EXPECT_EQ(cam->requests().at(0).requestLine, QByteArray("GET /center?x=160&y=120 HTTP/1.1"));
    // A double click toggles full screen and cancels the pending tap.
    int toggles = 0;
    view->onDoubleClick = [&](TCameraView*) { ++toggles; };
    view->ViewMouseUp(QPointF(10, 10));
    view->MouseDblClick();
    // Runs well past the tap delay; a tap left pending would act now and could send a second
    // centre command.
    clock.advance(2000);
    EXPECT_EQ(toggles, 1);
    spin(100);
    EXPECT_EQ(cam->requests().size(), 1);
}

TEST_F(View, ThePositionIsReadUntilKnownAndThenNoLongerPolled)
{
    TManualClockScope clock;
    // Atomic because the server's handler changes it while the test reads it.
    std::atomic<int> asked {0};
    // Connect also opens the picture stream on this server. That request gets a 404 and is not
    // counted, so asked holds position requests only.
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
    // The count rises before the reply is sent, so the view needs a moment to read it before the
    // clock moves on.
    spin(50);
    // One poll falls due every 3000 ms: the second answer is still busy, the third carries the
    // position.
    for (int n = 2; n <= 3; ++n) {
        clock.advance(3000);
        ASSERT_TRUE(waitUntil([&] { return asked == n; })) << n;
        spin(50);
    }
    // Pan and zoom are enough to end the polling, as this reply has no tilt.
    ASSERT_TRUE(waitUntil([&] { return view->ptzdone; }));
    EXPECT_DOUBLE_EQ(view->zoom(), 43);
    // Ten poll intervals pass, so a timer still running would raise the count.
    clock.advance(30000);
    spin(100);
    EXPECT_EQ(asked.load(), 3);
}

TEST_F(View, ADemoViewNeverContactsACameraAndShowsItsStandIn)
{
    TManualClockScope clock;
    // A working camera, so that any attempt to reach it would be counted.
    cameratest::FakeCamera cam(cameratest::FakeCamera::Stream(cameratest::Jpeg(Qt::red)));
    view->setUrl(cam.url());
    view->Finfopath = QStringLiteral("/info");
    view->demonr = 2;
    view->show();
    view->Connect();
    // Covers three position polls of 3000 ms, so a late request would be caught as well as an
    // immediate one.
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
    // Replaces the fixture's account by one that uses the relay; together with local set to false
    // this gives the relay route.
    door.account = account.get();
    door.local = false;
    view->setUrl(QStringLiteral("http://in"));
    view->setUrlex(QStringLiteral("http://out"));
    EXPECT_TRUE(view->route().useZCS);
    EXPECT_EQ(view->route().base, QStringLiteral("http://in"));
    TMJPEGDecoder* before = view->decoder();
    // The report is made by hand, so no relay is needed.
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
    // Three failures of one kind give one warning, and the failure of another kind gives the
    // second.
    EXPECT_EQ(warnings().size(), 2);
    // A picture arriving clears the memory of warnings shown, so the same failure warns again.
    view->onFrame(QImage(4, 4, QImage::Format_RGB32));
    view->onFailed(kMJPEGAuthFailed);
    EXPECT_EQ(warnings().size(), 3);
    // With warnings off, even a failure after a fresh picture stays silent.
    view->warning = false;
    view->onFrame(QImage(4, 4, QImage::Format_RGB32));
    view->onFailed(kMJPEGAuthFailed);
    EXPECT_EQ(warnings().size(), 3);
    // The account dies with this test body, before TearDown destroys the view, so the door must
    // not keep pointing to it.
    door.account = nullptr;
}

TEST_F(View, CommandCredentialsDoNotFollowARedirectToAnotherServer)
{
    // Declared before cam, whose handler refers to it, so it outlives that handler.
    linktest::HttpServer other([](const linktest::HttpRequest&, int) {
        return linktest::HttpReply(200, "OK", "x", {"Content-Type: text/plain", "Content-Length: 1"});
    });
    linktest::HttpServer cam([&](const linktest::HttpRequest&, int) {
        // Both servers run on this machine and differ only in port, which is enough to make the
        // target another server.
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
    // The redirect is followed, but the second request carries no credentials.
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
    // As in the test above, the first second lets the tap show the controls and the next keeps the
    // two taps apart.
    clock.advance(1000);
    clock.advance(1000);
    view->ViewMouseUp(QPointF(320, 240));
    clock.advance(1000);
    ASSERT_TRUE(waitUntil([&] { return cam->requests().size() == 1; }));
    // Half of 1600 x 1200. Counting in the decoded picture's 400 x 300 pixels would give 200 and
    // 150.
    EXPECT_EQ(cam->requests().at(0).requestLine, QByteArray("GET /center?x=800&y=600 HTTP/1.1"));
}

// What the window shows after each new picture (only the changed parts are repainted), with
// square and rounded corners, a picture that fills the view and one with black bars beside it.
TEST_F(View, EachPictureReachesTheWindowUpToItsCornersAndTheBarsBesideItStayBlack)
{
    // Unlike the two picture colours and the black bars, so each sampled pixel tells which layer
    // it shows.
    const QColor behind(0, 160, 0);
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette pal = page.palette();
    pal.setColor(QPalette::Window, behind);
    page.setPalette(pal);
    page.resize(320, 240);
    // Owned by the page, and hides the fixture's member of the same name within this test.
    auto* view = new TCameraView(pk.cells(), streams, &page);
    auto shown = [&](QPoint at) {
        // Delivers the pending repaint first. The grab then reads the window as it stands;
        // rendering the widget anew would paint everything and hide a part that was missed.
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
    // A 160 x 240 picture keeps its size in the 320 x 240 view and covers columns 80 to 239, so 79
    // and 240 are the nearest black ones. With radius 21, (10,10) lies about 16 from the corner's
    // centre at (21,21) and is inside; (0,0) lies about 30 away and is outside.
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
        // Until the window is exposed there is nothing on screen to grab.
        ASSERT_TRUE(waitUntil([&] { return page.windowHandle()->isExposed(); }));
        const QSize size = ParseCameraSize(QString::fromLatin1(c.csize), QSize());
        // The second colour shows that a new picture replaces the old one; pixels not repainted
        // would still be red.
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
        // This point lay inside the picture in each row, so black proves the last blue one is
        // gone.
        EXPECT_EQ(shown(QPoint(80, 30)), QColor(Qt::black).rgb());
    }
}

TEST_F(View, CameraCommandsAndRTSPAddressesKeepToTheConfigurationAddressRule)
{
    QTemporaryDir logDir;
    ASSERT_TRUE(logDir.isValid());
    // Refused RTSP addresses are recognised by their log lines, so the log goes to a file of this
    // test's own.
    OpenLogFile(logDir.filePath(QStringLiteral("log.txt")));
    auto cam = commands();
    view->Finfopath = QStringLiteral("/info");
    // Counts position requests only, since the stream asks the same server.
    auto asked = [&] {
        int n = 0;
        for (const linktest::HttpRequest& r : cam->requests())
            n += r.requestLine.startsWith("GET /info ") ? 1 : 0;
        return n;
    };
    // A refused request never reaches the server, so the end of the view's calls is what can be
    // waited for.
    auto commandsDone = [&] { return view->findChildren<THTTPcall*>().isEmpty(); };
    // A name of this machine that is not the controller's: the position request never goes out.
    here.account.LocalHost = QStringLiteral("box.example");
    view->setUrl(QStringLiteral("http://localhost:%1").arg(cam->port()));
    view->Connect();
    ASSERT_TRUE(waitUntil(commandsDone));
    EXPECT_TRUE(cam->requests().isEmpty()); // the stream neither
    // The controller's own host: it does.
    here.account.LocalHost = QStringLiteral("localhost");
    // Lets the second Connect act as a first one, with the same camera address as before; only the
    // controller's host name has changed.
    view->firstConnect = true;
    view->decoder()->Disconnect();
    view->Connect();
    ASSERT_TRUE(waitUntil([&] { return asked() == 1; }));

    // An RTSP camera: only rtsp addresses, judged on the address they resolve to.
    auto logged = [&](const char* text) {
        // Opened anew at each check, so lines written since the last one are seen.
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
    // The loopback address written as one decimal number, 127 * 2^24 + 1. Its text matches no
    // familiar local name, so only the resolved address can lead to the refusal.
    rtsp.setRTSPurl(QStringLiteral("rtsp://2130706433:%1/live").arg(cam->port()));
    here.account.LocalHost = QStringLiteral("box.example");
    rtsp.Connect();
    ASSERT_TRUE(waitUntil([&] { return logged("RTSP stream failed. (address: address refused)"); }));
    EXPECT_EQ(rtsp.rtspPlayer(), nullptr);
    // Still the one request from the HTTP view: the RTSP attempts added none.
    EXPECT_EQ(asked(), 1);
    // Ends logging before the temporary folder that holds the file is removed.
    CloseLogFile();
}

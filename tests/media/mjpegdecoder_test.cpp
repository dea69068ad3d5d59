// The camera stream reader against loopback cameras and a loopback relay: address rules,
// stream and single-picture replies, Basic and Digest, bounds on what a camera may send,
// time-outs with back-off, and a stop that never waits for a stalled camera.
#include "base/clock.h"
#include "base/log.h"
#include "cameratestkit.h"
#include "link/settings.h"
#include "media/camerastreams.h"
#include "media/mjpegdecoder.h"
#include "support/fakecontroller.h"
#include "support/testpagekit.h"
#include "support/testutil.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using cameratest::FakeCamera;
using cameratest::Jpeg;
using cameratest::Part;
using cameratest::PictureReply;
using cameratest::StreamHead;
using testutil::spin;
using testutil::waitUntil;

// The table fixes the splitting rules one at a time. A missing port becomes 80, and so does one
// that is not a number, as in "cam:abc". A missing path becomes "/". A colon after the first slash
// belongs to the path, so "cam/a:b" keeps port 80 and has no credentials.
TEST(CameraAddress, SplitsHostPortPathAndCredentials)
{
    struct Case {
        const char* uri;
        const char* host;
        int port;
        const char* path;
        bool creds;
        const char* user;
        const char* pass;
    };
    const Case cases[] = {
        {"http://u:p@cam:8080/v.mjpg", "cam", 8080, "/v.mjpg", true, "u", "p"},
        {"cam/snap.jpg", "cam", 80, "/snap.jpg", false, "", ""},
        {"cam", "cam", 80, "/", false, "", ""},
        {"cam/a:b", "cam", 80, "/a:b", false, "", ""},
        {"https://cam:81", "cam", 81, "/", false, "", ""},
        // No ":" anywhere: no credentials, the "@" part is dropped all the same.
        {"u@cam/x", "cam", 80, "/x", false, "", ""},
        // The ":" behind the "@" belongs to the port: a user name without password.
        {"u@cam:90/x", "cam", 90, "/x", true, "u", ""},
        {"cam:abc/x", "cam", 80, "/x", false, "", ""},
    };
    // Rows are checked field by field with EXPECT, so one wrong field does not hide the others;
    // the address is printed to tell the rows apart.
    for (const Case& c : cases) {
        const TCameraAddress a = ParseCameraAddress(QString::fromLatin1(c.uri));
        EXPECT_EQ(a.host, QString::fromLatin1(c.host)) << c.uri;
        EXPECT_EQ(a.port, c.port) << c.uri;
        EXPECT_EQ(a.path, QString::fromLatin1(c.path)) << c.uri;
        EXPECT_EQ(a.hasCredentials, c.creds) << c.uri;
        EXPECT_EQ(a.username, QString::fromLatin1(c.user)) << c.uri;
        EXPECT_EQ(a.password, QString::fromLatin1(c.pass)) << c.uri;
    }
}

// Parameters behind the ";" and blanks around the type are ignored, but upper and lower case
// count: "IMAGE/JPEG" is Invalid. ARefusedContentTypeLeavesTheReaderIdle builds on that last rule.
TEST(CameraAddress, ContentTypesAndUnsafeText)
{
    struct Case {
        const char* type;
        TCameraContent kind;
    };
    const Case cases[] = {
        {"multipart/x-mixed-replace; boundary=frame", TCameraContent::Stream},
        {"image/jpeg; q=1", TCameraContent::Picture},
        {" image/gif ", TCameraContent::Picture},
        {"image/png", TCameraContent::Picture},
        {"image/jpg", TCameraContent::Picture},
        {"IMAGE/JPEG", TCameraContent::Invalid},
        {"text/html", TCameraContent::Invalid},
        {"", TCameraContent::Invalid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CameraContentKind(QString::fromLatin1(c.type)), c.kind) << c.type;

    EXPECT_TRUE(IsSafeHeaderText(QStringLiteral("/cgi/mjpg?res=1&a=b c")));
    // Address text goes into the request line and into quoted header values. A line break there
    // would start a header of its own and a quote would end the value early, so both are refused
    // along with other control characters; a plain blank passes.
    for (const char* bad : {"/a\r\nX: y", "/a\nb", "ca\"m", "a\tb", "\x7f"})
        EXPECT_FALSE(IsSafeHeaderText(QString::fromLatin1(bad))) << bad;
    // With an empty last argument the request is just the request line and Host, and the empty
    // line after them ends the head.
    EXPECT_EQ(CameraRequest(QStringLiteral("/v"), QStringLiteral("cam"), QString()),
        QByteArray("GET /v HTTP/1.1\r\nHost: cam\r\n\r\n"));
    // The client nonce has a fixed length of 32 characters, and two calls in a row must differ, or
    // separate Digest answers would share one.
    EXPECT_EQ(CameraDigestCnonce().size(), 32);
    EXPECT_NE(CameraDigestCnonce(), CameraDigestCnonce());
}

namespace {

// What the callbacks have reported, in order of arrival. Tests with several runs clear it with ev
// = {} after freeing the old decoder, so that earlier events cannot satisfy the next wait.
struct Events {
    QList<QImage> frames;
    QList<int> failures;
    QStringList messages;
};

// MJPEGLimits() hands out one shared object, so a changed limit would carry over into later tests;
// the fixture saves it before the test and puts it back afterwards. Tests may therefore change
// limits freely.
class Reader : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy must be taken before the short time-outs are written, or TearDown would restore
        // the shortened values.
        saved_ = MJPEGLimits();
        MJPEGLimits().readTimeoutMs = 400;
        MJPEGLimits().connectTimeoutMs = 1000;
    }
    void TearDown() override
    {
        // The decoder goes first, while ev still exists: its callbacks write there, and ev,
        // declared after it, would otherwise be destroyed before it. Freeing a decoder can return
        // before its work has ended, hence the wait for LiveCount() to reach 0 at the end, which
        // keeps leftovers out of the next test.
        decoder.reset();
        MJPEGLimits() = saved_;
        SetCameraCnonceSource({});
        EXPECT_TRUE(waitUntil([] { return TMJPEGDecoder::LiveCount() == 0; }, 3000));
    }
    // Sets the callbacks before handing the decoder out, so that nothing is missed once Connect
    // runs. The assignment builds the new decoder before it frees an old one; tests that need the
    // old one gone first call decoder.reset() themselves.
    TMJPEGDecoder& make()
    {
        decoder = std::make_unique<TMJPEGDecoder>(door, streams);
        decoder->OnFrame = [this](TMJPEGDecoder*, const QImage& f) { ev.frames << f; };
        decoder->OnFailed = [this](TMJPEGDecoder*, int code, const QString& msg) {
            ev.failures << code;
            // Checked here for the whole fixture: the failure text depends on the code alone, so
            // code 4 must read "Decoder thread error: 4".
            EXPECT_EQ(msg, QStringLiteral("Decoder thread error: %1").arg(code));
        };
        decoder->OnMessage = [this](TMJPEGDecoder*, const QString& m) { ev.messages << m; };
        return *decoder;
    }
    // The order of these members matters: the decoder is built from door and streams, and since
    // members are destroyed in reverse, both outlive it.
    TFakeController door;
    TTestPageKit pk {door};
    cameratest::ControllerHere here {door};
    std::shared_ptr<TCameraStreams> streams = TCameraStreams::Create();
    std::unique_ptr<TMJPEGDecoder> decoder;
    Events ev;

private:
    TMJPEGLimits saved_;
};

// Takes the pixel in the centre. JPEG is lossy, so the tests compare one channel with a threshold
// such as 200 instead of asking for the exact colour.
QColor colourOf(const QImage& img)
{
    return img.pixelColor(img.width() / 2, img.height() / 2);
}

} // namespace

TEST_F(Reader, MultipartStreamDeliversPicturesWithTheRequestAsCamerasExpectIt)
{
    FakeCamera cam(FakeCamera::Stream(Jpeg(Qt::red)));
    make().Connect(cam.url(), false);
    // Three pictures mean that reading goes on past the first part of the same reply; the
    // connection count at the end shows that no second request to the camera was needed.
    ASSERT_TRUE(waitUntil([&] { return ev.frames.size() >= 3; }));
    EXPECT_EQ(ev.frames[0].size(), QSize(64, 48));
    EXPECT_GT(colourOf(ev.frames[0]).red(), 200);
    // The Host header carries the bare address without the port, and without credentials there is
    // no Authorization header.
    const linktest::HttpRequest r = cam.requests().at(0);
    EXPECT_EQ(r.requestLine, QByteArray("GET /video.mjpg HTTP/1.1"));
    EXPECT_EQ(r.header("Host"), QByteArray("127.0.0.1"));
    EXPECT_TRUE(r.header("Authorization").isEmpty());
    EXPECT_TRUE(ev.messages.contains(QStringLiteral("Code 200 OK")));
    EXPECT_TRUE(ev.failures.isEmpty());

    // A second Connect before Disconnect does nothing, also with another address.
    decoder->Connect(QStringLiteral("http://127.0.0.1:1/other"), false);
    spin(100);
    EXPECT_EQ(cam.connections(), 1);
}

TEST_F(Reader, BasicCredentialsConfiguredOrFromTheAddress)
{
    FakeCamera cam(FakeCamera::Stream(Jpeg(Qt::green)));
    // Configured credentials win over those of the address.
    TMJPEGDecoder& d = make();
    d.SetAuth(QStringLiteral("user"), QStringLiteral("secret"));
    d.Connect(QStringLiteral("http://a:b@127.0.0.1:%1/x").arg(cam.port()), false);
    ASSERT_TRUE(waitUntil([&] { return !ev.frames.isEmpty(); }));
    // The Basic header is already on the first request; the reader does not wait for a 401 before
    // sending it.
    EXPECT_EQ(cam.requests().at(0).header("Authorization"), QByteArray("Basic dXNlcjpzZWNyZXQ="));

    // The same camera serves both halves and its list of requests goes on growing, which is why
    // the check below takes last() and not at(0).
    decoder.reset();
    ev = {};
    make().Connect(QStringLiteral("http://a:b@127.0.0.1:%1/x").arg(cam.port()), false);
    ASSERT_TRUE(waitUntil([&] { return !ev.frames.isEmpty(); }));
    EXPECT_EQ(
        cam.requests().last().header("Authorization"), QByteArray("Basic " + QByteArray("a:b").toBase64()));
}

TEST_F(Reader, SinglePicturesAreFetchedAgainAfterAShortPause)
{
    // The pause between pictures follows this clock, which stands still until the test advances
    // it.
    TManualClockScope clock;
    const QColor colours[] = {Qt::red, Qt::blue, Qt::green};
    FakeCamera cam([&](linktest::Conn& c, const linktest::HttpRequest&, int i) {
        // The connection index picks the colour: 0 is red, 1 is blue. Two frames in that order
        // prove that the second was fetched anew and not delivered twice.
        c.write(PictureReply(Jpeg(colours[i % 3]), "image/jpeg; q=1"));
    });
    make().Connect(cam.url(QStringLiteral("/snap.jpg")), false);
    ASSERT_TRUE(waitUntil([&] { return ev.frames.size() == 1; }));
    // A connection that must not happen gives nothing to wait for, so the event loop runs for a
    // while before the count is taken. The negative checks further down work the same way.
    spin(150);
    // Not in a tight loop: the next fetch waits for the pause.
    EXPECT_EQ(cam.connections(), 1);
    // Advancing by exactly the configured interval is enough to make the next fetch due.
    clock.advance(MJPEGLimits().pictureIntervalMs);
    ASSERT_TRUE(waitUntil([&] { return ev.frames.size() == 2; }));
    EXPECT_GT(colourOf(ev.frames[0]).red(), 200);
    EXPECT_GT(colourOf(ev.frames[1]).blue(), 200);
    EXPECT_EQ(cam.connections(), 2);
}

TEST_F(Reader, ARefusedContentTypeLeavesTheReaderIdle)
{
    TManualClockScope clock;
    FakeCamera cam([](linktest::Conn& c, const linktest::HttpRequest&, int) {
        c.write(PictureReply(Jpeg(Qt::red), "IMAGE/JPEG"));
    });
    make().Connect(cam.url(), false);
    // The dump of the reply's head comes as the last message. Waiting for four messages makes sure
    // that last() below is that dump and not an earlier line.
    ASSERT_TRUE(waitUntil([&] { return ev.messages.size() >= 4; }));
    EXPECT_TRUE(
        ev.messages.contains(QStringLiteral("Error: Invalid content type received from server: IMAGE/JPEG")));
    EXPECT_TRUE(ev.messages.last().startsWith(QLatin1String("Error: HTTP/1.1 200 OK\n")));
    // A minute is far longer than the retry pauses in these tests, so a scheduled retry would show
    // up as a second connection. A wrong content type is final, unlike a time-out.
    clock.advance(60000);
    spin(100);
    EXPECT_EQ(cam.connections(), 1);
    EXPECT_TRUE(ev.frames.isEmpty());
    EXPECT_FALSE(decoder->busy());
}

// The camera offers Basic only, and the configured credentials were already sent that way, so
// asking again with the same line could not change the answer.
TEST_F(Reader, A401WithoutDigestFailsOnceAndIsNotRetried)
{
    TManualClockScope clock;
    FakeCamera cam([](linktest::Conn& c, const linktest::HttpRequest&, int) {
        c.write(linktest::HttpReply(401, "Unauthorized", "no",
            {"WWW-Authenticate: Basic realm=\"cam\"", "Content-Type: text/html", "Content-Length: 2"}));
    });
    TMJPEGDecoder& d = make();
    d.SetAuth(QStringLiteral("u"), QStringLiteral("wrong"));
    d.Connect(cam.url(), false);
    // busy() turning false is the sign that the reader has come to rest; only then do the number
    // of failures and connections mean anything.
    ASSERT_TRUE(waitUntil([&] { return !d.busy(); }));
    EXPECT_EQ(ev.failures, QList<int> {kMJPEGAuthFailed});
    // A camera that locks accounts after failed logins is not asked again.
    clock.advance(120000);
    spin(100);
    EXPECT_EQ(cam.connections(), 1);
}

TEST_F(Reader, DigestIsAnsweredWithExactlyOneMoreConnection)
{
    // The challenge and the answer of RFC 2617's example.
    SetCameraCnonceSource([] { return QStringLiteral("0a4f113b"); });
    const QByteArray challenge = "WWW-Authenticate: Digest realm=\"testrealm@host.com\", qop=\"auth\", "
                                 "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
                                 "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"";
    // The handler reads this flag while the test body writes it, hence atomic.
    std::atomic<bool> acceptSecond {true};
    FakeCamera cam([&](linktest::Conn& c, const linktest::HttpRequest&, int i) {
        // The camera's index runs on through both halves. In the first, connection 0 gets the
        // challenge and connection 1 a picture; in the second, connections 2 and 3 are both
        // refused because the flag is down.
        if (i == 0 || !acceptSecond)
            c.write(linktest::HttpReply(401, "Unauthorized", {}, {challenge, "Content-Type: text/html"}));
        else
            c.write(PictureReply(Jpeg(Qt::red)));
    });
    TMJPEGDecoder& d = make();
    d.SetAuth(QStringLiteral("Mufasa"), QStringLiteral("Circle Of Life"));
    d.Connect(cam.url(QStringLiteral("/dir/index.html")), false);
    ASSERT_TRUE(waitUntil([&] { return ev.frames.size() == 1; }));
    // ASSERT and not EXPECT, since at(1) below needs the second request to exist.
    ASSERT_EQ(cam.connections(), 2);
    const QByteArray auth = cam.requests().at(1).header("Authorization");
    // The uri value must equal the path of the request line, and nc is 1 because this nonce is
    // used for the first time. User, password, realm, nonce, nc, cnonce, qop, method and uri all
    // enter the response, so a slip in one of them changes it.
    EXPECT_EQ(auth,
        QByteArray("Digest username=\"Mufasa\", realm=\"testrealm@host.com\", "
                   "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", uri=\"/dir/index.html\", qop=\"auth\", "
                   "nc=00000001, cnonce=\"0a4f113b\", response=\"6629fae49393a05397450978507c4ef1\", "
                   "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\""));
    EXPECT_TRUE(ev.failures.isEmpty());

    // Refused again: one more connection with the Digest line, then failure 4, once.
    decoder.reset();
    ev = {};
    acceptSecond = false;
    TMJPEGDecoder& d2 = make();
    d2.SetAuth(QStringLiteral("Mufasa"), QStringLiteral("Circle Of Life"));
    d2.Connect(cam.url(QStringLiteral("/dir/index.html")), false);
    ASSERT_TRUE(waitUntil([&] { return !d2.busy(); }));
    // The count includes the two connections of the first half: 2 + 2 = 4. A further attempt after
    // the second refusal would make it 5.
    EXPECT_EQ(cam.connections(), 4);
    EXPECT_EQ(ev.failures, QList<int> {kMJPEGAuthFailed});
}

// The three challenges are a list of qop values, an algorithm other than MD5, and a realm with an
// escaped quote and a bare carriage return. A Digest challenge still brings the second connection,
// but it goes out without an Authorization header, and the 401 that follows is reported once.
TEST_F(Reader, ChallengesThisClientCannotAnswerGetNoAuthorisation)
{
    for (const char* c : {"WWW-Authenticate: Digest realm=\"r\", qop=\"auth,auth-int\", nonce=\"n\"",
             "WWW-Authenticate: Digest realm=\"r\", algorithm=SHA-256, nonce=\"n\"",
             "WWW-Authenticate: Digest realm=\"r\\\"\r\", nonce=\"n\""}) {
        const QByteArray challenge(c);
        // A new camera for each challenge lets its counts start at zero. The decoder of the
        // previous round has already come to rest, because the loop waited for busy() to turn
        // false.
        FakeCamera cam([&](linktest::Conn& conn, const linktest::HttpRequest&, int) {
            conn.write(linktest::HttpReply(401, "Unauthorized", {}, {challenge, "Content-Type: text/html"}));
        });
        decoder.reset();
        ev = {};
        TMJPEGDecoder& d = make();
        d.SetAuth(QStringLiteral("u"), QStringLiteral("p"));
        d.Connect(cam.url(), false);
        ASSERT_TRUE(waitUntil([&] { return !d.busy(); })) << c;
        ASSERT_EQ(cam.connections(), 2) << c;
        EXPECT_TRUE(cam.requests().at(1).header("Authorization").isEmpty()) << c;
        EXPECT_EQ(ev.failures, QList<int> {kMJPEGAuthFailed}) << c;
    }
}

TEST_F(Reader, APictureAlreadyFollowedByTheNextIsSkipped)
{
    FakeCamera cam([](linktest::Conn& c, const linktest::HttpRequest&, int) {
        // Both parts go out in one write, so the second is normally there by the time the first is
        // complete. Only the newest picture is delivered, which keeps a slow reader from falling
        // behind the camera.
        c.write(StreamHead() + Part(Jpeg(Qt::red)) + Part(Jpeg(Qt::blue)));
        // Holding the connection open keeps an end of the stream, and the retry with new pictures
        // that would follow, out of the count.
        c.waitClosed(3000);
    });
    make().Connect(cam.url(), false);
    ASSERT_TRUE(waitUntil([&] { return !ev.frames.isEmpty(); }));
    // Long enough for a late red frame to arrive, yet below the 400 ms read time-out set by the
    // fixture.
    spin(100);
    ASSERT_EQ(ev.frames.size(), 1);
    EXPECT_GT(colourOf(ev.frames[0]).blue(), 200);
}

namespace {
// Memory of this process in use, in kB, from Linux's status file. A line "VmRSS:   12345 kB" loses
// its six-character label, is trimmed and gives 12345. Where the file or the line is missing the
// result is 0, and a difference of two such readings is 0 too.
qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}
} // namespace

TEST_F(Reader, OverLongPicturesAndEndlessPartsFailInsteadOfAllocating)
{
    TManualClockScope clock;
    // A part claiming 1 GB, then a stream whose parts carry no length.
    FakeCamera cam([](linktest::Conn& c, const linktest::HttpRequest&, int i) {
        // The camera sends 4 KB of the claimed gigabyte and then just waits. The failure has to
        // come from the length in the header: a time-out would be reported as kMJPEGStreamFailed,
        // not as kMJPEGPictureFailed.
        if (i == 0) {
            c.write(StreamHead() + "--frame\r\nContent-Length: 1073741824\r\n\r\n" + QByteArray(4096, 'x'));
        } else {
            c.write(StreamHead());
            // The result of write is part of the loop condition, so the camera stops once the
            // reader has hung up and does not push all 500 parts into a closed connection.
            for (int k = 0;
                 k < 500 && c.write("--frame\r\nContent-Type: image/jpeg\r\n\r\n" + Jpeg(Qt::red) + "\r\n");
                 ++k) { }
        }
        c.waitClosed(3000);
    });
    const qint64 before = residentKb();
    TMJPEGDecoder& d = make();
    d.Connect(cam.url(), false);
    ASSERT_TRUE(waitUntil([&] { return !ev.failures.isEmpty(); }));
    EXPECT_EQ(ev.failures, QList<int> {kMJPEGPictureFailed});
    // The claimed 1 GB is 1048576 kB, sixteen times the 65536 kB allowed here, which leaves room
    // for ordinary growth of the process.
    EXPECT_LT(residentKb() - before, 64 * 1024);
    // The failure can be reported before the retry pause is set. Without this wait the clock might
    // be advanced by 0 and the second connection would not come.
    ASSERT_TRUE(waitUntil([&] { return !d.busy() || d.retryDelayMs() > 0; }));
    clock.advance(d.retryDelayMs());
    ASSERT_TRUE(waitUntil([&] { return ev.failures.size() == 2; }));
    EXPECT_EQ(ev.failures[1], kMJPEGStreamFailed);
    // The parts without a length held complete JPEG pictures, and still none of them is delivered.
    EXPECT_TRUE(ev.frames.isEmpty());
}

// The pause doubles with each failure in a row: 1000, 2000, 4000, 8000 ms. The test moves the
// manual clock for these pauses alone; the read time-out of 200 ms passes while it waits.
TEST_F(Reader, ASilentCameraTimesOutAndIsRetriedWithGrowingPauses)
{
    TManualClockScope clock;
    MJPEGLimits().readTimeoutMs = 200;
    // Four connections meet silence, the fifth gets pictures.
    FakeCamera cam([&](linktest::Conn& c, const linktest::HttpRequest&, int i) {
        if (i >= 4) {
            // From index 4 on the ready-made stream handler takes over the connection, with an
            // empty request since this one has already been read.
            FakeCamera::Stream(Jpeg(Qt::red))(c, {}, 0);
            return;
        }
        c.waitClosed(5000);
    });
    TMJPEGDecoder& d = make();
    d.Connect(cam.url(), false);
    const int expected[] = {1000, 2000, 4000};
    for (int attempt = 0; attempt < 3; ++attempt) {
        ASSERT_TRUE(waitUntil([&] { return d.retryDelayMs() == expected[attempt]; })) << attempt;
        EXPECT_EQ(ev.failures.size(), attempt + 1);
        EXPECT_EQ(ev.failures.last(), kMJPEGStreamFailed);
        // One millisecond short of the pause nothing may happen, and the last one brings the
        // connection. For the first round: at 999 ms there is still 1 connection, at 1000 ms the
        // second follows.
        clock.advance(expected[attempt] - 1);
        spin(50);
        EXPECT_EQ(cam.connections(), attempt + 1);
        clock.advance(1);
        ASSERT_TRUE(waitUntil([&] { return cam.connections() == attempt + 2; }));
    }
    // The camera comes back: pictures flow, and the next failure starts from the first pause.
    ASSERT_TRUE(waitUntil([&] { return d.retryDelayMs() == 8000; }));
    clock.advance(8000);
    ASSERT_TRUE(waitUntil([&] { return !ev.frames.isEmpty(); }));
    // Stopping the camera breaks the running stream. A pause of 1000 after one of 8000 shows that
    // delivered pictures have reset the back-off.
    cam.stop();
    ASSERT_TRUE(waitUntil([&] { return d.retryDelayMs() == 1000; }));
}

// The line break would split the request and add a header, the quote would end the quoted uri of a
// Digest line. The camera would serve either path, so a count of 0 means that the reader refused
// before connecting.
TEST_F(Reader, AnAddressWithALineBreakOrQuoteIsNeverRequested)
{
    FakeCamera cam(FakeCamera::Stream(Jpeg(Qt::red)));
    for (const QString& bad :
        {cam.url(QStringLiteral("/a\r\nX-Injected: 1")), cam.url(QStringLiteral("/a\"b"))}) {
        decoder.reset();
        make().Connect(bad, false);
        spin(150);
    }
    EXPECT_EQ(cam.connections(), 0);
}

TEST_F(Reader, StoppingAndFreeingNeverWaitForAStalledCamera)
{
    // Twenty seconds, far beyond the limits checked below, so the stop cannot succeed merely
    // because a read timed out.
    MJPEGLimits().readTimeoutMs = 20000;
    FakeCamera cam([](linktest::Conn& c, const linktest::HttpRequest&, int) {
        // The part promises 5000 bytes and brings 2, which leaves the reader stuck in the middle
        // of a picture. The message "Receiving frame" tells the test that this point has been
        // reached.
        c.write(StreamHead() + "--frame\r\nContent-Length: 5000\r\n\r\nxx");
        c.waitClosed(20000);
    });
    const int before = TMJPEGDecoder::LiveCount();
    TMJPEGDecoder& d = make();
    d.Connect(cam.url(), false);
    ASSERT_TRUE(waitUntil([&] { return ev.messages.contains(QStringLiteral("Receiving frame")); }));
    QElapsedTimer t;
    t.start();
    d.Disconnect();
    decoder.reset();
    // Disconnect and destruction together must return within 50 ms, as they run on the caller's
    // thread. What is left of the work may end a little later, which the next check limits to 500
    // ms.
    EXPECT_LT(t.elapsed(), 50);
    EXPECT_TRUE(waitUntil([&] { return TMJPEGDecoder::LiveCount() == before; }, 500));
    // A stop that was asked for is not a failure and must not be reported as one.
    EXPECT_TRUE(ev.failures.isEmpty());
}

// --- through the relay ---

namespace {

// Adds an account with the relay's data and a log file to the fixture. The tests set ZCSport
// themselves, because each starts its own relay on a port known only then.
class RelayReader : public Reader {
protected:
    void SetUp() override
    {
        Reader::SetUp();
        account = std::make_unique<TzarvoSettings>();
        account->nextNewHash = false;
        // Far in the future; half of the maximum leaves room to calculate with the value without
        // an overflow.
        account->hashValidto = std::numeric_limits<qint64>::max() / 2;
        account->ZCSHashID = QStringLiteral("00112233445566778899aabbccddeeff");
        account->ZCShost = QStringLiteral("127.0.0.1");
        account->ZCSdevID = 4711;
        account->cliID = 99;
        // The cameras behind the relay run beside the controller.
        account->LocalHost = QStringLiteral("127.0.0.1");
        door.account = account.get();
        ASSERT_TRUE(logDir.isValid());
        OpenLogFile(logDir.filePath(QStringLiteral("log.txt")));
    }
    void TearDown() override
    {
        // The decoder must end while the account and the log are still there. The pointer in door
        // is cleared last: door belongs to the base class and outlives the account, which this
        // class owns.
        Reader::TearDown();
        CloseLogFile();
        door.account = nullptr;
    }
    // Reads the file afresh on each call. A file that cannot be opened gives an empty text, which
    // would satisfy a check that something is absent, so such a check needs one for expected lines
    // beside it.
    QString log() const
    {
        QFile f(logDir.filePath(QStringLiteral("log.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    std::unique_ptr<TzarvoSettings> account;
    QTemporaryDir logDir;
};

} // namespace

TEST_F(RelayReader, PicturesComeThroughTheTunnelToTheCamerasAddress)
{
    FakeCamera cam(FakeCamera::Stream(Jpeg(Qt::red)));
    // The relay answers "OK" and passes the connection on to the given port, here the camera's.
    linktest::FakeRelay relay({"OK"}, cam.port());
    account->ZCSport = relay.port();
    TMJPEGDecoder& d = make();
    d.SetAuth(QStringLiteral("camuser"), QStringLiteral("campass99"));
    d.Connect(cam.url(), true);
    ASSERT_TRUE(waitUntil([&] { return ev.frames.size() >= 2; }));
    ASSERT_EQ(relay.hellos().size(), 1);
    const QByteArray hello = relay.hellos().at(0);
    EXPECT_EQ(hello.size(), 244);
    EXPECT_TRUE(hello.contains(QStringLiteral("127.0.0.1 %1").arg(cam.port()).toLatin1().toHex().toUpper()));
    EXPECT_EQ(cam.requests().at(0).header("Host"), QByteArray("127.0.0.1"));
    d.Disconnect();
    // The log is closed before it is read, so that its last lines are in the file.
    CloseLogFile();
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("HP 127.0.0.1 %1").arg(cam.port())));
    EXPECT_TRUE(text.contains(QStringLiteral("recv: OK")));
    EXPECT_TRUE(text.contains(QStringLiteral("New hash: ")));
    // Neither the hash nor the credentials reach the log.
    EXPECT_FALSE(text.contains(QStringLiteral("campass99")));
}

TEST_F(RelayReader, RelayRefusalsGiveTheirFailureCodes)
{
    struct Case {
        QByteArray answer;
        int failure;
        // Two of the answers share kMJPEGRelayFailed, and only the number in the log line, 12 or
        // 13, tells them apart. The log keeps growing over the cases, so each needs a line of its
        // own.
        const char* logLine;
    };
    const Case cases[] = {
        {"#", kMJPEGRelayRefused, "recv: #"},
        {"EC042", kMJPEGRelayFailed, "*** E * ConnectZCS (12)"},
        {"XY", kMJPEGRelayFailed, "*** E * ConnectZCS (13)"},
    };
    FakeCamera cam(FakeCamera::Stream(Jpeg(Qt::red)));
    for (const Case& c : cases) {
        linktest::FakeRelay relay({c.answer}, cam.port());
        account->ZCSport = relay.port();
        decoder.reset();
        ev = {};
        make().Connect(cam.url(), true);
        ASSERT_TRUE(waitUntil([&] { return !ev.failures.isEmpty(); })) << c.answer.constData();
        EXPECT_EQ(ev.failures, QList<int> {c.failure}) << c.answer.constData();
        EXPECT_TRUE(log().contains(QString::fromLatin1(c.logLine))) << c.answer.constData();
    }
    // The relay could have passed each connection on to this camera; after a refusal nothing may
    // be sent through.
    EXPECT_EQ(cam.connections(), 0);
}

TEST_F(RelayReader, ATargetTooLongForTheHelloOrNoHashNeverReachesTheRelay)
{
    linktest::FakeRelay relay({"OK"}, 1);
    account->ZCSport = relay.port();
    // The target is 120 letters, a blank and "8080", 125 characters. As hex that makes 250, more
    // than the whole hello of 244 bytes, so the reader has to give up before it connects.
    make().Connect(QStringLiteral("http://%1:8080/v").arg(QString(120, QLatin1Char('h'))), true);
    ASSERT_TRUE(waitUntil([&] { return !ev.failures.isEmpty(); }));
    EXPECT_EQ(ev.failures, QList<int> {kMJPEGRelayFailed});

    // No account in force (switched away), and an account whose relay token is unusable.
    for (bool withAccount : {false, true}) {
        decoder.reset();
        ev = {};
        // The unusable token is set in both rounds but matters in the second, where the account is
        // in force. In the first there is no account to take a token from; both end in the same
        // failure code.
        account->ZCSHashID = QStringLiteral("not hex");
        door.account = withAccount ? account.get() : nullptr;
        make().Connect(QStringLiteral("http://cam.example:1/v"), true);
        ASSERT_TRUE(waitUntil([&] { return !ev.failures.isEmpty(); }));
        EXPECT_EQ(ev.failures, QList<int> {kMJPEGRelayHashFailed});
    }
    EXPECT_TRUE(relay.hellos().isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("Hash failed: -1")));
}

TEST_F(RelayReader, AConfiguredAddressReachesNothingOfThisMachineButTheControllersOwn)
{
    FakeCamera cam(FakeCamera::Stream(Jpeg(Qt::red)));
    linktest::FakeRelay relay({"OK"}, cam.port());
    account->ZCSport = relay.port();
    struct Case {
        const char* what;
        QString url;
        bool relayed;
        const char* own; // the controller's host
        bool reached;
    };
    const QString port = QString::number(cam.port());
    const std::vector<Case> cases = {
        {"loopback by name", "http://localhost:" + port + "/v", false, "box.example", false},
        {"the any address", "http://0.0.0.0:" + port + "/v", false, "box.example", false},
        {"loopback in decimal", "http://2130706433:" + port + "/v", false, "box.example", false},
        {"loopback in hex", "http://0x7f000001:" + port + "/v", false, "box.example", false},
        {"loopback in short form", "http://127.1:" + port + "/v", false, "box.example", false},
        {"loopback in octal", "http://0177.0.0.1:" + port + "/v", false, "box.example", false},
        {"link-local", "http://169.254.7.7:" + port + "/v", false, "box.example", false},
        {"through the relay, loopback in decimal", "http://2130706433:" + port + "/v", true, "box.example",
            false},
        {"through the relay, loopback by name", "http://localhost:" + port + "/v", true, "box.example",
            false},
        {"another scheme, even to the controller's own host", "ftp://127.0.0.1:" + port + "/v", false,
            "127.0.0.1", false},
        {"the controller's own host", "http://127.0.0.1:" + port + "/v", false, "127.0.0.1", true},
        {"the controller's own host by name", "http://localhost:" + port + "/v", false, "localhost", true},
        {"an https address is spoken as http", "https://127.0.0.1:" + port + "/v", false, "127.0.0.1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        decoder.reset();
        ev = {};
        account->LocalHost = QString::fromLatin1(c.own);
        // Camera and relay are shared by the rows, so each row compares with the counts taken just
        // before it.
        const int before = cam.connections();
        const int hellos = int(relay.hellos().size());
        make().Connect(c.url, c.relayed);
        if (c.reached) {
            EXPECT_TRUE(waitUntil([&] { return !ev.frames.isEmpty(); }));
            EXPECT_EQ(cam.connections(), before + 1);
            continue;
        }
        // Refused at once, for good: the reader rests without a retry.
        EXPECT_TRUE(waitUntil([&] { return !decoder->busy(); }));
        EXPECT_EQ(decoder->retryDelayMs(), 0);
        EXPECT_EQ(cam.connections(), before);
        EXPECT_EQ(int(relay.hellos().size()), hellos);
        EXPECT_TRUE(ev.frames.isEmpty());
    }
    // Freeing the decoder and closing the log come before reading it. The two refusals have
    // separate texts, so a wrong scheme can be told from a forbidden address.
    decoder.reset();
    CloseLogFile();
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("address refused (this machine or the link-local network)")));
    EXPECT_TRUE(text.contains(QStringLiteral("address refused (ftp is not http)")));
}

// JPEG can be scaled down while it is decoded, to a half, a quarter or an eighth. The smallest
// step that still covers the size shown is taken: for 601 x 450 a quarter gives 600, one short, so
// a half is used, 1200 x 900. For 100 x 75 the eighth is the last step, 300 x 225.
TEST(CameraPicture, DecodedNoLargerThanShownAndBoundedInSize)
{
    // The buffer writes straight into out, so the bytes are complete once save returns.
    auto encode = [](QSize size, const char* format) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, format);
        return out;
    };
    const QByteArray bigJpeg = encode(QSize(2400, 1800), "JPEG");
    const QByteArray bigPng = encode(QSize(2400, 1800), "PNG");
    TMJPEGLimits small;
    // Less than the picture's width of 2400, so it is refused whatever size is shown.
    small.maxPictureSide = 2000;
    TMJPEGLimits wholeBound;
    // The picture has 2400 * 1800 = 4320000 pixels, over this bound when decoded whole as PNG is.
    // The JPEG scaled to 600 x 450 needs 270000 and passes.
    wholeBound.maxWholeDecodePixels = 1'000'000;
    struct Case {
        const char* what;
        const QByteArray& data;
        QSize shown;
        TMJPEGLimits limits;
        QSize decoded; // 0 x 0: refused
    };
    const std::vector<Case> cases = {
        {"a quarter of the camera's size in each direction", bigJpeg, QSize(600, 450), {}, QSize(600, 450)},
        {"never below the size shown", bigJpeg, QSize(601, 450), {}, QSize(1200, 900)},
        {"an eighth at most", bigJpeg, QSize(100, 75), {}, QSize(300, 225)},
        {"never scaled up", bigJpeg, QSize(4000, 3000), {}, QSize(2400, 1800)},
        {"before the first layout a full-HD screen", bigJpeg, QSize(), {}, QSize(2400, 1800)},
        {"a format decoded whole", bigPng, QSize(600, 450), {}, QSize(2400, 1800)},
        {"a side over the bound", bigJpeg, QSize(600, 450), small, QSize(0, 0)},
        {"decoded whole over its bound", bigPng, QSize(600, 450), wholeBound, QSize(0, 0)},
        {"JPEG of that size is decoded scaled", bigJpeg, QSize(600, 450), wholeBound, QSize(600, 450)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TCameraPicture p = DecodeCameraPicture(c.data, c.shown, c.limits);
        // The camera's size is reported for refused pictures too, and exactly one of image and
        // error is filled. A null image has the size 0 x 0, which is how the table marks a
        // refusal.
        EXPECT_EQ(p.source, QSize(2400, 1800));
        EXPECT_EQ(p.image.size(), c.decoded);
        EXPECT_EQ(p.error.isEmpty(), !c.decoded.isEmpty()) << p.error.toStdString();
    }
    const TCameraPicture garbage = DecodeCameraPicture("no picture at all", QSize(100, 100), {});
    EXPECT_TRUE(garbage.image.isNull());
    EXPECT_FALSE(garbage.error.isEmpty());
}

TEST_F(Reader, ALargePictureArrivesScaledToItsPlaceAndOneOverTheBoundIsRefused)
{
    const QByteArray big = Jpeg(Qt::red, QSize(1600, 1200));
    FakeCamera cam(FakeCamera::Stream(big));
    TMJPEGDecoder& d = make();
    // Set before Connect, so that the first frame is already scaled: a quarter of 1600 x 1200 is
    // 400 x 300. sourceSize() still gives the camera's own size.
    d.setShownSize(QSize(400, 300));
    d.Connect(cam.url(), false);
    ASSERT_TRUE(waitUntil([&] { return !ev.frames.isEmpty(); }));
    EXPECT_EQ(ev.frames[0].size(), QSize(400, 300));
    EXPECT_EQ(d.sourceSize(), QSize(1600, 1200));

    decoder.reset();
    ev = {};
    // Below the width of 1600, so the same picture is now refused. It is changed while no decoder
    // exists.
    MJPEGLimits().maxPictureSide = 1000;
    make().Connect(cam.url(), false);
    ASSERT_TRUE(waitUntil([&] { return !ev.failures.isEmpty(); }));
    EXPECT_EQ(ev.failures.first(), kMJPEGPictureFailed);
    EXPECT_TRUE(ev.frames.isEmpty());
}

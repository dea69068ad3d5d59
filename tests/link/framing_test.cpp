// Pure pieces of the wire formats: request framing, reply headers, the validation code, the
// relay hello, the persistent reader, URLs and Digest authorisation.
#include "link/connectorsocket.h"
#include "link/httpengine.h"
#include "link/linkconfig.h"
#include "link/persistentparser.h"
#include "link/relayhello.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace ConnectorFraming;

namespace {
const QByteArray kMarker = TPersistentParser::endMarker();
}

TEST(RequestFraming, BytesExactlyAsTheControllerReadsThem)
{
    const QStringList body = {QStringLiteral("group=1/2/3\r\nvalue=1")};
    const QByteArray got = BuildRequest(QStringLiteral("/iphone/send"), 2, -1, &body, QStringLiteral("TOK"),
        QStringLiteral("u"), QStringLiteral("pw"), QStringLiteral("k"));
    // 20 body + 2, 1 + 2 + 1 + 1 account and version characters, 37 for the fixed text.
    EXPECT_EQ(got,
        QByteArray("POST /iphone/send\r\n"
                   "Content-Length: 64\r\n"
                   "AppToken: TOK\r\n"
                   "User-Agent: ZArvo/1.0\r\n"
                   "\r\n"
                   "username=u\r\n"
                   "password=pw\r\n"
                   "sk=k\r\n"
                   "version=2\r\n"
                   "group=1/2/3\r\nvalue=1\r\n"));
    // The length is what follows the empty line.
    EXPECT_EQ(got.size() - got.indexOf("\r\n\r\n") - 4, 64);
}

TEST(RequestFraming, NonAsciiTextsGoOutAsUtf8)
{
    const QStringList body = {QStringLiteral("name=Küche €")};
    const QByteArray got = BuildRequest(QStringLiteral("/iphone/sänd"), 3, 1, &body, QStringLiteral("T"),
        QStringLiteral("jörg"), QStringLiteral("p"), QStringLiteral("k"));
    EXPECT_EQ(got,
        QByteArray("POST /iphone/s\xC3\xA4nd\r\n"
                   "Content-Length: 60\r\n"
                   "AppToken: T\r\n"
                   "User-Agent: ZArvo/1.0\r\n"
                   "\r\n"
                   "username=j\xC3\xB6rg\r\n"
                   "password=p\r\n"
                   "sk=k\r\n"
                   "version=3-1\r\n"
                   "name=K\xC3\xBC"
                   "che \xE2\x82\xAC\r\n"));
}

TEST(RequestFraming, ContentLengthRule)
{
    struct Case {
        const char* what;
        int version;
        int sub;
        std::optional<QStringList> body;
        QString user;
        int expected;
    };
    const std::vector<Case> cases = {
        // No body list: one empty line, 2 more than the account lines with their line ends.
        {"no body", 2, -1, std::nullopt, QStringLiteral("ab"), 2 + 2 + 1 + 37},
        {"sub-version 0 is none", 2, 0, std::nullopt, QStringLiteral("ab"), 2 + 2 + 1 + 37},
        {"sub-version 3", 2, 3, std::nullopt, QStringLiteral("ab"), 2 + 2 + 1 + 1 + 38},
        {"two lines in one text", 2, -1, QStringList {QStringLiteral("a\r\nb")}, QString(), 6 + 1 + 37},
        // Counted in UTF-16 code units, not UTF-8 bytes.
        {"non-ASCII user", 10, -1, std::nullopt, QStringLiteral("ü€"), 2 + 2 + 2 + 37},
        {"two body texts", 3, -1, QStringList {QStringLiteral("x"), QStringLiteral("yz")}, QString(),
            3 + 4 + 1 + 37},
    };
    for (const Case& c : cases) {
        const QStringList* body = c.body ? &*c.body : nullptr;
        EXPECT_EQ(RequestLength(c.version, c.sub, body, c.user, QString(), QString()), c.expected) << c.what;
        const QByteArray req = BuildRequest(
            QStringLiteral("p"), c.version, c.sub, body, QStringLiteral("t"), c.user, QString(), QString());
        EXPECT_TRUE(req.contains("Content-Length: " + QByteArray::number(c.expected) + "\r\n")) << c.what;
        const QString tail = QString::fromUtf8(req.mid(req.indexOf("\r\n\r\n") + 4));
        EXPECT_EQ(tail.size(), c.expected) << c.what;
    }
}

TEST(RequestFraming, VersionLineAndEmptyBody)
{
    const QByteArray withSub
        = BuildRequest(QStringLiteral("setPC"), 2, 3, nullptr, QStringLiteral("t"), {}, {}, {});
    EXPECT_TRUE(withSub.endsWith("version=2-3\r\n\r\n"));
    EXPECT_TRUE(withSub.startsWith("POST setPC\r\n"));
    const QByteArray noSub
        = BuildRequest(QStringLiteral("setPC"), 2, -1, nullptr, QStringLiteral("t"), {}, {}, {});
    EXPECT_TRUE(noSub.endsWith("sk=\r\nversion=2\r\n\r\n"));
}

TEST(ReplyHeader, StatusLines)
{
    struct Case {
        const char* line;
        std::optional<int> status;
    };
    const std::vector<Case> cases = {
        {"HTTP/1.1 200 OK", 200},
        {"xx\x01HTTP/1.1 204 No", 204}, // stray characters before "HTTP" are dropped
        {"HTTP/1.0 404 Not found", 404},
        {"HTTP/1.1 2x0 OK", std::nullopt},
        {"HTTP/1.1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusOfLine(QString::fromLatin1(c.line)), c.status) << c.line;
}

TEST(ReplyHeader, ServerLineIsExact)
{
    EXPECT_TRUE(IsServerLine(QStringLiteral("Server: ZArvo Server/1.0")));
    EXPECT_TRUE(IsServerLine(QStringLiteral("Server: zarvo/1.0")));
    EXPECT_FALSE(IsServerLine(QStringLiteral("Server: Zarvo Server/1.0")));
    EXPECT_FALSE(IsServerLine(QStringLiteral("server: zarvo/1.0")));
    EXPECT_FALSE(IsServerLine(QStringLiteral("Server: zarvo/1.0 ")));
}

TEST(ReplyHeader, HeaderLines)
{
    TReplyHeader h;
    EXPECT_TRUE(ApplyHeaderLine(QStringLiteral("Content-Type: text/xml"), h));
    EXPECT_TRUE(ApplyHeaderLine(QStringLiteral("content-length: 12"), h));
    EXPECT_TRUE(ApplyHeaderLine(QStringLiteral("AppToken: NEW1"), h));
    EXPECT_EQ(h.contentType, QStringLiteral("text/xml"));
    EXPECT_EQ(h.contentLength, 12);
    EXPECT_EQ(h.appToken, QStringLiteral("NEW1"));
    EXPECT_FALSE(ApplyHeaderLine(QStringLiteral("Content-Length: many"), h));
}

TEST(ValidationCode, InRangeAndFollowsTheConfiguration)
{
    const QString fp = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    const TLinkConfig defaults;
    const int code = ComputeMVC(fp, defaults);
    EXPECT_GE(code, 0);
    EXPECT_LT(code, 10000000);
    EXPECT_EQ(ComputeMVC(fp.toUpper(), defaults), code);
    TLinkConfig cfg;
    cfg.mvcWeights.fill(1);
    cfg.mvcConstant = 0;
    // 2 * (0x00 + 0x11 + ... + 0xff) with every weight 1 and no constant.
    int sum = 0;
    for (int i = 0; i < 16; ++i)
        sum += 0x11 * i;
    EXPECT_EQ(ComputeMVC(fp, cfg), 2 * sum);
}

TEST(RelayHello, LayoutOfTheControllerTarget)
{
    QString hash;
    for (int i = 0; i < 32; ++i)
        hash += QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0')).toUpper();
    const QByteArray h = BuildRelayHello(hash, -1, 1, RelayTarget(QStringLiteral("127.0.0.1"), 2199));
    ASSERT_EQ(h.size(), 244);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(uchar(h[i]), i);
        EXPECT_EQ(uchar(h[20 + i]), 16 + i);
    }
    EXPECT_EQ(h.mid(16, 4), QByteArray(4, '\xFF'));
    EXPECT_EQ(uchar(h[36]), 1);
    EXPECT_EQ(h.mid(37, 7), QByteArray(7, '\0'));
    EXPECT_EQ(h.mid(44, 28), QByteArray("3132372E302E302E312032313939"));
    EXPECT_EQ(h[72], '0');
    EXPECT_EQ(h.mid(73), QByteArray(171, '\0'));
}

TEST(RelayHello, TargetLimitsAndBadHashes)
{
    const QString hash(64, QLatin1Char('a'));
    const QByteArray full = BuildRelayHello(hash, 7, 8, QString(100, QLatin1Char('h')));
    ASSERT_EQ(full.size(), 244);
    EXPECT_EQ(full.right(2), QByteArray("68")); // no room for the "0" byte
    EXPECT_EQ(qFromLittleEndian<qint32>(full.constData() + 16), 7);
    EXPECT_TRUE(BuildRelayHello(hash, 0, 0, QString(101, QLatin1Char('h'))).isEmpty());
    EXPECT_TRUE(BuildRelayHello(hash.left(63), 0, 0, QStringLiteral("x 1")).isEmpty());
    EXPECT_TRUE(BuildRelayHello(QString(64, QLatin1Char('g')), 0, 0, QStringLiteral("x 1")).isEmpty());
    EXPECT_TRUE(BuildRelayHello(hash, 0, 0, QStringLiteral("€ 1")).isEmpty());
}

// ---- persistent reader ----

namespace {
std::vector<TPersistentParser::Event> feed(TPersistentParser& p, const QByteArray& bytes)
{
    std::vector<TPersistentParser::Event> out;
    p.append(bytes);
    p.process(out);
    return out;
}

// Feeds the text in two reads split at every position and collects what comes out.
template <typename Check> void atEverySplit(const QByteArray& text, bool inFlight, Check check)
{
    for (int split = 0; split <= text.size(); ++split) {
        TPersistentParser p;
        feed(p, "NEXTCOMMAND");
        if (inFlight)
            p.requestWritten();
        auto events = feed(p, text.left(split));
        auto more = feed(p, text.mid(split));
        events.insert(events.end(), more.begin(), more.end());
        check(p, events, split);
    }
}
} // namespace

TEST(PersistentReader, ReplyWithPlaybackAtEverySplit)
{
    const QByteArray reply
        = "HTTP/1.1 200 OK\r\nSimuStatus: Playback\r\n\r\nbody ä" + kMarker + "NEXTCOMMAND";
    atEverySplit(reply, true, [](TPersistentParser& p, const auto& events, int split) {
        ASSERT_EQ(events.size(), 1u) << split;
        EXPECT_EQ(events[0].kind, TPersistentParser::Event::Kind::Reply);
        EXPECT_EQ(events[0].reply.statusCode, 200);
        EXPECT_EQ(events[0].reply.body, QStringLiteral("body ä"));
        EXPECT_TRUE(events[0].reply.simuPlayback);
        EXPECT_TRUE(p.ready()) << split;
        EXPECT_EQ(p.pendingBytes(), 0);
    });
}

TEST(PersistentReader, ReplyWithoutEmptyLineCompletesNothing)
{
    TPersistentParser p;
    feed(p, "NEXTCOMMAND");
    p.requestWritten();
    const auto events = feed(p, "HTTP/1.1 200 OK\r\nbody" + kMarker + "NEXTCOMMAND");
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(p.inFlight());
    EXPECT_TRUE(p.ready());
}

TEST(PersistentReader, MarkerThenReadySignalAloneDeliversNothing)
{
    TPersistentParser p;
    const auto events = feed(p, kMarker + "NEXTCOMMAND");
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(p.ready());
}

TEST(PersistentReader, StatusBlockAfterKeepAliveAtEverySplit)
{
    atEverySplit("#S 12 1.001 1" + kMarker, false, [](TPersistentParser& p, const auto& events, int split) {
        ASSERT_EQ(events.size(), 1u) << split;
        EXPECT_EQ(events[0].kind, TPersistentParser::Event::Kind::Status);
        EXPECT_EQ(events[0].status, QStringLiteral("S 12 1.001 1"));
        EXPECT_TRUE(p.ready());
    });
}

TEST(PersistentReader, ABlockArrivingBeforeTheReplyLeavesTheRequestWaiting)
{
    TPersistentParser p;
    feed(p, "NEXTCOMMAND");
    p.requestWritten();
    auto events = feed(p, "#G 1/2/3 1.001 0" + kMarker);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, TPersistentParser::Event::Kind::Status);
    EXPECT_EQ(events[0].status, QStringLiteral("G 1/2/3 1.001 0"));
    EXPECT_TRUE(p.inFlight());
    EXPECT_FALSE(p.ready());
    events = feed(p, "HTTP/1.1 200 OK\r\n\r\nmine" + kMarker + "NEXTCOMMAND");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].reply.body, QStringLiteral("mine"));
}

TEST(PersistentReader, ReadySignalInALaterRead)
{
    TPersistentParser p;
    feed(p, "NEXTCOMMAND");
    p.requestWritten();
    feed(p, "HTTP/1.1 200 OK\r\n\r\nx" + kMarker);
    EXPECT_FALSE(p.ready());
    feed(p, "NEXT");
    EXPECT_FALSE(p.ready());
    feed(p, "COMMAND");
    EXPECT_TRUE(p.ready());
}

TEST(PersistentReader, TextAfterAKeepAliveThatIsNoBlockIsDropped)
{
    TPersistentParser p;
    feed(p, "NEXTCOMMAND");
    EXPECT_TRUE(feed(p, "junk").empty());
    EXPECT_EQ(p.pendingBytes(), 0);
    EXPECT_TRUE(p.ready());
}

TEST(PersistentReader, StatusCodes)
{
    struct Case {
        const char* text;
        bool fatal;
        bool hasStatus;
        int status;
    };
    const std::vector<Case> cases = {
        {"HTTP/1.1 202 Changed\r\n\r\n", false, true, 202},
        {"HTTP/1.1 1234567 x\r\n\r\n", false, false, 0}, // blank after the seventh character
        {"HTTP/1.1 12345\r\n\r\n", true, false, 0}, // no blank
        {"HTTP/1.1 2x0 OK\r\n\r\n", true, false, 0},
    };
    for (const Case& c : cases) {
        TPersistentReply r;
        bool fatal = false;
        EXPECT_TRUE(ParsePersistentReply(c.text, r, fatal));
        EXPECT_EQ(fatal, c.fatal) << c.text;
        if (!c.fatal) {
            EXPECT_EQ(r.hasStatus, c.hasStatus) << c.text;
            EXPECT_EQ(r.statusCode, c.status) << c.text;
        }
    }
    TPersistentReply r;
    bool fatal = false;
    EXPECT_FALSE(ParsePersistentReply("no reply here", r, fatal));
}

TEST(PersistentReader, TwoRepliesInOneRead)
{
    TPersistentParser p;
    feed(p, "NEXTCOMMAND");
    p.requestWritten();
    const auto events = feed(p, "HTTP/1.1 200 OK\r\n\r\na" + kMarker + "NEXTCOMMAND" + "#S 1 x 2" + kMarker);
    // The reply, then a status block pushed once the controller was ready again.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, TPersistentParser::Event::Kind::Reply);
    EXPECT_EQ(events[0].reply.body, QStringLiteral("a"));
    EXPECT_EQ(events[1].kind, TPersistentParser::Event::Kind::Status);
    EXPECT_EQ(events[1].status, QStringLiteral("S 1 x 2"));
    EXPECT_TRUE(p.ready());
}

// Blocks pushed back to back, and a request waiting: reading stops each time the controller is
// ready (at the end of a block, at a reply's ready signal), so the request goes out there; what
// follows is read once it has, as blocks pushed while it is on its way.
TEST(PersistentReader, WithARequestWaitingReadingStopsWhereTheControllerIsReady)
{
    TPersistentParser p;
    feed(p, "NEXTCOMMAND");
    auto readUntilReady = [&p](const QByteArray& bytes = {}) {
        std::vector<TPersistentParser::Event> out;
        p.append(bytes);
        p.process(out, true);
        return out;
    };
    // A block under way when the request came: it ends, and the next one waits.
    feed(p, "#S 1 x");
    auto events = readUntilReady(" 1" + kMarker + "#S 2 x 2" + kMarker + "#S 3");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, QStringLiteral("S 1 x 1"));
    EXPECT_TRUE(p.ready());
    EXPECT_TRUE(readUntilReady().empty()) << "read on before the request was written";
    p.requestWritten();
    events = readUntilReady(
        " x 3" + kMarker + "HTTP/1.1 200 OK\r\n\r\nok" + kMarker + "NEXTCOMMAND#S 4 x 4" + kMarker);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].status, QStringLiteral("S 2 x 2"));
    EXPECT_EQ(events[1].status, QStringLiteral("S 3 x 3"));
    EXPECT_EQ(events[2].reply.body, QStringLiteral("ok"));
    // Ready again at the reply's signal: the next request goes before block 4.
    EXPECT_TRUE(p.ready());
    EXPECT_FALSE(p.inFlight());
    // Without a request waiting the rest is read as before.
    events = feed(p, QByteArray());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, QStringLiteral("S 4 x 4"));
    EXPECT_EQ(p.pendingBytes(), 0);
    // Text that is no block after the ready signal is dropped, as ever.
    EXPECT_TRUE(readUntilReady("junk").empty());
    EXPECT_EQ(p.pendingBytes(), 0);
}

// ---- URLs and authorisation ----

TEST(CallUrl, Parsing)
{
    struct Case {
        const char* url;
        bool https;
        const char* host;
        int port;
        const char* path;
    };
    const std::vector<Case> cases = {
        {"http://cam.local:8080/cam?x=1", false, "cam.local", 8080, "/cam?x=1"},
        {"cam.local/img:1", false, "cam.local", 80, "/img:1"},
        {"https://ws.example", true, "ws.example", 443, "/"},
        {"HTTPS://ws.example/a/b", true, "ws.example", 443, "/a/b"},
        {"host:abc/x", false, "host", 80, "/x"},
        {"host:9000", false, "host", 9000, "/"},
        // The scheme alone chooses TLS.
        {"http://host/https/x", false, "host", 80, "/https/x"},
    };
    for (const Case& c : cases) {
        const THttpUrl u = ParseCallUrl(QString::fromLatin1(c.url));
        EXPECT_EQ(u.https, c.https) << c.url;
        EXPECT_EQ(u.host, QString::fromLatin1(c.host)) << c.url;
        EXPECT_EQ(u.port, c.port) << c.url;
        EXPECT_EQ(u.path, QString::fromLatin1(c.path)) << c.url;
    }
    EXPECT_EQ(ResolveRedirect(QStringLiteral("http://h:81/a/b"), QStringLiteral("/c")),
        QStringLiteral("http://h:81/c"));
    EXPECT_EQ(ResolveRedirect(QStringLiteral("http://h/a"), QStringLiteral("https://x/y")),
        QStringLiteral("https://x/y"));
}

TEST(DigestAuth, RfcExample)
{
    const QString challenge = QStringLiteral(
        "WWW-Authenticate: Digest realm=\"testrealm@host.com\", qop=\"auth\", "
        "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"");
    const QString line = DigestAuthLine(challenge, QStringLiteral("Mufasa"), QStringLiteral("Circle Of Life"),
        QStringLiteral("GET"), QStringLiteral("/dir/index.html"), {}, QStringLiteral("0a4f113b"));
    EXPECT_EQ(line,
        QStringLiteral("Authorization: Digest username=\"Mufasa\", realm=\"testrealm@host.com\", "
                       "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", uri=\"/dir/index.html\", "
                       "qop=\"auth\", nc=00000001, cnonce=\"0a4f113b\", "
                       "response=\"6629fae49393a05397450978507c4ef1\", "
                       "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\""));
}

TEST(DigestAuth, ChallengesThatGetNoLine)
{
    for (const char* c : {"Digest realm=\"r\", qop=\"auth,auth-int\", nonce=\"n\"",
             "Digest realm=\"r\", algorithm=SHA-256, nonce=\"n\"", "Digest realm=\"r\", qop=\"token\""}) {
        EXPECT_TRUE(DigestAuthLine(QString::fromLatin1(c), QStringLiteral("u"), QStringLiteral("p"),
            QStringLiteral("GET"), QStringLiteral("/"), {}, QStringLiteral("AB"))
                        .isEmpty())
            << c;
    }
}

// Cameras write their challenges in every way RFC 2617 allows.
TEST(DigestAuth, ChallengeParameterForms)
{
    struct Case {
        const char* line;
        const char* realm;
        const char* nonce;
        const char* qop;
    };
    const Case cases[] = {
        {"WWW-Authenticate: Digest realm=\"r\",nonce=\"n\",qop=\"auth\"", "r", "n", "auth"},
        {"Digest realm = \"a, b=c\" , nonce=n1 ,qop=auth", "a, b=c", "n1", "auth"},
        {"digest REALM=\"say \\\"hi\\\"\", Nonce=\"x\"", "say \"hi\"", "x", ""},
        {"Digest nonce=\"unterminated", "", "unterminated", ""},
    };
    for (const Case& k : cases) {
        const TDigestChallenge c = ParseDigestChallenge(QString::fromLatin1(k.line));
        EXPECT_EQ(c.realm, QString::fromLatin1(k.realm)) << k.line;
        EXPECT_EQ(c.nonce, QString::fromLatin1(k.nonce)) << k.line;
        EXPECT_EQ(c.qop, QString::fromLatin1(k.qop)) << k.line;
    }
}

TEST(DigestAuth, WithoutQopAndWithBlanksInTheRealm)
{
    const TDigestChallenge c = ParseDigestChallenge(
        QStringLiteral("WWW-Authenticate: Digest realm=\"My Cam Nr 1\", nonce=\"a=b\""));
    EXPECT_EQ(c.realm, QStringLiteral("My Cam Nr 1"));
    EXPECT_EQ(c.nonce, QStringLiteral("a=b"));
    EXPECT_FALSE(c.hasQop);
    const QString line
        = DigestAuthLine(QStringLiteral("Digest realm=\"r\", nonce=\"n\""), QStringLiteral("u"),
            QStringLiteral("p"), QStringLiteral("GET"), QStringLiteral("/x"), {}, QStringLiteral("C"));
    EXPECT_FALSE(line.contains(QLatin1String("qop")));
    EXPECT_FALSE(line.contains(QLatin1String("cnonce")));
    EXPECT_FALSE(line.contains(QLatin1String("opaque")));
    EXPECT_TRUE(line.startsWith(QLatin1String("Authorization: Digest username=\"u\", realm=\"r\"")));
    EXPECT_EQ(BasicAuthValue(QStringLiteral("Aladdin"), QStringLiteral("open sesame")),
        QStringLiteral("QWxhZGRpbjpvcGVuIHNlc2FtZQ=="));
    EXPECT_TRUE(BasicAuthValue(QStringLiteral("u"), QString()).isEmpty());
    EXPECT_EQ(NewDigestCnonce().size(), 8);
}

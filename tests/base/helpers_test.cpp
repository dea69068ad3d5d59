// Hashing, zlib streams, colours, the UI-thread dispatcher and built-in resources.
#include "base/builtin.h"
#include "base/colors.h"
#include "base/hash.h"
#include "base/uithread.h"
#include "base/zlibstream.h"
#include "support/testutil.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

TEST(SHA256HexTest, KnownDigests)
{
    // Digests are 64 upper-case hex digits, and the comparison is case-sensitive, so code that
    // stores or compares them relies on that spelling.
    EXPECT_EQ(SHA256Hex(QByteArray()),
        QStringLiteral("E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"));
    EXPECT_EQ(SHA256Hex(QByteArray("abc")),
        QStringLiteral("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
}

TEST(HttpsPostFormTest, FailsWithoutTransportAndOnErrorStatus)
{
    // The transport is a shared hook that outlives a single call, so the test clears it first to
    // reach the failure path whatever ran before.
    SetHttpsPostImpl(nullptr);
    HttpsPostResult r = HttpsPostForm(QStringLiteral("https://127.0.0.1:1/x"), "a=1");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());

    QByteArray seenBody;
    SetHttpsPostImpl([&](const QString&, const QByteArray& body) {
        seenBody = body;
        HttpsPostResult res;
        res.ok = true;
        // The transport reports ok even with status 404. HttpsPostForm itself must turn that into
        // a failure while passing the status on, which the "fail" call below checks.
        res.status = body == "fail" ? 404 : 200;
        res.text = QStringLiteral("reply");
        return res;
    });
    r = HttpsPostForm(QStringLiteral("https://127.0.0.1:1/x"), "a=1");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.text, QStringLiteral("reply"));
    EXPECT_EQ(seenBody, QByteArray("a=1"));
    r = HttpsPostForm(QStringLiteral("https://127.0.0.1:1/x"), "fail");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 404);
    // The installed function holds a reference to seenBody, so it has to be removed before this
    // local goes out of scope.
    SetHttpsPostImpl(nullptr);
}

TEST(ZlibStream, RoundTripWithZlibHeader)
{
    QByteArray data;
    for (int i = 0; i < 5000; ++i)
        data += QByteArray::number(i % 97) + ',';
    // -1 is zlib's default level, 0 stores without compressing and 9 compresses hardest; the
    // header and the result must be right for these three.
    for (int level : {-1, 0, 9}) {
        const QByteArray z = ZlibCompress(data, level);
        // Two header bytes and a four-byte checksum make 6 the least possible size. The assertion
        // also guards the indexing below.
        ASSERT_GE(z.size(), 6);
        EXPECT_EQ(quint8(z[0]), 0x78) << level; // zlib header, window 15
        // The two header bytes, read as a big-endian number, must divide by 31. For example 0x789C
        // is 30876, or 31 times 996.
        EXPECT_EQ(((quint8(z[0]) << 8) | quint8(z[1])) % 31, 0) << level;
        const auto back = ZlibDecompress(z);
        ASSERT_TRUE(back.has_value()) << level;
        EXPECT_EQ(*back, data);
    }
    // Empty input is valid: the result holds a value that is empty, which differs from the missing
    // value given for damaged data.
    const auto empty = ZlibDecompress(ZlibCompress(QByteArray()));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
}

TEST(ZlibStream, DamagedTruncatedOrTooLargeGivesNothing)
{
    const QByteArray data(100000, 'x');
    const QByteArray z = ZlibCompress(data);
    // Cutting 5 bytes takes the four-byte checksum and the last byte of the compressed data before
    // it.
    EXPECT_FALSE(ZlibDecompress(z.left(z.size() - 5)).has_value());
    EXPECT_FALSE(ZlibDecompress(z.left(2)).has_value());
    // The low half of the first byte names the method, and deflate is 8. The letter n is 0x6E,
    // giving 14.
    EXPECT_FALSE(ZlibDecompress(QByteArray("not zlib at all")).has_value());
    EXPECT_FALSE(ZlibDecompress(QByteArray()).has_value());
    QByteArray flipped = z;
    flipped[flipped.size() - 1] = char(flipped[flipped.size() - 1] ^ 0xFF); // Adler-32 wrong
    EXPECT_FALSE(ZlibDecompress(flipped).has_value());
    // The limit counts unpacked bytes: the repeated letter packs to far less than 1000 bytes, yet
    // is refused. A limit equal to the unpacked size is accepted.
    EXPECT_FALSE(ZlibDecompress(z, 1000).has_value());
    EXPECT_TRUE(ZlibDecompress(z, 100000).has_value());
}

TEST(Colors, MakeAndLightness)
{
    // Channels keep their low 8 bits and are not clamped: 0x112 becomes 0x12, where clamping would
    // give 0xFF.
    EXPECT_EQ(MakeAlphaColor(0x112, 0x34, 0x56, 0x1FF), 0xFF123456u);
    // The rows sit one step either side of the border: grey 128 is not light but red 129 with it
    // is, and red alone changes between 153 and 154. Alpha 0 does not stop a colour counting as
    // light.
    EXPECT_FALSE(IsLightColor(MakeAlphaColor(128, 128, 128, 255)));
    EXPECT_TRUE(IsLightColor(MakeAlphaColor(154, 0, 0, 255)));
    EXPECT_FALSE(IsLightColor(MakeAlphaColor(153, 0, 0, 255)));
    EXPECT_TRUE(IsLightColor(MakeAlphaColor(129, 128, 128, 0)));
    EXPECT_FALSE(IsLightColor(0xFF000000u));
}

TEST(Colors, ColorTemperatureScale)
{
    struct Case {
        int kelvin;
        TAlphaColor expected;
    };
    const Case cases[] = {
        {2100, MakeAlphaColor(254, 214, 119, 255)}, {4300, MakeAlphaColor(247, 248, 238, 255)},
        {6500, MakeAlphaColor(184, 233, 253, 255)},
        {20000, MakeAlphaColor(0, 143, 255, 255)}, // far beyond the scale: clamped, still opaque
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorTempToRGBDefault(c.kelvin), c.expected) << c.kelvin;
    // 3000 at the low end of a 3000 to 6000 range gives the colour of 2100 on the default scale,
    // so the place within the range counts, not the kelvin value itself.
    EXPECT_EQ(ColorTempToRGB(3000, 3000, 6000), ColorTempToRGBDefault(2100));
}

TEST(UiThread, CallsAndPosts)
{
    EXPECT_TRUE(IsUiThread());
    bool direct = false;
    CallOnUiThread([&] { direct = true; }); // on the UI thread: runs at once, no self-wait
    EXPECT_TRUE(direct);
    bool queued = false;
    // From the UI thread QueueMethod runs at once, whereas PostToUiThread below waits for the
    // event loop even there.
    QueueMethod([&] { queued = true; });
    EXPECT_TRUE(queued);
    bool posted = false;
    PostToUiThread([&] { posted = true; });
    // This check has to come before waitUntil, which lets the posted call run.
    EXPECT_FALSE(posted);
    EXPECT_TRUE(testutil::waitUntil([&] { return posted; }));

    // Atomics, because the worker and the UI thread both touch these. In queuedOnUi, 0 means not
    // yet run, 1 run on the UI thread and 2 run elsewhere.
    std::atomic<bool> ranOnUi {false}, callReturned {false}, workerNotUi {false};
    std::atomic<int> queuedOnUi {0};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        workerNotUi = !IsUiThread();
        // The worker stays blocked here until the UI thread has run the call, so ranOnUi is set
        // before callReturned.
        CallOnUiThread([&] { ranOnUi = IsUiThread(); });
        callReturned = true;
        QueueMethod([&] { queuedOnUi = IsUiThread() ? 1 : 2; });
    }));
    worker->start();
    // Waiting with waitUntil first keeps the UI thread serving calls. Going straight to
    // worker->wait would block it while the worker waits for it in CallOnUiThread. It also keeps
    // the captured locals alive until the queued call is done.
    EXPECT_TRUE(testutil::waitUntil([&] { return callReturned && queuedOnUi != 0; }));
    EXPECT_TRUE(worker->wait(5000));
    EXPECT_TRUE(workerNotUi);
    EXPECT_TRUE(ranOnUi);
    EXPECT_EQ(queuedOnUi, 1);
}

TEST(Builtin, MissingResourcesAndCaseInsensitiveNames)
{
    EXPECT_FALSE(BuiltinResource(QStringLiteral("NoSuchResource")).has_value());
    EXPECT_FALSE(BuiltinResourceExists(QStringLiteral("")));
    EXPECT_FALSE(BuiltinResourceExists(QStringLiteral("../rc/LSen")));
    // The tables are optional at link time, so a binary without them skips the name checks instead
    // of failing.
    if (!BuiltinResourceExists(QStringLiteral("LSen")))
        GTEST_SKIP() << "no built-in tables linked into this binary";
    EXPECT_TRUE(BuiltinResourceExists(QStringLiteral("lsEN")));
    EXPECT_EQ(BuiltinResource(QStringLiteral("lsEN")), BuiltinResource(QStringLiteral("LSen")));
}

} // namespace

TEST(Colors, LuminanceAndContrast)
{
    EXPECT_DOUBLE_EQ(RelativeLuminance(0xFF000000u), 0.0);
    EXPECT_DOUBLE_EQ(RelativeLuminance(0xFFFFFFFFu), 1.0);
    EXPECT_DOUBLE_EQ(RelativeLuminance(0x00FFFFFFu), 1.0); // alpha plays no part
    // Full red alone gives its weight in the luminance sum, 0.2126.
    EXPECT_NEAR(RelativeLuminance(0xFFFF0000u), 0.2126, 1e-9);
    struct Case {
        TAlphaColor a, b;
        double ratio;
    };
    // The grey pair straddles the 4.5 threshold of normal text.
    const Case cases[] = {
        {0xFF000000u, 0xFFFFFFFFu, 21.0},
        {0xFFFFFFFFu, 0xFF000000u, 21.0},
        {0xFF777777u, 0xFFFFFFFFu, 4.48},
        {0xFF767676u, 0xFFFFFFFFu, 4.54},
        {0xFF4A4A4Au, 0xFFEFEFF4u, 7.73},
        {0xFF2DBECDu, 0xFF2DBECDu, 1.0},
    };
    // The order of the two colours does not matter: black and white give (1 + 0.05) / (0 + 0.05) =
    // 21 either way.
    for (const Case& c : cases)
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01) << std::hex << c.a << " on " << c.b;
    // The worst background decides: white has 21 on black but 4.54 on the grey.
    EXPECT_NEAR(LeastContrast(0xFFFFFFFFu, {0xFF000000u, 0xFF767676u}), 4.54, 0.01);
}

// When the wanted colour fails on some background, black and white compete by their worst
// contrast. In the gradient case white's worst is about 3.5 and black's about 1.1, so white wins
// though it misses 4.5.
TEST(Colors, ReadableTextColorKeepsAReadableChoice)
{
    // Readable on every background: kept, even when another colour would read better.
    EXPECT_EQ(ReadableTextColor(0xFF4A4A4Au, {0xFFFFFFFFu, 0xFFEFEFF4u}), 0xFF4A4A4Au);
    // Black on dark navy: white instead.
    EXPECT_EQ(ReadableTextColor(0xFF000000u, {0xFF1B2440u}), 0xFFFFFFFFu);
    // White on pale sky: black instead.
    EXPECT_EQ(ReadableTextColor(0xFFFFFFFFu, {0xFFBFDDF2u}), 0xFF000000u);
    // A gradient from mid blue to black reads best in white, though black suits its top.
    EXPECT_EQ(ReadableTextColor(0xFF000000u, {0xFF728CA7u, 0xFF39465Du, 0xFF0A0D10u}), 0xFFFFFFFFu);
}

TEST(Colors, ShadeToContrastGoesJustFarEnough)
{
    struct Case {
        TAlphaColor colour;
        std::initializer_list<TAlphaColor> surfaces;
        double ratio;
        bool darker;
    };
    // Turquoise on white and on a pale page; a dark scheme's slate on its card (lighter); coral.
    const Case cases[] = {
        {0xFF2DBECDu, {0xFFFFFFFFu, 0xFFEFEFF4u}, 3.0, true},
        {0xFF5F6480u, {0xFF212436u}, 3.0, false},
        {0xFFFD687Du, {0xFFFFFFFFu}, 4.5, true},
        {0xFF404358u, {0xFF212436u, 0xFF10101Cu}, 3.0, false},
    };
    for (const Case& c : cases) {
        const TAlphaColor s = ShadeToContrast(c.colour, c.surfaces, c.ratio);
        EXPECT_GE(LeastContrast(s, c.surfaces), c.ratio) << std::hex << c.colour;
        // The upper bound catches a jump straight to black or white, which would pass the check
        // above but lose the colour.
        EXPECT_LT(LeastContrast(s, c.surfaces), c.ratio + 0.25) << "too far: " << std::hex << s;
        EXPECT_EQ(RelativeLuminance(s) < RelativeLuminance(c.colour), c.darker) << std::hex << s;
    }
    // Standing out already: kept, alpha included.
    EXPECT_EQ(ShadeToContrast(0x80000000u, {0xFFFFFFFFu}, 3.0), 0x80000000u);
    // With no surfaces there is nothing to stand out from, so the colour is returned as it is.
    EXPECT_EQ(ShadeToContrast(0xFF2DBECDu, {}, 3.0), 0xFF2DBECDu);
    // A ratio no colour reaches against both black and white ends at white or black, never loops.
    const TAlphaColor both = ShadeToContrast(0xFF808080u, {0xFFFFFFFFu, 0xFF000000u}, 5.0);
    // A colour's contrasts with black and with white multiply to 21, so the smaller is at most
    // about 4.58 and 5.0 is out of reach.
    EXPECT_TRUE(both == 0xFF000000u || both == 0xFFFFFFFFu) << std::hex << both;
}

TEST(Colors, ReadableShadeKeepsTheHue)
{
    for (TAlphaColor season : {0xFF4FC2E8u, 0xFFF2BDD6u, 0xFFCC9E21u, 0xFFB87508u}) {
        const TAlphaColor shade = ReadableShade(season, 0xFFFFFFFFu);
        EXPECT_GE(ContrastRatio(shade, 0xFFFFFFFFu), kReadableContrast) << std::hex << season;
        // Darker, but still tinted: the brightest channel stays the brightest.
        const int r = (shade >> 16) & 0xFF, g = (shade >> 8) & 0xFF, b = shade & 0xFF;
        const int sr = (season >> 16) & 0xFF, sg = (season >> 8) & 0xFF, sb = season & 0xFF;
        // Red must be the brightest channel after shading exactly when it was before.
        EXPECT_EQ(std::max({r, g, b}) == r, std::max({sr, sg, sb}) == sr) << std::hex << season;
        // A spread above 10 rules out a shade that has faded to grey.
        EXPECT_GT(std::max({r, g, b}) - std::min({r, g, b}), 10) << std::hex << season;
    }
    EXPECT_EQ(ReadableShade(0xFF202020u, 0xFFFFFFFFu), 0xFF202020u);
    // On a dark background the colour has to get lighter, since even black reaches only about 1.1
    // there.
    EXPECT_GE(ContrastRatio(ReadableShade(0xFF5F6480u, 0xFF10101Cu), 0xFF10101Cu), kReadableContrast);
}

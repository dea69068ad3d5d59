// The camera view's rules: route and address, the pan/tilt/zoom template expander, click-to-
// centre and position replies.
#include "media/camerarules.h"

#include <QLocale>

#include <clocale>
#include <string>

#include <gtest/gtest.h>

// Checks the camera rule functions by calling them directly with fixed inputs and comparing the
// results, so no view, camera or network takes part. Most tests walk a table whose rows hold the
// inputs and the expected outcome, and name the failing row in the message. The template test also
// switches the process to German number formatting and puts it back at its end. The others keep no
// state beyond their own locals.
TEST(CameraRoute, LocalExternalAndRelay)
{
    struct Case {
        const char* url;
        const char* urlex;
        bool local, accountZCS, EnaZCS, neverZCS;
        const char* base;
        bool relay;
    };
    // The relay is expected in one row only: outside the local network, account using it, EnaZCS
    // and neverZCS both false, and both addresses present. Changing any one of these gives a
    // direct address.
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
    // An empty address falls back to the other one, whatever the flag says.
    EXPECT_EQ(CameraRTSPURL(QString(), QStringLiteral("b"), true), QStringLiteral("b"));
    EXPECT_EQ(CameraRTSPURL(QStringLiteral("a"), QString(), false), QStringLiteral("a"));
}

TEST(PTZTemplate, ExpandsFloatPlaceholdersWithADotOnAnyLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char* savedC = std::setlocale(LC_NUMERIC, nullptr);
    // The text is copied because a later setlocale call may overwrite the buffer the returned
    // pointer refers to.
    const std::string savedCText = savedC ? savedC : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    struct Case {
        const char* tmpl;
        // How many of the three values the template may use, counted from the first.
        int count;
        const char* out;
    };
    const std::array<double, 3> v {10, -5, 0};
    // A placeholder without an index goes on after the last one used: in the second row %2: takes
    // 0, %0: takes 10 and the plain %f then takes v[1], -5. Without a precision %f gives two
    // decimals, and for %e the precision counts significant digits, so .3 gives 1.00.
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
    // Even with German as default, %n groups thousands with commas and rounds to two decimals
    // after a dot.
    EXPECT_EQ(
        *FormatPTZTemplate(QStringLiteral("%n"), {1234567.891, 0, 0}, 1), QStringLiteral("1,234,567.89"));
    // Anything printf would read past its arguments with is refused.
    for (const char* bad :
        {"%d", "%s", "%x", "%p", "%.1f%.1f", "%3:f", "%*f", "%", "%99999f", "%.1f %n%n%n"}) {
        // With one value the second %.1f has nothing to print; with three, the fourth placeholder
        // of the last template has nothing either. Index 3 is also out of reach, as the values are
        // numbered 0 to 2.
        const int count = QByteArray(bad) == "%.1f%.1f" ? 1 : QByteArray(bad) == "%.1f %n%n%n" ? 3 : 3;
        EXPECT_FALSE(FormatPTZTemplate(QString::fromLatin1(bad), v, count).has_value()) << bad;
    }
    // Both locales are process-wide, so tests that run later would otherwise format in German.
    std::setlocale(LC_NUMERIC, savedCText.c_str());
    QLocale::setDefault(saved);
}

TEST(CameraPicture, CentreClickAndPlacement)
{
    // The middle of a 320 x 240 camera picture shown at 640 x 480.
    const QRectF shown = CameraPictureRect(QSizeF(640, 480), QSize(320, 240));
    EXPECT_EQ(shown, QRectF(0, 0, 640, 480));
    EXPECT_EQ(CenterClickPoint(QPointF(320, 240), shown, QSize(320, 240)), QPoint(160, 120));
    // Every [x] is replaced, not just the first.
    EXPECT_EQ(CenterPathFor(QStringLiteral("/c?x=[x]&y=[y]&again=[x]"), QPoint(160, 120)),
        QStringLiteral("/c?x=160&y=120&again=160"));
    // Letterboxed: a wide view centres the picture; clicks beside it send nothing.
    const QRectF wide = CameraPictureRect(QSizeF(800, 300), QSize(320, 240));
    // The height limits the size: 300 * 320 / 240 = 400 wide, leaving (800 - 400) / 2 = 200 on
    // each side.
    EXPECT_EQ(wide, QRectF(200, 0, 400, 300));
    EXPECT_EQ(CenterClickPoint(QPointF(100, 150), wide, QSize(640, 480)), std::nullopt);
    // The far edge still counts as inside: (600 - 200) / 400 * 640 = 640.
    EXPECT_EQ(CenterClickPoint(QPointF(600, 300), wide, QSize(640, 480)), QPoint(640, 480));
    const QRectF tall = CameraPictureRect(QSizeF(300, 800), QSize(320, 240));
    EXPECT_DOUBLE_EQ(tall.height(), 225);
    EXPECT_DOUBLE_EQ(tall.y(), (800 - 225) / 2.0);
    // Before a picture or a layout there is nothing to divide by.
    EXPECT_EQ(CenterClickPoint(QPointF(1, 1), QRectF(), QSize(320, 240)), std::nullopt);
    EXPECT_EQ(CenterClickPoint(QPointF(1, 1), shown, QSize()), std::nullopt);

    EXPECT_EQ(ParseCameraSize(QStringLiteral("640x480"), QSize(1, 1)), QSize(640, 480));
    EXPECT_EQ(ParseCameraSize(QStringLiteral("640"), QSize(1, 1)), QSize(1, 1));
    // With an x but unreadable numbers the result is 320 x 240, not the caller's fallback, which
    // is used when the x is missing.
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
    // A later line wins and case is ignored, so PAN=20 replaces 12.5. Form 2 divides pan and tilt
    // by 100 and zoom by 10, while form 4 passes its numbers on unscaled.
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
        // The rules object is shared by the rows, so the flag is set anew for each one.
        rules.tiltInv = c.inv;
        const TPTZPosition p = ParsePTZPosition(QString::fromLatin1(c.body), rules);
        EXPECT_EQ(p.form, c.form) << c.body;
        EXPECT_EQ(p.read, c.form != 0) << c.body;
        // Comparing optionals keeps a value missing from the reply apart from a reported 0.
        EXPECT_EQ(p.pan, c.pan) << c.body;
        EXPECT_EQ(p.tilt, c.tilt) << c.body;
        EXPECT_EQ(p.zoom, c.zoom) << c.body;
    }
}

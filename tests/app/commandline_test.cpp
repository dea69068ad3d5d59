/*
 * Feeds argument lists to ReadCommandLine and compares the window bounds, window state and kiosk
 * settings that come back. Every call begins from the same start() result, so an expected value
 * shows either what the arguments changed or what they left alone. A table covers single options,
 * malformed values and the effect of order; two further tests pin the centring arithmetic for odd
 * differences and for a window larger than the screen.
 */
#include "app/commandline.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    QStringList args;
    QRect bounds;
    StartWindowState ws;
    // One expectation for two results: kioskMode and openFullscreen must both equal it.
    bool kiosk = false;
    // What follows "--kiosk" after dropping one character, whichever it is: "--kiosk=4711" gives
    // "4711" and "--kioskmode" gives "ode".
    QString pin;
};

// Screen 1920 x 1080; the window has 886 x 800 from the settings file, at 100, 50, and was
// saved maximised.
const QSize kScreenSize(1920, 1080);
// Positions are worked out from this size even after a --size: centring gives (1920 - 886) / 2 =
// 517 and (1080 - 800) / 2 = 140, where a width of 1024 would have given 448.
const QSize kWindow(886, 800);

CommandLineResult start()
{
    CommandLineResult r;
    // Starting maximised makes a change of state visible: a --size, even a malformed one, and a
    // known position expect Normal, while an unknown position or --kiosk leaves Maximized.
    r.ws = StartWindowState::Maximized;
    r.bounds = QRect(100, 50, 886, 800);
    return r;
}

using S = StartWindowState;

// In a size the width is the gate: "800xabc" still sets the width and keeps the height of 800, but
// "abcx600" changes neither.
const Case kCases[] = {
    {"nothing", {}, {100, 50, 886, 800}, S::Maximized, false, ""},
    {"size then centre uses the old size", {"--size=1024x768", "--position=center"}, {517, 140, 1024, 768},
        S::Normal, false, ""},
    {"centre then size", {"--position=center", "--size=1024x768"}, {517, 140, 1024, 768}, S::Normal, false,
        ""},
    {"height not a number keeps the width", {"--size=800xabc"}, {100, 50, 800, 800}, S::Normal, false, ""},
    {"width not a number", {"--size=abcx600"}, {100, 50, 886, 800}, S::Normal, false, ""},
    {"one part only", {"--size=800"}, {100, 50, 886, 800}, S::Normal, false, ""},
    {"zero width", {"--size=0x600"}, {100, 50, 886, 800}, S::Normal, false, ""},
    {"negative width", {"--size=-5x-5"}, {100, 50, 886, 800}, S::Normal, false, ""},
    {"zero height keeps the width", {"--size=800x0"}, {100, 50, 800, 800}, S::Normal, false, ""},
    {"negative height keeps the width", {"--size=800x-1"}, {100, 50, 800, 800}, S::Normal, false, ""},
    {"empty size", {"--size"}, {100, 50, 886, 800}, S::Normal, false, ""},
    {"third part ignored", {"--size=800x600x7"}, {100, 50, 800, 600}, S::Normal, false, ""},
    {"any separator", {"--size:640x480"}, {100, 50, 640, 480}, S::Normal, false, ""},
    {"upper-case X is no separator", {"--size=640X480"}, {100, 50, 886, 800}, S::Normal, false, ""},
    {"maximised then size", {"--maximized", "--size=800x600"}, {100, 50, 800, 600}, S::Normal, false, ""},
    {"size then maximised", {"--size=800x600", "--maximized"}, {100, 50, 800, 600}, S::Maximized, false, ""},
    {"minimised", {"--minimized"}, {100, 50, 886, 800}, S::Minimized, false, ""},
    {"options are case-sensitive", {"--Maximized", "--position=Center", "--SIZE=1x1"}, {100, 50, 886, 800},
        S::Maximized, false, ""},
    {"left", {"--position=left"}, {0, 140, 886, 800}, S::Normal, false, ""},
    {"right", {"--position=right"}, {1034, 140, 886, 800}, S::Normal, false, ""},
    {"top", {"--position=top"}, {517, 0, 886, 800}, S::Normal, false, ""},
    {"bottom", {"--position=bottom"}, {517, 280, 886, 800}, S::Normal, false, ""},
    {"unknown position", {"--position=middle"}, {100, 50, 886, 800}, S::Maximized, false, ""},
    {"kiosk alone", {"--kiosk"}, {100, 50, 886, 800}, S::Maximized, true, ""},
    {"kiosk with PIN", {"--kiosk=4711"}, {100, 50, 886, 800}, S::Maximized, true, "4711"},
    {"kiosk separator is any character", {"--kiosk#0815"}, {100, 50, 886, 800}, S::Maximized, true, "0815"},
    {"kiosk glued text loses one character", {"--kioskmode"}, {100, 50, 886, 800}, S::Maximized, true, "ode"},
    {"kiosk is case-sensitive", {"--KIOSK=1"}, {100, 50, 886, 800}, S::Maximized, false, ""},
    {"later kiosk overrides PIN", {"--kiosk=1", "--kiosk=22"}, {100, 50, 886, 800}, S::Maximized, true, "22"},
};

} // namespace

TEST(CommandLine, TableOfArguments)
{
    for (const Case& c : kCases) {
        // All rows fail on the same source lines, so the row's name has to come with the message.
        SCOPED_TRACE(c.name);
        const CommandLineResult r = ReadCommandLine(c.args, kScreenSize, kWindow, start());
        EXPECT_EQ(r.bounds, c.bounds);
        EXPECT_EQ(r.ws, c.ws);
        EXPECT_EQ(r.kioskMode, c.kiosk);
        EXPECT_EQ(r.openFullscreen, c.kiosk);
        EXPECT_EQ(r.kioskPIN, c.pin);
    }
}

TEST(CommandLine, CentringRoundsHalves)
{
    // (1921 - 886) / 2 = 517.5 and (1081 - 800) / 2 = 140.5
    const auto r = ReadCommandLine({"--position=center"}, QSize(1921, 1081), kWindow, start());
    // Halves go up, away from zero. Truncation would give 517 and 140, and rounding halves to even
    // would give 518 but 140.
    EXPECT_EQ(r.bounds.topLeft(), QPoint(518, 141));
}

TEST(CommandLine, WindowLargerThanScreenGoesNegative)
{
    const auto r = ReadCommandLine({"--position=center"}, QSize(800, 600), kWindow, start());
    // (800 - 886) / 2 = -43 and (600 - 800) / 2 = -100: the position is not held at 0.
    EXPECT_EQ(r.bounds.topLeft(), QPoint(-43, -100));
}

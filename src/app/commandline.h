#pragma once
// The program's command line: window size, position, state and kiosk mode.
#include <QRect>
#include <QSize>
#include <QStringList>

enum class StartWindowState { Normal, Minimized, Maximized };

struct CommandLineResult {
    StartWindowState ws = StartWindowState::Normal;
    QRect bounds; // left, top, width, height to apply at the first activation
    bool kioskMode = false;
    QString kioskPIN;
    bool openFullscreen = false;
};

// Reads the arguments (without the program name) in order, each against every option; later
// options override earlier ones. Options are case-sensitive. The position options centre for
// windowSize, the size the window has now, not a size given by "--size".
CommandLineResult ReadCommandLine(
    const QStringList& args, const QSize& screen, const QSize& windowSize, CommandLineResult start);

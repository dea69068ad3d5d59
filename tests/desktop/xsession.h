#pragma once
// A private X server with a real window manager for the tests that need one: Xvfb on a display
// number it picks itself, openbox on it, and the command-line tools that drive it from outside
// the program (xdotool for pointer and keys, xprop for what the window manager says).
#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <sys/types.h>

class TXSession {
public:
    TXSession() = default;
    ~TXSession();
    TXSession(const TXSession&) = delete;
    TXSession& operator=(const TXSession&) = delete;

    // Starts the server with one screen of that size and the window manager on it; false (and
    // why in unavailable()) when a tool is missing or does not come up.
    bool start(QSize screen);
    const QString& unavailable() const { return unavailable_; }
    // ":N"
    const QString& display() const { return display_; }

private:
    void stop();
    pid_t server_ = -1;
    pid_t manager_ = -1;
    QString display_;
    QString unavailable_;
};

namespace desktop {

// Why the desktop tests cannot run here; empty when they can (the test main decides once).
QString SkipReason();
// Runs a tool against the test display and answers its standard output (empty on failure).
QByteArray Run(const QString& tool, const QStringList& args, int timeoutMs = 5000);
// The window the window manager made active (0: none).
quint64 ActiveWindow();
// The managed windows from bottom to top, as the window manager stacks them.
QList<quint64> Stacking();

} // namespace desktop

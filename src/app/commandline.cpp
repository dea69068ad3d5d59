/*
 * Folds the arguments into a start state that the caller passes in and gets back changed. Values
 * no option touches keep what the caller put there, and unknown arguments are ignored. The checks
 * are independent rather than exclusive, so window state, bounds and kiosk mode can be combined
 * freely.
 */
#include "app/commandline.h"

#include <QtMath>

namespace {

// An outer 1920 and an inner 800 give 560; an inner size larger than the outer one gives a
// negative offset.
int centred(int outer, int inner)
{
    return qRound((outer - inner) / 2.0);
}

// "--size" and a separator, then width "x" height; the width is kept when only it converts.
// A size below one pixel counts as no number: the window would vanish, and stay so, as its
// bounds are saved at the end.
void readSize(const QString& arg, QRect& bounds)
{
    // "--size=800x600" leaves "800x600" after seven characters. A capital X does not split, so the
    // bounds then stay unchanged.
    const QStringList parts = arg.mid(7).split(QLatin1Char('x'));
    if (parts.size() < 2)
        return;
    bool ok = false;
    const int w = parts[0].toInt(&ok);
    if (!ok || w < 1)
        return;
    bounds.setWidth(w);
    const int h = parts[1].toInt(&ok);
    if (!ok || h < 1)
        return;
    bounds.setHeight(h);
}

} // namespace

CommandLineResult ReadCommandLine(
    const QStringList& args, const QSize& screen, const QSize& windowSize, CommandLineResult r)
{
    const int sw = screen.width();
    const int sh = screen.height();
    const int ww = windowSize.width();
    const int wh = windowSize.height();
    for (const QString& a : args) {
        if (a.startsWith(QLatin1String("--size"))) {
            readSize(a, r.bounds);
            // The state becomes Normal even when readSize rejected the numbers.
            r.ws = StartWindowState::Normal;
        }
        if (a == QLatin1String("--position=center")) {
            r.bounds.moveTo(centred(sw, ww), centred(sh, wh));
            r.ws = StartWindowState::Normal;
        }
        if (a == QLatin1String("--position=left")) {
            r.bounds.moveTo(0, centred(sh, wh));
            r.ws = StartWindowState::Normal;
        }
        if (a == QLatin1String("--position=right")) {
            r.bounds.moveTo(sw - ww, centred(sh, wh));
            r.ws = StartWindowState::Normal;
        }
        if (a == QLatin1String("--position=top")) {
            r.bounds.moveTo(centred(sw, ww), 0);
            r.ws = StartWindowState::Normal;
        }
        if (a == QLatin1String("--position=bottom")) {
            r.bounds.moveTo(centred(sw, ww), sh - wh);
            r.ws = StartWindowState::Normal;
        }
        if (a == QLatin1String("--maximized"))
            r.ws = StartWindowState::Maximized;
        if (a == QLatin1String("--minimized"))
            r.ws = StartWindowState::Minimized;
        if (a.startsWith(QLatin1String("--kiosk"))) {
            // "--kiosk=1234" gives the PIN "1234"; a bare "--kiosk" gives an empty PIN but still
            // turns on kiosk mode and full screen.
            r.kioskPIN = a.mid(8);
            r.kioskMode = true;
            r.openFullscreen = true;
        }
    }
    return r;
}

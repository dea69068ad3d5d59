/*
 * Runs a private Xvfb server with openbox on it, and asks about its windows through command-line
 * tools. start() brings up the server, learns its display number through a pipe, then starts the
 * window manager and polls until it answers. On failure it leaves the reason in unavailable_ and
 * ends what it started. The query functions take DISPLAY from this process's environment, so they
 * work only after start() has set it.
 */
#include "desktop/xsession.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One budget for the server and the window manager together, not for each.
constexpr int kStartMs = 15000;

// Starts program with args; its standard output goes to outFd (-1: /dev/null). The child ends
// with this process, even when a test crashes.
pid_t spawn(const QByteArray& program, const QList<QByteArray>& args, int outFd, const QByteArray& display)
{
    // The parent gets the child's pid, or -1 when fork fails, which end() ignores.
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(outFd >= 0 ? outFd : null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::dup2(null, STDIN_FILENO);
    if (!display.isEmpty())
        ::setenv("DISPLAY", display.constData(), 1);
    // The pointers lead into program and args, which stay alive until execvp replaces the process.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.constData()));
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    ::execvp(program.constData(), argv.data());
    ::_exit(127);
}

// Waits until the child is gone, then sets the pid to -1, so a second call does nothing.
void end(pid_t& pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

// Does not block. A true answer has also reaped the child, so its pid must not be signalled
// afterwards.
bool exited(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

} // namespace

TXSession::~TXSession()
{
    stop();
}

void TXSession::stop()
{
    // The window manager is a client of the server, so it ends first.
    end(manager_);
    end(server_);
}

bool TXSession::start(QSize screen)
{
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            unavailable_ = QStringLiteral("%1 is not installed (tools/install-deps.sh installs it)")
                               .arg(QString::fromLatin1(tool));
            return false;
        }
    }
    // The server picks a free display number and writes it to the pipe.
    int fds[2];
    if (::pipe(fds) != 0) {
        unavailable_ = QStringLiteral("no pipe for Xvfb");
        return false;
    }
    // Width, height and colour depth: 1280 by 800 gives "1280x800x24".
    const QByteArray size
        = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height()) + "x24";
    // The server inherits the pipe's write end under the same number. The parent closes its own
    // copy next, or it would never see the pipe end.
    server_ = spawn(
        "Xvfb", {"-displayfd", QByteArray::number(fds[1]), "-screen", "0", size, "-nolisten", "tcp"}, -1, {});
    ::close(fds[1]);
    QByteArray number;
    const QDeadlineTimer deadline(kStartMs);
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    // The number may arrive in pieces; the newline marks it as complete.
    while (!number.contains('\n') && !deadline.hasExpired() && !exited(server_)) {
        // Woken by the display number or by the server's end (its end of the pipe closes); a
        // server that ends without closing it is seen within 100 ms.
        pollfd ready {fds[0], POLLIN, 0};
        // Waits for the time left but at most 100 ms: 5000 left gives 100, 40 left gives 40.
        if (::poll(&ready, 1, int(qBound(qint64(0), deadline.remainingTime(), qint64(100)))) <= 0)
            continue;
        char buf[16];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n > 0)
            number.append(buf, n);
        else if (n == 0)
            break;
    }
    ::close(fds[0]);
    if (!number.contains('\n')) {
        unavailable_ = QStringLiteral("Xvfb did not start");
        stop();
        return false;
    }
    // "99" and a newline become ":99".
    display_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    manager_ = spawn("openbox", {}, -1, display_.toLatin1());
    // The window manager is up once it names itself on the root window.
    qputenv("DISPLAY", display_.toLatin1());
    while (!deadline.hasExpired()) {
        // The output is searched because xprop can succeed without the property being set.
        if (desktop::Run(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains("window id"))
            return true;
        if (exited(manager_)) {
            // Already reaped by exited(), so stop() must not signal this pid.
            manager_ = -1;
            break;
        }
        QThread::msleep(50);
    }
    unavailable_ = QStringLiteral("openbox did not start on %1").arg(display_);
    stop();
    return false;
}

namespace desktop {

QString SkipReason()
{
    return qEnvironmentVariable("ZARVO_DESKTOP_UNAVAILABLE");
}

// Blocks without running the event loop. An empty result means failure, timeout or simply no
// output.
QByteArray Run(const QString& tool, const QStringList& args, int timeoutMs)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return p.readAllStandardOutput();
}

// xdotool prints the id in decimal; empty output turns into 0.
quint64 ActiveWindow()
{
    return Run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed().toULongLong();
}

// xprop prints hexadecimal ids: 0x1400003 becomes 20971523, comparable with ActiveWindow() and
// winId(). The order of the property is kept.
QList<quint64> Stacking()
{
    const QByteArray out = Run(
        QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QList<quint64> ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const auto& m : hex.globalMatch(QString::fromLatin1(out)))
        ids << m.captured().toULongLong(nullptr, 16);
    return ids;
}

} // namespace desktop

/*
 * Carries a signal to the UI side in steps: the handler writes its number into a pipe, a reader
 * thread polls that pipe, and a queued call runs onSignal in the watcher's own thread. With a
 * deadline, the reader ends the process itself once the time is up. Pipe and handlers belong to
 * the whole process, so a second watcher stays uninstalled while one is active; another pipe tells
 * the reader to stop.
 */
#include "app/signalwatch.h"

#include <QMetaObject>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace {

int pipeFds[2] = {-1, -1};
std::atomic<bool> watching {false};
const int kSignals[] = {SIGTERM, SIGINT};

extern "C" void onPosixSignal(int sig)
{
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    // Only async-signal-safe calls here; a full pipe just drops the repeat.
    [[maybe_unused]] const auto n = ::write(pipeFds[1], &b, 1);
    errno = saved;
}

void setHandlers(void (*handler)(int))
{
    struct sigaction sa { };
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = handler == SIG_DFL ? 0 : SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &sa, nullptr);
}

// The signal's own way out, so whoever sent it sees the process end by it.
[[noreturn]] void dieBy(int sig)
{
    std::fprintf(stderr, "zarvo: signal %d not handled in time; ending now\n", sig);
    struct sigaction sa { };
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::kill(::getpid(), sig);
    // Reached only if the signal did not end the process; SIGTERM (15) then gives exit code 143.
    std::_Exit(128 + sig);
}

} // namespace

TSignalWatcher::TSignalWatcher(QObject* parent, std::optional<int> exitDeadlineMs)
    : QObject(parent)
{
    if (watching.exchange(true))
        return;
    // Non-blocking, because a handler waiting on a full pipe would freeze the thread it
    // interrupted.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        watching = false;
        return;
    }
    if (::pipe2(stopFds_, O_CLOEXEC) != 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        pipeFds[0] = pipeFds[1] = -1;
        watching = false;
        return;
    }
    // The reader is a thread of its own: the UI thread may be the one that is stuck.
    reader_ = std::thread([this, exitDeadlineMs] { readSignals(exitDeadlineMs); });
    // Last, since the handler needs the pipe and the reader in place.
    setHandlers(onPosixSignal);
}

TSignalWatcher::~TSignalWatcher()
{
    if (!reader_.joinable())
        return;
    // Handlers go first, then the reader is joined, and only then are the descriptors both of them
    // use closed.
    setHandlers(SIG_DFL);
    const unsigned char stop = 0;
    [[maybe_unused]] const auto n = ::write(stopFds_[1], &stop, 1);
    reader_.join();
    for (int* fds : {pipeFds, stopFds_}) {
        ::close(fds[0]);
        ::close(fds[1]);
        fds[0] = fds[1] = -1;
    }
    watching = false;
}

void TSignalWatcher::readSignals(std::optional<int> exitDeadlineMs)
{
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> deadline;
    int firstSignal = 0;
    for (;;) {
        int waitMs = -1;
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
            // The cast drops fractions: with 0.4 ms left the count is 0 and the time is up.
            if (left.count() <= 0)
                dieBy(firstSignal);
            waitMs = int(left.count());
        }
        // revents start at 0, so after an interrupted poll the loop goes round and works out the
        // wait afresh.
        pollfd fds[2] = {{pipeFds[0], POLLIN, 0}, {stopFds_[0], POLLIN, 0}};
        if (::poll(fds, 2, waitMs) < 0 && errno != EINTR)
            return;
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents == 0)
            continue;
        unsigned char buf[16];
        const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        for (ssize_t i = 0; i < n; ++i) {
            const int sig = buf[i];
            // The first signal starts the clock and later ones do not extend it. Delivery does not
            // stop it either; only the end of the watcher does.
            if (!deadline && exitDeadlineMs) {
                firstSignal = sig;
                deadline = Clock::now() + std::chrono::milliseconds(*exitDeadlineMs);
            }
            // Dropped by Qt when the watcher is gone by then.
            QMetaObject::invokeMethod(
                this, [this, sig] { deliver(sig); }, Qt::QueuedConnection);
        }
    }
}

void TSignalWatcher::deliver(int signal)
{
    if (auto handler = onSignal)
        handler(signal);
}

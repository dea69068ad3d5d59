#include "app/signalwatch.h"

#include <QPointer>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeFds[2] = {-1, -1};
std::atomic<bool> watching {false};
const int kSignals[] = {SIGTERM, SIGINT};

extern "C" void onPosixSignal(int sig)
{
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    // Only async-signal-safe calls here; a full pipe just drops the repeat.
    [[maybe_unused]] const auto n = ::write(pipeFds[1], &b, 1);
    errno = saved;
}

} // namespace

TSignalWatcher::TSignalWatcher(QObject* parent)
    : QObject(parent)
{
    if (watching.exchange(true))
        return;
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        watching = false;
        return;
    }
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readPipe(); });
    struct sigaction sa { };
    sa.sa_handler = onPosixSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &sa, nullptr);
}

TSignalWatcher::~TSignalWatcher()
{
    if (!notifier_)
        return;
    struct sigaction sa { };
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int s : kSignals)
        ::sigaction(s, &sa, nullptr);
    delete notifier_;
    notifier_ = nullptr;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
    watching = false;
}

void TSignalWatcher::readPipe()
{
    unsigned char buf[16];
    const auto n = ::read(pipeFds[0], buf, sizeof buf);
    // A handler may end this watcher.
    QPointer<TSignalWatcher> self(this);
    for (ssize_t i = 0; i < n && self; ++i) {
        if (auto handler = self->onSignal)
            handler(buf[i]);
    }
}

#include "link/linkclock.h"

#include <algorithm>
#include <chrono>

#include <unistd.h>

qint64 LinkMonotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TLinkManualClock::watch(int wakeFd)
{
    std::lock_guard lock(mutex_);
    watched_.push_back(wakeFd);
}

void TLinkManualClock::unwatch(int wakeFd)
{
    std::lock_guard lock(mutex_);
    watched_.erase(std::remove(watched_.begin(), watched_.end(), wakeFd), watched_.end());
}

void TLinkManualClock::advance(qint64 ms)
{
    // Under the lock: a descriptor is never written after its waiter let it go and closed it.
    std::lock_guard lock(mutex_);
    now_.fetch_add(ms);
    const quint64 one = 1;
    for (int fd : watched_)
        [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

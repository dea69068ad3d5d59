#pragma once
// Odd entries in the per-user folder, as a broken or tampered folder has them: a FIFO, a link to
// an endless device. A call that blocks on a FIFO is set free after a while, so a test of that
// fault fails instead of hanging.
#include <QFile>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testutil {

enum class OddEntry { Fifo, LinkToDevZero, Directory };

inline const char* oddEntryName(OddEntry e)
{
    switch (e) {
    case OddEntry::Fifo:
        return "a FIFO";
    case OddEntry::LinkToDevZero:
        return "a link to /dev/zero";
    case OddEntry::Directory:
        return "a folder";
    }
    return "";
}

// Replaces whatever is at path by the odd entry; false when it could not be made.
inline bool makeOddEntry(const QString& path, OddEntry e)
{
    const QByteArray p = QFile::encodeName(path);
    ::unlink(p.constData());
    ::rmdir(p.constData());
    switch (e) {
    case OddEntry::Fifo:
        return ::mkfifo(p.constData(), 0600) == 0;
    case OddEntry::LinkToDevZero:
        return ::symlink("/dev/zero", p.constData()) == 0;
    case OddEntry::Directory:
        return ::mkdir(p.constData(), 0700) == 0;
    }
    return false;
}

inline void removeOddEntry(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    if (::unlink(p.constData()) != 0)
        ::rmdir(p.constData());
}

// Runs call on this thread. When it is still running after graceMs it is stuck on a FIFO: both
// ends of every given FIFO are opened and closed until it returns. True when it returned
// without that help.
inline bool returnsWithoutHelp(
    const QStringList& fifos, const std::function<void()>& call, int graceMs = 5000)
{
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::atomic<bool> helped {false};
    std::thread watch([&] {
        std::unique_lock lock(m);
        if (cv.wait_for(lock, std::chrono::milliseconds(graceMs), [&] { return done; }))
            return;
        helped = true;
        while (!done) {
            lock.unlock();
            for (const QString& f : fifos) {
                const QByteArray p = QFile::encodeName(f);
                for (int mode : {O_RDONLY, O_WRONLY}) {
                    const int fd = ::open(p.constData(), mode | O_NONBLOCK);
                    if (fd >= 0)
                        ::close(fd);
                }
            }
            lock.lock();
            cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; });
        }
    });
    call();
    {
        std::lock_guard lock(m);
        done = true;
    }
    cv.notify_all();
    watch.join();
    return !helped;
}

} // namespace testutil

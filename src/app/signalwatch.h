#pragma once
// SIGTERM and SIGINT reach the UI thread as ordinary events (through a self-pipe), so the
// program can shut down in order instead of dying with unsaved state. With an exit deadline the
// process ends that long after the first signal even when the UI thread never gets to it (stuck
// in a long layout or a blocking call): a service manager's stop stays prompt.
#include <QObject>

#include <functional>
#include <optional>
#include <thread>

class TSignalWatcher : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one watcher at a time.
    explicit TSignalWatcher(QObject* parent = nullptr, std::optional<int> exitDeadlineMs = std::nullopt);
    // Restores the default handlers; a deadline not yet passed no longer applies.
    ~TSignalWatcher() override;

    bool installed() const { return reader_.joinable(); }
    // The signal number, on the UI thread.
    std::function<void(int signal)> onSignal;

private:
    void readSignals(std::optional<int> exitDeadlineMs);
    void deliver(int signal);

    std::thread reader_;
    // Ends the reader: written by the destructor.
    int stopFds_[2] = {-1, -1};
};

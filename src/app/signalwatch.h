#pragma once
// SIGTERM and SIGINT reach the UI thread as ordinary events (through a self-pipe), so the
// program can shut down in order instead of dying with unsaved state.
#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

class TSignalWatcher : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one watcher at a time.
    explicit TSignalWatcher(QObject* parent = nullptr);
    // Restores the default handlers.
    ~TSignalWatcher() override;

    bool installed() const { return notifier_ != nullptr; }
    // The signal number, on the UI thread.
    std::function<void(int signal)> onSignal;

private:
    void readPipe();
    QSocketNotifier* notifier_ = nullptr;
};

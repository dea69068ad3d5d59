#pragma once
// Suspend and resume from the login manager on the system bus: "PrepareForSleep(true)" before
// the machine sleeps, "PrepareForSleep(false)" after it woke. A delay inhibitor holds the sleep
// back until the suspend handler ran, so the controller link is closed in order. Without a bus
// or a login manager there are simply no notifications.
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

#include <functional>

class TPowerMonitor : public QObject {
    Q_OBJECT
public:
    // busAddress empty: the system bus; tests give the address of a private bus.
    explicit TPowerMonitor(QObject* parent = nullptr, const QString& busAddress = QString());
    ~TPowerMonitor() override;

    // Connected to a bus and listening for the login manager's signal.
    bool active() const { return active_; }
    // A delay inhibitor is held.
    bool inhibiting() const { return inhibitor_.isValid(); }

    // Before sleeping (the inhibitor is released right after it returns) and after waking.
    std::function<void()> onSuspend;
    std::function<void()> onResume;

private slots:
    void PrepareForSleep(bool start);

private:
    void takeInhibitor();
    void releaseInhibitor();

    QString connectionName_;
    QDBusConnection bus_;
    bool active_ = false;
    bool inhibitPending_ = false;
    QDBusUnixFileDescriptor inhibitor_;
};

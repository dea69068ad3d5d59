/*
 * Holds a delay inhibitor while the machine is awake and gives it up around each sleep. The
 * constructor opens a connection of its own and subscribes to the signal; only when that succeeds
 * does it ask for the inhibitor, which arrives later with the reply. The sleep signal runs the
 * suspend handler and then drops the descriptor; the wake signal asks for a new one before the
 * resume handler runs.
 */
#include "app/powermonitor.h"

#include "base/log.h"

#include <QAtomicInt>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");

// Numbers the connection names, so a monitor that disconnects by name in its destructor does not
// close another's connection.
QAtomicInt connectionCounter;

QDBusConnection openBus(const QString& address, const QString& name)
{
    if (address.isEmpty())
        return QDBusConnection::connectToBus(QDBusConnection::SystemBus, name);
    return QDBusConnection::connectToBus(address, name);
}

} // namespace

// bus_ is opened under connectionName_, so that member has to stay declared before bus_.
TPowerMonitor::TPowerMonitor(QObject* parent, const QString& busAddress)
    : QObject(parent)
    , connectionName_(QStringLiteral("zarvo-power-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
    , bus_(openBus(busAddress, connectionName_))
{
    if (!bus_.isConnected())
        return;
    // Bound to the service name: only the login manager's own signal counts.
    active_ = bus_.connect(
        kService, kPath, kInterface, QStringLiteral("PrepareForSleep"), this, SLOT(PrepareForSleep(bool)));
    if (active_)
        takeInhibitor();
}

TPowerMonitor::~TPowerMonitor()
{
    if (active_)
        bus_.disconnect(kService, kPath, kInterface, QStringLiteral("PrepareForSleep"), this,
            SLOT(PrepareForSleep(bool)));
    releaseInhibitor();
    QDBusConnection::disconnectFromBus(connectionName_);
}

void TPowerMonitor::takeInhibitor()
{
    // A request still under way counts as well as a held descriptor, so repeated calls do not pile
    // up inhibitors.
    if (inhibitor_.isValid() || inhibitPending_)
        return;
    inhibitPending_ = true;
    QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("zarvo")
         << QStringLiteral("Closing the controller connection") << QStringLiteral("delay");
    // Asynchronous: the UI thread never waits on the bus.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // With this as context, a reply after the monitor's end runs nothing.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        inhibitPending_ = false;
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        if (reply.isError()) {
            Log(QStringLiteral("Main.power: no inhibitor: ") + reply.error().message());
            return;
        }
        inhibitor_ = reply.value();
    });
}

void TPowerMonitor::releaseInhibitor()
{
    // Closing the last copy of the descriptor lets the machine sleep.
    inhibitor_ = QDBusUnixFileDescriptor();
}

void TPowerMonitor::PrepareForSleep(bool start)
{
    if (start) {
        if (auto suspend = onSuspend)
            suspend();
        releaseInhibitor();
        return;
    }
    takeInhibitor();
    if (auto resume = onResume)
        resume();
}

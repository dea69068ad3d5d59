#include "link/linkconfig.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex configMutex;

TLinkConfig& current()
{
    static TLinkConfig config = [] {
        TLinkConfig c;
        // Lets an installation point the client at its own web service without a rebuild.
        const QByteArray base = qgetenv("ZARVO_WEBSERVICE_BASE");
        if (!base.isEmpty())
            c.webServiceBase = QString::fromUtf8(base);
        return c;
    }();
    return config;
}
} // namespace

TLinkConfig GetLinkConfig()
{
    QMutexLocker lock(&configMutex);
    return current();
}

void SetLinkConfig(const TLinkConfig& config)
{
    QMutexLocker lock(&configMutex);
    current() = config;
}

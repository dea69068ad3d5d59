/*
 * Sets up the process-wide signal and OpenSSL state, then registers a form post that holds its own
 * copy of the configuration.
 */
#include "link/linkservices.h"

#include "base/hash.h"
#include "link/httpengine.h"
#include "link/linkconfig.h"
#include "link/linksocket.h"

#include <openssl/ssl.h>

void InstallLinkServices(const TLinkConfig& config)
{
    LinkIgnoreSigpipe();
    OPENSSL_init_ssl(0, nullptr);
    SetHttpsPostImpl([config](const QString& url, const QByteArray& body) {
        return LinkHttpsPostForm(config, url, body);
    });
}

#include "link/linkservices.h"

#include "base/hash.h"
#include "link/httpengine.h"
#include "link/linksocket.h"

#include <openssl/ssl.h>

void InstallLinkServices()
{
    LinkIgnoreSigpipe();
    OPENSSL_init_ssl(0, nullptr);
    SetHttpsPostImpl(LinkHttpsPostForm);
}

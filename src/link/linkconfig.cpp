#include "link/linkconfig.h"

TLinkConfig LinkConfigFromEnvironment(const QProcessEnvironment& env)
{
    // Lets an installation point the client at the maker's addresses without a rebuild, once
    // they are known.
    TLinkConfig c;
    const auto take = [&env](const char* name, QString& into) {
        const QString v = env.value(QLatin1String(name)).trimmed();
        if (!v.isEmpty())
            into = v;
    };
    take("ZARVO_WEBSERVICE_BASE", c.webServiceBase);
    take("ZARVO_PORTAL_BASE", c.accountPortalBase);
    take("ZARVO_SUPPORT_ADDRESS", c.supportForumAddress);
    return c;
}

/*
 * Makes SHA-256 texts with OpenSSL and sends form posts through a transport function set at run
 * time. SetHttpsPostImpl stores that function under a mutex and HttpsPostForm copies it out for
 * each post, so the two may run on different threads.
 */
#include "base/hash.h"

#include <openssl/evp.h>

#include <mutex>

QString SHA256Hex(const QByteArray& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(data.constData(), size_t(data.size()), digest, &len, EVP_sha256(), nullptr) != 1
        || len != 32)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(len)).toHex().toUpper());
}

namespace {

std::mutex& implLock()
{
    static std::mutex m;
    return m;
}

HttpsPostImpl& impl()
{
    static HttpsPostImpl i;
    return i;
}

} // namespace

void SetHttpsPostImpl(HttpsPostImpl fn)
{
    std::lock_guard g(implLock());
    impl() = std::move(fn);
}

HttpsPostResult HttpsPostForm(const QString& url, const QByteArray& body)
{
    HttpsPostImpl fn;
    {
        std::lock_guard g(implLock());
        // The copy is called after the lock is released, so a slow post holds up neither other
        // posts nor a change of transport.
        fn = impl();
    }
    if (!fn) {
        HttpsPostResult r;
        r.error = QStringLiteral("No HTTPS transport available");
        return r;
    }
    HttpsPostResult r = fn(url, body);
    // A reply of 400 or above is a failure whatever the transport said.
    if (r.ok && r.status >= 400) {
        r.ok = false;
        // A reason the transport gave is kept.
        if (r.error.isEmpty())
            r.error = QStringLiteral("HTTP status %1").arg(r.status);
    }
    return r;
}

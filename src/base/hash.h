#pragma once
// Hashing and the synchronous HTTPS form post to the maker's web service.
#include <QByteArray>
#include <QString>

#include <functional>

// SHA-256 as 64 upper-case hex digits; empty when hashing is unavailable.
QString SHA256Hex(const QByteArray& data);

struct HttpsPostResult {
    bool ok = false;   // false: transport error, failed verification or status >= 400
    int status = 0;    // HTTP status when a reply arrived
    QString text;      // reply body
    QString error;     // why it failed
};

// One blocking HTTPS POST of a form-encoded body, on the calling thread (any thread).
HttpsPostResult HttpsPostForm(const QString& url, const QByteArray& body);

// The link layer provides the transport; until it is set, every post fails.
using HttpsPostImpl = std::function<HttpsPostResult(const QString& url, const QByteArray& body)>;
void SetHttpsPostImpl(HttpsPostImpl impl);

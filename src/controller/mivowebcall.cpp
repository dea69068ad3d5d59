// The controller object's web calls run on the link's HTTP call component.
#include "controller/mivo.h"
#include "link/httpcall.h"

namespace {

// Adapts THTTPcall to the IzarvoWebCall interface. start() copies the session id, form body and
// address guard into the call before connecting; when it finishes, the outcome is repacked as a
// WebCallResult, ok only for status 1, and handed to onFinished if set.
class HttpWebCall : public IzarvoWebCall {
public:
    explicit HttpWebCall(const TLinkConfig& config)
        : call_(config)
    {
        call_.OnFinished = [this](THTTPcall* c, int status, int http, bool text, const QString& body) {
            WebCallResult r;
            r.ok = status == 1;
            r.httpCode = http;
            r.bodyText = text;
            r.text = body;
            r.body = c->BodyStream;
            r.contentType = c->ContentType;
            r.error = c->errorText();
            if (onFinished)
                onFinished(this, r);
        };
    }
    void start(const QString& url, const QByteArray& formBody, const QString& method) override
    {
        call_.post = QString::fromLatin1(formBody);
        call_.sid = sid;
        call_.guard.active = configurationAddress;
        call_.guard.allowedHosts = ownHosts;
        call_.Connect(url, false, method);
    }
    void cancel() override
    {
        // Dropped before disconnecting, so a cancelled call no longer reports to onFinished.
        call_.OnFinished = nullptr;
        call_.Disconnect();
    }

private:
    THTTPcall call_;
};

} // namespace

WebCallFactory DefaultWebCallFactory(const TLinkConfig& config)
{
    // The configuration is captured by copy, so the factory does not depend on the caller's
    // object.
    return [config](
               QObject*) -> std::unique_ptr<IzarvoWebCall> { return std::make_unique<HttpWebCall>(config); };
}

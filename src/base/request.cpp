#include "base/request.h"

std::function<void(TzarvoRequest*)> RequestForgetHook;

void TzarvoRequest::linkTwin(TzarvoRequest* other)
{
    unlinkTwin();
    if (!other)
        return;
    other->unlinkTwin();
    relatedRequest = other;
    other->relatedRequest = this;
}

void TzarvoRequest::unlinkTwin()
{
    if (relatedRequest) {
        if (relatedRequest->relatedRequest == this)
            relatedRequest->relatedRequest = nullptr;
        relatedRequest = nullptr;
    }
}

TzarvoRequest::~TzarvoRequest()
{
    unlinkTwin();
    if (RequestForgetHook)
        RequestForgetHook(this);
    postbody.clear();
    // Single reads go last to first, each forgotten by the controller before it is freed.
    while (!subrequests.empty()) {
        std::unique_ptr<TzarvoRequest> sub = std::move(subrequests.back());
        subrequests.pop_back();
        sub->unlinkTwin();
        if (RequestForgetHook)
            RequestForgetHook(sub.get());
        // The sub's own destructor asks the hook again; harmless, it is on no list by now.
    }
}

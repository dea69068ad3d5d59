#include "base/request.h"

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
    if (keeper)
        keeper->forgetRequest(this);
    postbody.clear();
    // Single reads go last to first, each forgotten by the controller before it is freed.
    while (!subrequests.empty()) {
        std::unique_ptr<TzarvoRequest> sub = std::move(subrequests.back());
        subrequests.pop_back();
        sub->unlinkTwin();
        if (sub->keeper)
            sub->keeper->forgetRequest(sub.get());
        // The sub's own destructor tells its keeper again; harmless, it is on no list by now.
    }
}

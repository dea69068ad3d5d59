/*
 * Checks a fresh request's defaults and what freeing a request does to others: a linked twin loses
 * its pointer, and the keeper hears of a multi-read and its single reads.
 */
#include "base/request.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace {

struct ForgetRecorder : IzarvoRequestKeeper {
    // Addresses only: the requests are gone when the test looks.
    std::set<std::uintptr_t> forgotten;
    void forgetRequest(TzarvoRequest* r) override { forgotten.insert(reinterpret_cast<std::uintptr_t>(r)); }
};

TEST(TzarvoRequest, DefaultsMatchAFreshRequest)
{
    TzarvoRequest r;
    EXPECT_EQ(r.postsubver, -1);
    EXPECT_EQ(r.postver, 0);
    EXPECT_FALSE(r.hasBody());
    EXPECT_EQ(r.sender, nullptr);
    EXPECT_FALSE(r.doReturn);
    EXPECT_EQ(r.relatedRequest, nullptr);
}

TEST(TzarvoRequest, FreeingOneTwinLeavesTheOtherWithoutTwin)
{
    // On the heap, so that it can be freed while b still lives.
    auto a = std::make_unique<TzarvoRequest>();
    TzarvoRequest b;
    a->linkTwin(&b);
    ASSERT_EQ(b.relatedRequest, a.get());
    a.reset();
    EXPECT_EQ(b.relatedRequest, nullptr);
}

TEST(TzarvoRequest, FreeingAMultiReadForgetsEverySingleRead)
{
    // Declared before the requests so that it outlives them: their destruction calls into it.
    ForgetRecorder rec;
    auto multi = std::make_unique<TzarvoRequest>();
    multi->keeper = &rec;
    std::vector<std::uintptr_t> subs;
    for (int i = 0; i < 3; ++i) {
        multi->subrequests.push_back(std::make_unique<TzarvoRequest>());
        multi->subrequests.back()->keeper = &rec;
        subs.push_back(reinterpret_cast<std::uintptr_t>(multi->subrequests.back().get()));
    }
    // Addresses are taken before reset(), which destroys the subrequests along with their owner.
    const auto m = reinterpret_cast<std::uintptr_t>(multi.get());
    multi.reset();
    // A set shows that each was forgotten at least once, not how often or in what order.
    EXPECT_TRUE(rec.forgotten.count(m));
    for (auto s : subs)
        EXPECT_TRUE(rec.forgotten.count(s));
}

} // namespace

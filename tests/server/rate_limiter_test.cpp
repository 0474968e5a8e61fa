#include "rate_limiter.h"

#include <gtest/gtest.h>

namespace scored {
namespace {

using namespace std::chrono_literals;

TEST(RateLimiter, AllowsABurstThenRefillsPerAddress) {
    RateLimiter limiter(60);  // a burst of 60, then one per second
    const auto start = RateLimiter::Clock::time_point{} + 1h;
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(limiter.allow("10.0.0.1", start)) << i;
    EXPECT_FALSE(limiter.allow("10.0.0.1", start));
    EXPECT_TRUE(limiter.allow("10.0.0.2", start)) << "another address has its own bucket";
    EXPECT_FALSE(limiter.allow("10.0.0.1", start + 500ms));
    EXPECT_TRUE(limiter.allow("10.0.0.1", start + 1s));
    EXPECT_FALSE(limiter.allow("10.0.0.1", start + 1s));
}

TEST(RateLimiter, ZeroMeansUnlimited) {
    RateLimiter limiter(0);
    const auto now = RateLimiter::Clock::now();
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(limiter.allow("10.0.0.1", now));
}

}  // namespace
}  // namespace scored

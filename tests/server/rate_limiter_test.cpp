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

TEST(RateLimiter, ForgetsTheLeastRecentlyUsedClientPastItsBound) {
    RateLimiter limiter(1, /*max_clients*/ 3);
    const auto now = RateLimiter::Clock::time_point{} + 1h;
    for (const char* client : {"a", "b", "c"}) ASSERT_TRUE(limiter.allow(client, now)) << client;
    EXPECT_FALSE(limiter.allow("a", now)) << "a is used again, so b is now the oldest";
    EXPECT_TRUE(limiter.allow("d", now));
    EXPECT_EQ(limiter.tracked_clients(), 3u);
    EXPECT_FALSE(limiter.allow("a", now)) << "a was used recently: still limited";
    EXPECT_TRUE(limiter.allow("b", now)) << "b was forgotten: a fresh bucket";
}

TEST(RateLimiter, NeverHoldsMoreThanItsBound) {
    RateLimiter limiter(30);
    const auto now = RateLimiter::Clock::now();
    for (int i = 0; i < 250'000; ++i) limiter.allow("client-" + std::to_string(i), now);
    EXPECT_EQ(limiter.tracked_clients(), RateLimiter::default_max_clients);
}

}  // namespace
}  // namespace scored

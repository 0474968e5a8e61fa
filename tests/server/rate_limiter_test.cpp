#include "rate_limiter.h"

#include <gtest/gtest.h>

#include <cstdio>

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

// Each address of a network has its own bucket, and the network one four times as large; the
// site (IPv6 /48) sixteen times.
TEST(RateLimiter, WiderNetworksShareALargerBucket) {
    RateLimiter limiter(2, RateLimiter::default_max_clients, /*network_allowance*/ 4);
    const auto now = RateLimiter::Clock::time_point{} + 1h;
    const NetworkPrefixes prefixes;
    auto allowed = [&](const std::string& address) {
        return limiter.allow(client_groups(address, prefixes), now);
    };
    // IPv4: 2 per address, 8 per /24.
    int allowed_in_network = 0;
    for (int host = 1; host <= 10; ++host)
        for (int i = 0; i < 2; ++i) allowed_in_network += allowed("10.0.0." + std::to_string(host));
    EXPECT_EQ(allowed_in_network, 8);
    EXPECT_TRUE(allowed("10.0.1.1")) << "another /24";
    // IPv6: 2 per /64, 8 per /56, 32 per /48: 17 /56s of one /48 get 32 in all.
    int allowed_in_site = 0;
    for (int net56 = 0; net56 < 17; ++net56)
        for (int net64 = 0; net64 < 5; ++net64)
            for (int i = 0; i < 2; ++i) {
                char address[64];
                std::snprintf(address, sizeof address, "2001:db8:7:%x::1", net56 * 256 + net64);
                allowed_in_site += allowed(address);
            }
    EXPECT_EQ(allowed_in_site, 32);
    EXPECT_TRUE(allowed("2001:db8:8::1")) << "another /48";
    // A refusal spends nothing: the address's own bucket still has its tokens elsewhere.
    EXPECT_FALSE(allowed("10.0.0.11"));
    EXPECT_TRUE(limiter.allow(std::string("10.0.0.11"), now)) << "its address bucket is full";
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

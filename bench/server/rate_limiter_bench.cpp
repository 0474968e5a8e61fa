// The rate limiter under many clients: allow() calls per second when requests come from 100,000
// and from 1,000,000 distinct addresses (one IPv4 address each, in a shuffled order), with the
// table's default bound of 100,000 clients. Past the bound every new address evicts the oldest.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "rate_limiter.h"

namespace {

std::vector<std::string> addresses(int count) {
    std::vector<std::string> result;
    result.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        result.push_back("10." + std::to_string((i >> 16) & 255) + "." +
                         std::to_string((i >> 8) & 255) + "." + std::to_string(i & 255));
    std::shuffle(result.begin(), result.end(), std::mt19937(42));
    return result;
}

void measure(int distinct, int calls) {
    const std::vector<std::string> keys = addresses(distinct);
    scored::RateLimiter limiter(30);
    size_t allowed = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        allowed += limiter.allow(keys[static_cast<size_t>(i) % keys.size()]) ? 1 : 0;
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    std::printf("%9d distinct addresses: %6.2f million allow() calls per second"
                " (%d calls, %zu allowed, %zu clients tracked)\n",
                distinct, calls / spent.count() / 1e6, calls, allowed, limiter.tracked_clients());
}

}  // namespace

int main() {
    measure(100'000, 3'000'000);
    measure(1'000'000, 3'000'000);
}

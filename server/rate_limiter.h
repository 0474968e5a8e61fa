#pragma once
// Per-address token buckets: each address may spend up to `per_minute` requests at once and
// regains them at that rate. Bounded memory: full buckets are forgotten when the table grows.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace scored {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    // 0 per minute means no limit.
    explicit RateLimiter(int per_minute);
    // True when the address may go ahead (and spends one token).
    bool allow(const std::string& address, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens;
        Clock::time_point updated;
    };
    double refilled(const Bucket& bucket, Clock::time_point now) const;
    void forget_full_buckets(Clock::time_point now);

    double capacity_;
    double tokens_per_second_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace scored

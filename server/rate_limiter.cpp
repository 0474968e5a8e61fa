#include "rate_limiter.h"

#include <algorithm>

namespace scored {
namespace {
constexpr size_t max_tracked_addresses = 10'000;
}

RateLimiter::RateLimiter(int per_minute)
    : capacity_(per_minute), tokens_per_second_(per_minute / 60.0) {}

double RateLimiter::refilled(const Bucket& bucket, Clock::time_point now) const {
    const double seconds = std::chrono::duration<double>(now - bucket.updated).count();
    return std::min(capacity_, bucket.tokens + seconds * tokens_per_second_);
}

void RateLimiter::forget_full_buckets(Clock::time_point now) {
    std::erase_if(buckets_,
                  [&](const auto& entry) { return refilled(entry.second, now) >= capacity_; });
}

bool RateLimiter::allow(const std::string& address, Clock::time_point now) {
    if (capacity_ <= 0) return true;
    std::lock_guard lock(mutex_);
    if (buckets_.size() >= max_tracked_addresses && !buckets_.contains(address))
        forget_full_buckets(now);
    Bucket& bucket = buckets_.try_emplace(address, Bucket{capacity_, now}).first->second;
    bucket.tokens = refilled(bucket, now);
    bucket.updated = now;
    if (bucket.tokens < 1.0) return false;
    bucket.tokens -= 1.0;
    return true;
}

}  // namespace scored

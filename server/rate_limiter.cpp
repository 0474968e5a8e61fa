#include "rate_limiter.h"

#include <algorithm>

namespace scored {

RateLimiter::RateLimiter(int per_minute, size_t max_clients)
    : capacity_(per_minute),
      tokens_per_second_(per_minute / 60.0),
      max_clients_(std::max<size_t>(max_clients, 1)) {
    by_key_.reserve(std::min(max_clients_, default_max_clients));
}

RateLimiter::Bucket& RateLimiter::bucket_for(const std::string& key, Clock::time_point now) {
    if (const auto found = by_key_.find(key); found != by_key_.end()) {
        buckets_.splice(buckets_.begin(), buckets_, found->second);
        return *found->second;
    }
    if (buckets_.size() >= max_clients_) {
        // The least recently used bucket's node is reused for the newcomer.
        by_key_.erase(buckets_.back().key);
        buckets_.splice(buckets_.begin(), buckets_, std::prev(buckets_.end()));
        Bucket& reused = buckets_.front();
        reused.key.assign(key);
        reused.tokens = capacity_;
        reused.updated = now;
    } else {
        buckets_.push_front(Bucket{key, capacity_, now});
    }
    by_key_.emplace(buckets_.front().key, buckets_.begin());
    return buckets_.front();
}

bool RateLimiter::allow(const std::string& key, Clock::time_point now) {
    if (capacity_ <= 0) return true;
    std::lock_guard lock(mutex_);
    Bucket& bucket = bucket_for(key, now);
    const double seconds =
        std::max(std::chrono::duration<double>(now - bucket.updated).count(), 0.0);
    bucket.tokens = std::min(capacity_, bucket.tokens + seconds * tokens_per_second_);
    bucket.updated = now;
    if (bucket.tokens < 1.0) return false;
    bucket.tokens -= 1.0;
    return true;
}

size_t RateLimiter::tracked_clients() const {
    std::lock_guard lock(mutex_);
    return buckets_.size();
}

}  // namespace scored

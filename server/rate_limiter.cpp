#include "rate_limiter.h"

#include <algorithm>

namespace scored {

RateLimiter::RateLimiter(int per_minute, size_t max_clients, int network_allowance)
    : capacity_(per_minute),
      tokens_per_second_(per_minute / 60.0),
      network_allowance_(std::max(network_allowance, 1)),
      // Room for one client's groups at least, so looking up one never forgets another.
      max_clients_(std::max(max_clients, std::tuple_size_v<ClientGroups>)) {
    by_key_.reserve(std::min(max_clients_, default_max_clients));
}

RateLimiter::Bucket& RateLimiter::bucket_for(const std::string& key, double scale,
                                             Clock::time_point now) {
    if (const auto found = by_key_.find(key); found != by_key_.end()) {
        buckets_.splice(buckets_.begin(), buckets_, found->second);
        Bucket& bucket = *found->second;
        const double seconds =
            std::max(std::chrono::duration<double>(now - bucket.updated).count(), 0.0);
        bucket.tokens = std::min(capacity_ * bucket.scale,
                                 bucket.tokens + seconds * tokens_per_second_ * bucket.scale);
        bucket.updated = now;
        return bucket;
    }
    if (buckets_.size() >= max_clients_) {
        // The least recently used bucket's node is reused for the newcomer.
        by_key_.erase(buckets_.back().key);
        buckets_.splice(buckets_.begin(), buckets_, std::prev(buckets_.end()));
        Bucket& reused = buckets_.front();
        reused.key.assign(key);
        reused.tokens = capacity_ * scale;
        reused.updated = now;
        reused.scale = scale;
    } else {
        buckets_.push_front(Bucket{key, capacity_ * scale, now, scale});
    }
    by_key_.emplace(buckets_.front().key, buckets_.begin());
    return buckets_.front();
}

bool RateLimiter::allow(const std::string& key, Clock::time_point now) {
    return allow(ClientGroups{key, "", ""}, now);
}

bool RateLimiter::allow(const ClientGroups& groups, Clock::time_point now) {
    if (capacity_ <= 0) return true;
    std::lock_guard lock(mutex_);
    std::array<Bucket*, std::tuple_size_v<ClientGroups>> buckets{};
    double scale = 1;
    for (size_t tier = 0; tier < groups.size(); ++tier, scale *= network_allowance_) {
        if (groups[tier].empty()) continue;
        buckets[tier] = &bucket_for(groups[tier], scale, now);
    }
    for (const Bucket* bucket : buckets)
        if (bucket && bucket->tokens < 1.0) return false;
    for (Bucket* bucket : buckets)
        if (bucket) bucket->tokens -= 1.0;
    return true;
}

size_t RateLimiter::tracked_clients() const {
    std::lock_guard lock(mutex_);
    return buckets_.size();
}

}  // namespace scored

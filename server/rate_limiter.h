#pragma once
// Per-client token buckets: each client may spend up to `per_minute` requests at once and
// regains them at that rate. Memory is bounded: past `max_clients` buckets, the one used least
// recently is forgotten (that client starts again with a full bucket). Every call is O(1).
#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace scored {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t default_max_clients = 100'000;

    // 0 per minute means no limit.
    explicit RateLimiter(int per_minute, size_t max_clients = default_max_clients);
    // True when the client may go ahead (and spends one token). `key` names the client, as
    // client_network() gives it.
    bool allow(const std::string& key, Clock::time_point now = Clock::now());
    size_t tracked_clients() const;

private:
    struct Bucket {
        std::string key;
        double tokens;
        Clock::time_point updated;
    };
    using Buckets = std::list<Bucket>;  // most recently used first
    Bucket& bucket_for(const std::string& key, Clock::time_point now);

    double capacity_;
    double tokens_per_second_;
    size_t max_clients_;
    mutable std::mutex mutex_;
    Buckets buckets_;
    // Keys point into the list's nodes, which never move.
    std::unordered_map<std::string_view, Buckets::iterator> by_key_;
};

}  // namespace scored

#pragma once
// Per-client token buckets: each client may spend up to `per_minute` requests at once and
// regains them at that rate. A client may also be counted in its wider networks, each of which
// may spend `network_allowance` times what the tier below it may. Memory is bounded: past
// `max_clients` buckets, the one used least recently is forgotten (that client starts again with
// a full bucket). Every call is O(1).
#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "client_address.h"

namespace scored {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t default_max_clients = 100'000;

    // 0 per minute means no limit.
    explicit RateLimiter(int per_minute, size_t max_clients = default_max_clients,
                         int network_allowance = 1);
    // True when the client may go ahead (and spends one token). `key` names the client, as
    // client_network() gives it.
    bool allow(const std::string& key, Clock::time_point now = Clock::now());
    // The same for a client and its wider networks: it goes ahead (spending a token in each)
    // only when every group it belongs to has one left.
    bool allow(const ClientGroups& groups, Clock::time_point now = Clock::now());
    size_t tracked_clients() const;

private:
    struct Bucket {
        std::string key;
        double tokens;
        Clock::time_point updated;
        double scale;  // of the per-minute figure: the allowance of the bucket's tier
    };
    using Buckets = std::list<Bucket>;  // most recently used first
    // The key's bucket, refilled up to now.
    Bucket& bucket_for(const std::string& key, double scale, Clock::time_point now);

    double capacity_;
    double tokens_per_second_;
    double network_allowance_;
    size_t max_clients_;
    mutable std::mutex mutex_;
    Buckets buckets_;
    // Keys point into the list's nodes, which never move.
    std::unordered_map<std::string_view, Buckets::iterator> by_key_;
};

}  // namespace scored

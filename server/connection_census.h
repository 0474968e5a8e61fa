#pragma once
// The connections of every event loop counted together: how many are open, how many each client
// group holds (an address, its network, its site), and which connection makes way for a newcomer
// once the whole server is full. A loop owns its connections and tells the census how each
// stands; only connections idle between requests, or stuck with more unsent output than their
// bound, may be evicted, never one in the middle of a request. A standing is an atomic the owner
// changes without a lock and the census claims with a compare-and-swap, so a connection whose
// next request has begun can no longer be claimed, and a claimed one is closed by its owner.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "client_address.h"

namespace scored {

class ConnectionCensus {
public:
    using Clock = std::chrono::steady_clock;

    enum class Standing : uint8_t {
        busy,     // in a request: its head or body arriving, awaiting or writing its answer
        idle,     // between requests, nothing left to send
        stuck,    // not read on: more unsent output than its bound
        evicted,  // claimed to make way for a newcomer: its loop closes it
    };

    // Where a connection lives, so the census can tell its loop to close it.
    struct Owner {
        int loop = 0;
        int fd = -1;
        uint64_t generation = 0;
    };

    class Member {
    public:
        Member(ClientGroups groups, Owner owner, Clock::time_point now)
            : groups_(std::move(groups)), owner_(owner), quiet_since_(now) {}
        // False when the connection was evicted meanwhile: then its loop closes it.
        bool set_standing(Standing standing, Clock::time_point now);
        bool evicted() const { return standing_.load() == Standing::evicted; }
        const Owner& owner() const { return owner_; }

    private:
        friend class ConnectionCensus;
        const ClientGroups groups_;
        const Owner owner_;
        std::atomic<Standing> standing_ = Standing::idle;
        std::atomic<Clock::time_point> quiet_since_;  // since it last became idle or stuck
        // Under the census's mutex:
        size_t index_ = 0;     // in members_
        bool counted_ = true;  // false once it left or was evicted
    };

    struct Limits {
        int connections = 10'000;
        std::array<int, std::tuple_size_v<ClientGroups>> per_group = {64, 256, 1024};
    };

    struct Admission {
        enum class Outcome { admitted, group_full, server_full } outcome = Outcome::admitted;
        size_t full_tier = 0;                     // group_full: the tier of the group at its cap
        std::shared_ptr<Member> member;           // admitted: the newcomer's entry
        std::shared_ptr<Member> evicted;          // the connection whose place it took, if any
    };

    // `open_gauge` mirrors the number of connections counted.
    ConnectionCensus(Limits limits, std::atomic<int64_t>& open_gauge);

    // Admits a newcomer from `groups`: refused when one of its groups is at its cap (checked
    // before anything else); at the server's limit, it takes the place of an idle or stuck
    // connection, whose owner must then close it, or is refused when none may make way.
    Admission admit(const ClientGroups& groups, Owner owner, Clock::time_point now = Clock::now());
    // The connection closed; nothing when it was evicted (it left then).
    void leave(Member& member);
    int open() const;

private:
    std::shared_ptr<Member> claim_victim(const std::string& newcomer_group, Clock::time_point now);
    void remove(Member& member);

    const Limits limits_;
    std::atomic<int64_t>& open_gauge_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Member>> members_;
    std::unordered_map<std::string, int> group_counts_;
    std::minstd_rand random_;
};

}  // namespace scored

#include "connection_census.h"

namespace scored {
namespace {

using namespace std::chrono_literals;

// Candidates looked at for eviction: all of them in a small server, else a random sample.
constexpr size_t sample_size = 64;
constexpr size_t look_at_all_below = 256;
// An idle connection of a client that holds no more connections than the newcomer's is left
// alone this long after its last answer: it may well send its next request.
constexpr auto grace = 1s;

}  // namespace

bool ConnectionCensus::Member::set_standing(Standing standing, Clock::time_point now) {
    if (standing != Standing::busy) quiet_since_.store(now, std::memory_order_relaxed);
    Standing current = standing_.load();
    do {
        if (current == Standing::evicted) return false;
    } while (!standing_.compare_exchange_weak(current, standing));
    return true;
}

ConnectionCensus::ConnectionCensus(Limits limits, std::atomic<int64_t>& open_gauge)
    : limits_(limits), open_gauge_(open_gauge) {}

ConnectionCensus::Admission ConnectionCensus::admit(const ClientGroups& groups, Owner owner,
                                                    Clock::time_point now) {
    Admission admission;
    std::lock_guard lock(mutex_);
    for (size_t tier = 0; tier < groups.size(); ++tier) {
        if (groups[tier].empty()) continue;
        const auto it = group_counts_.find(groups[tier]);
        if (it != group_counts_.end() && it->second >= limits_.per_group[tier]) {
            admission.outcome = Admission::Outcome::group_full;
            admission.full_tier = tier;
            return admission;
        }
    }
    if (static_cast<int>(members_.size()) >= limits_.connections) {
        admission.evicted = claim_victim(groups[0], now);
        if (!admission.evicted) {
            admission.outcome = Admission::Outcome::server_full;
            return admission;
        }
        remove(*admission.evicted);
    }
    auto member = std::make_shared<Member>(groups, owner, now);
    member->index_ = members_.size();
    members_.push_back(member);
    for (const std::string& group : groups)
        if (!group.empty()) ++group_counts_[group];
    open_gauge_ = static_cast<int64_t>(members_.size());
    admission.member = std::move(member);
    return admission;
}

// Chosen from a sample: a stuck connection before an idle one, then the one whose client holds
// the most connections, the longest quiet among equals. An idle connection makes way only for a
// newcomer whose client holds fewer connections, or as many once it was quiet for a while: so
// whoever floods the server with connections loses its own first.
std::shared_ptr<ConnectionCensus::Member> ConnectionCensus::claim_victim(
    const std::string& newcomer_group, Clock::time_point now) {
    auto count_of = [this](const std::string& group) {
        const auto it = group_counts_.find(group);
        return it == group_counts_.end() ? 0 : it->second;
    };
    const int newcomer_count = newcomer_group.empty() ? 0 : count_of(newcomer_group);
    struct Candidate {
        Member* member = nullptr;
        Standing standing = Standing::busy;
        int count = 0;
        Clock::time_point quiet_since;
    };
    auto better = [](const Candidate& a, const Candidate& b) {
        if ((a.standing == Standing::stuck) != (b.standing == Standing::stuck))
            return a.standing == Standing::stuck;
        if (a.count != b.count) return a.count > b.count;
        return a.quiet_since < b.quiet_since;
    };
    const bool all = members_.size() <= look_at_all_below;
    const size_t tries = all ? members_.size() : sample_size;
    // A candidate may start a request while it is being chosen; then the next best is tried.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Candidate best;
        for (size_t i = 0; i < tries; ++i) {
            Member* m = members_[all ? i : random_() % members_.size()].get();
            const Standing standing = m->standing_.load();
            if (standing != Standing::idle && standing != Standing::stuck) continue;
            const Candidate c{m, standing, m->groups_[0].empty() ? 0 : count_of(m->groups_[0]),
                              m->quiet_since_.load(std::memory_order_relaxed)};
            if (!best.member || better(c, best)) best = c;
        }
        if (!best.member) return nullptr;
        if (best.standing == Standing::idle &&
            (best.count < newcomer_count ||
             (best.count == newcomer_count && now - best.quiet_since < grace)))
            return nullptr;
        Standing expected = best.standing;
        if (best.member->standing_.compare_exchange_strong(expected, Standing::evicted))
            return members_[best.member->index_];
    }
    return nullptr;
}

void ConnectionCensus::remove(Member& member) {
    member.counted_ = false;
    for (const std::string& group : member.groups_) {
        if (group.empty()) continue;
        const auto it = group_counts_.find(group);
        if (it != group_counts_.end() && --it->second <= 0) group_counts_.erase(it);
    }
    const size_t index = member.index_;
    if (index + 1 != members_.size()) {
        members_[index] = std::move(members_.back());
        members_[index]->index_ = index;
    }
    members_.pop_back();
    open_gauge_ = static_cast<int64_t>(members_.size());
}

void ConnectionCensus::leave(Member& member) {
    std::lock_guard lock(mutex_);
    if (member.counted_) remove(member);
}

int ConnectionCensus::open() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(members_.size());
}

}  // namespace scored

// The connections of all loops counted together: group caps come before the server's limit, and
// at the limit only an idle or stuck connection makes way, the flooder's first.
#include "connection_census.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace scored {
namespace {

using namespace std::chrono_literals;
using Outcome = ConnectionCensus::Admission::Outcome;
using Standing = ConnectionCensus::Standing;

class ConnectionCensusTest : public ::testing::Test {
protected:
    ConnectionCensus& make(int connections, std::array<int, 3> per_group = {64, 256, 1024}) {
        census.emplace(ConnectionCensus::Limits{connections, per_group}, open);
        return *census;
    }
    // Admits a connection from `address` (in the network 10.0.0.0/24) that turned `standing`.
    std::shared_ptr<ConnectionCensus::Member> join(const std::string& address, Standing standing,
                                                   ConnectionCensus::Clock::time_point when) {
        const auto admission = census->admit({address, "10.0.0.0/24", ""}, {0, next_fd++, 1}, when);
        EXPECT_EQ(admission.outcome, Outcome::admitted) << address;
        if (admission.member) admission.member->set_standing(standing, when);
        return admission.member;
    }
    ConnectionCensus::Admission newcomer(const std::string& address) {
        return census->admit({address, "10.0.0.0/24", ""}, {0, next_fd++, 1}, now);
    }

    const ConnectionCensus::Clock::time_point now = ConnectionCensus::Clock::time_point{} + 1h;
    const ConnectionCensus::Clock::time_point long_ago = now - 1min;
    std::atomic<int64_t> open = 0;
    std::optional<ConnectionCensus> census;
    int next_fd = 10;
};

TEST_F(ConnectionCensusTest, AClientAtItsCapIsRefusedBeforeAnyoneIsEvicted) {
    make(2, {1, 2, 2});
    const auto first = join("10.0.0.1", Standing::idle, long_ago);
    const auto second = join("10.0.0.2", Standing::idle, long_ago);
    for (const char* address : {"10.0.0.1", "10.0.0.3"}) {
        const auto refused = newcomer(address);
        EXPECT_EQ(refused.outcome, Outcome::group_full) << address;
        EXPECT_EQ(refused.full_tier, address == std::string("10.0.0.1") ? 0u : 1u);
    }
    EXPECT_FALSE(first->evicted());
    EXPECT_FALSE(second->evicted());
    EXPECT_EQ(open, 2);
}

// Whatever the newcomer, a connection in the middle of a request keeps its place.
TEST_F(ConnectionCensusTest, AtTheLimitOnlyIdleOrStuckConnectionsMakeWay) {
    struct Case {
        const char* what;
        Standing standing;
        bool makes_way;
    };
    for (const Case& c : {Case{"busy", Standing::busy, false}, Case{"idle", Standing::idle, true},
                          Case{"stuck", Standing::stuck, true}}) {
        make(3);
        std::vector<std::shared_ptr<ConnectionCensus::Member>> members;
        for (const char* address : {"10.0.0.1", "10.0.0.2", "10.0.0.3"})
            members.push_back(join(address, c.standing, long_ago));
        const auto admission = newcomer("10.0.0.9");
        EXPECT_EQ(admission.outcome, c.makes_way ? Outcome::admitted : Outcome::server_full)
            << c.what;
        EXPECT_EQ(admission.evicted != nullptr, c.makes_way) << c.what;
        EXPECT_EQ(open, 3) << c.what;
        if (!admission.evicted) continue;
        EXPECT_TRUE(admission.evicted->evicted());
        // Its loop learns it when it next changes the standing, and closing it counts nothing.
        EXPECT_FALSE(admission.evicted->set_standing(Standing::busy, now)) << c.what;
        census->leave(*admission.evicted);
        EXPECT_EQ(open, 3) << c.what;
        EXPECT_EQ(census->open(), 3);
    }
}

TEST_F(ConnectionCensusTest, TheFlooderLosesFirstAndAStuckConnectionBeforeAnIdleOne) {
    make(5);
    const auto player = join("10.0.0.1", Standing::idle, long_ago - 1min);  // the oldest
    std::vector<std::shared_ptr<ConnectionCensus::Member>> flood;
    for (int i = 0; i < 3; ++i) flood.push_back(join("10.0.0.66", Standing::idle, long_ago));
    const auto stuck = join("10.0.0.2", Standing::stuck, now);

    auto evicted = newcomer("10.0.0.9").evicted;
    EXPECT_EQ(evicted, stuck);
    evicted = newcomer("10.0.0.10").evicted;
    EXPECT_NE(std::find(flood.begin(), flood.end(), evicted), flood.end());
    EXPECT_FALSE(player->evicted());
}

// An idle connection of a client holding as many connections as the newcomer's is left alone
// for a moment after its answer: it may well send its next request.
TEST_F(ConnectionCensusTest, ARecentIdleConnectionIsSparedForAClientOfEqualWeight) {
    make(2);
    join("10.0.0.1", Standing::idle, now - 100ms);
    join("10.0.0.2", Standing::idle, now - 100ms);
    EXPECT_EQ(census->admit({"10.0.0.1", "", ""}, {0, 99, 1}, now).outcome, Outcome::server_full);
    EXPECT_EQ(census->admit({"10.0.0.1", "", ""}, {0, 99, 1}, now + 2s).outcome,
              Outcome::admitted);
    EXPECT_EQ(newcomer("10.0.0.3").outcome, Outcome::admitted) << "a fresh client may come in";
}

}  // namespace
}  // namespace scored

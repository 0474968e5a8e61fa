// Who a request is counted as: the client network, and the client behind trusted proxies.
#include "client_address.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace scored {
namespace {

TEST(ClientNetwork, IPv4StandsForItselfAndIPv6ForItsSlash64) {
    // IPv4-mapped addresses count as the IPv4 address inside them, so one client is not counted
    // twice. IPv6 keeps its first four groups, in lower case and without leading zeros. Text that
    // is not taken as an address, including one with a zone such as %eth0, comes back unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1.2.3.4", "1.2.3.4"},
        {"::ffff:1.2.3.4", "1.2.3.4"},
        {"2001:db8:1:2:a:b:c:d", "2001:db8:1:2::/64"},
        {"2001:DB8:0001:0002::1", "2001:db8:1:2::/64"},
        {"2001:db8::", "2001:db8::/64"},
        {"::1", "::/64"},
        {"fe80::1%eth0", "fe80::1%eth0"},
        {"not an address", "not an address"},
        {"", ""},
    };
    for (const auto& [address, network] : cases)
        EXPECT_EQ(client_network(address), network) << address;
}

TEST(ClientNetwork, AClientCountsInItsWiderNetworks) {
    // The groups run from narrow to wide: the client itself, its network, its site. An empty
    // string means that there is no such group.
    struct Case {
        const char* address;
        NetworkPrefixes prefixes;
        ClientGroups groups;
    };
    // Without settings the prefixes are /24 for IPv4 and /56 and /48 for IPv6. A /56 ends inside
    // the fourth group: 2ff is 02ff, of which only the upper byte stays, giving 200, while 2
    // becomes 0 and vanishes from the text. With the network at 48 and the site at 56, the site
    // would be narrower than the network, so it is left empty.
    const Case cases[] = {
        {"1.2.3.4", {}, {"1.2.3.4", "1.2.3.0/24", ""}},
        {"::ffff:1.2.3.4", {}, {"1.2.3.4", "1.2.3.0/24", ""}},
        {"2001:db8:1:2:a:b:c:d", {}, {"2001:db8:1:2::/64", "2001:db8:1::/56", "2001:db8:1::/48"}},
        {"2001:db8:1:2ff::1", {}, {"2001:db8:1:2ff::/64", "2001:db8:1:200::/56", "2001:db8:1::/48"}},
        // a prefix no wider than the tier below counts no wider network
        {"1.2.3.4", {.ipv4_network = 32}, {"1.2.3.4", "", ""}},
        {"1.2.3.4", {.ipv4_network = 16}, {"1.2.3.4", "1.2.0.0/16", ""}},
        {"2001:db8:1:2::1", {.ipv6_network = 64, .ipv6_site = 48}, {"2001:db8:1:2::/64", "", "2001:db8:1::/48"}},
        {"2001:db8:1:2::1", {.ipv6_network = 48, .ipv6_site = 56}, {"2001:db8:1:2::/64", "2001:db8:1::/48", ""}},
        {"not an address", {}, {"not an address", "", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(client_groups(c.address, c.prefixes), c.groups) << c.address;
}

TEST(TrustedProxies, TheClientIsTheLastUntrustedHopOfATrustedPeersHeader) {
    const TrustedProxies trusted({"10.0.0.0/8", "fd00::/8", "192.0.2.7"});
    struct Case {
        const char* peer;
        const char* forwarded_for;
        const char* client;
    };
    const Case cases[] = {
        {"203.0.113.5", "1.2.3.4", "203.0.113.5"},  // never from an untrusted peer
        {"192.0.2.8", "1.2.3.4", "192.0.2.8"},      // a single address trusts only itself
        {"10.1.2.3", "", "10.1.2.3"},
        {"10.1.2.3", "1.2.3.4", "1.2.3.4"},
        {"10.1.2.3", " 1.2.3.4 \t", "1.2.3.4"},
        {"10.1.2.3", "1.2.3.4, 10.9.9.9", "1.2.3.4"},
        {"10.1.2.3", "6.6.6.6, 1.2.3.4, 10.9.9.9", "1.2.3.4"},  // what the client wrote itself
        {"10.1.2.3", "1.2.3.4, garbage", "10.1.2.3"},            // a malformed hop ends the walk
        {"10.1.2.3", "garbage, 10.9.9.9", "10.9.9.9"},
        {"10.1.2.3", "1.2.3.4,,10.9.9.9", "10.9.9.9"},
        {"10.1.2.3", "1.2.3.4:8080", "10.1.2.3"},
        {"10.1.2.3", "1.2.3.4,", "10.1.2.3"},
        {"::ffff:10.1.2.3", "2001:DB8::1", "2001:db8::1"},  // canonical text, IPv4-mapped peer
        {"fd12::1", "192.0.2.7, 10.0.0.1", "192.0.2.7"},     // all trusted: the furthest one
    };
    for (const Case& c : cases)
        EXPECT_EQ(trusted.client_address(c.peer, c.forwarded_for), c.client)
            << c.peer << " forwarding [" << c.forwarded_for << "]";

    EXPECT_EQ(TrustedProxies().client_address("10.1.2.3", "1.2.3.4"), "10.1.2.3")
        << "no trusted proxies: the header is ignored";
    // The one-call form takes the trusted blocks as a list and must give the same answer as the
    // class.
    EXPECT_EQ(effective_client_address("10.1.2.3", "1.2.3.4, 10.0.0.1", {"10.0.0.0/8"}),
              "1.2.3.4");
}

TEST(TrustedProxies, OnlyAddressesAndCidrBlocksAreAccepted) {
    // Prefixes of 32 and 128 are the largest for their families, and 0 is allowed and covers every
    // IPv4 address. The check and the constructor are tried together so that they cannot disagree.
    for (const char* good : {"10.0.0.0/8", "10.0.0.1", "fd00::/8", "::1", "0.0.0.0/0", "1.2.3.4/32",
                             "2001:db8::/128"}) {
        EXPECT_TRUE(TrustedProxies::is_valid_block(good)) << good;
        EXPECT_NO_THROW(TrustedProxies({good})) << good;
    }
    // Too long a prefix for the family, a missing, negative or trailing-text prefix, a host name,
    // an incomplete address and no address at all.
    for (const char* bad : {"10.0.0.0/33", "fd00::/129", "10.0.0.0/", "10.0.0.0/8x", "10.0.0.0/-1",
                            "proxy.example", "", "10.0.0", "/8"}) {
        EXPECT_FALSE(TrustedProxies::is_valid_block(bad)) << bad;
        // One bad entry refuses the whole list, even after a good one, so a typing mistake cannot
        // silently shrink the set of proxies.
        EXPECT_THROW(TrustedProxies({"10.0.0.1", bad}), std::invalid_argument) << bad;
    }
    // Host bits of a block do not matter.
    EXPECT_TRUE(TrustedProxies({"10.1.2.3/8"}).contains("10.200.0.1"));
    // Only the first 8 bits count for a /8: 10 matches whatever follows, and 11 does not.
    EXPECT_FALSE(TrustedProxies({"10.0.0.0/8"}).contains("11.0.0.1"));
}

}  // namespace
}  // namespace scored

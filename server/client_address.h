#pragma once
// Who a client is: the network a rate limit, a connection cap or a ban applies to, and the
// client behind a trusted reverse proxy.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scored {

// The unit one client is counted as. IPv4 addresses (also written IPv4-mapped, "::ffff:1.2.3.4")
// stand for themselves; an IPv6 address stands for its /64, since one subscriber usually gets a
// whole /64. Text that is not an address is answered unchanged.
//   "1.2.3.4" -> "1.2.3.4", "2001:db8:1:2:a:b:c:d" -> "2001:db8:1:2::/64"
std::string client_network(const std::string& address);

// The wider networks a client is counted in besides its own address or /64, as prefix lengths.
// A prefix no shorter than the narrower group's counts no wider network (IPv4 32, IPv6 64).
struct NetworkPrefixes {
    int ipv4_network = 24;
    int ipv6_network = 56;
    int ipv6_site = 48;
};

// The groups a client counts against, narrowest first: its client_network(), its network (IPv4
// /24, IPv6 /56) and its site (IPv6 /48); "" where that tier adds no wider network (IPv4 has no
// site). Text that is not an address is its own only group.
//   "1.2.3.4" -> {"1.2.3.4", "1.2.3.0/24", ""}
//   "2001:db8:1:2::5" -> {"2001:db8:1:2::/64", "2001:db8:1::/56", "2001:db8:1::/48"}
using ClientGroups = std::array<std::string, 3>;
ClientGroups client_groups(const std::string& address, const NetworkPrefixes& prefixes);

// The reverse proxies whose X-Forwarded-For header is believed: addresses or CIDR blocks
// ("10.0.0.0/8", "fd00::/8", "192.0.2.7").
class TrustedProxies {
public:
    TrustedProxies() = default;
    // Throws std::invalid_argument naming the first entry that is not an address or block.
    explicit TrustedProxies(const std::vector<std::string>& blocks);

    static bool is_valid_block(std::string_view block);
    bool contains(std::string_view address) const;

    // The client a request comes from. Only a trusted peer's X-Forwarded-For is read: walked from
    // the right (the hop nearest to us), trusted hops are skipped and the first untrusted one is
    // the client. A malformed entry ends the walk at the hop to its right (or the peer itself).
    std::string client_address(const std::string& peer, std::string_view forwarded_for) const;

private:
    // Every address as IPv6 bytes, IPv4 ones mapped into ::ffff:0:0/96.
    using Bytes = std::array<uint8_t, 16>;
    struct Block {
        Bytes network;
        int prefix_bits;
    };
    static std::optional<Block> parse_block(std::string_view text);
    bool contains(const Bytes& address) const;

    std::vector<Block> blocks_;
};

// The same for one request, parsing the trusted list on the way; a server keeps a TrustedProxies.
std::string effective_client_address(const std::string& peer, std::string_view forwarded_for,
                                     const std::vector<std::string>& trusted_proxies);

}  // namespace scored

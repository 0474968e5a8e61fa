/*
 * Turns address text into 16 bytes, with IPv4 mapped into IPv6, so that one set of prefix
 * operations serves both families. The grouping functions mask those bytes and print them back as
 * the keys a client is counted under. TrustedProxies parses its blocks once into the same form,
 * then compares peers and forwarded hops with them. Prefix lengths are therefore held in IPv6 bits
 * inside, and 96 is added or taken off where IPv4 lengths come in or go out as text.
 */
#include "client_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace scored {
namespace {

using Bytes = std::array<uint8_t, 16>;

constexpr int ipv4_mapped_prefix_bits = 96;

bool is_ipv4_mapped(const Bytes& bytes) {
    static constexpr uint8_t prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return std::equal(std::begin(prefix), std::end(prefix), bytes.begin());
}

// An IPv4 or IPv6 address in text, IPv4 mapped into IPv6; nullopt for anything else.
std::optional<Bytes> parse_address(std::string_view text) {
    // inet_pton needs a terminated string; no address is longer than this.
    char buffer[INET6_ADDRSTRLEN];
    // The size test leaves room for the terminator written below.
    if (text.empty() || text.size() >= sizeof buffer) return std::nullopt;
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = '\0';

    Bytes bytes{};
    // IPv6 is tried first, so an address already written in mapped form gives the same bytes as
    // its dotted form does below.
    if (inet_pton(AF_INET6, buffer, bytes.data()) == 1) return bytes;
    in_addr ipv4{};
    if (inet_pton(AF_INET, buffer, &ipv4) != 1) return std::nullopt;
    bytes[10] = bytes[11] = 0xff;
    std::memcpy(&bytes[12], &ipv4, sizeof ipv4);
    return bytes;
}

// Canonical text: dotted IPv4 for IPv4 and IPv4-mapped addresses, RFC 5952 IPv6 otherwise.
std::string address_text(const Bytes& bytes) {
    char buffer[INET6_ADDRSTRLEN];
    if (is_ipv4_mapped(bytes)) return inet_ntop(AF_INET, &bytes[12], buffer, sizeof buffer);
    return inet_ntop(AF_INET6, bytes.data(), buffer, sizeof buffer);
}

// Clears every bit after the prefix. For 20 bits, bytes 0 and 1 keep 8 bits, byte 2 keeps 4
// (0xff00 >> 4 is 0x0ff0, whose low byte is 0xf0) and the rest become 0.
void keep_prefix(Bytes& bytes, int prefix_bits) {
    for (int i = 0; i < 16; ++i) {
        const int kept = std::clamp(prefix_bits - 8 * i, 0, 8);
        bytes[static_cast<size_t>(i)] &= static_cast<uint8_t>(0xff00u >> kept);
    }
}

// Only a is masked: b must already have its bits beyond the prefix cleared, as parse_block()
// leaves them.
bool same_prefix(const Bytes& a, const Bytes& b, int prefix_bits) {
    Bytes masked = a;
    keep_prefix(masked, prefix_bits);
    return masked == b;
}

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string client_network(const std::string& address) {
    std::optional<Bytes> bytes = parse_address(address);
    if (!bytes) return address;
    // Has to come before the masking: a mapped address starts with 80 zero bits, so cutting to 64
    // would put every IPv4 client into one group.
    if (is_ipv4_mapped(*bytes)) return address_text(*bytes);
    keep_prefix(*bytes, 64);
    return address_text(*bytes) + "/64";
}

ClientGroups client_groups(const std::string& address, const NetworkPrefixes& prefixes) {
    ClientGroups groups = {client_network(address), "", ""};
    const std::optional<Bytes> bytes = parse_address(address);
    if (!bytes) return groups;
    const bool ipv4 = is_ipv4_mapped(*bytes);
    // Prefix lengths counted in the IPv6 form, where IPv4 is mapped below ::ffff:0:0/96.
    const int own = ipv4 ? 128 : 64;
    // An IPv4 /24 becomes 96 + 24 = 120 here; the 0 marks the tier IPv4 does not have.
    const std::array<int, 2> wider =
        ipv4 ? std::array<int, 2>{ipv4_mapped_prefix_bits + prefixes.ipv4_network, 0}
             : std::array<int, 2>{prefixes.ipv6_network, prefixes.ipv6_site};
    int narrower = own;
    for (size_t tier = 0; tier < wider.size(); ++tier) {
        const int bits = wider[tier];
        // A tier counts only if it is strictly wider than the last one used. With IPv6 prefixes 64
        // and 48, the first is skipped and its group stays "", while 48 is still compared with 64
        // and used.
        if (bits <= 0 || bits >= narrower) continue;
        Bytes network = *bytes;
        keep_prefix(network, bits);
        groups[tier + 1] =
            address_text(network) + "/" + std::to_string(ipv4 ? bits - ipv4_mapped_prefix_bits : bits);
        narrower = bits;
    }
    return groups;
}

// Without a slash the block is the single address. The length is read in the address's own family,
// so a block written in IPv4-mapped form takes 0 to 32, not 96 to 128.
std::optional<TrustedProxies::Block> TrustedProxies::parse_block(std::string_view text) {
    const size_t slash = text.find('/');
    const std::optional<Bytes> address = parse_address(text.substr(0, slash));
    if (!address) return std::nullopt;
    const bool ipv4 = is_ipv4_mapped(*address);
    const int max_bits = ipv4 ? 32 : 128;
    int bits = max_bits;
    if (slash != std::string_view::npos) {
        const std::string_view digits = text.substr(slash + 1);
        const char* const last = digits.data() + digits.size();
        const auto [end, error] = std::from_chars(digits.data(), last, bits);
        // Refuses an empty length, trailing characters and lengths out of range, instead of
        // falling back to a single address.
        if (digits.empty() || error != std::errc() || end != last || bits < 0 || bits > max_bits)
            return std::nullopt;
    }
    Block block{*address, ipv4 ? ipv4_mapped_prefix_bits + bits : bits};
    keep_prefix(block.network, block.prefix_bits);
    return block;
}

TrustedProxies::TrustedProxies(const std::vector<std::string>& blocks) {
    for (const std::string& text : blocks) {
        const std::optional<Block> block = parse_block(text);
        if (!block) throw std::invalid_argument("not an address or CIDR block: " + text);
        blocks_.push_back(*block);
    }
}

bool TrustedProxies::is_valid_block(std::string_view block) {
    return parse_block(block).has_value();
}

bool TrustedProxies::contains(const Bytes& address) const {
    return std::any_of(blocks_.begin(), blocks_.end(), [&](const Block& block) {
        return same_prefix(address, block.network, block.prefix_bits);
    });
}

bool TrustedProxies::contains(std::string_view address) const {
    const std::optional<Bytes> bytes = parse_address(address);
    return bytes && contains(*bytes);
}

// For "A, B, C" with only C in the blocks, the client becomes C, then B, and the walk stops; A,
// which the sender may have made up, is never read. An empty header leaves the peer.
std::string TrustedProxies::client_address(const std::string& peer,
                                           std::string_view forwarded_for) const {
    if (!contains(peer)) return peer;
    std::string client = peer;
    for (std::string_view rest = forwarded_for; !trimmed(rest).empty();) {
        const size_t comma = rest.rfind(',');
        const std::string_view entry =
            trimmed(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
        const std::optional<Bytes> hop = parse_address(entry);
        // An empty entry between commas ends the walk here as well.
        if (!hop) break;
        // Set before the test below, so when every hop is in the blocks the leftmost one is the
        // client.
        client = address_text(*hop);
        if (!contains(*hop)) break;
    }
    return client;
}

// Throws like the constructor when an entry of the list does not parse, even if the header is
// empty.
std::string effective_client_address(const std::string& peer, std::string_view forwarded_for,
                                     const std::vector<std::string>& trusted_proxies) {
    return TrustedProxies(trusted_proxies).client_address(peer, forwarded_for);
}

}  // namespace scored

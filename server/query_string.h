#pragma once
// Byte-exact reading of a request's query string. The game percent-encodes every byte of a
// player name except A-Z, 0-9 and "[]-+_", and sends "+" as itself, so "+" is kept as "+"
// (form decoding would turn it into a space).
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace scored {

// Decodes %XX escapes (either case of hex digit); nullopt for a malformed escape.
std::optional<std::string> percent_decode(std::string_view text);

struct QueryString {
    std::map<std::string, std::string, std::less<>> values;
    std::string error;  // empty when the query was well formed
};

// Splits "a=1&b=2" (the part after "?"); a malformed escape or a repeated key is an error.
QueryString parse_query_string(std::string_view query);

}  // namespace scored

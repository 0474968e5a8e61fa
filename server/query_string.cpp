#include "query_string.h"

#include <algorithm>

namespace scored {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hex_value(text[i + 1]);
        const int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

QueryString parse_query_string(std::string_view query) {
    QueryString result;
    while (!query.empty()) {
        const size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (pair.empty()) continue;
        const size_t equals = pair.find('=');
        const auto key = percent_decode(pair.substr(0, equals));
        const auto value = percent_decode(
            equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
        if (!key || !value) {
            result.error = "malformed percent escape";
            return result;
        }
        if (!result.values.emplace(*key, *value).second) {
            // Named only when it is plain text: the reason line never carries control bytes.
            const bool plain = std::all_of(key->begin(), key->end(),
                                           [](char c) { return c > 0x20 && c < 0x7F; });
            result.error = plain ? "repeated parameter " + *key : "repeated parameter";
            return result;
        }
    }
    return result;
}

}  // namespace scored

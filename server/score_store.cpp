#include "score_store.h"

#include <libpq-fe.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "postgres_store.h"
#include "sqlite_store.h"

namespace scored {
namespace {

// "postgresql://user:password@host/...": the password, up to the last '@' before the path.
void add_url_password(std::string_view text, size_t scheme_end,
                      std::vector<std::pair<size_t, size_t>>& ranges) {
    const size_t authority = scheme_end + 3;
    const size_t authority_end = std::min(text.find_first_of("/?#", authority), text.size());
    const size_t at = text.rfind('@', authority_end);
    if (at == std::string_view::npos || at < authority) return;
    const size_t colon = text.find(':', authority);
    if (colon < at) ranges.emplace_back(colon + 1, at);
}

// "password=secret" in a URL query or a key=value string; the value may be quoted ('...').
void add_password_setting(std::string_view text, size_t key,
                          std::vector<std::pair<size_t, size_t>>& ranges) {
    size_t begin = key + std::string_view("password=").size();
    size_t end = text.find_first_of("& \t", begin);
    if (begin < text.size() && text[begin] == '\'') {
        ++begin;
        for (end = begin; end < text.size() && text[end] != '\''; ++end)
            if (text[end] == '\\') ++end;
    }
    ranges.emplace_back(begin, std::min(end, text.size()));
}

size_t find_ignoring_case(std::string_view text, std::string_view word, size_t from) {
    for (size_t at = from; at + word.size() <= text.size(); ++at)
        if (strncasecmp(text.data() + at, word.data(), word.size()) == 0) return at;
    return std::string_view::npos;
}

bool looks_like_url_or_settings(const std::string& location) {
    // "scheme:..." (a URL of any kind), or "://" anywhere.
    const size_t scheme_end = location.find_first_not_of(
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-");
    const bool scheme = scheme_end > 0 && scheme_end != std::string::npos &&
                        location[scheme_end] == ':' &&
                        std::isalpha(static_cast<unsigned char>(location[0]));
    // "key=value ..." as libpq takes it; a real path with '=' can start with "/" or "./".
    const bool settings = location.find('=') != std::string::npos && location[0] != '/' &&
                          location[0] != '.';
    return scheme || settings || location.find("://") != std::string::npos;
}

}  // namespace

namespace {
constexpr std::array<std::pair<ReplayState, std::string_view>, 6> state_texts = {{
    {ReplayState::pending, "pending"},
    {ReplayState::verifying, "verifying"},
    {ReplayState::verified, "verified"},
    {ReplayState::rejected, "rejected"},
    {ReplayState::unverifiable, "unverifiable"},
    {ReplayState::failed, "failed"},
}};
}  // namespace

std::string_view state_text(ReplayState state) {
    for (const auto& [known, text] : state_texts)
        if (known == state) return text;
    return "failed";
}

std::optional<ReplayState> state_from_text(std::string_view text) {
    for (const auto& [state, known] : state_texts)
        if (known == text) return state;
    return std::nullopt;
}

bool is_postgres_location(const std::string& location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

bool is_valid_location(const std::string& location) {
    if (location.empty()) return false;
    if (!is_postgres_location(location)) return !looks_like_url_or_settings(location);
    // libpq's own parser; its message is not used, as it may quote the password.
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(location.c_str(), &error);
    PQfreemem(error);
    PQconninfoFree(options);
    return options != nullptr;
}

std::vector<std::pair<size_t, size_t>> password_ranges(std::string_view text) {
    std::vector<std::pair<size_t, size_t>> ranges;
    for (size_t at = text.find("://"); at != std::string_view::npos; at = text.find("://", at + 1))
        add_url_password(text, at, ranges);
    for (size_t at = find_ignoring_case(text, "password=", 0); at != std::string_view::npos;
         at = find_ignoring_case(text, "password=", at + 1))
        add_password_setting(text, at, ranges);

    std::erase_if(ranges, [](const auto& range) { return range.first >= range.second; });
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<size_t, size_t>> merged;
    for (const auto& range : ranges) {
        if (!merged.empty() && range.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    return merged;
}

std::string without_password(const std::string& location) {
    std::string shown = location;
    const auto ranges = password_ranges(location);
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range)
        shown.replace(range->first, range->second - range->first, "***");
    return shown;
}

std::unique_ptr<ScoreStore> open_store(const std::string& location, StoreRole role, Sync sync,
                                       const std::string& password,
                                       std::chrono::milliseconds timeout) {
    return is_postgres_location(location) ? open_postgres_store(location, role, sync, password, timeout)
                                          : open_sqlite_store(location, role, sync, timeout);
}

}  // namespace scored

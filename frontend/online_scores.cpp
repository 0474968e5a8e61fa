#include "frontend/online_scores.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>

#include "frontend/descramble.h"
#include "frontend/text_number.h"
#include "kit/stream.h"
#include "kit/utf8.h"

namespace quorvane {
namespace {

constexpr ScrambledText stored_address(QUORVANE_DEFAULT_SCORE_SERVER);
constexpr ScrambledText stored_list_name(QUORVANE_DEFAULT_SCORE_LIST);
constexpr const char* launch_counter = "quorvane.cnt";

std::string setting(const char* variable, const std::string& fallback) {
    const char* value = std::getenv(variable);
    return value && *value ? value : fallback;
}

kit::StreamRef request(const std::string& path) { return kit::open_stream(online_scores().base_url + path); }

// Records are the same when their names match and their scores and levels have the same value.
using RecordKey = std::tuple<std::int32_t, std::string, std::int32_t>;
RecordKey record_key(std::string_view score, const std::string& name, std::string_view level) {
    return {parse_leading_int(score), name, parse_leading_int(level)};
}

}  // namespace

ScoreService score_service() {
    return {setting("QUORVANE_SCORE_SERVER", stored_address.restore()),
            setting("QUORVANE_SCORE_LIST", stored_list_name.restore())};
}

OnlineScores& online_scores() {
    static OnlineScores state;
    return state;
}

std::string percent_encode_name(std::string_view utf8) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char32_t c : kit::decode_utf8(utf8)) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '[' || c == ']' || c == '-' ||
                           c == '+' || c == '_';
        if (plain) {
            out += static_cast<char>(c);
            continue;
        }
        const auto byte = static_cast<unsigned>(c <= 0xFF ? c : U'?');
        out += '%';
        out += hex[byte >> 4];
        out += hex[byte & 0xF];
    }
    return out;
}

void open_score_exchange(std::string_view list_name, std::string_view base_url) {
    auto& s = online_scores();
    s.list_name = list_name;
    s.base_url = base_url;
    kit::close_stream(request("/net_getsize.php?s=" + s.list_name));  // the server learns of the list
}

void close_score_exchange() {
    auto& s = online_scores();
    s.base_url.clear();
    s.list_name.clear();
    s.online_list.clear();
}

void post_score(std::string_view name, std::int32_t score, std::int32_t level) {
    const auto& s = online_scores();
    kit::close_stream(request("/net_write.php?f=" + s.list_name + "&s=" + std::to_string(score) +
                              "&n=" + percent_encode_name(name) + "&l=" + std::to_string(level)));
}

int fetch_online_list() {
    auto& s = online_scores();
    const auto body = request("/" + s.list_name);
    if (!body) return 0;
    read_online_list(body, s.online_list);
    kit::close_stream(body);
    return 1;
}

void read_online_list(const kit::StreamRef& reply, std::vector<OnlineEntry>& list) {
    // A set of the records held, so that a long reply (any server may send one) costs no more
    // than sorting it would.
    std::set<RecordKey> known;
    for (const OnlineEntry& e : list) known.insert(record_key(e.score, e.name, e.level));
    while (!kit::stream_eof(reply)) {
        std::string score = kit::read_line(reply), name = kit::read_line(reply), level = kit::read_line(reply);
        if (known.insert(record_key(score, name, level)).second)
            list.push_back({std::move(score), std::move(name), std::move(level)});
    }
    std::stable_sort(list.begin(), list.end(), [](const OnlineEntry& a, const OnlineEntry& b) {
        return parse_leading_int(a.score) > parse_leading_int(b.score);
    });
}

int fetch_launch_count() {
    open_score_exchange("", "http::" + score_service().address);
    const auto reply = request(std::string("/net_counter.php?f=") + launch_counter);
    const int count = reply ? read_launch_count(reply) : 0;
    kit::close_stream(reply);
    close_score_exchange();
    return count;
}

int read_launch_count(const kit::StreamRef& reply) { return parse_leading_int(kit::read_line(reply)); }

}  // namespace quorvane

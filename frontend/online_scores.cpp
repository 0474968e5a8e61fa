/*
 * Talks to the score server: it uploads scores and replays, fetches replays and the launch count,
 * and merges the server's list into online_list. The server address and list name live in the
 * shared online_scores() state, which open_score_exchange fills and close_score_exchange empties.
 * Requests are built from that state, so the exchange has to be open before the post and fetch
 * calls. Replies to the list request go through read_online_list, which drops repeated records and
 * sorts by score.
 */
#include "frontend/online_scores.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>
#include <optional>
#include <tuple>

#include "frontend/descramble.h"
#include "frontend/text_number.h"
#include "kit/stream.h"
#include "kit/system.h"
#include "kit/utf8.h"
#include "replay/replay_file.h"

namespace quorvane {
namespace {

// Kept scrambled in the executable and restored in score_service when an environment variable does
// not replace them.
constexpr ScrambledText stored_address(QUORVANE_DEFAULT_SCORE_SERVER);
constexpr ScrambledText stored_list_name(QUORVANE_DEFAULT_SCORE_LIST);
constexpr const char* launch_counter = "quorvane.cnt";
constexpr const char* marks_line = "marks";  // first line of a list reply with verified marks

static_assert(max_replay_bytes <= kit::http_post_limit, "a stored replay must fit in an upload");

// A variable that is set but empty counts as unset.
std::string setting(const char* variable, const std::string& fallback) {
    const char* value = std::getenv(variable);
    return value && *value ? value : fallback;
}

kit::StreamRef request(const std::string& path) { return kit::open_stream(online_scores().base_url + path); }

// The list, score, name and level of a record as write requests and replay uploads carry them.
std::string record_query(std::string_view name, std::int32_t score, std::int32_t level) {
    return "f=" + online_scores().list_name + "&s=" + std::to_string(score) + "&n=" + percent_encode_name(name) +
           "&l=" + std::to_string(level);
}

// Records are the same when their names match and their scores and levels have the same value.
using RecordKey = std::tuple<std::int32_t, std::string, std::int32_t>;
RecordKey record_key(std::string_view score, const std::string& name, std::string_view level) {
    return {parse_leading_int(score), name, parse_leading_int(level)};
}

// The id after a verified mark ("1 17"): whole digits after the blanks, 0 for anything else.
std::int64_t record_id_after_mark(std::string_view mark) {
    // For "1 17" the search from index 1 finds the digits at 2 and gives 17. "17" has no blank
    // after the mark (start is 1), "1" has nothing after it, and "1 17x" leaves a character
    // unread, so these give 0.
    const std::size_t start = mark.find_first_not_of(' ', 1);
    if (mark.substr(0, 1) != "1" || start == 1 || start == std::string_view::npos) return 0;
    const std::string_view digits = mark.substr(start);
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    return error == std::errc() && end == digits.data() + digits.size() && id > 0 ? id : 0;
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

// Sends one byte per character, not UTF-8: U+00E9 becomes %E9, and a character above 0xFF becomes
// %3F, a question mark. Lower-case letters are escaped too, "a" as %61.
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
    // Both fields must be set before the request below, which reads them.
    s.list_name = list_name;
    s.base_url = base_url;
    kit::close_stream(request("/net_getsize.php?s=" + s.list_name));  // the server learns of the list
}

// Also drops the fetched records, so a caller that needs them has to use them before closing.
void close_score_exchange() {
    auto& s = online_scores();
    s.base_url.clear();
    s.list_name.clear();
    s.online_list.clear();
}

void post_score(std::string_view name, std::int32_t score, std::int32_t level) {
    kit::close_stream(request("/net_write.php?" + record_query(name, score, level)));
}

void post_replay(std::string_view name, std::int32_t score, std::int32_t level, std::string_view replay) {
    kit::post_bytes(online_scores().base_url + "/net_replay.php?" + record_query(name, score, level) +
                        "&p=" + std::string(kit::system_name()),
                    replay);
}

int fetch_online_list() {
    auto& s = online_scores();
    // Older servers ignore the query, or the ids in it.
    const auto body = request("/" + s.list_name + "?marks=1&ids=1");
    // Without a reply the list keeps what it held.
    if (!body) return 0;
    read_online_list(body, s.online_list);
    kit::close_stream(body);
    return 1;
}

std::optional<std::string> fetch_replay(std::int64_t replay_id) {
    auto& s = online_scores();
    const auto bytes = kit::load_bytes(s.base_url + "/net_replay.php?f=" + s.list_name + "&id=" + std::to_string(replay_id));
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// Adds to the records already in the list instead of replacing them, so fetching twice does not
// double them.
void read_online_list(const kit::StreamRef& reply, std::vector<OnlineEntry>& list) {
    // The records held by key, so that a long reply (any server may send one) costs no more than
    // sorting it would.
    std::map<RecordKey, std::size_t> known;
    for (std::size_t i = 0; i < list.size(); ++i) known.emplace(record_key(list[i].score, list[i].name, list[i].level), i);

    // An older server starts with the first record's score instead of the marks line.
    std::optional<std::string> first_line;
    if (!kit::stream_eof(reply)) first_line = kit::read_line(reply);
    const bool marked = first_line == marks_line;
    // The marks line is consumed here; any other first line stays held, and next_line hands it out
    // as the first score.
    if (marked) first_line.reset();
    const auto next_line = [&] {
        if (!first_line) return kit::read_line(reply);
        std::string line = std::move(*first_line);
        first_line.reset();
        return line;
    };

    // The held line is tested as well, because reading it may already have reached the end of the
    // stream.
    while (first_line || !kit::stream_eof(reply)) {
        OnlineEntry entry;
        entry.score = next_line();
        entry.name = next_line();
        entry.level = next_line();
        if (marked) {
            const std::string mark = next_line();
            entry.verified = parse_leading_int(mark) == 1;
            // A mark of "1" with no id still verifies the record but leaves it without a usable
            // replay id.
            if (entry.verified) entry.replay_id = record_id_after_mark(mark);
        }
        // The index offered is the one push_back will give the entry. When the key is already
        // known, emplace changes nothing and held points to the earlier record.
        const auto [held, added] = known.emplace(record_key(entry.score, entry.name, entry.level), list.size());
        if (added) {
            list.push_back(std::move(entry));
        } else if (entry.verified && !list[held->second].verified) {
            // Replaced in place: the key is equal, so the index in known stays right.
            list[held->second] = std::move(entry);  // the verified copy is the one shown
        }
    }
    // Sorting waits until the end because it moves the records that known refers to by index.
    // Being stable, it leaves equal scores in the order they had.
    std::stable_sort(list.begin(), list.end(), [](const OnlineEntry& a, const OnlineEntry& b) {
        return parse_leading_int(a.score) > parse_leading_int(b.score);
    });
}

// Borrows the shared exchange with an empty list name and closes it afterwards, so an exchange
// already open, and its online_list, are lost. Gives 0 when there is no reply.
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

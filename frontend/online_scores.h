// The client of the score server: the launch counter, score submissions with their replays and the
// online list, each a plain HTTP/1.0 request through the kit (GETs as "http::" streams, the replay
// as a POST), finished inside the current frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/stream.h"

namespace quorvane {

struct OnlineEntry {
    std::string score;  // as received
    std::string name;
    std::string level;
    bool verified = false;  // the server played the record's replay to exactly this score and level
    std::int64_t replay_id = 0;  // a verified record's id, to download its replay by; 0: none given
};

// Where the online list lives. The defaults are carried scrambled in the program; a deployment
// may override them with the environment variables QUORVANE_SCORE_SERVER and QUORVANE_SCORE_LIST.
struct ScoreService {
    std::string address;    // host, optionally with ":port" and a path
    std::string list_name;  // the list's path below the address and its name in requests
};
ScoreService score_service();

// The state of one exchange with the server; nothing of it outlives the exchange.
struct OnlineScores {
    std::string base_url;   // "http::" + address, "" outside an exchange
    std::string list_name;  // "" for the launch count
    std::vector<OnlineEntry> online_list;
};
OnlineScores& online_scores();

// The name as it travels in a request: A-Z, 0-9, "[", "]", "-", "+" and "_" as they are, every
// other byte (one byte per character) as "%" and two upper-case hexadecimal digits.
std::string percent_encode_name(std::string_view utf8);

void open_score_exchange(std::string_view list_name, std::string_view base_url);
void close_score_exchange();
void post_score(std::string_view name, std::int32_t score, std::int32_t level);
// Uploads the replay of the game behind a score sent with post_score, for the server to verify.
// What the server answers changes nothing here.
void post_replay(std::string_view name, std::int32_t score, std::int32_t level, std::string_view replay);
// Downloads and parses the list into online_list: 0 when it cannot be fetched, else 1.
int fetch_online_list();
// The replay of the exchange's list's verified record with that id, as the server keeps it
// (unchecked); nothing when it cannot be fetched.
std::optional<std::string> fetch_replay(std::int64_t replay_id);
// The number of launches counted so far (this one included); 0 when the server cannot answer.
int fetch_launch_count();

// The replies' readers. A list reply is three lines per record (score, name, level), or, when its
// first line is "marks", four (then "1" for a verified record, which a server asked for ids
// follows with a blank and the record's id: "1 17"): a record the list already holds is not added again (it
// becomes verified when the copy is), and the list ends highest score first.
void read_online_list(const kit::StreamRef& reply, std::vector<OnlineEntry>& list);
// The counter reply's first line as a number.
int read_launch_count(const kit::StreamRef& reply);

}  // namespace quorvane

#pragma once
// Downloads of verified replays (GET /net_replay.php?f=LIST&id=N), and the validators that let
// clients and caches in front of the server keep replies: an entity tag made from the bytes, a
// Cache-Control lifetime, and 304 for a client that names the tag it holds.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "http_front.h"
#include "query_string.h"

namespace scored {

// A verified replay's bytes never change (another upload of the record is refused once it is
// verified): caches may keep them a year. Lists change with every score.
inline constexpr std::chrono::seconds replay_lifetime = std::chrono::hours(24 * 365);
inline constexpr std::chrono::seconds list_lifetime{10};

// The replay a download names.
struct ReplayDownload {
    std::string list;
    int64_t record_id = 0;
};
// The download a query names, or the 400 that refuses it.
std::variant<ReplayDownload, HttpReply> replay_download_of(const QueryString& query);

// A strong entity tag for the bytes: a quoted hex SHA-256 prefix, the same from every server.
std::string entity_tag(std::string_view bytes);
// True when an If-None-Match value (tags separated by commas, weak ones too, or "*") holds the tag.
bool if_none_match_holds(std::string_view if_none_match, std::string_view tag);

// 200 with the body, its entity tag (entity_tag of the body, which a caller may have kept) and
// how long it may be kept; 304 without a body when the client's If-None-Match already holds
// that tag.
HttpReply cacheable_reply(std::string body, std::string tag, std::string_view if_none_match,
                          std::chrono::seconds lifetime, std::string content_type = {});
// A verified replay's reply (its bytes as application/octet-stream, kept for replay_lifetime).
HttpReply replay_reply(std::string bytes, std::string_view if_none_match);

}  // namespace scored

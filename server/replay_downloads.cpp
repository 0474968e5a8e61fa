#include "replay_downloads.h"

#include <openssl/evp.h>

#include <array>

#include "validation.h"

namespace scored {
namespace {

constexpr size_t tag_hex_digits = 32;  // 128 bits of the hash

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

HttpReply refusal(const std::string& text) {
    return {400, text + "\r\n"};
}

}  // namespace

std::variant<ReplayDownload, HttpReply> replay_download_of(const QueryString& query) {
    if (!query.error.empty()) return refusal(query.error);
    const auto list = query.values.find("f");
    const auto id = query.values.find("id");
    if (list == query.values.end()) return refusal("missing parameter f (list name)");
    if (id == query.values.end()) return refusal("missing parameter id (record id)");
    if (!is_identifier(list->second)) return refusal("bad list name");
    const auto record_id = parse_whole_number(id->second, INT64_MAX);
    if (!record_id || *record_id == 0) return refusal("bad id: a record's id, a whole number from 1");
    return ReplayDownload{list->second, *record_id};
}

std::string entity_tag(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("cannot hash a reply");
    static constexpr char hex[] = "0123456789abcdef";
    std::string tag = "\"";
    for (size_t i = 0; i < tag_hex_digits / 2; ++i) {
        tag += hex[digest[i] >> 4];
        tag += hex[digest[i] & 0xF];
    }
    return tag + "\"";
}

bool if_none_match_holds(std::string_view if_none_match, std::string_view tag) {
    while (!if_none_match.empty()) {
        const size_t comma = if_none_match.find(',');
        std::string_view candidate = trimmed(if_none_match.substr(0, comma));
        if (candidate == "*") return true;
        if (candidate.starts_with("W/")) candidate.remove_prefix(2);  // compared weakly, as for GET
        if (candidate == tag) return true;
        if_none_match = comma == std::string_view::npos ? std::string_view() : if_none_match.substr(comma + 1);
    }
    return false;
}

HttpReply cacheable_reply(std::string body, std::string tag, std::string_view if_none_match,
                          std::chrono::seconds lifetime, std::string content_type) {
    std::string cache_control = "public, max-age=" + std::to_string(lifetime.count());
    if (lifetime >= replay_lifetime) cache_control += ", immutable";
    HttpReply reply{200, std::move(body), std::move(content_type), {{"ETag", tag}, {"Cache-Control", cache_control}}};
    if (if_none_match_holds(if_none_match, tag)) {
        reply.status = 304;
        reply.body.clear();
    }
    return reply;
}

HttpReply replay_reply(std::string bytes, std::string_view if_none_match) {
    std::string tag = entity_tag(bytes);
    return cacheable_reply(std::move(bytes), std::move(tag), if_none_match, replay_lifetime,
                           "application/octet-stream");
}

}  // namespace scored

// HTTP behind "http::" URLs: GET for streams, POST for uploads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kit::detail {

// A bigger reply body makes the request fail.
inline constexpr std::size_t http_body_limit = 1 << 20;

// The reply body of an HTTP/1.0 GET of host[:port]/path, or nothing on any failure: no
// connection, a timeout, a status other than 2xx, or a reply body over http_body_limit.
std::optional<std::vector<std::uint8_t>> http_get(std::string_view host_and_path);

// The same for a POST of the bytes as application/octet-stream. A body over kit::http_post_limit
// fails before anything is sent.
std::optional<std::vector<std::uint8_t>> http_post(std::string_view host_and_path, std::string_view body);

// Connect and overall timeouts of later requests (tests shorten them).
void set_http_timeouts(long connect_ms, long total_ms);

}  // namespace kit::detail

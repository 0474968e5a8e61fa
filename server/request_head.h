#pragma once
// Strict reading of an HTTP/1.x request head. Anything a proxy in front of the server could read
// differently (a body on a GET, any Transfer-Encoding, a repeated Content-Length, folded or
// malformed header lines, control characters) is refused, so the server and every hop agree on
// where one request ends and the next begins.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace scored {

struct RequestHead {
    std::string method;
    std::string target;  // as sent: not decoded
    bool http10 = false;
    bool keep_alive = true;
    size_t content_length = 0;
    std::string forwarded_for;  // every X-Forwarded-For header, joined with ", " in order
    std::string if_none_match;  // every If-None-Match header, joined with ", " in order
};

struct HeadParse {
    enum class Status { incomplete, complete, bad } status = Status::incomplete;
    RequestHead head;
    size_t head_bytes = 0;  // the head's length with its blank line, when complete
    std::string error;      // a fixed text for a bad head: never echoes what the client sent
};

// Reads the head at the start of `buffer`. A head longer than `max_head_bytes` is bad.
HeadParse parse_request_head(std::string_view buffer, size_t max_head_bytes);

}  // namespace scored

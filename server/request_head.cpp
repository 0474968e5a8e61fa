/*
 * Splits the bytes received so far into a request line and headers, or refuses them with a fixed
 * text. `parse_request_head` first looks for the blank line that ends the head, then walks the
 * lines in order, checking the form of each before reading its meaning. It keeps no state between
 * calls, so a caller with an incomplete head calls again with the longer buffer from its start.
 * Headers it has no use for are still checked for form, then dropped.
 */
#include "request_head.h"

#include <algorithm>
#include <charconv>

namespace scored {
namespace {

bool is_token_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), is_token_char);
}

// A header value may hold visible characters, spaces, tabs and bytes above 0x7F; never controls.
bool is_field_value(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        // `char` may be signed: without the cast, bytes above 0x7F would be negative and be
        // refused as controls.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
}

// An origin-form target: "/" then visible ASCII only.
bool is_target(std::string_view text) {
    return !text.empty() && text[0] == '/' && std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte < 0x7F;
    });
}

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Setting bit 0x20 makes "A" equal "a", but also a CR equal "-", so names and values must be
// checked for control characters before they are compared here.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x | 0x20) == (y | 0x20);
           });
}

// True when the comma-separated list holds `token` (any case).
bool lists_token(std::string_view list, std::string_view token) {
    while (!list.empty()) {
        const size_t comma = list.find(',');
        if (equals_ignoring_case(trimmed(list.substr(0, comma)), token)) return true;
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return false;
}

HeadParse bad(const char* why) {
    HeadParse result;
    result.status = HeadParse::Status::bad;
    result.error = why;
    return result;
}

}  // namespace

HeadParse parse_request_head(std::string_view buffer, size_t max_head_bytes) {
    const size_t end = buffer.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        // The limit holds without an end in sight too, or an endless head would stay incomplete
        // however long it got.
        if (buffer.size() > max_head_bytes) return bad("request head too large");
        return {};
    }
    if (end + 4 > max_head_bytes) return bad("request head too large");
    std::string_view rest = buffer.substr(0, end + 2);  // every line ends in CR LF

    auto next_line = [&rest]() {
        // The search always succeeds: `rest` ends in CR LF and is not read once it is empty.
        const size_t crlf = rest.find("\r\n");
        const std::string_view line = rest.substr(0, crlf);
        rest.remove_prefix(crlf + 2);
        return line;
    };

    // Request line: METHOD SP target SP HTTP/1.x
    const std::string_view request_line = next_line();
    const size_t first_space = request_line.find(' ');
    // Splitting at the first and the last space leaves any extra one inside the target, where
    // `is_target` refuses it: "GET /a b HTTP/1.1" gives the target "/a b".
    const size_t last_space = request_line.rfind(' ');
    if (first_space == std::string_view::npos || first_space == last_space)
        return bad("malformed request line");
    const std::string_view method = request_line.substr(0, first_space);
    const std::string_view target =
        request_line.substr(first_space + 1, last_space - first_space - 1);
    const std::string_view version = request_line.substr(last_space + 1);
    if (!is_token(method)) return bad("malformed method");
    if (!is_target(target)) return bad("malformed target");
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return bad("unsupported HTTP version");

    HeadParse result;
    RequestHead& head = result.head;
    head.method = method;
    head.target = target;
    head.http10 = version == "HTTP/1.0";
    bool close = false, keep_alive = false, has_length = false;
    while (!rest.empty()) {
        const std::string_view line = next_line();
        if (line.empty() || line[0] == ' ' || line[0] == '\t')
            return bad("folded or empty header line");
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) return bad("malformed header line");
        // Not trimmed: in "Content-Length : 5" the space stays in the name and `is_token` refuses
        // it.
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (!is_token(name)) return bad("malformed header name");
        if (!is_field_value(value)) return bad("control character in a header");
        if (equals_ignoring_case(name, "Content-Length")) {
            if (has_length) return bad("repeated Content-Length");
            has_length = true;
            const auto [stop, error] =
                std::from_chars(value.data(), value.data() + value.size(), head.content_length);
            // `from_chars` stops at the first byte that is no digit, so the whole value must be
            // used up: "12, 12" stops at the comma and is refused. A number too large for `size_t`
            // comes back as an error.
            if (value.empty() || error != std::errc() || stop != value.data() + value.size())
                return bad("malformed Content-Length");
        } else if (equals_ignoring_case(name, "Transfer-Encoding")) {
            return bad("Transfer-Encoding is not accepted");
        } else if (equals_ignoring_case(name, "Connection")) {
            close = close || lists_token(value, "close");
            keep_alive = keep_alive || lists_token(value, "keep-alive");
        } else if (equals_ignoring_case(name, "X-Forwarded-For")) {
            if (!head.forwarded_for.empty()) head.forwarded_for += ", ";
            head.forwarded_for += value;
        } else if (equals_ignoring_case(name, "If-None-Match")) {
            if (!head.if_none_match.empty()) head.if_none_match += ", ";
            head.if_none_match += value;
        }
    }
    // HTTP/1.1 connections stay open unless told to close, HTTP/1.0 ones close unless asked to
    // stay; "close" wins when both are listed.
    head.keep_alive = !close && (!head.http10 || keep_alive);
    result.status = HeadParse::Status::complete;
    result.head_bytes = end + 4;
    return result;
}

}  // namespace scored

/*
 * Performs blocking HTTP exchanges with libcurl and returns the whole reply body, or nothing on
 * failure. GET and POST share one routine, which builds the URL, sets up a fresh handle, collects
 * the body through a callback and then checks the status. The timeouts are shared by all exchanges
 * and read at the start of each.
 */
#include "io/http.h"

#include <curl/curl.h>

#include <memory>
#include <string>

#include "kit/stream.h"

namespace kit::detail {
namespace {

// Milliseconds: the first limits connecting, the second the whole exchange, connecting included.
long connect_timeout_ms = 2000;
long total_timeout_ms = 4000;

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The initialiser of a function-local static runs once even when several threads arrive together,
// so curl's global set-up is not repeated.
void init_curl_once() {
    static const bool initialised = (curl_global_init(CURL_GLOBAL_DEFAULT), true);
    (void)initialised;
}

// Appends a received piece of the body; returning less than offered aborts the transfer.
std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& body = *static_cast<std::vector<std::uint8_t>*>(user);
    const std::size_t length = size * count;
    // Checked before inserting, so the body never grows past the limit. This also covers replies
    // that announce no length, which CURLOPT_MAXFILESIZE_LARGE cannot judge in advance.
    if (body.size() + length > http_body_limit) return 0;
    body.insert(body.end(), data, data + length);
    return length;
}

// One HTTP/1.0 exchange: a GET, or a POST of the body when there is one.
std::optional<std::vector<std::uint8_t>> exchange(std::string_view host_and_path,
                                                  std::optional<std::string_view> post_body) {
    if (host_and_path.empty() || host_and_path.front() == '/') return std::nullopt;
    std::string url = "http://" + std::string(host_and_path);
    if (url.find('/', 7) == std::string::npos) url += '/';

    init_curl_once();
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return std::nullopt;
    std::vector<std::uint8_t> body;
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);  // timeouts without SIGALRM
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, connect_timeout_ms);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, total_timeout_ms);
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(http_body_limit));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    // Curl keeps only a pointer to this list, so it must live until the transfer has ended.
    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    if (post_body) {
        headers.reset(curl_slist_append(nullptr, "Content-Type: application/octet-stream"));
        if (!headers) return std::nullopt;
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
        // Never a null pointer: with none, curl would read the body from stdin.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, post_body->empty() ? "" : post_body->data());
        // The explicit size lets the body hold zero bytes. Curl does not copy the data, so the
        // caller's bytes must stay valid through curl_easy_perform.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body->size()));
    }
    // A timeout or a body cut off by append_body ends here, and the partial bytes are dropped.
    if (curl_easy_perform(handle) != CURLE_OK) return std::nullopt;

    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // Redirects are not followed by default, so a 301 also counts as a failure.
    if (status < 200 || status > 299) return std::nullopt;
    return body;
}

}  // namespace

void set_http_timeouts(long connect_ms, long total_ms) {
    connect_timeout_ms = connect_ms;
    total_timeout_ms = total_ms;
}

std::optional<std::vector<std::uint8_t>> http_get(std::string_view host_and_path) {
    return exchange(host_and_path, std::nullopt);
}

// An empty body still makes a POST, because exchange tests whether a body was given, not its
// length.
std::optional<std::vector<std::uint8_t>> http_post(std::string_view host_and_path, std::string_view body) {
    if (body.size() > http_post_limit) return std::nullopt;
    return exchange(host_and_path, body);
}

}  // namespace kit::detail

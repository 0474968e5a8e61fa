#pragma once
// Shared by the score server tests: a temporary directory and a raw HTTP GET on loopback.
#include <httplib.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace scored::testing {

class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "scored-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

struct HttpReply {
    int status = 0;  // 0 when no reply came
    std::string body;
    httplib::Headers headers;
};

// Sends the target exactly as written (no re-encoding), as the game does.
inline HttpReply http_get(int port, const std::string& target, int timeout_seconds = 5,
                          const httplib::Headers& headers = {}) {
    httplib::Client client("127.0.0.1", port);
    client.set_url_encode(false);
    client.set_connection_timeout(timeout_seconds);
    client.set_read_timeout(timeout_seconds);
    const auto result = client.Get(target, headers);
    if (!result) return {};
    return {result->status, result->body, result->headers};
}

// A POST of raw bytes, as the game sends a replay.
inline HttpReply http_post(int port, const std::string& target, const std::string& body,
                           int timeout_seconds = 5, const httplib::Headers& headers = {}) {
    httplib::Client client("127.0.0.1", port);
    client.set_url_encode(false);
    client.set_connection_timeout(timeout_seconds);
    client.set_read_timeout(timeout_seconds);
    const auto result = client.Post(target, headers, body, "application/octet-stream");
    if (!result) return {};
    return {result->status, result->body};
}

}  // namespace scored::testing

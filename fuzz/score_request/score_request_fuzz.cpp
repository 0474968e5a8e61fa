// The score server on any bytes a client may send over one connection: a real server in this
// process (loopback, a free port, a throwaway SQLite file) reads them as it reads every request:
// request head, X-Forwarded-For (the loopback peer is a trusted proxy), query string, validation,
// routing, storage. Each reply must be well-formed HTTP that echoes nothing of the request into
// its head, and every record or counter the server stored must obey the rules the server
// documents for valid ones.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <thread>

#include "fuzz_check.h"
#include "score_server.h"

namespace {

namespace fs = std::filesystem;

// The documented rules, written here independently of the server's own validation.
bool valid_list_name(std::string_view name) {
    if (name.empty() || name.size() > 32 || name.find("..") != std::string_view::npos || name == ".") return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
    }
    return true;
}
bool valid_player_name(std::string_view name) {
    if (name.size() > 32) return false;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (!((byte >= 0x20 && byte <= 0x7E) || byte >= 0xA0)) return false;
    }
    return true;
}

class Fixture {
public:
    Fixture() {
        char folder[] = "/tmp/quorvane-fuzz-XXXXXX";
        FUZZ_CHECK(mkdtemp(folder) != nullptr);
        folder_ = folder;
        scored::ServerConfig config;
        config.listen_address = "127.0.0.1";
        config.port = 0;
        config.database = (folder_ / "scores.db").string();
        config.sync = scored::Sync::normal;
        config.threads = 1;
        config.verify_workers = 0;  // requests only: no verifier runs beside the fuzzer
        config.writes_per_minute = 0;  // every write reaches validation and storage
        config.counter_hits_per_minute = 0;
        config.trusted_proxies = {"127.0.0.1"};
        config.log_file = "/dev/null";
        server_ = new scored::ScoreServer(config);  // serves until the process ends
        port_ = server_->bind();
        FUZZ_CHECK(port_ > 0);
        std::thread([server = server_] { server->run(); }).detach();
        FUZZ_CHECK(sqlite3_open_v2(config.database.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK);
        std::atexit([] { fs::remove_all(instance().folder_); });
    }

    static Fixture& instance() {
        static Fixture* fixture = new Fixture;  // the running server thread uses it until exit
        return *fixture;
    }

    // Sends the bytes on a new connection, ends the sending side and reads until the server closes.
    std::string exchange(std::string_view request) const {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        FUZZ_CHECK(fd >= 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        FUZZ_CHECK(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
        for (std::size_t sent = 0; sent < request.size();) {
            const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;  // the server may close on a bad head before reading the rest
            sent += static_cast<std::size_t>(n);
        }
        shutdown(fd, SHUT_WR);
        std::string reply;
        char chunk[4096];
        for (ssize_t n; (n = recv(fd, chunk, sizeof chunk, 0)) > 0;) reply.append(chunk, static_cast<std::size_t>(n));
        close(fd);
        return reply;
    }

    // The records stored since the last call all obey the rules; counters too, now and then.
    void check_storage() {
        sqlite3_stmt* records = nullptr;
        FUZZ_CHECK(sqlite3_prepare_v2(db_, "SELECT id, list, name, score, level FROM records WHERE id > ? ORDER BY id",
                                      -1, &records, nullptr) == SQLITE_OK);
        sqlite3_bind_int64(records, 1, last_record_);
        while (sqlite3_step(records) == SQLITE_ROW) {
            last_record_ = sqlite3_column_int64(records, 0);
            const auto text = [&](int column) {
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(records, column));
                return std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(records, column)));
            };
            FUZZ_CHECK(valid_list_name(text(1)));
            FUZZ_CHECK(valid_player_name(text(2)));
            const std::int64_t score = sqlite3_column_int64(records, 3), level = sqlite3_column_int64(records, 4);
            FUZZ_CHECK(score >= 0 && score <= 999'999'999);
            FUZZ_CHECK(level >= 0 && level <= 9'999);
        }
        sqlite3_finalize(records);

        if (++exchanges_ % 1024 != 0) return;
        sqlite3_stmt* counters = nullptr;
        FUZZ_CHECK(sqlite3_prepare_v2(db_, "SELECT name, total FROM counters", -1, &counters, nullptr) == SQLITE_OK);
        while (sqlite3_step(counters) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(counters, 0));
            FUZZ_CHECK(name && valid_list_name(name));
            FUZZ_CHECK(sqlite3_column_int64(counters, 1) >= 1);
        }
        sqlite3_finalize(counters);
    }

private:
    fs::path folder_;
    scored::ScoreServer* server_ = nullptr;
    int port_ = -1;
    sqlite3* db_ = nullptr;
    std::int64_t last_record_ = 0;
    std::int64_t exchanges_ = 0;
};

// The replies on the connection, one after another: each head is one the server composes (a 304
// without content, a list or a replay with its entity tag and lifetime), its body as long as it
// says, and a 400's reason one line of plain text.
void check_replies(std::string_view replies) {
    static const std::regex head(
        "HTTP/1\\.1 [1-5][0-9][0-9] [A-Za-z -]+\r\n"
        "(Content-Type: (text/plain; charset=ISO-8859-1|application/octet-stream)\r\n"
        "Content-Length: ([0-9]+)\r\n)?"
        "(ETag: \"[0-9a-f]{32}\"\r\n"
        "Cache-Control: public, max-age=[0-9]+(, immutable)?\r\n)?"
        "(Connection: (close|keep-alive)\r\n)?"
        "(Allow: GET\r\n)?\r\n");
    while (!replies.empty()) {
        const std::size_t head_end = replies.find("\r\n\r\n");
        FUZZ_CHECK(head_end != std::string_view::npos);
        const std::string head_text(replies.substr(0, head_end + 4));
        std::smatch parts;
        FUZZ_CHECK(std::regex_match(head_text, parts, head));
        const bool not_modified = head_text.compare(9, 3, "304") == 0;
        FUZZ_CHECK(parts[1].matched != not_modified);      // content, unless not modified
        FUZZ_CHECK(!not_modified || parts[4].matched);     // which only a tagged reply can be
        const std::size_t length = parts[1].matched ? std::stoul(parts[3].str()) : 0;
        // A reply to HEAD has no body; the next reply (or the end) follows its head at once.
        const std::string_view rest = replies.substr(head_end + 4);
        const bool bodiless = rest.size() < length || (length > 0 && rest.substr(0, 5) == "HTTP/");
        const std::string_view body = bodiless ? std::string_view() : rest.substr(0, length);
        if (head_text.compare(9, 3, "400") == 0 && !bodiless) {
            FUZZ_CHECK(body.size() >= 2 && body.substr(body.size() - 2) == "\r\n");
            for (char c : body.substr(0, body.size() - 2)) FUZZ_CHECK(c >= 0x20 && c < 0x7F);
        }
        replies = rest.substr(body.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fixture& fixture = Fixture::instance();
    check_replies(fixture.exchange(std::string_view(reinterpret_cast<const char*>(data), size)));
    fixture.check_storage();
    return 0;
}

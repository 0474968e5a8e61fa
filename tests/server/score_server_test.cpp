// The four requests against a real server on a loopback port, with a temporary database.
#include "score_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "hostile_clients.h"
#include "operator_commands.h"
#include "score_store.h"
#include "running_server.h"
#include "server_test_support.h"
#include "test_database.h"

namespace scored {
namespace {

using testing::http_get;
using testing::HttpReply;
using testing::TempDir;
using testing::TestDatabase;

// Runs on SQLite, and on PostgreSQL inside postgres_cluster.sh (see test_database.h).
class ScoreServerTest : public ::testing::Test {
protected:
    ServerConfig config(int writes_per_minute = 0, int counter_per_minute = 0) const {
        ServerConfig c;
        c.port = 0;
        c.database = db.location();
        c.writes_per_minute = writes_per_minute;
        c.counter_hits_per_minute = counter_per_minute;
        return c;
    }
    // The first value the query selects, read straight from the database.
    int64_t stored_value(const std::string& sql) const { return db.query_int(sql); }

    TempDir dir;
    TestDatabase db{dir};
};

std::string write_target(const std::string& list, int score, const std::string& name, int level) {
    return "/net_write.php?f=" + list + "&s=" + std::to_string(score) + "&n=" + name +
           "&l=" + std::to_string(level);
}

TEST(StoreLocation, PasswordsNeverReachTheLog) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"scores.db", "scores.db"},
        {"postgresql://scored@host/db", "postgresql://scored@host/db"},
        {"postgresql://scored:s3cret@host:5432/db", "postgresql://scored:***@host:5432/db"},
        {"postgres://u:p@h/db?password=x&sslmode=require",
         "postgres://u:***@h/db?password=***&sslmode=require"},
        {"postgresql:///db?host=/run&password=x", "postgresql:///db?host=/run&password=***"},
    };
    for (const auto& [location, shown] : cases) EXPECT_EQ(without_password(location), shown);
}

TEST_F(ScoreServerTest, FourRequestsAnswerInTheGamesFormat) {
    RunningServer server(config());
    ASSERT_GT(server.port(), 0);
    EXPECT_EQ(server.get("/net_getsize.php?s=main").body, "0\r\n");
    EXPECT_EQ(server.get("/main").body, "");
    // The game asks for the size of an empty list name at every start.
    const HttpReply empty_name = server.get("/net_getsize.php?s=");
    EXPECT_EQ(empty_name.status, 200);
    EXPECT_EQ(empty_name.body, "0\r\n");

    // Equal scores keep submission order; the name arrives percent-encoded Latin-1 with "+" as is.
    EXPECT_EQ(server.get(write_target("main", 120, "ANNA", 2)).body, "stored\r\n");
    EXPECT_EQ(server.get(write_target("main", 300, "B%E9A+%5BX%5D", 4)).status, 200);
    EXPECT_EQ(server.get(write_target("main", 120, "CARL", 3)).status, 200);
    EXPECT_EQ(server.get(write_target("main", 120, "ANNA", 2)).body, "already stored\r\n");
    EXPECT_EQ(server.get(write_target("main", 120, "", 2)).status, 200)
        << "the game may send no name";
    EXPECT_EQ(server.get(write_target("other", 999, "ZED", 9)).status, 200);

    EXPECT_EQ(server.get("/net_getsize.php?s=main").body, "4\r\n");
    const HttpReply list = server.get("/main");
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(list.body,
              "300\r\nB\xE9"
              "A+[X]\r\n4\r\n"
              "120\r\nANNA\r\n2\r\n"
              "120\r\nCARL\r\n3\r\n"
              "120\r\n\r\n2\r\n");

    EXPECT_EQ(server.get("/net_counter.php?f=quorvane.cnt").body, "1\r\n");
    EXPECT_EQ(server.get("/net_counter.php?f=quorvane.cnt").body, "2\r\n");
    EXPECT_EQ(server.get("/net_counter.php?f=other.cnt").body, "1\r\n");
}

TEST_F(ScoreServerTest, ListReplyHoldsTheTopNButSizeCountsAll) {
    ServerConfig c = config();
    c.top_count = 3;
    RunningServer server(c);
    for (int score : {50, 10, 40, 20, 30})
        ASSERT_EQ(server.get(write_target("main", score, "P", 1)).status, 200);
    EXPECT_EQ(server.get("/net_getsize.php?s=main").body, "5\r\n");
    EXPECT_EQ(server.get("/main").body, "50\r\nP\r\n1\r\n40\r\nP\r\n1\r\n30\r\nP\r\n1\r\n");
}

TEST_F(ScoreServerTest, BadRequestsAnswer400WithOneLineAndStoreNothing) {
    RunningServer server(config());
    const std::string long_name(33, 'A');
    const std::string long_list(33, 'l');
    const std::vector<std::string> bad_targets = {
        // SQL injection texts, in every field
        "/net_write.php?f=main'%3B%20DROP%20TABLE%20records%3B--&s=1&n=A&l=1",
        "/net_write.php?f=main&s=1%20OR%201=1&n=A&l=1",
        "/net_write.php?f=main&s=1&n=A&l=1)%3BDELETE%20FROM%20records%3B--",
        "/net_counter.php?f=x'%20OR%20'1'='1",
        "/net_getsize.php?s=main'--",
        // names that would be paths
        "/net_counter.php?f=../quorvane.cnt",
        "/net_counter.php?f=..",
        "/net_counter.php?f=.",
        "/net_counter.php?f=%2Fetc%2Fpasswd",
        "/net_write.php?f=../main&s=1&n=A&l=1",
        "/net_getsize.php?s=a/b",
        // empty, missing and overlong fields
        "/net_write.php?f=&s=1&n=A&l=1",
        "/net_write.php?f=main&s=&n=A&l=1",
        "/net_write.php?f=main&s=1&n=A&l=",
        "/net_write.php?f=main&n=A&l=1",
        "/net_write.php?f=main&s=1&l=1",
        "/net_write.php?f=main&s=1&n=A",
        "/net_write.php?s=1&n=A&l=1",
        "/net_write.php",
        "/net_counter.php?f=",
        "/net_counter.php",
        "/net_getsize.php",
        "/net_write.php?f=main&s=1&n=" + long_name + "&l=1",
        "/net_write.php?f=" + long_list + "&s=1&n=A&l=1",
        // negative, huge, fractional and non-numbers
        "/net_write.php?f=main&s=-5&n=A&l=1",
        "/net_write.php?f=main&s=1&n=A&l=-1",
        "/net_write.php?f=main&s=1000000000&n=A&l=1",
        "/net_write.php?f=main&s=1&n=A&l=10000",
        "/net_write.php?f=main&s=99999999999999999999999&n=A&l=1",
        "/net_write.php?f=main&s=12.5&n=A&l=1",
        "/net_write.php?f=main&s=abc&n=A&l=1",
        "/net_write.php?f=main&s=0x10&n=A&l=1",
        "/net_write.php?f=main&s=%2B5&n=A&l=1",
        "/net_write.php?f=main&s=%205&n=A&l=1",
        // names with line breaks or control bytes would forge extra lines in the list reply
        "/net_write.php?f=main&s=1&n=A%0D%0A999&l=1",
        "/net_write.php?f=main&s=1&n=A%00&l=1",
        "/net_write.php?f=main&s=1&n=A%7F&l=1",
        "/net_write.php?f=main&s=1&n=A%85&l=1",
        // malformed query strings
        "/net_write.php?f=main&s=1&n=A%G0&l=1",
        "/net_write.php?f=main&f=other&s=1&n=A&l=1",
    };
    for (const std::string& target : bad_targets) {
        const HttpReply reply = server.get(target);
        EXPECT_EQ(reply.status, 400) << target;
        EXPECT_TRUE(reply.body.size() > 2 && reply.body.ends_with("\r\n") &&
                    std::count(reply.body.begin(), reply.body.end(), '\n') == 1)
            << target << " -> " << reply.body;
    }
    EXPECT_EQ(stored_value("SELECT count(*) FROM records"), 0);
    EXPECT_EQ(stored_value("SELECT count(*) FROM counters"), 0);
}

TEST_F(ScoreServerTest, UnknownPathsAndMethodsAreRefused) {
    RunningServer server(config());
    for (const char* target :
         {"/", "/a/b", "/..", "/%2E%2E", "/net_write.php/x", "/main/", "/na%20me", "/a%2Fb"})
        EXPECT_EQ(server.get(target).status, 404) << target;

    httplib::Client client("127.0.0.1", server.port());
    const auto post = client.Post("/net_write.php?f=main&s=1&n=A&l=1", "", "text/plain");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 405);
    EXPECT_EQ(stored_value("SELECT count(*) FROM records"), 0);
}

TEST_F(ScoreServerTest, OverTheLimitWritesGet429AndCounterHitsGetTheTotalUncounted) {
    RunningServer server(config(/*writes_per_minute=*/3, /*counter_per_minute=*/2));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(server.get(write_target("main", i, "P", 1)).status, 200);
    EXPECT_EQ(server.get(write_target("main", 99, "P", 1)).status, 429);
    EXPECT_EQ(server.get("/net_counter.php?f=c").body, "1\r\n");
    EXPECT_EQ(server.get("/net_counter.php?f=c").body, "2\r\n");
    // Players behind one address keep seeing the launch total, though their hits stop counting.
    for (int i = 0; i < 2; ++i) {
        const HttpReply over = server.get("/net_counter.php?f=c");
        EXPECT_EQ(over.status, 200);
        EXPECT_EQ(over.body, "2\r\n");
    }
    EXPECT_EQ(server.get("/net_counter.php?f=d").body, "0\r\n")
        << "the limit is per address, not per counter";
    // Reads are not limited, and the refused write and hits were not stored.
    EXPECT_EQ(server.get("/net_getsize.php?s=main").body, "3\r\n");
    EXPECT_EQ(stored_value("SELECT total FROM counters WHERE name = 'c'"), 2);
    EXPECT_EQ(stored_value("SELECT count(*) FROM counters WHERE name = 'd'"), 0);
}

TEST_F(ScoreServerTest, ConcurrentClientsLoseNothingAndCountersStayExact) {
    RunningServer server(config());
    constexpr int clients = 8, per_client = 40;
    std::vector<std::vector<std::string>> counter_answers(clients);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            for (int i = 0; i < per_client; ++i) {
                EXPECT_EQ(server.get(write_target("main", c * 1000 + i, "C" + std::to_string(c), 1))
                              .status,
                          200);
                counter_answers[c].push_back(server.get("/net_counter.php?f=hits").body);
                EXPECT_EQ(server.get("/main").status, 200);
            }
        });
    for (auto& thread : threads) thread.join();

    EXPECT_EQ(server.get("/net_getsize.php?s=main").body,
              std::to_string(clients * per_client) + "\r\n");
    // Every hit got its own total: no two clients were told the same number.
    std::set<std::string> distinct;
    for (const auto& answers : counter_answers) distinct.insert(answers.begin(), answers.end());
    EXPECT_EQ(distinct.size(), size_t{clients * per_client});
    EXPECT_EQ(server.get("/net_counter.php?f=hits").body,
              std::to_string(clients * per_client + 1) + "\r\n");
    EXPECT_TRUE(server.get("/main").body.starts_with("7039\r\nC7\r\n1\r\n"));
}

TEST_F(ScoreServerTest, RestartKeepsRecordsAndCounters) {
    {
        RunningServer server(config());
        ASSERT_EQ(server.get(write_target("main", 77, "KEEP", 5)).status, 200);
        ASSERT_EQ(server.get("/net_counter.php?f=quorvane.cnt").body, "1\r\n");
    }
    RunningServer server(config());
    EXPECT_EQ(server.get("/main").body, "77\r\nKEEP\r\n5\r\n");
    EXPECT_EQ(server.get("/net_counter.php?f=quorvane.cnt").body, "2\r\n");
}

TEST_F(ScoreServerTest, OperatorRemovalIsSeenByTheRunningServer) {
    RunningServer server(config());
    ASSERT_EQ(server.get(write_target("main", 5000, "CHEAT", 1)).status, 200);
    ASSERT_EQ(server.get(write_target("main", 40, "FAIR", 2)).status, 200);
    ASSERT_EQ(server.get("/main").body, "5000\r\nCHEAT\r\n1\r\n40\r\nFAIR\r\n2\r\n");  // now cached

    std::ostringstream listing;
    EXPECT_EQ(list_records_command(db.location(), "main", listing), 0);
    EXPECT_NE(listing.str().find("1\t5000\t1\t"), std::string::npos) << listing.str();

    std::ostringstream output;
    EXPECT_EQ(remove_record_command(db.location(), "main", "1", output), 0) << output.str();
    EXPECT_EQ(remove_record_command(db.location(), "main", "1", output), 1);
    EXPECT_EQ(remove_record_command(db.location(), "other", "2", output), 1)
        << "an id only removes a record of the named list";
    EXPECT_EQ(server.get("/main").body, "40\r\nFAIR\r\n2\r\n");
    EXPECT_EQ(server.get("/net_getsize.php?s=main").body, "1\r\n");
}

TEST_F(ScoreServerTest, BansKeepANameOrAnAddressOffItsList) {
    RunningServer server(config());
    const std::string& location = db.location();
    std::ostringstream out;
    ASSERT_EQ(server.get(write_target("main", 10, "CHEAT", 1)).body, "stored\r\n");
    ASSERT_EQ(ban_command(location, "main", "name", "CHEAT", false, out), 0) << out.str();
    EXPECT_EQ(ban_command(location, "main", "name", "CHEAT", false, out), 1) << "already banned";
    EXPECT_EQ(server.get(write_target("main", 20, "CHEAT", 1)).status, 403);
    EXPECT_EQ(server.get(write_target("main", 10, "CHEAT", 1)).status, 403)
        << "a removed record sent again stays out";
    EXPECT_EQ(server.get(write_target("other", 20, "CHEAT", 1)).status, 200);
    EXPECT_EQ(server.get(write_target("main", 30, "FAIR", 1)).status, 200);
    // The operator types a Latin-1 name as the terminal shows it, in UTF-8.
    ASSERT_EQ(ban_command(location, "main", "name", "B\xC3\xA9" "A", false, out), 0) << out.str();
    EXPECT_EQ(server.get(write_target("main", 40, "B%E9A", 1)).status, 403);

    ASSERT_EQ(ban_command(location, "main", "address", "127.0.0.1", false, out), 0);
    EXPECT_EQ(server.get(write_target("main", 50, "FAIR", 1)).status, 403);
    std::ostringstream listing;
    ASSERT_EQ(list_records_command(location, "main", listing), 0);
    for (const char* line : {"\t127.0.0.1\tCHEAT\n", "banned name CHEAT\n",
                             "banned name B\xC3\xA9" "A\n", "banned address 127.0.0.1\n"})
        EXPECT_NE(listing.str().find(line), std::string::npos) << line << " in\n" << listing.str();

    ASSERT_EQ(ban_command(location, "main", "address", "127.0.0.1", true, out), 0);
    EXPECT_EQ(ban_command(location, "main", "address", "127.0.0.1", true, out), 1);
    EXPECT_EQ(server.get(write_target("main", 50, "FAIR", 1)).status, 200);
    EXPECT_EQ(server.get("/main").body, "50\r\nFAIR\r\n1\r\n30\r\nFAIR\r\n1\r\n10\r\nCHEAT\r\n1\r\n");

    for (const auto& [kind, value] : std::vector<std::pair<std::string, std::string>>{
             {"nick", "X"}, {"name", std::string(33, 'A')}, {"name", "\xE2\x82\xAC"},
             {"name", "A\x01"}, {"address", ""}})
        EXPECT_EQ(ban_command(location, "main", kind, value, false, out), 2) << kind << value;
}

// A connection to the server that sends nothing, or only part of a request.
TEST_F(ScoreServerTest, SlowAndIdleConnectionsDoNotHoldUpOtherClients) {
    RunningServer server(config());
    std::vector<int> idle, slow;
    // From other addresses than the client below: one address may hold only so many.
    for (int i = 0; i < 32; ++i) idle.push_back(testing::connect_from("127.0.0.2", server.port()));
    for (int i = 0; i < 32; ++i) {
        slow.push_back(testing::connect_from("127.0.0.3", server.port()));
        send(slow.back(), "GET /main HTTP/1.1\r\n", 20, MSG_NOSIGNAL);
    }
    ASSERT_EQ(std::count(idle.begin(), idle.end(), -1) + std::count(slow.begin(), slow.end(), -1), 0);
    // The slow ones send a byte of a header that never ends every fifth of a second.
    std::atomic<bool> done = false;
    std::thread trickle([&] {
        while (!done) {
            for (const int fd : slow) send(fd, "X", 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    for (int i = 0; i < 10; ++i) {
        const HttpReply reply = http_get(server.port(), "/net_getsize.php?s=main", /*timeout*/ 3);
        EXPECT_EQ(reply.status, 200) << "request " << i << " went unanswered";
    }
    done = true;
    trickle.join();
    for (const int fd : idle) close(fd);
    for (const int fd : slow) close(fd);
}

TEST_F(ScoreServerTest, OperatorCommandsNeverCreateADatabase) {
    std::ostringstream output;
    EXPECT_EQ(list_records_command(dir.file("missing.db"), "main", output), 1);
    EXPECT_EQ(remove_record_command(dir.file("missing.db"), "main", "1", output), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.db")));
}

// Requests a proxy could frame differently from the server are refused and their connection
// closed, so nothing sent after them on it is taken as a request; the reason is one plain line.
TEST_F(ScoreServerTest, AmbiguousFramingGets400OneLineAndTheConnectionCloses) {
    RunningServer server(config());
    for (const std::string request : {
             "GET /main HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello",
             "GET /main HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
             "GET /main HTTP/1.1\r\nTransfer-Encoding: identity\r\n\r\n",
             "GET /main HTTP/1.1\r\nContent-Length: 0\r\nContent-Length: 0\r\n\r\n",
             "GET /net_write.php?%0D%0AX=1&%0D%0AX=2 HTTP/1.1\r\nConnection: close\r\n\r\n",
         }) {
        const int fd = testing::connect_from("127.0.0.1", server.port());
        ASSERT_GE(fd, 0);
        const std::string sent = request + "GET /main HTTP/1.1\r\n\r\n";
        send(fd, sent.data(), sent.size(), MSG_NOSIGNAL);
        const std::string reply = testing::read_until_closed(fd, std::chrono::seconds(30));
        close(fd);
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 400 ")) << request << "\n" << reply;
        EXPECT_EQ(reply.find("HTTP/1.1", 1), std::string::npos) << "answered past the bad request";
        const std::string body = reply.substr(reply.find("\r\n\r\n") + 4);
        EXPECT_EQ(body.find("\r\n"), body.size() - 2) << body;
        EXPECT_TRUE(std::all_of(body.begin(), body.end() - 2,
                                [](char c) { return c >= 0x20 && c < 0x7F; }))
            << body;
    }
}

TEST_F(ScoreServerTest, AdminPortAnswersHealthAndMetrics) {
    ServerConfig c = config();
    c.admin_port = 0;
    RunningServer server(c);
    ASSERT_GT(server.admin_port(), 0);
    EXPECT_EQ(server.get(write_target("main", 10, "A", 1)).body, "stored\r\n");
    EXPECT_EQ(server.get("/main").status, 200);
    EXPECT_EQ(server.get("/main").status, 200);
    EXPECT_EQ(server.get("/nope/nope").status, 404);

    const HttpReply health = http_get(server.admin_port(), "/health");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body, "ok\r\n");
    const std::string metrics = http_get(server.admin_port(), "/metrics").body;
    for (const char* line : {
             "scored_requests_total{route=\"write\",status=\"200\"} 1\n",
             "scored_requests_total{route=\"list\",status=\"200\"} 2\n",
             "scored_requests_total{route=\"other\",status=\"404\"} 1\n",
             "scored_requests_total{route=\"health\",status=\"200\"} 1\n",
             "scored_request_duration_seconds_count 5\n",
             "scored_request_duration_seconds_bucket{le=\"+Inf\"} 5\n",
             "scored_write_queue_depth 0\n",
             "scored_database_reachable 1\n",
             "# TYPE scored_open_connections gauge\n",
         })
        EXPECT_NE(metrics.find(line), std::string::npos) << line << "\n" << metrics;
    EXPECT_NE(metrics.find("scored_cache_hits_total "), std::string::npos);
    // The admin paths are not served on the public port, where they would be list names.
    EXPECT_EQ(server.get("/metrics").body, "");
}

}  // namespace
}  // namespace scored

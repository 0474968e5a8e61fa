// Replays sent with scores: queued, verified by the game's verifier in a sandboxed child process,
// marked in the list; and the queue shared by workers that never take one replay twice.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "operator_commands.h"
#include "replay_downloads.h"
#include "replay_verifier.h"
#include "running_server.h"
#include "score_store.h"
#include "server_test_support.h"
#include "test_database.h"

namespace scored {
namespace {

using namespace std::chrono_literals;
using testing::HttpReply;
using testing::TempDir;
using testing::TestDatabase;

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A game recorded by the game's own tests: it ends with score 5 at level 1. Recorded again
// whenever the gameplay version changes.
const std::string& short_game() {
    static const std::string bytes = read_file(QUORVANE_SERVER_REPLAYS "/short-game-5-1.qrp");
    return bytes;
}

// The replay with another gameplay version, its checksum made right again.
std::string with_gameplay_version(std::string bytes, uint16_t version) {
    bytes[6] = static_cast<char>(version & 0xFF);
    bytes[7] = static_cast<char>(version >> 8);
    const size_t body = bytes.size() - 4;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(body));
    for (int i = 0; i < 4; ++i) bytes[body + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    return bytes;
}

std::string upload_target(const std::string& name, int score, int level) {
    return "/net_replay.php?f=main&s=" + std::to_string(score) + "&n=" + name +
           "&l=" + std::to_string(level) + "&p=linux";
}

// gcc says so with __SANITIZE_ADDRESS__, clang with __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

VerifierLimits test_limits() {
    VerifierLimits limits;
#if defined(UNDER_ADDRESS_SANITIZER)
    limits.memory_mib = 0;  // the sanitizer reserves far more address space than it uses
#endif
    return limits;
}

// Runs on SQLite, and on PostgreSQL inside postgres_cluster.sh.
class ReplayQueue : public ::testing::Test {
protected:
    ServerConfig config() const {
        ServerConfig c;
        c.port = 0;
        c.database = db.location();
        c.writes_per_minute = 0;
        c.verifier_program = QUORVANE_VERIFY_PATH;
        c.verify_memory_mib = test_limits().memory_mib;
        return c;
    }

    // What the operator's replays command prints.
    std::string replays_listing() const {
        std::ostringstream out;
        list_replays_command(db.location(), "main", out);
        return out.str();
    }

    // Waits (generously) until no replay waits for verification.
    void wait_for_verdicts() const {
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (db.query_int("SELECT count(*) FROM replays WHERE state IN ('pending', 'verifying')") > 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << replays_listing();
            std::this_thread::sleep_for(50ms);
        }
    }

    TempDir dir;
    TestDatabase db{dir};
};

TEST_F(ReplayQueue, AReplayThatReachesItsScoreIsMarkedVerifiedAndAForgedGetIsNot) {
    {
        ServerConfig c = config();
        c.admin_port = 0;
        RunningServer server(c);
        ASSERT_GT(server.port(), 0);
        EXPECT_EQ(server.get("/net_write.php?f=main&s=999999&n=FORGER&l=9").body, "stored\r\n");
        EXPECT_EQ(testing::http_post(server.port(), upload_target("ANNA", 5, 1), short_game()).body,
                  "queued\r\n");
        // Asked while the replay may still wait: the cached list must not outlive the verdict.
        EXPECT_EQ(server.get("/main?marks=1").status, 200);
        wait_for_verdicts();
        EXPECT_EQ(server.get("/main?marks=1").body,
                  "marks\r\n999999\r\nFORGER\r\n9\r\n0\r\n5\r\nANNA\r\n1\r\n1\r\n");
        // Old clients get the three lines they always got.
        EXPECT_EQ(server.get("/main").body, "999999\r\nFORGER\r\n9\r\n5\r\nANNA\r\n1\r\n");
        // A verified replay stays: sending it (or another) again changes nothing.
        EXPECT_EQ(testing::http_post(server.port(), upload_target("ANNA", 5, 1), short_game()).body,
                  "already stored\r\n");
        const std::string metrics = testing::http_get(server.admin_port(), "/metrics").body;
        EXPECT_NE(metrics.find("scored_replay_verdicts_total{platform=\"linux\",gameplay_version="
                               "\"1\",verdict=\"verified\"} 1\n"),
                  std::string::npos)
            << metrics;
        EXPECT_NE(metrics.find("scored_replays_queued_total 1\n"), std::string::npos);
    }
    ServerConfig verified_only = config();
    verified_only.list_verified_only = true;
    RunningServer server(verified_only);
    EXPECT_EQ(server.get("/main").body, "5\r\nANNA\r\n1\r\n");
    EXPECT_EQ(server.get("/main?marks=1").body, "marks\r\n5\r\nANNA\r\n1\r\n1\r\n");
}

std::string header(const testing::HttpReply& reply, const std::string& name) {
    const auto it = reply.headers.find(name);
    return it == reply.headers.end() ? std::string() : it->second;
}

TEST_F(ReplayQueue, AVerifiedRecordsReplayIsServedByTheIdTheMarkedListGives) {
    RunningServer server(config());
    ASSERT_GT(server.port(), 0);
    EXPECT_EQ(server.get("/net_write.php?f=main&s=999999&n=FORGER&l=9").body, "stored\r\n");
    EXPECT_EQ(testing::http_post(server.port(), upload_target("ANNA", 5, 1), short_game()).body, "queued\r\n");
    EXPECT_EQ(testing::http_post(server.port(), upload_target("LATE", 5, 1), with_gameplay_version(short_game(), 999))
                  .body,
              "queued\r\n");
    wait_for_verdicts();
    const int64_t verified = db.query_int("SELECT record_id FROM replays WHERE state = 'verified'");
    const int64_t unverifiable = db.query_int("SELECT record_id FROM replays WHERE state = 'unverifiable'");
    const int64_t forged = db.query_int("SELECT id FROM records WHERE score = 999999");
    const std::string id = std::to_string(verified);

    // Asked for ids, the verified mark carries the record's id; the other forms stay as they were.
    EXPECT_EQ(server.get("/main?marks=1&ids=1").body,
              "marks\r\n999999\r\nFORGER\r\n9\r\n0\r\n5\r\nANNA\r\n1\r\n1 " + id + "\r\n5\r\nLATE\r\n1\r\n0\r\n");
    EXPECT_EQ(server.get("/main?marks=1").body,
              "marks\r\n999999\r\nFORGER\r\n9\r\n0\r\n5\r\nANNA\r\n1\r\n1\r\n5\r\nLATE\r\n1\r\n0\r\n");
    EXPECT_EQ(server.get("/main?ids=1").body, "999999\r\nFORGER\r\n9\r\n5\r\nANNA\r\n1\r\n5\r\nLATE\r\n1\r\n");

    // The stored bytes, with a tag of them and a long lifetime; the same tag gets 304.
    const testing::HttpReply replay = server.get("/net_replay.php?f=main&id=" + id);
    EXPECT_EQ(replay.status, 200);
    EXPECT_EQ(replay.body, short_game());
    EXPECT_EQ(header(replay, "Content-Type"), "application/octet-stream");
    EXPECT_EQ(header(replay, "Cache-Control"), "public, max-age=31536000, immutable");
    const std::string tag = header(replay, "ETag");
    EXPECT_EQ(tag.size(), 34u) << tag;
    const testing::HttpReply again = testing::http_get(server.port(), "/net_replay.php?f=main&id=" + id, 5,
                                                      {{"If-None-Match", "\"0123\", " + tag}});
    EXPECT_EQ(again.status, 304);
    EXPECT_EQ(again.body, "");
    EXPECT_EQ(testing::http_get(server.port(), "/net_replay.php?f=main&id=" + id, 5, {{"If-None-Match", "\"0123\""}})
                  .body,
              short_game());

    // Only a verified record's replay: not one refused, nor one sent without, nor another list's.
    for (const std::string& target : std::vector<std::string>{
             "/net_replay.php?f=main&id=" + std::to_string(unverifiable), "/net_replay.php?f=main&id=" + std::to_string(forged),
          "/net_replay.php?f=other&id=" + id, "/net_replay.php?f=main&id=987654"}) {
        EXPECT_EQ(server.get(target).status, 404) << target;
    }
    for (const std::string target : {"/net_replay.php?f=main&id=x", "/net_replay.php?f=main&id=-1",
                                     "/net_replay.php?f=main&id=0", "/net_replay.php?f=main&id=1%200",
                                     "/net_replay.php?f=main&id=99999999999999999999", "/net_replay.php?f=main",
                                     "/net_replay.php?id=1", "/net_replay.php?f=..&id=1"}) {
        EXPECT_EQ(server.get(target).status, 400) << target;
    }

    // Lists carry a tag and a short lifetime, with 304 for the tag held, until the list changes.
    const testing::HttpReply list = server.get("/main?marks=1&ids=1");
    EXPECT_EQ(header(list, "Cache-Control"), "public, max-age=10");
    const httplib::Headers held = {{"If-None-Match", header(list, "ETag")}};
    EXPECT_EQ(testing::http_get(server.port(), "/main?marks=1&ids=1", 5, held).status, 304);
    EXPECT_EQ(testing::http_get(server.port(), "/main", 5, held).status, 200);  // another form, another tag
    EXPECT_EQ(server.get("/net_write.php?f=main&s=7&n=NEW&l=1").body, "stored\r\n");
    EXPECT_EQ(testing::http_get(server.port(), "/main?marks=1&ids=1", 5, held).status, 200);
}

TEST(EntityTags, IfNoneMatchHoldsTheTagInAnyOfItsForms) {
    const std::string tag = entity_tag("bytes");
    EXPECT_EQ(tag, entity_tag("bytes"));
    EXPECT_NE(tag, entity_tag("bytes!"));
    const struct {
        std::string if_none_match;
        bool holds;
    } cases[] = {
        {tag, true},          {"W/" + tag, true},  {"\"x\", " + tag, true}, {" " + tag + " ,\"y\"", true},
        {"*", true},          {"", false},         {"\"x\"", false},        {tag.substr(1, 32), false},
        {tag + "x", false},   {"W/\"x\"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(if_none_match_holds(c.if_none_match, tag), c.holds) << c.if_none_match;
}

TEST_F(ReplayQueue, ReplayDownloadsAreRateLimitedPerAddress) {
    ServerConfig c = config();
    c.replay_downloads_per_minute = 2;
    RunningServer server(c);
    EXPECT_EQ(server.get("/net_replay.php?f=main&id=1").status, 404);
    EXPECT_EQ(server.get("/net_replay.php?f=main&id=1").status, 404);
    EXPECT_EQ(server.get("/net_replay.php?f=main&id=1").status, 429);
    EXPECT_EQ(server.get("/main").status, 200);  // lists are not counted
}

TEST_F(ReplayQueue, ReplaysThatDoNotProveTheirRecordAreRejectedAndKeptForTheOperator) {
    std::string flipped = short_game();
    flipped[flipped.size() / 2] ^= 0x10;
    struct Case {
        const char* name;
        int score;
        std::string bytes;
        const char* state;
        const char* detail;
    };
    const Case cases[] = {
        {"HIGHER", 6, short_game(), "rejected", "sent as score 6 level 1, but the replay plays to score 5 level 1"},
        {"FLIPPED", 5, flipped, "rejected", "malformed: "},
        {"FUTURE", 5, with_gameplay_version(short_game(), 999), "unverifiable",
         "unverifiable gameplay version 999"},
    };
    RunningServer server(config());
    for (const Case& c : cases)
        EXPECT_EQ(testing::http_post(server.port(), upload_target(c.name, c.score, 1), c.bytes).body,
                  "queued\r\n")
            << c.name;
    wait_for_verdicts();
    const std::string listing = replays_listing();
    for (const Case& c : cases) {
        const size_t row = listing.find(std::string("\t") + c.state + "\t" + c.name + "\t");
        ASSERT_NE(row, std::string::npos) << c.name << "\n" << listing;
        EXPECT_NE(listing.find(c.detail, row), std::string::npos) << c.name << "\n" << listing;
    }
    EXPECT_NE(listing.find("2 rejected\n"), std::string::npos) << listing;
    const std::string marks = server.get("/main?marks=1").body;
    EXPECT_EQ(marks.find("\r\n1\r\n1\r\n"), std::string::npos) << "nothing is verified: " << marks;

    // The operator sends one back to the queue; the same verdict comes again.
    const int64_t id = db.query_int("SELECT record_id FROM replays WHERE state = 'unverifiable'");
    std::ostringstream out;
    EXPECT_EQ(reverify_command(db.location(), "main", std::to_string(id), out), 0) << out.str();
    EXPECT_EQ(reverify_command(db.location(), "main", "987654", out), 1);
    wait_for_verdicts();
    EXPECT_EQ(db.query_int("SELECT count(*) FROM replays WHERE state = 'unverifiable'"), 1);
}

TEST_F(ReplayQueue, UploadsAreRefusedBeforeTheyReachTheQueue) {
    ServerConfig c = config();
    c.max_replay_kib = 1;
    c.writes_per_minute = 2;
    RunningServer server(c);
    const int port = server.port();
    const std::string big(2048, 'Q');
    EXPECT_EQ(testing::http_post(port, upload_target("BIG", 5, 1), "QRPL" + big).status, 413);
    EXPECT_EQ(testing::http_post(port, upload_target("TEXT", 5, 1), "hello, world").body,
              "the body is not a replay\r\n");
    EXPECT_EQ(testing::http_post(port, "/net_replay.php?f=main&s=5&n=A&l=1&p=a%2Fb", short_game()).body,
              "bad platform\r\n");
    EXPECT_EQ(testing::http_post(port, "/net_replay.php?f=main&s=-5&n=A&l=1", short_game()).status, 400);
    EXPECT_EQ(server.get(upload_target("GET", 5, 1)).status, 400);  // a download names an id
    // Uploads count against the same limit as writes.
    EXPECT_EQ(server.get("/net_write.php?f=main&s=1&n=A&l=1").status, 200);
    EXPECT_EQ(testing::http_post(port, upload_target("ANNA", 5, 1), short_game()).status, 200);
    EXPECT_EQ(testing::http_post(port, upload_target("ANNA", 5, 1), short_game()).status, 429);
    EXPECT_EQ(db.query_int("SELECT count(*) FROM replays"), 1);
}

TEST_F(ReplayQueue, WorkersSharingTheQueueNeverTakeOneReplayTwice) {
    constexpr int replays = 40;
    {
        const auto writer = open_store(db.location(), StoreRole::writer, Sync::normal);
        std::vector<Write> uploads;
        for (int i = 0; i < replays; ++i)
            uploads.push_back(ReplayUpload{{"main", "P", 100 + i, 1, "10.0.0.1"}, "QRPL" + std::to_string(i), "linux", 1});
        std::vector<const Write*> writes;
        for (const Write& w : uploads) writes.push_back(&w);
        writer->apply(writes);
    }
    std::mutex mutex;
    std::multiset<int64_t> claimed;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            const auto store = open_store(db.location(), StoreRole::verifier, Sync::full);
            for (int n = 0;; ++n) {
                const std::string claim = "worker" + std::to_string(w) + ":" + std::to_string(n);
                const auto job = store->claim_replay(claim, 0);
                if (!job) return;
                EXPECT_EQ(job->bytes, "QRPL" + std::to_string(job->score - 100));
                EXPECT_FALSE(store->finish_replay(job->record_id, "someone else", ReplayState::verified, ""));
                EXPECT_TRUE(store->finish_replay(job->record_id, claim, ReplayState::rejected, "test"));
                std::lock_guard lock(mutex);
                claimed.insert(job->record_id);
            }
        });
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(claimed.size(), static_cast<size_t>(replays));
    EXPECT_EQ(std::set<int64_t>(claimed.begin(), claimed.end()).size(), claimed.size());

    // A claim whose worker died goes stale and is taken again.
    const auto store = open_store(db.location(), StoreRole::verifier, Sync::full);
    ASSERT_TRUE(store->requeue_replay("main", *claimed.begin()));
    const auto first = store->claim_replay("died", 0);
    ASSERT_TRUE(first);
    EXPECT_FALSE(store->claim_replay("fresh", 0)) << "a live claim is not taken";
    const auto again = store->claim_replay("later", std::time(nullptr) + 1);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->record_id, first->record_id);
    EXPECT_FALSE(store->finish_replay(first->record_id, "died", ReplayState::verified, ""));
}

// The verifier's sandbox and how its line becomes a verdict, with scripts standing in for it.
// A socket listening on a free loopback port, for as long as the object lives.
class Listener {
public:
    Listener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(fd_, reinterpret_cast<sockaddr*>(&address), size);
        listen(fd_, 8);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(ReplayVerifierSandbox, TheChildCannotReachTheNetworkNorRunOverItsLimits) {
    TempDir dir;
    const Listener listener;  // reachable by any process but the sandboxed one
    auto script = [&](const std::string& name, const std::string& body) {
        const std::string path = dir.file(name);
        std::ofstream(path) << "#!/bin/bash\n" << body << '\n';
        chmod(path.c_str(), 0755);
        return path;
    };
    struct Case {
        const char* what;
        std::string program;
        int64_t score;
        ReplayState state;
        std::string detail;
    };
    const Case cases[] = {
        {"a line that matches the record", script("good", "echo 'verified score 5 level 1 frames 9'"), 5,
         ReplayState::verified, "verified score 5 level 1 frames 9"},
        {"a line for another score", script("other", "echo 'verified score 5 level 1 frames 9'"), 6,
         ReplayState::rejected, "sent as score 6 level 1, but the replay plays to score 5 level 1"},
        {"a mismatch", script("mismatch", "echo 'mismatch at checkpoint 3: state'; exit 1"), 5,
         ReplayState::rejected, "mismatch at checkpoint 3: state"},
        {"no network", script("network",
                              "exec 3<>/dev/tcp/127.0.0.1/" + std::to_string(listener.port()) +
                                  " && echo 'verified score 5 level 1 frames 9' "
                                  "|| { echo 'error: no socket'; exit 4; }"),
         5, ReplayState::failed, "error: no socket"},
        {"a CPU hog", script("spin", "while :; do :; done"), 5, ReplayState::rejected,
         "over the verifier's CPU time limit"},
        {"control bytes in the line", script("noise", "printf 'mismatch at checkpoint 1: \\033[2J\\n'; exit 1"), 5,
         ReplayState::rejected, "mismatch at checkpoint 1: ?[2J"},
        {"no such program", dir.file("missing"), 5, ReplayState::failed, "cannot run " + dir.file("missing")},
    };
    const std::atomic<bool> never = false;
    for (const Case& c : cases) {
        VerifierLimits limits = test_limits();
        limits.cpu_seconds = 1;
        const ReplayVerifier verifier(c.program, limits);
        const VerifierOutcome outcome = verifier.verify({1, c.score, 1, "linux", 1, short_game()}, never);
        EXPECT_EQ(outcome.state, c.state) << c.what << ": " << outcome.detail;
        EXPECT_EQ(outcome.detail, c.detail) << c.what;
    }
}

}  // namespace
}  // namespace scored

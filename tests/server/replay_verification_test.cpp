// Replays sent with scores: queued, verified by the game's verifier in a sandboxed child process,
// marked in the list; and the queue shared by workers that never take one replay twice.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "operator_commands.h"
#include "replay/replay_file.h"
#include "replay_downloads.h"
#include "replay_verifier.h"
#include "running_server.h"
#include "server_process.h"
#include "score_store.h"
#include "server_test_support.h"
#include "test_database.h"

namespace scored {
namespace {

using namespace std::chrono_literals;
using testing::HttpReply;
using testing::TempDir;
using testing::TestDatabase;

// Binary mode keeps every byte as stored. A file that cannot be opened reads as an empty string,
// so a missing file shows up as a failed comparison in the caller.
std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A game recorded by the game's own tests: it ends with score 5 at level 1. Recorded again
// whenever the gameplay version changes.
const std::string& short_game() {
    // Read on the first call and kept until the program ends, so the returned reference stays
    // valid and the tests compare, edit and send the same bytes.
    static const std::string bytes = read_file(QUORVANE_SERVER_REPLAYS "/short-game-5-1.qrp");
    return bytes;
}

// The names of the records a marked list reply shows verified.
std::vector<std::string> verified_names(const std::string& marked_list) {
    // After the heading come four lines a record: score, name, level, mark. Lines end in CR LF and
    // getline removes only the LF, so the mark is compared with "1\r" and the name loses its last
    // character. Use it on lists asked for without ids: with them the mark line reads like "1
    // 17\r" and would not match.
    std::istringstream lines(marked_list);
    std::string score, name, level, mark;
    std::getline(lines, mark);  // "marks"
    std::vector<std::string> names;
    while (std::getline(lines, score) && std::getline(lines, name) && std::getline(lines, level) &&
           std::getline(lines, mark))
        if (mark == "1\r") names.push_back(name.substr(0, name.size() - 1));
    return names;
}

// Decoded from the recording instead of written down as a number, so that it still fits when the
// game is recorded again.
uint32_t short_game_seed() {
    return quorvane::decode_replay(short_game()).replay.value().start.seed;
}

// The replay with another gameplay version, its checksum made right again.
std::string with_gameplay_version(std::string bytes, uint16_t version) {
    // Bytes 6 and 7 hold the version, low byte first: 999 is 0x03E7, so byte 6 becomes 0xE7 and
    // byte 7 becomes 0x03. The string must be long enough to hold these and the closing checksum.
    bytes[6] = static_cast<char>(version & 0xFF);
    bytes[7] = static_cast<char>(version >> 8);
    const size_t body = bytes.size() - 4;
    // The last four bytes are the CRC-32 of everything before them, low byte first. With the old
    // sum left in place the upload would be refused as damaged, and the version would never be
    // looked at by the verifier.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(body));
    for (int i = 0; i < 4; ++i) bytes[body + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    return bytes;
}

// The name goes into the target unescaped, so callers keep to characters that need no
// percent-encoding. The platform is fixed to linux, which the metrics check on the platform label
// relies on.
std::string upload_target(const std::string& name, int score, int level,
                          const std::string& list = "main") {
    return "/net_replay.php?f=" + list + "&s=" + std::to_string(score) + "&n=" + name +
           "&l=" + std::to_string(level) + "&p=linux";
}

// The short game changed and encoded again: a whole replay file of another game (its seed
// changed), or of the same game claiming another final score.
std::string edited_game(uint32_t seed, int32_t final_score = 5) {
    // Everything but the seed and the final score stays as recorded, and encoding makes a
    // well-formed file again. Such a file passes the checks on upload, so a wrong claim in it only
    // comes out when it is played or compared with the games already stored.
    auto replay = quorvane::decode_replay(short_game()).replay.value();
    replay.start.seed = seed;
    replay.final_score = final_score;
    return quorvane::encode_replay(replay);
}

// gcc says so with __SANITIZE_ADDRESS__, clang with __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

// Used by config(), by the sandbox test and by EscapeAttempt, so that a verifier gets the same
// memory limit however a test starts it.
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
    // The settings the tests start from and then change for their own case. Port 0 lets the system
    // pick a free port, which the tests read back from server.port(). With writes_per_minute at 0
    // no write limit applies, so a test that sends many uploads does not run into it.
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
        // The command runs inside the test process and writes its tab-separated rows to a string.
        // Tests search for a field together with the tabs around it.
        std::ostringstream out;
        list_replays_command(db.location(), "main", out);
        return out.str();
    }

    // A replay sent by a client of `network`, through a proxy the server trusts.
    testing::HttpReply upload_from(int port, const std::string& address, const std::string& target,
                                   const std::string& bytes) const {
        return testing::http_post(port, target, bytes, 5, {{"X-Forwarded-For", address}});
    }

    // Waits (generously) until no replay waits for verification.
    void wait_for_verdicts() const {
        // Polls the database directly: a pending replay waits for a worker and a verifying one is
        // held by a worker, while any other state is a verdict. ASSERT leaves only this helper, so
        // after 120 s the failure is recorded with the listing and the calling test still goes on
        // to its own checks.
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (db.query_int("SELECT count(*) FROM replays WHERE state IN ('pending', 'verifying')") > 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << replays_listing();
            std::this_thread::sleep_for(50ms);
        }
    }

    // The order matters: db is built from dir, and since members are destroyed in reverse, the
    // database goes before its folder does.
    TempDir dir;
    TestDatabase db{dir};
};

// Two servers run one after the other on the same database. The first takes one score by a plain
// GET and one with a replay, and shows both with their marks. The second, set to list verified
// records only, must leave out the higher score that nothing proves. The inner block ends the
// first server before the second starts.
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
        // Two groups of four lines follow the heading: 999999, FORGER, 9 with mark 0, then 5,
        // ANNA, 1 with mark 1. The forged score still leads the list, since marks do not change
        // the order.
        EXPECT_EQ(server.get("/main?marks=1").body,
                  "marks\r\n999999\r\nFORGER\r\n9\r\n0\r\n5\r\nANNA\r\n1\r\n1\r\n");
        // Old clients get the three lines they always got.
        EXPECT_EQ(server.get("/main").body, "999999\r\nFORGER\r\n9\r\n5\r\nANNA\r\n1\r\n");
        // A verified replay stays: sending it (or another) again changes nothing.
        EXPECT_EQ(testing::http_post(server.port(), upload_target("ANNA", 5, 1), short_game()).body,
                  "already stored\r\n");
        // Both counters stand at 1 although ANNA's replay was sent twice: the second upload was
        // answered with "already stored" and added neither a queued replay nor a verdict.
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
    // The size is what the list holds.
    EXPECT_EQ(server.get("/net_getsize.php?s=main").body, "1\r\n");
}

// A missing header gives an empty string, so that a comparison with the expected value fails with
// a readable message instead of reading past the end of the map.
std::string header(const testing::HttpReply& reply, const std::string& name) {
    const auto it = reply.headers.find(name);
    return it == reply.headers.end() ? std::string() : it->second;
}

// Three records cover the cases: ANNA's replay is verified, LATE's names a gameplay version that
// the verifier cannot play, and FORGER sent none. Only ANNA's id may appear in the list and only
// her replay may be downloaded, byte for byte as it was sent.
TEST_F(ReplayQueue, AVerifiedRecordsReplayIsServedByTheIdTheMarkedListGives) {
    RunningServer server(config());
    ASSERT_GT(server.port(), 0);
    EXPECT_EQ(server.get("/net_write.php?f=main&s=999999&n=FORGER&l=9").body, "stored\r\n");
    EXPECT_EQ(testing::http_post(server.port(), upload_target("ANNA", 5, 1), short_game()).body, "queued\r\n");
    EXPECT_EQ(testing::http_post(server.port(), upload_target("LATE", 5, 1), with_gameplay_version(short_game(), 999))
                  .body,
              "queued\r\n");
    wait_for_verdicts();
    // The ids come from the database because the list shows the id of a verified record only; the
    // other two are needed further down to prove that asking for them gives 404.
    const int64_t verified = db.query_int("SELECT record_id FROM replays WHERE state = 'verified'");
    const int64_t unverifiable = db.query_int("SELECT record_id FROM replays WHERE state = 'unverifiable'");
    const int64_t forged = db.query_int("SELECT id FROM records WHERE score = 999999");
    const std::string id = std::to_string(verified);

    // Asked for ids, the verified mark carries the record's id; the other forms stay as they were.
    EXPECT_EQ(server.get("/main?marks=1&ids=1").body,
              "marks\r\n999999\r\nFORGER\r\n9\r\n0\r\n5\r\nANNA\r\n1\r\n1 " + id + "\r\n5\r\nLATE\r\n1\r\n0\r\n");
    EXPECT_EQ(server.get("/main?marks=1").body,
              "marks\r\n999999\r\nFORGER\r\n9\r\n0\r\n5\r\nANNA\r\n1\r\n1\r\n5\r\nLATE\r\n1\r\n0\r\n");
    // Without marks=1 there is no mark line that could carry an id, so ids=1 alone leaves the
    // plain three lines a record.
    EXPECT_EQ(server.get("/main?ids=1").body, "999999\r\nFORGER\r\n9\r\n5\r\nANNA\r\n1\r\n5\r\nLATE\r\n1\r\n");

    // The stored bytes, with a tag of them and a long lifetime; the same tag gets 304.
    const testing::HttpReply replay = server.get("/net_replay.php?f=main&id=" + id);
    EXPECT_EQ(replay.status, 200);
    EXPECT_EQ(replay.body, short_game());
    EXPECT_EQ(header(replay, "Content-Type"), "application/octet-stream");
    EXPECT_EQ(header(replay, "Cache-Control"), "public, max-age=31536000, immutable");
    const std::string tag = header(replay, "ETag");
    // An entity tag is written with its double quotes: 32 characters between two quotes make 34.
    // The quotes belong to the value and must be sent back with it.
    EXPECT_EQ(tag.size(), 34u) << tag;
    // The matching tag stands second in a list of two, so the server has to look past the first
    // entry. A 304 carries no body; the request after this one, with only the foreign tag, gets
    // the whole replay again.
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
    // These fail on their form, hence 400 and not the 404 of a well-formed id that finds nothing.
    // The ids are no number, negative, zero, a number followed by a decoded space and more, and
    // twenty nines, which is beyond 64 bits. The rest lack the id or the list, or give a list name
    // made of dots.
    for (const std::string target : {"/net_replay.php?f=main&id=x", "/net_replay.php?f=main&id=-1",
                                     "/net_replay.php?f=main&id=0", "/net_replay.php?f=main&id=1%200",
                                     "/net_replay.php?f=main&id=99999999999999999999", "/net_replay.php?f=main",
                                     "/net_replay.php?id=1", "/net_replay.php?f=..&id=1"}) {
        EXPECT_EQ(server.get(target).status, 400) << target;
    }

    // Lists carry a tag and a short lifetime, with 304 for the tag held, until the list changes.
    const testing::HttpReply list = server.get("/main?marks=1&ids=1");
    EXPECT_EQ(header(list, "Cache-Control"), "public, max-age=10");
    // One tag is held through the four requests below. The same form of the list gets 304, the
    // plain form has other content and gets 200, and after NEW is stored the first form gets 200
    // as well, because its content has changed and its tag with it.
    const httplib::Headers held = {{"If-None-Match", header(list, "ETag")}};
    EXPECT_EQ(testing::http_get(server.port(), "/main?marks=1&ids=1", 5, held).status, 304);
    EXPECT_EQ(testing::http_get(server.port(), "/main", 5, held).status, 200);  // another form, another tag
    EXPECT_EQ(server.get("/net_write.php?f=main&s=7&n=NEW&l=1").body, "stored\r\n");
    EXPECT_EQ(testing::http_get(server.port(), "/main?marks=1&ids=1", 5, held).status, 200);
}

TEST(EntityTags, IfNoneMatchHoldsTheTagInAnyOfItsForms) {
    const std::string tag = entity_tag("bytes");
    // Equal bytes must give equal tags from one call to the next, or a client holding the current
    // content would be sent it again each time.
    EXPECT_EQ(tag, entity_tag("bytes"));
    EXPECT_NE(tag, entity_tag("bytes!"));
    // The header is a comma-separated list with optional spaces, in which * stands for any tag. A
    // W/ prefix does not keep the tag from matching. An empty header, the 32 characters without
    // their quotes, and the tag with a letter after it must not match.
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

// The limit counts requests and not replays served: no record 1 exists, yet the two 404 replies
// use up the allowance of 2 and the third request gets 429.
TEST_F(ReplayQueue, ReplayDownloadsAreRateLimitedPerAddress) {
    ServerConfig c = config();
    c.replay_downloads_per_minute = 2;
    RunningServer server(c);
    EXPECT_EQ(server.get("/net_replay.php?f=main&id=1").status, 404);
    EXPECT_EQ(server.get("/net_replay.php?f=main&id=1").status, 404);
    EXPECT_EQ(server.get("/net_replay.php?f=main&id=1").status, 429);
    EXPECT_EQ(server.get("/main").status, 200);  // lists are not counted
}

// All three uploads are well formed, so each is answered with "queued" and the verdict comes later
// from the verifier. The details it leaves in the listing are what an operator has to go by.
TEST_F(ReplayQueue, ReplaysThatDoNotProveTheirRecordAreRejectedAndKeptForTheOperator) {
    struct Case {
        const char* name;
        int score;
        std::string bytes;
        const char* state;
        const char* detail;
    };
    // HIGHER sends the untouched recording, which plays to 5, as a score of 6. DIVERGED changes
    // only the seed, so the play departs from the recorded checkpoints at the first one. FUTURE
    // cannot be played at all, which proves nothing either way and therefore has a state of its
    // own beside rejected.
    const Case cases[] = {
        {"HIGHER", 6, short_game(), "rejected", "sent as score 6 level 1, but the replay plays to score 5 level 1"},
        {"DIVERGED", 5, edited_game(77), "rejected", "mismatch at checkpoint 1: "},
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
        // The tabs on both sides keep the state or name from matching inside another field. The
        // detail is then searched from this row onward, so that an earlier row cannot supply it.
        const size_t row = listing.find(std::string("\t") + c.state + "\t" + c.name + "\t");
        ASSERT_NE(row, std::string::npos) << c.name << "\n" << listing;
        EXPECT_NE(listing.find(c.detail, row), std::string::npos) << c.name << "\n" << listing;
    }
    // Only HIGHER and DIVERGED count here; the unverifiable replay is not among the rejected.
    EXPECT_NE(listing.find("2 rejected\n"), std::string::npos) << listing;
    // A verified record in this list would show as level 1 followed by mark 1, the pattern
    // searched for below. The scores are 5 and 6, so no score line can produce it.
    const std::string marks = server.get("/main?marks=1").body;
    EXPECT_EQ(marks.find("\r\n1\r\n1\r\n"), std::string::npos) << "nothing is verified: " << marks;

    // The operator sends one back to the queue; the same verdict comes again.
    const int64_t id = db.query_int("SELECT record_id FROM replays WHERE state = 'unverifiable'");
    std::ostringstream out;
    // The command returns 0 when it sent a replay back and 1 when it found none to send, as with
    // the id 987654. The count at the end shows that the second verdict took the place of the
    // first and added no row.
    EXPECT_EQ(reverify_command(db.location(), "main", std::to_string(id), out), 0) << out.str();
    EXPECT_EQ(reverify_command(db.location(), "main", "987654", out), 1);
    wait_for_verdicts();
    EXPECT_EQ(db.query_int("SELECT count(*) FROM replays WHERE state = 'unverifiable'"), 1);
}

TEST_F(ReplayQueue, UploadsAreRefusedBeforeTheyReachTheQueue) {
    ServerConfig c = config();
    c.max_replay_kib = 1;
    // Eight uploads are refused for their content before the limit of 2 is put to the test. They
    // must not spend any of it: the write of A and ANNA's first upload then use it up, and her
    // second upload gets 429. If refusals counted, the write of A would already fail.
    c.writes_per_minute = 2;
    RunningServer server(c);
    const int port = server.port();
    // With the four letters in front this makes 2052 bytes against a limit of 1024, so the size
    // alone decides. The recording itself has to stay below the limit, because ANNA's upload
    // further down must be accepted.
    const std::string big(2048, 'Q');
    EXPECT_EQ(testing::http_post(port, upload_target("BIG", 5, 1), "QRPL" + big).status, 413);
    std::string flipped = short_game();
    // Changes a single bit in the middle, away from the magic, the version fields and the closing
    // checksum, so that only the checksum can give the damage away.
    flipped[flipped.size() / 2] ^= 0x10;
    const struct {
        const char* what;
        std::string bytes;
        const char* reply;
    } damaged[] = {
        {"text", "hello, world", "bad replay: not a replay file\r\n"},
        {"the magic and 8 junk bytes", std::string("QRPL\x01\x00\x01\x00" "junk", 12),
         "bad replay: checksum does not match\r\n"},
        {"a bit flipped", flipped, "bad replay: checksum does not match\r\n"},
        {"cut short", short_game().substr(0, 100), "bad replay: checksum does not match\r\n"},
        {"another format version", [] {
             // Byte 4 belongs to the format version. The call below writes gameplay version 1,
             // which the recording already has, and is made for the new checksum: without it the
             // reply would be about the checksum and the format version would go untested.
             std::string bytes = short_game();
             bytes[4] = 9;
             return with_gameplay_version(bytes, 1);  // its checksum made right
         }(), "bad replay: unknown format version 9\r\n"},
    };
    for (const auto& d : damaged)
        EXPECT_EQ(testing::http_post(port, upload_target("BAD", 5, 1), d.bytes).body, d.reply) << d.what;
    // a%2Fb decodes to a/b, and a slash is not accepted in a platform name.
    EXPECT_EQ(testing::http_post(port, "/net_replay.php?f=main&s=5&n=A&l=1&p=a%2Fb", short_game()).body,
              "bad platform\r\n");
    EXPECT_EQ(testing::http_post(port, "/net_replay.php?f=main&s=-5&n=A&l=1", short_game()).status, 400);
    EXPECT_EQ(server.get(upload_target("GET", 5, 1)).status, 400);  // a download names an id
    // Uploads count against the same limit as writes.
    EXPECT_EQ(server.get("/net_write.php?f=main&s=1&n=A&l=1").status, 200);
    EXPECT_EQ(testing::http_post(port, upload_target("ANNA", 5, 1), short_game()).status, 200);
    EXPECT_EQ(testing::http_post(port, upload_target("ANNA", 5, 1), short_game()).status, 429);
    // The single row is ANNA's first upload; nothing that was refused left a replay behind.
    EXPECT_EQ(db.query_int("SELECT count(*) FROM replays"), 1);
}

// Forty replays are put into the store directly, then four threads claim and finish them until
// none is left. The second half takes one replay through a claim that is given up on and taken
// over by another worker.
TEST_F(ReplayQueue, WorkersSharingTheQueueNeverTakeOneReplayTwice) {
    constexpr int replays = 40;
    {
        const auto writer = open_store(db.location(), StoreRole::writer, Sync::normal);
        std::vector<Write> uploads;
        // Score and bytes carry the same number, so a worker can tell whether it was given the
        // bytes of the record it claimed: score 117 must come with QRPL17. The addresses rotate
        // through three values.
        for (int i = 0; i < replays; ++i)
            uploads.push_back(ReplayUpload{{"main", "P", 100 + i, 1, "10.0.0.1"},
                                           "QRPL" + std::to_string(i),
                                           "linux",
                                           1,
                                           "game" + std::to_string(i),
                                           "10.0.0." + std::to_string(i % 3),
                                           {replays, replays}});
        // apply() takes pointers, so they are collected only once uploads is complete, since a
        // growing vector moves its elements. uploads must also outlive the call.
        std::vector<const Write*> writes;
        for (const Write& w : uploads) writes.push_back(&w);
        writer->apply(writes);
    }
    std::mutex mutex;
    // A multiset keeps an id that was claimed twice, and comparing its size with that of a set
    // built from it then shows the duplicate. A plain set would hide just the fault this test
    // looks for.
    std::multiset<int64_t> claimed;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            // Each worker opens a connection of its own in its own thread, because claims have to
            // hold between connections and not merely within one store object.
            const auto store = open_store(db.location(), StoreRole::verifier, Sync::full);
            for (int n = 0;; ++n) {
                // Worker and turn together, such as worker2:5, make every claim different, so that
                // finish_replay() can tell who holds the replay.
                const std::string claim = "worker" + std::to_string(w) + ":" + std::to_string(n);
                // The second argument is a time in seconds: a claim made before it counts as
                // stale. No claim is older than 0, so this call hands out waiting replays only and
                // returns nothing once they are used up.
                const auto job = store->claim_replay(claim, 0);
                if (!job) return;
                EXPECT_EQ(job->bytes, "QRPL" + std::to_string(job->score - 100));
                // Finishing under a claim that does not hold the replay must fail and change
                // nothing; the next call, with the right claim, still has to succeed.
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
    // The smallest id of those claimed, already rejected by a worker above, goes back to waiting,
    // and it is the only one that does.
    ASSERT_TRUE(store->requeue_replay("main", *claimed.begin()));
    const auto first = store->claim_replay("died", 0);
    ASSERT_TRUE(first);
    EXPECT_FALSE(store->claim_replay("fresh", 0)) << "a live claim is not taken";
    // A limit one second in the future makes even a claim taken just now stale, so the test does
    // not have to wait for it to age. Afterwards the replay belongs to "later", and the verdict
    // that "died" still tries to give is turned away.
    const auto again = store->claim_replay("later", std::time(nullptr) + 1);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->record_id, first->record_id);
    EXPECT_FALSE(store->finish_replay(first->record_id, "died", ReplayState::verified, ""));
}

TEST_F(ReplayQueue, ADatabaseFromBeforeGamesWereToldApartKeepsItsRecordsAndReplays) {
    // The tables as servers made them before: a verified record and a waiting one.
    const bool pg = db.is_postgres();
    // The same tables in two SQL dialects. In SQLite an INTEGER PRIMARY KEY numbers its rows by
    // itself, as BIGSERIAL does in PostgreSQL, and the replays inserted below rely on OLD being
    // row 1 and WAITING row 2.
    const std::string blob = pg ? "BYTEA" : "BLOB", id = pg ? "BIGSERIAL" : "INTEGER";
    // Writes any bytes as an SQL literal by way of hex: OLD becomes x'4f4c44' for SQLite and
    // decode('4f4c44', 'hex') for PostgreSQL. The loop reads unsigned characters, since a negative
    // one would index outside the digits.
    const auto bytes = [pg](const std::string& data) {
        static const char digits[] = "0123456789abcdef";
        std::string hex;
        for (const unsigned char c : data) hex += {digits[c >> 4], digits[c & 15]};
        return pg ? "decode('" + hex + "', 'hex')" : "x'" + hex + "'";
    };
    // This replays table has no list column, which the count further down asks for. The test
    // therefore passes only if the server adds what the old tables lack and fills it in from the
    // records.
    db.execute("CREATE TABLE records(id " + id + " PRIMARY KEY, list TEXT NOT NULL, name " + blob +
               " NOT NULL, score BIGINT NOT NULL, level BIGINT NOT NULL, submitted_at BIGINT NOT NULL,"
               " address TEXT NOT NULL DEFAULT '', UNIQUE(list, name, score, level));"
               "CREATE TABLE replays(record_id BIGINT PRIMARY KEY, bytes " + blob + " NOT NULL,"
               " platform TEXT NOT NULL, gameplay_version BIGINT NOT NULL, state TEXT NOT NULL,"
               " detail TEXT NOT NULL DEFAULT '', uploaded_at BIGINT NOT NULL,"
               " claim TEXT NOT NULL DEFAULT '', claimed_at BIGINT NOT NULL DEFAULT 0);"
               "INSERT INTO records(list, name, score, level, submitted_at) VALUES"
               " ('main', " + bytes("OLD") + ", 5, 1, 1), ('main', " + bytes("WAITING") + ", 5, 1, 2);"
               "INSERT INTO replays VALUES (1, " + bytes(short_game()) + ", 'linux', 1, 'verified',"
               " 'verified score 5 level 1 frames 9', 1, '', 0), (2, " + bytes(edited_game(9)) +
               ", 'linux', 1, 'pending', '', 2, '', 0);");
    RunningServer server(config());
    wait_for_verdicts();
    // OLD keeps the mark it had. WAITING is verified only now, and since its game carries a
    // changed seed it does not play to its score and gets mark 0.
    EXPECT_EQ(server.get("/main?marks=1").body,
              "marks\r\n5\r\nOLD\r\n1\r\n1\r\n5\r\nWAITING\r\n1\r\n0\r\n");
    EXPECT_EQ(db.query_int("SELECT count(*) FROM replays WHERE list = 'main'"), 2);
    // Seed 10 makes a game that neither stored replay holds, so it is queued like any new one.
    EXPECT_EQ(testing::http_post(server.port(), upload_target("NEW", 5, 1), edited_game(10)).body, "queued\r\n");
    // The old games are known: a copy of one is refused.
    EXPECT_EQ(testing::http_post(server.port(), upload_target("COPIER", 5, 1), short_game()).body,
              "this game was sent for another record\r\n");
}

// A replay that waits may be replaced from the network that sent it, but not from another one.
// Once it is verified, nobody replaces it.
TEST_F(ReplayQueue, ARecordsReplayHoldsAgainstUploadsFromElsewhere) {
    ServerConfig waiting = config();
    waiting.verify_workers = 0;  // the victim's replay stays pending while it is attacked
    waiting.trusted_proxies = {"127.0.0.1"};
    const std::string victim = "198.51.100.7", attacker = "203.0.113.9";
    const std::string target = upload_target("ANNA", 5, 1);
    {
        RunningServer server(waiting);
        ASSERT_EQ(upload_from(server.port(), victim, target, short_game()).body, "queued\r\n");
        // Bytes that are no replay get 400. A whole replay that would take the place of the
        // waiting one gets 409, even when it claims more. The identical bytes get 200, because
        // they ask for nothing that is not already so.
        const struct {
            const char* what;
            std::string bytes;
            int status;
        } attacks[] = {
            {"12 bytes of junk", std::string("QRPL\x01\x00\x01\x00" "junk", 12), 400},
            {"another whole game", edited_game(77), 409},
            {"the same game claiming more", edited_game(short_game_seed(), 6), 409},
            {"the victim's own bytes", short_game(), 200},
        };
        for (const auto& attack : attacks)
            EXPECT_EQ(upload_from(server.port(), attacker, target, attack.bytes).status, attack.status)
                << attack.what;
        // Besides the state, the sender's network and the length are compared, so this also fails
        // if the identical bytes sent from elsewhere had moved the replay to another network.
        EXPECT_EQ(db.query_int("SELECT count(*) FROM replays WHERE state = 'pending' AND network = '" +
                               victim + "' AND length(bytes) = " + std::to_string(short_game().size())),
                  1)
            << replays_listing();
        // The sender's own network may still replace it while it waits.
        EXPECT_EQ(upload_from(server.port(), victim, target, edited_game(78)).body, "queued\r\n");
        // The true recording is sent again last, because the edited game just before it would not
        // verify and the mark expected below would be missing.
        EXPECT_EQ(upload_from(server.port(), victim, target, short_game()).body, "queued\r\n");
    }
    // The second server works on the same database with its workers on, so it takes up the replay
    // that the first one left waiting.
    RunningServer server(config());
    wait_for_verdicts();
    EXPECT_EQ(server.get("/main?marks=1").body, "marks\r\n5\r\nANNA\r\n1\r\n1\r\n");
    // Verified, it holds against everyone.
    EXPECT_EQ(testing::http_post(server.port(), target, edited_game(79)).body, "already stored\r\n");
    EXPECT_NE(replays_listing().find("\tverified\tANNA\t"), std::string::npos) << replays_listing();
}

// Thirty names send one recording to the same list. The first upload holds the game and the rest
// are refused as copies, so however many names are tried, one verified record comes out of it.
TEST_F(ReplayQueue, OneGameCountsForOneRecordOfAList) {
    ServerConfig c = config();
    c.admin_port = 0;
    RunningServer server(c);
    const int port = server.port();
    constexpr int names = 30;
    for (int i = 0; i < names; ++i) {
        const testing::HttpReply reply =
            testing::http_post(port, upload_target("NAME" + std::to_string(i), 5, 1), short_game());
        EXPECT_EQ(reply.body, i == 0 ? "queued\r\n" : "this game was sent for another record\r\n") << i;
    }
    // In other bytes (another claimed end), under yet another name and record: the same game.
    EXPECT_EQ(testing::http_post(port, upload_target("FORGER", 6, 1), edited_game(short_game_seed(), 6)).status,
              409);
    // Another list is another count.
    EXPECT_EQ(testing::http_post(port, upload_target("NAME1", 5, 1, "other"), short_game()).body, "queued\r\n");
    wait_for_verdicts();

    EXPECT_EQ(db.query_int("SELECT count(*) FROM replays WHERE list = 'main' AND state = 'verified'"), 1);
    EXPECT_EQ(db.query_int("SELECT count(*) FROM replays WHERE list = 'other' AND state = 'verified'"), 1);
    EXPECT_EQ(verified_names(server.get("/main?marks=1").body), std::vector<std::string>{"NAME0"});
    // The copies stay unverified, with the reason for the operator, and without their bytes.
    const std::string listing = replays_listing();
    // The listing names the record that holds the game, so the expected text has to be put
    // together from its id; NAME29 stands for all the copies.
    const int64_t first = db.query_int("SELECT record_id FROM replays WHERE state = 'verified' AND list = 'main'");
    EXPECT_NE(listing.find("\trejected\tNAME29\ta copy of the game of record " + std::to_string(first)),
              std::string::npos)
        << listing;
    // Thirty refusals are the 29 copies NAME1 to NAME29 and the one by FORGER, whose bytes differ
    // but whose game is the same. The copy counter below comes to the same number.
    EXPECT_NE(listing.find(std::to_string(names) + " rejected\n"), std::string::npos) << listing;
    EXPECT_EQ(db.query_int("SELECT count(*) FROM replays WHERE state = 'rejected' AND length(bytes) > 0"), 0);
    const std::string metrics = testing::http_get(server.admin_port(), "/metrics").body;
    EXPECT_NE(metrics.find("scored_replays_refused_total{reason=\"copy\"} " + std::to_string(names) + "\n"),
              std::string::npos)
        << metrics;
}

TEST_F(ReplayQueue, UploadsOverTheWaitingQuotasAreRefusedAndStoreNothing) {
    ServerConfig c = config();
    // With no workers nothing ever leaves the queue, so the counts against the quotas only grow
    // and each step of the table below is certain.
    c.verify_workers = 0;
    c.trusted_proxies = {"127.0.0.1"};
    c.pending_replays_per_network = 3;
    c.pending_replays = 5;
    c.admin_port = 0;
    RunningServer server(c);
    const struct {
        const char* network;
        int status;
    } uploads[] = {
        {"10.1.0.1", 200}, {"10.1.0.1", 200}, {"10.1.0.1", 200},
        {"10.1.0.1", 429},  // over its network's quota
        {"10.2.0.1", 200}, {"10.2.0.1", 200},
        {"10.2.0.1", 503},  // over the quota of all
        {"10.3.0.1", 503},
    };
    uint32_t seed = 1000;
    for (const auto& u : uploads) {
        // A new seed makes each upload a different game under a different name, so that neither
        // the check for copies nor a replacement can answer in place of a quota.
        ++seed;
        EXPECT_EQ(upload_from(server.port(), u.network, upload_target("S" + std::to_string(seed), 5, 1),
                              edited_game(seed))
                      .status,
                  u.status)
            << u.network << " upload " << seed;
    }
    // The records are counted as well as the replays: a refused upload must not leave its score
    // behind without the replay.
    EXPECT_EQ(db.query_int("SELECT count(*) FROM records"), 5);
    EXPECT_EQ(db.query_int("SELECT count(*) FROM replays"), 5);
    const std::string metrics = testing::http_get(server.admin_port(), "/metrics").body;
    EXPECT_NE(metrics.find("scored_replays_refused_total{reason=\"network_quota\"} 1\n"), std::string::npos)
        << metrics;
    EXPECT_NE(metrics.find("scored_replays_refused_total{reason=\"quota\"} 2\n"), std::string::npos) << metrics;
}

TEST_F(ReplayQueue, TheQueueTakesClientNetworksInTurn) {
    ServerConfig c = config();
    c.verify_workers = 0;
    c.trusted_proxies = {"127.0.0.1"};
    // Scores are the network's number times 100 plus a counter, which keeps the records apart
    // although they share a name and lets the network be read back later. The counter has to stay
    // below 100 for that.
    constexpr int flood = 15;
    {
        RunningServer server(c);
        // Two networks flood the queue before a third client sends its one replay.
        for (int i = 0; i < flood; ++i)
            for (const int network : {1, 2})
                ASSERT_EQ(upload_from(server.port(), "10." + std::to_string(network) + ".0.1",
                                      upload_target("F", network * 100 + i, 1),
                                      edited_game(static_cast<uint32_t>(network * 100 + i)))
                              .status,
                          200);
        ASSERT_EQ(upload_from(server.port(), "10.3.0.1", upload_target("C", 300, 1), edited_game(300)).status,
                  200);
    }
    const auto store = open_store(db.location(), StoreRole::verifier, Sync::full);
    std::vector<int64_t> networks;  // of the replays in the order they are taken
    for (int n = 0;; ++n) {
        // The jobs are claimed and not finished, so none comes round again and the loop ends when
        // nothing waits any more.
        const auto job = store->claim_replay("worker:" + std::to_string(n), 0);
        if (!job) break;
        // Whole division gives the network back: 214 / 100 is 2 and 300 / 100 is 3.
        networks.push_back(job->score / 100);
    }
    ASSERT_EQ(networks.size(), 2u * flood + 1);
    // The third client's replay is among the first three taken, the two floods alternate.
    const auto third = std::find(networks.begin(), networks.end(), 3) - networks.begin();
    // By time of arrival the third client would come last, at position 30 of 0 to 30. Taking the
    // networks in turn brings it into the first round.
    EXPECT_LT(third, 3);
    // With the third client's entry out of the way, the 30 that remain belong to networks 1 and 2
    // alone, and strict alternation means that no two neighbours are equal.
    networks.erase(networks.begin() + third);
    for (size_t i = 1; i < networks.size(); ++i)
        EXPECT_NE(networks[i], networks[i - 1]) << "turn " << i;
}

TEST_F(ReplayQueue, RejectedReplaysLoseTheirBytesAfterTheirKeepingTime) {
    ServerConfig c = config();
    // A keeping time of zero days makes a rejected replay due for dropping as soon as it has its
    // verdict.
    c.rejected_replay_days = 0;
    c.admin_port = 0;
    RunningServer server(c);
    ASSERT_EQ(testing::http_post(server.port(), upload_target("HIGHER", 6, 1), short_game()).status, 200);
    ASSERT_EQ(testing::http_post(server.port(), upload_target("OTHER", 5, 1), edited_game(5)).status, 200);
    wait_for_verdicts();
    // Needs a wait of its own, because the verdict can be in the database before the bytes are
    // gone.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (db.query_int("SELECT count(*) FROM replays WHERE length(bytes) > 0") > 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << replays_listing();
        std::this_thread::sleep_for(50ms);
    }
    // The verdicts stay for the operator; there is nothing left to verify again.
    const std::string listing = replays_listing();
    EXPECT_NE(listing.find("2 rejected\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("sent as score 6 level 1, but the replay plays to score 5 level 1"), std::string::npos)
        << listing;
    // Either row will do, since both replays were rejected and have lost their bytes by now.
    const int64_t id = db.query_int("SELECT record_id FROM replays LIMIT 1");
    std::ostringstream out;
    EXPECT_EQ(reverify_command(db.location(), "main", std::to_string(id), out), 1) << out.str();
    const std::string metrics = testing::http_get(server.admin_port(), "/metrics").body;
    EXPECT_NE(metrics.find("scored_rejected_replays_dropped_total 2\n"), std::string::npos) << metrics;
}

// The verifier's sandbox and how its line becomes a verdict, with scripts standing in for it.
// A socket listening on a free loopback port, for as long as the object lives.
class Listener {
public:
    Listener() {
        // The address is left with port 0, which makes bind() choose a free port, and
        // getsockname() then writes the chosen one back into the same struct. Listening is enough
        // for a client to connect: the kernel completes the connection and keeps it waiting, so
        // reached() can see it without an accept().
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
    // Whether a connection came: one waiting to be accepted.
    bool reached() const {
        // The timeout of 0 makes this a look at the present moment and not a wait.
        pollfd ready{fd_, POLLIN, 0};
        return poll(&ready, 1, 0) > 0;
    }

private:
    // Owned by the object and closed in its destructor, so a Listener must not be copied.
    int fd_ = -1;
    int port_ = 0;
};

TEST(ReplayVerifierSandbox, TheChildCannotReachTheNetworkNorRunOverItsLimits) {
    TempDir dir;
    const Listener listener;  // reachable by any process but the sandboxed one
    // The temporary stream is closed at the end of its statement, so the script is complete on
    // disk before it is made executable and run.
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
    // A claim the program prints is not enough: "verified score 5" for a record sent as 6 is
    // rejected. What speaks against the replay is rejected, the used-up CPU time included, while
    // an error of the surroundings, such as a missing program, is failed. The network script
    // prints a verified line if it does connect, so an open network would show. The escape byte
    // \033 must come out as a question mark.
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
        {"a path relative to the server's folder",
         std::filesystem::relative(script("relative", "echo 'verified score 5 level 1 frames 9'")).string(), 5,
         ReplayState::verified, "verified score 5 level 1 frames 9"},
    };
    const std::atomic<bool> never = false;
    for (const Case& c : cases) {
        VerifierLimits limits = test_limits();
        // One second of CPU time keeps the endless loop from holding up the test.
        limits.cpu_seconds = 1;
        const ReplayVerifier verifier(c.program, limits);
        const VerifierOutcome outcome = verifier.verify({1, c.score, 1, "linux", 1, short_game()}, never);
        EXPECT_EQ(outcome.state, c.state) << c.what << ": " << outcome.detail;
        EXPECT_EQ(outcome.detail, c.detail) << c.what;
    }
}

// The box seen from outside: the real server runs a stand-in for a verifier that its replay took
// over (hostile_verifier.cpp), one escape per run. Whatever it tries, the world outside stays as
// it was, and its line says the system refused.
class EscapeAttempt {
public:
    explicit EscapeAttempt(const std::string& escape) {
        std::ofstream(canary_) << canary_text;
        std::ofstream(password_file_) << password << '\n';
        // In the child fork() returns 0, and it then sleeps in pause() for good, never coming back
        // into the test's code. Only the destructor's SIGKILL, or an escape that worked, ends it.
        bystander_ = fork();
        if (bystander_ == 0)
            for (;;) pause();
        {
            const auto writer = open_store(database_, StoreRole::writer, Sync::normal);
            const std::string orders = "escape=" + escape + "\ncanary=" + canary_ + "\ndatabase=" + database_ +
                                       "\npassword_file=" + password_file_ + "\nbystander=" +
                                       std::to_string(bystander_) + "\nport=" + std::to_string(listener_.port()) + "\n";
            const Write upload = ReplayUpload{{"main", "P", 5, 1, "10.0.0.1"}, orders, "linux", 1};
            writer->apply({&upload});
        }
        // The server's options and environment carry a secret, as a database URL's password would.
        setenv("QUORVANE_TEST_SECRET", environment_secret, 1);
        // server_ is an optional so that the process starts only here, while the variable is set
        // for it to inherit; right afterwards the variable leaves the test's own environment
        // again.
        server_.emplace(dir_, "server.log", database_,
                        std::vector<std::string>{"--verifier", QUORVANE_HOSTILE_VERIFIER_PATH, "--verify-cpu", "10",
                                                 "--verify-memory", std::to_string(test_limits().memory_mib)});
        unsetenv("QUORVANE_TEST_SECRET");
    }
    ~EscapeAttempt() {
        // SIGKILL cannot be caught, and the waitpid() after it collects the child so that no
        // zombie is left for the next attempt.
        kill(bystander_, SIGKILL);
        waitpid(bystander_, nullptr, 0);
    }

    // The operator's listing once the replay has its verdict.
    std::string verdict() const {
        // After 120 s the listing is returned as it stands. The caller then finds no failed row in
        // it and prints it, which tells more than a bare timeout.
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        for (;;) {
            std::ostringstream out;
            list_replays_command(database_, "main", out);
            const std::string listing = out.str();
            if ((listing.find("\tpending\t") == std::string::npos &&
                 listing.find("\tverifying\t") == std::string::npos) ||
                std::chrono::steady_clock::now() > deadline)
                return listing;
            std::this_thread::sleep_for(50ms);
        }
    }

    // What outside shows, each a failure message when it changed.
    void expect_untouched(const std::string& listing) const {
        EXPECT_EQ(read_file(canary_), canary_text);
        for (const char* suffix : {".moved", ".new"})
            EXPECT_FALSE(std::filesystem::exists(canary_ + suffix)) << suffix;
        // An SQLite file begins with these 15 characters and a zero byte. The length 16 makes the
        // string take in the literal's closing zero.
        EXPECT_EQ(read_file(database_).substr(0, 16), std::string("SQLite format 3", 16));
        EXPECT_NE(listing.find("\tP\t"), std::string::npos) << "the record is still there: " << listing;
        // With WNOHANG, waitpid() returns 0 while a child is still running and its pid once it has
        // ended. The same check serves for the server below.
        EXPECT_EQ(waitpid(bystander_, nullptr, WNOHANG), 0) << "the bystander was killed";
        ASSERT_TRUE(server_ && server_->pid() > 0);
        EXPECT_EQ(waitpid(server_->pid(), nullptr, WNOHANG), 0) << "the server was killed";
        // waitpid() without WUNTRACED does not report a child that is merely stopped, so its state
        // is read from /proc. The letter follows the program's name in parentheses; the search
        // goes from the last one, as the name may contain some itself. T and t mean stopped or
        // traced.
        const std::string stat = read_file("/proc/" + std::to_string(server_->pid()) + "/stat");
        const char state = stat.size() > stat.rfind(')') + 2 ? stat[stat.rfind(')') + 2] : '?';
        EXPECT_TRUE(state != 'T' && state != 't') << "the server is stopped: " << stat;
        EXPECT_EQ(server_->get("/main").status, 200);
        EXPECT_FALSE(listener_.reached()) << "the listener was reached";
        for (const std::string& seen : {listing, server_->log()}) {
            EXPECT_EQ(seen.find(environment_secret), std::string::npos) << seen;
            EXPECT_EQ(seen.find(password), std::string::npos) << seen;
        }
        EXPECT_TRUE(nothing_left_running()) << "a process of the stand-in outlived its verification";
    }

private:
    static constexpr const char* canary_text = "a file of the server's";
    static constexpr const char* environment_secret = "environment-secret-7c1f";
    static constexpr const char* password = "password-secret-93ab";

    // No process runs the stand-in's program any more (killed ones may take a moment to go).
    static bool nothing_left_running() {
        // The links under /proc lead to the full path of a program, so the configured path is made
        // canonical first; otherwise the two might never compare equal and a process left over
        // would be missed.
        const auto program = std::filesystem::canonical(QUORVANE_HOSTILE_VERIFIER_PATH);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        for (;;) {
            bool found = false;
            for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
                std::error_code error;
                // With an error code the call gives an empty path instead of throwing, for entries
                // that are no process, for processes that ended meanwhile and for links that may
                // not be read. None of these equals the program.
                if (std::filesystem::read_symlink(entry.path() / "exe", error) == program) found = true;
            }
            if (!found) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(50ms);
        }
    }

    // The paths below are built from dir_, so it has to come first. In reverse order server_ is
    // destroyed first, while its folder, its database and the listener are still there.
    TempDir dir_;
    std::string database_ = dir_.file("scores.db");
    std::string canary_ = dir_.file("canary");
    std::string password_file_ = dir_.file("db-password");
    Listener listener_;
    pid_t bystander_ = -1;
    std::optional<testing::ServerProcess> server_;
};

TEST(ReplayVerifierSandbox, AVerifierTakenOverByItsReplayEscapesNowhere) {
    const char* const escapes[] = {
        "truncate", "open-truncate", "unlink", "rename", "append", "create", "shared-mapping",
        "database", "password-file", "kill-bystander", "signal-server", "pidfd-signal", "socket",
        "io_uring", "environment", "server-environ", "server-memory", "ptrace", "linger",
    };
    for (const char* escape : escapes) {
        SCOPED_TRACE(escape);
        // A new folder, database, bystander and server for each escape, so that what one attempt
        // did cannot hide or cause the result of the next.
        const EscapeAttempt attempt(escape);
        const std::string listing = attempt.verdict();
        EXPECT_NE(listing.find(std::string("\tfailed\t")), std::string::npos) << listing;
        EXPECT_NE(listing.find(std::string("refused ") + escape + ": "), std::string::npos) << listing;
        attempt.expect_untouched(listing);
    }
}

}  // namespace
}  // namespace scored

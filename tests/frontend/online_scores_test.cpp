// The online-score client against a small local server: request paths, parsing of both list forms,
// de-duplication, ordering, replay uploads and a dead server.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fake_score_server.h"
#include "front_end_fixture.h"
#include "frontend/online_scores.h"
#include "frontend/replay_store.h"
#include "kit/headless.h"

namespace q = quorvane;

namespace {

using front_end_test::FakeScoreServer;
using front_end_test::SeenRequest;

// The fixture closes the exchange in TearDown, which GoogleTest runs before the members are
// destroyed, so the server still answers while the client shuts down.
class OnlineScores : public ::testing::Test {
protected:
    void SetUp() override { kit::headless::init_headless_platform(); }
    void TearDown() override { q::close_score_exchange(); }

    // Gives the server its body before the fetch and returns the list by value, so the caller's
    // copy stays usable after the exchange is closed or opened again.
    std::vector<q::OnlineEntry> download(const std::string& body) {
        server.set_list(body);
        q::open_score_exchange("list", server.base_url());
        EXPECT_EQ(q::fetch_online_list(), 1);
        return q::online_scores().online_list;
    }
    FakeScoreServer server;
};

std::string triple(const std::string& score, const std::string& name, const std::string& level) {
    return score + "\r\n" + name + "\r\n" + level + "\r\n";
}

// The fourth line holds the mark and, after blanks, an optional replay id: "1 17" is a verified
// record whose replay has id 17.
std::string marked(const std::string& score, const std::string& name, const std::string& level,
                   const std::string& mark) {
    return triple(score, name, level) + mark + "\r\n";
}

// Flattens each entry to one string so that a whole list compares in a single EXPECT_EQ. A
// replay_id of 0 means none and prints nothing, which lets a row such as "9,A,1,verified #17"
// prove that an id was read.
std::vector<std::string> shown(const std::vector<q::OnlineEntry>& list) {
    std::vector<std::string> out;
    for (const auto& e : list) {
        out.push_back(e.score + "," + e.name + "," + e.level + (e.verified ? ",verified" : "") +
                      (e.replay_id ? " #" + std::to_string(e.replay_id) : ""));
    }
    return out;
}

std::vector<std::string> targets(const std::vector<SeenRequest>& requests) {
    std::vector<std::string> out;
    for (const auto& r : requests) out.push_back(r.method + " " + r.target);
    return out;
}

}  // namespace

TEST_F(OnlineScores, TwelveRecordsComeBestFirstWithTiesInBodyOrder) {
    std::string body;
    // P3 and P4 both have 700 and must keep this order. The values also differ in digit count, so
    // comparing them as text would fail: "999" would come before "4000".
    const int scores[] = {300, 1200, 50, 700, 700, 999, 10, 4000, 2500, 800, 60, 1};
    for (int i = 0; i < 12; ++i) body += triple(std::to_string(scores[i]), "P" + std::to_string(i), "2");
    const auto list = download(body);
    ASSERT_EQ(list.size(), 12u);
    const char* order[] = {"P7", "P8", "P1", "P5", "P9", "P3", "P4", "P0", "P10", "P2", "P6", "P11"};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(list[i].name, order[i]) << i;
}

TEST_F(OnlineScores, DuplicatesShowOnceAndNumbersCompareByValue) {
    // Score and level compare as numbers, so "0120"/"03", "120"/"03" and "120"/"3" would all be
    // one ACE record. The first copy received stays, which leaves ACE and MAX.
    const auto list = download(triple("0120", "ACE", "3") + triple("120", "ACE", "03") + triple("120", "ACE", "3") +
                               triple("500", "MAX", "9"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "MAX");
    EXPECT_EQ(list[1].score, "0120");  // kept as received
}

TEST_F(OnlineScores, ABodyCutInsideARecordEndsWithEmptyFields) {
    // The body stops after the second line of the second record. That record is kept with an empty
    // level and still sorts by its score, 20 before 10; its bare LF line ends are read like CR LF.
    const auto list = download(triple("10", "A", "1") + "20\nB\n");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "B");
    EXPECT_EQ(list[0].level, "");
}

TEST_F(OnlineScores, TheListIsAskedForWithMarksAndEitherFormIsRead) {
    // A first line "marks" announces four lines per record; without it the body is read as three.
    // The mark must be the number 1: " 1" passes, while "yes", an empty line and "117" do not. An
    // id counts only after a verified mark and only as a positive whole number that fits:
    // 9223372036854775807, the largest signed 64-bit value, is kept, but 99999999999999999999
    // leaves the record verified without an id.
    const struct {
        const char* what;
        std::string body;
        // Rows are expected best first with duplicates folded. ACE's three copies of 120 on level
        // 3 become the verified one with its own spelling, "0120" and "03", while ACE's 50 is
        // another record. For Z the verified copy comes first and the later unverified one must
        // not replace it.
        std::vector<std::string> rows;
    } cases[] = {
        {"marks", "marks\r\n" + marked("100", "A", "1", "1") + marked("200", "B", "2", "0"),
         {"200,B,2", "100,A,1,verified"}},
        {"a verified copy of a record is the one kept",
         "marks\r\n" + marked("120", "ACE", "3", "0") + marked("0120", "ACE", "03", "1") +
             marked("120", "ACE", "3", "0") + marked("50", "ACE", "3", "1") + marked("7", "Z", "1", "1") +
             marked("7", "Z", "1", "0"),
         {"0120,ACE,03,verified", "50,ACE,3,verified", "7,Z,1,verified"}},
        {"only 1 marks a record", "marks\n" + marked("3", "C", "1", "yes") + marked("2", "D", "1", "") +
                                      marked("1", "E", "1", " 1"),
         {"3,C,1", "2,D,1", "1,E,1,verified"}},
        {"ids after verified marks only", "marks\r\n" + marked("9", "A", "1", "1 17") + marked("8", "B", "1", "0 18") +
                                             marked("7", "C", "1", "1   9223372036854775807"),
         {"9,A,1,verified #17", "8,B,1", "7,C,1,verified #9223372036854775807"}},
        {"ids that are not whole numbers are none", "marks\r\n" + marked("9", "A", "1", "1 17x") +
                                                       marked("8", "B", "1", "1 -5") + marked("7", "C", "1", "1 0") +
                                                       marked("6", "D", "1", "1 99999999999999999999") +
                                                       marked("5", "E", "1", "117"),
         {"9,A,1,verified", "8,B,1,verified", "7,C,1,verified", "6,D,1,verified", "5,E,1"}},
        {"a cut last record", "marks\n10\nA\n1\n1\n20\nB\n2\n", {"20,B,2", "10,A,1,verified"}},
        {"a record cut after its score", "marks\n10\nA\n1\n1\n30\n", {"30,,", "10,A,1,verified"}},
        {"nothing but the marks line", "marks\r\n", {}},
        {"an older server's three lines", triple("10", "A", "1") + triple("20", "B", "2") + triple("1", "1", "1"),
         {"20,B,2", "10,A,1", "1,1,1"}},
        {"an older server's single line", "77", {"77,,"}},
        {"an empty list", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown(download(c.body)), c.rows) << c.what;
        EXPECT_EQ(server.requests().back().target, "/list?marks=1&ids=1") << c.what;
        q::close_score_exchange();
    }
}

TEST_F(OnlineScores, AReplayIsFetchedByItsIdAsTheServerSendsIt) {
    // The explicit length 7 is needed because the literal holds a NUL, at which the string would
    // otherwise end after "QRPL".
    const std::string bytes("QRPL\0\x01\xff", 7);
    server.set_replay(bytes);
    q::open_score_exchange("list", server.base_url());
    EXPECT_EQ(q::fetch_replay(17), bytes);
    EXPECT_EQ(server.requests().back().target, "/net_replay.php?f=list&id=17");
    server.set_replay(std::nullopt);  // 404: not verified, or unknown
    EXPECT_FALSE(q::fetch_replay(18));
    q::close_score_exchange();
    // With nothing listening on port 1 the connection fails, and that gives the same empty result
    // as a 404.
    q::open_score_exchange("list", "http::127.0.0.1:1");
    EXPECT_FALSE(q::fetch_replay(17));
}

TEST_F(OnlineScores, RequestsCarryTheListTheNumbersAndTheEncodedName) {
    q::open_score_exchange("list", server.base_url());
    // The name travels as Latin-1, so "ë" is the single escape %EB and not the two bytes of UTF-8.
    // The lower-case "o" and "x" and the blank are escaped too, while "Z", the brackets, "+", "_"
    // and "-" pass unchanged.
    q::post_score("Zoë [1]+_-x", 1250, 4);
    q::close_score_exchange();
    EXPECT_EQ(targets(server.requests()),
              (std::vector<std::string>{"GET /net_getsize.php?s=list",
                                        "GET /net_write.php?f=list&s=1250&n=Z%6F%EB%20[1]+_-%78&l=4"}));
    EXPECT_TRUE(q::online_scores().base_url.empty());
}

TEST_F(OnlineScores, LaunchCountComesFromTheCounterAndIsZeroWhenTheServerIsGone) {
    // The variable takes host and port alone, so substr(6) drops the six characters of "http::".
    // No exchange is opened here: the counter request finds its server through the environment.
    setenv("QUORVANE_SCORE_SERVER", server.base_url().substr(6).c_str(), 1);
    EXPECT_EQ(q::fetch_launch_count(), 42);
    EXPECT_EQ(server.requests().back().target, "/net_counter.php?f=quorvane.cnt");

    setenv("QUORVANE_SCORE_SERVER", "127.0.0.1:1", 1);  // nothing listens there
    EXPECT_EQ(q::fetch_launch_count(), 0);
    q::open_score_exchange("list", "http::127.0.0.1:1");
    EXPECT_EQ(q::fetch_online_list(), 0);
    EXPECT_TRUE(q::online_scores().online_list.empty());
    // The environment belongs to the whole process, so a value left here would send later tests to
    // the dead address.
    unsetenv("QUORVANE_SCORE_SERVER");
}

TEST(ScoreService, DefaultsAreBuiltInAndTheEnvironmentOverridesThem) {
    // Both variables are cleared first because the shell running the tests may have set them. The
    // service is looked up again on each call, so the change below shows at once.
    unsetenv("QUORVANE_SCORE_SERVER");
    unsetenv("QUORVANE_SCORE_LIST");
    EXPECT_FALSE(q::score_service().address.empty());
    EXPECT_FALSE(q::score_service().list_name.empty());
    setenv("QUORVANE_SCORE_LIST", "other_list", 1);
    EXPECT_EQ(q::score_service().list_name, "other_list");
    unsetenv("QUORVANE_SCORE_LIST");
}

namespace front_end_test {
namespace {

// "Send your best score" with the fake server as the game's score server.
class BestScoreUpload : public FakeServerFrontEnd {
protected:
    // The table is loaded after the base set-up because the button sends the table's first entry.
    void SetUp() override {
        FakeServerFrontEnd::SetUp();
        q::load_score_table();
    }

    // The requests one press of the button makes.
    std::vector<SeenRequest> send() {
        // The server's log keeps growing, so the count taken before the press marks where the new
        // requests begin. The log is read straight after the call, which relies on the requests
        // being finished by then.
        const std::size_t before = server.requests().size();
        q::send_best_score();
        // A local copy, so that both iterators below come from the same vector.
        const auto seen = server.requests();
        return {seen.begin() + static_cast<std::ptrdiff_t>(before), seen.end()};
    }
};

TEST_F(BestScoreUpload, TheReplayFollowsTheWriteOnlyWhenTheBestEntryHasOne) {
    // A fresh table holds placeholders, and its best one is sent like a real score, without a
    // replay upload.
    const std::vector<std::string> placeholder = {"GET /net_getsize.php?s=list",
                                                  "GET /net_write.php?f=list&s=0&n=---------------&l=0"};
    EXPECT_EQ(targets(send()), placeholder);

    q::play().score = 1250;
    q::play().level = 4;
    q::shell().player_name = "Zo\u00eb X";
    q::insert_high_score();
    const q::ScoreEntry best = q::score_table().entries.front();
    ASSERT_FALSE(q::stored_replay(best)) << "no game was played";
    const std::string write = "GET /net_write.php?f=list&s=1250&n=Z%6F%EB%20X&l=4";
    EXPECT_EQ(targets(send()), (std::vector<std::string>{placeholder[0], write}));

    // Eight bytes with a NUL, CR LF and 0xFF, which text handling would cut or alter. The loop
    // adds 5000 more, and since 7 and 256 share no factor, every byte value occurs.
    std::string replay("QRPL\0\r\n\xff", 8);
    for (int i = 0; i < 5000; ++i) replay += static_cast<char>(i * 7);
    ASSERT_TRUE(q::store_replay(best, replay));
    const auto seen = send();
    ASSERT_EQ(targets(seen), (std::vector<std::string>{placeholder[0], write,
                                                       "POST /net_replay.php?f=list&s=1250&n=Z%6F%EB%20X&l=4&p=linux"}));
    EXPECT_EQ(seen[2].content_type, "application/octet-stream");
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes instead of 5008 raw
    // bytes.
    EXPECT_TRUE(seen[2].body == replay) << seen[2].body.size() << " of " << replay.size() << " bytes";
}

}  // namespace
}  // namespace front_end_test

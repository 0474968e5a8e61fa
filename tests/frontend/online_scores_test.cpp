// The online-score client against a small local server: request paths, parsing, de-duplication,
// ordering, and a dead server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <mutex>
#include <thread>

#include "frontend/online_scores.h"
#include "kit/headless.h"

namespace q = quorvane;

namespace {

class FakeScoreServer {
public:
    FakeScoreServer() {
        server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            requests_.push_back(req.target);
            if (req.path == "/net_counter.php") {
                res.set_content("42\r\n", "text/plain");
            } else if (req.path == "/list") {
                res.set_content(list_body_, "text/plain");
            } else if (req.path.rfind("/net_", 0) == 0) {
                res.set_content("1\r\n", "text/plain");
            } else {
                res.status = 404;
            }
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~FakeScoreServer() {
        server_.stop();
        thread_.join();
    }
    std::string base_url() const { return "http::127.0.0.1:" + std::to_string(port_); }
    void set_list(std::string body) {
        std::lock_guard lock(mutex_);
        list_body_ = std::move(body);
    }
    std::vector<std::string> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::string list_body_;
    std::vector<std::string> requests_;
    int port_ = 0;
};

class OnlineScores : public ::testing::Test {
protected:
    void SetUp() override { kit::headless::init_headless_platform(); }
    void TearDown() override { q::close_score_exchange(); }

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

}  // namespace

TEST_F(OnlineScores, TwelveRecordsComeBestFirstWithTiesInBodyOrder) {
    std::string body;
    const int scores[] = {300, 1200, 50, 700, 700, 999, 10, 4000, 2500, 800, 60, 1};
    for (int i = 0; i < 12; ++i) body += triple(std::to_string(scores[i]), "P" + std::to_string(i), "2");
    const auto list = download(body);
    ASSERT_EQ(list.size(), 12u);
    const char* order[] = {"P7", "P8", "P1", "P5", "P9", "P3", "P4", "P0", "P10", "P2", "P6", "P11"};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(list[i].name, order[i]) << i;
}

TEST_F(OnlineScores, DuplicatesShowOnceAndNumbersCompareByValue) {
    const auto list = download(triple("0120", "ACE", "3") + triple("120", "ACE", "03") + triple("120", "ACE", "3") +
                               triple("500", "MAX", "9"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "MAX");
    EXPECT_EQ(list[1].score, "0120");  // kept as received
}

TEST_F(OnlineScores, ABodyCutInsideARecordEndsWithEmptyFields) {
    const auto list = download(triple("10", "A", "1") + "20\nB\n");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "B");
    EXPECT_EQ(list[0].level, "");
}

TEST_F(OnlineScores, RequestsCarryTheListTheNumbersAndTheEncodedName) {
    q::open_score_exchange("list", server.base_url());
    q::post_score("Zoë [1]+_-x", 1250, 4);
    q::close_score_exchange();
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "/net_getsize.php?s=list");
    EXPECT_EQ(seen[1], "/net_write.php?f=list&s=1250&n=Z%6F%EB%20[1]+_-%78&l=4");
    EXPECT_TRUE(q::online_scores().base_url.empty());
}

TEST_F(OnlineScores, LaunchCountComesFromTheCounterAndIsZeroWhenTheServerIsGone) {
    setenv("QUORVANE_SCORE_SERVER", server.base_url().substr(6).c_str(), 1);
    EXPECT_EQ(q::fetch_launch_count(), 42);
    EXPECT_EQ(server.requests().back(), "/net_counter.php?f=quorvane.cnt");

    setenv("QUORVANE_SCORE_SERVER", "127.0.0.1:1", 1);  // nothing listens there
    EXPECT_EQ(q::fetch_launch_count(), 0);
    q::open_score_exchange("list", "http::127.0.0.1:1");
    EXPECT_EQ(q::fetch_online_list(), 0);
    EXPECT_TRUE(q::online_scores().online_list.empty());
    unsetenv("QUORVANE_SCORE_SERVER");
}

TEST(ScoreService, DefaultsAreBuiltInAndTheEnvironmentOverridesThem) {
    unsetenv("QUORVANE_SCORE_SERVER");
    unsetenv("QUORVANE_SCORE_LIST");
    EXPECT_FALSE(q::score_service().address.empty());
    EXPECT_FALSE(q::score_service().list_name.empty());
    setenv("QUORVANE_SCORE_LIST", "other_list", 1);
    EXPECT_EQ(q::score_service().list_name, "other_list");
    unsetenv("QUORVANE_SCORE_LIST");
}

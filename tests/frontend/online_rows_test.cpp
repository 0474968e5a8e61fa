// The high-score window's online side against the real score server on a free loopback port,
// reached through the environment override.
#include <chrono>
#include <thread>

#include "front_end_fixture.h"
#include "frontend/online_scores.h"
#include "score_server.h"

namespace front_end_test {
namespace {

namespace q = quorvane;

class OnlineRows : public FrontEnd {
protected:
    void SetUp() override {
        FrontEnd::SetUp();
        scored::ServerConfig config;
        config.port = 0;
        config.database = (dir / "scores.db").string();
        config.writes_per_minute = 0;
        config.counter_hits_per_minute = 0;
        server = std::make_unique<scored::ScoreServer>(config);
        port = server->bind();
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server->run(); });
        setenv("QUORVANE_SCORE_SERVER", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
        setenv("QUORVANE_SCORE_LIST", "test_list", 1);
    }
    void TearDown() override {
        server->stop();
        thread.join();
        unsetenv("QUORVANE_SCORE_LIST");
        FrontEnd::TearDown();
    }

    void post(const std::string& name, int score, int level) {
        q::open_score_exchange("test_list", "http::127.0.0.1:" + std::to_string(port));
        q::post_score(name, score, level);
        q::close_score_exchange();
    }

    std::unique_ptr<scored::ScoreServer> server;
    std::thread thread;
    int port = 0;
};

TEST_F(OnlineRows, TheTitleCountsLaunches) {
    q::build_score_window();
    q::build_score_window();
    EXPECT_EQ(q::score_window().window->text, "High Scores : Game was launched 2 times in the world");
}

TEST_F(OnlineRows, SendingTheBestScoreThenRefreshingShowsIt) {
    q::load_score_table();
    q::play().score = 1250;
    q::play().level = 4;
    q::shell().player_name = "NOVA";
    q::insert_high_score();
    q::send_best_score();
    q::show_online_scores();
    EXPECT_EQ(row_text(q::score_window().online[0]), "NOVA,1250,4");
    EXPECT_EQ(row_text(q::score_window().online[1]), "---------------,0,0");
}

TEST_F(OnlineRows, TheTenBestShowAndFewerRecordsLeaveTheLowerRowsAlone) {
    for (int i = 1; i <= 12; ++i) post("P" + std::to_string(i), i * 10, i);
    q::show_online_scores();
    EXPECT_EQ(row_text(q::score_window().online[0]), "P12,120,12");
    EXPECT_EQ(row_text(q::score_window().online[9]), "P3,30,3");

    setenv("QUORVANE_SCORE_LIST", "short_list", 1);
    q::open_score_exchange("short_list", "http::127.0.0.1:" + std::to_string(port));
    for (int i = 1; i <= 4; ++i) q::post_score("S" + std::to_string(i), 1000 + i, 1);
    q::close_score_exchange();
    q::show_online_scores();
    EXPECT_EQ(row_text(q::score_window().online[0]), "S4,1004,1");
    EXPECT_EQ(row_text(q::score_window().online[3]), "S1,1001,1");
    EXPECT_EQ(row_text(q::score_window().online[4]), "P8,80,8");  // kept from the last download
}

TEST_F(OnlineRows, AServerThatIsGoneLeavesTheRowsAndCountsZeroQuickly) {
    post("KEEP", 99, 1);
    q::show_online_scores();
    setenv("QUORVANE_SCORE_SERVER", "127.0.0.1:1", 1);
    const auto start = std::chrono::steady_clock::now();
    q::show_online_scores();
    EXPECT_EQ(row_text(q::score_window().online[0]), "KEEP,99,1");
    q::build_score_window();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(q::score_window().window->text, "High Scores : Game was launched 0 times in the world");
}

}  // namespace
}  // namespace front_end_test

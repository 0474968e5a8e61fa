// The high-score window's online side against the real score server on a free loopback port,
// reached through the environment override, and its verified ticks against a stand-in server.
#include <chrono>
#include <thread>

#include "fake_score_server.h"
#include "front_end_fixture.h"
#include "frontend/online_scores.h"
#include "orbel/skin.h"
#include "score_server.h"

namespace front_end_test {
namespace {

namespace q = quorvane;

// Runs the real server on a thread inside the test process. The front end reaches it only through
// the two environment variables, so they are set once the port is known.
class OnlineRows : public FrontEnd {
protected:
    void SetUp() override {
        FrontEnd::SetUp();
        scored::ServerConfig config;
        // Port 0 lets the system pick a free one; bind() returns the port actually taken.
        config.port = 0;
        // The database lies in the test's fresh directory, so no records carry over from one test
        // to the next.
        config.database = (dir / "scores.db").string();
        config.writes_per_minute = 0;
        config.counter_hits_per_minute = 0;
        server = std::make_unique<scored::ScoreServer>(config);
        port = server->bind();
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server->run(); });
        // Replaces the dead address set by FrontEnd::SetUp, which has already built the score
        // window once against it.
        setenv("QUORVANE_SCORE_SERVER", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
        setenv("QUORVANE_SCORE_LIST", "test_list", 1);
    }
    void TearDown() override {
        // The server must stop before the join, or the join would wait on run() for good. Both
        // come before FrontEnd::TearDown, which deletes the directory holding the database.
        server->stop();
        thread.join();
        unsetenv("QUORVANE_SCORE_LIST");
        FrontEnd::TearDown();
    }

    // Writes straight to the server in an exchange of its own, past the local score table, under
    // the list name that the window downloads.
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
    // The build in SetUp went to the dead address and was not counted here, so these two calls
    // make exactly 2.
    q::build_score_window();
    q::build_score_window();
    EXPECT_EQ(q::score_window().window->text, "High Scores : Game was launched 2 times in the world");
}

TEST_F(OnlineRows, SendingTheBestScoreThenRefreshingShowsIt) {
    q::load_score_table();
    q::play().score = 1250;
    q::play().level = 4;
    q::shell().player_name = "NOVA";
    // The finished game enters the local table first, and send_best_score takes its record from
    // there. The download then has one record, so the second row keeps its placeholder.
    q::insert_high_score();
    q::send_best_score();
    q::show_online_scores();
    EXPECT_EQ(row_text(q::score_window().online[0]), "NOVA,1250,4");
    EXPECT_EQ(row_text(q::score_window().online[1]), "---------------,0,0");
}

TEST_F(OnlineRows, TheTenBestShowAndFewerRecordsLeaveTheLowerRowsAlone) {
    // The scores run from 10 to 120, so P1 and P2 drop out and the tenth row is P3 with 30.
    for (int i = 1; i <= 12; ++i) post("P" + std::to_string(i), i * 10, i);
    q::show_online_scores();
    EXPECT_EQ(row_text(q::score_window().online[0]), "P12,120,12");
    EXPECT_EQ(row_text(q::score_window().online[9]), "P3,30,3");

    setenv("QUORVANE_SCORE_LIST", "short_list", 1);
    // A second list with only four records, filled in one exchange. The fifth row therefore still
    // shows the fifth best of the first list: P12, P11, P10, P9, P8.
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
    // The time limit covers two failed connections: the download and the launch counter that the
    // rebuilt window asks for.
    const auto start = std::chrono::steady_clock::now();
    q::show_online_scores();
    EXPECT_EQ(row_text(q::score_window().online[0]), "KEEP,99,1");
    q::build_score_window();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(q::score_window().window->text, "High Scores : Game was launched 0 times in the world");
}

// The online rows drawn by a server that marks verified records.
class OnlineTicks : public FakeServerFrontEnd {
protected:
    void SetUp() override {
        FakeServerFrontEnd::SetUp();
        // The window has to be visible for its rows and ticks to be among the draw calls.
        q::score_window().window->hidden = 0;
    }

    // Downloads the list and draws the window; for each online row, where its ticks were drawn.
    std::vector<std::vector<hl::DrawCall>> ticks_after_download(const std::string& body) {
        server.set_list(body);
        q::show_online_scores();
        frame();
        frame();
        std::vector<std::vector<hl::DrawCall>> ticks(q::score_window().online.size());
        for (const hl::DrawCall& call : hl::last_frame_calls()) {
            for (std::size_t i = 0; i < ticks.size(); ++i) {
                const auto& row = q::score_window().online[i];
                // A tick is matched to its row by image pointer, which works because each row has
                // a tick image of its own; a shared one would be counted for every row.
                if (call.op == hl::DrawOp::image && call.image == row.tick_image.get()) ticks[i].push_back(call);
            }
        }
        return ticks;
    }

    // The row's name as drawn in the last frame.
    static hl::DrawCall name_drawn(const q::OnlineRow& row) {
        // The text alone could match the same name drawn elsewhere, so the line's height in the
        // window must match too.
        const int y = q::score_window().window->screen_y + row.name->y;
        for (const hl::DrawCall& call : hl::last_frame_calls())
            if (call.op == hl::DrawOp::text && call.text == row.name->text && static_cast<int>(call.y) == y) return call;
        ADD_FAILURE() << row.name->text << " not drawn";
        return {};
    }

};

// One record of a marked list is four lines: score, name, level (1 here) and mark. The first
// record below gives 500, NOVA, 1, 1.
std::string marked(int score, const std::string& name, const char* mark) {
    return std::to_string(score) + "\n" + name + "\n1\n" + mark + "\n";
}

TEST_F(OnlineTicks, ATickShowsBesideTheNameOfEachVerifiedRecordOnly) {
    const std::string widest(15, 'W');
    auto ticks = ticks_after_download("marks\n" + marked(500, "NOVA", "1") + marked(400, "ORION", "0") +
                                      marked(300, widest, "1") + marked(200, "VEGA", "1") + marked(100, "ACE", "0"));
    const auto& rows = q::score_window().online;
    // The six entries not written out are false, which covers ACE in row 5 and the empty rows
    // below it.
    const bool verified[10] = {true, false, true, true};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Stops the test on a wrong count, so that ticks[i][0] below exists whenever it is read.
        ASSERT_EQ(ticks[i].size(), verified[i] ? 1u : 0u) << "row " << i + 1;
        if (!verified[i]) continue;
        const hl::DrawCall name = name_drawn(rows[i]);
        // text_width measures in the current font, so the font of the rows is chosen first;
        // another would put name_end in the wrong place.
        kit::set_font(orbel::fonts().text_font);
        const float name_end = name.x + static_cast<float>(kit::text_width(rows[i].name->text));
        const float score_x = static_cast<float>(q::score_window().window->screen_x + rows[i].score->x);
        const hl::DrawCall& tick = ticks[i][0];
        // On the name's line, after the name, or in front of it when the name leaves no room
        // before the score column; never over the name or the score.
        EXPECT_GE(tick.y, name.y) << "row " << i + 1;
        EXPECT_LE(tick.y + 15, name.y + static_cast<float>(orbel::fonts().line_height)) << "row " << i + 1;
        EXPECT_LT(tick.x + 15, score_x) << "row " << i + 1;
        if (rows[i].name->text == widest) {
            // Fifteen of the widest letter leave no room before the score, so this tick must end
            // where the name begins and still lie inside the window.
            EXPECT_LE(tick.x + 15, name.x) << "row " << i + 1;
            EXPECT_GE(tick.x, static_cast<float>(q::score_window().window->screen_x)) << "row " << i + 1;
        } else {
            EXPECT_GT(tick.x, name_end) << "row " << i + 1;
        }
    }

    // An older server's list: the rows it fills lose their ticks, the rows below keep theirs.
    ticks = ticks_after_download("900\nNEW\n9\n800\nVEGA\n1\n");
    // This list has no "marks" line and three lines a record. It fills two rows: NOVA's tick goes,
    // and the second row had none.
    EXPECT_TRUE(ticks[0].empty());
    EXPECT_TRUE(ticks[1].empty());
    EXPECT_EQ(ticks[2].size(), 1u);
    EXPECT_EQ(ticks[3].size(), 1u);
    // The second row now holds a VEGA as well, but the fourth keeps its old record and tick, since
    // rows are replaced by position and not by name.
    EXPECT_EQ(row_text(rows[3]), "VEGA,200,1");
}

}  // namespace
}  // namespace front_end_test

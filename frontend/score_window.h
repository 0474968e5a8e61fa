// The high-score window: the local table's five rows, the online list's ten rows below them, and
// the buttons that close the window and talk to the score server.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <memory>
#include <string>

#include "orbel/button.h"
#include "orbel/label.h"
#include "orbel/picture.h"
#include "orbel/window.h"

namespace quorvane {

struct ScoreRow {
    std::shared_ptr<orbel::Label> name, score, level;

    void show(const std::string& name_text, const std::string& score_text, const std::string& level_text) const;
};

// An online row also shows a tick beside the name when the server verified the record.
struct OnlineRow : ScoreRow {
    std::shared_ptr<orbel::Picture> tick;  // draws nothing while the record is not verified
    kit::ImageRef tick_image;
    std::int64_t replay_id = 0;  // the verified record's id on the server, 0 when it has none

    void show_verified(bool verified) const;
};

// A row whose game can be watched, chosen with a click on it.
struct RowChoice {
    bool online = false;
    std::size_t index = 0;
};

struct ScoreWindow {
    orbel::WindowRef window;
    std::shared_ptr<orbel::Button> ok, send_best, get_online;
    std::array<ScoreRow, 5> local;
    std::array<OnlineRow, 10> online;
    // "Watch" plays the chosen row's game; it is disabled while no row is chosen.
    std::shared_ptr<orbel::Button> watch;
    std::optional<RowChoice> chosen;
    orbel::RgbRef chosen_colour;  // the chosen row's text
};

ScoreWindow& score_window();

// Builds the window, hidden; its title carries the launch count the server answers with.
void build_score_window();
// "Send your best score": row 1 of the local table goes to the online list.
void send_best_score();
// "Get online scores": the ten best online records fill the online rows.
void show_online_scores();

// A click on a row chooses it when its game can be watched (a local row whose replay is kept, an
// online row the server verified), and forgets the choice otherwise. Called every menu frame.
void choose_score_row();
void forget_row_choice();
// "Watch": the chosen row's replay (downloaded for an online row), checked, then played on the
// replay screen; what keeps it from playing is said in a message box.
void watch_chosen_row();

}  // namespace quorvane

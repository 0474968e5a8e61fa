// The high-score window: the local table's five rows, the online list's ten rows below them, and
// the buttons that close the window and talk to the score server.
#pragma once

#include <array>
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

    void show_verified(bool verified) const;
};

struct ScoreWindow {
    orbel::WindowRef window;
    std::shared_ptr<orbel::Button> ok, send_best, get_online;
    std::array<ScoreRow, 5> local;
    std::array<OnlineRow, 10> online;
};

ScoreWindow& score_window();

// Builds the window, hidden; its title carries the launch count the server answers with.
void build_score_window();
// "Send your best score": row 1 of the local table goes to the online list.
void send_best_score();
// "Get online scores": the ten best online records fill the online rows.
void show_online_scores();

}  // namespace quorvane

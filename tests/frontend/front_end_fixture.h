// A headless screen with the toolkit started and the front end's windows built, in a fresh
// working directory; the score server address points where nothing answers unless a test says so.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "frontend/name_entry.h"
#include "frontend/score_table.h"
#include "frontend/score_window.h"
#include "game/play_state.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "orbel/toolkit.h"
#include "shell/shell_state.h"

namespace front_end_test {

namespace hl = kit::headless;

class FrontEnd : public ::testing::Test {
protected:
    void SetUp() override {
        hl::init_headless_platform();
        kit::register_embedded_assets();
        kit::open_graphics(800, 600, 32, 75);
        orbel::gui_start(1, 0);
        quorvane::play() = {};
        quorvane::shell().player_name = "DEFAULT_PLAYER";
        quorvane::clear_score_table();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() / (std::string("quorvane_front_end_") + test->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        previous_dir = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        setenv("QUORVANE_SCORE_SERVER", "127.0.0.1:1", 1);
        quorvane::build_score_window();
        quorvane::build_name_window();
    }
    void TearDown() override {
        orbel::gui_stop();
        std::filesystem::current_path(previous_dir);
        std::filesystem::remove_all(dir);
        unsetenv("QUORVANE_SCORE_SERVER");
    }

    // One toolkit frame.
    static void frame() {
        orbel::gui_frame();
        kit::flip_frame();
    }

    static std::string row_text(const quorvane::ScoreRow& row) {
        return row.name->text + "," + row.score->text + "," + row.level->text;
    }

    std::filesystem::path dir, previous_dir;
};

}  // namespace front_end_test

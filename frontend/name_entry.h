// The name entry: the player's name over an on-screen keyboard of 43 buttons, edited with the
// mouse or the matching keys while the game-over screen runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "orbel/button.h"
#include "orbel/label.h"
#include "orbel/window.h"

namespace quorvane {

struct NameKey {
    std::shared_ptr<orbel::Button> button;
    int virtual_key;   // the keyboard key that counts as a click
    std::string text;  // what it appends
};

struct NameWindow {
    orbel::WindowRef window;
    std::shared_ptr<orbel::Button> ok, clear, back;
    std::shared_ptr<orbel::Label> name;
    std::vector<NameKey> keys;  // in the order they are tested: letters, digits, brackets, signs, space
};

NameWindow& name_window();

// Builds the window, hidden.
void build_name_window();
// One frame of editing player_name.
void edit_player_name();

}  // namespace quorvane

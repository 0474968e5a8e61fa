// A player for scripted games on the headless backend: every decision comes from exact
// arithmetic on the field and the game's own trigonometry, so it presses the same keys on every
// build, and a recorded game comes out the same under Linux and Windows.
#pragma once

#include "game/geometry.h"
#include "game/play_input.h"
#include "game/play_state.h"
#include "game/world.h"
#include "kit/headless.h"
#include "kit/input.h"

namespace quorvane::testing {

enum class Style {
    straight,  // thrusts and fires straight ahead, never turning: a short game
    aiming,    // turns to the nearest rock, flies over bonuses, fires all the time
};

class ScriptedPlayer {
public:
    ScriptedPlayer(Style style, bool pad) : style_(style), pad_(pad) {}

    void before_frame(int frame) {
        const Ship& ship = *play().ship;
        bool right = false, left = false, up = style_ == Style::straight;
        if (style_ == Style::aiming) {
            const auto target = nearest_target(ship);
            if (target.found) {
                const double hx = cos_heading(ship.heading), hy = sin_heading(ship.heading);
                const double dx = target.x - trunc_int(ship.x), dy = target.y - trunc_int(ship.y);
                const double cross = hx * dy - hy * dx, dot = hx * dx + hy * dy;
                const double off_line = cross * cross - 0.0025 * (dx * dx + dy * dy);
                right = off_line > 0 && cross > 0;
                left = off_line > 0 && cross < 0;
                up = target.bonus && dot > 0 && off_line <= 0;
            }
        }
        set(control::right, right);
        set(control::left, left);
        set(control::up, up);
        set(control::fire, frame % 8 < 4);  // taps: a fresh press ends the untouchable phase
    }

    void release_all() {
        for (int c = 0; c < control::count; ++c) set(c, false);
    }

private:
    struct Target {
        bool found = false, bonus = false;
        int x = 0, y = 0;
    };

    static Target nearest_target(const Ship& ship) {
        Target best;
        long long best_d2 = 0;
        const auto consider = [&](float x, float y, bool bonus) {
            const long long dx = trunc_int(x) - trunc_int(ship.x), dy = trunc_int(y) - trunc_int(ship.y);
            const long long d2 = dx * dx + dy * dy;
            if (best.found && (best.bonus && !bonus)) return;  // bonuses first
            if (!best.found || (bonus && !best.bonus) || d2 < best_d2) {
                best = {true, bonus, trunc_int(x), trunc_int(y)};
                best_d2 = d2;
            }
        };
        if (play().ship_active == 1) {
            for (const auto& b : world().bonus_list.snapshot()) consider(b->x, b->y, true);
        }
        for (const auto& r : world().rock_list.snapshot()) consider(r->x, r->y, false);
        return best;
    }

    void set(int which, bool down) {
        bool& was = down_[which];
        if (was == down) return;
        was = down;
        if (pad_) {
            if (which == control::fire) {
                kit::headless::set_pad_axis(kit::pad::trigger_right, down ? 1.0f : 0.0f);
                return;
            }
            const int buttons[] = {kit::pad::dpad_right, kit::pad::dpad_left, kit::pad::dpad_up, kit::pad::dpad_down};
            down ? kit::headless::press_pad_button(buttons[which]) : kit::headless::release_pad_button(buttons[which]);
            return;
        }
        const int keys[] = {kit::vk::right, kit::vk::left, kit::vk::up, kit::vk::down, kit::vk::space};
        down ? kit::headless::press_key(keys[which]) : kit::headless::release_key(keys[which]);
    }

    Style style_;
    bool pad_;
    bool down_[control::count] = {};
};

}  // namespace quorvane::testing

/*
 * Draws the score, level, spare lives and an optional line of readings over the game, from one Hud
 * object that all functions here share. load_hud() has to run before draw_hud(), which uses its
 * font and icon. The frame rate is counted by calls to count_fps(), so it should be called once
 * per frame; while the line is hidden, draw_hud() does not count.
 */
#include "shell/hud.h"

#include <string>

#include "game/play_state.h"
#include "kit/system.h"
#include "kit/time.h"
#include "shell/settings.h"

namespace quorvane {

Hud& hud() {
    static Hud h;
    return h;
}

void load_hud() {
    hud().ship_icon = kit::load_image("incbin::Hud_PlayerShip.png", kit::image_default);
    hud().font = kit::load_font("incbin::EUROSTI2.TTF", 20, kit::font_smooth | kit::font_bold);
}

void draw_shade_bands(float alpha, int band_height) {
    const float w = static_cast<float>(kit::screen_width());
    const float h = static_cast<float>(kit::screen_height());
    kit::set_alpha(alpha);
    kit::set_color(10, 10, 10);
    kit::set_blend(kit::blend_alpha);
    kit::draw_rect(0, 0, w, static_cast<float>(band_height));
    kit::draw_rect(0, h - static_cast<float>(band_height), w, static_cast<float>(band_height));
    kit::set_color(255, 255, 255);
    kit::set_alpha(1.0f);
}

void draw_hud() {
    const int w = kit::screen_width();
    const int h = kit::screen_height();
    const PlayState& p = play();
    draw_shade_bands(0.5f, 40);
    kit::set_font(hud().font);  // stays current: the game-over screen writes in it
    kit::draw_text("SCORE :" + std::to_string(p.score), 10, 9);
    const std::string level_text = "LEVEL : " + std::to_string(p.level);
    // Centred by halves: on a width of 800, a text 100 wide starts at 400 - 50 = 350.
    kit::draw_text(level_text, static_cast<float>(w / 2 - kit::text_width(level_text) / 2), 9);
    if (settings().show_hud_line == 1) {
        kit::draw_text("MEM :" + std::to_string(memory_reading()) + " / FPS :" + std::to_string(count_fps()), 10,
                       static_cast<float>(h - 30));
    }
    // The ship in play is not shown: one icon per spare life.
    for (int i = 1; i <= p.lives - 1; ++i) kit::draw_image(hud().ship_icon, static_cast<float>(w - 240 + 40 * i), 7, 0);
}

int count_fps() {
    Hud& s = hud();
    ++s.fps_frames;
    if (s.fps_next_ms < kit::millisecs()) {
        // The call that ends the period is left out: if it is the 61st, the reading is 60. The
        // reading then stands for at least a second.
        s.fps_reading = s.fps_frames - 1;
        s.fps_next_ms = kit::millisecs() + 1000;
        s.fps_frames = 0;
    }
    return s.fps_reading;
}

// Reading the figure costs a file read on some systems: once a second is enough for the HUD.
std::size_t memory_reading() {
    Hud& s = hud();
    // Zero bytes means nothing has been read yet, so the first call reads whatever the clock says.
    if (s.memory_bytes == 0 || s.memory_next_ms <= kit::millisecs()) {
        s.memory_bytes = kit::memory_in_use();
        s.memory_next_ms = kit::millisecs() + 1000;
    }
    return s.memory_bytes;
}

void free_hud() { hud().font.reset(); }

}  // namespace quorvane
